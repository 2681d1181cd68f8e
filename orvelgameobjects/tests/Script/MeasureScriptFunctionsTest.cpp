// The script functions for measures, repeat timers, actions, impacts and states, on the sample
// campaign's world: what each answers and what it leaves on the objects.
#include <gtest/gtest.h>

#include <string>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/AIMeasure.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/Cart.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/Measure.h"

extern "C" {
#include "lua.h"
}

namespace measurescripttest {
namespace {

using namespace samplescript;

// The entries of one impact on an object (of one source, unless -1), as "time
// type/duration/source" in their order.
std::string Entries(cl_OrvelObject& object, uint32_t id, int source = -1) {
  std::string text;
  for (cl_GImpact const& entry : object.GetImpactHolder().GetImpactVector()) {
    if (entry.GetID() != id || (source != -1 && entry.GetSource() != source)) continue;
    text += std::to_string(entry.GetTimeType()) + "/" +
            std::to_string(static_cast<int>(entry.GetDuration())) + "/" +
            std::to_string(entry.GetSource()) + ";";
  }
  return text;
}

constexpr uint32_t kBlessed = 7;
constexpr uint32_t kSickness = 9;
constexpr uint32_t kProductionFactor = 2;
constexpr uint32_t kMoveSpeed = 283;

class MeasureScriptFunctions : public SampleScriptTest {};

TEST_F(MeasureScriptFunctions, CasesOnTheSampleWorld) {
  ASSERT_TRUE(StartSample());
  EXPECT_EQ(RunCases("Test/Game/Measures.lua"), "");
  // A forced start is logged with the measure and the object.
  bool logged = false;
  for (auto const& record : m_Log.GetRecords()) {
    if (record.m_Channel == "Script" &&
        std::string(record.m_Text).find("Executing Measure DoNothing on ") != std::string::npos)
      logged = true;
  }
  EXPECT_TRUE(logged);
  EXPECT_EQ(m_pBuilding->GetProcessProgress(), 0.5f);
  EXPECT_EQ(m_pBuilding->GetProcessMaxProgress(), 4.0f);
  EXPECT_EQ(ScriptErrors(), "");
}

// A held measure takes data as the AI gives it: truth values and numeric strings as numbers.
TEST_F(MeasureScriptFunctions, HeldMeasuresTakeDataAsNumbersOrText) {
  ASSERT_TRUE(StartSample());
  RunLua(
      "MeasureCreate('M') MeasureAddData('M', 'yes', true) MeasureAddData('M', 'no', false) "
      "MeasureAddData('M', 'seven', '7') MeasureAddData('M', 'abc', 'abc') "
      "MeasureAddData('M', 'none', {})");
  auto* held = yarvo::DynamicCast<cl_AIMeasure>(m_spHolder->GetAlias("M"));
  ASSERT_TRUE(held && held->GetHeldMeasure());
  yarvo::playcore::cl_Measure& measure = *held->GetHeldMeasure();
  float number = -1.0f;
  EXPECT_TRUE(measure.GetDataFloat("yes", number));
  EXPECT_EQ(number, 1.0f);
  EXPECT_TRUE(measure.GetDataFloat("no", number));
  EXPECT_EQ(number, 0.0f);
  EXPECT_TRUE(measure.GetDataFloat("seven", number));
  EXPECT_EQ(number, 7.0f);
  yarvo::kernel::cl_String text;
  EXPECT_TRUE(measure.GetDataString("abc", text));
  EXPECT_STREQ(text.GetBuffer(), "abc");
  EXPECT_TRUE(measure.GetDataString("none", text));
  EXPECT_TRUE(!text.GetBuffer() || !*text.GetBuffer());
  // The holder keeps the measure it named.
  EXPECT_GE(m_spHolder->GetLinkCnt(), 1);
}

// Exclusive mode keeps the list: what was forbidden in open mode is allowed now, besides M.
TEST_F(MeasureScriptFunctions, ExclusiveModeTurnsTheForbiddenIntoTheAllowed) {
  ASSERT_TRUE(StartSample());
  using yarvo::playcore::EN_MEASURE_DISABLE_BOTH;
  RunLua("AllowAllMeasures('Other') ForbidMeasure('Other', 'Talk')");
  EXPECT_FALSE(m_pOther->MeasureIsAllowed(2, EN_MEASURE_DISABLE_BOTH));
  EXPECT_TRUE(m_pOther->MeasureIsAllowed(3, EN_MEASURE_DISABLE_BOTH));
  RunLua("exclusive = SetExclusiveMeasure('Other', 'Trade')");
  EXPECT_EQ(LuaText("exclusive"), "true");
  EXPECT_EQ(m_pOther->GetMeasureDisableMode(), yarvo::playcore::EN_MEASURE_DISABLE_ONLY_LISTED);
  EXPECT_TRUE(m_pOther->MeasureIsAllowed(2, EN_MEASURE_DISABLE_BOTH));
  EXPECT_TRUE(m_pOther->MeasureIsAllowed(3, EN_MEASURE_DISABLE_BOTH));
  EXPECT_FALSE(m_pOther->MeasureIsAllowed(8, EN_MEASURE_DISABLE_BOTH));
  RunLua("AllowAllMeasures('Other')");
  EXPECT_TRUE(m_pOther->MeasureIsAllowed(8, EN_MEASURE_DISABLE_BOTH));
}

// Started on the script's own object, a measure ends the script's turn: it sleeps a second and
// sees no answer, while the new measure takes the object over.
TEST_F(MeasureScriptFunctions, MeasureRunOnTheScriptsOwnObjectSleeps) {
  ASSERT_TRUE(StartSample());
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script(
      manager->StartScript("Test/Game/MeasureRun.lua", "RunOnSelf", m_spContext,
                           i_Script::EN_SCHEDULE_PHYSICSFRAME, static_cast<char const*>(nullptr)));
  ASSERT_TRUE(script);
  {
    cl_InStep const step;
    manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  EXPECT_EQ(script->GetState(), yarvo::shellkit::cl_LuaScript::EN_SCRIPT_SLEEPING);
  EXPECT_EQ(LuaText("selfAnswer"), "");
  EXPECT_TRUE(m_pSim->HasMeasureID(5));
  {
    cl_InStep const step;
    for (int i = 0; i < 12; ++i) manager->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  EXPECT_EQ(LuaText("selfResumed"), "true");
  EXPECT_EQ(LuaText("selfAnswer"), "");
  // On another object the script goes on at once with the answer.
  RunLua("otherAnswer = MeasureRun('Other', nil, 'DoNothing', true)");
  EXPECT_EQ(LuaText("otherAnswer"), "ok");
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(MeasureScriptFunctions, RepeatTimersCountInMinutesAndAnswerInHours) {
  ASSERT_TRUE(StartSample());
  RunLua(
      "missing = GetRepeatTimerLeft('Sim', 'none') set = SetRepeatTimer('Sim', 'T', 1.999) "
      "left = GetRepeatTimerLeft('Sim', 'T') ending = GetRepeatTimerEndtime('Sim', 'T') "
      "noEnd = GetRepeatTimerEndtime('Sim', 'none') now = GetGametime()");
  // A missing timer reads as -1 minute, in hours.
  EXPECT_EQ(LuaNumber("missing"), static_cast<double>(-1.0f * 0.016666668f));
  EXPECT_EQ(LuaText("set"), "true");
  EXPECT_EQ(m_pSim->GetRepeatTimer("T"), 119);
  EXPECT_EQ(m_pSim->GetRepeatTimerTotal("T"), 119);
  EXPECT_EQ(LuaNumber("left"), static_cast<double>(119.0f * 0.016666668f));
  EXPECT_EQ(LuaNumber("ending"),
            static_cast<double>(m_pWorld->GetGametime() + 119.0f * 0.016666668f));
  EXPECT_EQ(LuaNumber("noEnd"), -1.0);
  // Outside a measure there is no measure's timer to set or name.
  RunLua("noMeasure = SetMeasureRepeat(1) noName = GetMeasureRepeatName()");
  EXPECT_EQ(LuaText("noMeasure"), "false");
  EXPECT_EQ(LuaText("noName"), "");
}

TEST_F(MeasureScriptFunctions, ImpactsTakeTheirTimeTypeAndDependencies) {
  ASSERT_TRUE(StartSample());
  int const other = m_pOther->GetID();
  RunLua(
      "AddImpact('Sim', 'Blessed', 1, -1) AddImpact('Sim', 'Blessed', 1, 0) "
      "AddImpact('Sim', 'Blessed', 1, 1.5) timeLeft = ImpactGetMaxTimeleft('Sim', 'Blessed') "
      "AddObjectDependendImpact('Sim', " +
      std::to_string(other) +
      ", 'Sickness', 2) "
      "AddImpactDependendImpact('Sim', 'Blessed', 'ProductionFactor', 1.5)");
  EXPECT_EQ(Entries(*m_pSim, kBlessed), "1/0/0;2/0/0;2/90/0;");
  EXPECT_EQ(Entries(*m_pSim, kSickness), "3/0/" + std::to_string(other) + ";");
  EXPECT_EQ(Entries(*m_pSim, kProductionFactor), "5/0/7;");
  EXPECT_EQ(LuaNumber("timeLeft"), static_cast<double>(90.0f * 0.016666668f));
  // Removals: by the impact an entry depends on, by the object, by impact and source.
  RunLua("RemoveAllImpactDependendImpacts('Sim', 'Blessed')");
  EXPECT_EQ(Entries(*m_pSim, kProductionFactor), "");
  RunLua("RemoveAllObjectDependendImpacts('Sim', 'Other')");
  EXPECT_EQ(Entries(*m_pSim, kSickness), "");
  RunLua("AddObjectDependendImpact('Sim', " + std::to_string(other) +
         ", 'Sickness', 2) RemoveAllObjectDependendImpacts('Sim', " + std::to_string(other) + ")");
  EXPECT_EQ(Entries(*m_pSim, kSickness), "");
  RunLua("RemoveImpact('Sim', 'Blessed')");
  EXPECT_EQ(Entries(*m_pSim, kBlessed), "");
  EXPECT_EQ(m_pSim->GetImpactHolder().GetImpactValue(kBlessed),
            i_GLImpactHolder::GetDefaultValueFromLookup(kBlessed));
}

// A state script names its state in "__STATE": its state impacts are registered under it.
TEST_F(MeasureScriptFunctions, StateImpactsFollowTheScriptsState) {
  ASSERT_TRUE(StartSample());
  m_spHolder->SetDataFloat("__STATE", 25.0f);
  RunLua("set = SetStateImpact('no_action') has = GetStateImpact('', 'No_Action')");
  EXPECT_EQ(LuaText("set"), "true");
  EXPECT_EQ(LuaText("has"), "true");
  EXPECT_EQ(m_pSim->GetStateImpact("no_action"), uint64_t{1} << 25);
  RunLua("cleared = ClearStateImpact('no_action')");
  EXPECT_EQ(LuaText("cleared"), "true");
  EXPECT_EQ(m_pSim->GetStateImpact("no_action"), 0u);
  // A state is one bit of the mask.
  RunLua("SetState('Sim', 26, true)");
  EXPECT_TRUE(m_pSim->GetState(uint64_t{1} << 26));
  RunLua("SetState('Sim', 26, false)");
  EXPECT_FALSE(m_pSim->GetState(uint64_t{1} << 26));
}

// The commander's bonus reaches his home's people, not himself, and goes again.
TEST_F(MeasureScriptFunctions, CommandStructureGivesAndTakesTheCommandersBonus) {
  ASSERT_TRUE(StartSample());
  cl_Building* home = m_pSim->GetHome();
  ASSERT_NE(home, nullptr);
  std::vector<cl_Sim*> people;
  if (yarvo::kernel::cl_CoreNode* node = home->GetPeopleNode()) {
    for (int i = 0; i < node->GetLinkCnt(); ++i)
      if (auto* sim = yarvo::DynamicCast<cl_Sim>(node->GetLinkAt(i)); sim && sim != m_pSim)
        people.push_back(sim);
  }
  ASSERT_FALSE(people.empty());
  RunLua("given = CommandStructure('Sim', true)");
  int const id = m_pSim->GetID();
  std::string const source = std::to_string(id);
  EXPECT_EQ(LuaText("given"), "true");
  for (cl_Sim* sim : people) EXPECT_EQ(Entries(*sim, kMoveSpeed, id), "1/0/" + source + ";");
  EXPECT_EQ(Entries(*m_pSim, kMoveSpeed, id), "");
  RunLua("taken = CommandStructure('Sim', false) again = CommandStructure('Sim', false)");
  EXPECT_EQ(LuaText("taken"), "true");
  EXPECT_EQ(LuaText("again"), "false");
  for (cl_Sim* sim : people) EXPECT_EQ(Entries(*sim, kMoveSpeed, id), "");
}

// A deed committed by a script at a place is handed back, locked and stopped; a stop answers
// whether there was a running deed of that name to stop.
TEST_F(MeasureScriptFunctions, DeedsAreCommittedLockedAndStopped) {
  ASSERT_TRUE(StartSample());
  RunLua(
      "committed = CommitAction('theft', 'Sim', 'Other', 'Sim', nil, 'Deed') "
      "running = ActionIsStopped('Deed') locked = ActionLock('Deed', 1) "
      "stopped = StopAction('theft', 'Sim') isStopped = ActionIsStopped('Deed') "
      "again = StopAction('theft', 'Sim') none = ActionIsStopped() "
      "unknown = CommitAction('juggling', 'Sim', 'Other') noName = CommitAction(nil, 'Sim', "
      "'Other')");
  EXPECT_EQ(LuaText("committed"), "true");
  auto* deed = yarvo::DynamicCast<cl_ActionData>(m_spHolder->GetAlias("Deed"));
  ASSERT_NE(deed, nullptr);
  EXPECT_EQ(deed->m_Lock, 1);
  EXPECT_EQ(LuaText("running"), "false");
  EXPECT_EQ(LuaText("locked"), "true");
  EXPECT_EQ(LuaText("stopped"), "true");
  EXPECT_EQ(LuaText("isStopped"), "true");
  EXPECT_EQ(LuaText("again"), "false");
  EXPECT_EQ(LuaText("none"), "true");
  // An unknown deed is remembered by nobody but is no misuse; without a name there is no deed.
  EXPECT_EQ(LuaText("unknown"), "true");
  EXPECT_EQ(LuaText("noName"), "false");
}

// Outdoors a named piece of the world's scene is hidden and shown again; a name the scene lacks
// hides nothing.
TEST_F(MeasureScriptFunctions, HideAndShowAPieceOfTheScene) {
  ASSERT_TRUE(StartSample());
  auto* terrain = yarvo::DynamicCast<cl_Terrain>(m_pWorld->GetTerrain());
  ASSERT_TRUE(terrain && terrain->GetGround() && terrain->GetGround()->GetWorld());
  yarvo::drawcore::i_Scene3D* scene = terrain->GetGround();
  cl_SmartPointer<yarvo::drawcore::i_Object3D> banner =
      scene->GetWorld()->LoadModel("Editor/edgemarker.nif");
  ASSERT_NE(banner, nullptr);
  banner->SetName("Banner");
  ASSERT_TRUE(scene->AddObject(banner));
  m_pWorld->SetTerrain3D(scene);
  RunLua("hidden = HideObject('Sim', 'Banner') missing = HideObject('Sim', 'Nothing')");
  EXPECT_EQ(LuaText("hidden"), "true");
  EXPECT_EQ(LuaText("missing"), "false");
  EXPECT_EQ(banner->GetValueInt("Hidden"), 1);
  // Presentation only: it runs outside the simulation step too.
  RunLua("shown = ShowObject('Sim', 'Banner')", false);
  EXPECT_EQ(LuaText("shown"), "true");
  EXPECT_EQ(banner->GetValueInt("Hidden"), 0);
  scene->RemoveObject(banner);
  m_pWorld->SetTerrain3D(nullptr);
}

}  // namespace
}  // namespace measurescripttest
