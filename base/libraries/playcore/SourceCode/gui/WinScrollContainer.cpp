// Scroll containers: a carousel of element containers in three slots, slid one slot at a time.
#include "playcore/WinScrollContainer.h"

#include <algorithm>

#include "Saturate.h"
#include "playcore/MoveEffect.h"
#include "playcore/WinButton.h"

namespace yarvo::playcore {

// Shows a ring of elements through three slots and moves it one slot at a time. The front of
// m_Elements is the current element in the middle slot, the second is on the right, the back is on
// the left, and the rest are hidden. A scroll rotates the list by one; without animation Update
// then places everything, while an animated scroll starts the slides from the old order before
// rotating. The buttons stay disabled until the current element's slide stops, which also tells
// the registered callbacks. With exactly three elements a copy stands in for the one that leaves
// on one side and enters on the other.
YARVO_IMPLEMENT_INTERFACE(cl_WinScrollContainerChangeCallback, cl_Root, 0)

namespace {

// The element's finished slide leaves it. A slide the window manager lists is deleted by the
// manager after the step that told of the stop; any other is kept in `retired` and deleted at the
// next stop, so that the effect is never deleted inside its own stop call.
void RetireEffect(i_2DObject& object, std::unique_ptr<i_WinEffect>& retired) {
  i_WinEffect* effect = object.GetEffect();
  // A listed effect is left in place here, since the window manager still works with it.
  if (effect && !effect->IsInList()) {
    std::unique_ptr<i_WinEffect> released(object.ReleaseEffect());
    // The callback is cut off first, so a retired effect can no longer report to the container.
    if (released) released->SetWinEffectCallback(nullptr, false);
    // The assignment deletes the effect kept from the stop before, which by now is outside its own
    // call.
    retired = std::move(released);
  }
}

}  // namespace

// ---- effect callbacks and button listeners ----

void cl_WinScrollContainer::cl_MoveOverCallback::EffectStoped(i_2DObject&) {
  // Only the current element's slide carries this callback, so one scroll gives one notice. The
  // buttons are enabled first, so a callback that disables them again has the last word.
  m_Owner.EnableButtons(true);
  m_Owner.NotifyCallbacks();
}

void cl_WinScrollContainer::cl_CopyMoveOverCallback::EffectStoped(i_2DObject& object) {
  // The copy has arrived, so the real element takes over its position. The local pointer keeps the
  // element alive after m_spElement is emptied.
  if (cl_SmartPointer<cl_WinContainer> element = m_spElement) {
    element->SetPosition(object.GetPosition());
    element->SetAlpha(128, true);
    element->Show();
    // The element's own slide off the other side may still be running. Its callback would hide the
    // element that has just been shown, so it is cut off.
    if (i_WinEffect* effect = element->GetEffect()) effect->SetWinEffectCallback(nullptr, false);
    m_spElement = nullptr;
  }
  // Unregister may give up the last other reference to the copy, which is still needed for Hide.
  cl_SmartPointer<i_2DObject> keep(&object);
  RetireEffect(object, m_pRetired);
  object.RemoveEffect(false);
  object.Unregister();
  object.Hide();
}

void cl_WinScrollContainer::cl_HideAfterMoveCallback::EffectStoped(i_2DObject& object) {
  // Used for the element that leaves the visible slots; it stays in the list and is only hidden.
  object.Hide();
  RetireEffect(object, m_pRetired);
  object.RemoveEffect(true);
}

bool cl_WinScrollContainer::cl_ScrollLeftListener::WM_ButtonPressed(int, int, int, int) {
  m_Owner.ScrollLeft(true);
  return true;
}

bool cl_WinScrollContainer::cl_ScrollRightListener::WM_ButtonPressed(int, int, int, int) {
  m_Owner.ScrollRight(true);
  return true;
}

// ---- construction ----

cl_WinScrollContainer::cl_WinScrollContainer() { InitScrollMembers(); }

cl_WinScrollContainer::cl_WinScrollContainer(int x, int y) : cl_WinContainer(x, y, 0, 0) {
  InitScrollMembers();
}

void cl_WinScrollContainer::InitScrollMembers() {
  m_spCopy = new cl_WinContainer();
  // The copy stays hidden and unregistered until a scroll with three elements needs one.
  m_spCopy->Hide();
  // The container owns the callbacks and the slides only point at them, so no slide may keep such
  // a pointer after the container is gone.
  m_pMoveOver = std::make_unique<cl_MoveOverCallback>(*this);
  m_pCopyMoveOver = std::make_unique<cl_CopyMoveOverCallback>();
  m_pHideAfterMove = std::make_unique<cl_HideAfterMoveCallback>();
}

// The elements' slides point at the callbacks, which go with the container: every slide still
// attached is removed first.
cl_WinScrollContainer::~cl_WinScrollContainer() {
  auto detach = [](cl_WinContainer& element) {
    // The callback is cut off before the effect is removed, so the removal cannot call back into a
    // container that is being destroyed.
    if (i_WinEffect* effect = element.GetEffect()) effect->SetWinEffectCallback(nullptr, false);
    element.RemoveEffect(true);
  };
  for (auto const& element : m_Elements) detach(*element);
  if (m_spCopy) detach(*m_spCopy);
  UnregisterAll();
  m_Elements.clear();
  m_spLeftButton = nullptr;
  m_spRightButton = nullptr;
  m_spCopy = nullptr;
  m_spEndMarker = nullptr;
}

// ---- parameters and buttons ----

void cl_WinScrollContainer::SetParameters(int elementWidth, int elementHeight, int buttonWidth,
                                          int buttonHeight, int spacing) {
  m_ElementWidth = elementWidth, m_ElementHeight = elementHeight;
  m_ButtonWidth = buttonWidth, m_ButtonHeight = buttonHeight;
  m_Spacing = spacing;
  // The size comes first because Update places the right button by the client area's width.
  UpdateSize();
  Update();
}

void cl_WinScrollContainer::SetLeftButton(cl_WinButton* button) {
  SetButton(m_spLeftButton, button, true);
}

void cl_WinScrollContainer::SetRightButton(cl_WinButton* button) {
  SetButton(m_spRightButton, button, false);
}

void cl_WinScrollContainer::SetButton(cl_SmartPointer<cl_WinButton>& slot, cl_WinButton* button,
                                      bool left) {
  // Setting the button already in the slot does nothing, so its listener is not renewed.
  if (slot == button) return;
  if (slot) slot->Unregister();
  slot = button;
  if (!button) return;
  Register(*button, left ? 0 : 1, 1, true);
  // The directions cross over: the left button brings in the previous element, for which the row
  // moves to the right, and the right button does the opposite.
  if (left)
    button->SetActionEventListener(new cl_ScrollRightListener(*this), true);
  else
    button->SetActionEventListener(new cl_ScrollLeftListener(*this), true);
  UpdateSize();
  Update();
}

// ---- elements ----

bool cl_WinScrollContainer::IsPart(cl_WinContainer const* element) const {
  // The copy and the buttons are subwindows but not elements, and removal must leave them alone.
  // An empty slot would match a null argument, so callers rule out null first.
  return element == m_spCopy.Get() ||
         element == static_cast<cl_WinContainer const*>(m_spLeftButton.Get()) ||
         element == static_cast<cl_WinContainer const*>(m_spRightButton.Get());
}

bool cl_WinScrollContainer::RegisterElement(cl_WinContainer* element, bool atFront) {
  if (!element) return false;
  if (atFront) {
    // An element added at the front becomes the current one and leaves the end marker where it is.
    m_Elements.emplace_front(element);
  } else {
    m_Elements.emplace_back(element);
    // The marker stays with this element while the list rotates, and so shows where the ring
    // begins and ends.
    m_spEndMarker = element;
  }
  // The size comes from the parameters held at this moment; SetParameters itself resizes no
  // element already in the list.
  element->SetSize(m_ElementWidth, m_ElementHeight);
  Register(*element, -1, 1, true);
  Update();
  return true;
}

bool cl_WinScrollContainer::RemoveElement(cl_WinContainer* element) {
  // Null, the copy and the buttons are passed over and reported as success.
  if (!element || IsPart(element)) return true;
  // The element must outlive Unregister, because the list is still searched for its address
  // afterwards.
  cl_SmartPointer<cl_WinContainer> keep(element);
  if (!Unregister(*element)) return false;
  m_Elements.remove_if(
      [&](cl_SmartPointer<cl_WinContainer> const& e) { return e.Get() == element; });
  Update();
  return true;
}

void cl_WinScrollContainer::RemoveAllElements() {
  // The windows are collected first, since unregistering inside the loop would shift the indexes
  // it walks over. Windows that are not containers leave too; only the copy and the buttons stay.
  std::vector<cl_SmartPointer<cl_Window>> leaving;
  for (int i = 0; i < GetNumOfSubwindows(); ++i) {
    cl_Window* window = GetWindowAt(i);
    auto* box = ::yarvo::DynamicCast<cl_WinContainer>(window);
    if (box && IsPart(box)) continue;
    leaving.emplace_back(window);
  }
  for (auto const& window : leaving) Unregister(*window);
  m_Elements.clear();
  Update();
}

cl_WinContainer* cl_WinScrollContainer::GetCurrentElement() const {
  return m_Elements.empty() ? nullptr : m_Elements.front().Get();
}

std::vector<cl_WinContainer*> cl_WinScrollContainer::GetElements() const {
  std::vector<cl_WinContainer*> out;
  // The order is that of the ring at this moment, beginning with the current element.
  for (auto const& element : m_Elements) out.push_back(element);
  return out;
}

void cl_WinScrollContainer::SetScrollPosibilitys(bool left, bool right) {
  m_CanScrollLeft = left, m_CanScrollRight = right;
  // With no elements the flags are only stored; the next Update with an element applies them.
  if (!m_Elements.empty()) UpdateButtonVisibility();
}

void cl_WinScrollContainer::RegisterCallback(cl_WinScrollContainerChangeCallback& callback) {
  // Duplicates are not filtered out, so a callback registered twice is told twice and has to be
  // removed twice.
  m_Callbacks.push_back(&callback);
}

void cl_WinScrollContainer::RemoveCallback(cl_WinScrollContainerChangeCallback& callback) {
  auto it =
      std::find_if(m_Callbacks.begin(), m_Callbacks.end(),
                   [&](cl_WinScrollContainerChangeCallback* held) { return *held == callback; });
  if (it != m_Callbacks.end()) m_Callbacks.erase(it);
}

void cl_WinScrollContainer::NotifyCallbacks() {
  // A callback may register or remove callbacks: the list of this moment is told.
  std::vector<cl_WinScrollContainerChangeCallback*> const callbacks = m_Callbacks;
  // A callback removed during this round is still called in it, so it has to live until the round
  // ends.
  for (auto* callback : callbacks) callback->ContainerChanged(this);
}

// ---- layout ----

int cl_WinScrollContainer::SlotsStart() const {
  // With a button of 40 and a spacing of 10 the slots begin at 50; without a left button they
  // begin at 0.
  return m_spLeftButton ? SaturatedAdd(m_ButtonWidth, m_Spacing) : 0;
}

void cl_WinScrollContainer::UpdateSize() {
  // Three elements and the two gaps between them: a width of 100 and a spacing of 10 give 320.
  // Each button of 40 adds 50, so with both the width is 420.
  int width = SaturatedAdd(SaturatedAdd(m_ElementWidth, m_ElementWidth),
                           SaturatedAdd(m_ElementWidth, SaturatedMul(2, m_Spacing)));
  int const buttonPart = SaturatedAdd(m_ButtonWidth, m_Spacing);
  if (m_spLeftButton) width = SaturatedAdd(width, buttonPart);
  if (m_spRightButton) width = SaturatedAdd(width, buttonPart);
  SetClientAreaSize(width, std::max(m_ElementHeight, m_ButtonHeight));
  CalcScreenCoordinates(true);
}

void cl_WinScrollContainer::Update() {
  if (m_Elements.empty()) return;
  cl_WinContainer* current = m_Elements.front();
  // With one element, previous and current are the same and only the middle slot is filled. With
  // two, previous and next are the same, and that element is shown on the right only.
  cl_WinContainer* next = m_Elements.size() >= 2 ? std::next(m_Elements.begin())->Get() : nullptr;
  cl_WinContainer* previous = m_Elements.back();
  int const x0 = SlotsStart();
  int const slot = SaturatedAdd(m_Spacing, m_ElementWidth);
  auto place = [&](cl_WinContainer& element, int x, int alpha) {
    element.SetPosition(x, 0, -1, -1);
    element.SetAlpha(alpha, true);
    element.Show();
  };
  if (previous != current && previous != next) place(*previous, x0, m_SideAlpha);
  // For elements of 100, a spacing of 10 and a start at 50, the slots lie at 50, 160 and 270.
  place(*current, SaturatedAdd(x0, slot), m_CurrentAlpha);
  if (next) place(*next, SaturatedAdd(x0, SaturatedAdd(slot, slot)), m_SideAlpha);
  int const clientWidth = GetClientAreaPosition().GetWidth();
  // The button is centred in the taller of the two heights: 100 and 40 give (100 - 40) / 2 = 30.
  // The 64-bit step keeps the subtraction from overflowing.
  int const y =
      ClampToInt((int64_t{std::max(m_ElementHeight, m_ButtonHeight)} - m_ButtonHeight) / 2);
  if (m_spLeftButton) {
    m_spLeftButton->SetPosition(0, y, m_ButtonWidth, m_ButtonHeight);
    m_spLeftButton->CalcScreenCoordinates(true);
  }
  if (m_spRightButton)
    m_spRightButton->SetPosition(SaturatedSub(clientWidth, m_ButtonWidth), y, m_ButtonWidth,
                                 m_ButtonHeight);
  for (auto const& element : m_Elements) {
    if (element == current || element == next || element == previous) continue;
    element->Hide();
    element->SetAlpha(0, true);
  }
  UpdateButtonVisibility();
}

void cl_WinScrollContainer::UpdateButtonVisibility() {
  // With A, B and C added at the back, the marker is C. When A is current, C is at the back and
  // nothing comes before A; when C is current, it is at the front and nothing follows. Without
  // repeat the button for that direction is hidden.
  bool const atLast = !m_Elements.empty() && m_Elements.back() == m_spEndMarker;
  bool const atFirst = !m_Elements.empty() && m_Elements.front() == m_spEndMarker;
  if (m_spLeftButton) {
    // The button is shown first and then hidden if need be, so the result does not depend on its
    // earlier state.
    m_spLeftButton->Show();
    if (!m_CanScrollRight || (!m_Repeat && atLast)) m_spLeftButton->Hide();
  }
  if (m_spRightButton) {
    m_spRightButton->Show();
    if (!m_CanScrollLeft || (!m_Repeat && atFirst)) m_spRightButton->Hide();
  }
}

void cl_WinScrollContainer::EnableButtons(bool on) {
  for (cl_WinButton* button : {m_spLeftButton.Get(), m_spRightButton.Get()}) {
    if (!button) continue;
    if (on)
      button->Enable();
    else
      button->Disable();
  }
}

// ---- scrolling ----

void cl_WinScrollContainer::ScrollLeft(bool animate) {
  if (!m_CanScrollLeft || m_Elements.empty()) return;
  if (!m_Repeat && m_Elements.front() == m_spEndMarker) return;
  // The slides must start before the list rotates, because they take the front as the element that
  // leaves the middle.
  if (animate) UpdateMoveLeft();
  // Splicing moves the node itself, so A B C becomes B C A without any element being copied or
  // released.
  if (m_Elements.size() >= 2) m_Elements.splice(m_Elements.end(), m_Elements, m_Elements.begin());
  // Update would put the elements into their final places at once and spoil the running slides.
  if (animate)
    UpdateButtonVisibility();
  else
    Update();
}

void cl_WinScrollContainer::ScrollRight(bool animate) {
  if (!m_CanScrollRight || m_Elements.empty()) return;
  if (!m_Repeat && m_Elements.back() == m_spEndMarker) return;
  if (animate) UpdateMoveRight();
  if (m_Elements.size() >= 2)
    m_Elements.splice(m_Elements.begin(), m_Elements, std::prev(m_Elements.end()));
  if (animate)
    UpdateButtonVisibility();
  else
    Update();
}

void cl_WinScrollContainer::Slide(cl_WinContainer& element, int step, int alphaChange,
                                  i_WinEffectCallback* callback) {
  cl_WinCoordinates target = element.GetPosition();
  // The target is relative to where the element is now, so an element must stand in its starting
  // slot before it is slid.
  target = cl_WinCoordinates(SaturatedAdd(target.GetX(), step), target.GetY(), target.GetWidth(),
                             target.GetHeight());
  // A slide still running (a scroll called during a scroll) is replaced; its stop, which the
  // window manager still reports, must not reach this container's callbacks any more.
  if (i_WinEffect* running = element.GetEffect()) running->SetWinEffectCallback(nullptr, false);
  auto* effect = new cl_MoveAndAlphaEffect(target, alphaChange, m_EffectTime);
  effect->SetWinEffectCallback(callback, false);
  element.SetEffect(*effect, true);
  element.StartEffect();
}

void cl_WinScrollContainer::FadeIn(cl_WinContainer& element, int x, int step,
                                   i_WinEffectCallback* callback) {
  element.SetPosition(x, 0, -1, -1);
  element.Show();
  // The alpha starts below zero and gains twice the side alpha: with 128 it runs from -128 by +256
  // and ends at 128.
  element.SetAlpha(SaturatedSub(0, m_SideAlpha), true);
  Slide(element, step, SaturatedMul(2, m_SideAlpha), callback);
}

void cl_WinScrollContainer::SlideInto(cl_WinContainer& leaving, cl_WinContainer& waiting, int x,
                                      int step) {
  // From four elements on, the one coming in is a hidden element of its own and can slide itself.
  if (m_Elements.size() >= 4) {
    FadeIn(waiting, x, step, nullptr);
    return;
  }
  // With three, the element coming in is the one going out. One window cannot be at both ends, so
  // a copy comes in while the element itself leaves.
  if (m_Elements.size() != 3) return;
  if (m_spCopy) {
    // A copy left from an interrupted scroll is taken out before a new one replaces it.
    m_spCopy->RemoveEffect(false);
    m_spCopy->Unregister();
  }
  m_spCopy = new cl_WinContainer(leaving, true);
  m_spCopy->SetPosition(x, 0, -1, -1);
  Register(*m_spCopy, -1, 1, true);
  // The callback has to know the element before the slide starts, because the stop puts that
  // element where the copy ended.
  m_pCopyMoveOver->SetElement(&leaving);
  FadeIn(*m_spCopy, x, step, m_pCopyMoveOver.get());
}

void cl_WinScrollContainer::UpdateMoveLeft() {
  if (m_Elements.empty()) return;
  int const step = SaturatedSub(0, SaturatedAdd(m_ElementWidth, m_Spacing));
  // With both buttons, a width of 420 and a button of 40 this is 380; the step of -110 brings the
  // element to the right slot at 270.
  int const entering = SaturatedSub(GetClientAreaPosition().GetWidth(), m_ButtonWidth);
  cl_WinContainer* current = m_Elements.front();
  cl_WinContainer* next = m_Elements.size() >= 2 ? std::next(m_Elements.begin())->Get() : nullptr;
  cl_WinContainer* previous = m_Elements.back();
  // Slides change the alpha by a difference, so each starts from a set value; a fade cut short
  // would otherwise end at the wrong one.
  current->SetAlpha(m_CurrentAlpha, true);
  Slide(*current, step, SaturatedSub(m_SideAlpha, m_CurrentAlpha), m_pMoveOver.get());
  if (next) {
    next->SetAlpha(m_SideAlpha, true);
    Slide(*next, step, SaturatedSub(m_CurrentAlpha, m_SideAlpha), nullptr);
  }
  // With two elements the previous one is also the next, which is already on its way to the
  // middle.
  if (previous != current && previous != next) {
    previous->SetAlpha(m_SideAlpha, true);
    Slide(*previous, step, SaturatedMul(-2, m_SideAlpha), m_pHideAfterMove.get());
  }
  // The next slot opens for the element after it: with three, that is the one leaving on the left.
  if (m_Elements.size() >= 3)
    SlideInto(*previous, *std::next(m_Elements.begin(), 2)->Get(), entering, step);
  // Only the stop of the current element's slide enables the buttons again.
  EnableButtons(false);
}

// With exactly two elements the other element is both the next and the previous one: it comes in
// from the previous slot to become current, rather than leaving on the right.
void cl_WinScrollContainer::UpdateMoveRight() {
  if (m_Elements.empty()) return;
  int const step = SaturatedAdd(m_ElementWidth, m_Spacing);
  // With a button of 40 and an element of 100 this is -60; the step of 110 brings the element to
  // the left slot at 50.
  int const entering = SaturatedSub(m_ButtonWidth, m_ElementWidth);
  cl_WinContainer* current = m_Elements.front();
  cl_WinContainer* next = m_Elements.size() >= 2 ? std::next(m_Elements.begin())->Get() : nullptr;
  cl_WinContainer* previous = m_Elements.back();
  current->SetAlpha(m_CurrentAlpha, true);
  Slide(*current, step, SaturatedSub(m_SideAlpha, m_CurrentAlpha), m_pMoveOver.get());
  if (m_Elements.size() == 2) {
    // Update showed this element in the right slot, so it is put into the left one before it
    // slides to the middle.
    next->SetPosition(SlotsStart(), 0, -1, -1);
    next->SetAlpha(m_SideAlpha, true);
    next->Show();
    Slide(*next, step, SaturatedSub(m_CurrentAlpha, m_SideAlpha), nullptr);
  } else if (next) {
    next->SetAlpha(m_SideAlpha, true);
    // The alpha falls by twice the side alpha, the reverse of FadeIn, and the callback hides the
    // element at the stop.
    Slide(*next, step, SaturatedMul(-2, m_SideAlpha), m_pHideAfterMove.get());
  }
  if (previous != current && previous != next) {
    previous->SetAlpha(m_SideAlpha, true);
    Slide(*previous, step, SaturatedSub(m_CurrentAlpha, m_SideAlpha), nullptr);
  }
  // The previous slot opens for the element before it: with three, the one leaving on the right.
  if (m_Elements.size() >= 3)
    SlideInto(*next, *std::prev(m_Elements.end(), 2)->Get(), entering, step);
  EnableButtons(false);
}

}  // namespace yarvo::playcore
