// A game of the sample campaign saved on the evening of its second day and loaded in a fresh
// process runs its third and fourth days exactly as the game that never stopped: the same sync
// log from the first frame of day three on and the same savegame at the end of day four, the
// players' view masked. Each game runs in a copy of this test binary of its own, as a player
// who quits and comes back would: one plays four days straight, one plays two days and saves,
// and one loads that savegame through the game's own loading and plays two more. The world just
// loaded is also held against the world just saved: objects, clock, generator, path grid.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "ViewMask.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SimObject.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace samplecontinuitytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
namespace fs = std::filesystem;

constexpr char kDirVariable[] = "ORVELII_SAMPLE_CONTINUITY_DIR";
constexpr unsigned kSeed = 77;
constexpr int kFramesPerDay = 24 * 600;  // frames of 0.1 s
constexpr char kSaveName[] = "savegames/day2.wld";

t_Bytes ReadBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return t_Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(fs::path const& path, t_Bytes const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Lines(fs::path const& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line where two listings part, with its number; empty when they agree.
std::string FirstDifferentLine(std::vector<std::string> const& a,
                               std::vector<std::string> const& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    std::string const left = i < a.size() ? a[i] : "(none)";
    std::string const right = i < b.size() ? b[i] : "(none)";
    if (left != right) return "line " + std::to_string(i + 1) + ":\n  " + left + "\n  " + right;
  }
  return {};
}

// Runs this test binary again with only `test`, the shared folder in the environment; the
// process ID, or -1.
pid_t StartCopy(char const* test, fs::path const& dir) {
  pid_t const child = fork();
  if (child == 0) {
    setenv(kDirVariable, dir.c_str(), 1);
    std::string const filter = std::string("--gtest_filter=") + test;
    execl("/proc/self/exe", "orvelgameobjects_tests", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

bool Passed(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SampleContinuity : public DataPackDayTest {
 protected:
  void SetUp() override {
    char const* dir = std::getenv(kDirVariable);
    if (dir) m_Shared = dir;
    DataPackDayTest::SetUp();
  }

  // The game, its controller and the scripts as the program has them before a world comes.
  cl_BareGame& Program(cl_SmartPointer<cl_SimulationController>& controller) {
    FreshGameScripts();
    cl_BareGame& game = MakeLocalGame(controller);
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    return game;
  }

  // A new game of the sample campaign, as the sample-campaign test starts it.
  cl_OrvelWorld* NewGame(cl_BareGame& game) {
    AddPlayerDescription(game);
    return StartSampleCampaign({.m_Seed = kSeed, .m_Player = "Ada"});
  }

  // Runs the game until its frames have reached the end of the day: the games are compared at
  // the same frame, whatever the turns of the main loop were. Turns of half a frame make at most
  // one frame each, and the scheduled scripts run once a frame.
  void RunToDay(cl_BareGame& game, cl_SimulationController& controller, int day) {
    auto* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    yarvo::playcore::cl_CommandDispatcher* dispatcher = controller.GetDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    while (dispatcher->GetNextFrameID() < day * kFramesPerDay) {
      int const before = dispatcher->GetNextFrameID();
      game.Turn(controller, 0.05f);
      for (int frame = before; frame < dispatcher->GetNextFrameID(); ++frame) {
        scripts->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
        WriteSyncLog(frame);
      }
    }
    WriteSyncLog(dispatcher->GetNextFrameID());
  }

  // The sync log is a ring that holds less than two days: its entries go on into a file as
  // they come, as text without their IDs, one a line, so that where two runs part shows the
  // place in the code that drew first apart.
  void StartSyncLogFile(char const* role) {
    StartSyncLog();
    m_SyncFile.open(m_Shared / (std::string(role) + ".sync"), std::ios::trunc);
    m_SyncWritten = 0;
  }
  void WriteSyncLog(int frame) {
    if (!m_SyncFile.is_open()) return;
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    if (sync->GetLastID() > m_SyncWritten) m_SyncFile << "frame " << frame << "\n";
    if (sync->GetFirstHeldID() > m_SyncWritten + 1) m_SyncFile << "entries dropped out\n";
    for (int id = std::max(m_SyncWritten + 1, sync->GetFirstHeldID()); id <= sync->GetLastID();
         ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (sync->GetLog(id, type, value, file, line))
        m_SyncFile << type << " " << value << " " << file << ":" << line << "\n";
    }
    m_SyncWritten = sync->GetLastID();
  }

  // What the run leaves for the comparison: the save with the view masked, the sync log since
  // it was started, the world's objects one a line, and its error lines.
  void Leave(cl_OrvelWorld& world, char const* role, yarvo::services::cl_LogCapture const& log) {
    WriteSyncLog(-1);  // whatever the save drew
    m_SyncFile.close();
    WriteBytes(m_Shared / (std::string(role) + ".save"),
               viewmask::WithViewMasked(world, [&world] { return Uncompressed(world); }));
    Census(world, role);
    std::ofstream errors(m_Shared / (std::string(role) + ".errors"));
    for (auto const& record : log.GetRecords()) {
      if (record.m_Level == yarvo::services::EN_LOG_LEVEL_ERROR) errors << record.m_Text << "\n";
    }
  }

  // The world's objects one a line, after its clock, its generator and the terrain's path grid
  // (a hash for each band of 64 rows).
  void Census(cl_OrvelWorld& world, char const* role) {
    std::ofstream census(m_Shared / (std::string(role) + ".objects"));
    census << "next ID " << world.PeekNextObjectID() << " time " << world.GetTimeIndex()
           << " generator " << world.GetRandom().GetState() << "\n";
    auto* finder = yarvo::DynamicCast<yarvo::playcore::cl_PathFinder>(world.GetPathFinder());
    yarvo::playcore::cl_PathTerrainTypeInfo* info =
        finder ? finder->GetTerrainTypeInfo(yarvo::playcore::cl_SimWorld::kTerrainObjectID)
               : nullptr;
    if (yarvo::playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr) {
      uint64_t hash = 1469598103934665603ull;
      for (int y = 0; y < map->GetHeight(); ++y) {
        for (int x = 0; x < map->GetWidth(); ++x)
          hash = (hash ^ map->GetTerrainType(x, y)) * 1099511628211ull;
        if (y % 64 == 63) census << "grid rows to " << y << " " << hash << "\n";
      }
    }
    for (auto const& [id, object] : world.GetObjects()) {
      if (!object) continue;
      yarvo::services::cl_Vector3 const at = object->GetPosition();
      char const* name = object->GetName();
      census << id << " " << object->NameOfClass() << " " << (name ? name : "") << " " << at.x
             << " " << at.y << " " << at.z << "\n";
    }
  }

  void Finish(cl_SimulationController& controller) {
    controller.Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World"))
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  }

  // The three games, each in a copy of this binary; the straight game and the first half of the
  // saved one are independent and run side by side. False when a copy failed.
  static bool PlayTheThreeGames(fs::path const& dir) {
    fs::create_directories(dir);
    pid_t const straight = StartCopy("SampleContinuity.PlayFourDays", dir);
    pid_t const halfway = StartCopy("SampleContinuity.PlayTwoDaysAndSave", dir);
    bool const straightPassed = Passed(straight);
    bool const halfwayPassed = Passed(halfway);
    return straightPassed && halfwayPassed &&
           Passed(StartCopy("SampleContinuity.LoadAndPlayTwoDays", dir));
  }

  fs::path m_Shared;
  std::ofstream m_SyncFile;
  int m_SyncWritten = 0;
};

TEST_F(SampleContinuity, TheThirdAndFourthDayRunAlikeAfterASaveAndALoadInAFreshProcess) {
  if (!m_Shared.empty()) GTEST_SKIP() << "a copy runs one of the games only";
  fs::path const dir = m_User / "continuity";
  ASSERT_TRUE(PlayTheThreeGames(dir));
  // The load itself logs no error, and the days after it log what they log without it.
  EXPECT_EQ(FirstDifferentLine(Lines(dir / "straight.errors"), Lines(dir / "resumed.errors")), "");
  EXPECT_EQ(FirstDifferentLine(Lines(dir / "saved.objects"), Lines(dir / "loaded.objects")), "");
  EXPECT_EQ(FirstDifferentLine(Lines(dir / "straight.objects"), Lines(dir / "resumed.objects")),
            "");
  std::vector<std::string> const straightSync = Lines(dir / "straight.sync");
  EXPECT_GT(straightSync.size(), 1000u);
  EXPECT_EQ(FirstDifferentLine(straightSync, Lines(dir / "resumed.sync")), "");
}

// And the savegames at the end of day four are the same bytes, the players' view masked: what
// the load rebuilds (the plot areas' blocks, the carts' driver places, the plan scripts of the
// computer players, which take no script order ID) is rebuilt as the game that never stopped has
// it.
TEST_F(SampleContinuity, TheSavesAtTheEndOfDayFourAreTheSameBytes) {
  if (!m_Shared.empty()) GTEST_SKIP() << "a copy runs one of the games only";
  fs::path const dir = m_User / "continuity";
  ASSERT_TRUE(PlayTheThreeGames(dir));
  t_Bytes const straightSave = ReadBytes(dir / "straight.save");
  t_Bytes const resumedSave = ReadBytes(dir / "resumed.save");
  ASSERT_FALSE(straightSave.empty());
  EXPECT_EQ(straightSave.size(), resumedSave.size());
  EXPECT_TRUE(straightSave == resumedSave)
      << "differ first at " << FirstDifference(straightSave, resumedSave);
}

TEST_F(SampleContinuity, PlayFourDays) {
  if (m_Shared.empty())
    GTEST_SKIP() << "runs inside TheThirdAndFourthDayRunAlikeAfterASaveAndALoadInAFreshProcess";
  cl_SmartPointer<cl_SimulationController> controller;
  cl_BareGame& game = Program(controller);
  cl_OrvelWorld* world = NewGame(game);
  ASSERT_NE(world, nullptr);
  RunToDay(game, *controller, 2);
  yarvo::services::cl_LogCapture log;
  StartSyncLogFile("straight");
  RunToDay(game, *controller, 4);
  Leave(*world, "straight", log);
  StopSyncLog();
  Finish(*controller);
}

TEST_F(SampleContinuity, PlayTwoDaysAndSave) {
  if (m_Shared.empty())
    GTEST_SKIP() << "runs inside TheThirdAndFourthDayRunAlikeAfterASaveAndALoadInAFreshProcess";
  cl_SmartPointer<cl_SimulationController> controller;
  cl_BareGame& game = Program(controller);
  cl_OrvelWorld* world = NewGame(game);
  ASSERT_NE(world, nullptr);
  RunToDay(game, *controller, 2);
  // Saved as the game saves: the controller's save event, into the write root.
  cl_SmartPointer<cl_SaveGameEvent> save = new cl_SaveGameEvent();
  save->m_FileName = kSaveName;
  controller->ProcessEvent(*save);
  ASSERT_TRUE(save->m_Error.IsEmpty()) << save->m_Error.GetBuffer();
  fs::copy_file(m_User / kSaveName, m_Shared / "day2.wld", fs::copy_options::overwrite_existing);
  Census(*world, "saved");
  Finish(*controller);
}

TEST_F(SampleContinuity, LoadAndPlayTwoDays) {
  if (m_Shared.empty())
    GTEST_SKIP() << "runs inside TheThirdAndFourthDayRunAlikeAfterASaveAndALoadInAFreshProcess";
  cl_SmartPointer<cl_SimulationController> controller;
  cl_BareGame& game = Program(controller);
  fs::create_directories(m_User / "savegames");
  fs::copy_file(m_Shared / "day2.wld", m_User / kSaveName, fs::copy_options::overwrite_existing);
  // Whatever the load logs counts: the game that never stopped logged nothing there. (What it
  // draws shows in the generator's state, which the save holds.)
  yarvo::services::cl_LogCapture log;
  yarvo::kernel::cl_String error;
  cl_OrvelWorld* world = cl_WorldPrepare::LoadWorld(kSaveName, error);
  ASSERT_NE(world, nullptr) << error.GetBuffer();
  ASSERT_TRUE(world->GameStart());
  Census(*world, "loaded");
  StartSyncLogFile("resumed");
  RunToDay(game, *controller, 4);
  Leave(*world, "resumed", log);
  StopSyncLog();
  Finish(*controller);
}

}  // namespace
}  // namespace samplecontinuitytest
