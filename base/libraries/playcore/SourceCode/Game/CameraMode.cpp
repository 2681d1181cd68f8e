/*
 * Holds the behaviour shared by camera modes and a free-flying mode that the mouse turns and the
 * keys move. The controller calls ProcessMovement first and then reads the eye position and
 * rotation, so a mode changes its own state and never sets the camera itself.
 */
#include "playcore/CameraMode.h"

#include "drawcore/Camera3D.h"
#include "playcore/CameraCtrl.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(cl_CameraMode, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_FreeCameraMode, cl_CameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_DisplacedPivotCameraMode, cl_FreeCameraMode, 0)

void cl_CameraMode::SetupMode(cl_CameraMode*) {
  if (m_pCameraCtrl) m_pCameraCtrl->LockMouse(false, false);
}

void cl_CameraMode::SetRotation(services::cl_Vector3 rotation) {
  SetXRot(rotation.x);
  SetYRot(rotation.y);
  SetZRot(rotation.z);
}

void cl_FreeCameraMode::SetupMode(cl_CameraMode*) {
  if (GetCameraCtrl()) GetCameraCtrl()->LockMouse(true, true);
}

// Uses the same ZXY order as the controller's blend, so the view does not jump when a blend hands
// over to this matrix.
services::cl_Matrix3x4 cl_FreeCameraMode::GetRotationMatrix() {
  services::cl_Matrix3x4 rotation;
  rotation.RotateZXY(m_vRotation.x, m_vRotation.y, m_vRotation.z);
  return rotation;
}

// Brings an angle into the range 0 to 360: -90 gives 270, and 370 becomes 730, loses two turns and
// gives 10.
float cl_FreeCameraMode::WrapAngle(float degrees) {
  float const v = degrees + 360.0f;
  int turns = static_cast<int>(v / 360.0f);  // towards zero
  // The cast cuts towards zero, so a negative value needs one turn more: -450 gives v = -90, turns
  // = -1 and the result 270.
  if (v < 0.0f) --turns;
  return v - 360.0f * static_cast<float>(turns);
}

void cl_FreeCameraMode::RotateY(float degrees) {
  m_vRotation.y = WrapAngle(m_vRotation.y + degrees - 360.0f);
}

void cl_FreeCameraMode::ProcessMovement(float elapsed) {
  cl_CameraCtrl* controller = GetCameraCtrl();
  if (!controller) return;
  // WrapAngle adds the full turn itself.
  m_vRotation.x = WrapAngle(m_vRotation.x + kMouseTurn * controller->GetMouseAxisY());
  // The turn does not depend on elapsed, so it also happens in a call with zero time.
  m_vRotation.y = WrapAngle(m_vRotation.y - kMouseTurn * controller->GetMouseAxisX());
  float step = kSpeed * elapsed;
  if (controller->IsShiftHeld()) step *= 0.1f;
  drawcore::i_Camera3D* camera = controller->GetCamera();
  if (!camera) return;
  // The directions as the camera reports them now: the eye flies where the camera looks.
  services::cl_Vector3 const right = camera->GetRightVector();
  services::cl_Vector3 const view = camera->GetDirection();
  m_vEyePos +=
      right * (step * controller->GetKeyMoveX()) + view * (step * controller->GetKeyMoveY());
}

}  // namespace yarvo::playcore
