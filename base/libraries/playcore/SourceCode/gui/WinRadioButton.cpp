// Radio groups: laying the buttons out, keeping one chosen, the three layout properties and the
// group's layout record.
#include "playcore/WinRadioButton.h"
#include "Saturate.h"

#include <algorithm>

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/EventListener.h"
#include "playcore/WinButton.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

// Lays child buttons out in a row or column and keeps one of them as the current choice, held in
// m_spCurrent and disabled when it is chosen. Register takes a button in, places it and makes the
// first one current; later presses reach Choose through the two Update overloads, one given a
// button, the other a point. Order, spacing and resize live both in fields and in properties. The
// setters write the field, copy it out with StoreProperties and then lay out again, and a changed
// property comes back through its callback into the same setters.
YARVO_IMPLEMENT_CLASS(cl_WinRadioButton, cl_WinContainer, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinRadioButton)

cl_PropertyID const* cl_WinRadioButton::ms_pRADIOBUTTON_ALIGNMENT = nullptr;
cl_PropertyID const* cl_WinRadioButton::ms_pRADIOBUTTON_SPACE = nullptr;
cl_PropertyID const* cl_WinRadioButton::ms_pRADIOBUTTON_RESIZE = nullptr;

void cl_WinRadioButton::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pRADIOBUTTON_ALIGNMENT,
                                 &cl_WinRadioButton::ChangeRadioButtonAlignment);
  RegisterChangePropertyCallback(map, ms_pRADIOBUTTON_SPACE,
                                 &cl_WinRadioButton::ChangeRadioButtonSpace);
  RegisterChangePropertyCallback(map, ms_pRADIOBUTTON_RESIZE,
                                 &cl_WinRadioButton::ChangeRadioButtonResize);
}

cl_WinRadioButton::cl_WinRadioButton() { InitMembers(); }

cl_WinRadioButton::cl_WinRadioButton(int x, int y, int width, int height, EN_2DC_ALIGNMENT order)
    : cl_WinContainer(x, y, width, height) {
  InitMembers();
  m_Order = order;
  // InitMembers has already written the horizontal default to the properties, so they are written
  // again once the order asked for is in place.
  StoreProperties();
}

void cl_WinRadioButton::InitMembers() {
  // One test covers all three IDs, so the alignment ID is assigned last: once it is set, the other
  // two are set as well.
  if (!ms_pRADIOBUTTON_ALIGNMENT) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pRADIOBUTTON_SPACE = ids->GetPropertyID("RADIOBUTTON_SPACE");
    ms_pRADIOBUTTON_RESIZE = ids->GetPropertyID("RADIOBUTTON_RESIZE");
    ms_pRADIOBUTTON_ALIGNMENT = ids->GetPropertyID("RADIOBUTTON_ALIGNMENT");
  }
  m_spCurrent = nullptr;
  m_Order = EN_ALIGN_HORIZONTAL;
  m_Spacing = 5;
  m_Resize = false;
  SetActionEventListener(new cl_WinContainerListener(), true);
  StoreProperties();
  InitCallbacks();
}

// Buttons that outlive the group (held elsewhere) forget it.
cl_WinRadioButton::~cl_WinRadioButton() {
  for (int index = 0; index < GetNumOfSubwindows(); ++index)
    if (auto* button = ::yarvo::DynamicCast<cl_WinButton>(GetWindowAt(index)))
      button->SetParentButtonGroup(nullptr);
  m_spCurrent = nullptr;
}

void cl_WinRadioButton::StoreProperties() {
  // With callbacks on, each write could lead through a Change callback back into a setter, and
  // from there into this method again. The earlier state is restored rather than plain true, so a
  // caller that had callbacks off keeps them off.
  bool const callbacks = m_bUseCallbacks;
  m_bUseCallbacks = false;
  SetValueInt(ms_pRADIOBUTTON_ALIGNMENT, m_Order);
  SetValueInt(ms_pRADIOBUTTON_SPACE, m_Spacing);
  SetValueInt(ms_pRADIOBUTTON_RESIZE, m_Resize ? 1 : 0);
  m_bUseCallbacks = callbacks;
}

// ---- registration ----

bool cl_WinRadioButton::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  if (!cl_WinContainer::Register(window, tabPosition, where, addChildNode)) return false;
  auto* button = ::yarvo::DynamicCast<cl_WinButton>(&window);
  // Other windows are accepted too, but they get no place in the layout and cannot become current.
  if (!button) return true;
  button->SetRemainPressed(true);
  button->SetParentButtonGroup(this);
  CalcButtonPositions();
  // The first button has no predecessor to release, so it skips Choose: its face is set to pressed
  // directly and the button is then disabled, as Choose does with a new choice.
  if (!m_spCurrent) {
    m_spCurrent = button;
    if (cl_WinSimpleButton* face = button->GetButton()) face->Update(EN_BUTTON_PRESSED, -1, -1);
    button->Disable();
  }
  return true;
}

bool cl_WinRadioButton::Unregister(cl_Window& window) {
  if (!cl_WinContainer::Unregister(window)) return false;
  // Only buttons take up room in the layout, so removing another window leaves no gap to close.
  if (::yarvo::DynamicCast<cl_WinButton>(&window)) CalcButtonPositions();
  return true;
}

// ---- layout ----

void cl_WinRadioButton::CalcButtonPositions() {
  int const count = GetNumOfSubwindows();
  // An order that is neither horizontal nor vertical is kept in the field, but leaves the
  // positions and the client area untouched.
  if (count == 0 || (m_Order != EN_ALIGN_HORIZONTAL && m_Order != EN_ALIGN_VERTICAL)) return;
  int x = 0, y = 0, totalWidth = 0, totalHeight = 0;
  for (int index = 0; index < count; ++index) {
    auto* button = ::yarvo::DynamicCast<cl_WinButton>(GetWindowAt(index));
    if (!button) continue;
    button->SetPosition(x, y, -1, -1);
    int const width = button->GetPosition().GetWidth(), height = button->GetPosition().GetHeight();
    if (m_Order == EN_ALIGN_HORIZONTAL) {
      x = ClampToInt(int64_t{x} + width + m_Spacing);
      // The totals count spacing only between buttons, while x also runs past the last one. Widths
      // 40 and 60 with spacing 5 put the buttons at 0 and 45, leave x at 110 and give a total of
      // 105. Sums are made in 64 bits and clamped, so large sizes cannot overflow an int.
      totalWidth = ClampToInt(int64_t{totalWidth} + width + (index > 0 ? m_Spacing : 0));
      totalHeight = std::max(totalHeight, height);
    } else {
      y = ClampToInt(int64_t{y} + height + m_Spacing);
      totalHeight = ClampToInt(int64_t{totalHeight} + height + (index > 0 ? m_Spacing : 0));
      totalWidth = std::max(totalWidth, width);
    }
  }
  if (m_Resize) SetClientAreaSize(totalWidth, totalHeight);
}

void cl_WinRadioButton::SetButtonOrder(EN_2DC_ALIGNMENT order) {
  m_Order = order;
  StoreProperties();
  CalcButtonPositions();
}

void cl_WinRadioButton::SetButtonSpacing(int spacing) {
  m_Spacing = spacing;
  StoreProperties();
  CalcButtonPositions();
}

void cl_WinRadioButton::SetResizeRadioButton(bool on) {
  if (on == m_Resize) return;
  m_Resize = on;
  StoreProperties();
  // Switching resize off keeps the client area at its last size; only switching it on needs a new
  // layout.
  if (on) CalcButtonPositions();
}

bool cl_WinRadioButton::ChangeRadioButtonAlignment(cl_Property const& property) {
  int value = 0;
  // An unchanged value is dropped here, which spares a needless layout.
  if (property.GetValueInt(value) && value != m_Order)
    SetButtonOrder(static_cast<EN_2DC_ALIGNMENT>(value));
  return true;
}

bool cl_WinRadioButton::ChangeRadioButtonSpace(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Spacing) SetButtonSpacing(value);
  return true;
}

bool cl_WinRadioButton::ChangeRadioButtonResize(cl_Property const& property) {
  int value = 0;
  // Any value above 0 means on; 0 and negative values mean off.
  if (property.GetValueInt(value) && (value > 0) != m_Resize) SetResizeRadioButton(value > 0);
  return true;
}

// ---- choosing ----

void cl_WinRadioButton::Choose(cl_WinButton& button) {
  // The local smart pointer holds on to the old button until this block ends, whatever the press
  // below sets off.
  if (cl_SmartPointer<cl_WinButton> const old = m_spCurrent) {
    old->Enable();
    bool const sounds = old->PlaySounds();
    old->SetPlaySounds(false);
    // The press is muted because the user did not make it. m_spCurrent still names the old button
    // here, so an Update call for it returns at once. Enable is repeated afterwards so that the
    // old button ends up enabled whatever the press did to it.
    if (cl_WinSimpleButton* face = old->GetButton()) face->PressButton(-1, -1);
    old->Enable();
    old->SetPlaySounds(sounds);
  }
  m_spCurrent = &button;
  button.Disable();
}

void cl_WinRadioButton::MoveFocusOn() {
  cl_Window* first = nullptr;
  // The chosen button is normally disabled, so this search passes over it and finds the first
  // window that can still be used.
  for (int index = 0; index < GetNumOfSubwindows() && !first; ++index) {
    cl_Window* child = GetWindowAt(index);
    if (child && child->IsEnabled()) first = child;
  }
  cl_WindowManager* manager = cl_WindowManager::PeekInstance();
  if (!first || !manager) return;
  auto* button = ::yarvo::DynamicCast<cl_WinButton>(first);
  // Sounds are off only while the focus moves, then go back to the button's own setting.
  bool const sounds = button && button->PlaySounds();
  if (button) button->SetPlaySounds(false);
  manager->SetNextValidFocusWindow(*first);
  if (button) button->SetPlaySounds(sounds);
}

void cl_WinRadioButton::Update(EN_2DC_BUTTONSTATE state, cl_WinButton* button) {
  if (button == m_spCurrent || state != EN_BUTTON_PRESSED) return;
  // A null or disabled button changes no choice, yet the focus still moves on.
  if (button && button->IsEnabled()) Choose(*button);
  MoveFocusOn();
}

void cl_WinRadioButton::Update(EN_2DC_BUTTONSTATE state, int x, int y) {
  int const count = GetNumOfSubwindows();
  if (state != EN_BUTTON_PRESSED || count == 0) return;
  cl_WindowManager* manager = cl_WindowManager::PeekInstance();
  for (int index = 0; index < count; ++index) {
    cl_Window* child = GetWindowAt(index);
    auto* button = ::yarvo::DynamicCast<cl_WinButton>(child);
    cl_WinSimpleButton* face = button ? button->GetButton() : nullptr;
    bool const hit = face && face->IsEnabled() && face->GetRelativePosition().ContainsPoint(x, y);
    if (!hit) {
      // A miss on the first child enables it and offers it the focus before the others are tested.
      // A hit further down then changes the choice but leaves the focus with that first child.
      if (index == 0 && child) {
        child->Enable();
        if (manager) manager->SetNextValidFocusWindow(*child);
      }
      continue;
    }
    Choose(*button);
    if (index == 0 && manager) manager->SetNextValidFocusWindow(*button);
    // The first face that contains the point wins; later ones are not tested.
    return;
  }
}

void cl_WinRadioButton::PressButton(int index) {
  // The index counts all child windows, not just buttons; one that is out of range or names
  // another kind of window does nothing.
  if (index < 0 || index >= GetNumOfSubwindows()) return;
  if (auto* button = ::yarvo::DynamicCast<cl_WinButton>(GetWindowAt(index)))
    if (cl_WinSimpleButton* face = button->GetButton()) face->PressButton(-1, -1);
}

// ---- the layout record ----

bool cl_WinRadioButton::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Save(stream)) return false;
  stream << static_cast<int>(m_Order) << m_Spacing << m_Resize;
  return true;
}

bool cl_WinRadioButton::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Load(stream)) return false;
  int order = EN_ALIGN_HORIZONTAL;
  // The read order must match Save: order, spacing, resize, after the container's own data. Only
  // the fields are set here; PostLoadObjects copies them to the properties.
  stream >> order >> m_Spacing >> m_Resize;
  m_Order = static_cast<EN_2DC_ALIGNMENT>(order);
  return true;
}

bool cl_WinRadioButton::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::PostLoadObjects(stream)) return false;
  StoreProperties();
  return true;
}

}  // namespace yarvo::playcore
