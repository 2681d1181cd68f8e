// GUI input: presses, releases, cursor movement and the wheel become focus changes, drags,
// resizes, listener calls and events for the HUD.
#include "playcore/WinInput.h"
#include "Saturate.h"

#include "kernel/Core.h"
#include "kernel/Timer.h"
#include "playcore/EventListener.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/ScriptListener.h"
#include "playcore/Sprite.h"
#include "playcore/WinBorder.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::playcore {

// Turns device events into calls on a global listener, on the listeners of windows and on the
// game's "Hud" module. ButtonPressed, ButtonReleased and Movement are the entry points; they share
// the last cursor position, the current window and the drag and resize flags. A left press may
// start a drag or resize, Movement carries it out, and the left release ends it. Outside a drag,
// m_pCurrent is also the window the cursor was last seen over, from which move-in and move-out
// calls are derived. Changes of the event mode wait until the next event begins.
YARVO_IMPLEMENT_CLASS(cl_GUIInputEvent, cl_InputEvent, 0)
YARVO_IMPLEMENT_CLASS(cl_WinInput, cl_Root, 0)

using shellkit::cl_DeviceConstants;

namespace {

cl_WindowManager* WinInputManager() { return cl_WindowManager::GetInstance(); }

shellkit::cl_InputLibrary* InputLibrary() {
  // Only a device manager the game made: the GUI never starts the input layer itself.
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  // Null is a normal answer here, and callers then go on with the cursor position they already
  // have.
  return devices ? devices->GetInputLibrary() : nullptr;
}

float Now() { return kernel::cl_Timer::GetInstance()->GetTickCount(); }

int DeviceClass(cl_InputEvent const& event) {
  return event.m_spDevice ? event.m_spDevice->GetDeviceClass() : 0;
}
int InputClass(cl_InputEvent const& event) {
  return event.m_spInputData ? event.m_spInputData->GetInputClass() : 0;
}

cl_Window* TopLevel(cl_Window* window) {
  while (window && window->GetParentWindow()) window = window->GetParentWindow();
  return window;
}

bool WinInputCanTakeFocus(cl_Window const& window) {
  return window.IsEnabled() && window.IsVisible() && window.CanGetFocus();
}

}  // namespace

void cl_GUIInputEvent::SetWindow(cl_Window* window) {
  m_spWindow = window;
  m_sWindowName = window ? window->GetName(false) : "";
}

cl_WinInput::cl_WinInput() {
  // Starting from the real cursor position keeps the first Movement from computing a large false
  // step.
  if (shellkit::cl_InputLibrary* library = InputLibrary())
    library->GetMousePosition(m_CursorX, m_CursorY);
}

cl_WinInput::~cl_WinInput() {
  // Flush does not reset this pointer, so it is cleared separately.
  m_pLastPressWindow = nullptr;
  Flush();
}

void cl_WinInput::SetGlobalActionEventListener(i_ActionEventListener* listener, bool owns) {
  // An owned listener is deleted when another or null replaces it. Passing the same listener again
  // only changes who owns it.
  if (m_pGlobal && m_bOwnsGlobal && m_pGlobal != listener) delete m_pGlobal;
  m_pGlobal = listener;
  m_bOwnsGlobal = owns;
}

void cl_WinInput::SetEventHandlingMode(bool windowEvents, bool globalEvents) {
  // The new mode is only noted, so a listener that calls this cannot change the mode halfway
  // through the event being handled. Asking for the active mode again cancels a waiting change,
  // because the flag compares with the mode in force.
  m_PendingWindowEvents = windowEvents;
  m_WindowEventsChanged = windowEvents != m_WindowEvents;
  m_PendingGlobalEvents = globalEvents;
  m_GlobalEventsChanged = globalEvents != m_GlobalEvents;
}

void cl_WinInput::ChangeTriggerSettings() {
  if (m_WindowEventsChanged) m_WindowEvents = m_PendingWindowEvents;
  if (m_GlobalEventsChanged) m_GlobalEvents = m_PendingGlobalEvents;
  m_WindowEventsChanged = m_GlobalEventsChanged = false;
}

void cl_WinInput::SetDeviceRepeateTime(float delay, float interval) {
  // The values are stored a thousand times larger, as whole numbers: 0.25 becomes 250.
  m_RepeatDelay = TruncateToInt(delay * 1000.0f);
  m_RepeatInterval = TruncateToInt(interval * 1000.0f);
}

void cl_WinInput::ReStateCurrentWindow(cl_Window* window) {
  // Drops what this object remembers of the window, so that no later event uses a stale pointer. A
  // drag or resize in progress ends with it.
  if (m_pCurrent == window) {
    m_pCurrent = nullptr;
    m_Dragging = m_Resizing = false;
  }
  if (m_pLastPressWindow == window) ReStateDoubleklickListener(window);
}

void cl_WinInput::ReStateDoubleklickListener(cl_Window* window) {
  // Another window's pending first click is left alone.
  if (m_pLastPressWindow != window) return;
  m_LastPressTime = 0.0f;
  m_pLastPressWindow = nullptr;
}

void cl_WinInput::FlushRepeatKeys() { m_RepeatDevice = m_RepeatInput = 0; }

void cl_WinInput::Flush() {
  m_Shift = m_Dragging = m_Resizing = m_LeftHeld = false;
  m_pCurrent = nullptr;
  m_Grab = cl_WinCoordinates(0, 0, 0, 0);
  // Deletes the global listener if it is owned, so after a Flush a new one must be set.
  SetGlobalActionEventListener(nullptr, false);
  FlushRepeatKeys();
}

bool cl_WinInput::ProcessGUIInputEvent(cl_GUIInputEvent* event) {
  auto* game =
      ::yarvo::DynamicCast<i_Game>(kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game"));
  cl_GameModule* hud = game ? game->GetModuleByName("Hud") : nullptr;
  // True only if the HUD consumed the event; with no game, no HUD module or no event the answer is
  // false.
  return hud && event && hud->ProcessEvent(*event) == EVENT_CONSUMED;
}

void cl_WinInput::Position(cl_InputEvent& event, int& x, int& y) {
  shellkit::cl_InputLibrary* library = InputLibrary();
  int lockX = 0, lockY = 0;
  // The sources are tried in order. While the mouse is locked, the GUI's own cursor sprite
  // decides, even over a position the event carries; then come the event, the input library and
  // the last known position.
  if (library && library->GetMouseLock(lockX, lockY)) {
    cl_Sprite* cursor = WinInputManager()->GetInputCursor();
    x = cursor ? cursor->GetPosition().GetX() : m_CursorX;
    y = cursor ? cursor->GetPosition().GetY() : m_CursorY;
  } else if (event.m_CursorKnown) {
    x = event.m_CursorX, y = event.m_CursorY;
  } else if (library) {
    library->GetMousePosition(x, y);
  } else {
    x = m_CursorX, y = m_CursorY;
  }
}

cl_SmartPointer<cl_GUIInputEvent> cl_WinInput::MakeGuiEvent(cl_InputEvent& event, int& x, int& y) {
  cl_SmartPointer<cl_GUIInputEvent> gui(new cl_GUIInputEvent(this, &event));
  Position(event, x, y);
  // The resolved point is written into the event, so the HUD sees the same position as the
  // listeners.
  gui->m_CursorKnown = true, gui->m_CursorX = x, gui->m_CursorY = y;
  return gui;
}

bool cl_WinInput::NotifyHud(cl_InputEvent& event, cl_Window* window, char const* name) {
  cl_SmartPointer<cl_GUIInputEvent> gui(new cl_GUIInputEvent(this, &event));
  gui->SetWindow(window);
  gui->m_sEventName = name;
  return ProcessGUIInputEvent(gui);
}

// One decision per physical press: both listeners get the same kind of call.
bool cl_WinInput::NotifyButtonPressed(cl_Window& target, cl_Window* hit, int x, int y, int device,
                                      int input, cl_GUIInputEvent& event) {
  // With no listener the press is not remembered either, so it cannot become the first half of a
  // double click.
  if (!target.GetActionEventListener() && !target.GetActionScriptListener()) return false;
  float const now = Now();
  // The window hit is compared, not the target that gets the call: quick presses on two children
  // of one dialog stay two single presses. The interval is inclusive: with 300, a press at 1000
  // pairs with one at 1300 but not at 1301.
  bool const twice = m_pLastPressWindow && m_pLastPressWindow == hit &&
                     m_LastPressDevice == device && m_LastPressInput == input &&
                     m_LastPressTime + m_DoubleClickInterval >= now;
  if (twice) {
    bool const handled =
        target.SendActionEvent(&i_ActionEventListener::WM_Doubleklick, x, y, device, input);
    // Forgetting the press makes a third quick one count as a new first press.
    m_LastPressTime = 0.0f;
    m_pLastPressWindow = nullptr;
    event.m_bDoubleClick = true;
    // Tells ButtonReleased to swallow the release that belongs to this press.
    m_DoubleClicked = true;
    return handled;
  }
  bool const handled =
      target.SendActionEvent(&i_ActionEventListener::WM_ButtonPressed, x, y, device, input);
  m_pLastPressWindow = hit;
  m_LastPressDevice = device, m_LastPressInput = input, m_LastPressTime = now;
  return handled;
}

bool cl_WinInput::ButtonPressed(cl_InputEvent* event) {
  if (!event) return false;
  // Applied before anything is sent, so one mode holds for the whole press.
  ChangeTriggerSettings();
  int const device = DeviceClass(*event), input = InputClass(*event);
  bool const cursorShown = WinInputManager()->IsInputCursorVisible();
  int x = 0, y = 0;
  cl_SmartPointer<cl_GUIInputEvent> gui = MakeGuiEvent(*event, x, y);
  // Held keys are remembered; nothing repeats them.
  if (device == cl_DeviceConstants::DEVICEKEYBOARD &&
      (device != m_RepeatDevice || input != m_RepeatInput))
    m_RepeatDevice = device, m_RepeatInput = input;

  if (device == cl_DeviceConstants::DEVICEMOUSE && cursorShown) {
    bool handled = false;
    // The global listener comes before the search for the window, so the search sees whatever it
    // changed. Its answer does not stop the windows from being served.
    if (m_GlobalEvents && m_pGlobal) handled = m_pGlobal->WM_ButtonPressed(x, y, device, input);
    cl_Window* hit = WinInputManager()->GetWindowByPoint(x, y, true, true);
    bool const left = input == cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON;
    if (left) m_LeftHeld = true;
    // A disabled window takes the press without focus, drag or window calls.
    if (!hit || !hit->IsEnabled()) return handled;
    gui->SetWindow(hit);
    cl_Window* top = TopLevel(hit);
    i_Border* part = nullptr;
    // Property 2 makes the border decide where a drag may start. Property 0 allows dragging and
    // property 1 resizing.
    bool const borderTested = hit->HasBorder() && hit->GetPropertyState(2);
    if (borderTested) part = hit->GetBorder()->GetBorderPartByPoint(x, y);
    if (WinInputCanTakeFocus(*hit)) WinInputManager()->SetFocusWindow(*hit);
    if (left) {
      cl_Window* moved = hit;
      // Without the border test any point of the window starts a drag; with it, only the upper
      // border part does.
      if (moved->GetPropertyState(0) &&
          (!borderTested || (part && part->GetPosition() == EN_BORDER_UPPER))) {
        m_Dragging = true;
        m_pCurrent = moved;
        cl_WinCoordinates const& at = moved->GetRelativePosition();
        // The distance from the window's corner to the cursor. Movement adds it to the window's
        // new place to find where the cursor belongs.
        m_Grab = cl_WinCoordinates(SaturatedSub(x, at.GetX()), SaturatedSub(y, at.GetY()), 0, 0);
        moved->ChangeThisZOrder(EN_ZORDER_FRONT, 0);
      }
      // One press can set both flags; Movement looks at dragging first, so the window then moves
      // and keeps its size.
      if (moved->GetPropertyState(1)) {
        m_Resizing = true;
        m_pCurrent = moved;
        if (part && part->GetPosition() == EN_BORDER_RIGHTLOWER) {
          cl_WinCoordinates const corner = part->GetShape();
          m_Grab = cl_WinCoordinates(SaturatedSub(x, corner.GetX()), SaturatedSub(y, corner.GetY()),
                                     0, 0);
        } else {
          m_Grab = cl_WinCoordinates(x, y, 0, 0);
        }
      }
    }
    // The button call goes to the top-level window, but the window hit decides whether it is sent
    // and is the one named to the HUD.
    if (m_WindowEvents && top && top->IsEnabled() && hit->CanGetFocus()) {
      // The call stands left of the || so that it runs even when something before it has handled
      // the press; the lines like it depend on the same order.
      handled = NotifyButtonPressed(*top, hit, x, y, device, input, *gui) || handled;
      handled = ProcessGUIInputEvent(gui) || handled;
    }
    return handled;
  }
  if (device == cl_DeviceConstants::DEVICEKEYBOARD) {
    bool handled = false;
    if (m_GlobalEvents && m_pGlobal) handled = m_pGlobal->WM_KeyDown(input);
    cl_Window* focus = WinInputManager()->GetFocusWindow();
    // Set before a Tab step, so the HUD event names the window that had the focus when the key
    // went down.
    gui->SetWindow(focus);
    if (input == cl_DeviceConstants::DEVICEINPUT_KEYBOARD_LSHIFT ||
        input == cl_DeviceConstants::DEVICEINPUT_KEYBOARD_RSHIFT)
      m_Shift = true;
    if (input == cl_DeviceConstants::DEVICEINPUT_KEYBOARD_TAB) {
      // Tab moves the focus, backwards with Shift, and is not passed to the focus window's
      // listeners.
      WinInputManager()->MakeTabStep(!m_Shift);
    } else if (m_WindowEvents && focus && focus->IsEnabled()) {
      handled = focus->SendKeyEvent(&i_ActionEventListener::WM_KeyDown, input) || handled;
    }
    // The HUD is told of each key press, even while window events are switched off.
    return ProcessGUIInputEvent(gui) || handled;
  }
  if (device == cl_DeviceConstants::DEVICEGAMEPAD)
    return m_pGlobal && m_pGlobal->WM_ButtonPressed(x, y, device, input);
  return false;
}

bool cl_WinInput::ButtonReleased(cl_InputEvent* event) {
  if (!event) return false;
  int const device = DeviceClass(*event), input = InputClass(*event);
  // The release that ends a double click is swallowed whole.
  if (!m_Dragging && m_DoubleClicked && device == m_LastPressDevice && input == m_LastPressInput) {
    m_DoubleClicked = false;
    return false;
  }
  ChangeTriggerSettings();
  // Only the key noted last clears the record: with A held and then B, releasing A leaves B noted.
  if (device == m_RepeatDevice && input == m_RepeatInput) FlushRepeatKeys();
  bool const cursorShown = WinInputManager()->IsInputCursorVisible();
  int x = 0, y = 0;
  cl_SmartPointer<cl_GUIInputEvent> gui = MakeGuiEvent(*event, x, y);

  if (device == cl_DeviceConstants::DEVICEMOUSE && cursorShown) {
    bool handled = false;
    if (m_GlobalEvents && m_pGlobal) handled = m_pGlobal->WM_ButtonReleased(x, y, device, input);
    cl_Window* target = WinInputManager()->GetWindowByPoint(x, y, true, true);
    if (input == cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON) {
      m_LeftHeld = false;
      if (m_Dragging) {
        // The dragged window gets the release even if the cursor is no longer over it.
        target = m_pCurrent;
        m_Dragging = false;
        // With no current window, the next Movement treats the window under the cursor as newly
        // entered.
        m_pCurrent = nullptr;
      }
      if (m_Resizing) {
        // The release that ends a resize goes to neither a window nor the HUD. If a drag ends with
        // it, this still has the last word.
        target = nullptr;
        m_Resizing = false;
        m_pCurrent = nullptr;
      }
    }
    if (m_WindowEvents && target && target->IsEnabled() && target->CanGetFocus()) {
      gui->SetWindow(target);
      // Unlike a press, the release goes to the target itself and not to its top-level window.
      handled =
          target->SendActionEvent(&i_ActionEventListener::WM_ButtonReleased, x, y, device, input) ||
          handled;
      handled = ProcessGUIInputEvent(gui) || handled;
    }
    return handled;
  }
  if (device == cl_DeviceConstants::DEVICEKEYBOARD) {
    bool handled = false;
    if (m_GlobalEvents && m_pGlobal) handled = m_pGlobal->WM_KeyUp(input);
    cl_Window* focus = WinInputManager()->GetFocusWindow();
    gui->SetWindow(focus);
    if (input == cl_DeviceConstants::DEVICEINPUT_KEYBOARD_LSHIFT ||
        input == cl_DeviceConstants::DEVICEINPUT_KEYBOARD_RSHIFT)
      m_Shift = false;
    if (m_WindowEvents) {
      if (focus && focus->IsEnabled())
        handled = focus->SendKeyEvent(&i_ActionEventListener::WM_KeyUp, input) || handled;
      handled = ProcessGUIInputEvent(gui) || handled;
      cl_Window* under = WinInputManager()->GetWindowByPoint(x, y, false, true);
      // The window under the cursor hears the key release as well; the comparison keeps the focus
      // window from getting it twice.
      if (under && under != focus)
        handled = under->SendKeyEvent(&i_ActionEventListener::WM_KeyUp, input) || handled;
    }
    return handled;
  }
  if (device == cl_DeviceConstants::DEVICEGAMEPAD) {
    bool handled = false;
    // Listeners get -1, -1 in place of a cursor position for a gamepad button, although the window
    // below is still found by the cursor.
    if (m_GlobalEvents && m_pGlobal) handled = m_pGlobal->WM_ButtonReleased(-1, -1, device, input);
    if (m_WindowEvents)
      if (cl_Window* target = WinInputManager()->GetWindowByPoint(x, y, true, true))
        handled = target->SendActionEvent(&i_ActionEventListener::WM_ButtonReleased, -1, -1, device,
                                          input) ||
                  handled;
    return handled;
  }
  return false;
}

bool cl_WinInput::Movement(cl_InputEvent* event) {
  if (!event) return false;
  ChangeTriggerSettings();
  // The position is stored in the event itself, so later readers of the event find the one used
  // here.
  if (!event->m_CursorKnown) {
    int x = m_CursorX, y = m_CursorY;
    if (shellkit::cl_InputLibrary* library = InputLibrary()) library->GetMousePosition(x, y);
    event->m_CursorKnown = true, event->m_CursorX = x, event->m_CursorY = y;
  }
  // The step must be taken before the next line overwrites the old position: from 100 to 110 gives
  // 10.
  int const dx = event->m_CursorX - m_CursorX, dy = event->m_CursorY - m_CursorY;
  m_CursorX = event->m_CursorX, m_CursorY = event->m_CursorY;
  int const device = DeviceClass(*event), input = InputClass(*event);
  int const axis = event->m_spInputData ? event->m_spInputData->GetAxisData() : 0;
  bool const absolute = event->m_spInputData && event->m_spInputData->UseAbsoluteData();
  cl_WindowManager* manager = WinInputManager();

  if (device == cl_DeviceConstants::DEVICEGAMEPAD) {
    if (m_GlobalEvents && m_pGlobal)
      m_pGlobal->WM_ButtonPressed(m_CursorX, m_CursorY, device, input);
    return false;
  }
  // The stored position is already updated, so a cursor that is shown again does not start with a
  // jump.
  if (device != cl_DeviceConstants::DEVICEMOUSE || !manager->IsInputCursorVisible()) return false;

  // Absolute input is processed even when the position has not changed.
  if (dx != 0 || dy != 0 || absolute) {
    if (m_Dragging) {
      if (!m_pCurrent) {
        m_Dragging = false;
        return false;
      }
      cl_WinCoordinates const& at = m_pCurrent->GetPosition();
      // Windows and areas from layouts may lie anywhere in int: the sums end at its limits.
      int nx = SaturatedAdd(at.GetX(), dx), ny = SaturatedAdd(at.GetY(), dy);
      int originX = 0, originY = 0;
      // A child stays inside its parent's client area (unless it is larger than that area).
      if (cl_WinContainer* parent = m_pCurrent->GetParentWindow()) {
        cl_WinCoordinates const& client = parent->GetClientAreaPosition();
        // The near edge is checked first and the far edge last. In a client area 200 wide, a child
        // of width 50 wanted at 170 is put at 150; one of width 300 ends at -100, flush with the
        // far side.
        nx = std::max(nx, 0), ny = std::max(ny, 0);
        if (SaturatedAdd(nx, at.GetWidth()) > client.GetWidth())
          nx = SaturatedSub(client.GetWidth(), at.GetWidth());
        if (SaturatedAdd(ny, at.GetHeight()) > client.GetHeight())
          ny = SaturatedSub(client.GetHeight(), at.GetHeight());
        originX = client.GetX(), originY = client.GetY();
      }
      // Puts the stored cursor back on the grabbed point, so the next step counts from where the
      // window really stopped. With a grab of 20, a client origin of 50 and the window held at 0,
      // the cursor is 70.
      m_CursorX = ClampToInt(int64_t{m_Grab.GetX()} + originX + nx);
      m_CursorY = ClampToInt(int64_t{m_Grab.GetY()} + originY + ny);
      m_pCurrent->SetPosition(nx, ny, -1, -1);
      // While a window is dragged, no move-in or move-out calls are made.
      return false;
    }
    if (m_Resizing && m_pCurrent && m_pCurrent->GetPropertyState(1)) {
      cl_WinCoordinates const& at = m_pCurrent->GetPosition();
      int minWidth = 0, minHeight = 0;
      if (cl_WinBorder* border = m_pCurrent->GetBorder()) {
        minWidth = SaturatedAdd(border->GetLeftWidth(), border->GetRightWidth());
        minHeight = SaturatedAdd(border->GetTopHeight(), border->GetBottomHeight());
      }
      // A window cannot shrink below its two borders or below 1: width 20 with a step of -15 and
      // borders of 4 each gives 8, not 5.
      int width = std::max({SaturatedAdd(at.GetWidth(), dx), minWidth, 1});
      int height = std::max({SaturatedAdd(at.GetHeight(), dy), minHeight, 1});
      // A child ends at its parent's client area; a top-level window is no larger than the screen.
      if (cl_WinContainer* parent = m_pCurrent->GetParentWindow()) {
        cl_WinCoordinates const& client = parent->GetClientAreaPosition();
        // The parent's limit comes after the border minimum and so wins over it; the outer max
        // still keeps 1. A child at 150 in an area of 200 can be at most 50 wide.
        width = std::max(std::min(width, SaturatedSub(client.GetWidth(), at.GetX())), 1);
        height = std::max(std::min(height, SaturatedSub(client.GetHeight(), at.GetY())), 1);
      } else {
        width = std::min(width, std::max(manager->GetScreenWidth(), 1));
        height = std::min(height, std::max(manager->GetScreenHeight(), 1));
      }
      m_pCurrent->SetPosition(at.GetX(), at.GetY(), width, height);
    }
    cl_Window* hit = manager->GetWindowByPoint(m_CursorX, m_CursorY, true, true);
    if (m_WindowEvents) {
      if (hit && hit->IsEnabled()) {
        // A disabled ancestor suppresses the move-in call, though the window hit itself is
        // enabled.
        bool parentsEnabled = true;
        for (cl_Window* p = hit->GetParentWindow(); p; p = p->GetParentWindow())
          parentsEnabled = parentsEnabled && p->IsEnabled();
        if (hit != m_pCurrent) {
          // The old window is told before the new one, so a listener shared by both sees the
          // leaving first.
          if (m_pCurrent && m_pCurrent->IsEnabled() && m_pCurrent->CanGetFocus()) {
            m_pCurrent->SendCursorEvent(&i_ActionEventListener::WM_CursorMoveOut, m_CursorX,
                                        m_CursorY);
            NotifyHud(*event, m_pCurrent, "MoveOut");
          }
          if (hit->CanGetFocus() && parentsEnabled) {
            hit->SendCursorEvent(&i_ActionEventListener::WM_CursorMoveIn, m_CursorX, m_CursorY);
            NotifyHud(*event, hit, "MoveIn");
          }
          // Taken over even when no move-in was sent, so the change is not worked out again on
          // each movement.
          m_pCurrent = hit;
        }
      } else if (m_pCurrent && m_pCurrent->IsEnabled()) {
        // The cursor is over no enabled window now, so the last one is left and forgotten.
        m_pCurrent->SendCursorEvent(&i_ActionEventListener::WM_CursorMoveOut, m_CursorX, m_CursorY);
        NotifyHud(*event, m_pCurrent, "MoveOut");
        m_pCurrent = nullptr;
      }
    }
    if (hit) hit->SetMouseCursorOver(true);
    if (m_pCurrent && m_pCurrent != hit) m_pCurrent->SetMouseCursorOver(false);
    manager->SetCursorPosition(m_CursorX, m_CursorY);
  }
  // Plain movement is never reported as handled; only the wheel axis goes on from here.
  if (input != cl_DeviceConstants::DEVICEINPUT_ZAXIS) return false;
  bool const up = axis > 0;
  // A pointer to member picks the direction once, so the global, window and script listeners below
  // share one path. An axis value of zero or less counts as down.
  auto const wheel =
      up ? &i_ActionEventListener::WM_MouseWheelUp : &i_ActionEventListener::WM_MouseWheelDown;
  bool handled = false;
  if (m_GlobalEvents && m_pGlobal)
    handled = (m_pGlobal->*wheel)(m_CursorX, m_CursorY, device, input);
  if (m_WindowEvents) {
    // Searched again, since the calls above may have changed the windows.
    cl_Window* hit = manager->GetWindowByPoint(m_CursorX, m_CursorY, true, true);
    cl_Window* under = manager->GetWindowByPoint(m_CursorX, m_CursorY, false, true);
    cl_Window* target = under ? under : hit;
    // Both windows must be enabled: the second search names the receiver, while the first one
    // names the window reported to the HUD.
    if (hit && hit->IsEnabled() && target && target->IsEnabled()) {
      if (i_ActionEventListener* listener = target->GetActionEventListener()) {
        handled = (listener->*wheel)(m_CursorX, m_CursorY, device, input) || handled;
        handled = NotifyHud(*event, hit, up ? "MouseWheelUp" : "MouseWheelDown") || handled;
      }
      if (i_ActionEventListener* script = target->GetActionScriptListener())
        handled = (script->*wheel)(m_CursorX, m_CursorY, device, input) || handled;
    }
  }
  return handled;
}

}  // namespace yarvo::playcore
