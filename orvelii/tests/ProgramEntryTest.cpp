// The entry's refusals and its splash name: too little memory, a second copy, and the language
// file read with its bounds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "kernel/SyncObjects.h"
#include "orvelii/ProgramEntry.h"
#include "services/FileSystem.h"

namespace entrytest {
namespace {

using namespace yarvo::orvelii;
namespace fs = std::filesystem;

// What the injected machine reports and what the entry showed.
uint64_t g_Physical = 0;
uint64_t g_PageFile = 0;
std::string g_Shown;

void InjectedMemory(yarvo::cl_MemDump::st_MemoryStats& stats) {
  stats = {};
  stats.m_AvailPhys = g_Physical;
  stats.m_AvailPageFile = g_PageFile;
}

void NoteMessage(char const* caption, char const* text) {
  g_Shown = std::string(caption) + ": " + text;
}

st_EntryHooks Injected() {
  st_EntryHooks hooks;
  hooks.m_MemoryStats = &InjectedMemory;
  hooks.m_MessageBox = &NoteMessage;
  return hooks;
}

TEST(ProgramEntry, MemoryCheckCountsPhysicalMemoryAndPageFileTogether) {
  struct st_Case {
    uint64_t m_Physical;
    uint64_t m_PageFile;
    bool m_Enough;
  } const cases[] = {
      {250000000, 250000000, true},
      {250000000, 249999999, false},
      {0, 499999999, false},
      {500000000, 0, true},
      // Beyond 32 bits each: summed as 64-bit numbers.
      {0x100000000ull, 0x100000000ull, true},
  };
  for (st_Case const& c : cases) {
    yarvo::cl_MemDump::st_MemoryStats stats{};
    stats.m_AvailPhys = c.m_Physical;
    stats.m_AvailPageFile = c.m_PageFile;
    EXPECT_EQ(HasEnoughMemory(stats), c.m_Enough) << c.m_Physical << " + " << c.m_PageFile;
  }
}

TEST(ProgramEntry, TooLittleMemoryStopsWithTheMessageAndANonZeroCode) {
  g_Physical = 499999999;
  g_PageFile = 0;
  g_Shown.clear();
  EXPECT_EQ(ProgramEntry("", Injected()), EN_EXIT_NO_MEMORY);
  EXPECT_EQ(g_Shown,
            "Error: Not enough virtual memory available. Please adjust your pagefile settings.");
}

TEST(ProgramEntry, ASecondCopyIsRefusedWhileTheFirstHoldsTheMutex) {
  std::atomic<bool> held = false;
  std::atomic<bool> done = false;
  // The first copy: another holder of the named mutex, as another process would be.
  std::thread first([&] {
    auto* mutex = yarvo::kernel::cl_KernelObjectsFactory::GetMutex(kMutexName, true);
    held = mutex != nullptr && mutex->Lock(1000);
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (mutex) {
      mutex->Unlock();
      mutex->Unlock();
      yarvo::kernel::cl_KernelObjectsFactory::ReleaseMutex(mutex);
    }
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_Physical = 4000000000ull;
  g_PageFile = 0;
  g_Shown.clear();
  // Refused before the file system, the splash or the game: nothing of them is needed here.
  EXPECT_EQ(ProgramEntry("", Injected()), EN_EXIT_RUNNING);
  EXPECT_EQ(g_Shown, "Error: OrvelII is already running.");
  done = true;
  first.join();
}

TEST(ProgramEntry, SplashNameIsTheLanguageFilesFirstLineCutAtTheFirstControlByte) {
  struct st_Case {
    std::string m_File;
    std::string m_Name;
  } const cases[] = {
      {"german\r\n", "Resource/Startup_german"},
      {"english\nfrench\n", "Resource/Startup_english"},
      {"", "Resource/Startup_"},
      {"\tenglish\n", "Resource/Startup_"},
      {std::string("fran\xE7") + "ais\n", "Resource/Startup_fran"},
      {std::string(300, 'a'), "Resource/Startup_" + std::string(254, 'a')},
  };
  for (st_Case const& c : cases) EXPECT_EQ(SplashName(c.m_File), c.m_Name) << c.m_File;
}

TEST(ProgramEntry, LanguageFileIsReadThroughTheFileSystemWithinItsBound) {
  fs::path const root = fs::temp_directory_path() / ("orvelii-entry-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data" / "Resource");
  fs::create_directories(root / "user");
  auto* files = yarvo::services::cl_FileSystem::GetInstance();
  yarvo::services::cl_FileSystem::DestroyInstance();
  files = yarvo::services::cl_FileSystem::GetInstance();
  ASSERT_TRUE(
      files->Init((root / "data").c_str(), (root / "user").c_str(), (root / "data").c_str()));

  EXPECT_EQ(ReadSplashName(), "Resource/Startup_");  // no language file
  std::ofstream(root / "data" / "Resource" / "loca.txt", std::ios::binary) << "german\r\n";
  EXPECT_EQ(ReadSplashName(), "Resource/Startup_german");
  // A file beyond the bound is not read at all.
  std::ofstream(root / "data" / "Resource" / "loca.txt", std::ios::binary)
      << "german\n"
      << std::string(kMaxLanguageFile, 'x');
  EXPECT_EQ(ReadSplashName(), "Resource/Startup_");

  yarvo::services::cl_FileSystem::DestroyInstance();
  fs::remove_all(root);
}

}  // namespace
}  // namespace entrytest
