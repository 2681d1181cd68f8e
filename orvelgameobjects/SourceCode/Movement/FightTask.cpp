/*
 * Runs one object's fight against another as a task. Start settles the fight style and has the
 * owner's fight controller engage the target; after that Process only copies the controller's
 * status each step and finishes the task once it is no longer EN_FIGHT_GOES_ON. Finishing stops
 * the controller, and ResumeScript hands the final status to the waiting script. A savegame keeps
 * fighter and target as links, which LinkObjects turns back into pointers after Load.
 */
#include "orvelgameobjects/FightTask.h"

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "shellkit/LuaScript.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FightTask, playcore::i_Task, 0)

namespace {

// The character class of the townsfolk, who are only beaten, never fought to the end, when
// they belong to no dynasty.
constexpr int kTownsfolkClass = 4;

// The object's fight controller, made when it has none; null when it cannot have one.
cl_SmartPointer<cl_FightCtrl> FightCtrlOf(cl_OrvelObject& object) {
  if (cl_FightCtrl* held = object.GetFightCtrl()) return held;
  return object.CreateFightCtrl();
}

// Whether the fight against the target may only be the plain kind 1.
bool ForcesDefaultFight(cl_OrvelObject& target, en_FightStyle style) {
  // A sim is judged here alone and never reaches the hit point and building tests below.
  if (cl_Sim* sim = AsSim(&target)) {
    return style != EN_FIGHTSTYLE_SLUG &&
           cl_OrvelWorld::Profession2Class(static_cast<int>(SimProfession(sim))) ==
               kTownsfolkClass &&
           !SimIsDynastySim(sim);
  }
  cl_Building* building = AsBuilding(&target);
  // Compares the exact class, so an object of a class derived from cl_Ship that has its own create
  // struct does not count as a ship here.
  bool const ship = target.GetCreateStruct() == &cl_Ship::m_cs;
  // The limit is inclusive. Were the share 0.25, a building with 200 hit points at most would be
  // held to the default fight from 50 downwards.
  if ((building || ship) &&
      target.GetHP() <= cl_FightCtrl::s_fForcedMinimumHealth_SUBDUE_BUILDING * target.GetMaxHP()) {
    return true;
  }
  return building && BuildingClass(building) == EN_BUILDINGCLASS_MILITARY;
}

}  // namespace

cl_FightTask::cl_FightTask() { SetName("Fight"); }

cl_FightTask::~cl_FightTask() {
  i_Task::CleanUp();
  m_wpTarget = nullptr;
}

cl_OrvelObject* cl_FightTask::GetTarget() const { return m_wpTarget.Get(); }

bool cl_FightTask::Start(cl_OrvelObject* target, en_FightStyle style) {
  if (!IsActive()) return false;
  m_bOnHold = false;
  auto* owner = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(m_pOwner));
  if (target && target == owner) {
    Finalize(false);
    return false;
  }
  m_pFighter = owner;
  m_wpTarget = target;
  if (!m_pFighter || !target) {
    Finalize(false);
    return false;
  }
  // Both controllers are fetched or made before anything is engaged, so a target that cannot have
  // one ends the task with no fight begun.
  cl_SmartPointer<cl_FightCtrl> const mine = FightCtrlOf(*m_pFighter);
  cl_SmartPointer<cl_FightCtrl> const theirs = FightCtrlOf(*target);
  if (!mine || !theirs) {
    Finalize(false);
    return false;
  }
  // Must be settled before EngageTarget, which is handed the task and no style of its own.
  m_eFightType = ForcesDefaultFight(*target, style) ? EN_FIGHTSTYLE_DEFAULT : style;
  if (!mine->EngageTarget(this)) {
    Finalize(false);
    return false;
  }
  return true;
}

void cl_FightTask::Process(float step) {
  i_Task::Process(step);
  if (IsFinalized()) return;
  if (!m_pFighter || !m_wpTarget.Get() || !IsActive()) {
    Finalize(false);
    return;
  }
  cl_FightCtrl* ctrl = m_pFighter->GetFightCtrl();
  // A fighter without a controller counts as having lost, which also ends the task just below.
  m_iState = ctrl ? ctrl->GetStatus() : EN_FIGHT_LOST;
  if (m_iState != EN_FIGHT_GOES_ON) Finalize(false);
}

void cl_FightTask::Finalize(bool /*aborted*/) {
  // The controller is stopped on the first call only; later on it may already be serving another
  // fight.
  if (!IsFinalized()) {
    if (cl_FightCtrl* ctrl = m_pFighter ? m_pFighter->GetFightCtrl() : nullptr) ctrl->Stop();
  }
  i_Task::Finalize(false);
}

bool cl_FightTask::ResumeScript() {
  if (!IsActive()) return false;
  playcore::cl_Measure* measure = GetMeasure();
  // The result is stored before the message goes out, so the script finds it when it wakes.
  // Without a result name or a measure the script is still woken, just without a value.
  if (!GetResultName().IsEmpty() && measure) {
    measure->SetDataFloat(GetResultName().GetBuffer(), static_cast<float>(GetState()));
  }
  if (shellkit::cl_LuaScript* script = GetScript())
    script->SignalMessage(playcore::cl_MeasureSimObject::m_sWAITFORTASKMSG);
  m_bOnHold = true;
  return true;
}

// ---- savegame: after the task's record, fighter, target, fight type, state, on hold ----

bool cl_FightTask::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::CollectObjects(stream)) return false;
  if (m_pFighter) m_pFighter->CollectObjects(stream);
  if (cl_OrvelObject* target = m_wpTarget.Get()) target->CollectObjects(stream);
  return true;
}

bool cl_FightTask::Save(kernel::cl_SerializeStream& stream) {
  if (!i_Task::Save(stream)) return false;
  stream.WriteLinkID(m_pFighter);
  stream.WriteLinkID(m_wpTarget.Get());
  stream << static_cast<int32_t>(m_eFightType) << m_iState << m_bOnHold;
  return true;
}

bool cl_FightTask::Load(kernel::cl_SerializeStream& stream) {
  m_bLinksRead = false;
  if (!i_Task::Load(stream)) return false;
  int32_t type = 0, state = 0;
  bool onHold = false;
  // The two links are only read past, in the order Save wrote them. The values go to locals first,
  // so a record that breaks off leaves fight type, state and hold flag as they were.
  if (!record::ReadLink(stream) || !record::ReadLink(stream) || !record::ReadInt(stream, type) ||
      !record::ReadInt(stream, state) || !record::ReadBool(stream, onHold)) {
    return false;
  }
  m_eFightType = static_cast<en_FightStyle>(type);
  m_iState = state;
  m_bOnHold = onHold;
  m_bLinksRead = true;
  return true;
}

bool cl_FightTask::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::LinkObjects(stream)) return false;
  // Only a completed Load leaves links to resolve. Clearing the flag keeps a second call from
  // asking the stream for them again.
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  m_pFighter = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
  m_wpTarget = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
