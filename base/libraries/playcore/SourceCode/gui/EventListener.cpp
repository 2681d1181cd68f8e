// The listener interfaces, the container's own action listener, the button face's and the radio
// group's.
#include "playcore/EventListener.h"

#include "playcore/ScriptListener.h"
#include "playcore/WinContainer.h"
#include "playcore/WinRadioButton.h"
#include "playcore/WinSimpleButton.h"

namespace yarvo::playcore {

// Routes mouse input from a window to whatever lies under the cursor. The container listener finds
// the child window at the point and passes the call, through a member pointer, to that child's own
// event and script listeners, whose answer it returns. The button listener passes nothing on: it
// turns presses, releases and cursor moves into state requests for the button face it is attached
// to. The radio group listener hands a press to the child at the point but gives its own answer.
// All three work on m_pWindow and cast it first, so a window of another class is left alone.
YARVO_IMPLEMENT_INTERFACE(i_EventListener, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(i_WinEventListener, i_EventListener, 0)
YARVO_IMPLEMENT_CLASS(i_ActionEventListener, i_EventListener, 0)
YARVO_IMPLEMENT_CLASS(cl_WinContainerListener, i_ActionEventListener, 0)

cl_WinContainerListener::~cl_WinContainerListener() { SetUserListener(nullptr, false); }

// An owned old listener is deleted here unless the same pointer comes in again; then only the
// ownership flag changes. The destructor passes null, which frees a listener still owned.
void cl_WinContainerListener::SetUserListener(i_ActionEventListener* listener, bool owns) {
  if (m_pUser && m_bOwnsUser && m_pUser != listener) delete m_pUser;
  m_pUser = listener;
  m_bOwnsUser = owns;
}

// Null when the attached window is no container; the callers below then answer false.
cl_Window* cl_WinContainerListener::GetAffectedSubwindow(int x, int y) {
  auto* container = ::yarvo::DynamicCast<cl_WinContainer>(m_pWindow);
  if (!container) return nullptr;
  return ::yarvo::DynamicCast<cl_Window>(container->GetSubwindowByPoint(x, y, false, false));
}

i_2DObject* cl_WinContainerListener::GetAffectedSubobject(int x, int y) {
  auto* container = ::yarvo::DynamicCast<cl_WinContainer>(m_pWindow);
  return container ? container->GetSubobjectByPoint(x, y, false, false) : nullptr;
}

namespace {

using t_Button = bool (i_ActionEventListener::*)(int, int, int, int);

// Buttons: the script listener's answer wins when the child has both listeners.
bool PassButton(cl_Window* child, t_Button call, int x, int y, int device, int input) {
  if (!child) return false;
  bool result = false;
  // Both listeners are called, and the second overwrites the first's answer: true from the event
  // listener and false from the script listener gives false.
  if (i_ActionEventListener* listener = child->GetActionEventListener())
    result = (listener->*call)(x, y, device, input);
  if (i_ActionEventListener* script = child->GetActionScriptListener())
    result = (script->*call)(x, y, device, input);
  return result;
}

// The wheel: the first listener present answers.
bool PassWheel(cl_Window* child, t_Button call, int x, int y, int device, int input) {
  if (!child) return false;
  // With an event listener present the script listener is not called at all, even when the answer
  // is false.
  if (i_ActionEventListener* listener = child->GetActionEventListener())
    return (listener->*call)(x, y, device, input);
  if (i_ActionEventListener* script = child->GetActionScriptListener())
    return (script->*call)(x, y, device, input);
  return false;
}

}  // namespace

bool cl_WinContainerListener::WM_ButtonPressed(int x, int y, int device, int input) {
  return PassButton(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_ButtonPressed, x, y,
                    device, input);
}

bool cl_WinContainerListener::WM_Doubleklick(int x, int y, int device, int input) {
  return PassButton(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_Doubleklick, x, y,
                    device, input);
}

bool cl_WinContainerListener::WM_ButtonReleased(int x, int y, int device, int input) {
  return PassButton(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_ButtonReleased, x, y,
                    device, input);
}

bool cl_WinContainerListener::WM_MouseWheelUp(int x, int y, int device, int input) {
  return PassWheel(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_MouseWheelUp, x, y,
                   device, input);
}

bool cl_WinContainerListener::WM_MouseWheelDown(int x, int y, int device, int input) {
  return PassWheel(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_MouseWheelDown, x, y,
                   device, input);
}

// ---- button faces ----

YARVO_IMPLEMENT_CLASS(cl_ButtonListener, i_ActionEventListener, 0)

namespace {

// A window that is not a simple button ignores the request.
void UpdateFace(cl_Window* window, EN_2DC_BUTTONSTATE request, int x, int y) {
  if (auto* face = ::yarvo::DynamicCast<cl_WinSimpleButton>(window)) face->Update(request, x, y);
}

}  // namespace

// The answer is false even when the face took the request.
bool cl_ButtonListener::WM_ButtonPressed(int x, int y, int, int) {
  UpdateFace(m_pWindow, EN_BUTTON_PRESSED, x, y);
  return false;
}

// A double click sends the same request as a single press, so the face treats both alike.
bool cl_ButtonListener::WM_Doubleklick(int x, int y, int, int) {
  UpdateFace(m_pWindow, EN_BUTTON_PRESSED, x, y);
  return false;
}

bool cl_ButtonListener::WM_ButtonReleased(int x, int y, int, int) {
  UpdateFace(m_pWindow, EN_BUTTON_RELEASED, x, y);
  return false;
}

void cl_ButtonListener::WM_CursorMoveIn(int x, int y) {
  UpdateFace(m_pWindow, EN_BUTTON_MOVEIN, x, y);
}

void cl_ButtonListener::WM_CursorMoveOut(int x, int y) {
  UpdateFace(m_pWindow, EN_BUTTON_MOVEOUT, x, y);
}

// ---- radio groups ----

YARVO_IMPLEMENT_CLASS(cl_RadioButtonListener, i_ActionEventListener, 0)

bool cl_RadioButtonListener::WM_ButtonPressed(int x, int y, int device, int input) {
  auto* group = ::yarvo::DynamicCast<cl_WinRadioButton>(m_pWindow);
  if (!group) return false;
  auto* child = ::yarvo::DynamicCast<cl_Window>(group->GetSubwindowByPoint(x, y, false, false));
  // The child's answer is dropped: a press on a radio group returns true even where no child lies
  // at the point.
  PassButton(child, &i_ActionEventListener::WM_ButtonPressed, x, y, device, input);
  return true;
}

}  // namespace yarvo::playcore
