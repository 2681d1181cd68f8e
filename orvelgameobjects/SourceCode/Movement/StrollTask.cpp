/*
 * Sends a moving sim off on a walk to a random target and ends the task when its time has run out.
 * Start must be called on an active task: it finds the mover, sets speed and target and stores the
 * time. Process then only counts that time down, while the movement controller does the walking.
 */
#include "orvelgameobjects/StrollTask.h"

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_StrollTask, playcore::i_Task, 0)

cl_StrollTask::cl_StrollTask() { SetName("Stroll"); }

cl_StrollTask::~cl_StrollTask() { i_Task::CleanUp(); }

bool cl_StrollTask::Start(float range, float duration) {
  if (!IsActive()) return false;
  m_pMover = yarvo::DynamicCast<cl_MovingSimObject>(static_cast<cl_Root*>(m_pOwner));
  if (!m_pMover) {
    Finalize(false);
    return false;
  }
  cl_MovementCtrl* ctrl = m_pMover->GetMoveCtrl();
  if (!ctrl) return false;
  ctrl->Stop(false);
  ctrl->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
  // Status codes from EN_MOVESTATUS_PATHERROR_OTHER upward count as failure, so this test depends
  // on the order of the enum.
  if (ctrl->SetRandomTarget(range) >= cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER) {
    Finalize(false);
    return false;
  }
  // A stroll pushes others aside: the mode is set once the target is, since setting a target
  // puts the avoidance back to the mode of an ordinary walk.
  if (cl_AvoidanceCtrl* avoidance = ctrl->GetAvoidCtrl())
    avoidance->SetMode(cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION);
  m_fTimeLeft = duration;
  return true;
}

void cl_StrollTask::Process(float step) {
  i_Task::Process(step);
  // The base step may have ended the task, which must not be finalized a second time.
  if (IsFinalized()) return;
  if (!m_pMover || !IsActive()) {
    Finalize(false);
    return;
  }
  m_fTimeLeft -= step;
  // Only a value below zero ends the stroll: with a duration of 1.0 and steps of 0.5, zero is
  // reached on the second step and the third ends it.
  if (m_fTimeLeft < 0.0f) Finalize(false);
}

void cl_StrollTask::Finalize(bool /*aborted*/) { i_Task::Finalize(false); }

// ---- savegame: after the task's record, the mover and the time left ----

bool cl_StrollTask::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::CollectObjects(stream)) return false;
  if (m_pMover) m_pMover->CollectObjects(stream);
  return true;
}

bool cl_StrollTask::Save(kernel::cl_SerializeStream& stream) {
  if (!i_Task::Save(stream)) return false;
  stream.WriteLinkID(m_pMover);
  stream << m_fTimeLeft;
  return true;
}

bool cl_StrollTask::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that after a failed load LinkObjects does not consume a link this record
  // never read.
  m_bLinksRead = false;
  if (!i_Task::Load(stream)) return false;
  float timeLeft = 0.0f;
  if (!record::ReadLink(stream) || !record::ReadFloat(stream, timeLeft)) return false;
  m_fTimeLeft = timeLeft;
  m_bLinksRead = true;
  return true;
}

bool cl_StrollTask::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  m_pMover = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
