#include <gtest/gtest.h>

#include "os/Clock.h"
#include "os/Testing.h"

namespace os = yarvo::platform::os;

TEST(Clock, TestClockReplacesTheMonotonicClockUntilReleased) {
  int64_t before = os::MonotonicNs();
  os::testing::SetClock(5000000000);
  EXPECT_EQ(os::MonotonicNs(), 5000000000);
  os::SleepMs(2);  // real time passes, the test clock does not move
  EXPECT_EQ(os::MonotonicNs(), 5000000000);
  os::testing::StepClock(16000000);
  EXPECT_EQ(os::MonotonicNs(), 5016000000);
  os::testing::UseRealClock();
  EXPECT_GE(os::MonotonicNs(), before);
  os::testing::StepClock(1);  // ignored on the real clock
  EXPECT_GE(os::MonotonicNs(), before);
}
