// Every crash happens in a forked child that has moved into a folder of its own; the parent
// checks how the child died and what it left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/ByteOrder.h"
#include "os/CrashReport.h"
#include "os/Thread.h"

namespace crashtest {

int g_CrashGlobal = 7;  // a data object the globals section should name

// The faults are raised in assembly: a sanitizer build would otherwise catch them first.
__attribute__((noinline)) void WriteThrough(int* target) {
  // AT&T operand order: stores the 32-bit value of g_CrashGlobal at the address in target.
  // volatile keeps the store although nothing uses its result.
  asm volatile("movl %1, (%0)" : : "r"(target), "r"(g_CrashGlobal) : "memory");
}

__attribute__((noinline)) void CrashOnNull() {
  // 0x10 lies in the first page, which is not mapped, so the store faults. The dump test expects
  // this same address in the exception record.
  WriteThrough(reinterpret_cast<int*>(0x10));
  asm volatile("");  // keeps this frame: no tail call
}

__attribute__((noinline)) int DivideBy(int divisor) {
  int quotient = 100;
  // cltd sign-extends EAX into EDX, the upper half of the dividend idivl works on, hence the edx
  // clobber. With a divisor of 0 the CPU raises a divide error, which arrives as SIGFPE.
  asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx");
  return quotient;
}

__attribute__((noinline)) void CrashOnDivide() { g_CrashGlobal = DivideBy(0); }

__attribute__((noinline)) void CrashOnTrap() { asm volatile("ud2"); }

__attribute__((noinline)) void CrashOnBreakpoint() { asm volatile("int3"); }

// Each call holds a 1 KiB pad and still has to add pad[0] after the inner call returns, so the
// recursion cannot be turned into a loop and really uses up the stack.
__attribute__((noinline)) int Recurse(int depth) {
  char volatile pad[1024];
  pad[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: the stack runs out first
  return Recurse(depth + 1) + pad[0];
}

__attribute__((noinline)) void CrashOnOverflow() { g_CrashGlobal = Recurse(0); }

int CrashOnWorker(void*) {
  CrashOnNull();
  return 0;
}

__attribute__((noinline)) void CrashOnThread() {
  yarvo::platform::os::Thread thread;
  thread.Start(&CrashOnWorker, nullptr, false, 0);
  // Keeps the child from reaching _exit(0) before the worker has faulted.
  thread.Join(60000);
}

}  // namespace crashtest

namespace {

using namespace yarvo::platform::os;

// A file that cannot be opened gives an empty string, so a missing report shows up as failed
// comparisons in the test.
std::string ReadFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Line(std::string const& text, int index) {
  size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    begin = text.find('\n', begin);
    if (begin == std::string::npos) return std::string();
    ++begin;
  }
  size_t end = text.find('\n', begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

class CrashReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvelii-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Folder = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the files go first. A test that creates another file
    // here has to unlink it itself.
    for (char const* file : {"Callstack.log", "callstack.dmp"}) unlink(Path(file).c_str());
    rmdir(m_Folder.c_str());
  }
  std::string Path(char const* file) const { return m_Folder + "/" + file; }

  // Runs `crash` in a child with the handler installed; returns the signal that ended it (0
  // when it did not die by a signal).
  int RunCrash(void (*crash)(), bool globals = true) {
    // The folder change, the limit and the handler settings below happen in the child's copy of
    // the process and leave the test process as it was.
    pid_t child = fork();
    if (child == 0) {
      // _exit skips the exit handlers and stdio buffers inherited from the test process, which
      // would otherwise run or be flushed twice.
      if (chdir(m_Folder.c_str()) != 0) _exit(2);
      // A core file dropped into the folder would make rmdir fail in TearDown.
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      InstallCrashHandler();
      // The name is relative, so the report lands in the folder entered above, where the parent
      // reads it.
      SetCrashReportFileName("Callstack.log");
      EnableCrashReportGlobals(globals);
      crash();
      // Reached only if crash returns. RunCrash then gives 0, which matches none of the expected
      // signals.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    m_Report = ReadFile(Path("Callstack.log"));
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  std::string m_Folder;
  std::string m_Report;
};

TEST_F(CrashReport, NamesTheFaultLikeTheWindowsExceptionCode) {
  struct st_Case {
    void (*m_Crash)();
    int m_Signal;
    char const* m_Line;
  };
  // Faults raised by the CPU are expected under a Windows code, while signals sent by software
  // keep their own number in hex: abort gives 6 and raise(SIGSEGV) gives 11, which is 0000000B.
  // Stack overflow is a SIGSEGV as well, but must be told apart from an ordinary bad access.
  st_Case const cases[] = {
      {&crashtest::CrashOnNull, SIGSEGV, "Exception code: C0000005 ACCESS_VIOLATION\r"},
      {&crashtest::CrashOnDivide, SIGFPE, "Exception code: C0000094 INT_DIVIDE_BY_ZERO\r"},
      {&crashtest::CrashOnTrap, SIGILL, "Exception code: C000001D ILLEGAL_INSTRUCTION\r"},
      {&crashtest::CrashOnBreakpoint, SIGTRAP, "Exception code: 80000003 BREAKPOINT\r"},
      {[] { abort(); }, SIGABRT, "Exception code: 00000006 Aborted\r"},
      {[] { raise(SIGSEGV); }, SIGSEGV, "Exception code: 0000000B Segmentation fault\r"},
      {&crashtest::CrashOnOverflow, SIGSEGV, "Exception code: C00000FD STACK_OVERFLOW\r"},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(RunCrash(c.m_Crash), c.m_Signal) << c.m_Line;
    EXPECT_EQ(Line(m_Report, 0), "//=====================================================\r");
    EXPECT_EQ(Line(m_Report, 1), c.m_Line);
    EXPECT_NE(m_Report.find("\r\nCall stack:\r\n"), std::string::npos) << c.m_Line;
  }
}

TEST_F(CrashReport, ReportHasRegistersAndASymbolisedCallStack) {
  ASSERT_EQ(RunCrash(&crashtest::CrashOnNull), SIGSEGV);
  EXPECT_EQ(Line(m_Report, 2).rfind("Fault address:  ", 0), 0u);
  EXPECT_NE(Line(m_Report, 2).find("os_tests"), std::string::npos);  // the faulting module
  EXPECT_NE(m_Report.find("\r\nRegisters:\r\nRAX:"), std::string::npos);
  EXPECT_NE(m_Report.find("CS:RIP:"), std::string::npos);
  EXPECT_NE(m_Report.find("Flags:"), std::string::npos);

  size_t symbols = m_Report.find("========================\r\nLocal Variables And Parameters\r\n");
  ASSERT_NE(symbols, std::string::npos);
  // Frames are searched from this heading on, so names in the text before it cannot satisfy the
  // checks.
  std::string symbolised = m_Report.substr(symbols);
  // Innermost frame first, with function, source file and line, then its caller.
  size_t inner = symbolised.find("crashtest::WriteThrough(int*)+");
  size_t outer = symbolised.find("crashtest::CrashOnNull()+");
  ASSERT_NE(inner, std::string::npos) << symbolised.substr(0, 2000);
  ASSERT_NE(outer, std::string::npos);
  EXPECT_LT(inner, outer);
  EXPECT_NE(symbolised.find("CrashReportTest.cpp line ", inner), std::string::npos);
  // Names of variables, never their values.
  EXPECT_NE(symbolised.find("\tParameter 'target'\r\n", inner), std::string::npos);
  EXPECT_EQ(m_Report.find(" = "), std::string::npos);

  EXPECT_NE(m_Report.find("========================\r\nGlobal Variables\r\n"), std::string::npos);
  EXPECT_NE(m_Report.find("\t'crashtest::g_CrashGlobal'\r\n"), std::string::npos);
  // The asserts above prove that the report is longer than two characters, so size() - 2 cannot
  // wrap.
  EXPECT_EQ(m_Report.substr(m_Report.size() - 2), "\r\n");
}

TEST_F(CrashReport, WithoutGlobalsThereIsNoGlobalsSection) {
  ASSERT_EQ(RunCrash(&crashtest::CrashOnNull, false), SIGSEGV);
  EXPECT_NE(m_Report.find("Local Variables And Parameters"), std::string::npos);
  EXPECT_EQ(m_Report.find("Global Variables"), std::string::npos);
}

TEST_F(CrashReport, ReplacesOlderFilesAndKeepsThemToTheOwner) {
  for (char const* file : {"Callstack.log", "callstack.dmp"}) {
    std::ofstream(Path(file)) << std::string(1 << 20, '~');
    // Reopening and truncating an existing file would keep its mode, so starting from 0644 makes
    // the 0600 check below meaningful.
    chmod(Path(file).c_str(), 0644);
  }
  ASSERT_EQ(RunCrash(&crashtest::CrashOnNull), SIGSEGV);
  EXPECT_EQ(m_Report.find('~'), std::string::npos);  // no tail of the older, longer report
  EXPECT_LT(m_Report.size(), 1u << 20);
  for (char const* file : {"Callstack.log", "callstack.dmp"}) {
    struct stat info {};
    ASSERT_EQ(stat(Path(file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
}

TEST_F(CrashReport, LinksAtTheReportsNamesAreReplacedNotFollowed) {
  std::string const outside = Path("outside.txt");
  std::ofstream(outside) << "keep";
  for (char const* file : {"Callstack.log", "callstack.dmp"}) {
    // Both names lead to the same file, so a write through either link would destroy "keep".
    ASSERT_EQ(symlink(outside.c_str(), Path(file).c_str()), 0);
  }
  ASSERT_EQ(RunCrash(&crashtest::CrashOnNull), SIGSEGV);
  EXPECT_EQ(ReadFile(outside), "keep");
  EXPECT_NE(m_Report.find("ACCESS_VIOLATION"), std::string::npos) << m_Report.substr(0, 200);
  for (char const* file : {"Callstack.log", "callstack.dmp"}) {
    struct stat info {};
    // lstat looks at the name itself; stat would follow a surviving link and report its regular
    // target.
    ASSERT_EQ(lstat(Path(file).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << file;
  }
  unlink(outside.c_str());
}

TEST_F(CrashReport, FaultOnAWorkerThreadIsReported) {
  ASSERT_EQ(RunCrash(&crashtest::CrashOnThread), SIGSEGV);
  EXPECT_EQ(Line(m_Report, 1), "Exception code: C0000005 ACCESS_VIOLATION\r");
  // The worker's start function can only be on the worker's stack, so this shows that the faulting
  // thread was walked and not the one waiting in Join.
  EXPECT_NE(m_Report.find("crashtest::CrashOnWorker(void*)+"), std::string::npos);
}

TEST_F(CrashReport, NoReportWithoutAName) {
  // Forks by hand because RunCrash sets a report name. A null name is expected to drop the text
  // report only; the dump is still written.
  pid_t child = fork();
  if (child == 0) {
    if (chdir(m_Folder.c_str()) != 0) _exit(2);
    InstallCrashHandler();
    SetCrashReportFileName(nullptr);
    crashtest::CrashOnNull();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
  EXPECT_NE(access(Path("callstack.dmp").c_str(), F_OK), -1);
  EXPECT_EQ(access(Path("Callstack.log").c_str(), F_OK), -1);
}

TEST(CrashReportName, IsCutTo259Bytes) {
  // This changes the test process itself, not a child. The short name set afterwards also shows
  // that nothing of the long one remains.
  SetCrashReportFileName(std::string(400, 'n').c_str());
  EXPECT_EQ(std::strlen(GetCrashReportFileName()), 259u);
  SetCrashReportFileName("Callstack.log");
  EXPECT_STREQ(GetCrashReportFileName(), "Callstack.log");
}

// ---- the dump ----

uint32_t U32(std::string const& bytes, size_t at) { return GetLE32(bytes.data() + at); }
uint64_t U64(std::string const& bytes, size_t at) { return GetLE64(bytes.data() + at); }

TEST_F(CrashReport, DumpHoldsExceptionRegistersMapStackAndFrames) {
  ASSERT_EQ(RunCrash(&crashtest::CrashOnNull), SIGSEGV);
  std::string dump = ReadFile(Path("callstack.dmp"));
  ASSERT_GE(dump.size(), 16u);
  // Seven characters and a zero byte; the explicit length 8 keeps that zero in the comparison.
  EXPECT_EQ(dump.substr(0, 8), std::string("ORVDMP1\0", 8));
  EXPECT_EQ(U32(dump, 8), 1u);    // version
  EXPECT_EQ(U32(dump, 12), 62u);  // x86-64

  std::vector<uint32_t> types;
  uint64_t faultPc = 0;
  size_t at = 16;
  // Each record has a 16-byte header, with the type in the first 4 bytes and the payload size in
  // the 8 bytes at offset 8, and the next record follows the payload directly. A partial header
  // ends the loop and is caught by the check of at against the dump size.
  while (at + 16 <= dump.size()) {
    uint32_t type = U32(dump, at);
    uint64_t size = U64(dump, at + 8);
    size_t payload = at + 16;
    // Must stop the test: with a size beyond the dump, the reads below would leave the buffer.
    ASSERT_LE(payload + size, dump.size()) << "record " << type;
    types.push_back(type);
    switch (type) {
      case 1:  // exception
        ASSERT_EQ(size, 32u);
        EXPECT_EQ(U32(dump, payload), static_cast<uint32_t>(SIGSEGV));
        EXPECT_EQ(U64(dump, payload + 8), 0x10u);  // the address written to
        // Compared again in records 2 and 5, so the exception record has to come before them.
        faultPc = U64(dump, payload + 16);
        EXPECT_NE(faultPc, 0u);
        break;
      case 2:  // registers: RIP is the 17th
        ASSERT_EQ(U32(dump, payload), 23u);
        // The count takes up 8 bytes with its padding, then come 8-byte registers. The 17th has
        // index 16, so it sits at 8 + 8 * 16 = 136.
        EXPECT_EQ(U64(dump, payload + 8 + 8 * 16), faultPc);
        break;
      case 3:
        EXPECT_NE(dump.substr(payload, size).find("[stack]"), std::string::npos);
        break;
      case 4:
        // Eight bytes stand ahead of the stack copy, which must hold more than 128 bytes and at
        // most 64 KiB.
        EXPECT_GT(size, 8u + 128u);
        EXPECT_LE(size, 8u + 65536u);
        break;
      case 5:
        ASSERT_GE(U32(dump, payload), 2u);
        // Each frame takes 16 bytes after the 8 leading ones, so two frames make 8 + 32 = 40. The
        // first frame must be the faulting instruction.
        EXPECT_EQ(size, 8u + 16u * U32(dump, payload));
        EXPECT_EQ(U64(dump, payload + 8), faultPc);
        break;
    }
    at = payload + size;
  }
  EXPECT_EQ(at, dump.size());
  EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

}  // namespace
