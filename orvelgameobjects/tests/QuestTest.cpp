// Quests and missions run their Lua files beside the simulation: the errand of the test data
// lets its source decide when it may start and when it is done, and counts its functions' calls
// in the source's properties. The quest system's update takes them through their states, shows
// the quest symbols on the source and ends them; missions and campaign progress, the names'
// folders and the records follow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimsFixture.h"
#include "WorldSavegame.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/QuestSystem.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "playcore/PlaycoreBinding.h"
#include "shellkit/LuaScriptMgr.h"

namespace simfixture {
namespace {

// Impacts that stand for the three symbols over a quest's source: a quest on offer, one under way,
// and one ready to be handed in.
constexpr uint32_t kHasQuest = 3650;
constexpr uint32_t kRunningQuest = 3651;
constexpr uint32_t kFinishQuest = 3652;

// Gives each test a quest system, a script manager and a user folder of its own on top of the
// simulation fixture. The tests steer the Lua files through float properties of the source and
// read the results back from the same place.
class QuestTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    playcore::lookup::ClearGameLookups();
    // The process ID keeps test programs that run at the same time out of each other's folder.
    m_User = std::filesystem::temp_directory_path() / ("orvelii-quests-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    // The file system is one shared instance, so the old one goes before a new one is set up on
    // the source data and this test's user folder.
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(ORVELII_SOURCE_DATA_DIR, m_User.c_str(),
                                                            ORVELII_SOURCE_DATA_DIR));
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    // The path must be free before the new manager is registered under it further down.
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
    m_spQuests = new cl_QuestSystem();
    // The second argument is the folder put before quest names: "Errand" becomes
    // "Test/Quests/Errand.lua".
    m_spQuests->Init("Test", "Test/Quests/");
  }
  void TearDown() override {
    // The quest system goes first, while the script manager its quests run on still exists.
    m_spQuests = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    playcore::lookup::ClearGameLookups();
    SimFixture::TearDown();
    std::filesystem::remove_all(m_User);
  }

  // The update of `seconds` in steps of 0.1 s, the scripts' frames beside it.
  void Run(float seconds) {
    // The small margin absorbs the rounding of repeated 0.1 steps. Run(0.2f) makes two steps, at 0
    // and 0.1, and stops at 0.2 because that is not below 0.199. The time handed to the update
    // starts at 0 again with each call.
    for (float t = 0.0f; t < seconds - 0.001f; t += 0.1f) {
      // Scripts advance before the quests, so the update of the same step already sees what a
      // script finished or changed.
      shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
      m_spQuests->PhysicsFrame(t, 0.1f);
    }
  }
  // Reads any float property of the object, not just counters: "Answer" holds the value of a
  // button.
  static float Count(cl_OrvelObject* object, char const* name) {
    float value = 0.0f;
    object->GetValueFloat(name, value);
    return value;
  }
  static void Set(cl_OrvelObject* object, char const* name, float value) { object->SetValueFloat(name, value); }
  // Order of the result: on offer, running, ready to hand in. So {0, 1, 0} means that only the
  // running symbol shows.
  static std::vector<float> Symbols(cl_OrvelObject* object) {
    return {object->GetImpact(kHasQuest), object->GetImpact(kRunningQuest), object->GetImpact(kFinishQuest)};
  }
  // A part of a record's text is enough for a match, so the expected text need not include what
  // the log puts around it.
  static bool Logged(services::cl_LogCapture const& log, std::string const& text) {
    for (auto const& record : log.GetRecords()) {
      if (record.m_Text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Shared ownership: the world may hold the quest system as well, as the round trip test has it
  // do.
  cl_SmartPointer<cl_QuestSystem> m_spQuests;
  std::filesystem::path m_User;
};

TEST_F(QuestTest, AQuestRunsFromItsStartThroughTheAnswerToItsEndWithItsSymbolsAndLog) {
  services::cl_LogCapture log;
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  hero->SetName("Hero");
  giver->SetName("Giver");
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  // Upper case on purpose: quest names are found regardless of case.
  cl_QuestObject* quest = m_spQuests->GetBindedQuest("ERRAND", giver);
  ASSERT_NE(quest, nullptr);
  EXPECT_STREQ(quest->GetScriptFile().GetBuffer(), "Test/Quests/Errand.lua");
  // Binding alone already runs a function of the script, before anyone starts the quest.
  EXPECT_EQ(Count(giver, "Bound"), 1.0f);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{1, 0, 0}));
  EXPECT_TRUE(Logged(log, "\"Errand\" initialized"));
  EXPECT_TRUE(Logged(log, "\"Errand\" : Show \"red questionmark\" at \"Giver\""));

  EXPECT_FALSE(m_spQuests->StartQuest("Errand", hero, giver, false)) << "the source does not let it start yet";
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  // States as these tests meet them: 0 not started, 1 "Start" is running, 2 running, 3 completed
  // and waiting to be handed in, 4 "End" is running, 5 ended.
  EXPECT_EQ(quest->GetState(), 1);
  EXPECT_EQ(quest->GetActorID(), hero->GetID());
  EXPECT_TRUE(Logged(log, "\"Errand\" started. (Actor \"Hero\", source \"Giver\")"));
  // While "Start" runs, the source shows no symbol: the offer is gone and the running symbol comes
  // only with state 2.
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false)) << "it runs already: nothing new";
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);

  // "Start" sleeps a moment; once it has ended the quest runs and the actor has it.
  Run(1.0f);
  EXPECT_EQ(Count(giver, "Started"), 1.0f);
  EXPECT_EQ(quest->GetState(), 2);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(hero->GetCharacterSystem()->GetQuests().size(), 1u);

  // Asked at its source, it runs "Run", which waits for the player's answer.
  EXPECT_EQ(m_spQuests->TriggerQuest("Errand", hero, giver), 2);
  // The running symbol is hidden as long as the conversation with the source goes on.
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 0}));
  // Two steps let the script reach the point where it waits; only then does the quest take input.
  Run(0.2f);
  EXPECT_TRUE(quest->CheckUserInputReceiver(0));
  cl_SmartPointer<playcore::cl_SimUserInputCommand> answer = new playcore::cl_SimUserInputCommand();
  // The 7 is a mark to follow: the script gets it as the answer and writes it to "Answer", checked
  // below.
  answer->GetDataHolder()->SetDataFloat("LastButton", 7.0f);
  EXPECT_TRUE(quest->SetUserInput(*answer));
  Run(0.2f);
  EXPECT_EQ(Count(giver, "Answer"), 7.0f);

  // Done: the update stops it, "End" runs, and the source offers the quest again.
  Set(giver, "Done", 1);
  Run(2.0f);
  EXPECT_EQ(quest->GetState(), 5);
  EXPECT_EQ(Count(giver, "Ended"), 1.0f);
  EXPECT_TRUE(Logged(log, "\"Errand\" stoped. (Actor \"Hero\", source \"Giver\")"));
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
  // Ending takes the quest off the running list but leaves it bound to its source, hence the offer
  // symbol again.
  EXPECT_EQ(Symbols(giver), (std::vector<float>{1, 0, 0}));
}

TEST_F(QuestTest, WithAFinishingDestinationTheQuestWaitsThereAndFallsBackWhenNoLongerDone) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  cl_Sim* keeper = NewSim();
  Set(giver, "CanStart", 1);
  // No BindQuest before this: starting a quest that is not bound yet works as well.
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Errand", hero, giver);
  ASSERT_NE(quest, nullptr);
  // With a destination set, a completed quest stops at state 3 instead of going straight to its
  // end.
  quest->SetFinishDest(keeper);
  Run(1.0f);
  ASSERT_EQ(quest->GetState(), 2);

  Set(giver, "Done", 1);
  // Quests are looked at about every half second, so the seven steps of 0.1 s are sure to include
  // one check.
  Run(0.7f);
  EXPECT_EQ(quest->GetState(), 3) << "completed, to be handed in";
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 1}));
  Set(giver, "Done", 0);
  Run(0.7f);
  EXPECT_EQ(quest->GetState(), 2) << "no longer done";
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 1, 0}));
  Set(giver, "Done", 1);
  Run(0.7f);
  ASSERT_EQ(quest->GetState(), 3);
  // The result is the unchanged state: the source may no longer trigger the quest once it waits
  // for its destination.
  EXPECT_EQ(quest->Trigger(giver), 3) << "only the destination takes it";
  // The system looks quests up by their source, and the keeper is only the destination, so the
  // quest itself has to be triggered.
  EXPECT_EQ(m_spQuests->TriggerQuest("Errand", hero, keeper), 0) << "no quest of that source runs";
  // The call answers 5 although the quest is only in state 4 afterwards; it reaches 5 when "End"
  // has run in the updates below.
  EXPECT_EQ(quest->Trigger(keeper), 5);
  EXPECT_EQ(quest->GetState(), 4);
  Run(2.0f);
  EXPECT_EQ(quest->GetState(), 5);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{1, 0, 0}));
}

TEST_F(QuestTest, AWaitingQuestStartsAtTheFirstUpdateThatFindsItsConditionsAndASecondActorIsRefused) {
  cl_Sim* hero = NewSim();
  cl_Sim* rival = NewSim();
  cl_Sim* giver = NewSim();
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  // The last argument asks to wait. The call still returns false, as nothing has started, but the
  // quest is queued.
  EXPECT_FALSE(m_spQuests->StartQuest("Errand", hero, giver, true));
  ASSERT_EQ(m_spQuests->GetWaitingQuests().size(), 1u);
  cl_QuestObject* quest = m_spQuests->GetWaitingQuests()[0];
  EXPECT_EQ(m_spQuests->GetRunningQuest("Errand", hero, giver), quest) << "a waiting quest counts as running";
  // A waiting quest already has its actor, so a second one is turned away and the queue keeps its
  // single entry.
  EXPECT_FALSE(m_spQuests->StartQuest("Errand", rival, giver, true)) << "it belongs to the hero";
  EXPECT_EQ(m_spQuests->GetWaitingQuests().size(), 1u);

  Set(giver, "CanStart", 1);
  // The first update only gathers time; the next one after half a second takes it up.
  m_spQuests->PhysicsFrame(0.0f, 0.1f);
  EXPECT_EQ(quest->GetState(), 0);
  int updates = 1;
  // Counts the updates made, the one above included, and gives up after ten. Five updates of 0.1 s
  // make the half second, so a start on the fifth or, through rounding, the sixth passes the check
  // below.
  for (; updates < 10 && quest->GetState() == 0; ++updates) m_spQuests->PhysicsFrame(0.1f * updates, 0.1f);
  EXPECT_GE(updates, 5) << "not before half a second";
  EXPECT_EQ(quest->GetState(), 1);
  EXPECT_TRUE(m_spQuests->GetWaitingQuests().empty());
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);
}

TEST_F(QuestTest, AQuestThatCannotEndStaysRunningAndTheUpdateGoesOn) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  // Unlike the errand, this quest starts without "CanStart" being set on its source.
  ASSERT_TRUE(m_spQuests->StartQuest("Endless", hero, giver, false));
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Endless", hero, giver);
  ASSERT_NE(quest, nullptr);
  Run(2.0f);
  EXPECT_EQ(quest->GetState(), 2);
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);
  // Stopping asks the quest and is refused; resetting does not ask, and takes it off the running
  // list back to state 0.
  EXPECT_FALSE(m_spQuests->StopQuest("Endless"));
  EXPECT_TRUE(m_spQuests->ResetQuest("Endless", giver));
  EXPECT_EQ(quest->GetState(), 0);
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
}

TEST_F(QuestTest, KillingAQuestDropsItEverywhereAndHidesItsSymbols) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  // Attached in lower case and killed as "Errand" below, so the kill has to match names regardless
  // of case here too.
  giver->AttachQuest("errand");
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  Run(1.0f);
  // No actor given finds the quest whoever runs it. The smart pointer is needed because the kill
  // drops the quest from the system's lists and its state is read afterwards.
  cl_SmartPointer<cl_QuestObject> quest = m_spQuests->GetRunningQuest("Errand", nullptr, giver);
  ASSERT_NE(quest, nullptr);
  m_spQuests->KillQuest("Errand", nullptr);
  EXPECT_EQ(quest->GetState(), 5);
  EXPECT_TRUE(m_spQuests->GetBoundQuests().empty());
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
  // The name attached to the giver by hand has to go as well, not just the system's own entries.
  EXPECT_FALSE(giver->HasQuest());
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 0}));
}

TEST_F(QuestTest, QuestNamesStayInTheirFolder) {
  cl_Sim* giver = NewSim();
  // A step to the parent folder is refused with either kind of slash, while a subfolder is allowed
  // and its backslash becomes a slash in the script's path.
  EXPECT_FALSE(m_spQuests->BindQuest("../../db/Errand", giver));
  EXPECT_FALSE(m_spQuests->BindQuest("..\\Errand", giver));
  ASSERT_TRUE(m_spQuests->BindQuest("Sub\\Errand", giver));
  // A newly bound quest is added at the end of the list.
  EXPECT_STREQ(m_spQuests->GetBoundQuests().back()->GetScriptFile().GetBuffer(), "Test/Quests/Sub/Errand.lua");
  EXPECT_FALSE(m_spQuests->BindQuest(nullptr, giver));
}

TEST_F(QuestTest, AMissionOfTheCampaignIsItsDynastysOwn) {
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld.Get(), -1, true, false);
  ASSERT_NE(dynasty, nullptr);
  ASSERT_TRUE(m_spQuests->StartMission("Sample_1", dynasty));
  kernel::cl_Array<cl_SmartPointer<cl_QuestObject>> missions;
  m_spQuests->GetRunningQuests(missions, dynasty);
  // Without a world at "\World" the book lists nothing.
  EXPECT_EQ(missions.GetSize(), 0);
  // Registered only for the one call that needs it, and taken out before the checks: a failed
  // ASSERT returns at once and would otherwise leave the path taken for later tests.
  kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World");
  m_spQuests->GetRunningQuests(missions, dynasty);
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  ASSERT_EQ(missions.GetSize(), 1);
  cl_QuestObject* mission = missions[0];
  // Missions have a folder of their own and do not use the one given to Init.
  EXPECT_STREQ(mission->GetScriptFile().GetBuffer(), "Campaign/_Missions/Sample_1.lua");
  // A mission has no separate giver: the dynasty is both its actor and its source.
  EXPECT_EQ(mission->GetActorID(), dynasty->GetID());
  EXPECT_EQ(mission->GetSourceID(), dynasty->GetID());
  EXPECT_FALSE(m_spQuests->StartMission("NoSuchMission", dynasty)) << "a mission that cannot start is dropped";
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);
}

TEST_F(QuestTest, CampaignProgressIsKeptUnderTheUserSettingsAndWrittenUnderTheWriteRoot) {
  struct st_Case {
    char const* name;
    int number;
    char const* base;
  } const names[] = {{"Flanders_3", 3, "Flanders"}, {"Two_Words_12", 12, "Two_Words"}, {"NoNumber", -1, "NoNumber"}};
  // The number is what follows the last underscore: "Two_Words_12" splits into "Two_Words" and 12.
  // A name without a number gives -1 and stays whole.
  for (st_Case const& c : names) {
    kernel::cl_String base;
    EXPECT_EQ(cl_QuestSystem::TranslateCampaignName(c.name, base), c.number) << c.name;
    EXPECT_STREQ(base.GetBuffer(), c.base) << c.name;
  }
  // The key is in lower case, whatever the case of the campaign's name.
  EXPECT_STREQ(cl_QuestSystem::GetCampaignKey("Flanders", 2).GetBuffer(), "cp_flanders_2");

  // The first part is open from the start; each later one tried here needs the part before it to
  // be won.
  EXPECT_TRUE(cl_QuestSystem::CampaignPlayable("Flanders_1"));
  EXPECT_FALSE(cl_QuestSystem::CampaignPlayable("Flanders_2"));
  cl_QuestSystem::CampaignWon("Flanders_1");
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "cp_flanders_1", 0), 1);
  EXPECT_TRUE(cl_QuestSystem::CampaignPlayable("Flanders_2"));
  // Winning part 1 opens part 2 only; part 3 stays closed until the debug setting below opens it.
  EXPECT_FALSE(cl_QuestSystem::CampaignPlayable("Flanders_3"));
  m_spGame->SetSettingInt("DEBUG", "EnableAllCampaigns", 1);
  EXPECT_TRUE(cl_QuestSystem::CampaignPlayable("Flanders_3"));
  EXPECT_TRUE(std::filesystem::exists(m_User / "UserConfig.ini"));
}

TEST_F(QuestTest, QuestsAndTheSystemRoundTripThroughAWorldAndOldQuestRecordsLoad) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  Set(giver, "CanStart", 1);
  // The savegame reaches the quest system through the world, so it has to be set before saving.
  m_spWorld->SetQuestSystem(m_spQuests);
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  Run(1.0f);
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Errand", hero, giver);
  ASSERT_NE(quest, nullptr);
  quest->SetQuestTitle(u"The ring");
  // True begins the description anew and false appends to it, which gives "Find it." in the copy
  // below.
  quest->SetQuestDescription(u"Find ", true);
  quest->SetQuestDescription(u"it.", false);
  quest->SetMainQuestName("Rings");
  m_spQuests->SetMainQuestTitle("Rings", kernel::cl_UnicodeString("All rings"));

  std::vector<unsigned char> const original = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(original, &loaded);
  ASSERT_TRUE(loaded);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  // Saving the loaded world must give the same bytes, which also covers fields that the checks
  // below do not read.
  EXPECT_EQ(worldsave::SaveWorld(*world), original);
  cl_QuestSystem* quests = world->GetQuestSystem();
  ASSERT_NE(quests, nullptr);
  EXPECT_TRUE(quests->IsInitialized());
  EXPECT_STREQ(quests->GetCampaignPath().GetBuffer(), "Test/Quests/");
  ASSERT_EQ(quests->GetRunningQuestList().size(), 1u);
  cl_QuestObject* copy = quests->GetRunningQuestList()[0];
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetState(), 2);
  EXPECT_EQ(copy->GetActorID(), hero->GetID());
  EXPECT_EQ(copy->GetSourceID(), giver->GetID());
  EXPECT_EQ(copy->GetQuestDescription(), kernel::cl_UnicodeString(u"Find it."));
  EXPECT_STREQ(copy->GetMainQuestName().GetBuffer(), "Rings");
  EXPECT_EQ(quests->GetMainQuest("rings").m_Title, kernel::cl_UnicodeString("All rings"));
  EXPECT_EQ(quests->GetBoundQuests().size(), 1u);
  // The bound list and the running list must share one object after loading; two equal copies
  // would drift apart as soon as one changed state.
  EXPECT_EQ(quests->GetBoundQuests()[0].Get(), copy);
  // The fixture holds only the world that was saved, so the loaded one is ended here.
  world->Exit();
}

TEST_F(QuestTest, OnlyThePlayerWhoseDynastyWasAskedAnswersAQuestOrACutscene) {
  cl_Dynasty* mine = cl_Dynasty::Create(m_spWorld.Get(), -1, true, false);
  cl_Dynasty* theirs = cl_Dynasty::Create(m_spWorld.Get(), -1, true, false);
  ASSERT_TRUE(mine && theirs);
  cl_Sim* hero = NewSim();
  // The hero's membership is what gives this dynasty its say: the hero is the quest's actor and
  // also takes part in the cutscene.
  mine->AddMember(*hero);
  cl_Sim* giver = NewSim();
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Errand", hero, giver);
  ASSERT_NE(quest, nullptr);
  cl_Cutscene* cutscene = m_spWorld->GetCutsceneMgr()->CreateCutscene("Trial");
  ASSERT_NE(cutscene, nullptr);
  ASSERT_TRUE(cutscene->AddSim(hero));
  // The same rule is checked for both kinds of target, as the command names its target by object
  // ID alone.
  for (int target : {quest->GetID(), cutscene->GetID()}) {
    cl_SmartPointer<playcore::cl_SimUserInputCommand> answer = new playcore::cl_SimUserInputCommand();
    answer->SetTarget(target);
    EXPECT_TRUE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, mine->GetID(), *answer)) << target;
    EXPECT_FALSE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, theirs->GetID(), *answer)) << target;
    // A player without a dynasty, given as -1, may answer neither.
    EXPECT_FALSE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, -1, *answer)) << target;
  }
}

}  // namespace
}  // namespace simfixture
