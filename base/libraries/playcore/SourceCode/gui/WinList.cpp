// Lists: child windows stacked from the top, a spacing apart.
#include "playcore/WinList.h"

#include <algorithm>
#include <vector>

#include "Saturate.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

YARVO_IMPLEMENT_CLASS(cl_WinList, cl_WinContainer, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinList)

cl_PropertyID const* cl_WinList::ms_pLIST_SPACE = nullptr;

void cl_WinList::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pLIST_SPACE, &cl_WinList::ChangeListSpace);
}

cl_WinList::cl_WinList() { InitListMembers(); }

cl_WinList::cl_WinList(int x, int y, int width, int height) : cl_WinContainer(x, y, width, height) {
  InitListMembers();
}

void cl_WinList::InitListMembers() {
  if (!ms_pLIST_SPACE)
    ms_pLIST_SPACE = kernel::cl_PropertyIDFactory::GetInstance()->GetPropertyID("LIST_SPACE");
  m_Width = 0, m_NextY = 0, m_Spacing = 2;
  SetValueInt(ms_pLIST_SPACE, 2);
  InitCallbacks();
}

// A window the container refuses leaves the stack as it was, so the next one closes the gap.
bool cl_WinList::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  int const y = m_NextY;
  window.SetPosition(0, y, -1, -1);
  window.SetCanGetFocus(true);
  if (!cl_WinContainer::Register(window, tabPosition, where, addChildNode)) return false;
  m_NextY = SaturatedAdd(y, SaturatedAdd(window.GetPosition().GetHeight(), m_Spacing));
  Resize(window.GetPosition().GetWidth(), 0);
  return true;
}

bool cl_WinList::Unregister(cl_Window& window) {
  if (!cl_WinContainer::Unregister(window)) return false;
  UpdatePositions();
  return true;
}

void cl_WinList::UnregisterAll() {
  m_NextY = 0;
  cl_WinContainer::UnregisterAll();
}

void cl_WinList::UpdatePositions() {
  m_NextY = 0;
  for (int i = 0; i < GetNumOfSubwindows(); ++i) {
    cl_Window* window = GetWindowAt(i);
    window->SetPosition(window->GetPosition().GetX(), m_NextY, -1, -1);
    m_NextY = SaturatedAdd(m_NextY, SaturatedAdd(m_Spacing, window->GetPosition().GetHeight()));
  }
}

void cl_WinList::SetSpaceBetweenElements(int spacing) {
  m_Spacing = spacing;
  UpdatePositions();
}

bool cl_WinList::ChangeListSpace(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Spacing) SetSpaceBetweenElements(value);
  return true;
}

void cl_WinList::Resize(int width, int) {
  m_Width = std::max(m_Width, width);
  SetClientAreaSize(m_Width, SaturatedSub(m_NextY, m_Spacing));
}

// The stream records sibling nodes from the last to the first, and loading registers them in the
// order read; the other containers keep their front-to-back order that way. A list stacks its
// windows in registration order instead, so its child windows are put in reverse registration
// order here (every other child node after them) and come back stacked as they were.
bool cl_WinList::CollectObjects(kernel::cl_SerializeStream& stream) {
  std::vector<cl_SmartPointer<kernel::cl_CoreNode>> nodes;
  for (int i = GetNumOfSubwindows() - 1; i >= 0; --i) {
    cl_Window* window = GetWindowAt(i);
    if (window->GetParent() == this) nodes.emplace_back(window);
  }
  std::size_t const windows = nodes.size();
  for (int i = 0; i < GetChildCnt(); ++i) {
    kernel::cl_CoreNode* node = GetChildAt(i);
    if (node && std::find(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(windows),
                          node) == nodes.begin() + static_cast<std::ptrdiff_t>(windows))
      nodes.emplace_back(node);
  }
  RemoveAllChilds();
  for (auto const& node : nodes) AddChild(*node);
  return cl_Window::CollectObjects(stream);
}

bool cl_WinList::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Save(stream)) return false;
  stream << static_cast<int32_t>(m_Spacing);
  return true;
}

bool cl_WinList::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Load(stream)) return false;
  int32_t spacing = 0;
  stream >> spacing;
  m_Spacing = spacing;
  return true;
}

}  // namespace yarvo::playcore
