/*
 * Exercises a growable byte buffer from its set-up through growth, appending, freeing and copying
 * to creation by class name. Init takes the element size, the first count and the growth step in
 * elements, while the sizes read back are in bytes. The physical size is what is allocated and the
 * plain size is what is in use, so the two are checked separately.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/ClassRegistrar.h"
#include "kernel/MemBlock.h"

using yarvo::cl_ClassRegistrar;
using yarvo::cl_Root;
using yarvo::kernel::cl_MemBlock;

TEST(MemBlock, ReallocGrowsByWholeStepsAndNeverShrinks) {
  cl_MemBlock block;
  EXPECT_EQ(block.GetBuffer(), nullptr);
  ASSERT_TRUE(block.Init(4, 2, 3));
  EXPECT_FALSE(block.Init(1, 1, 1));  // already initialised
  EXPECT_EQ(block.GetPhysicalSize(), 8u);
  EXPECT_TRUE(block.Realloc(20, true));
  EXPECT_EQ(block.GetPhysicalSize(), 20u);  // 2 + 3 elements: one step was enough
  EXPECT_EQ(block.GetSize(), 20u);
  EXPECT_TRUE(block.Realloc(5, true));
  EXPECT_EQ(block.GetSize(), 20u);
  EXPECT_TRUE(block.Realloc(45, true));
  // 45 bytes need 12 elements of 4 bytes. Steps of 3 from 5 give 8, 11 and 14; 11 hold only 44
  // bytes, so it ends at 14 * 4 = 56.
  EXPECT_EQ(block.GetPhysicalSize(), 56u);  // 5 + 3 * 3 elements
}

TEST(MemBlock, AppendKeepsTheBytes) {
  cl_MemBlock block;
  ASSERT_TRUE(block.Init(1, 4, 4));
  EXPECT_TRUE(block.Append("abc", 3));
  EXPECT_TRUE(block.Append("defgh", 6));  // with the terminator
  // 3 + 6 bytes exceed the first 8, so one step of 4 makes the physical size 12.
  EXPECT_EQ(block.GetSize(), 9u);
  EXPECT_EQ(block.GetPhysicalSize(), 12u);
  EXPECT_STREQ(reinterpret_cast<char const*>(block.GetBuffer()), "abcdefgh");
  EXPECT_FALSE(block.Append(nullptr, 3));

  // Growing by nothing succeeds and changes nothing; growing by 8 one-byte elements takes 12 to
  // 20.
  EXPECT_TRUE(block.Grow(0, true));
  EXPECT_TRUE(block.Grow(8, true));
  EXPECT_EQ(block.GetPhysicalSize(), 20u);
  EXPECT_STREQ(reinterpret_cast<char const*>(block.GetBuffer()), "abcdefgh");

  // With true only the used size is reset and the allocation stays for reuse; with false the
  // buffer goes too.
  block.Free(true);
  EXPECT_EQ(block.GetSize(), 0u);
  EXPECT_EQ(block.GetPhysicalSize(), 20u);
  block.Free(false);
  EXPECT_EQ(block.GetBuffer(), nullptr);
  EXPECT_EQ(block.GetPhysicalSize(), 0u);
  // The element size and step survive the free, so the block grows again without another Init.
  EXPECT_TRUE(block.Grow(2, false));
  EXPECT_TRUE(block.Append("x", 1));
  EXPECT_EQ(block.GetBuffer()[0], 'x');
}

TEST(MemBlock, CannotGrowWithoutAStep) {
  cl_MemBlock block;
  ASSERT_TRUE(block.Init(4, 1, 0));
  EXPECT_TRUE(block.Realloc(4, true));
  EXPECT_FALSE(block.Realloc(5, true));  // refused, not an endless loop
  EXPECT_EQ(block.GetSize(), 4u);
  cl_MemBlock empty;
  EXPECT_FALSE(empty.Realloc(1, true));
}

TEST(MemBlock, CopiesOwnTheirBuffers) {
  cl_MemBlock block;
  ASSERT_TRUE(block.Init(1, 8, 8));
  ASSERT_TRUE(block.Append("source", 7));
  cl_MemBlock copy(block);
  ASSERT_NE(copy.GetBuffer(), block.GetBuffer());
  EXPECT_EQ(copy.GetSize(), 7u);
  copy.GetBuffer()[0] = 'S';
  EXPECT_STREQ(reinterpret_cast<char const*>(block.GetBuffer()), "source");
  cl_MemBlock assigned;
  assigned = copy;
  EXPECT_STREQ(reinterpret_cast<char const*>(assigned.GetBuffer()), "Source");
  // Were the buffer shared, this free would leave the assigned block pointing at released memory.
  copy.Free(false);
  EXPECT_STREQ(reinterpret_cast<char const*>(assigned.GetBuffer()), "Source");
}

TEST(MemBlock, MadeByName) {
  cl_Root* made = cl_ClassRegistrar::CreateObject("cl_MemBlock");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->NameOfClass(), "cl_MemBlock");
  EXPECT_NE(yarvo::DynamicCast<cl_MemBlock>(made), nullptr);
  EXPECT_EQ(static_cast<cl_MemBlock*>(made)->GetPhysicalSize(), 0u);
  delete made;
}
