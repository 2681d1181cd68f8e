// Faults on the input "fault", with the kernel loaded: the fuzz runner feeds it that input and
// expects libFuzzer's crash report, the stack and a reproducer file, not the kernel's crash
// report.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/ExceptionHandler.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  // Keeps the kernel library loaded: its load installs the crash report elsewhere.
  static volatile bool s_HasHandler = yarvo::kernel::GetLibraryExceptionHandler() != nullptr;
  (void)s_HasHandler;
  if (size >= 5 && std::memcmp(data, "fault", 5) == 0) {
    // A store the sanitizers do not check: the fault itself must be what is reported.
    asm volatile("movl $1, (%0)" : : "r"(reinterpret_cast<int*>(0x10)) : "memory");
  }
  return 0;
}
