// Pieces shared by the two passes of the crash report: the async-signal-safe line writer and
// address lookup, and the request that hands the frames to the symbol pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yarvo::platform::os::internal {

// One frame of the faulting thread. `m_Exact` marks the faulting instruction itself; every
// other address is a return address, looked up one byte earlier to land in the call.
struct st_CrashFrame {
  uintptr_t m_Pc;
  uintptr_t m_Cfa;  // the frame's canonical frame address (stack pointer before the call)
  bool m_Exact;
};

// Formats into a fixed buffer and writes through write(2): no allocation, no locale, no stdio.
class cl_LineWriter {
 public:
  explicit cl_LineWriter(int fd) : m_Fd(fd) {}
  ~cl_LineWriter() { Flush(); }
  cl_LineWriter(cl_LineWriter const&) = delete;
  cl_LineWriter& operator=(cl_LineWriter const&) = delete;

  cl_LineWriter& Text(char const* text);
  cl_LineWriter& Text(char const* text, size_t length);
  // Upper-case hexadecimal, zero-padded to `digits`.
  cl_LineWriter& Hex(uint64_t value, int digits);
  cl_LineWriter& Dec(uint64_t value);
  void Flush();

 private:
  int m_Fd;
  size_t m_Used = 0;
  char m_Buffer[2048];
};

// Writes all bytes, retrying after interruptions; false on an error.
bool WriteAll(int fd, void const* data, size_t size);

// Where a code address lies: its module, the loadable segment (counting from 1) and the offset
// in it, and the nearest exported symbol below it. Empty strings and zeros where unknown.
struct st_CodeLocation {
  char const* m_Module = "";
  unsigned int m_Segment = 0;
  uint64_t m_SegmentOffset = 0;
  uint64_t m_ModuleOffset = 0;  // from the module's load bias: the address in its ELF file
  char const* m_Symbol = nullptr;
  uint64_t m_SymbolDisplacement = 0;
};
void LocateCode(uintptr_t address, st_CodeLocation& location);

// The logical address as the report writes it: "SSSS:OOOOOOOOOOOOOOOO module".
void WriteLogicalAddress(cl_LineWriter& out, st_CodeLocation const& location);

// The symbol pass runs in a program of its own beside the OS layer's library; the handler
// starts it with the report file as its standard output and writes it this request, followed
// by `m_Count` st_CrashFrame records, on its standard input (both sides are one build).
inline constexpr char kCrashSymbolsProgram[] = "orvelii-crash-symbols";
inline constexpr uint32_t kSymbolRequestMagic = 0x4D59534Fu;  // "OSYM"
inline constexpr uint32_t kMaxCrashFrames = 128;
struct st_SymbolRequest {
  uint32_t m_Magic;
  uint32_t m_Process;  // the crashed process, read through /proc while it waits
  uint64_t m_FaultPc;
  uint32_t m_Count;
  uint32_t m_Globals;  // 1: the globals section too
};

}  // namespace yarvo::platform::os::internal
