/*
 * Drives the kernel's thread class through its life, from creation, suspended or running, to
 * termination, joining and destruction. The worker counts its passes and raises a flag as Run
 * ends, and the test thread polls these atomics to see how far it has come. Polling loops and
 * joins are bounded, so a worker that never starts fails a check instead of hanging the test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "kernel/Thread.h"

using namespace yarvo::kernel;

namespace {

// Works in passes until told to end, then says so through a flag of its own, as the system's
// workers do.
class cl_Worker : public cl_Thread {
 public:
  std::atomic<int> m_Passes{0};
  std::atomic<bool> m_Ended{false};

  // The thread has to stop here, while the counter and the flag still exist. By the time the base
  // destructor runs they are gone, and Run would be using dead members.
  ~cl_Worker() override {
    Terminate();
    Destroy();
  }

  int Run() override {
    while (!MustTerminate()) {
      ++m_Passes;
      Sleep(1);
    }
    m_Ended = true;
    return 0;
  }

  bool WaitForPasses(int passes) {
    for (int i = 0; i < 10000 && m_Passes < passes; ++i) Sleep(1);
    return m_Passes >= passes;
  }
};

}  // namespace

TEST(Thread, WorkerRunsUntilTerminatedAndIsJoined) {
  cl_Worker worker;
  ASSERT_TRUE(worker.Create(false, 0));
  EXPECT_FALSE(worker.Create(false, 0));  // created once
  ASSERT_TRUE(worker.WaitForPasses(2));
  EXPECT_FALSE(worker.m_Ended);
  worker.Terminate();
  ASSERT_TRUE(worker.Join(10000));
  EXPECT_TRUE(worker.m_Ended);
  // The worker's destructor terminates and destroys again, so both calls must tolerate a second
  // use.
  worker.Destroy();
}

TEST(Thread, SuspendedWorkerStartsOnResume) {
  cl_Worker worker;
  ASSERT_TRUE(worker.Create(true, 256 * 1024));
  // The join times out because the suspended thread has not entered Run, which the pass count of 0
  // confirms.
  EXPECT_FALSE(worker.Join(20));
  EXPECT_EQ(worker.m_Passes, 0);
  EXPECT_TRUE(worker.Resume());
  EXPECT_TRUE(worker.WaitForPasses(1));
}

TEST(Thread, DestroyingAWorkerThatNeverStartedNeverRunsIt) {
  cl_Worker worker;
  ASSERT_TRUE(worker.Create(true, 0));
  worker.Destroy();
  EXPECT_FALSE(worker.Resume());
  EXPECT_EQ(worker.GetPriority(), i_Thread::EN_PRIORITY_UNKNOWN);
  EXPECT_EQ(worker.m_Passes, 0);
}

TEST(Thread, DeletingARunningWorkerStopsIt) {
  // A local class cannot use the function's automatic variables, so the flags are static. They
  // also outlive the deleted worker.
  static std::atomic<bool> started{false};
  static std::atomic<bool> ended{false};
  // Touches nothing of its own, so the base destructor may stop it once Run has begun.
  class cl_Bare : public cl_Thread {
    int Run() override {
      started = true;
      while (!MustTerminate()) Sleep(1);
      ended = true;
      return 0;
    }
  };
  auto* worker = new cl_Bare();
  ASSERT_TRUE(worker->Create(false, 0));
  for (int i = 0; i < 10000 && !started; ++i) cl_Thread::Sleep(1);
  delete worker;
  EXPECT_TRUE(ended);
}

TEST(Thread, PrioritiesAreKeptPerThread) {
  cl_Worker worker;
  EXPECT_EQ(worker.GetPriority(), i_Thread::EN_PRIORITY_UNKNOWN);  // never created
  EXPECT_FALSE(worker.SetPriority(i_Thread::EN_PRIORITY_HIGHEST));
  ASSERT_TRUE(worker.Create(true, 0));
  EXPECT_EQ(worker.GetPriority(), i_Thread::EN_PRIORITY_NORMAL);
  // The loop relies on the priority values being consecutive from idle to time critical.
  for (int p = i_Thread::EN_PRIORITY_IDLE; p <= i_Thread::EN_PRIORITY_TIME_CRITICAL; ++p) {
    auto priority = static_cast<i_Thread::en_Priority>(p);
    EXPECT_TRUE(worker.SetPriority(priority)) << p;
    EXPECT_EQ(worker.GetPriority(), priority);
  }
  // Sets a level other than the default, so the last check can tell that the refused values
  // changed nothing.
  worker.SetPriority(i_Thread::EN_PRIORITY_ABOVE_NORMAL);
  EXPECT_FALSE(worker.SetPriority(i_Thread::EN_PRIORITY_UNKNOWN));
  EXPECT_FALSE(worker.SetPriority(static_cast<i_Thread::en_Priority>(8)));
  EXPECT_EQ(worker.GetPriority(), i_Thread::EN_PRIORITY_ABOVE_NORMAL);
}
