// The data pack's scripts that call the measure, state, time and scenario functions, on the sample
// world: both campaigns set their calendar and the camera's bounds, the state "sick" gives its
// state impact and the sickness, the state "levelingup" shows its progress, the repair keeps its
// repeat timer. They run without a script error or a refused call; two worlds of one seed save
// the same bytes, and a loaded world saves the bytes it was loaded from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SampleScriptFixture.h"
#include "ViewMask.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/ObjectStates.h"

namespace measurescriptcallers {
namespace {

using namespace samplescript;

constexpr uint32_t kSickness = 9;
constexpr int kHut = 1;
constexpr int kHut2 = 1100;  // 10 game hours to build
constexpr int kTurnsPerHour = 600;

class MeasureScriptCallers : public SampleScriptTest {
 protected:
  // The campaign's world started as a new game, as StartSample does for "Sample".
  cl_OrvelWorld* StartCampaign(char const* campaign) {
    GameScripts();
    m_pGame = &MakeLocalGame(m_spController);
    m_pWorld = cl_WorldPrepare::InitCampaign(campaign);
    if (!m_pWorld) return nullptr;
    m_pWorld->SetRenderable(false);
    m_pWorld->SetValueInt("PlayerCnt", 1);
    m_pWorld->SetRandomSeed(94);
    EXPECT_TRUE(m_pWorld->GameStart());
    MakeContext();
    return m_pWorld;
  }
  void Turns(int count) {
    for (int turn = 0; turn < count; ++turn) Turn();
  }
  // Sick for a while, well again; a repair started and kept waiting.
  void PlayCallers() {
    {
      cl_InStep const step;
      m_pOther->SetState(STATE_SICK, true);
    }
    Turns(20);
    RunLua("repair = MeasureRun('Building', nil, 'RepairBuilding')");
    Turns(20);
    {
      cl_InStep const step;
      m_pOther->SetState(STATE_SICK, false);
    }
    Turns(20);
  }
};

TEST_F(MeasureScriptCallers, BothCampaignsSetTheirCalendarAndTheCamerasBounds) {
  for (char const* campaign : {"Sample", "Endless"}) {
    SCOPED_TRACE(campaign);
    m_Log.Clear();
    ASSERT_TRUE(StartCampaign(campaign));
    EXPECT_EQ(m_pWorld->GetStartYear(), 1400);
    EXPECT_EQ(m_pWorld->GetStartSeason(), EN_SEASON_SPRING);
    EXPECT_EQ(m_pWorld->GetYearsPerRound(), 4);
    EXPECT_EQ(m_pWorld->GetTime().GetTotal(), 0);
    EXPECT_TRUE(m_pWorld->UseOutdoorScrollBoundaries());
    yarvo::services::cl_Vector3 const* corners = m_pWorld->GetOutdoorScrollBoundaries();
    EXPECT_EQ(corners[0].x, -4096.0f);
    EXPECT_EQ(corners[0].z, -4096.0f);
    EXPECT_EQ(corners[2].x, 4096.0f);
    EXPECT_EQ(corners[2].z, 4096.0f);
    EXPECT_EQ(Refusals({"no alias object"}), "");
    EXPECT_EQ(ScriptErrors(), "");
    EndSample();
  }
}

TEST_F(MeasureScriptCallers, TheSickStateGivesItsStateImpactAndTheSicknessWhileItLasts) {
  ASSERT_TRUE(StartSample());
  float const well = m_pOther->GetImpactHolder().GetImpactValue(kSickness);
  {
    cl_InStep const step;
    m_pOther->SetState(STATE_SICK, true);
  }
  Turns(3);
  EXPECT_EQ(m_pOther->GetStateImpact("no_action"), STATE_SICK);
  EXPECT_EQ(m_pOther->GetImpactHolder().GetImpactCount(kSickness), 1);
  EXPECT_EQ(m_pOther->GetImpactHolder().GetImpactValue(kSickness), well + 1.0f);
  {
    cl_InStep const step;
    m_pOther->SetState(STATE_SICK, false);
  }
  Turns(3);
  EXPECT_EQ(m_pOther->GetStateImpact("no_action"), 0u);
  EXPECT_EQ(m_pOther->GetImpactHolder().GetImpactCount(kSickness), 0);
  EXPECT_EQ(Refusals({"no alias object"}), "");
  EXPECT_EQ(ScriptErrors(), "");
}

// The rebuilding shows its progress in game hours and clears it when the building has changed.
TEST_F(MeasureScriptCallers, TheLevelUpStateShowsItsProgressUntilTheBuildingHasChanged) {
  ASSERT_TRUE(StartSample());
  std::vector<cl_Settlement*> const towns = Objects<cl_Settlement>();
  ASSERT_FALSE(towns.empty());
  cl_Building* hut = cl_Building::Create(yarvo::services::cl_Vector3(0, 0, 0), {0, 0, 0}, m_pWorld,
                                         towns[0], kHut);
  ASSERT_NE(hut, nullptr);
  {
    cl_InStep const step;
    ASSERT_TRUE(hut->LevelMeUp(kHut2));
  }
  Turns(3);
  EXPECT_EQ(hut->GetProcessMaxProgress(), 10.0f);
  EXPECT_EQ(hut->GetProcessProgress(), 0.0f);
  Turns(11 * kTurnsPerHour);
  EXPECT_EQ(hut->GetProto(), kHut2);
  EXPECT_EQ(hut->GetProcessMaxProgress(), -1.0f);
  EXPECT_EQ(hut->GetProcessProgress(), -1.0f);
  EXPECT_EQ(Refusals({"no alias object"}), "");
  EXPECT_EQ(ScriptErrors(), "");
}

// A repair sets its own wait: the next start is refused until the timer has run out.
TEST_F(MeasureScriptCallers, TheRepairKeepsItsRepeatTimer) {
  ASSERT_TRUE(StartSample());
  RunLua("first = MeasureRun('Building', nil, 'RepairBuilding')");
  EXPECT_EQ(LuaText("first"), "ok");
  Turns(20);
  int const left = m_pBuilding->GetRepeatTimer("_MRT_740");
  EXPECT_GT(left, 100);
  EXPECT_LE(left, 120);
  EXPECT_EQ(m_pBuilding->GetRepeatTimerTotal("_MRT_740"), 120);
  RunLua("second = MeasureRun('Building', nil, 'RepairBuilding')");
  EXPECT_EQ(LuaText("second"), "NotReady");
  EXPECT_EQ(Refusals({"no alias object"}), "");
  EXPECT_EQ(ScriptErrors(), "");
}

// Two worlds of one seed play the callers alike; a loaded world saves what it was loaded from,
// states, state impacts, impacts, repeat timers and a state script's game timer included.
TEST_F(MeasureScriptCallers, TwoWorldsOfOneSeedSaveAlikeAndALoadedWorldSavesItsBytes) {
  auto play = [&] {
    m_Log.Clear();
    EXPECT_TRUE(StartSample(94));
    PlayCallers();
    {
      cl_InStep const step;
      m_pOther->SetState(STATE_SICK, true);
    }
    Turns(5);
    datapackday::t_Bytes const saved =
        viewmask::WithViewMasked(*m_pWorld, [&] { return datapackday::Uncompressed(*m_pWorld); });
    // The world's end stops the sick state's script outside the step: only what ran before counts.
    EXPECT_EQ(Refusals({"no alias object"}), "");
    return saved;
  };
  datapackday::t_Bytes const first = play();
  EXPECT_EQ(m_pOther->GetStateImpact("no_action"), STATE_SICK);
  EXPECT_GT(m_pBuilding->GetRepeatTimer("_MRT_740"), 0);
  datapackday::t_Bytes const plain = datapackday::Uncompressed(*m_pWorld);
  // The sick state's game timer is saved with the state's script.
  std::string const timer = "GameTimerEndtime";
  EXPECT_NE(std::search(plain.begin(), plain.end(), timer.begin(), timer.end()), plain.end());
  EndSample();
  datapackday::t_Bytes const second = play();
  EndSample();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second) << datapackday::FirstDifference(first, second);

  GameScripts();
  m_pGame = &MakeLocalGame(m_spController);
  yarvo::services::cl_MemStream source(plain.data(), static_cast<int>(plain.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  datapackday::t_Bytes const resaved = datapackday::Uncompressed(*loaded);
  EXPECT_TRUE(resaved == plain) << datapackday::FirstDifference(plain, resaved);
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace measurescriptcallers
