// Actions: deeds of one game object towards another that others may witness. The world holds one
// registry of the actions that run (`cl_Action`), each a `cl_ActionData`. So far the registry
// holds what the battle hooks ask of it (commit, stop, evidence) and its savegame records; the
// definitions from the table "Action", the memory events and the observers complete it in place.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"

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
  int32_t m_VictimID = 0;
  int32_t m_VictimObjectID = 0;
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
  std::set<int32_t> m_Observers;
  std::map<kernel::cl_String, int32_t> m_Values;
  // Until memory events come with the registry's full form, the evidence flag of the deed's
  // event is kept here (not saved: the event carries it).
  bool m_Evidence = false;

 private:
  bool m_bLoadedPlace = false;  // Load read a link to the place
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
  // The identifier the next committed action takes.
  int32_t GetNextActionID() const { return m_NextActionID; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  bool m_bInitialised = false;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds the registry
  std::vector<cl_SmartPointer<cl_ActionData>> m_RunningActions;  // in commit order
  // Identifiers count per world, not per process: every peer's world gives the same ones.
  int32_t m_NextActionID = 1;
  int m_LoadedRunning = -1;  // read by Load, bound by LinkObjects
};

}  // namespace yarvo::orvelgameobjects
