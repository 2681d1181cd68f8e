/*
 * Drives the window layer from outside: its choice of run mode, the making of the main window, and
 * the path of a message from a queue through the listeners to the window procedure. st_Seen turns
 * each delivered message into text, so one list comparison checks content, order and count
 * together; FrameProc adds the answer to a close request, which makes the pump report quit. The
 * headless tests queue messages through the layer itself, while the last one pushes real SDL
 * events under the dummy driver. Creation leaves messages waiting, so a test interested in later
 * ones pumps once first and discards them.
 */
#include <SDL.h>

#include "WindowTestSupport.h"
#include "window/Native.h"

namespace {

// Records what a handler saw, as "name:param".
struct st_Seen {
  std::vector<std::string> m_Messages;
  static std::string Name(window::en_MessageType type) {
    switch (type) {
      case window::EN_MSG_CREATE:
        return "create";
      case window::EN_MSG_SETFOCUS:
        return "setfocus";
      case window::EN_MSG_KILLFOCUS:
        return "killfocus";
      case window::EN_MSG_CLOSE:
        return "close";
      case window::EN_MSG_ACTIVATEAPP:
        return "activate";
      case window::EN_MSG_SETCURSOR:
        return "setcursor";
      case window::EN_MSG_MOUSEMOVE:
        return "mousemove";
      case window::EN_MSG_MOUSELEAVE:
        return "mouseleave";
    }
    return "?";
  }
  // Matches fn_MessageHandler, so it serves as listener or window procedure; the context must
  // point to a living st_Seen. The parameter is recorded because activation and deactivation share
  // one type: "activate:1" against "activate:0".
  static void Handler(window::st_Message const& message, void* context) {
    static_cast<st_Seen*>(context)->m_Messages.push_back(Name(message.m_Type) + ":" +
                                                         std::to_string(message.m_Param));
  }
};

// The frame's procedure as the application frame will write it: a close request posts quit.
void FrameProc(window::st_Message const& message, void* context) {
  st_Seen::Handler(message, context);
  // Posted from inside delivery, the quit is taken by the pass still running, so the PumpOnce that
  // delivers the close also returns true.
  if (message.m_Type == window::EN_MSG_CLOSE) window::PostQuit();
}

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(WindowTest, RunModeIsDecidedOnceAndLogged) {
  EXPECT_EQ(window::Start({.m_Headless = false}), window::en_RunMode::Headless);
  EXPECT_EQ(window::GetRunModeText(), "headless, ORVELII_HEADLESS=1");
  unsetenv("ORVELII_HEADLESS");
  EXPECT_EQ(window::Start(), window::en_RunMode::Headless);  // decided already
  // One line after two Start calls: the second neither decides again nor logs again.
  EXPECT_EQ(m_Log.m_Lines, Strings{"platform: headless, ORVELII_HEADLESS=1"});
}

TEST_F(WindowTest, RunModeReasons) {
  struct st_Case {
    bool m_Asked;
    char const* m_Headless;
    char const* m_VideoDriver;
    window::en_RunMode m_Mode;
    char const* m_Text;
  };
  // The rows follow the order of precedence. The caller's setting wins although a usable driver is
  // named; "0" does not count as asking for headless, so that row fails only for want of a
  // display. In the last row a driver is named, so SDL is tried and its own error text follows,
  // which is why the expected text stops at the bracket.
  st_Case const cases[] = {
      {true, nullptr, "dummy", window::en_RunMode::Headless, "headless, asked by the settings"},
      {false, "1", "dummy", window::en_RunMode::Headless, "headless, ORVELII_HEADLESS=1"},
      {false, "0", nullptr, window::en_RunMode::Headless, "headless, no display"},
      {false, nullptr, "dummy", window::en_RunMode::Windowed, "windowed, video driver dummy"},
      {false, nullptr, "no-such-driver", window::en_RunMode::Headless,
       "headless, no display (SDL video: "},
  };
  for (st_Case const& c : cases) {
    // Without this every later row would get back the mode chosen for the first.
    window::testing::Reset();
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A null in the table means the variable is absent, a different case from "0".
    c.m_Headless ? setenv("ORVELII_HEADLESS", c.m_Headless, 1) : unsetenv("ORVELII_HEADLESS");
    c.m_VideoDriver ? setenv("SDL_VIDEODRIVER", c.m_VideoDriver, 1) : unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(window::Start({.m_Headless = c.m_Asked}), c.m_Mode) << c.m_Text;
    // Searching backwards from position 0 can match only at 0, so this tests for a prefix.
    EXPECT_EQ(window::GetRunModeText().rfind(c.m_Text, 0), 0u) << window::GetRunModeText();
  }
  unsetenv("SDL_VIDEODRIVER");
}

TEST_F(WindowTest, HeadlessWindowIsCreatedThenFocused) {
  st_Seen seen;
  window::SetWindowProc(&FrameProc, &seen);
  uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("Game", 800, 600, false, handle));
  EXPECT_EQ(handle, 1u);
  // Only the create message goes out during the call, so the procedure had to be set beforehand to
  // see it; activation and focus wait for the first pass.
  EXPECT_EQ(seen.m_Messages, Strings{"create:0"});  // sent during creation
  EXPECT_FALSE(window::PumpOnce());
  EXPECT_EQ(seen.m_Messages, (Strings{"create:0", "activate:1", "setfocus:0"}));
  int width = 0, height = 0;
  ASSERT_TRUE(window::GetClientSize(width, height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  uint32_t second = 0;
  EXPECT_FALSE(window::CreateMainWindow("Game", 800, 600, false, second));
  EXPECT_TRUE(m_Log.Contains("exists already"));
}

TEST_F(WindowTest, CloseRequestEndsThePassWithQuit) {
  st_Seen seen;
  uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("Game", 64, 64, false, handle));
  // Takes the activation and focus messages while no procedure is set, so the list below holds the
  // close alone.
  EXPECT_FALSE(window::PumpOnce());
  window::SetWindowProc(&FrameProc, &seen);
  EXPECT_FALSE(window::PostClose(handle + 1));
  ASSERT_TRUE(window::PostClose(handle));
  EXPECT_TRUE(window::PumpOnce());
  EXPECT_EQ(seen.m_Messages, Strings{"close:0"});
  EXPECT_FALSE(window::PumpOnce());  // quit is handed out once; the empty queue never blocks
}

TEST_F(WindowTest, ListenersComeFirstInOrderAndMayLeaveDuringDelivery) {
  st_Seen first, second, proc;
  struct st_Leaver {
    st_Seen* m_pOther;
    static void Handler(window::st_Message const& message, void* context) {
      auto* self = static_cast<st_Leaver*>(context);
      self->m_pOther->m_Messages.push_back("leaver");
      // Removes the running listener and the one due next, in the middle of a delivery: the
      // hardest case for the loop that walks the listeners.
      window::RemoveListener(&st_Leaver::Handler, context);
      window::RemoveListener(&st_Seen::Handler, self->m_pOther);
      (void)message;
    }
  };
  window::SetWindowProc(&st_Seen::Handler, &proc);
  ASSERT_TRUE(window::AddListener(&st_Seen::Handler, &first));
  EXPECT_FALSE(window::AddListener(&st_Seen::Handler, &first));
  st_Leaver leaver{&second};
  ASSERT_TRUE(window::AddListener(&st_Leaver::Handler, &leaver));
  ASSERT_TRUE(window::AddListener(&st_Seen::Handler, &second));

  window::testing::Push({window::EN_MSG_KILLFOCUS});
  // The second message shows that the removals last: had the leaver stayed, "leaver" would appear
  // twice in the list of the other.
  window::testing::Push({window::EN_MSG_ACTIVATEAPP, 0, 0});
  window::PumpOnce();
  EXPECT_EQ(first.m_Messages, (Strings{"killfocus:0", "activate:0"}));
  EXPECT_EQ(second.m_Messages, Strings{"leaver"});  // removed before its turn came
  EXPECT_EQ(proc.m_Messages, (Strings{"killfocus:0", "activate:0"}));
  EXPECT_FALSE(window::RemoveListener(&st_Seen::Handler, &second));
}

TEST_F(WindowTest, MessageBoxHeadlessLogsAndReturns) {
  window::ShowMessageBox("Error", "Not enough memory");
  EXPECT_TRUE(m_Log.Contains("Error: Not enough memory"));
  window::ShowMessageBox(nullptr, "ignored");
  EXPECT_FALSE(m_Log.Contains("ignored"));
}

// SDL's dummy video driver runs the real window path without a display.
TEST_F(WindowTest, SdlEventsBecomeMessages) {
  unsetenv("ORVELII_HEADLESS");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(window::Start(), window::en_RunMode::Windowed);
  unsetenv("SDL_VIDEODRIVER");

  st_Seen seen;
  std::vector<Uint32> tapped;
  // Captures nothing, so it converts to a plain function pointer; the vector travels as the
  // context.
  auto tap = [](void const* native, void* context) {
    static_cast<std::vector<Uint32>*>(context)->push_back(
        static_cast<SDL_Event const*>(native)->type);
  };
  ASSERT_TRUE(window::AddNativeTap(tap, &tapped));
  window::SetWindowProc(&FrameProc, &seen);
  uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("Game", 320, 200, false, handle));
  EXPECT_NE(handle, 0u);
  ASSERT_NE(window::GetNativeWindow(), nullptr);
  // Windowed, the handle is SDL's own window id, which the events pushed below rely on to reach
  // this window.
  EXPECT_EQ(SDL_GetWindowID(static_cast<SDL_Window*>(window::GetNativeWindow())), handle);
  int width = 0, height = 0;
  window::GetClientSize(width, height);
  EXPECT_EQ(width, 320);
  window::PumpOnce();
  seen.m_Messages.clear();

  auto pushWindowEvent = [handle](Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = handle;
    event.window.event = what;
    SDL_PushEvent(&event);
  };
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  pushWindowEvent(SDL_WINDOWEVENT_ENTER);
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
  // Cleared after the pushes, yet five are counted below: the tap runs when the pump takes an
  // event, not when it is queued.
  tapped.clear();
  EXPECT_FALSE(window::PumpOnce());
  // Five events give seven messages. Gaining focus yields activate:1 then setfocus, losing it
  // yields killfocus then activate:0, and minimizing adds an activate:0 of its own even though the
  // window is inactive already.
  EXPECT_EQ(seen.m_Messages, (Strings{"activate:1", "setfocus:0", "setcursor:0", "killfocus:0",
                                      "activate:0", "activate:0", "mouseleave:0"}));
  EXPECT_EQ(tapped.size(), 5u);

  seen.m_Messages.clear();
  pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(window::PumpOnce());
  EXPECT_EQ(seen.m_Messages, Strings{"close:0"});

  seen.m_Messages.clear();
  // Names no window, yet arrives as the same close message, so the frame's procedure needs one
  // path for both.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_TRUE(window::PumpOnce());
  EXPECT_EQ(seen.m_Messages, Strings{"close:0"});

  // No screen: the message box falls back to the log instead of waiting for a click.
  window::ShowMessageBox("Filter-Error", "bad filter");
  EXPECT_TRUE(m_Log.Contains("Filter-Error: bad filter"));
}
