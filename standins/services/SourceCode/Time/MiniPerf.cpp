/*
 * Reads a monotonic nanosecond clock and measures one process-wide calibration span between
 * StartCalibration and StopCalibration. The span stays readable until the next stop.
 */
#include "services/MiniPerf.h"

#include <atomic>

#include "os/Clock.h"

namespace yarvo::services {

namespace {
std::atomic<uint64_t> g_CalibrationStart{0};
std::atomic<uint64_t> g_CalibrationTicks{0};
}  // namespace

uint64_t cl_MiniPerf::PerfVal() {
  int64_t now = platform::os::MonotonicNs();
  return now > 0 ? static_cast<uint64_t>(now) : 0;
}

void cl_MiniPerf::StartCalibration() {
  g_CalibrationStart.store(PerfVal(), std::memory_order_relaxed);
}

void cl_MiniPerf::StopCalibration() {
  uint64_t start = g_CalibrationStart.load(std::memory_order_relaxed);
  uint64_t now = PerfVal();
  // Clamped because an unsigned difference below zero would wrap to a huge span.
  g_CalibrationTicks.store(now >= start ? now - start : 0, std::memory_order_relaxed);
}

uint64_t cl_MiniPerf::GetCalibrationTicks() {
  return g_CalibrationTicks.load(std::memory_order_relaxed);
}

}  // namespace yarvo::services
