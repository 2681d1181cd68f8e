#include "orvelgameobjects/IndoorCameraMode.h"

#include <algorithm>
#include <cmath>

#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/Command.h"
#include "playcore/Game.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_MoveGridCameraMode, cl_OrvelCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelIndoorRhombusCameraMode, cl_MoveGridCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_OrvelIndoorQuadratCameraMode, cl_MoveGridCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_TransitionToIndoorCameraMode, cl_OrvelCameraMode, 0)
YARVO_IMPLEMENT_CLASS(cl_TransitionBetweenRoomsCameraMode, cl_OrvelCameraMode, 0)

namespace {
using services::cl_Vector3;

// The grid coordinates of the corners 0 to 3.
constexpr float kCornerCoords[cl_MoveGridCameraMode::kCorners][2] = {
    {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
// Mouse turning, degrees per count of sideways movement.
constexpr float kIndoorMouseTurn = 0.3f;
// Dragging with the right button: share of the mouse movement per count, sideways and ahead.
constexpr float kDragX = 0.0015f;
constexpr float kDragY = -0.00075f;
// Tilt per count of vertical mouse movement.
constexpr float kMouseTilt = 0.005f;
// The vertical segment through a quadrat position reaches this far up and down.
constexpr float kSegmentHalf = 10000.0f;
// A position counts as on a triangle within this much of its edges...
constexpr float kOnTriangle = 0.000001f;
// ...and still takes the triangle's plane this far outside it, in grid units.
constexpr float kNearTriangle = 9.0f;
// The quadrat pivot is pushed back inside the grid's edges this many times a frame.
constexpr int kEdgePasses = 3;

// The room's remembered quadrat pose.
constexpr char const* kLastPos[3] = {"LastCameraPosX", "LastCameraPosY", "LastCameraPosZ"};
constexpr char const* kLastRot[3] = {"LastCameraRotX", "LastCameraRotY", "LastCameraRotZ"};
constexpr char const* kLastTilt = "LastCameraTilt";

float& Component(cl_Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Corner 0's rotation seen from the other side: heading turned half round, pitch negated.
cl_Vector3 LookBack(cl_Vector3 rotation) {
  rotation.y += 180.0f;
  rotation.x = -rotation.x;
  return rotation;
}

// The room the controller shows; null on the terrain.
cl_Room* ShownRoom(cl_OrvelCameraCtrl* controller) {
  return controller ? yarvo::DynamicCast<cl_Room>(controller->GetRoom()) : nullptr;
}
}  // namespace

// ---- the grid base

cl_MoveGridCameraMode::cl_MoveGridCameraMode(playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller) {}

void cl_MoveGridCameraMode::InitMoveGrid(cl_Room* room) {
  if (!room) return;
  cl_Vector3 positions[kCorners];
  cl_Vector3 rotations[kCorners];
  if (!room->GetMovingGrid(positions, rotations)) return;
  for (int k = 0; k < kCorners; ++k) {
    m_GridPositions[k] = positions[k];
    m_GridRotations[k] = rotations[k];
    // Headings in (-180, 180] blend without crossing the wrap between 359 and 0.
    if (m_GridRotations[k].y > 180.0f) m_GridRotations[k].y -= 360.0f;
  }
}

void cl_MoveGridCameraMode::Grid2Position(cl_Vector3& position, cl_Vector3& rotation) {
  float weights[kCorners];
  float sum = 0.0f;
  for (int k = 0; k < kCorners; ++k) {
    cl_Vector3 const offset(kCornerCoords[k][0] - m_vPivot.x, kCornerCoords[k][1] - m_vPivot.y,
                            -m_vPivot.z);
    weights[k] = std::max(0.0f, 1.0f - offset.Scalar());
    sum += weights[k];
  }
  // The pivot is kept on the unit square, where the corners' weights never all vanish.
  if (sum <= 0.0f) return;
  position = cl_Vector3();
  rotation = cl_Vector3();
  for (int k = 0; k < kCorners; ++k) {
    float const w = weights[k] / sum;
    position += m_GridPositions[k] * w;
    rotation += m_GridRotations[k] * w;
  }
}

// ---- the rhombus mode

cl_OrvelIndoorRhombusCameraMode::cl_OrvelIndoorRhombusCameraMode(
    playcore::cl_CameraCtrl* controller)
    : cl_MoveGridCameraMode(controller) {}

void cl_OrvelIndoorRhombusCameraMode::SetupMode(playcore::cl_CameraMode*) {
  if (playcore::cl_CameraCtrl* controller = GetCameraCtrl()) controller->LockMouse(false, false);
  m_vPivot = cl_Vector3();
  m_vRotation = LookBack(m_GridRotations[0]);
}

void cl_OrvelIndoorRhombusCameraMode::ProcessMovement(float elapsed) {
  playcore::cl_CameraCtrl* controller = GetCameraCtrl();
  if (!controller) return;
  float const k = 0.5f * elapsed;
  float a = k * controller->GetKeyMoveX();
  float b = k * controller->GetKeyMoveY();
  if (controller->IsMouseLBHeld() && controller->IsMouseRBHeld()) {
    RotateY(360.0f - kIndoorMouseTurn * controller->GetMouseAxisX());
    return;
  }
  if (controller->IsMouseRBHeld()) {
    a += kDragX * controller->GetMouseAxisX();
    b += kDragY * controller->GetMouseAxisY();
  }
  // The cursor keys run along the grid square's diagonals, the rhombus's axes on screen.
  m_vPivot += cl_Vector3(1.0f, -1.0f, 0.0f) * a + cl_Vector3(1.0f, 1.0f, 0.0f) * b;
  m_vPivot.x = std::clamp(m_vPivot.x, 0.0f, 1.0f);
  m_vPivot.y = std::clamp(m_vPivot.y, 0.0f, 1.0f);
  m_vPivot.z = 0.0f;
  Grid2Position(m_vEyePos, m_vRotation);
  m_vRotation = LookBack(m_vRotation);
}

// ---- the quadrat mode

cl_OrvelIndoorQuadratCameraMode::cl_OrvelIndoorQuadratCameraMode(
    playcore::cl_CameraCtrl* controller)
    : cl_MoveGridCameraMode(controller) {
  ReadSettings();
}

void cl_OrvelIndoorQuadratCameraMode::ReadSettings() {
  if (m_bSettingsRead) return;
  playcore::i_Game* game = GetGame();
  if (!game) return;
  m_fIndoorSpeed = game->GetSettingFloat("GAME", "CameraIndoorSpeed", kDefaultIndoorSpeed);
  m_bSettingsRead = true;
}

void cl_OrvelIndoorQuadratCameraMode::ResetPosition() {
  m_vPivot = m_GridPositions[0];
  m_vRotation = LookBack(m_GridRotations[0]);
  m_fTilt = 0.0f;
}

void cl_OrvelIndoorQuadratCameraMode::SetupMode(playcore::cl_CameraMode*) {
  // A mode the controller made by its class name learns its game only now.
  ReadSettings();
  if (playcore::cl_CameraCtrl* controller = GetCameraCtrl()) controller->LockMouse(false, false);
  ResetPosition();
  cl_Room* room = ShownRoom(GetOrvelCameraCtrl());
  if (!room) return;
  for (int i = 0; i < 3; ++i) {
    room->GetValueFloat(kLastPos[i], Component(m_vPivot, i));
    room->GetValueFloat(kLastRot[i], Component(m_vRotation, i));
  }
  room->GetValueFloat(kLastTilt, m_fTilt);
}

void cl_OrvelIndoorQuadratCameraMode::ProcessMovement(float elapsed) {
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  if (!controller) return;
  cl_Vector3 forward;
  if (drawcore::i_Camera3D* camera = controller->GetCamera()) forward = camera->GetDirection();
  forward.y = 0.0f;
  forward.Normalize(m_fIndoorSpeed);
  cl_Vector3 const right(-forward.z, 0.0f, forward.x);

  float const k = 0.5f * elapsed;
  float a = k * controller->GetKeyMoveX();
  float b = k * controller->GetKeyMoveY();
  bool const lb = controller->IsMouseLBHeld(), rb = controller->IsMouseRBHeld();
  if ((lb && rb) || controller->IsMouseMBHeld() || (controller->IsShiftHeld() && rb)) {
    RotateY(360.0f - kIndoorMouseTurn * controller->GetMouseAxisX());
    m_fTilt = std::clamp(m_fTilt + kMouseTilt * controller->GetMouseAxisY(), -1.0f, 1.0f);
  } else if (rb) {
    float const f = controller->GetSpeedFactor();
    a += kDragX * controller->GetMouseAxisX() * f;
    b += kDragY * controller->GetMouseAxisY() * f;
  }
  m_vPivot += right * a + forward * b;

  for (int pass = 0; pass < kEdgePasses; ++pass) {
    for (int k0 = 0; k0 < kCorners; ++k0)
      CheckQuadratPosition(m_vPivot, m_GridPositions[k0], m_GridPositions[(k0 + 1) % kCorners]);
    QuadratPositionCheck(m_vPivot, m_vRotation);
  }
  m_vEyePos = m_vPivot;

  float const t = m_fTilt;
  if (t >= 0.0f)
    m_vRotation.x = (1.0f - t) * m_vRotation.x + t * kTiltPitch;
  else
    m_vRotation.x = (1.0f + t) * m_vRotation.x - (-t) * kTiltPitch;

  if (cl_Room* room = ShownRoom(controller)) {
    for (int i = 0; i < 3; ++i) {
      room->SetValueFloat(kLastPos[i], Component(m_vEyePos, i));
      room->SetValueFloat(kLastRot[i], Component(m_vRotation, i));
    }
    room->SetValueFloat(kLastTilt, m_fTilt);
  }
}

void cl_OrvelIndoorQuadratCameraMode::QuadratPositionCheck(cl_Vector3& position,
                                                           cl_Vector3& rotation) {
  // The two triangles of the grid and their corners: (0, 1, 3) and (2, 3, 1).
  static constexpr int kTriangles[2][3] = {{0, 1, 3}, {2, 3, 1}};
  int chosen = -1;
  float chosenU = 0.0f, chosenV = 0.0f;
  for (int tri = 0; tri < 2; ++tri) {
    cl_Vector3 const& q0 = m_GridPositions[kTriangles[tri][0]];
    cl_Vector3 const e1 = m_GridPositions[kTriangles[tri][1]] - q0;
    cl_Vector3 const e2 = m_GridPositions[kTriangles[tri][2]] - q0;
    // The segment is vertical: u and v follow from the ground plane alone, its own parameter
    // takes up the height.
    cl_Vector3 const d = position - cl_Vector3(0.0f, kSegmentHalf, 0.0f) - q0;
    float const det = e1.x * e2.z - e2.x * e1.z;
    if (det == 0.0f) continue;  // a triangle seen edge-on from above has no point below us
    float const u = (d.x * e2.z - e2.x * d.z) / det;
    float const v = (e1.x * d.z - d.x * e1.z) / det;
    if (u >= -kOnTriangle && u <= 1.0f && v >= -kOnTriangle && u + v <= 1.0f) {
      chosen = tri;
      chosenU = u;
      chosenV = v;
      break;
    }
    float outside = 0.0f;
    if (u < 0.0f) outside = std::max(outside, -u);
    if (v < 0.0f) outside = std::max(outside, -v);
    if (u + v >= 1.0f) outside = std::max(outside, u + v - 1.0f);
    if (outside < kNearTriangle) {
      chosen = tri;
      chosenU = u;
      chosenV = v;
    }
  }
  if (chosen < 0) return;
  int const* corners = kTriangles[chosen];
  cl_Vector3 const& q0 = m_GridPositions[corners[0]];
  position = q0 + (m_GridPositions[corners[1]] - q0) * chosenU +
             (m_GridPositions[corners[2]] - q0) * chosenV;
  float const p0 = m_GridRotations[corners[0]].x;
  float const p1 = m_GridRotations[corners[1]].x;
  float const p2 = m_GridRotations[corners[2]].x;
  rotation.x = -(p0 + chosenU * (p1 - p0) + chosenV * (p2 - p0));
}

// ---- the flight into a building

cl_TransitionToIndoorCameraMode::cl_TransitionToIndoorCameraMode(
    playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller) {}

void cl_TransitionToIndoorCameraMode::SetupMode(playcore::cl_CameraMode* previous) {
  // The flight itself never shows its own pose: without a previous mode it shows where it stands.
  m_pPreviousMode = previous != this ? previous : nullptr;
}

cl_Vector3 cl_TransitionToIndoorCameraMode::GetEyePos() {
  return m_pPreviousMode ? m_pPreviousMode->GetEyePos() : cl_OrvelCameraMode::GetEyePos();
}

services::cl_Matrix3x4 cl_TransitionToIndoorCameraMode::GetRotationMatrix() {
  return m_pPreviousMode ? m_pPreviousMode->GetRotationMatrix()
                         : cl_OrvelCameraMode::GetRotationMatrix();
}

void cl_TransitionToIndoorCameraMode::InitTransition(cl_Room* room) { m_TargetRoom = room; }

cl_Room* cl_TransitionToIndoorCameraMode::GetTargetRoom() const { return m_TargetRoom.Get(); }

void cl_TransitionToIndoorCameraMode::ProcessMovement(float) {
  cl_Room* room = m_TargetRoom.Get();
  // The room's path data is switched on by the room-view command, which runs with the simulation.
  if (!room || !room->GetPhysicViewed()) return;
  cl_Building* building = room->GetBuilding();
  if (!room->GetScene() && building) BuildingEnter(building, room);
  if (!room->GetScene()) return;
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  if (controller) controller->SetValueInt("RoomID", room->GetID());
  playcore::i_Game* game = GetGame();
  cl_HUDGameEvent area(cl_HUDGameEvent::EN_TYPE_CAMERA_AREA);
  area.m_ObjectID = building ? BuildingObject(building)->GetID() : 0;
  area.SendToHud();
  room->SetViewed(true);
  if (building && game) {
    cl_SmartPointer<playcore::cl_Command> music = new playcore::cl_Command();
    music->SetValueString("Type", "StartIndoorMusic");
    music->SetValueInt("Proto", BuildingProto(building));
    game->DispatchCommand(*music);
  }
  cl_OrvelWorld* world =
      building ? yarvo::DynamicCast<cl_OrvelWorld>(BuildingObject(building)->GetWorld()) : nullptr;
  if (kernel::cl_CoreNode* sounds = world ? world->FindNode("\\Terrain\\SoundSources") : nullptr) {
    // The sound sources tell areas by the building whose interior they belong to.
    int const area = BuildingObject(building)->GetID();
    for (int i = 0; i < sounds->GetChildCnt(); ++i) {
      if (auto* source = yarvo::DynamicCast<cl_SoundSource>(sounds->GetChildAt(i)))
        source->Update(area);
    }
  }
  if (!controller) return;
  if (drawcore::i_Camera3D* camera = controller->GetCamera()) camera->SetScene(room->GetScene());
  controller->SwitchToRoomMode(room);
}

// ---- the flight between rooms

cl_TransitionBetweenRoomsCameraMode::cl_TransitionBetweenRoomsCameraMode(
    playcore::cl_CameraCtrl* controller)
    : cl_OrvelCameraMode(controller) {}

services::cl_Matrix3x4 cl_TransitionBetweenRoomsCameraMode::GetRotationMatrix() {
  services::cl_Matrix3x4 matrix;
  matrix.RotateZXY(m_vWaitRotation.x, m_vWaitRotation.y, m_vWaitRotation.z);
  return matrix;
}

cl_Room* cl_TransitionBetweenRoomsCameraMode::FindRoom(int id) {
  cl_OrvelWorld* world = GetWorld();
  return world && id != 0 ? yarvo::DynamicCast<cl_Room>(world->GetObjectByID(id)) : nullptr;
}

void cl_TransitionBetweenRoomsCameraMode::InitTransition(playcore::cl_CameraMode* previous,
                                                         cl_Room* room) {
  m_pPreviousMode = previous;
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  m_iLeavingRoomID = controller ? controller->GetValueInt("RoomID") : 0;
  m_iTargetRoomID = room ? room->GetID() : 0;
  if (!room || m_iLeavingRoomID == m_iTargetRoomID || !room->GetBuilding()) return;
  cl_Room* leaving = FindRoom(m_iLeavingRoomID);
  if (!leaving) return;
  if (!leaving->GetViewed()) leaving->SetViewed(true);
  if (!room->GetViewed()) room->SetViewed(true);
}

void cl_TransitionBetweenRoomsCameraMode::ProcessMovement(float) {
  if (m_iLeavingRoomID != m_iTargetRoomID) {
    if (cl_Room* leaving = FindRoom(m_iLeavingRoomID)) leaving->SetViewed(false);
  }
  cl_Room* target = FindRoom(m_iTargetRoomID);
  if (!target || !target->GetScene()) return;
  cl_OrvelCameraCtrl* controller = GetOrvelCameraCtrl();
  if (!controller) return;
  if (drawcore::i_Camera3D* camera = controller->GetCamera()) camera->SetScene(target->GetScene());
  controller->SetValueInt("RoomID", m_iTargetRoomID);
  controller->SwitchToRoomMode(target);
}

}  // namespace yarvo::orvelgameobjects
