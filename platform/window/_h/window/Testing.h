// Test hooks of the window layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window/Video.h"
#include "window/Window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace yarvo::platform::window::testing {

// Held for the whole of a test that opens SDL's X11 video or an OpenGL context, in a sanitizer
// build: X11, D-Bus and the GL driver keep a few blocks for the process's life, allocated inside
// libraries built without frame pointers. The leak checker's stacks for them stop at a garbage
// frame, so no suppression by library name can match them; what is allocated while this is held
// stays out of the leak check. Memory errors are still found, and every other test's allocations
// are still checked for leaks.
class cl_OutsideLibraryLeaks {
 public:
#if defined(__SANITIZE_ADDRESS__)
  cl_OutsideLibraryLeaks() { __lsan_disable(); }
  ~cl_OutsideLibraryLeaks() { __lsan_enable(); }
#else
  cl_OutsideLibraryLeaks() {}  // user-provided: a held one is used for its lifetime alone
#endif
  cl_OutsideLibraryLeaks(cl_OutsideLibraryLeaks const&) = delete;
  cl_OutsideLibraryLeaks& operator=(cl_OutsideLibraryLeaks const&) = delete;
};

// Queues a message as if the system had sent it; delivered by the next pump pass.
void Push(st_Message const& message);
// Stops the layer and forgets every decision, so one test process can start it again.
void Reset();

// Starts an Xvfb server on a free display and points DISPLAY at it, for tests that need a real
// window. False, with the reason, when Xvfb cannot start (not installed, no free display).
bool StartVirtualDisplay(std::string& why);
// Ends the server StartVirtualDisplay started and restores DISPLAY.
void StopVirtualDisplay();
// Asks the main window to close as the desktop's close button does (WM_DELETE_WINDOW through
// the X server). False when there is no X11 main window.
bool SendDesktopClose();

// Asks another program's window (the largest shown top-level window of that title on DISPLAY)
// to close as the desktop's close button does. False when there is none.
bool CloseShownWindow(char const* title);
// Reads what the X server shows of another program's window: the largest shown top-level window
// of that title on DISPLAY, as RGB rows from the top. False, with the reason, when there is none.
bool ReadShownWindow(char const* title, int& width, int& height, std::vector<std::uint8_t>& rgb,
                     std::string& why);

// Pictures PresentVideoFrame took while no presenter was installed (shown in the window or,
// headless, only counted), and the last of them: its size and rectangles, without its pixels.
int PresentedVideoFrames();
st_VideoFrame LastPresentedVideoFrame();
// Draws a picture into an RGBA buffer (rows top down) exactly as into the main window.
bool BlitVideoFrame(st_VideoFrame const& frame, std::uint8_t* rgba, int width, int height);

}  // namespace yarvo::platform::window::testing
