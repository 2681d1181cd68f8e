// Windows: enabled state, focus flag and tab ring links, as elements and containers rely on them.
#include "playcore/Window.h"

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "drawcore/VectorProperty.h"
#include <string_view>

#include "playcore/ScriptListener.h"
#include "playcore/TextSystem.h"
#include "playcore/WinBorder.h"
#include "playcore/WinInput.h"
#include "playcore/WinContainer.h"
#include "playcore/WinFont.h"
#include "playcore/WinFontManager.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

// Keeps a window's state in step between plain fields and named properties, and manages its
// border, font, listeners, tab ring links and layout record. A setter changes the field first and
// the property second; the Change callback for that property compares the two and does nothing
// when they agree, which ends the round trip. Events go to a code listener and a script listener
// side by side. Focus, top-level registration and the ring's head belong to the window manager,
// which the window asks when it leaves. Loading takes two steps: Load fills the fields, and
// PostLoadObjects attaches the border and writes the properties once the child nodes are linked.
YARVO_IMPLEMENT_CLASS(cl_Window, i_2DObject, 3)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_Window)

cl_PropertyID const* cl_Window::ms_pTITLE = nullptr;
// These IDs stay null until the first window is constructed. InitWindowMembers then looks up the
// whole set and uses ms_pTITLE alone to tell whether that has happened, so a new ID has to be
// added there as well.
cl_PropertyID const* cl_Window::ms_pENABLED = nullptr;
cl_PropertyID const* cl_Window::ms_pTAB_POSITION = nullptr;
cl_PropertyID const* cl_Window::ms_pDRAGABLE = nullptr;
cl_PropertyID const* cl_Window::ms_pRESIZEABLE = nullptr;
cl_PropertyID const* cl_Window::ms_pSHOW_BORDER = nullptr;
cl_PropertyID const* cl_Window::ms_pEVENTSCRIPT = nullptr;
cl_PropertyID const* cl_Window::ms_pEVENTNAME = nullptr;
cl_PropertyID const* cl_Window::ms_pFONT = nullptr;

// Registration needs the IDs themselves, so InitWindowMembers looks them up before it calls
// InitCallbacks. EVENTNAME has no callback: ChangeEventScript reads it when EVENTSCRIPT changes,
// so the name has to be written before the script.
void cl_Window::CreateCallbacks(t_CallbackMap& map) {
  i_2DObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pENABLED, &cl_Window::ChangeEnabled);
  RegisterChangePropertyCallback(map, ms_pTAB_POSITION, &cl_Window::ChangeTabPosition);
  RegisterChangePropertyCallback(map, ms_pDRAGABLE, &cl_Window::ChangeDragable);
  RegisterChangePropertyCallback(map, ms_pRESIZEABLE, &cl_Window::ChangeResizeabel);
  RegisterChangePropertyCallback(map, ms_pSHOW_BORDER, &cl_Window::ChangeShowBorder);
  RegisterChangePropertyCallback(map, ms_pEVENTSCRIPT, &cl_Window::ChangeEventScript);
  RegisterChangePropertyCallback(map, ms_pTITLE, &cl_Window::ChangeTitle);
  RegisterChangePropertyCallback(map, ms_pFONT, &cl_Window::ChangeFont);
}

cl_Window::cl_Window() { InitWindowMembers(); }

// The title's buffer selects the char16_t overload of SetWindowTitle, so the text is taken
// literally and is not looked up as a label.
cl_Window::cl_Window(kernel::cl_UnicodeString const& title) {
  InitWindowMembers();
  SetWindowTitle(title.GetBuffer());
}

cl_Window::cl_Window(int x, int y, int width, int height) : i_2DObject(x, y, width, height) {
  InitWindowMembers();
  ForceCalculation();
}

// m_Enabled is copied in the initialiser list because InitWindowMembers writes the ENABLED
// property from it. Listeners and tab links are not taken over: the copy starts as a ring of one.
cl_Window::cl_Window(cl_Window const& other)
    : i_2DObject(other), m_Enabled(other.m_Enabled), m_CanGetFocus(other.m_CanGetFocus) {
  InitWindowMembers();
  CopyWindowParts(other);
}

cl_Window& cl_Window::operator=(cl_Window const& other) {
  if (this == &other) return *this;
  i_2DObject::operator=(other);
  // This has to come before m_HasFocus is cleared below. With the flag still set and the links
  // intact, the manager can pass the focus on to another window of the ring.
  RemoveFromTabOrder();
  SetTabPosition(-1);
  // Listeners serve one window: the copy keeps none (those it owned are deleted).
  SetWinEventListener(nullptr, false);
  SetActionEventListener(nullptr, false);
  m_HasFocus = false;
  m_CanGetFocus = false;
  // The field is set without Enable or Disable, so no event is sent, and ChangeEnabled finds field
  // and property equal when the write below reaches it.
  m_Enabled = other.m_Enabled;
  SetValueInt(ms_pENABLED, m_Enabled ? 1 : 0);
  RemoveBorder();
  ReleaseModel();
  CopyWindowParts(other);
  return *this;
}

// Shared by the copy constructor and the assignment, which drops its own border and model first.
// The flags are copied ahead of the border because SetBorder reads m_Flags[2] to choose between
// Show and Hide.
void cl_Window::CopyWindowParts(cl_Window const& other) {
  for (int i = 0; i < 3; ++i) SetProperty(i, other.m_Flags[i]);
  // The source's border is registered with the source, and SetBorder refuses a registered one, so
  // the copy needs a new border object.
  if (other.m_spBorder) SetBorder(*new cl_WinBorder(*other.m_spBorder));
  // The copy holds a font reference of its own, so that each window gives back what it took.
  SetFont(other.m_pFont);
  m_pTitle->SetString(other.m_pTitle->GetString());
  // The model's clone belongs to nobody else: the copy owns it.
  if (other.m_pModel) {
    i_Model* clone = nullptr;
    if (other.m_pModel->Clone(clone) && clone) SetModel(*clone, true, true);
  }
}

cl_Window::~cl_Window() {
  // The event goes out while the listeners still exist, and only from an enabled window. They are
  // dropped before Unregister, so the WM_Close that the manager may send from there finds nobody
  // to call.
  if (m_Enabled) SendWinEvent(&i_WinEventListener::WM_Destroy);
  SetWinEventListener(nullptr, false);
  SetActionEventListener(nullptr, false);
  m_pWinScript.reset();
  m_pActionScript.reset();
  Unregister();
  // The window manager lets go of the window, and whatever ring still links it (a container's
  // children have left it by now) closes over the gap.
  if (cl_WindowManager* manager = cl_WindowManager::PeekInstance()) manager->ForgetWindow(*this);
  // In a ring A, B, C the end of B makes A's next link C and C's previous link A. A window linked
  // to itself has no neighbours to join.
  if (m_pNextTab && m_pPrevTab && m_pNextTab != this) {
    m_pPrevTab->m_pNextTab = m_pNextTab;
    m_pNextTab->m_pPrevTab = m_pPrevTab;
  }
  m_pNextTab = m_pPrevTab = this;
  RemoveBorder();
  ReleaseModel();
  RemoveFont();
}

void cl_Window::InitWindowMembers() {
  // One test covers the whole set, since the IDs are filled together and are static, shared by the
  // windows of the program.
  if (!ms_pTITLE) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pTITLE = ids->GetPropertyID("TITLE");
    ms_pENABLED = ids->GetPropertyID("ENABLED");
    ms_pTAB_POSITION = ids->GetPropertyID("TAB_POSITION");
    ms_pDRAGABLE = ids->GetPropertyID("DRAGABLE");
    ms_pRESIZEABLE = ids->GetPropertyID("RESIZEABLE");
    ms_pSHOW_BORDER = ids->GetPropertyID("SHOW_BORDER");
    ms_pEVENTSCRIPT = ids->GetPropertyID("EVENTSCRIPT");
    ms_pEVENTNAME = ids->GetPropertyID("EVENTNAME");
    ms_pFONT = ids->GetPropertyID("FONT");
  }
  // Linking to itself is how a window says that it is in no ring; RemoveFromTabOrder tests for
  // exactly this state.
  m_pNextTab = m_pPrevTab = this;
  m_TabPosition = -1;
  // The callbacks are set up before the defaults are written. The empty EVENTSCRIPT and FONT
  // values start nothing, because the setters behind them refuse empty names.
  InitCallbacks();
  SetValueString(ms_pTITLE, "");
  SetValueInt(ms_pENABLED, m_Enabled ? 1 : 0);
  SetValueInt(ms_pTAB_POSITION, -1);
  SetValueInt(ms_pDRAGABLE, 0);
  SetValueInt(ms_pRESIZEABLE, 0);
  SetValueInt(ms_pSHOW_BORDER, 0);
  SetValueString(ms_pEVENTSCRIPT, "");
  SetValueString(ms_pEVENTNAME, "");
  SetValueString(ms_pFONT, "");
}

// "ENABLED" is written also when the state does not change.
void cl_Window::Enable() {
  // The event precedes the change, so a listener still finds m_Enabled false while it handles
  // WM_Enable. The field is then set before the property, so that ChangeEnabled sees no difference
  // and does not call Enable again.
  if (!m_Enabled) SendWinEvent(&i_WinEventListener::WM_Enable);
  m_Enabled = true;
  SetValueInt(ms_pENABLED, 1);
}

void cl_Window::Disable() {
  if (m_Enabled) SendWinEvent(&i_WinEventListener::WM_Disable);
  m_Enabled = false;
  SetValueInt(ms_pENABLED, 0);
}

// A value above 0 means enabled; 0 and negative values mean disabled. A value that cannot be read
// as an integer is ignored.
bool cl_Window::ChangeEnabled(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value)) return true;
  if ((value > 0) == m_Enabled) return true;
  if (value > 0)
    Enable();
  else
    Disable();
  return true;
}

void cl_Window::SetPosition(int x, int y, int width, int height) {
  // The comparison has to be made before the base call sets the new position. Width and height are
  // left out of it, so a pure change of size sends no WM_Move.
  bool const moved = x != GetPosition().GetX() || y != GetPosition().GetY();
  i_2DObject::SetPosition(x, y, width, height);
  if (!moved || !m_Enabled) return;
  // SendWinEvent takes only handlers without arguments, so the two listeners are called directly
  // here.
  if (m_pWinListener) m_pWinListener->WM_Move(x, y);
  if (m_pWinScript) m_pWinScript->WM_Move(x, y);
}

// ---- tab ring ----

bool cl_Window::RemoveFromTabOrder() {
  // The focus is handed on before the links are cut. Afterwards the window would be linked only to
  // itself and the manager's search would find no successor.
  if (m_HasFocus)
    if (cl_WindowManager* manager = cl_WindowManager::PeekInstance())
      manager->RemoveFocusWindow(*this);
  m_CanGetFocus = false;
  // False means that there were no links to cut. The window manager lowers its tab count only when
  // the answer is true, so the result has to stay exact.
  if (!m_pNextTab || !m_pPrevTab || (m_pNextTab == this && m_pPrevTab == this)) return false;
  m_pPrevTab->m_pNextTab = m_pNextTab;
  m_pNextTab->m_pPrevTab = m_pPrevTab;
  m_pNextTab = m_pPrevTab = this;
  return true;
}

// This stores the number only and moves nothing in the ring; cl_WindowManager::SetTaborder does
// the linking. The field goes first so that ChangeTabPosition finds the value already in place.
void cl_Window::SetTabPosition(int position) {
  m_TabPosition = position;
  SetValueInt(ms_pTAB_POSITION, position);
}

bool cl_Window::ChangeTabPosition(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_TabPosition) SetTabPosition(value);
  return true;
}

// ---- window flags ----

bool cl_Window::GetPropertyState(int index) const {
  return index >= 0 && index < 3 && m_Flags[index];
}

// Index 0 is DRAGABLE, 1 is RESIZEABLE and 2 is SHOW_BORDER; other indexes are ignored. These
// numbers are also the positions in m_Flags that Save and Load use.
void cl_Window::SetProperty(int index, bool on) {
  switch (index) {
    case 0:
      m_Flags[0] = on;
      SetValueInt(ms_pDRAGABLE, on ? 1 : 0);
      break;
    case 1:
      m_Flags[1] = on;
      SetValueInt(ms_pRESIZEABLE, on ? 1 : 0);
      break;
    case 2:
      // An unchanged border flag ends here without touching the border or the property.
      // PostLoadObjects clears the flag beforehand for this reason.
      if (m_Flags[2] == on) break;
      // A hidden window keeps its border hidden even when the flag goes on. The flag is stored all
      // the same, and Show brings the border up later.
      if (m_spBorder) {
        if (on && IsOwnVisible())
          m_spBorder->Show();
        else
          m_spBorder->Hide();
      }
      m_Flags[2] = on;
      SetValueInt(ms_pSHOW_BORDER, on ? 1 : 0);
      break;
    default:
      break;
  }
}

bool cl_Window::ChangeDragable(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && (value > 0) != m_Flags[0]) SetProperty(0, value > 0);
  return true;
}

bool cl_Window::ChangeResizeabel(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && (value > 0) != m_Flags[1]) SetProperty(1, value > 0);
  return true;
}

// Turning the border on without one makes a thin black frame.
bool cl_Window::ChangeShowBorder(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value) || (value > 0) == m_Flags[2]) return true;
  if (value > 0 && !m_spBorder) {
    cl_SmartPointer<cl_WinBorder> border(new cl_WinBorder(1, 1));
    border->SetColor(0, 0, 0, 255);
    // m_Flags[2] is still false at this point, so SetBorder hides the new frame. SetProperty below
    // then sees the flag change and shows it if the window is visible.
    SetBorder(*border);
  }
  SetProperty(2, value > 0);
  return true;
}

// ---- border ----

bool cl_Window::SetBorder(cl_WinBorder& border) {
  // A border serves one window at a time. The refusal comes before RemoveBorder, so a rejected
  // call leaves the present border in place.
  if (border.IsRegistered()) return false;
  RemoveBorder();
  // From here on the window holds a reference, which lets callers pass a border fresh from new
  // without keeping a pointer of their own.
  m_spBorder = &border;
  border.SetIsRegistered(true);
  border.SetOwner(this);
  ForceCalculation();
  if (m_Flags[2] && IsOwnVisible())
    border.Show();
  else
    border.Hide();
  border.SetName("Border");
  AddChild(border);
  return true;
}

void cl_Window::RemoveBorder() {
  if (!m_spBorder) return;
  // The local reference keeps the border alive after m_spBorder is cleared, until the method has
  // finished.
  cl_SmartPointer<cl_WinBorder> border = m_spBorder;
  RemoveChild(*border);
  border->SetIsRegistered(false);
  border->SetOwner(nullptr);
  m_spBorder = nullptr;
  ForceCalculation();
}

void cl_Window::Show() {
  if (IsOwnVisible()) return;
  i_2DObject::Show();
  // The border comes back only if its flag is on. Hide needs no such test, since the border must
  // not be seen without its window.
  if (m_spBorder && m_Flags[2]) m_spBorder->Show();
}

void cl_Window::Hide() {
  if (!IsOwnVisible()) return;
  i_2DObject::Hide();
  if (m_spBorder) m_spBorder->Hide();
}

// This override and those below repeat the change on the border, so that the frame fades, turns
// and clips together with its window.
void cl_Window::SetRender(bool on) {
  if (on == IsRendered()) return;
  i_2DObject::SetRender(on);
  if (m_spBorder) m_spBorder->SetRender(on);
}

void cl_Window::AddToAlpha(int change, bool all) {
  i_2DObject::AddToAlpha(change, all);
  if (m_spBorder) m_spBorder->AddToAlpha(change);
}

// The second argument is ignored: the base class gets false whatever the caller passes.
void cl_Window::SetRotation(float degrees, bool) {
  i_2DObject::SetRotation(degrees, false);
  if (m_spBorder) m_spBorder->SetRotation(degrees);
}

void cl_Window::AddToRotation(float degrees, bool) {
  i_2DObject::AddToRotation(degrees, false);
  if (m_spBorder) m_spBorder->AddToRotation(degrees);
}

void cl_Window::UseClipping(bool on) {
  i_2DObject::UseClipping(on);
  if (m_spBorder) m_spBorder->UseClipping(on);
}

bool cl_Window::CalcScreenCoordinates(bool deep) {
  bool const result = i_2DObject::CalcScreenCoordinates(deep);
  // The border is worked out from this window, so it has to wait until the base call has brought
  // the window's own coordinates up to date.
  if (m_spBorder) m_spBorder->CalcScreenCoordinates(*this);
  return result;
}

void cl_Window::UpdatePoly() {
  if (m_spBorder && (HasPolyChange(EN_CHANGE_ALL) || HasPolyChange(EN_CHANGE_POSITION) ||
                     HasPolyChange(EN_CHANGE_SIZE) || HasPolyChange(EN_CHANGE_BORDER)))
    m_spBorder->UpdatePoly();
  i_2DObject::UpdatePoly();
}

// The border lies in front of the window's own quad; containers order their border themselves.
void cl_Window::RecalcZOrder() {
  if (m_spBorder && !::yarvo::DynamicCast<cl_WinContainer>(this)) m_spBorder->RecalcZOrder();
  i_2DObject::RecalcZOrder();
}

// ---- font ----

namespace {

// Older font names and the groups that replaced them; the first contained name wins.
constexpr std::pair<char const*, char const*> kOldFontNames[] = {
    {"sylfaen_10pt_gold", "sylfaengold"}, {"sylfaen_8pt_gold", "sylfaensmallgold"},
    {"sylfaen_10pt", "sylfaen"},          {"sylfaen_8pt", "sylfaensmall"},
    {"BookAntiqua_large", "sylfaen"},     {"BookAntiqua_medium", "sylfaensmall"}};

}  // namespace

bool cl_Window::SetFont(kernel::cl_String const& name) {
  if (name.IsEmpty()) return false;
  kernel::cl_String group = name;
  for (auto const& [old, replacement] : kOldFontNames) {
    // The match ignores case and may lie anywhere in the name, so the order of the table matters.
    // A name with sylfaen_10pt_gold in it also contains sylfaen_10pt; were the plain entry first,
    // the result would be sylfaen instead of sylfaengold.
    if (name.FindNoCase(old) >= 0) {
      group = replacement;
      break;
    }
  }
  // The old font is given back before the new group is asked for. If the group has no font, the
  // window ends up with none, FONT is empty and the result is false.
  RemoveFont();
  cl_WinFont* font = cl_WinFontManager::GetInstance()->GetFont(group);
  if (!font) return false;
  m_pFont = font;
  font->IncRefcount();
  // The property receives the replacement group, not the old name that was asked for. m_pFont is
  // already set, so ChangeFont checks the group instead of fetching a font from the start.
  SetValueString(ms_pFONT, group.GetBuffer());
  return true;
}

void cl_Window::SetFont(cl_WinFont* font) {
  // Setting the font already held has to stop here; otherwise RemoveFont could give back its last
  // reference before IncRefcount takes a new one.
  if (!font || font == m_pFont) return;
  RemoveFont();
  m_pFont = font;
  font->IncRefcount();
  SetValueString(ms_pFONT, font->GetGroupName().GetBuffer());
}

void cl_Window::RemoveFont() {
  if (m_pFont)
    if (cl_WinFontManager* fonts = cl_WinFontManager::PeekInstance()) fonts->ReleaseFont(m_pFont);
  // The pointer is cleared before the property, so ChangeFont meets no font and an empty name and
  // has nothing to do.
  m_pFont = nullptr;
  SetValueString(ms_pFONT, "");
}

// A font that still fits the group stays; the group is asked again only when it does not.
bool cl_Window::ChangeFont(cl_Property const& property) {
  char const* value = property.GetValueString();
  kernel::cl_String const name(value ? value : "");
  if (!m_pFont) {
    if (!name.IsEmpty()) SetFont(name);
    return true;
  }
  if (!cl_WinFontManager::GetInstance()->FontInFontgroup(m_pFont, name.GetBuffer())) SetFont(name);
  return true;
}

// ---- listeners ----

void cl_Window::SetWinEventListener(i_WinEventListener* listener, bool owns) {
  // The previous listener is told that it has no window and is deleted if it was owned, so an
  // owned listener must come from new. Passing the present listener again changes only the
  // ownership flag, which is why that flag is written last.
  if (m_pWinListener && m_pWinListener != listener) {
    m_pWinListener->SetWindow(nullptr);
    if (m_bOwnsWinListener) delete m_pWinListener;
  }
  m_pWinListener = listener;
  if (listener) listener->SetWindow(this);
  m_bOwnsWinListener = owns;
}

void cl_Window::SetActionEventListener(i_ActionEventListener* listener, bool owns) {
  if (m_pActionListener && m_pActionListener != listener) {
    m_pActionListener->SetWindow(nullptr);
    if (m_bOwnsActionListener) delete m_pActionListener;
  }
  m_pActionListener = listener;
  if (listener) listener->SetWindow(this);
  m_bOwnsActionListener = owns;
}

bool cl_Window::SetWinEventScript(kernel::cl_String const& script,
                                  kernel::cl_String const& eventName) {
  if (script.IsEmpty()) return false;
  // The event name is used only when the script listener is created; an existing one is kept and
  // receives just the new script.
  if (!m_pWinScript)
    m_pWinScript = std::make_unique<cl_WinScriptListener>(script, eventName);
  else
    m_pWinScript->SetScript(script);
  m_pWinScript->SetWindow(this);
  return true;
}

bool cl_Window::SetActionEventScript(kernel::cl_String const& script,
                                     kernel::cl_String const& eventName) {
  if (script.IsEmpty()) return false;
  if (!m_pActionScript)
    m_pActionScript = std::make_unique<cl_ActionScriptListener>(script, eventName);
  else
    m_pActionScript->SetScript(script);
  m_pActionScript->SetWindow(this);
  return true;
}

// One script and one name serve both the action and the window events. An empty script is refused
// by both setters, which leaves existing script listeners as they are.
bool cl_Window::ChangeEventScript(cl_Property const& property) {
  kernel::cl_String script, name;
  property.GetValueString(script);
  GetValueString(ms_pEVENTNAME, name);
  SetActionEventScript(script, name);
  SetWinEventScript(script, name);
  return true;
}

void cl_Window::SendWinEvent(void (i_WinEventListener::*event)()) {
  if (m_pWinListener) (m_pWinListener->*event)();
  // unique_ptr offers no operator for member pointers, hence the call through get().
  if (m_pWinScript) (m_pWinScript.get()->*event)();
}

bool cl_Window::SendActionEvent(bool (i_ActionEventListener::*event)(int, int, int, int), int x,
                                int y, int device, int input) {
  bool handled = false;
  if (i_ActionEventListener* listener = GetActionEventListener())
    handled = (listener->*event)(x, y, device, input);
  // The script's call stands to the left of the or, so it runs even when the listener has already
  // handled the event. A listener answering true and a script answering false give true.
  if (m_pActionScript) handled = (m_pActionScript.get()->*event)(x, y, device, input) || handled;
  return handled;
}

bool cl_Window::SendKeyEvent(bool (i_ActionEventListener::*event)(int), int key) {
  bool handled = false;
  if (i_ActionEventListener* listener = GetActionEventListener()) handled = (listener->*event)(key);
  if (m_pActionScript) handled = (m_pActionScript.get()->*event)(key) || handled;
  return handled;
}

void cl_Window::SendCursorEvent(void (i_ActionEventListener::*event)(int, int), int x, int y) {
  if (i_ActionEventListener* listener = GetActionEventListener()) (listener->*event)(x, y);
  if (m_pActionScript) (m_pActionScript.get()->*event)(x, y);
}

void cl_Window::SetWindowTitle(char const* label) {
  // Null, an empty label and exactly "untitled" in lower case give an empty title. Other labels go
  // through the text system.
  if (!label || !*label || std::string_view(label) == "untitled") {
    m_pTitle->SetString(kernel::cl_UnicodeString());
    return;
  }
  kernel::cl_UnicodeString title;
  cl_TextSystem::GetInstance()->MakeText(title, label, nullptr, services::cl_Variant());
  m_pTitle->SetString(title);
}

// Takes the text as it stands, with the same treatment of null and "untitled" as the label version
// but without the text system.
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

cl_Window* cl_Window::GetWindowByID(int id) {
  return static_cast<int>(GetOID()) == id ? this : nullptr;
}

i_2DObject* cl_Window::GetObjectByID(int id) { return GetWindowByID(id); }

i_2DObject* cl_Window::GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all) {
  return i_2DObject::GetByPoint(x, y, deep, windowsOnly, all);
}

// Out of its container or, without one, out of the window manager.
void cl_Window::Unregister() {
  // A window that joined nothing returns at once, so the destructor can call this without
  // checking.
  if (!IsRegistered()) return;
  if (cl_WindowManager* manager = cl_WindowManager::PeekInstance())
    if (cl_WinInput* input = manager->GetWinInput()) input->ReStateCurrentWindow(this);
  if (cl_WinContainer* parent = GetParentWindow()) {
    parent->Unregister(*this);
  } else if (cl_WindowManager* manager = cl_WindowManager::PeekInstance()) {
    manager->Unregister(*this, true);
  }
}

// ---- layout record ----

// The border travels inside the window's record, never as an object of its own: it leaves the
// child nodes while the stream collects and records, and comes back once the record is written.
bool cl_Window::CollectObjects(kernel::cl_SerializeStream& stream) {
  // m_spBorder still holds the border while it is out of the child nodes. Save recognises this
  // state by the missing parent.
  if (m_spBorder) RemoveChild(*m_spBorder);
  return i_2DObject::CollectObjects(stream);
}

namespace {

// The order belongs to the record format. Entry 0 is the texture set, and Load gives entry i + 1
// to border part i, so TEXTURE_UPPER at index 2 goes to part 1.
constexpr char const* kBorderTextureProperties[9] = {
    "TEXTURE_SET",   "TEXTURE_LEFTUPPER", "TEXTURE_UPPER", "TEXTURE_RIGHTUPPER", "TEXTURE_LEFT",
    "TEXTURE_RIGHT", "TEXTURE_LEFTLOWER", "TEXTURE_LOWER", "TEXTURE_RIGHTLOWER"};

}  // namespace

bool cl_Window::Save(kernel::cl_SerializeStream& stream) {
  bool const ok = i_2DObject::Save(stream);
  // The border returns to the child nodes before the result is looked at, so a failed save leaves
  // the window complete.
  if (m_spBorder && !m_spBorder->GetParent()) AddChild(*m_spBorder);
  if (!ok) return false;
  stream << m_pTitle->GetString();
  // Load reads these values back in the same order and with the same types, so a change here needs
  // a version test there.
  stream << m_Enabled << m_CanGetFocus << m_HasFocus << m_TabPosition << m_Flags[0] << m_Flags[1];
  kernel::cl_String font;
  GetValueString("FONT", font);
  stream << !font.IsEmpty();
  if (!font.IsEmpty()) stream << font;
  // A border that is switched off is not recorded. The flag written next tells Load whether border
  // data follows.
  bool const border = m_Flags[2] && m_spBorder;
  stream << border;
  if (!border) return true;
  for (char const* name : kBorderTextureProperties) {
    kernel::cl_String value;
    m_spBorder->GetValueString(name, value);
    stream << value;
  }
  stream << m_spBorder->GetLeftWidth() << m_spBorder->GetRightWidth() << m_spBorder->GetTopHeight()
         << m_spBorder->GetBottomHeight();
  services::cl_Vector3 rgb(255, 255, 255);
  drawcore::cl_VectorProperty::GetValueVector(*m_spBorder, "COLOR", rgb);
  stream << static_cast<short>(rgb.x) << static_cast<short>(rgb.y) << static_cast<short>(rgb.z);
  stream << m_spBorder->GetValueInt("COLOR_A");
  for (int i = 0; i < 8; ++i)
    stream << m_spBorder->GetBorderPart(static_cast<EN_2DC_BORDER>(i))->GetColor().GetAlpha();
  return true;
}

// Version 1 and 2 records carry two more flags after the window flags, which nothing uses;
// version 1 stored a shown flag per border part where later versions store the part's alpha.
bool cl_Window::Load(kernel::cl_SerializeStream& stream) {
  if (!i_2DObject::Load(stream)) return false;
  // The version is that of this class's own part of the record and decides below which fields are
  // present.
  unsigned const version = stream.GetClassVersion(m_cs);
  kernel::cl_UnicodeString title;
  stream >> title;
  // A stored title is a text label: it shows in the current language.
  SetWindowTitle(title.ToUtf8().GetBuffer());
  stream >> m_Enabled >> m_CanGetFocus >> m_HasFocus >> m_TabPosition >> m_Flags[0] >> m_Flags[1];
  if (version < 3) {
    bool unused = false;
    stream >> unused >> unused;
  }
  // What was read is a stored state, not one the window manager gave. The tab links are not in
  // the record: the window keeps its place in its ring, and the parts its constructor put there
  // stay linked to it and counted by it.
  m_HasFocus = false;
  bool hasFont = false;
  stream >> hasFont;
  if (hasFont) {
    kernel::cl_String font;
    stream >> font;
    SetFont(font);
  }
  stream >> m_Flags[2];
  // Save wrote nothing after a false border flag, so reading on would consume data that belongs to
  // something else.
  if (!m_Flags[2]) return true;
  kernel::cl_String textures[9];
  for (auto& texture : textures) stream >> texture;
  int sizes[4] = {0, 0, 0, 0};
  for (int& size : sizes) stream >> size;
  short red = 255, green = 255, blue = 255;
  int alpha = 255;
  stream >> red >> green >> blue >> alpha;
  cl_SmartPointer<cl_WinBorder> border(new cl_WinBorder(0, 0));
  border->SetColor(red, green, blue, static_cast<short>(alpha));
  // Each branch has to read exactly what its version stored, eight flags or eight integers, or the
  // stream falls out of step for whatever follows.
  if (version == 1) {
    bool unused = false;
    for (int i = 0; i < 8; ++i) stream >> unused;
  } else if (version >= 2) {
    for (int i = 0; i < 8; ++i) {
      int partAlpha = 255;
      stream >> partAlpha;
      border->GetBorderPart(static_cast<EN_2DC_BORDER>(i))->SetAlpha(partAlpha, false);
    }
  }
  // The set comes first and the single textures after it, so that a part with a texture of its own
  // has the last word. Empty names are skipped.
  if (!textures[0].IsEmpty()) border->SetTextures(textures[0], EN_TEXTUREMODE_TEXTURESIZE);
  for (int i = 0; i < 8; ++i)
    if (!textures[i + 1].IsEmpty())
      border->SetTexture(static_cast<EN_2DC_BORDER>(i), textures[i + 1],
                         EN_TEXTUREMODE_TEXTURESIZE);
  border->SetLeftWidth(sizes[0]);
  border->SetRightWidth(sizes[1]);
  border->SetTopHeight(sizes[2]);
  border->SetBottomHeight(sizes[3]);
  // Attached once the stream has linked the child nodes, which would otherwise take its slot.
  m_spLoadedBorder = border;
  return true;
}

bool cl_Window::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  // The value that Load read is put aside before the base call, so nothing that happens there can
  // change what is restored below.
  bool const enabled = m_Enabled;
  if (!i_2DObject::PostLoadObjects(stream)) return false;
  if (m_spLoadedBorder) {
    cl_SmartPointer<cl_WinBorder> border = m_spLoadedBorder;
    m_spLoadedBorder = nullptr;
    bool const shown = m_Flags[2];
    // With the flag still true, SetProperty would see no change and never write SHOW_BORDER.
    // Cleared first, it runs its full course and shows the border if the window is visible.
    m_Flags[2] = false;
    SetBorder(*border);
    SetProperty(2, shown);
  }
  // The flag was read straight into the field; Enable and Disable write the property again.
  m_Enabled = !enabled;
  // Since the field holds the opposite value, the call counts as a real change: a window stored as
  // enabled sends WM_Enable and gets ENABLED set to 1.
  if (enabled)
    Enable();
  else
    Disable();
  // Load filled only the fields, so the properties are brought into line with them here.
  SetValueInt(ms_pDRAGABLE, m_Flags[0] ? 1 : 0);
  SetValueInt(ms_pRESIZEABLE, m_Flags[1] ? 1 : 0);
  return true;
}

}  // namespace yarvo::playcore
