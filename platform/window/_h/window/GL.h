// The main window's OpenGL side: a core-profile context on the main window and the buffer swap,
// for the drawing back end. Main thread only, as everything of the window layer.
#pragma once

#include <string>

namespace yarvo::platform::window {

// Asks that the main window be made able to carry an OpenGL context; it must come before
// CreateMainWindow. Headless it changes nothing.
void RequestGLWindow(bool wanted);
bool IsGLWindowRequested();

// Creates a core-profile context of at least major.minor (double-buffered, 24-bit depth, 8-bit
// stencil) on the main window and makes it current. False, with the reason in `why`, headless,
// without a main window made for OpenGL, when the driver offers less, or when the environment
// forces no OpenGL (ORVELII_NO_GL=1). A second call keeps the first context.
bool CreateGLContext(int major, int minor, std::string& why);
bool HasGLContext();
// Makes the context current again (after another library changed it); false without one.
bool MakeGLCurrent();
// Shows the back buffer in the main window.
void SwapGLWindow();
// Ends the context; the window stays.
void DestroyGLContext();

}  // namespace yarvo::platform::window
