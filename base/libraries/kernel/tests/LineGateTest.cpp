#include "kernel/LineGate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using yarvo::kernel::cl_LineGate;

namespace {
constexpr int64_t kSecond = 1000000000;
}

// A source writes a few lines of each kind and some more in all a second; other sources are
// not held back by it; a second over, the lines held back are told once, and the source starts
// afresh.
TEST(LineGate, EachSourceWritesAFewLinesOfAKindAndOfAllKindsASecond) {
  cl_LineGate gate;
  int64_t const start = 5 * kSecond;
  int passed = 0;
  for (int i = 0; i < 1000; ++i) passed += gate.Pass(1, "bad command %d", start) ? 1 : 0;
  EXPECT_EQ(passed, cl_LineGate::kLinesPerKind);
  // Many kinds: no more than the source's lines in all.
  for (int i = 0; i < 100; ++i) {
    std::string const kind = "kind " + std::to_string(i);
    passed += gate.Pass(1, kind.c_str(), start + i) ? 1 : 0;
  }
  EXPECT_EQ(passed, cl_LineGate::kLinesPerSource);
  EXPECT_TRUE(gate.Pass(2, "bad command %d", start)) << "another source has lines of its own";

  std::map<int, int64_t> told;
  auto tell = [&](int source, int64_t held) { told[source] += held; };
  gate.Settle(start + kSecond - 1, tell);
  EXPECT_TRUE(told.empty()) << "nothing is told within the second";
  gate.Settle(start + kSecond, tell);
  int64_t const held = 1000 + 100 - cl_LineGate::kLinesPerSource;
  EXPECT_EQ(told, (std::map<int, int64_t>{{1, held}}));
  EXPECT_EQ(gate.GetHeldBack(), held);
  EXPECT_TRUE(gate.Pass(1, "bad command %d", start + kSecond));
}
