// The clock under the GUI's effects in tests: the OS layer's clock set by hand and the kernel
// timer following it, so that effects advance by exactly the frames a test draws.
#pragma once

#include <cstdint>

#include "kernel/Timer.h"
#include "os/Testing.h"
#include "playcore/WindowManager.h"

namespace guitest {

class cl_TestClock {
 public:
  // The clock stands still at 500 s until a step moves it.
  void Start() {
    yarvo::platform::os::testing::SetClock(int64_t{500} * 1000000000);
    m_pTimer = yarvo::kernel::cl_Timer::GetInstance();
    m_pTimer->ForceTimeDifference(0.0f);
    m_pTimer->SetMultiplier(1.0f);
    m_pTimer->Pause(false);
    m_pTimer->Init();
    m_pTimer->Update();
  }
  void Stop() {
    if (m_pTimer) m_pTimer->Pause(false);
    yarvo::platform::os::testing::UseRealClock();
  }
  // One frame of `ms` milliseconds: the clock moves, the timer takes it, the GUI draws.
  void Step(int ms, yarvo::playcore::cl_WindowManager& manager) {
    yarvo::platform::os::testing::StepClock(int64_t{ms} * 1000000);
    m_pTimer->Update();
    manager.Draw();
  }
  yarvo::kernel::cl_Timer* GetTimer() const { return m_pTimer; }

 private:
  yarvo::kernel::cl_Timer* m_pTimer = nullptr;
};

}  // namespace guitest
