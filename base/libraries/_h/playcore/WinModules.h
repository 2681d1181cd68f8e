// The two game modules that tie the GUI to the game's event dispatcher: the input module hands
// input events to the window manager's GUI input ("WinInputCtrl", enabled at 50), the render
// module brings the GUI up to date once per rendered frame ("WinRenderCtrl", enabled at 2).
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GameModule.h"

namespace yarvo::playcore {

class cl_WindowManager;

class cl_WinInputModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinInputModule();
  cl_WinInputModule(cl_WinInputModule const& other);
  char const* NameOfClass() const override { return "cl_WinInputModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override { return true; }
  // Shows the GUI cursor.
  bool Enable(int priority) override;
  // Hides the GUI cursor.
  bool Disable() override;
  EventReturnType RenderFrame(float, float) override { return EVENT_NOT_HANDLED; }
  EventReturnType PhysicsFrame(float, float) override { return EVENT_NOT_HANDLED; }
  EventReturnType Idle(float) override { return EVENT_NOT_HANDLED; }
  // Press, release and movement go to the GUI: consumed when it handled them; anything else and
  // a null event are errors.
  EventReturnType InputEvent(cl_InputEvent* event) override;
  CommandReturnType ProcessCommand(cl_Command&) override { return COMMAND_NOT_HANDLED; }
  bool ProcessCustomMessage(char const*) override { return false; }

 private:
  cl_SmartPointer<cl_WindowManager> m_spManager;
};

class cl_WinRenderModule : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinRenderModule();
  cl_WinRenderModule(cl_WinRenderModule const& other);
  char const* NameOfClass() const override { return "cl_WinRenderModule"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override { return true; }
  // Switches the window manager's drawing on.
  bool Enable(int priority) override;
  // Switches drawing off; true when the module was disabled.
  bool Disable() override;
  // Draws the GUI and lets the frame go on to other receivers.
  EventReturnType RenderFrame(float time, float elapsed) override;
  EventReturnType PhysicsFrame(float, float) override { return EVENT_NOT_HANDLED; }
  EventReturnType Idle(float) override { return EVENT_NOT_HANDLED; }
  EventReturnType InputEvent(cl_InputEvent*) override { return EVENT_NOT_HANDLED; }
  CommandReturnType ProcessCommand(cl_Command&) override { return COMMAND_NOT_HANDLED; }
  bool ProcessCustomMessage(char const*) override { return false; }

 private:
  cl_SmartPointer<cl_WindowManager> m_spManager;
};

}  // namespace yarvo::playcore
