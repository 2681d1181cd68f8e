// The fatal-signal handler. It runs on async-signal-safe calls only (open, write, read, close,
// fchmod, pipe2, sigaction, alarm, raw clone, dup2, execve and wait4 system calls, the unwinder
// primed at install and dladdr, which backtrace_symbols_fd uses as well), so that the report
// reaches the disk even when the faulting code held the heap's or the loader's locks. The
// symbolised sections come from a program of its own, started by the handler, which reads the
// crashed process through /proc while the handler waits for it.
#include "os/CrashReport.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstring>

#include "CrashReportInternal.h"
#include "os/ByteOrder.h"
#include "SignalStack.h"

namespace yarvo::platform::os {

namespace internal {

// ---- code locations ----

namespace {
char g_ExecutablePath[4096];  // read at installation: the loader knows the main program by argv[0]
}

void LocateCode(uintptr_t address, st_CodeLocation& location) {
  location = st_CodeLocation();
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&map),
               RTLD_DL_LINKMAP) ||
      !map) {
    return;
  }
  // The main program has no name in the loader's list (dladdr gives argv[0] for it).
  bool mainProgram = !map->l_name || !map->l_name[0];
  location.m_Module = mainProgram ? g_ExecutablePath : info.dli_fname ? info.dli_fname : "";
  location.m_ModuleOffset = address - map->l_addr;
  if (info.dli_sname && info.dli_saddr) {
    location.m_Symbol = info.dli_sname;
    location.m_SymbolDisplacement = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
  }
  // The ELF header stays mapped at the module's first byte; its program headers give the
  // loadable segments, the nearest thing on Linux to a module's sections.
  auto const* header = static_cast<ElfW(Ehdr) const*>(info.dli_fbase);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) return;
  auto const* segments = reinterpret_cast<ElfW(Phdr) const*>(
      static_cast<char const*>(info.dli_fbase) + header->e_phoff);
  unsigned int number = 0;
  for (int i = 0; i < header->e_phnum; ++i) {
    if (segments[i].p_type != PT_LOAD) continue;
    ++number;
    uint64_t begin = segments[i].p_vaddr;
    uint64_t size =
        segments[i].p_memsz > segments[i].p_filesz ? segments[i].p_memsz : segments[i].p_filesz;
    if (location.m_ModuleOffset >= begin && location.m_ModuleOffset <= begin + size) {
      location.m_Segment = number;
      location.m_SegmentOffset = location.m_ModuleOffset - begin;
      return;
    }
  }
}

// ---- alternate signal stacks ----

namespace {
constexpr size_t kSignalStackSize = 64 * 1024;  // the raw pass only: the symbol pass has its own
}

void* InstallSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return nullptr;
  void* memory = mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kSignalStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, kSignalStackSize);
    return nullptr;
  }
  return memory;
}

void ReleaseSignalStack(void* memory) {
  if (!memory) return;
  stack_t stack{};
  stack.ss_flags = SS_DISABLE;
  sigaltstack(&stack, nullptr);
  munmap(memory, kSignalStackSize);
}

}  // namespace internal

namespace {

using internal::cl_LineWriter;
using internal::st_CodeLocation;
using internal::st_CrashFrame;

int const kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr unsigned int kReportSeconds = 30;
constexpr int kMaxFrames = static_cast<int>(internal::kMaxCrashFrames);
constexpr size_t kMaxStackBytes = 64 * 1024;
constexpr size_t kRedZone = 128;
#if defined(__x86_64__)
constexpr uint32_t kMachine = EM_X86_64;
#else
constexpr uint32_t kMachine = 0;
#endif

char g_ReportFileName[kCrashReportNameSize];
std::atomic<bool> g_Globals{true};
std::atomic<bool> g_Installed{false};
std::atomic<long> g_CrashingThread{0};

// Working memory of the handler: static, since the handler must not allocate.
st_CrashFrame g_Frames[kMaxFrames];
char g_Maps[512 * 1024];

// The symbol program beside the OS layer's library, found at installation; empty when missing.
char g_SymbolsProgram[4096];

// ---- exception codes ----

// The report names a fault by the exception code and name a Windows debugger would show for
// the same fault, so that reports of both builds read alike. si_code -1 matches any.
struct st_ExceptionName {
  int m_Signal;
  int m_SiCode;
  uint32_t m_Code;
  char const* m_Name;
};

st_ExceptionName const kExceptionNames[] = {
    {SIGSEGV, -1, 0xC0000005u, "ACCESS_VIOLATION"},
    {SIGBUS, BUS_ADRALN, 0x80000002u, "DATATYPE_MISALIGNMENT"},
    {SIGBUS, -1, 0xC0000006u, "IN_PAGE_ERROR"},
    {SIGFPE, FPE_INTDIV, 0xC0000094u, "INT_DIVIDE_BY_ZERO"},
    {SIGFPE, FPE_INTOVF, 0xC0000095u, "INT_OVERFLOW"},
    {SIGFPE, FPE_FLTDIV, 0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
    {SIGFPE, FPE_FLTOVF, 0xC0000091u, "FLT_OVERFLOW"},
    {SIGFPE, FPE_FLTUND, 0xC0000093u, "FLT_UNDERFLOW"},
    {SIGFPE, FPE_FLTRES, 0xC000008Fu, "FLT_INEXACT_RESULT"},
    {SIGFPE, FPE_FLTINV, 0xC0000090u, "FLT_INVALID_OPERATION"},
    {SIGFPE, FPE_FLTSUB, 0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
    {SIGILL, ILL_PRVOPC, 0xC0000096u, "PRIV_INSTRUCTION"},
    {SIGILL, ILL_PRVREG, 0xC0000096u, "PRIV_INSTRUCTION"},
    {SIGILL, -1, 0xC000001Du, "ILLEGAL_INSTRUCTION"},
    {SIGTRAP, TRAP_TRACE, 0x80000004u, "SINGLE_STEP"},
    {SIGTRAP, -1, 0x80000003u, "BREAKPOINT"},
};

// Faults without a Windows code (an abort, a signal sent by someone) are described by the
// signal's own text, with the signal number as the code.
struct st_SignalText {
  int m_Signal;
  char const* m_Text;
};
st_SignalText const kSignalTexts[] = {
    {SIGSEGV, "Segmentation fault"}, {SIGBUS, "Bus error"}, {SIGFPE, "Floating point exception"},
    {SIGILL, "Illegal instruction"}, {SIGABRT, "Aborted"},  {SIGTRAP, "Trace/breakpoint trap"},
};

constexpr uint32_t kStackOverflowCode = 0xC00000FDu;
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

void WriteExceptionLine(cl_LineWriter& out, int signal, siginfo_t const* info, uintptr_t sp) {
  int siCode = info ? info->si_code : SI_USER;
  out.Text("Exception code: ");
  // A fault right at the stack pointer is the stack running out of its mapping.
  if (signal == SIGSEGV && siCode > 0) {
    auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (address + kStackOverflowReach >= sp && address <= sp + kRedZone) {
      out.Hex(kStackOverflowCode, 8).Text(" STACK_OVERFLOW\r\n");
      return;
    }
  }
  // Codes of a signal sent by a process or by raise() say nothing about the fault.
  if (siCode > 0) {
    for (auto const& entry : kExceptionNames) {
      if (entry.m_Signal == signal && (entry.m_SiCode == -1 || entry.m_SiCode == siCode)) {
        out.Hex(entry.m_Code, 8).Text(" ").Text(entry.m_Name).Text("\r\n");
        return;
      }
    }
  }
  char const* text = "Unknown signal";
  for (auto const& entry : kSignalTexts) {
    if (entry.m_Signal == signal) text = entry.m_Text;
  }
  out.Hex(static_cast<uint32_t>(signal), 8).Text(" ").Text(text).Text("\r\n");
}

// ---- registers ----

struct st_Context {
  uintptr_t m_Pc = 0;
  uintptr_t m_Sp = 0;
};

st_Context ReadContext(ucontext_t const* uc) {
  st_Context context;
#if defined(__x86_64__)
  if (uc) {
    context.m_Pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    context.m_Sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  }
#else
  (void)uc;
#endif
  return context;
}

void WriteRegisters(cl_LineWriter& out, ucontext_t const* uc) {
  out.Text("\r\nRegisters:\r\n");
#if defined(__x86_64__)
  if (!uc) return;
  auto reg = [&](int index) { return static_cast<uint64_t>(uc->uc_mcontext.gregs[index]); };
  struct st_Named {
    char const* m_Name;
    int m_Index;
  };
  static st_Named const kGeneral[] = {
      {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
      {"RDI", REG_RDI}, {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
      {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15},
  };
  for (auto const& named : kGeneral)
    out.Text(named.m_Name).Text(":").Hex(reg(named.m_Index), 16).Text("\r\n");
  // CS, GS, FS and (on kernels that save it) SS share one 64-bit slot, 16 bits each.
  uint64_t segments = reg(REG_CSGSFS);
  out.Text("CS:RIP:").Hex(segments & 0xFFFF, 4).Text(":").Hex(reg(REG_RIP), 16).Text("\r\n");
  out.Text("SS:RSP:").Hex((segments >> 48) & 0xFFFF, 4).Text(":").Hex(reg(REG_RSP), 16);
  out.Text("  RBP:").Hex(reg(REG_RBP), 16).Text("\r\n");
  out.Text("FS:")
      .Hex((segments >> 32) & 0xFFFF, 4)
      .Text("  GS:")
      .Hex((segments >> 16) & 0xFFFF, 4)
      .Text("\r\n");
  out.Text("Flags:").Hex(reg(REG_EFL) & 0xFFFFFFFFu, 8).Text("\r\n");
#else
  (void)uc;
#endif
}

// ---- stack walk ----

struct st_Walk {
  uintptr_t m_FaultPc;
  bool m_Found;
  int m_Count;
};

// Frames of the handler itself and of the signal trampoline come first; the walk keeps the
// frames from the faulting instruction on.
_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* argument) {
  auto* walk = static_cast<st_Walk*>(argument);
  int beforeInstruction = 0;
  auto pc = static_cast<uintptr_t>(_Unwind_GetIPInfo(context, &beforeInstruction));
  if (!walk->m_Found) {
    if (pc != walk->m_FaultPc) return _URC_NO_REASON;
    walk->m_Found = true;
  }
  if (walk->m_Count >= kMaxFrames) return _URC_END_OF_STACK;
  // Past the first frame (a call through a null pointer faults at 0), 0 is the end of the stack.
  if (pc == 0 && walk->m_Count > 0) return _URC_END_OF_STACK;
  g_Frames[walk->m_Count++] = {pc, static_cast<uintptr_t>(_Unwind_GetCFA(context)),
                               beforeInstruction != 0};
  return _URC_NO_REASON;
}

_Unwind_Reason_Code IgnoreFrame(_Unwind_Context*, void*) { return _URC_NO_REASON; }

int WalkStack(st_Context const& context) {
  st_Walk walk{context.m_Pc, false, 0};
  _Unwind_Backtrace(&CollectFrame, &walk);
  if (!walk.m_Found || walk.m_Count == 0) {
    // The unwinder could not pass the signal frame: report the faulting instruction alone.
    g_Frames[0] = {context.m_Pc, context.m_Sp, true};
    return 1;
  }
  return walk.m_Count;
}

// ---- files ----

// Creates the file anew (an older, longer one leaves no tail) for its owner only: a crash file
// holds whatever the process held.
int CreateCrashFile(char const* name) {
  if (!name || !name[0]) return -1;
  // A link planted at the report's name is replaced, never followed: following it would truncate
  // whatever file it points at.
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == ELOOP && unlink(name) == 0) {
    fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (fd >= 0) fchmod(fd, 0600);
  return fd;
}

void WriteRecordHeader(int fd, uint32_t type, uint64_t size) {
  unsigned char header[16];
  PutLE32(header, type);
  PutLE32(header + 4, 0);
  PutLE64(header + 8, size);
  internal::WriteAll(fd, header, sizeof header);
}

size_t ReadMemoryMap() {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t used = 0;
  while (used < sizeof g_Maps) {
    ssize_t got = read(fd, g_Maps + used, sizeof g_Maps - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    used += static_cast<size_t>(got);
  }
  close(fd);
  return used;
}

uint64_t ParseHex(char const*& p, char const* end) {
  uint64_t value = 0;
  for (; p < end; ++p) {
    char c = *p;
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return value;
}

// The readable mapping that holds `address`, from the map text ("start-end perms ...").
bool FindReadableMapping(size_t mapSize, uintptr_t address, uintptr_t& begin, uintptr_t& end) {
  char const* p = g_Maps;
  char const* last = g_Maps + mapSize;
  while (p < last) {
    char const* lineEnd =
        static_cast<char const*>(std::memchr(p, '\n', static_cast<size_t>(last - p)));
    if (!lineEnd) lineEnd = last;
    char const* q = p;
    uint64_t from = ParseHex(q, lineEnd);
    if (q < lineEnd && *q == '-') ++q;
    uint64_t to = ParseHex(q, lineEnd);
    bool readable = q + 1 < lineEnd && q[1] == 'r';
    if (readable && address >= from && address < to) {
      begin = static_cast<uintptr_t>(from);
      end = static_cast<uintptr_t>(to);
      return true;
    }
    p = lineEnd + 1;
  }
  return false;
}

void WriteDump(int signal, siginfo_t const* info, ucontext_t const* uc, st_Context const& context,
               int frameCount) {
  int fd = CreateCrashFile(kCrashDumpFileName);
  if (fd < 0) return;
  unsigned char header[16] = {'O', 'R', 'V', 'D', 'M', 'P', '1', 0};
  PutLE32(header + 8, 1);
  PutLE32(header + 12, kMachine);
  internal::WriteAll(fd, header, sizeof header);

  unsigned char exception[32];
  PutLE32(exception, static_cast<uint32_t>(signal));
  PutLE32(exception + 4, static_cast<uint32_t>(info ? info->si_code : 0));
  PutLE64(exception + 8, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  PutLE64(exception + 16, context.m_Pc);
  PutLE32(exception + 24, static_cast<uint32_t>(getpid()));
  PutLE32(exception + 28, static_cast<uint32_t>(syscall(SYS_gettid)));
  WriteRecordHeader(fd, 1, sizeof exception);
  internal::WriteAll(fd, exception, sizeof exception);

#if defined(__x86_64__)
  unsigned char registers[8 + 8 * NGREG];
  PutLE32(registers, NGREG);
  PutLE32(registers + 4, 0);
  for (int i = 0; i < NGREG; ++i) {
    PutLE64(registers + 8 + 8 * i, uc ? static_cast<uint64_t>(uc->uc_mcontext.gregs[i]) : 0);
  }
  WriteRecordHeader(fd, 2, sizeof registers);
  internal::WriteAll(fd, registers, sizeof registers);
#else
  (void)uc;
#endif

  size_t mapSize = ReadMemoryMap();
  WriteRecordHeader(fd, 3, mapSize);
  internal::WriteAll(fd, g_Maps, mapSize);

  // Only bytes of a readable mapping are copied, so the copy itself cannot fault.
  uintptr_t stackBegin = 0, stackEnd = 0;
  uintptr_t from = context.m_Sp >= kRedZone ? context.m_Sp - kRedZone : 0;
  size_t stackBytes = 0;
  if (FindReadableMapping(mapSize, from, stackBegin, stackEnd) ||
      FindReadableMapping(mapSize, context.m_Sp, stackBegin, stackEnd)) {
    if (from < stackBegin) from = stackBegin;
    stackBytes = stackEnd - from < kMaxStackBytes ? stackEnd - from : kMaxStackBytes;
  }
  unsigned char stackStart[8];
  PutLE64(stackStart, from);
  WriteRecordHeader(fd, 4, 8 + stackBytes);
  internal::WriteAll(fd, stackStart, sizeof stackStart);
  // Straight to the system: a sanitizer's write() would object to the stack's poisoned bytes.
  char const* bytes = reinterpret_cast<char const*>(from);
  while (stackBytes > 0) {
    long written = syscall(SYS_write, fd, bytes, stackBytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    stackBytes -= static_cast<size_t>(written);
  }

  unsigned char count[8];
  PutLE32(count, static_cast<uint32_t>(frameCount));
  PutLE32(count + 4, 0);
  WriteRecordHeader(fd, 5, 8 + 16 * static_cast<uint64_t>(frameCount));
  internal::WriteAll(fd, count, sizeof count);
  for (int i = 0; i < frameCount; ++i) {
    unsigned char frame[16];
    PutLE64(frame, g_Frames[i].m_Pc);
    PutLE64(frame + 8, g_Frames[i].m_Cfa);
    internal::WriteAll(fd, frame, sizeof frame);
  }
  close(fd);
}

// ---- the report ----

void WriteRawReport(int fd, int signal, siginfo_t const* info, ucontext_t const* uc,
                    st_Context const& context, int frameCount) {
  cl_LineWriter out(fd);
  out.Text("//=====================================================\r\n");
  WriteExceptionLine(out, signal, info, context.m_Sp);

  st_CodeLocation location;
  internal::LocateCode(context.m_Pc, location);
  out.Text("Fault address:  ").Hex(context.m_Pc, 16).Text(" ").Hex(location.m_Segment, 2);
  out.Text(":").Hex(location.m_SegmentOffset, 16).Text(" ").Text(location.m_Module).Text("\r\n");

  WriteRegisters(out, uc);

  out.Text("\r\nCall stack:\r\n");
  out.Text("Address           Frame             Function            SourceFile\r\n");
  for (int i = 0; i < frameCount; ++i) {
    st_CrashFrame const& frame = g_Frames[i];
    out.Hex(frame.m_Pc, 16).Text("  ").Hex(frame.m_Cfa, 16).Text("  ");
    // A return address is looked up one byte back, inside the call; offsets are of the address.
    uintptr_t back = frame.m_Exact || frame.m_Pc == 0 ? 0 : 1;
    internal::LocateCode(frame.m_Pc - back, location);
    location.m_SegmentOffset += back;
    location.m_SymbolDisplacement += back;
    if (location.m_Symbol) {
      out.Text(location.m_Symbol).Text("+").Hex(location.m_SymbolDisplacement, 1);
    } else {
      internal::WriteLogicalAddress(out, location);
    }
    out.Text("\r\n");
  }
  out.Flush();
}

// Starts the symbol program with the request on a pipe and the report as its output, and waits
// for it. Only system calls: the child is a bare copy of this thread that runs nothing of the
// C library (whose locks the fault may hold) before it replaces itself with the program.
void RunSymbolProgram(int reportFd, int frameCount, uintptr_t faultPc) {
  if (!g_SymbolsProgram[0]) return;
  int request[2];
  if (pipe2(request, O_CLOEXEC) != 0) return;
  // The request fits in the pipe's buffer, so it is written whole before the child starts.
  internal::st_SymbolRequest header{internal::kSymbolRequestMagic, static_cast<uint32_t>(getpid()),
                                    faultPc, static_cast<uint32_t>(frameCount),
                                    g_Globals.load(std::memory_order_relaxed) ? 1u : 0u};
  bool written = internal::WriteAll(request[1], &header, sizeof header) &&
                 internal::WriteAll(request[1], g_Frames, sizeof(st_CrashFrame) * frameCount);
  close(request[1]);
  if (!written) {
    close(request[0]);
    return;
  }
  long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
  if (child == 0) {
    char* const argv[] = {g_SymbolsProgram, nullptr};
    if (syscall(SYS_dup2, request[0], 0) >= 0 && syscall(SYS_dup2, reportFd, 1) >= 0) {
      syscall(SYS_execve, g_SymbolsProgram, argv, environ);
    }
    syscall(SYS_exit_group, 127);
  }
  close(request[0]);
  if (child < 0) return;
  // Where the system lets only ancestors read a process's memory, the child may read ours.
  syscall(SYS_prctl, PR_SET_PTRACER, child, 0, 0, 0);
  int status = 0;
  while (syscall(SYS_wait4, child, &status, 0, nullptr) < 0 && errno == EINTR) {
  }
}

void EndProcess(int signal) {
  // Default action, then the signal again: it is blocked while the handler runs and arrives as
  // soon as the handler returns (a real fault would also recur on the same instruction).
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* rawContext) {
  long self = syscall(SYS_gettid);
  long writer = 0;
  if (!g_CrashingThread.compare_exchange_strong(writer, self)) {
    if (writer == self) {
      EndProcess(signal);
      return;
    }
    // Another thread is writing the report and ends the process when it is done.
    timespec pause{0, 10 * 1000 * 1000};
    for (unsigned int i = 0; i < kReportSeconds * 100 + 100; ++i) nanosleep(&pause, nullptr);
    _exit(128 + signal);
  }

  // A report that hangs (the fault may have left a lock held) still ends the process.
  struct sigaction alarmAction {};
  alarmAction.sa_handler = SIG_DFL;
  sigemptyset(&alarmAction.sa_mask);
  sigaction(SIGALRM, &alarmAction, nullptr);
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
  alarm(kReportSeconds);

  auto const* uc = static_cast<ucontext_t const*>(rawContext);
  st_Context context = ReadContext(uc);
  int frameCount = WalkStack(context);

  WriteDump(signal, info, uc, context, frameCount);

  int fd = CreateCrashFile(g_ReportFileName);
  if (fd >= 0) {
    WriteRawReport(fd, signal, info, uc, context, frameCount);
    RunSymbolProgram(fd, frameCount, context.m_Pc);
    internal::WriteAll(fd, "\r\n", 2);
    close(fd);
  }
  EndProcess(signal);
}

// The symbol program lives in the folder of this library.
void FindSymbolsProgram() {
  g_SymbolsProgram[0] = 0;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&InstallCrashHandler), &info) || !info.dli_fname) return;
  char const* slash = std::strrchr(info.dli_fname, '/');
  size_t folder = slash ? static_cast<size_t>(slash - info.dli_fname) + 1 : 0;
  size_t const name = sizeof internal::kCrashSymbolsProgram;  // with its terminating zero
  if (folder + name > sizeof g_SymbolsProgram) return;
  std::memcpy(g_SymbolsProgram, info.dli_fname, folder);
  std::memcpy(g_SymbolsProgram + folder, internal::kCrashSymbolsProgram, name);
  if (access(g_SymbolsProgram, X_OK) != 0) g_SymbolsProgram[0] = 0;
}

}  // namespace

bool InstallCrashHandler() {
#if defined(ORVELII_FUZZ_BUILD)
  // Under libFuzzer a fault belongs to libFuzzer and the sanitizers: their report names the
  // input, and they write it out as a reproducer.
  return false;
#endif
  if (g_Installed.exchange(true)) return true;
  ssize_t length =
      readlink("/proc/self/exe", internal::g_ExecutablePath, sizeof internal::g_ExecutablePath - 1);
  internal::g_ExecutablePath[length > 0 ? length : 0] = 0;
  // The first use of the unwinder and of dladdr may allocate and bind symbols: do it now, not
  // in the handler.
  _Unwind_Backtrace(&IgnoreFrame, nullptr);
  st_CodeLocation location;
  internal::LocateCode(reinterpret_cast<uintptr_t>(&InstallCrashHandler), location);
  FindSymbolsProgram();
  internal::InstallSignalStack();

  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  bool ok = true;
  for (int signal : kFatalSignals) ok = sigaction(signal, &action, nullptr) == 0 && ok;
  return ok;
}

bool IsCrashHandlerInstalled() { return g_Installed.load(); }

void SetCrashReportFileName(char const* name) {
  size_t length = name ? std::strlen(name) : 0;
  if (length > kCrashReportNameSize - 1) length = kCrashReportNameSize - 1;
  if (length > 0) std::memcpy(g_ReportFileName, name, length);
  g_ReportFileName[length] = 0;
}

char const* GetCrashReportFileName() { return g_ReportFileName; }

void EnableCrashReportGlobals(bool enable) { g_Globals.store(enable); }
bool GetCrashReportGlobals() { return g_Globals.load(); }

}  // namespace yarvo::platform::os
