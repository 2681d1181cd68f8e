/*
 * Takes a thread object through start, suspension, resume, bounded join and close. The shared
 * body, Work, spins until m_Release is set, then sets m_Ran and returns 42, so a test can hold it
 * running or show that it never started.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "os/Thread.h"

using yarvo::platform::os::Thread;

namespace {

struct st_Worker {
  std::atomic<bool> m_Ran{false};
  // True by default, so Work passes straight through; a test that needs a busy body clears it
  // before Start.
  std::atomic<bool> m_Release{true};
};

int Work(void* context) {
  auto* worker = static_cast<st_Worker*>(context);
  while (!worker->m_Release.load()) {
  }
  worker->m_Ran = true;
  return 42;
}

}  // namespace

TEST(Thread, RunsTheBodyAndJoinsWithItsExitCode) {
  // Even a request of 1 byte, far too small for a real stack, must give a working thread.
  for (unsigned int stackSize : {0u, 1u, 1024u * 1024u}) {
    st_Worker worker;
    Thread thread;
    ASSERT_TRUE(thread.Start(&Work, &worker, false, stackSize)) << stackSize;
    EXPECT_FALSE(thread.Start(&Work, &worker, false, 0));  // one thread per object
    ASSERT_TRUE(thread.Join(10000));
    EXPECT_TRUE(worker.m_Ran);
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.GetExitCode(), 42);
    EXPECT_FALSE(thread.HasThread());
  }
}

TEST(Thread, SuspendedThreadWaitsForResume) {
  st_Worker worker;
  Thread thread;
  ASSERT_TRUE(thread.Start(&Work, &worker, true, 0));
  // The wait also gives a wrongly started body time to set m_Ran.
  EXPECT_FALSE(thread.Join(20));
  EXPECT_FALSE(worker.m_Ran);
  EXPECT_TRUE(thread.Resume());
  EXPECT_TRUE(thread.Resume());  // a running thread resumes without complaint
  ASSERT_TRUE(thread.Join(10000));
  EXPECT_TRUE(worker.m_Ran);
}

TEST(Thread, ClosingASuspendedThreadNeverRunsItsBody) {
  st_Worker worker;
  Thread thread;
  ASSERT_TRUE(thread.Start(&Work, &worker, true, 0));
  EXPECT_TRUE(thread.Close(10000));
  EXPECT_FALSE(worker.m_Ran);
  EXPECT_FALSE(thread.Resume());  // no thread any more
}

TEST(Thread, JoinIsBoundedWhileTheBodyRuns) {
  st_Worker worker;
  worker.m_Release = false;
  Thread thread;
  ASSERT_TRUE(thread.Start(&Work, &worker, false, 0));
  EXPECT_FALSE(thread.Join(10));
  EXPECT_FALSE(thread.HasEnded());
  // Without this Work would spin forever and the Join below could only time out.
  worker.m_Release = true;
  EXPECT_TRUE(thread.Join(10000));
}

TEST(Thread, WithoutAThreadNothingRuns) {
  Thread thread;
  EXPECT_FALSE(thread.Resume());
  // With no thread there is nothing to wait for, so even a zero wait succeeds.
  EXPECT_TRUE(thread.Join(0));
  EXPECT_FALSE(thread.Start(nullptr, nullptr, false, 0));
  thread.SetPriorityLevel(2);
  EXPECT_EQ(thread.GetPriorityLevel(), 2);
}
