/*
 * Measures the time spent in nested named scopes and sums it in a call tree. Begin enters a child
 * of the current node and End leaves it, adding the elapsed microseconds and moving back to the
 * parent. The tree is not locked, so only the registered main thread records.
 */
#include "services/PerfLog.h"

#include <cstring>
#include <mutex>

namespace yarvo::services {

std::atomic<bool> cl_PerfLog::ms_Enabled{false};
TREELOG PERFORMACELOGGER::ms_LogTree;

namespace {
std::mutex g_MainLock;
// While this holds the default id, IsMainThread is false for every running thread.
std::thread::id g_MainThread;
}  // namespace

void TREELOGNODE::Reset() {
  time = 0;
  calls = 0;
  allocs = 0;
}

// Node 0 is the root, and both vectors grow together so that one index serves both.
TREELOG::TREELOG() : m_Nodes(1), m_Children(1) {}

// Clears only the counters; nodes stay, so indices held by open scopes remain valid.
void TREELOG::ResetRunning() {
  for (TREELOGNODE& node : m_Nodes) node.Reset();
}

TREELOGNODE const* TREELOG::GetNode(int i) const {
  if (i < 0 || i >= GetNodeCount()) return nullptr;
  return &m_Nodes[static_cast<std::size_t>(i)];
}

int TREELOG::Enter(char const* name) {
  std::vector<int>& children = m_Children[static_cast<std::size_t>(m_Current)];
  for (int child : children) {
    char const* known = m_Nodes[static_cast<std::size_t>(child)].name;
    // Equal pointers settle the common case without strcmp and also let two null names match.
    if (known == name || (known && name && std::strcmp(known, name) == 0)) {
      m_Current = child;
      return child;
    }
  }
  int node = GetNodeCount();
  TREELOGNODE fresh;
  // Only the pointer is kept, so the name must outlive the tree, as a string literal does.
  fresh.name = name;
  fresh.parent = m_Current;
  m_Nodes.push_back(fresh);
  m_Children.emplace_back();
  // Looked up again because emplace_back may have moved the lists and left the earlier reference
  // dangling.
  std::vector<int>& parentChildren = m_Children[static_cast<std::size_t>(m_Current)];
  parentChildren.push_back(node);
  TREELOGNODE& parent = m_Nodes[static_cast<std::size_t>(m_Current)];
  parent.childCount = static_cast<int>(parentChildren.size());
  // push_back may move the buffer, so the pointer is refreshed with the count.
  parent.children = parentChildren.data();
  m_Current = node;
  return node;
}

void TREELOG::Leave(int node, int microseconds) { Leave(node, microseconds, 0); }

void TREELOG::Leave(int node, int microseconds, int allocations) {
  // Refusing the root keeps m_Current from taking its negative parent.
  if (node <= 0 || node >= GetNodeCount()) return;
  TREELOGNODE& entry = m_Nodes[static_cast<std::size_t>(node)];
  entry.time += microseconds;
  entry.calls += 1;
  entry.allocs += allocations;
  // Scopes must close in reverse order, since this returns to the parent of whichever node is
  // left.
  m_Current = entry.parent;
}

void cl_PerfLog::SetEnabled(bool enabled) {
  if (enabled) {
    std::lock_guard<std::mutex> guard(g_MainLock);
    // The first thread to enable logging becomes the main thread, unless SetMainThread has already
    // named one.
    if (g_MainThread == std::thread::id()) g_MainThread = std::this_thread::get_id();
  }
  ms_Enabled.store(enabled, std::memory_order_relaxed);
}

void cl_PerfLog::SetMainThread(std::thread::id id) {
  std::lock_guard<std::mutex> guard(g_MainLock);
  g_MainThread = id;
}

bool cl_PerfLog::IsMainThread() {
  std::lock_guard<std::mutex> guard(g_MainLock);
  return g_MainThread == std::this_thread::get_id();
}

void cl_PerfScope::Begin(char const* name) {
  if (!cl_PerfLog::IsMainThread()) return;
  m_Node = PERFORMACELOGGER::ms_LogTree.Enter(name);
  m_Start = std::chrono::steady_clock::now();
}

void cl_PerfScope::End() {
  auto spent = std::chrono::steady_clock::now() - m_Start;
  // Fractions are cut: a scope of 900 ns adds a call but no time.
  PERFORMACELOGGER::ms_LogTree.Leave(
      m_Node,
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count()));
}

}  // namespace yarvo::services
