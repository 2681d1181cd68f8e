// The address table behind a save's bookkeeping and a property map's index: every key is found
// with its value through growth and removals, whatever pattern the addresses follow, and keys
// never added or removed are not found.
#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/PointerTable.h"

using yarvo::kernel::tc_PointerTable;

namespace {

struct st_Pattern {
  char const* m_Name;
  uintptr_t m_Start;
  uintptr_t m_Stride;
};

TEST(PointerTable, FindsEveryKeyOfEachAddressPattern) {
  st_Pattern const patterns[] = {
      {"objects side by side", 0x7f0000001000u, 48},
      {"densest alignment", 0x7f0000001000u, 16},
      {"one object per page, equal offsets", 0x7f0000000010u, 4096},
      {"large strides", 0x100000000u, 1u << 20},
  };
  for (st_Pattern const& pattern : patterns) {
    SCOPED_TRACE(pattern.m_Name);
    tc_PointerTable<int32_t> table;
    int const count = 20000;
    auto key = [&](int i) {
      return reinterpret_cast<void const*>(pattern.m_Start +
                                           pattern.m_Stride * static_cast<uintptr_t>(i));
    };
    for (int i = 0; i < count; i += 2) table.Insert(key(i), i);
    EXPECT_EQ(table.Size(), static_cast<std::size_t>(count / 2));
    int found = 0, wrong = 0, ghosts = 0;
    for (int i = 0; i < count; ++i) {
      int32_t const* value = table.Find(key(i));
      if (i % 2 != 0) {
        ghosts += value != nullptr;
      } else if (!value) {
        ++wrong;
      } else {
        found += *value == i;
      }
    }
    EXPECT_EQ(found, count / 2);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ghosts, 0);
    // Every fourth key goes: the rest stay found behind the gaps.
    for (int i = 0; i < count; i += 4) EXPECT_TRUE(table.Erase(key(i)));
    EXPECT_FALSE(table.Erase(key(1)));
    int left = 0, erased = 0;
    for (int i = 0; i < count; i += 2) {
      int32_t const* value = table.Find(key(i));
      if (i % 4 == 0) {
        erased += value == nullptr;
      } else {
        left += value && *value == i;
      }
    }
    EXPECT_EQ(erased, count / 4);
    EXPECT_EQ(left, count / 4);
    EXPECT_EQ(table.Size(), static_cast<std::size_t>(count / 4));
    table.Clear();
    EXPECT_EQ(table.Find(key(2)), nullptr);
  }
}

}  // namespace
