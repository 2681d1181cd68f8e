// The camera controller: a game module that moves the renderer's main camera every rendered frame.
// It gathers the frame's input (held action keys, cursor, mouse movement, wheel), lets the active
// camera mode move, and copies the mode's pose to the camera, optionally gliding from an earlier
// pose. The game's own controller derives from it, makes the modes and picks the active one.
#pragma once

#include <cstdint>

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Camera3D;
}

namespace yarvo::playcore {

class cl_CameraMode;

class cl_CameraCtrl : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  // Blend curves; any other value blends linearly.
  enum en_BlendCurve : int { EN_BLEND_NONE = -1, EN_BLEND_SINE = 1, EN_BLEND_LOGISTIC = 2 };
  // Frame times above this (a stall, the first frame) count as this much.
  static constexpr float kMaxFrameTime = 0.1f;

  cl_CameraCtrl();
  ~cl_CameraCtrl() override;
  char const* NameOfClass() const override { return "cl_CameraCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override { return cl_GameModule::Init(game); }
  bool Exit() override { return cl_GameModule::Exit(); }
  bool Enable(int priority) override;
  bool Disable() override { return cl_GameModule::Disable(); }
  EventReturnType RenderFrame(float time, float elapsed) override;
  EventReturnType InputEvent(cl_InputEvent* event) override;

  virtual void ResetStates();
  virtual void LockMouse(bool lock, bool unused);
  virtual void SetPos(services::cl_Vector3 position);
  virtual services::cl_Vector3 GetPos();
  virtual void SetZoom(float zoom);
  virtual bool GetZoom(float& zoom);
  virtual bool GetRotation(services::cl_Vector3& rotation);
  virtual void SetRotation(services::cl_Vector3 rotation);
  virtual void SetXRot(float angle);
  virtual void SetYRot(float angle);
  virtual void SetZRot(float angle);
  // Glides from the active mode's pose now to its pose at each later frame, over `duration` s.
  virtual void Blend(float duration, int curve);
  // Ends a running blend: the next frame shows the mode's own pose.
  void StopBlend() { m_iBlendCurve = EN_BLEND_NONE; }

  drawcore::i_Camera3D* GetCamera() const { return m_spCamera; }
  cl_CameraMode* GetCameraMode() const { return m_pCameraMode; }
  void SetCameraMode(cl_CameraMode* mode) { m_pCameraMode = mode; }

  // The frame's input, as the modes read it.
  bool IsShiftHeld() const { return m_bShift; }
  bool IsCtrlHeld() const { return m_bCtrl; }
  bool IsAltHeld() const { return m_bAlt; }
  bool IsTurnLeftHeld() const { return m_bTurnLeft; }
  bool IsTurnRightHeld() const { return m_bTurnRight; }
  bool IsMouseLBHeld() const { return m_bMouseLB; }
  bool IsMouseRBHeld() const { return m_bMouseRB; }
  bool IsMouseMBHeld() const { return m_bMouseMB; }
  bool IsMouseLocked() const { return m_bMouseLocked; }
  bool IsFullScreen() const { return m_bFullScreen; }
  // Whether the player's keys may move the camera; derived controllers switch it (a developer
  // view that takes the keys clears it). Never read here.
  bool IsCameraInputEnabled() const { return m_bCameraInputEnabled; }
  void SetCameraInputEnabled(bool enabled) { m_bCameraInputEnabled = enabled; }
  float GetCursorX() const { return m_fCursorX; }
  float GetCursorY() const { return m_fCursorY; }
  float GetMouseAxisX() const { return m_fMouseAxisX; }
  float GetMouseAxisY() const { return m_fMouseAxisY; }
  float GetBorderScrollX() const { return m_fBorderScrollX; }
  float GetBorderScrollY() const { return m_fBorderScrollY; }
  float GetKeyMoveX() const { return m_fKeyMoveX; }
  float GetKeyMoveY() const { return m_fKeyMoveY; }
  float GetAngleAxis() const { return m_fAngleAxis; }
  bool IsBlending() const { return m_iBlendCurve != EN_BLEND_NONE; }

  // The blend curve's shape of t in [0, 1).
  static float ShapeBlend(int curve, float t);

 protected:
  // Time and elapsed time of this frame from the process clock's whole milliseconds; an elapsed
  // time of 0 passed in leaves both as they are.
  void GetSystemTimeDelta(float& time, float& elapsed);
  void CollectMovementData();

  bool m_bFullScreen = false;  // border scrolling only in full screen; derived controllers set it
  bool m_bCameraInputEnabled = false;
  bool m_bBorderScrolling = true;
  bool m_bShift = false, m_bCtrl = false, m_bAlt = false;
  bool m_bCursorLeft = false, m_bCursorRight = false, m_bCursorUp = false, m_bCursorDown = false;
  bool m_bTurnLeft = false, m_bTurnRight = false;
  bool m_bMouseLB = false, m_bMouseRB = false, m_bMouseMB = false;
  float m_fCursorX = 0.0f, m_fCursorY = 0.0f;
  float m_fMouseAxisX = 0.0f, m_fMouseAxisY = 0.0f;
  float m_fBorderScrollX = 0.0f, m_fBorderScrollY = 0.0f;
  float m_fKeyMoveX = 0.0f, m_fKeyMoveY = 0.0f;
  float m_fAngleAxis = 0.0f;
  cl_SmartPointer<drawcore::i_Camera3D> m_spCamera;
  cl_CameraMode* m_pCameraMode = nullptr;  // not owned
  float m_fAngleAxisCollector = 0.0f;
  bool m_bMouseLocked = false;
  int m_iBlendCurve = EN_BLEND_NONE;
  float m_fBlendDuration = 0.0f;
  float m_fBlendElapsed = 0.0f;
  services::cl_Vector3 m_vBlendStartEye;
  services::cl_Vector3 m_vBlendStartRotation;
  int m_iBorderLeft = 0, m_iBorderRight = 0, m_iBorderTop = 0, m_iBorderBottom = 0;
};

}  // namespace yarvo::playcore
