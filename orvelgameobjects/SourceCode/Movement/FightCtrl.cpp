#include "orvelgameobjects/FightCtrl.h"

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "playcore/Task.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FightCtrl, playcore::i_StateMachine, 3)

cl_FightCtrl::cl_FightCtrl() = default;

cl_FightCtrl::~cl_FightCtrl() {
  if (m_bInitialised) CleanUp();
}

i_FightBehavior* cl_FightCtrl::GetFightingBehavior() const { return m_spBehavior; }

bool cl_FightCtrl::Init(char const* behaviorClass, cl_OrvelObject* object) {
  if (m_bInitialised || !behaviorClass || !*behaviorClass || !object || !object->GetOrvelWorld()) return false;
  cl_Root* made = cl_ClassRegistrar::CreateObject(behaviorClass);
  auto* behavior = yarvo::DynamicCast<i_FightBehavior>(made);
  if (!behavior) {
    delete made;
    return false;
  }
  m_spBehavior = behavior;
  m_pFightingObject = object;
  if (!m_spBehavior->Init(this) || !i_StateMachine::Init(object)) {
    m_spBehavior = nullptr;
    m_pFightingObject = nullptr;
    return false;
  }
  SetState(0);
  m_Reserved = 0;
  m_bInitialised = true;
  return true;
}

bool cl_FightCtrl::CleanUp() {
  if (!m_bInitialised) return false;
  // A fighter that died in the fight is a unit lost to its dynasty.
  if (m_pFightingObject && m_pFightingObject->GetState(STATE_DEAD)) {
    if (cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find()) statistics->Add2ValueUnitLost(m_pFightingObject->GetDynastyId());
  }
  m_spBehavior = nullptr;
  m_spFightTask = nullptr;
  m_pFightingObject = nullptr;
  m_bInitialised = false;
  return true;
}

en_FightResult cl_FightCtrl::ProcessUpdate(float /*elapsed*/) { return EN_FIGHT_NONE; }

bool cl_FightCtrl::ApplyDamageToTarget(float /*damage*/, int /*attackAnim*/, float /*attackLength*/) { return false; }

void cl_FightCtrl::Lose() { m_eResult = EN_FIGHT_LOST; }

void cl_FightCtrl::Stop() { m_eResult = EN_FIGHT_BROKEN_OFF; }

bool cl_FightCtrl::EngageTarget(cl_FightTask* task) {
  if (!m_bInitialised || !task) return false;
  m_spFightTask = task;
  cl_OrvelObject* target = task->GetTarget();
  if (!target) return false;
  m_iTargetID = target->GetID();
  m_iFightKind = task->GetFightType();
  m_bEngagingBuilding = yarvo::DynamicCast<cl_Building>(target) != nullptr;
  float const floor = m_bEngagingBuilding ? s_fForcedMinimumHealth_SUBDUE_BUILDING : s_fForcedMinimumHealth_SUBDUE;
  m_fMinimumTargetHP = m_iFightKind == EN_FIGHTSTYLE_FIGHT ? target->GetMaxHP() * floor : 0.0f;
  m_eResult = EN_FIGHT_GOES_ON;
  SetState(1);
  return true;
}

cl_FightTask* cl_FightCtrl::GetFightTask() const {
  playcore::i_Task* tasks = m_pFightingObject ? m_pFightingObject->GetTaskManager() : nullptr;
  return yarvo::DynamicCast<cl_FightTask>(tasks ? tasks->GetTask("Fight") : nullptr);
}

}  // namespace yarvo::orvelgameobjects
