/*
 * Drives a town's calendar through its whole cycle: choosing a date for an event, reporting the
 * hours until a free one, handing the event to the world's timer, and dropping it from the list on
 * the five-minute ping. Dates are worked out from the world's clock, so the tests set the clock
 * before they ask for one. A recording timer stands in for the world's own, which lets a test read
 * the entries and fire them at a chosen time. The switch for instant office dates is static and
 * outlives a test unless it is reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "TimerDouble.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/PlaycoreBinding.h"
#include "services/Log.h"

namespace objtest {
namespace {

using timerdouble::cl_SimScheduleDouble;

// A town in the world with its calendar, the world's timer replaced by a recording one.
class SettlementScheduleTest : public ObjectWorldFixture {
 protected:
  // The world has to be open before the timer can be put into it, and the calendar is the one the
  // town brings along, not one built here.
  void SetUp() override {
    Open("");
    AddTerrain();
    m_spTimer = new cl_SimScheduleDouble();
    m_spWorld->SetSchedule(m_spTimer);
    m_pTown = NewTown();
    m_pSchedule = m_pTown->GetSchedule();
  }
  void TearDown() override {
    // The switch is static, so left on it would change the dates in whatever test runs next.
    cl_OrvelWorld::s_bInstantOfficeDates = false;
    m_spTimer = nullptr;
    ObjectWorldFixture::TearDown();
  }

  cl_Settlement* NewTown() { return Make<cl_Settlement>("cl_Settlement"); }

  // A new event of the calendar, dated when `round` is not negative.
  cl_SettlementEvent* AddEvent(int round = -1, int hour = 0, int minute = 0) {
    // This local pointer ends with the function. The raw pointer handed back therefore relies on
    // the calendar's child list to keep the event alive.
    cl_SmartPointer<cl_SettlementEvent> event = new cl_SettlementEvent();
    m_pSchedule->AddChild(*event);
    if (round >= 0) event->SetDate(cl_OrvelTime(round, hour, minute));
    return event;
  }

  cl_SmartPointer<cl_SimScheduleDouble> m_spTimer;
  cl_Settlement* m_pTown = nullptr;
  cl_SettlementSchedule* m_pSchedule = nullptr;
};

TEST_F(SettlementScheduleTest, EveryTownHasItsCalendarBoundToIt) {
  ASSERT_NE(m_pSchedule, nullptr);
  EXPECT_EQ(m_pSchedule->GetSettlement(), m_pTown);
  EXPECT_EQ(m_pSchedule->GetWorld(), m_spWorld.Get());
  // A calendar without a town has no world and thus no clock; it answers 0 hours.
  cl_SettlementSchedule unbound;
  EXPECT_EQ(unbound.GetWorld(), nullptr);
  EXPECT_EQ(unbound.GetTimeToNextDate(9, 8), 0);
}

// The search starts at now plus the lead time and compares whole hours. From 03:30 with 8 hours'
// lead it reaches 11:30, past 9, so round 6 is tried first; from 01:30 it reaches 09:30, still
// hour 9, so round 5 at 09:00 is accepted.
TEST_F(SettlementScheduleTest, AnEventTakesTheFirstFreeDayAtItsHour) {
  struct st_Case {
    char const* what;
    cl_OrvelTime now;
    std::vector<cl_OrvelTime> taken;  // dates of the events already there
    bool instant;
    int round, hour, minute;  // the new event's date as its fields read
    int total;                // and as minutes
  } const cases[] = {
      {"the hour has passed by the lead time: the next day, or the day after when that is taken",
       {5, 3, 30},
       {{6, 9, 0}},
       false,
       7,
       9,
       0,
       (7 * 24 + 9) * 60},
      {"the lead time ends in the hour itself: that day, though under eight hours away",
       {5, 1, 30},
       {},
       false,
       5,
       9,
       0,
       (5 * 24 + 9) * 60},
      {"an event at another hour of that day takes no slot",
       {5, 3, 30},
       {{6, 10, 0}, {6, 8, 0}},
       false,
       6,
       9,
       0,
       (6 * 24 + 9) * 60},
      {"an undated event takes no slot",
       {5, 3, 30},
       {{0, 9, 0}},
       false,
       6,
       9,
       0,
       (6 * 24 + 9) * 60},
      {"instant office dates: two hours from now, the hour not carried",
       {5, 23, 10},
       {},
       true,
       5,
       25,
       0,
       (6 * 24 + 1) * 60},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The calendar is shared by the cases; events left from an earlier one would occupy days in
    // the next.
    m_pSchedule->RemoveAllChilds();
    m_spWorld->SetClock(c.now);
    cl_OrvelWorld::s_bInstantOfficeDates = c.instant;
    for (cl_OrvelTime const& date : c.taken) AddEvent(date.Round(), date.Hour(), date.Minute());
    cl_SettlementEvent* event = AddEvent();
    ASSERT_TRUE(m_pSchedule->SetNextPossibleDate(event, 9, 8));
    // Fields and total are checked apart because the instant date keeps hour 25 in round 5
    // uncarried, while its total is (5 x 24 + 25) x 60 = 8700 minutes, the same as round 6 at
    // 01:00.
    EXPECT_EQ(event->GetDate().Round(), c.round);
    EXPECT_EQ(event->GetDate().Hour(), c.hour);
    EXPECT_EQ(event->GetDate().Minute(), c.minute);
    EXPECT_EQ(event->GetDate().GetTotal(), c.total);
  }
}

TEST_F(SettlementScheduleTest, HoursToTheNextFreeSlotAreCutToWholeHours) {
  m_spWorld->SetClock(cl_OrvelTime(5, 3, 30));
  // Round 6 at 09:00 is 29.5 hours away.
  EXPECT_EQ(m_pSchedule->GetTimeToNextDate(9, 8), 29);
  AddEvent(6, 9, 0);
  // With round 6 taken the slot is round 7 at 09:00, 53.5 hours away.
  EXPECT_EQ(m_pSchedule->GetTimeToNextDate(9, 8), 53);
  // Instant office dates do not change the answer.
  cl_OrvelWorld::s_bInstantOfficeDates = true;
  EXPECT_EQ(m_pSchedule->GetTimeToNextDate(9, 8), 53);
}

TEST_F(SettlementScheduleTest, NextAndLastDateFollowTheEvents) {
  m_spWorld->SetClock(cl_OrvelTime(5, 12, 0));
  AddEvent(4, 9, 0);  // past
  AddEvent(8, 9, 0);
  cl_SettlementEvent* event = AddEvent();
  // With no lead time, 09:00 has still passed at noon, so the event gets round 6. It was added
  // after the one of round 8, so the next date goes by time and not by order of adding.
  ASSERT_TRUE(m_pSchedule->SetNextPossibleDate(event, 9, 0));
  EXPECT_EQ(m_pSchedule->GetNextDate().GetTotal(), cl_OrvelTime(6, 9, 0).GetTotal());
  EXPECT_EQ(m_pSchedule->GetLastDate().GetTotal(), cl_OrvelTime(8, 9, 0).GetTotal());
}

TEST_F(SettlementScheduleTest, TheFixedHoursFormDatesAtSixTwelveOrEighteen) {
  struct st_Step {
    char const* what;
    cl_OrvelTime now;
    bool instant;
    cl_OrvelTime date;
  } const steps[] = {
      {"twelve hours on is 15:30: noon", {5, 3, 30}, false, {5, 12, 0}},
      {"twelve hours on is 02:10 of the next round: six", {5, 14, 10}, false, {6, 6, 0}},
      {"twelve hours on is before six hours after the next event (06:00): noon",
       {5, 20, 0},
       false,
       {6, 12, 0}},
      {"instant office dates: two hours on, the minute kept", {5, 23, 10}, true, {6, 1, 10}},
  };
  // One event runs through all steps, and their order matters. The second step dates it round 6 at
  // 06:00, which is the next event the third step meets: twelve hours on from 20:00 is 08:00,
  // which alone would give six, but six hours after 06:00 moves it to noon.
  cl_SettlementEvent* event = AddEvent();
  for (st_Step const& step : steps) {
    SCOPED_TRACE(step.what);
    m_spWorld->SetClock(step.now);
    cl_OrvelWorld::s_bInstantOfficeDates = step.instant;
    m_pSchedule->SetNextPossibleDate(event);
    EXPECT_EQ(event->GetDate().GetTotal(), step.date.GetTotal());
  }
}

TEST_F(SettlementScheduleTest, AScheduledEventGoesToTheWorldsTimerAndFiresAfterLeavingTheList) {
  UseDataPackScripts();
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
      "playcore", &yarvo::playcore::RegisterPlaycoreBinding);
  if (!core->FindNode("\\ScriptMgr"))
    core->RegisterNode(*yarvo::shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
  // One o'clock plus 8 hours is 09:00, before the wanted hour 10, so the event falls on the same
  // round.
  m_spWorld->SetClock(cl_OrvelTime(5, 1, 0));
  // The data pack's trial notes in its own data what it was asked to do.
  cl_SmartPointer<cl_Cutscene> cutscene = m_spWorld->GetCutsceneMgr()->CreateCutscene("Trial");
  ASSERT_NE(cutscene, nullptr);
  cl_SettlementEvent* event = AddEvent();
  event->SetText(yarvo::kernel::cl_UnicodeString("Trial"));
  event->SetCutscene(cutscene, "StartTrial");
  m_pSchedule->ScheduleEvent(event, 10, 8);

  ASSERT_EQ(m_spTimer->m_Entries.size(), 1u);
  cl_SimScheduleDouble::st_Entry const& entry = m_spTimer->m_Entries[0];
  EXPECT_EQ(entry.m_Name, "Trial");
  EXPECT_EQ(entry.m_spTarget.Get(), event);
  EXPECT_EQ(entry.m_Time.GetTotal(), cl_OrvelTime(5, 10, 0).GetTotal());
  EXPECT_EQ(entry.m_Type, 0);
  EXPECT_EQ(entry.m_Data, -1);
  EXPECT_FALSE(entry.m_bEvent);
  EXPECT_FALSE(entry.m_bWhenOut);

  // At 08:00 the event is still listed (10:00 is not before 10:00); at 08:05 it leaves.
  m_spWorld->SetClock(cl_OrvelTime(5, 8, 0));
  m_pSchedule->Ping5Minutes();
  EXPECT_EQ(m_pSchedule->GetNumEvents(), 1);
  m_spWorld->SetClock(cl_OrvelTime(5, 8, 5));
  m_pSchedule->Ping5Minutes();
  EXPECT_EQ(m_pSchedule->GetNumEvents(), 0);
  EXPECT_EQ(m_pSchedule->GetChildCnt(), 0);

  // The calendar has let go of the event by now, so the timer reaches it through the entry's
  // target. An entry is due from its exact minute on.
  EXPECT_EQ(m_spTimer->Fire(cl_OrvelTime(5, 9, 59)), 0);
  EXPECT_EQ(m_spTimer->Fire(cl_OrvelTime(5, 10, 0)), 1);
  ASSERT_EQ(cutscene->GetStartedScripts().size(), 1u);
  // Firing only starts the script; a frame is run before reading what it wrote.
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
      yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  EXPECT_STREQ(cutscene->GetDataString("Called"), "StartTrial");
  core->UnregisterNode("\\ScriptMgr");
}

TEST_F(SettlementScheduleTest, AnEventWithoutCutsceneDoesNothingWhenFired) {
  cl_SettlementEvent* event = AddEvent();
  yarvo::playcore::cl_Command command;
  // The command counts as handled even though there is no cutscene to start.
  EXPECT_TRUE(event->ProcessDirectCommand(command));
}

TEST_F(SettlementScheduleTest, AThousandTakenDaysScheduleNothing) {
  m_spWorld->SetClock(cl_OrvelTime(5, 3, 30));
  // The first candidate is round 6, as 03:30 plus 8 hours is past nine. One taken day per search
  // pass uses up every pass.
  for (int round = 6; round < 6 + cl_SettlementSchedule::kMaxSearchPasses; ++round)
    AddEvent(round, 9, 0);
  cl_SettlementEvent* event = AddEvent();
  yarvo::services::cl_LogCapture log;
  m_pSchedule->ScheduleEvent(event, 9, 8);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "cl_SettlementSchedule::ScheduleEvent: unable to schedule event."));
  // A failed search leaves the date at 0 and puts nothing into the timer.
  EXPECT_EQ(event->GetDate().GetTotal(), 0);
  EXPECT_TRUE(m_spTimer->m_Entries.empty());
  // The undated event stays listed until the next five-minute ping.
  int const listed = m_pSchedule->GetNumEvents();
  m_pSchedule->Ping5Minutes();
  EXPECT_LT(m_pSchedule->GetNumEvents(), listed);

  // One free day among them is found.
  m_pSchedule->RemoveAllChilds();
  // One taken day fewer leaves the last pass a free day, which pins the limit from both sides.
  for (int round = 6; round < 6 + cl_SettlementSchedule::kMaxSearchPasses - 1; ++round)
    AddEvent(round, 9, 0);
  event = AddEvent();
  m_pSchedule->ScheduleEvent(event, 9, 8);
  EXPECT_EQ(event->GetDate().Round(), 6 + cl_SettlementSchedule::kMaxSearchPasses - 1);
  EXPECT_EQ(m_spTimer->m_Entries.size(), 1u);
}

TEST_F(SettlementScheduleTest, EventsAndTextsByIndex) {
  cl_SettlementEvent* event = AddEvent();
  event->SetText(yarvo::kernel::cl_UnicodeString("Festival"));
  EXPECT_EQ(m_pSchedule->GetNumEvents(), 1);
  EXPECT_EQ(m_pSchedule->GetEvent(0), event);
  EXPECT_TRUE(m_pSchedule->GetEventText(0) == "Festival");
  // With one event, -1 and 1 lie just outside the valid range on either side. The text lookup
  // answers with a message instead of failing.
  for (int index : {-1, 1}) {
    EXPECT_EQ(m_pSchedule->GetEvent(index), nullptr);
    EXPECT_TRUE(m_pSchedule->GetEventText(index) == "invalid event index");
  }
}

}  // namespace
}  // namespace objtest
