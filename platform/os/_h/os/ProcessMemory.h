// The memory figures of the running process, read from /proc.
#pragma once

#include <cstdint>

namespace yarvo::platform::os {

struct st_ProcessMemoryCounters {
  uint64_t m_WorkingSet = 0;      // resident bytes now (VmRSS)
  uint64_t m_PeakWorkingSet = 0;  // highest resident bytes so far (VmHWM)
};

// False (and the counters untouched) when /proc cannot be read.
bool ReadProcessMemoryCounters(st_ProcessMemoryCounters& counters);

}  // namespace yarvo::platform::os
