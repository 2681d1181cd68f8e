// The camera binding: the player's game camera and the cutscenes' cameras. Each peer has its own
// view, so these functions are local presentation: they run anywhere, headless too, find the
// camera controller anew on each call and do nothing (or give false) without it.
#include <cstring>

#include "CutsceneScriptSupport.h"
#include "ScriptTables.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Position.h"
#include "services/MathsDeterministic.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

using services::cl_Vector3;

constexpr float kLookAtHeight = 100.0f;
constexpr float kDegreesPerRadian = 57.29577951f;

int PositionByName(char const* name) { return playcore::lookup::positions::Name2ID(name); }
st_NameKind const kPositionName{"position", &PositionByName, nullptr};

// An angle in degrees brought into [0, 360).
float WrapDegrees(float angle) {
  int q = static_cast<int>(angle / 360.0f);
  if (angle < 0.0f) q -= 1;
  float wrapped = angle - static_cast<float>(q) * 360.0f;
  // A whole negative turn lands on 360 by the step above.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  return wrapped;
}

// The script context's lock owner: the context object's ID when it is a simulation object.
int ContextID(cl_Call const& call) {
  auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(call.GetContextObject());
  return object ? object->GetID() : -1;
}

cl_Vector3 LookAtPoint(playcore::cl_SimObject const& object) {
  cl_Vector3 point = object.GetPosition();
  point.y += kLookAtHeight;
  return point;
}

// The eye of a custom view `offset` from `where`, turned by `heading` degrees.
cl_Vector3 TurnedEye(cl_Vector3 const& where, cl_Vector3 offset, float heading) {
  offset.RotateY(heading);
  return where + offset;
}

// Argument `index` as an alias that names a position; null otherwise (nothing reported).
playcore::cl_Position* PositionArgument(cl_Call const& call, int index) {
  lua_State* state = call.GetState();
  if (index > call.GetArgCount() || lua_type(state, index) != LUA_TSTRING) return nullptr;
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  char const* name = lua_tostring(state, index);
  return holder && *name ? yarvo::DynamicCast<playcore::cl_Position>(holder->GetAlias(name))
                         : nullptr;
}

// ---- the game camera

// CameraIsIndoor()
void CameraIsIndoor(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  call.PushBool(camera && camera->IsIndoor());
}

// CameraIsTerrain()
void CameraIsTerrain(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  call.PushBool(camera && camera->IsTerrain());
}

// CameraIsLocked(): held by a script or showing a cutscene.
void CameraIsLocked(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  call.PushBool(camera && camera->IsLocked());
}

// CameraTerrainSet()
void CameraTerrainSet(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  call.PushBool(camera && camera->EnterTerrain());
}

// CameraTerrainSetPos(alias Node Target, [float Zoom = -1], [float Angle = -1]): a sim inside a
// building shows its building.
void CameraTerrainSetPos(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  cl_OrvelWorld* world = call.GetWorld();
  auto* target = call.Get<kernel::cl_CoreNode>(1);
  if (!camera || !world) return call.PushBool(false);
  if (cl_Sim* sim = AsSim(target); sim && SimIsInsideBuilding(sim)) {
    if (cl_Building* building = SimObject(sim)->GetBuilding()) target = building;
  }
  if (!yarvo::DynamicCast<playcore::cl_Position>(target) &&
      !yarvo::DynamicCast<playcore::cl_SimObject>(target))
    return call.PushBool(false);
  cl_Vector3 where;
  world->GetPosition(target, where);
  camera->SetTerrainCamera(where, call.GetFloat(2, -1.0f), call.GetFloat(3, -1.0f));
  call.PushBool(true);
}

// CameraIndoorSetBuilding([alias Building])
void CameraIndoorSetBuilding(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  auto* building = call.Get<cl_Building>(1);
  call.PushBool(camera && building && camera->EnterBuilding(building, nullptr));
}

// CameraIndoorSetRoom([alias Room])
void CameraIndoorSetRoom(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  auto* room = call.Get<cl_Room>(1);
  cl_Building* building = room ? room->GetBuilding() : nullptr;
  call.PushBool(camera && building && camera->EnterBuilding(building, room));
}

// The room the camera shows; null outdoors or without a camera.
cl_Room* ShownRoom() {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  return camera && camera->IsIndoor() ? camera->GetRoom() : nullptr;
}

// CameraIndoorGetBuilding(string ResultAlias)
void CameraIndoorGetBuilding(cl_Call& call) {
  cl_Room* room = ShownRoom();
  call.HandBack(1, room ? room->GetBuilding() : nullptr);
}

// CameraIndoorGetRoom(string ResultAlias)
void CameraIndoorGetRoom(cl_Call& call) { call.HandBack(1, ShownRoom()); }

// CameraFollow(alias Object)
void CameraFollow(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  cl_OrvelWorld* world = object->GetOrvelWorld();
  if (!world) return call.PushBool(false);
  world->SetFollowMe(object);
  call.PushBool(true);
}

// CameraLock([alias Position] | int CameraType | string CameraTypeName, alias Object Target,
// [alias Object LookTarget]): see the camera's custom views below.
void CameraLock(cl_Call& call) {
  int const context = ContextID(call);
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  if (playcore::cl_Position* position = PositionArgument(call, 1)) {
    if (camera) {
      cl_Vector3 rotation = position->GetRotation();
      rotation.x = -rotation.x;
      camera->Lock(position->GetMoveAreaID(), position->GetPosition(), rotation, context);
    }
    return;
  }
  lua_State* state = call.GetState();
  int type = -1;
  if (lua_type(state, 1) == LUA_TNUMBER)
    type = static_cast<int>(lua_tonumber(state, 1));
  else if (lua_type(state, 1) == LUA_TSTRING)
    type = PositionByName(lua_tostring(state, 1));
  auto* target = call.Get<cl_OrvelObject>(2);
  if (!target) {
    call.Report("wrong parameter 2 - 'alias' expected.");
    return call.PushBool(false);
  }
  if (!camera) return;
  cl_Vector3 const place = target->GetPosition();
  cl_Vector3 const look = LookAtPoint(*target);
  float heading = target->GetRotation().y;
  if (auto* lookTarget = call.Get<cl_OrvelObject>(3)) {
    cl_Vector3 d = lookTarget->GetPosition() - place;
    if (d.Normalize()) {
      heading = services::dm::ACos(d.x) * kDegreesPerRadian;
      if (d.z < 0.0f) heading = -heading;
    }
  }
  // Each custom view names the next one to try when something stands between it and the target.
  for (int guard = 0; type != -1 && guard < 1000; ++guard) {
    cl_Vector3 offset, rotation;
    int next = -1;
    if (!cl_OrvelCameraCtrl::GetCustomCameraType(type, offset, rotation, next)) break;
    cl_Vector3 const eye = TurnedEye(place, offset, heading);
    if (camera->CheckLineOfSight(eye, look) && camera->CheckLineOfSight(look, eye)) {
      rotation.y = WrapDegrees(rotation.y + heading);
      camera->Lock(target->GetMoveAreaID(), eye, rotation, context);
      return;
    }
    type = next;
  }
}

// CameraLockLookAt([alias Position] | alias Object)
void CameraLockLookAt(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  kernel::cl_CoreNode* node = call.Get<kernel::cl_CoreNode>(1);
  if (!camera || !node) return;
  if (auto* position = yarvo::DynamicCast<playcore::cl_Position>(node))
    camera->LockLookAt(position->GetPosition(), ContextID(call));
  else if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node))
    camera->LockLookAt(LookAtPoint(*object), ContextID(call));
}

// CameraUnlock(): only the context that locked the camera, or any with -1.
void CameraUnlock(cl_Call& call) {
  if (cl_OrvelCameraCtrl* camera = GetCameraCtrl()) camera->Unlock(ContextID(call));
}

// CameraEnableUserUnlock(bool Enable)
void CameraEnableUserUnlock(cl_Call& call) {
  if (cl_OrvelCameraCtrl* camera = GetCameraCtrl()) camera->EnableUserUnlock(call.GetBool(1));
}

// CameraBlend(float Time, [int Mode = 0])
void CameraBlend(cl_Call& call) {
  if (cl_OrvelCameraCtrl* camera = GetCameraCtrl())
    camera->Blend(call.GetFloat(1), call.GetInt(2, 0));
}

// CameraCheckLineOfSight(alias Object)
void CameraCheckLineOfSight(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  call.PushBool(camera && camera->CheckLineOfSight(LookAtPoint(*call.Get<cl_OrvelObject>(1))));
}

// ---- the cutscenes' cameras

// CutsceneLocalPlayerIsWatching(alias Cutscene)
void CutsceneLocalPlayerIsWatching(cl_Call& call) {
  cl_OrvelCameraCtrl* camera = GetCameraCtrl();
  call.PushBool(camera && camera->GetCutscene() == call.Get<cl_Cutscene>(1));
}

// CutsceneCameraCreate(alias Cutscene, alias Node Area): the area a position names, a building's
// main room, or a game object's move area.
void CutsceneCameraCreate(cl_Call& call) {
  auto* cutscene = call.Get<cl_Cutscene>(1);
  cl_OrvelCameraCtrl* controller = GetCameraCtrl();
  if (!controller) return;
  auto* node = call.Get<kernel::cl_CoreNode>(2);
  int area = 0;
  if (auto* position = yarvo::DynamicCast<playcore::cl_Position>(node)) {
    area = position->GetMoveAreaID();
  } else if (auto* building = yarvo::DynamicCast<cl_Building>(node)) {
    area = building->GetMainRoom() ? building->GetMainRoom()->GetID() : 0;
  } else if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node)) {
    area = object->GetMoveAreaID();
  }
  cl_SmartPointer<cl_CutsceneCamera> camera = new cl_CutsceneCamera();
  controller->RegisterCutsceneCamera(camera);
  camera->Set(area, cl_Vector3(), cl_Vector3(), cl_Vector3());
  cutscene->SetCamera(camera);
}

// CutsceneCameraSetRelativePosition(alias Cutscene, int PositionType | string PositionName,
// alias Object)
void CutsceneCameraSetRelativePosition(cl_Call& call) {
  cl_CutsceneCamera* camera = call.Get<cl_Cutscene>(1)->GetCamera();
  auto* object = call.Get<cl_OrvelObject>(3);
  if (!camera || !GetCameraCtrl()) return;
  cl_Vector3 const place = object->GetPosition();
  float const heading = object->GetRotation().y;
  cl_Vector3 offset, rotation;
  int next = -1;
  cl_Vector3 eye = place;
  if (cl_OrvelCameraCtrl::GetCustomCameraType(call.GetID(2), offset, rotation, next))
    eye = TurnedEye(place, offset, heading);
  else
    rotation = cl_Vector3();
  rotation.y = WrapDegrees(rotation.y + heading);
  camera->Set(object->GetMoveAreaID(), eye, rotation, LookAtPoint(*object));
}

// CutsceneCameraSetAbsolutePosition(alias Cutscene, alias Position): without a position, area 0
// and the default pose.
void CutsceneCameraSetAbsolutePosition(cl_Call& call) {
  cl_CutsceneCamera* camera = call.Get<cl_Cutscene>(1)->GetCamera();
  if (!camera) return;
  auto* position = call.Get<playcore::cl_Position>(2);
  if (!position) return camera->Set(0, cl_Vector3(), cl_Vector3(), cl_Vector3());
  cl_Vector3 rotation = position->GetRotation();
  rotation.x = -rotation.x;
  camera->Set(position->GetMoveAreaID(), position->GetPosition(), rotation,
              position->GetPosition());
}

// CutsceneCameraBlend(alias Cutscene, float Time, [int Mode = 0])
void CutsceneCameraBlend(cl_Call& call) {
  if (cl_CutsceneCamera* camera = call.Get<cl_Cutscene>(1)->GetCamera())
    camera->Blend(call.GetFloat(2), call.GetInt(3, 0));
}

// CutsceneCameraRelease(alias Cutscene): a camera that is shown leaves the cutscene, which hears
// "OnCameraDisable" once; one not shown stays.
void CutsceneCameraRelease(cl_Call& call) {
  auto* cutscene = call.Get<cl_Cutscene>(1);
  if (cutscene->GetCamera() && GetCameraCtrl()) cutscene->SetCamera(nullptr);
}

constexpr st_Function kCameraScriptBindingFunctions[] = {
    {"CameraIsIndoor", EN_RUN_LOCAL, {}, {kFalse}, CameraIsIndoor},
    {"CameraIsTerrain", EN_RUN_LOCAL, {}, {kFalse}, CameraIsTerrain},
    {"CameraIsLocked", EN_RUN_LOCAL, {}, {kFalse}, CameraIsLocked},
    {"CameraTerrainSet", EN_RUN_LOCAL, {}, {kFalse}, CameraTerrainSet},
    {"CameraTerrainSetPos",
     EN_RUN_LOCAL,
     {Alias(kNode), kOptFloat, kOptFloat},
     {kFalse},
     CameraTerrainSetPos},
    {"CameraIndoorSetBuilding",
     EN_RUN_LOCAL,
     {OptAlias(kBuilding)},
     {kFalse},
     CameraIndoorSetBuilding},
    {"CameraIndoorSetRoom", EN_RUN_LOCAL, {OptAlias(kRoom)}, {kFalse}, CameraIndoorSetRoom},
    {"CameraIndoorGetBuilding", EN_RUN_LOCAL, {kString}, {kFalse}, CameraIndoorGetBuilding},
    {"CameraIndoorGetRoom", EN_RUN_LOCAL, {kString}, {kFalse}, CameraIndoorGetRoom},
    {"CameraFollow", EN_RUN_LOCAL, {Alias(kObject)}, {kFalse}, CameraFollow},
    {"CameraLock",
     EN_RUN_LOCAL,
     {kAny, OptAlias(kObject), OptAlias(kObject)},
     {kFalse},
     CameraLock},
    {"CameraLockLookAt", EN_RUN_LOCAL, {OptAlias(kNode)}, {}, CameraLockLookAt},
    {"CameraUnlock", EN_RUN_LOCAL, {}, {}, CameraUnlock},
    {"CameraEnableUserUnlock", EN_RUN_LOCAL, {kBool}, {}, CameraEnableUserUnlock},
    {"CameraBlend", EN_RUN_LOCAL, {kFloat, kOptInt}, {}, CameraBlend},
    {"CameraCheckLineOfSight", EN_RUN_LOCAL, {Alias(kObject)}, {kFalse}, CameraCheckLineOfSight},
    // the cutscenes' cameras
    {"CutsceneLocalPlayerIsWatching",
     EN_RUN_LOCAL,
     {Alias(kCutscene)},
     {},
     CutsceneLocalPlayerIsWatching},
    {"CutsceneCameraCreate",
     EN_RUN_LOCAL,
     {Alias(kCutscene), Alias(kNode)},
     {},
     CutsceneCameraCreate},
    {"CutsceneCameraSetRelativePosition",
     EN_RUN_LOCAL,
     {Alias(kCutscene), Name(kPositionName), Alias(kObject)},
     {},
     CutsceneCameraSetRelativePosition},
    {"CutsceneCameraSetAbsolutePosition",
     EN_RUN_LOCAL,
     {Alias(kCutscene), OptAlias(kPosition)},
     {},
     CutsceneCameraSetAbsolutePosition},
    {"CutsceneCameraBlend",
     EN_RUN_LOCAL,
     {Alias(kCutscene), kFloat, kOptInt},
     {},
     CutsceneCameraBlend},
    {"CutsceneCameraRelease", EN_RUN_LOCAL, {Alias(kCutscene)}, {}, CutsceneCameraRelease},
};

}  // namespace

float WrapCameraDegrees(float angle) { return WrapDegrees(angle); }

std::span<st_Function const> GetCameraFunctions() { return kCameraScriptBindingFunctions; }

}  // namespace yarvo::orvelgameobjects::script
