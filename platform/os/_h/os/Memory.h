// The operating system's memory figures, as the kernel's memory report and the program's
// start-up check ask for them.
#pragma once

#include <cstdint>

namespace yarvo::platform::os {

struct MemoryStatus {
  uint32_t memoryLoad = 0;       // percent of physical memory in use
  uint64_t totalPhys = 0;        // MemTotal, lowered to the control group's limit
  uint64_t availPhys = 0;        // MemAvailable, lowered to what the control group leaves
  uint64_t totalSwap = 0;        // SwapTotal
  uint64_t availSwap = 0;        // SwapFree
  uint64_t totalVirtual = 0;     // the address space limit of the process
  uint64_t availVirtual = 0;     // that limit less the process's virtual size
  uint64_t processResident = 0;  // resident size of the process
};

// False, with the figures left 0, when /proc cannot be read.
bool GetMemoryStatus(MemoryStatus& status);

}  // namespace yarvo::platform::os
