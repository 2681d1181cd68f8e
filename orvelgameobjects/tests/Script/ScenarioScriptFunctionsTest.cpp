// The script functions for the world's clock and calendar, the game timer, the scenario and the
// end of a campaign, on the sample campaign's world and without any world.
#include <gtest/gtest.h>

#include <string>

#include "LockstepFixture.h"
#include "SampleScriptFixture.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/OrvelTime.h"
#include "playcore/GameState.h"
#include "playcore/LoadingScreen.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"

extern "C" {
#include "lua.h"
}

namespace scenarioscripttest {
namespace {

using namespace samplescript;

class TimeScriptFunctions : public SampleScriptTest {
 protected:
  // The clock at the round, hour and minute, the game time read from it as a frame does.
  void ClockAt(int round, int hour, int minute) {
    m_pWorld->SetClock(cl_OrvelTime(round, hour, minute));
    float const hours = static_cast<float>(round * 24 + hour);
    for (int turn = 0; turn < 20 && m_pWorld->GetGametime() < hours; ++turn) Turn();
    ASSERT_GE(m_pWorld->GetGametime(), hours);
  }
};

TEST_F(TimeScriptFunctions, ConversionsUseTheirConstantsExactly) {
  ASSERT_TRUE(StartSample());
  RunLua(
      "seconds = Gametime2Realtime(1.5) hours = Realtime2Gametime(1) total = Gametime2Total(1.5) "
      "below = Gametime2Total(-0.01) whole = Gametime2Total(1.999)");
  EXPECT_EQ(LuaNumber("seconds"), 90.0);
  EXPECT_EQ(LuaNumber("hours"), static_cast<double>(0.016666668f));
  EXPECT_EQ(LuaNumber("total"), 90.0);
  EXPECT_EQ(LuaNumber("below"), 0.0);
  EXPECT_EQ(LuaNumber("whole"), 119.0);
}

TEST_F(TimeScriptFunctions, TheYearCountsQuartersOfARoundAndNeverDividesByZero) {
  ASSERT_TRUE(StartSample());
  m_pWorld->SetTime(EN_SEASON_SPRING, 1400, 0, 0);
  m_pWorld->SetYearsPerRound(4);
  ClockAt(1, 6, 0);
  RunLua("year = GetYear() season = GetSeason() round = GetRound() now = GetGametime()");
  EXPECT_EQ(LuaNumber("year"), 1405.0);
  EXPECT_EQ(LuaNumber("season"), 1.0);
  EXPECT_EQ(LuaNumber("round"), 1.0);
  EXPECT_EQ(LuaNumber("now"), static_cast<double>(m_pWorld->GetGametime()));
  // Two years a round: the year never runs back at the turn of a round.
  RunLua("two = ScenarioSetYearsPerRound(2)");
  EXPECT_EQ(LuaText("two"), "true");
  ClockAt(1, 0, 0);
  RunLua("year = GetYear()");
  EXPECT_EQ(LuaNumber("year"), 1402.0);
  // Values that would divide by zero, or by no whole hour, are refused.
  RunLua(
      "zero = ScenarioSetYearsPerRound(0) many = ScenarioSetYearsPerRound(25) "
      "most = ScenarioSetYearsPerRound(24) years = ScenarioGetYearsPerRound()");
  EXPECT_EQ(LuaText("zero"), "false");
  EXPECT_EQ(LuaText("many"), "false");
  EXPECT_EQ(LuaText("most"), "true");
  EXPECT_EQ(LuaNumber("years"), 24.0);
  EXPECT_NE(TakeWarnings().find("ScenarioSetYearsPerRound: 25 years per round is outside 1..24"),
            std::string::npos);
}

TEST_F(TimeScriptFunctions, SetTimeStartsRoundZeroAndTheScheduleFollows) {
  ASSERT_TRUE(StartSample());
  ClockAt(3, 12, 0);
  RunLua("set = SetTime(2, 1410, 8, 30) round = GetRound()");
  EXPECT_EQ(LuaText("set"), "true");
  EXPECT_EQ(LuaNumber("round"), 0.0);
  EXPECT_EQ(m_pWorld->Hour(), 8);
  EXPECT_EQ(m_pWorld->Minute(), 30);
  EXPECT_EQ(m_pWorld->GetStartYear(), 1410);
  EXPECT_EQ(m_pWorld->GetStartSeason(), EN_SEASON_AUTUMN);
  EXPECT_EQ(m_pWorld->GetSchedule()->GetNow().GetTotal(), m_pWorld->GetTime().GetTotal());
  RunLua("played = ScenarioGetTimePlayed()");
  EXPECT_EQ(LuaNumber("played"),
            static_cast<double>(m_pWorld->GetGametime() - m_pWorld->GetStarttime()));
}

// The game timer counts equality as ended and keeps its entry.
TEST_F(TimeScriptFunctions, TheGameTimerEndsAtItsTimeAndKeepsItsEntry) {
  ASSERT_TRUE(StartSample());
  RunLua(
      "before = CheckGameTimerEnd() StartGameTimer(0) atOnce = CheckGameTimerEnd() "
      "again = CheckGameTimerEnd() StartGameTimer(1) later = CheckGameTimerEnd()");
  EXPECT_EQ(LuaText("before"), "false");
  EXPECT_EQ(LuaText("atOnce"), "true");
  EXPECT_EQ(LuaText("again"), "true");
  EXPECT_EQ(LuaText("later"), "false");
  EXPECT_EQ(m_spHolder->GetDataFloat("GameTimerEndtime"), m_pWorld->GetGametime() + 1.0f);
}

TEST_F(TimeScriptFunctions, WithoutAWorldEveryFunctionAnswersItsFallback) {
  GameScripts();
  RunLua(
      "r = {GetGametime(), Gametime2Realtime(1), Realtime2Gametime(1), Gametime2Total(1.5), "
      "GetRound(), GetSeason(), GetYear(), ScenarioGetYearsPerRound(), "
      "ScenarioSetYearsPerRound(2), SetTime(0, 1400, 6, 0), ScenarioGetTimePlayed(), "
      "CheckGameTimerEnd(), ScenarioGetDifficulty(), ScenarioGetKontorGoodCount(), "
      "GetScenario('W'), CampaignExit(true)} "
      "local function t(v) if v == true then return 'true' elseif v == false then return 'false' "
      "end "
      "return '' .. v end "
      "fallbacks = '' for i = 1, 16 do fallbacks = fallbacks .. t(r[i]) .. ' ' end");
  EXPECT_EQ(LuaText("fallbacks"), "0 0 0 90 0 0 0 4 false false 0 false 2 0 false false ");
}

class ScenarioScriptFunctions : public SampleScriptTest {};

TEST_F(ScenarioScriptFunctions, CasesOnTheSampleWorld) {
  ASSERT_TRUE(StartSample());
  auto* ai = yarvo::DynamicCast<cl_AI>(m_pWorld->GetAI());
  ASSERT_NE(ai, nullptr);
  ASSERT_FALSE(ai->IsPaused());
  EXPECT_EQ(RunCases("Test/Game/Scenario.lua"), "");
  EXPECT_TRUE(ai->IsPaused());
  RunLua("difficulty = ScenarioGetDifficulty()");
  EXPECT_EQ(LuaNumber("difficulty"), static_cast<double>(m_pWorld->GetDifficulty()));
  // Four pairs set the points and the flag; three left them as they were.
  EXPECT_TRUE(m_pWorld->UseOutdoorScrollBoundaries());
  yarvo::services::cl_Vector3 const* corners = m_pWorld->GetOutdoorScrollBoundaries();
  EXPECT_EQ(corners[0].x, 10.0f);
  EXPECT_EQ(corners[0].z, 20.0f);
  EXPECT_EQ(corners[3].x, 10.0f);
  EXPECT_EQ(corners[3].z, 40.0f);
  // Every sim, in the world's order.
  std::vector<cl_Sim*> const sims = Objects<cl_Sim>();
  EXPECT_EQ(m_spHolder->GetAlias(("S" + std::to_string(sims.size() - 1)).c_str()), sims.back());
  EXPECT_EQ(m_spHolder->GetAlias(("S" + std::to_string(sims.size())).c_str()), nullptr);
  EXPECT_EQ(m_spHolder->GetAlias("S0"), sims.front());
  EXPECT_EQ(ScriptErrors(), "");
  RunLua("stopped = ScenarioStopUsingOutdoorScrollBoundaries()");
  EXPECT_FALSE(m_pWorld->UseOutdoorScrollBoundaries());
}

TEST_F(ScenarioScriptFunctions, TheTradingPostsGoodsAreReadLessTheirSubtractedPart) {
  ASSERT_TRUE(StartSample());
  t_KontorGoodInfo* info = m_pWorld->GetKontorGoodInfo(0);
  ASSERT_NE(info, nullptr);
  info->item = 12;
  info->demand = 5.5f;
  info->stock = 2;
  info->settlement = 77;
  RunLua("item, value, post = ScenarioGetKontorGoodInfo(0)");
  EXPECT_EQ(LuaNumber("item"), 12.0);
  EXPECT_EQ(LuaNumber("value"), 3.5);
  EXPECT_EQ(LuaNumber("post"), 77.0);
}

// Draws use the world's generator: two worlds of one seed pick alike, and the draw advances it.
TEST_F(ScenarioScriptFunctions, RandomPicksDrawFromTheWorldsGenerator) {
  auto picks = [&](unsigned seed) {
    EXPECT_TRUE(StartSample(seed));
    RunLua(
        "picked = '' for i = 1, 6 do ScenarioGetRandomObject('Sim', 'R') "
        "picked = picked .. GetID('R') .. ',' .. ScenarioFindBuildingProtoForCharacter('Sim') .. "
        "';' end");
    std::string const text = LuaText("picked");
    EndSample();
    return text;
  };
  std::string const first = picks(94);
  EXPECT_EQ(picks(94), first);
  EXPECT_NE(first.find(';'), std::string::npos);
}

// Positions, resources and carts made from scripts; a resource needs a holder to be named in,
// or none is made at all.
TEST_F(ScenarioScriptFunctions, PositionsResourcesAndCartsAreMadeAndHandedBack) {
  ASSERT_TRUE(StartSample());
  size_t const resources = Objects<cl_OrvelResource>().size();
  size_t const carts = Objects<cl_Cart>().size();
  RunLua(
      "made = ScenarioCreatePosition(100, 120, 'Here') "
      "resource = ScenarioCreateResource('Here', 'HerbMeadow', 'Herbs') "
      "byNumber = ScenarioCreateResource('Here', 1, 'Herbs2') "
      "cart = ScenarioCreateCart(EN_CT_OX, nil, 'Here', 'Ox') "
      "found = ScenarioFindPosition('Building', 1500, EN_POSTYPE_GROUND, 0, -1, 0, -1, 'Found')");
  EXPECT_EQ(LuaText("made"), "true");
  auto* here = yarvo::DynamicCast<yarvo::playcore::cl_Position>(m_spHolder->GetAlias("Here"));
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(here->GetPosition().x, 100.0f);
  EXPECT_EQ(here->GetPosition().z, 120.0f);
  EXPECT_EQ(here->GetMoveAreaID(), m_pWorld->GetTerrainID());
  EXPECT_EQ(LuaText("resource"), "true");
  EXPECT_EQ(LuaText("byNumber"), "true");
  EXPECT_EQ(Objects<cl_OrvelResource>().size(), resources + 2);
  EXPECT_EQ(LuaText("cart"), "true");
  EXPECT_EQ(Objects<cl_Cart>().size(), carts + 1);
  EXPECT_EQ(LuaText("found"), "true");
  EXPECT_NE(yarvo::DynamicCast<yarvo::playcore::cl_Position>(m_spHolder->GetAlias("Found")),
            nullptr);
  // Without a holder: nothing is made.
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_pSim, nullptr, nullptr);
  RunLua("unnamed = ScenarioCreateResource('', 'HerbMeadow', 'Lost')");
  EXPECT_EQ(LuaText("unnamed"), "false");
  EXPECT_EQ(Objects<cl_OrvelResource>().size(), resources + 2);
  EXPECT_EQ(ScriptErrors(), "");
}

// A script's debug text reaches the log as it stands: never read as a format.
TEST_F(ScenarioScriptFunctions, DebugTextIsLoggedAsPlainText) {
  ASSERT_TRUE(StartSample());
  RunLua("OutputDebugString('100%s done, %d left %n')");
  bool seen = false;
  for (auto const& record : m_Log.GetRecords())
    if (std::string(record.m_Text) == "100%s done, %d left %n") seen = true;
  EXPECT_TRUE(seen);
}

// Outside the simulation step the clock and the scenario answer, their setters change nothing
// and the campaign's end, which goes through the game-state command, still goes.
TEST_F(ScenarioScriptFunctions, SettersKeepToTheStepReadersAndTheCampaignsEndDoNot) {
  ASSERT_TRUE(StartSample());
  TakeWarnings();
  m_pGame->m_Commands.clear();
  RunLua(
      "set = SetTime(2, 1500, 9, 0) paused = ScenarioPauseAI(true) round = GetRound() "
      "count = ScenarioGetObjects('Sim', 1, 'One') ended = CampaignExit(false)",
      false);
  EXPECT_EQ(LuaText("set"), "false");
  EXPECT_EQ(LuaText("paused"), "false");
  EXPECT_EQ(LuaText("round"), "0");
  EXPECT_EQ(LuaText("count"), "1");
  EXPECT_EQ(LuaText("ended"), "true");
  EXPECT_EQ(m_pWorld->GetStartYear(), 1400);
  EXPECT_FALSE(yarvo::DynamicCast<cl_AI>(m_pWorld->GetAI())->IsPaused());
  EXPECT_EQ(m_pGame->m_Commands.size(), 1u);
  std::string const warnings = TakeWarnings();
  EXPECT_NE(warnings.find("SetTime: changes the world outside the simulation step"),
            std::string::npos);
  EXPECT_NE(warnings.find("ScenarioPauseAI: changes the world outside the simulation step"),
            std::string::npos);
  yarvo::playcore::cl_LoadingScreen::GetInstance()->HideLoadingScreen(0);
}

// Ending a campaign shows the loading screen and asks the game for the start menu; only a won
// campaign is recorded.
TEST_F(ScenarioScriptFunctions, CampaignExitGoesThroughTheGameStateCommand) {
  ASSERT_TRUE(StartSample());
  ASSERT_NE(std::string(m_pWorld->GetCampaignName().GetBuffer()), "");
  yarvo::playcore::cl_LoadingScreen* screen = yarvo::playcore::cl_LoadingScreen::GetInstance();
  screen->HideLoadingScreen(0);
  m_pGame->m_Commands.clear();
  RunLua("lost = CampaignExit(false)");
  EXPECT_EQ(LuaText("lost"), "true");
  EXPECT_TRUE(screen->IsActive() || screen->IsShown());
  EXPECT_EQ(screen->GetRange(), 20.0f);
  ASSERT_EQ(m_pGame->m_Commands.size(), 1u);
  auto* change =
      yarvo::DynamicCast<yarvo::playcore::cl_ChangeGameStateCommand>(m_pGame->m_Commands[0].Get());
  ASSERT_NE(change, nullptr);
  EXPECT_STREQ(change->m_StateName.GetBuffer(), "StartMenu");
  // The bare test game keeps no settings: a win shows as its attempt to record one.
  EXPECT_EQ(TakeWarnings().find("cp_sample_-1"), std::string::npos);
  RunLua("CampaignExit(true)");
  EXPECT_NE(TakeWarnings().find("setting UserConfig/cp_sample_-1 not set"), std::string::npos);
  EXPECT_EQ(m_pGame->m_Commands.size(), 2u);
  // The sample campaign's first mission ends it so.
  cl_LuaScriptMgr::GetInstance()->StartScript("Campaign/_Missions/Sample_1.lua", "End", m_spContext,
                                              i_Script::EN_SCHEDULE_UNSCHEDULED,
                                              static_cast<char const*>(nullptr));
  ASSERT_EQ(m_pGame->m_Commands.size(), 3u);
  EXPECT_NE(
      yarvo::DynamicCast<yarvo::playcore::cl_ChangeGameStateCommand>(m_pGame->m_Commands[2].Get()),
      nullptr);
  EXPECT_EQ(ScriptErrors(), "");
  screen->HideLoadingScreen(0);
}

}  // namespace
}  // namespace scenarioscripttest
