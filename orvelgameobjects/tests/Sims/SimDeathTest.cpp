// A sim's hit points and death: unconsciousness, a passed day of death leading to "dying" and
// "dead" with what that changes for dynasty, spouse and a hereditary office, the body kept while
// memories tell of it, what a death releases, the guard's killing, and the impacts that set up
// inventory and hit points again.
#include <gtest/gtest.h>

#include <vector>

#include "SimClockFixture.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/SimSchedule.h"

namespace simclocktest {
namespace {

// Tests drive a sim towards death by several routes and then read back what changed: losing hit
// points through ModifyHP, pinging after the clock has moved on, setting STATE_DYING or STATE_DEAD
// directly, or calling InternalDie. Dying and dead are separate stages: membership, marriage and
// an inherited office are settled at dying, while the body's time-out, the workplace, home and a
// throne are checked after InternalDie. A sim that is to die is made with true as the third
// argument of Person, since one made without it ignores both stages.
class SimDeathTest : public SimClockFixture {};

TEST_F(SimDeathTest, BelowATenthOfItsHitPointsASimFallsUnconsciousUnlessItIsAHiredFighter) {
  struct {
    char const* what;
    bool dynastySim;
    int profession;
    // The shares 0.09 and 0.12 bracket the line at a tenth of the maximum. The last two rows share
    // profession and hit points, so only dynasty membership decides between them.
    float share;  // of the maximum hit points left
    bool unconscious;
  } const cases[] = {
      {"a worker well hit", false, 0, 0.2f, false},
      {"a worker nearly dead", false, 0, 0.09f, true},
      {"just above the line", false, 0, 0.12f, false},
      {"a hired fighter nearly dead", false, kGuard, 0.05f, false},
      {"a dynasty's fighter nearly dead", true, kGuard, 0.05f, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* sim = Person(30, 1);
    if (c.profession) sim->SetProfession(c.profession);
    if (c.dynastySim) {
      ASSERT_TRUE(NewDynasty()->AddMember(*sim));
    }
    float const max = sim->GetMaxHP();
    ASSERT_GT(max, 0.0f);
    // ModifyHP takes a change, not a new value, so the current hit points are subtracted from the
    // target. With a maximum of 100 and 100 left, a share of 0.09 gives 9 - 100 = -91 and leaves
    // 9, below the line of 10.
    sim->ModifyHP(c.share * max - sim->GetHP(), false, 0.0f, nullptr);
    EXPECT_EQ(sim->GetState(STATE_UNCONSCIOUS), c.unconscious);
    EXPECT_FALSE(sim->GetState(STATE_DEAD));
  }
  // This sim must be mortal, or losing all its hit points would not set STATE_DEAD.
  cl_Sim* killed = Person(30, 1, true);
  killed->ModifyHP(-killed->GetMaxHP(), false, 0.0f, nullptr);
  EXPECT_TRUE(killed->GetState(STATE_DEAD));
  EXPECT_FALSE(killed->GetState(STATE_UNCONSCIOUS)) << "the dead are not unconscious";
}

TEST_F(SimDeathTest, APassedDayOfDeathLeadsToDyingThenDeadAndTheLastMemberEndsTheDynasty) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* sim = Person(60, 1, true);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  cl_Sim* spouse = Person(58, 0);
  Marry(*sim, *spouse);

  // Far beyond any lifetime.
  m_spWorld->SetClock(cl_OrvelTime(5000, 12, 0));
  // The jump of the clock is followed by a ping of the sim itself, and it is this ping that moves
  // it to dying.
  sim->Ping5Minutes();
  ASSERT_TRUE(sim->GetState(STATE_DYING));
  // The sim has already left the dynasty here, so its former membership can be read only from
  // these values kept on the sim.
  EXPECT_EQ(sim->GetValueInt("DynastyID"), dynasty->GetID());
  EXPECT_EQ(sim->GetValueInt("WasDynastySim"), 1);
  EXPECT_EQ(dynasty->GetMemberCount(), 0);
  EXPECT_TRUE(dynasty->IsDead());
  EXPECT_EQ(dynasty->GetValueInt("LastMemberID"), sim->GetID());

  // Widowed, both ways, and the survivor mourns for a day.
  EXPECT_EQ(sim->GetSpouseId(), -1);
  EXPECT_EQ(spouse->GetSpouseId(), -1);
  ASSERT_EQ(spouse->GetDeadSpouseCnt(), 1);
  EXPECT_EQ(spouse->GetDeadSpouseID(0), sim->GetID());
  ASSERT_EQ(sim->GetDeadSpouseCnt(), 1);
  EXPECT_EQ(sim->GetDeadSpouseID(0), spouse->GetID());
  EXPECT_FLOAT_EQ(spouse->GetImpact(kMourning), 1.0f);
  // Mourning is counted down by the survivor's own minute pings; the world clock stays put. A day
  // has 1440 minutes: after 1439 the impact must still hold, and two more reach 1441, just past
  // the end, so the check does not depend on which ping at the boundary removes it.
  for (int minute = 0; minute < 1439; ++minute) spouse->PingMinute();
  EXPECT_FLOAT_EQ(spouse->GetImpact(kMourning), 1.0f);
  for (int minute = 0; minute < 2; ++minute) spouse->PingMinute();
  EXPECT_FLOAT_EQ(spouse->GetImpact(kMourning), 0.0f) << "for a day";

  // Old age brought the sim only as far as dying; losing its hit points takes it on to dead.
  sim->ModifyHP(-sim->GetMaxHP(), false, 0.0f, nullptr);
  EXPECT_TRUE(sim->GetState(STATE_DEAD));
}

TEST_F(SimDeathTest, AMemberDyingLeavesTheDynastyWithItsOtherMembers) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* dying = Person(60, 1, true);
  cl_Sim* other = Person(40, 0);
  ASSERT_TRUE(dynasty->AddMember(*dying));
  ASSERT_TRUE(dynasty->AddMember(*other));
  // Setting the state directly is enough to run the departure from the dynasty, without clock or
  // ping.
  dying->SetState(STATE_DYING, true);
  EXPECT_EQ(dynasty->GetMemberCount(), 1);
  EXPECT_FALSE(dynasty->IsDead());
  // LastMemberID is written only when the dynasty loses its last member, so with one left the
  // property must not exist at all.
  EXPECT_EQ(dynasty->GetProperty("LastMemberID"), nullptr);

  // An employee that dies only notes its dynasty.
  cl_Sim* employee = Person(30, 1, true);
  // Employees are not counted as members, which is why the count is still 1 after this death.
  dynasty->AddEmployee(*employee);
  employee->SetState(STATE_DYING, true);
  EXPECT_EQ(employee->GetValueInt("DynastyID"), dynasty->GetID());
  EXPECT_EQ(employee->GetProperty("WasDynastySim"), nullptr);
  EXPECT_EQ(dynasty->GetMemberCount(), 1);
}

TEST_F(SimDeathTest, AnImmortalSimIgnoresDyingAndDeath) {
  cl_Dynasty* dynasty = NewDynasty();
  cl_Sim* sim = Person(60, 1);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  cl_Sim* spouse = Person(58, 0);
  Marry(*sim, *spouse);

  // Three routes are tried in turn: age, the state set by hand, and the loss of all hit points.
  // The checks after them also cover the side effects, as a refused death must not cost the sim
  // its dynasty or its marriage.
  m_spWorld->SetClock(cl_OrvelTime(5000, 12, 0));
  sim->Ping5Minutes();
  sim->SetState(STATE_DYING, true);
  sim->ModifyHP(-sim->GetMaxHP(), false, 0.0f, nullptr);
  EXPECT_FALSE(sim->GetState(STATE_DYING));
  EXPECT_FALSE(sim->GetState(STATE_DEAD));
  EXPECT_EQ(dynasty->GetMemberCount(), 1);
  EXPECT_EQ(sim->GetSpouseId(), spouse->GetID());
  EXPECT_EQ(spouse->GetDeadSpouseCnt(), 0);
}

TEST_F(SimDeathTest, AHereditaryOfficePassesToTheOldestLivingChildOfSixteen) {
  struct {
    char const* what;
    std::vector<int> ages;  // of the children, by index; negative: dead
    // A child must be alive and at least 16, and the highest age wins. Of 18, 25 and 20 the child
    // at index 1 inherits; with 22 and 22 the earlier one keeps its place, so a later child has to
    // be strictly older to replace it.
    int heir;               // index of the child that takes the office, -1 none
  } const cases[] = {
      {"the oldest", {18, 25, 20}, 1},  {"the first of equals", {22, 22}, 0},
      {"not a dead one", {-40, 30}, 1}, {"no child of sixteen", {15, 10}, -1},
      {"exactly sixteen", {16}, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Settlement* town = Town();
    cl_Office* office = OfficeOfType(*town, kHereditaryOffice);
    ASSERT_NE(office, nullptr);
    cl_Sim* holder = Person(60, 1, true);
    holder->SetSettlement(town);
    ASSERT_TRUE(holder->SetOffice(office, true));
    std::vector<cl_Sim*> children;
    for (int age : c.ages) {
      cl_Sim* child = Person(age < 0 ? -age : age, 1, true);
      // The minus sign only marks the child as dead: -40 makes a sim of 40 who is dead before
      // joining the family and would otherwise beat the living one of 30.
      if (age < 0) child->SetState(STATE_DEAD, true);
      holder->FamilyAddChild(*child);
      children.push_back(child);
    }
    // The office passes on at dying, so an heir holds it before the holder is dead.
    holder->SetState(STATE_DYING, true);
    if (c.heir >= 0) {
      EXPECT_EQ(office->GetHolderID(), children[static_cast<size_t>(c.heir)]->GetID());
      EXPECT_FALSE(holder->HasOffice());
    } else {
      EXPECT_EQ(office->GetHolderID(), holder->GetID()) << "kept until the death gives it up";
      holder->InternalDie();
      EXPECT_FALSE(holder->HasOffice());
      // Only the old holder is ruled out; who holds the office next, if anyone, is left open.
      EXPECT_NE(office->GetHolderID(), holder->GetID());
    }
  }
}

TEST_F(SimDeathTest, TheBodyStaysAsLongAsAMemoryTellsOfTheSim) {
  cl_SimMemory* memory = StartGame();
  ASSERT_NE(memory, nullptr);
  struct {
    char const* what;
    float lifetime;  // days left of an event naming the sim; negative for none
    int role;        // 0 actor, 1 victim, 2 source
    // The expected hours are the lifetime in days times 24, but at least the standard 3. So 2.5
    // days give 60 hours, while 0.05 days would be 1.2 hours and stay at 3.
    int hours;
  } const cases[] = {
      {"no memory: the standard time-out", -1.0f, 0, 3},
      {"a victim of five days", 5.0f, 1, 120},
      {"an actor of two and a half days", 2.5f, 0, 60},
      {"the source of a day", 1.0f, 2, 24},
      {"a short memory does not shorten the time-out", 0.05f, 0, 3},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* sim = Person(60, 1, true);
    cl_Sim* other = Person(30, 0);
    if (c.lifetime >= 0.0f) {
      cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
      // The other sim fills the roles not under test, so the event names the dying sim in exactly
      // one of them. The source is not part of Init and is handed to AddMemoryEvent below.
      int const actor = c.role == 0 ? sim->GetID() : other->GetID();
      int const victim = c.role == 1 ? sim->GetID() : other->GetID();
      ASSERT_TRUE(event->Init(1, actor, victim, -1, 0));
      event->m_Lifetime = c.lifetime;
      ASSERT_TRUE(memory->AddMemoryEvent(event, c.role == 2 ? sim->GetID() : other->GetID(), 0));
    }
    EXPECT_TRUE(sim->InternalDie());
    EXPECT_EQ(sim->GetDeadTimeOut(), c.hours);
    ASSERT_EQ(m_spWorld->GetDeadMen().count(sim->GetID()), 1u);
    // GetDeadTimeOut is a duration in hours, whereas this value is the moment it ends: at a game
    // time of 10, a body kept for 120 hours has 130 here. The clock must not move between the
    // death and this check.
    EXPECT_FLOAT_EQ(sim->GetValueFloat("Dead_TimeOut"),
                    static_cast<float>(c.hours) + m_spWorld->GetGametime());
  }
}

TEST_F(SimDeathTest, ADeathReleasesWorkplaceAppointmentsCourtshipHomeAndEmployer) {
  cl_Dynasty* dynasty = NewDynasty(true);
  cl_Building* workshop = NewBuilding(dynastytest::kBakery, dynasty);
  cl_Building* home = NewBuilding(dynastytest::kWorkerHousing);
  cl_Sim* worker = Person(30, 1, true);
  dynasty->AddEmployee(*worker);
  // The worker courts a woman of no dynasty, before he is hired.
  cl_Sim* lover = Person(25, 0);
  ASSERT_TRUE(worker->SetCourtLover(lover));
  ASSERT_EQ(lover->GetCourtingSim(), worker);
  worker->SetWorkingPlace(workshop);
  worker->SetHome(home);
  // The neighbour shares the workplace and gets the same three appointments, to show that the
  // clearing goes by sim and not by building or event name.
  cl_Sim* neighbour = Person(30, 0);
  neighbour->SetWorkingPlace(workshop);

  cl_SimSchedule* schedule = m_spWorld->GetSchedule();
  cl_OrvelTime const later(1, 8, 0);
  for (cl_Sim* sim : {worker, neighbour}) {
    for (char const* name : {"GOTO_WORK", "CLOSING_TIME", "OTHER"}) {
      ASSERT_TRUE(schedule->AddEvent(name, sim, later, EN_SCHEDULE_ONCE, -1, nullptr, nullptr));
    }
  }

  EXPECT_TRUE(worker->InternalDie());
  EXPECT_EQ(worker->GetWorkingPlaceId_Base(), -1);
  std::vector<t_ScheduleEvent const*> left;
  schedule->GetAllEventsById(worker->GetID(), left);
  // Only the two work appointments go with the workplace; an event of another name outlives its
  // sim.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(std::string(left[0]->m_Name.GetBuffer()), "OTHER");
  // The vector is used again, so it is emptied to keep the worker's remaining event out of the
  // neighbour's count.
  left.clear();
  schedule->GetAllEventsById(neighbour->GetID(), left);
  EXPECT_EQ(left.size(), 3u) << "others keep their appointments";

  EXPECT_EQ(worker->GetCourtLoverID(), -1);
  EXPECT_EQ(lover->GetCourtingSim(), nullptr);
  EXPECT_EQ(worker->GetHomeId(), -1);
  EXPECT_EQ(worker->GetDynasty(), nullptr) << "no longer an employee";
}

TEST_F(SimDeathTest, TheKingsDeathIsNewsForEveryoneAndFreesTheThrone) {
  cl_Settlement* town = Town();
  cl_Office* throne = OfficeOfType(*town, 70);
  ASSERT_NE(throne, nullptr);
  ASSERT_EQ(throne->GetLevel(), kKingLevel);
  // Both rounds use the same town and throne, so the second ruler takes a seat the first has left.
  for (int gender : {1, 0}) {
    SCOPED_TRACE(gender);
    cl_Sim* king = Person(60, gender, true);
    king->SetSettlement(town);
    ASSERT_TRUE(king->SetOffice(throne, true));
    cl_Office* constable = OfficeOfType(*town, 1);
    // The ruler also applies for a second office while on the throne, because a death has to
    // withdraw applications as well as end the office held.
    ASSERT_TRUE(constable->AddApplicant(king->GetID()));
    // News from the first round is still counted in the second, so the test compares with the
    // count taken just before the death.
    int const before = NewsCount("KING_DEAD_HEADER");
    king->InternalDie();
    ASSERT_EQ(NewsCount("KING_DEAD_HEADER"), before + 1);
    cl_HUDNewsEvent* news = m_Hud->LastNews();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->m_String1, kernel::cl_String("politics"));
    EXPECT_FALSE(king->HasOffice());
    EXPECT_NE(throne->GetHolderID(), king->GetID());
    EXPECT_EQ(constable->GetApplicantCnt(), 0) << "no longer an applicant";
  }
}

TEST_F(SimDeathTest, AFighterKilledAtTheTownGuardRaisesTheCrimeRate) {
  cl_Settlement* town = Town();
  struct {
    char const* what;
    int proto;
    int cls;
    // Class and workplace must both match for the rise of 20; the other two rows each break one of
    // these conditions.
    int rise;
  } const cases[] = {
      {"a fighter of the guard", dynastytest::kTownHall, kFighterClass, 20},
      {"a fighter elsewhere", dynastytest::kBakery, kFighterClass, 0},
      {"a clerk of the guard", dynastytest::kTownHall, 1, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Building* building = NewBuilding(c.proto);
    cl_Sim* sim = Person(30, 1);
    sim->SetSettlement(town);
    sim->GetCharacterSystem()->SetClass(c.cls);
    sim->SetWorkingPlace(building);
    // The town is shared by the rows and keeps the rise of the first, so the difference is checked
    // and not the rate itself.
    int const before = town->GetCrimeRate();
    sim->NotifyKilledFrom(nullptr);
    EXPECT_EQ(town->GetCrimeRate() - before, c.rise);
  }
}

TEST_F(SimDeathTest, ImpactsOnSlotsAndHitPointsSetInventoryAndMaximumUpAgain) {
  cl_Sim* sim = Person(30, 1);
  cl_Inventory* inventory = sim->GetInventory(INVENTORY_STD);
  ASSERT_NE(inventory, nullptr);
  int const slots = inventory->GetMaxSlotCnt();
  float const max = sim->GetMaxHP();

  cl_GImpact more(2, 3.0f, cl_GImpact::EN_TIME_LASTING, -1.0f);
  // The source is set before the impact is added, because RemoveImpact finds an impact by its
  // number together with its source.
  more.SetSource(7);
  sim->GetImpactHolder().AddImpact(more);
  // A value of 3 for this impact yields two slots more, not three.
  EXPECT_EQ(inventory->GetMaxSlotCnt(), slots + 2);
  EXPECT_FLOAT_EQ(sim->GetMaxHP(), max) << "only the slots";

  cl_GImpact stronger(311, 2.0f, cl_GImpact::EN_TIME_LASTING, -1.0f);
  stronger.SetSource(7);
  sim->GetImpactHolder().AddImpact(stronger);
  EXPECT_FLOAT_EQ(sim->GetMaxHP(), 2.0f * max);
  sim->GetImpactHolder().RemoveImpact(311, 7);
  // Removing the doubling gives back the exact old maximum, so the impact must not alter the base
  // it is worked out from.
  EXPECT_FLOAT_EQ(sim->GetMaxHP(), max);
}

}  // namespace
}  // namespace simclocktest
