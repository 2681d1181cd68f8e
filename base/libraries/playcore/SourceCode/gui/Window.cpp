// Windows: enabled state, focus flag and tab ring links, as elements and containers rely on them.
#include "playcore/Window.h"

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

YARVO_IMPLEMENT_CLASS(cl_Window, i_2DObject, 3)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Window)

cl_PropertyID const* cl_Window::ms_pTITLE = nullptr;
cl_PropertyID const* cl_Window::ms_pENABLED = nullptr;
cl_PropertyID const* cl_Window::ms_pTAB_POSITION = nullptr;

void cl_Window::CreateCallbacks(t_CallbackMap& map) {
  i_2DObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pENABLED, &cl_Window::ChangeEnabled);
  RegisterChangePropertyCallback(map, ms_pTITLE, &cl_Window::ChangeTitle);
}

cl_Window::cl_Window() { InitWindowMembers(); }

cl_Window::cl_Window(int x, int y, int width, int height) : i_2DObject(x, y, width, height) {
  InitWindowMembers();
  ForceCalculation();
}

cl_Window::cl_Window(cl_Window const& other)
    : i_2DObject(other), m_Enabled(other.m_Enabled), m_CanGetFocus(other.m_CanGetFocus) {
  InitWindowMembers();
  m_pTitle->SetString(other.m_pTitle->GetString());
}

cl_Window::~cl_Window() { ReleaseModel(); }

void cl_Window::InitWindowMembers() {
  if (!ms_pTITLE) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pTITLE = ids->GetPropertyID("TITLE");
    ms_pENABLED = ids->GetPropertyID("ENABLED");
    ms_pTAB_POSITION = ids->GetPropertyID("TAB_POSITION");
  }
  m_pNextTab = m_pPrevTab = this;
  m_TabPosition = -1;
  InitCallbacks();
  SetValueString(ms_pTITLE, "");
  SetValueInt(ms_pENABLED, m_Enabled ? 1 : 0);
  SetValueInt(ms_pTAB_POSITION, -1);
}

void cl_Window::Enable() {
  if (m_Enabled) return;
  m_Enabled = true;
  SetValueInt(ms_pENABLED, 1);
}

void cl_Window::Disable() {
  if (!m_Enabled) return;
  m_Enabled = false;
  SetValueInt(ms_pENABLED, 0);
}

bool cl_Window::ChangeEnabled(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value)) return true;
  if (value != 0) Enable();
  else Disable();
  return true;
}

void cl_Window::SetWindowTitle(char16_t const* text) {
  kernel::cl_UnicodeString title(text ? text : u"");
  if (title == "untitled") title = kernel::cl_UnicodeString();
  m_pTitle->SetString(title);
}

// The title model takes the value unchanged: no text system comes between.
bool cl_Window::ChangeTitle(cl_Property const& property) {
  char const* value = property.GetValueString();
  kernel::cl_UnicodeString const title(value ? value : "");
  if (!(title == m_pTitle->GetString())) SetWindowTitle(title.GetBuffer());
  return true;
}

cl_Window* cl_Window::GetWindowByID(int id) { return static_cast<int>(GetOID()) == id ? this : nullptr; }

i_2DObject* cl_Window::GetObjectByID(int id) { return GetWindowByID(id); }

i_2DObject* cl_Window::GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all) {
  return i_2DObject::GetByPoint(x, y, deep, windowsOnly, all);
}

// Out of its container or, without one, out of the window manager.
void cl_Window::Unregister() {
  if (!IsRegistered()) return;
  if (cl_WinContainer* parent = GetParentWindow()) {
    parent->Unregister(*this);
  } else if (cl_WindowManager* manager = cl_WindowManager::PeekInstance()) {
    manager->Unregister(*this, true);
  }
}

}  // namespace yarvo::playcore
