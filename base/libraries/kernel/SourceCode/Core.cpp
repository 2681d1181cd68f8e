#include "kernel/Core.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "kernel/SingletonManager.h"
#include "kernel/StringTokenizer.h"
#include "os/Log.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_Core, cl_Root, 0)

namespace {

cl_Core* g_pInstance = nullptr;

// A mandatory service that does not exist is a programming error: the process must not go on.
// The abort leaves a crash report with the call stack that asked for it.
[[noreturn]] void FailMandatoryLookup(char const* path, char const* component) {
  platform::os::Log(platform::os::EN_LOG_ERROR, "kernel",
                    "cl_Core Error: mandatory node \"%s\" does not exist (no \"%s\")", path, component);
  std::abort();
}

}  // namespace

cl_Root* FindMandatoryNode(char const* path) {
  cl_Core* core = cl_Core::GetInstance();
  return core ? core->FindNode(path, true) : nullptr;
}

cl_Core::cl_Core() {
  g_pInstance = this;
  m_NextUniqueID = 1;
  m_spRoot = new (std::nothrow) cl_CoreNode();
}

cl_Core::~cl_Core() {
  m_spRoot = nullptr;
  if (g_pInstance == this) g_pInstance = nullptr;
  m_FastPaths.clear();
  m_NodeIDs.clear();
}

cl_Core* cl_Core::GetInstance() {
  if (!g_pInstance) {
    cl_Core* core = new (std::nothrow) cl_Core();
    if (core) cl_SingletonManager::GetInstance().RegisterSingleton(core);
  }
  return g_pInstance;
}

void cl_Core::SetInstance(cl_Core& core) { g_pInstance = &core; }

cl_Core* cl_Core::PeekInstance() { return g_pInstance; }

// ---- lookups ----

cl_CoreNode* cl_Core::FindNode(char const* path, bool mustExist) {
  if (!path) return nullptr;
  if (cl_CoreNode* fast = FindNodeFastPath(path)) return fast;
  if (path[0] != '\\') return nullptr;
  if (!m_spRoot) return nullptr;

  cl_String rest(path + 1);
  cl_StringTokenizer<cl_String> tokens("\\", &rest);
  cl_CoreNode* at = m_spRoot;
  cl_String component;
  for (bool more = tokens.FirstToken(component); more; more = tokens.NextToken(component)) {
    at = at->FindChild(component);
    if (!at) {
      if (mustExist) FailMandatoryLookup(path, component);
      return nullptr;
    }
  }
  return at;
}

cl_CoreNode* cl_Core::FindNodeFastPath(char const* path) const {
  if (!path || m_FastPaths.empty()) return nullptr;
  int32_t hash = static_cast<int32_t>(cl_String::CalcHashCode(path));
  auto [first, last] = m_FastPaths.equal_range(hash);
  // The latest registration of this very text wins; other texts of the same hash never match.
  for (auto it = last; it != first;) {
    --it;
    if (it->second.m_Path == path) return it->second.m_spNode;
  }
  return nullptr;
}

// ---- registration ----

bool cl_Core::RegisterNode(cl_CoreNode& node, char const* path, bool fastPath) {
  if (!path || path[0] != '\\' || !m_spRoot) return false;
  return DoRegisterNode(*m_spRoot, node, path + 1, fastPath);
}

bool cl_Core::RegisterNode(cl_CoreNode& parent, cl_CoreNode& node, char const* path,
                           bool fastPath) {
  if (!path) return false;
  if (path[0] == '\\') ++path;
  return DoRegisterNode(parent, node, path, fastPath);
}

bool cl_Core::DoRegisterNode(cl_CoreNode& start, cl_CoreNode& node, char const* path,
                             bool fastPath) {
  cl_String text(path);
  cl_StringTokenizer<cl_String> tokens("\\", &text);
  cl_CoreNode* at = &start;
  cl_String pending;
  bool hasPending = false;
  cl_String component;
  for (bool more = tokens.FirstToken(component); more; more = tokens.NextToken(component)) {
    if (hasPending) {
      // A missing intermediate node becomes a plain named node.
      cl_CoreNode* made = new (std::nothrow) cl_CoreNode(pending);
      if (!made) return false;
      at->AddChild(*made);
      at = made;
      hasPending = false;
    }
    if (cl_CoreNode* child = at->FindChild(component)) {
      at = child;
    } else {
      pending = component;
      hasPending = true;
    }
  }
  if (hasPending && !pending.IsEmpty()) node.SetName(pending);
  at->AddChild(node);
  if (fastPath) RegisterFastPath(node);
  return true;
}

bool cl_Core::RegisterFastPath(cl_CoreNode& node) {
  st_FastPath entry;
  node.GetPath(entry.m_Path);
  entry.m_spNode = &node;
  int32_t hash = static_cast<int32_t>(entry.m_Path.GetHashCode());
  m_FastPaths.emplace(hash, std::move(entry));
  return true;
}

bool cl_Core::UnregisterFastPath(cl_CoreNode& node) {
  for (auto it = m_FastPaths.begin(); it != m_FastPaths.end(); ++it) {
    if (it->second.m_spNode.Get() != &node) continue;
    m_FastPaths.erase(it);
    return true;
  }
  return false;
}

bool cl_Core::UnregisterNode(cl_CoreNode& node) {
  cl_SmartPointer<cl_CoreNode> hold(&node);
  UnregisterFastPath(node);
  node.Remove();
  return true;
}

bool cl_Core::UnregisterNode(char const* path) {
  cl_CoreNode* node = FindNode(path, false);
  if (!node) return false;
  return UnregisterNode(*node);
}

// ---- unique IDs ----

bool cl_Core::RegisterNodeID(int id, cl_CoreNode& node) {
  m_NodeIDs.emplace(id, &node);
  return true;
}

bool cl_Core::UnRegisterNodeID(int id, cl_CoreNode& node) {
  auto it = m_NodeIDs.find(id);
  if (it == m_NodeIDs.end() || it->second != &node) return false;
  m_NodeIDs.erase(it);
  return true;
}

cl_CoreNode* cl_Core::GetNodeByID(int id) const {
  auto it = m_NodeIDs.find(id);
  return it == m_NodeIDs.end() ? nullptr : it->second;
}

// ---- whole tree ----

void cl_Core::OutputHierarchy(cl_String& out) const {
  if (m_spRoot) m_spRoot->OutputHierarchy(0, out);
}

void cl_Core::CleanUpHierarchy() {
  if (m_spRoot) m_spRoot->CleanUpHierarchy();
  std::multimap<int32_t, st_FastPath> gone;
  gone.swap(m_FastPaths);
}

}  // namespace yarvo::kernel
