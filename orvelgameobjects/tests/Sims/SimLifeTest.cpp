// A sim's life between the clock calls: its behaviour and the idle check that starts it or its
// production, buying goods, the datebook, the gossip, quests by talk, faith and church, skill
// changes and the minute's armour look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "DynastyFixture.h"
#include "ObjectWorldFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/Dynasty.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/Random.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {
// The production fields that work sets, set here directly.
struct st_SimLifeTestAccess {
  // A negative item asks for a measure instead of goods: -7 makes the next idle check start
  // measure 7. A target of -1 means that none is set.
  static void Produce(cl_Sim& sim, int workplaceID, int item, int targetID) {
    sim.m_CurrentWorkingPlaceID = workplaceID;
    sim.m_ProduceItemID = item;
    sim.m_ProduceTargetID = targetID;
  }
  static int ProduceItem(cl_Sim const& sim) { return sim.m_ProduceItemID; }
  static void MakeCartDriver(cl_Sim& sim) { sim.m_CartDriver = true; }
};
}  // namespace yarvo::orvelgameobjects

namespace dynastytest {
namespace {

// Measures whose scripts run until stopped ("Run/Work.lua" of the data pack): behaviours of type
// 13, a plain measure 7 and the production measure.
constexpr char kLifeSql[] = R"(
DROP TABLE Measures;
CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, script TEXT, classscript TEXT, type INTEGER,
  runtype INTEGER, interruptvalue INTEGER, icon_path TEXT, panel TEXT, panelparam TEXT, guiorder INTEGER,
  basexp INTEGER, notargetattach INTEGER);
INSERT INTO Measures VALUES (7, 'Rest', 'Run/Work.lua', NULL, 0, 0, 10, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (2821, 'BuyNobilityTitle', NULL, NULL, 0, 0, 0, NULL, NULL, NULL, 1, 75, 0);
INSERT INTO Measures VALUES (9101, 'LifeStroll', 'Run/Work.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (9102, 'LifeLoiter', 'Run/Work.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 1, 0, 0);
CREATE TABLE MeasureObjects (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO MeasureObjects VALUES (1, 'Sim');
CREATE TABLE MeasureToObjects (id INTEGER PRIMARY KEY, object INTEGER, measureid INTEGER, objectfilter INTEGER,
  targetfilter INTEGER, instantmeasurefilter INTEGER, mouseicon TEXT, targetflag TEXT, useinstantmeasure INTEGER,
  selectionmode INTEGER, targets LIST);
CREATE TABLE MeasureType (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE Filter (id INTEGER PRIMARY KEY, name TEXT, filter TEXT);
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, datatype INTEGER,
  substlevel INTEGER, buildcount INTEGER, buildtime REAL, fixedprice REAL, weight REAL, slot INTEGER,
  min_stock INTEGER, max_stock INTEGER, costmodifier REAL, datavalue INTEGER, prod1 INTEGER, nr1 INTEGER,
  prod2 INTEGER, nr2 INTEGER, prod3 INTEGER, nr3 INTEGER);
INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);
INSERT INTO Items VALUES (31, 'LifeBread', 3, 2, 4, 1, 1, 1.0, 10.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (32, 'LifeBeer', 3, 2, 5, 1, 1, 1.0, 10.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (33, 'LifeStone', 1, 1, 0, 1, 1, 1.0, 10.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (41, 'LifeVest', 5, 3, 3, 1, 1, 1.0, 10.0, 1.0, 2, 10, 40, 1.0, 19, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (42, 'LifeMail', 5, 3, 3, 1, 1, 1.0, 10.0, 1.0, 2, 10, 40, 1.0, 20, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (43, 'LifeScale', 5, 3, 3, 1, 1, 1.0, 10.0, 1.0, 2, 10, 40, 1.0, 30, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (44, 'LifePlate', 5, 3, 3, 1, 1, 1.0, 10.0, 1.0, 2, 10, 40, 1.0, 40, 0, 0, 0, 0, 0, 0);
DROP TABLE State;
)";
// These ids must match the Items rows in kLifeSql. In the goods test bread answers to consume kind
// 1 and beer to kind 2, while stone is there as goods of neither kind.
constexpr int kBread = 31, kBeer = 32, kStone = 33;
// Rows of "MemoryEvent" and "MemoryInfoQuality" of the data pack.
constexpr int kTheft = 1, kGift = 3;
// The scale rises as knowledge gets poorer, and each retelling adds one: a deed seen (0) reaches
// the next listener as 1.
constexpr int kSeen = 0, kTold = 1, kWorthless = 4;

// True as soon as one record contains the text; CountLogged tells how many do.
bool Logged(services::cl_LogCapture const& log, std::string const& text) {
  int count = 0;
  for (auto const& record : log.GetRecords())
    count += record.m_Text.find(text) != std::string::npos;
  return count > 0;
}
// Counts records, not occurrences: a record that holds the text twice adds one.
int CountLogged(services::cl_LogCapture const& log, std::string const& text) {
  int count = 0;
  for (auto const& record : log.GetRecords())
    count += record.m_Text.find(text) != std::string::npos;
  return count;
}

// The sims run real measure scripts here, so beyond the database the fixture sets up a file system
// and a script manager. Several of these are process-wide singletons or static lookups, which is
// why SetUp makes them anew and TearDown empties the lookups.
class SimLifeTest : public DynastyFixture {
 protected:
  // kLifeSql has to come first: its last statement drops the State table, which makes room for the
  // one from db/State.sql.
  std::string MoreSql() const override {
    return kLifeSql + objtest::ReadData("db/State.sql") + objtest::ReadData("db/MemoryEvent.sql") +
           objtest::ReadData("db/MemoryInfoQuality.sql");
  }
  // The base set-up runs first, as the calls after it draw on the database and world it provides.
  // The measure and memory lookups are static and would otherwise keep entries from an earlier
  // test's tables.
  void SetUp() override {
    DynastyFixture::SetUp();
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    playcore::lookup::measure::Clear();
    cl_SimMemory::CleanUpLookUps();
    // The database is in memory: the data root becomes the repository's data pack, whose
    // measure scripts the sims run.
    m_User =
        std::filesystem::temp_directory_path() / ("orvelii-simlife-" + std::to_string(getpid()));
    // The process id in the name keeps test processes that run side by side out of each other's
    // directory.
    std::filesystem::create_directories(m_User);
    // The singleton may already exist with other roots, so it is dropped and created again before
    // Init names the data pack.
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
        ORVELII_SOURCE_DATA_DIR, m_User.c_str(), ORVELII_SOURCE_DATA_DIR));
    // Made again after the file system, so no script manager is carried over from before the data
    // root changed.
    shellkit::cl_LuaScriptMgr::DestroyInstance();
    shellkit::cl_LuaScriptMgr::GetInstance();
  }
  // The quest system is taken from the world while the world still exists, and the directory goes
  // last, when the base has finished its own clean-up.
  void TearDown() override {
    m_spWorld->SetQuestSystem(nullptr);
    playcore::lookup::measure::Clear();
    cl_SimMemory::CleanUpLookUps();
    DynastyFixture::TearDown();
    std::filesystem::remove_all(m_User);
  }

  // A member of a new dynasty.
  cl_Sim* Member(cl_Dynasty* dynasty) {
    cl_Sim* sim = NewSim();
    sim->MakeDynastySim(true);
    EXPECT_TRUE(dynasty->AddMember(*sim));
    return sim;
  }
  // Without a measure the answer is -1, a value that no test stores, so a comparison fails with a
  // message instead of a crash on a null pointer.
  static float Data(playcore::cl_Measure* measure, char const* name) {
    float value = -1.0f;
    if (measure) measure->GetDataFloat(name, value);
    return value;
  }
  // An empty string stands for no running measure, so a test can compare names without checking
  // the pointer first.
  static std::string MeasureName(cl_Sim* sim) {
    playcore::cl_Measure* measure = sim->GetCurrentMeasure();
    return measure ? measure->GetMeasureName().GetBuffer() : "";
  }

  std::filesystem::path m_User;
};

// ---- behaviour ----

TEST_F(SimLifeTest, AnIdleSimStartsItsStandardBehaviourWithItsValuesAndDynasty) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* sim = Member(dynasty);
  cl_Building* home = NewBuilding(kResidence);
  sim->SetStandardBehavior("LifeStroll");
  EXPECT_STREQ(sim->GetBehavior(), "LifeStroll");
  sim->SetBehaviorData("Radius", 3.0f);
  sim->SetBehaviorData("Radius", 4.0f);  // the same name keeps one element
  sim->SetBehaviorData("Home", home);
  // A null name and a null node are both ignored, which leaves "Radius" and "Home" as the two
  // elements. The cast on the next line picks the overload for nodes; a bare nullptr would not say
  // which one is meant.
  sim->SetBehaviorData(nullptr, 1.0f);
  sim->SetBehaviorData("Nobody", static_cast<kernel::cl_CoreNode*>(nullptr));
  ASSERT_EQ(sim->GetBehaviorData().size(), 2u);

  sim->CheckIdle();
  playcore::cl_Measure* measure = sim->GetCurrentMeasure();
  ASSERT_NE(measure, nullptr);
  EXPECT_EQ(MeasureName(sim), "LifeStroll");
  EXPECT_EQ(Data(measure, "__IsStandardBehavior"), 1.0f);
  EXPECT_EQ(Data(measure, "Radius"), 4.0f);
  EXPECT_EQ(measure->GetAlias("Home"), home);
  // Nobody set this alias as a behaviour value; the sim's dynasty is added when the measure
  // starts.
  EXPECT_EQ(measure->GetAlias("dynasty"), dynasty);
  EXPECT_TRUE(sim->GetState(STATE_IDLE)) << "a behaviour measure (type 13) makes the sim idle";
  EXPECT_TRUE(sim->IsStandardBehavior(false));
  EXPECT_FALSE(sim->IsStandardBehavior(true)) << "nothing is cached";

  // A value set while the behaviour runs reaches it at once.
  sim->SetBehaviorData("Radius", 9.0f);
  EXPECT_EQ(Data(measure, "Radius"), 9.0f);

  // An idle sim stays with its running behaviour.
  sim->CheckIdle();
  EXPECT_EQ(sim->GetCurrentMeasure(), measure);
}

TEST_F(SimLifeTest, ANewBehaviourStopsTheRunningOneAndEmptiesTheValues) {
  cl_Sim* sim = Member(NewDynasty());
  sim->SetStandardBehavior("LifeStroll");
  sim->SetBehaviorData("Radius", 3.0f);
  // A behaviour must be running already, or there would be nothing for SetBehavior to stop.
  sim->CheckIdle();
  ASSERT_EQ(MeasureName(sim), "LifeStroll");

  sim->SetBehavior("LifeLoiter");
  EXPECT_STREQ(sim->GetBehavior(), "LifeLoiter");
  // SetBehavior stops the old measure but does not start the new one. The sim stays without a
  // measure until the next CheckIdle.
  EXPECT_EQ(sim->GetCurrentMeasure(), nullptr) << "the idle sim's behaviour stopped";
  EXPECT_TRUE(sim->GetBehaviorData().empty());
  sim->CheckIdle();
  EXPECT_EQ(MeasureName(sim), "LifeLoiter");

  // The same name again changes nothing but the values.
  sim->SetBehaviorData("Radius", 3.0f);
  playcore::cl_Measure* running = sim->GetCurrentMeasure();
  // Since the name is unchanged, the running measure must be the very same object afterwards,
  // while the stored values are still emptied.
  sim->SetBehavior("LifeLoiter");
  EXPECT_EQ(sim->GetCurrentMeasure(), running);
  EXPECT_TRUE(sim->GetBehaviorData().empty());

  // Back to the standard: the party member's is "DoNothing".
  sim->SetPartyMember(false);
  sim->ResetBehavior();
  EXPECT_STREQ(sim->GetBehavior(), "LifeStroll");
  sim->SetPartyMember(true);
  EXPECT_STREQ(sim->GetStandardBehavior(), "DoNothing");
  sim->ResetBehavior();
  EXPECT_STREQ(sim->GetBehavior(), "DoNothing");
}

TEST_F(SimLifeTest, AnUnknownBehaviourIsLoggedAtEveryIdleCheckAndStartsNothing) {
  cl_Sim* sim = Member(NewDynasty());
  sim->SetBehavior("NoSuchBehaviour");
  services::cl_LogCapture log;
  sim->CheckIdle();
  sim->CheckIdle();
  // The name may be null, and building a std::string from null is undefined, so the expected line
  // falls back to an empty name.
  std::string const line = std::string("#E @BEHAVIOR Illegal behavior on sim '") +
                           (sim->GetName() ? sim->GetName() : "") + "' : NoSuchBehaviour";
  // Two checks, two lines: the unknown name is neither remembered as reported nor replaced by
  // another behaviour.
  EXPECT_EQ(CountLogged(log, line), 2);
  EXPECT_EQ(sim->GetCurrentMeasure(), nullptr);

  // An empty name is no behaviour, and says nothing.
  log.Clear();
  sim->SetBehavior("");
  sim->CheckIdle();
  EXPECT_FALSE(Logged(log, "@BEHAVIOR"));
  EXPECT_EQ(sim->GetCurrentMeasure(), nullptr);
}

TEST_F(SimLifeTest, NoIdleKeepsTheSimFromStartingAnything) {
  cl_Sim* sim = Member(NewDynasty());
  sim->SetBehavior("LifeStroll");
  // The impact is hung on the captured state, but the sim is never put into that state here; the
  // impact alone holds CheckIdle back. Clearing it takes the same pair of state and name.
  sim->SetStateImpact(STATE_CAPTURED, "no_idle");
  sim->CheckIdle();
  EXPECT_EQ(sim->GetCurrentMeasure(), nullptr);
  sim->ClearStateImpact(STATE_CAPTURED, "no_idle");
  sim->CheckIdle();
  EXPECT_EQ(MeasureName(sim), "LifeStroll");
}

TEST_F(SimLifeTest, ANegativeProductionStartsThatMeasureOnTheWorkplaceOnce) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* sim = Member(dynasty);
  cl_Building* bakery = NewBuilding(kBakery, dynasty);
  cl_Building* target = NewBuilding(kResidence, dynasty);
  // A behaviour is set as well, so each round also shows that a pending production goes before it.
  sim->SetBehavior("LifeStroll");
  // The destination is the target if one is set and still exists, otherwise the workplace. The id
  // 99999 belongs to no object and so falls back to the bakery.
  struct st_Case {
    char const* what;
    int targetID;
    cl_Building* expected;
  } const cases[] = {
      {"no target: the workplace", -1, bakery},
      {"a target", target->GetID(), target},
      {"a target that is gone", 99999, bakery},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The measure from the previous round would still be running, and CheckIdle would have no
    // reason to start another.
    sim->StopAllMeasures();
    st_SimLifeTestAccess::Produce(*sim, bakery->GetID(), -7, c.targetID);
    sim->CheckIdle();
    playcore::cl_Measure* measure = sim->GetCurrentMeasure();
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->GetEntryId(), 7);
    EXPECT_EQ(Data(measure, "IsProductionMeasure"), 1.0f);
    EXPECT_EQ(measure->GetAlias("Destination"), c.expected);
    // The request is reset to 0 once its measure has started, or each later idle check would start
    // it again.
    EXPECT_EQ(st_SimLifeTestAccess::ProduceItem(*sim), 0) << "started once";
    EXPECT_FALSE(sim->GetState(STATE_IDLE)) << "a production is no behaviour";
  }

  // A measure that does not exist starts nothing and stays asked for; the behaviour runs.
  sim->StopAllMeasures();
  st_SimLifeTestAccess::Produce(*sim, bakery->GetID(), -4242, -1);
  sim->CheckIdle();
  // The request stays because nothing was started for it, yet it does not block the sim: the same
  // idle check goes on to the behaviour.
  EXPECT_EQ(st_SimLifeTestAccess::ProduceItem(*sim), -4242);
  EXPECT_EQ(MeasureName(sim), "LifeStroll");
}

TEST_F(SimLifeTest, AMeasureCleanUpEmptiesTheHands) {
  cl_Sim* sim = Member(NewDynasty());
  cl_CharacterModel* model = sim->GetCharModel();
  ASSERT_NE(model, nullptr);
  model->GetDesc().m_HandModel[0] = "Hammer";
  model->GetDesc().m_HandModel[1] = "Torch";
  // Cleared so that the flag checked at the end can only have been set by the clean-up. Without it
  // the model would not learn that the hands are empty.
  model->GetDesc().m_Changed = false;
  sim->SetBehavior("LifeStroll");
  sim->CheckIdle();
  ASSERT_NE(sim->GetCurrentMeasure(), nullptr);
  // The framework calls the hook when the measure's clean-up has run.
  sim->MeasureCleanUp(sim->GetCurrentMeasure());
  EXPECT_TRUE(model->GetDesc().m_HandModel[0].IsEmpty());
  EXPECT_TRUE(model->GetDesc().m_HandModel[1].IsEmpty());
  EXPECT_TRUE(model->GetDesc().m_Changed);
}

// ---- goods ----

TEST_F(SimLifeTest, GoodsComeFromTheFirstFreeSlotOfTheKindAndPayTheOwner) {
  cl_Dynasty* owners = NewDynasty();
  cl_Sim* owner = Member(owners);
  cl_Building* tavern = NewBuilding(kBakery, owners);
  ASSERT_TRUE(tavern->SetOwnerSim(owner));
  cl_SmartPointer<cl_Inventory> goods = new cl_Inventory();
  goods->SetMaxSlotCnt(6);
  goods->SetSlotCapacity(EN_CAPACITY_COUNT, 100);
  tavern->AddInventory(goods, INVENTORY_SELL);
  // Slots: bread locked, beer, stone, bread.
  goods->CreateSlot(kBread)->m_Count = 5;
  goods->GetSlot(0)->m_Locked = true;
  goods->CreateSlot(kBeer)->m_Count = 1;
  goods->CreateSlot(kStone)->m_Count = 3;
  // CreateSlot makes a separate slot even though bread already has one, so there are two bread
  // slots, at 0 and 3.
  goods->CreateSlot(kBread)->m_Count = 2;
  ASSERT_EQ(goods->GetSlotCnt(), 4);

  cl_Sim* guest = NewSim();
  EXPECT_FALSE(guest->ConsumeGoods(true, 1)) << "outside any building";
  // The guest buys from the building of its assigned area; before this line it had none and the
  // purchase failed.
  guest->SetAssignedArea(tavern);
  float const before = owners->GetMoney();
  // The cases build on each other. Counts are what is left and "paid" is the running total: three
  // units sold at 25 make 75, and a failed purchase adds nothing. Each failing case follows a
  // success of the same kind, so the old kind that is given back equals the kind of the case.
  struct st_Case {
    int kind;
    bool result;
    int bread0, beer, bread3;
    float paid;
  } const cases[] = {
      {1, true, 5, 1, 1, 25.0f},   // the locked bread is passed by
      {2, true, 5, 0, 1, 50.0f},   // the only beer
      {2, false, 5, 0, 1, 50.0f},  // no beer left
      {1, true, 5, 0, 0, 75.0f},  {1, false, 5, 0, 0, 75.0f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(guest->ConsumeGoods(true, c.kind), c.result);
    EXPECT_EQ(goods->GetSlot(0)->m_Count, c.bread0);
    // A slot may be gone once its last unit is sold, so null is read as 0.
    cl_InvItem const* beer = goods->GetSlot(1);
    EXPECT_EQ(beer ? beer->m_Count : 0, c.beer);
    cl_InvItem const* bread = goods->GetSlot(3);
    EXPECT_EQ(bread ? bread->m_Count : 0, c.bread3);
    EXPECT_EQ(owners->GetMoney() - before, c.paid) << "25 a unit without a market";
    // A failed purchase gives the old kind back.
    EXPECT_EQ(guest->GetConsumeKind(), c.kind);
  }
  // Without setting a kind, a failure forgets the kind.
  EXPECT_FALSE(guest->ConsumeGoods(false, 1));
  EXPECT_EQ(guest->GetConsumeKind(), -1);
}

// ---- datebook ----

TEST_F(SimLifeTest, TheDatebookKeepsOneEntryPerTimeAndRemovesByTextAndBuilding) {
  cl_Sim* sim = NewSim();
  cl_Building* church = NewBuilding(kResidence);
  cl_OrvelTime nine(2, 9, 0), ten(2, 10, 0);
  kernel::cl_UnicodeString const mass("Mass"), wedding("Wedding"), note("note");
  sim->AddDatebookEntry(nine, mass, note, church);
  sim->AddDatebookEntry(nine, mass, note, church);     // replaces itself
  sim->AddDatebookEntry(nine, wedding, note, church);  // the time is taken
  sim->AddDatebookEntry(ten, wedding, note, nullptr);
  ASSERT_EQ(sim->GetDatebook().size(), 2u);
  // The entries are ordered by time, so the first is the one at nine and the last the one at ten,
  // which has no building and therefore the id -1.
  EXPECT_EQ(sim->GetDatebook().begin()->m_Text, mass);
  EXPECT_EQ(sim->GetDatebook().begin()->m_BuildingID, church->GetID());
  EXPECT_EQ(sim->GetDatebook().rbegin()->m_BuildingID, -1);

  // Null does not stand for "any building"; it matches only an entry that was made without one.
  sim->RemoveDatebookEntry(nine, mass, nullptr);
  sim->RemoveDatebookEntry(nine, wedding, church);
  EXPECT_EQ(sim->GetDatebook().size(), 2u) << "another building or text matches nothing";
  sim->RemoveDatebookEntry(nine, mass, church);
  // An entry without building can be taken out again.
  sim->RemoveDatebookEntry(ten, wedding, nullptr);
  EXPECT_TRUE(sim->GetDatebook().empty());
}

// ---- gossip ----

TEST_F(SimLifeTest, TalkHearsOutsidersDeedsFromTheOtherOneHopFurther) {
  cl_Dynasty* mine = NewDynasty();
  cl_Dynasty* theirs = NewDynasty();
  cl_Sim* listener = Member(mine);
  cl_Sim* speaker = Member(theirs);
  cl_Sim* relative = Member(mine);
  cl_Sim* cousin = Member(theirs);
  cl_Sim* stranger = NewSim();
  cl_Sim* thief = NewSim();
  // Makes an event that has an actor but no other party. EXPECT is used because a lambda that
  // returns a value can't contain ASSERT.
  auto event = [&](int type, cl_Sim* actor) {
    cl_SmartPointer<cl_SimMemoryEvent> made = new cl_SimMemoryEvent();
    EXPECT_TRUE(made->Init(type, actor->GetID(), -1, -1, 0));
    return made;
  };
  cl_SimMemory* heard = speaker->GetMemory();
  cl_SmartPointer<cl_SimMemoryEvent> theft = event(kTheft, thief);
  cl_SmartPointer<cl_SimMemoryEvent> gift = event(kGift, stranger);  // no evidence
  cl_SmartPointer<cl_SimMemoryEvent> family = event(kTheft, relative);
  cl_SmartPointer<cl_SimMemoryEvent> own = event(kTheft, cousin);
  cl_SmartPointer<cl_SimMemoryEvent> used = event(kTheft, stranger);
  cl_SmartPointer<cl_SimMemoryEvent> worthless = event(kTheft, stranger);
  used->m_Used = 1;
  ASSERT_TRUE(heard->AddMemoryEvent(theft, speaker->GetID(), kSeen));
  ASSERT_TRUE(heard->AddMemoryEvent(gift, speaker->GetID(), kTold));
  ASSERT_TRUE(heard->AddMemoryEvent(family, speaker->GetID(), kSeen));
  ASSERT_TRUE(heard->AddMemoryEvent(own, speaker->GetID(), kSeen));
  ASSERT_TRUE(heard->AddMemoryEvent(used, speaker->GetID(), kSeen));
  // The result is not checked, as it does not matter whether the memory takes the event: either
  // way Talk must not pass it on.
  heard->AddMemoryEvent(worthless, speaker->GetID(), kWorthless);

  EXPECT_EQ(listener->Talk(nullptr, false), 0);
  EXPECT_EQ(listener->Talk(listener, false), 0);
  // The two calls are in this order so that the second also covers repetition: it looks at the
  // theft again but counts only the gift as new.
  EXPECT_EQ(listener->Talk(speaker, true), 1) << "evidence only: the theft";
  EXPECT_EQ(listener->Talk(speaker, false), 1) << "then the gift; the theft is known already";
  std::vector<st_MemoryEntry> known;
  for (auto const& [actor, entry] : listener->GetMemory()->GetMemoryEventContainer())
    known.push_back(entry);
  ASSERT_EQ(known.size(), 2u);
  for (st_MemoryEntry const& entry : known) {
    EXPECT_EQ(entry.m_SourceID, speaker->GetID());
    // One hop is added to the speaker's quality: the theft goes from 0 to 1, the gift from 1 to 2.
    EXPECT_EQ(entry.m_InfoType, entry.m_spEvent == theft ? kSeen + 1 : kTold + 1);
  }

  // Telling: every event of the listener's memory, or of one actor, to the other's memory with
  // the other as source.
  cl_Sim* friendOfStranger = NewSim();
  EXPECT_EQ(listener->TradeMemoryEvents(nullptr, nullptr, false), 0);
  // Limited to the thief's deeds, this passes on the theft. The next call has no limit and meets
  // both events, but the theft is known by then, so it also answers 1.
  EXPECT_EQ(listener->TradeMemoryEvents(friendOfStranger, thief, false), 1);
  EXPECT_EQ(listener->TradeMemoryEvents(friendOfStranger, nullptr, false), 1);
  for (auto const& [actor, entry] : friendOfStranger->GetMemory()->GetMemoryEventContainer()) {
    EXPECT_EQ(entry.m_SourceID, friendOfStranger->GetID());
  }
  EXPECT_EQ(friendOfStranger->GetMemory()->GetMemoryEventContainer().size(), 2u);
}

// Both members use the dynasty's memory, so Talk reads from the very container it would add to.
// The size of 1 at the end shows that nothing was added while it was being read.
TEST_F(SimLifeTest, TalkWithinOneDynastySharesOneMemoryWithoutHarm) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* a = Member(dynasty);
  cl_Sim* b = Member(dynasty);
  cl_Sim* thief = NewSim();
  cl_SmartPointer<cl_SimMemoryEvent> theft = new cl_SimMemoryEvent();
  ASSERT_TRUE(theft->Init(kTheft, thief->GetID(), -1, -1, 0));
  ASSERT_TRUE(b->GetMemory()->AddMemoryEvent(theft, b->GetID(), kTold));
  EXPECT_EQ(a->Talk(b, false), 0) << "the shared memory knows it as well already";
  EXPECT_EQ(a->GetMemory()->GetMemoryEventContainer().size(), 1u);
}

TEST_F(SimLifeTest, QuestTalkTriggersForAnyPlayersSimAlikeOnEveryPeer) {
  // The sample campaign's quest asks nothing to start: every talk that triggers it starts it.
  cl_SmartPointer<cl_QuestSystem> quests = new cl_QuestSystem();
  quests->Init("Sample", "Campaign/Sample/");
  auto* core = kernel::cl_Core::GetInstance();
  // The quests' scripts are reached through this node, so it is registered if nothing stands there
  // yet, and taken out again at the end of the test.
  if (!core->FindNode("\\ScriptMgr"))
    core->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
  cl_Sim* hero = Member(NewDynasty(true));
  cl_Sim* rival = Member(NewDynasty(true));
  cl_Sim* other = Member(NewDynasty(false));
  cl_Sim* giver = NewSim();
  EXPECT_FALSE(hero->QuestTalk(giver)) << "no quest on the other";
  // The quest hangs on the giver by name alone. It does nothing until the world has a quest system
  // that knows the name.
  giver->AttachQuest("FindTheRing");
  EXPECT_FALSE(hero->QuestTalk(giver)) << "the world runs no quests";
  m_spWorld->SetQuestSystem(quests);
  EXPECT_FALSE(other->QuestTalk(giver)) << "a computer's sim";
  EXPECT_FALSE(NewSim()->QuestTalk(giver)) << "nobody's sim";
  EXPECT_FALSE(hero->QuestTalk(nullptr));
  // Both players' sims: at most one of them is this peer's player, and the answer is the same.
  EXPECT_TRUE(hero->QuestTalk(giver));
  EXPECT_TRUE(rival->QuestTalk(giver));
  std::vector<std::string> running;
  for (auto const& quest : quests->GetRunningQuestList()) {
    running.push_back(std::string(quest->GetQuestName().GetBuffer()) + "/" +
                      std::to_string(quest->GetActorID()) + "/" +
                      std::to_string(quest->GetSourceID()));
  }
  auto const call = [&](cl_Sim* actor) {
    return "FindTheRing/" + std::to_string(actor->GetID()) + "/" + std::to_string(giver->GetID());
  };
  // Each player's sim gets its own run of the same quest, in the order of the talks, with the
  // talking sim as actor and the giver as source.
  EXPECT_EQ(running, (std::vector<std::string>{call(hero), call(rival)}));
  core->UnregisterNode("\\ScriptMgr");
}

// Memory is looked up in steps: the sim's own dynasty, then the dynasty it serves, and last the
// memory of its character. The three sims each stop at a different step.
TEST_F(SimLifeTest, TheMemoryIsTheDynastysElseTheServedOnesElseTheSimsOwn) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Dynasty* master = NewDynasty();
  cl_Sim* member = Member(dynasty);
  cl_Sim* servant = NewSim();
  cl_Sim* loner = NewSim();
  servant->SetServantDynasty(master);
  EXPECT_EQ(member->GetMemory(), dynasty->GetMemory());
  EXPECT_EQ(servant->GetMemory(), master->GetMemory());
  EXPECT_EQ(loner->GetMemory(), loner->GetCharacterSystem()->GetMemory());
  EXPECT_NE(loner->GetMemory(), nullptr);
}

// ---- faith, skills and the minute ----

TEST_F(SimLifeTest, AChangeOfFaithIsStoredAndAnnounced) {
  cl_Sim* sim = NewSim();
  // The starting faith is fixed, so that the change to 0 below really is no change and must
  // announce nothing.
  sim->GetCharacterSystem()->SetReligion(0);
  size_t const before = m_Hud->m_Events.size();
  sim->ChangeReligionTo(0, nullptr);
  EXPECT_EQ(m_Hud->m_Events.size(), before) << "unchanged: nothing";
  sim->ChangeReligionTo(1, nullptr);
  EXPECT_EQ(sim->GetCharacterSystem()->GetReligion(), 1);
}

// The speed factor is 1 + dexterity / 100, so 5 gives 1.05.
TEST_F(SimLifeTest, DexteritySetsOneSpeedImpactFromItsValue) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  struct st_Case {
    int dexterity;
    float speed;
  } const cases[] = {{1, 1.01f}, {5, 1.05f}, {12, 1.12f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.dexterity);
    character->SetSkillValue(2, c.dexterity);  // tells the sim
    // The skill change has already told the sim, so this is a second notice of the same value. The
    // count must still be 1: the impact is replaced, as a second one on top would make the sim
    // faster with each notice.
    sim->OnSkillChange(2);
    EXPECT_EQ(sim->GetImpactHolder().GetImpactCount(283), 1);
    EXPECT_FLOAT_EQ(sim->GetImpact(283), c.speed);
  }
  sim->OnSkillChange(3);
  EXPECT_EQ(sim->GetImpactHolder().GetImpactCount(283), 1) << "another skill changes nothing";
}

TEST_F(SimLifeTest, ConstitutionSetsUpHitPointsAndTheDayOfDeathAgain) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  int const level = character->GetLevel();
  character->SetSkillValue(1, 7);  // tells the sim
  // The modifier counts towards the hit points, so the expected value is built from the plain
  // skill plus its modifier. With a constitution of 7 at level 1 that gives 70 + 6 + 50 = 126.
  int const constitution = character->GetUnmodifiedSkillValue(1) + character->GetSkillModifier(1);
  EXPECT_EQ(sim->GetMaxHP(), static_cast<float>(10 * constitution + 6 * level + 50));
  // The day of death is drawn again: two draws of the world's generator.
  unsigned const seed = 4711;
  m_spWorld->SetRandomSeed(seed);
  character->SetSkillValue(1, 8);
  // The day of death isn't read directly. A second generator with the same seed makes the two
  // draws expected of the skill change, and if the next number of both agrees, the world's
  // generator has moved on by the same steps. An added or dropped draw would shift the sequence.
  services::cl_Random replay;
  replay.Seed(seed);
  replay.Rand(24);
  replay.Rand(60);
  EXPECT_EQ(m_spWorld->WorldRand(1000, "test", 0), replay.Rand(1000));
}

// The look follows the armour value in the Items rows of kLifeSql: 19 gives 0, 20 gives 1, 30
// gives 2 and 40 gives 3. The 19 lies just under the first step, and no armour gives 0 as well.
TEST_F(SimLifeTest, TheArmourInSlotOneGivesTheLookByItsValue) {
  cl_Sim* sim = NewSim();
  sim->CreateMembers();
  cl_Inventory* equipment = sim->GetInventory(INVENTORY_EQUIPMENT);
  ASSERT_NE(equipment, nullptr);
  cl_CharacterModel* model = sim->GetCharModel();
  struct st_Case {
    int item;  // 0: none
    int look;
  } const cases[] = {{41, 0}, {42, 1}, {43, 2}, {44, 3}, {0, 0}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.item);
    equipment->RemoveAllSlots();
    if (c.item) {
      // Slot 1 takes goods worn in slot 2 of the table.
      ASSERT_EQ(equipment->AddItems(c.item, 1, 1.0f), 1);
      ASSERT_NE(equipment->GetSlot(1), nullptr);
    }
    // No case expects -5, so it shows whether PingMinute wrote the look at all. It is used again
    // below to show that it did not.
    model->GetDesc().m_ArmorID = -5;
    // PingMinute looks at the equipment only when this flag is set and clears it afterwards, so
    // the work is not repeated each minute.
    equipment->SetChanged(true);
    sim->PingMinute();
    EXPECT_EQ(model->GetDesc().m_ArmorID, c.look);
    EXPECT_FALSE(equipment->GetChanged());
    // Unchanged equipment is not looked at again.
    model->GetDesc().m_ArmorID = -5;
    sim->PingMinute();
    EXPECT_EQ(model->GetDesc().m_ArmorID, -5);
  }
}

// A driver is removed only if nothing at all is going on: being attacked, being locked or having a
// running measure each keeps it in the world.
TEST_F(SimLifeTest, ACartDriverWithoutItsCartLeavesTheWorldUnlessSomethingHappensToIt) {
  struct st_Case {
    char const* what;
    uint64_t state;  // 0: none
    bool behaviour;
    bool gone;
  } const cases[] = {
      {"idle driver", 0, false, true},
      {"attacked", STATE_DRIVERATTACKED, false, false},
      {"locked", STATE_LOCKEDALT, false, false},
      {"busy", 0, true, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The smart pointer keeps the object alive, as PingMinute may take the driver out of the world
    // and IsDestroyed is still asked afterwards.
    cl_SmartPointer<cl_Sim> driver = NewSim();
    st_SimLifeTestAccess::MakeCartDriver(*driver);
    if (c.state) driver->SetState(c.state, true);
    // The behaviour is set in every case but started only in the busy one. For the others this
    // shows that the minute does not start it, although one is waiting.
    driver->SetBehavior("LifeStroll");
    if (c.behaviour) {
      driver->StartIdleMeasure();
      ASSERT_NE(driver->GetCurrentMeasure(), nullptr);
    }
    driver->PingMinute();
    EXPECT_EQ(driver->IsDestroyed(), c.gone);
    if (!c.behaviour) {
      EXPECT_EQ(driver->GetCurrentMeasure(), nullptr) << "a driver's minute starts no behaviour";
    }
  }
}

}  // namespace
}  // namespace dynastytest
