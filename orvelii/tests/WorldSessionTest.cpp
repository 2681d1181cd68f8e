// The world session: its rules as tables (seed, savegame names, players, autosave rotation) and,
// in a running program, the fallback from a bad savegame and the autosave once a round.
#include "ProgramFixture.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/WorldSessionController.h"
#include "services/Log.h"

namespace programtest {
namespace {

using yarvo::orvelgameobjects::cl_OrvelWorld;
using yarvo::orvelii::cl_WorldSessionController;

// Looks the controller up in the game's module list by name. The result can be null while a
// program is starting, so the autosave test checks it on each frame before use.
cl_WorldSessionController* Session(cl_OrvelIIGame& game) {
  return yarvo::DynamicCast<cl_WorldSessionController>(
      game.GetModuleByName(cl_WorldSessionController::kModuleName));
}

// Each row is tried with the same clock value. Multiplayer outranks the run's own seed: the third
// row passes 7 and still expects 0.
TEST(WorldSessionRules, SeedComesFromTheClockAloneOrTheSession) {
  struct st_Case {
    bool m_Multiplayer;
    int m_WorldSeed;
    bool m_HasRunSeed;
    int m_RunSeed;
    unsigned m_Seed;
  } const cases[] = {
      {false, 99, false, 0, 1700000000u},  // single player: the clock, "WorldSeed" ignored
      {false, 99, true, 7, 7u},            // the run's Seed replaces the clock
      {true, 0, true, 7, 0u},              // multiplayer without "WorldSeed": 0
      {true, 99, false, 0, 99u},
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(cl_WorldSessionController::ChooseSeed(c.m_Multiplayer, c.m_WorldSeed, c.m_HasRunSeed,
                                                    c.m_RunSeed, 1700000000LL),
              c.m_Seed);
  }
}

// Only the last extension counts and its case does not matter: "SAVE.WLD" stays as it is, while
// "x.wld.bak" gets a second ".wld". An empty name, and a name with a separator, a drive or "..",
// is refused.
TEST(WorldSessionRules, SavegameNamesGetTheirExtensionAndStayInTheSavegameFolder) {
  struct st_Case {
    char const* m_Name;
    bool m_Plain;
    char const* m_Path;
  } const cases[] = {
      {"abc", true, "Savegames/abc.wld"},
      {"SAVE.WLD", true, "Savegames/SAVE.WLD"},
      {"x.wld.bak", true, "Savegames/x.wld.bak.wld"},
      {"run.wld", true, "Savegames/run.wld"},
      {"", false, ""},
      {"../escape", false, ""},
      {"sub/file", false, ""},
      {"/etc/passwd", false, ""},
      {"C:\\game", false, ""},
      {"..", false, ""},
  };
  for (st_Case const& c : cases) {
    std::string path;
    EXPECT_EQ(cl_WorldSessionController::SavegamePath(c.m_Name, path), c.m_Plain) << c.m_Name;
    // After a refusal the content of `path` is left open, so it is compared only for accepted
    // names.
    if (c.m_Plain) {
      EXPECT_EQ(path, c.m_Path);
    }
  }
}

// A missing "PlayerCnt" is not the same as 0: without it there is one player with the default
// name, with 0 there is none, even if a name was given.
TEST(WorldSessionRules, PlayersWithoutANameAreHovrak) {
  struct st_Case {
    int m_Count;  // -1: no "PlayerCnt"
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Expected;
  } const cases[] = {
      {3, {"Anna"}, {"Anna", "Hovrak", "Hovrak"}},
      {0, {"Anna"}, {}},
      {-1, {}, {"Hovrak"}},
  };
  for (st_Case const& c : cases) {
    yarvo::kernel::cl_PropertyHolder module;
    yarvo::kernel::cl_PropertyHolder world;
    // The -1 row leaves the property unset, so it tests the default and not a stored negative
    // count.
    if (c.m_Count >= 0) module.SetValueInt("PlayerCnt", c.m_Count);
    for (size_t i = 0; i < c.m_Names.size(); ++i)
      module.SetValueString(("PlayerName" + std::to_string(i)).c_str(), c.m_Names[i].c_str());
    int const count = cl_WorldSessionController::NamePlayers(module, world);
    EXPECT_EQ(count, static_cast<int>(c.m_Expected.size()));
    EXPECT_EQ(world.GetValueInt("PlayerCnt"), count);
    // Four slots are one more than the largest row fills, so a name written past the count is
    // caught. In the row with count 0, "Anna" must not reach the world.
    for (size_t i = 0; i < 4; ++i) {
      char const* name = world.GetValueString(("PlayerName" + std::to_string(i)).c_str());
      if (i < c.m_Expected.size()) {
        EXPECT_STREQ(name, c.m_Expected[i].c_str()) << c.m_Count << " " << i;
      } else {
        EXPECT_EQ(name, nullptr) << c.m_Count << " " << i;
      }
    }
  }
}

// The returned path is where the next autosave goes. Rotating moves the newest file to 0001 and so
// leaves 0000 free for it.
TEST_F(ProgramTest, AutosaveRotationKeepsTheNewestAsTheOlderByRenaming) {
  fs::create_directories(m_User / "Savegames");
  // Nothing to keep: nothing happens.
  EXPECT_EQ(cl_WorldSessionController::RotateAutosaves(false), "Savegames/autosave_0000.wld");
  EXPECT_FALSE(fs::exists(m_User / "Savegames" / "autosave_0001.wld"));
  WriteUserFile("Savegames/autosave_0000.wld", "first");
  WriteUserFile("Savegames/autosave_0001.wld", "older");
  EXPECT_EQ(cl_WorldSessionController::RotateAutosaves(false), "Savegames/autosave_0000.wld");
  // "first" has replaced "older", so the rename has to work over an existing file.
  EXPECT_EQ(ReadUserFile("Savegames/autosave_0001.wld"), "first");
  // The file was moved, not copied: until the next save is written there is no 0000.
  EXPECT_FALSE(fs::exists(m_User / "Savegames" / "autosave_0000.wld"));
  // A multiplayer game keeps its own pair.
  WriteUserFile("Savegames/autosave_MP_0000.wld", "mp");
  EXPECT_EQ(cl_WorldSessionController::RotateAutosaves(true), "Savegames/autosave_MP_0000.wld");
  EXPECT_EQ(ReadUserFile("Savegames/autosave_MP_0001.wld"), "mp");
  // Still the text from the single player rotation above, so rotating one pair leaves the other
  // alone.
  EXPECT_EQ(ReadUserFile("Savegames/autosave_0001.wld"), "first");
}

// The two arguments fail at different points: the first name is acceptable but has no file, the
// second is one that SavegamePath() refuses. Both have to end in the same fallback.
TEST_F(ProgramTest, ABadSavegameIsLoggedAndTheCampaignStartsInstead) {
  for (char const* load : {"Load=missing", "Load=../outside.wld"}) {
    // A new capture for each argument, so the message of the first run cannot satisfy the check of
    // the second.
    yarvo::services::cl_LogCapture log;
    std::string campaign;
    Run(
        load,
        [&](cl_OrvelIIGame&, int turn) {
          if (turn != 0) return;
          // The name is copied while the world exists, as it is compared only after Run() has
          // returned. A null buffer becomes "", because a std::string must not be assigned from a
          // null pointer.
          if (cl_OrvelWorld* world = World())
            campaign =
                world->GetCampaignName().GetBuffer() ? world->GetCampaignName().GetBuffer() : "";
        },
        0);
    EXPECT_EQ(campaign, "Endless") << load;
    bool logged = false;
    for (auto const& record : log.GetRecords()) {
      if (record.m_Channel == "Subsystem" &&
          record.m_Text.find("Unable to load world '") != std::string::npos)
        logged = true;
    }
    EXPECT_TRUE(logged) << load;
    // The framework sets the fixture up once per test, so the loop renews it by hand for the next
    // argument. The last SetUp() is matched by the framework's own TearDown().
    TearDown();
    SetUp();
  }
}

// Rounds are moved on by setting the clock; each phase waits at most the 30 s of simulation time
// (300 frames) the check allows, and a little for the save event's delivery.
TEST_F(ProgramTest, AutosaveOnceARoundRotatesTheLastTwo) {
  constexpr int kWithin = 300 + 5;
  fs::path const newest = m_User / "Savegames" / "autosave_0000.wld";
  fs::path const older = m_User / "Savegames" / "autosave_0001.wld";
  // The callback runs again and again during the run, so the scenario is a state machine: `phase`
  // is the step being waited for, and `since` counts the calls within it and restarts at each
  // change.
  int phase = 0;
  int since = 0;
  float firstCountdown = -1.0f;
  bool savedWhileOff = false;
  bool savedAtOnce = false;
  // -1 means that the save never came. A phase that times out leaves it so, and the checks after
  // the run then fail.
  int firstSaveAfter = -1;
  int secondSaveAfter = -1;
  std::string firstBytes;
  bool olderIsFirst = false;
  auto nextRound = [](cl_OrvelWorld& world) {
    yarvo::orvelgameobjects::cl_OrvelTime const now = world.GetTime();
    world.SetClock(
        yarvo::orvelgameobjects::cl_OrvelTime(now.Round() + 1, now.Hour(), now.Minute()));
  };
  Run(
      "Days=100 Seed=3",
      [&](cl_OrvelIIGame& game, int) {
        cl_OrvelWorld* world = World();
        cl_WorldSessionController* session = Session(game);
        // Calls before the world and the controller exist do not count towards `since`.
        if (!world || !session) return;
        ++since;
        switch (phase) {
          case 0:  // the first check after the start (the first physics frame) only restarts the
                   // countdown
            if (session->GetAutosaveCountdown() > 0.0f) {
              firstCountdown = session->GetAutosaveCountdown();
              // Switched off before the clock moves, so that the controller meets the new round
              // with autosaving off.
              game.SetSettingInt("OPTIONS", "AutoSave", 0);
              nextRound(*world);
              phase = 1;
              since = 0;
            }
            break;
          case 1:  // AutoSave 0: the round change is only remembered
            // Equal rounds show that the controller has noticed the change. The time limit keeps a
            // controller that never does from holding the test here.
            if (session->GetLastRound() == world->Round() || since > kWithin) {
              savedWhileOff = fs::exists(newest);
              game.SetSettingInt("OPTIONS", "AutoSave", 1);
              phase = 2;
              since = 0;
            }
            break;
          case 2:  // switched on: nothing at once
            // A full window passes without a new round, so a save left over from the round in
            // phase 1 would show up here.
            if (since > kWithin) {
              savedAtOnce = fs::exists(newest);
              nextRound(*world);
              phase = 3;
              since = 0;
            }
            break;
          case 3:
            if (fs::exists(newest)) {
              firstSaveAfter = since;
              // Read before the round moves on, because the next rotation renames this file to
              // 0001.
              firstBytes = ReadUserFile("Savegames/autosave_0000.wld");
              nextRound(*world);
              phase = 4;
              since = 0;
            } else if (since > kWithin) {
              phase = 5;
            }
            break;
          case 4:
            // Rotation takes 0000 away before the new save is written, so only the presence of
            // both files shows that the second save is there.
            if (fs::exists(older) && fs::exists(newest)) {
              secondSaveAfter = since;
              olderIsFirst = ReadUserFile("Savegames/autosave_0001.wld") == firstBytes;
              phase = 5;
            } else if (since > kWithin) {
              phase = 5;
            }
            break;
          default:
            game.SendCustomMessage("Game", "quit");
        }
      },
      3000);
  // The countdown has just been restarted at 30 s, so less than a second of it may be gone.
  EXPECT_GT(firstCountdown, 29.0f);
  EXPECT_LE(firstCountdown, 30.0f);
  EXPECT_FALSE(savedWhileOff);
  EXPECT_FALSE(savedAtOnce);
  EXPECT_GE(firstSaveAfter, 0);
  EXPECT_LE(firstSaveAfter, kWithin);
  EXPECT_FALSE(firstBytes.empty());
  EXPECT_GE(secondSaveAfter, 0);
  EXPECT_LE(secondSaveAfter, kWithin);
  EXPECT_TRUE(olderIsFirst);
  // The newest file must be a new save of the later round, not a copy of the first one.
  EXPECT_NE(ReadUserFile("Savegames/autosave_0000.wld"), firstBytes);
}

}  // namespace
}  // namespace programtest
