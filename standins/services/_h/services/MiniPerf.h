// A fine counter over the process's monotonic clock for timing spans and for presentation
// seeds (the loading screen and the music take its low 32 bits). The simulation never reads it.
#pragma once

#include <cstdint>

namespace yarvo::services {

class cl_MiniPerf {
 public:
  // Mark the start and the end of a span to measure (the game's start-up); they only read the
  // clock and never wait.
  static void StartCalibration();
  static void StopCalibration();
  // The length of the last measured span in counter ticks; 0 before the first stop.
  static uint64_t GetCalibrationTicks();

  // The counter: nanoseconds of the process's monotonic clock (the os layer's test clock while
  // a test has set one).
  static uint64_t PerfVal();
  static uint64_t TicksPerMs() { return 1000000; }
};

}  // namespace yarvo::services
