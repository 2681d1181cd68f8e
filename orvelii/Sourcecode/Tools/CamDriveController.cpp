// Camera flights along path files: choosing and loading the file, the position and angle
// splines built from its keys, and the flight's steps on render frames; and the corrector that
// holds the pose on the camera.
#include "orvelii/CamDriveController.h"

#include <cstdio>

#include "drawcore/Camera3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/FileName.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "services/FileSerializeStream.h"
#include "services/Log.h"

namespace yarvo::orvelii {

// Flies the main camera along a path of keys. StartPath attaches the drive, gives it a path number
// and enables it; Enable turns the number or a name into a file, LoadCameraPath builds a position
// and an angle spline from the file's nodes, and RenderFrame samples both at the elapsed share of
// m_Duration. A second module, the corrector, is handed the same pose and sets it on the camera in
// its own frame handler. Enable attaches the corrector and Disable detaches it, also when a flight
// ends by itself.
YARVO_IMPLEMENT_CLASS(cl_CameraCorrectionController, playcore::cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_CamDriveController, playcore::cl_GameModule, 0)

namespace {

using services::cl_Matrix3x4;
using services::cl_Vector3;

constexpr int kDrivePriority = 101;
constexpr int kCorrectorPriority = -1;
// A flight ends when the camera comes this close to the last key.
constexpr float kArrivalDistance = 1.0f;

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

drawcore::i_Camera3D* MainCamera(char const* who) {
  auto* camera = ::yarvo::DynamicCast<drawcore::i_Camera3D>(
      kernel::cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam", false));
  if (!camera) Log()->LogWarning("@subsystem #W %s: no camera \\Renderer\\MainCam", who);
  return camera;
}

bool StartsWithNoCase(std::string_view name, std::string_view prefix) {
  // The name must be longer than the prefix, so a bare "Worlds/" is refused.
  return name.size() > prefix.size() && kernel::EqualsNoCase(name.substr(0, prefix.size()), prefix);
}

// Shifts an angle by whole turns until it lies within 180 degrees of the one before, so that a
// spline takes the short way. -170 after 170 differs by -340 and becomes 190, a turn of 20 and not
// of 340.
float UnwrapOne(float value, float previous) {
  while (value - previous > 180.0f) value -= 360.0f;
  while (value - previous < -180.0f) value += 360.0f;
  return value;
}

}  // namespace

// ---- the corrector

cl_CameraCorrectionController::cl_CameraCorrectionController() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), kCorrectorPriority);
}

cl_CameraCorrectionController::~cl_CameraCorrectionController() {
  if (m_Initialised) Exit();
}

bool cl_CameraCorrectionController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_Initialised = true;
  return true;
}

bool cl_CameraCorrectionController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

playcore::EventReturnType cl_CameraCorrectionController::RenderFrame(float, float) {
  if (drawcore::i_Camera3D* camera = MainCamera("cl_CameraCorrectionController")) {
    camera->SetPosition(m_Position);
    camera->SetRotationMatrix(m_Rotation);
  }
  return playcore::EVENT_NOT_HANDLED;
}

// ---- the drive: names

std::string cl_CamDriveController::PathFileOf(int number) {
  char name[128];
  // Numbers past kLastOrdinaryPath count on as free paths from 1: kLastOrdinaryPath + 1 gives
  // FreePath1.dat.
  if (number <= kLastOrdinaryPath) {
    std::snprintf(name, sizeof(name), "CameraPaths/CameraPath%i.dat", number);
  } else {
    std::snprintf(name, sizeof(name), "CameraPaths/FreePath%i.dat", number - kLastOrdinaryPath);
  }
  return name;
}

bool cl_CamDriveController::IsPathFileAllowed(char const* name) {
  // Both tests must pass: the path check here, and below it one of the two folders at the front,
  // in either letter case and with either slash. An empty name, which Enable passes when neither
  // property is set, is refused.
  if (!name || !kernel::IsConfinedPath(name)) return false;
  return StartsWithNoCase(name, "CameraPaths/") || StartsWithNoCase(name, "CameraPaths\\") ||
         StartsWithNoCase(name, "Worlds/") || StartsWithNoCase(name, "Worlds\\");
}

cl_Vector3 cl_CamDriveController::Unwrapped(cl_Vector3 angles, cl_Vector3 const& previous) {
  angles.y = UnwrapOne(angles.y, previous.y);
  angles.x = UnwrapOne(angles.x, previous.x);
  angles.z = UnwrapOne(angles.z, previous.z);
  return angles;
}

bool cl_CamDriveController::StartPath(playcore::i_Game& game, int number) {
  if (!game.GetModuleByName(kModuleName)) game.AttachModule(kModuleName, kClassName);
  playcore::cl_GameModule* drive = game.GetModuleByName(kModuleName);
  if (!drive) {
    Log()->LogWarning("@subsystem #W cl_CamDriveController: the drive could not be attached");
    return false;
  }
  // The number must be in place before EnableModule, because Enable reads it to choose the file.
  drive->SetValueInt(kPathIDProperty, number);
  game.EnableModule(kModuleName, 0);
  return true;
}

// ---- the drive: module

cl_CamDriveController::cl_CamDriveController() {
  SetStdEvent(static_cast<int>(playcore::cl_RenderFrameEvent::m_cs), kDrivePriority);
}

cl_CamDriveController::~cl_CamDriveController() {
  if (m_Initialised) Exit();
}

bool cl_CamDriveController::Init(playcore::i_Game* game) {
  if (m_Initialised) return false;
  cl_GameModule::Init(game);
  m_Initialised = true;
  return true;
}

bool cl_CamDriveController::Exit() {
  if (!m_Initialised) return false;
  cl_GameModule::Exit();
  m_Initialised = false;
  return true;
}

bool cl_CamDriveController::Enable(int priority) {
  // Cleared before the base call, so a refused start leaves no old flight running.
  m_Running = false;
  m_FreePath = false;
  m_OriginSet = false;
  m_Origin.Clear();
  if (!cl_GameModule::Enable(priority)) return false;

  std::string file;
  int number = 0;
  // The number wins over the name, and only a number can make the path a free one.
  if (GetValueInt(kPathIDProperty, number)) {
    file = PathFileOf(number);
    m_FreePath = number > kLastOrdinaryPath;
  } else {
    kernel::cl_String name;
    if (GetValueString(kPathProperty, name) && name.GetBuffer()) file = name.GetBuffer();
  }
  // A path file's name may come from data; it must stay among the paths.
  if (!IsPathFileAllowed(file.c_str())) {
    Log()->LogWarning("@subsystem #W cl_CamDriveController: \"%s\" is no camera path file",
                      file.c_str());
  } else {
    services::cl_FileSerializeStream stream;
    // A path is a tree of nodes with their properties, nothing else.
    stream.LimitClasses({{&kernel::cl_CoreNode::m_cs, false},
                         {&kernel::cl_PropertyMap::m_cs, false},
                         {&kernel::cl_PropertyID::m_cs, false},
                         {&kernel::cl_Property::m_cs, true}});
    if (stream.Load(file.c_str())) {
      auto* root = ::yarvo::DynamicCast<kernel::cl_CoreNode>(stream.GetSerializeable(0));
      if (root) m_Duration = LoadCameraPath(root);
    }
  }

  playcore::i_Game* game = GetGame();
  // A drive started again while it flies: its old corrector goes, or two would fight over the
  // camera.
  if (m_spCorrector && game) {
    m_spCorrector->Disable();
    game->DetachModule(cl_CameraCorrectionController::kModuleName);
  }
  m_spCorrector = new cl_CameraCorrectionController();
  if (game) {
    game->AttachModule(cl_CameraCorrectionController::kModuleName, *m_spCorrector);
    game->EnableModule(cl_CameraCorrectionController::kModuleName, 0);
  }
  m_Running = true;
  m_Elapsed = 0.0f;
  return true;
}

bool cl_CamDriveController::Disable() {
  // RenderFrame calls this too at the end of a flight. The corrector has to go as well, or it
  // would keep setting the last pose on the camera after the flight.
  m_Running = false;
  if (m_spCorrector) {
    m_spCorrector->Disable();
    if (playcore::i_Game* game = GetGame())
      game->DetachModule(cl_CameraCorrectionController::kModuleName);
    m_spCorrector = nullptr;
  }
  return cl_GameModule::Disable();
}

float cl_CamDriveController::LoadCameraPath(kernel::cl_CoreNode* root) {
  // A path needs two keys; with fewer the length is 0, and RenderFrame ends the flight on its
  // first frame.
  if (!root || root->GetChildCnt() < 2) return 0.0f;
  m_PositionSpline.Clear();
  m_AngleSpline.Clear();
  m_PositionSpline.SetClosed(m_bLoop);

  int keys = 0;
  for (int i = 0; i < root->GetChildCnt(); ++i) keys += root->GetChildAt(i) != nullptr;
  cl_Vector3 cameraPosition;
  cl_Matrix3x4 cameraRotation;
  if (drawcore::i_Camera3D* camera = MainCamera("cl_CamDriveController")) {
    camera->GetPosition(cameraPosition);
    camera->GetRotationMatrix(cameraRotation);
  }
  cl_Vector3 cameraAngles;
  cl_Vector3(cameraRotation.m[2][0], cameraRotation.m[2][1], cameraRotation.m[2][2])
      .GetEulerAngles(cameraAngles.x, cameraAngles.y, cameraAngles.z);

  cl_Vector3 previous;
  for (int i = 0; i < root->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* key = root->GetChildAt(i);
    if (!key) continue;
    cl_Vector3 position;
    cl_Vector3 angles;
    bool const hasRotation = drawcore::cl_VectorProperty::GetValueVector(*key, "Rot", angles);
    if (drawcore::cl_VectorProperty::GetValueVector(*key, "Pos", position)) {
      if (!m_FreePath) {
        m_PositionSpline.AddPoint(position);
      } else {
        // The first position read becomes the origin. That key has no offset, so its point is the
        // camera's own position.
        if (!m_OriginSet) {
          m_Origin = position;
          m_OriginSet = true;
        }
        // A free path's shape stands where the camera stands, turned as it looks.
        cl_Vector3 point = cameraPosition;
        if (hasRotation) {
          cl_Vector3 offset = position - m_Origin;
          offset.Rotate(cameraAngles - angles);
          point += offset;
        }
        m_PositionSpline.AddPoint(point);
      }
    }
    if (hasRotation) {
      if (m_FreePath) angles = angles + (cameraAngles - angles);
      // The comparison is with the angles before it as already unwrapped, so turns add up: 100,
      // -160, -60 become 100, 200, 300.
      angles = Unwrapped(angles, previous);
      m_AngleSpline.AddPoint(angles);
      previous = angles;
    }
  }
  // A loop turns back to where it started without a jump.
  if (m_bLoop && m_AngleSpline.GetNumPoints() > 0) {
    // Only the position spline is told that it is closed; the angles get their first key once more
    // as the end. With a first key of 10 and a last of 350 the added point is 370.
    cl_Vector3 const last = m_AngleSpline.GetPoint(m_AngleSpline.GetNumPoints() - 1);
    m_AngleSpline.AddPoint(Unwrapped(m_AngleSpline.GetPoint(0), last));
  }
  if (m_PositionSpline.GetNumPoints() > 0)
    m_Target = m_PositionSpline.GetPoint(m_PositionSpline.GetNumPoints() - 1);

  // One second for each step between keys, unless the root names its own length: five keys last 4
  // seconds.
  float duration = static_cast<float>(keys - 1);
  int seconds = 0;
  if (root->GetValueInt("CamDriveDuration", seconds)) duration = static_cast<float>(seconds);
  return duration;
}

playcore::EventReturnType cl_CamDriveController::RenderFrame(float, float elapsed) {
  if (!m_Running) return playcore::EVENT_NOT_HANDLED;
  // Keeps the division below from a length of zero, and catches a negative one too.
  if (m_Duration < 0.001f) {
    Disable();
    return playcore::EVENT_NOT_HANDLED;
  }
  drawcore::i_Camera3D* camera = MainCamera("cl_CamDriveController");
  float u = m_Elapsed / m_Duration;
  // The share stops at 1, so a late frame holds the end of the splines. With a length of 10, 2.5
  // elapsed gives 0.25 and 11 gives 1.
  if (u > 1.0f) u = 1.0f;
  m_Position = m_PositionSpline.Interpolate(u);
  m_Angles = m_AngleSpline.Interpolate(u);
  if (camera) {
    camera->SetPosition(m_Position);
    camera->SetRotation(m_Angles);
  }
  if (m_spCorrector) {
    m_spCorrector->SetPosition(m_Position);
    cl_Matrix3x4 rotation;
    rotation.RotateZXY(m_Angles.x, m_Angles.y, m_Angles.z);
    m_spCorrector->SetRotation(rotation);
  }
  // Advanced after the pose is set, so the flight's first frame shows the start of the path.
  m_Elapsed += elapsed;
  if (!m_bLoop) {
    if ((m_Position - m_Target).Scalar() < kArrivalDistance) {
      Disable();
      m_Elapsed = 0.0f;
    }
  } else if (m_Elapsed > m_Duration) {
    // The overshoot is kept: with a length of 10, an elapsed time of 10.2 goes on at 0.2, and
    // rounds do not drift.
    m_Elapsed -= m_Duration;
  }
  return playcore::EVENT_NOT_HANDLED;
}

}  // namespace yarvo::orvelii
