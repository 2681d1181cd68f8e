// The world's deeds: committing one remembers it for the world, the actor and the spies who catch
// the actor, changes favour and alignment, and keeps tracked deeds running; every minute the
// bystanders near a running deed remember it and start the behaviour their script names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NoWorldPreparer.h"
#include "DynastyFixture.h"
#include "ObjectWorldFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/PlaycoreBinding.h"

namespace dynastytest {
namespace {

using services::cl_Vector3;

constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
constexpr int kShadowArts = 6;
constexpr int kEmpathy = 8;

// The deeds of the data pack, and a few the tests shape themselves: "brawl" asks its bystanders
// every minute, "spying" is noticed by empathy against 4, "escape" names a script outside its
// folder, and the "stare" deeds start measures of interrupt values 5 and 6.
std::string ActionSql() {
  return objtest::ReadData("db/Action.sql") + objtest::ReadData("db/MemoryEvent.sql") +
         objtest::ReadData("db/MemoryInfoQuality.sql") + R"(
INSERT INTO Action VALUES (1, 'brawl', 2, 1, 3, 0, -1, 500, 'Counted.lua', 0);
INSERT INTO Action VALUES (2, 'spying', 1, 1, 3, 8, 4, 500, 'Counted.lua', 1);
INSERT INTO Action VALUES (3, 'escape', 1, 1, 3, 0, -1, 500, '../Escape.lua', 1);
INSERT INTO Action VALUES (4, 'stare5', 1, 1, 3, 0, -1, 500, 'Stare5.lua', 1);
INSERT INTO Action VALUES (5, 'stare6', 1, 1, 3, 0, -1, 500, 'Stare6.lua', 1);
INSERT INTO Action VALUES (6, 'watch', 1, 1, 3, 0, -1, 500, 'Watch.lua', 1);
INSERT INTO State VALUES (18, 'hidden', NULL);
INSERT INTO Impacts VALUES (45, 'MemoryLifetime', 1, 1, 100.0, 0);
ALTER TABLE Measures ADD COLUMN script TEXT;
ALTER TABLE Measures ADD COLUMN interruptvalue INTEGER DEFAULT 0;
ALTER TABLE Measures ADD COLUMN type INTEGER DEFAULT 0;
INSERT INTO Measures VALUES (15, 'Flee', 0, 'ms_Flee.lua', 85, 13);
INSERT INTO Measures VALUES (1050, 'WatchCrime', 0, 'ms_Watch.lua', 5, 13);
INSERT INTO Measures VALUES (1051, 'StareAt', 0, 'ms_Watch.lua', 5, 13);
INSERT INTO Measures VALUES (1052, 'GapeAt', 0, 'ms_Watch.lua', 6, 13);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, name TEXT, classid INTEGER);
INSERT INTO Professions VALUES (4, 'baker', 1);
INSERT INTO Professions VALUES (21, 'thief', 4);
CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script TEXT, level INTEGER,
  income INTEGER, voters TEXT, settlementlevel INTEGER);
INSERT INTO Offices VALUES (1, 3, 'Mayor', NULL, 0, 90, '', 1);
INSERT INTO Offices VALUES (2, 6, 'Bailiff', NULL, 0, 40, '', 1);
)";
}

// Each behaviour script notes who it was asked for in one trail.
constexpr char kCounted[] = R"(
function Run()
  asked = (asked or "") .. GetID("Owner") .. " "
  return "-Flee:2"
end
)";
constexpr char kEscape[] = R"(
function Run()
  asked = (asked or "") .. "escaped "
  return "Flee"
end
)";
constexpr char kTrail[] = R"(
function Get() return asked or "" end
function Clear() asked = "" end
)";

class Action : public DynastyFixture {
 protected:
  std::string MoreSql() const override { return ActionSql(); }
  void SetUp() override {
    DynastyFixture::SetUp();
    playcore::lookup::measure::Clear();
    std::filesystem::path const scripts = m_Root / "data" / "scripts";
    std::filesystem::create_directories(scripts / "Measures" / "Behaviour");
    std::ofstream(scripts / "Measures" / "Behaviour" / "Counted.lua") << kCounted;
    std::ofstream(scripts / "Measures" / "Behaviour" / "Stare5.lua")
        << "function Run() return 'StareAt' end\n";
    std::ofstream(scripts / "Measures" / "Behaviour" / "Stare6.lua")
        << "function Run() return 'GapeAt' end\n";
    std::ofstream(scripts / "Measures" / "Behaviour" / "Watch.lua")
        << "function Run() return 'WatchCrime' end\n";
    std::ofstream(scripts / "Measures" / "Escape.lua") << kEscape;
    std::ofstream(scripts / "Measures" / "Trail.lua") << kTrail;
    std::ofstream(scripts / "Measures" / "ms_Flee.lua") << "function Run() Sleep(5.0) end\n";
    std::ofstream(scripts / "Measures" / "ms_Watch.lua") << "function Run() Sleep(5.0) end\n";
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::GetInstance();
    manager->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
    kernel::cl_Core::GetInstance()->RegisterNode(*manager, "\\ScriptMgr");
    // A new game: the world's memory that every deed goes into.
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    ASSERT_TRUE(m_spWorld->GameStart());
    ASSERT_NE(m_spWorld->GetMemory(), nullptr);
  }
  void TearDown() override {
    playcore::lookup::measure::Clear();
    DynastyFixture::TearDown();
  }

  cl_Action& Actions() { return *m_spWorld->GetActionClass(); }

  // A sim whose character system (and memory) is set up, standing at `at`.
  cl_Sim* Person(cl_Vector3 const& at, cl_Dynasty* dynasty = nullptr) {
    cl_Sim* sim = NewSim();
    sim->GetCharacterSystem()->Init(sim);
    sim->SetPosition(at);
    if (dynasty) {
      EXPECT_TRUE(dynasty->AddMember(*sim));
      sim->MakeDynastySim(true);
    }
    return sim;
  }
  // The owners the behaviour scripts were asked for since the last call.
  std::string Asked() {
    cl_Sim* runner = Person({90000, 0, 90000});
    services::cl_Variant result;
    runner->RunScriptUnscheduled("Measures/Trail.lua", "Get", nullptr, &result);
    runner->RunScriptUnscheduled("Measures/Trail.lua", "Clear", nullptr, nullptr);
    kernel::cl_String text;
    result.GetString(text);
    return text.GetBuffer();
  }
  int WorldEvents() {
    return static_cast<int>(m_spWorld->GetMemory()->GetMemoryEventContainer().size());
  }
  static bool Knows(cl_Sim* sim, int eventID) {
    cl_SimMemory* memory = sim->GetMemory();
    return memory && memory->GetEventById(eventID, 0) != nullptr;
  }
  static std::string Current(cl_Sim* sim) {
    playcore::cl_Measure* measure = sim->GetCurrentMeasure();
    return measure ? measure->GetMeasureName().GetBuffer() : "";
  }
};

TEST_F(Action, ADeedTwiceIsOneDeedRememberedOnce) {
  cl_Sim* thief = Person({0, 0, 0}, NewDynasty());
  cl_Sim* victim = Person({5000, 0, 5000}, NewDynasty());
  int const alignment = thief->GetCharacterSystem()->GetAlignment();
  cl_ActionData* theft = Actions().CommitAction(thief, thief, victim, nullptr, "theft");
  ASSERT_NE(theft, nullptr);
  EXPECT_EQ(WorldEvents(), 1);
  EXPECT_EQ(Actions().CommitAction(thief, thief, victim, nullptr, "theft"), theft);
  EXPECT_EQ(WorldEvents(), 1);
  ASSERT_EQ(Actions().GetRunningActions().size(), 1u);

  // The deed as remembered: the event of "Theft" (favour -10, alignment -5), first hand.
  st_MemoryEntry* entry = m_spWorld->GetMemory()->GetEventById(theft->m_MemoryEventID, 0);
  ASSERT_NE(entry, nullptr);
  cl_SimMemoryEvent const& event = *entry->m_spEvent;
  EXPECT_EQ(event.m_ActorID, thief->GetID());
  EXPECT_EQ(event.m_VictimID, victim->GetID());
  EXPECT_EQ(event.m_VictimDynastyID, victim->GetDynastyId());
  EXPECT_EQ(event.m_CrimeSceneID, victim->GetID());
  EXPECT_TRUE(Knows(thief, event.m_ID));
  EXPECT_EQ(thief->GetCharacterSystem()->GetAlignment(), alignment - 5);
  EXPECT_EQ(victim->GetCharacterSystem()->GetFavor(*thief), 40);
  EXPECT_EQ(theft->m_TimeLeft, cl_ActionData::kLifetime);
  EXPECT_EQ(theft->m_Reserved, 0);

  // The evidence flag is the event's ("Theft" is evidence from the start).
  EXPECT_TRUE(Actions().IsEvidence(theft));
  EXPECT_TRUE(Actions().SetEvidence(theft, false));
  EXPECT_FALSE(event.m_IsEvidence);
  EXPECT_TRUE(Actions().SetEvidence(thief, "theft", true));
  EXPECT_TRUE(event.m_IsEvidence);
  EXPECT_TRUE(Actions().IsEvidence(theft));
  EXPECT_FALSE(Actions().SetEvidence(thief, "gift", true));
  // An unknown deed is no deed.
  EXPECT_EQ(Actions().CommitAction(thief, thief, victim, nullptr, "juggling"), nullptr);
  EXPECT_EQ(WorldEvents(), 1);
}

TEST_F(Action, VictimsAndActorsStandInForWhatTheyOwnOrServe) {
  cl_Dynasty* owners = NewDynasty();
  cl_Sim* owner = Person({0, 0, 0}, owners);
  cl_Building* shop = NewBuilding(kBakery, owners);
  ASSERT_TRUE(shop->SetOwnerSim(owner));
  cl_Dynasty* thieves = NewDynasty();
  cl_Sim* boss = Person({0, 0, 0}, thieves);
  cl_Building* den = NewBuilding(kSmithy, thieves);
  ASSERT_TRUE(den->SetOwnerSim(boss));

  // From a building: the building is what was acted on, its owner the victim.
  cl_ActionData* theft = Actions().CommitAction(boss, boss, shop, nullptr, "theft");
  ASSERT_NE(theft, nullptr);
  EXPECT_EQ(theft->m_VictimID, owner->GetID());
  EXPECT_EQ(theft->m_VictimObjectID, shop->GetID());
  cl_SimMemoryEvent* event =
      m_spWorld->GetMemory()->GetEventById(theft->m_MemoryEventID, 0)->m_spEvent;
  EXPECT_EQ(event->m_VictimID, owner->GetID());
  EXPECT_EQ(event->m_CrimeSceneID, shop->GetID());

  // A worker's deed is its workplace owner's; without an owner nobody is remembered as actor.
  cl_Sim* worker = Person({0, 0, 0});
  worker->SetWorkingPlace(den);
  cl_ActionData* murder = Actions().CommitAction(worker, worker, owner, nullptr, "murder");
  ASSERT_NE(murder, nullptr);
  EXPECT_EQ(murder->m_ActorID, worker->GetID());
  event = m_spWorld->GetMemory()->GetEventById(murder->m_MemoryEventID, 0)->m_spEvent;
  EXPECT_EQ(event->m_ActorID, boss->GetID());
  EXPECT_TRUE(Knows(boss, event->m_ID));

  cl_Sim* drifter = Person({0, 0, 0});
  int const before = WorldEvents();
  cl_ActionData* loose = Actions().CommitAction(drifter, drifter, owner, nullptr, "murder");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->m_MemoryEventID, -1);
  EXPECT_EQ(WorldEvents(), before);
}

TEST_F(Action, AFavourOnlyDeedChangesFavourAndIsNotTracked) {
  cl_Sim* giver = Person({0, 0, 0}, NewDynasty());
  cl_Sim* taker = Person({0, 0, 0}, NewDynasty());
  EXPECT_EQ(Actions().CommitAction(giver, giver, taker, nullptr, "gift"), nullptr);
  EXPECT_TRUE(Actions().GetRunningActions().empty());
  EXPECT_EQ(taker->GetCharacterSystem()->GetFavor(*giver), 60);
  EXPECT_EQ(WorldEvents(), 1);
}

// Spies read the actor's "SpiedBy<id>" properties, each spy once: shadow arts far above a spy's
// empathy always passes the check, far below never.
TEST_F(Action, SpiesWhoCatchTheActorLearnTheDeed) {
  cl_Sim* actor = Person({0, 0, 0}, NewDynasty());
  actor->GetCharacterSystem()->SetSkillValue(kShadowArts, 30);
  // Far from the deed: they learn it by spying or not at all.
  cl_Sim* sharp = Person({20000, 0, 20000});
  sharp->GetCharacterSystem()->SetSkillValue(kEmpathy, 40);
  cl_Sim* dull = Person({20000, 0, 20000});
  dull->GetCharacterSystem()->SetSkillValue(kEmpathy, 1);
  actor->SetValueInt(("SpiedBy" + std::to_string(sharp->GetID())).c_str(), 1);
  actor->SetValueInt(("SpiedBy" + std::to_string(dull->GetID())).c_str(), 1);
  actor->SetValueInt(("SpiedBy0" + std::to_string(dull->GetID())).c_str(), 1);
  actor->SetValueInt("SpiedByNobody", 1);
  cl_ActionData* theft = Actions().CommitAction(actor, actor, nullptr, nullptr, "theft");
  ASSERT_NE(theft, nullptr);
  // The actor is caught by the dull spy (shadow arts 30 against empathy 1), not the sharp one
  // (30 against 40) whose check never passes.
  EXPECT_TRUE(Knows(dull, theft->m_MemoryEventID));
  EXPECT_FALSE(Knows(sharp, theft->m_MemoryEventID));
  EXPECT_EQ(dull->GetValueInt("SpiedByCount"), 1);
  int count = -1;
  EXPECT_FALSE(sharp->GetValueInt("SpiedByCount", count));
}

TEST_F(Action, AnUnlockedDeedLivesADayThenStopsAndGoes) {
  cl_Sim* actor = Person({0, 0, 0}, NewDynasty());
  cl_ActionData* brawl = Actions().CommitAction(actor, actor, nullptr, nullptr, "attack");
  ASSERT_NE(brawl, nullptr);
  cl_SmartPointer<cl_ActionData> held = brawl;
  for (int minute = 0; minute < cl_ActionData::kLifetime; ++minute) Actions().PingMinute();
  ASSERT_EQ(Actions().GetRunningActions().size(), 1u);
  EXPECT_FALSE(held->m_Stopped);
  Actions().PingMinute();
  ASSERT_EQ(Actions().GetRunningActions().size(), 1u);
  EXPECT_TRUE(held->m_Stopped);
  EXPECT_EQ(held->m_TimeLeft, cl_ActionData::kStoppedLifetime);
  Actions().PingMinute();
  EXPECT_TRUE(Actions().GetRunningActions().empty());

  // A stopped deed lives on while locked, and goes when its stop releases the locks.
  cl_ActionData* kept = Actions().CommitAction(actor, actor, nullptr, nullptr, "attack");
  Actions().ChangeLock(kept, 2);
  Actions().StopAction(actor, "attack", EN_ACTION_STOP);
  Actions().PingMinute();
  ASSERT_EQ(Actions().GetRunningActions().size(), 1u);
  EXPECT_EQ(kept->m_Lock, 2);
  Actions().StopAction(kept, EN_ACTION_STOP_UNLOCK);
  Actions().PingMinute();
  EXPECT_TRUE(Actions().GetRunningActions().empty());
}

// "-Flee:2": the measure starts for two bystanders in all, and nobody is asked twice, even by a
// deed that asks its bystanders every minute. The counts go with the registry into the save.
TEST_F(Action, AMarkedResultStartsItsMeasureForAtMostTheLimitAndAsksOnce) {
  cl_Dynasty* fighters = NewDynasty();
  cl_Sim* actor = Person({0, 0, 0}, fighters);
  std::vector<cl_Sim*> near;
  for (int i = 0; i < 3; ++i) near.push_back(Person({100.0f * (i + 1), 0, 0}));
  cl_Sim* far = Person({4000, 0, 0});
  cl_ActionData* brawl = Actions().CommitAction(actor, actor, nullptr, nullptr, "brawl");
  ASSERT_NE(brawl, nullptr);
  std::string const asked = Asked();
  for (cl_Sim* sim : near) {
    EXPECT_NE(asked.find(std::to_string(sim->GetID()) + " "), std::string::npos) << asked;
    EXPECT_EQ(brawl->m_Observers.count(sim->GetID()), 1u);
  }
  EXPECT_EQ(asked.find(std::to_string(far->GetID()) + " "), std::string::npos);
  int fled = 0;
  for (cl_Sim* sim : near) fled += Current(sim) == "Flee";
  EXPECT_EQ(fled, 2);
  EXPECT_EQ(Actions().GetValueInt("Flee"), 2);
  for (int minute = 0; minute < 3; ++minute) Actions().PingMinute();
  EXPECT_EQ(Asked(), "");
  EXPECT_EQ(Actions().GetValueInt("Flee"), 2);

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld, kPlain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> fresh = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  auto* world = DynamicCast<cl_OrvelWorld>(fresh.Get());
  ASSERT_NE(world, nullptr);
  EXPECT_TRUE(worldsave::SaveWorld(*world, kPlain) == first);
  EXPECT_EQ(world->GetActionClass()->GetValueInt("Flee"), 2);
  ASSERT_EQ(world->GetActionClass()->GetRunningActions().size(), 1u);
  EXPECT_EQ(world->GetActionClass()->GetRunningActions()[0]->m_Observers, brawl->m_Observers);
  world->Exit();
}

TEST_F(Action, AnObserverMeasureGivesWayOnlyToAHigherInterruptValue) {
  cl_Sim* actor = Person({0, 0, 0}, NewDynasty());
  cl_Sim* witness = Person({100, 0, 0});
  ASSERT_NE(Actions().CommitAction(actor, actor, nullptr, nullptr, "watch"), nullptr);
  EXPECT_EQ(Current(witness), "WatchCrime");
  ASSERT_NE(Actions().CommitAction(actor, actor, nullptr, nullptr, "stare5"), nullptr);
  EXPECT_EQ(Current(witness), "WatchCrime");
  ASSERT_NE(Actions().CommitAction(actor, actor, nullptr, nullptr, "stare6"), nullptr);
  EXPECT_EQ(Current(witness), "GapeAt");
  // The observer's measure knows the deed by its aliases and values.
  playcore::cl_AliasDataHolder* data = witness->GetCurrentMeasure()->GetDataHolder();
  EXPECT_EQ(data->GetAlias("Actor"), static_cast<kernel::cl_Serializeable*>(actor));
  EXPECT_EQ(data->GetAlias("Owner"), static_cast<kernel::cl_Serializeable*>(witness));
  EXPECT_STREQ(data->GetDataString("Action_Name"), "stare6");
  EXPECT_EQ(static_cast<int>(data->GetDataFloat("Action_ID")),
            Actions().FindAction(actor, "stare6")->m_ID);
}

// With "observerskill" 0 everything near passes, objects too; only sims react. With a skill, only
// sims that pass their check notice, never the victim or the actor.
TEST_F(Action, WhoNoticesADeed) {
  cl_Sim* actor = Person({0, 0, 0}, NewDynasty());
  cl_Sim* victim = Person({50, 0, 0});
  cl_Sim* bystander = Person({100, 0, 0});
  auto* crate = DynamicCast<cl_MovingSimObject>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_MovingSimObject", nullptr)));
  ASSERT_NE(crate, nullptr);
  crate->SetPosition({120, 0, 0});
  crate->SetTypeFlag(1);  // filed as a moving object, as sims are

  st_Action const* brawl = Actions().FindAction(kernel::cl_String("brawl"));
  ASSERT_NE(brawl, nullptr);
  std::vector<playcore::cl_SimObject*> found;
  Actions().FindObservers(found, *brawl, actor, actor, victim);
  auto has = [&](playcore::cl_SimObject* object) {
    return std::count(found.begin(), found.end(), object) == 1;
  };
  EXPECT_TRUE(has(crate));
  EXPECT_TRUE(has(bystander));
  EXPECT_TRUE(has(victim));
  ASSERT_NE(Actions().CommitAction(actor, actor, victim, nullptr, "brawl"), nullptr);
  // The victim object is not asked; the crate runs no behaviour script.
  EXPECT_EQ(Asked(), std::to_string(bystander->GetID()) + " ");

  // Empathy 40 against 4 always notices, 1 against 4 never does.
  bystander->GetCharacterSystem()->SetSkillValue(kEmpathy, 40);
  victim->GetCharacterSystem()->SetSkillValue(kEmpathy, 40);
  cl_Sim* blind = Person({150, 0, 0});
  st_Action const* spying = Actions().FindAction(kernel::cl_String("spying"));
  ASSERT_NE(spying, nullptr);
  Actions().FindObservers(found, *spying, actor, actor, victim);
  EXPECT_TRUE(has(bystander));
  EXPECT_FALSE(has(victim) || has(actor) || has(crate) || has(blind));
}

// A watchman without a dynasty hands what he sees to the victim and to the holder of the office
// that commands the town's watch.
TEST_F(Action, ADynastylessWatchmanReportsToTheVictimAndTheMonitor) {
  // A town stands on a terrain; everybody here stands on it too.
  kernel::cl_PropertyHolder ground;
  ground.SetValueString("Name", "Terrain");
  auto* terrain = DynamicCast<playcore::cl_SimObject>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Terrain", &ground)));
  ASSERT_NE(terrain, nullptr);
  auto* town = DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", nullptr)));
  ASSERT_NE(town, nullptr);
  kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Settlement", town->GetID());
  town->SetOfficeTree(DynamicCast<cl_OfficeTree>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
  ASSERT_NE(town->GetOfficeTree(), nullptr);
  cl_Office* bailiff = town->GetOfficeTree()->GetOffice(0, 1);
  ASSERT_NE(bailiff, nullptr);
  bailiff->AddPrivilege("CommandMonitor");
  cl_Sim* monitor = Person({9000, 0, 9000});
  bailiff->SetHolder(monitor);
  EXPECT_EQ(town->GetOfficeTree()->GetOfficeByPrivilege("CommandMonitor"), bailiff);
  EXPECT_EQ(town->GetOfficeTree()->GetOfficeByPrivilege("Nothing"), nullptr);

  cl_Sim* thief = Person({0, 0, 0}, NewDynasty());
  cl_Sim* victim = Person({8000, 0, 8000});
  cl_Sim* watchman = Person({100, 0, 0});
  watchman->SetProfession(21);
  watchman->SetSettlement(town);
  cl_Sim* baker = Person({100, 0, 100});
  baker->SetProfession(4);
  baker->SetSettlement(town);
  for (cl_Sim* sim : {thief, victim, watchman, baker}) sim->SetMoveArea(terrain, true);
  cl_ActionData* theft = Actions().CommitAction(thief, thief, victim, nullptr, "watch");
  ASSERT_NE(theft, nullptr);
  EXPECT_TRUE(Knows(watchman, theft->m_MemoryEventID));
  EXPECT_TRUE(Knows(baker, theft->m_MemoryEventID));
  EXPECT_TRUE(Knows(victim, theft->m_MemoryEventID));
  EXPECT_TRUE(Knows(monitor, theft->m_MemoryEventID));
}

TEST_F(Action, ObserverScriptsStayInTheirFolder) {
  cl_Sim* actor = Person({0, 0, 0}, NewDynasty());
  Person({100, 0, 0});
  ASSERT_NE(Actions().CommitAction(actor, actor, nullptr, nullptr, "escape"), nullptr);
  EXPECT_EQ(Asked(), "");
  EXPECT_EQ(Actions().GetValueInt("Flee"), 0);
}

}  // namespace
}  // namespace dynastytest
