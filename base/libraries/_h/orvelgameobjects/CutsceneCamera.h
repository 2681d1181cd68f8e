// The camera a cutscene shows its scene through: an eye, a rotation and a focus point that the
// cutscene's script sets and blends between, with the eye kept in front of walls between the
// focus and the eye. The cutscene holds it; the controller's cutscene mode moves every
// registered camera each frame and shows the active one.
#pragma once

#include <list>

#include "kernel/CoreNode.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_Cutscene;

class cl_CutsceneCamera : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // How a blend runs from its start to its target pose.
  enum en_BlendMode : int {
    EN_BLEND_NONE = -1,     // no blend: the eye holds the target pose
    EN_BLEND_LINEAR = 0,    // evenly
    EN_BLEND_SINE = 1,      // eases in and out along a half sine
    EN_BLEND_LOGISTIC = 2,  // eases along a steep logistic curve
  };
  // The newest layout of the camera's record: the class version.
  static constexpr unsigned kRecordVersion = 2;
  // An eye closer than this to its focus is never pulled in.
  static constexpr float kMinCollisionDistance = 0.1f;

  cl_CutsceneCamera();
  ~cl_CutsceneCamera() override;
  cl_CutsceneCamera(cl_CutsceneCamera const&) = delete;
  cl_CutsceneCamera& operator=(cl_CutsceneCamera const&) = delete;
  char const* NameOfClass() const override { return "cl_CutsceneCamera"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The new pose: at once without a blend, else the running blend's target.
  void Set(int areaID, services::cl_Vector3 position, services::cl_Vector3 rotation,
           services::cl_Vector3 focus);
  // Begins a blend of `seconds` from the current pose; the next Set gives it its target.
  void Blend(float seconds, int mode);
  // Advances the running blend.
  void ProcessMovement(float elapsed);
  // Pulls the blend's start and target eye, then the current eye, in front of obstacles.
  void HandleCollision();

  services::cl_Vector3 GetEyePos() const { return m_vEyePos; }
  services::cl_Vector3 GetRotation() const { return m_vRotation; }
  services::cl_Vector3 GetFocus() const { return m_vFocus; }
  int GetAreaID() const { return m_iAreaID; }
  int GetBlendMode() const { return m_iBlendMode; }
  // Whether the camera is the one shown; not saved.
  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }
  // The cutscene of the world's cutscene manager that holds this camera; null for none.
  cl_Cutscene* GetCutscene() const;

  // ---- savegame ----
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads the whole record before it takes any of it.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Registers the loaded camera with the controller's cutscene mode.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // Moves `eye` onto the first non-sim game object between `focus` and it, in the controller's
  // current area only.
  void CollideEyePos(services::cl_Vector3& eye, services::cl_Vector3 const& focus);

  int32_t m_iAreaID = 0;
  services::cl_Vector3 m_vEyePos;
  services::cl_Vector3 m_vFocus;
  services::cl_Vector3 m_vRotation;  // degrees about x, y and z
  int32_t m_iBlendMode = EN_BLEND_NONE;
  float m_fBlendDuration = 0.0f;
  float m_fBlendElapsed = 0.0f;
  services::cl_Vector3 m_vStartPos;
  services::cl_Vector3 m_vStartRotation;
  services::cl_Vector3 m_vTargetPos;
  services::cl_Vector3 m_vTargetRotation;
  bool m_bActive = false;
};

// The controller's mode of a running cutscene: shows the active cutscene camera's pose and moves
// every registered cutscene camera each frame, shown or not.
class cl_CutsceneCameraMode : public cl_OrvelCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  explicit cl_CutsceneCameraMode(playcore::cl_CameraCtrl* controller = nullptr);
  ~cl_CutsceneCameraMode() override;
  char const* NameOfClass() const override { return "cl_CutsceneCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelCameraMode"; }

  // Frees the mouse.
  void SetupMode(playcore::cl_CameraMode* previous) override;
  // The active camera's eye; zero without one.
  services::cl_Vector3 GetEyePos() override;
  services::cl_Matrix3x4 GetRotationMatrix() override;
  // Without an active camera the controller leaves the cutscene.
  void ProcessMovement(float elapsed) override;
  // The active camera's rotation; false without one.
  bool GetRotation(services::cl_Vector3& rotation) override;

  void Register(cl_CutsceneCamera* camera);
  // Removes every entry of the camera.
  void Unregister(cl_CutsceneCamera* camera);
  // Moves every registered camera that still exists and forgets the others.
  void ProcessBackgroundMovement(float elapsed);
  // Makes `camera` (or none) the one shown; the cutscenes of the old and the new camera hear of
  // it through their "OnCameraDisable" and "OnCameraEnable".
  void SetCutsceneCamera(cl_CutsceneCamera* camera);
  cl_CutsceneCamera* GetActiveCutsceneCamera() const { return m_ActiveCamera.Get(); }
  std::list<cl_WeakPointer<cl_CutsceneCamera>> const& GetRegisteredCameras() const {
    return m_Cameras;
  }

 private:
  cl_WeakPointer<cl_CutsceneCamera> m_ActiveCamera;
  std::list<cl_WeakPointer<cl_CutsceneCamera>> m_Cameras;
};

}  // namespace yarvo::orvelgameobjects
