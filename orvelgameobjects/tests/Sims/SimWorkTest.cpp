// A sim at work: the refusals of hiring, wage and handsel, the appointments and the working day
// as the world's schedule delivers them, the worker who wants to quit, firing, production
// fields, who pays and owns, offices and their scripts, and the ways into and out of buildings.
// The building's own side of hiring belongs to the workshop: a recording workplace stands in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "orvelgameobjects/SimSchedule.h"

namespace buildingtest {

// A workplace whose hiring is the test's: it notes each call, employs the sim for its dynasty as
// the workshop does, and refuses with the text it is given.
class cl_SimWorkplace : public cl_Building {
  // Declares the class to the object system, which the tests need because Workplace has the world
  // create it by name.
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimWorkplace"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  // AddEmployee is what gives the sim its dynasty. A workplace without an owner only notes the
  // call, so the sim stays without one.
  void HireWorker(cl_Sim* sim) override {
    m_Calls.push_back("hire " + std::to_string(sim->GetID()));
    if (cl_Dynasty* dynasty = GetDynasty()) dynasty->AddEmployee(*sim);
  }
  // The dynasty is left alone on purpose of the tests: when a fired sim has none afterwards, the
  // sim's own Fire has seen to it.
  void FireWorker(cl_Sim* sim) override {
    m_Calls.push_back("fire " + std::to_string(sim->GetID()));
  }
  // Null means no objection; any other text is what Hire is expected to return unchanged.
  char const* CanHire(cl_Sim* /*sim*/) override { return m_Refusal; }

  // Points at text the workplace does not own; the tests give it string literals, which outlive
  // it.
  char const* m_Refusal = nullptr;
  // Entries read "hire" or "fire" and the sim's ID, in the order of the calls.
  std::vector<std::string> m_Calls;
};
// The name given here must be the one that Workplace passes to CreateNewObject.
YARVO_IMPLEMENT_CLASS(cl_SimWorkplace, cl_Building, 0)

namespace {

// These three are IDs of the Buildings rows in MoreSql; a building reaches its profession through
// its type, as 30 does through type 50 to profession 10.
constexpr int kWorkshop = 30;  // profession 10: 8 to 18, either gender, states 22 and 23
constexpr int kBarracks = 31;  // profession 11: fighters, 8 to 18
constexpr int kAlehouse = 32;  // profession 12: 24 hours
// IDs of the Professions rows. Three of them take either gender; the midwife's row has gender 0,
// which refuses the male sim Candidate makes by default.
constexpr int kSmith = 10, kGuard = 11, kInnkeeper = 12, kMidwife = 13;
constexpr int kStart = 8, kEnd = 18;

// Both handlers append to one global, and Get hands it over and clears it, so each reading shows
// only the calls since the last one. The "or" covers the first call, when trail is still nil.
constexpr char kOfficeScript[] = R"(
function TakeOffice(flag) trail = (trail or "") .. "take " .. (flag and "true" or "false") .. ";" end
function LooseOffice(flag) trail = (trail or "") .. "loose " .. (flag and "true" or "false") .. ";" end
function Get() local t = trail or "" trail = "" return t end
)";

class SimWork : public BuildingFixture {
 protected:
  std::string MoreSql() const override {
    // The number comes from the enum, so the office rows keep matching the settlement level if its
    // value changes.
    std::string const level = std::to_string(static_cast<int>(EN_CITYLEVEL_KONTOR));
    // A profession's day ends at working_start plus working_time: 8 + 10 = 18 for the smith, while
    // the innkeeper's 24 hours from 0 never close. The last column lists the states a profession
    // gives. The sword's slot column is added here because the weapon of a fighter is looked for
    // in the item table.
    return R"(
INSERT INTO State VALUES (20, 'working', NULL);
INSERT INTO State VALUES (21, 'hidden', NULL);
INSERT INTO State VALUES (22, 'apprentice', NULL);
INSERT INTO State VALUES (23, 'guild', NULL);
INSERT INTO Impacts VALUES (4, 'WorkSpeed', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (500, 'CanApplyForEpicOffice', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (501, 'CanApplyForEpicOfficeTimed', 1, 1, 0.0, 0);
INSERT INTO BuildingTypes VALUES (50, 'workshop', 10, 2, 0);
INSERT INTO BuildingTypes VALUES (51, 'barracks', 11, 0, 0);
INSERT INTO BuildingTypes VALUES (52, 'alehouse', 12, 0, 0);
INSERT INTO Buildings VALUES (30, 'Workshop', 2, 50, 1, 0, 0, 0, 0, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (31, 'Barracks', 2, 51, 1, 0, 0, 0, 0, 1000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (32, 'Alehouse', 2, 52, 1, 0, 0, 0, 0, 1000, 400, 1, 10, 1, NULL);
ALTER TABLE Items ADD COLUMN slot INTEGER DEFAULT 0;
INSERT INTO Items VALUES (61, 'Sword', 1, 1.0, 1);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, name TEXT, classid INTEGER, working_time INTEGER,
  working_start INTEGER, gender INTEGER, years4master INTEGER, list LIST);
INSERT INTO Professions VALUES (10, 'smith', 2, 10, 8, 2, 4, '[22, 23]');
INSERT INTO Professions VALUES (11, 'guard', 4, 10, 8, 2, 4, '[]');
INSERT INTO Professions VALUES (12, 'innkeeper', 1, 24, 0, 2, 4, '[]');
INSERT INTO Professions VALUES (13, 'midwife', 1, 10, 8, 0, 4, '[]');
CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script TEXT, level INTEGER,
  income INTEGER, voters TEXT, settlementlevel INTEGER);
INSERT INTO Offices VALUES (1, 3, 'Mayor', 'Offices/Office.lua', 1, 90, '', )" +
           level + R"();
INSERT INTO Offices VALUES (2, 6, 'Judge', 'Offices/Office.lua', 1, 40, '', )" +
           level + R"();
)";
  }
  void SetUp() override {
    // The base comes first, because it makes the world that everything below uses.
    BuildingFixture::SetUp();
    // Rows looked up under another test's tables must not answer for this one, so the lookups are
    // cleared before a dynasty or building is made, and again in TearDown.
    playcore::lookup::ClearGameLookups();
    m_spWorld->GetSchedule()->Init(m_spWorld);
    m_pDynasty = NewDynasty();
    // Enough money for the handsels of 240 in the tests; the hiring test sets the balance itself
    // where the limit matters.
    m_pDynasty->ChangeMoney(5000.0f, "IncomeOther", false);
  }
  void TearDown() override {
    playcore::lookup::ClearGameLookups();
    BuildingFixture::TearDown();
  }

  // The clock at round 0 and the hour; the schedule takes it as its current time.
  void ClockAt(int hour, int minute = 0, int round = 0) {
    // This is a jump: PingMinute is not called for the minutes in between, so a test that wants
    // entries to fall due uses RunMinutes or hands them over with Deliver.
    m_spWorld->SetClock(cl_OrvelTime(round, hour, minute));
    m_spWorld->GetSchedule()->UpdateTime();
  }
  // The clock runs on minute by minute, and the schedule with it.
  void RunMinutes(int minutes) {
    // The clock moves before the ping, so the schedule works with the new minute. Going one at a
    // time means no minute is passed over.
    for (int i = 0; i < minutes; ++i) {
      cl_OrvelTime next = m_spWorld->GetTime();
      next.AddMinutes(1);
      m_spWorld->SetClock(next);
      m_spWorld->GetSchedule()->PingMinute();
    }
  }
  // A workplace of the dynasty, its working hours taken from its type's profession.
  cl_SimWorkplace* Workplace(int proto, cl_Dynasty* owner) {
    // The property names the Buildings row and has to be handed over with the creation.
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = yarvo::DynamicCast<cl_SimWorkplace>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_SimWorkplace", &properties)));
    // A function that returns a value cannot use ASSERT, so the failure is noted here and null
    // returned; callers assert on the result.
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    building->SetReady();
    // The owner is optional; the working hours are set up after it.
    if (owner) owner->AddBuilding(*building);
    building->CreateWorkingtimeEvents();
    return building;
  }
  // A sim of 30 years (male unless said), standing outdoors where the building stands: its way
  // to work takes no time beyond the estimate's margin.
  cl_Sim* Candidate(cl_Building* near = nullptr, int gender = 1) {
    cl_Sim* sim = NewSim();
    // Thirty years is well clear of the 16 at which hiring is refused, so a test that wants an age
    // refusal sets its own year of birth.
    sim->MakeCharacterSystem()->SetYearOfBirth(m_spWorld->Year() - 30);
    sim->MakeCharacterSystem()->SetGender(gender);
    EXPECT_TRUE(sim->SetMoveArea(m_pTerrain, true));
    // Without a building to stand at, the sim stays where it was created.
    if (near) sim->SetPosition(near->GetPosition());
    return sim;
  }
  // The schedule's entries for the object, as "name@round:hour:minute/type/param".
  std::vector<std::string> Entries(cl_OrvelObject* object) {
    std::vector<t_ScheduleEvent const*> events;
    // The order is the one the schedule returns, and the tests compare whole lists, so a change of
    // order fails them as well.
    m_spWorld->GetSchedule()->GetAllEventsById(object->GetID(), events);
    std::vector<std::string> out;
    for (t_ScheduleEvent const* e : events)
      out.push_back(Entry(e->m_Name.GetBuffer(), e->m_Time, e->m_Type, e->m_Param));
    return out;
  }
  // "name@round:hour:minute/type/param", as Entries lists them.
  static std::string Entry(char const* name, cl_OrvelTime const& time, int type, int param) {
    // "GOTO_WORK@0:2:0/2/1" is round 0 at 02:00, type 2, param 1; the numbers are not padded. In
    // the expected lists type 2 stands for daily entries and 0 for a single one.
    return std::string(name) + "@" + std::to_string(time.Round()) + ":" +
           std::to_string(time.Hour()) + ":" + std::to_string(time.Minute()) + "/" +
           std::to_string(type) + "/" + std::to_string(param);
  }
  static cl_OrvelTime Total(int minutes) {
    cl_OrvelTime time;
    // Assigning an int sets the time by its total of minutes, the reverse of GetTotal: 150 is
    // round 0, 02:30.
    time = minutes;
    return time;
  }
  // The minutes the sim reckons for its way to the building, the margin included.
  float WalkMinutes(cl_Sim& sim, cl_Building& building) {
    // The estimate is in hours. With no distance to walk only the margin is left: 60 x 0.4 = 24
    // minutes.
    return 60.0f *
           (m_spWorld->GetPathtimeCalculator()->EstimateTravelTime(&sim, &building, 1) + 0.4f);
  }
  // Hands the sim a schedule entry as the schedule does.
  bool Deliver(cl_Sim& sim, char const* name, int param) {
    // The event and the command made from it both end with this call. The sim's own answer is
    // passed back: false means it did not accept the entry.
    t_ScheduleEvent event;
    event.m_Name = name;
    event.m_Param = param;
    event.m_TargetID = sim.GetID();
    cl_SmartPointer<cl_ScheduleCommand> command = new cl_ScheduleCommand(&event);
    return sim.ProcessDirectCommand(*command);
  }

  // The employer in most tests, made anew by SetUp; a plain pointer, so it is of use only while
  // the world lives.
  cl_Dynasty* m_pDynasty = nullptr;
};

// ---- hiring

TEST_F(SimWork, HiringRefusesInTheOrderOfItsChecksAndChangesNothing) {
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  ASSERT_NE(shop, nullptr);
  // Each case spoils one thing on an otherwise fit sim, so the refusal can be traced to that
  // check. Favour is tested on both sides of its limit, 34 and 35, and the money at 239 and 240.
  struct st_Case {
    char const* what;
    std::function<void(cl_Sim&)> prepare;
    int profession;
    bool pay;
    char const* refusal;  // null: hired
  } const cases[] = {
      {"a dynasty's member", [&](cl_Sim& s) { NewDynasty()->AddMember(s); }, kSmith, false,
       "NoHire"},
      {"16 years old",
       [&](cl_Sim& s) { s.GetCharacterSystem()->SetYearOfBirth(m_spWorld->Year() - 16); }, kSmith,
       false, "NoHire"},
      {"favour 34 towards the employer",
       [&](cl_Sim& s) { s.GetCharacterSystem()->SetFavor(*m_pDynasty, 34); }, kSmith, false,
       "NoHire"},
      {"favour 35 towards the employer",
       [&](cl_Sim& s) { s.GetCharacterSystem()->SetFavor(*m_pDynasty, 35); }, kSmith, false,
       nullptr},
      {"married", [&](cl_Sim& s) { s.SetSpouse(Candidate()); }, kSmith, false, "NoHire"},
      {"unwilling", [](cl_Sim& s) { s.SetCanBeHired(false); }, kSmith, false, "NoHire"},
      {"a state forbids it", [](cl_Sim& s) { s.SetStateImpact(STATE_HIDDEN, "no_hire"); }, kSmith,
       false, "NoHire"},
      {"dying", [](cl_Sim& s) { s.SetState(STATE_DYING, true); }, kSmith, false, "NoHire"},
      {"the employer refuses", [&](cl_Sim&) { shop->m_Refusal = "NoSpace"; }, kSmith, false,
       "NoSpace"},
      {"a woman's profession", [](cl_Sim&) {}, kMidwife, false, "WrongGender"},
      {"the handsel cannot be paid",
       [&](cl_Sim&) {
         // Taking away the whole balance and adding 239 leaves exactly 239, one short of the
         // handsel, whatever earlier cases have spent.
         m_pDynasty->ChangeMoney(-m_pDynasty->GetMoney() + 239.0f, "IncomeOther", true);
       },
       kSmith, true, "NoMoney"},
      {"the handsel can be paid",
       [&](cl_Sim&) {
         m_pDynasty->ChangeMoney(-m_pDynasty->GetMoney() + 240.0f, "IncomeOther", true);
       },
       kSmith, true, nullptr},
  };
  ClockAt(3);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // One case sets a refusal on the shared workplace, which would otherwise carry over to the
    // cases after it.
    shop->m_Refusal = nullptr;
    cl_Sim* sim = Candidate(shop);
    c.prepare(*sim);
    // Read after the preparation, since two cases change the balance there.
    float const money = m_pDynasty->GetMoney();
    char const* answer = sim->Hire(shop, c.profession, c.pay, nullptr);
    // STREQ treats null as equal to null only, so one check covers both a hiring and the exact
    // text of a refusal.
    EXPECT_STREQ(answer, c.refusal);
    if (c.refusal) {
      // A refused sim must be as it was: no workplace, no handsel paid and nothing filed in the
      // schedule.
      EXPECT_EQ(sim->GetWorkingPlaceId(), -1);
      EXPECT_EQ(m_pDynasty->GetMoney(), money);
      EXPECT_TRUE(Entries(sim).empty());
    } else {
      EXPECT_EQ(sim->GetWorkingPlaceId(), shop->GetID());
      EXPECT_EQ(sim->GetDynasty(), m_pDynasty);
      EXPECT_EQ(m_pDynasty->GetMoney(), money - (c.pay ? 240.0f : 0.0f));
    }
  }
}

TEST_F(SimWork, AHiredSimTakesItsProfessionAndItsStatesAndAFighterItsWeapon) {
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  ASSERT_NE(shop, nullptr);
  cl_Sim* sim = Candidate(shop);
  ASSERT_EQ(sim->Hire(shop, kSmith, false, nullptr), nullptr);
  // The whole list is compared, so a second call to the workplace would fail too.
  EXPECT_EQ(shop->m_Calls, std::vector<std::string>{"hire " + std::to_string(sim->GetID())});
  EXPECT_EQ(sim->GetProfession(), kSmith);
  EXPECT_EQ(sim->GetClass(), 2);
  // A state's row number is its bit: rows 22 and 23 are the two in the smith's list. The mask is
  // built in 64 bits to leave room for states beyond bit 31.
  EXPECT_TRUE(sim->GetState(uint64_t{1} << 22));
  EXPECT_TRUE(sim->GetState(uint64_t{1} << 23));
  // With false the call takes the profession's states away again, though the sim keeps its
  // workplace.
  sim->UpdateProfessionStates(false);
  EXPECT_FALSE(sim->GetState(uint64_t{1} << 22));

  cl_SimWorkplace* barracks = Workplace(kBarracks, m_pDynasty);
  cl_Sim* guard = Candidate(barracks);
  ASSERT_EQ(guard->Hire(barracks, kGuard, false, nullptr), nullptr);
  // Item 61 is the sword from MoreSql; hiring itself puts it into the equipment.
  EXPECT_EQ(guard->GetInventory(INVENTORY_EQUIPMENT)->GetItemCnt(61), 1);

  // A dynasty's member has no profession of its own.
  cl_Sim* member = Candidate();
  // The profession is given first, so that the 0 at the end shows it was taken away and not merely
  // never set.
  member->SetProfession(kSmith);
  m_pDynasty->AddMember(*member);
  member->MakeDynastySim(true);
  EXPECT_EQ(member->GetProfession(), 0);
}

TEST_F(SimWork, WagesGrowWithLevelAndRoundAndAFightersHandselIsTheWeaponsPrice) {
  // The figures fit (70 + 30 x level) x (1 + 0.08 x round), with the round counted up to 15. Level
  // 2 in round 1 is 130 x 1.08 = 140.4, and level 3 is 160 x 2.2 = 352 in round 15 and still in
  // round 20.
  struct {
    int level, round;
    float wage;
  } const wages[] = {
      {3, 20, 352.0f}, {3, 15, 352.0f}, {1, 0, 100.0f}, {1, 5, 140.0f}, {2, 1, 140.4f}};
  for (auto const& w : wages)
    EXPECT_FLOAT_EQ(cl_Sim::GetWage(w.level, w.round), w.wage) << w.level << " " << w.round;

  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  EXPECT_EQ(cl_Sim::GetHandsel(shop, 1), 240.0f);
  // Without a building the plain handsel of the level is returned, so null is a valid argument
  // here.
  EXPECT_EQ(cl_Sim::GetHandsel(nullptr, 3), 320.0f);
  // A fighter's building in a town without a market: the plain handsel.
  cl_SimWorkplace* barracks = Workplace(kBarracks, m_pDynasty);
  EXPECT_EQ(cl_Sim::GetHandsel(barracks, 1), 240.0f);
  // With the town's market: the weapon's price and half the plain handsel.
  cl_Settlement* town = NewSettlement({0, 0, 0});
  kernel::cl_PropertyHolder properties;
  properties.SetValueString("Name", "Market");
  auto* market = yarvo::DynamicCast<cl_Market>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Market", &properties)));
  ASSERT_NE(market, nullptr);
  // The market is reached from the building through its settlement. It is hung into the town and
  // started before the barracks join, so that it has a price when the handsel is asked for.
  town->AddChild(*market);
  market->SetSettlement(town);
  market->GameStart();
  barracks->SetSettlement(town);
  // Half of the plain 240 is the 120 added to the price of one sword.
  EXPECT_EQ(cl_Sim::GetHandsel(barracks, 1),
            static_cast<float>(market->GetPriceBuy(61, 1)) + 120.0f);
  shop->SetSettlement(town);
  EXPECT_EQ(cl_Sim::GetHandsel(shop, 1), 240.0f) << "no fighter's building";
}

// ---- appointments and the working day

TEST_F(SimWork, HiringFilesTheDailyAppointmentAndClosingTime) {
  // The sim's appointment is filed six hours ahead of the start, 8 - 6 = 2, hence the 02:00 in the
  // entries. The last number is the appointment's ID for GOTO_WORK and -1 for closing time.
  struct st_Case {
    char const* what;
    int proto, profession, hour;
    std::vector<std::string> entries;  // "" param -> the sim's appointment IDs 1, 2
    bool working;
  } const cases[] = {
      // Before the six hours of lead time: today's appointment, filed at 02:00, daily.
      {"hired at 01:00",
       kWorkshop,
       kSmith,
       1,
       {"GOTO_WORK@0:2:0/2/1", "CLOSING_TIME@0:18:0/2/-1"},
       false},
      // Within them: today's appointment once, at once; the daily one from tomorrow (filed first).
      {"hired at 05:00",
       kWorkshop,
       kSmith,
       5,
       {"GOTO_WORK@0:5:0/0/1", "CLOSING_TIME@0:18:0/2/-1", "GOTO_WORK@1:2:0/2/2"},
       false},
      // At the start hour: tomorrow's appointment, and the workplace works now.
      {"hired at 08:00",
       kWorkshop,
       kSmith,
       8,
       {"CLOSING_TIME@0:18:0/2/-1", "GOTO_WORK@1:2:0/2/1"},
       true},
      // The last working hour: the workplace does not work the next one.
      {"hired at 17:00",
       kWorkshop,
       kSmith,
       17,
       {"CLOSING_TIME@0:18:0/2/-1", "GOTO_WORK@1:2:0/2/1"},
       false},
      // Around the clock: no appointment, work at once.
      {"a 24-hour profession", kAlehouse, kInnkeeper, 11, {}, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // The workplace and sim of the case before still exist; clearing removes their entries and
    // lets each case start with an empty schedule.
    m_spWorld->GetSchedule()->Clear();
    ClockAt(c.hour);
    // The clock is set before the workplace is made and the sim hired, because both go by the
    // current hour when they file their entries.
    cl_SimWorkplace* place = Workplace(c.proto, m_pDynasty);
    cl_Sim* sim = Candidate(place);
    ASSERT_EQ(sim->Hire(place, c.profession, false, nullptr), nullptr);
    EXPECT_EQ(Entries(sim), c.entries);
    EXPECT_EQ(sim->IsWorkingTime(), c.working);
  }
}

TEST_F(SimWork, TheScheduleWalksTheWorkerToWorkAndSendsItHomeEveryDay) {
  ClockAt(1);
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* sim = Candidate(shop);
  ASSERT_EQ(sim->Hire(shop, kSmith, false, nullptr), nullptr);
  // Keeps the total minute of each switch between working and not working, so the two days come
  // down to four numbers.
  std::vector<int> changes;
  // 2880 minutes from 01:00 in round 0 reach 01:00 in round 2, which covers two full working days.
  for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
    bool const before = sim->IsWorkingTime();
    RunMinutes(1);
    if (sim->IsWorkingTime() != before) changes.push_back(m_spWorld->GetTime().GetTotal());
  }
  auto at = [](int round, int hour, int minute) {
    return cl_OrvelTime(round, hour, minute).GetTotal();
  };
  ASSERT_EQ(changes.size(), 4u);
  // The appointment opens at 02:01 for 08:01 and the sim sets off once less than half an hour
  // would be left after its walk; closing time ends the day at 18:01.
  EXPECT_GT(changes[0], at(0, 2, 1));
  // With a walk of 24 minutes the sim must leave between 07:08 and 07:37: at 07:37 no slack is
  // left before 08:01, and at 07:07 there would still be 30 minutes.
  EXPECT_LT(at(0, 8, 1) - changes[0] - WalkMinutes(*sim, *shop), 30.0f);
  EXPECT_GE(at(0, 8, 1) - changes[0] - WalkMinutes(*sim, *shop), 0.0f);
  EXPECT_EQ(changes[1], at(0, 18, 1));
  EXPECT_EQ(changes[2], changes[0] + 24 * 60) << "the next day alike";
  EXPECT_EQ(changes[3], at(1, 18, 1));
  // The daily appointment is used again and not added anew each day, so after two days there is
  // still one, closed with an arrival of -1.
  EXPECT_EQ(sim->GetDates().size(), 1u);
  EXPECT_EQ(sim->GetDates().at(1).m_ArrivalTime, -1);
}

TEST_F(SimWork, AnAppointmentLooksAgainAtHalfItsSlackAndHurriesWhenLate) {
  ClockAt(1);
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* sim = Candidate(shop);
  ASSERT_EQ(sim->Hire(shop, kSmith, false, nullptr), nullptr);
  // Removes what hiring filed, so that Entries shows only what the deliveries add. The appointment
  // stays with the sim, which is why it can still be delivered by its ID.
  m_spWorld->GetSchedule()->Clear();
  float const walk = WalkMinutes(*sim, *shop);
  ASSERT_EQ(walk, std::trunc(walk)) << "whole minutes keep the slack exact";
  // Appointment 1 is for 08:00; delivered at 02:00 its arrival becomes 08:00.
  int const arrival = cl_OrvelTime(0, 8, 0).GetTotal();
  ClockAt(2);
  ASSERT_TRUE(Deliver(*sim, "GOTO_WORK", 1));
  // Held by reference, so the checks further down see the appointment as later deliveries change
  // it.
  t_SimDate const& date = sim->GetDates().at(1);
  EXPECT_EQ(date.m_ArrivalTime, arrival);
  EXPECT_EQ(date.m_TravelMode, 1);
  // With a walk of 24 the slack is 480 - 120 - 24 = 336 minutes. The sim looks again after half of
  // it, 168 minutes after 02:00, which is 04:48.
  int const first = arrival - cl_OrvelTime(0, 2, 0).GetTotal() - static_cast<int>(walk);
  EXPECT_EQ(Entries(sim),
            std::vector<std::string>{
                Entry("GOTO_WORK", Total(cl_OrvelTime(0, 2, 0).GetTotal() + first / 2), 0, 1)});

  // The limit is 30 minutes: at 30 the sim still waits, at 29 it goes. Halves are cut to whole
  // minutes, so 45 gives 22.
  struct st_Case {
    char const* what;
    int slack;
    int again;  // minutes until it looks again; -1: it sets off
    int mode;
  } const cases[] = {
      {"slack 45: again at +22", 45, 22, 1},
      {"slack 30: again at +15", 30, 15, 1},
      {"slack 29: sets off walking", 29, -1, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    m_spWorld->GetSchedule()->Clear();
    cl_OrvelTime now;
    // Places the clock so that exactly the wanted slack is left: for 45 and a walk of 24 it is 480
    // - 45 - 24 = 411, or 06:51.
    now = arrival - c.slack - static_cast<int>(walk);
    m_spWorld->SetClock(now);
    EXPECT_TRUE(Deliver(*sim, "GOTO_WORK", 1));
    // For a case that sets off this time is computed from -1 but not used, since an empty list is
    // expected then.
    cl_OrvelTime again = now;
    again.AddMinutes(c.again);
    EXPECT_EQ(Entries(sim), c.again < 0
                                ? std::vector<std::string>{}
                                : std::vector<std::string>{Entry("GOTO_WORK", again, 0, 1)});
    EXPECT_EQ(sim->IsWorkingTime(), c.again < 0);
    EXPECT_EQ(date.m_TravelMode, c.mode);
  }
  EXPECT_EQ(date.m_ArrivalTime, -1) << "closed once it set off";

  // Late: an appointment opened at 02:00 for 08:00 is looked at again with a slack of -1: the
  // sim hurries.
  sim->WorkingTime(false, false);
  ClockAt(2, 0, 1);
  ASSERT_TRUE(sim->AddDate(shop, "GOTO_WORK", cl_OrvelTime(1, 8, 0), EN_SCHEDULE_ONCE, -1, -1));
  // The IDs are the keys in rising order, so the appointment just added is the last one.
  int const id = sim->GetDates().rbegin()->first;
  // The first delivery only opens the appointment and works out its arrival; the sim is not yet at
  // work.
  EXPECT_TRUE(Deliver(*sim, "GOTO_WORK", id));
  EXPECT_FALSE(sim->IsWorkingTime());
  cl_OrvelTime late;
  // One minute past the latest time to leave: with a walk of 24 that is 07:37, and 08:00 - 07:37 -
  // 24 gives -1. The travel mode then becomes 2 instead of 1.
  late = cl_OrvelTime(1, 8, 0).GetTotal() + 1 - static_cast<int>(walk);
  m_spWorld->SetClock(late);
  EXPECT_TRUE(Deliver(*sim, "GOTO_WORK", id));
  EXPECT_TRUE(sim->IsWorkingTime());
  EXPECT_EQ(sim->GetDates().at(id).m_TravelMode, 2);
  EXPECT_EQ(sim->GetDates().at(id).m_ArrivalTime, -1);
}

TEST_F(SimWork, TheSimAnswersOnlyTheSchedulesOwnCommands) {
  cl_Sim* sim = Candidate();
  cl_SmartPointer<playcore::cl_Command> other = new playcore::cl_Command();
  // A command that is not the schedule's comes back as true, while a schedule command without an
  // event, with an unknown appointment or with an unknown name comes back as false.
  EXPECT_TRUE(sim->ProcessDirectCommand(*other));
  cl_SmartPointer<cl_ScheduleCommand> made = new cl_ScheduleCommand();  // as the registry makes it
  EXPECT_FALSE(sim->ProcessDirectCommand(*made));
  EXPECT_FALSE(Deliver(*sim, "GOTO_WORK", 77)) << "no such appointment";
  EXPECT_FALSE(Deliver(*sim, "PARTY", 1));
  // This sim has no workplace, and closing time is accepted all the same.
  EXPECT_TRUE(Deliver(*sim, "CLOSING_TIME", -1));
}

TEST_F(SimWork, AnUnhappyWorkerAnnouncesThatItQuitsAndQuitsAtClosingTime) {
  ClockAt(1);
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* sim = Candidate(shop);
  ASSERT_EQ(sim->Hire(shop, kSmith, false, nullptr), nullptr);
  // 29 is just below the favour at which a worker stays. Hiring asks for 35, so the favour has to
  // be lowered after the sim is employed.
  sim->GetCharacterSystem()->SetFavor(*m_pDynasty, 29);
  sim->WorkingTime(true, false);
  EXPECT_TRUE(sim->IsWorkingTime());
  // Starting the day only records the wish; the sim works on until closing time, when it leaves
  // the workplace and the dynasty and its entries go.
  EXPECT_TRUE(sim->WantsToQuit());
  ASSERT_TRUE(Deliver(*sim, "CLOSING_TIME", -1));
  EXPECT_FALSE(sim->IsWorkingTime());
  EXPECT_EQ(sim->GetWorkingPlaceId(), -1) << "it quit";
  EXPECT_EQ(sim->GetDynasty(), nullptr);
  EXPECT_TRUE(Entries(sim).empty());

  // Made happy again before the evening, it stays.
  cl_Sim* second = Candidate(shop);
  ASSERT_EQ(second->Hire(shop, kSmith, false, nullptr), nullptr);
  second->GetCharacterSystem()->SetFavor(*m_pDynasty, 29);
  second->WorkingTime(true, false);
  // The favour is looked at again when the day ends, so reaching 30 by then is enough to undo the
  // wish to quit.
  second->GetCharacterSystem()->SetFavor(*m_pDynasty, 30);
  second->WorkingTime(false, false);
  EXPECT_EQ(second->GetWorkingPlaceId(), shop->GetID());

  // Without a workplace no day starts.
  cl_Sim* idle = Candidate();
  idle->WorkingTime(true, false);
  EXPECT_FALSE(idle->IsWorkingTime());
}

TEST_F(SimWork, FiringLetsTheWorkerGoUnlessItIsFamilyOrProtected) {
  ClockAt(1);
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* sim = Candidate(shop);
  ASSERT_EQ(sim->Hire(shop, kSmith, false, nullptr), nullptr);
  sim->SetState(STATE_HIDDEN, true);
  // The protection hangs on a state the sim is in, so the state is set first and the impact
  // attached to it.
  sim->SetStateImpact(STATE_HIDDEN, "no_fire");
  EXPECT_FALSE(sim->Fire(true));
  EXPECT_EQ(sim->GetWorkingPlaceId(), shop->GetID());
  // Only the protection is lifted; the sim is still in the hidden state, which the firing below
  // has to end.
  sim->ClearStateImpact(STATE_HIDDEN, "no_fire");

  int const favour = sim->GetCharacterSystem()->GetFavor(*m_pDynasty);
  EXPECT_TRUE(sim->Fire(true));
  // Being fired costs the employer 25 points of the sim's favour, counted from the value read just
  // before.
  EXPECT_EQ(sim->GetCharacterSystem()->GetFavor(*m_pDynasty), favour - 25);
  EXPECT_EQ(sim->GetWorkingPlaceId(), -1);
  EXPECT_EQ(sim->GetDynasty(), nullptr);
  EXPECT_EQ(shop->m_Calls.back(), "fire " + std::to_string(sim->GetID()));
  EXPECT_FALSE(sim->GetState(STATE_HIDDEN));
  EXPECT_FALSE(sim->GetState(uint64_t{1} << 22)) << "the profession's states go";
  EXPECT_TRUE(Entries(sim).empty());

  cl_Sim* member = Candidate();
  m_pDynasty->AddMember(*member);
  member->MakeDynastySim(true);
  // A dynasty sim cannot be fired, and the refusal comes back as false.
  EXPECT_FALSE(member->Fire(false));
}

// ---- production

TEST_F(SimWork, ProductionFieldsChangeOnlyForANewItemOrWorkplace) {
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* sim = Candidate(shop);
  // The arguments are the workplace, the item and the target. The fields are replaced together,
  // and only if the workplace or the item differs, which is why the target 9 below is ignored.
  sim->SetProduceItemID(shop->GetID(), -7, 5);
  EXPECT_EQ(sim->GetProduceItemID(), -7);
  EXPECT_EQ(sim->GetCurrentWorkingPlaceId(), shop->GetID());
  EXPECT_EQ(sim->GetProduceTargetID(), 5);
  sim->SetProduceItemID(shop->GetID(), -7, 9);
  EXPECT_EQ(sim->GetProduceTargetID(), 5) << "a new target alone changes nothing";
  // The stored -7 answers to 7 when the first argument is 1, but not when it is 0, which compares
  // the number as it stands: further down a stored -1 answers to (0, -1).
  EXPECT_TRUE(sim->IsProducing(1, 7));
  EXPECT_FALSE(sim->IsProducing(0, 7));
  EXPECT_FALSE(sim->IsProducing(2, -7));
  sim->SetProduceItemID(0, -1, -1);  // as a cancelled measure leaves it
  // The workplace is 0 here because 0 was passed in; after ScriptOnly_StopProduction it is -1, so
  // code that asks for "none" meets both.
  EXPECT_EQ(sim->GetCurrentWorkingPlaceId(), 0);
  EXPECT_TRUE(sim->IsProducing(0, -1));
  EXPECT_FALSE(sim->StopProductionMeasures()) << "no measure runs";

  sim->ScriptOnly_StartProduction(shop);
  EXPECT_TRUE(sim->IsProducing());
  EXPECT_EQ(sim->GetCurrentWorkingPlaceId(), shop->GetID());
  sim->ScriptOnly_StopProduction();
  EXPECT_FALSE(sim->IsProducing());
  EXPECT_EQ(sim->GetCurrentWorkingPlaceId(), -1);
  EXPECT_EQ(sim->GetProduceTargetID(), -1);
}

TEST_F(SimWork, ProductivityFollowsLevelOrCraftsmanshipAndItsImpact) {
  cl_Sim* worker = Candidate();
  // At level 1 this is 0.64 + 0.06 = 0.70. The impact with ID 4 multiplies it, so a value of 2.0
  // gives 1.40.
  EXPECT_FLOAT_EQ(worker->GetProductivity(),
                  0.64f + 0.06f * static_cast<float>(worker->GetLevel()));
  worker->GetImpactHolder().AddImpact(cl_GImpact(4, 2.0f, 0.0f));
  EXPECT_FLOAT_EQ(worker->GetProductivity(),
                  2.0f * (0.64f + 0.06f * static_cast<float>(worker->GetLevel())));
  cl_Sim* member = Candidate();
  m_pDynasty->AddMember(*member);
  member->MakeDynastySim(true);
  // For a dynasty sim skill 5 counts in place of the level: 0.5 + 0.1 x 4 = 0.9.
  member->GetCharacterSystem()->SetSkillValue(5, 4);
  EXPECT_FLOAT_EQ(member->GetProductivity(), 0.5f + 0.1f * 4.0f);
}

// ---- who pays and who owns

TEST_F(SimWork, APartyMemberPaysThroughItsDynastyAWorkerThroughItsBuildingAtWork) {
  // Ten o'clock lies inside the smith's hours of 8 to 18, which decides who pays for the worker
  // further down.
  ClockAt(10);
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* owner = Candidate();
  m_pDynasty->AddMember(*owner);
  owner->MakeDynastySim(true);
  // The workplace needs an owner sim besides its dynasty, because the worker's own owner is found
  // through it.
  ASSERT_TRUE(shop->SetOwnerSim(owner));
  cl_Sim* worker = Candidate(shop);
  ASSERT_EQ(worker->Hire(shop, kSmith, false, nullptr), nullptr);

  owner->SetPartyMember(false);
  EXPECT_EQ(owner->WhoMustPayForMe(), nullptr) << "a member outside the party";
  owner->SetPartyMember(true);
  EXPECT_EQ(owner->WhoMustPayForMe(), m_pDynasty);
  EXPECT_EQ(worker->WhoMustPayForMe(), shop);
  ClockAt(20);
  EXPECT_EQ(worker->WhoMustPayForMe(), nullptr) << "after hours";

  EXPECT_EQ(owner->GetOwnerSim(), owner);
  EXPECT_EQ(owner->GetOwnerSimID(), owner->GetID());
  // A worker's owner is the owner of its workplace, while a dynasty sim owns itself. A sim with
  // neither gets null, and -1 as the ID.
  EXPECT_EQ(worker->GetOwnerSim(), owner);
  EXPECT_EQ(worker->GetOwnerSimID(), owner->GetID());
  cl_Sim* loner = Candidate();
  EXPECT_EQ(loner->GetOwnerSim(), nullptr);
  EXPECT_EQ(loner->GetOwnerSimID(), -1);
}

// ---- offices

TEST_F(SimWork, OfficesChangeHoldersThroughTheirScripts) {
  std::filesystem::path const scripts = m_Root / "data" / "scripts" / "Offices";
  std::filesystem::create_directories(scripts);
  // The temporary stream closes at the end of this statement, so the script is completely written
  // before it is first run.
  std::ofstream(scripts / "Office.lua") << kOfficeScript;
  // A new script manager takes the place of the old one, so the scripts start without globals left
  // by another test, trail among them.
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  kernel::cl_Core::GetInstance()->RegisterNode(*shellkit::cl_LuaScriptMgr::GetInstance(),
                                               "\\ScriptMgr");
  cl_Settlement* town = NewSettlement({0, 0, 0});
  kernel::cl_PropertyHolder properties;
  // The property ties the tree to its town and has to be given when the tree is created.
  properties.SetValueInt("Settlement", town->GetID());
  town->SetOfficeTree(yarvo::DynamicCast<cl_OfficeTree>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
  cl_OfficeTree* tree = town->GetOfficeTree();
  ASSERT_NE(tree, nullptr);
  // The arguments are the level and the place within it: both rows of MoreSql have level 1, so the
  // mayor is at 0 and the judge at 1.
  cl_Office* mayor = tree->GetOffice(1, 0);
  cl_Office* judge = tree->GetOffice(1, 1);
  ASSERT_NE(mayor, nullptr);
  ASSERT_NE(judge, nullptr);
  // Runs Get at once and returns what the office handlers have noted. The trail is one for all
  // sims, so any of them can read what the others caused.
  auto trail = [&](cl_Sim& runner) {
    services::cl_Variant result;
    runner.RunScriptUnscheduled("Offices/Office.lua", "Get", nullptr, &result);
    kernel::cl_String text;
    result.GetString(text);
    // An empty result may come with a null buffer, from which a std::string may not be built.
    return std::string(text.GetBuffer() ? text.GetBuffer() : "");
  };

  cl_Sim* first = Candidate();
  cl_Sim* second = Candidate();
  EXPECT_TRUE(first->SetOffice(mayor, true));
  EXPECT_EQ(trail(*first), "take true;");
  EXPECT_FALSE(first->SetOffice(mayor, false)) << "held already";
  EXPECT_EQ(mayor->GetHolderID(), first->GetID());
  // Two sims apply, so that the count of 1 after the first has taken another office shows that
  // only its own application was removed.
  mayor->AddApplicant(second->GetID());
  mayor->AddApplicant(first->GetID());

  // Another office: the old one's "LooseOffice" gets false, whatever the flag.
  EXPECT_TRUE(first->SetOffice(judge, true));
  EXPECT_EQ(trail(*first), "loose false;take true;");
  // An office without a holder reports 0, not the -1 used for a missing workplace or owner.
  EXPECT_EQ(mayor->GetHolderID(), 0);
  EXPECT_EQ(mayor->GetApplicantCnt(), 1) << "the sim applies no more";
  // The judge's office goes to the second sim: its holder gives it up with the flag true.
  EXPECT_TRUE(second->SetOffice(judge, false));
  EXPECT_EQ(trail(*first), "loose true;take false;");
  EXPECT_FALSE(first->HasOffice());
  EXPECT_EQ(judge->GetHolderID(), second->GetID());
  EXPECT_EQ(second->GetMaxOfficeLevel(), 1);
  // Giving it up with a flag hands the flag on.
  EXPECT_TRUE(second->SetOffice(nullptr, false));
  EXPECT_EQ(trail(*second), "loose false;");
  EXPECT_EQ(judge->GetHolderID(), 0);
}

TEST_F(SimWork, OnlyNobleDynastiesMayApplyForEpicOffices) {
  cl_Sim* sim = Candidate();
  m_pDynasty->AddMember(*sim);
  sim->MakeDynastySim(true);
  EXPECT_FALSE(sim->CanApplyForEpicOffice(7)) << "title too low";
  // The dynasty's title decides, not the sim's own: with title 5 the sim may apply for 7, while 5
  // stays closed and 6 also asks for an impact.
  ASSERT_TRUE(m_pDynasty->AcceptNobilityTitle(en_NobilityTitle(5)));
  EXPECT_TRUE(sim->CanApplyForEpicOffice(7));
  EXPECT_FALSE(sim->CanApplyForEpicOffice(5));
  EXPECT_FALSE(sim->CanApplyForEpicOffice(6)) << "without the impact";
  sim->GetImpactHolder().AddImpact(cl_GImpact(501, 0.5f, 0.0f));
  EXPECT_FALSE(sim->CanApplyForEpicOffice(6)) << "0.5 is not 1.0";
  // This is the other of the two impacts, at the full 1.0; the first one stays at 0.5, so it is
  // impact 500 that opens office 6.
  sim->GetImpactHolder().AddImpact(cl_GImpact(500, 1.0f, 0.0f));
  EXPECT_TRUE(sim->CanApplyForEpicOffice(6));
  // The sim stays a member and keeps its impacts; losing the dynasty flag alone closes even office
  // 7.
  sim->MakeDynastySim(false);
  EXPECT_FALSE(sim->CanApplyForEpicOffice(7)) << "no dynasty sim";
}

// ---- buildings and vehicles

TEST_F(SimWork, ASimInsideIsOutsideAgainAfterAnEvacuation) {
  cl_SimWorkplace* shop = Workplace(kWorkshop, m_pDynasty);
  cl_Sim* sim = Candidate();
  EXPECT_FALSE(sim->IsInsideBuilding());
  // Both the area the sim moves in and the one it is assigned to are set to the building, and the
  // evacuation must bring it out of the building again.
  ASSERT_TRUE(sim->SetMoveArea(shop, true));
  sim->SetAssignedArea(shop);
  EXPECT_TRUE(sim->IsInsideBuilding());
  sim->EvacuateBuildingTeleport(shop, nullptr);
  EXPECT_FALSE(sim->IsInsideBuilding());
  EXPECT_EQ(sim->GetAssignedArea(), m_pTerrain);
  // The sim is put where the building sends those who walk up to it, not left at its old position
  // inside.
  EXPECT_EQ(sim->GetPosition(), shop->GetMoveToVector(sim, -1.0f, -1.0f));

  cl_Sim* driver = Candidate();
  cl_Sim* cart = Candidate();  // any moving object carries
  EXPECT_TRUE(driver->EnterVehicle(cart));
  EXPECT_EQ(driver->GetVehicle(), cart);
  // The vehicle becomes the sim's assigned area while it rides, and leaving it gives the terrain
  // back.
  EXPECT_EQ(driver->GetAssignedArea(), cart);
  EXPECT_STREQ(driver->GetBehavior(), "") << "no behaviour while riding";
  EXPECT_TRUE(driver->ExitCurrentVehicle());
  EXPECT_EQ(driver->GetAssignedArea(), m_pTerrain);
}

}  // namespace
}  // namespace buildingtest
