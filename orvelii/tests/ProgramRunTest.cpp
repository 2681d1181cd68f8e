// The program tried as a new user tries it: the built program started on the built data pack,
// headless, with a write root of its own; its printed lines, its savegame and its exit code. And
// once with a real window under Xvfb, in this process, closed by the desktop.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "ProgramFixture.h"
#include "kernel/SyncObjects.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/AutoInputController.h"
#include "orvelii/GameRunController.h"
#include "orvelii/HelloController.h"
#include "orvelii/TestSuite.h"
#include "input/Testing.h"
#include "playcore/GameEvent.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"
#include "services/FileSerializeStream.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace programtest {
namespace {

std::string FileBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A line without what differs between two runs of one seed: the frame rate and the log's folder.
std::string Comparable(std::string line) {
  std::string::size_type const log = line.find(" | log ");
  if (log != std::string::npos) line.erase(log);
  std::string const rate = " frames/s";
  for (std::string::size_type end = line.find(rate); end != std::string::npos;
       end = line.find(rate)) {
    std::string::size_type start = line.rfind(" | ", end);
    if (start == std::string::npos || start + 3 == end ||
        line.find_first_not_of("0123456789.", start + 3) != end)
      break;
    line.erase(start, end + rate.size() - start);
  }
  return line;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = ScratchRoot() / ("orvelii-run-" + std::to_string(getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Root);
    fs::create_directories(m_Root);
    // The single-copy mutex lives in the runtime folder: each test's programs get one of their
    // own, so tests that run at once (and a game the developer plays) do not refuse each other.
    setenv("XDG_RUNTIME_DIR", m_Root.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(m_Root);
  }
  fs::path m_Root;
};

TEST_F(ProgramRunTest, AHeadlessRunPrintsItsDaysAndItsSavegameAndOneSeedGivesTheSameRun) {
  st_Run const first = RunProgram(m_Root / "first", "Days=2 Seed=11");
  ASSERT_EQ(first.m_Lines.size(), 5u) << ::testing::PrintToString(first.m_Lines);
  // The window layer says why it runs headless: here ORVELII_HEADLESS=1.
  EXPECT_EQ(first.m_Lines[0].rfind("OrvelII: headless, ", 0), 0u) << first.m_Lines[0];
  EXPECT_NE(first.m_Lines[0].find(
                " | campaign Endless | world Worlds/Sample.wld | seed 11 | days 2 | log " +
                (m_Root / "first").string() + "/logfile.log"),
            std::string::npos)
      << first.m_Lines[0];
  EXPECT_EQ(first.m_Lines[1].rfind("day 1 (round ", 0), 0u) << first.m_Lines[1];
  EXPECT_NE(first.m_Lines[1].find("| player "), std::string::npos) << first.m_Lines[1];
  EXPECT_NE(first.m_Lines[1].find("| computer "), std::string::npos) << first.m_Lines[1];
  EXPECT_NE(first.m_Lines[1].find("| shadow dynasties "), std::string::npos) << first.m_Lines[1];
  EXPECT_NE(first.m_Lines[1].find(" frames/s"), std::string::npos) << first.m_Lines[1];
  EXPECT_EQ(first.m_Lines[2].rfind("day 2 (round ", 0), 0u) << first.m_Lines[2];
  EXPECT_EQ(first.m_Lines[3], "savegame: " + (m_Root / "first" / "Savegames" / "run.wld").string());
  EXPECT_EQ(first.m_Lines[4].rfind("loads again: ", 0), 0u) << first.m_Lines[4];
  // The code follows the check's verdict.
  EXPECT_EQ(first.m_Code, first.m_Lines[4] == "loads again: same world" ? 0 : 1);
  EXPECT_TRUE(fs::exists(m_Root / "first" / "logfile.log"));

  st_Run const second = RunProgram(m_Root / "second", "Days=2 Seed=11");
  EXPECT_EQ(second.m_Code, first.m_Code);
  ASSERT_EQ(second.m_Lines.size(), first.m_Lines.size());
  for (size_t i = 0; i < first.m_Lines.size(); ++i) {
    if (i == 3) continue;  // the savegame's path, in each run's own folder
    EXPECT_EQ(Comparable(second.m_Lines[i]), Comparable(first.m_Lines[i])) << i;
  }
  std::string const bytes = FileBytes(m_Root / "first" / "Savegames" / "run.wld");
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == FileBytes(m_Root / "second" / "Savegames" / "run.wld"));
}

// The savegame read back into a fresh world saves as the running world does (the view masked).
TEST_F(ProgramRunTest, AFinishedRunLoadsAgainAsTheSameWorldAndEndsWithZero) {
  st_Run const run = RunProgram(m_Root / "user", "Days=1 Seed=13");
  ASSERT_EQ(run.m_Lines.size(), 4u) << ::testing::PrintToString(run.m_Lines);
  EXPECT_EQ(run.m_Lines[3], "loads again: same world");
  EXPECT_EQ(run.m_Code, 0);
}

TEST_F(ProgramRunTest, ASavedRunGoesOnFromItsSavegame) {
  st_Run const day = RunProgram(m_Root / "user", "Days=1 Seed=12");
  ASSERT_EQ(day.m_Lines.size(), 4u) << ::testing::PrintToString(day.m_Lines);
  st_Run const next = RunProgram(m_Root / "user", "Load=run.wld Days=1");
  ASSERT_EQ(next.m_Lines.size(), 4u) << ::testing::PrintToString(next.m_Lines);
  EXPECT_NE(next.m_Lines[0].find("| world Savegames/run.wld |"), std::string::npos)
      << next.m_Lines[0];
  EXPECT_NE(next.m_Lines[0].find("| campaign Endless |"), std::string::npos) << next.m_Lines[0];
  // The loaded world's first day is the day after the saved one.
  EXPECT_EQ(day.m_Lines[1].rfind("day 1 (round 1)", 0), 0u) << day.m_Lines[1];
  EXPECT_EQ(next.m_Lines[1].rfind("day 1 (round 2)", 0), 0u) << next.m_Lines[1];
  EXPECT_EQ(next.m_Lines[2], "savegame: " + (m_Root / "user" / "Savegames" / "run.wld").string());
}

// A savegame of the run's write root loaded into a world of the running game (a world holding
// statistics loads only where the game's statistics module is) and saved again with each player's
// view masked (the view mask also empties the file the world was read from).
std::vector<unsigned char> MaskedSaveOf(char const* file) {
  yarvo::services::cl_FileSerializeStream stream;
  stream.LimitClasses(yarvo::orvelgameobjects::cl_OrvelWorld::SavegameClasses());
  if (!stream.Load(file)) return {};
  yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> world;
  for (int i = 0; i < stream.GetSerializeableCnt() && !world; ++i)
    world = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_OrvelWorld>(stream.GetSerializeable(i));
  if (!world) return {};
  // The frame mark is the controller's, taken off the world it attaches.
  if (world->GetProperty("NextFrameID")) world->RemoveProperty("NextFrameID");
  std::vector<unsigned char> bytes = yarvo::orvelii::cl_GameRunController::MaskedSave(*world);
  world->Exit();
  return bytes;
}

// A loaded game starts from its savegame as it stands: before its first frame the world's clock
// (the minute, its tick, the time into the tick and the computer players' slot time) is the saved
// one; an update of the session's own would move it a frame ahead of the frames.
TEST_F(ProgramTest, ALoadedGameStartsOnItsSavedClock) {
  st_Run const day = RunProgram(m_User, "Days=1 Seed=12");
  ASSERT_EQ(day.m_Lines.size(), 4u) << ::testing::PrintToString(day.m_Lines);
  struct st_Clock {
    float m_Minutes = -1.0f;
    int m_Tick = -1;
    float m_TickTime = -1.0f;
    float m_AITime = -1.0f;
    bool operator==(st_Clock const&) const = default;
  };
  auto clockOf = [](yarvo::orvelgameobjects::cl_OrvelWorld& world) {
    return st_Clock{static_cast<float>(world.GetTime().GetTotal()), world.GetTick(),
                    world.GetTickTime(), world.GetAITime()};
  };
  st_Clock saved;
  st_Clock loaded;
  Run(
      "Load=run.wld Days=1",
      [&](cl_OrvelIIGame&, int turn) {
        if (turn != 0 || !World()) return;
        loaded = clockOf(*World());
        yarvo::services::cl_FileSerializeStream stream;
        stream.LimitClasses(yarvo::orvelgameobjects::cl_OrvelWorld::SavegameClasses());
        if (!stream.Load("Savegames/run.wld")) return;
        for (int i = 0; i < stream.GetSerializeableCnt(); ++i) {
          if (auto* world = yarvo::DynamicCast<yarvo::orvelgameobjects::cl_OrvelWorld>(
                  stream.GetSerializeable(i))) {
            saved = clockOf(*world);
            world->Exit();
          }
        }
      },
      0);
  EXPECT_GE(saved.m_Minutes, 0.0f);
  EXPECT_TRUE(loaded == saved) << "loaded minute " << loaded.m_Minutes << " tick " << loaded.m_Tick
                               << " tick time " << loaded.m_TickTime << " AI time "
                               << loaded.m_AITime << "; saved " << saved.m_Minutes << " tick "
                               << saved.m_Tick << " tick time " << saved.m_TickTime << " AI time "
                               << saved.m_AITime;
}

// Two days straight, and one day saved then loaded by a second start of the program for the
// next: the day lines agree, and the two savegames, read back in a running game, are the same
// bytes but for each player's view. The frame numbering travels too ("NextFrameID").
TEST_F(ProgramTest, ADaySavedAndLoadedEndsAsTwoDaysInOneProcess) {
  st_Run const straight = RunProgram(m_User / "straight", "Days=2 Seed=12");
  ASSERT_EQ(straight.m_Lines.size(), 5u) << ::testing::PrintToString(straight.m_Lines);
  st_Run const day = RunProgram(m_User / "split", "Days=1 Seed=12");
  ASSERT_EQ(day.m_Lines.size(), 4u) << ::testing::PrintToString(day.m_Lines);
  st_Run const next = RunProgram(m_User / "split", "Load=run.wld Days=1");
  ASSERT_EQ(next.m_Lines.size(), 4u) << ::testing::PrintToString(next.m_Lines);
  // The day after the loaded one is the straight run's second day.
  EXPECT_EQ(
      Comparable(next.m_Lines[1]).substr(Comparable(next.m_Lines[1]).find(" (round")),
      Comparable(straight.m_Lines[2]).substr(Comparable(straight.m_Lines[2]).find(" (round")));

  fs::create_directories(m_User / "Savegames");
  fs::copy_file(m_User / "straight" / "Savegames" / "run.wld",
                m_User / "Savegames" / "straight.wld");
  fs::copy_file(m_User / "split" / "Savegames" / "run.wld", m_User / "Savegames" / "split.wld");
  std::vector<unsigned char> straightBytes;
  std::vector<unsigned char> splitBytes;
  Run(
      "Load=straight.wld Days=1",
      [&](cl_OrvelIIGame&, int turn) {
        if (turn != 2) return;
        straightBytes = MaskedSaveOf("Savegames/straight.wld");
        splitBytes = MaskedSaveOf("Savegames/split.wld");
      },
      3);
  ASSERT_FALSE(straightBytes.empty());
  ASSERT_EQ(splitBytes.size(), straightBytes.size());
  auto const differs =
      std::mismatch(straightBytes.begin(), straightBytes.end(), splitBytes.begin());
  EXPECT_TRUE(differs.first == straightBytes.end())
      << "first difference at byte " << (differs.first - straightBytes.begin());
}

TEST_F(ProgramRunTest, RefusalsEndWithANonZeroCode) {
  // Another copy holds the mutex: here this test process.
  auto* mutex = yarvo::kernel::cl_KernelObjectsFactory::GetMutex(yarvo::orvelii::kMutexName, true);
  ASSERT_NE(mutex, nullptr);
  ASSERT_TRUE(mutex->Lock(1000));
  EXPECT_EQ(RunProgram(m_Root / "user", "Days=1").m_Code, yarvo::orvelii::EN_EXIT_RUNNING);
  mutex->Unlock();
  mutex->Unlock();
  yarvo::kernel::cl_KernelObjectsFactory::ReleaseMutex(mutex);

  EXPECT_EQ(
      RunProgram(m_Root / "user", "Days=1", "ORVELII_DATA_DIR=" + (m_Root / "nothing").string())
          .m_Code,
      yarvo::orvelii::EN_EXIT_START_FAILED);
  st_Run const noWorld = RunProgram(m_Root / "user", "Campaign=NoSuchCampaign Days=1");
  EXPECT_EQ(noWorld.m_Code, yarvo::orvelii::EN_EXIT_RUN_FAILED);
  EXPECT_TRUE(noWorld.m_Lines.empty()) << ::testing::PrintToString(noWorld.m_Lines);
}

// A test run as a new user starts it: a day with the random user, its lines and its savegame.
TEST_F(ProgramRunTest, ATestRunWithAutomaticInputPlaysItsDayAndItsSavegameLoadsAgain) {
  st_Run const run = RunProgram(m_Root / "user", "Days=1 Seed=13 AutoInput=1");
  ASSERT_EQ(run.m_Lines.size(), 4u) << ::testing::PrintToString(run.m_Lines);
  EXPECT_EQ(run.m_Lines[1].rfind("day 1 (round 1)", 0), 0u) << run.m_Lines[1];
  EXPECT_EQ(run.m_Lines[3], "loads again: same world");
  EXPECT_EQ(run.m_Code, 0);
}

// Sees every input event the game hands its modules before any other module does.
class cl_InputProbe : public yarvo::playcore::cl_GameModule {
 public:
  cl_InputProbe() { SetStdEvent(static_cast<int>(yarvo::playcore::cl_InputEvent::m_cs), 0); }
  yarvo::playcore::EventReturnType InputEvent(yarvo::playcore::cl_InputEvent* event) override {
    if (event && event->m_spDevice &&
        event->m_spDevice->GetDeviceClass() == yarvo::shellkit::cl_DeviceConstants::DEVICEMOUSE)
      ++m_Mouse;
    return yarvo::playcore::EVENT_NOT_HANDLED;
  }
  int m_Mouse = 0;
};

// "AutoInput=1": the state "Game" attaches the random user once the world runs, and its events
// reach the game's modules as the mouse's, without a display.
TEST_F(ProgramTest, AutomaticInputReachesTheRunningGameAsTheMouse) {
  yarvo::cl_SmartPointer<cl_InputProbe> probe = new cl_InputProbe();
  bool enabled = false;
  bool autoMode = false;
  Run(
      "Days=1 Seed=13 AutoInput=1",
      [&](cl_OrvelIIGame& game, int) {
        auto* module = game.GetModuleByName(yarvo::orvelii::cl_AutoInputController::kModuleName);
        if (!module || game.GetModuleByName("InputProbe")) return;
        enabled = module->IsEnabled() && World();
        auto* devices = yarvo::shellkit::cl_DeviceManager::PeekInstance();
        autoMode =
            devices && devices->GetInputLibrary() && devices->GetInputLibrary()->GetAutoInputMode();
        game.AttachModule("InputProbe", *probe);
        game.EnableModule("InputProbe", 0xFFFF);
      },
      400);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(autoMode);
  EXPECT_GT(probe->m_Mouse, 20);
}

// Counts the frames the game draws.
class cl_FrameProbe : public yarvo::playcore::cl_GameModule {
 public:
  cl_FrameProbe() { SetStdEvent(static_cast<int>(yarvo::playcore::cl_RenderFrameEvent::m_cs), 0); }
  yarvo::playcore::EventReturnType RenderFrame(float, float) override {
    ++m_Frames;
    return yarvo::playcore::EVENT_NOT_HANDLED;
  }
  int m_Frames = 0;
};

// "TestSuite=1": the state "TestSuite" shows the renderer test scene instead of a game, with its
// own world; Escape leads to "Menu", which takes the scene and its world away. The run counts as
// going, so that closing its window ends it as it ends a game.
// The scene reads Escape as the key's state in its frame, and frames come by the clock, not by
// turns (without a display many turns may pass before the first): the key stays down until a
// frame has been drawn with it or the state has changed. A turn's frame comes after the hook,
// and the change of state it asks for takes effect at the next turn's start: so a turn that
// counts a frame since the press sees the state that frame led to.
TEST_F(ProgramTest, TheTestSceneRunsInItsOwnStateAndEscapeLeadsToTheMenu) {
  yarvo::cl_SmartPointer<cl_FrameProbe> frames = new cl_FrameProbe();
  cl_WaitLimit limit;
  bool shown = false;
  bool ownWorld = false;
  std::string state;
  bool gone = false;
  int framesAtEscape = -1;
  Run(
      "TestSuite=1",
      [&](cl_OrvelIIGame& game, int) {
        if (limit.Over(game) || !state.empty()) return;
        auto* scene = yarvo::DynamicCast<yarvo::orvelii::cl_TestSuite>(
            game.GetModuleByName(yarvo::orvelii::cl_TestSuite::kModuleName));
        std::string const now = game.GetGameState() ? game.GetGameState() : "";
        if (framesAtEscape < 0) {
          if (!scene || !scene->GetBackground()) return;
          shown = scene->IsEnabled();
          ownWorld = World() != nullptr && !game.GetModuleByName("WorldSessionCtrl");
          game.AttachModule("FrameProbe", *frames);
          game.EnableModule("FrameProbe", 0);
          framesAtEscape = frames->m_Frames;
          yarvo::platform::input::testing::Key(1, true);
        } else if (now != "TestSuite" || frames->m_Frames > framesAtEscape) {
          yarvo::platform::input::testing::Key(1, false);
          state = now;
          gone = !scene && !World();
          game.SendCustomMessage("Game", "quit");
        }
      },
      INT_MAX);
  EXPECT_FALSE(limit.IsOver()) << "no frame was drawn";
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ownWorld);
  EXPECT_EQ(state, "Menu");
  EXPECT_TRUE(gone);
  EXPECT_EQ(yarvo::orvelii::cl_GameRunController::GetOutcome(),
            yarvo::orvelii::cl_GameRunController::EN_RUN_GOING);
}

// In a window the game opens on the start screen; a key through the input layer ends it, the
// world starts, and closing the window ends the game.
TEST_F(ProgramTest, AWindowOpensUnderXvfbAndClosingItEndsTheGame) {
  yarvo::platform::window::testing::cl_OutsideLibraryLeaks const outsideLeaks;
  std::string why;
  if (!yarvo::shellkit::testing::StartVirtualDisplay(why))
    GTEST_SKIP() << "Xvfb cannot start here: " << why;
  unsetenv("ORVELII_HEADLESS");
  yarvo::shellkit::testing::ResetFrame();
  bool windowed = false;
  bool window = false;
  bool startScreen = false;
  float shownFor = -1.0f;
  bool closeSent = false;
  cl_WaitLimit limit;
  int const code = Run(
      "",
      [&](cl_OrvelIIGame& game, int turn) {
        if (limit.Over(game)) return;
        if (turn == 3) {
          windowed = yarvo::platform::window::GetRunMode() ==
                     yarvo::platform::window::en_RunMode::Windowed;
          window = game.HasMainWindow() && yarvo::platform::window::GetMainWindow() != 0;
          auto* hello = game.GetModuleByName("HelloCtrl");
          startScreen = hello && hello->IsEnabled();
          yarvo::platform::input::testing::Key(57, true);
        } else if (turn > 3 && !closeSent && World()) {
          // Held until the world runs: the input layer reads the keys at its own pace, by the
          // clock.
          yarvo::platform::input::testing::Key(57, false);
          auto* hello = yarvo::DynamicCast<yarvo::orvelii::cl_HelloController>(
              game.GetModuleByName("HelloCtrl"));
          shownFor = hello ? hello->GetElapsed() : -1.0f;
          closeSent = yarvo::shellkit::testing::SendDesktopClose();
        }
      },
      INT_MAX);
  yarvo::shellkit::testing::StopVirtualDisplay();
  EXPECT_TRUE(windowed);
  EXPECT_TRUE(window);
  EXPECT_TRUE(startScreen);
  EXPECT_GE(shownFor, 0.0f);
  EXPECT_LT(shownFor, yarvo::orvelii::cl_HelloController::kShowSeconds) << "ended by the key";
  EXPECT_TRUE(closeSent) << "the key ended the start screen and the world started";
  EXPECT_FALSE(limit.IsOver());  // the close ended it, not the test's limit
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace programtest
