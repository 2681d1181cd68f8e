// The world's battle control: the battles between objects, their two sides and members, and a
// statistic of each battle that outlives it for a while. One per world, made by class name on
// first use and held by the world; the game objects' battle hooks and the fight control call it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/Action.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_OrvelWorld;

// A running battle: sides 1 (aggressors) and 2 (victims) by object ID, ascending. Outside the
// battle control so that the objects that weigh a battle can name it without its header.
struct st_BattleInfo {
  int32_t m_BattleID = -1;
  cl_SmartPointer<cl_ActionData> m_spAction;
  std::set<int32_t> m_AggressorMembers;
  std::set<int32_t> m_VictimMembers;
};

class cl_BattleCtrl : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The newest layout of the record: the class version.
  static constexpr unsigned kRecordVersion = 2;

  using st_BattleInfo = orvelgameobjects::st_BattleInfo;
  // Who took part on which side; kept after the battle until pruned or terminated.
  struct st_BattleStatistic {
    bool m_bDecided = false;
    int32_t m_BattleID = -1;
    int32_t m_InitialAggressor = -1;
    int32_t m_InitialVictim = -1;
    int32_t m_InitialAggressorDynasty = -1;
    int32_t m_InitialVictimDynasty = -1;
    bool m_bAggressorsWon = false;
    std::set<int32_t> m_AggressorDynasties;
    std::set<int32_t> m_VictimDynasties;
    std::set<int32_t> m_AggressorMembers;
    std::set<int32_t> m_VictimMembers;

    // 1 among the aggressors, 2 among the victims, else -1.
    int GetObjectSide(int objectID) const;
    int GetDynastySide(int dynastyID) const;
    // The side holding a dynasty whose state towards `dynastyID` is `state`: 1 or 2 when only
    // that side has one, -1 when both have one (or without a world), 0 when neither has.
    int GetSideByDiplomaticState(cl_OrvelWorld* world, int dynastyID, int state) const;
  };

  cl_BattleCtrl();
  ~cl_BattleCtrl() override;
  char const* NameOfClass() const override { return "cl_BattleCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual bool ProcessPhysicsEvent(float, float) { return true; }
  // Binds the control to its world; the battle IDs count from 1 again.
  virtual bool Init(cl_OrvelWorld* world);
  // A new battle with the aggressor as its first member; -1 without both objects.
  virtual int CreateBattle(cl_OrvelObject* aggressor, cl_OrvelObject* victim);
  // The object joins a side; false for an unknown battle. It is set fighting.
  virtual bool JoinBattle(int battleID, cl_OrvelObject* object, bool asAggressor,
                          cl_OrvelObject* opponent);
  // The object leaves; the last member of a side decides the battle, the last of all ends it.
  virtual bool LeaveBattle(int battleID, cl_OrvelObject* object);
  // Whether the battle still goes on.
  virtual bool IsValidBattle(int battleID);
  // Ends the battle: its members leave it, and its statistic goes.
  virtual bool TerminateBattle(int battleID);
  bool GetBattleInfo(int battleID, st_BattleInfo& out) const;
  bool GetBattleStatistic(int battleID, st_BattleStatistic& out) const;
  // The running battle's action; false (null) for a battle that does not run.
  bool SetAction(int battleID, cl_ActionData* action);
  cl_ActionData* GetAction(int battleID) const;
  // The running battle's members, or a battle's statistic, as lines on the channel
  // ("STATEMACHINE" for null); false without world or for a battle that has no such record.
  bool LogBattleInfo(int battleID, char const* channel);
  bool LogBattleStatistic(int battleID, char const* channel);
  int GetLastBattleID() const { return m_iLastBattleID; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged or newer record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_BattleCtrl(cl_BattleCtrl const&) = delete;
  cl_BattleCtrl& operator=(cl_BattleCtrl const&) = delete;
  // A first victim of its dynasty: the local player hears the horn; a building is in the news.
  void AnnounceAttack(st_BattleStatistic const& statistic, cl_OrvelObject& victim);

  std::map<int32_t, st_BattleStatistic> m_Statistics;
  std::map<int32_t, st_BattleInfo> m_Battles;
  int32_t m_iLastBattleID = 0;
  bool m_bInitialised = false;
  cl_WeakPointer<cl_OrvelWorld> m_wpWorld;
  std::vector<int32_t> m_LoadedActionBattles;  // whose action links Load read, bound by LinkObjects
};

}  // namespace yarvo::orvelgameobjects
