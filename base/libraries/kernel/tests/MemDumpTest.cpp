/*
 * Checks the memory report's exact text, the conditions under which it is written, and the
 * counters behind it. A dump object appends its report from its destructor, so the tests put it in
 * an inner scope and read the file after that scope closes. The allocation records and the
 * statistics counters are shared by the whole process: a test that plants records has to take them
 * out again, and the counters are compared with values read beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "kernel/ClassRegistrar.h"
#include "kernel/MemDump.h"
#include "kernel/SingletonManager.h"

using yarvo::cl_ClassRegistrar;
using yarvo::cl_MemDump;
using yarvo::cl_MemoryStatistics;
using yarvo::cl_Root;

namespace {

// A report object of the test's own, and a way to plant allocation records.
class cl_TestDump : public cl_MemDump {
 public:
  using cl_MemDump::GetAllocStats;
  using st_AllocStats = cl_MemDump::st_AllocStats;
};

// The report a run without gathered statistics appends at exit.
std::string const kExitReport =
    "******* Begin Memory Dump (~cl_MemDump()) *******\r\n"
    "Sum Of All File Allocations: 0 (0) bytes.\r\n"
    "Peak Of All Allocations: 0 bytes.\n\r\n"
    "******* End Memory Dump (~cl_MemDump()) *******\n\n\r\n";

// Gives each test an empty folder of its own, so a report found there can only come from that
// test.
class MemDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number keeps test runs that share the temporary directory apart.
    m_Dir =
        std::filesystem::temp_directory_path() / ("orvelii-memdump-" + std::to_string(random()));
    std::filesystem::create_directories(m_Dir);
    m_File = (m_Dir / "memdump.txt").string();
  }
  void TearDown() override { std::filesystem::remove_all(m_Dir); }

  // Reads the file as it is, carriage returns included; a file that is missing gives an empty
  // text.
  std::string Report() const {
    std::ifstream in(m_File, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path m_Dir;
  std::string m_File;
};

TEST_F(MemDumpTest, EachRunAppendsOneReport) {
  // The object dies at the end of each pass and writes then. The second pass must add to the file,
  // not replace it.
  for (int run = 0; run < 2; ++run) {
    cl_TestDump dump;
    dump.SetMemDumpFilename(m_File.c_str());
    dump.EnableDumpOnExit(true);
  }
  EXPECT_EQ(Report(), kExitReport + kExitReport);
}

TEST_F(MemDumpTest, NothingWrittenWithoutNameOrFlag) {
  {
    // The first object has a name but no flag, the second a flag but no name; either one missing
    // suppresses the report.
    cl_TestDump dump;
    dump.SetMemDumpFilename(m_File.c_str());
  }
  {
    cl_TestDump dump;
    dump.EnableDumpOnExit(true);
  }
  EXPECT_FALSE(std::filesystem::exists(m_File));

  cl_TestDump unreachable;  // a file that cannot be opened loses its lines quietly
  unreachable.SetMemDumpFilename((m_Dir / "missing" / "memdump.txt").string().c_str());
  unreachable.DumpPeakUsage();
  EXPECT_FALSE(std::filesystem::exists(m_Dir / "missing"));
}

TEST_F(MemDumpTest, ALinkAtTheReportsNameIsNotFollowed) {
  std::filesystem::path const elsewhere = m_Dir / "elsewhere.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // link is made.
  std::ofstream(elsewhere) << "kept";
  std::filesystem::create_symlink(elsewhere, m_File);
  {
    cl_TestDump dump;
    dump.SetMemDumpFilename(m_File.c_str());
    dump.EnableDumpOnExit(true);
  }
  EXPECT_EQ(Report(), "kept");  // read through the link
}

TEST_F(MemDumpTest, ReportsPerSourceFileAndLine) {
  // Two files with live allocations and one without; line 10 allocated first, then 20, then
  // 10 again, so line 20 is listed first.
  cl_MemDump::st_Alloc allocs[] = {{nullptr, 10, 100}, {nullptr, 20, 50}, {nullptr, 10, 8}};
  allocs[0].m_pNext = &allocs[1];
  allocs[1].m_pNext = &allocs[2];
  // With no bytes in use this file is left out of both listings, although it has a peak of 64.
  cl_MemDump::st_FileAlloc idle{"idle.cpp", nullptr, 0, 64, nullptr};
  // One byte in use but no record of it. The detailed report adds up records and gives 158, while
  // the summarized one adds up the files' own figures and gives 158 + 1 = 159.
  cl_MemDump::st_FileAlloc other{"other.cpp", &idle, 1, 4, nullptr};
  cl_MemDump::st_FileAlloc busy{"busy.cpp", &other, 158, 200, allocs};
  cl_TestDump::st_AllocStats& stats = cl_TestDump::GetAllocStats();
  stats.m_pFiles = &busy;
  // The figure in brackets after each sum comes from here, independent of the files' figures.
  stats.m_CurrentUsage = 159;
  stats.m_PeakUsage = 300;
  {
    cl_TestDump dump;
    dump.SetMemDumpFilename(m_File.c_str());
    // A null context is printed as "No Context".
    dump.DumpAllocsBySourceFile(nullptr);
    dump.DumpAllocsBySourceFileSummarized("summary");
    dump.DumpCurrentUsage();
    // Leaves nothing in the file: the expected text has no section with this context.
    dump.LogAllocsBySourceFile("log only");
  }
  // The shared list still points at the local records above. It is emptied before they go out of
  // scope, and so that later exit reports show zero again.
  stats = cl_TestDump::st_AllocStats();

  EXPECT_EQ(Report(),
            "******* Begin Memory Dump (No Context) *******\r\n"
            "\nFile: busy.cpp ---- Current Usage: 158 bytes ---- Peak Usage: 200 bytes.\r\n"
            "   Line:     20 ---- Size (All Calls):     50 Bytes ---- Called     1 Times.\r\n"
            "   Line:     10 ---- Size (All Calls):    108 Bytes ---- Called     2 Times.\r\n"
            "Total Bytes Allocated:      158.\r\n"
            "\nFile: other.cpp ---- Current Usage: 1 bytes ---- Peak Usage: 4 bytes.\r\n"
            "Total Bytes Allocated:        0.\r\n"
            "Sum Of All File Allocations: 158 (159) bytes.\r\n"
            "Peak Of All Allocations: 300 bytes.\n\r\n"
            "******* End Memory Dump (No Context) *******\n\n\r\n"
            "******* Begin Memory Dump (summary) *******\r\n"
            "\nFile: busy.cpp ---- Current Usage: 158 bytes ---- Peak Usage: 200 bytes.\r\n"
            "\nFile: other.cpp ---- Current Usage: 1 bytes ---- Peak Usage: 4 bytes.\r\n"
            "Sum Of All File Allocations: 159 (159) bytes.\r\n"
            "******* End Memory Dump (summary) *******\n\n\r\n"
            "Current Memory Usage: 159 bytes.\r\n");
}

TEST_F(MemDumpTest, CopiesOwnTheirSettings) {
  cl_TestDump dump;
  dump.SetMemDumpFilename(std::string(300, 'n').c_str());  // cut to 255 characters
  {
    // The original has an overlong name and no exit flag. The copy's own name and flag produce the
    // one report, written while the original is still alive.
    cl_MemDump copy(dump);
    copy.SetMemDumpFilename(m_File.c_str());
    copy.EnableDumpOnExit(true);
  }
  EXPECT_EQ(Report(), kExitReport);
}

TEST(MemDump, OneInstanceManagedAsASingleton) {
  cl_MemDump* dump = cl_MemDump::GetInstance();
  ASSERT_NE(dump, nullptr);
  EXPECT_EQ(cl_MemDump::GetInstance(), dump);
  EXPECT_STREQ(dump->NameOfClass(), "cl_MemDump");
  // Made by name it is a plain root object: the registry knows only cl_Root's create function.
  cl_Root* made = cl_ClassRegistrar::CreateObject("cl_MemDump");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->NameOfClass(), "cl_Root");
  delete made;
}

TEST(MemDump, OperatingSystemFigures) {
  cl_MemDump::st_MemoryStats stats{};
  cl_MemDump::GetMemoryStats(stats);
  EXPECT_GT(stats.m_TotalPhys, 0u);
  EXPECT_LE(stats.m_AvailPhys, stats.m_TotalPhys);
  EXPECT_LE(stats.m_MemoryLoad, 100u);
  // Equal totals are allowed, which covers a machine without swap space.
  EXPECT_GE(stats.m_TotalPageFile, stats.m_TotalPhys);
  EXPECT_LE(stats.m_AvailPageFile, stats.m_TotalPageFile);
  EXPECT_LE(stats.m_AvailVirtual, stats.m_TotalVirtual);

  // Starting values other than zero show that the call really writes both results.
  int64_t first = 5, second = 6;
  cl_MemDump::GetMemoryPerformace(first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

TEST(MemDump, TheStatisticsCountWhatIsFedAndKeepThePeak) {
  // Other code in the process may have fed the counters already, so only the differences from here
  // on are exact.
  uint32_t const allocs = cl_MemoryStatistics::GetAllocCount();
  uint32_t const frees = cl_MemoryStatistics::GetFreeCount();
  uint32_t const current = cl_MemoryStatistics::GetCurrentMemorySize();
  uint32_t const total = cl_MemoryStatistics::GetTotalAllocationSize();
  cl_MemoryStatistics::NoteAllocation(1000);
  cl_MemoryStatistics::NoteAllocation(24);
  cl_MemoryStatistics::NoteFree(1000);
  EXPECT_EQ(cl_MemoryStatistics::GetAllocCount() - allocs, 2u);
  EXPECT_EQ(cl_MemoryStatistics::GetFreeCount() - frees, 1u);
  EXPECT_EQ(cl_MemoryStatistics::GetCurrentMemorySize() - current, 24u);
  EXPECT_EQ(cl_MemoryStatistics::GetTotalAllocationSize() - total, 1024u);
  // Both blocks were live together before the first free, so the peak is at least 1024 above the
  // start. An earlier peak may be higher still, hence no exact value.
  EXPECT_GE(cl_MemoryStatistics::GetMaximumMemorySize(), current + 1024u);
  // Gives back the remaining 24 bytes, so the current size ends where it began.
  cl_MemoryStatistics::NoteFree(24);
  EXPECT_EQ(cl_MemoryStatistics::GetCurrentMemorySize(), current);
}

}  // namespace
