// The memory logger: MEMORYLOGGER("Name") counts the allocations made during its scope (as the
// kernel's statistics count them) into a tree of named scopes, nested as PERFORMACELOGGER nests
// them. A snapshot keeps the counts of a moment; DumpObjectsSince logs what changed after it.
// Records on the main thread only (the performance logger's) and never changes behaviour.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/PerfLog.h"

namespace yarvo::services {

// The counts of one moment: the kernel's running figures and each scope's allocations.
struct st_MemorySnapShot {
  uint32_t m_AllocCount = 0;
  uint32_t m_FreeCount = 0;
  uint32_t m_CurrentSize = 0;
  std::vector<int> m_ScopeAllocs;  // by node index of the tree
};

class MEMORYLOGGER {
 public:
  static TREELOG ms_LogTree;

  // On by default: a scope costs two counter reads.
  static void SetEnabled(bool enabled);
  static bool IsEnabled() { return ms_Enabled.load(std::memory_order_relaxed); }

  static std::unique_ptr<st_MemorySnapShot> CreateSnapShot();
  // Logs (channel "Memory") and returns the lines: the allocations, frees and bytes since the
  // snapshot, then one line per scope that allocated since, as its path of names.
  static std::vector<std::string> DumpObjectsSince(st_MemorySnapShot const& snapshot);

 private:
  static std::atomic<bool> ms_Enabled;
};

class cl_MemScope {
 public:
  explicit cl_MemScope(char const* name);
  ~cl_MemScope();
  cl_MemScope(cl_MemScope const&) = delete;
  cl_MemScope& operator=(cl_MemScope const&) = delete;

 private:
  int m_Node = -1;
  uint32_t m_AllocsAtStart = 0;
  std::chrono::steady_clock::time_point m_Start;
};

}  // namespace yarvo::services

#define MEMORYLOGGER(name) \
  ::yarvo::services::cl_MemScope YARVO_PERF_JOIN(mem_scope_, __LINE__)(name)
