// The sample game left to run as a new user would leave it: the player's dynasty and two computer
// dynasties set up by the sample campaign, then days of frames of 0.1 s, headless. A clean run
// logs no error line, and no warning comes back so often that it repeats from frame to frame (a
// fault that repeats per frame hides every other line of the log). The tiled sample world, its
// towns 25 times over, runs one day the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "services/Log.h"

namespace sampledaysclean {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
namespace services = yarvo::services;

constexpr int kFramesPerDay = 24 * 600;  // frames of 0.1 s

// Counts log lines by level and by text, digits folded, so that one fault repeated with other
// numbers counts as one line.
class cl_LineCounter : public services::i_LogModule {
 public:
  cl_LineCounter() { services::cl_LogSystem::GetInstance()->Attach(this); }
  ~cl_LineCounter() override { services::cl_LogSystem::GetInstance()->Detach(this); }
  cl_LineCounter(cl_LineCounter const&) = delete;
  cl_LineCounter& operator=(cl_LineCounter const&) = delete;

  void Write(services::st_LogRecord const& record) override {
    if (record.m_Level != services::EN_LOG_LEVEL_ERROR &&
        record.m_Level != services::EN_LOG_LEVEL_WARNING)
      return;
    std::string folded;
    for (char c : record.m_Text) {
      if (std::isdigit(static_cast<unsigned char>(c))) {
        if (folded.empty() || folded.back() != '#') folded += '#';
      } else {
        folded += c;
      }
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    ++(record.m_Level == services::EN_LOG_LEVEL_ERROR ? m_Errors : m_Warnings)[folded];
  }

  // The lines of `lines` seen more than `limit` times, most frequent first, as a report.
  static std::string Over(std::map<std::string, int> const& lines, int limit) {
    std::vector<std::pair<int, std::string>> over;
    for (auto const& [text, count] : lines) {
      if (count > limit) over.emplace_back(count, text);
    }
    std::sort(over.rbegin(), over.rend());
    std::ostringstream out;
    for (auto const& [count, text] : over) out << "\n  " << count << "x " << text;
    return out.str();
  }

  std::mutex m_Lock;
  std::map<std::string, int> m_Errors;
  std::map<std::string, int> m_Warnings;
};

struct st_Days {
  bool started = false;
  int frames = 0;
  std::string errors;    // every error line
  std::string repeated;  // warnings that come back from frame to frame
  bool playerAlive = false;
  float playerMoney = 0.0f;
  bool playerHome = false;
};

class SampleDaysClean : public DataPackDayTest {
 protected:
  // Runs `days` game days of a new sample game in the world file `worldFile` (the campaign's own
  // world when null).
  st_Days Run(int days, char const* worldFile) {
    st_Days run;
    FreshGameScripts();
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);
    game.m_Settings["OPTIONS/PlayerCount"] = 3;
    AddPlayerDescription(game);
    UseGameFilterManager();

    cl_LineCounter lines;
    cl_OrvelWorld* world = cl_WorldPrepare::InitCampaign("Sample");
    if (world && worldFile) {
      yarvo::kernel::cl_String error;
      world = cl_WorldPrepare::LoadWorld(worldFile, error);
      if (world) world->SetCampaign("Sample", "Campaign/Sample/");
    }
    if (!world) return run;
    world->SetValueInt("PlayerCnt", 1);
    world->SetValueString("PlayerName0", "Ada");
    world->SetRandomSeed(31);
    run.started = world->GameStart();

    yarvo::shellkit::cl_LuaScriptMgr* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    for (; run.frames < days * kFramesPerDay; ++run.frames) {
      game.Turn(*controller, 0.1f);
      scripts->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    if (cl_Dynasty* player = world->GetLocalPlayerDynasty()) {
      run.playerMoney = player->GetMoney();
      for (int i = 0; i < player->GetMemberCount(); ++i) {
        cl_Sim* member = player->GetMember(i);
        if (!member || member->GetState(STATE_DEAD)) continue;
        run.playerAlive = true;
        run.playerHome = run.playerHome || member->GetHome();
      }
    }
    {
      std::lock_guard<std::mutex> guard(lines.m_Lock);
      run.errors = cl_LineCounter::Over(lines.m_Errors, 0);
      // A warning of one object in one hour comes back at most once a game minute: more often, it
      // repeats from frame to frame.
      run.repeated = cl_LineCounter::Over(lines.m_Warnings, run.frames / 10);
    }
    controller->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    return run;
  }
};

TEST_F(SampleDaysClean, TenDaysOfTheSampleGameLogNoErrorAndNoRepeatingWarning) {
  st_Days const run = Run(10, nullptr);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.errors, "") << "error lines";
  EXPECT_EQ(run.repeated, "") << "warnings that repeat every frame";
  EXPECT_TRUE(run.playerAlive) << "the player's dynasty died out while nobody played it";
  EXPECT_TRUE(run.playerHome) << "the player's dynasty has no home";
  EXPECT_GT(run.playerMoney, 0.0f);
}

TEST_F(SampleDaysClean, ADayOfTheTiledSampleLogsNoErrorAndNoRepeatingWarning) {
  st_Days const run = Run(1, "Worlds/SampleTiled.wld");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.errors, "") << "error lines";
  EXPECT_EQ(run.repeated, "") << "warnings that repeat every frame";
}

}  // namespace
}  // namespace sampledaysclean
