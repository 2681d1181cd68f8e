// The main window and its pump over SDL2. SDL events become the frame's messages here; hooks of
// the input layer see the raw events first. Headless, the same queue of posted and injected
// messages runs without SDL video.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "os/Log.h"
#include "window/GL.h"
#include "window/Native.h"
#include "window/Testing.h"
#include "window/Window.h"
#include "WindowInternal.h"

namespace yarvo::platform::window {

namespace {

// A callback with its context; removed entries stay as holes until no delivery is running.
template <typename Fn>
struct st_Callback {
  // Null marks an entry that was removed from a list, or, in m_Proc, that no handler is set.
  Fn m_Fn;
  void* m_Context;
};

// Handlers may add and remove entries while Call is walking the list. To keep the walker's indexes
// valid, Remove only nulls an entry, and Compact runs only once m_Depth, the number of nested
// Calls, is back at zero.
template <typename Fn>
class cl_CallbackList {
 public:
  // Function and context together identify an entry, so one function may be added again with
  // another context. A pair removed during a delivery can be added back at once, because its old
  // slot no longer matches.
  bool Add(Fn fn, void* context) {
    if (!fn) return false;
    for (auto const& entry : m_Entries)
      if (entry.m_Fn == fn && entry.m_Context == context) return false;
    m_Entries.push_back({fn, context});
    return true;
  }
  bool Remove(Fn fn, void* context) {
    for (auto& entry : m_Entries) {
      if (entry.m_Fn == fn && entry.m_Context == context) {
        // Nulling takes effect at once: a running Call that has not reached this entry yet will
        // skip it.
        entry.m_Fn = nullptr;
        if (m_Depth == 0) Compact();
        return true;
      }
    }
    return false;
  }
  // Calls every entry present when the call started; entries added meanwhile wait for the next.
  template <typename... Args>
  void Call(Args&&... args) {
    ++m_Depth;
    size_t count = m_Entries.size();
    for (size_t i = 0; i < count; ++i) {
      // Taken as a copy, because the callback may Add, and a growing vector would move the entry
      // away under a reference.
      st_Callback<Fn> entry = m_Entries[i];
      // The arguments go to every entry, so they are passed on plainly; forwarding them could let
      // the first callback move their contents away from the rest.
      if (entry.m_Fn) entry.m_Fn(args..., entry.m_Context);
    }
    // Only the outermost Call closes the holes. With entries A, B, C, if A removes itself, slot 0
    // becomes a hole while B stays at index 1; erasing at once would move B to 0 and the loop
    // would skip it.
    if (--m_Depth == 0) Compact();
  }
  // Ignores m_Depth, so it must not run from inside a callback: Call would go on to the count it
  // took at its start and read past the end.
  void Clear() { m_Entries.clear(); }

 private:
  void Compact() {
    std::erase_if(m_Entries, [](st_Callback<Fn> const& entry) { return entry.m_Fn == nullptr; });
  }
  std::vector<st_Callback<Fn>> m_Entries;
  int m_Depth = 0;
};

// The one virtual window of a headless run.
constexpr uint32_t kHeadlessWindow = 1;

// Stop and testing::Reset put the fields back one by one, so a new field needs its line in one of
// them, unless Start always sets it.
struct st_State {
  bool m_Started = false;
  en_RunMode m_Mode = en_RunMode::Headless;
  std::string m_ModeText;
  bool m_SdlEvents = false;
  bool m_SdlVideo = false;
  bool m_ShowsOnScreen = false;  // a video driver that puts windows on a display

  // Stop leaves this set although it destroys the window; only testing::Reset clears it.
  bool m_WindowMade = false;  // a second CreateMainWindow in one process fails
  // Zero means there is no main window; the size, origin and close calls test for that.
  uint32_t m_MainWindow = 0;
  SDL_Window* m_pSdlWindow = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  bool m_CursorShown = true;

  cl_CallbackList<fn_MessageHandler> m_Listeners;
  st_Callback<fn_MessageHandler> m_Proc{nullptr, nullptr};
  cl_CallbackList<fn_NativeTap> m_Taps;
  cl_CallbackList<fn_PumpHook> m_PumpHooks;

  std::deque<st_Message> m_Posted;
  bool m_QuitPosted = false;
  bool m_HasFocus = false;  // as the last focus message delivered said
};

st_State g_State;
// The decision as other threads may read it: -1 undecided, else the en_RunMode.
std::atomic<int> g_DecidedMode{-1};

// A variable that is set but empty counts as not set.
bool IsSet(char const* name) {
  char const* value = std::getenv(name);
  return value && value[0];
}

// The focus flag changes before any handler runs, so HasFocus already gives the new answer inside
// them. Listeners come first, and m_Proc is read after them, so a procedure set by a listener gets
// this same message.
void Deliver(st_Message const& message) {
  if (message.m_Type == EN_MSG_SETFOCUS) g_State.m_HasFocus = true;
  if (message.m_Type == EN_MSG_KILLFOCUS) g_State.m_HasFocus = false;
  g_State.m_Listeners.Call(message);
  if (g_State.m_Proc.m_Fn) g_State.m_Proc.m_Fn(message, g_State.m_Proc.m_Context);
}

void Deliver(en_MessageType type, int param = 0, int x = 0, int y = 0) {
  Deliver(st_Message{type, g_State.m_MainWindow, param, x, y});
}

// False without an SDL window, so a headless run drops mouse and window events.
bool IsMainWindow(uint32_t sdlWindowId) {
  return g_State.m_pSdlWindow && SDL_GetWindowID(g_State.m_pSdlWindow) == sdlWindowId;
}

// One SDL event becomes zero, one or two messages, in the order the frame expects them.
void Translate(SDL_Event const& event) {
  switch (event.type) {
    case SDL_QUIT:
      // A quit event names no window, so there is no window check here.
      Deliver(EN_MSG_CLOSE);
      break;
    case SDL_MOUSEMOTION:
      if (IsMainWindow(event.motion.windowID))
        Deliver(EN_MSG_MOUSEMOVE, 0, event.motion.x, event.motion.y);
      break;
    case SDL_WINDOWEVENT:
      if (!IsMainWindow(event.window.windowID)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Activation comes before focus on the way in, and after the loss of focus on the way
          // out.
          Deliver(EN_MSG_ACTIVATEAPP, 1);
          Deliver(EN_MSG_SETFOCUS);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Deliver(EN_MSG_KILLFOCUS);
          Deliver(EN_MSG_ACTIVATEAPP, 0);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // HasFocus stays as it was here; it changes only with a focus message.
          Deliver(EN_MSG_ACTIVATEAPP, 0);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Deliver(EN_MSG_CLOSE);
          break;
        case SDL_WINDOWEVENT_ENTER:
          Deliver(EN_MSG_SETCURSOR);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          Deliver(EN_MSG_MOUSELEAVE);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A new size is only recorded for GetClientSize; no message goes out.
          g_State.m_Width = event.window.data1;
          g_State.m_Height = event.window.data2;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// Starts without options of the caller's own, so code that wants to pass some must call Start
// before anything that comes through here.
void EnsureStarted() {
  if (!g_State.m_Started) Start();
}

}  // namespace

// The mode is decided once. Later calls return it and ignore their options, even after Stop, which
// leaves m_Started set.
en_RunMode Start(st_StartOptions const& options) {
  st_State& s = g_State;
  if (s.m_Started) return s.m_Mode;
  s.m_Started = true;

  // Signals belong to the kernel's crash report, and the frame decides itself when the last
  // window closing ends the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Both hints are set before the first subsystem starts, as SDL reads the signal hint when its
  // events start.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

  // Stays empty as long as a window is to be tried; otherwise it holds the reason for running
  // headless. The first match wins, and ORVELII_HEADLESS counts only as exactly "1".
  std::string why;
  if (options.m_Headless)
    why = "asked by the settings";
  else if (char const* env = std::getenv("ORVELII_HEADLESS"); env && std::strcmp(env, "1") == 0)
    why = "ORVELII_HEADLESS=1";
  else if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER"))
    why = "no display";

  // Events are started for a headless run too, so PumpOnce can poll them there; a failure is only
  // logged.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
    s.m_SdlEvents = true;
  else
    os::Log(os::EN_LOG_WARNING, "subsystem", "platform: SDL events could not start: %s",
            SDL_GetError());

  if (why.empty()) {
    // If video fails, the run goes on headless with SDL's error as the reason.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      s.m_SdlVideo = true;
    } else {
      why = std::string("no display (SDL video: ") + SDL_GetError() + ")";
    }
  }

  if (s.m_SdlVideo) {
    char const* driver = SDL_GetCurrentVideoDriver();
    driver = driver ? driver : "?";
    s.m_Mode = en_RunMode::Windowed;
    // With SDL_VIDEODRIVER=dummy and no display the run is still windowed, but nobody could see or
    // dismiss a message box, so ShowMessageBox checks this flag.
    s.m_ShowsOnScreen = std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    s.m_ModeText = std::string("windowed, video driver ") + driver;
  } else {
    s.m_Mode = en_RunMode::Headless;
    s.m_ModeText = "headless, " + why;
  }
  // Published for IsHeadlessKnown, which other threads may call; m_Mode itself is a plain field.
  g_DecidedMode = static_cast<int>(s.m_Mode);
  os::Log(os::EN_LOG_INFO, "subsystem", "platform: %s", s.m_ModeText.c_str());
  return s.m_Mode;
}

en_RunMode GetRunMode() {
  EnsureStarted();
  return g_State.m_Mode;
}

std::string GetRunModeText() {
  EnsureStarted();
  return g_State.m_ModeText;
}

// Before Start the stored value is -1, so the environment alone answers. False therefore means
// only "not known": Start may still choose headless for want of a display.
bool IsHeadlessKnown() {
  if (g_DecidedMode == static_cast<int>(en_RunMode::Headless)) return true;
  char const* env = std::getenv("ORVELII_HEADLESS");
  return env && std::strcmp(env, "1") == 0;
}

// Takes things down in reverse: context, window, then the subsystems. Callbacks, m_Started and
// m_WindowMade survive.
void Stop() {
  st_State& s = g_State;
  DestroyGLContext();  // a context never outlives its window
  if (s.m_pSdlWindow) SDL_DestroyWindow(s.m_pSdlWindow);
  s.m_pSdlWindow = nullptr;
  s.m_MainWindow = 0;
  // Waiting messages carry the handle of the window just destroyed.
  s.m_Posted.clear();
  s.m_QuitPosted = false;
  s.m_HasFocus = false;
  // SDL counts the starts of a subsystem, so each flag allows one quit for one successful start
  // and is then cleared.
  if (s.m_SdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (s.m_SdlEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  s.m_SdlVideo = false;
  s.m_SdlEvents = false;
}

bool AddListener(fn_MessageHandler handler, void* context) {
  return g_State.m_Listeners.Add(handler, context);
}
bool RemoveListener(fn_MessageHandler handler, void* context) {
  return g_State.m_Listeners.Remove(handler, context);
}
// There is one procedure at a time: a new one replaces the old, and null removes it.
void SetWindowProc(fn_MessageHandler handler, void* context) {
  g_State.m_Proc = {handler, context};
}

bool AddNativeTap(fn_NativeTap tap, void* context) { return g_State.m_Taps.Add(tap, context); }
bool RemoveNativeTap(fn_NativeTap tap, void* context) {
  return g_State.m_Taps.Remove(tap, context);
}
bool AddPumpHook(fn_PumpHook hook, void* context) { return g_State.m_PumpHooks.Add(hook, context); }
bool RemovePumpHook(fn_PumpHook hook, void* context) {
  return g_State.m_PumpHooks.Remove(hook, context);
}
void* GetNativeWindow() { return g_State.m_pSdlWindow; }
bool HasNativeEvents() {
  EnsureStarted();
  return g_State.m_SdlEvents;
}

// Returns true when a quit was posted. The pass ends only when both queues are empty, and messages
// posted by handlers join the same pass, so a handler that answers each message with a new one
// would keep it from ending.
bool PumpOnce() {
  EnsureStarted();
  st_State& s = g_State;
  s.m_PumpHooks.Call();
  // Posted messages go before the system's, and the quit message only when nothing else waits,
  // so a close handled in this pass still ends the pass with quit.
  for (;;) {
    if (!s.m_Posted.empty()) {
      // Copied and popped before delivery, since the handler may post, pump again or empty the
      // queue.
      st_Message message = s.m_Posted.front();
      s.m_Posted.pop_front();
      Deliver(message);
      continue;
    }
    SDL_Event event;
    if (s.m_SdlEvents && SDL_PollEvent(&event)) {
      // Taps see every event, even those Translate ignores. The pointer is to a local variable and
      // is good only during the call.
      s.m_Taps.Call(static_cast<void const*>(&event));
      Translate(event);
      continue;
    }
    break;
  }
  // The flag is used up here, so several PostQuit calls before this point give one true.
  if (s.m_QuitPosted) {
    s.m_QuitPosted = false;
    return true;
  }
  return false;
}

void PostQuit() { g_State.m_QuitPosted = true; }
bool HasFocus() { return g_State.m_HasFocus; }

bool PostClose(uint32_t handle) {
  // Zero is refused by itself, because it would equal m_MainWindow when there is no window.
  if (handle == 0 || handle != g_State.m_MainWindow) return false;
  g_State.m_Posted.push_back(st_Message{EN_MSG_CLOSE, handle, 0, 0, 0});
  return true;
}

// On failure `handle` is left alone and m_WindowMade stays false, so the caller may try again.
bool CreateMainWindow(char const* title, int width, int height, bool fullScreen, uint32_t& handle) {
  EnsureStarted();
  st_State& s = g_State;
  if (s.m_WindowMade) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: the main window exists already");
    return false;
  }
  if (width <= 0 || height <= 0) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: main window size %d x %d refused", width,
            height);
    return false;
  }
  if (s.m_Mode == en_RunMode::Windowed) {
    // Full screen here is a borderless window on top of the others in the size asked for; the
    // display mode is not changed.
    Uint32 flags = fullScreen ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP : 0;
    if (IsGLWindowRequested()) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    if (!window) {
      os::Log(os::EN_LOG_ERROR, "subsystem", "platform: the main window could not be created: %s",
              SDL_GetError());
      return false;
    }
    s.m_pSdlWindow = window;
    s.m_MainWindow = SDL_GetWindowID(window);
    // Applies a ShowSystemCursor call that came before video was running and could only be
    // recorded.
    SDL_ShowCursor(s.m_CursorShown ? SDL_ENABLE : SDL_DISABLE);
  } else {
    s.m_MainWindow = kHeadlessWindow;
  }
  s.m_WindowMade = true;
  s.m_Width = width;
  s.m_Height = height;
  handle = s.m_MainWindow;
  // Delivered before this function returns, so the state and the caller's `handle` are filled in
  // first.
  Deliver(EN_MSG_CREATE);
  if (s.m_Mode == en_RunMode::Headless) {
    // A shown window gets the focus from the desktop; the virtual one gets it the same way.
    s.m_Posted.push_back(st_Message{EN_MSG_ACTIVATEAPP, handle, 1, 0, 0});
    // Same order as a real focus gain in Translate. Both wait for the next PumpOnce, unlike the
    // create message.
    s.m_Posted.push_back(st_Message{EN_MSG_SETFOCUS, handle, 0, 0, 0});
  }
  return true;
}

// Takes an X11 window id and gives back SDL's own id for it. Unlike CreateMainWindow it delivers
// no create message.
bool AdoptWindow(uint64_t nativeId, uint32_t& handle) {
  EnsureStarted();
  st_State& s = g_State;
  if (nativeId == 0) return false;
  // The mode is tested first: without SDL video the driver name is null and must not reach strcmp.
  if (s.m_Mode != en_RunMode::Windowed || std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: adopting a host window needs X11");
    return false;
  }
  if (s.m_WindowMade) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: the main window exists already");
    return false;
  }
  // A host may point at its real drawing window through the property "MainWindow".
  Window target = static_cast<Window>(nativeId);
  // A connection of its own, open just for this lookup; if it cannot be opened, the given window
  // is used as it is.
  if (Display* display = XOpenDisplay(nullptr)) {
    // True asks only for an existing atom: if no client ever named it, the result is None and no
    // window can have the property.
    Atom property = XInternAtom(display, "MainWindow", True);
    if (property != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, target, property, 0, 1, False, AnyPropertyType, &type,
                             &format, &count, &left, &data) == Success &&
          data) {
        if (format == 32 && count == 1) {
          // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so a uint32_t
          // pointer would be the wrong type.
          unsigned long child = *reinterpret_cast<unsigned long*>(data);
          if (child != 0) target = static_cast<Window>(child);
        }
        XFree(data);
      }
    }
    XCloseDisplay(display);
  }
  // SDL expects the X11 window id itself in the pointer argument, not the address of one.
  SDL_Window* window =
      SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(target)));
  if (!window) {
    os::Log(os::EN_LOG_ERROR, "subsystem", "platform: the host window could not be adopted: %s",
            SDL_GetError());
    return false;
  }
  s.m_pSdlWindow = window;
  s.m_MainWindow = SDL_GetWindowID(window);
  s.m_WindowMade = true;
  // The host chose the size, so it is asked for here.
  SDL_GetWindowSize(window, &s.m_Width, &s.m_Height);
  handle = s.m_MainWindow;
  return true;
}

uint32_t GetMainWindow() { return g_State.m_MainWindow; }

bool GetClientSize(int& width, int& height) {
  if (!g_State.m_MainWindow) return false;
  width = g_State.m_Width;
  height = g_State.m_Height;
  return true;
}

// The headless window sits at 0,0.
bool GetClientOrigin(int& x, int& y) {
  if (!g_State.m_MainWindow) return false;
  x = y = 0;
  if (g_State.m_pSdlWindow) SDL_GetWindowPosition(g_State.m_pSdlWindow, &x, &y);
  return true;
}

void ShowSystemCursor(bool show) {
  g_State.m_CursorShown = show;
  if (g_State.m_SdlVideo) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Falls back to the log and stderr when no box can be seen or SDL fails to show it, so the text is
// not lost.
void ShowMessageBox(char const* caption, char const* text) {
  if (!caption || !text) return;
  EnsureStarted();
  if (g_State.m_Mode == en_RunMode::Windowed && g_State.m_ShowsOnScreen) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, g_State.m_pSdlWindow) ==
        0)
      return;
    os::Log(os::EN_LOG_WARNING, "subsystem", "platform: the message box could not be shown: %s",
            SDL_GetError());
  }
  os::Log(os::EN_LOG_ERROR, "subsystem", "%s: %s", caption, text);
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

namespace testing {

// Goes in behind messages already posted and, unlike PostClose, does not check the handle.
void Push(st_Message const& message) { g_State.m_Posted.push_back(message); }

// Stop comes first, while the flags still say what has to be given back. Not for use inside a
// callback, as it clears the lists.
void Reset() {
  Stop();
  g_State.m_Listeners.Clear();
  g_State.m_Taps.Clear();
  g_State.m_PumpHooks.Clear();
  g_State.m_Proc = {nullptr, nullptr};
  g_State.m_Started = false;
  g_DecidedMode = -1;
  g_State.m_WindowMade = false;
  g_State.m_ShowsOnScreen = false;
  g_State.m_Width = g_State.m_Height = 0;
  g_State.m_CursorShown = true;
  RequestGLWindow(false);
  ResetVideo();
}

}  // namespace testing

}  // namespace yarvo::platform::window
