/*
 * Supplies monotonic time and sleeping for the process, with a settable test clock that replaces
 * the time read but not the sleep.
 */
#include "os/Clock.h"

#include <errno.h>
#include <sched.h>
#include <time.h>

#include <atomic>

#include "os/Testing.h"

namespace yarvo::platform::os {

namespace {
std::atomic<bool> g_TestClock{false};
std::atomic<int64_t> g_TestNs{0};
}  // namespace

int64_t MonotonicNs() {
  if (g_TestClock.load(std::memory_order_acquire)) return g_TestNs.load(std::memory_order_acquire);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SleepMs(int milliseconds) {
  if (milliseconds <= 0) {
    sched_yield();
    return;
  }
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  // An interrupted nanosleep leaves the remaining time in rest, so the loop sleeps only what is
  // left.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

namespace testing {

void SetClock(int64_t nanoseconds) {
  // The time is stored before the switch, so a reader that sees the switch on also sees this time.
  g_TestNs.store(nanoseconds, std::memory_order_release);
  g_TestClock.store(true, std::memory_order_release);
}

void StepClock(int64_t nanoseconds) { g_TestNs.fetch_add(nanoseconds, std::memory_order_acq_rel); }

void UseRealClock() { g_TestClock.store(false, std::memory_order_release); }

}  // namespace testing

}  // namespace yarvo::platform::os
