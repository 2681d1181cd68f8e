// Combo boxes: a top element showing the chosen label, a drop-down list of labels and a button.
#include "playcore/WinComboBox.h"
#include "Saturate.h"

#include <algorithm>
#include <string_view>

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "playcore/WinButton.h"
#include "playcore/WinLabel.h"
#include "playcore/WinList.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

YARVO_IMPLEMENT_CLASS(cl_WinComboBox, cl_WinContainer, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinComboBox)
YARVO_IMPLEMENT_CLASS(cl_WinComboBox::cl_DropDownListener, i_ActionEventListener, 0)
YARVO_IMPLEMENT_CLASS(cl_WinComboBox::cl_DropDownWinListener, i_WinEventListener, 0)

cl_PropertyID const* cl_WinComboBox::ms_pCBTOGGLE = nullptr;
cl_PropertyID const* cl_WinComboBox::ms_pCBContextValue = nullptr;

namespace {

// Register recognises the box's parts by these names, also when a layout is loaded, so a changed
// name no longer binds parts stored under the old one.
constexpr char kTopElement[] = "TopElement";
constexpr char kList[] = "List";
constexpr char kDropDownButton[] = "DropDownButton";

// An element without a name has none to compare.
bool IsNamed(i_2DObject const& element, char const* name) {
  char const* own = element.GetName(false);
  return own && std::string_view(own) == name;
}

}  // namespace

void cl_WinComboBox::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pCBTOGGLE, &cl_WinComboBox::ChangeToggle);
}

// ---- listeners ----

bool cl_WinComboBox::cl_ChooseElementListener::WM_ButtonPressed(int x, int y, int device,
                                                                int input) {
  if (!m_pBox) return false;
  // With deep false a container answers with itself, so a press on an entry yields the list here
  // and the entry only in the second search below.
  auto* found = ::yarvo::DynamicCast<cl_Window>(m_pBox->GetSubwindowByPoint(x, y, false, false));
  if (!found) return false;
  cl_WinList* list = m_pBox->GetList();
  if (list && found == list) {
    // The reference keeps the entry alive while its own listener runs, which could clear the list.
    cl_SmartPointer<cl_Window> element(
        ::yarvo::DynamicCast<cl_Window>(list->GetSubwindowByPoint(x, y, false, true)));
    if (element) {
      // The top element takes the choice first, so the entry's listener already finds the new
      // current value; the list closes last.
      m_pBox->SetCurrentElement(*element);
      element->SendActionEvent(&i_ActionEventListener::WM_ButtonPressed, x, y, device, input);
      m_pBox->DropDown();
    }
    return true;
  }
  // The box's action listener is this object, so sending the press to the box would come straight
  // back here.
  if (found != m_pBox)
    found->SendActionEvent(&i_ActionEventListener::WM_ButtonPressed, x, y, device, input);
  return true;
}

void cl_WinComboBox::cl_ManageFocusListener::WM_LostFocus() {
  // DropDown toggles, so without the test for an open list a closed box would open when it loses
  // focus.
  if (m_pBox && m_pBox->IsDropedDown()) m_pBox->DropDown();
}

bool cl_WinComboBox::cl_DropDownListener::WM_ButtonPressed(int, int, int, int) {
  if (m_pBox) m_pBox->DropDown();
  return true;
}

// Puts this listener in front of the one the face already has. The WM_ methods pass their event on
// to m_pInner, so the button's own handling keeps working.
void cl_WinComboBox::cl_DropDownWinListener::InstallOn(cl_Window& face) {
  m_pInner = face.GetWinEventListener();
  // Read before the next call, which takes the ownership away from the face.
  m_bOwnsInner = m_pInner && face.OwnsWinEventListener();
  if (m_pInner) face.SetWinEventListener(m_pInner, false);  // the face lets go without deleting it
  face.SetWinEventListener(this, true);
}

void cl_WinComboBox::cl_DropDownWinListener::WM_Create() {
  if (m_pInner) m_pInner->WM_Create();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_Destroy() {
  if (m_pInner) m_pInner->WM_Destroy();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_Close() {
  if (m_pInner) m_pInner->WM_Close();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_Open() {
  if (m_pInner) m_pInner->WM_Open();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_Enable() {
  if (m_pInner) m_pInner->WM_Enable();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_Disable() {
  if (m_pInner) m_pInner->WM_Disable();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_GotFocus() {
  if (m_pInner) m_pInner->WM_GotFocus();
}
void cl_WinComboBox::cl_DropDownWinListener::WM_Move(int x, int y) {
  if (m_pInner) m_pInner->WM_Move(x, y);
}

// Focus that moves to an element of the list (its parent the list, the list's parent the box)
// leaves the list open; anywhere else closes it.
void cl_WinComboBox::cl_DropDownWinListener::WM_LostFocus() {
  if (m_pInner) m_pInner->WM_LostFocus();
  if (!m_pBox || !m_pBox->IsDropedDown()) return;
  cl_WindowManager* manager = cl_WindowManager::PeekInstance();
  // Without a focus window both parents stay null, which is not the box, so the list closes. Focus
  // on the list itself closes it too, since the box is then the parent and not the grandparent.
  cl_Window* focus = manager ? manager->GetFocusWindow() : nullptr;
  cl_WinContainer* parent = focus ? focus->GetParentWindow() : nullptr;
  cl_WinContainer* grandparent = parent ? parent->GetParentWindow() : nullptr;
  if (grandparent != m_pBox) m_pBox->DropDown();
}

// ---- construction ----

cl_WinComboBox::cl_WinComboBox() { InitMembers(); }

cl_WinComboBox::cl_WinComboBox(int x, int y, int width, int height)
    : cl_WinContainer(x, y, width, height) {
  InitMembers();
}

void cl_WinComboBox::InitMembers() {
  if (!ms_pCBTOGGLE) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pCBTOGGLE = ids->GetPropertyID("CBTOGGLE");
    ms_pCBContextValue = ids->GetPropertyID("CBContextValue");
  }
  // Registered through this box's own Register, which binds it by its name.
  AddControll("cl_WinLabel", cl_WinCoordinates(), kTopElement, nullptr);
  m_spButton = nullptr;
  m_ButtonSize = 25;
  // The box starts open, and CBTOGGLE is set to 1 below to agree with it.
  m_DroppedDown = true;
  SetResizeSubwindows(false);

  m_spList = new cl_WinList(0, 0, 0, 0);
  m_spList->SetAlpha(0, false);
  m_spList->Show();
  m_spList->SetName(kList);
  // The base Register is called directly, here and for the button: this class's own would match
  // the name and, for the button, install the listeners a second time.
  cl_WinContainer::Register(*m_spList, 0, 1, true);

  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(0, 0, m_ButtonSize, m_ButtonSize));
  button->Show();
  button->SetReleasedColor(cl_WinColor(0, 0, 0, 255));
  button->SetName(kDropDownButton);
  m_spButton = button;
  ListenToButton(*button);
  button->SetCanGetFocus(true);
  cl_WinContainer::Register(*button, -1, 1, true);

  SetValueInt(ms_pCBTOGGLE, 1);
  InitCallbacks();
}

// The parts' listeners point at the box: they leave the parts before the box goes.
cl_WinComboBox::~cl_WinComboBox() {
  if (m_spButton) {
    // The button owns this listener, so it is taken off here and m_pDropDownListener is merely
    // cleared below.
    m_spButton->SetActionEventListener(nullptr, false);
    // The face's listener stays (it keeps the button's own focus listener); it forgets the box.
    cl_WinSimpleButton* face = m_spButton->GetButton();
    if (auto* listener =
            face ? ::yarvo::DynamicCast<cl_DropDownWinListener>(face->GetWinEventListener())
                 : nullptr)
      listener->SetBox(nullptr);
  }
  m_pDropDownListener = nullptr;
  SetActionEventListener(nullptr, false);
  SetWinEventListener(nullptr, false);
  UnregisterAll();
  m_spButton = nullptr;
  m_spList = nullptr;
  m_spTop = nullptr;
}

void cl_WinComboBox::ListenToChoices() {
  // Both listeners sit on the box and belong to it. The first replaces the container's own, so
  // that a press is sorted into list entry or other part.
  SetActionEventListener(new cl_ChooseElementListener(this), true);
  SetWinEventListener(new cl_ManageFocusListener(this), true);
}

void cl_WinComboBox::ListenToButton(cl_WinButton& button) {
  m_pDropDownListener = new cl_DropDownListener(this);
  button.SetActionEventListener(m_pDropDownListener, true);
  if (cl_WinSimpleButton* face = button.GetButton())
    (new cl_DropDownWinListener(this))->InstallOn(*face);
}

// ---- parts and elements ----

bool cl_WinComboBox::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  // A label not named TopElement is a choice and goes into the list, not into the box. Anything
  // else is registered with the box, and a part with a known name is also bound to its member.
  auto* label = ::yarvo::DynamicCast<cl_WinLabel>(&window);
  if (label && !IsNamed(window, kTopElement)) {
    int context = 0;
    // An entry keeps a context value it brings along, even 0; one without gets -1, which
    // GetCurrentContextValue can later return for it.
    if (!window.GetValueInt(ms_pCBContextValue, context))
      window.SetValueInt(ms_pCBContextValue, -1);
    // With no top element, as after ClearList, the first label added becomes the current choice.
    if (!m_spTop) {
      SetCurrentElement(window);
      SetResizeSubwindows(true);
      ListenToChoices();
    }
    if (m_spList) m_spList->Register(window, -1, 1, true);
    // The positions are calculated first, because the next two steps read them: the list is put
    // below the top element, then the box takes its height from the parts.
    CalcScreenCoordinates(true);
    ResizeSubwindows(-1, -1);
    ResizeBox(0, 0);
    return true;
  }
  if (IsNamed(window, kDropDownButton)) {
    if (auto* button = ::yarvo::DynamicCast<cl_WinButton>(&window)) {
      m_spButton = button;
      ListenToButton(*button);
      m_SavedButtonColor = button->GetColor(EN_BUTTON_RELEASED);
    }
  } else if (IsNamed(window, kList)) {
    m_spList = ::yarvo::DynamicCast<cl_WinList>(&window);
  } else if (IsNamed(window, kTopElement)) {
    m_spTop = label;
    if (label) ListenToChoices();
  }
  return cl_WinContainer::Register(window, tabPosition, where, addChildNode);
}

bool cl_WinComboBox::Unregister(cl_Window& window) {
  if (IsNamed(window, kTopElement) && &window == m_spTop.Get()) m_spTop = nullptr;
  return cl_WinContainer::Unregister(window);
}

bool cl_WinComboBox::SetCurrentElement(cl_Window& element) {
  // The entry stays in the list; its properties, text and font are copied to the top element. The
  // result is false for anything but a label, and when the list is missing or empty.
  auto* label = ::yarvo::DynamicCast<cl_WinLabel>(&element);
  if (!label) return false;
  if (!m_spTop)
    m_spTop = ::yarvo::DynamicCast<cl_WinLabel>(
        AddControll("cl_WinLabel", cl_WinCoordinates(), kTopElement, nullptr));
  if (m_spTop) {
    cl_SmartPointer<cl_WinLabel> top = m_spTop;
    // The properties bring the entry's context value along, which is what GetCurrentContextValue
    // reads.
    if (kernel::cl_PropertyMap* properties = label->GetPropertyMap())
      top->ChangePropertyMap(*properties);
    top->SetText(label->GetText(), false);
    top->SetFont(label->GetFont());
    top->Show();
    top->SetPosition(0, 0, -1, -1);
    top->SetName(kTopElement);
    if (m_spButton) m_spButton->ChangeThisZOrder(EN_ZORDER_FRONT, 0);
    cl_WinContainer::Register(*top, -1, 1, true);
    m_spTop = top;
  }
  if (!m_spList) return false;
  for (int i = 0; i < m_spList->GetNumOfSubwindows(); ++i) {
    cl_Window* child = m_spList->GetWindowAt(i);
    if (child != &element) child->Enable();
  }
  return m_spList->GetNumOfSubwindows() > 0;
}

bool cl_WinComboBox::SetCurrentElement(int index) {
  if (!m_spList) return false;
  cl_Window* element = m_spList->GetWindowAt(index);
  if (!element || !SetCurrentElement(*element)) return false;
  if (m_DroppedDown) DropDown();
  return true;
}

int cl_WinComboBox::GetCurrentContextValue() const {
  // Without a top element the answer is -1; a top element that holds no context value gives 0.
  if (!m_spTop) return -1;
  int value = 0;
  return m_spTop->GetValueInt(ms_pCBContextValue, value) ? value : 0;
}

void cl_WinComboBox::ClearList() {
  if (m_spList) m_spList->UnregisterAll();
  if (m_spTop) {
    // The member is cleared first, and the local reference keeps the label alive until it has left
    // the box.
    cl_SmartPointer<cl_WinLabel> top = m_spTop;
    m_spTop = nullptr;
    top->Unregister();
  }
  if (m_DroppedDown) DropDown();
}

// ---- open and closed ----

void cl_WinComboBox::DropDown() {
  // Toggles instead of opening: callers that want one certain state compare with m_DroppedDown
  // first, as ChangeToggle does.
  m_DroppedDown = !m_DroppedDown;
  if (m_DroppedDown) {
    if (m_spList) m_spList->Show();
    ChangeThisZOrder(EN_ZORDER_FRONT, 0);
  } else if (m_spList) {
    m_spList->Hide();
  }
  ResizeBox(0, 0);
}

bool cl_WinComboBox::ChangeToggle(cl_Property const& property) {
  int value = 0;
  // A value above 0 asks for an open list. While it is open, 1 changes nothing and 0 closes it.
  if (property.GetValueInt(value) && (value > 0) != m_DroppedDown) DropDown();
  return true;
}

void cl_WinComboBox::ResizeBox(int, int) {
  cl_WinCoordinates const none;
  cl_WinCoordinates const& list = m_spList ? m_spList->GetPosition() : none;
  cl_WinCoordinates const& top = m_spTop ? m_spTop->GetPosition() : none;
  cl_WinCoordinates const& button = m_spButton ? m_spButton->GetPosition() : none;
  // Sizes from layouts may lie anywhere in int: the sums are held within it.
  int64_t height = 0;
  // Open, a list of 100 with spacing 2 and a top element of 20 give 122, and never less than the
  // button's height.
  if (m_DroppedDown) {
    if (m_spList) height += int64_t{list.GetHeight()} + m_spList->GetSpaceBetweenElements();
    if (m_spTop) height += top.GetHeight();
    height = std::max<int64_t>(height, button.GetHeight());
  } else {
    // Closed, the button's y offset counts twice, as a gap above and below: height 25 at y 3 gives
    // 31, unless the top element is taller.
    height = std::max<int64_t>(button.GetHeight() + 2 * int64_t{button.GetY()}, top.GetHeight());
  }
  int const width = GetClientAreaPosition().GetWidth();
  if (width != 0 && height != 0) SetClientAreaSize(width, ClampToInt(height));
}

void cl_WinComboBox::ResizeSubwindows(int, int) {
  // The list starts below the top element: a height of 20 and a spacing of 2 put it at y 22.
  if (m_spList && m_spTop)
    m_spList->SetPosition(
        0, SaturatedAdd(m_spTop->GetPosition().GetHeight(), m_spList->GetSpaceBetweenElements()),
        -1, -1);
}

void cl_WinComboBox::SetSpaceBetweenElements(int spacing) {
  if (m_spList) m_spList->SetSpaceBetweenElements(spacing);
}

// ---- enabled and disabled ----

void cl_WinComboBox::Disable(cl_WinColor const& buttonColor, cl_WinColor const& textColor) {
  // A second call would save the disabled colours as the ones to restore, so it ends here.
  if (!IsEnabled()) return;
  cl_Window::Disable();
  if (m_spList) m_spList->Disable();
  if (m_spButton) {
    m_spButton->Disable();
    m_SavedButtonColor = m_spButton->GetColor(EN_BUTTON_RELEASED);
    m_spButton->SetReleasedColor(buttonColor);
    if (m_spTop) {
      m_SavedTextColor = m_spTop->GetFontColor();
      m_spTop->SetFontColor(textColor);
    }
  }
}

void cl_WinComboBox::Enable() {
  if (IsEnabled()) return;
  cl_Window::Enable();
  if (m_spList) m_spList->Enable();
  if (m_spButton) {
    m_spButton->Enable();
    m_spButton->SetReleasedColor(m_SavedButtonColor);
    if (m_spTop) m_spTop->SetFontColor(m_SavedTextColor);
  }
}

bool cl_WinComboBox::SetDropDownTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                        cl_WinColor colorA, cl_WinColor colorB, int i1, int i2,
                                        int i3, int i4, int i5) {
  if (!m_spButton) return false;
  return m_spButton->SetReleasedTexture(name, mode, colorB, i1, i2, i3, i4, i5, colorA, 32);
}

// ---- layout record ----

bool cl_WinComboBox::LinkObjects(kernel::cl_SerializeStream& stream) {
  // The parts made by the constructor go before the recorded ones are linked in, or the box would
  // hold both sets. Register then binds the loaded parts again by their names.
  UnregisterAll();
  m_spList = nullptr, m_spTop = nullptr, m_spButton = nullptr;
  m_pDropDownListener = nullptr;
  return cl_Window::LinkObjects(stream);
}

}  // namespace yarvo::playcore
