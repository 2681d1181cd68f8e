// The local date in the struct tm convention, with the clock replaced for the test, and the
// fine counter over the process clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "os/Testing.h"
#include "services/Date.h"
#include "services/MiniPerf.h"

using namespace yarvo::services;

namespace {

// Local time is UTC while a test runs, so the expected fields do not depend on the machine.
class SystemDate : public ::testing::Test {
 protected:
  void SetUp() override {
    char const* tz = std::getenv("TZ");
    // An unset TZ and an empty one are different states, so the flag remembers which it was. The
    // value is copied because setenv may invalidate the pointer that getenv returned.
    m_HadTz = tz != nullptr;
    if (tz) m_OldTz = tz;
    setenv("TZ", "UTC", 1);
    // The C library reads TZ again here; localtime_r is not required to do so by itself.
    tzset();
  }
  void TearDown() override {
    // An empty function gives the machine's clock back, so a replaced clock does not outlive its
    // test.
    cl_SystemDate::SetNowForTests({});
    if (m_HadTz) {
      setenv("TZ", m_OldTz.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  bool m_HadTz = false;
  std::string m_OldTz;
};

TEST_F(SystemDate, FieldsFollowTheStructTmConvention) {
  struct {
    std::time_t now;
    int year, month, day, hour, minute, second;
  } const cases[] = {
      {1797145531, 126, 11, 13, 7, 5, 31},   // 2026-12-13 07:05:31
      {1709251199, 124, 1, 29, 23, 59, 59},  // 2024-02-29 23:59:59, a leap day
      {946684800, 100, 0, 1, 0, 0, 0},       // 2000-01-01
      {0, 70, 0, 1, 0, 0, 0},                // the epoch
  };
  for (auto const& c : cases) {
    // The clock must be replaced before the date is made, since the date takes its fields at
    // construction. Years count from 1900 and months from 0, so December 2026 reads as 126 and 11.
    cl_SystemDate::SetNowForTests([&] { return c.now; });
    cl_SystemDate date;
    SCOPED_TRACE(c.now);
    EXPECT_EQ(date.GetYear(), c.year);
    EXPECT_EQ(date.GetMonth(), c.month);
    EXPECT_EQ(date.GetDay(), c.day);
    EXPECT_EQ(date.GetHour(), c.hour);
    EXPECT_EQ(date.GetMinute(), c.minute);
    EXPECT_EQ(date.GetSecond(), c.second);
  }
}

TEST_F(SystemDate, ReadOnceWhenMadeAndTheMachineClockComesBack) {
  std::time_t now = 1797145531;
  cl_SystemDate::SetNowForTests([&] { return now; });
  cl_SystemDate date;
  // The replaced clock reads this variable by reference, so adding 3600 moves it from 07:05:31 to
  // 08:05:31. The existing date stays at 7, and a new one gives 8.
  now += 3600;
  EXPECT_EQ(date.GetHour(), 7) << "a date does not follow the clock";
  EXPECT_EQ(cl_SystemDate().GetHour(), 8);

  cl_SystemDate::SetNowForTests({});
  std::tm local{};
  std::time_t machine = std::time(nullptr);
  localtime_r(&machine, &local);
  EXPECT_EQ(cl_SystemDate().GetYear(), local.tm_year);
}

TEST(MiniPerf, CountsNanosecondsOfTheProcessClockAndCalibrationNeverWaits) {
  namespace os = yarvo::platform::os;
  os::testing::SetClock(5'000'000'000);
  EXPECT_EQ(cl_MiniPerf::PerfVal(), 5'000'000'000u);
  cl_MiniPerf::StartCalibration();
  EXPECT_EQ(cl_MiniPerf::PerfVal(), 5'000'000'000u) << "starting the calibration takes no time";
  // Three milliseconds of 1,000,000 ticks each make 3,000,000, and the same step moves the counter
  // from 5,000,000,000 to 5,003,000,000.
  os::testing::StepClock(3 * cl_MiniPerf::TicksPerMs());
  cl_MiniPerf::StopCalibration();
  EXPECT_EQ(cl_MiniPerf::GetCalibrationTicks(), 3'000'000u);
  EXPECT_EQ(cl_MiniPerf::PerfVal(), 5'003'000'000u);
  os::testing::UseRealClock();

  uint64_t first = cl_MiniPerf::PerfVal();
  uint64_t second = cl_MiniPerf::PerfVal();
  EXPECT_GT(first, 0u);
  // Two reads may fall on the same tick, so equality is allowed.
  EXPECT_GE(second, first);
}

}  // namespace
