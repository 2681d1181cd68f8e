// Camera flights: "CameraDrive" flies the main camera along a prepared path file (a key
// command's numbered path, a free path relative to where the camera stands, or the credits'
// looping flight), and "CameraCorrector" puts the flight's pose onto the camera once more on
// every render frame. The game owns both; the drive attaches and detaches its corrector.
#pragma once

#include <string>

#include "drawcore/SimpleSpline.h"
#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"
#include "services/Maths.h"

namespace yarvo::kernel {
class cl_CoreNode;
}
namespace yarvo::playcore {
class i_Game;
}

namespace yarvo::orvelii {

class cl_CameraCorrectionController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "CameraCorrector";

  cl_CameraCorrectionController();
  ~cl_CameraCorrectionController() override;
  char const* NameOfClass() const override { return "cl_CameraCorrectionController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Puts the held pose onto "\Renderer\MainCam"; 2.
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;

  void SetPosition(services::cl_Vector3 const& position) { m_Position = position; }
  void SetRotation(services::cl_Matrix3x4 const& rotation) { m_Rotation = rotation; }
  services::cl_Vector3 const& GetPosition() const { return m_Position; }
  services::cl_Matrix3x4 const& GetRotation() const { return m_Rotation; }

 private:
  bool m_Initialised = false;
  services::cl_Vector3 m_Position;
  services::cl_Matrix3x4 m_Rotation;
};

class cl_CamDriveController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "CameraDrive";
  static constexpr char const* kClassName = "cl_CamDriveController";
  static constexpr char const* kPathIDProperty = "CameraPathID";
  static constexpr char const* kPathProperty = "CameraPath";
  // Path numbers above this are free paths.
  static constexpr int kLastOrdinaryPath = 6;

  // What a key command does for path `number`: attaches the drive when missing, sets its path
  // number and enables it. False when the drive cannot be attached.
  static bool StartPath(playcore::i_Game& game, int number);
  // The file a path number names: "CameraPaths/CameraPath<n>.dat" up to 6, else
  // "CameraPaths/FreePath<n - 6>.dat".
  static std::string PathFileOf(int number);
  // Whether a path file name stays inside "CameraPaths/" or "Worlds/": relative, no "..".
  static bool IsPathFileAllowed(char const* name);
  // Unwraps each angle against the previous one so that no step exceeds 180 degrees (y, then x,
  // then z).
  static services::cl_Vector3 Unwrapped(services::cl_Vector3 angles,
                                        services::cl_Vector3 const& previous);

  cl_CamDriveController();
  ~cl_CamDriveController() override;
  char const* NameOfClass() const override { return "cl_CamDriveController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Loads the path and starts the flight with a fresh corrector; true unless the framework
  // refuses.
  bool Enable(int priority) override;
  // Stops the flight and removes the corrector.
  bool Disable() override;
  // One step of the flight; 2.
  playcore::EventReturnType RenderFrame(float time, float elapsed) override;

  // Builds the splines from a path's root node; the flight's duration in seconds.
  float LoadCameraPath(kernel::cl_CoreNode* root);

  bool IsRunning() const { return m_Running; }
  bool IsFreePath() const { return m_FreePath; }
  float GetDuration() const { return m_Duration; }
  float GetElapsed() const { return m_Elapsed; }
  services::cl_Vector3 const& GetCurrentPosition() const { return m_Position; }
  services::cl_Vector3 const& GetCurrentAngles() const { return m_Angles; }
  drawcore::SimpleSpline const& GetPositionSpline() const { return m_PositionSpline; }
  drawcore::SimpleSpline const& GetAngleSpline() const { return m_AngleSpline; }
  cl_CameraCorrectionController* GetCorrector() const { return m_spCorrector; }

  // The path is closed and repeats.
  bool m_bLoop = false;

 private:
  bool m_Initialised = false;
  bool m_Running = false;
  bool m_FreePath = false;
  bool m_OriginSet = false;
  services::cl_Vector3 m_Origin;
  float m_Duration = 0.0f;
  float m_Elapsed = 0.0f;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Angles;
  services::cl_Vector3 m_Target;
  drawcore::SimpleSpline m_PositionSpline;
  drawcore::SimpleSpline m_AngleSpline;
  cl_SmartPointer<cl_CameraCorrectionController> m_spCorrector;
};

}  // namespace yarvo::orvelii
