// Actions: deeds of one game object towards another that others may witness. The world holds one
// registry of the actions that run (`cl_Action`), each a `cl_ActionData`. So far the registry
// holds what the battle hooks ask of it (commit, stop, evidence); the definitions from the table
// "Action", the memory events and the observers complete it in place.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_OrvelWorld;

// 1 also releases every lock; any other value only stops.
enum en_ActionStopMode : int32_t {
  EN_ACTION_STOP = 0,
  EN_ACTION_STOP_UNLOCK = 1,
};

// One running action.
class cl_ActionData : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // Minutes a committed action lives, and a stopped one.
  static constexpr int kLifetime = 1440;
  static constexpr int kStoppedLifetime = 60;

  cl_ActionData();
  char const* NameOfClass() const override { return "cl_ActionData"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  int32_t m_ID;
  int32_t m_MeasureID = -1;
  int32_t m_ActorID = 0;
  int32_t m_VictimID = 0;
  int32_t m_VictimObjectID = 0;
  int32_t m_Lock = 0;
  int32_t m_TimeLeft = kLifetime;
  bool m_Stopped = false;
  // Until memory events come with the registry's full form, the evidence flag of the deed's
  // event is kept here.
  bool m_Evidence = false;
  kernel::cl_String m_Name;

  static inline int32_t ms_NextID = 1;
};

class cl_Action : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Action"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False when already initialised.
  bool Init(cl_OrvelWorld* world);
  // The actor's running action of that name when there is one; else a new running action. Null
  // without actor or name.
  cl_ActionData* CommitAction(cl_OrvelObject* actor, kernel::cl_CoreNode* place, cl_OrvelObject* victim,
                              kernel::cl_CoreNode* location, char const* name);
  // The actor's first running action of that name; null when none.
  cl_ActionData* FindAction(cl_OrvelObject* actor, char const* name) const;
  void StopAction(cl_ActionData* action, en_ActionStopMode mode);
  // Every running action of the actor.
  void StopAllActions(cl_OrvelObject* actor, en_ActionStopMode mode);
  bool SetEvidence(cl_ActionData* action, bool evidence);
  bool IsEvidence(cl_ActionData const* action) const;
  std::vector<cl_SmartPointer<cl_ActionData>> const& GetRunningActions() const { return m_RunningActions; }

 private:
  bool m_bInitialised = false;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds the registry
  std::vector<cl_SmartPointer<cl_ActionData>> m_RunningActions;  // in commit order
};

}  // namespace yarvo::orvelgameobjects
