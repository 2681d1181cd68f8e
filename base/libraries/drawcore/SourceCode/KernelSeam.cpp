/*
 * Keeps named, typed values on objects and arranges those objects in a tree. Setters wrap their
 * value and pass it to ChangeProperty, while getters go through Find and convert between int and
 * float where they can. Nodes add a name, a number and child slots on top of this. A parent holds
 * counted references to its children, and a child points back with a plain pointer, so whatever
 * empties a slot must also clear that pointer.
 */
#include "drawcore/KernelSeam.h"

#include <atomic>
#include <cstring>
#include <strings.h>

namespace yarvo::drawcore {

YARVO_IMPLEMENT_INTERFACE(cl_PropertyHolder, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(cl_CoreNode, cl_PropertyHolder, 0)

namespace {
// Node numbers: the kernel's core hands out 1 to its root, so nodes begin at 2.
std::atomic<int> g_NextUniqueID{2};
}  // namespace

st_PropertyValue st_PropertyValue::Int(int v) {
  st_PropertyValue p;
  p.m_Kind = EN_INT;
  p.m_Int = v;
  return p;
}

st_PropertyValue st_PropertyValue::Float(float v) {
  st_PropertyValue p;
  p.m_Kind = EN_FLOAT;
  p.m_Float = v;
  return p;
}

st_PropertyValue st_PropertyValue::String(char const* v) {
  st_PropertyValue p;
  p.m_Kind = EN_STRING;
  // Null is stored as an empty string, so reading it back gives "" and not null.
  p.m_String = v ? v : "";
  return p;
}

st_PropertyValue st_PropertyValue::Vector(services::cl_Vector3 const& v) {
  st_PropertyValue p;
  p.m_Kind = EN_VECTOR;
  p.m_Vector = v;
  return p;
}

void cl_PropertyHolder::SetValueInt(char const* name, int value) {
  ChangeProperty(name, st_PropertyValue::Int(value));
}
void cl_PropertyHolder::SetValueFloat(char const* name, float value) {
  ChangeProperty(name, st_PropertyValue::Float(value));
}
void cl_PropertyHolder::SetValueString(char const* name, char const* value) {
  ChangeProperty(name, st_PropertyValue::String(value));
}
void cl_PropertyHolder::SetValueVector(char const* name, services::cl_Vector3 const& value) {
  ChangeProperty(name, st_PropertyValue::Vector(value));
}

// The first write fixes the kind of a property. Later numbers are converted to that kind: with int
// 3 stored, writing float 2.9 leaves int 2. Other mismatches change nothing and return false,
// which the SetValue methods do not pass on.
bool cl_PropertyHolder::ChangeProperty(char const* name, st_PropertyValue const& value) {
  if (!name) return false;
  auto it = m_Properties.find(name);
  if (it == m_Properties.end()) {
    m_Properties.emplace(name, value);
    return true;
  }
  st_PropertyValue& stored = it->second;
  using K = st_PropertyValue;
  if (stored.m_Kind == value.m_Kind) {
    stored = value;
  } else if (stored.m_Kind == K::EN_INT && value.m_Kind == K::EN_FLOAT) {
    stored.m_Int = static_cast<int>(value.m_Float);
  } else if (stored.m_Kind == K::EN_FLOAT && value.m_Kind == K::EN_INT) {
    stored.m_Float = static_cast<float>(value.m_Int);
  } else {
    return false;
  }
  return true;
}

// The pointer leads into the map, so it must not be kept past the removal of that property.
st_PropertyValue const* cl_PropertyHolder::Find(char const* name) const {
  if (!name) return nullptr;
  auto it = m_Properties.find(name);
  return it == m_Properties.end() ? nullptr : &it->second;
}

// On false, `value` keeps what the caller had in it. A stored float loses its fraction.
bool cl_PropertyHolder::GetValueInt(char const* name, int& value) const {
  st_PropertyValue const* p = Find(name);
  if (!p) return false;
  if (p->m_Kind == st_PropertyValue::EN_INT) {
    value = p->m_Int;
  } else if (p->m_Kind == st_PropertyValue::EN_FLOAT) {
    value = static_cast<int>(p->m_Float);
  } else {
    return false;
  }
  return true;
}

// A result of 0 can mean a stored zero, a missing name or a kind that is no number; use the
// two-argument form to tell them apart.
int cl_PropertyHolder::GetValueInt(char const* name) const {
  int value = 0;
  return GetValueInt(name, value) ? value : 0;
}

bool cl_PropertyHolder::GetValueFloat(char const* name, float& value) const {
  st_PropertyValue const* p = Find(name);
  if (!p) return false;
  if (p->m_Kind == st_PropertyValue::EN_FLOAT) {
    value = p->m_Float;
  } else if (p->m_Kind == st_PropertyValue::EN_INT) {
    value = static_cast<float>(p->m_Int);
  } else {
    return false;
  }
  return true;
}

float cl_PropertyHolder::GetValueFloat(char const* name) const {
  float value = 0.0f;
  return GetValueFloat(name, value) ? value : 0.0f;
}

// Numbers are not turned into text; they give null like a missing name. The pointer goes stale
// when the property is changed or removed.
char const* cl_PropertyHolder::GetValueString(char const* name) const {
  st_PropertyValue const* p = Find(name);
  return p && p->m_Kind == st_PropertyValue::EN_STRING ? p->m_String.c_str() : nullptr;
}

bool cl_PropertyHolder::GetValueVector(char const* name, services::cl_Vector3& value) const {
  st_PropertyValue const* p = Find(name);
  if (!p || p->m_Kind != st_PropertyValue::EN_VECTOR) return false;
  value = p->m_Vector;
  return true;
}

// Removal also forgets the kind, so the next write may choose a new one.
bool cl_PropertyHolder::RemoveProperty(char const* name) {
  return name && m_Properties.erase(name) > 0;
}

cl_CoreNode::cl_CoreNode() : m_UniqueID(g_NextUniqueID.fetch_add(1)) {}

cl_CoreNode::cl_CoreNode(char const* name) : cl_CoreNode() { SetName(name); }

// A copy is a new node: its own number, no parent, no children.
cl_CoreNode::cl_CoreNode(cl_CoreNode const& other)
    : cl_PropertyHolder(other),
      m_Name(other.m_Name),
      m_HasName(other.m_HasName),
      m_UniqueID(g_NextUniqueID.fetch_add(1)) {}

// Copies the properties and the name only; this node keeps its number, its parent and its
// children.
cl_CoreNode& cl_CoreNode::operator=(cl_CoreNode const& other) {
  if (this != &other) {
    cl_PropertyHolder::operator=(other);
    m_Name = other.m_Name;
    m_HasName = other.m_HasName;
  }
  return *this;
}

cl_CoreNode::~cl_CoreNode() { RemoveAllChilds(); }

char const* cl_CoreNode::GetName(bool printable) const {
  if (m_HasName) return m_Name.c_str();
  return printable ? "(null)" : nullptr;
}

void cl_CoreNode::SetName(char const* name) {
  // An empty string still counts as a name; only null makes the node unnamed.
  m_HasName = name != nullptr;
  m_Name = name ? name : "";
}

int cl_CoreNode::ProcessCustomCommand(unsigned int, void*) { return 0; }

// Null can also come back for an index in range, since removed children leave empty slots.
cl_CoreNode* cl_CoreNode::GetChildAt(int index) const {
  if (index < 0 || index >= m_Children.GetSize()) return nullptr;
  return m_Children[index].Get();
}

bool cl_CoreNode::AddChild(cl_CoreNode& child) {
  // Keeps the child alive while its old parent lets go, as that parent may hold the last other
  // reference.
  cl_SmartPointer<cl_CoreNode> hold(&child);
  if (child.m_pParent) child.m_pParent->RemoveChild(child);
  child.m_pParent = this;
  // Reuses the first empty slot, so the list grows only when it has no gap.
  for (auto& slot : m_Children) {
    if (!slot) {
      slot = &child;
      return true;
    }
  }
  m_Children.Add(hold);
  return true;
}

bool cl_CoreNode::RemoveChild(cl_CoreNode& child) {
  for (auto& slot : m_Children) {
    if (slot.Get() == &child) {
      // Cleared before the slot, because emptying the slot may destroy the child. The slot itself
      // stays, which keeps the indices of the other children.
      child.m_pParent = nullptr;
      slot = nullptr;
      return true;
    }
  }
  return false;
}

void cl_CoreNode::RemoveAllChilds() {
  // Children held elsewhere outlive this node and would otherwise point to a dead parent.
  for (auto& slot : m_Children)
    if (slot) slot->m_pParent = nullptr;
  m_Children.Clear();
}

void cl_CoreNode::Remove() {
  // This may drop the last reference to the node, so nothing here may touch members afterwards.
  if (m_pParent) m_pParent->RemoveChild(*this);
}

// Case is ignored, unnamed children are skipped and the first match in slot order wins.
cl_CoreNode* cl_CoreNode::FindChild(char const* name) const {
  if (!name) return nullptr;
  for (auto const& slot : m_Children) {
    if (slot && slot->m_HasName && strcasecmp(slot->m_Name.c_str(), name) == 0) return slot.Get();
  }
  return nullptr;
}

// Walks down one name per backslash. For `a\b` it looks up a, then b below it, and stops at the
// first name not found. Empty parts are skipped, so an empty path returns this node.
cl_CoreNode* cl_CoreNode::FindNode(char const* path) {
  if (!path) return nullptr;
  cl_CoreNode* node = this;
  std::string rest(path);
  std::size_t start = 0;
  while (node && start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) node = node->FindChild(rest.substr(start, end - start).c_str());
    start = end + 1;
  }
  return node;
}

}  // namespace yarvo::drawcore
