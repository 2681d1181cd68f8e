// The clocks the effects read: all go through the process's kernel timer, which reads the OS
// layer's monotonic clock.
#pragma once

#include "Saturate.h"
#include "kernel/Timer.h"

namespace yarvo::playcore::effectclock {

// Seconds with paused spans: geometry and alpha effects run on while the game is paused.
inline float RealTime() { return kernel::cl_Timer::GetInstance()->GetRealTime(); }
// Game seconds: paused time does not count.
inline float GameTime() { return kernel::cl_Timer::GetInstance()->GetTime(); }
// The last frame's length in seconds.
inline float FrameTime() { return kernel::cl_Timer::GetInstance()->GetTimeDifference(); }
// The game is paused: game time goes on with the clock until the pause ends and then drops
// back, so effects on game time hold still meanwhile.
inline bool GamePaused() { return kernel::cl_Timer::GetInstance()->IsPaused(); }

// The whole steps of `interval` seconds in `elapsed` seconds (both positive). The times are
// float seconds of a millisecond clock: their rounding leaves a few millionths of a step off
// a whole number, so a small allowance keeps 0.05 s at 0.01 s a step at 5 steps, not 4.
// More steps than an int holds end at its limit.
inline int WholeSteps(float elapsed, float interval) {
  return TruncateToInt(elapsed / interval + 1e-3f);
}

}  // namespace yarvo::playcore::effectclock
