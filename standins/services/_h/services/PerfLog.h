// The performance logger: PERFORMACELOGGER("Name") times the span of its scope and adds it to a
// tree of named scopes (a scope opened inside another becomes its child). Off by default;
// records on the main thread only and never changes behaviour.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace yarvo::services {

struct TREELOGNODE {
  char const* name = nullptr;  // the scope's literal, kept by pointer; null for the root
  int time = 0;                // microseconds spent in the scope
  int calls = 0;
  int allocs = 0;
  int parent = -1;
  int childCount = 0;
  int const* children = nullptr;

  // Clears the counts; the node stays in the tree.
  void Reset();
};

class TREELOG {
 public:
  TREELOG();

  // Clears the counts of every node; the tree and the running scopes stay.
  void ResetRunning();
  int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
  TREELOGNODE const* GetNode(int i) const;

  // The child of the current node named `name` (made on first use) becomes current.
  int Enter(char const* name);
  void Leave(int node, int microseconds);
  // As Leave, adding the allocations the scope made.
  void Leave(int node, int microseconds, int allocations);

 private:
  std::vector<TREELOGNODE> m_Nodes;
  std::vector<std::vector<int>> m_Children;
  int m_Current = 0;
};

class cl_PerfLog {
 public:
  static void SetEnabled(bool enabled);
  static bool IsEnabled() { return ms_Enabled.load(std::memory_order_relaxed); }
  // The thread whose scopes are recorded: the one that started the library (or, before that,
  // the one that first enabled the logger).
  static void SetMainThread(std::thread::id id);
  static bool IsMainThread();

 private:
  static std::atomic<bool> ms_Enabled;
};

class PERFORMACELOGGER {
 public:
  static TREELOG ms_LogTree;
};

// Scopes stand in the per-object frame functions, millions of times a game day: while the logger
// is off (as it nearly always is) a scope costs a flag test where it stands, not two calls.
class cl_PerfScope {
 public:
  explicit cl_PerfScope(char const* name) {
    if (cl_PerfLog::IsEnabled()) Begin(name);
  }
  ~cl_PerfScope() {
    if (m_Node >= 0) End();
  }
  cl_PerfScope(cl_PerfScope const&) = delete;
  cl_PerfScope& operator=(cl_PerfScope const&) = delete;

 private:
  void Begin(char const* name);
  void End();

  int m_Node = -1;
  std::chrono::steady_clock::time_point m_Start;
};

}  // namespace yarvo::services

#define YARVO_PERF_JOIN2(a, b) a##b
#define YARVO_PERF_JOIN(a, b) YARVO_PERF_JOIN2(a, b)
#define PERFORMACELOGGER(name) \
  ::yarvo::services::cl_PerfScope YARVO_PERF_JOIN(perf_scope_, __LINE__)(name)
