/*
 * Compares the memory figures with each other instead of with fixed numbers, which differ between
 * machines, then checks that the resident size grows once this process touches memory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "os/Memory.h"

using yarvo::platform::os::GetMemoryStatus;
using yarvo::platform::os::MemoryStatus;

TEST(Memory, FiguresAreConsistent) {
  MemoryStatus status;
  ASSERT_TRUE(GetMemoryStatus(status));
  EXPECT_GT(status.totalPhys, 0u);
  EXPECT_LE(status.availPhys, status.totalPhys);
  EXPECT_LE(status.availSwap, status.totalSwap);
  EXPECT_LE(status.memoryLoad, 100u);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LT(status.availVirtual, status.totalVirtual);  // this process uses some of it
  EXPECT_GT(status.processResident, 0u);
}

TEST(Memory, ResidentSizeFollowsTheProcess) {
  MemoryStatus before;
  ASSERT_TRUE(GetMemoryStatus(before));
  std::vector<char> block(64 << 20, 1);  // touched, so resident
  MemoryStatus after;
  ASSERT_TRUE(GetMemoryStatus(after));
  // 64 MiB are touched but only 32 MiB of growth is demanded, which leaves room for other pages
  // being given back meanwhile.
  EXPECT_GE(after.processResident, before.processResident + (32u << 20));
  EXPECT_EQ(block[12345], 1);
}
