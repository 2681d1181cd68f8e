// The memory logger counts the allocations of nested scopes and reports what a snapshot missed.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "kernel/MemDump.h"
#include "services/MemLog.h"

using namespace yarvo::services;
using yarvo::cl_MemoryStatistics;

namespace {

int MemLogChild(int parent, char const* name) {
  TREELOGNODE const* node = MEMORYLOGGER::ms_LogTree.GetNode(parent);
  for (int i = 0; node && i < node->childCount; ++i) {
    int const child = node->children[i];
    if (std::strcmp(MEMORYLOGGER::ms_LogTree.GetNode(child)->name, name) == 0) return child;
  }
  return -1;
}

// Three allocations in "Load", two of them inside "Load/Parse".
void Load() {
  MEMORYLOGGER("MemLoad");
  cl_MemoryStatistics::NoteAllocation(8);
  {
    MEMORYLOGGER("MemParse");
    cl_MemoryStatistics::NoteAllocation(8);
    cl_MemoryStatistics::NoteAllocation(8);
  }
}

TEST(MemLog, ScopesCountTheirAllocationsAndASnapshotReportsWhatCameAfter) {
  cl_PerfLog::SetMainThread(std::this_thread::get_id());
  Load();
  int const load = MemLogChild(0, "MemLoad");
  ASSERT_GT(load, 0);
  int const parse = MemLogChild(load, "MemParse");
  ASSERT_GT(parse, 0);
  EXPECT_EQ(MEMORYLOGGER::ms_LogTree.GetNode(load)->allocs, 3);
  EXPECT_EQ(MEMORYLOGGER::ms_LogTree.GetNode(parse)->allocs, 2);
  EXPECT_EQ(MEMORYLOGGER::ms_LogTree.GetNode(load)->calls, 1);

  std::unique_ptr<st_MemorySnapShot> snapshot = MEMORYLOGGER::CreateSnapShot();
  ASSERT_TRUE(snapshot);
  Load();
  std::thread([] { Load(); }).join();  // another thread's scopes are not recorded
  cl_MemoryStatistics::NoteFree(8);
  std::vector<std::string> const lines = MEMORYLOGGER::DumpObjectsSince(*snapshot);
  ASSERT_EQ(lines.size(), 3u);
  // The other thread's allocations are the kernel's too: six made, one freed.
  EXPECT_EQ(lines[0], "Since the snapshot: 6 allocations, 1 frees, 40 bytes");
  EXPECT_EQ(lines[1], "  MemLoad: 3 allocations");
  EXPECT_EQ(lines[2], "  MemLoad/MemParse: 2 allocations");

  MEMORYLOGGER::SetEnabled(false);
  Load();
  MEMORYLOGGER::SetEnabled(true);
  EXPECT_EQ(MEMORYLOGGER::ms_LogTree.GetNode(load)->calls, 2);
  for (int i = 0; i < 7; ++i) cl_MemoryStatistics::NoteFree(8);
}

}  // namespace
