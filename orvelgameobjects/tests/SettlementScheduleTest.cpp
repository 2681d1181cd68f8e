/*
 * Tests a town's calendar of events: how it finds a free day, hands an event to the world's timer,
 * drops it from the list and comes back from a savegame. The fixture puts a recording timer into
 * the world and then takes the calendar from a new town; the clock is set by hand, so dates can be
 * worked out exactly. A date is counted in minutes, with 24 hours to a round. The savegame tests
 * build on the same fixture, hang the calendar on a holder object and save the world, then load it
 * into a second world and look objects up there by ID.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "WorldSavegame.h"
#include "TimerDouble.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "services/Log.h"

namespace worldtest {
namespace {

using timerdouble::cl_CutsceneDouble;
using timerdouble::cl_SimScheduleDouble;

// A town in the world with its calendar, the world's timer replaced by a recording one.
class SettlementScheduleTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    m_spTimer = new cl_SimScheduleDouble();
    m_spWorld->SetSchedule(m_spTimer);
    m_pTown = NewTown();
    m_pSchedule = m_pTown->GetSchedule();
  }
  void TearDown() override {
    // The flag is static and would otherwise carry over into the next test.
    cl_OrvelWorld::s_bInstantOfficeDates = false;
    m_spTimer = nullptr;
    OrvelWorldFixture::TearDown();
  }

  // A settlement as a child of the world, whatever the settlement's own set-up asks.
  cl_Settlement* NewTown() {
    cl_SmartPointer<cl_Settlement> town = new cl_Settlement();
    // The qualified call runs the base class's Init instead of the settlement's own, so no terrain
    // is needed; the town then has to be added and attached to the world by hand.
    town->cl_OrvelObject::Init(m_spWorld, nullptr);
    m_spWorld->AddChild(*town);
    m_spWorld->AttachObject(*town);
    return town;
  }

  // A new event of the calendar, dated when `round` is not negative.
  cl_SettlementEvent* AddEvent(int round = -1, int hour = 0, int minute = 0) {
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
  // A calendar without a town has no world and so no clock; it answers 0 hours instead of failing.
  cl_SettlementSchedule unbound;
  EXPECT_EQ(unbound.GetWorld(), nullptr);
  EXPECT_EQ(unbound.GetTimeToNextDate(9, 8), 0);
}

TEST_F(SettlementScheduleTest, AnEventTakesTheFirstFreeDayAtItsHour) {
  // The search starts from now plus the lead time. In the first case 03:30 plus 8 hours is 11:30,
  // past 09:00, so round 5 is out, round 6 is taken and round 7 is left. In the second, 01:30 plus
  // 8 hours is 09:30, still within hour 9, so round 5 counts although 09:00 is only 7.5 hours
  // away.
  struct st_Case {
    char const* what;
    cl_OrvelTime now;
    std::vector<cl_OrvelTime> taken;  // dates of the events already there
    bool instant;
    int round, hour, minute;  // the new event's date as its fields read
    // Both readings matter in the last case: 23:00 plus two hours stays as hour 25 of round 5,
    // while the total is (5 * 24 + 25) * 60 = 8700 minutes, the same as 01:00 of round 6.
    int total;                // and as minutes
  } const cases[] = {
      {"the hour has passed by the lead time: the next day, or the day after when that is taken",
       {5, 3, 30}, {{6, 9, 0}}, false, 7, 9, 0, (7 * 24 + 9) * 60},
      {"the lead time ends in the hour itself: that day, though under eight hours away",
       {5, 1, 30}, {}, false, 5, 9, 0, (5 * 24 + 9) * 60},
      {"an event at another hour of that day takes no slot", {5, 3, 30}, {{6, 10, 0}, {6, 8, 0}}, false, 6, 9, 0,
       (6 * 24 + 9) * 60},
      {"an undated event takes no slot", {5, 3, 30}, {{0, 9, 0}}, false, 6, 9, 0, (6 * 24 + 9) * 60},
      {"instant office dates: two hours from now, the hour not carried", {5, 23, 10}, {}, true, 5, 25, 0,
       (6 * 24 + 1) * 60},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    m_pSchedule->RemoveAllChilds();
    m_spWorld->SetClock(c.now);
    cl_OrvelWorld::s_bInstantOfficeDates = c.instant;
    for (cl_OrvelTime const& date : c.taken) AddEvent(date.Round(), date.Hour(), date.Minute());
    cl_SettlementEvent* event = AddEvent();
    ASSERT_TRUE(m_pSchedule->SetNextPossibleDate(event, 9, 8));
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
  // With round 6 taken the slot is in round 7: 29.5 + 24 = 53.5 hours, cut to 53.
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
  // At 12:00 the hour 9 has passed even without lead time, so the event goes to round 6. That
  // makes it the next date, since round 4 is past, while round 8 stays the last.
  ASSERT_TRUE(m_pSchedule->SetNextPossibleDate(event, 9, 0));
  EXPECT_EQ(m_pSchedule->GetNextDate().GetTotal(), cl_OrvelTime(6, 9, 0).GetTotal());
  EXPECT_EQ(m_pSchedule->GetLastDate().GetTotal(), cl_OrvelTime(8, 9, 0).GetTotal());
}

TEST_F(SettlementScheduleTest, TheFixedHoursFormDatesAtSixTwelveOrEighteen) {
  // Without instant dates, twelve hours are added and the result is cut back to a fixed hour, or
  // lifted to 6 when it is earlier. So 15:30 becomes 12:00 and 02:10 becomes 06:00.
  struct st_Step {
    char const* what;
    cl_OrvelTime now;
    bool instant;
    cl_OrvelTime date;
  } const steps[] = {
      {"twelve hours on is 15:30: noon", {5, 3, 30}, false, {5, 12, 0}},
      {"twelve hours on is 02:10 of the next round: six", {5, 14, 10}, false, {6, 6, 0}},
      {"twelve hours on is before six hours after the next event (06:00): noon", {5, 20, 0}, false, {6, 12, 0}},
      {"instant office dates: two hours on, the minute kept", {5, 23, 10}, true, {6, 1, 10}},
  };
  // The steps share one event and depend on their order: the second dates it round 6 at 06:00, and
  // this is the next event from which the third has to keep six hours, turning 08:00 into 12:00.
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
  m_spWorld->SetClock(cl_OrvelTime(5, 1, 0));
  cl_SmartPointer<cl_CutsceneDouble> cutscene = new cl_CutsceneDouble();
  cl_SettlementEvent* event = AddEvent();
  event->SetText(yarvo::kernel::cl_UnicodeString("Trial"));
  event->SetCutscene(cutscene, "StartTrial");
  // 01:00 plus 8 hours of lead is 09:00, so hour 10 still fits into round 5.
  m_pSchedule->ScheduleEvent(event, 10, 8);

  ASSERT_EQ(m_spTimer->m_Entries.size(), 1u);
  cl_SimScheduleDouble::st_Entry const& entry = m_spTimer->m_Entries[0];
  EXPECT_EQ(entry.m_Name, "Trial");
  EXPECT_EQ(entry.m_spTarget.Get(), event);
  EXPECT_EQ(entry.m_Time.GetTotal(), cl_OrvelTime(5, 10, 0).GetTotal());
  EXPECT_EQ(entry.m_Type, 0);
  EXPECT_EQ(entry.m_Data, -1);
  EXPECT_FALSE(entry.m_bEvent);
  EXPECT_FALSE(entry.m_bExtra);

  // At 08:00 the event is still listed (10:00 is not before 10:00); at 08:05 it leaves.
  m_spWorld->SetClock(cl_OrvelTime(5, 8, 0));
  m_pSchedule->Ping5Minutes();
  EXPECT_EQ(m_pSchedule->GetNumEvents(), 1);
  // The ping drops events that lie before now plus two hours: 08:05 gives 10:05, which is later
  // than 10:00.
  m_spWorld->SetClock(cl_OrvelTime(5, 8, 5));
  m_pSchedule->Ping5Minutes();
  EXPECT_EQ(m_pSchedule->GetNumEvents(), 0);
  EXPECT_EQ(m_pSchedule->GetChildCnt(), 0);

  // The calendar no longer holds the event, but the timer's entry does, so it stays alive until
  // its time. One minute early nothing fires; at 10:00 sharp the cutscene gets its call.
  EXPECT_EQ(m_spTimer->Fire(cl_OrvelTime(5, 9, 59)), 0);
  EXPECT_EQ(m_spTimer->Fire(cl_OrvelTime(5, 10, 0)), 1);
  EXPECT_EQ(cutscene->m_Called, std::vector<std::string>{"StartTrial"});
}

TEST_F(SettlementScheduleTest, AnEventWithoutCutsceneDoesNothingWhenFired) {
  cl_SettlementEvent* event = AddEvent();
  yarvo::playcore::cl_Command command;
  EXPECT_TRUE(event->ProcessDirectCommand(command));
}

TEST_F(SettlementScheduleTest, AThousandTakenDaysScheduleNothing) {
  m_spWorld->SetClock(cl_OrvelTime(5, 3, 30));
  // At 03:30 with 8 hours of lead the search starts in round 6 and tries one day per pass, so
  // these events fill exactly the days it can reach.
  for (int round = 6; round < 6 + cl_SettlementSchedule::kMaxSearchPasses; ++round) AddEvent(round, 9, 0);
  cl_SettlementEvent* event = AddEvent();
  yarvo::services::cl_LogCapture log;
  m_pSchedule->ScheduleEvent(event, 9, 8);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "cl_SettlementSchedule::ScheduleEvent: unable to schedule event."));
  EXPECT_EQ(event->GetDate().GetTotal(), 0);
  EXPECT_TRUE(m_spTimer->m_Entries.empty());
  // The undated event stays listed until the next five-minute ping.
  int const listed = m_pSchedule->GetNumEvents();
  // A total of 0 lies before now plus two hours, so the ping drops the undated event like a past
  // one.
  m_pSchedule->Ping5Minutes();
  EXPECT_LT(m_pSchedule->GetNumEvents(), listed);

  // One free day among them is found.
  m_pSchedule->RemoveAllChilds();
  // One event fewer leaves the day of the last pass free, the edge of what the search can reach.
  for (int round = 6; round < 6 + cl_SettlementSchedule::kMaxSearchPasses - 1; ++round) AddEvent(round, 9, 0);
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
  for (int index : {-1, 1}) {
    EXPECT_EQ(m_pSchedule->GetEvent(index), nullptr);
    EXPECT_TRUE(m_pSchedule->GetEventText(index) == "invalid event index");
  }
}

}  // namespace
}  // namespace worldtest

// ---- savegame

namespace worldtest {
namespace {

using timerdouble::cl_CutsceneDouble;

// Holds a town's calendar in the savegame, whatever the town's own record holds.
class cl_CalendarHolder : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CalendarHolder"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  // The calendar is collected along with the holder; Save writes just its link ID, which needs the
  // object itself in the stream.
  bool CollectObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::CollectObjects(stream)) return false;
    if (m_spSchedule) m_spSchedule->CollectObjects(stream);
    return true;
  }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    return cl_OrvelObject::Save(stream) && stream.WriteLinkID(m_spSchedule);
  }
  bool Load(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Load(stream)) return false;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::LinkObjects(stream)) return false;
    // Load only read the ID. The pointer is filled in here, with one LinkSerializeable for the one
    // ReadLinkID, and comes out null if the object is no cl_SettlementSchedule.
    m_spSchedule = yarvo::DynamicCast<cl_SettlementSchedule>(stream.LinkSerializeable());
    return true;
  }
  cl_SmartPointer<cl_SettlementSchedule> m_spSchedule;
};
YARVO_IMPLEMENT_CLASS(cl_CalendarHolder, cl_OrvelObject, 0)

// An event that writes the record of version 2, as builds of that version did: the text as
// 8-bit text.
class cl_OldSettlementEvent : public cl_SettlementEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldSettlementEvent"; }
  char const* NameOfBaseClass() const override { return "cl_SettlementEvent"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    // Calls the grandparent's Save, passing over cl_SettlementEvent's own, so that the present
    // record is not written as well. The order below is the format: date, two links, cutscene
    // event, text, then the maps.
    if (!cl_OrvelObject::Save(stream)) return false;
    GetDate().Save(stream);
    stream.WriteLinkID(GetSchedule());
    stream.WriteLinkID(GetCutscene());
    stream << GetCutsceneEvent() << yarvo::kernel::cl_String("Old trial");
    // A count of one with its value 7, then two counts of zero; a reader has to take the 7 to find
    // the next count.
    stream._LocalMapSaveSize(1);
    stream << 7;
    stream._LocalMapSaveSize(0);
    stream._LocalMapSaveSize(0);
    return true;
  }
};
YARVO_IMPLEMENT_CLASS(cl_OldSettlementEvent, cl_SettlementEvent, 3)

class SettlementScheduleSaveTest : public SettlementScheduleTest {
 protected:
  // A dated event with a text, a cutscene and its event name, in the calendar; `className` makes
  // it.
  cl_SettlementEvent* Planned(char const* className = "cl_SettlementEvent") {
    // Made through the world rather than with new, so that the event has an ID by which it can be
    // found in the loaded world.
    auto* event = yarvo::DynamicCast<cl_SettlementEvent>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
    EXPECT_NE(event, nullptr);
    auto* cutscene = yarvo::DynamicCast<cl_CutsceneDouble>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_CutsceneDouble", nullptr)));
    EXPECT_NE(cutscene, nullptr);
    m_pSchedule->AddChild(*event);
    event->SetSchedule(m_pSchedule);
    event->SetText(yarvo::kernel::cl_UnicodeString(u"Trial \u00e0 9"));
    event->SetCutscene(cutscene, "StartTrial");
    m_spWorld->SetClock(cl_OrvelTime(5, 3, 30));
    // 03:30 plus 8 hours is past 09:00, so the date is round 6 at 09:00; the round trip test
    // counts on it.
    EXPECT_TRUE(m_pSchedule->SetNextPossibleDate(event, 9, 8));
    return event;
  }
  // The calendar kept by a holder, so that the savegame carries it.
  void Hold() {
    auto* holder = yarvo::DynamicCast<cl_CalendarHolder>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_CalendarHolder", nullptr)));
    ASSERT_NE(holder, nullptr);
    holder->m_spSchedule = m_pSchedule;
    m_HolderID = holder->GetID();
  }
  cl_SettlementSchedule* LoadedSchedule(yarvo::playcore::cl_SimWorld& world) {
    auto* holder =
        yarvo::DynamicCast<cl_CalendarHolder>(static_cast<yarvo::cl_Root*>(world.GetObjectByID(m_HolderID)));
    return holder ? holder->m_spSchedule.Get() : nullptr;
  }

  int m_HolderID = -1;
};

TEST_F(SettlementScheduleSaveTest, TheCalendarRoundTripsThroughAWorld) {
  cl_SettlementEvent* event = Planned();
  Hold();
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  // Saving the loaded world again must give the same bytes, which also covers saved fields not
  // compared below.
  EXPECT_EQ(worldsave::SaveWorld(*again), first);

  cl_SettlementSchedule* schedule = LoadedSchedule(*again);
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->GetSettlement(), again->GetObjectByID(m_pTown->GetID()));
  EXPECT_EQ(schedule->GetNextDate().GetTotal(), event->GetDate().GetTotal());
  EXPECT_EQ(schedule->GetLastDate().GetTotal(), event->GetDate().GetTotal());
  ASSERT_EQ(schedule->GetNumEvents(), 1);
  cl_SettlementEvent* read = schedule->GetEvent(0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetDate().GetTotal(), cl_OrvelTime(6, 9, 0).GetTotal());
  EXPECT_TRUE(read->GetText() == event->GetText());
  EXPECT_EQ(read->GetSchedule(), schedule);
  EXPECT_EQ(read->GetCutsceneEvent(), yarvo::kernel::cl_String("StartTrial"));
  ASSERT_NE(read->GetCutscene(), nullptr);
  EXPECT_EQ(read->GetCutscene(), again->GetObjectByID(event->GetCutscene()->GetID()));
  again->Exit();
}

TEST_F(SettlementScheduleSaveTest, OlderEventsLoadAsTheirVersionsWrote) {
  struct st_Case {
    unsigned version;
    bool dated;  // the record was read
  } const cases[] = {{1, false}, {2, true}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.version);
    m_pSchedule->RemoveAllChilds();
    cl_SettlementEvent* event = Planned("cl_OldSettlementEvent");
    Hold();
    unsigned const current = cl_SettlementEvent::m_cs.m_ClassVersion;
    // The class version is static. It is lowered for the save alone and put back before loading,
    // so the present reader meets a record marked as old.
    cl_SettlementEvent::m_cs.m_ClassVersion = c.version;
    std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
    cl_SettlementEvent::m_cs.m_ClassVersion = current;
    bool loaded = false;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_TRUE(loaded);
    auto* read = yarvo::DynamicCast<cl_SettlementEvent>(
        static_cast<yarvo::cl_Root*>(again->GetObjectByID(event->GetID())));
    if (c.dated) {
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->GetDate().GetTotal(), event->GetDate().GetTotal());
      EXPECT_EQ(read->GetCutsceneEvent(), yarvo::kernel::cl_String("StartTrial"));
      EXPECT_NE(read->GetCutscene(), nullptr);
      EXPECT_TRUE(read->GetText().IsEmpty()) << "the 8-bit text is dropped";
    } else if (read) {
      EXPECT_EQ(read->GetDate().GetTotal(), 0);
      EXPECT_EQ(read->GetCutscene(), nullptr);
    }
    again->Exit();
  }
}

TEST_F(SettlementScheduleSaveTest, AnOldWorldOrScheduleReadsNoCalendar) {
  Planned();
  Hold();
  unsigned const current = cl_SettlementSchedule::m_cs.m_ClassVersion;
  cl_SettlementSchedule::m_cs.m_ClassVersion = 1;
  std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
  cl_SettlementSchedule::m_cs.m_ClassVersion = current;
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
  ASSERT_TRUE(loaded);
  cl_SettlementSchedule* schedule = LoadedSchedule(*again);
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->GetNextDate().GetTotal(), 0);
  EXPECT_EQ(schedule->GetSettlement(), nullptr);
  again->Exit();

  // A world before version 23 kept no calendar in its schedules: nothing is read.
  cl_SettlementSchedule fresh;
  recordtest::t_Bytes const record = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned const world = cl_OrvelWorld::m_cs.m_ClassVersion;
  cl_OrvelWorld::m_cs.m_ClassVersion = 22;
  // Starts at -1 so that only a real count of 8, the whole record, passes: Load has to succeed
  // without taking a byte.
  int left = -1;
  EXPECT_TRUE(recordtest::ReadFrom(record, [&](yarvo::kernel::cl_SerializeStream& stream) {
    bool const read = fresh.Load(stream);
    left = stream.BytesLeft();
    return read;
  }));
  cl_OrvelWorld::m_cs.m_ClassVersion = world;
  EXPECT_EQ(left, 8);
}

TEST_F(SettlementScheduleSaveTest, ADamagedEventFailsWhole) {
  cl_SettlementEvent* event = Planned();
  Hold();
  // Uncompressed, so that the name can be found and the bytes patched in place.
  std::vector<unsigned char> const plain = worldsave::SaveWorld(
      *m_spWorld, yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  // The cutscene event's name, then the text: make the text's count promise more units than
  // are left.
  std::vector<unsigned char> const name = {10, 0, 0, 0, 'S', 't', 'a', 'r', 't', 'T', 'r', 'i', 'a', 'l'};
  auto const at = std::search(plain.begin(), plain.end(), name.begin(), name.end());
  ASSERT_NE(at, plain.end());
  std::vector<unsigned char> damaged = plain;
  // The text's count starts right after the 14 bytes of the name: a length of 10 in four bytes and
  // ten letters.
  std::size_t const text = static_cast<std::size_t>(at - plain.begin()) + name.size();
  // Byte 2 of a little-endian count weighs 65,536, so 0x7F makes it at least 127 * 65,536 =
  // 8,323,072 units.
  damaged[text + 2] = 0x7F;
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> broken = worldsave::LoadWorld(damaged, &loaded);
  ASSERT_NE(broken, nullptr);
  auto* read =
      yarvo::DynamicCast<cl_SettlementEvent>(static_cast<yarvo::cl_Root*>(broken->GetObjectByID(event->GetID())));
  // Date and name stand before the damaged text in the record, yet neither may be kept: the event
  // is either absent or has its defaults.
  if (read) {
    EXPECT_EQ(read->GetDate().GetTotal(), 0);
    EXPECT_TRUE(read->GetCutsceneEvent().IsEmpty());
  }
  broken->Exit();
}

}  // namespace
}  // namespace worldtest
