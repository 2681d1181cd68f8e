// Containers: child registration and z-order, the client area inside the margins, the deep
// calculation of the children, and what a container passes on to them.
#include "playcore/WinContainer.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "kernel/Ascii.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "playcore/MoveEffect.h"
#include "playcore/Sprite.h"
#include "services/Log.h"
#include "playcore/WinBorder.h"
#include "playcore/WinInput.h"
#include "playcore/WindowManager.h"
#include "Saturate.h"
#include "ZOrder.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

YARVO_IMPLEMENT_CLASS(cl_WinContainer, cl_Window, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinContainer)

cl_PropertyID const* cl_WinContainer::ms_pWINDOW_MARGINTOP = nullptr;
cl_PropertyID const* cl_WinContainer::ms_pWINDOW_MARGINBOTTOM = nullptr;
cl_PropertyID const* cl_WinContainer::ms_pWINDOW_MARGINLEFT = nullptr;
cl_PropertyID const* cl_WinContainer::ms_pWINDOW_MARGINRIGHT = nullptr;

namespace {

cl_WindowManager* WinContainerManager() { return cl_WindowManager::GetInstance(); }

}  // namespace

// The margin ids must be set when this map is filled, which is why InitContainerMembers looks them
// up before it calls InitCallbacks.
void cl_WinContainer::CreateCallbacks(t_CallbackMap& map) {
  cl_Window::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pWINDOW_MARGINTOP, &cl_WinContainer::ChangeMarginTop);
  RegisterChangePropertyCallback(map, ms_pWINDOW_MARGINBOTTOM,
                                 &cl_WinContainer::ChangeMarginBottom);
  RegisterChangePropertyCallback(map, ms_pWINDOW_MARGINLEFT, &cl_WinContainer::ChangeMarginLeft);
  RegisterChangePropertyCallback(map, ms_pWINDOW_MARGINRIGHT, &cl_WinContainer::ChangeMarginRight);
}

cl_WinContainer::cl_WinContainer() { InitContainerMembers(); }

cl_WinContainer::cl_WinContainer(kernel::cl_UnicodeString const& title) : cl_Window(title) {
  InitContainerMembers();
}

cl_WinContainer::cl_WinContainer(int x, int y, int width, int height)
    : cl_Window(x, y, width, height) {
  InitContainerMembers();
}

cl_WinContainer::cl_WinContainer(cl_WinContainer const& other, bool deep) : cl_Window(other) {
  // Initialising sets the margin properties to 0 and empties the client area, so it has to come
  // before the copied values.
  InitContainerMembers();
  CopyContainerParts(other);
  if (deep) CopyChildren(other);
}

cl_WinContainer& cl_WinContainer::operator=(cl_WinContainer const& other) {
  if (this == &other) return *this;
  cl_Window::operator=(other);
  // The window's assignment dropped every listener: the container passes input on again.
  SetActionEventListener(new cl_WinContainerListener(), true);
  CopyContainerParts(other);
  CopyChildren(other);
  return *this;
}

void cl_WinContainer::CopyContainerParts(cl_WinContainer const& other) {
  // SetMargin is used instead of plain assignment so that the margin properties follow the fields.
  SetMargin(other.m_MarginTop, other.m_MarginBottom, other.m_MarginLeft, other.m_MarginRight);
  m_ClientArea = other.m_ClientArea;
  m_ResizeSubwindows = other.m_ResizeSubwindows;
}

void cl_WinContainer::CopyChildren(cl_WinContainer const& other) {
  // Windows are copied first and sprites second, each to the back, the windows without a tab
  // position. The sprites are found by walking m_Children, since m_Windows holds windows only.
  for (auto const& window : other.m_Windows) {
    cl_SmartPointer<cl_Window> copy(new cl_Window(*window));
    Register(*copy, -1, 1, true);
  }
  for (auto const& child : other.m_Children) {
    auto const* sprite = ::yarvo::DynamicCast<cl_Sprite>(child.Get());
    if (!sprite) continue;
    cl_SmartPointer<cl_Sprite> copy(new cl_Sprite(*sprite));
    Register(*copy, 1, true);
  }
}

cl_WinContainer::~cl_WinContainer() {
  // The children lose their parent pointer here; otherwise one kept alive by another reference
  // would still point at this container.
  UnregisterAll();
  m_spExcluded = nullptr;
}

void cl_WinContainer::InitContainerMembers() {
  // The four ids are shared by all containers and looked up together, so testing the first one
  // stands for the other three.
  if (!ms_pWINDOW_MARGINTOP) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pWINDOW_MARGINTOP = ids->GetPropertyID("WINDOW_MARGINTOP");
    ms_pWINDOW_MARGINBOTTOM = ids->GetPropertyID("WINDOW_MARGINBOTTOM");
    ms_pWINDOW_MARGINLEFT = ids->GetPropertyID("WINDOW_MARGINLEFT");
    ms_pWINDOW_MARGINRIGHT = ids->GetPropertyID("WINDOW_MARGINRIGHT");
  }
  m_ClientArea = cl_WinCoordinates();
  ForceCalculation();
  SetValueInt(ms_pWINDOW_MARGINTOP, 0);
  SetValueInt(ms_pWINDOW_MARGINBOTTOM, 0);
  SetValueInt(ms_pWINDOW_MARGINLEFT, 0);
  SetValueInt(ms_pWINDOW_MARGINRIGHT, 0);
  SetActionEventListener(new cl_WinContainerListener(), true);
  InitCallbacks();
}

// ---- registration ----

bool cl_WinContainer::WouldHoldItself(i_2DObject const& element) const {
  if (IsSelfOrAncestor(&element)) return true;
  // A damaged layout may chain parent windows in a ring: a chain that long counts as holding.
  int steps = 0;
  // The walk begins at this container itself. A chain of 4096 containers still passes; reaching a
  // 4097th makes the answer true, which also ends the loop in a ring.
  for (cl_WinContainer const* up = this; up; up = up->GetParentWindow()) {
    if (up == &element || ++steps > 4096) return true;
  }
  return false;
}

bool cl_WinContainer::RegisterChild(i_2DObject& element, int where, bool addChildNode) {
  if (WouldHoldItself(element)) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W Register: '%s' is the container '%s' or holds it; not registered",
        element.GetName(), GetName());
    return false;
  }
  // Sprites get their parent and their state here. A window arrives with both already set by
  // Register, so the block is skipped for it.
  if (!element.IsRegistered()) {
    element.SetParentWindow(this);
    element.SetIsRegistered(true);
    // The child is rendered at once only if the container is rendered and not hidden; otherwise
    // SetRender or Show turns it on later.
    if (IsRendered() && IsOwnVisible()) element.SetRender(true);
    element.ForceCalculation();
  }
  cl_SmartPointer<i_2DObject> held(&element);
  // The child list runs from front to back: 0 puts the element in front of its siblings, any other
  // value behind them.
  if (where == 0)
    m_Children.push_front(held);
  else
    m_Children.push_back(held);
  WinContainerManager()->SetOrderHasChanged();
  if (addChildNode) AddChild(element);
  return true;
}

bool cl_WinContainer::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  // An element sits in one container at a time and must be unregistered before it can move to
  // another.
  if (window.IsRegistered()) return false;
  // Tested before the parent pointer is set, because that pointer would already close the ring.
  if (WouldHoldItself(window))
    return RegisterChild(window, where, addChildNode);  // refuses, with its line
  window.SetParentWindow(this);
  window.SetIsRegistered(true);
  if (IsRendered() && IsOwnVisible()) window.SetRender(true);
  window.ForceCalculation();
  // Position -1 keeps the window out of the tab ring, and 0 puts it directly behind the container.
  if (tabPosition > -1) SetTaborder(window, tabPosition);
  // m_Windows keeps the order of registration, whatever the value of where, so the indices of
  // GetWindowAt do not follow the z-order.
  m_Windows.emplace_back(&window);
  return RegisterChild(window, where, addChildNode);
}

bool cl_WinContainer::Register(cl_Sprite& sprite, int where, bool addChildNode) {
  if (sprite.IsRegistered()) return false;
  return RegisterChild(sprite, where, addChildNode);
}

bool cl_WinContainer::RemoveFromList(i_2DObject& element) {
  auto it = std::find_if(
      m_Children.begin(), m_Children.end(),
      [&](cl_SmartPointer<i_2DObject> const& child) { return child.Get() == &element; });
  if (it == m_Children.end()) return false;
  cl_SmartPointer<i_2DObject> keep(*it);  // alive until it has left the child nodes too
  m_Children.erase(it);
  RemoveChild(element);
  return true;
}

bool cl_WinContainer::Unregister(cl_Window& window) {
  if (m_Windows.empty()) return false;
  // The container may hold the last reference, and the window is still used after it has left
  // m_Windows.
  cl_SmartPointer<cl_Window> keep(&window);
  window.StopUpdate();
  auto it =
      std::find_if(m_Windows.begin(), m_Windows.end(),
                   [&](cl_SmartPointer<cl_Window> const& child) { return child.Get() == &window; });
  bool const found = it != m_Windows.end();
  // The state is reset only for a window found here, so that one held by another container keeps
  // its parent.
  if (found) {
    window.SetIsRegistered(false);
    window.SetParentWindow(nullptr);
    window.SetRender(false);
    m_Windows.erase(it);
    // A window registered with tab position -1 was never counted, so the count drops only when
    // RemoveFromTabOrder reports a removal.
    if (window.RemoveFromTabOrder()) --m_TabCount;
  }
  if (cl_WinInput* input = WinContainerManager()->GetWinInput())
    input->ReStateCurrentWindow(&window);
  RemoveFromList(window);
  return found;
}

bool cl_WinContainer::Unregister(cl_Sprite& sprite) {
  // Sprites have no entry in m_Windows and no place in the tab ring, so the child list is all that
  // has to be searched.
  if (m_Children.empty()) return false;
  cl_SmartPointer<cl_Sprite> keep(&sprite);
  sprite.StopUpdate();
  auto it = std::find_if(
      m_Children.begin(), m_Children.end(),
      [&](cl_SmartPointer<i_2DObject> const& child) { return child.Get() == &sprite; });
  if (it == m_Children.end()) return false;
  sprite.SetIsRegistered(false);
  sprite.SetParentWindow(nullptr);
  sprite.SetRender(false);
  RemoveFromList(sprite);
  return true;
}

void cl_WinContainer::UnregisterAll() {
  bool removed = true;
  // Removing a child invalidates the loop over m_Children, so each pass removes one child and
  // starts again from the front. Three children take three passes, and a fourth finds nothing and
  // ends the loop.
  while (removed) {
    removed = false;
    for (auto const& child : m_Children) {
      if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(child.Get())) {
        removed = Unregister(*sprite);
      } else if (auto* window = ::yarvo::DynamicCast<cl_Window>(child.Get())) {
        Unregister(*window);
        removed = true;
      }
      if (removed) break;
    }
  }
}

cl_Window* cl_WinContainer::GetWindowAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Windows.size())) return nullptr;
  return m_Windows[static_cast<std::size_t>(index)];
}

// ---- tab ring ----

// The stretch of this container: itself, then each tabbed child window followed by that
// child's own stretch.
cl_Window* cl_WinContainer::GetLastTabWindow() {
  // With tabbed children A and B, where A itself holds A1, the ring runs container, A, A1, B. The
  // first round goes to A and on to its last window A1, the second to B, which is the result.
  // Without tabbed children the container is its own last window.
  if (m_TabCount < 1) return this;
  cl_Window* current = this;
  for (int i = 0; i < m_TabCount; ++i) {
    cl_Window* next = current->GetNextTabWindow();
    // Arriving back at the container means that the ring is shorter than the count says; the walk
    // then stops at the last window reached.
    if (!next || next == this) break;
    current = next;
    next = current->GetLastTabWindow();
    if (!next || next == this) break;
    current = next;
  }
  return current;
}

void cl_WinContainer::SetTaborder(cl_Window& window, int position) {
  // A container brings its own tabbed children along: the whole stretch from window to last is
  // inserted as one piece.
  cl_Window* last = window.GetLastTabWindow();
  cl_Window* current = this;
  // Position 0, or a ring without children, inserts directly behind the container.
  if (m_TabCount > 0 && position != 0) {
    for (int i = 0;; ++i) {
      current = i == 0 ? static_cast<cl_Window*>(this) : current->GetLastTabWindow();
      cl_Window* next = current->GetNextTabWindow();
      // With children at positions 1 and 3, a new 2 passes the container and stops behind the
      // first child, because 2 lies above 1 and not above 3. The walk also ends after the last
      // child, or once it has passed as many children as the position says.
      if ((position > current->GetTabPosition() && position <= next->GetTabPosition()) ||
          i == m_TabCount || i + 1 > position)
        break;
      current = next;
    }
  }
  // Read before the links change, because current points at the new window afterwards.
  cl_Window* next = current->GetNextTabWindow();
  current->SetNextTabWindow(&window);
  window.SetPrevTabWindow(current);
  next->SetPrevTabWindow(last);
  last->SetNextTabWindow(next);
  // Only a registered container without a parent moves the focus to its new window, and only if
  // that window is enabled, visible and not fully transparent.
  if (IsRegistered() && !GetParentWindow() && window.IsEnabled() && window.IsVisible() &&
      window.GetAlpha() > 0)
    WinContainerManager()->SetFocusWindow(window);
  window.SetTabPosition(position);
  ++m_TabCount;
  window.SetCanGetFocus(true);
}

bool cl_WinContainer::RemoveFromTabOrder() {
  // The tabbed children leave the ring before the container does, and a child that is a container
  // first takes out its own in the same way.
  for (auto const& child : m_Windows)
    if (child->RemoveFromTabOrder()) --m_TabCount;
  if (m_TabCount < 0) m_TabCount = 0;
  return cl_Window::RemoveFromTabOrder();
}

void cl_WinContainer::SetCanGetFocus(bool on) {
  cl_Window::SetCanGetFocus(on);
  for (auto const& child : m_Windows) child->SetCanGetFocus(on);
}

// The index counts from front to back in z-order and, unlike that of GetWindowAt, includes
// sprites. The list has to be walked, so the cost grows with the index.
i_2DObject* cl_WinContainer::GetSubObjectAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Children.size())) return nullptr;
  return std::next(m_Children.begin(), index)->Get();
}

// ---- layout ----

void cl_WinContainer::SetMargin(int top, int bottom, int left, int right) {
  bool changed = false;
  // The field is set before the property: if writing the property runs one of the ChangeMargin
  // handlers, it finds the value already equal and does not call SetMargin again.
  auto take = [&](int& margin, int value, cl_PropertyID const* id) {
    if (margin == value) return;
    margin = value;
    SetValueInt(id, value);
    changed = true;
  };
  take(m_MarginTop, top, ms_pWINDOW_MARGINTOP);
  take(m_MarginBottom, bottom, ms_pWINDOW_MARGINBOTTOM);
  take(m_MarginLeft, left, ms_pWINDOW_MARGINLEFT);
  take(m_MarginRight, right, ms_pWINDOW_MARGINRIGHT);
  // One recalculation serves all four margins, and none is asked for when nothing has changed.
  if (changed) ForceCalculation();
}

void cl_WinContainer::GetMargin(int& top, int& bottom, int& left, int& right) const {
  top = m_MarginTop, bottom = m_MarginBottom, left = m_MarginLeft, right = m_MarginRight;
}

// Turns an inner size into the outer one by adding the margins: 100 by 50 with 5 left, 5 right and
// 10 on top gives 110 by 60. The sums stop at the limits of int instead of wrapping round.
void cl_WinContainer::SetClientAreaSize(int width, int height) {
  SetSize(SaturatedAdd(SaturatedAdd(width, m_MarginLeft), m_MarginRight),
          SaturatedAdd(SaturatedAdd(height, m_MarginTop), m_MarginBottom));
}

bool cl_WinContainer::ChangeMarginTop(cl_Property const& property) {
  int value = 0;
  // An equal value is passed over, which ends the round trip when SetMargin itself wrote the
  // property. The other three margins are handed over unchanged.
  if (property.GetValueInt(value) && value != m_MarginTop)
    SetMargin(value, m_MarginBottom, m_MarginLeft, m_MarginRight);
  return true;
}

bool cl_WinContainer::ChangeMarginBottom(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_MarginBottom)
    SetMargin(m_MarginTop, value, m_MarginLeft, m_MarginRight);
  return true;
}

bool cl_WinContainer::ChangeMarginLeft(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_MarginLeft)
    SetMargin(m_MarginTop, m_MarginBottom, value, m_MarginRight);
  return true;
}

bool cl_WinContainer::ChangeMarginRight(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_MarginRight)
    SetMargin(m_MarginTop, m_MarginBottom, m_MarginLeft, value);
  return true;
}

// The client area keeps the element's unclipped left and top edge, so that children clipped by
// this container's own parent keep their places and are cut instead of moving.
bool cl_WinContainer::CalcScreenCoordinates(bool deep) {
  // The base class works out the shape and the clipping first; the client area below is derived
  // from both.
  cl_Window::CalcScreenCoordinates(deep);
  m_ClientArea = GetRelativeShape();
  m_ClientShape = GetShape();
  // Index 0 is the cut on the left and 3 the one at the top. A shape at x 0 with width 90 that
  // lost 10 on the left becomes x -10 and width 100 again.
  int const leftCut = GetClipAmount(0), topCut = GetClipAmount(3);
  if (leftCut > 0)
    m_ClientArea =
        cl_WinCoordinates(SaturatedSub(m_ClientArea.GetX(), leftCut), m_ClientArea.GetY(),
                          SaturatedAdd(m_ClientArea.GetWidth(), leftCut), m_ClientArea.GetHeight());
  if (topCut > 0)
    m_ClientArea =
        cl_WinCoordinates(m_ClientArea.GetX(), SaturatedSub(m_ClientArea.GetY(), topCut),
                          m_ClientArea.GetWidth(), SaturatedAdd(m_ClientArea.GetHeight(), topCut));
  // Taken before the margins come off, so ResizeSubwindows receives a size that still includes
  // them.
  int const width = m_ClientArea.GetWidth(), height = m_ClientArea.GetHeight();
  // Margins come from layouts and styles: their sums are held within int.
  cl_WinCoordinates const margins(m_MarginLeft, m_MarginTop,
                                  SaturatedSub(0, SaturatedAdd(m_MarginLeft, m_MarginRight)),
                                  SaturatedSub(0, SaturatedAdd(m_MarginTop, m_MarginBottom)));
  // The width and height in margins are negative, so adding them shrinks the area: 5 on the left
  // and 7 on the right move x by 5 and take 12 off the width.
  auto shrink = [&](cl_WinCoordinates const& r) {
    return cl_WinCoordinates(SaturatedAdd(r.GetX(), margins.GetX()),
                             SaturatedAdd(r.GetY(), margins.GetY()),
                             SaturatedAdd(r.GetWidth(), margins.GetWidth()),
                             SaturatedAdd(r.GetHeight(), margins.GetHeight()));
  };
  m_ClientArea = shrink(m_ClientArea);
  m_ClientShape = shrink(m_ClientShape);
  AddToClipArea(margins);
  // Runs before the children are calculated, so that the places and sizes it gives them count in
  // this same pass.
  if (m_ResizeSubwindows) ResizeSubwindows(width, height);
  if (deep) {
    // A child may leave the list while it is calculated; the copy keeps the walk valid.
    std::vector<cl_SmartPointer<i_2DObject>> const children(m_Children.begin(), m_Children.end());
    for (auto const& child : children)
      if (child != m_spExcluded) child->CalcScreenCoordinates(true);
  }
  // The exclusion holds for one calculation; the next one includes the child again.
  m_spExcluded = nullptr;
  return true;
}

// ---- controls by class name ----

namespace {

// Registers a new control in front: windows with tab position 0, sprites as they are.
bool RegisterControl(cl_WinContainer& container, i_2DObject& element) {
  if (auto* window = ::yarvo::DynamicCast<cl_Window>(&element))
    return container.Register(*window, 0, 0, true);
  if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(&element))
    return container.Register(*sprite, 0, true);
  return false;
}

bool IsControlClass(st_ObjectCreateStruct const* cs) {
  // Decided from the class record alone, before an object is created: the class must be creatable
  // and derive from cl_Window or cl_Sprite.
  return cs && cs->m_CreateFunc &&
         (cl_Root::IsKindOf(cs, &cl_Window::m_cs) || cl_Root::IsKindOf(cs, &cl_Sprite::m_cs));
}

}  // namespace

i_2DObject* cl_WinContainer::AddControll(char const* className, cl_WinCoordinates const& position,
                                         char const* name, char const* style) {
  if (!className) return nullptr;
  if (!IsControlClass(cl_ClassRegistrar::FindCreateStruct(className))) return nullptr;
  cl_SmartPointer<i_2DObject> element(
      ::yarvo::DynamicCast<i_2DObject>(cl_ClassRegistrar::CreateObject(className)));
  if (!element) return nullptr;
  element->SetPosition(position);
  // Up to three styles are tried in turn: the one asked for, the default of the class, and
  // default/sprite.gst. Without a style name the search starts at the second.
  if (!style || !element->SetStyleByName(style)) {
    // "cl_WinButton" is styled by "default/WinButton.gst".
    std::string fallback(className);
    for (std::size_t at = fallback.find("cl_"); at != std::string::npos; at = fallback.find("cl_"))
      fallback.erase(at, 3);
    if (!element->SetStyleByName(("default/" + fallback + ".gst").c_str()))
      element->SetStyleByName("default/sprite.gst");
  }
  // Set before registration, because a container such as cl_WinComboBox sorts and binds its parts
  // by name while registering them.
  if (name) element->SetName(name);
  if (!RegisterControl(*this, *element)) return nullptr;
  // Registration has stored a reference of its own, so the element outlives the local one; the
  // caller gets a plain pointer and owns nothing.
  return element;
}

i_2DObject* cl_WinContainer::AddClonedControl(i_2DObject* source) {
  if (!source) return nullptr;
  cl_SmartPointer<i_2DObject> clone(::yarvo::DynamicCast<i_2DObject>(source->Clone(true)));
  // The reference from Clone and the one of the smart pointer make two; dropping the first leaves
  // the smart pointer as the owner, so a clone that cannot be registered is freed on return.
  if (clone) clone->Release();  // Clone hands the copy out with a reference of its own
  if (!clone || !RegisterControl(*this, *clone)) return nullptr;
  return clone;
}

i_2DObject* cl_WinContainer::GetControllByName(char const* name, bool recursive) {
  if (!name) return nullptr;
  // Direct children are all compared before the search goes deeper, so a direct child wins over a
  // nested one of the same name.
  for (auto const& child : m_Children) {
    char const* own = child->GetName(false);  // null for a child that was never named
    if (own && std::string_view(own) == name) return child;
  }
  if (!recursive) return nullptr;
  for (auto const& child : m_Children)
    if (auto* box = ::yarvo::DynamicCast<cl_WinContainer>(child.Get()))
      if (i_2DObject* found = box->GetControllByName(name, true)) return found;
  return nullptr;
}

// ---- layout record ----

// The child nodes are put into the order of the child list, front first. The stream's walk
// writes siblings from the last node to the first, so the back-most child is recorded first;
// loading registers each child at the back, which gives the list back in reverse.
bool cl_WinContainer::CollectObjects(kernel::cl_SerializeStream& stream) {
  std::vector<cl_SmartPointer<kernel::cl_CoreNode>> others;
  // Nodes that are not registered children are held here, so that they survive RemoveAllChilds and
  // go back in behind the children.
  for (int i = 0; i < GetChildCnt(); ++i) {
    kernel::cl_CoreNode* node = GetChildAt(i);
    if (!node) continue;
    bool const listed =
        std::any_of(m_Children.begin(), m_Children.end(),
                    [&](cl_SmartPointer<i_2DObject> const& child) { return child.Get() == node; });
    if (!listed) others.emplace_back(node);
  }
  std::vector<cl_SmartPointer<i_2DObject>> listed;
  // A child registered without a child node does not have this container as its node parent; it is
  // left out, so that saving does not add it to the tree.
  for (auto const& child : m_Children)
    if (child->GetParent() == this) listed.push_back(child);
  RemoveAllChilds();
  for (auto const& child : listed) AddChild(*child);
  for (auto const& node : others) AddChild(*node);
  return cl_Window::CollectObjects(stream);
}

bool cl_WinContainer::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Window::Save(stream)) return false;
  // Load reads the fields in this same order, left, right, top, bottom, which differs from the
  // order of the parameters of SetMargin. A change here needs the same change there and a check of
  // the class version.
  stream << m_MarginLeft << m_MarginRight << m_MarginTop << m_MarginBottom;
  stream << m_ResizeSubwindows << m_DeleteSubobjects << GetPropertyState(2);
  return true;
}

// Version 0 records carry two more flags after the resize flag, which nothing uses.
bool cl_WinContainer::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Window::Load(stream)) return false;
  stream >> m_MarginLeft >> m_MarginRight >> m_MarginTop >> m_MarginBottom;
  stream >> m_ResizeSubwindows;
  if (stream.GetClassVersion(m_cs) == 0) {
    bool unused = false;
    stream >> unused >> unused;
  }
  // The border flag is a property state and not a field, so it is read into a local and then set.
  bool showBorder = false;
  stream >> m_DeleteSubobjects >> showBorder;
  SetProperty(2, showBorder);
  return true;
}

bool cl_WinContainer::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Window::PostLoadObjects(stream)) return false;
  // Load writes the margins straight into the fields without SetMargin, so the recalculation has
  // to be asked for here.
  ForceCalculation();
  kernel::cl_String script, name;
  GetValueString(ms_pEVENTSCRIPT, script);
  GetValueString(ms_pEVENTNAME, name);
  // One script and one event name serve both the action events and the window events.
  SetActionEventScript(script, name);
  SetWinEventScript(script, name);
  return true;
}

// ---- hit tests ----

i_2DObject* cl_WinContainer::GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all) {
  // A disabled container hides its children from the search as well, unless all is set.
  if (!IsEnabled() && !all) return nullptr;
  // A point outside the container ends the search, so a child reaching beyond its edge is not
  // found there. Inside it, the children are asked first because they lie in front.
  if (!i_2DObject::GetByPoint(x, y, deep, windowsOnly, all)) return nullptr;
  if (deep && !m_Children.empty()) {
    i_2DObject* found =
        windowsOnly ? GetSubwindowByPoint(x, y, true, all) : GetSubobjectByPoint(x, y, true, all);
    if (found) return found;
  }
  return this;
}

i_2DObject* cl_WinContainer::GetSubobjectByPoint(int x, int y, bool deep, bool all) {
  // The list runs from front to back, so the first hit is the topmost one.
  for (auto const& child : m_Children)
    if (i_2DObject* found = child->GetByPoint(x, y, deep, false, all)) return found;
  return nullptr;
}

i_2DObject* cl_WinContainer::GetSubwindowByPoint(int x, int y, bool deep, bool all) {
  for (auto const& child : m_Children) {
    i_2DObject* found = child->GetByPoint(x, y, deep, true, all);
    // A hit that is not a window is dropped, and the search goes on with the next child behind it.
    if (found && ::yarvo::DynamicCast<cl_Window>(found)) return found;
  }
  return nullptr;
}

bool cl_WinContainer::GetByRect(std::vector<i_2DObject*>& out, int left, int top, int right,
                                int bottom, bool overlap) {
  if (i_2DObject::GetByRect(out, left, top, right, bottom, overlap)) return true;
  if (!m_Windows.empty())
    for (auto const& child : m_Children) child->GetByRect(out, left, top, right, bottom, overlap);
  return true;
}

i_2DObject* cl_WinContainer::GetObjectByID(int id) {
  if (static_cast<int>(GetOID()) == id) return this;
  for (auto const& child : m_Children) {
    // The id of a direct child is compared whatever its class, but only windows are asked to
    // search further down.
    if (static_cast<int>(child->GetOID()) == id) return child;
    if (::yarvo::DynamicCast<cl_Window>(child.Get()))
      if (i_2DObject* found = child->GetObjectByID(id)) return found;
  }
  return nullptr;
}

cl_Window* cl_WinContainer::GetWindowByID(int id) {
  if (static_cast<int>(GetOID()) == id) return this;
  // Walks m_Windows, so the ids of this container's sprites are not compared, unlike in
  // GetObjectByID.
  for (auto const& child : m_Windows)
    if (cl_Window* found = child->GetWindowByID(id)) return found;
  return nullptr;
}

// ---- z-order ----

bool cl_WinContainer::ChangeZOrder(i_2DObject& element, EN_2DC_Z_ORDER move, int steps) {
  if (!MoveInZOrder(m_Children, element, move, steps)) return false;
  // The manager needs to hear of the new order only while the container is rendered; the list
  // itself has changed in either case.
  if (IsRendered()) WinContainerManager()->SetOrderHasChanged();
  return true;
}

bool cl_WinContainer::GetZOrderValue(i_2DObject* element, int& index) const {
  // An element that belongs to another container has no index in this list.
  if (!element || element->GetParentWindow() != this) return false;
  return FindZOrderIndex(m_Children, element, index);
}

// Children lie in front of the container's own quad.
void cl_WinContainer::RecalcZOrder() {
  // The calls run from front to back: the border, then the children in list order, and the
  // container's own quad last. Another order would put the quad over its children.
  if (cl_WinBorder* border = GetBorder()) border->RecalcZOrder();
  for (auto const& child : m_Children) child->RecalcZOrder();
  i_2DObject::RecalcZOrder();
}

// ---- passed on to the children ----

void cl_WinContainer::SetRender(bool on) {
  // The early return keeps a repeated call from running through the whole tree again.
  if (on == IsRendered()) return;
  cl_Window::SetRender(on);
  // The children of a hidden container stay off; Show turns them on once the container is visible
  // and rendered.
  if (IsOwnVisible())
    for (auto const& child : m_Children) child->SetRender(on);
}

void cl_WinContainer::StopUpdate() {
  i_2DObject::StopUpdate();
  for (auto const& child : m_Children) child->StopUpdate();
}

void cl_WinContainer::Show() {
  if (IsOwnVisible()) return;
  cl_Window::Show();
  if (IsRendered())
    for (auto const& child : m_Children) child->SetRender(true);
}

void cl_WinContainer::Hide() {
  if (!IsOwnVisible()) return;
  cl_Window::Hide();
  // In a container that is not rendered the children are already off, so there is nothing to pass
  // on.
  if (IsRendered())
    for (auto const& child : m_Children) child->SetRender(false);
}

void cl_WinContainer::SetAlpha(int alpha, bool all) {
  i_2DObject::SetAlpha(alpha, all);
  if (all)
    for (auto const& child : m_Children) child->SetAlpha(alpha, all);
}

void cl_WinContainer::AddToAlpha(int change, bool all) {
  cl_Window::AddToAlpha(change, all);
  if (all)
    for (auto const& child : m_Children) child->AddToAlpha(change, all);
}

void cl_WinContainer::ResetColor(bool all) {
  i_2DObject::ResetColor(all);
  if (all)
    for (auto const& child : m_Children) child->ResetColor(all);
}

void cl_WinContainer::ResetAlpha(bool all) {
  i_2DObject::ResetAlpha(all);
  if (all)
    for (auto const& child : m_Children) child->ResetAlpha(all);
}

void cl_WinContainer::SetRotation(float degrees, bool all) {
  // The base class gets false because the children are rotated here; each child receives all and
  // passes it on in turn.
  cl_Window::SetRotation(degrees, false);
  if (all)
    for (auto const& child : m_Children) child->SetRotation(degrees, all);
}

void cl_WinContainer::AddToRotation(float degrees, bool all) {
  cl_Window::AddToRotation(degrees, false);
  if (all)
    for (auto const& child : m_Children) child->AddToRotation(degrees, all);
}

void cl_WinContainer::DeInit() {
  i_2DObject::DeInit();
  for (auto const& child : m_Children) child->DeInit();
}

void cl_WinContainer::ProcessResolution(EN_2DC_ALIGNMENT size, EN_2DC_ALIGNMENT position,
                                        bool all) {
  i_2DObject::ProcessResolution(size, position, all);
  if (all)
    for (auto const& child : m_Children) child->ProcessResolution(size, position, all);
}

// ---- effects ----

void cl_WinContainer::StopEffect(bool all) {
  // The children are served first and pass the call on themselves. The container's own effect
  // follows with false, so that the children are not reached twice.
  if (all) {
    for (auto const& child : m_Children) child->StopEffect(true);
  }
  cl_Window::StopEffect(false);
}

void cl_WinContainer::RemoveEffect(bool all) {
  if (all) {
    for (auto const& child : m_Children) child->RemoveEffect(true);
  }
  cl_Window::RemoveEffect(false);
}

void cl_WinContainer::CallEffect(bool all) {
  if (all) {
    for (auto const& child : m_Children) child->CallEffect(true);
  }
  cl_Window::CallEffect(false);
}

// ---- scrolling ----

void cl_WinContainer::ScrollXY(int dx, int dy, float seconds) {
  // The list may not change under the loop: a stop callback could unregister a child.
  t_ChildList const children = m_Children;
  for (auto const& child : children) {
    if (!child) continue;
    cl_WinCoordinates start = child->GetPosition();
    // A move under way counts from its end point, not from where the child is now, so quick
    // scrolls add up: a child heading for y 20 that is scrolled by another 20 aims at 40. The end
    // point is read before the effect is stopped.
    if (auto* running = ::yarvo::DynamicCast<cl_MoveEffect>(child->GetEffect()))
      start = running->GetEndPoint();
    child->StopEffect(false);
    int const x = SaturatedAdd(start.GetX(), dx), y = SaturatedAdd(start.GetY(), dy);
    // Without a duration, or for a child that is not visible, the target is set at once.
    if (seconds > 0.0f && child->IsVisible()) {
      child->SetEffect(*new cl_MoveEffect(cl_WinCoordinates(x, y, 0, 0), seconds), true);
      child->StartEffect();
    } else {
      child->SetPosition(x, y, -1, -1);
    }
  }
}

bool cl_WinContainer::InScroll() const {
  if (m_Children.empty() || !m_Children.front()) return false;
  // ScrollXY moves all the children together, so the front child answers for the rest.
  auto const* move = ::yarvo::DynamicCast<cl_MoveEffect>(m_Children.front()->GetEffect());
  return move && move->IsRunning();
}

// ---- lookups ----

bool cl_WinContainer::GetControllsByStringProperty(char const* property, char const* value,
                                                   std::vector<i_2DObject*>& out) {
  if (!property || !value) return false;
  // Matches are appended to out, which is not cleared, and a child comes before the matches inside
  // it. Values are compared without regard to case, and the container itself is not tested.
  for (auto const& child : m_Children) {
    kernel::cl_String text;
    if (child->GetValueString(property, text) && kernel::EqualsNoCase(text.GetBuffer(), value))
      out.push_back(child);
    if (auto* container = ::yarvo::DynamicCast<cl_WinContainer>(child.Get()))
      container->GetControllsByStringProperty(property, value, out);
  }
  return true;
}

i_2DObject* cl_WinContainer::GetVisibleObjectByPosition(int x, int y) {
  for (auto const& child : m_Children) {
    // What lies inside a container is asked before the container itself, because it lies in front
    // of it.
    if (auto* container = ::yarvo::DynamicCast<cl_WinContainer>(child.Get())) {
      if (i_2DObject* found = container->GetVisibleObjectByPosition(x, y)) return found;
    }
    // The last argument lets disabled children be found as well; what counts here is what can be
    // seen.
    if (!child->GetByPoint(x, y, false, false, true)) continue;
    if (child->IsVisible() && child->GetAlpha() > 0) return child;
    auto* window = ::yarvo::DynamicCast<cl_Window>(child.Get());
    // A fully transparent window still counts when its border is switched on and can be seen:
    // alpha 0 with a border of alpha 255 is a hit, while alpha 0 without a border lets the search
    // go on behind it.
    if (window && window->GetPropertyState(2) && window->GetBorder() &&
        window->GetBorder()->GetColor().GetAlpha() > 0)
      return child;
  }
  return nullptr;
}

}  // namespace yarvo::playcore
