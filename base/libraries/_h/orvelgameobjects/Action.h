// Actions: deeds of one game object towards another that others may witness. The world holds one
// registry (`cl_Action`) of the deeds the table "Action" defines and of those that run, each a
// `cl_ActionData`. Committing a deed makes a memory event of it for the world, the actor and the
// spies who catch the actor; every game minute the registry looks for bystanders around each
// running deed, who remember it and start a behaviour a script under "Measures/Behaviour/" picks.
// All of it runs inside the lockstep simulation: searches, skill checks and measure starts come
// in one defined order on every peer.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "kernel/WeakPointer.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_MovingSimObject;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Sim;
class cl_SimMemoryEvent;

// 1 also releases every lock; any other value only stops.
enum en_ActionStopMode : int32_t {
  EN_ACTION_STOP = 0,
  EN_ACTION_STOP_UNLOCK = 1,
};

// One definition: a row of the table "Action".
struct st_Action {
  int32_t m_MemoryEvent = -1;       // type of the memory event made; 0 makes none
  int32_t m_EventReceivers = 0;     // 1 or 3: observers receive the event and react; tracked
  int32_t m_FavorModReceivers = 0;  // 1 favour changes, tracked; 2 favour changes; 3 tracked
  int32_t m_ObserverSkill = 0;      // skill an observer must pass to notice; 0 no check
  int32_t m_ObserverSkillMod = -1;  // difficulty of that check
  int32_t m_ObserverRange = -1;
  kernel::cl_String m_ObserverScript;  // below "Measures/Behaviour/"
  kernel::cl_String m_Name;
  bool m_OneTimeEvent = true;  // each observer reacts once to a running action

  bool IsTracked() const { return m_FavorModReceivers == 1 || m_FavorModReceivers == 3; }
  bool ReachesObservers() const { return m_EventReceivers == 1 || m_EventReceivers == 3; }
};

// One running action.
class cl_ActionData : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Minutes a committed action lives, and a stopped one.
  static constexpr int kLifetime = 1440;
  static constexpr int kStoppedLifetime = 60;
  // The layout the record is written in.
  static constexpr int32_t kRecordVersion = 3;

  cl_ActionData();
  char const* NameOfClass() const override { return "cl_ActionData"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Every layout from the unversioned one on; a damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  int32_t m_ID = 0;  // given by the world's registry when committed
  int32_t m_MeasureID = -1;
  int32_t m_ActorID = 0;
  int32_t m_VictimID = 0;        // the owner stands in for a building or cart
  int32_t m_VictimObjectID = 0;  // what the deed was done to, as the script named it
  int32_t m_MemoryEventID = -1;
  int32_t m_Reserved = -1;
  int32_t m_Lock = 0;
  int32_t m_TimeLeft = kLifetime;
  bool m_Flag = false;
  bool m_Stopped = false;
  // Where it happens; held weakly, so that a deed never keeps its place alive (a place that is
  // gone ends the action).
  cl_WeakPointer<kernel::cl_CoreNode> m_wpPlace;
  kernel::cl_String m_Name;
  std::set<int32_t> m_Observers;  // reacted already (one-time deeds) or asked not to be asked
  std::map<kernel::cl_String, int32_t> m_Values;

 private:
  bool m_bLoadedPlace = false;  // Load read a link to the place
};

class cl_Action : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The folder every observer script lies in.
  static constexpr char kObserverScriptFolder[] = "Measures/Behaviour/";

  char const* NameOfClass() const override { return "cl_Action"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Reads the definitions of the table "Action"; false when already initialised.
  bool Init(cl_OrvelWorld* world);
  // Drops the running actions; false when not initialised.
  bool CleanUp();
  bool IsInitialised() const { return m_bInitialised; }

  st_Action const* FindAction(kernel::cl_String const& name) const;
  // The actor's first running action of that name; null when none.
  cl_ActionData* FindAction(cl_OrvelObject* actor, char const* name) const;
  // The actor's running action of that name when there is one; else the deed is remembered and,
  // when tracked, a new running action is returned. Null without actor, name or definition, and
  // for deeds that are not tracked.
  cl_ActionData* CommitAction(cl_OrvelObject* actor, kernel::cl_CoreNode* place,
                              cl_OrvelObject* victim, playcore::cl_SimObject* location,
                              char const* name);
  void StopAction(cl_ActionData* action, en_ActionStopMode mode);
  // Every running action of that name and actor.
  void StopAction(cl_OrvelObject* actor, char const* name, en_ActionStopMode mode);
  // Every running action of the actor.
  void StopAllActions(cl_OrvelObject* actor, en_ActionStopMode mode);
  void ChangeLock(cl_ActionData* action, int delta);
  // The evidence flag of the deed's memory event in the world's memory; false when the action or
  // its event is not found.
  bool SetEvidence(cl_ActionData* action, bool evidence);
  bool SetEvidence(cl_OrvelObject* actor, char const* name, bool evidence);
  bool IsEvidence(cl_ActionData const* action) const;
  // The world's minute, at tick 0: ages, stops and drops running actions and lets observers react.
  void PingMinute();

  // "Near <building> in <town>" for the sim's place; false (text unchanged) when no building of
  // a town stands near.
  static bool CreateLocationDescription(cl_Sim* sim, kernel::cl_UnicodeString& text);
  cl_SmartPointer<cl_SimMemoryEvent> CreateMemoryEvent(int type, cl_Sim* actor,
                                                       cl_OrvelObject* victim,
                                                       playcore::cl_SimObject* location);
  // The objects near the place that notice the deed, in search order; their number.
  int FindObservers(std::vector<playcore::cl_SimObject*>& out, st_Action const& definition,
                    cl_OrvelObject* actor, kernel::cl_CoreNode* place, cl_Sim* victim);
  // False when the action can no longer be processed (definition, actor or place gone).
  bool DoObserverStuff(cl_ActionData& action);
  void StartObserverMeasure(cl_MovingSimObject* observer, cl_OrvelObject* actor,
                            st_Action const& definition, cl_ActionData& action);

  std::vector<cl_SmartPointer<cl_ActionData>> const& GetRunningActions() const {
    return m_RunningActions;
  }
  std::map<kernel::cl_String, st_Action> const& GetDefinitions() const { return m_Actions; }
  // The identifier the next committed action takes.
  int32_t GetNextActionID() const { return m_NextActionID; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_OrvelWorld* World() const { return m_pWorld; }

  bool m_bInitialised = false;
  bool m_bShowActions = false;
  std::map<kernel::cl_String, st_Action> m_Actions;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds the registry
  std::vector<cl_SmartPointer<cl_ActionData>> m_RunningActions;  // in commit order
  // Identifiers count per world, not per process: every peer's world gives the same ones.
  int32_t m_NextActionID = 1;
  int m_LoadedRunning = -1;  // read by Load, bound by LinkObjects
};

}  // namespace yarvo::orvelgameobjects
