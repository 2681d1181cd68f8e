// Camera modes: how the camera controller's main camera moves. A mode reads the controller's input
// of the frame and keeps an eye position and angles; the controller copies them to the camera. The
// free mode flies with the cursor keys and turns with the mouse; the displaced-pivot mode keeps a
// pivot point for the game's modes derived from it. Modes are made and owned by the game's
// controller: constructed with it, or made by class name and then handed it (`SetCameraCtrl`).
#pragma once

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_CameraCtrl;

class cl_CameraMode : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_CameraMode() = default;
  explicit cl_CameraMode(cl_CameraCtrl* controller) : m_pCameraCtrl(controller) {}
  char const* NameOfClass() const override { return "cl_CameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  cl_CameraCtrl* GetCameraCtrl() const { return m_pCameraCtrl; }
  // A mode made by class name learns its controller here, before the controller uses it; a
  // mode that reads settings through the controller's game reads them when it learns it.
  virtual void SetCameraCtrl(cl_CameraCtrl* controller) { m_pCameraCtrl = controller; }

  virtual void SetupMode(cl_CameraMode* previous);
  virtual void SetPivot(services::cl_Vector3 pivot) = 0;
  virtual services::cl_Vector3 GetEyePos() = 0;
  virtual services::cl_Vector3 GetPivot() { return GetEyePos(); }
  virtual services::cl_Matrix3x4 GetRotationMatrix() = 0;
  virtual void ProcessMovement(float elapsed) = 0;
  virtual void SetZoom(float) {}
  virtual bool GetZoom(float&) { return false; }
  virtual bool GetRotation(services::cl_Vector3&) { return false; }
  virtual void SetRotation(services::cl_Vector3 rotation);
  virtual void SetXRot(float) {}
  virtual void SetYRot(float) {}
  virtual void SetZRot(float) {}

 private:
  cl_CameraCtrl* m_pCameraCtrl = nullptr;  // not counted: the controller owns its modes
};

class cl_FreeCameraMode : public cl_CameraMode {
  YARVO_DECLARE_CLASS()

 public:
  // World units per second of frame time; a tenth of it with shift held.
  static constexpr float kSpeed = 5000.0f;
  // Degrees per count of mouse movement.
  static constexpr float kMouseTurn = 0.2f;

  cl_FreeCameraMode() = default;
  explicit cl_FreeCameraMode(cl_CameraCtrl* controller) : cl_CameraMode(controller) {}
  char const* NameOfClass() const override { return "cl_FreeCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_CameraMode"; }

  void SetupMode(cl_CameraMode* previous) override;
  void SetPivot(services::cl_Vector3 pivot) override { m_vEyePos = pivot; }
  services::cl_Vector3 GetEyePos() override { return m_vEyePos; }
  services::cl_Matrix3x4 GetRotationMatrix() override;
  void ProcessMovement(float elapsed) override;
  bool GetRotation(services::cl_Vector3& rotation) override {
    rotation = m_vRotation;
    return true;
  }
  void SetXRot(float angle) override { m_vRotation.x = angle; }
  void SetYRot(float angle) override { m_vRotation.y = angle; }
  void SetZRot(float angle) override { m_vRotation.z = angle; }
  // Adds to the y angle, kept in 0 to 360.
  void RotateY(float degrees);

  // An angle brought into 0 to 360 (upper end excluded) by whole turns.
  static float WrapAngle(float degrees);

 protected:
  services::cl_Vector3 m_vEyePos;
  services::cl_Vector3 m_vRotation;  // degrees about x, y and z
};

class cl_DisplacedPivotCameraMode : public cl_FreeCameraMode {
  YARVO_DECLARE_CLASS()

 public:
  cl_DisplacedPivotCameraMode() = default;
  explicit cl_DisplacedPivotCameraMode(cl_CameraCtrl* controller) : cl_FreeCameraMode(controller) {}
  char const* NameOfClass() const override { return "cl_DisplacedPivotCameraMode"; }
  char const* NameOfBaseClass() const override { return "cl_FreeCameraMode"; }

  // Keeps the point for derived modes; the eye stays where it is.
  void SetPivot(services::cl_Vector3 pivot) override { m_vPivot = pivot; }

 protected:
  services::cl_Vector3 m_vPivot;
};

}  // namespace yarvo::playcore
