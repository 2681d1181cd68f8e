// The cutscene functions on the sample campaign's world: the case table of "Test/Game/" for the
// cutscene's life, sims, data and building locks, and the calls, threads, events, evidence and
// the end of a cutscene from its own scheduled script, driven from Lua.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleScriptFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "orvelgameobjects/SimSchedule.h"

namespace cutscenescriptfunctionstest {
namespace {

using namespace samplescript;

constexpr int kTheft = 1;
constexpr int kSeen = 1;  // quality 75

class CutsceneScriptFunctions : public SampleScriptTest {
 protected:
  // A cutscene of the world's manager, named `alias` for the context.
  cl_Cutscene* Make(char const* script, char const* alias) {
    cl_Cutscene* cutscene = m_pWorld->GetCutsceneMgr()->CreateCutscene(script);
    EXPECT_NE(cutscene, nullptr);
    if (cutscene) Name(alias, cutscene);
    return cutscene;
  }
  int Cutscenes() {
    int count = 0;
    yarvo::kernel::cl_CoreNode* manager = m_pWorld->GetCutsceneMgr();
    for (int i = 0; i < manager->GetChildCnt(); ++i)
      if (yarvo::DynamicCast<cl_Cutscene>(manager->GetChildAt(i))) ++count;
    return count;
  }
  static float Data(cl_Cutscene& cutscene, char const* key) {
    return cutscene.GetAliasDataHolder()->GetDataFloat(key);
  }
  // A deed of the suspect that the witness saw, of evidence value `weight`, at total minute
  // `minute`.
  void Witnessed(cl_Sim& witness, cl_Sim& suspect, int weight, int minute, int victim = -1) {
    cl_SmartPointer<cl_SimMemoryEvent> deed = new cl_SimMemoryEvent();
    ASSERT_TRUE(deed->Init(kTheft, suspect.GetID(), victim, -1, minute));
    deed->m_Weight = weight;
    ASSERT_TRUE(witness.GetMemory()->AddMemoryEvent(deed, witness.GetID(), kSeen));
  }
};

TEST_F(CutsceneScriptFunctions, LifeSimsDataAndBuildingLocks) {
  ASSERT_TRUE(StartSample());
  EXPECT_EQ(RunCases("Test/Game/Cutscene.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");
  auto* vigil = yarvo::DynamicCast<cl_Cutscene>(m_spHolder->GetAlias("Vigil"));
  ASSERT_NE(vigil, nullptr);
  // The sim that joined twice, moved away and came back is listed once.
  EXPECT_EQ(vigil->GetParticipants(), std::vector<int32_t>{m_pSim->GetID()});
  EXPECT_EQ(m_pSim->GetCutscene(), vigil);
  EXPECT_NE(Refusals().find("CutsceneAddSim: the object of the alias TrialToo has left the world"),
            std::string::npos);
  // The scripts that would leave the cutscenes' folder and the bad calls named their function.
  std::string const warnings = TakeWarnings();
  for (char const* name :
       {"CreateCutscene: wrong parameter 1", "CutsceneAddSim: ", "CutsceneRemoveSim: ",
        "CopyAliasToCutscene: ", "CutsceneCollectEvidences: too few",
        "CityScheduleCutsceneEvent: ", "BuildingLockForCutscene: "})
    EXPECT_NE(warnings.find(name), std::string::npos) << name << "\n" << warnings;
  EXPECT_EQ(Cutscenes(), 1);
}

TEST_F(CutsceneScriptFunctions, TimeBarCallsThreadsAndEvents) {
  ASSERT_TRUE(StartSample());
  cl_Cutscene* vigil = Make("Vigil", "Vigil");
  ASSERT_TRUE(vigil);
  Name("Mourner", m_pOther);
  RunLua(
      "CopyAliasToCutscene('Mourner', 'Vigil', 'Mourner') CutsceneCallUnscheduled('Vigil', "
      "'Gather')");
  // The gathering's time bar starts now and lasts an hour.
  EXPECT_FLOAT_EQ(vigil->GetValueFloat("CutsceneBarStartTime"), m_pWorld->GetGametime());
  EXPECT_FLOAT_EQ(vigil->GetValueFloat("CutsceneBarDuration"), 1.0f);
  EXPECT_EQ(vigil->GetParticipants(), std::vector<int32_t>{m_pOther->GetID()});

  // A thread in a context of the mourner with the cutscene's data; the shared list holds what
  // the call gave, and the thread starts with the frames.
  GetSharedArguments().assign(5, yarvo::services::cl_Variant(9));
  RunLua("CutsceneCallThread('Vigil', 'Keep', 'Other', 4, 'x')");
  ASSERT_EQ(GetSharedArguments().size(), 2u);
  ASSERT_EQ(vigil->GetStartedScripts().size(), 1u);
  yarvo::playcore::cl_ScriptRunContext* lent = nullptr;
  for (int i = 0; i < m_pOther->GetChildCnt(); ++i)
    if (auto* context =
            yarvo::DynamicCast<yarvo::playcore::cl_ScriptRunContext>(m_pOther->GetChildAt(i)))
      lent = context;
  ASSERT_NE(lent, nullptr) << "the context is the object's child";
  EXPECT_EQ(lent->GetDataHolder(), vigil->GetAliasDataHolder());
  Turn();
  Turn();
  EXPECT_FLOAT_EQ(Data(*vigil, "Keeper"), static_cast<float>(m_pOther->GetID()));
  EXPECT_STREQ(vigil->GetAliasDataHolder()->GetDataString("KeepArgs"), "4,x");

  // Events of the world's schedule for the cutscene: one timed, one that waits for two triggers.
  cl_SimSchedule* schedule = m_pWorld->GetSchedule();
  int const now = m_pWorld->GetTime().GetTotal();
  RunLua(
      "CutsceneAddEvent('Vigil', 'Watch', 30) "
      "CutsceneAddTriggerEvent('Vigil', 'Farewell', 'Dawn', 2, 5)");
  std::vector<t_ScheduleEvent const*> events;
  schedule->GetAllEventsById(vigil->GetID(), events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(events[0]->m_Name.GetBuffer(), "Farewell");
  EXPECT_EQ(events[0]->m_Time.GetTotal(), now + 5);
  EXPECT_STREQ(events[0]->m_TriggerName.GetBuffer(), "Dawn");
  EXPECT_EQ(events[0]->m_TriggerCount, 2u);
  EXPECT_STREQ(events[1]->m_Name.GetBuffer(), "Watch");
  EXPECT_EQ(events[1]->m_Time.GetTotal(), now + 30);
  RunLua("CutsceneSendEventTrigger('Vigil', 'Dawn')");
  events.clear();
  schedule->GetAllEventsById(vigil->GetID(), events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->m_TriggerCount, 1u) << "one trigger of two arrived";

  // A town's event for the cutscene: under the town's schedule, named by its label, registered
  // under the alias, on the world's schedule at 9 o'clock at least a day ahead.
  auto* town = yarvo::DynamicCast<cl_Settlement>(m_spHolder->GetAlias("Settlement"));
  ASSERT_TRUE(town && town->GetSchedule());
  int const before = town->GetSchedule()->GetNumEvents();
  RunLua(
      "scheduled = CityScheduleCutsceneEvent('Settlement', 'Hearing', 'Vigil', 'Watch', 1, 9, "
      "'Hearing')");
  EXPECT_EQ(LuaText("scheduled"), "true");
  ASSERT_EQ(town->GetSchedule()->GetNumEvents(), before + 1);
  auto* event = yarvo::DynamicCast<cl_SettlementEvent>(vigil->GetAlias("Hearing"));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetCutscene(), vigil);
  EXPECT_STREQ(event->GetCutsceneEvent().GetBuffer(), "Watch");
  EXPECT_EQ(event->GetDate().Hour(), 9);
  EXPECT_GE(event->GetDate().GetTotal(), now + 24 * 60);
  EXPECT_EQ(ScriptErrors(), "");
  EXPECT_EQ(Refusals(), "");
}

TEST_F(CutsceneScriptFunctions, EndCutsceneEndsAScheduledScriptAndReturnsFromADirectCall) {
  ASSERT_TRUE(StartSample());
  // A direct call: the cutscene goes and the caller goes on.
  cl_SmartPointer<cl_Cutscene> trial = Make("Trial", "Trial");
  RunLua("EndCutscene('Trial') afterDirect = true");
  EXPECT_EQ(LuaText("afterDirect"), "true");
  EXPECT_EQ(trial->GetParent(), nullptr);
  EXPECT_TRUE(trial->IsDestroyed());
  EXPECT_EQ(Cutscenes(), 0);

  // The cutscene's own scheduled script ends it: the script ends at the call, the world goes on.
  cl_SmartPointer<cl_Cutscene> vigil = Make("Vigil", "Vigil");
  Name("Mourner", m_pOther);
  RunLua(
      "CopyAliasToCutscene('Mourner', 'Vigil', 'Mourner') "
      "CutsceneCallThread('Vigil', 'Keep', 'Mourner', 1, 2) "
      "CutsceneCallScheduled('Vigil', 'Farewell')");
  ASSERT_EQ(vigil->GetStartedScripts().size(), 2u);
  cl_SmartPointer<yarvo::shellkit::cl_LuaScript> farewell = vigil->GetStartedScripts().back();
  for (int i = 0; i < 30; ++i) Turn();
  EXPECT_EQ(LuaText("farewellBegun"), "true");
  EXPECT_EQ(LuaText("farewellGoneOn"), "") << "the script ended at the call";
  EXPECT_EQ(farewell->GetState(), yarvo::shellkit::i_Script::EN_SCRIPT_STOPPED);
  EXPECT_EQ(vigil->GetParent(), nullptr);
  EXPECT_EQ(Cutscenes(), 0);
  for (int i = 0; i < 5; ++i) Turn();
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(CutsceneScriptFunctions, TheTrialGathersItsPartiesAndEndsWithTheVerdict) {
  ASSERT_TRUE(StartSample());
  cl_SmartPointer<cl_Cutscene> trial = Make("Trial", "Trial");
  Name("Accused", m_pOther);
  RunLua(
      "CopyAliasToCutscene('Other', 'Trial', 'Accused') CopyAliasToCutscene('Sim', 'Trial', "
      "'Judge') CutsceneCallUnscheduled('Trial', 'Gather') "
      "CutsceneCallUnscheduled('Trial', 'ShowBench')");
  EXPECT_EQ(trial->GetParticipants(), (std::vector<int32_t>{m_pOther->GetID(), m_pSim->GetID()}));
  EXPECT_FLOAT_EQ(trial->GetValueFloat("CutsceneBarDuration"), 2.0f);
  EXPECT_EQ(trial->GetCamera(), nullptr) << "no camera controller, no camera";
  RunLua("CutsceneCallUnscheduled('Trial', 'Verdict')");
  EXPECT_FLOAT_EQ(Data(*trial, "Verdict"), 1.0f);
  EXPECT_TRUE(trial->IsDestroyed());
  EXPECT_EQ(Cutscenes(), 0);
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(CutsceneScriptFunctions, EvidenceOfAWitnessAgainstASuspect) {
  ASSERT_TRUE(StartSample());
  cl_Cutscene* court = Make("Trial", "Court");
  ASSERT_TRUE(court && m_pSim->GetMemory());
  Name("Witness", m_pSim);
  Name("Suspect", m_pOther);
  // One unused deed: one slot, the keys of slot 0 only.
  Witnessed(*m_pSim, *m_pOther, 4, 100, 77);
  RunLua("one = CutsceneCollectEvidences('Court', 'Witness', 'Suspect', true)");
  EXPECT_EQ(LuaNumber("one"), 1.0);
  EXPECT_FLOAT_EQ(Data(*court, "evidence0type"), static_cast<float>(kTheft));
  EXPECT_FLOAT_EQ(Data(*court, "evidence0value"), 4.0f);
  EXPECT_FLOAT_EQ(Data(*court, "evidence0quality"), 75.0f);
  EXPECT_FLOAT_EQ(Data(*court, "evidence0victim"), 77.0f);
  EXPECT_FLOAT_EQ(Data(*court, "evidence0time"), 100.0f);
  EXPECT_FALSE(court->GetAliasDataHolder()->HasData("evidence1type"));
  // Marked used, it counts no more.
  RunLua("none = CutsceneCollectEvidences('Court', 'Witness', 'Suspect')");
  EXPECT_EQ(LuaNumber("none"), 0.0);

  // Five more: the two heaviest, then the other three combined (type 17, no victim), worth their
  // sum but no more than the first, at their mean quality and the latest of their times.
  cl_Cutscene* second = Make("Trial", "Second");
  for (auto [weight, minute] : {std::pair{2, 10}, {9, 20}, {3, 50}, {9, 30}, {1, 40}})
    Witnessed(*m_pSim, *m_pOther, weight, minute);
  RunLua("five = CutsceneCollectEvidences('Second', 'Witness', 'Suspect')");
  EXPECT_EQ(LuaNumber("five"), 3.0);
  EXPECT_FLOAT_EQ(Data(*second, "evidence0value"), 9.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence0time"), 20.0f) << "the earlier of equal values";
  EXPECT_FLOAT_EQ(Data(*second, "evidence1value"), 9.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence1time"), 30.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence2type"), 17.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence2victim"), -1.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence2value"), 6.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence2quality"), 75.0f);
  EXPECT_FLOAT_EQ(Data(*second, "evidence2time"), 50.0f);
  // The combined sum is capped at the first slot's value.
  cl_Cutscene* third = Make("Trial", "Third");
  RunLua("again = CutsceneCollectEvidences('Third', 'Witness', 'Suspect')");
  EXPECT_EQ(LuaNumber("again"), 3.0) << "nothing was marked used";
  for (auto [weight, minute] : {std::pair{8, 60}, {8, 70}})
    Witnessed(*m_pSim, *m_pOther, weight, minute);
  RunLua("capped = CutsceneCollectEvidences('Third', 'Witness', 'Suspect')");
  EXPECT_EQ(LuaNumber("capped"), 3.0);
  EXPECT_FLOAT_EQ(Data(*third, "evidence0value"), 9.0f);
  EXPECT_FLOAT_EQ(Data(*third, "evidence2value"), 9.0f) << "8 + 8 + 3 + 2 + 1 capped at 9";
  EXPECT_EQ(Refusals(), "");
}

}  // namespace
}  // namespace cutscenescriptfunctionstest
