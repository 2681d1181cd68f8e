// The world's schedule: when entries run and in which order, how repeating entries come back,
// triggers, lookups and removals, its record (golden bytes, round trip, damage, older layouts,
// the classes it may make) and its place in the world's clock and record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvelWorldFixture.h"
#include "RecordStream.h"
#include "ScheduleRecorder.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/SimSchedule.h"

namespace scheduletest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using recordtest::t_Bytes;

// An event object that counts its runs and keeps one value of its own in its record.
class cl_CountingEvent : public i_ScheduleEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CountingEvent"; }
  char const* NameOfBaseClass() const override { return "i_ScheduleEvent"; }
  bool Execute(playcore::cl_SimWorld*) override {
    ++m_Runs;
    return true;
  }
  // The base record goes first and the value follows as the last four bytes. Load must read in the
  // same order. m_Runs is left out, so a loaded event starts again at 0 runs.
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!i_ScheduleEvent::Save(stream)) return false;
    stream << m_Value;
    return true;
  }
  // The four bytes are asked for before the read, so a record cut inside the value is reported as
  // a failure. The test that cuts the schedule's bytes at every length depends on this answer.
  bool Load(kernel::cl_SerializeStream& stream) override {
    if (!i_ScheduleEvent::Load(stream) || stream.BytesLeft() < 4) return false;
    stream >> m_Value;
    return true;
  }
  int m_Runs = 0;
  int m_Value = 0;
};
YARVO_IMPLEMENT_CLASS(cl_CountingEvent, i_ScheduleEvent, 0)

// A registered class that is no schedule event and counts how often it is made.
class cl_CountedRoot : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  // Counting in the constructor catches an object that is made and thrown away again, which
  // looking at the loaded entry alone would not show.
  cl_CountedRoot() { ++ms_Made; }
  char const* NameOfClass() const override { return "cl_CountedRoot"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }
  // Shared by the whole test program, so a test sets it to 0 before it counts.
  static inline int ms_Made = 0;
};
YARVO_IMPLEMENT_CLASS(cl_CountedRoot, cl_RootRef, 0)

namespace {

// The savegame flags with the compress bit cleared. Both world saves below use the same flags, so
// their bytes can be compared directly.
constexpr unsigned kPlain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;

cl_OrvelTime T(int round, int hour, int minute) { return cl_OrvelTime(round, hour, minute); }

// Low byte first: 1402 is 0x057A and becomes 7A 05.
void Put16(t_Bytes& bytes, int value) {
  bytes.push_back(static_cast<unsigned char>(value & 0xFF));
  bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}
// Low byte first, four bytes. The 64-bit parameter takes text sizes as well as negative ids
// without a cast at each call; -1 becomes FF FF FF FF.
void Put32(t_Bytes& bytes, int64_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}
// The length as 32 bits, then the characters with no closing zero: "x" becomes 01 00 00 00 78.
void PutText(t_Bytes& bytes, std::string const& text) {
  Put32(bytes, static_cast<int64_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

class SimScheduleTest : public worldtest::OrvelWorldFixture {
 protected:
  cl_SimSchedule& Schedule() { return *m_spWorld->GetSchedule(); }
  // The schedule bound to the world with its clock at the time.
  void StartAt(cl_OrvelTime const& time) {
    m_spWorld->SetClock(time);
    Schedule().Init(m_spWorld);
  }
  // Sets the clock straight to the time and pings once. The minutes jumped over get no ping of
  // their own, so entries that fell due in them run in this one.
  void PingAt(cl_OrvelTime const& time) {
    m_spWorld->SetClock(time);
    Schedule().PingMinute();
  }
  cl_ScheduleRecorder* Recorder(int id) {
    return Enter(cl_SmartPointer<cl_ScheduleRecorder>(new cl_ScheduleRecorder()), id);
  }
  // Takes the object out of the world at once, so that the next schedule call already finds its
  // target gone. The caller's pointer is used after this only to name the target and to read what
  // it heard.
  void Remove(playcore::cl_SimObject* object) {
    m_spWorld->DetachObject(*object);
    m_spWorld->RemoveObjects();
  }
  // The record of the schedule alone, without the world around it, so that two schedules can be
  // compared byte by byte.
  static t_Bytes Saved(cl_SimSchedule& schedule) {
    return recordtest::Written([&](auto& stream) { schedule.Save(stream); });
  }
};

// ---- running

TEST_F(SimScheduleTest, EntriesOfOneMinuteRunAtTheNextMinuteInTheOrderTheyWereFiled) {
  StartAt(T(2, 9, 0));
  cl_ScheduleRecorder* target = Recorder(11);
  // The same minute three times: their order can come only from the order of filing.
  for (char const* name : {"first", "second", "third"}) {
    ASSERT_TRUE(
        Schedule().AddEvent(name, target, T(2, 10, 0), EN_SCHEDULE_ONCE, 1, nullptr, nullptr));
  }
  // A one-shot entry in the past stays there and runs at the next ping.
  cl_OrvelTime when;
  // The clock stands at round 2, 9:00, so this time lies in the previous round. A repeating entry
  // would be moved forward here, a one-shot entry keeps its time.
  ASSERT_TRUE(
      Schedule().AddEvent("late", target, T(1, 20, 0), EN_SCHEDULE_ONCE, 2, nullptr, &when));
  EXPECT_EQ(when, T(1, 20, 0));

  PingAt(T(2, 10, 0));  // 10:00 is not before 10:00
  EXPECT_EQ(target->Names(), (std::vector<std::string>{"late"}));
  // "late" left the schedule when it ran at 10:00, so it is heard once although a second ping
  // follows.
  PingAt(T(2, 10, 1));
  EXPECT_EQ(target->Names(), (std::vector<std::string>{"late", "first", "second", "third"}));
  // Index 1 is "first". The time heard is the clock of the ping, 10:01, not the 10:00 it was filed
  // for.
  EXPECT_EQ(target->m_Heard[1].m_At, T(2, 10, 1).GetTotal());
  EXPECT_EQ(target->m_Heard[1].m_Param, 1);
  EXPECT_EQ(Schedule().GetEventCount(), 0);
}

TEST_F(SimScheduleTest, RepeatingEntriesComeBackAtTheirNextOccurrence) {
  // One target serves all cases, so what it heard and what it answers are set anew in each round
  // of the loop.
  cl_ScheduleRecorder* target = Recorder(12);
  struct st_Case {
    char const* m_What;
    // A plain int, because the table also holds 7 and -2, which are no schedule types; the cast is
    // made at the call.
    int m_Type;
    cl_OrvelTime m_Now;    // when the entry is filed
    cl_OrvelTime m_Asked;  // the time it is filed for
    // Differs from the asked time when a repeating entry is filed in the past. Hourly, asked for
    // 3:15 of round 1 with the clock at round 5, 12:30: 12:15 is already over, so it gets 13:15.
    // Daily, asked for 8:00 with the clock at round 5, 12:00: it gets 8:00 of round 6, while 18:00
    // is still ahead and stays in round 5.
    cl_OrvelTime m_Filed;  // the time it gets
    cl_OrvelTime m_Ping;   // the ping that runs it
    bool m_Again;          // whether it comes back
    // Counted from the filed time, not from the ping: a daily entry filed for round 2, 10:00 and
    // run at 10:01 comes back at 10:00 of round 3. The yearly type adds four rounds, from 2 to 6.
    cl_OrvelTime m_Next;   // and when
    bool m_Answer = true;  // what the target answers
  } const cases[] = {
      {"daily 10:00 runs at 10:01, back at 10:00 of the next round", EN_SCHEDULE_ROUNDLY,
       T(2, 9, 0), T(2, 10, 0), T(2, 10, 0), T(2, 10, 1), true, T(3, 10, 0)},
      {"hourly", EN_SCHEDULE_HOURLY, T(2, 9, 0), T(2, 10, 0), T(2, 10, 0), T(2, 10, 1), true,
       T(2, 11, 0)},
      {"every four rounds", EN_SCHEDULE_YEARLY, T(2, 9, 0), T(2, 10, 0), T(2, 10, 0), T(2, 10, 1),
       true, T(6, 10, 0)},
      {"a past daily entry moves on before it is filed", EN_SCHEDULE_ROUNDLY, T(5, 12, 0),
       T(2, 8, 0), T(6, 8, 0), T(6, 8, 1), true, T(7, 8, 0)},
      {"a past hourly entry keeps its minute", EN_SCHEDULE_HOURLY, T(5, 12, 30), T(1, 3, 15),
       T(5, 13, 15), T(5, 13, 16), true, T(5, 14, 15)},
      {"a daily entry later today stays today", EN_SCHEDULE_ROUNDLY, T(5, 12, 0), T(1, 18, 0),
       T(5, 18, 0), T(5, 18, 1), true, T(6, 18, 0)},
      {"once", EN_SCHEDULE_ONCE, T(2, 9, 0), T(2, 10, 0), T(2, 10, 0), T(2, 10, 1), false, {}},
      {"a type outside 0..3 runs once",
       7,
       T(2, 9, 0),
       T(2, 10, 0),
       T(2, 10, 0),
       T(2, 10, 1),
       false,
       {}},
      {"a type outside 0..3 in the past is not moved",
       -2,
       T(5, 12, 0),
       T(2, 8, 0),
       T(2, 8, 0),
       T(5, 12, 1),
       false,
       {}},
      {"a daily entry its target refuses",
       EN_SCHEDULE_ROUNDLY,
       T(2, 9, 0),
       T(2, 10, 0),
       T(2, 10, 0),
       T(2, 10, 1),
       false,
       {},
       false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_What);
    // A repeating entry of the case before is still filed at this point and would spoil the
    // counts.
    Schedule().Clear();
    target->m_Heard.clear();
    target->m_bAnswer = c.m_Answer;
    // The clock must stand at the case's time before the entry is filed, since AddEvent judges by
    // it whether the asked time is past.
    StartAt(c.m_Now);
    cl_OrvelTime when;
    ASSERT_TRUE(Schedule().AddEvent("entry", target, c.m_Asked,
                                    static_cast<en_ScheduleType>(c.m_Type), 3, nullptr, &when));
    EXPECT_EQ(when, c.m_Filed);
    ASSERT_EQ(Schedule().GetEventCount(), 1);
    EXPECT_EQ(Schedule().GetEvent(0)->m_Time, c.m_Filed);
    // For these cases the minute before the ping is the filed minute itself, and an entry does not
    // run in its own minute. An entry left in the past is already due and would run at the earlier
    // ping, so it skips this check.
    if (!(c.m_Filed < c.m_Now)) {
      cl_OrvelTime before = c.m_Ping;
      before.AddMinutes(-1);
      PingAt(before);
      EXPECT_TRUE(target->m_Heard.empty());
    }
    PingAt(c.m_Ping);
    // The entry whose target refuses is heard once as well: the answer false does not stop the
    // run, it stops the return.
    EXPECT_EQ(target->m_Heard.size(), 1u);
    ASSERT_EQ(Schedule().GetEventCount(), c.m_Again ? 1 : 0);
    if (c.m_Again) {
      EXPECT_EQ(Schedule().GetEvent(0)->m_Time, c.m_Next);
      EXPECT_EQ(Schedule().GetEvent(0)->m_Param, 3);
      PingAt(c.m_Ping);  // the copy is not due in the same minute again
      EXPECT_EQ(target->m_Heard.size(), 1u);
    }
  }
}

TEST_F(SimScheduleTest, AnEntryWithoutTargetRunsItsEventObjectAndOneWithNeitherIsDropped) {
  StartAt(T(2, 9, 0));
  // The test keeps its own pointer to the event object, so the runs can be read after the ping.
  cl_SmartPointer<cl_CountingEvent> event = new cl_CountingEvent();
  ASSERT_TRUE(
      Schedule().AddEvent("call", nullptr, T(2, 10, 0), EN_SCHEDULE_ROUNDLY, -1, event, nullptr));
  // Filing takes an entry with neither target nor event object; it is the ping that drops it,
  // although its type is daily.
  ASSERT_TRUE(Schedule().AddEvent("empty", nullptr, T(2, 10, 0), EN_SCHEDULE_ROUNDLY, -1, nullptr,
                                  nullptr));
  EXPECT_EQ(Schedule().GetEvent(0)->m_ObjectID, -1);
  PingAt(T(2, 10, 1));
  EXPECT_EQ(event->m_Runs, 1);
  // The "call" entry came back because its event object answered true, as a target would.
  ASSERT_EQ(Schedule().GetEventCount(), 1);
  EXPECT_EQ(Schedule().GetEvent(0)->m_Name, kernel::cl_String("call"));
  EXPECT_EQ(Schedule().GetEvent(0)->m_Time, T(3, 10, 0));
}

// A schedule without a world runs nothing; the world runs its own in the first tick of a
// minute only.
TEST_F(SimScheduleTest, TheWorldRunsItsScheduleInTheFirstTickOfEveryMinute) {
  cl_ScheduleRecorder* target = Recorder(13);
  // Init is not called on this one, so it has no world and no clock to compare with. Its entry for
  // time zero stays filed after the ping.
  cl_SmartPointer<cl_SimSchedule> unbound = new cl_SimSchedule();
  unbound->AddEvent("x", target, T(0, 0, 0), EN_SCHEDULE_ONCE, 0, nullptr, nullptr);
  unbound->PingMinute();
  EXPECT_EQ(unbound->GetEventCount(), 1);

  StartAt(T(1, 7, 0));
  ASSERT_TRUE(Schedule().AddEvent("GOTO_WORK", target, T(1, 8, 0), EN_SCHEDULE_ROUNDLY, 4, nullptr,
                                  nullptr));
  // The entry is due from here on, so the silence during ticks 1 to kTicksPerMinute - 1 shows that
  // those ticks do not ping the schedule.
  m_spWorld->SetClock(T(1, 8, 1));
  for (int tick = 1; tick < cl_OrvelWorld::kTicksPerMinute; ++tick) m_spWorld->TimeCheck(tick);
  EXPECT_TRUE(target->m_Heard.empty());
  // Tick 0 is the first of the minute and runs the schedule.
  m_spWorld->TimeCheck(0);
  EXPECT_EQ(target->Names(), (std::vector<std::string>{"GOTO_WORK"}));
  EXPECT_EQ(Schedule().GetEvent(0)->m_Time, T(2, 8, 0));
}

// ---- triggers, targets, lookups

TEST_F(SimScheduleTest, TriggersRunTheEntryAtTheLastOneAndAGoneTargetsEntryIsDropped) {
  StartAt(T(2, 9, 0));
  cl_ScheduleRecorder* target = Recorder(14);
  cl_ScheduleRecorder* gone = Recorder(15);
  // A trigger is matched by its target, so an entry without one is refused and nothing is filed.
  EXPECT_FALSE(Schedule().AddEventWithTrigger("door", nullptr, T(9, 0, 0), "knock", 3));
  EXPECT_EQ(Schedule().GetEventCount(), 0);
  ASSERT_TRUE(Schedule().AddEventWithTrigger("door", target, T(9, 0, 0), "knock", 3));
  EXPECT_EQ(Schedule().GetEvent(0)->m_Param, -1);
  // Both the trigger name and the target must match: here the name is wrong, in the next line the
  // target.
  EXPECT_FALSE(Schedule().TriggerEvent(target, "ring"));
  EXPECT_FALSE(Schedule().TriggerEvent(gone, "knock"));
  // The count starts at 3. Each of these two calls takes one off and answers true, which means
  // that an entry matched, not that it ran.
  EXPECT_TRUE(Schedule().TriggerEvent(target, "knock"));
  EXPECT_TRUE(Schedule().TriggerEvent(target, "knock"));
  EXPECT_TRUE(target->m_Heard.empty());
  EXPECT_EQ(Schedule().GetEvent(0)->m_TriggerCount, 1u);
  // The third call brings the count to 0 and runs the entry at once, with the clock still at round
  // 2, long before its filed time in round 9.
  EXPECT_TRUE(Schedule().TriggerEvent(target, "knock"));
  EXPECT_EQ(target->Names(), (std::vector<std::string>{"door"}));
  EXPECT_EQ(Schedule().GetEventCount(), 0);
  EXPECT_FALSE(Schedule().TriggerEvent(target, "knock"));

  // A gone target: its triggered-out entry still leaves; its timed entry is dropped unrun.
  ASSERT_TRUE(Schedule().AddEventWithTrigger("door", gone, T(9, 0, 0), "knock", 1));
  ASSERT_TRUE(Schedule().AddEvent("GOTO_WORK", gone, T(2, 10, 0), EN_SCHEDULE_ROUNDLY, 1, nullptr,
                                  nullptr));
  Remove(gone);
  // The answer is still true, because the entry is matched by its filed target and leaves the
  // schedule, although there is no one to run it on.
  EXPECT_TRUE(Schedule().TriggerEvent(gone, "knock"));
  EXPECT_EQ(Schedule().GetEventCount(), 1);
  // The daily entry would come back at 10:00 of round 3 if its target were there.
  PingAt(T(2, 10, 1));
  EXPECT_EQ(Schedule().GetEventCount(), 0);
  EXPECT_TRUE(gone->m_Heard.empty());
}

TEST_F(SimScheduleTest, EntriesAreFoundAndRemovedByNameAndTarget) {
  StartAt(T(1, 9, 0));
  cl_ScheduleRecorder* a = Recorder(21);
  cl_ScheduleRecorder* b = Recorder(22);
  Schedule().AddEvent("GOTO_WORK", a, T(1, 10, 0), EN_SCHEDULE_ROUNDLY, 1, nullptr, nullptr);
  Schedule().AddEvent("CLOSING_TIME", a, T(1, 18, 0), EN_SCHEDULE_ROUNDLY, -1, nullptr, nullptr);
  // Filed third but due first. The order by time is now: b at 9:30, a at 10:00, "call" at 12:00, a
  // at 18:00.
  Schedule().AddEvent("GOTO_WORK", b, T(1, 9, 30), EN_SCHEDULE_ONCE, 2, nullptr, nullptr);
  cl_SmartPointer<cl_CountingEvent> event = new cl_CountingEvent();
  Schedule().AddEvent("call", nullptr, T(1, 12, 0), EN_SCHEDULE_ONCE, -1, event, nullptr);

  std::vector<t_ScheduleEvent const*> ofA;
  Schedule().GetAllEventsById(21, ofA);
  ASSERT_EQ(ofA.size(), 2u);
  EXPECT_EQ(ofA[0]->m_Name, kernel::cl_String("GOTO_WORK"));
  EXPECT_EQ(ofA[1]->m_Name, kernel::cl_String("CLOSING_TIME"));
  EXPECT_EQ(ofA[1]->m_ObjectID, 21);
  std::vector<t_ScheduleEvent const*> all;
  // The id -1 asks for every entry, not just those without a target: four come back, in the order
  // by time.
  Schedule().GetAllEventsById(-1, all);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->m_TargetID, 22);
  EXPECT_EQ(all[2]->m_Name, kernel::cl_String("call"));
  // Valid indexes run from 0 to the count less one; one below and one above give null.
  EXPECT_EQ(Schedule().GetEvent(-1), nullptr);
  EXPECT_EQ(Schedule().GetEvent(4), nullptr);
  EXPECT_EQ(Schedule().GetEvent(3), all[3]);

  // With a target given, b's entry of the same name stays.
  Schedule().RemoveEventsByName(a, "GOTO_WORK");
  EXPECT_EQ(Schedule().GetEventCount(), 3);
  Schedule().RemoveEventsByName(nullptr, "goto_work");  // the name compares exactly
  EXPECT_EQ(Schedule().GetEventCount(), 3);
  // Without a target the name alone decides, so b's entry goes too. "call" at 12:00 is then the
  // first of the two left.
  Schedule().RemoveEventsByName(nullptr, "GOTO_WORK");
  ASSERT_EQ(Schedule().GetEventCount(), 2);
  EXPECT_EQ(Schedule().GetEvent(0)->m_Name, kernel::cl_String("call"));
  Schedule().Clear();
  EXPECT_EQ(Schedule().GetEventCount(), 0);
}

// ---- the record

// flags 1; one entry: target 21, round 3, 10:00, "GOTO_WORK", daily, object 21, param 7, no
// triggers.
t_Bytes OneEntryRecord() {
  t_Bytes bytes;
  Put32(bytes, 1);              // flags
  // These are bytes 4 to 7 of the record, which a later test overwrites to make the count
  // negative.
  Put32(bytes, 1);              // entries
  Put32(bytes, 21);             // target
  // Bytes 12 and 13. A later test replaces them with a year and a season.
  Put16(bytes, 3);              // round
  Put16(bytes, 10);             // hour
  Put16(bytes, 0);              // minute
  PutText(bytes, "GOTO_WORK");  // name
  Put32(bytes, 2);              // type: daily
  Put32(bytes, 21);             // object
  Put32(bytes, 7);              // param
  // With a count of 0 the entry ends here, without a trigger name. No class name follows either,
  // since the entry has an object.
  Put32(bytes, 0);              // trigger count
  return bytes;
}

TEST_F(SimScheduleTest, TheRecordHasItsLayoutAndRoundTripsWithItsEventObjects) {
  StartAt(T(3, 9, 0));
  cl_ScheduleRecorder* target = Recorder(21);
  Schedule().AddEvent("GOTO_WORK", target, T(3, 10, 0), EN_SCHEDULE_ROUNDLY, 7, nullptr, nullptr);
  EXPECT_EQ(Saved(Schedule()), OneEntryRecord());

  Schedule().AddEventWithTrigger("door", target, T(4, 6, 5), "knock", 2);
  cl_ScriptCallEvent* call =
      new cl_ScriptCallEvent(*m_spWorld, "call", cl_ScriptCallEvent::EN_KIND_DELAYED);
  call->m_Script = "Test/ScriptCall.lua";
  call->m_Function = "Record";
  call->m_iOwnerID = 21;
  // Due before the two entries filed earlier, and in the same minute as the next one. The saved
  // order is therefore script, counting, GOTO_WORK, door, bare.
  Schedule().AddEvent("script", nullptr, T(3, 9, 30), EN_SCHEDULE_ONCE, -1, call, nullptr);
  cl_SmartPointer<cl_CountingEvent> counting = new cl_CountingEvent();
  counting->m_Value = 99;
  Schedule().AddEvent("counting", nullptr, T(3, 9, 30), EN_SCHEDULE_HOURLY, -1, counting, nullptr);
  // Neither target nor event object: the record must bring this entry back with a null event.
  Schedule().AddEvent("bare", nullptr, T(5, 0, 0), EN_SCHEDULE_ONCE, -1, nullptr, nullptr);
  t_Bytes const bytes = Saved(Schedule());

  // This schedule is not bound to a world; loading and saving its record work without one.
  cl_SmartPointer<cl_SimSchedule> loaded = new cl_SimSchedule();
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& stream) { return loaded->Load(stream, 42); }));
  EXPECT_EQ(Saved(*loaded), bytes);
  ASSERT_EQ(loaded->GetEventCount(), 5);
  // Same-minute entries keep their order through the record.
  EXPECT_EQ(loaded->GetEvent(0)->m_Name, kernel::cl_String("script"));
  EXPECT_EQ(loaded->GetEvent(1)->m_Name, kernel::cl_String("counting"));
  // The cast shows that the entry got an object of its own class back, not just some schedule
  // event.
  auto* loadedCall = yarvo::DynamicCast<cl_ScriptCallEvent>(loaded->GetEvent(0)->m_spEvent.Get());
  ASSERT_NE(loadedCall, nullptr);
  EXPECT_EQ(loadedCall->m_Function, kernel::cl_String("Record"));
  EXPECT_EQ(loadedCall->m_iOwnerID, 21);
  auto* loadedCounting = yarvo::DynamicCast<cl_CountingEvent>(loaded->GetEvent(1)->m_spEvent.Get());
  ASSERT_NE(loadedCounting, nullptr);
  EXPECT_EQ(loadedCounting->m_Value, 99);
  EXPECT_EQ(loaded->GetEvent(3)->m_TriggerName, kernel::cl_String("knock"));
  EXPECT_EQ(loaded->GetEvent(3)->m_TriggerCount, 2u);
  EXPECT_EQ(loaded->GetEvent(4)->m_spEvent.Get(), nullptr);

  // Cut anywhere, or with a count beyond the bytes: the record fails whole, and the schedule
  // keeps what it held.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    // The first cut bytes, from an empty record up to one that lacks its last byte.
    t_Bytes const shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(recordtest::ReadFrom(shorter, [&](auto& stream) {
      return loaded->Load(stream, 42);
    })) << cut;
  }
  EXPECT_EQ(Saved(*loaded), bytes);
  t_Bytes negative = OneEntryRecord();
  // Bytes 4 to 7 hold the number of entries, after the flags.
  negative[4] = negative[5] = negative[6] = negative[7] = 0xFF;  // count -1
  EXPECT_FALSE(
      recordtest::ReadFrom(negative, [&](auto& stream) { return loaded->Load(stream, 42); }));
  EXPECT_EQ(Saved(*loaded), bytes);
}

TEST_F(SimScheduleTest, OlderRecordsLoadByTheWorldsVersion) {
  // One entry as each layout wrote it; `first` is the first layout (worlds before 15).
  auto entry = [](bool oldBlock, bool first) {
    t_Bytes bytes;
    Put32(bytes, 5);     // flags
    Put32(bytes, 1);     // entries
    Put32(bytes, 30);    // target
    // Year and season take four bytes where OneEntryRecord has a two-byte round.
    Put16(bytes, 1402);  // a year ...
    Put16(bytes, 1);     // ... and its season
    Put16(bytes, 8);
    Put16(bytes, 30);
    // Ten bytes in all, which the loader must step over to find the name at its place.
    if (oldBlock) {
      Put32(bytes, 77);  // dropped
      Put16(bytes, 1);
      Put16(bytes, 2);
      Put16(bytes, 3);
    }
    PutText(bytes, "old");
    Put32(bytes, 0);      // type
    Put32(bytes, 30);     // object
    Put32(bytes, 4);      // param
    // A count other than 0 is followed by the trigger's name.
    Put32(bytes, 2);      // trigger count
    PutText(bytes, "x");  // trigger name
    // The first layout writes name, type, object and param a second time, and the second values
    // win: "new", 2, 31 and 6 in the table below.
    if (first) {
      PutText(bytes, "new");
      Put32(bytes, 2);
      Put32(bytes, 31);
      Put32(bytes, 6);
    }
    return bytes;
  };
  struct st_Case {
    char const* m_What;
    t_Bytes m_Bytes;
    int m_Version;  // -1: LoadVersion1
    bool m_Loads;
    char const* m_Name;
    int m_Type, m_Object, m_Param;
    unsigned m_Triggers;
  } const cases[] = {
      {"world 21: the extra block", entry(true, false), 21, true, "old", 0, 30, 4, 2},
      {"world 22: no extra block", entry(false, false), 22, true, "old", 0, 30, 4, 2},
      {"world 21 without the block is short", entry(false, false), 21, false, "", 0, 0, 0, 0},
      {"the first layout repeats four fields", entry(true, true), -1, true, "new", 2, 31, 6, 0},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_What);
    cl_SmartPointer<cl_SimSchedule> schedule = new cl_SimSchedule();
    bool const loaded = recordtest::ReadFrom(c.m_Bytes, [&](auto& stream) {
      // The version decides whether the ten-byte block is expected; the first layout has a loader
      // of its own.
      return c.m_Version < 0 ? schedule->LoadVersion1(stream) : schedule->Load(stream, c.m_Version);
    });
    ASSERT_EQ(loaded, c.m_Loads);
    if (!loaded) continue;
    EXPECT_EQ(schedule->GetFlags(), 5u);
    ASSERT_EQ(schedule->GetEventCount(), 1);
    t_ScheduleEvent const& e = *schedule->GetEvent(0);
    // Rounds count from the year 1400, four to a year: (1402 - 1400) * 4 + 1 = 9.
    EXPECT_EQ(e.m_Time, T(9, 8, 30));  // season 1 of year 1402
    EXPECT_EQ(e.m_Name, kernel::cl_String(c.m_Name));
    EXPECT_EQ(e.m_Type, c.m_Type);
    EXPECT_EQ(e.m_ObjectID, c.m_Object);
    EXPECT_EQ(e.m_Param, c.m_Param);
    EXPECT_EQ(e.m_TriggerCount, c.m_Triggers);
  }

  // Year 1750, season 0 is round 1400, which the current layout would write as a year: no
  // schedule can hold it, and the record fails.
  t_Bytes beyond = OneEntryRecord();
  // 0x06D6 is 1750, low byte first, then season 0: (1750 - 1400) * 4 + 0 = 1400.
  t_Bytes const yearAndSeason = {0xD6, 0x06, 0x00, 0x00};
  // Takes out the two bytes of the round; the year and season put in at the same place make the
  // record two bytes longer.
  beyond.erase(beyond.begin() + 12, beyond.begin() + 14);
  beyond.insert(beyond.begin() + 12, yearAndSeason.begin(), yearAndSeason.end());
  cl_SmartPointer<cl_SimSchedule> schedule = new cl_SimSchedule();
  EXPECT_FALSE(
      recordtest::ReadFrom(beyond, [&](auto& stream) { return schedule->Load(stream, 42); }));
  EXPECT_EQ(schedule->GetEventCount(), 0);
}

// A savegame names the class of an entry's event object; only a schedule event is made.
TEST_F(SimScheduleTest, TheLoaderMakesOnlyScheduleEvents) {
  auto record = [](char const* className) {
    t_Bytes bytes;
    Put32(bytes, 1);
    Put32(bytes, 2);
    // Two entries, so that the second shows whether reading went on at the right byte after the
    // first one's class was turned down.
    for (int i = 0; i < 2; ++i) {
      Put32(bytes, -1);  // no target
      Put16(bytes, 1);
      Put16(bytes, 2);
      Put16(bytes, i);
      PutText(bytes, "e");
      Put32(bytes, 0);
      // An object of -1 is what makes the loader read a class name at the end of the entry.
      Put32(bytes, -1);  // an event entry
      Put32(bytes, -1);
      Put32(bytes, 0);
      PutText(bytes, className);
    }
    return bytes;
  };
  services::cl_LogCapture log;
  for (char const* className : {"cl_CountedRoot", "cl_NoSuchClass", "cl_SimSchedule", ""}) {
    SCOPED_TRACE(className);
    cl_CountedRoot::ms_Made = 0;
    cl_SmartPointer<cl_SimSchedule> schedule = new cl_SimSchedule();
    // A class that is turned down does not fail the record: the entry stays, without an event
    // object.
    ASSERT_TRUE(recordtest::ReadFrom(record(className),
                                     [&](auto& stream) { return schedule->Load(stream, 42); }));
    ASSERT_EQ(schedule->GetEventCount(), 2);
    EXPECT_EQ(schedule->GetEvent(0)->m_spEvent.Get(), nullptr);
    // Round 1, hour 2, minute 1: the minute is the entry's index in the record.
    EXPECT_EQ(schedule->GetEvent(1)->m_Time, T(1, 2, 1));
    // The registered class was not even constructed, so the check comes before the object is made.
    EXPECT_EQ(cl_CountedRoot::ms_Made, 0);
  }
}

// The world keeps its schedule in its record and binds the loaded one to itself.
TEST_F(SimScheduleTest, TheWorldRecordKeepsTheScheduleAndBindsItOnLoading) {
  StartAt(T(1, 7, 59));
  // Made by the world from its class name, not entered under a fixed id as in the other tests, so
  // the id is asked for afterwards.
  auto* target = yarvo::DynamicCast<cl_ScheduleRecorder>(
      m_spWorld->CreateNewObject("cl_ScheduleRecorder", nullptr));
  ASSERT_NE(target, nullptr);
  int const id = target->GetID();
  Schedule().AddEvent("GOTO_WORK", target, T(1, 8, 0), EN_SCHEDULE_ROUNDLY, 4, nullptr, nullptr);
  Schedule().AddEvent("call", nullptr, T(2, 0, 0), EN_SCHEDULE_ONCE, -1, new cl_CountingEvent(),
                      nullptr);
  // The clock moves past 8:00 without a ping, so the entry is saved while due but not yet run.
  m_spWorld->SetClock(T(1, 8, 1));
  t_Bytes const bytes = worldsave::SaveWorld(*m_spWorld, kPlain);

  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  cl_SimSchedule& schedule = *loaded->GetSchedule();
  EXPECT_EQ(schedule.GetWorld(), loaded.Get());
  EXPECT_EQ(schedule.GetNow(), T(1, 8, 1));
  ASSERT_EQ(schedule.GetEventCount(), 2);
  // Must come before the ping, which moves the daily entry to the next round and so changes the
  // record.
  EXPECT_EQ(worldsave::SaveWorld(*loaded, kPlain), bytes);
  // The loaded entry's target is the loaded world's object.
  schedule.PingMinute();
  // The id is the same in both worlds, but the objects are two: the one in the loaded world hears
  // the entry, and the original hears nothing.
  auto* loadedTarget = yarvo::DynamicCast<cl_ScheduleRecorder>(loaded->GetObjectByID(id));
  ASSERT_NE(loadedTarget, nullptr);
  EXPECT_EQ(loadedTarget->Names(), (std::vector<std::string>{"GOTO_WORK"}));
  EXPECT_TRUE(target->m_Heard.empty());
  loaded->Exit();
}

}  // namespace
}  // namespace scheduletest
