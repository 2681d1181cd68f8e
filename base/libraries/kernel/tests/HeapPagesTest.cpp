// The heap takes huge pages from the moment the kernel loads: the records the pool takes fresh
// come from a heap that grows in large steps, each advised as soon as a record sees it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kernel/RecordPool.h"
#include "os/HeapPages.h"

using namespace yarvo;

namespace {

// The heap's mappings in the program break, each with whether it is advised for huge pages.
std::vector<std::pair<std::string, bool>> HeapMappings() {
  std::vector<std::pair<std::string, bool>> mappings;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inHeap = false;
  while (std::getline(smaps, line)) {
    if (line.rfind("VmFlags:", 0) == 0) {
      if (inHeap) mappings.back().second = line.find(" hg") != std::string::npos;
      inHeap = false;
    } else if (line.find("[heap]") != std::string::npos) {
      inHeap = true;
      mappings.emplace_back(line.substr(0, line.find(' ')), false);
    }
  }
  return mappings;
}

}  // namespace

TEST(HeapPages, RecordsFromAGrowingHeapLeaveAllOfItAdvised) {
  platform::os::st_HeapPagesState const before = platform::os::GetHeapPagesState();
  if (!before.m_On) GTEST_SKIP() << "no huge pages on request here, or a sanitizer's allocator";
  EXPECT_LT(before.m_From, before.m_To);

  // Twice the heap's step in records the free lists cannot serve: the heap grows under them.
  constexpr std::size_t kSize = 2048;
  std::vector<void*> blocks;
  for (std::size_t taken = 0; taken < 2 * platform::os::kHeapStep; taken += kSize)
    blocks.push_back(kernel::TakeRecord(kSize));

  platform::os::st_HeapPagesState const after = platform::os::GetHeapPagesState();
  EXPECT_GE(after.m_To, before.m_To + platform::os::kHeapStep);
  // A few large steps, each advised once; small steps would be touched before their advice.
  EXPECT_LE(after.m_Advisories - before.m_Advisories, 4u);
  auto const mappings = HeapMappings();
  ASSERT_FALSE(mappings.empty());
  for (auto const& [range, advised] : mappings) EXPECT_TRUE(advised) << range;

  for (void* block : blocks) kernel::GiveRecord(block, kSize);
}
