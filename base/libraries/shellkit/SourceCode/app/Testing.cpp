/*
 * Lets tests drive the application frame without real user input. It turns a small set of test
 * messages into window layer messages and pushes them to that layer, while display and close
 * requests go straight through. ResetFrame clears both the window layer's test state and the
 * message pump's own state, so one test does not start with leftovers of another.
 */
#include "shellkit/Testing.h"

#include "FrameInternal.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace yarvo::shellkit::testing {

namespace window = platform::window;

void PushWindowMessage(en_WindowMessage message) {
  // Close is the starting type, so a value that no case handles is pushed as a close message.
  window::st_Message native{window::EN_MSG_CLOSE, window::GetMainWindow(), 0, 0, 0};
  switch (message) {
    case EN_TESTMSG_SETFOCUS:
      native.m_Type = window::EN_MSG_SETFOCUS;
      break;
    case EN_TESTMSG_KILLFOCUS:
      native.m_Type = window::EN_MSG_KILLFOCUS;
      break;
    case EN_TESTMSG_CLOSE:
      native.m_Type = window::EN_MSG_CLOSE;
      break;
    case EN_TESTMSG_ACTIVATE:
      native.m_Type = window::EN_MSG_ACTIVATEAPP;
      native.m_Param = 1;
      break;
    case EN_TESTMSG_DEACTIVATE:
      // Shares its type with activation; m_Param stays 0 here and is 1 there.
      native.m_Type = window::EN_MSG_ACTIVATEAPP;
      break;
    case EN_TESTMSG_SETCURSOR:
      native.m_Type = window::EN_MSG_SETCURSOR;
      break;
    case EN_TESTMSG_MOUSEMOVE:
      native.m_Type = window::EN_MSG_MOUSEMOVE;
      break;
    case EN_TESTMSG_MOUSELEAVE:
      native.m_Type = window::EN_MSG_MOUSELEAVE;
      break;
  }
  window::testing::Push(native);
}

void ResetFrame() {
  window::testing::Reset();
  ResetPumpState();
}

bool IsHeadless() { return window::GetRunMode() == window::en_RunMode::Headless; }
bool IsMouseTracking() { return IsMouseTracked(); }

bool StartVirtualDisplay(std::string& why) { return window::testing::StartVirtualDisplay(why); }
void StopVirtualDisplay() { window::testing::StopVirtualDisplay(); }
bool SendDesktopClose() { return window::testing::SendDesktopClose(); }

}  // namespace yarvo::shellkit::testing
