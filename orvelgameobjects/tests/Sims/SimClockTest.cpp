// A sim on the world's clock: needs grow by the world's draws, a child of 16 grows up, a courtship
// without action loses progress and ends when the lover's favour falls, a liaison's falling
// favour warns and ends it (alike on every peer, news only for its player), and working
// experience accrues in its four cases.
#include <gtest/gtest.h>

#include <vector>

#include "SimClockFixture.h"
#include "SyncLogSwitch.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/SimCourting.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace simclocktest {
namespace {

// Adds a ready-made courtship to the clock fixture. The tests call a sim's hourly or five-minute
// ping directly, so each one decides exactly how many periods pass.
class SimClockTest : public SimClockFixture {
 protected:
  void TearDown() override {
    // A fatal assertion can leave a test between Start and Stop, so the log is stopped here as
    // well. After a test that stopped it itself, this is a second call.
    synclogtest::Stop();
    SimClockFixture::TearDown();
  }
  // A courter of a dynasty and a courted sim without one, courting.
  void Courtship(cl_Sim*& courter, cl_Sim*& courted) {
    cl_Dynasty* dynasty = NewDynasty(true);
    m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
    courter = Person(30, 1);
    // The sims are returned through reference parameters because gtest's fatal assertions need a
    // function returning void. A failing one leaves this helper only; the calling test carries on.
    ASSERT_TRUE(dynasty->AddMember(*courter));
    courted = Person(25, 0);
    ASSERT_TRUE(courter->SetCourtLover(courted));
    ASSERT_EQ(courter->GetCourtingObject()->GetCurrentProgress(), cl_SimCourting::kStartProgress);
  }
};

// Needs 0..7 of the data pack, with need 2 not growing.
class SimNeedsTest : public SimClockTest {
 protected:
  // The row ids are the indices the tests pass to GetNeedValue and GetNeedGrowth. Row 2 must stay
  // the only one with zero growth, since the expected number of draws is the need count less one.
  std::string NeedsSql() const override {
    return "CREATE TABLE Needs (id INTEGER PRIMARY KEY, name TEXT, useneedobject INTEGER, growth "
           "REAL);"
           "INSERT INTO Needs VALUES (0, 'Hunger', 1, 0.6);"
           "INSERT INTO Needs VALUES (1, 'Sleep', 2, 0.5);"
           "INSERT INTO Needs VALUES (2, 'Social', 0, 0.0);"
           "INSERT INTO Needs VALUES (3, 'Faith', 3, 0.1);"
           "INSERT INTO Needs VALUES (4, 'Drink', 1, 0.4);"
           "INSERT INTO Needs VALUES (5, 'Entertainment', 4, 0.2);"
           "INSERT INTO Needs VALUES (6, 'Hygiene', 0, 0.25);"
           "INSERT INTO Needs VALUES (7, 'Wealth', 0, 0.05);";
  }
};

// Checked by replay: the sim updates its needs from a fixed seed, then the test sets the same seed
// and makes the draws itself. The values agree only if the number, order and range of the draws
// are the same.
TEST_F(SimNeedsTest, NeedsGrowByTheWorldsDrawsInIndexOrderAndANeedWithoutGrowthDrawsNothing) {
  cl_Sim* sim = Person(30, 1);
  float before[cl_Sim::kNeedCount];
  for (int need = 0; need < cl_Sim::kNeedCount; ++need) before[need] = sim->GetNeedValue(need);
  ASSERT_EQ(cl_Sim::GetNeedGrowth(2), 0.0f);

  // Seeded after the sim is made, so draws made during its creation cannot shift the sequence.
  m_spWorld->SetRandomSeed(4711);
  synclogtest::Start();
  ASSERT_TRUE(sim->UpdateNeedValues());
  int draws = 0;
  auto* log = services::cl_SyncLogger::GetInstance();
  // Both ends of the id range are included, and every entry that can be read counts as a draw.
  // Nothing else may write to the log between Start and Stop.
  for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (log->GetLog(id, type, value, file, line)) ++draws;
  }
  synclogtest::Stop();
  EXPECT_EQ(draws, cl_Sim::kNeedCount - 1) << "one draw per growing need";

  // The same draws again, in index order, skipping need 2.
  m_spWorld->SetRandomSeed(4711);
  for (int need = 0; need < cl_Sim::kNeedCount; ++need) {
    SCOPED_TRACE(need);
    float const growth = cl_Sim::GetNeedGrowth(need);
    // Only the chosen branch is evaluated, so need 2 makes no draw and need 3 gets the next
    // number, as in the update. The arithmetic is the same on both sides, so the floats are
    // compared exactly.
    float const expected =
        growth > 0.0f ? before[need] + m_spWorld->WorldRandf(growth, "test", 0) : before[need];
    EXPECT_EQ(sim->GetNeedValue(need), expected);
  }
}

// Taking 0.25 from 0.5 leaves 0.25, while taking 0.8 stops at 0 instead of going to -0.3. Indices
// 8 and -1 still return true, leave need 0 at 0.5 and read back as 0.
TEST_F(SimNeedsTest, SatisfyingANeedStopsAtZeroAndAnIndexOutsideChangesNothing) {
  cl_Sim* sim = Person(30, 1);
  struct {
    int need;
    float value;
    float amount;
    float left;  // of need 0
  } const cases[] = {
      {0, 0.5f, 0.25f, 0.25f},
      {0, 0.5f, 0.8f, 0.0f},
      {8, 0.5f, 0.3f, 0.5f},
      {-1, 0.5f, 0.3f, 0.5f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.need);
    sim->SetNeedValue(0, c.value);
    EXPECT_TRUE(sim->SatisfyNeed(c.need, c.amount));
    EXPECT_FLOAT_EQ(sim->GetNeedValue(0), c.left);
    EXPECT_EQ(sim->GetNeedValue(c.need), c.need == 0 ? c.left : 0.0f);
  }
}

TEST_F(SimClockTest, AChildOfSixteenGrowsUpInTheNextHour) {
  struct {
    int age;
    bool childAfter;
  } const cases[] = {{15, true}, {16, false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.age);
    cl_Sim* sim = Person(c.age, 0);
    // Set by hand so that both ages start as children and only the hour's ping can make the
    // difference.
    sim->SetState(STATE_CHILD, true);
    sim->PingHour();
    EXPECT_EQ(sim->GetState(STATE_CHILD), c.childAfter);
    EXPECT_EQ(sim->GetCharacterSystem()->GetAge(), c.age)
        << "the age values are refreshed, not changed";
  }
}

// An event stays only if it has lifetime left and is unused. 0.001 days is under two minutes, so
// it does not outlast the hour; the last event has three days left but goes because it was used.
TEST_F(SimClockTest, TheHourClearsFinishedEventsFromTheSimsMemory) {
  cl_Sim* sim = Person(30, 1);
  cl_SimMemory* memory = sim->GetMemory();
  ASSERT_NE(memory, nullptr);
  // lifetime in days, used up; whether the hour keeps it
  struct {
    float lifetime;
    int used;
    bool kept;
  } const events[] = {{2.0f, 0, true}, {0.0f, 0, false}, {0.001f, 0, false}, {3.0f, 1, false}};
  std::vector<int> ids;
  for (auto const& e : events) {
    cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
    ASSERT_TRUE(event->Init(1, 1000 + static_cast<int>(ids.size()), -1, -1, 0));
    // Written after Init, so that nothing Init stores can replace the values of the row.
    event->m_Lifetime = e.lifetime;
    event->m_Used = e.used;
    ASSERT_TRUE(memory->AddMemoryEvent(event, -1, 0));
    ids.push_back(event->m_ID);
  }
  sim->PingHour();
  std::vector<int> left;
  for (auto const& [actor, entry] : memory->GetMemoryEventContainer())
    left.push_back(entry.m_spEvent->m_ID);
  // Just one row is kept, so the order of the memory's container does not matter. A second kept
  // row would make this comparison depend on it.
  std::vector<int> expected;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (events[i].kept) expected.push_back(ids[i]);
  }
  EXPECT_EQ(left, expected);
}

// One entry lies a minute before now, one exactly at now and one an hour later. Only the first is
// dropped, so the comparison with the clock is strict.
TEST_F(SimClockTest, TheHourDropsDatebookEntriesThatLieBeforeNow) {
  cl_Sim* sim = Person(30, 1);
  cl_OrvelTime const now = m_spWorld->GetTime();
  cl_OrvelTime before = now, after = now;
  before.AddMinutes(-1);
  after.AddMinutes(60);
  kernel::cl_UnicodeString const text("Mass"), note("note");
  sim->AddDatebookEntry(before, text, note, nullptr);
  cl_OrvelTime at = now;
  sim->AddDatebookEntry(at, text, note, nullptr);
  sim->AddDatebookEntry(after, text, note, nullptr);
  ASSERT_EQ(sim->GetDatebook().size(), 3u);
  sim->PingHour();
  std::vector<int32_t> left;
  for (t_DatebookEntry const& entry : sim->GetDatebook()) left.push_back(entry.m_Time.GetTotal());
  EXPECT_EQ(left, (std::vector<int32_t>{now.GetTotal(), after.GetTotal()}))
      << "an entry due now stays";
}

// A savegame taken during a courtship loads again, the courtship with it.
TEST_F(SimClockTest, ACourtshipIsSavedAndLoadedWithTheWorld) {
  cl_Sim* courter = nullptr;
  cl_Sim* courted = nullptr;
  Courtship(courter, courted);
  // Takes the compress bit out of the savegame flags and keeps the others, so the world is written
  // uncompressed.
  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld, plain);
  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
  ASSERT_TRUE(loaded);
  // Looked up by the courter's ID in the running world, so the test also needs object IDs to
  // survive saving and loading.
  auto* again = yarvo::DynamicCast<cl_Sim>(
      static_cast<yarvo::cl_Root*>(loaded->GetObjectByID(courter->GetID())));
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetCourtingObject(), nullptr);
  EXPECT_EQ(again->GetCourtingObject()->GetCurrentProgress(), cl_SimCourting::kStartProgress);
  // The loaded world is separate from the fixture's, so the test shuts it down itself.
  loaded->Exit();
}

TEST_F(SimClockTest, ACourtshipWithoutActionLosesAStepEverySixHours) {
  cl_Sim* courter = nullptr;
  cl_Sim* courted = nullptr;
  Courtship(courter, courted);
  cl_SimCourting* courting = courter->GetCourtingObject();

  // Starting at 1 makes this one ping short of a full countdown: the cooldown stands at 1 and no
  // progress is lost yet. The next ping takes the step and refills the countdown.
  for (int ping = 1; ping < cl_Sim::kCourtingPeriods; ++ping) courter->Ping5Minutes();
  EXPECT_EQ(courting->GetCurrentProgress(), cl_SimCourting::kStartProgress);
  EXPECT_EQ(courter->GetCourtingCooldown(), 1);
  courter->Ping5Minutes();
  EXPECT_EQ(courting->GetCurrentProgress(), cl_SimCourting::kStartProgress - 1);
  EXPECT_EQ(courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods)
      << "the countdown starts again";
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOSS"), 1);

  // Time spent fighting does not count.
  courter->SetState(STATE_FIGHTING, true);
  courter->Ping5Minutes();
  EXPECT_EQ(courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods);
}

TEST_F(SimClockTest, ACourtshipThatWouldFallBelowOneEnds) {
  cl_Sim* courter = nullptr;
  cl_Sim* courted = nullptr;
  Courtship(courter, courted);
  // From progress 1 the next loss would lead to 0. After one full countdown the courtship is
  // therefore dissolved on both sides, and the courter has no courting object left to read.
  ASSERT_TRUE(courter->GetCourtingObject()->SetProgress(1, true));
  for (int ping = 0; ping < cl_Sim::kCourtingPeriods; ++ping) courter->Ping5Minutes();
  EXPECT_EQ(courter->GetCourtLoverID(), -1);
  EXPECT_EQ(courter->GetCourtingObject(), nullptr);
  EXPECT_EQ(courted->GetCourtingSim(), nullptr);
}

TEST_F(SimClockTest, ALoverWhoseFavourFallsBelowFortyEndsTheCourtshipAtTheNextPing) {
  struct {
    int favor;
    bool courting;
  } const cases[] = {{40, true}, {39, false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.favor);
    cl_Sim* courter = nullptr;
    cl_Sim* courted = nullptr;
    Courtship(courter, courted);
    // The favour that decides is the courted sim's towards the courter, not the other way round.
    courted->GetCharacterSystem()->SetFavor(*courter, c.favor);
    // The rows share one world and its news, so each row compares with the count taken just before
    // its own ping.
    int const finished = NewsCount("COURT_LOVER_FINISHED");
    courter->Ping5Minutes();
    EXPECT_EQ(courter->GetCourtLoverID() != -1, c.courting);
    EXPECT_EQ(NewsCount("COURT_LOVER_FINISHED"), finished + (c.courting ? 0 : 1));
    // An ended courtship counts nothing down.
    EXPECT_EQ(courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods - (c.courting ? 1 : 0));
  }
}

// The liaison decays on every peer alike; only the sim's own player hears of it.
TEST_F(SimClockTest, ALiaisonsFallingFavourWarnsFromSeventyAndEndsBelow) {
  // Favours 72, 71 and 70 warn and keep the liaison, 69 ends it. The key of the end follows the
  // sim's own gender, not the partner's: gender 1 expects LIAISON_END_WITH_MALE although the
  // partner is made with 1 - 1 = 0.
  struct {
    int favor;
    int gender;        // of the sim whose liaison decays
    bool localPlayer;  // the sim's dynasty is this peer's player's
    bool liaison;      // after the ping
    char const* news;  // header key, null for none
  } const cases[] = {
      {72, 1, true, true, "LIAISON_WARNING_HEAD"},
      {71, 1, true, true, "LIAISON_WARNING_HEAD"},
      {70, 0, true, true, "LIAISON_WARNING_HEAD"},
      {69, 1, true, false, "LIAISON_END_WITH_MALE"},
      {69, 0, true, false, "LIAISON_END_WITH_FEMALE"},
      {69, 1, false, false, nullptr},
      {71, 1, false, true, nullptr},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.favor << " gender " << c.gender << " local " << c.localPlayer);
    cl_Dynasty* dynasty = NewDynasty(true);
    // Set in both branches, because the world is shared and would otherwise keep the previous
    // row's dynasty as its local player.
    if (c.localPlayer)
      m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
    else
      m_spWorld->SetLocalPlayerDynastyId(-1);
    cl_Sim* sim = Person(30, c.gender);
    ASSERT_TRUE(dynasty->AddMember(*sim));
    cl_Sim* partner = Person(30, 1 - c.gender);
    ASSERT_TRUE(sim->SetLiaisonSim(partner));
    ASSERT_EQ(sim->GetLiaisonLastFavor(), 100);
    partner->GetCharacterSystem()->SetFavor(*sim, c.favor);

    size_t const before = m_Hud->m_Events.size();
    sim->Ping5Minutes();
    EXPECT_EQ(sim->GetLiaisonSimID() == partner->GetID(), c.liaison);
    // The timer counts down even in the ping that ends the liaison, unlike the courting cooldown,
    // which stays full when a courtship ends.
    EXPECT_EQ(sim->GetLiaisonTimer(), cl_Sim::kCourtingPeriods - 1);
    EXPECT_EQ(sim->GetLiaisonLastFavor(), c.favor);
    if (!c.liaison) {
      EXPECT_EQ(partner->GetCharacterSystem()->GetFavor(*sim), c.favor) << "kept after the end";
    }
    // An event counts once even if the key shows in both header and body. Rows without a key count
    // nothing here; the comparison of sizes below is what proves their silence.
    int shown = 0;
    for (size_t i = before; i < m_Hud->m_Events.size(); ++i) {
      auto* news = DynamicCast<cl_HUDNewsEvent>(m_Hud->m_Events[i].Get());
      if (news && c.news &&
          (Shows(news->m_spHeaderText, c.news) || Shows(news->m_spBodyText, c.news)))
        ++shown;
    }
    EXPECT_EQ(m_Hud->m_Events.size() > before, c.news != nullptr);
    if (c.news) {
      EXPECT_EQ(shown, 1);
    }

    // The same favour again is no news.
    size_t const after = m_Hud->m_Events.size();
    // The ping before stored the current favour as the last one, so a second ping finds no change
    // to report. Ended liaisons have nothing left to repeat.
    if (c.liaison) {
      sim->Ping5Minutes();
      EXPECT_EQ(m_Hud->m_Events.size(), after);
    }
  }
}

TEST_F(SimClockTest, ALiaisonLosesAFavourPointEverySixHours) {
  cl_Dynasty* dynasty = NewDynasty(true);
  cl_Sim* sim = Person(30, 1);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  cl_Sim* partner = Person(30, 0);
  ASSERT_TRUE(sim->SetLiaisonSim(partner));
  // One ping short of the full period, the partner's favour towards the sim is still 100. The last
  // ping takes it to 99 and refills the timer.
  for (int ping = 1; ping < cl_Sim::kCourtingPeriods; ++ping) sim->Ping5Minutes();
  EXPECT_EQ(partner->GetCharacterSystem()->GetFavor(*sim), 100);
  sim->Ping5Minutes();
  EXPECT_EQ(partner->GetCharacterSystem()->GetFavor(*sim), 99);
  EXPECT_EQ(sim->GetLiaisonTimer(), cl_Sim::kCourtingPeriods);
}

// A computer dynasty's member gains without any workplace, while a player's member gains nothing
// without production. A sim with no dynasty gains at the town hall but not at the bakery.
TEST_F(SimClockTest, WorkingExperienceAccruesATwelfthHourInItsFourCases) {
  cl_Dynasty* computer = NewDynasty();
  computer->UseAI(true);
  cl_Dynasty* shadow = NewDynasty(false, -1, true);
  shadow->UseAI(true);
  cl_Dynasty* player = NewDynasty(true);
  cl_Building* townHall = NewBuilding(dynastytest::kTownHall);
  cl_Building* bakery = NewBuilding(dynastytest::kBakery);

  // Tells how the sim is tied to the row's dynasty: through AddMember, through AddEmployee or not
  // at all. FREE rows carry a null dynasty, which must not be used.
  enum class en_Kind { MEMBER, EMPLOYEE, FREE };
  struct {
    char const* what;
    en_Kind kind;
    cl_Dynasty* dynasty;
    cl_Building* workplace;
    bool gains;
  } const cases[] = {
      {"a computer dynasty's member", en_Kind::MEMBER, computer, nullptr, true},
      {"a shadow dynasty's member", en_Kind::MEMBER, shadow, nullptr, false},
      {"a player's member without production", en_Kind::MEMBER, player, nullptr, false},
      {"an employee outside working time", en_Kind::EMPLOYEE, player, nullptr, false},
      {"a free sim at a public building", en_Kind::FREE, nullptr, townHall, true},
      {"a free sim at a workshop", en_Kind::FREE, nullptr, bakery, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* sim = Person(30, 1);
    if (c.kind == en_Kind::MEMBER) {
      ASSERT_TRUE(c.dynasty->AddMember(*sim));
    }
    if (c.kind == en_Kind::EMPLOYEE) c.dynasty->AddEmployee(*sim);
    if (c.workplace) sim->SetWorkingPlace(c.workplace);
    cl_CharacterSystem& character = *sim->GetCharacterSystem();
    // The rate is set for every row, so a gain of 0 comes from the sim's situation and not from a
    // missing rate.
    character.SetXPPerWorkingHour(12.0f);
    // Read after the sim has its dynasty and workplace, so the difference holds only what the
    // single ping added.
    float const xp = character.GetXP();
    sim->Ping5Minutes();
    // 1/12 hour at 12 per hour, at the standard gain of 100 percent.
    EXPECT_FLOAT_EQ(character.GetXP() - xp, c.gains ? 1.0f : 0.0f);
  }
}

}  // namespace
}  // namespace simclocktest
