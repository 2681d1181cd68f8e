// GUI input: presses, releases and movement turned into window listener calls and HUD events,
// and the input and render modules that feed the GUI from the game's dispatcher.
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "NotingListener.h"
#include "StandInGameNode.h"
#include "kernel/Core.h"
#include "playcore/EventListener.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/WinBorder.h"
#include "playcore/WinInput.h"
#include "playcore/WinModules.h"
#include "shellkit/input/Device.h"

namespace guitest {
namespace {

namespace shell = yarvo::shellkit;
using shell::cl_DeviceConstants;

// The log is one list for the whole program run, shared by the HUD and by the listeners that note
// into it. Because it outlives a test, SetUp empties it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// The program's HUD: notes every GUI event it is given.
class cl_Hud : public cl_GameModule {
 public:
  // Answering EVENT_NOT_HANDLED keeps the HUD a pure onlooker. A line reads "hud W" for an event
  // without a name and "hud Child MouseWheelUp" for one with a name; the space is added only in
  // the second case.
  EventReturnType ProcessEvent(i_GameEvent& event) override {
    if (auto* gui = ::yarvo::DynamicCast<cl_GUIInputEvent>(&event))
      Log().push_back("hud " + std::string(gui->m_sWindowName.GetBuffer()) +
                      (gui->m_sEventName.IsEmpty() ? "" : " ") + gui->m_sEventName.GetBuffer());
    return EVENT_NOT_HANDLED;
  }
};

class cl_PanelGame : public i_Game {
 public:
  cl_PanelGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

class GuiInputTest : public GuiFixture {
 protected:
  // The base fixture goes first because it provides m_pManager. The cursor has to be shown here,
  // since mouse buttons count for nothing while it is hidden and the tests on pressing would get
  // false.
  void SetUp() override {
    GuiFixture::SetUp();
    Log().clear();
    m_spGame = new cl_PanelGame();
    ASSERT_TRUE(m_GameNode.Register(*m_spGame));
    m_spGame->AttachModule("Hud", *new cl_Hud());
    m_pManager->ShowInputCursor();
    m_spMouse = new shell::cl_Device();
    m_spMouse->SetDeviceClass(cl_DeviceConstants::DEVICEMOUSE);
    m_spKeyboard = new shell::cl_Device();
    m_spKeyboard->SetDeviceClass(cl_DeviceConstants::DEVICEKEYBOARD);
  }
  // Taken down in the reverse order of SetUp: the HUD leaves the game, the game leaves its node
  // and is let go, and only then does the base fixture end.
  void TearDown() override {
    m_spGame->DetachModule("Hud");
    m_GameNode.Unregister();
    m_spGame = nullptr;
    GuiFixture::TearDown();
  }

  // The cursor position is written straight into the event, so a test decides where a press or
  // movement happens without moving a real cursor.
  cl_SmartPointer<cl_InputEvent> Event(shell::cl_Device* device, int input,
                                       shell::EN_DEVICE_EVENTTYPE type, int x, int y) {
    cl_SmartPointer<shell::cl_DeviceInput> data(new shell::cl_DeviceInput());
    data->SetInputClass(input);
    cl_SmartPointer<cl_InputEvent> event(new cl_InputEvent(nullptr, device, data, type));
    event->m_CursorKnown = true, event->m_CursorX = x, event->m_CursorY = y;
    return event;
  }
  bool Press(int x, int y, int button = cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON) {
    return m_pManager->NotifyButtonPress(
        Event(m_spMouse, button, shell::EN_DEVICE_BUTTONPRESSED, x, y));
  }
  bool Release(int x, int y, int button = cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON) {
    return m_pManager->NotifyButtonRelease(
        Event(m_spMouse, button, shell::EN_DEVICE_BUTTONRELEASED, x, y));
  }
  // Input class 0 makes this a plain movement; the wheel test sends the same event type with the Z
  // axis as its input class.
  void MoveTo(int x, int y) {
    m_pManager->NotifyMove(Event(m_spMouse, 0, shell::EN_DEVICE_MOVEMENT, x, y));
  }
  void Key(int key, bool down) {
    auto type = down ? shell::EN_DEVICE_BUTTONPRESSED : shell::EN_DEVICE_BUTTONRELEASED;
    // Keys carry the position (0, 0), which plays no part: they go to the window with the focus,
    // not to the one under the cursor.
    cl_SmartPointer<cl_InputEvent> event = Event(m_spKeyboard, key, type, 0, 0);
    if (down)
      m_pManager->NotifyButtonPress(event);
    else
      m_pManager->NotifyButtonRelease(event);
  }
  // Builds a shown top-level window whose listener notes calls under the window's name.
  // Registering one also gives it the focus, so of several windows the last one made has it.
  cl_SmartPointer<cl_Window> Focusable(char const* name, int x, int y, int w, int h) {
    cl_SmartPointer<cl_Window> window(new cl_Window(x, y, w, h));
    window->SetName(name);
    window->Show();
    window->SetActionEventListener(new cl_NotingListener(name, Log()), true);
    m_pManager->Register(*window, 0, 0);
    return window;
  }

  cl_SmartPointer<cl_PanelGame> m_spGame;
  gametest_support::cl_StandInGameNode m_GameNode;
  cl_SmartPointer<shell::cl_Device> m_spMouse, m_spKeyboard;
};

TEST_F(GuiInputTest, ADoubleClickSwallowsItsRelease) {
  cl_SmartPointer<cl_Window> w = Focusable("W", 10, 10, 50, 50);
  // Hit testing goes by the windows as last drawn, so a test draws once before it sends mouse
  // events.
  m_pManager->Draw();
  EXPECT_TRUE(Press(20, 20));
  Release(20, 20);
  EXPECT_TRUE(Press(20, 20));
  EXPECT_FALSE(Release(20, 20));  // reaches nobody
  Press(20, 20);                  // a new pair starts
  // Five presses and releases give four pairs of lines, the window's line before the HUD's each
  // time. The second release adds none, and the press after it is noted as "pressed", not as
  // another "double".
  EXPECT_EQ(Log(), (std::vector<std::string>{"W pressed", "hud W", "W released", "hud W",
                                             "W double", "hud W", "W pressed", "hud W"}));
}

TEST_F(GuiInputTest, DraggingStartsOnlyOnTheUpperBorderAndAChildStaysInItsParent) {
  cl_SmartPointer<cl_Window> framed = Focusable("F", 100, 100, 60, 40);
  // Property 0 lets the window be dragged. With a top height of 10 the upper edge covers y from
  // 100 to 110, so a press at y 105 takes hold of it and one at y 130 does not.
  framed->SetProperty(0, true);
  framed->SetValueInt("SHOW_BORDER", 1);
  framed->GetBorder()->SetTopHeight(10);
  m_pManager->Draw();
  MoveTo(130, 130);
  Press(130, 130);  // inside, below the upper edge
  MoveTo(150, 150);
  Release(150, 150);
  EXPECT_EQ(framed->GetPosition().GetX(), 100);
  MoveTo(130, 105);
  Press(130, 105);  // on the upper edge
  MoveTo(140, 115);
  Release(140, 115);
  // The cursor went from (130, 105) to (140, 115), so the window moves by 10 both ways and keeps
  // its size.
  EXPECT_EQ(framed->GetPosition(), cl_WinCoordinates(110, 110, 60, 40));

  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  box->Show();
  m_pManager->Register(*box, 0, 0);
  // This child has no border switched on, and a press five pixels inside it starts the drag all
  // the same.
  cl_SmartPointer<cl_Window> child(new cl_Window(70, 70, 20, 20));
  child->Show();
  child->SetProperty(0, true);
  box->Register(*child, 0, 0, true);
  m_pManager->Draw();
  MoveTo(75, 75);
  Press(75, 75);
  MoveTo(125, 125);
  Release(125, 125);
  // The cursor moves by 50, which would put the child at 120. Its far edge may not pass the
  // parent's 100, so it stops at 100 - 20 = 80.
  EXPECT_EQ(child->GetPosition(), cl_WinCoordinates(80, 80, 20, 20));
}

TEST_F(GuiInputTest, TabStepsTheFocusAndTheHudStillGetsIt) {
  cl_SmartPointer<cl_Window> a = Focusable("A", 0, 0, 10, 10), b = Focusable("B", 20, 0, 10, 10),
                             c = Focusable("C", 40, 0, 10, 10);
  ASSERT_EQ(m_pManager->GetFocusWindow(), c.Get());
  // Drops whatever building and focusing the windows noted, so that the list below holds key
  // presses and releases only.
  Log().clear();
  Key(cl_DeviceConstants::DEVICEINPUT_KEYBOARD_TAB, true);
  EXPECT_EQ(m_pManager->GetFocusWindow(), b.Get());
  // Shift is kept down over the next Tab, which turns the step round: Tab went from C to B, and
  // this one goes from B back to C.
  Key(cl_DeviceConstants::DEVICEINPUT_KEYBOARD_LSHIFT, true);
  Key(cl_DeviceConstants::DEVICEINPUT_KEYBOARD_TAB, true);
  EXPECT_EQ(m_pManager->GetFocusWindow(), c.Get());
  Key(cl_DeviceConstants::DEVICEINPUT_KEYBOARD_LSHIFT, false);
  Key(cl_DeviceConstants::DEVICEINPUT_KEYBOARD_Q, true);
  // The HUD hears of every key, with the window that had the focus when it went down.
  EXPECT_EQ(Log(), (std::vector<std::string>{"hud C", "B key 42", "hud B", "hud B", "hud C",
                                             "C key 16", "hud C"}));
}

TEST_F(GuiInputTest, MouseButtonsAreIgnoredWhileTheCursorIsHidden) {
  cl_SmartPointer<cl_Window> w = Focusable("W", 10, 10, 50, 50);
  m_pManager->Draw();
  m_pManager->HideInputCursor();
  EXPECT_FALSE(Press(20, 20));
  // Neither the window nor the HUD hears of the press.
  EXPECT_TRUE(Log().empty());
  Key(cl_DeviceConstants::DEVICEINPUT_KEYBOARD_Q, true);  // keys still count
  EXPECT_FALSE(Log().empty());
}

TEST_F(GuiInputTest, TheModulesAnswerTheDispatcher) {
  cl_SmartPointer<cl_WinInputModule> input(new cl_WinInputModule());
  m_spGame->AttachModule("WinInputCtrl", *input);
  // SetUp left the cursor visible. It is hidden here so that the next check can only succeed if
  // enabling the module shows it.
  m_pManager->HideInputCursor();
  EXPECT_TRUE(m_spGame->EnableModule("WinInputCtrl", 50));
  EXPECT_TRUE(m_pManager->IsInputCursorVisible());
  // A missing event and, below, one of a type that is neither press, release nor movement both
  // answer EVENT_ERROR. A proper press that hits no window is no error, only not handled.
  EXPECT_EQ(input->InputEvent(nullptr), EVENT_ERROR);
  cl_SmartPointer<cl_InputEvent> odd = Event(m_spMouse, 0, shell::EN_DEVICE_ALLEVENTS, 0, 0);
  EXPECT_EQ(input->InputEvent(odd), EVENT_ERROR);
  EXPECT_EQ(input->InputEvent(Event(m_spMouse, cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON,
                                    shell::EN_DEVICE_BUTTONPRESSED, 300, 200)),
            EVENT_NOT_HANDLED);
  EXPECT_TRUE(input->Disable());
  EXPECT_FALSE(m_pManager->IsInputCursorVisible());
  m_spGame->DetachModule("WinInputCtrl");

  cl_SmartPointer<cl_WinRenderModule> render(new cl_WinRenderModule());
  m_spGame->AttachModule("WinRenderCtrl", *render);
  cl_SmartPointer<cl_Window> shown(new cl_Window(0, 0, 10, 10));
  m_pManager->Register(*shown, -1, 0);
  EXPECT_TRUE(m_spGame->EnableModule("WinRenderCtrl", 2));
  EXPECT_EQ(render->RenderFrame(0.0f, 0.0f), EVENT_NOT_HANDLED);
  // The window was never given Show(): its rendered state follows the module here, true after a
  // frame and false once the module is disabled.
  EXPECT_TRUE(shown->IsRendered());
  // The render module answers false even though it did disable the drawing.
  EXPECT_FALSE(render->Disable());
  EXPECT_FALSE(render->IsEnabled());
  EXPECT_FALSE(shown->IsRendered());
  m_pManager->Unregister(*shown, true);
  m_spGame->DetachModule("WinRenderCtrl");
}

// Notes the wheel it hears.
class cl_WheelListener : public i_ActionEventListener {
 public:
  // The comma first notes the call and then yields true, so the wheel counts as handled and
  // NotifyMove answers true.
  bool WM_MouseWheelUp(int, int, int, int) override { return Log().push_back("wheel up"), true; }
  bool WM_MouseWheelDown(int, int, int, int) override {
    return Log().push_back("wheel down"), true;
  }
};

TEST_F(GuiInputTest, TheWheelGoesToTheTopLevelWindowUnderTheCursorAndTheHudNamesTheWindowHit) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  box->SetName("Box");
  box->Show();
  box->SetCanGetFocus(true);
  box->SetActionEventListener(new cl_WheelListener(), true);
  m_pManager->Register(*box, 0, 0);
  cl_SmartPointer<cl_Window> child(new cl_Window(10, 10, 30, 30));
  child->SetName("Child");
  child->Show();
  box->Register(*child, 0, 0, true);
  child->SetCanGetFocus(true);
  m_pManager->Draw();
  MoveTo(20, 20);
  // Moving onto the windows may have left lines of its own; from here only the wheel is noted.
  Log().clear();
  // A wheel turn is a movement event on the Z axis. The axis value is relative and its sign gives
  // the direction: 120 is up.
  auto wheel = [&](int notches) {
    cl_SmartPointer<cl_InputEvent> event =
        Event(m_spMouse, cl_DeviceConstants::DEVICEINPUT_ZAXIS, shell::EN_DEVICE_MOVEMENT, 20, 20);
    event->m_spInputData->SetAxisData(notches);
    event->m_spInputData->SetUseAbsoluteData(false);
    return m_pManager->NotifyMove(event);
  };
  EXPECT_TRUE(wheel(120));
  EXPECT_TRUE(wheel(0));  // 0 counts as down
  // The child is under the cursor, but the listener called is that of the box, its top-level
  // parent. The HUD still gets the child's name together with the direction.
  EXPECT_EQ(Log(), (std::vector<std::string>{"wheel up", "hud Child MouseWheelUp", "wheel down",
                                             "hud Child MouseWheelDown"}));
  m_pManager->HideInputCursor();
  Log().clear();
  EXPECT_FALSE(wheel(120));
  EXPECT_TRUE(Log().empty());
}

TEST_F(GuiInputTest, ResizingStopsAtTheParentsClientAreaAndAtTheScreen) {
  cl_SmartPointer<cl_Window> top = Focusable("T", 10, 10, 50, 50);
  // Property 1 makes a drag resize the window, where property 0 makes it move.
  top->SetProperty(1, true);
  m_pManager->Draw();
  MoveTo(30, 30);
  Press(30, 30);
  MoveTo(55, 55);  // still over the window as last drawn: it stays the current one
  EXPECT_EQ(top->GetPosition(), cl_WinCoordinates(10, 10, 75, 75));
  m_pManager->Draw();
  MoveTo(630, 630);
  Release(630, 630);
  // The first movement of 25 made 50 into 75. This one asks for far more and is held to a size of
  // 320 by 240, while the corner stays at (10, 10).
  EXPECT_EQ(top->GetPosition(), cl_WinCoordinates(10, 10, 320, 240));
  // The enlarged window now covers the place where the box goes, so it has to leave before the
  // second half can press on the child.
  m_pManager->Unregister(*top, true);

  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(100, 100, 100, 100));
  box->Show();
  m_pManager->Register(*box, 0, 0);
  cl_SmartPointer<cl_Window> child(new cl_Window(70, 70, 20, 20));
  child->Show();
  child->SetProperty(1, true);
  box->Register(*child, 0, 0, true);
  child->SetCanGetFocus(true);
  m_pManager->Draw();
  MoveTo(175, 175);
  Press(175, 175);
  MoveTo(215, 205);
  Release(215, 205);
  // The cursor asks for 40 more in width and 30 more in height. The child starts at 70 in a client
  // area of 100, so both sides end at 100 - 70 = 30.
  EXPECT_EQ(child->GetPosition(), cl_WinCoordinates(70, 70, 30, 30));
}

}  // namespace
}  // namespace guitest
