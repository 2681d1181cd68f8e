/*
 * Follows the crash handler from process start, through handler objects and the library entry, to
 * a real fault in a forked child. The report name and the globals flag belong to the process, not
 * to a handler object, so a value set in one test is still there in the next. The first test
 * therefore needs a process in which nothing has set the name yet.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/ExceptionHandler.h"
#include "os/CrashReport.h"
#include "os/Process.h"

using namespace yarvo::kernel;
namespace os = yarvo::platform::os;

TEST(ExceptionHandler, IsActiveFromLoadAndNamesItsReportAfterTheProgram) {
  EXPECT_TRUE(os::IsCrashHandlerInstalled());
  i_ExceptionHandler* handler = i_ExceptionHandler::CreateExceptionHandler();
  ASSERT_NE(handler, nullptr);
  // "kernel_tests" has no extension to replace: the report name gets one.
  EXPECT_EQ(std::string(os::GetCrashReportFileName()), os::GetExecutablePath() + ".RPT");
  EXPECT_TRUE(os::GetCrashReportGlobals());
  handler->SetReportFileName("Other.log");
  handler->EnableGlobalVariables(false);
  EXPECT_STREQ(os::GetCrashReportFileName(), "Other.log");
  EXPECT_FALSE(os::GetCrashReportGlobals());
  // The installed crash handler outlives the object that configures it, so deleting the object
  // must not uninstall it.
  delete handler;
  EXPECT_TRUE(os::IsCrashHandlerInstalled());
}

TEST(ExceptionHandler, LibraryEntryKeepsOneHandlerWritingCallstackLog) {
  InstallLibraryExceptionHandler();
  i_ExceptionHandler* handler = GetLibraryExceptionHandler();
  ASSERT_NE(handler, nullptr);
  EXPECT_STREQ(handler->NameOfBaseClass(), "i_ExceptionHandler");
  EXPECT_STREQ(os::GetCrashReportFileName(), "Callstack.log");
  EXPECT_TRUE(os::GetCrashReportGlobals());
  // A repeated install keeps the existing object; a pointer taken earlier stays valid until the
  // remove.
  InstallLibraryExceptionHandler();
  EXPECT_EQ(GetLibraryExceptionHandler(), handler);
  RemoveLibraryExceptionHandler();
  EXPECT_EQ(GetLibraryExceptionHandler(), nullptr);
  EXPECT_TRUE(os::IsCrashHandlerInstalled());
}

namespace {
// In assembly, so that a sanitizer build does not catch the fault first.
__attribute__((noinline)) void Crash() { asm volatile("movl $1, 0" : : : "memory"); }
}  // namespace

TEST(ExceptionHandler, CrashAfterTheLibraryEntryWritesBothFiles) {
  char pattern[] = "/tmp/orvelii-kernel-crash-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(2);
    // No core file: one dropped into this folder would make the rmdir at the end fail.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    InstallLibraryExceptionHandler();
    Crash();
    // Reached only if the fault did not end the child; the plain exit then fails the signal check
    // in the parent.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);

  std::ifstream in(folder + "/Callstack.log", std::ios::binary);
  std::stringstream report;
  report << in.rdbuf();
  EXPECT_NE(report.str().find("\r\nException code: C0000005 ACCESS_VIOLATION\r\n"),
            std::string::npos);
  EXPECT_NE(report.str().find("Crash()"), std::string::npos);
  for (char const* file : {"/Callstack.log", "/callstack.dmp"}) {
    // Zeroed for each file, so a failed stat also fails the check of the mode.
    struct stat info {};
    EXPECT_EQ(stat((folder + file).c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    unlink((folder + file).c_str());
  }
  rmdir(folder.c_str());
}
