// The listener interfaces and the container's own action listener.
#include "playcore/EventListener.h"

#include "playcore/ScriptListener.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_EventListener, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(i_WinEventListener, i_EventListener, 0)
YARVO_IMPLEMENT_CLASS(i_ActionEventListener, i_EventListener, 0)
YARVO_IMPLEMENT_CLASS(cl_WinContainerListener, i_ActionEventListener, 0)

cl_WinContainerListener::~cl_WinContainerListener() { SetUserListener(nullptr, false); }

void cl_WinContainerListener::SetUserListener(i_ActionEventListener* listener, bool owns) {
  if (m_pUser && m_bOwnsUser && m_pUser != listener) delete m_pUser;
  m_pUser = listener;
  m_bOwnsUser = owns;
}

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
  if (i_ActionEventListener* listener = child->GetActionEventListener()) result = (listener->*call)(x, y, device, input);
  if (i_ActionEventListener* script = child->GetActionScriptListener()) result = (script->*call)(x, y, device, input);
  return result;
}

// The wheel: the first listener present answers.
bool PassWheel(cl_Window* child, t_Button call, int x, int y, int device, int input) {
  if (!child) return false;
  if (i_ActionEventListener* listener = child->GetActionEventListener()) return (listener->*call)(x, y, device, input);
  if (i_ActionEventListener* script = child->GetActionScriptListener()) return (script->*call)(x, y, device, input);
  return false;
}

}  // namespace

bool cl_WinContainerListener::WM_ButtonPressed(int x, int y, int device, int input) {
  return PassButton(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_ButtonPressed, x, y, device, input);
}

bool cl_WinContainerListener::WM_Doubleklick(int x, int y, int device, int input) {
  return PassButton(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_Doubleklick, x, y, device, input);
}

bool cl_WinContainerListener::WM_ButtonReleased(int x, int y, int device, int input) {
  return PassButton(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_ButtonReleased, x, y, device, input);
}

bool cl_WinContainerListener::WM_MouseWheelUp(int x, int y, int device, int input) {
  return PassWheel(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_MouseWheelUp, x, y, device, input);
}

bool cl_WinContainerListener::WM_MouseWheelDown(int x, int y, int device, int input) {
  return PassWheel(GetAffectedSubwindow(x, y), &i_ActionEventListener::WM_MouseWheelDown, x, y, device, input);
}

}  // namespace yarvo::playcore
