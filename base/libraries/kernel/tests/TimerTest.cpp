// The frame timer on the OS layer's test clock: every reading is the time the test set.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/SingletonManager.h"
#include "kernel/Timer.h"
#include "os/Testing.h"

using namespace yarvo::kernel;
namespace os = yarvo::platform::os;

namespace {

class cl_Counter : public i_TimerCallback {
 public:
  int m_Calls = 0;
  std::function<void()> m_OnTimer;
  void OnTimer() override {
    ++m_Calls;
    if (m_OnTimer) m_OnTimer();
  }
};

class Timer : public ::testing::Test {
 protected:
  void SetUp() override {
    os::testing::SetClock(int64_t{1000} * 1000000000);  // 1000 s: a pause start is never 0
    m_pTimer = cl_Timer::GetInstance();
    ASSERT_NE(m_pTimer, nullptr);
    m_pTimer->ForceTimeDifference(0.0f);
    m_pTimer->SetMultiplier(1.0f);
    m_pTimer->Init();
  }
  void TearDown() override {
    // The timer is process-wide: leave no record behind for the next test.
    m_pTimer->Pause(false);
    for (int i = 0; i < 4; ++i) {
      for (cl_Counter* counter : m_Used) m_pTimer->UnregisterCallback(counter);
      m_pTimer->Update();
    }
    os::testing::UseRealClock();
  }

  void Register(cl_Counter& counter, int interval, bool oneShot = false, bool whilePaused = false) {
    m_Used.push_back(&counter);
    m_pTimer->RegisterCallback(&counter, interval, oneShot, whilePaused);
  }
  // Moves the clock and runs one turn of the main loop.
  void Turn(int milliseconds) {
    os::testing::StepClock(int64_t{milliseconds} * 1000000);
    m_pTimer->Update();
  }

  cl_Timer* m_pTimer = nullptr;
  std::vector<cl_Counter*> m_Used;
};

TEST_F(Timer, TimeDifferenceIsTheSpanBetweenTwoUpdatesTimesTheMultiplier) {
  Turn(5);
  Turn(16);
  EXPECT_FLOAT_EQ(m_pTimer->GetTimeDifference(), 0.016f);
  m_pTimer->SetMultiplier(2.0f);
  EXPECT_FLOAT_EQ(m_pTimer->GetTimeDifference(), 0.032f);
  EXPECT_EQ(m_pTimer->GetMultiplier(), 2.0f);
  m_pTimer->ForceTimeDifference(0.1f);
  Turn(3);
  EXPECT_EQ(m_pTimer->GetTimeDifference(), 0.1f);
  m_pTimer->ForceTimeDifference(0.0f);
  EXPECT_FLOAT_EQ(m_pTimer->GetTimeDifference(), 0.006f);
}

TEST_F(Timer, CallbacksAreDueByTheirScaledInterval) {
  struct st_Case {
    float m_Forced;
    float m_Multiplier;
    int m_Interval;
    int m_DueAfter;
  };
  st_Case const cases[] = {
      {0.0f, 1.0f, 50, 50},
      {0.1f, 1.0f, 2,
       200},  // a forced frame time of 0.1 s stretches each interval millisecond to 100
      {0.0f, 2.0f, 100, 200},
      {0.0f, 0.5f, 100, 50},
  };
  for (st_Case const& c : cases) {
    m_pTimer->ForceTimeDifference(c.m_Forced);
    m_pTimer->SetMultiplier(c.m_Multiplier);
    cl_Counter counter;
    Register(counter, c.m_Interval);
    Turn(c.m_DueAfter - 1);
    EXPECT_EQ(counter.m_Calls, 0) << c.m_Interval << " x " << c.m_Multiplier;
    Turn(1);
    EXPECT_EQ(counter.m_Calls, 1) << c.m_Interval << " x " << c.m_Multiplier;
    Turn(c.m_DueAfter - 1);  // counted again from its call
    EXPECT_EQ(counter.m_Calls, 1);
    m_pTimer->UnregisterCallback(&counter);
    Turn(0);
  }
}

TEST_F(Timer, IntervalZeroIsCalledOnEveryUpdate) {
  cl_Counter counter;
  Register(counter, 0);
  Turn(0);
  Turn(0);
  Turn(7);
  EXPECT_EQ(counter.m_Calls, 3);
}

TEST_F(Timer, OneShotIsCalledOnceAndEachRegistrationIsItsOwnRecord) {
  cl_Counter once;
  Register(once, 10, true);
  Turn(10);
  Turn(10);
  EXPECT_EQ(once.m_Calls, 1);

  cl_Counter twice;
  Register(twice, 10);
  Register(twice, 10);
  Turn(10);
  EXPECT_EQ(twice.m_Calls, 2);
  // One removal erases one record, at the start of the next Update.
  m_pTimer->UnregisterCallback(&twice);
  Turn(10);
  EXPECT_EQ(twice.m_Calls, 3);
}

TEST_F(Timer, RegisteringFromInsideACallbackWaitsForTheNextUpdate) {
  cl_Counter late;
  cl_Counter early;
  early.m_OnTimer = [&] {
    if (early.m_Calls == 1) Register(late, 0);
  };
  Register(early, 0);
  Turn(1);
  EXPECT_EQ(early.m_Calls, 1);
  EXPECT_EQ(late.m_Calls, 0);
  Turn(1);
  EXPECT_EQ(late.m_Calls, 1);
}

TEST_F(Timer, UnregisteringAnUnknownCallbackDoesNothing) {
  cl_Counter known, unknown;
  Register(known, 0);
  m_pTimer->UnregisterCallback(&unknown);
  Turn(1);
  EXPECT_EQ(known.m_Calls, 1);
}

TEST_F(Timer, PausedTimerCallsOnlyWhilePausedCallbacksByUnscaledTime) {
  m_pTimer->SetMultiplier(2.0f);
  cl_Counter always, normal;
  Register(always, 100, false, true);
  Register(normal, 100);
  Turn(0);
  m_pTimer->Pause(true);
  Turn(99);
  EXPECT_EQ(always.m_Calls, 0);
  Turn(1);  // 100 ms: the multiplier does not count while paused
  EXPECT_EQ(always.m_Calls, 1);
  Turn(300);
  EXPECT_EQ(normal.m_Calls, 0);

  // After the pause the paused span drops out of the time: the while-paused record's last call
  // now lies ahead of the timer's time, which makes it due at once.
  m_pTimer->Pause(false);
  int before = always.m_Calls;
  Turn(0);
  EXPECT_EQ(always.m_Calls, before + 1);
  EXPECT_EQ(normal.m_Calls, 0);
  Turn(200);
  EXPECT_EQ(normal.m_Calls, 1);
}

TEST_F(Timer, TimesLeaveOutPausesAndReadTheClockOnlyWhenAsked) {
  os::testing::StepClock(int64_t{1500} * 1000000);
  EXPECT_EQ(m_pTimer->GetTime(), 0.0f);  // no reading since Init
  EXPECT_FLOAT_EQ(m_pTimer->GetTickCount(), 1.5f);
  EXPECT_FLOAT_EQ(m_pTimer->GetTime(), 1.5f);

  m_pTimer->Pause(true);
  os::testing::StepClock(int64_t{200} * 1000000);
  m_pTimer->Pause(true);  // a running pause keeps its start
  os::testing::StepClock(int64_t{300} * 1000000);
  EXPECT_FLOAT_EQ(m_pTimer->GetTickCount(), 2.0f);  // runs on during the pause...
  m_pTimer->Pause(false);
  EXPECT_FLOAT_EQ(m_pTimer->GetTime(), 1.5f);  // ...and drops back when it ends
  EXPECT_FLOAT_EQ(m_pTimer->GetRealTime(), 2.0f);
  m_pTimer->Pause(false);  // no pause: nothing changes
  EXPECT_FLOAT_EQ(m_pTimer->GetTime(), 1.5f);

  os::testing::StepClock(int64_t{1} * 1000000 - 1);  // below one millisecond: not counted
  EXPECT_FLOAT_EQ(m_pTimer->GetTickCount(), 1.5f);
}

TEST_F(Timer, ResetCountsEveryIntervalFromTheNewStart) {
  cl_Counter counter;
  Register(counter, 100);
  Turn(90);
  os::testing::StepClock(int64_t{50} * 1000000);
  m_pTimer->Reset();
  EXPECT_EQ(m_pTimer->GetTime(), 0.0f);
  Turn(99);
  EXPECT_EQ(counter.m_Calls, 0);
  Turn(1);
  EXPECT_EQ(counter.m_Calls, 1);
}

TEST(TimerInstance, OneFacadeOverOneImplementation) {
  cl_Timer* timer = cl_Timer::GetInstance();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(cl_Timer::GetInstance(), timer);
  EXPECT_STREQ(timer->NameOfClass(), "cl_Timer");
  EXPECT_STREQ(timer->NameOfBaseClass(), "i_Timer");
  i_Timer* implementation = cl_TimerFactory::GetTimerImplementationInstance();
  ASSERT_NE(implementation, nullptr);
  EXPECT_EQ(cl_TimerFactory::GetTimerImplementationInstance(), implementation);
  EXPECT_STREQ(implementation->NameOfClass(), "i_Timer");
  EXPECT_STREQ(implementation->NameOfBaseClass(), "cl_Root");
  // The facade's calls reach the implementation.
  timer->SetMultiplier(3.0f);
  EXPECT_EQ(implementation->GetMultiplier(), 3.0f);
  timer->SetMultiplier(1.0f);
}

TEST(TimerInstance, ShutDownEndsTheTimerAndALaterUseMakesANewOne) {
  cl_Timer::GetInstance()->SetMultiplier(4.0f);
  cl_SingletonManager::GetInstance().ShutDown();
  cl_Timer* timer = cl_Timer::GetInstance();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetMultiplier(), 1.0f);  // a fresh implementation
  os::testing::SetClock(int64_t{7} * 1000000000);
  timer->Init();
  EXPECT_FLOAT_EQ(timer->GetTickCount(), 0.0f);
  os::testing::UseRealClock();
}

}  // namespace
