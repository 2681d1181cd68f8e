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

// A quest that writes its record as builds of class version 1, 2 or 3 did while `ms_Version`
// asks for it; otherwise its own record.
class cl_OldQuest : public cl_QuestObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldQuest"; }
  char const* NameOfBaseClass() const override { return "cl_QuestObject"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    // Old layouts are written field by field below, past cl_QuestObject::Save, which knows the
    // current record alone. The order of the fields must stay as the loader expects it for each
    // version.
    if (ms_Version >= 4) return cl_QuestObject::Save(stream);
    if (!cl_OrvelObject::Save(stream)) return false;
    stream << GetScriptFile() << GetQuestName() << GetQuestTitle() << GetQuestDescription();
    // The identifiers are cast so that each takes exactly four bytes in the record, whatever type
    // the getters return.
    stream << GetState() << static_cast<int32_t>(GetActorID())
           << static_cast<int32_t>(GetSourceID()) << static_cast<int32_t>(GetFinishDestID());
    stream.WriteLinkID(GetWorld());
    if (ms_Version < 3)
      stream << int32_t{11} << int32_t{12} << int32_t{13};  // three numbers no build reads
    // Version 3 thus holds the world link and the main quest, version 2 the three numbers between
    // them, and version 1 the numbers with no main quest behind them.
    if (ms_Version >= 2) stream << GetMainQuestName();
    return true;
  }
  // Static because Save has no parameter to carry it. It goes together with cl_QuestClassVersion:
  // this picks the fields, the other the version number that the stream records for them.
  static unsigned ms_Version;
};
YARVO_IMPLEMENT_CLASS(cl_OldQuest, cl_QuestObject, 0)
unsigned cl_OldQuest::ms_Version = 4;

namespace {

constexpr uint32_t kHasQuest = 3650;
constexpr uint32_t kRunningQuest = 3651;
constexpr uint32_t kFinishQuest = 3652;

// Sets a registered class version while it lives: streams record the version their classes had.
class cl_QuestClassVersion {
 public:
  cl_QuestClassVersion(st_ObjectCreateStruct& cs, unsigned version)
      : m_CS(cs), m_Kept(cs.m_ClassVersion) {
    // The struct belongs to the class and not to one object, so every stream written meanwhile
    // records this version. The destructor puts the old number back; the object should therefore
    // live just around the save.
    cs.m_ClassVersion = version;
  }
  ~cl_QuestClassVersion() { m_CS.m_ClassVersion = m_Kept; }

 private:
  st_ObjectCreateStruct& m_CS;
  unsigned m_Kept;
};

class QuestTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    // The lookups outlast a single test, so they are cleared both here and in TearDown, and no
    // test meets entries of another.
    playcore::lookup::ClearGameLookups();
    m_User =
        std::filesystem::temp_directory_path() / ("orvelii-quests-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_User);
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    // The file system has to stand before this and before the quest system, since the quests' Lua
    // files are found through its data roots.
    FreshScripts();
    // A quest system of the test's own, stepped by Run. It is not part of m_spWorld until a test
    // hands it over with SetQuestSystem.
    m_spQuests = new cl_QuestSystem();
    m_spQuests->Init("Test", "Test/Quests/");
  }
  void TearDown() override {
    // Quests hold their running scripts, so the system is let go while the script manager still
    // exists; the manager follows, then the world's fixture.
    m_spQuests = nullptr;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    playcore::lookup::ClearGameLookups();
    SimFixture::TearDown();
    std::filesystem::remove_all(m_User);
  }

  // A script manager of its own with the framework's functions, as a new process has.
  static void FreshScripts() {
    // Tests also call this between saving a world and loading it, so that the loaded quests cannot
    // lean on scripts still running in the old manager. The node is taken off before the manager
    // it leads to is destroyed.
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("playcore",
                                                              &playcore::RegisterPlaycoreBinding);
    core->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
  }
  // The update of `seconds` in steps of 0.1 s, the scripts' frames beside it.
  void Run(float seconds) {
    // The margin absorbs the rounding of the repeated 0.1 steps, which could otherwise add one
    // step too many: 0.2 s gives exactly two steps, at 0 and 0.1. Each call counts t from 0 again,
    // so the time passed on is not continuous from one Run to the next.
    for (float t = 0.0f; t < seconds - 0.001f; t += 0.1f) {
      // Scripts go first, so a script that ends in this step is already over when the quest update
      // looks at it.
      shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                                      0.1f);
      m_spQuests->PhysicsFrame(t, 0.1f);
    }
  }
  // Starts from 0, so a property that was never set reads as a count of none.
  static float Count(cl_OrvelObject* object, char const* name) {
    float value = 0.0f;
    object->GetValueFloat(name, value);
    return value;
  }
  static void Set(cl_OrvelObject* object, char const* name, float value) {
    object->SetValueFloat(name, value);
  }
  // In the order offered, running, to be handed in. A source that offers its quest reads {1, 0,
  // 0}, and all zeros means that no symbol is shown, as while "Start" is at work.
  static std::vector<float> Symbols(cl_OrvelObject* object) {
    return {object->GetImpact(kHasQuest), object->GetImpact(kRunningQuest),
            object->GetImpact(kFinishQuest)};
  }
  // Looks for a part of the message, so prefixes do not matter. The capture has to exist before
  // the action whose messages are wanted.
  static bool Logged(services::cl_LogCapture const& log, std::string const& text) {
    for (auto const& record : log.GetRecords()) {
      if (record.m_Text.find(text) != std::string::npos) return true;
    }
    return false;
  }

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
  // Bound as "Errand" and found as "ERRAND": quest names are compared without regard to case.
  cl_QuestObject* quest = m_spQuests->GetBindedQuest("ERRAND", giver);
  ASSERT_NE(quest, nullptr);
  EXPECT_STREQ(quest->GetScriptFile().GetBuffer(), "Test/Quests/Errand.lua");
  EXPECT_EQ(Count(giver, "Bound"), 1.0f);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{1, 0, 0}));
  EXPECT_TRUE(Logged(log, "\"Errand\" initialized"));
  EXPECT_TRUE(Logged(log, "\"Errand\" : Show \"red questionmark\" at \"Giver\""));

  EXPECT_FALSE(m_spQuests->StartQuest("Errand", hero, giver, false))
      << "the source does not let it start yet";
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  // The states as these tests meet them: 0 not started, 1 "Start" at work, 2 running, 3 completed
  // and waiting at the destination, 4 "End" at work, 5 ended.
  EXPECT_EQ(quest->GetState(), 1);
  EXPECT_EQ(quest->GetActorID(), hero->GetID());
  EXPECT_TRUE(Logged(log, "\"Errand\" started. (Actor \"Hero\", source \"Giver\")"));
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false))
      << "it runs already: nothing new";
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);

  // "Start" sleeps a moment; once it has ended the quest runs and the actor has it.
  Run(1.0f);
  EXPECT_EQ(Count(giver, "Started"), 1.0f);
  EXPECT_EQ(quest->GetState(), 2);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(hero->GetCharacterSystem()->GetQuests().size(), 1u);

  // Asked at its source, it runs "Run", which waits for the player's answer.
  EXPECT_EQ(m_spQuests->TriggerQuest("Errand", hero, giver), 2);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 0}));
  Run(0.2f);
  // A quest waits on receiver 0, unlike a cutscene, whose receivers count up from 1. The answer
  // below therefore sets no measure ID.
  EXPECT_TRUE(quest->CheckUserInputReceiver(0));
  cl_SmartPointer<playcore::cl_SimUserInputCommand> answer = new playcore::cl_SimUserInputCommand();
  answer->GetDataHolder()->SetDataFloat("LastButton", 7.0f);
  EXPECT_TRUE(quest->SetUserInput(*answer));
  Run(0.2f);
  EXPECT_EQ(Count(giver, "Answer"), 7.0f);

  // Done: the update stops it, "End" runs, and the source offers the quest again.
  Set(giver, "Done", 1);
  // Long enough for several updates: one has to notice "Done" and start "End", and a later one has
  // to find "End" over and move the quest from 4 to 5.
  Run(2.0f);
  EXPECT_EQ(quest->GetState(), 5);
  EXPECT_EQ(Count(giver, "Ended"), 1.0f);
  EXPECT_TRUE(Logged(log, "\"Errand\" stoped. (Actor \"Hero\", source \"Giver\")"));
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
  EXPECT_EQ(Symbols(giver), (std::vector<float>{1, 0, 0}));
}

TEST_F(QuestTest, WithAFinishingDestinationTheQuestWaitsThereAndFallsBackWhenNoLongerDone) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  cl_Sim* keeper = NewSim();
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Errand", hero, giver);
  ASSERT_NE(quest, nullptr);
  // Without this the quest would go straight on to "End" once it is done; with a destination it
  // stops at state 3.
  quest->SetFinishDest(keeper);
  Run(1.0f);
  ASSERT_EQ(quest->GetState(), 2);

  Set(giver, "Done", 1);
  // The quest update acts about every half second, so 0.7 s is sure to contain one and is short
  // enough to look at the state between two changes.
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
  EXPECT_EQ(quest->Trigger(giver), 3) << "only the destination takes it";
  // The lookup goes by source, and the keeper is only the destination, so nothing is found and 0
  // comes back. The quest has to be triggered directly.
  EXPECT_EQ(m_spQuests->TriggerQuest("Errand", hero, keeper), 0) << "no quest of that source runs";
  // The return value is not the new state here: Trigger answers 5 while the quest has only reached
  // 4, with "End" still to run.
  EXPECT_EQ(quest->Trigger(keeper), 5);
  EXPECT_EQ(quest->GetState(), 4);
  Run(2.0f);
  EXPECT_EQ(quest->GetState(), 5);
  EXPECT_EQ(Symbols(giver), (std::vector<float>{1, 0, 0}));
}

TEST_F(QuestTest,
       AWaitingQuestStartsAtTheFirstUpdateThatFindsItsConditionsAndASecondActorIsRefused) {
  cl_Sim* hero = NewSim();
  cl_Sim* rival = NewSim();
  cl_Sim* giver = NewSim();
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  // The last argument lets the quest wait. The call still returns false because nothing has
  // started, but the quest is now in the waiting list.
  EXPECT_FALSE(m_spQuests->StartQuest("Errand", hero, giver, true));
  ASSERT_EQ(m_spQuests->GetWaitingQuests().size(), 1u);
  cl_QuestObject* quest = m_spQuests->GetWaitingQuests()[0];
  EXPECT_EQ(m_spQuests->GetRunningQuest("Errand", hero, giver), quest)
      << "a waiting quest counts as running";
  EXPECT_FALSE(m_spQuests->StartQuest("Errand", rival, giver, true)) << "it belongs to the hero";
  EXPECT_EQ(m_spQuests->GetWaitingQuests().size(), 1u);

  Set(giver, "CanStart", 1);
  // The first update only gathers time; the next one after half a second takes it up.
  m_spQuests->PhysicsFrame(0.0f, 0.1f);
  EXPECT_EQ(quest->GetState(), 0);
  int updates = 1;
  // The count equals the number of PhysicsFrame calls made so far. With steps of 0.1 s the fifth
  // call brings the gathered time to 0.5 s, and the limit of ten keeps a quest that never starts
  // from hanging the test.
  for (; updates < 10 && quest->GetState() == 0; ++updates)
    m_spQuests->PhysicsFrame(0.1f * updates, 0.1f);
  EXPECT_GE(updates, 5) << "not before half a second";
  // No script frame runs in this test, so "Start" cannot finish its sleep and the quest stays at
  // 1.
  EXPECT_EQ(quest->GetState(), 1);
  EXPECT_TRUE(m_spQuests->GetWaitingQuests().empty());
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);
}

TEST_F(QuestTest, AQuestThatCannotEndStaysRunningAndTheUpdateGoesOn) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  ASSERT_TRUE(m_spQuests->StartQuest("Endless", hero, giver, false));
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Endless", hero, giver);
  ASSERT_NE(quest, nullptr);
  Run(2.0f);
  EXPECT_EQ(quest->GetState(), 2);
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);
  // Stopping fails and changes nothing, but a reset still gets the quest out: it returns to state
  // 0 and leaves the running list.
  EXPECT_FALSE(m_spQuests->StopQuest("Endless"));
  EXPECT_TRUE(m_spQuests->ResetQuest("Endless", giver));
  EXPECT_EQ(quest->GetState(), 0);
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
}

TEST_F(QuestTest, KillingAQuestDropsItEverywhereAndHidesItsSymbols) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  giver->AttachQuest("errand");
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  Run(1.0f);
  // A null actor matches whoever has the quest. The smart pointer keeps the quest alive after
  // KillQuest has dropped it from the lists, so that its final state can be read.
  cl_SmartPointer<cl_QuestObject> quest = m_spQuests->GetRunningQuest("Errand", nullptr, giver);
  ASSERT_NE(quest, nullptr);
  // With no source given, the quest is dropped by its name alone. It also has to disappear from
  // the source it was attached to, which HasQuest checks.
  m_spQuests->KillQuest("Errand", nullptr);
  EXPECT_EQ(quest->GetState(), 5);
  EXPECT_TRUE(m_spQuests->GetBoundQuests().empty());
  EXPECT_TRUE(m_spQuests->GetRunningQuestList().empty());
  EXPECT_FALSE(giver->HasQuest());
  EXPECT_EQ(Symbols(giver), (std::vector<float>{0, 0, 0}));
}

TEST_F(QuestTest, QuestNamesStayInTheirFolder) {
  cl_Sim* giver = NewSim();
  // Either kind of slash is caught, and the bind itself fails. A cutscene with such a name is
  // still made, only without a script.
  EXPECT_FALSE(m_spQuests->BindQuest("../../db/Errand", giver));
  EXPECT_FALSE(m_spQuests->BindQuest("..\\Errand", giver));
  ASSERT_TRUE(m_spQuests->BindQuest("Sub\\Errand", giver));
  EXPECT_STREQ(m_spQuests->GetBoundQuests().back()->GetScriptFile().GetBuffer(),
               "Test/Quests/Sub/Errand.lua");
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
  // The world is registered just for this one call. It comes off again before the ASSERT below,
  // which on failure would leave the test with the node still in place.
  kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World");
  m_spQuests->GetRunningQuests(missions, dynasty);
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
  ASSERT_EQ(missions.GetSize(), 1);
  cl_QuestObject* mission = missions[0];
  // Missions have a folder of their own and do not use the campaign path "Test/Quests/" given to
  // Init. Their dynasty is both actor and source.
  EXPECT_STREQ(mission->GetScriptFile().GetBuffer(), "Campaign/_Missions/Sample_1.lua");
  EXPECT_EQ(mission->GetActorID(), dynasty->GetID());
  EXPECT_EQ(mission->GetSourceID(), dynasty->GetID());
  EXPECT_FALSE(m_spQuests->StartMission("NoSuchMission", dynasty))
      << "a mission that cannot start is dropped";
  EXPECT_EQ(m_spQuests->GetRunningQuestList().size(), 1u);
}

TEST_F(QuestTest, CampaignProgressIsKeptUnderTheUserSettingsAndWrittenUnderTheWriteRoot) {
  struct st_Case {
    char const* name;
    int number;
    char const* base;
  } const names[] = {{"Flanders_3", 3, "Flanders"},
                     {"Two_Words_12", 12, "Two_Words"},
                     {"NoNumber", -1, "NoNumber"}};
  for (st_Case const& c : names) {
    kernel::cl_String base;
    // The number is what follows the last underscore, so "Two_Words_12" splits into "Two_Words"
    // and 12. Without a number the result is -1 and the base is the whole name.
    EXPECT_EQ(cl_QuestSystem::TranslateCampaignName(c.name, base), c.number) << c.name;
    EXPECT_STREQ(base.GetBuffer(), c.base) << c.name;
  }
  EXPECT_STREQ(cl_QuestSystem::GetCampaignKey("Flanders", 2).GetBuffer(), "cp_flanders_2");

  EXPECT_TRUE(cl_QuestSystem::CampaignPlayable("Flanders_1"));
  // The first part of a campaign is open from the start, and each later one asked about here needs
  // the one before it won: winning 1 opens 2 but not 3.
  EXPECT_FALSE(cl_QuestSystem::CampaignPlayable("Flanders_2"));
  cl_QuestSystem::CampaignWon("Flanders_1");
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "cp_flanders_1", 0), 1);
  EXPECT_TRUE(cl_QuestSystem::CampaignPlayable("Flanders_2"));
  EXPECT_FALSE(cl_QuestSystem::CampaignPlayable("Flanders_3"));
  // The setting overrides that chain: 3 becomes playable although 2 was never won.
  m_spGame->SetSettingInt("DEBUG", "EnableAllCampaigns", 1);
  EXPECT_TRUE(cl_QuestSystem::CampaignPlayable("Flanders_3"));
  EXPECT_TRUE(std::filesystem::exists(m_User / "UserConfig.ini"));
}

TEST_F(QuestTest, QuestsAndTheSystemRoundTripThroughAWorld) {
  cl_Sim* hero = NewSim();
  cl_Sim* giver = NewSim();
  Set(giver, "CanStart", 1);
  // Makes the fixture's system the world's own, so that the save contains it and its quests.
  m_spWorld->SetQuestSystem(m_spQuests);
  ASSERT_TRUE(m_spQuests->BindQuest("Errand", giver));
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  Run(1.0f);
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Errand", hero, giver);
  ASSERT_NE(quest, nullptr);
  quest->SetQuestTitle(u"The ring");
  // True begins the text anew and false appends, which makes "Find " and "it." into "Find it.".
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
  // Compared before anything touches the loaded world, since any change to it could alter the
  // bytes.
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
  // Both lists must lead to one and the same quest after the load; two copies would drift apart as
  // soon as one was updated.
  EXPECT_EQ(quests->GetBoundQuests()[0].Get(), copy);
  world->Exit();
}

// The slow quest's days in a world: started at frame 0, asked at its source at 20, answered at
// 25 and done at 30; "Start" and "End" sleep ten frames each. Frame `frame` of it: its event,
// then the scripts' frame and the quest update.
void SlowQuestFrame(cl_OrvelWorld& world, int frame, int heroID, int giverID) {
  // Everything is looked up again by identifier, because the same function drives the saved world
  // and the loaded one, whose sims are different objects with equal identifiers.
  cl_QuestSystem* quests = world.GetQuestSystem();
  auto* hero = yarvo::DynamicCast<cl_Sim>(world.GetObjectByID(heroID));
  auto* giver = yarvo::DynamicCast<cl_Sim>(world.GetObjectByID(giverID));
  // A failed ASSERT leaves only this function, so the calling test goes on with its next frame.
  ASSERT_TRUE(quests && hero && giver);
  switch (frame) {
    case 0:
      EXPECT_TRUE(quests->StartQuest("Slow", hero, giver, false));
      break;
    case 20:
      // Returns 2 only if the quest is running by now, so "Start", begun at frame 0, must have
      // ended and been taken up before frame 20.
      EXPECT_EQ(quests->TriggerQuest("Slow", hero, giver), 2);
      break;
    case 25: {
      cl_QuestObject* quest = quests->GetRunningQuest("Slow", hero, giver);
      ASSERT_NE(quest, nullptr);
      cl_SmartPointer<playcore::cl_SimUserInputCommand> answer =
          new playcore::cl_SimUserInputCommand();
      answer->GetDataHolder()->SetDataFloat("LastButton", 7.0f);
      EXPECT_TRUE(quest->CheckUserInputReceiver(0));
      EXPECT_TRUE(quest->SetUserInput(*answer));
      break;
    }
    case 30:
      giver->SetValueFloat("Done", 1.0f);
      break;
    default:
      break;
  }
  shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                                  0.1f);
  quests->PhysicsFrame(0.1f * static_cast<float>(frame), 0.1f);
}

// Clears just the compression bit and keeps the other savegame flags, so the comparison is of the
// plain records. LoadWorld takes these bytes as well.
std::vector<unsigned char> Uncompressed(playcore::cl_SimWorld& world) {
  return worldsave::SaveWorld(world,
                              kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
}

// Saved while "Start" or "End" sleeps, once either has ended but before the update took it up,
// and while "Run" waits for the answer, the world loaded from the save in a new script manager
// goes on as the world never saved: its quest takes up the script that runs for it, is answered,
// starts and ends as the other does, and both save the same bytes.
TEST_F(QuestTest, AQuestSavedWhileItsScriptsRunGoesOnAfterALoad) {
  using en_State = shellkit::i_Script::en_ScriptState;
  struct st_Case {
    char const* m_What;
    // Neither state is enough alone. Quest state 1 with a stopped script is the short gap between
    // the end of "Start" and the next quest update, which comes only about every half second.
    int m_QuestState;
    en_State m_ScriptState;
  };
  st_Case const cases[] = {
      {"while Start sleeps", 1, shellkit::i_Script::EN_SCRIPT_SLEEPING},
      {"Start over, not yet taken up", 1, shellkit::i_Script::EN_SCRIPT_STOPPED},
      {"while Run waits for the answer", 2, shellkit::i_Script::EN_SCRIPT_WAITING},
      {"while End sleeps", 4, shellkit::i_Script::EN_SCRIPT_SLEEPING},
      {"End over, not yet taken up", 4, shellkit::i_Script::EN_SCRIPT_STOPPED},
  };
  // The last event falls at frame 30 and "End" sleeps ten frames, so 60 leaves room for the
  // updates that take up "Done" and the end of "End".
  constexpr int kFrames = 60;
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_What);
    FreshScripts();
    cl_SmartPointer<cl_OrvelWorld> world = NewWorld(7);
    cl_SmartPointer<cl_QuestSystem> quests = new cl_QuestSystem();
    quests->Init("Test", "Test/Quests/");
    world->SetQuestSystem(quests);
    int const heroID = NewSimIn(*world)->GetID();
    int const giverID = NewSimIn(*world)->GetID();

    std::vector<unsigned char> midway;
    int savedAt = -1;
    for (int frame = 0; frame < kFrames; ++frame) {
      SlowQuestFrame(*world, frame, heroID, giverID);
      // Only the first frame that fits is saved. The world then runs on to the last frame, so it
      // also shows that saving did not disturb it.
      if (savedAt >= 0 || quests->GetRunningQuestList().empty()) continue;
      cl_QuestObject* quest = quests->GetRunningQuestList()[0];
      shellkit::cl_LuaScript* script = quest->GetCurrentScript();
      if (quest->GetState() == c.m_QuestState && script && script->GetState() == c.m_ScriptState) {
        midway = Uncompressed(*world);
        savedAt = frame;
      }
    }
    ASSERT_GE(savedAt, 0) << "the world never stood so";
    // The final bytes of the world that was never loaded, which the reloaded one has to match.
    std::vector<unsigned char> const straight = Uncompressed(*world);
    auto* giver = yarvo::DynamicCast<cl_Sim>(world->GetObjectByID(giverID));
    EXPECT_EQ(Count(giver, "Started"), 1.0f);
    EXPECT_EQ(Count(giver, "Answer"), 7.0f);
    EXPECT_EQ(Count(giver, "Ended"), 1.0f);
    EXPECT_TRUE(quests->GetRunningQuestList().empty()) << "the quest ended";

    FreshScripts();
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(midway, &loaded);
    ASSERT_TRUE(loaded);
    auto* reloaded = yarvo::DynamicCast<cl_OrvelWorld>(again.Get());
    ASSERT_NE(reloaded, nullptr);
    // The save was taken after frame savedAt had run, so the loaded world resumes one later and no
    // event happens twice. A quest saved while it waits between frames 20 and 25 gets its answer
    // in the loaded world.
    for (int frame = savedAt + 1; frame < kFrames; ++frame)
      SlowQuestFrame(*reloaded, frame, heroID, giverID);
    auto* giverAgain = yarvo::DynamicCast<cl_Sim>(reloaded->GetObjectByID(giverID));
    ASSERT_NE(giverAgain, nullptr);
    // Still 1: the property came with the save, and "Start" was taken up where it stood, not run
    // from its beginning again.
    EXPECT_EQ(Count(giverAgain, "Started"), 1.0f);
    EXPECT_EQ(Count(giverAgain, "Answer"), 7.0f);
    EXPECT_EQ(Count(giverAgain, "Ended"), 1.0f);
    EXPECT_TRUE(reloaded->GetQuestSystem()->GetRunningQuestList().empty()) << "the quest ended";
    // Compared with == inside EXPECT_TRUE, so a mismatch reports the frame and does not print two
    // whole saves.
    EXPECT_TRUE(Uncompressed(*reloaded) == straight) << "saved at frame " << savedAt;
    reloaded->Exit();
    world->Exit();
  }
}

// Records of versions 1 and 2 hold three numbers behind the world that nobody reads; version 1
// has no main quest yet; none before 4 holds the running script. Each loads whole, the loaded
// quest saves as its own version, and one saved while "Start" ran goes on at its next update
// as if "Start" had ended.
TEST_F(QuestTest, QuestRecordsOfOlderVersionsLoadAndGoOn) {
  struct st_Case {
    unsigned m_Version;
    char const* m_MainQuest;
  };
  // All three records come from a quest with the main quest "Rings"; version 1 has no place for
  // the name, so it loads empty.
  st_Case const cases[] = {{3, "Rings"}, {2, "Rings"}, {1, ""}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Version);
    cl_SmartPointer<cl_OrvelWorld> world = NewWorld(3);
    cl_Sim* hero = NewSimIn(*world);
    cl_Sim* giver = NewSimIn(*world);
    cl_Sim* keeper = NewSimIn(*world);
    auto* old = yarvo::DynamicCast<cl_OldQuest>(
        static_cast<cl_Root*>(world->CreateNewObject("cl_OldQuest", nullptr)));
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(old->Init("Test/Quests/", "Errand"));
    old->SetSource(giver);
    old->SetActor(hero);
    old->SetFinishDest(keeper);
    old->SetQuestTitle(u"The ring");
    old->SetQuestDescription(u"Find it.", true);
    old->SetMainQuestName("Rings");
    ASSERT_TRUE(old->StartQuest());
    int const id = old->GetID();
    std::vector<unsigned char> bytes;
    {
      // Both switches have to name the same version while the world is saved. Otherwise the loader
      // would read one layout by the rules of another and take its fields from the wrong places.
      cl_OldQuest::ms_Version = c.m_Version;
      cl_QuestClassVersion const as(cl_QuestObject::m_cs, c.m_Version);
      bytes = worldsave::SaveWorld(*world);
    }
    // Set back before loading, because the world is saved once more below and the quest must then
    // write its current record.
    cl_OldQuest::ms_Version = 4;
    bool loaded = false;
    cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_TRUE(loaded);
    auto* copy = yarvo::DynamicCast<cl_QuestObject>(again->GetObjectByID(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetScriptFile().GetBuffer(), "Test/Quests/Errand.lua");
    EXPECT_STREQ(copy->GetQuestName().GetBuffer(), "Errand");
    EXPECT_EQ(copy->GetQuestTitle(), kernel::cl_UnicodeString(u"The ring"));
    EXPECT_EQ(copy->GetQuestDescription(), kernel::cl_UnicodeString(u"Find it."));
    EXPECT_EQ(copy->GetActorID(), hero->GetID());
    EXPECT_EQ(copy->GetSourceID(), giver->GetID());
    EXPECT_EQ(copy->GetFinishDestID(), keeper->GetID());
    EXPECT_EQ(copy->GetWorld(), again.Get());
    // An empty string may have a null buffer, which std::string must not be built from.
    EXPECT_EQ(std::string(
                  copy->GetMainQuestName().GetBuffer() ? copy->GetMainQuestName().GetBuffer() : ""),
              c.m_MainQuest);
    // Saved again, it writes the current record, which loads alike.
    std::vector<unsigned char> const current = worldsave::SaveWorld(*again);
    cl_SmartPointer<playcore::cl_SimWorld> third = worldsave::LoadWorld(current, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(worldsave::SaveWorld(*third), current);
    third->Exit();
    EXPECT_EQ(copy->GetState(), 1);
    copy->ProcessPhysicsEvent(0.0f, 0.5f);
    EXPECT_EQ(copy->GetState(), 2);
    again->Exit();
    world->Exit();
  }
}

TEST_F(QuestTest, OnlyThePlayerWhoseDynastyWasAskedAnswersAQuestOrACutscene) {
  cl_Dynasty* mine = cl_Dynasty::Create(m_spWorld.Get(), -1, true, false);
  cl_Dynasty* theirs = cl_Dynasty::Create(m_spWorld.Get(), -1, true, false);
  ASSERT_TRUE(mine && theirs);
  cl_Sim* hero = NewSim();
  // The hero is the quest's actor and the cutscene's participant, so the right to answer either
  // one comes from his dynasty.
  mine->AddMember(*hero);
  cl_Sim* giver = NewSim();
  Set(giver, "CanStart", 1);
  ASSERT_TRUE(m_spQuests->StartQuest("Errand", hero, giver, false));
  cl_QuestObject* quest = m_spQuests->GetRunningQuest("Errand", hero, giver);
  ASSERT_NE(quest, nullptr);
  cl_Cutscene* cutscene = m_spWorld->GetCutsceneMgr()->CreateCutscene("Trial");
  ASSERT_NE(cutscene, nullptr);
  ASSERT_TRUE(cutscene->AddSim(hero));
  for (int target : {quest->GetID(), cutscene->GetID()}) {
    cl_SmartPointer<playcore::cl_SimUserInputCommand> answer =
        new playcore::cl_SimUserInputCommand();
    // The command names the quest or cutscene it answers by object identifier, so one check covers
    // both. A player with dynasty -1 is refused as well.
    answer->SetTarget(target);
    EXPECT_TRUE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, mine->GetID(), *answer))
        << target;
    EXPECT_FALSE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, theirs->GetID(), *answer))
        << target;
    EXPECT_FALSE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, -1, *answer)) << target;
  }
}

}  // namespace
}  // namespace simfixture
