// Objects that take their memory on a cache line's boundary: every way they are made starts
// them on a line, inside the block taken for them, and gives the block back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kernel/LineMemory.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"

using namespace yarvo;

namespace {

class cl_Lined : public cl_RootRef {
 public:
  YARVO_LINE_MEMORY()
  char m_Bytes[40] = {};
};

// Larger than its base and deleted through it.
class cl_LinedMore : public cl_Lined {
 public:
  explicit cl_LinedMore(int* deaths) : m_pDeaths(deaths) {}
  ~cl_LinedMore() override { ++*m_pDeaths; }
  int* m_pDeaths;
  char m_More[300] = {};
};

bool OnLine(void const* at) { return reinterpret_cast<std::uintptr_t>(at) % 64 == 0; }

// Made between blocks of every small size, so that the heap hands out blocks at every offset
// of a line; the whole object is written (the address sanitizer checks it lies in its block).
TEST(LineMemory, ObjectsStartOnALineWhateverTheHeapGivesAndGoBackWhole) {
  int deaths = 0;
  std::vector<std::unique_ptr<char[]>> between;
  std::vector<cl_SmartPointer<cl_Lined>> made;
  for (int i = 0; i < 64; ++i) {
    between.emplace_back(new char[static_cast<size_t>(1 + i % 48)]);
    cl_Lined* lined = i % 3 == 0   ? new cl_Lined()
                      : i % 3 == 1 ? new (std::nothrow) cl_Lined()
                                   : new cl_LinedMore(&deaths);
    ASSERT_NE(lined, nullptr);
    EXPECT_TRUE(OnLine(lined)) << "object " << i;
    std::memset(lined->m_Bytes, 0x5a, sizeof lined->m_Bytes);
    if (auto* more = dynamic_cast<cl_LinedMore*>(lined))
      std::memset(more->m_More, 0x5a, sizeof more->m_More);
    made.emplace_back(lined);
  }
  made.clear();
  EXPECT_EQ(deaths, 21) << "the derived objects went through their base";
}

TEST(LineMemory, PlacingNullGivesNull) {
  EXPECT_EQ(kernel::PlaceOnLine(nullptr), nullptr);
  kernel::GiveLineMemory(nullptr);
}

}  // namespace
