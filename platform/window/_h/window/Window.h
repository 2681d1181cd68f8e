// Our window layer: the main window, its message pump and the few desktop services the
// application frame needs (message box, cursor, the user's name and documents folder).
// Everything here is called from the main thread only; the splash window (Splash.h) is the one
// exception and has a thread of its own.
//
// The layer decides once, at Start, whether it runs windowed or headless. Headless, no window is
// shown, but the main window still exists as a virtual one, the pump still runs, and tests inject
// messages (Testing.h), so the frame's start-up and loop run unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace yarvo::platform::window {

enum class en_RunMode { Windowed, Headless };

struct st_StartOptions {
  bool m_Headless = false;  // the caller's setting (the game property "NoMainWindow")
};

// Decides the run mode: headless when asked by the options or ORVELII_HEADLESS=1, when none of
// DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER is set, or when SDL's video does not start.
// Logs the decision once. Later calls return the mode chosen first.
en_RunMode Start(st_StartOptions const& options = {});
// Starts with the default options when nothing has started the layer yet.
en_RunMode GetRunMode();
// "windowed, video driver x11" or "headless, no display"; the text of the start-up log line.
std::string GetRunModeText();
// Closes the main window and SDL; the run mode stays decided.
void Stop();

// The messages the frame's window procedure and the input libraries' hooks see, in place of the
// platform's window messages.
enum en_MessageType {
  EN_MSG_CREATE,       // the main window was created (sent during CreateMainWindow)
  EN_MSG_SETFOCUS,     // keyboard focus gained
  EN_MSG_KILLFOCUS,    // keyboard focus lost
  EN_MSG_CLOSE,        // close request: the close button, CloseApp, or a quit request
  EN_MSG_ACTIVATEAPP,  // m_Param 1: the application becomes active, 0: inactive
  EN_MSG_SETCURSOR,    // the pointer entered the window: the cursor must be set again
  EN_MSG_MOUSEMOVE,    // m_X, m_Y in client pixels
  EN_MSG_MOUSELEAVE,   // the pointer left the window
};

struct st_Message {
  en_MessageType m_Type;
  uint32_t m_Window = 0;  // main window handle; 0 when the message concerns no window
  int m_Param = 0;
  int m_X = 0;
  int m_Y = 0;
};

using fn_MessageHandler = void (*)(st_Message const& message, void* context);

// Hooks see every message first, in the order they were added; then the window procedure.
// Adding the same pair twice is refused; removing is safe while messages are being delivered.
bool AddListener(fn_MessageHandler handler, void* context);
bool RemoveListener(fn_MessageHandler handler, void* context);
// The frame's window procedure: one, called after every listener. Null removes it.
void SetWindowProc(fn_MessageHandler handler, void* context);

// One pass of the pump: delivers every waiting message (posted ones first, then the system's)
// and returns without blocking when none is left. True when the pass took the quit message.
bool PumpOnce();
// Posts the quit message; the pump hands it out once nothing else waits.
void PostQuit();
// Posts a close request to the main window (EN_MSG_CLOSE); false for an unknown handle.
bool PostClose(uint32_t handle);

// Creates the main window with a client area of exactly width x height at (0, 0): windowed with
// a caption, or a borderless window kept on top for full screen. Headless, a virtual window of
// that size. The handle is never 0 and never an address. A second call in one process fails.
bool CreateMainWindow(char const* title, int width, int height, bool fullScreen, uint32_t& handle);
// Adopts a host program's window given by its native (X11) id. When that window names a child in
// its property "MainWindow", the child is adopted instead. Refused headless and off X11.
bool AdoptWindow(uint64_t nativeId, uint32_t& handle);
uint32_t GetMainWindow();  // 0 while there is none
// Whether the main window has the keyboard focus, as the last focus message delivered said.
bool HasFocus();
bool GetClientSize(int& width, int& height);
// Screen position of the client area's origin; (0, 0) headless.
bool GetClientOrigin(int& x, int& y);

void ShowSystemCursor(bool show);

// A modal message box with an OK button when a display exists; otherwise (headless, or a video
// driver that shows nothing) an error log line and stderr. Never blocks a headless run.
void ShowMessageBox(char const* caption, char const* text);

// The login name from the password database, else $USER; characters other than
// [A-Za-z0-9_.-] become '_' because the name goes into file names. False when none is known.
bool GetUserName(std::string& name);
// The user's documents folder: XDG_DOCUMENTS_DIR of the XDG user directories (only the plain
// "$HOME/..." and absolute forms), else $HOME/Documents when it exists. False when neither.
bool GetDocumentsDir(std::string& path);

}  // namespace yarvo::platform::window
