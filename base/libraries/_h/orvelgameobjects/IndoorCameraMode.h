// The camera inside a building: one room at a time, seen from within what the room's camera grid
// (four eye poses the level designers placed) allows. The rhombus mode blends the whole pose
// between the grid poses; the quadrat mode moves freely over the grid's quadrilateral while the
// grid sets height and pitch. The two transition modes take the camera from the terrain into a
// building and between rooms, waiting for the target room's scene. The game's camera controller
// makes and owns all of them.
#pragma once

#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_Room;

// The base of the grid modes: the room's four corner poses. Corners 0 to 3 stand for the grid
// coordinates (0, 0), (0, 1), (1, 1) and (1, 0).
class cl_MoveGridCameraMode : public cl_OrvelCameraMode {
  YARVO_DECLARE_INTERFACE()

 public:
  static constexpr int kCorners = 4;

  explicit cl_MoveGridCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_MoveGridCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelCameraMode"; }

  // Copies the room's grid; yaws above 180 come down by a turn so that blended yaws do not wrap.
  // A null room or one without a grid leaves the corners as they were.
  void InitMoveGrid(cl_Room* room);
  services::cl_Vector3 const& GetGridPosition(int corner) const {
    return m_GridPositions[corner & 3];
  }
  services::cl_Vector3 const& GetGridRotation(int corner) const {
    return m_GridRotations[corner & 3];
  }

 protected:
  // The pose at the pivot's grid coordinate: each corner weighs 1 - its distance (at least 0),
  // the weights scaled to sum 1.
  void Grid2Position(services::cl_Vector3& position, services::cl_Vector3& rotation);

  services::cl_Vector3 m_GridPositions[kCorners];
  services::cl_Vector3 m_GridRotations[kCorners];
};

// Rooms of camera type "RHOMBUS": the pivot is a grid coordinate (x and y in [0, 1]).
class cl_OrvelIndoorRhombusCameraMode : public cl_MoveGridCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  explicit cl_OrvelIndoorRhombusCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_OrvelIndoorRhombusCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_MoveGridCameraMode"; }

  // Frees the mouse; the pivot goes to corner 0, looking back along its grid rotation.
  void SetupMode(playcore::cl_CameraMode* previous) override;
  void ProcessMovement(float elapsed) override;
};

// Rooms of camera type "QUADRAT": the pivot is a world position over the grid's quadrilateral.
class cl_OrvelIndoorQuadratCameraMode : public cl_MoveGridCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kDefaultIndoorSpeed = 400.0f;
  // The pitch a full tilt blends to, up or down.
  static constexpr float kTiltPitch = 60.0f;

  explicit cl_OrvelIndoorQuadratCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_OrvelIndoorQuadratCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_MoveGridCameraMode"; }

  // Frees the mouse, resets the pose and then takes the room's remembered pose where it has one.
  void SetupMode(playcore::cl_CameraMode* previous) override;
  void ProcessMovement(float elapsed) override;

  // Pivot at corner 0, looking back along its grid rotation, no tilt.
  void ResetPosition();
  // Puts the position on the grid's surface below or above it and the pitch the grid gives there;
  // a position 9 grid units or more outside both triangles keeps both.
  void QuadratPositionCheck(services::cl_Vector3& position, services::cl_Vector3& rotation);
  void SetTilt(float tilt) { m_fTilt = tilt; }
  float GetTilt() const { return m_fTilt; }
  float GetIndoorSpeed() const { return m_fIndoorSpeed; }

 private:
  // The speed setting through the controller's game, once one is known.
  void ReadSettings();

  float m_fTilt = 0.0f;  // -1 to 1: blends the pitch toward -60 or +60 degrees
  float m_fIndoorSpeed = kDefaultIndoorSpeed;
  bool m_bSettingsRead = false;
};

// The flight from the terrain into a building: shows the previous mode's pose until the target
// room's scene is there, then announces the room and hands over to the room's mode.
class cl_TransitionToIndoorCameraMode : public cl_OrvelCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  explicit cl_TransitionToIndoorCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_TransitionToIndoorCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelCameraMode"; }

  // Keeps the previous mode, whose pose stays on show meanwhile.
  void SetupMode(playcore::cl_CameraMode* previous) override;
  services::cl_Vector3 GetEyePos() override;
  services::cl_Matrix3x4 GetRotationMatrix() override;
  void ProcessMovement(float elapsed) override;

  void InitTransition(cl_Room* room);
  cl_Room* GetTargetRoom() const;
  playcore::cl_CameraMode* GetPreviousMode() const { return m_pPreviousMode; }

 private:
  playcore::cl_CameraMode* m_pPreviousMode = nullptr;  // a sibling: the controller owns it
  cl_WeakPointer<cl_Room> m_TargetRoom;
};

// The flight between two rooms of one building: waits for the target's scene, then shows it.
class cl_TransitionBetweenRoomsCameraMode : public cl_OrvelCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  explicit cl_TransitionBetweenRoomsCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  char const* NameOfClass() const override { return "cl_TransitionBetweenRoomsCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelCameraMode"; }

  // While it waits the mode shows its own pose, which stays where construction put it.
  services::cl_Vector3 GetEyePos() override { return m_vWaitEyePos; }
  services::cl_Matrix3x4 GetRotationMatrix() override;
  void ProcessMovement(float elapsed) override;

  // The room being left is the controller's "RoomID"; both rooms are viewed while the flight runs.
  void InitTransition(playcore::cl_CameraMode* previous, cl_Room* room);
  int GetLeavingRoomID() const { return m_iLeavingRoomID; }
  int GetTargetRoomID() const { return m_iTargetRoomID; }
  playcore::cl_CameraMode* GetPreviousMode() const { return m_pPreviousMode; }

 private:
  // The room `id` names in the controller's world; null for none.
  cl_Room* FindRoom(int id);

  playcore::cl_CameraMode* m_pPreviousMode = nullptr;  // a sibling: the controller owns it
  services::cl_Vector3 m_vWaitEyePos;
  services::cl_Vector3 m_vWaitRotation;
  int m_iLeavingRoomID = 0;
  int m_iTargetRoomID = 0;
};

}  // namespace yarvo::orvelgameobjects
