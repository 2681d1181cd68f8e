#include "kernel/CoreNode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "StreamCount.h"
#include "TreeShape.h"
#include "kernel/KeptNodeLookup.h"
#include "kernel/StringTokenizer.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_CoreNode, cl_PropertyHolder, 0)

// ---- the tree's shape, as kept lookups see it

// Plain data, as the watched nodes below.
uint64_t tree_shape::g_Generation = 1;

namespace {

// Plain data, touched on the simulation's thread only, as the tree is. The watched nodes are the
// few that kept lookups searched (the root, mostly); a stale entry (a node gone, its address
// taken by another) only makes a change count that did not need to.
constexpr std::size_t kMaxWatched = 32;
cl_CoreNode const* g_Watched[kMaxWatched] = {};
std::size_t g_WatchedCount = 0;

bool IsWatched(cl_CoreNode const* node) {
  for (std::size_t i = 0; i < g_WatchedCount; ++i) {
    if (g_Watched[i] == node) return true;
  }
  return false;
}

void Watch(cl_CoreNode const* node) {
  if (IsWatched(node)) return;
  if (g_WatchedCount == kMaxWatched) {
    // Full: start afresh. Every kept answer is asked again and marks what it needs.
    g_WatchedCount = 0;
    ++tree_shape::g_Generation;
  }
  g_Watched[g_WatchedCount++] = node;
}

}  // namespace

namespace tree_shape {

uint64_t Generation() { return g_Generation; }

void Changed() { ++g_Generation; }

void NodeChanged(cl_CoreNode const* node) {
  if (IsWatched(node)) ++g_Generation;
}

}  // namespace tree_shape

namespace {

// Keeps the first `count` slots (count is at most the size).
// The storage is given back once most of it stands empty, as a fresh array of the kept slots
// would.
template <class T>
void Truncate(cl_Array<T>& slots, int count) {
  if (count >= slots.GetSize()) return;
  slots.Shrink(count);
  slots.SetCapacity(count);
}

template <class T>
void GrowTo(cl_Array<T>& slots, int count) {
  // Only where the room runs out: a smaller request would shrink a reservation.
  if (count > slots.GetSize() && static_cast<std::size_t>(count) > slots.GetCapacity())
    slots.SetCapacity(count);
  while (slots.GetSize() < count) slots.Add(T());
}

// Moved down in place, so the references held do not change hands.
template <class T>
void DropEmptySlots(cl_Array<T>& slots) {
  int filled = 0;
  for (int i = 0; i < slots.GetSize(); ++i) {
    if (!slots[i]) continue;
    if (filled != i) slots[filled] = std::move(slots[i]);
    ++filled;
  }
  Truncate(slots, filled);
}

// Below this many child slots a plain scan finds a name quickest; from it on the name index pays.
constexpr int kNameIndexFrom = 8;
// From this many child slots on, the slot of a child is looked up by the child.
constexpr int kChildIndexFrom = 64;
constexpr int kChildScansBeforeIndex = 4;

// The components of a backslash path, split exactly as the string tokenizer splits it (runs of
// backslashes separate components, a trailing backslash gives one final empty component), but
// as views into the path: a lookup makes no strings.
class cl_PathComponents {
 public:
  explicit cl_PathComponents(std::string_view path) : m_Path(path) {}

  bool Next(std::string_view& out) {
    std::size_t const length = m_Path.size();
    std::size_t start = 0;
    if (!m_bStarted) {
      m_bStarted = true;
      start = SkipDelimiters(0);
      if (start >= length) {
        m_Position = length;
        return false;
      }
    } else {
      if (m_Position >= length) return false;
      start = SkipDelimiters(m_Position + 1);
      if (start >= length) {
        out = std::string_view();
        m_Position = length;
        return true;
      }
    }
    std::size_t end = m_Path.find('\\', start);
    if (end == std::string_view::npos) end = length;
    out = m_Path.substr(start, end - start);
    m_Position = end;  // the delimiter that ended the component, or the end
    return true;
  }

 private:
  std::size_t SkipDelimiters(std::size_t at) const {
    while (at < m_Path.size() && m_Path[at] == '\\') ++at;
    return at;
  }

  std::string_view m_Path;
  std::size_t m_Position = 0;
  bool m_bStarted = false;
};

bool NameEquals(cl_CoreNode const* node, std::string_view name) {
  char const* own = node->GetName();
  return own && EqualsNoCase(std::string_view(own), name);
}

}  // namespace

// Child slots by the case-folded hash of the child's name. Equal hashes (equal names or a
// collision) share a key; the lookup compares the names and takes the lowest slot.
// The slots of a node with many children by name and by child, each built on its first use and
// kept up to date from then on. Both are only looked up, never walked.

// Child to slot, by open addressing in one block: built for many children at once, it
// allocates once instead of once for each child. Only looked up, never walked, so the addresses
// it hashes decide no order. Not in an anonymous namespace: the node's index, a type of outside
// linkage, holds one (g++ warns about that when this file is compiled inside another).
class cl_CoreNodeChildSlots {
 public:
  void Reserve(std::size_t count) {
    if (count * 2 > m_Cells.size()) Rehash(count * 2);
  }
  // Files `child` under `slot`, in place of any slot it had.
  void Set(cl_CoreNode const* child, int slot) {
    if ((m_Used + 1) * 2 > m_Cells.size()) Rehash(m_Cells.size() * 2);
    std::size_t at = Home(child);
    while (m_Cells[at].child && m_Cells[at].child != child) at = (at + 1) & Mask();
    if (!m_Cells[at].child) ++m_Used;
    m_Cells[at] = {child, slot};
  }
  int Find(cl_CoreNode const* child) const {
    if (m_Used == 0) return -1;
    for (std::size_t at = Home(child);; at = (at + 1) & Mask()) {
      if (m_Cells[at].child == child) return m_Cells[at].slot;
      if (!m_Cells[at].child) return -1;
    }
  }
  // Forgets `child` when it is filed under `slot`.
  void Erase(cl_CoreNode const* child, int slot) {
    if (m_Used == 0) return;
    std::size_t hole = Home(child);
    while (m_Cells[hole].child != child) {
      if (!m_Cells[hole].child) return;
      hole = (hole + 1) & Mask();
    }
    if (m_Cells[hole].slot != slot) return;
    // Entries after the hole that could stand in it move back, so no search stops short.
    for (std::size_t next = (hole + 1) & Mask(); m_Cells[next].child; next = (next + 1) & Mask()) {
      std::size_t const home = Home(m_Cells[next].child);
      if (((next - home) & Mask()) >= ((next - hole) & Mask())) {
        m_Cells[hole] = m_Cells[next];
        hole = next;
      }
    }
    m_Cells[hole] = {};
    --m_Used;
  }

 private:
  struct st_Cell {
    cl_CoreNode const* child = nullptr;
    int slot = -1;
  };
  std::size_t Mask() const { return m_Cells.size() - 1; }
  std::size_t Home(cl_CoreNode const* child) const {
    uint64_t const hash =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(child)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(hash >> 32) & Mask();
  }
  void Rehash(std::size_t wanted) {
    std::size_t size = 16;
    while (size < wanted) size <<= 1;
    std::vector<st_Cell> old(size);
    old.swap(m_Cells);
    m_Used = 0;
    for (st_Cell const& cell : old) {
      if (cell.child) Set(cell.child, cell.slot);
    }
  }
  std::vector<st_Cell> m_Cells;
  std::size_t m_Used = 0;
};

struct cl_CoreNode::st_NameIndex {
  std::unordered_multimap<uint32_t, int> m_Slots;
  bool m_bNames = false;
  cl_CoreNodeChildSlots m_ByChild;
  bool m_bChildren = false;
  int m_ChildScans = 0;  // children looked for by scanning since the slots were last reshaped

  void Add(cl_CoreNode const* child, int index) {
    AddName(child, index);
    if (m_bChildren) m_ByChild.Set(child, index);
  }
  void Drop(cl_CoreNode const* child, int index) {
    if (m_bChildren) m_ByChild.Erase(child, index);
    DropName(child, index);
  }
  void AddName(cl_CoreNode const* child, int index) {
    if (!m_bNames) return;
    if (char const* name = child->GetName()) m_Slots.emplace(HashNoCase(name), index);
  }
  void DropName(cl_CoreNode const* child, int index) {
    if (!m_bNames) return;
    char const* name = child->GetName();
    if (!name) return;
    auto [first, last] = m_Slots.equal_range(HashNoCase(name));
    for (auto it = first; it != last; ++it) {
      if (it->second == index) {
        m_Slots.erase(it);
        return;
      }
    }
  }
};

cl_CoreNode::cl_CoreNode() { RegisterID(); }

cl_CoreNode::cl_CoreNode(char const* name) {
  SetName(name);
  RegisterID();
}

cl_CoreNode::cl_CoreNode(cl_CoreNode const& other) : cl_PropertyHolder(other) {
  SetName(other.GetName());
  CopyAllLinks(other);
  RegisterID();
}

cl_CoreNode& cl_CoreNode::operator=(cl_CoreNode const& other) {
  if (this == &other) return *this;
  cl_PropertyHolder::operator=(other);
  SetName(other.GetName());
  RemoveAllLinks();
  CopyAllLinks(other);
  return *this;
}

cl_CoreNode::~cl_CoreNode() {
  if (cl_Core* core = cl_Core::PeekInstance()) core->UnRegisterNodeID(m_UniqueID, *this);
  for (cl_SmartPointer<cl_CoreNode>& child : m_Children) {
    if (child) child->m_pParent = nullptr;
  }
  m_Children.Clear();
  // Still listed by the parent only after a surplus Release: that reference is gone already.
  if (m_pParent) {
    for (cl_SmartPointer<cl_CoreNode>& slot : m_pParent->m_Children) {
      if (slot.Get() == this) slot.Detach();
    }
    m_pParent->ChildSlotsReshaped();
    m_pParent = nullptr;
  }
  m_Links.Clear();
}

void cl_CoreNode::RegisterID() {
  cl_Core* core = cl_Core::GetInstance();
  if (!core) return;
  m_UniqueID = core->GetNextUniqueID();
  core->RegisterNodeID(m_UniqueID, *this);
}

char const* cl_CoreNode::GetName(bool printable) const {
  if (m_pName) return m_pName.get();
  return printable ? "(null)" : nullptr;
}

void cl_CoreNode::SetName(char const* name) {
  if (name == m_pName.get()) return;
  std::unique_ptr<char[]> copy;
  if (name) {
    size_t const length = std::strlen(name);
    copy.reset(new (std::nothrow) char[length + 1]);
    if (!copy) return;
    std::memcpy(copy.get(), name, length + 1);
  }
  // The parent's name index files this child under its old name: its entries move to the new
  // one. Dropping the index instead would make the next look-up among many children rebuild it
  // whole, so naming children one after another would cost the square of their number. A load
  // that links a child into another slot may leave it in two, so every slot holding it moves.
  st_NameIndex* const index =
      m_pParent && m_pParent->m_pNameIndex && m_pParent->m_pNameIndex->m_bNames
          ? m_pParent->m_pNameIndex.get()
          : nullptr;
  std::vector<int> slots;
  if (index) {
    for (int i = 0, count = m_pParent->GetChildCnt(); i < count; ++i) {
      if (m_pParent->m_Children[i].Get() == this) {
        slots.push_back(i);
        index->DropName(this, i);
      }
    }
  }
  m_pName = std::move(copy);
  for (int slot : slots) index->AddName(this, slot);
  // A path through the parent may now find this node, or no longer find it.
  if (m_pParent) tree_shape::NodeChanged(m_pParent);
}

int cl_CoreNode::ProcessCustomCommand(unsigned int, void*) { return 0; }

// ---- children ----

cl_CoreNode* cl_CoreNode::GetChildAt(int index) const {
  if (index < 0 || index >= GetChildCnt()) return nullptr;
  return m_Children[index];
}

// Only a node with a child can be an ancestor, so the walk up from here goes in step with a
// look for the node's first child and ends with whichever finishes first. A load that links a
// chain root first attaches nodes whose slots are still empty, and one that links it leaf
// first attaches them below nodes without a parent: neither walks the whole ancestry for each
// record.
bool cl_CoreNode::IsSelfOrAncestor(cl_CoreNode const* node) const {
  if (node == this) return true;
  if (!node || node->m_pParent == this) return false;
  int const slots = node->GetChildCnt();
  int slot = 0;
  bool hasChild = false;
  for (cl_CoreNode const* at = m_pParent; at; at = at->m_pParent) {
    if (at == node) return true;
    if (hasChild) continue;
    if (slot == slots) return false;
    hasChild = node->m_Children[slot++] != nullptr;
  }
  return false;
}

// The slot of a child of this node, looked for from `near` outwards: a load fills the slots
// in rising order, so a child that moves within its parent is found just below its new slot.
int cl_CoreNode::ChildSlotNear(cl_CoreNode const* child, int near) const {
  int const slots = GetChildCnt();
  for (int i = (near < slots ? near : slots) - 1; i >= 0; --i) {
    if (m_Children[i].Get() == child) return i;
  }
  for (int i = near; i < slots; ++i) {
    if (m_Children[i].Get() == child) return i;
  }
  return -1;
}

bool cl_CoreNode::AddChild(cl_CoreNode& child) {
  if (IsSelfOrAncestor(&child)) return false;
  cl_SmartPointer<cl_CoreNode> hold(&child);
  if (child.m_pParent) child.m_pParent->RemoveChild(child);
  child.m_pParent = this;
  int index = TakeFreeChildSlot();
  if (index >= 0) {
    m_Children[index] = &child;
  } else {
    index = m_Children.GetSize();
    m_Children.Add(hold);
  }
  child.m_ParentSlot = index;
  ChildSlotChanged(index, nullptr, &child);
  return true;
}

bool cl_CoreNode::SetChildAt(cl_CoreNode* child, int index) {
  if (index < 0) return false;
  if (child && IsSelfOrAncestor(child)) return false;
  cl_SmartPointer<cl_CoreNode> hold(child);
  if (child) {
    if (child->m_pParent == this) {
      if (int old = ChildSlotNear(child, index); old >= 0) {
        ChildSlotChanged(old, child, nullptr);
        m_Children[old] = nullptr;
      }
    } else if (child->m_pParent) {
      child->m_pParent->RemoveChild(*child);
    }
    child->m_pParent = this;
  }
  if (index < GetChildCnt()) {
    if (cl_CoreNode* old = m_Children[index]; old && old != child) old->m_pParent = nullptr;
  } else {
    int const grownFrom = GetChildCnt();
    GrowTo(m_Children, index + 1);
    for (int i = grownFrom; i <= index; ++i) ChildSlotChanged(i, nullptr, nullptr);
  }
  if (cl_CoreNode* old = m_Children[index]; old != child) {
    ChildSlotChanged(index, old, child);
    m_Children[index] = child;
  }
  if (child) child->m_ParentSlot = index;
  // A null child in the last slot cuts the empty slots before it; slot 0 is never looked at,
  // so one slot stays unless the index itself is 0.
  if (!child && index == GetChildCnt() - 1) {
    int last = index - 1;
    while (last > 0 && !m_Children[last]) --last;
    Truncate(m_Children, index == 0 ? 0 : last + 1);
  }
  return true;
}

bool cl_CoreNode::RemoveChild(cl_CoreNode& child) {
  int slot = GetChildPos(&child);
  if (slot < 0) return false;
  child.m_pParent = nullptr;
  ChildSlotChanged(slot, &child, nullptr);
  m_Children[slot] = nullptr;  // may destroy the child
  return true;
}

void cl_CoreNode::RemoveAllChilds() {
  for (cl_SmartPointer<cl_CoreNode>& child : m_Children) {
    if (child) child->m_pParent = nullptr;
  }
  cl_Array<cl_SmartPointer<cl_CoreNode>> gone;
  gone.Swap(m_Children);
  ChildSlotsReshaped();
}

void cl_CoreNode::Remove() {
  if (m_pParent) m_pParent->RemoveChild(*this);
}

// ---- links ----

cl_RootRef* cl_CoreNode::GetLinkAt(int index) const {
  if (index < 0 || index >= GetLinkCnt()) return nullptr;
  return m_Links[index];
}

bool cl_CoreNode::AddLink(cl_RootRef& object) {
  for (cl_SmartPointer<cl_RootRef>& slot : m_Links) {
    if (!slot) {
      slot = &object;
      return true;
    }
  }
  m_Links.Add(cl_SmartPointer<cl_RootRef>(&object));
  return true;
}

void cl_CoreNode::AppendLink(cl_RootRef& object) {
  m_Links.Add(cl_SmartPointer<cl_RootRef>(&object));
}

bool cl_CoreNode::SetLinkAt(int index, cl_RootRef* object) {
  if (index < 0) return false;
  GrowTo(m_Links, index + 1);
  if (m_Links[index].Get() != object) m_Links[index] = object;
  if (!object && index == GetLinkCnt() - 1) {
    int last = index - 1;
    while (last >= 0 && !m_Links[last]) --last;
    Truncate(m_Links, last + 1);
  }
  return true;
}

void cl_CoreNode::ReserveLinks(int count) {
  if (count > 0 && static_cast<std::size_t>(count) > m_Links.GetCapacity())
    m_Links.SetCapacity(count);
}

bool cl_CoreNode::RemoveLink(cl_RootRef& object) {
  // Held: the last slot may hold the last reference while the others are still compared.
  cl_SmartPointer<cl_RootRef> hold(&object);
  for (cl_SmartPointer<cl_RootRef>& slot : m_Links) {
    if (slot.Get() == &object) slot = nullptr;
  }
  return true;
}

bool cl_CoreNode::RemoveLinkAt(int index) {
  if (index < 0 || index >= GetLinkCnt()) return false;
  m_Links[index] = nullptr;
  return true;
}

bool cl_CoreNode::RemoveAllLinks() {
  cl_Array<cl_SmartPointer<cl_RootRef>> gone;
  gone.Swap(m_Links);
  return true;
}

void cl_CoreNode::CopyAllLinks(cl_CoreNode const& other) {
  if (&other == this) {
    cl_Array<cl_SmartPointer<cl_RootRef>> copy(m_Links);
    for (cl_SmartPointer<cl_RootRef> const& link : copy) m_Links.Add(link);
    return;
  }
  for (cl_SmartPointer<cl_RootRef> const& link : other.m_Links) m_Links.Add(link);
}

bool cl_CoreNode::IsLink(cl_RootRef const& object) const {
  for (cl_SmartPointer<cl_RootRef> const& link : m_Links) {
    if (link.Get() == &object) return true;
  }
  return false;
}

// ---- lookups ----

cl_CoreNode* cl_CoreNode::FindChild(char const* name) const {
  if (!name) return nullptr;
  int const slot = FindChildSlot(name);
  return slot < 0 ? nullptr : m_Children[slot].Get();
}

int cl_CoreNode::FindChildSlot(std::string_view name) const {
  int const count = GetChildCnt();
  if (count < kNameIndexFrom) {
    for (int i = 0; i < count; ++i) {
      if (m_Children[i] && NameEquals(m_Children[i], name)) return i;
    }
    return -1;
  }
  if (!m_pNameIndex) m_pNameIndex.reset(new (std::nothrow) st_NameIndex());
  if (!m_pNameIndex) return -1;
  if (!m_pNameIndex->m_bNames) {
    m_pNameIndex->m_Slots.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (char const* name = m_Children[i] ? m_Children[i]->GetName() : nullptr)
        m_pNameIndex->m_Slots.emplace(HashNoCase(name), i);
    }
    m_pNameIndex->m_bNames = true;
  }
  int found = -1;
  auto [first, last] = m_pNameIndex->m_Slots.equal_range(HashNoCase(name));
  for (auto it = first; it != last; ++it) {
    int const i = it->second;
    if ((found < 0 || i < found) && i < count && m_Children[i] && NameEquals(m_Children[i], name)) {
      found = i;
    }
  }
  return found;
}

// ---- kept lookups

cl_CoreNode* cl_KeptNodeLookup::Find() {
  cl_Core* core = cl_Core::PeekInstance();
  if (!core) return nullptr;
  if (core == m_pCore && m_Generation == tree_shape::Generation()) return m_pFound;
  // Taken before the walk: a walk that has to start the watched nodes afresh leaves this answer
  // to be asked again next time.
  m_pCore = core;
  m_Generation = tree_shape::Generation();
  m_pFound = nullptr;
  // As cl_Core::FindNode walks, each node watched before it is searched.
  if (!m_pPath) return nullptr;
  if ((m_pFound = core->FindNodeFastPath(m_pPath))) return m_pFound;
  cl_CoreNode const* at = core->GetRoot();
  if (m_pPath[0] != '\\' || !at) return nullptr;
  cl_PathComponents components(m_pPath + 1);
  std::string_view component;
  std::string name;
  while (at && components.Next(component)) {
    Watch(at);
    name.assign(component);
    at = at->FindChild(name.c_str());
  }
  m_pFound = const_cast<cl_CoreNode*>(at);
  return m_pFound;
}

cl_CoreNode* cl_KeptChildLookup::FindAnew(cl_CoreNode const& parent) {
  // Watched first: watching may start the list afresh, which changes the generation.
  Watch(&parent);
  m_pParent = &parent;
  m_Generation = tree_shape::Generation();
  m_pFound = parent.FindChild(m_pName);
  return m_pFound;
}

cl_CoreNode* cl_CoreNode::WalkPath(std::string_view path, std::string_view* missing) const {
  cl_PathComponents components(path);
  cl_CoreNode const* at = this;
  std::string_view component;
  while (components.Next(component)) {
    int const slot = at->FindChildSlot(component);
    if (slot < 0) {
      if (missing) *missing = component;
      return nullptr;
    }
    at = at->m_Children[slot];
  }
  return const_cast<cl_CoreNode*>(at);
}

void cl_CoreNode::ChildSlotChanged(int index, cl_CoreNode const* before, cl_CoreNode const* after) {
  tree_shape::NodeChanged(this);
  if (m_pNameIndex) {
    if (before) m_pNameIndex->Drop(before, index);
    if (after) m_pNameIndex->Add(after, index);
  }
  if (!after && m_bFreeChildSlotsKnown) {
    // Entries are checked when taken, so a slot emptied and filled again may stay listed; past
    // a bound the list starts afresh rather than grow.
    if (m_FreeChildSlots.size() > 2 * static_cast<std::size_t>(GetChildCnt()) + 16) {
      m_FreeChildSlots.clear();
      m_bFreeChildSlotsKnown = false;
      return;
    }
    m_FreeChildSlots.push_back(index);
    std::push_heap(m_FreeChildSlots.begin(), m_FreeChildSlots.end(), std::greater<int>());
  }
}

void cl_CoreNode::ChildSlotsReshaped() {
  tree_shape::NodeChanged(this);
  m_pNameIndex.reset();
  m_FreeChildSlots.clear();
  m_bFreeChildSlotsKnown = false;
}

int cl_CoreNode::TakeFreeChildSlot() {
  int const count = GetChildCnt();
  if (!m_bFreeChildSlotsKnown) {
    m_FreeChildSlots.clear();
    for (int i = 0; i < count; ++i) {
      if (!m_Children[i]) m_FreeChildSlots.push_back(i);  // ascending: already a min-heap
    }
    m_bFreeChildSlotsKnown = true;
  }
  while (!m_FreeChildSlots.empty()) {
    int const index = m_FreeChildSlots.front();
    std::pop_heap(m_FreeChildSlots.begin(), m_FreeChildSlots.end(), std::greater<int>());
    m_FreeChildSlots.pop_back();
    if (index < count && !m_Children[index]) return index;
  }
  return -1;
}

cl_CoreNode* cl_CoreNode::FindChildDepth(char const* name) const {
  if (cl_CoreNode* found = FindChild(name)) return found;
  if (!name) return nullptr;
  for (cl_SmartPointer<cl_CoreNode> const& child : m_Children) {
    if (!child) continue;
    if (cl_CoreNode* found = child->FindChildDepth(name)) return found;
  }
  return nullptr;
}

cl_CoreNode* cl_CoreNode::FindLink(char const* name) const {
  if (!name) return nullptr;
  for (cl_SmartPointer<cl_RootRef> const& link : m_Links) {
    cl_CoreNode* node = ::yarvo::DynamicCast<cl_CoreNode>(link.Get());
    if (node && EqualsNoCase(node->GetName(), name)) return node;
  }
  return nullptr;
}

cl_CoreNode* cl_CoreNode::FindNode(char const* path) const {
  if (!path) return nullptr;
  if (path[0] == '\\') ++path;
  return WalkPath(path, nullptr);
}

int cl_CoreNode::GetChildPos(char const* name) const {
  if (!name) return -1;
  return FindChildSlot(name);
}

int cl_CoreNode::GetChildPos(cl_CoreNode const* child) const {
  if (!child) return -1;
  int const count = GetChildCnt();
  // Taking children out of a node of many, one by one, must not scan them all each time: the
  // slot the child was put in is tried first.
  if (int const hint = child->m_ParentSlot;
      child->m_pParent == this && hint >= 0 && hint < count && m_Children[hint].Get() == child) {
    return hint;
  }
  if (count >= kChildIndexFrom) {
    // For children whose slots were filled by other means. Built only once several look-ups
    // came since the last reshaping: a node whose slots are reshaped between single look-ups
    // keeps its plain scan.
    if (!m_pNameIndex) m_pNameIndex.reset(new (std::nothrow) st_NameIndex());
    if (m_pNameIndex && !m_pNameIndex->m_bChildren &&
        ++m_pNameIndex->m_ChildScans > kChildScansBeforeIndex) {
      m_pNameIndex->m_ByChild.Reserve(static_cast<std::size_t>(count));
      // From the last slot down: where a child stood in two slots, the first one is kept.
      for (int i = count; i-- > 0;) {
        if (m_Children[i]) m_pNameIndex->m_ByChild.Set(m_Children[i].Get(), i);
      }
      m_pNameIndex->m_bChildren = true;
    }
    if (m_pNameIndex && m_pNameIndex->m_bChildren) {
      int const found = m_pNameIndex->m_ByChild.Find(child);
      if (found >= 0 && found < count && m_Children[found].Get() == child) return found;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (m_Children[i].Get() == child) return i;
  }
  return -1;
}

bool cl_CoreNode::GetPath(cl_String& out) const {
  if (!m_pParent) {
    out = GetName() ? GetName() : "";
    return true;
  }
  m_pParent->GetPath(out);
  out += '\\';
  if (GetName()) out += GetName();
  return true;
}

cl_CoreNode* cl_CoreNode::GetNearestAncestorByType(int classHandle) const {
  st_ObjectCreateStruct const* cs =
      cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(classHandle));
  if (!cs) return nullptr;
  for (cl_CoreNode* at = m_pParent; at; at = at->m_pParent) {
    if (cl_Root::IsKindOf(at->GetCreateStruct(), cs)) return at;
  }
  return nullptr;
}

cl_CoreNode* cl_CoreNode::GetNearestAncestorByTypeExact(int classHandle) const {
  st_ObjectCreateStruct const* cs =
      cl_ClassRegistrar::GetCreateStructByHandle(static_cast<uint32_t>(classHandle));
  if (!cs) return nullptr;
  for (cl_CoreNode* at = m_pParent; at; at = at->m_pParent) {
    if (at->GetCreateStruct() == cs) return at;
  }
  return nullptr;
}

cl_CoreNode* cl_CoreNode::GetNearestAncestorByName(char const* name) const {
  if (!name) return nullptr;
  for (cl_CoreNode* at = m_pParent; at; at = at->m_pParent) {
    if (at->GetName() && std::strcmp(at->GetName(), name) == 0) return at;
  }
  return nullptr;
}

bool cl_CoreNode::RegisterNode(cl_CoreNode& node, char const* path, bool fastPath) {
  cl_Core* core = cl_Core::GetInstance();
  return core && core->RegisterNode(*this, node, path, fastPath);
}

// ---- whole subtree ----

void cl_CoreNode::Resize() {
  DropEmptySlots(m_Children);
  for (int i = 0; i < GetChildCnt(); ++i) m_Children[i]->m_ParentSlot = i;
  DropEmptySlots(m_Links);
  ChildSlotsReshaped();
}

// A work list instead of recursion: a tree may be as deep as a savegame made it. Each node
// below is held by the list until its own slots are emptied.
void cl_CoreNode::CleanUpHierarchy() {
  std::vector<cl_SmartPointer<cl_CoreNode>> pending;
  cl_SmartPointer<cl_CoreNode> held;
  cl_CoreNode* node = this;
  for (;;) {
    for (cl_SmartPointer<cl_CoreNode>& slot : node->m_Children) {
      if (!slot) continue;
      slot->m_pParent = nullptr;
      pending.push_back(slot);
      slot = nullptr;
    }
    node->ChildSlotsReshaped();
    for (cl_SmartPointer<cl_RootRef>& link : node->m_Links) link = nullptr;
    if (pending.empty()) break;
    held = pending.back();
    pending.pop_back();
    node = held.Get();
  }
}

// One line per item, each indented by `depth` tabs and ended by "\n\r": the name, then
// " +name:value" per property (a number as "%f", else its text), the children one level
// deeper, then " ->name" per linked core node.
void cl_CoreNode::OutputHierarchy(int depth, cl_String& out) const {
  cl_String indent;
  for (int i = 0; i < depth; ++i) indent += '\t';

  out += indent;
  if (GetName()) out += GetName();
  out += "\n\r";

  for (auto it = PropertyMapConstBegin(); it != PropertyMapConstEnd(); ++it) {
    cl_Property const* property = it->second;
    out += indent;
    out += " +";
    if (property->GetName()) out += property->GetName();
    out += ":";
    float number = 0.0f;
    if (property->GetValueFloat(number)) {
      cl_String text;
      text.Format(16, "%f", static_cast<double>(number));
      out += text;
    } else if (char const* text = property->GetValueString()) {
      out += text;
    }
    out += "\n\r";
  }

  for (cl_SmartPointer<cl_CoreNode> const& child : m_Children) {
    if (child) child->OutputHierarchy(depth + 1, out);
  }

  for (cl_SmartPointer<cl_RootRef> const& link : m_Links) {
    cl_CoreNode const* node =
        ::yarvo::DynamicCast<cl_CoreNode>(static_cast<cl_Root const*>(link.Get()));
    if (!node) continue;
    out += indent;
    out += " ->";
    if (node->GetName()) out += node->GetName();
    out += "\n\r";
  }
}

// ---- stream form ----

bool cl_CoreNode::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_PropertyHolder::CollectObjects(stream)) return false;
  for (cl_SmartPointer<cl_CoreNode>& child : m_Children) {
    if (child) child->CollectObjects(stream);
  }
  for (cl_SmartPointer<cl_RootRef>& link : m_Links) {
    if (auto* object = ::yarvo::DynamicCast<cl_Serializeable>(link.Get())) {
      object->CollectObjects(stream);
    }
  }
  return true;
}

bool cl_CoreNode::Save(cl_SerializeStream& stream) {
  if (!cl_PropertyHolder::Save(stream)) return false;
  stream << cl_String(GetName());
  stream << GetChildCnt();
  for (cl_SmartPointer<cl_CoreNode>& child : m_Children) stream.WriteLinkID(child);
  stream << GetLinkCnt();
  for (cl_SmartPointer<cl_RootRef>& link : m_Links) {
    stream.WriteLinkID(::yarvo::DynamicCast<cl_Serializeable>(link.Get()));
  }
  return true;
}

bool cl_CoreNode::Load(cl_SerializeStream& stream) {
  if (!cl_PropertyHolder::Load(stream)) return false;
  cl_String name;
  stream >> name;
  if (!name.IsEmpty()) SetName(name);

  int children = 0;
  bool fits = ReadCount(stream, 4, children);
  RemoveAllChilds();
  m_Children.SetCapacity(children);
  for (int i = 0; i < children; ++i) {
    stream.ReadLinkID();
    m_Children.Add(nullptr);
  }
  ChildSlotsReshaped();
  if (!fits) return false;

  int links = 0;
  fits = ReadCount(stream, 4, links);
  RemoveAllLinks();
  m_Links.SetCapacity(links);
  for (int i = 0; i < links; ++i) {
    stream.ReadLinkID();
    m_Links.Add(nullptr);
  }
  return fits;
}

bool cl_CoreNode::LinkObjects(cl_SerializeStream& stream) {
  if (!cl_PropertyHolder::LinkObjects(stream)) return false;
  for (int i = 0; i < GetChildCnt(); ++i) {
    if (auto* child = ::yarvo::DynamicCast<cl_CoreNode>(stream.LinkSerializeable())) {
      SetChildAt(child, i);
    }
  }
  for (int i = 0; i < GetLinkCnt(); ++i) {
    if (cl_Serializeable* object = stream.LinkSerializeable()) SetLinkAt(i, object);
  }
  return true;
}

}  // namespace yarvo::kernel
