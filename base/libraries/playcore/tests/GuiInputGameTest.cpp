// GUI input in a running headless game: keys and mouse fed to the input layer reach the windows
// and the module "Hud" through the device manager (its polls, event threads and queue), the input
// module, the game's event dispatcher and the GUI input module, as the player's input does.
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "NotingListener.h"
#include "input/Testing.h"
#include "os/Clock.h"
#include "os/Testing.h"
#include "playcore/WinBorder.h"
#include "playcore/WinInput.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"
#include "shellkit/input/Device.h"

namespace gametest {
namespace {

namespace shell = yarvo::shellkit;
namespace layer = yarvo::platform::input;
using C = shell::cl_DeviceConstants;

std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

// The program's HUD: notes the GUI events it is given, cursor moves left out.
class cl_Hud : public cl_GameModule {
 public:
  EventReturnType ProcessEvent(i_GameEvent& event) override {
    auto* gui = yarvo::DynamicCast<cl_GUIInputEvent>(&event);
    if (gui && gui->m_sEventName.IsEmpty())
      Heard().push_back(std::string("hud ") + gui->m_sWindowName.GetBuffer());
    return EVENT_NOT_HANDLED;
  }
};

struct st_Seen {
  int m_Input;
  int m_Type;
};

std::vector<st_Seen>& Seen() {
  static std::vector<st_Seen> seen;
  return seen;
}

// Sees every input event before the GUI input module (a higher priority) and lets it pass, so
// that a test knows when an input has reached the GUI.
class cl_Probe : public cl_GameModule {
 public:
  cl_Probe() { SetStdEvent(cl_InputEvent::m_cs, 0); }
  EventReturnType InputEvent(cl_InputEvent* event) override {
    if (event && event->m_spInputData)
      Seen().push_back({event->m_spInputData->GetInputClass(), event->m_EventType});
    return EVENT_NOT_HANDLED;
  }
};

class GuiInputGameTest : public GameTest {
 protected:
  void SetUp() override {
    layer::testing::Reset();
    // Game time moves by 10 ms a turn: double clicks and the input module's batches do not
    // depend on how fast the machine runs the test.
    yarvo::platform::os::testing::SetClock(int64_t{1000} * 1000000000);
    GameTest::SetUp();
    Heard().clear();
    Seen().clear();
  }
  void TearDown() override {
    GameTest::TearDown();
    yarvo::platform::os::testing::UseRealClock();
    layer::testing::Reset();
  }

  // Turns of the game until `done` holds; bounded.
  bool PumpUntil(std::function<bool()> const& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      yarvo::platform::os::testing::StepClock(10 * 1000000);
      m_pGame->i_Game::RunLoop();
      yarvo::platform::os::SleepMs(0);  // the keyboard's event thread
    }
    return done();
  }
  // One change at the input layer, followed until the GUI has been handed its event, so that
  // the next change (a device reports changes of state) and the pointer wait for it.
  void Feed(std::function<void()> const& change, int input, int type) {
    size_t const from = Seen().size();
    change();
    ASSERT_TRUE(PumpUntil([&] {
      for (size_t i = from; i < Seen().size(); ++i)
        if (Seen()[i].m_Type == type && (input < 0 || Seen()[i].m_Input == input)) return true;
      return false;
    }));
  }
  void MoveTo(int x, int y) {
    int const dx = x - m_X, dy = y - m_Y;
    Feed([&] { layer::testing::MouseMove(dx, dy); }, -1, shell::EN_DEVICE_MOVEMENT);
    m_X = x, m_Y = y;
  }
  void Button(bool down) {
    Feed([&] { layer::testing::MouseButton(0, down); }, C::DEVICEINPUT_LEFT_MOUSEBUTTON,
         down ? shell::EN_DEVICE_BUTTONPRESSED : shell::EN_DEVICE_BUTTONRELEASED);
  }
  void Key(int key, bool down) {
    Feed([&] { layer::testing::Key(key, down); }, key,
         down ? shell::EN_DEVICE_BUTTONPRESSED : shell::EN_DEVICE_BUTTONRELEASED);
  }

  // The game as the setup scripts leave it: the window has the focus, "Hud" is attached and the
  // GUI input module is attached by class name and enabled at the camera controller's priority.
  void Prepare(cl_TestGame& game) {
    m_pGame = &game;
    yarvo::shellkit::testing::PushWindowMessage(yarvo::shellkit::testing::EN_TESTMSG_SETFOCUS);
    game.i_Game::RunLoop();
    game.AttachModule("Hud", *new cl_Hud());
    game.AttachModule("Probe", *new cl_Probe());
    ASSERT_TRUE(game.EnableModule("Probe", 60));
    game.AttachModule("WinInputCtrl", "cl_WinInputModule");
    ASSERT_TRUE(game.EnableModule("WinInputCtrl", 50));
  }
  static cl_SmartPointer<cl_Window> Window(char const* name, int x, int y, int width, int height) {
    cl_SmartPointer<cl_Window> window(new cl_Window(x, y, width, height));
    window->SetName(name);
    window->Show();
    window->SetActionEventListener(new guitest::cl_NotingListener(name, Heard()), true);
    cl_WindowManager::GetInstance()->Register(*window, 0, 0);
    return window;
  }

  cl_TestGame* m_pGame = nullptr;
  int m_X = 0, m_Y = 0;  // where the input layer's pointer is
};

TEST_F(GuiInputGameTest, DeviceInputReachesTheWindowsAndTheHud) {
  g_Hooks.m_Turn = [&](cl_TestGame& game, int) {
    game.SendCustomMessage("Game", "quit");
    Prepare(game);
    cl_WindowManager* manager = cl_WindowManager::GetInstance();
    ASSERT_TRUE(manager->IsInputCursorVisible());
    cl_SmartPointer<cl_Window> clicked = Window("W", 10, 10, 50, 50);
    cl_SmartPointer<cl_Window> framed = Window("F", 100, 100, 60, 40);
    framed->SetProperty(0, true);  // draggable
    framed->SetValueInt("SHOW_BORDER", 1);
    framed->GetBorder()->SetTopHeight(10);
    manager->Draw();

    // Two clicks within half a second: the second is a double click and its release reaches nobody.
    MoveTo(20, 20);
    for (bool down : {true, false, true, false}) Button(down);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"W pressed", "hud W", "W released", "hud W",
                                                 "W double", "hud W"}));

    // A window held below its upper edge stays; held by the edge it follows the cursor.
    MoveTo(130, 130);
    Button(true);
    MoveTo(150, 150);
    Button(false);
    MoveTo(130, 105);
    Button(true);
    MoveTo(140, 115);
    Button(false);
    manager->Draw();
    EXPECT_EQ(framed->GetPosition(), cl_WinCoordinates(110, 110, 60, 40));

    // Shift + tab steps the focus back, and the HUD hears the tab key all the same.
    Heard().clear();
    cl_Window* focus = manager->GetFocusWindow();
    ASSERT_EQ(focus, framed.Get());
    Key(C::DEVICEINPUT_KEYBOARD_LSHIFT, true);
    Key(C::DEVICEINPUT_KEYBOARD_TAB, true);
    Key(C::DEVICEINPUT_KEYBOARD_TAB, false);
    Key(C::DEVICEINPUT_KEYBOARD_LSHIFT, false);
    Key(C::DEVICEINPUT_KEYBOARD_Q, true);
    EXPECT_EQ(manager->GetFocusWindow(), clicked.Get());
    // Each key goes to the HUD with the window that had the focus at the time (42 is the left
    // shift key, 16 the Q key).
    EXPECT_EQ(Heard(), (std::vector<std::string>{"F key 42", "hud F", "hud F", "hud W", "hud W",
                                                 "W key 16", "hud W"}));
  };
  EXPECT_EQ(Start(), 0);
}

TEST_F(GuiInputGameTest, WithTheInputModuleDisabledNoDeviceEventReachesTheGui) {
  g_Hooks.m_Turn = [&](cl_TestGame& game, int) {
    game.SendCustomMessage("Game", "quit");
    Prepare(game);
    cl_SmartPointer<cl_Window> window = Window("W", 10, 10, 50, 50);
    cl_WindowManager::GetInstance()->Draw();
    ASSERT_TRUE(game.DisableModule("WinInputCtrl"));
    EXPECT_FALSE(cl_WindowManager::GetInstance()->IsInputCursorVisible());
    MoveTo(20, 20);
    Button(true);
    Button(false);
    Key(C::DEVICEINPUT_KEYBOARD_Q, true);
    EXPECT_TRUE(Heard().empty());

    // Enabled again, the same click is heard.
    ASSERT_TRUE(game.EnableModule("WinInputCtrl", 50));
    Button(true);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"W pressed", "hud W"}));
  };
  EXPECT_EQ(Start(), 0);
}

}  // namespace
}  // namespace gametest
