// The script functions of quests and missions on the sample campaign's world: its quest
// "FindTheRing" and its first mission "Sample_1", run by the world's quest system.
#include <gtest/gtest.h>

#include <string>

#include "SampleScriptFixture.h"
#include "kernel/String.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/QuestSystem.h"

namespace questscriptfunctionstest {
namespace {

using namespace samplescript;

// A Unicode text as UTF-8 for ASCII texts and comparisons.
std::string Plain(yarvo::kernel::cl_UnicodeString const& text) {
  std::string plain;
  for (int i = 0; i < text.GetLength(); ++i) plain += static_cast<char>(text.GetAt(i));
  return plain;
}

class QuestScriptFunctions : public SampleScriptTest {
 protected:
  cl_QuestSystem* Quests() { return m_pWorld->GetQuestSystem(); }
  // Runs Lua for a run context of `object` with the sample's aliases.
  void RunFor(yarvo::kernel::cl_Serializeable* object, std::string const& code) {
    m_spContext = new yarvo::playcore::cl_ScriptRunContext(object, m_spHolder, nullptr);
    RunLua(code);
  }
  // Runs the scripts the quests scheduled ("Start" and "End"), without moving the quests on.
  static void ScriptFrame() {
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
};

TEST_F(QuestScriptFunctions, QuestsStartWaitBindResetAndEndByName) {
  ASSERT_TRUE(StartSample());
  // The quests of the tests' folder, run by a quest system of their own.
  cl_SmartPointer<cl_QuestSystem> quests = new cl_QuestSystem();
  quests->Init("Test", "Test/Game/Quests/");
  m_pWorld->SetQuestSystem(quests);
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/Quests.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");
  std::string const refused =
      Refusals({"no alias object", "runs only in a quest's script", "no plain quest name"});
  EXPECT_NE(refused.find("SetQuestTitle: runs only in a quest's script"), std::string::npos)
      << refused;
  EXPECT_NE(refused.find("StartQuest: the object of the alias Gone has left the world"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("BindQuest: Sample/Errand is no plain quest name"), std::string::npos)
      << refused;

  // One running copy for the player, one waiting for the source, one bound to the building,
  // which offers it.
  ASSERT_EQ(quests->GetRunningQuestList().size(), 1u);
  EXPECT_EQ(quests->GetRunningQuestList().front()->GetActorID(), m_pSim->GetID());
  EXPECT_EQ(quests->GetWaitingQuests().size(), 1u);
  EXPECT_EQ(quests->GetBoundQuests().size(), 1u);
  // Under the script's short name, which quests compare without regard to case.
  EXPECT_STRCASEEQ(m_pBuilding->GetQuest().GetBuffer(), "Errand");

  // A reset by name takes only the running quests; a kill by name every quest, in any case.
  RunLua("ResetQuest('errand')");
  EXPECT_TRUE(quests->GetRunningQuestList().empty());
  EXPECT_EQ(quests->GetWaitingQuests().size(), 1u);
  EXPECT_EQ(quests->GetBoundQuests().size(), 1u);
  RunLua("KillQuest('ERRAND')");
  EXPECT_TRUE(quests->GetWaitingQuests().empty());
  EXPECT_TRUE(quests->GetBoundQuests().empty());

  // Quests are the world's: refused outside the simulation step.
  m_Log.Clear();
  RunLua("late = StartQuest('Errand', 'Sim', 'Other', true)", false);
  EXPECT_EQ(LuaText("late"), "false");
  EXPECT_TRUE(quests->GetRunningQuestList().empty());
  EXPECT_NE(Refusals().find("StartQuest: changes the world outside"), std::string::npos);
}

TEST_F(QuestScriptFunctions, TheSampleQuestSetsItsTextsAndDestination) {
  ASSERT_TRUE(StartSample());
  RunLua("started = StartQuest('FindTheRing', 'Sim', 'Other', false)");
  EXPECT_EQ(LuaText("started"), "true");
  ASSERT_EQ(Quests()->GetRunningQuestList().size(), 1u);
  cl_QuestObject* quest = Quests()->GetRunningQuestList().front();
  // Its "Start" runs in the next frame. (The tests' text system has no parser: a made text is
  // its label.)
  ScriptFrame();
  EXPECT_EQ(ScriptErrors(), "");
  EXPECT_EQ(Plain(quest->GetQuestTitle()), "@L_QUEST_FINDTHERING_TITLE_+0");
  EXPECT_EQ(Plain(quest->GetQuestDescription()), "@L_QUEST_FINDTHERING_TEXT_+0");
  EXPECT_EQ(quest->GetFinishDestID(), m_pOther->GetID());
  RunLua("SetQuestDescriptionByQuestname('FindTheRing', 'Sim', ' Found.', false)");
  EXPECT_EQ(Plain(quest->GetQuestDescription()), "@L_QUEST_FINDTHERING_TEXT_+0 Found.");
}

TEST_F(QuestScriptFunctions, AQuestTakenByAnotherActorIsNotStartedAgain) {
  ASSERT_TRUE(StartSample());
  ASSERT_TRUE(Quests()->BindQuest("FindTheRing", m_pBuilding));
  Quests()->GetBoundQuests().front()->SetActor(m_pOther);
  RunLua("taken = StartQuest('FindTheRing', 'Sim', 'Building', true)");
  EXPECT_EQ(LuaText("taken"), "false");
  EXPECT_TRUE(Quests()->GetRunningQuestList().empty());
  EXPECT_TRUE(Quests()->GetWaitingQuests().empty());
}

TEST_F(QuestScriptFunctions, AQuestsScriptSetsItsOwnTextsAndEndsItself) {
  ASSERT_TRUE(StartSample());
  RunLua("StartQuest('FindTheRing', 'Sim', 'Other', false)");
  ScriptFrame();
  ASSERT_EQ(Quests()->GetRunningQuestList().size(), 1u);
  cl_SmartPointer<cl_QuestObject> quest = Quests()->GetRunningQuestList().front();
  RunFor(quest,
         "SetQuestTitle('Title') SetQuestDescription('first', true) "
         "SetQuestDescription(' second', false) SetQuestDescription(' third', false) "
         "SetMainQuest('Main') SetMainQuestTitle('Main', 'The main title') "
         "SetMainQuestDescription('Main', 'The main text')");
  EXPECT_EQ(Plain(quest->GetQuestTitle()), "Title");
  EXPECT_EQ(Plain(quest->GetQuestDescription()), "first second third");
  EXPECT_STREQ(quest->GetMainQuestName().GetBuffer(), "Main");
  EXPECT_EQ(Plain(Quests()->GetMainQuest("Main").m_Title), "The main title");
  EXPECT_EQ(Plain(Quests()->GetMainQuest("Main").m_Description), "The main text");
  // A missing Replace replaces.
  RunFor(quest, "SetQuestDescription('only')");
  EXPECT_EQ(Plain(quest->GetQuestDescription()), "only");
  // Without a name, the quest's own script ends its quest.
  RunFor(quest, "KillQuest()");
  EXPECT_TRUE(Quests()->GetRunningQuestList().empty());
}

TEST_F(QuestScriptFunctions, TheSampleMissionStartsWithItsTexts) {
  ASSERT_TRUE(StartSample());
  RunLua("started = StartMission('Sample_1', 'Dynasty')");
  EXPECT_EQ(LuaText("started"), "true");
  ScriptFrame();
  EXPECT_EQ(ScriptErrors(), "");
  cl_QuestObject* mission = nullptr;
  for (auto const& quest : Quests()->GetRunningQuestList())
    if (std::string(quest->GetScriptFile().GetBuffer()) == "Campaign/_Missions/Sample_1.lua")
      mission = quest;
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(Plain(mission->GetQuestTitle()), "@L_MISSION_SAMPLE_1_TITLE_+0");
  EXPECT_EQ(Plain(mission->GetQuestDescription()), "@L_MISSION_SAMPLE_1_TEXT_+0");
  EXPECT_STREQ(mission->GetMainQuestName().GetBuffer(), "Sample");
  EXPECT_EQ(Plain(Quests()->GetMainQuest("Sample").m_Title), "@L_MISSION_SAMPLE_TITLE_+0");
  EXPECT_EQ(mission->GetFinishDestID(), m_pSim->GetDynastyId());
  EXPECT_TRUE(Quests()->GetWaitingQuests().empty());
}

}  // namespace
}  // namespace questscriptfunctionstest
