/*
 * Samples the process's memory size through one shared object and compares the figures with each
 * other, since exact sizes vary from run to run.
 */
#include <gtest/gtest.h>

#include "kernel/ProcessMemory.h"

using namespace yarvo::kernel;

TEST(ProcessMemory, SamplesTheResidentSize) {
  i_ProcessMemory* memory = cl_ProcessMemoryFactory::GetProcessMemory();
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(cl_ProcessMemoryFactory::GetProcessMemory(), memory);
  EXPECT_STREQ(memory->NameOfClass(), "i_ProcessMemory");
  // Holds only while nothing in this process has called Update on the shared object.
  EXPECT_EQ(memory->GetAvgSize(), 0u);  // no sample yet
  EXPECT_EQ(memory->GetCurrentSize(), 0u);

  memory->Update();
  EXPECT_GT(memory->GetCurrentSize(), 0u);
  // After a single sample, minimum, average and current size coincide.
  EXPECT_EQ(memory->GetMinSize(), memory->GetCurrentSize());
  EXPECT_EQ(memory->GetAvgSize(), memory->GetCurrentSize());
  for (int i = 0; i < 3; ++i) memory->Update();
  EXPECT_LE(memory->GetMinSize(), memory->GetCurrentSize());
  EXPECT_LE(memory->GetCurrentSize(), memory->GetMaxSize());
  EXPECT_GE(memory->GetAvgSize(), memory->GetMinSize());
  EXPECT_LE(memory->GetAvgSize(), memory->GetMaxSize());
}
