/*
 * Counts allocations per named scope and reports what has changed since a snapshot. A cl_MemScope
 * enters a node of the shared tree when built and, when destroyed, adds its time and allocations
 * to that node; snapshots and dumps read the same tree along with the global totals. The tree has
 * no lock, so scopes record on the main thread only, and snapshots and dumps belong there too.
 */
#include "services/MemLog.h"

#include <cstdio>

#include "kernel/MemDump.h"
#include "services/Log.h"

namespace yarvo::services {

std::atomic<bool> MEMORYLOGGER::ms_Enabled{true};
TREELOG MEMORYLOGGER::ms_LogTree;

namespace {

// The names from the root's child down to the node, joined by "/".
std::string ScopePath(int node) {
  std::string path;
  // The walk goes upwards, so each name is put in front: "Load" below "Map" gives "Map/Load". The
  // root has a negative parent and is left out.
  for (TREELOGNODE const* entry = MEMORYLOGGER::ms_LogTree.GetNode(node);
       entry && entry->parent >= 0; entry = MEMORYLOGGER::ms_LogTree.GetNode(entry->parent)) {
    std::string const name = entry->name ? entry->name : "(null)";
    path = path.empty() ? name : name + "/" + path;
  }
  return path;
}

}  // namespace

void MEMORYLOGGER::SetEnabled(bool enabled) {
  ms_Enabled.store(enabled, std::memory_order_relaxed);
}

std::unique_ptr<st_MemorySnapShot> MEMORYLOGGER::CreateSnapShot() {
  auto snapshot = std::make_unique<st_MemorySnapShot>();
  snapshot->m_AllocCount = cl_MemoryStatistics::GetAllocCount();
  snapshot->m_FreeCount = cl_MemoryStatistics::GetFreeCount();
  snapshot->m_CurrentSize = cl_MemoryStatistics::GetCurrentMemorySize();
  int const count = ms_LogTree.GetNodeCount();
  snapshot->m_ScopeAllocs.reserve(static_cast<std::size_t>(count));
  // Counts are stored by node index, which stays valid because the tree only appends nodes.
  for (int i = 0; i < count; ++i) snapshot->m_ScopeAllocs.push_back(ms_LogTree.GetNode(i)->allocs);
  return snapshot;
}

std::vector<std::string> MEMORYLOGGER::DumpObjectsSince(st_MemorySnapShot const& snapshot) {
  std::vector<std::string> lines;
  char line[512];
  uint32_t const size = cl_MemoryStatistics::GetCurrentMemorySize();
  // The difference wraps as unsigned and the cast makes it signed: going from 1000 to 400 bytes
  // prints -600.
  std::snprintf(line, sizeof(line), "Since the snapshot: %u allocations, %u frees, %d bytes",
                cl_MemoryStatistics::GetAllocCount() - snapshot.m_AllocCount,
                cl_MemoryStatistics::GetFreeCount() - snapshot.m_FreeCount,
                static_cast<int>(size - snapshot.m_CurrentSize));
  lines.emplace_back(line);
  for (int i = 1; i < ms_LogTree.GetNodeCount(); ++i) {
    std::size_t const index = static_cast<std::size_t>(i);
    // A scope first entered after the snapshot has an index past its end and counts from 0.
    int const before = index < snapshot.m_ScopeAllocs.size() ? snapshot.m_ScopeAllocs[index] : 0;
    int const since = ms_LogTree.GetNode(i)->allocs - before;
    if (since == 0) continue;
    std::snprintf(line, sizeof(line), "  %s: %d allocations", ScopePath(i).c_str(), since);
    lines.emplace_back(line);
  }
  // Logged only after all figures are taken, so allocations made by logging cannot enter them.
  for (std::string const& text : lines)
    cl_LogSystem::GetInstance()->LogText("Memory", 0, text.c_str());
  return lines;
}

cl_MemScope::cl_MemScope(char const* name) {
  // Although enabled by default, scopes record nothing until cl_PerfLog knows its main thread.
  if (!MEMORYLOGGER::IsEnabled() || !cl_PerfLog::IsMainThread()) return;
  m_Node = MEMORYLOGGER::ms_LogTree.Enter(name);
  m_AllocsAtStart = cl_MemoryStatistics::GetAllocCount();
  m_Start = std::chrono::steady_clock::now();
}

cl_MemScope::~cl_MemScope() {
  // Only m_Node decides here, so switching the logger off during a scope still closes it properly.
  if (m_Node < 0) return;
  auto const spent = std::chrono::steady_clock::now() - m_Start;
  // An inner scope's allocations count for the outer scope as well, since both take differences of
  // the same global counter.
  MEMORYLOGGER::ms_LogTree.Leave(
      m_Node,
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count()),
      static_cast<int>(cl_MemoryStatistics::GetAllocCount() - m_AllocsAtStart));
}

}  // namespace yarvo::services
