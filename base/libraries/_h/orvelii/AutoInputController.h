// A test tool that plays a random user with the mouse: while enabled it may, on every simulation
// frame, move the pointer, turn the wheel and press, release or double-click the buttons by
// queueing device events that reach the game as real ones. Its random numbers are this process's
// own (cl_LocalRand), never the world's: the input is local to one peer and must not move the
// generator that every peer shares. Attached by class name by a test run's data; the game owns it.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::orvelgameobjects {
class cl_OrvelWorld;
}
namespace yarvo::shellkit {
class cl_Device;
class cl_DeviceInput;
}  // namespace yarvo::shellkit

namespace yarvo::orvelii {

class cl_AutoInputController : public playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr char const* kModuleName = "AutoInputCtrl";
  // The simulation frames reach it at this priority while it is enabled.
  static constexpr int kFramePriority = 50;
  static constexpr int kWheelStep = 120;

  // Takes the screen size and the world at "\World" (none: the module stays idle).
  cl_AutoInputController();
  ~cl_AutoInputController() override;
  char const* NameOfClass() const override { return "cl_AutoInputController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  // Takes the mouse and its five inputs; false when already initialised.
  bool Init(playcore::i_Game* game) override;
  bool Exit() override;
  // Registers for simulation frames, switches the input library to automatic input and shows the
  // cursor; false (and nothing changed) when the module has no game to enable it in.
  bool Enable(int priority) override;
  // Stops the frames and automatic input and hides the cursor.
  bool Disable() override;
  // One step of random input; always passes the frame on.
  playcore::EventReturnType PhysicsFrame(float time, float length) override;

  bool IsLeftHeld() const { return m_LeftHeld; }
  bool IsRightHeld() const { return m_RightHeld; }

 private:
  void Queue(shellkit::cl_DeviceInput* input, int type);
  void MoveAxis(shellkit::cl_DeviceInput* axis, int extent);
  // True when the left button acted in this frame.
  bool StepLeftButton();
  void StepRightButton();
  void SetButton(shellkit::cl_DeviceInput* button, bool pressed);

  bool m_Initialised = false;
  int m_ScreenWidth = 0;
  int m_ScreenHeight = 0;
  cl_SmartPointer<orvelgameobjects::cl_OrvelWorld> m_spWorld;
  // The device manager owns the mouse and its inputs; it outlives the game's modules.
  shellkit::cl_Device* m_pMouse = nullptr;
  shellkit::cl_DeviceInput* m_pXAxis = nullptr;
  shellkit::cl_DeviceInput* m_pYAxis = nullptr;
  shellkit::cl_DeviceInput* m_pWheel = nullptr;
  shellkit::cl_DeviceInput* m_pLeftButton = nullptr;
  shellkit::cl_DeviceInput* m_pRightButton = nullptr;
  bool m_LeftHeld = false;
  bool m_RightHeld = false;
};

}  // namespace yarvo::orvelii
