// The crash report. A fatal signal on any thread (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP) writes two files into the current directory and then ends the process with that
// signal:
//
// 1. The text report (name set by SetCrashReportFileName): the fault as an exception code and
//    name, the fault address, the registers and the call stack, written with async-signal-safe
//    calls only; then, best effort, the call stack again with symbol names, source lines and
//    the names of each frame's parameters and locals read from the debug information, and with
//    globals enabled the names of the faulting module's global variables. Variable values are
//    never written.
// 2. "callstack.dmp", our own compact dump (format below), for tools of our own.
//
// Both files replace older ones and are readable and writable by their owner only. If the
// report hangs (a lock held by the faulting code), an alarm ends the process after 30 s.
//
// Format of "callstack.dmp", every number little-endian:
//   header, 16 bytes: "ORVDMP1\0", u32 format version (1), u32 machine (62: x86-64 ELF code)
//   then records up to the end of the file, each: u32 type, u32 0, u64 payload size, payload
//     type 1, exception (32 bytes): u32 signal, i32 si_code, u64 fault address (si_addr),
//       u64 instruction address, u32 process id, u32 thread id
//     type 2, registers: u32 count, u32 0, count x u64 in the kernel's order of the signal
//       context (x86-64: R8..R15, RDI, RSI, RBP, RBX, RDX, RAX, RCX, RSP, RIP, EFL, CSGSFS, ERR,
//       TRAPNO, OLDMASK, CR2)
//     type 3, memory map: the text of /proc/self/maps at the time of the crash
//     type 4, stack: u64 address of the first byte, then the bytes of the faulting thread's
//       stack from just below its stack pointer (the 128-byte red zone included) upward, at
//       most 64 KiB
//     type 5, call stack: u32 count, u32 0, count x (u64 instruction address, u64 frame
//       address), innermost frame first
#pragma once

namespace yarvo::platform::os {

inline constexpr char kCrashDumpFileName[] = "callstack.dmp";
inline constexpr int kCrashReportNameSize = 260;

// Installs the handler for the fatal signals (and an alternate signal stack for the calling
// thread, so that a stack overflow is reported too). A second call does nothing. The fuzz build
// installs nothing (false): libFuzzer reports its crashes itself.
bool InstallCrashHandler();
bool IsCrashHandlerInstalled();

// The report's path, relative names against the current directory at the time of the crash;
// longer names are cut to 259 bytes; null gives an empty name (no report).
void SetCrashReportFileName(char const* name);
char const* GetCrashReportFileName();

// Whether the report lists the faulting module's global variables.
void EnableCrashReportGlobals(bool enable);
bool GetCrashReportGlobals();

}  // namespace yarvo::platform::os
