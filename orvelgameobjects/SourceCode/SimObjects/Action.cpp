#include "orvelgameobjects/Action.h"

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ActionData, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_Action, kernel::cl_CoreNode, 2)

cl_ActionData::cl_ActionData() : m_ID(ms_NextID++) {}

bool cl_Action::Init(cl_OrvelWorld* world) {
  if (m_bInitialised) return false;
  m_pWorld = world;
  m_bInitialised = true;
  return true;
}

cl_ActionData* cl_Action::CommitAction(cl_OrvelObject* actor, kernel::cl_CoreNode* place, cl_OrvelObject* victim,
                                       kernel::cl_CoreNode* location, char const* name) {
  if (!actor || !name) return nullptr;
  if (cl_ActionData* running = FindAction(actor, name)) return running;
  cl_SmartPointer<cl_ActionData> action = new cl_ActionData();
  action->m_Name = name;
  action->m_ActorID = actor->GetID();
  action->m_VictimID = victim ? victim->GetID() : -1;
  auto const* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(location));
  action->m_VictimObjectID = object ? object->GetID() : action->m_VictimID;
  (void)place;
  m_RunningActions.push_back(action);
  return action;
}

cl_ActionData* cl_Action::FindAction(cl_OrvelObject* actor, char const* name) const {
  if (!actor || !name) return nullptr;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID() && action->m_Name == name) return action;
  }
  return nullptr;
}

void cl_Action::StopAction(cl_ActionData* action, en_ActionStopMode mode) {
  if (!action) return;
  if (!action->m_Stopped) {
    action->m_Stopped = true;
    action->m_TimeLeft = cl_ActionData::kStoppedLifetime;
  }
  if (mode == EN_ACTION_STOP_UNLOCK) action->m_Lock = 0;
}

void cl_Action::StopAllActions(cl_OrvelObject* actor, en_ActionStopMode mode) {
  if (!actor) return;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID()) StopAction(action, mode);
  }
}

bool cl_Action::SetEvidence(cl_ActionData* action, bool evidence) {
  if (!action) return false;
  action->m_Evidence = evidence;
  return true;
}

bool cl_Action::IsEvidence(cl_ActionData const* action) const { return action && action->m_Evidence; }

}  // namespace yarvo::orvelgameobjects
