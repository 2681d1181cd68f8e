#include "kernel/ProcessMemory.h"

#include <new>

#include "os/ProcessMemory.h"

namespace yarvo::kernel {

namespace {

unsigned int Clamp32(uint64_t bytes) {
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(bytes);
}

// Samples the resident size from the OS layer. The minimum is the smallest sample; the
// maximum is the peak resident size the system saw, which no sample can exceed.
class cl_WinProcessMemory : public i_ProcessMemory {
 public:
  void Update() override {
    platform::os::st_ProcessMemoryCounters counters;
    if (!platform::os::ReadProcessMemoryCounters(counters)) return;
    unsigned int current = Clamp32(counters.m_WorkingSet);
    SetCurrentSize(current);
    SetAccumSize(GetAccumSize() + counters.m_WorkingSet);
    if (GetUpdateCount() == 0 || current < GetMinSize()) SetMinSize(current);
    unsigned int peak = Clamp32(counters.m_PeakWorkingSet);
    SetMaxSize(peak > current ? peak : current);
    IncrementUpdateCount();
  }
};

}  // namespace

unsigned int i_ProcessMemory::GetAvgSize() const {
  return m_UpdateCount == 0 ? 0 : Clamp32(m_AccumSize / m_UpdateCount);
}

i_ProcessMemory* cl_ProcessMemoryFactory::GetProcessMemory() {
  // Never destroyed: nothing registers it for shut-down.
  static i_ProcessMemory* instance = new (std::nothrow) cl_WinProcessMemory();
  return instance;
}

}  // namespace yarvo::kernel
