#include "orvelgameobjects/MovementBehavior.h"

#include "kernel/SerializeStream.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_MovementBehavior, kernel::cl_Serializeable, 8)

i_MovementBehavior::i_MovementBehavior() = default;
i_MovementBehavior::~i_MovementBehavior() = default;

bool i_MovementBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  return kernel::cl_Serializeable::CollectObjects(stream);
}

bool i_MovementBehavior::Save(kernel::cl_SerializeStream& stream) { return kernel::cl_Serializeable::Save(stream); }

bool i_MovementBehavior::Load(kernel::cl_SerializeStream& stream) { return kernel::cl_Serializeable::Load(stream); }

bool i_MovementBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  return kernel::cl_Serializeable::LinkObjects(stream);
}

bool i_MovementBehavior::Init(cl_MovementCtrl* controller) {
  if (!controller) return false;
  m_pMovementCtrl = controller;
  m_fTurnLeft = 0.0f;
  m_MoveSpeed = EN_SIMMOVESPEED_WALK;
  m_fLargestDistance = 0.0f;
  m_fMovedDistance = 0.0f;
  m_fLastTimeStep = 0.1f;
  return m_pOwner != nullptr;
}

float i_MovementBehavior::RunAnims(services::cl_Vector3 const&, services::cl_Vector3 const&, float, float) {
  return -1.0f;
}

bool i_MovementBehavior::IsIndoor() { return false; }

bool i_MovementBehavior::SetPosition(services::cl_Vector3 const&) { return false; }

void i_MovementBehavior::InitRenderData() {}

float i_MovementBehavior::SetActivity(en_SimActivity activity) {
  m_Activity = activity;
  return 0.0f;
}

int i_MovementBehavior::GetSimStance() { return m_Stance; }

int i_MovementBehavior::GetSimTargetStance() { return m_TargetStance; }

float i_MovementBehavior::SetSimStance(en_SimStance stance) {
  m_TargetStance = stance;
  return 0.0f;
}

bool i_MovementBehavior::Rotate(float, services::cl_Vector3&, services::cl_Vector3 const&, services::cl_Vector3&) {
  return true;
}

void i_MovementBehavior::SetMoveSpeed(en_SimMoveSpeed speed) { m_MoveSpeed = speed < 0 ? EN_SIMMOVESPEED_WALK : speed; }

en_SimMoveSpeed i_MovementBehavior::GetMoveSpeed() const { return m_MoveSpeed; }

void i_MovementBehavior::SetPreMoveForceAngle(float heading) {
  m_fPreMoveTurnAngle = heading;
  m_bPreMoveTurnSet = true;
}

bool i_MovementBehavior::SetCustomAnimationLoop(int animationID) {
  if (animationID > 0) {
    m_iCustomAnimLoop = animationID;
    return false;
  }
  m_iCustomAnimLoop = -1;
  return true;
}

}  // namespace yarvo::orvelgameobjects
