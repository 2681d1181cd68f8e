// Two peers that record the same entries agree; one changed value, swapped order or changed
// place is found; ranges that dropped out never raise a false alarm.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "TestFiles.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

using namespace yarvo::services;
using namespace yarvo::services::testing;
namespace fs = std::filesystem;

namespace {

// Feeds short lists of entries to separate loggers, each playing one peer, and compares them
// through memory streams. One logger writes a checksum block or a log block, and the other checks
// it against the entries it holds: CompareCheckSum tells whether the common range agrees, and
// CompareLog gives the ID of the first difference. IDs count from 1 in the order of adding.
// Recording needs both the global switch, which the fixture turns on for each test, and the
// logger's own.
struct st_Entry {
  int type, value;
  char const* file;
  int line;
};

class SyncLogger : public ::testing::Test {
 protected:
  void SetUp() override { cl_SyncLogger::SetGlobalActive(true); }
  void TearDown() override { cl_SyncLogger::SetGlobalActive(false); }

  // Appends without resetting, so repeated calls on one logger continue its IDs.
  static void Feed(cl_SyncLogger& logger, std::vector<st_Entry> const& entries) {
    logger.SetActive(true);
    for (st_Entry const& e : entries) logger.AddLog(e.type, e.value, e.file, e.line);
  }
  // Covers the entries after fromID: 0 starts at ID 1, and 1 starts at ID 2.
  static std::vector<unsigned char> CheckSum(cl_SyncLogger const& logger, int fromID) {
    cl_MemStream out;
    logger.WriteCheckSum(out, fromID);
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetSize());
  }

  // Only the last part of a path is recorded, with either kind of slash, so these entries equal
  // ones made in another build folder.
  std::vector<st_Entry> const m_Base = {{1, 17, "/build/a/SimWorld.cpp", 40},
                                        {23, 1001, "SimulationController.cpp", 7},
                                        {1, 3, "C:\\src\\SimWorld.cpp", 40}};
};

TEST_F(SyncLogger, RecordsOnlyWhileBothSwitchesAreOn) {
  cl_SyncLogger logger;
  logger.AddLog(1, 1, "a.cpp", 1);
  logger.SetActive(true);
  cl_SyncLogger::SetGlobalActive(false);
  EXPECT_FALSE(cl_SyncLogger::ms_Active);
  logger.AddLog(1, 1, "a.cpp", 1);
  // Each call above had one of the two switches off, so no ID was used up.
  EXPECT_EQ(logger.GetLastID(), 0);
  cl_SyncLogger::SetGlobalActive(true);
  EXPECT_TRUE(cl_SyncLogger::ms_Active);
  logger.AddLog(5, 6, "dir/b.cpp", 7);
  int type, value, line;
  char const* file;
  ASSERT_TRUE(logger.GetLog(1, type, value, file, line));
  EXPECT_EQ(std::make_tuple(type, value, std::string(file), line),
            std::make_tuple(5, 6, std::string("b.cpp"), 7));
  EXPECT_FALSE(logger.GetLog(2, type, value, file, line));
  logger.Reset();
  EXPECT_EQ(logger.GetLastID(), 0);
}

TEST_F(SyncLogger, DifferencesAreFoundByChecksumAndByEntries) {
  struct st_Case {
    char const* what;
    std::vector<st_Entry> other;
    int firstDiffering;  // 0: the peers agree
  };
  std::vector<st_Case> const cases = {
      {"same entries, other build folders",
       {{1, 17, "D:/other/SimWorld.cpp", 40},
        {23, 1001, "x/SimulationController.cpp", 7},
        {1, 3, "SimWorld.cpp", 40}},
       0},
      {"one value changed", {m_Base[0], {23, 1002, "SimulationController.cpp", 7}, m_Base[2]}, 2},
      {"order swapped", {m_Base[0], m_Base[2], m_Base[1]}, 2},
      {"same value drawn elsewhere", {m_Base[0], m_Base[1], {1, 3, "SimWorld.cpp", 41}}, 3},
  };
  cl_SyncLogger mine;
  Feed(mine, m_Base);
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_SyncLogger theirs;
    Feed(theirs, c.other);
    std::vector<unsigned char> block = CheckSum(theirs, 0);
    // A head of 16 bytes leaves 16 for the checksum itself.
    ASSERT_EQ(block.size(), 32u);
    int first = -1, last = -1;
    EXPECT_EQ(mine.CompareCheckSum(block.data(), first, last), c.firstDiffering == 0);
    // These are the ends of the range compared, not the place of the difference, so they are 1 and
    // 3 in every case. Finding the place takes the log block below.
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 3));

    cl_MemStream log;
    theirs.WriteLog(log, 1, 3);
    cl_MemStream in(log.GetData(), log.GetSize());
    EXPECT_EQ(mine.CompareLog(in), c.firstDiffering);
  }
}

TEST_F(SyncLogger, ChecksumBlockLayout) {
  cl_SyncLogger logger;
  Feed(logger, m_Base);
  // Starting after ID 1 leaves entries 2 and 3, hence the count of 2 in the head.
  std::vector<unsigned char> block = CheckSum(logger, 1);
  std::vector<unsigned char> const head = {
      2, 0, 0, 0,  // first ID
      3, 0, 0, 0,  // last ID
      2, 0, 0, 0,  // count
      0, 0, 0, 0,  // reserved
  };
  EXPECT_EQ(std::vector<unsigned char>(block.begin(), block.begin() + 16), head);
}

TEST_F(SyncLogger, DroppedEntriesRaiseNoFalseAlarm) {
  cl_SyncLogger small(2);  // four entries
  cl_SyncLogger peer;
  for (int i = 0; i < 6; ++i) {
    Feed(small, {{1, i, "a.cpp", 1}});
    Feed(peer, {{1, i, "a.cpp", 1}});
  }
  // Six entries went into four places, so 1 and 2 have dropped out.
  EXPECT_EQ(small.GetFirstHeldID(), 3);
  int first = -1, last = -1;
  // The peer's block covers 1 to 6, but 1 and 2 are no longer held here, so its checksum cannot be
  // matched. The answer is true with the range 0 to 0, meaning that nothing was compared.
  EXPECT_TRUE(small.CompareCheckSum(CheckSum(peer, 0).data(), first, last));
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 0));
  // This block covers 3 to 6, all still held, so here the checksums really are compared.
  EXPECT_TRUE(small.CompareCheckSum(CheckSum(peer, 2).data(), first, last));
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 6));
  // A peer's entry 1 with another value is not held here: no difference reported.
  cl_SyncLogger changed;
  Feed(changed, {{1, 99, "a.cpp", 1}});
  cl_MemStream log;
  changed.WriteLog(log, 1, 1);
  cl_MemStream in(log.GetData(), log.GetSize());
  EXPECT_EQ(small.CompareLog(in), 0);
}

TEST_F(SyncLogger, MalformedLogBlocksAreRefused) {
  // A count of 2147483647, low byte first, with no entry after it.
  unsigned char const lyingCount[] = {0xFF, 0xFF, 0xFF, 0x7F};
  // One entry is announced, but its name claims 9 bytes and the block ends after the first.
  unsigned char const cutEntry[] = {1, 0, 0, 0,  1, 0, 0, 0, 1, 0, 0, 0,  5,
                                    0, 0, 0, 40, 0, 0, 0, 9, 0, 0, 0, 'a'};
  cl_SyncLogger logger;
  Feed(logger, m_Base);
  cl_MemStream a(lyingCount, 4), b(cutEntry, sizeof cutEntry);
  // -1 keeps an unreadable block apart from 0, which means no difference, and from the positive
  // IDs.
  EXPECT_EQ(logger.CompareLog(a), -1);
  EXPECT_EQ(logger.CompareLog(b), -1);
}

TEST_F(SyncLogger, PrintLogKeepsTheNameInsideTheLogFolder) {
  fs::path root = FreshFolder("orvelii-sync");
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  ASSERT_TRUE(files->Init(root.c_str(), root.c_str(), root.c_str()));
  cl_SyncLogger logger;
  Feed(logger, m_Base);
  // Slashes and the space are dropped from the name, so it cannot lead to another folder. The
  // range 2 to 5 is cut to the entries held, 2 and 3.
  EXPECT_TRUE(logger.PrintLog("../Sync Peer/1.txt", 2, 5));
  EXPECT_EQ(ReadText(root / "logs" / "..SyncPeer1.txt"),
            "2\t23\t1001\tSimulationController.cpp:7\n3\t1\t3\tSimWorld.cpp:40\n");
  // Nothing is left of this name once the slash is dropped, so there is no file to write.
  EXPECT_FALSE(logger.PrintLog("/", 1, 1));
  cl_FileSystem::DestroyInstance();
  fs::remove_all(root);
}

}  // namespace
