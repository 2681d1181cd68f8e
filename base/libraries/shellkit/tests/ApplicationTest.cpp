#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/ExceptionHandler.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "services/Log.h"
#include "shellkit/Application.h"
#include "shellkit/EventManager.h"
#include "shellkit/ProcessInfo.h"
#include "shellkit/ShellkitLib.h"
#include "shellkit/SimpleWindow.h"
#include "shellkit/Testing.h"

using namespace yarvo::shellkit;
using yarvo::cl_ClassRegistrar;
using yarvo::kernel::cl_Core;
using yarvo::kernel::cl_String;
namespace testing_hooks = yarvo::shellkit::testing;
namespace fs = std::filesystem;

namespace {

// What a run of the test game saw, turn by turn.
struct st_Run {
  std::vector<std::string> m_Order;  // construction and destruction of the game and the frame
  bool m_ApplicationBeforeGame = false;
  bool m_RegisteredAsApplication = false;
  bool m_IsTheLoop = false;
  bool m_WindowCreated = false;
  std::string m_CurrentDir;
  std::string m_Name, m_Path, m_Handle, m_WindowHandle, m_FirstParam;
  std::vector<int> m_Events;  // window events in the order the sink raised them
  std::vector<bool> m_ActiveAfterTurn;
  std::vector<bool> m_RunningAfterTurn;
  int m_Turns = 0;
};
st_Run g_Run;

// Per turn, before the turn's pass of the pump; the loop ends when IsRunning turns false.
std::function<void(int turn)> g_OnTurn;
bool g_RealWindow = false;

// Records every window event of the sink it is registered with.
class cl_EventRecorder : public i_EventConsumer {
 public:
  void Notify(i_EventSink* sink) override {
    if (auto* windowSink = yarvo::DynamicCast<cl_WindowEventSink>(sink))
      g_Run.m_Events.push_back(windowSink->GetCurrentEvent());
  }
};

// A game as the framework runs one: it sets up its window and sink, then turns the loop.
class cl_TestGame : public i_AppLoop {
  YARVO_DECLARE_CLASS()

 public:
  cl_TestGame() : m_wpApplication(i_Application::GetInstance()) {
    g_Run.m_ApplicationBeforeGame = m_wpApplication != nullptr;
    g_Run.m_Order.push_back("game made");
  }
  ~cl_TestGame() override {
    g_Run.m_Order.push_back(m_wpApplication ? "game gone, application still there"
                                            : "game gone after application");
  }

  void Run(i_SimpleWindow* splash) override {
    i_Application* application = i_Application::GetInstance();
    g_Run.m_RegisteredAsApplication =
        cl_Core::GetInstance()->FindNode("\\Application") == application;
    g_Run.m_IsTheLoop = application->GetAppLoop() == this;
    g_Run.m_CurrentDir = fs::current_path().string();
    cl_ProcessInfo* info = application->GetProcessInfo();
    g_Run.m_Name = info->GetApplicationName().GetBuffer();
    g_Run.m_Path = info->GetApplicationPath().GetBuffer();
    g_Run.m_Handle = info->GetProcessHandle().GetBuffer();
    cl_String parameter;
    info->GetCommandLineInfo()->FirstParam(parameter);
    g_Run.m_FirstParam = parameter.GetBuffer();

    if (splash) splash->Close();
    cl_WindowEventSink sink;
    cl_EventRecorder recorder;
    sink.RegisterConsumer(&recorder);
    application->CreateWindowEventConsumer(&sink);
    cl_EventManager::GetInstance()->RegisterEventSink(WINDOW_EVENTSINK, &sink);
    cl_String title("OrvelII test");
    g_Run.m_WindowCreated = application->CreateMainWindow(title, 320, 200, false);
    g_Run.m_WindowHandle = info->GetMainWindowHandle().GetBuffer();

    for (int turn = 0; application->IsRunning() && turn < (g_RealWindow ? 2000 : 50); ++turn) {
      if (g_OnTurn) g_OnTurn(turn);
      i_AppLoop::Run(splash);
      g_Run.m_ActiveAfterTurn.push_back(application->IsActive());
      g_Run.m_RunningAfterTurn.push_back(application->IsRunning());
      ++g_Run.m_Turns;
      if (g_RealWindow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cl_EventManager::GetInstance()->UnregisterEventSink(WINDOW_EVENTSINK);
  }

 private:
  yarvo::cl_WeakPointer<i_Application> m_wpApplication;
};
YARVO_IMPLEMENT_CLASS(cl_TestGame, i_AppLoop, 0)

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVELII_HEADLESS", "1", 1);
    testing_hooks::ResetFrame();
    g_Run = st_Run();
    g_OnTurn = nullptr;
    g_RealWindow = false;
    m_StartDir = fs::current_path();
    m_Registered.clear();
    for (int i = 0; i < yarvo::cl_ClassRegistrar::GetClassCount(); ++i)
      m_Registered.push_back(yarvo::cl_ClassRegistrar::GetCreateStruct(i));
  }
  void TearDown() override {
    yarvo::shellkit::ExitLib();  // the game's exit, which the test game leaves out
    cl_WinApplication::ShutDown();
    testing_hooks::ResetFrame();
    unsetenv("ORVELII_HEADLESS");
    fs::current_path(m_StartDir);
    // Shut-down empties the class registry; the next test (of this suite or any other in the
    // same process) starts a process's life again with every class the libraries registered.
    for (yarvo::st_ObjectCreateStruct* cs : m_Registered) cs->Register();
  }

  static int StartUp(char const* gameClass, char const* commandLine = "MPTest=HOST",
                     i_SimpleWindow* splash = nullptr) {
    return cl_WinApplication::StartUp(1234, 0, commandLine, 0, gameClass, true, splash);
  }

  fs::path m_StartDir;
  std::vector<yarvo::st_ObjectCreateStruct*> m_Registered;
};

std::string ExecutableDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

using WE = cl_WindowEventSink;

TEST_F(ApplicationTest, StartsTheGameInItsDirectoryAndShutsDownInOrder) {
  fs::current_path(fs::temp_directory_path());  // started from anywhere
  fs::remove(fs::path(ExecutableDir()) / "memdump.txt");
  g_OnTurn = [](int turn) {
    if (turn == 2) testing_hooks::PushWindowMessage(testing_hooks::EN_TESTMSG_CLOSE);
  };
  yarvo::cl_SmartPointer<cl_WinBitmapWindow> splash = new cl_WinBitmapWindow();
  splash->Open(nullptr, "OrvelII", "Resource/Startup_english");
  EXPECT_EQ(StartUp("cl_TestGame", "MPTest=HOST x=1", splash), 0);

  // The kernel's entry ran (its crash handler is there); the game closed the splash it was given.
  EXPECT_NE(yarvo::kernel::GetLibraryExceptionHandler(), nullptr);
  EXPECT_TRUE(splash->IsClosed());

  EXPECT_TRUE(g_Run.m_ApplicationBeforeGame);
  EXPECT_TRUE(g_Run.m_RegisteredAsApplication);
  EXPECT_TRUE(g_Run.m_IsTheLoop);
  EXPECT_EQ(g_Run.m_CurrentDir, ExecutableDir());
  EXPECT_EQ(g_Run.m_Path, ExecutableDir());  // no trailing separator
  EXPECT_EQ(g_Run.m_Name, "shellkit_tests");
  EXPECT_EQ(g_Run.m_Handle, "1234");
  EXPECT_EQ(g_Run.m_FirstParam, "MPTest=HOST");
  EXPECT_TRUE(g_Run.m_WindowCreated);
  EXPECT_EQ(g_Run.m_WindowHandle, "1");  // the headless virtual window

  // The close handled in turn 2 is seen by the next pass: turn 3 ends the loop.
  EXPECT_EQ(g_Run.m_Turns, 4);
  EXPECT_EQ(g_Run.m_RunningAfterTurn, (std::vector<bool>{true, true, true, false}));

  // Shut-down: the tree goes, then the singletons newest first (the game before the
  // application), then the class registry; the allocation report lands beside the executable.
  ASSERT_NE(cl_Core::GetInstance()->FindNode("\\Application"), nullptr);
  yarvo::cl_WeakPointer<i_Application> application(i_Application::GetInstance());
  EXPECT_EQ(cl_WinApplication::ShutDown(), 0);
  EXPECT_EQ(application, nullptr);
  EXPECT_EQ(g_Run.m_Order,
            (std::vector<std::string>{"game made", "game gone, application still there"}));
  EXPECT_EQ(cl_Core::GetInstance()->FindNode("\\Application"), nullptr);
  EXPECT_FALSE(cl_ClassRegistrar::IsRegistered("cl_TestGame"));
  EXPECT_TRUE(fs::exists(fs::path(ExecutableDir()) / "memdump.txt"));
}

TEST_F(ApplicationTest, UnknownGameClassEndsStartUpNormally) {
  yarvo::services::cl_LogCapture log;
  EXPECT_EQ(StartUp("cl_NoSuchGame"), 0);
  EXPECT_TRUE(
      log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "unknown game class cl_NoSuchGame"));
  // The window layer's decision reaches the services log on the frame's channel.
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_INFO, "@subsystem #I platform: headless"));
  EXPECT_EQ(g_Run.m_Turns, 0);
  i_Application* application = i_Application::GetInstance();
  EXPECT_EQ(cl_Core::GetInstance()->FindNode("\\Application"), application);
  EXPECT_EQ(application->GetAppLoop(), nullptr);
  ASSERT_NE(application->GetProcessInfo(), nullptr);
  EXPECT_EQ(application->GetProcessInfo()->GetProcessHandle(), cl_String("1234"));
}

TEST_F(ApplicationTest, WindowMessagesBecomeWindowEvents) {
  // Turn 0 delivers what the new window got from the desktop (activation, focus).
  g_OnTurn = [](int turn) {
    using namespace testing_hooks;
    switch (turn) {
      case 1:
        PushWindowMessage(EN_TESTMSG_KILLFOCUS);
        PushWindowMessage(EN_TESTMSG_DEACTIVATE);
        break;
      case 2:
        PushWindowMessage(EN_TESTMSG_ACTIVATE);
        PushWindowMessage(EN_TESTMSG_SETFOCUS);
        break;
      case 3:
        PushWindowMessage(EN_TESTMSG_SETCURSOR);
        PushWindowMessage(EN_TESTMSG_MOUSEMOVE);
        break;
      case 4:
        EXPECT_TRUE(IsMouseTracking());
        EXPECT_TRUE(i_Application::GetInstance()->ReinitCursor());
        PushWindowMessage(EN_TESTMSG_MOUSELEAVE);
        break;
      case 5:
        EXPECT_FALSE(IsMouseTracking());
        PushWindowMessage(EN_TESTMSG_CLOSE);
        break;
    }
  };
  StartUp("cl_TestGame");
  EXPECT_EQ(
      g_Run.m_Events,
      (std::vector<int>{
          WE::EN_WINDOWEVENT_CREATE, WE::EN_WINDOWEVENT_ACTIVATE, WE::EN_WINDOWEVENT_SETFOCUS,
          WE::EN_WINDOWEVENT_KILLFOCUS, WE::EN_WINDOWEVENT_DEACTIVATE, WE::EN_WINDOWEVENT_ACTIVATE,
          WE::EN_WINDOWEVENT_SETFOCUS, WE::EN_WINDOWEVENT_SETCURSOR, WE::EN_WINDOWEVENT_CLOSE}));
  // Switching away and back: active, inactive, active again.
  ASSERT_GE(g_Run.m_ActiveAfterTurn.size(), 3u);
  EXPECT_EQ(std::vector<bool>(g_Run.m_ActiveAfterTurn.begin(), g_Run.m_ActiveAfterTurn.begin() + 3),
            (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(g_Run.m_RunningAfterTurn.back());
}

TEST_F(ApplicationTest, WithoutTheSinkMessagesRaiseNoEvents) {
  g_OnTurn = [](int turn) {
    if (turn == 1) {
      cl_EventManager::GetInstance()->UnregisterEventSink(WINDOW_EVENTSINK);
      testing_hooks::PushWindowMessage(testing_hooks::EN_TESTMSG_DEACTIVATE);
      testing_hooks::PushWindowMessage(testing_hooks::EN_TESTMSG_CLOSE);
    }
    if (turn == 3) i_Application::GetInstance()->CloseApp();
  };
  StartUp("cl_TestGame");
  // Only the events before the sink left; the close did not end the loop, CloseApp did.
  EXPECT_EQ(g_Run.m_Events,
            (std::vector<int>{WE::EN_WINDOWEVENT_CREATE, WE::EN_WINDOWEVENT_ACTIVATE,
                              WE::EN_WINDOWEVENT_SETFOCUS}));
  EXPECT_TRUE(g_Run.m_ActiveAfterTurn[1]);
  EXPECT_EQ(g_Run.m_Turns, 4);
}

TEST_F(ApplicationTest, CloseAppEndsAtOnceAndClosesTheWindow) {
  g_OnTurn = [](int turn) {
    if (turn == 1) {
      i_Application::GetInstance()->CloseApp();
      EXPECT_FALSE(i_Application::GetInstance()->IsRunning());
      i_Application::GetInstance()->ForceMessagePump();  // delivers the posted close
    }
  };
  StartUp("cl_TestGame");
  EXPECT_EQ(g_Run.m_Events.back(), WE::EN_WINDOWEVENT_CLOSE);
  EXPECT_EQ(g_Run.m_Turns, 2);
}

TEST_F(ApplicationTest, DesktopServicesHeadless) {
  yarvo::shellkit::InitLib(*cl_Core::GetInstance());
  i_Application* application = i_Application::GetInstance();
  // A headless run never blocks on a message box: the text goes to the log.
  {
    yarvo::services::cl_LogCapture log;
    application->SystemMessage("Filter-Error", "text for the player");
    application->SystemMessage(nullptr, "ignored");
    EXPECT_TRUE(
        log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "Filter-Error: text for the player"));
    EXPECT_FALSE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "ignored"));
  }

  EXPECT_NE(application->GetNameOfUser(), cl_String("NOT_DEFINED"));
  EXPECT_TRUE(static_cast<cl_WinApplication*>(application)->SetIcons(-1, -1));

  // A home without documents folder or user directories gives "NOT_FOUND".
  std::string const oldHome = getenv("HOME") ? getenv("HOME") : "";
  fs::path home;
  for (int i = 0; home.empty() || !fs::create_directory(home); ++i)
    home = fs::temp_directory_path() / ("shellkit-home-" + std::to_string(i));
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  EXPECT_EQ(application->GetDirOfUser(), cl_String("NOT_FOUND"));
  fs::create_directories(home / "Documents");
  EXPECT_EQ(application->GetDirOfUser(), cl_String((home / "Documents").c_str()));
  setenv("HOME", oldHome.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(home);
}

TEST_F(ApplicationTest, AHeadlessRunAdoptsNoHostWindow) {
  i_Application* application = i_Application::GetInstance();
  EXPECT_FALSE(application->SetExternalMainWindow("0", true));
  EXPECT_FALSE(application->SetExternalMainWindow("not a number", true));
  EXPECT_FALSE(application->SetExternalMainWindow("4711", false));  // headless: no host window
}

// A real window on an X server: the close button of the desktop ends the loop.
TEST_F(ApplicationTest, RealWindowUnderXvfbClosesFromTheDesktop) {
  std::string why;
  if (!testing_hooks::StartVirtualDisplay(why)) {
    GTEST_SKIP() << "Xvfb cannot start here: " << why;
  }
  unsetenv("ORVELII_HEADLESS");
  testing_hooks::ResetFrame();
  g_RealWindow = true;
  bool closeSent = false;
  g_OnTurn = [&](int turn) {
    if (turn == 0) {
      EXPECT_FALSE(testing_hooks::IsHeadless());
    }
    if (turn == 5) closeSent = testing_hooks::SendDesktopClose();
  };
  StartUp("cl_TestGame");
  cl_WinApplication::ShutDown();
  testing_hooks::StopVirtualDisplay();

  EXPECT_TRUE(g_Run.m_WindowCreated);
  EXPECT_NE(g_Run.m_WindowHandle, "");
  EXPECT_TRUE(closeSent);
  ASSERT_FALSE(g_Run.m_Events.empty());
  EXPECT_EQ(g_Run.m_Events.front(), WE::EN_WINDOWEVENT_CREATE);
  EXPECT_EQ(g_Run.m_Events.back(), WE::EN_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(g_Run.m_RunningAfterTurn.back());
  EXPECT_LT(g_Run.m_Turns, 2000);
}

}  // namespace
