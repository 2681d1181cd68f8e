// Test hooks of the OS layer. Production code never calls these.
#pragma once

#include <cstdint>

namespace yarvo::platform::os::testing {

// From now on MonotonicNs() answers `nanoseconds` and moves only by StepClock.
void SetClock(int64_t nanoseconds);
// Advances the test clock (set by SetClock) by `nanoseconds`; ignored on the real clock.
void StepClock(int64_t nanoseconds);
// Back to the monotonic clock of the system.
void UseRealClock();

}  // namespace yarvo::platform::os::testing
