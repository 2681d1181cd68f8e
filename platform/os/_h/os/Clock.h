// The one monotonic clock of the process. The kernel's frame timer, and later input time
// stamps, sound, movies and network time-outs, all read it, so a test that replaces it
// (os/Testing.h) drives every one of them at once.
#pragma once

#include <cstdint>

namespace yarvo::platform::os {

// Nanoseconds of the monotonic clock (or of the test clock while one is set).
int64_t MonotonicNs();

// Suspends the calling thread for at least `milliseconds` of real time (0 yields); negative
// values count as 0. Never shortened by the test clock: threads really wait.
void SleepMs(int milliseconds);

}  // namespace yarvo::platform::os
