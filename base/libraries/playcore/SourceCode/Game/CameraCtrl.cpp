/*
 * Turns input into movement data for the current camera mode and copies that mode's pose to the
 * main camera in each render frame. Input events between frames only set held flags and add up
 * wheel amounts; RenderFrame then measures the frame time, gathers cursor, axis, border and key
 * values, and lets the mode move by them. Position, zoom and rotation live in the mode, so the
 * calls for them pass through to it. While a blend runs, the camera is led from a stored start
 * pose to the mode's pose, which may itself keep moving.
 */
#include "playcore/CameraCtrl.h"

#include <cmath>
#include <cstring>

#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "os/Clock.h"
#include "playcore/CameraMode.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/Log.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_CameraCtrl, cl_GameModule, 0)

namespace {

using C = shellkit::cl_DeviceConstants;

// The tick of the previous frame of any camera controller, in whole milliseconds of the process
// clock; whole ticks keep the frame time exact however long the process runs.
int64_t g_LastTickMs = 0;

// The wheel amount of one notch (120) counts 1.
constexpr float kWheelNotch = 0.008333334f;
// The border rectangle lies this far inside the viewport.
constexpr int kBorderInset = 10;
// A mode switch inside ProcessMovement is followed at most this many times in one frame.
constexpr int kMaxModeChanges = 5;

// Pairs an action name with the held flag it drives, so that InputEvent serves all buttons with
// one loop.
struct st_ActionFlag {
  char const* m_Name;
  bool cl_CameraCtrl::*m_Flag;
};

}  // namespace

cl_CameraCtrl::cl_CameraCtrl() {
  m_spCamera = ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam"));
  // A start without renderer keeps the controller: it gathers input and moves its mode only.
  if (!m_spCamera)
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@subsystem #W CameraCtrl : no \\Renderer\\MainCam; the camera stays put");
  SetStdEvent(cl_RenderFrameEvent::m_cs, 0);
  SetStdEvent(cl_InputEvent::m_cs, 0);
}

cl_CameraCtrl::~cl_CameraCtrl() = default;

bool cl_CameraCtrl::Enable(int priority) {
  // Starts with no key held: a release that went by unseen would otherwise leave its flag set.
  ResetStates();
  if (i_Game* game = GetGame()) game->EnableModule("WinInputCtrl", 50);
  if (m_spCamera) {
    int x = 0, y = 0, width = 0, height = 0;
    m_spCamera->GetViewport(x, y, width, height);
    // The borders are worked out only here, so a viewport changed later needs another Enable. A
    // viewport of 800 by 600 at 0,0 gives 10, 10, 790 and 590.
    m_iBorderLeft = x + kBorderInset;
    m_iBorderTop = y + kBorderInset;
    m_iBorderRight = x + width - kBorderInset;
    m_iBorderBottom = y + height - kBorderInset;
  }
  m_iBlendCurve = EN_BLEND_NONE;
  return cl_GameModule::Enable(priority);
}

void cl_CameraCtrl::ResetStates() {
  m_bShift = m_bCtrl = m_bAlt = false;
  m_bCursorLeft = m_bCursorRight = m_bCursorUp = m_bCursorDown = false;
  m_bTurnLeft = m_bTurnRight = false;
  m_bMouseLB = m_bMouseRB = m_bMouseMB = false;
}

// Only notes the wish; the second argument is ignored. The camera modes call this from SetupMode.
void cl_CameraCtrl::LockMouse(bool lock, bool) { m_bMouseLocked = lock; }

// Without a mode the setters from here on do nothing, GetPos gives a default vector, and GetZoom
// and GetRotation return false.
void cl_CameraCtrl::SetPos(services::cl_Vector3 position) {
  if (m_pCameraMode) m_pCameraMode->SetPivot(position);
}
services::cl_Vector3 cl_CameraCtrl::GetPos() {
  return m_pCameraMode ? m_pCameraMode->GetPivot() : services::cl_Vector3();
}
void cl_CameraCtrl::SetZoom(float zoom) {
  if (m_pCameraMode) m_pCameraMode->SetZoom(zoom);
}
bool cl_CameraCtrl::GetZoom(float& zoom) { return m_pCameraMode && m_pCameraMode->GetZoom(zoom); }
bool cl_CameraCtrl::GetRotation(services::cl_Vector3& rotation) {
  return m_pCameraMode && m_pCameraMode->GetRotation(rotation);
}
void cl_CameraCtrl::SetRotation(services::cl_Vector3 rotation) {
  if (m_pCameraMode) m_pCameraMode->SetRotation(rotation);
}
void cl_CameraCtrl::SetXRot(float angle) {
  if (m_pCameraMode) m_pCameraMode->SetXRot(angle);
}
void cl_CameraCtrl::SetYRot(float angle) {
  if (m_pCameraMode) m_pCameraMode->SetYRot(angle);
}
void cl_CameraCtrl::SetZRot(float angle) {
  if (m_pCameraMode) m_pCameraMode->SetZRot(angle);
}

// The start pose is taken from the mode, not from the camera, so call this before the mode is
// switched or moved; RenderFrame reads the end pose afresh in every frame.
void cl_CameraCtrl::Blend(float duration, int curve) {
  m_iBlendCurve = curve;
  m_fBlendDuration = duration;
  m_fBlendElapsed = 0.0f;
  if (!m_pCameraMode) return;
  m_vBlendStartEye = m_pCameraMode->GetEyePos();
  m_pCameraMode->GetRotation(m_vBlendStartRotation);
}

// Maps the elapsed share t of a blend to the weight of the end pose. For t = 0.25 the sine curve
// gives about 0.15 and the logistic one about 0.08, while other curves return 0.25 itself; all of
// them pass through 0.5 at half time.
float cl_CameraCtrl::ShapeBlend(int curve, float t) {
  switch (curve) {
    case EN_BLEND_SINE:
      return (std::sin((t - 0.5f) * 3.14159f) + 1.0f) * 0.5f;
    case EN_BLEND_LOGISTIC:
      return 1.0f / (1.0f + std::exp(-10.0f * (t - 0.5f)));
    default:
      return t;
  }
}

void cl_CameraCtrl::GetSystemTimeDelta(float& time, float& elapsed) {
  // A frame of zero length stays zero and leaves the stored tick alone, so the next measured frame
  // also covers this time.
  if (elapsed == 0.0f) return;
  int64_t const now = platform::os::MonotonicNs() / 1000000;
  int64_t const delta = now - g_LastTickMs;
  g_LastTickMs = now;
  // Divided in double, as a large tick count would lose whole milliseconds in a float. With ticks
  // 5000 and 5016, time becomes 5.016 and elapsed 0.016.
  time = static_cast<float>(static_cast<double>(now) * 0.001);
  elapsed = static_cast<float>(delta) * 0.001f;
  // Caps the step after a long stall, and in the first frame, whose delta counts from tick 0.
  if (elapsed > kMaxFrameTime || elapsed < 0.0f) elapsed = kMaxFrameTime;
}

void cl_CameraCtrl::CollectMovementData() {
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  if (devices && devices->GetInputLibrary()) {
    int x = 0, y = 0;
    devices->GetInputLibrary()->GetMousePosition(x, y);
    m_fCursorX = static_cast<float>(x);
    m_fCursorY = static_cast<float>(y);
  }
  // Cleared first, so that a missing mouse or axis reads as no motion instead of repeating the
  // last frame's.
  m_fMouseAxisX = m_fMouseAxisY = 0.0f;
  if (shellkit::cl_Device* mouse = devices ? devices->GetMouse() : nullptr) {
    if (shellkit::cl_DeviceInput* axis = mouse->GetAxisByClass(C::DEVICEINPUT_XAXIS))
      m_fMouseAxisX = static_cast<float>(axis->GetAxisData());
    if (shellkit::cl_DeviceInput* axis = mouse->GetAxisByClass(C::DEVICEINPUT_YAXIS))
      m_fMouseAxisY = static_cast<float>(axis->GetAxisData());
    // Several wheel events may arrive between two frames: their sum is handed over once and the
    // collector starts again, so no notch counts twice.
    m_fAngleAxis = m_fAngleAxisCollector;
    m_fAngleAxisCollector = 0.0f;
  }
  m_fBorderScrollX = m_fBorderScrollY = 0.0f;
  if (m_bFullScreen && m_bBorderScrolling) {
    if (m_fCursorX < static_cast<float>(m_iBorderLeft))
      m_fBorderScrollX = -1.0f;
    else if (m_fCursorX > static_cast<float>(m_iBorderRight))
      m_fBorderScrollX = 1.0f;
    // Up is positive here although cursor y grows downwards, which matches the sign of
    // m_fKeyMoveY.
    if (m_fCursorY < static_cast<float>(m_iBorderTop))
      m_fBorderScrollY = 1.0f;
    else if (m_fCursorY > static_cast<float>(m_iBorderBottom))
      m_fBorderScrollY = -1.0f;
  }
  // With opposite keys held the later line wins: down beats up, and right beats left.
  m_fKeyMoveX = m_fKeyMoveY = 0.0f;
  if (m_bCursorUp) m_fKeyMoveY = 1.0f;
  if (m_bCursorDown) m_fKeyMoveY = -1.0f;
  if (m_bCursorLeft) m_fKeyMoveX = -1.0f;
  if (m_bCursorRight) m_fKeyMoveX = 1.0f;
}

EventReturnType cl_CameraCtrl::InputEvent(cl_InputEvent* event) {
  if (!event) return EVENT_NOT_HANDLED;
  char const* name = event->m_Identifier.GetBuffer();
  if (!name) return EVENT_NOT_HANDLED;
  if (event->m_EventType == shellkit::EN_DEVICE_MOVEMENT) {
    if (std::strcmp(name, "CAM_ANGLE_AXIS") != 0) return EVENT_NOT_HANDLED;
    m_fAngleAxisCollector += event->m_Value1 * kWheelNotch;
    // The wheel amount ends here, whereas button events are passed on below even when they set a
    // flag.
    return EVENT_CONSUMED;
  }
  static st_ActionFlag const kActions[] = {
      {"CURSOR_LEFT", &cl_CameraCtrl::m_bCursorLeft},
      {"CURSOR_RIGHT", &cl_CameraCtrl::m_bCursorRight},
      {"CURSOR_UP", &cl_CameraCtrl::m_bCursorUp},
      {"CURSOR_DOWN", &cl_CameraCtrl::m_bCursorDown},
      {"TOGGLE_SHIFT", &cl_CameraCtrl::m_bShift},
      {"TOGGLE_CTRL", &cl_CameraCtrl::m_bCtrl},
      {"TOGGLE_ALT", &cl_CameraCtrl::m_bAlt},
      {"MOUSE_RB", &cl_CameraCtrl::m_bMouseRB},
      {"MOUSE_MB", &cl_CameraCtrl::m_bMouseMB},
      {"MOUSE_LB", &cl_CameraCtrl::m_bMouseLB},
      {"CAM_TURN_LEFT", &cl_CameraCtrl::m_bTurnLeft},
      {"CAM_TURN_RIGHT", &cl_CameraCtrl::m_bTurnRight},
  };
  bool const pressed = event->m_EventType == shellkit::EN_DEVICE_BUTTONPRESSED;
  // Other event types must not reach the loop, where anything but a press would clear the flag.
  if (!pressed && event->m_EventType != shellkit::EN_DEVICE_BUTTONRELEASED)
    return EVENT_NOT_HANDLED;
  for (st_ActionFlag const& action : kActions) {
    if (std::strcmp(name, action.m_Name) == 0) this->*action.m_Flag = pressed;
  }
  return EVENT_NOT_HANDLED;
}

EventReturnType cl_CameraCtrl::RenderFrame(float time, float elapsed) {
  GetSystemTimeDelta(time, elapsed);
  CollectMovementData();
  if (!m_pCameraMode) return EVENT_NOT_HANDLED;

  cl_CameraMode* mode = m_pCameraMode;
  mode->ProcessMovement(elapsed);
  // A mode may replace itself while it moves. The new one runs at once so that its pose is
  // current, but with zero time, because the first mode has already used up this frame's.
  for (int changes = 0; m_pCameraMode != mode && m_pCameraMode && changes < kMaxModeChanges;
       ++changes) {
    mode = m_pCameraMode;
    mode->ProcessMovement(0.0f);
  }
  // Read again, since the mode may have been switched or removed above. Without a camera the mode
  // has still moved.
  mode = m_pCameraMode;
  if (!mode || !m_spCamera) return EVENT_NOT_HANDLED;

  if (m_iBlendCurve != EN_BLEND_NONE) {
    m_fBlendElapsed += elapsed;
    // A duration of zero or less counts as finished, which also avoids the division.
    float const t = m_fBlendDuration > 0.0f ? m_fBlendElapsed / m_fBlendDuration : 1.0f;
    if (t >= 1.0f) {
      // Falls through to the plain copy below, so the last step lands exactly on the mode's pose
      // whatever the curve returns.
      m_iBlendCurve = EN_BLEND_NONE;
    } else {
      float const s = ShapeBlend(m_iBlendCurve, t);
      m_spCamera->SetPosition(m_vBlendStartEye * (1.0f - s) + mode->GetEyePos() * s);
      services::cl_Vector3 target;
      // If the mode reports no rotation, the camera keeps the one it has and only its position
      // blends.
      if (mode->GetRotation(target)) {
        // The start turns the short way round to the target's heading.
        for (int i = 0; i < 9 && target.y - m_vBlendStartRotation.y < -180.0f; ++i)
          m_vBlendStartRotation.y -= 360.0f;
        // From 10 to 350 the difference is 340, so the start becomes 370 and the camera turns back
        // 20 degrees. The shifted start is kept for the following frames.
        for (int i = 0; i < 9 && target.y - m_vBlendStartRotation.y > 180.0f; ++i)
          m_vBlendStartRotation.y += 360.0f;
        // Only y was brought onto the short way; x and z are blended as plain numbers.
        services::cl_Vector3 const angles = m_vBlendStartRotation * (1.0f - s) + target * s;
        services::cl_Matrix3x4 rotation;
        rotation.RotateZXY(angles.x, angles.y, angles.z);
        m_spCamera->SetRotationMatrix(rotation);
      }
      return EVENT_NOT_HANDLED;
    }
  }
  m_spCamera->SetRotationMatrix(mode->GetRotationMatrix());
  m_spCamera->SetPosition(mode->GetEyePos());
  return EVENT_NOT_HANDLED;
}

}  // namespace yarvo::playcore
