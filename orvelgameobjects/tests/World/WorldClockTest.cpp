// The world's clock: frames into ticks and minutes, the computer players' slots, the pings of
// each tick in their order, dead objects and dead men, the static world and the sync log.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "SimDouble.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "playcore/SimObject.h"
#include "services/SyncLogger.h"

namespace objtest {

// What the probes heard, one line each: "<id> minute", "<id> five", "<id> hour", "day",
// "sim released".
inline std::vector<std::string>& Pings() {
  static std::vector<std::string> pings;
  return pings;
}

class cl_PingProbe : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PingProbe"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  void PingMinute() override {
    Note("minute");
    if (ms_OnMinute) ms_OnMinute(GetID());
  }
  void Ping5Minutes() override {
    Note("five");
    if (ms_OnFive) ms_OnFive(GetID());
  }
  void PingHour() override { Note("hour"); }
  void Note(char const* what) { Pings().push_back(std::to_string(GetID()) + " " + what); }
  // Called after the minute's and the five-minute note with the probe's identifier.
  static inline std::function<void(int)> ms_OnMinute;
  static inline std::function<void(int)> ms_OnFive;
};
YARVO_IMPLEMENT_CLASS(cl_PingProbe, cl_OrvelObject, 0)

// Registered as a dynasty of exactly its class: it keeps the dynasty's create struct.
class cl_DayProbe : public cl_Dynasty {
 public:
  void PingDay() override { Pings().push_back("day"); }
};

namespace {

constexpr char const* kStates = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'dead', NULL);
)";

struct WorldClock : ObjectWorldFixture {
  void SetUp() override {
    ObjectWorldFixture::SetUp();
    Open(kStates);
    Pings().clear();
    // The sims are the dead men the clock lets go.
    simdouble::cl_Sim::ms_OnRelease = [](int) { Pings().push_back("sim released"); };
  }
  void TearDown() override {
    m_Probes.clear();
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    yarvo::services::cl_SyncLogger::GetInstance()->SetActive(false);
    yarvo::services::cl_SyncLogger::GetInstance()->Reset();
    ObjectWorldFixture::TearDown();
    simdouble::cl_Sim::ms_OnRelease = nullptr;
    cl_PingProbe::ms_OnFive = nullptr;
    cl_PingProbe::ms_OnMinute = nullptr;
    Pings().clear();
  }
  // A probe of the given identifier, attached to the world and kept for the test.
  cl_PingProbe* AddProbe(int id) {
    cl_SmartPointer<cl_PingProbe> probe = new cl_PingProbe();
    probe->SetID(id);
    m_spWorld->AttachObject(*probe);
    m_Probes.push_back(probe);
    return probe.Get();
  }
  std::vector<cl_SmartPointer<cl_PingProbe>> m_Probes;
  // Probes until every bucket of identifiers has one, in identifier order.
  std::vector<cl_PingProbe*> ProbeEveryBucket() {
    std::vector<cl_PingProbe*> probes;
    while (probes.size() < 16) probes.push_back(Make<cl_PingProbe>("cl_PingProbe"));
    return probes;
  }
  int Count(std::string const& suffix) const {
    int n = 0;
    for (auto const& line : Pings()) n += line.size() >= suffix.size() && line.ends_with(suffix);
    return n;
  }
};

TEST_F(WorldClock, FramesBecomeTicksMinutesAndSlots) {
  struct st_Case {
    char const* what;
    int tick;
    float tickTime, aiTime;
    int aiSlot;
    float length;
    int ticks;  // minute pings: one probe in each bucket
    int endTick;
    float endTickTime;
    int endSlot;
    float endAITime;
    int minutes;  // the clock moved on by
  } const cases[] = {
      {"0.2 s: three ticks", 0, 0.0f, 0.0f, 0, 0.2f, 3, 3, 0.0125f, 0, 0.2f, 0},
      {"0.05 s: no tick", 0, 0.0f, 0.0f, 0, 0.05f, 0, 0, 0.05f, 0, 0.05f, 0},
      {"after tick 15 the minute turns", 15, 0.0f, 0.0f, 0, 0.0625f, 1, 0, 0.0f, 0, 0.0625f, 1},
      {"0.7 s: one slot, the rest kept", 0, 0.0f, 0.0f, 3, 0.7f, 11, 11, 0.0125f, 4, 0.4f, 0},
      {"the slot after 15 is 0", 0, 0.0f, 0.25f, 15, 0.1f, 1, 1, 0.0375f, 0, 0.05f, 0},
  };
  auto probes = ProbeEveryBucket();
  for (auto const& c : cases) {
    Pings().clear();
    m_spWorld->SetClock(cl_OrvelTime(0, 10, 7));
    m_spWorld->SetClockPhase(c.tick, c.tickTime, c.aiTime, c.aiSlot);
    m_spWorld->ProcessUpdate(0.0f, c.length);
    EXPECT_EQ(Count(" minute"), c.ticks) << c.what;
    EXPECT_EQ(m_spWorld->GetTick(), c.endTick) << c.what;
    EXPECT_NEAR(m_spWorld->GetTickTime(), c.endTickTime, 1e-6) << c.what;
    EXPECT_EQ(m_spWorld->GetAISlot(), c.endSlot) << c.what;
    EXPECT_NEAR(m_spWorld->GetAITime(), c.endAITime, 1e-6) << c.what;
    EXPECT_EQ(m_spWorld->GetTime().GetTotal(), cl_OrvelTime(0, 10, 7).GetTotal() + c.minutes)
        << c.what;
    // The game time is the clock's before the frame's ticks.
    EXPECT_FLOAT_EQ(m_spWorld->GetGametime(), 10.0f + 7 * 0.0166666f) << c.what;
  }
  // Each tick reaches its own bucket: a whole minute pings every probe once.
  Pings().clear();
  m_spWorld->SetClockPhase(0, 0.0f, 0.0f, 0);
  m_spWorld->ProcessUpdate(0.0f, 1.0f);
  std::vector<std::string> expected;
  for (int k = 0; k < 16; ++k) {
    for (auto* probe : probes) {
      if ((probe->GetID() & 15) == k)
        expected.push_back(std::to_string(probe->GetID()) + " minute");
    }
  }
  EXPECT_EQ(Pings(), expected);
}

TEST_F(WorldClock, AtTheLastTickOfMidnightTheHourAndDayFollowTheMinuteAndFiveMinutePings) {
  // Two probes in bucket 15 and one in another bucket, a dynasty and a dead sim due to go.
  std::vector<cl_PingProbe*> bucket15, other;
  while (bucket15.size() < 2 || other.empty()) {
    cl_PingProbe* probe = Make<cl_PingProbe>("cl_PingProbe");
    ((probe->GetID() & 15) == 15 ? bucket15 : other).push_back(probe);
  }
  auto* dynasty = new cl_DayProbe();
  dynasty->SetID(m_spWorld->GetNextObjectID());
  m_spWorld->AttachObject(*dynasty);
  {
    cl_SmartPointer<simdouble::cl_Sim> sim = new simdouble::cl_Sim();
    sim->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddDeadMan(sim, -1.0f);  // timed out already
  }
  m_spWorld->SetClock(cl_OrvelTime(1, 0, 0));
  m_spWorld->SetClockPhase(15, 0.0f, 0.0f, 0);
  Pings().clear();
  m_spWorld->ProcessUpdate(0.0f, 0.0625f);

  std::vector<std::string> expected;
  for (auto* probe : bucket15) expected.push_back(std::to_string(probe->GetID()) + " minute");
  for (auto* probe : bucket15) expected.push_back(std::to_string(probe->GetID()) + " five");
  expected.push_back("sim released");
  std::vector<cl_PingProbe*> all = bucket15;
  all.insert(all.end(), other.begin(), other.end());
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->GetID() < b->GetID(); });
  for (auto* probe : all) expected.push_back(std::to_string(probe->GetID()) + " hour");
  expected.push_back("day");
  EXPECT_EQ(Pings(), expected);
  EXPECT_EQ(m_spWorld->GetTime().Minute(), 1);
}

TEST_F(WorldClock, TheFiveMinutePingReachesItsBucketAcrossGapsAndWhatAPingAdds) {
  // Identifiers far apart and up to the largest; the probe 19 adds 35 (its bucket, ahead) and
  // 52 (another bucket) while the walk is on.
  auto add = [this](int id) { AddProbe(id); };
  for (int id : {3, 5, 19, 20, 1000, 1011, std::numeric_limits<int>::max() - 1,
                 std::numeric_limits<int>::max()})
    add(id);
  m_spWorld->SetClock(cl_OrvelTime(0, 5, 10));
  cl_PingProbe::ms_OnFive = [&](int id) {
    if (id != 19) return;
    add(35);
    add(52);
  };
  m_spWorld->Ping5Minutes(3);
  EXPECT_EQ(Pings(), (std::vector<std::string>{"3 five", "19 five", "35 five", "1011 five"}));
  Pings().clear();
  cl_PingProbe::ms_OnFive = nullptr;
  m_spWorld->Ping5Minutes(15);
  EXPECT_EQ(Pings(),
            std::vector<std::string>{std::to_string(std::numeric_limits<int>::max()) + " five"});
  Pings().clear();
  m_spWorld->Ping5Minutes(16);  // no identifier is in a bucket past the minute's ticks
  EXPECT_TRUE(Pings().empty());
}

// The five-minute pings keep buckets of the object table: whatever changes the table between two
// walks (objects attached, removed, one removed and another attached under its identifier, the
// world saved and loaded) and whatever dies, each tick pings what the table's own walk reaches,
// and a ping that changes the table mid-walk hands the rest of the walk to the table.
TEST_F(WorldClock, TheFiveMinuteBucketsPingWhatTheTableHoldsHoweverItChanged) {
  // The table's walk: the game objects of the bucket not dead, in ascending identifier.
  auto tableWalk = [](cl_OrvelWorld const& world, int tick) {
    std::vector<std::string> pings;
    for (auto const& [id, entry] : world.GetObjects()) {
      auto* object = yarvo::DynamicCast<cl_OrvelObject>(entry.Get());
      if ((id & 15) == tick && object && !object->GetState(STATE_DEAD))
        pings.push_back(std::to_string(id) + " five");
    }
    return pings;
  };
  auto everyTick = [&](cl_OrvelWorld& world, char const* what) {
    for (int tick = 0; tick < 16; ++tick) {
      Pings().clear();
      world.Ping5Minutes(tick);
      EXPECT_EQ(Pings(), tableWalk(world, tick)) << what << ", tick " << tick;
    }
  };
  auto remove = [this](int id) {
    if (yarvo::playcore::cl_SimObject* object = m_spWorld->GetObjectByID(id)) {
      m_spWorld->DetachObject(*object);
      m_spWorld->RemoveObjects();
    }
  };
  auto probe = [this](int id) {
    return yarvo::DynamicCast<cl_PingProbe>(m_spWorld->GetObjectByID(id));
  };
  for (int id = 1; id <= 40; ++id) AddProbe(id);
  // A framework object of no game class shares a bucket and is passed over.
  cl_SmartPointer<yarvo::playcore::cl_SimObject> plain = new yarvo::playcore::cl_SimObject();
  plain->SetID(51);
  m_spWorld->AttachObject(*plain);
  m_spWorld->SetClock(cl_OrvelTime(0, 5, 10));
  struct st_Step {
    char const* what;
    std::function<void()> change;
  } const steps[] = {
      {"as made", [] {}},
      {"attached in several buckets",
       [&] {
         for (int id : {100, 103, 119, 1000}) AddProbe(id);
       }},
      {"removed",
       [&] {
         remove(3);
         remove(119);
       }},
      // The one removed dies, so that a bucket still holding it would not ping the newcomer.
      {"another attached under a removed identifier",
       [&] {
         m_Probes[2]->SetState(STATE_DEAD, true);
         AddProbe(3);
       }},
      // Still in the table, so still pinged.
      {"one leaves the registry", [&] { m_spWorld->Detach(probe(5)); }},
      {"one dies", [&] { probe(19)->SetState(STATE_DEAD, true); }},
      {"and lives again", [&] { probe(19)->SetState(STATE_DEAD, false); }},
      {"all of a bucket removed",
       [&] {
         for (int id : {7, 23, 39}) remove(id);
       }},
  };
  for (auto const& step : steps) {
    step.change();
    everyTick(*m_spWorld, step.what);
  }

  // Pings that change the table or kill mid-walk: 4 removes 20 and kills 36, both ahead of it,
  // and attaches 52 in its bucket and 53 in another.
  cl_PingProbe::ms_OnFive = [&](int id) {
    if (id != 4) return;
    remove(20);
    probe(36)->SetState(STATE_DEAD, true);
    AddProbe(52);
    AddProbe(53);
  };
  Pings().clear();
  m_spWorld->Ping5Minutes(4);
  EXPECT_EQ(Pings(), (std::vector<std::string>{"4 five", "52 five", "100 five"}));
  cl_PingProbe::ms_OnFive = nullptr;
  everyTick(*m_spWorld, "after the pings that changed the table");

  // The same pings from the world saved and loaded as from the one that was never saved.
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> loaded = worldsave::SaveLoadSame(*m_spWorld);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(loaded.Get());
  ASSERT_TRUE(world);
  for (int tick = 0; tick < 16; ++tick) {
    Pings().clear();
    m_spWorld->Ping5Minutes(tick);
    std::vector<std::string> const kept = Pings();
    Pings().clear();
    world->Ping5Minutes(tick);
    EXPECT_EQ(Pings(), kept) << "loaded, tick " << tick;
    EXPECT_EQ(Pings(), tableWalk(*world, tick)) << "loaded, tick " << tick;
  }
  everyTick(*world, "loaded");
  world->Exit();
}

TEST_F(WorldClock, AMinutePingFollowsWhatAnEarlierPingOfItsTickAttachedOrDetached) {
  auto add = [this](int id) { return AddProbe(id); };
  // Bucket 3 holds 3, 19, 1011 and 1027.
  cl_PingProbe* first = add(3);
  for (int id : {5, 19, 20}) add(id);
  cl_PingProbe* ahead = add(1011);
  add(1027);
  m_spWorld->SetClock(cl_OrvelTime(0, 5, 1));  // no five-minute or hour pings
  // 19 lets go of 3 (pinged already) and of 1011 (still to come) and brings 35, of its bucket.
  cl_PingProbe::ms_OnMinute = [&](int id) {
    if (id != 19) return;
    m_spWorld->Detach(first);
    m_spWorld->Detach(ahead);
    add(35);
  };
  m_spWorld->TimeCheck(3);
  EXPECT_EQ(Pings(),
            (std::vector<std::string>{"3 minute", "19 minute", "1027 minute", "35 minute"}));
  // The next round of the same tick sees the registry as it stands now.
  Pings().clear();
  cl_PingProbe::ms_OnMinute = nullptr;
  add(51);
  m_spWorld->TimeCheck(3);
  EXPECT_EQ(Pings(),
            (std::vector<std::string>{"19 minute", "1027 minute", "35 minute", "51 minute"}));
  Pings().clear();
  m_spWorld->TimeCheck(4);
  EXPECT_EQ(Pings(), (std::vector<std::string>{"20 minute"}));
}

TEST_F(WorldClock, ADeadObjectStillGetsItsMinutePingButNoOther) {
  cl_PingProbe* living = Make<cl_PingProbe>("cl_PingProbe");
  cl_PingProbe* dead = Make<cl_PingProbe>("cl_PingProbe");
  dead->SetState(STATE_DEAD, true);
  m_spWorld->SetClock(cl_OrvelTime(0, 5, 0));
  m_spWorld->SetClockPhase(0, 0.0f, 0.0f, 0);
  m_spWorld->ProcessUpdate(0.0f, 1.0f);  // minute 0: minute, five-minute and hour pings
  auto heard = [](cl_PingProbe* probe, char const* what) {
    return std::count(Pings().begin(), Pings().end(), std::to_string(probe->GetID()) + " " + what);
  };
  EXPECT_EQ(heard(living, "minute"), 1);
  EXPECT_EQ(heard(living, "five"), 1);
  EXPECT_EQ(heard(living, "hour"), 1);
  EXPECT_EQ(heard(dead, "minute"), 1);
  EXPECT_EQ(heard(dead, "five"), 0);
  EXPECT_EQ(heard(dead, "hour"), 0);
}

TEST_F(WorldClock, ADeadManGoesAtTheFirstHourChangePastItsTimeOut) {
  m_spWorld->SetClock(cl_OrvelTime(0, 10, 30));
  m_spWorld->ProcessUpdate(0.0f, 0.0f);  // the game time follows the clock: 10.5
  cl_SmartPointer<simdouble::cl_Sim> sim = new simdouble::cl_Sim();
  sim->SetID(m_spWorld->GetNextObjectID());
  int const id = sim->GetID();
  m_spWorld->AddDeadMan(sim, 2.0f);
  sim = nullptr;
  EXPECT_NE(m_spWorld->GetObjectByID(id), nullptr);  // still found by its identifier
  // Whole minutes until it goes: it outlives 11:00 and 12:00 and goes at 13:00.
  while (m_spWorld->GetDeadMen().count(id) && m_spWorld->GetTime().Hour() < 20)
    m_spWorld->ProcessUpdate(0.0f, 1.0f);
  EXPECT_EQ(m_spWorld->GetTime().Hour(), 13);
  EXPECT_EQ(m_spWorld->GetTime().Minute(), 1);
  EXPECT_EQ(std::count(Pings().begin(), Pings().end(), "sim released"), 1);
}

TEST_F(WorldClock, AStaticWorldKeepsItsClockAndPingsNobody) {
  auto probes = ProbeEveryBucket();
  m_spWorld->SetClock(cl_OrvelTime(2, 5, 30));
  m_spWorld->SetClockPhase(4, 0.01f, 0.2f, 6);
  m_spWorld->SetStaticWorld(true);
  m_spWorld->ProcessUpdate(0.0f, 1.0f);
  EXPECT_TRUE(Pings().empty());
  EXPECT_EQ(m_spWorld->GetTime(), cl_OrvelTime(2, 5, 30));
  EXPECT_FLOAT_EQ(m_spWorld->GetGametime(), 30 * 0.0166666f + 48.0f + 5.0f);
  EXPECT_EQ(m_spWorld->GetAISlot(), 6);
  EXPECT_EQ(m_spWorld->GetTick(), 4);
  cl_SmartPointer<simdouble::cl_Sim> sim = new simdouble::cl_Sim();
  sim->SetID(m_spWorld->GetNextObjectID());
  m_spWorld->AddDeadMan(sim, 5.0f);
  EXPECT_TRUE(m_spWorld->GetDeadMen().empty());
  m_spWorld->TimeCheck(15);
  EXPECT_TRUE(Pings().empty());
}

TEST_F(WorldClock, TheSyncLogGetsTheFrameLengthAroundTheTicksAndTheFiveMinuteMark) {
  Make<cl_PingProbe>("cl_PingProbe");
  yarvo::services::cl_SyncLogger* log = yarvo::services::cl_SyncLogger::GetInstance();
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  log->Reset();
  log->SetActive(true);
  m_spWorld->SetClock(cl_OrvelTime(0, 3, 5));
  m_spWorld->SetClockPhase(0, 0.0f, 0.0f, 0);
  m_spWorld->ProcessUpdate(0.0f, 0.125f);  // two ticks of a minute divisible by five
  std::vector<std::pair<int, int>> entries;
  for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    ASSERT_TRUE(log->GetLog(id, type, value, file, line));
    entries.emplace_back(type, value);
  }
  int const length = std::bit_cast<int>(0.125f);
  EXPECT_EQ(entries,
            (std::vector<std::pair<int, int>>{{23, length}, {129, 456}, {129, 456}, {23, length}}));
}

}  // namespace
}  // namespace objtest
