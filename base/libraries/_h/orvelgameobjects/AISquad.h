// A squad: characters gathered for one joint action of a measure, each on a numbered place that
// asks for a profession; place 0 is the leader's. The object that leads it makes it
// (`cl_OrvelObject::SquadCreate`); its members hold it (SquadGet). So far the places and what
// the game objects and dynasties call; the computer players complete it in place (the squad's
// measure, behaviours, readiness, meeting place, record).
#pragma once

#include <cstdint>
#include <map>

#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "playcore/MeasureSimObject.h"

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
  struct t_SquadMember {
    int32_t m_Profession = 0;
    cl_WeakPointer<cl_OrvelObject> m_wpMember;
    bool m_bReady = false;
  };

  cl_AISquad();
  ~cl_AISquad() override;
  char const* NameOfClass() const override { return "cl_AISquad"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureSimObject"; }

  // Takes the behaviour names for the leader and the members; false for measure -1.
  virtual bool Run(int measureID, kernel::cl_CoreNode* target, int value, char const* leaderBehavior,
                   char const* memberBehavior);
  // The place asks for the profession; a member already there that asked for another leaves (the
  // leader's place: the squad shuts down). False once shut down.
  virtual bool AddRandomMember(int place, int32_t profession);
  // The object takes the place (-1: the place the squad needs it on, else a new one) and holds
  // the squad.
  virtual bool AddMember(int place, cl_OrvelObject* object);
  // The priority of the place the sim holds, else of the first free place for its profession;
  // negative when the squad does not need it.
  virtual int IsNeeded(cl_Sim* sim);
  // The member leaves its place; the squad goes on without it.
  virtual void RemoveMember(cl_OrvelObject& member);
  // Once: every member leaves, the places go and the squad leaves the world.
  virtual void Shutdown();
  en_SquadStates GetState() const { return m_eState; }
  int GetMemberCount() const { return static_cast<int>(m_Places.size()); }
  // The object on the place; null for a missing place or member.
  cl_OrvelObject* GetMember(int place) const;
  cl_OrvelObject* GetLeader() const { return GetMember(0); }
  kernel::cl_String const& GetLeaderBehavior() const { return m_LeaderBehavior; }
  kernel::cl_String const& GetMemberBehavior() const { return m_MemberBehavior; }

 protected:
  std::map<int32_t, t_SquadMember> m_Places;
  en_SquadStates m_eState = SQUAD_INITIALISING;
  kernel::cl_String m_LeaderBehavior;
  kernel::cl_String m_MemberBehavior;
};

}  // namespace yarvo::orvelgameobjects
