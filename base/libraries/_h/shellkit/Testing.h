// Test hooks of the application frame: window messages injected as the desktop would send them,
// a fresh window layer per test, and a real X server for the tests that need a real window.
#pragma once

#include <string>

namespace yarvo::shellkit::testing {

enum en_WindowMessage {
  EN_TESTMSG_SETFOCUS,
  EN_TESTMSG_KILLFOCUS,
  EN_TESTMSG_CLOSE,
  EN_TESTMSG_ACTIVATE,
  EN_TESTMSG_DEACTIVATE,
  EN_TESTMSG_SETCURSOR,
  EN_TESTMSG_MOUSEMOVE,
  EN_TESTMSG_MOUSELEAVE,
};

// Queues a message for the main window; the next pass of the pump delivers it.
void PushWindowMessage(en_WindowMessage message);
// Forgets the window layer's decisions and the frame's pump state, so one process can start the
// frame again.
void ResetFrame();
bool IsHeadless();
bool IsMouseTracking();

bool StartVirtualDisplay(std::string& why);
void StopVirtualDisplay();
// The close button of the desktop, through the X server.
bool SendDesktopClose();

}  // namespace yarvo::shellkit::testing
