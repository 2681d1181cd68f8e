// A squad: characters gathered for one joint action of a measure, each on a numbered place that
// asks for a profession; place 0 is the leader's. The object that leads it makes it
// (`cl_OrvelObject::SquadCreate`); its members hold it (SquadGet) and switch to the squad's
// behaviours while they belong to it. The squad's own measure waits until every place reports
// ready and is then woken with "WaitForSquad" followed by the squad's identifier.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "playcore/MeasureSimObject.h"

namespace yarvo::playcore {
class cl_Position;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_Sim;

enum en_SquadStates : int32_t {
  SQUAD_UNKNOWN = -1,
  SQUAD_INITIALISING = 0,
  SQUAD_EXECUTING = 1,
  SQUAD_SHUTDOWN = 2,
};

class cl_AISquad : public playcore::cl_MeasureSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // The behaviour both members get when a record of class version 1 is loaded.
  static constexpr char kOldBehavior[] = "SquadWaylayMember";
  // The message a waiting squad or member measure is woken with (the sender's ID follows).
  static constexpr char kWakeMessage[] = "WaitForSquad";

  struct t_SquadMember {
    int32_t m_Profession = 0;  // what the place asks for; 0 on the leader's place
    cl_WeakPointer<cl_OrvelObject> m_wpMember;
    bool m_bReady = false;
    kernel::cl_String m_PreviousBehavior;  // the member's behaviour before it joined
  };

  cl_AISquad();
  ~cl_AISquad() override;
  char const* NameOfClass() const override { return "cl_AISquad"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureSimObject"; }

  // Takes the behaviour names and starts the squad's measure on itself; false for measure -1
  // or a measure that does not start.
  bool Run(int measureID, kernel::cl_CoreNode* target, int value, char const* leaderBehavior,
           char const* memberBehavior);
  // The place asks for the profession; a member already there that asked for another leaves (the
  // leader's place: the squad shuts down). False once shut down.
  bool AddRandomMember(int place, int32_t profession);
  // The object takes the place (-1: the place the squad needs it on, else a new one), gets the
  // squad's behaviour and holds the squad. False for null or once shut down.
  bool AddMember(int place, cl_OrvelObject* object);
  // The member of the place leaves; place 0 without `keepSquad` shuts the squad down. False for a
  // place that does not exist.
  bool RemoveMember(int place, bool keepSquad);
  // The same by object: false for null, true when it is not in the squad. Also told by an object
  // that leaves for another squad.
  virtual bool RemoveMember(cl_OrvelObject* member, bool keepSquad);
  // Once: every member leaves, the places go, the squad's measure stops and it leaves the world.
  void Shutdown();

  // False for a place that does not exist; else sets the flag and checks the squad.
  bool SetMemberReady(int place, bool ready);
  // Every place ready (a squad without places is).
  bool IsReady() const;
  // A new place wakes the leader's measure.
  void SetMeetingPlace(playcore::cl_Position* position);
  playcore::cl_Position* GetMeetingPlace() const { return m_spMeetingPlace; }

  en_SquadStates GetState() const { return m_eState; }
  // The number of places; `boundOnly`: those whose member holds this squad.
  int GetMemberCount(bool boundOnly = false) const;
  // The lowest place without a member; -1 when all are taken.
  int GetVacantPlace() const;
  // The place of the member with that identifier; -1 when none.
  int FindMember(int id) const;
  // The object on the place; null for a missing place or member.
  cl_OrvelObject* GetMember(int place) const;
  int GetMemberID(int place) const;
  cl_OrvelObject* GetLeader() const { return GetMember(0); }
  int GetLeaderID() const { return GetMemberID(0); }
  // What the place asks for; 0 for a missing place.
  int32_t GetProfession(int place) const;
  // The sim's own place, else the lowest vacant place for its profession (any, without a sim);
  // -1 when the squad does not need it.
  virtual int IsNeeded(cl_Sim* sim);
  bool IsMemberReady(int place) const;

  kernel::cl_String const& GetLeaderBehavior() const { return m_LeaderBehavior; }
  kernel::cl_String const& GetMemberBehavior() const { return m_MemberBehavior; }
  std::map<int32_t, t_SquadMember> const& GetPlaces() const { return m_Places; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  // After the measure object: int32 state, the meeting place's link, the two behaviours, the
  // places (count, then number, member link, ready, previous behaviour, profession).
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Class version 1 stored no behaviours: both become "SquadWaylayMember". A damaged record
  // fails whole.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // Wakes the squad's measure when every place is ready; else the squad gathers again.
  void ReadyCheck();
  // Wakes the object's current measure.
  void Resume(playcore::cl_MeasureSimObject* object);
  // The member leaves its place: its old behaviour back, its squad measure stopped.
  void Stop(t_SquadMember& member);

  std::map<int32_t, t_SquadMember> m_Places;
  en_SquadStates m_eState = SQUAD_INITIALISING;
  cl_SmartPointer<playcore::cl_Position> m_spMeetingPlace;
  kernel::cl_String m_LeaderBehavior;
  kernel::cl_String m_MemberBehavior;

  // The places whose member links Load read, in reading order; LinkObjects binds them.
  std::vector<int32_t> m_LoadedPlaces;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::orvelgameobjects
