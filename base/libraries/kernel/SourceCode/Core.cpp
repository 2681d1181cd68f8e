/*
 * Holds the process's current node tree and turns backslash paths into nodes. A lookup first tries
 * a table of registered full-path texts and only then walks the tree from the root. Registration
 * hangs a node into the tree, makes the nodes missing on the way and can also file it in that
 * table, whose entries hold references to their nodes. Each change to the table moves the
 * tree_shape generation on, so kept lookups ask again.
 */
#include "kernel/Core.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/NodeIDTable.h"
#include "TreeShape.h"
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
                    "cl_Core Error: mandatory node \"%s\" does not exist (no \"%s\")", path,
                    component);
  std::abort();
}

}  // namespace

// Ends the process when the walk fails. Null still comes back without a core, or for a null path
// or one with no leading backslash, because FindNode returns before it looks at mustExist.
cl_Root* FindMandatoryNode(char const* path) {
  cl_Core* core = cl_Core::GetInstance();
  return core ? core->FindNode(path, true) : nullptr;
}

cl_Core::cl_Core() : m_pNodeIDs(std::make_unique<cl_NodeIDTable>()) {
  // A core made where an earlier one stood must not give that one's kept answers.
  tree_shape::Changed();
  // Must precede the root: a node's constructor calls GetInstance for its ID, and with the pointer
  // still null that would start making another core.
  g_pInstance = this;
  m_NextUniqueID = 1;
  m_spRoot = new (std::nothrow) cl_CoreNode();
}

cl_Core::~cl_Core() {
  // Goes first, while PeekInstance can still return this core, so that nodes dying with the root
  // can take their IDs out of the table.
  m_spRoot = nullptr;
  if (g_pInstance == this) g_pInstance = nullptr;
  m_FastPaths.clear();
  m_pNodeIDs->Clear();
}

cl_Core* cl_Core::GetInstance() {
  // The constructor stores the pointer itself. After a failed allocation it stays null, so callers
  // have to check.
  if (!g_pInstance) {
    cl_Core* core = new (std::nothrow) cl_Core();
    if (core) cl_SingletonManager::GetInstance().RegisterSingleton(core);
  }
  return g_pInstance;
}

void cl_Core::SetInstance(cl_Core& core) { g_pInstance = &core; }

// Never creates a core, which lets a node's destructor ask for one late in the process without
// bringing it back.
cl_Core* cl_Core::PeekInstance() { return g_pInstance; }

// ---- lookups ----

cl_CoreNode* cl_Core::FindNode(char const* path, bool mustExist) {
  if (!path) return nullptr;
  // Comes before the backslash check because a node filed below an unattached parent has a path
  // such as "A\B", which only the table can answer.
  if (cl_CoreNode* fast = FindNodeFastPath(path)) return fast;
  if (path[0] != '\\') return nullptr;
  if (!m_spRoot) return nullptr;

  std::string_view missing;
  cl_CoreNode* found = m_spRoot->WalkPath(path + 1, &missing);
  // The view points into the path and has no terminating zero of its own, hence the copy.
  if (!found && mustExist) FailMandatoryLookup(path, std::string(missing).c_str());
  return found;
}

cl_CoreNode* cl_Core::FindNodeFastPath(char const* path) const {
  if (!path || m_FastPaths.empty()) return nullptr;
  // The latest registration of this very text wins; other texts of the same hash never match.
  auto it = m_FastPaths.find(std::string_view(path));
  if (it == m_FastPaths.end() || it->second.empty()) return nullptr;
  return it->second.back().m_spNode;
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
  // A component is held back until the next one shows whether it is an intermediate node or the
  // new node's name. With only A present, "A\B\C" steps into A, makes B and names the node C. If
  // the whole path exists, the node goes below its end and keeps its own name.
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
  // A trailing backslash leaves an empty last component, so "A\" puts the node below A under the
  // name it already has.
  if (hasPending && !pending.IsEmpty()) node.SetName(pending);
  at->AddChild(node);
  // Only now, since the table key is read from the node's name and parents.
  if (fastPath) RegisterFastPath(node);
  return true;
}

bool cl_Core::RegisterFastPath(cl_CoreNode& node) {
  cl_String path;
  node.GetPath(path);
  st_FastPath entry;
  entry.m_Hash = static_cast<int32_t>(path.GetHashCode());
  entry.m_Sequence = m_NextFastPathSequence++;
  entry.m_spNode = &node;
  // The key is the path as it is now; a later rename or move does not change it. Entries of one
  // text stack up, and removing the newest uncovers the one before.
  m_FastPaths[std::string(path.GetBuffer(), static_cast<std::size_t>(path.GetLength()))].push_back(
      std::move(entry));
  ++m_FastPathCount;
  tree_shape::Changed();
  return true;
}

bool cl_Core::UnregisterFastPath(cl_CoreNode& node) {
  // The first entry in the table's order that holds the node: lowest hash, then oldest.
  t_FastPaths::iterator bestText = m_FastPaths.end();
  std::size_t bestIndex = 0;
  for (auto it = m_FastPaths.begin(); it != m_FastPaths.end(); ++it) {
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      st_FastPath const& entry = it->second[i];
      if (entry.m_spNode.Get() != &node) continue;
      if (bestText != m_FastPaths.end()) {
        st_FastPath const& best = bestText->second[bestIndex];
        // With hash 5 and sequence 2 as the best so far, an entry of hash 5 and sequence 7 is
        // skipped, while one of hash -3 and sequence 9 takes over. The result does not depend on
        // the map's own order.
        if (best.m_Hash < entry.m_Hash ||
            (best.m_Hash == entry.m_Hash && best.m_Sequence < entry.m_Sequence)) {
          continue;
        }
      }
      bestText = it;
      bestIndex = i;
    }
  }
  if (bestText == m_FastPaths.end()) return false;
  // Held until the table is consistent again: the entry may hold the node's last reference.
  cl_SmartPointer<cl_CoreNode> hold(bestText->second[bestIndex].m_spNode);
  // One entry goes per call, so a node filed twice stays in the table once. Erasing in place keeps
  // the newest entry last, where FindNodeFastPath looks.
  bestText->second.erase(bestText->second.begin() + static_cast<std::ptrdiff_t>(bestIndex));
  if (bestText->second.empty()) m_FastPaths.erase(bestText);
  --m_FastPathCount;
  tree_shape::Changed();
  return true;
}

bool cl_Core::UnregisterNode(cl_CoreNode& node) {
  // Unfiling may drop the last reference, and Remove still needs the node afterwards.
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
  m_pNodeIDs->Insert(id, node);
  return true;
}

bool cl_Core::UnRegisterNodeID(int id, cl_CoreNode& node) { return m_pNodeIDs->Erase(id, node); }

cl_CoreNode* cl_Core::GetNodeByID(int id) const { return m_pNodeIDs->Find(id); }

// ---- whole tree ----

void cl_Core::OutputHierarchy(cl_String& out) const {
  if (m_spRoot) m_spRoot->OutputHierarchy(0, out);
}

void cl_Core::CleanUpHierarchy() {
  if (m_spRoot) m_spRoot->CleanUpHierarchy();
  t_FastPaths gone;
  // Swapped out so that the references are released at the end of the function, when the table is
  // already empty and the count is zero for any destructor that looks. The root itself stays.
  gone.swap(m_FastPaths);
  m_FastPathCount = 0;
  tree_shape::Changed();
}

}  // namespace yarvo::kernel
