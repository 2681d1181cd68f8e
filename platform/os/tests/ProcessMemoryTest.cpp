/*
 * Checks that the process can read its own memory counters, with the peak not below the current
 * size, and can find the absolute path of its executable.
 */
#include <gtest/gtest.h>

#include "os/Process.h"
#include "os/ProcessMemory.h"

using namespace yarvo::platform::os;

TEST(ProcessMemory, ReadsTheResidentSizeAndItsPeak) {
  st_ProcessMemoryCounters counters;
  ASSERT_TRUE(ReadProcessMemoryCounters(counters));
  EXPECT_GT(counters.m_WorkingSet, 0u);
  EXPECT_GE(counters.m_PeakWorkingSet, counters.m_WorkingSet);
}

TEST(Process, ExecutablePathIsAbsoluteAndNamesThisProgram) {
  std::string path = GetExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("os_tests"), std::string::npos);
}
