/*
 * Holds the eye, rotation and focus of a cutscene camera, moves them along timed blends and hands
 * them to the view through a camera mode. Blend makes the current pose both start and target, and
 * a later Set supplies the new target, so for a gliding move Blend has to come before Set. The
 * mode keeps weak pointers to its registered cameras and steps them all in the background, while
 * one active camera supplies the eye and rotation. Changing the active camera calls script
 * functions of the owning cutscenes. After a load, each camera registers with the mode again.
 */
#include "orvelgameobjects/CutsceneCamera.h"

#include <cmath>

#include "../World/RecordBounds.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Game.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CutsceneCamera, kernel::cl_CoreNode, 2)
YARVO_IMPLEMENT_CLASS(cl_CutsceneCameraMode, cl_OrvelCameraMode, 1)

namespace {
// A blend turns its heading the short way round by at most this many whole turns.
constexpr int kMaxHeadingTurns = 9;
// The scene's pick mode: objects and the terrain.
constexpr int kPickObjectsAndTerrain = 3;

// Looked up by path and name on every call, so nothing here holds a stale controller. The result
// is null when the core, the game or the module is missing, and callers have to test it.
cl_OrvelCameraCtrl* FindCameraCtrl() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
           : nullptr;
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}

cl_OrvelWorld* FindWorld() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

void WriteVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}

// Stops at the first component that fails, so v may be half filled when this returns false. Load
// therefore reads into locals.
bool ReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  return record::ReadFloat(stream, v.x) && record::ReadFloat(stream, v.y) &&
         record::ReadFloat(stream, v.z);
}
}  // namespace

// ---- the camera

cl_CutsceneCamera::cl_CutsceneCamera() = default;
cl_CutsceneCamera::~cl_CutsceneCamera() = default;

// Without a blend the eye jumps to the position. During one only the target changes, and
// ProcessMovement carries the eye there.
void cl_CutsceneCamera::Set(int areaID, services::cl_Vector3 position,
                            services::cl_Vector3 rotation, services::cl_Vector3 focus) {
  m_vFocus = focus;
  // The area has to be stored before the collision calls below, because CollideEyePos compares it
  // with the controller's current area.
  m_iAreaID = areaID;
  m_vTargetPos = position;
  m_vTargetRotation = rotation;
  bool const blending = m_iBlendMode != EN_BLEND_NONE;
  if (!blending) m_vEyePos = m_vTargetPos;
  // During a blend this value lasts only until the next ProcessMovement, which works the rotation
  // out anew from start and target.
  m_vRotation = rotation;
  // Both ends are pulled in front of obstacles, so the blend runs between corrected points.
  if (blending) {
    CollideEyePos(m_vStartPos, m_vFocus);
    CollideEyePos(m_vTargetPos, m_vFocus);
  }
  CollideEyePos(m_vEyePos, m_vFocus);
}

// Until Set names another target, the blend stands still, since both ends are the current pose.
// Called in the middle of a running blend, it starts the new one from the point reached so far,
// without a jump.
void cl_CutsceneCamera::Blend(float seconds, int mode) {
  m_fBlendDuration = seconds;
  m_iBlendMode = mode;
  m_fBlendElapsed = 0.0f;
  m_vStartPos = m_vTargetPos = m_vEyePos;
  m_vStartRotation = m_vTargetRotation = m_vRotation;
}

void cl_CutsceneCamera::ProcessMovement(float elapsed) {
  if (m_iBlendMode == EN_BLEND_NONE) {
    m_vEyePos = m_vTargetPos;
    return;
  }
  m_fBlendElapsed += elapsed;
  // A blend without length is over at once: it lands on its target instead of dividing by zero.
  float t = m_fBlendDuration > 0.0f ? m_fBlendElapsed / m_fBlendDuration : 1.0f;
  // Written as a negated comparison so that a NaN also ends the blend. The target values are
  // copied rather than interpolated, so the camera lands on them exactly.
  if (!(t < 1.0f)) {
    m_iBlendMode = EN_BLEND_NONE;
    m_vEyePos = m_vTargetPos;
    m_vRotation = m_vTargetRotation;
    return;
  }
  // The controller's own blends run along the same curves.
  t = playcore::cl_CameraCtrl::ShapeBlend(m_iBlendMode, t);
  // Before shaping, t is the plain share of time: 0.5 seconds into a blend of 2 seconds gives
  // 0.25. The shaped t weights the target, and the rest weights the start.
  m_vEyePos = m_vTargetPos * t + m_vStartPos * (1.0f - t);
  // The heading turns the short way round; the start keeps the corrected heading.
  for (int i = 0; i < kMaxHeadingTurns && m_vTargetRotation.y - m_vStartRotation.y < -180.0f; ++i)
    m_vStartRotation.y -= 360.0f;
  // From 350 to 10 the difference is -340, so the loop above makes the start -10 and the camera
  // turns 20 degrees. From 10 to 350 this loop makes the start 370, again a turn of 20. Only y is
  // treated this way; x and z are blended as they stand.
  for (int i = 0; i < kMaxHeadingTurns && m_vTargetRotation.y - m_vStartRotation.y > 180.0f; ++i)
    m_vStartRotation.y += 360.0f;
  m_vRotation = m_vTargetRotation * t + m_vStartRotation * (1.0f - t);
}

// SetCutsceneCamera calls this on activation, because Set leaves the positions uncorrected while
// the controller is in another area.
void cl_CutsceneCamera::HandleCollision() {
  if (m_iBlendMode != EN_BLEND_NONE) {
    CollideEyePos(m_vStartPos, m_vFocus);
    CollideEyePos(m_vTargetPos, m_vFocus);
  }
  CollideEyePos(m_vEyePos, m_vFocus);
}

// Casts a ray from the focus towards the eye and moves the eye to the first object that blocks it.
// The eye stays as it is when the controller, world or scene is missing, or nothing blocks the
// ray.
void cl_CutsceneCamera::CollideEyePos(services::cl_Vector3& eye,
                                      services::cl_Vector3 const& focus) {
  cl_OrvelCameraCtrl* controller = FindCameraCtrl();
  if (!controller || controller->GetCurrentAreaID() != m_iAreaID) return;
  services::cl_Vector3 direction = eye - focus;
  float const distance = direction.Scalar();
  // An eye this close to its focus gives no usable direction, and the division below needs a
  // distance above zero.
  if (distance < kMinCollisionDistance) return;
  direction = direction / distance;
  cl_OrvelWorld* world = controller->GetWorld();
  drawcore::i_Camera3D* camera = controller->GetCamera();
  drawcore::i_Scene3D* scene = camera ? camera->GetScene() : nullptr;
  if (!world || !scene) return;
  drawcore::HitList hits;
  if (!scene->Collide(focus, direction, kPickObjectsAndTerrain, 0, hits)) return;
  // The loop relies on hits ordered from the focus outwards, since the first one beyond the eye
  // ends the search. With the eye at distance 5, a sim at 2 is passed over and a standing object
  // at 4 takes the eye; a first hit at 6 changes nothing.
  for (int i = 0; i < hits.GetSize(); ++i) {
    drawcore::st_CollisionHit const& hit = hits[i];
    if ((hit.m_Point - focus).Scalar() > distance) return;
    int id = 0;
    if (!hit.m_spObject || !hit.m_spObject->GetValueInt("GameObj", id)) continue;
    playcore::cl_SimObject* object = world->GetObjectByID(id);
    // Sims walk through the picture; only what stands still holds the eye back.
    if (!object || AsSim(object)) continue;
    eye = hit.m_Point;
    return;
  }
}

// The camera holds no pointer to its cutscene, so the manager's children are searched for the one
// whose camera is this object. The result is null for a camera that no cutscene owns.
cl_Cutscene* cl_CutsceneCamera::GetCutscene() const {
  cl_OrvelWorld* world = FindWorld();
  cl_CutsceneMgr* manager = world ? world->GetCutsceneMgr() : nullptr;
  for (int i = 0; manager && i < manager->GetChildCnt(); ++i) {
    auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(manager->GetChildAt(i));
    if (cutscene && cutscene->GetCamera() == this) return cutscene;
  }
  return nullptr;
}

// The order written here is the record layout, and Load has to read the same order. The active
// flag is not written.
bool cl_CutsceneCamera::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int>(m_iAreaID);
  WriteVector(stream, m_vEyePos);
  WriteVector(stream, m_vRotation);
  WriteVector(stream, m_vFocus);
  stream << static_cast<int>(m_iBlendMode) << m_fBlendDuration << m_fBlendElapsed;
  WriteVector(stream, m_vStartPos);
  WriteVector(stream, m_vStartRotation);
  WriteVector(stream, m_vTargetPos);
  WriteVector(stream, m_vTargetRotation);
  return true;
}

bool cl_CutsceneCamera::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_CutsceneCamera::Load : record version %u is newer than this game's %u", version,
        kRecordVersion);
    return false;
  }
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  int32_t area = 0, mode = EN_BLEND_NONE;
  float duration = 0.0f, elapsed = 0.0f;
  services::cl_Vector3 eye, rotation, focus, startPos, startRotation, targetPos, targetRotation;
  bool ok =
      record::ReadInt(stream, area) && ReadVector(stream, eye) && ReadVector(stream, rotation);
  // Records before version 2 have no focus point.
  if (ok && version >= 2) ok = ReadVector(stream, focus);
  ok = ok && record::ReadInt(stream, mode) && record::ReadFloat(stream, duration) &&
       record::ReadFloat(stream, elapsed) && ReadVector(stream, startPos) &&
       ReadVector(stream, startRotation) && ReadVector(stream, targetPos) &&
       ReadVector(stream, targetRotation);
  if (!ok) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_CutsceneCamera::Load : the record is cut short");
    return false;
  }
  // The fields are assigned only after the whole record was read, so a short record does not leave
  // a mix of old and new values.
  m_iAreaID = area;
  m_vEyePos = eye;
  m_vRotation = rotation;
  m_vFocus = focus;
  m_iBlendMode = mode;
  m_fBlendDuration = duration;
  m_fBlendElapsed = elapsed;
  m_vStartPos = startPos;
  m_vStartRotation = startRotation;
  m_vTargetPos = targetPos;
  m_vTargetRotation = targetRotation;
  m_bActive = false;
  return true;
}

// The mode's camera list is filled again here, one camera at a time. A missing controller or mode
// does not fail the load.
bool cl_CutsceneCamera::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::PostLoadObjects(stream)) return false;
  cl_OrvelCameraCtrl* controller = FindCameraCtrl();
  auto* mode = controller ? yarvo::DynamicCast<cl_CutsceneCameraMode>(
                                controller->GetChildAt(cl_OrvelCameraCtrl::CAMMODE_CUTSCENE))
                          : nullptr;
  if (mode) mode->Register(this);
  return true;
}

// ---- the mode

cl_CutsceneCameraMode::cl_CutsceneCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller) {}
cl_CutsceneCameraMode::~cl_CutsceneCameraMode() = default;

void cl_CutsceneCameraMode::SetupMode(playcore::cl_CameraMode*) {
  if (playcore::cl_CameraCtrl* controller = GetCameraCtrl()) controller->LockMouse(false, false);
}

services::cl_Vector3 cl_CutsceneCameraMode::GetEyePos() {
  cl_CutsceneCamera* camera = m_ActiveCamera.Get();
  return camera ? camera->GetEyePos() : services::cl_Vector3();
}

// Without an active camera this returns false and leaves the caller's angles untouched.
bool cl_CutsceneCameraMode::GetRotation(services::cl_Vector3& rotation) {
  cl_CutsceneCamera* camera = m_ActiveCamera.Get();
  if (!camera) return false;
  rotation = camera->GetRotation();
  return true;
}

services::cl_Matrix3x4 cl_CutsceneCameraMode::GetRotationMatrix() {
  services::cl_Vector3 angles;
  GetRotation(angles);
  services::cl_Matrix3x4 matrix;
  matrix.RotateZXY(angles.x, angles.y, angles.z);
  return matrix;
}

// The active camera is moved by ProcessBackgroundMovement, not here. This step only notices that
// the camera is gone and then leaves the cutscene.
void cl_CutsceneCameraMode::ProcessMovement(float) {
  if (m_ActiveCamera.Get()) return;
  if (cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl()) controller->LeaveCutscene();
}

// Duplicates are not filtered: a camera has to be registered once, or its blend would advance
// twice in each step.
void cl_CutsceneCameraMode::Register(cl_CutsceneCamera* camera) { m_Cameras.emplace_back(camera); }

void cl_CutsceneCameraMode::Unregister(cl_CutsceneCamera* camera) {
  m_Cameras.remove_if(
      [camera](cl_WeakPointer<cl_CutsceneCamera> const& entry) { return entry.Get() == camera; });
}

// Inactive cameras are stepped too, so their blends go on out of view. Entries whose camera has
// died are erased on the way.
void cl_CutsceneCameraMode::ProcessBackgroundMovement(float elapsed) {
  for (auto it = m_Cameras.begin(); it != m_Cameras.end();) {
    if (cl_CutsceneCamera* camera = it->Get()) {
      camera->ProcessMovement(elapsed);
      ++it;
    } else {
      it = m_Cameras.erase(it);
    }
  }
}

// The old camera is disabled before the new one is enabled. Passing the active camera again does
// nothing, and passing null only switches the old one off.
void cl_CutsceneCameraMode::SetCutsceneCamera(cl_CutsceneCamera* camera) {
  cl_CutsceneCamera* const active = m_ActiveCamera.Get();
  if (camera == active) return;
  if (active) {
    // A camera without a cutscene gets no script call, and its active flag is left alone.
    if (cl_Cutscene* cutscene = active->GetCutscene()) {
      cutscene->CallUnscheduled("OnCameraDisable");
      active->SetActive(false);
    }
    m_ActiveCamera = nullptr;
  }
  if (!camera) return;
  if (cl_Cutscene* cutscene = camera->GetCutscene()) {
    camera->SetActive(true);
    cutscene->CallUnscheduled("OnCameraEnable");
  }
  m_ActiveCamera = camera;
  camera->HandleCollision();
}

}  // namespace yarvo::orvelgameobjects
