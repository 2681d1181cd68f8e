#include "orvelgameobjects/FightCtrl.h"

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "playcore/Task.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FightCtrl, playcore::i_StateMachine, 3)

// The state machine, the hits and the savegame record: bodies to follow.

cl_FightCtrl::cl_FightCtrl() : m_spStartPosition(new playcore::cl_Position()) {}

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
  SetState(kStateStart);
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

bool cl_FightCtrl::States(playcore::StateMachineEvent, playcore::cl_StateMachineMsgObject*, int) { return false; }

en_FightResult cl_FightCtrl::ProcessUpdate(float /*dt*/) { return EN_FIGHT_NONE; }

en_FightResult cl_FightCtrl::CheckWinConditions() { return EN_FIGHT_NONE; }

bool cl_FightCtrl::ApplyDamageToTarget(float /*damage*/, int /*attackAnim*/, float /*attackLength*/) { return false; }

bool cl_FightCtrl::Lose() {
  m_eResult = EN_FIGHT_LOST;
  return true;
}

bool cl_FightCtrl::Stop() {
  m_eResult = EN_FIGHT_BROKEN_OFF;
  return true;
}

bool cl_FightCtrl::CanGoOOC() { return true; }

bool cl_FightCtrl::Flee(playcore::cl_SimObject* /*from*/, float /*distance*/) { return false; }

bool cl_FightCtrl::IsPositionedToStrike() { return false; }

int cl_FightCtrl::GetSimsInView(std::vector<playcore::cl_SimObject*>& out, int /*range*/, float /*angle*/) {
  out.clear();
  return 0;
}

void cl_FightCtrl::InitRenderData() {}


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
  SetState(kStateDraw);
  return true;
}

void cl_FightCtrl::SetFightingObject(cl_OrvelObject* object) { m_pFightingObject = object; }

cl_OrvelObject* cl_FightCtrl::GetCurrentTarget() const { return nullptr; }

cl_MovingSimObject* cl_FightCtrl::GetMovingCurrentTarget() const { return nullptr; }

cl_FightTask* cl_FightCtrl::GetFightTask() const {
  playcore::i_Task* tasks = m_pFightingObject ? m_pFightingObject->GetTaskManager() : nullptr;
  return yarvo::DynamicCast<cl_FightTask>(tasks ? tasks->GetTask("Fight") : nullptr);
}

cl_MovementCtrl* cl_FightCtrl::GetMoveCtrl() const { return nullptr; }

cl_OrvelWorld* cl_FightCtrl::GetOrvelWorld() const { return m_wpWorld.Get(); }

void cl_FightCtrl::SetFightParams(float chaseTime, float chaseDistance) {
  m_fChaseTimeBase = chaseTime;
  m_fChaseDistanceBase = chaseDistance;
}

i_Projectile* cl_FightCtrl::GetProjectile() const { return m_wpProjectile.Get(); }

bool cl_FightCtrl::CollectObjects(kernel::cl_SerializeStream& stream) { return i_StateMachine::CollectObjects(stream); }
bool cl_FightCtrl::Save(kernel::cl_SerializeStream& stream) { return i_StateMachine::Save(stream); }
bool cl_FightCtrl::Load(kernel::cl_SerializeStream& stream) { return i_StateMachine::Load(stream); }
bool cl_FightCtrl::LinkObjects(kernel::cl_SerializeStream& stream) { return i_StateMachine::LinkObjects(stream); }

}  // namespace yarvo::orvelgameobjects
