// The program's entry: refuses a machine with too little free memory and a second running copy,
// picks the splash picture by the language in "Resource/loca.txt", opens the splash window and
// hands the run to the application frame, which makes "cl_OrvelIIGame" and runs it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/MemDump.h"

namespace yarvo::orvelii {

// What the entry asks of the machine; a test puts its own in.
struct st_EntryHooks {
  void (*m_MemoryStats)(cl_MemDump::st_MemoryStats& stats) = &cl_MemDump::GetMemoryStats;
  void (*m_MessageBox)(char const* caption,
                       char const* text) = nullptr;  // null: the window layer's
};

// Exit codes of the process.
enum en_ExitCode : int {
  EN_EXIT_OK = 0,
  EN_EXIT_RUN_FAILED = 1,    // the game ran, but its run did not finish as asked
  EN_EXIT_NO_MEMORY = 2,     // too little free memory
  EN_EXIT_RUNNING = 3,       // another copy runs
  EN_EXIT_START_FAILED = 4,  // the game did not start
};

constexpr uint64_t kMinFreeMemory = 500000000;  // bytes of free memory plus free page file
constexpr char const* kProductTitle = "OrvelII";
constexpr char const* kMutexName = "cl_OrvelIIGame";
constexpr char const* kNoMemoryText =
    "Not enough virtual memory available. Please adjust your pagefile settings.";
constexpr char const* kRunningText = "OrvelII is already running.";
constexpr char const* kSplashBase = "Resource/Startup_";
constexpr char const* kLanguageFile = "Resource/loca.txt";
// The language is the first line's first 254 characters at most.
constexpr size_t kMaxLanguage = 254;
// A language file larger than this is no language file; it is not read.
constexpr int kMaxLanguageFile = 64 * 1024;

bool HasEnoughMemory(cl_MemDump::st_MemoryStats const& stats);
// The splash name from the bytes of the language file: "Resource/Startup_" and the first line cut
// at the first byte below 32 or above 127; the base alone for no file.
std::string SplashName(std::string_view languageFile);
// The splash name from "Resource/loca.txt" through the file system.
std::string ReadSplashName();
// Sets up the file system when nothing has: the data root is $ORVELII_DATA_DIR, else "data"
// beside the program; the write root $ORVELII_USER_DIR, else the user's data folder.
bool InitFileSystem();

// The whole run; its result is the process's exit code.
int ProgramEntry(char const* commandLine, st_EntryHooks const& hooks = {});

}  // namespace yarvo::orvelii
