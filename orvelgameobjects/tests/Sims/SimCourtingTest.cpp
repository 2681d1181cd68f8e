// Courting: the courted sim's psychogram, the eight actions weighed with difficulty and variety,
// the drawn cap of a large change, losses under the square root, progress with its news, the
// difficulty of courting one sim from another, the record (also through a savegame of the world),
// the decay on the clock with the real courtship, and the courter's side: who may court and be
// courted (each refusal in its order with its text), releasing a lover, and liaisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SimClockFixture.h"
#include "WorldSavegame.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/SimCourting.h"
#include "playcore/FilterManager.h"
#include "services/Database.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {
// Sets what no operation reaches directly: the psychogram's values and the action history, a
// sim's own court lover and its cutscene.
struct st_SimCourtingTestAccess {
  // Writes the values past the trends. They hold until the progress is set again, which works them
  // out anew.
  static void SetValues(cl_SimCourting& courting, float v0, float v1, float v2) {
    courting.m_CurrentValues[0] = v0;
    courting.m_CurrentValues[1] = v1;
    courting.m_CurrentValues[2] = v2;
  }
  // The first argument is the newest action, and -1 stands for an empty place.
  static void SetLastActions(cl_SimCourting& courting, int first, int second, int third) {
    courting.m_LastActions[0] = first;
    courting.m_LastActions[1] = second;
    courting.m_LastActions[2] = third;
  }
  // Sets the ID alone, without a courtship object behind it, which is enough to make the sim count
  // as courting.
  static void SetCourtLoverID(cl_Sim& sim, int id) { sim.m_CourtLoverID = id; }
  // Stores a plain pointer, so the caller has to keep the cutscene alive and clear the pointer
  // before letting it go.
  static void SetCutscene(cl_Sim& sim, cl_Cutscene* cutscene) { sim.m_Cutscene = cutscene; }
};
}  // namespace yarvo::orvelgameobjects

namespace simclocktest {
namespace {

using Access = st_SimCourtingTestAccess;

// Skill IDs as the character system takes them. They are not row numbers; code that walks all
// skills turns a row into its ID first.
constexpr int kRhetoric = 7;
constexpr int kCharisma = 3;
constexpr int kEmpathy = 8;
// Indices into the table of courting actions and into the array GetFavourableAction fills.
constexpr int kFlirt = 0;
constexpr int kPresent = 3;
// The alcove's row in MoreSql names this building, and its ID there is the 514 below. The three
// have to be changed together.
constexpr int kResidenceProto = 1;
constexpr int kUpgradeCourtingWhileMarried = 514;

// The bytes of the courtship's record (outside the object-graph protocol).
std::vector<unsigned char> RecordOf(cl_SimCourting& courting) {
  // Writes the courtship alone into memory and copies the bytes out before the local stream ends.
  services::cl_MemStream memory;
  kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  EXPECT_TRUE(courting.Save(out));
  out.SetStream(nullptr);
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}
// The record's fields after its links.
constexpr size_t kFieldBytes = 73;

// Gives each test a fresh world with a clock and local news. Pair prepares two sims who are free
// to court, and Courting starts the courtship between them.
class SimCourtingTest : public SimClockFixture {
 protected:
  // Added to the base fixture's tables, not put in their place.
  std::string MoreSql() const override {
    // The residence's upgrade that lets a married sim court.
    return SimClockFixture::MoreSql() + R"(
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, name TEXT, buildingid INTEGER, impact INTEGER,
  impactvalue REAL, impact_receiver INTEGER, room INTEGER, indoorscene INTEGER, standard INTEGER, cost INTEGER);
INSERT INTO BuildingUpgrades VALUES (514, 'Alcove', 1, 0, 0.0, 0, 0, 0, 0, 0);
)";
  }
  void SetUp() override {
    SimClockFixture::SetUp();
    // The upgrade lookup is static and could still hold another test's table. It is reset once
    // this test's database is open, and again in TearDown so that nothing of it is left to the
    // next test.
    cl_Building::ResetUpgradeLookup();
  }
  void TearDown() override {
    cl_Building::ResetUpgradeLookup();
    SimClockFixture::TearDown();
  }

  // A male courter of 30 in the local player's dynasty (rhetoric 3, charisma 4, empathy 2) and
  // a female sim of 25 of the class, in no dynasty: both free to court.
  void Pair(int courtedClass = 1) {
    // Each call makes a new dynasty and two new sims and points the members at them. Sims of an
    // earlier call stay in the world, so a test may call it once for each case.
    m_Dynasty = NewDynasty(true);
    // News is shown to the local player, so the tests that count events depend on the courter
    // belonging to this dynasty.
    m_spWorld->SetLocalPlayerDynastyId(m_Dynasty->GetID());
    m_Courter = Person(30, 1);
    ASSERT_TRUE(m_Dynasty->AddMember(*m_Courter));
    cl_CharacterSystem* skills = m_Courter->GetCharacterSystem();
    skills->SetSkillValue(kRhetoric, 3);
    skills->SetSkillValue(kCharisma, 4);
    skills->SetSkillValue(kEmpathy, 2);
    m_Courted = Person(25, 0);
    m_Courted->SetCharacterClass(courtedClass);
  }
  // The pair courting: progress 5, difficulty 5 (the courted sim has none computed).
  cl_SimCourting* Courting(int courtedClass = 1) {
    // The class must be set before the courtship starts, because the trends of the psychogram are
    // chosen from it.
    Pair(courtedClass);
    EXPECT_TRUE(m_Courter->SetCourtLover(m_Courted));
    return m_Courter->GetCourtingObject();
  }

  cl_Dynasty* m_Dynasty = nullptr;
  cl_Sim* m_Courter = nullptr;
  cl_Sim* m_Courted = nullptr;
};

// ---- the psychogram and the actions ----

TEST_F(SimCourtingTest, ThePsychogramFollowsTheCourtedSimsClassAlongTheProgress) {
  // Each value runs in a straight line from a start at progress 0 to an end at 100. The Artisan's
  // value 0 goes from 5 to 1, so at progress 5 it is 5 - 5 x 0.04 = 4.8.
  struct {
    int cls;
    int progress;
    float values[3];
  } const cases[] = {
      {1, 5, {3.9f, 2.1f, 2.05f}},   // Patron
      {2, 5, {4.8f, 2.15f, 3.0f}},   // Artisan
      {3, 100, {3.0f, 4.0f, 1.0f}},  // Scholar at the end of its trends
      {4, 50, {4.0f, 2.5f, 3.0f}},   // Fighter half way
      {5, 5, {3.0f, 3.1f, 0.05f}},   // Tradesman
      {7, 5, {0.0f, 0.0f, 0.0f}},    // another class: nothing to court by
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.cls);
    cl_SimCourting* courting = Courting(c.cls);
    ASSERT_NE(courting, nullptr);
    // Setting the progress is what recomputes the three values, even when the number stays at 5.
    ASSERT_TRUE(courting->SetProgress(c.progress, true));
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(courting->GetCurrentValue(i), c.values[i]) << "value " << i;
    // Ends the courtship quietly, so that a round leaves neither a courtship nor news behind.
    ASSERT_TRUE(m_Courter->ReleaseCurrentCourtLover(true, true));
  }
}

// Follows one courtship through foretelling, doing and taking effect, with numbers that build on
// each other. Changing an early step shifts all the later ones.
TEST_F(SimCourtingTest, AFlirtThatIsNotARepeatGivesSixAndThePresentIsNeverForetold) {
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  // A courted sim without a stored difficulty counts as 5, kept as the negative number that is
  // added to an action's value.
  EXPECT_EQ(courting->GetDifficultyMod(), -5) << "no difficulty computed: 5.0";
  int values[cl_SimCourting::kActionCount];
  courting->GetFavourableAction(values);
  // Rhetoric 3 + trunc(2.1 x 4 + 0.5) = 11; 11 - 5 = 6; variety 4.1 + 0.5 - 5 truncates to 0.
  EXPECT_EQ(values[kFlirt], 6);
  // For the present -1 means "not foretold"; it is no predicted loss.
  EXPECT_EQ(values[kPresent], -1);

  int change = 0;
  // DoAction works out the change and keeps it pending. Progress and history stay as they are
  // until LetLastActionTakeEffect, so a second DoAction before that replaces the first.
  EXPECT_TRUE(courting->DoAction(kFlirt, change, 0));
  EXPECT_EQ(change, 6);
  EXPECT_EQ(courting->GetPendingProgress(), 6);
  EXPECT_EQ(courting->GetCurrentProgress(), 5) << "pending until it takes effect";
  ASSERT_TRUE(courting->LetLastActionTakeEffect());
  // 5 + 6 = 11. The psychogram moves along with it: value 1 becomes 2 + 11 x 0.02 = 2.22 and the
  // variety value 2.11.
  EXPECT_EQ(courting->GetCurrentProgress(), 11);
  EXPECT_EQ(courting->GetLastActionAt(0), kFlirt);

  // At 11 the same flirt again: raw 12, but repeating costs 4 x 2.11.
  courting->GetFavourableAction(values);
  // Rhetoric 3 + trunc(2.22 x 4 + 0.5) = 12, less 5 is 7. The variety part is -8.44 + 0.5 - 5 =
  // -12.94, which truncates to -12.
  EXPECT_EQ(values[kFlirt], 7 - 12);
  // The answer is true although the change is a loss, so a caller must read the change itself to
  // know how the action went.
  EXPECT_TRUE(courting->DoAction(kFlirt, change, 0));
  EXPECT_EQ(change, -2) << "7 - 12 = -5, a loss of its square root";

  // The present is weighed with factor 32 all the same: empathy 2 + trunc((2.22 - 3) x 32 + 0.5)
  // = -22, so only the worth of the present can carry it.
  EXPECT_FALSE(courting->DoAction(kPresent, change, 0));
  EXPECT_EQ(change, -5) << "-27 becomes the square root's -5";
  // The worth joins the raw value before the difficulty: -22 + 40 = 18, less 5 is 13. The variety
  // part, 4.22 + 0.5 - 5, truncates to 0.
  EXPECT_TRUE(courting->DoAction(kPresent, change, 40));
  EXPECT_EQ(change, 13);
}

// The bonus is a multiple of value 2: -4 times for the newest action, -2 for the one before, -1
// for the third and +2 for an action not among them.
TEST_F(SimCourtingTest, RepeatingCostsAndVaryingEarnsByTheVarietyValue) {
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  Access::SetValues(*courting, 2.0f, 2.0f, 2.0f);
  // Three different actions, so each place in the history can be told from the others by its
  // factor.
  Access::SetLastActions(*courting, 4, 5, 6);
  struct {
    int action;
    float bonus;
  } const cases[] = {{4, -8.0f}, {5, -4.0f}, {6, -2.0f}, {0, 4.0f}};
  for (auto const& c : cases)
    EXPECT_FLOAT_EQ(courting->CalcVariationBonus(c.action), c.bonus) << c.action;
  Access::SetValues(*courting, 2.0f, 2.0f, 0.0f);
  // With a variety value of 0 or below neither reward nor penalty is given. For -1 this also keeps
  // a repeat from earning 4.
  EXPECT_FLOAT_EQ(courting->CalcVariationBonus(0), 0.0f) << "no variety value, no bonus";
  Access::SetValues(*courting, 2.0f, 2.0f, -1.0f);
  EXPECT_FLOAT_EQ(courting->CalcVariationBonus(4), 0.0f);
}

// The difficulty of 5 is taken off first, and the sign of what is left decides whether the variety
// part counts.
TEST_F(SimCourtingTest, DifficultyAndVarietyJoinTheRawValueByItsSign) {
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  // Action 4 is a repeat and action 0 is new; the two empty places match neither.
  Access::SetLastActions(*courting, 4, -1, -1);
  struct {
    char const* what;
    float variety;  // value 2
    int raw;
    int action;
    int expected;
  } const cases[] = {
      {"above 0: the variety's truncation added", 2.05f, 11, 0, 6},
      {"above 0, repeated", 2.0f, 11, 4, 6 - 12},
      {"exactly 0 stays 0", 2.0f, 5, 4, 0},
      {"below 0 with a negative variety part", 2.0f, 3, 4, -2 - 12},
      {"below 0 with a positive variety part stays", 3.0f, 3, 0, -2},
  };
  // The variety part is the bonus + 0.5 - 5, truncated. With variety 2.0 a repeat gives -8 + 0.5 -
  // 5 = -12.5, so -12. With 3.0 a new action gives 6 + 0.5 - 5 = 1.5, so 1, which is not added to
  // the -2: a good variety does not soften a loss.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    Access::SetValues(*courting, 2.0f, 2.0f, c.variety);
    EXPECT_EQ(courting->FavourableActionHelper(c.raw, c.action), c.expected);
  }
}

TEST_F(SimCourtingTest, AChangeAboveTwentyFiveIsDrawnFromTwentyTwoToTwentyFiveBeforeTheDifficulty) {
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  // The draw comes from the world's generator. Seeding it alike before the action and before the
  // test's own draw makes both give the same number.
  m_spWorld->SetRandomSeed(99);
  int change = 0;
  // The raw value is 11 + 100 = 111, far above the cap. A draw of 0 to 3 then gives a change
  // between 17 and 20.
  ASSERT_TRUE(courting->DoAction(kFlirt, change, 100));
  m_spWorld->SetRandomSeed(99);
  int const drawn = m_spWorld->WorldRand(4, "test", 1);
  // 22 + the draw, less 5 of difficulty; the variety part -0.4 truncates to 0.
  EXPECT_EQ(change, 22 + drawn - 5);

  // 25 itself is kept, and draws nothing.
  m_spWorld->SetRandomSeed(99);
  // The flirt brings 11 by itself, so 14 more makes exactly 25. Less 5 that is 20.
  ASSERT_TRUE(courting->DoAction(kFlirt, change, 25 - 11));
  EXPECT_EQ(change, 20);
  // If the action had drawn a number, this first draw after the seeding would already be the
  // second one and could differ.
  EXPECT_EQ(m_spWorld->WorldRand(4, "test", 1), drawn) << "the generator was not drawn from";
}

// An action beyond the table has no skill or factor of its own, so the change passed in serves as
// its raw value, and the result is written back over it.
TEST_F(SimCourtingTest, ALossIsTheSquareRootOfItsSizeAndOtherActionsKeepTheCallersChange) {
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  // -5 less 5 is -10, whose root is taken as 3; -4 gives -9 and also 3. A change that comes out at
  // exactly 0 still answers true.
  struct {
    int given;  // the caller's change of an action outside the table; 5 of difficulty follow
    int pending;
    bool result;
  } const cases[] = {{-5, -3, false}, {-4, -3, false}, {4, -1, false}, {5, 0, true}, {8, 3, true}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.given);
    int change = c.given;
    EXPECT_EQ(courting->DoAction(cl_SimCourting::kActionCount, change, 0), c.result);
    EXPECT_EQ(change, c.pending);
    EXPECT_EQ(courting->GetPendingProgress(), c.pending);
    // The action just given is remembered apart from the history, which it enters only on taking
    // effect.
    EXPECT_EQ(courting->GetLastAction(), cl_SimCourting::kActionCount);
  }
}

// ---- progress and its news ----

TEST_F(SimCourtingTest, ProgressIsHeldWithinOneToAHundredWithItsNews) {
  // Walks the progress down from the top in one courtship, because each news depends on the state
  // the step before left.
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  // 120 is cut to 100 and accepted; too high a progress is no error, unlike one below 1.
  EXPECT_TRUE(courting->SetProgress(120, true));
  EXPECT_EQ(courting->GetCurrentProgress(), 100);
  EXPECT_TRUE(courting->GetProgressFull());
  EXPECT_FLOAT_EQ(courting->GetCurrentValue(1), 4.0f) << "the values follow the progress";
  // 99 is still full, so falling from 100 to 99 neither takes the mark nor repeats its news. The
  // mark goes at 98.
  EXPECT_TRUE(courting->SetProgress(99, true));
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_FULL"), 1) << "full once";
  EXPECT_TRUE(courting->SetProgress(98, true));
  EXPECT_FALSE(courting->GetProgressFull());
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOOSE"), 1);
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOSS"), 0) << "losing the mark is its own news";
  EXPECT_TRUE(courting->SetProgress(90, true));
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOSS"), 1);
  // The second argument turns the news on or off; the progress moves either way.
  EXPECT_TRUE(courting->SetProgress(80, false));
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOSS"), 1) << "quietly";

  // Below 1: refused, the progress kept, and the courted sim no longer follows its courter.
  m_Courted->SetValueInt("Follows", m_Courter->GetID());
  // The courtship refuses the value but does not dissolve itself. Ending it is left to the sim,
  // which does so when this answers false.
  EXPECT_FALSE(courting->SetProgress(0, false));
  EXPECT_EQ(courting->GetCurrentProgress(), 80);
  EXPECT_EQ(m_Courted->GetProperty("Follows"), nullptr);
}

TEST_F(SimCourtingTest, ThePendingChangeTakesEffectUnlessItWouldEndTheCourtship) {
  cl_SimCourting* courting = Courting();
  ASSERT_NE(courting, nullptr);
  int change = 0;
  // Four different actions for a history of three places: action 0, the oldest, drops out. The
  // worth of 30 keeps every change a gain.
  for (int action : {0, 1, 2, 4}) {
    ASSERT_TRUE(courting->DoAction(action, change, 30));
    ASSERT_TRUE(courting->LetLastActionTakeEffect());
  }
  EXPECT_EQ(courting->GetLastActionAt(0), 4);
  EXPECT_EQ(courting->GetLastActionAt(1), 2);
  EXPECT_EQ(courting->GetLastActionAt(2), 1);
  int const progress = courting->GetCurrentProgress();

  // The loss is reduced to its square root and would not end the courtship at this progress.
  // Setting the progress to 2 afterwards makes it large enough: even a progress of 5 here would
  // give a root of about 3.9.
  change = -progress - 5;
  courting->DoAction(cl_SimCourting::kActionCount, change, 0);
  ASSERT_TRUE(courting->SetProgress(2, true));
  // A refused change moves neither the progress nor the history.
  EXPECT_FALSE(courting->LetLastActionTakeEffect());
  EXPECT_EQ(courting->GetCurrentProgress(), 2);
  EXPECT_EQ(courting->GetLastActionAt(0), 4) << "the history is kept";
}

// ---- the sim's forwarders ----

TEST_F(SimCourtingTest, TheSimForwardsToItsCourtshipAndReleasesTheLoverWhenItEnds) {
  // The sim's methods pass on to its courtship object. Unlike that object, they also release the
  // lover when the progress can no longer be held.
  Pair();
  int change = 0;
  int values[cl_SimCourting::kActionCount];
  // Without a courtship each forwarder answers false and the progress reads -1, so callers need no
  // check beforehand.
  EXPECT_FALSE(m_Courter->DoCourtingAction(kFlirt, change, 0));
  EXPECT_FALSE(m_Courter->GetFavourableCourtingAction(values));
  EXPECT_FALSE(m_Courter->SetCourtProgress(10));
  EXPECT_FALSE(m_Courter->CalcCourtingProgress());
  EXPECT_EQ(m_Courter->GetCourtProgress(), -1);

  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  // Each five-minute call takes one off the countdown. Ten calls make the restart by the next
  // action visible.
  for (int ping = 0; ping < 10; ++ping) m_Courter->Ping5Minutes();
  ASSERT_EQ(m_Courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods - 10);
  EXPECT_TRUE(m_Courter->DoCourtingAction(kFlirt, change, 0));
  EXPECT_EQ(m_Courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods)
      << "an action starts the countdown again";
  EXPECT_TRUE(m_Courter->GetFavourableCourtingAction(values));
  EXPECT_EQ(values[kPresent], -1);
  EXPECT_TRUE(m_Courter->CalcCourtingProgress());
  // The start of 5 and the flirt's 6, which counted only once CalcCourtingProgress was called.
  EXPECT_EQ(m_Courter->GetCourtProgress(), 11);
  EXPECT_TRUE(m_Courter->SetCourtProgress(30));
  EXPECT_EQ(m_Courter->GetCourtProgress(), 30);

  // A loss below 1 ends the courtship.
  ASSERT_TRUE(m_Courter->SetCourtProgress(1));
  // -40 less 5 is -45, a loss of 6 or more after the root, and the progress stands at 1.
  change = -40;
  m_Courter->DoCourtingAction(cl_SimCourting::kActionCount, change, 0);
  // Answers true although the courtship ends in this call. Any pointer to the courting object
  // taken before it must not be used afterwards.
  EXPECT_TRUE(m_Courter->CalcCourtingProgress());
  EXPECT_EQ(m_Courter->GetCourtLoverID(), -1);
  EXPECT_EQ(m_Courter->GetCourtingObject(), nullptr);
  EXPECT_EQ(m_Courted->GetCourtingSim(), nullptr);
  EXPECT_EQ(NewsCount("COURT_LOVER_FINISHED"), 1);

  // So does setting it to 0.
  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  // The courtship object would answer false for 0; the sim takes it as the end, releases the lover
  // and answers true.
  EXPECT_TRUE(m_Courter->SetCourtProgress(0));
  EXPECT_EQ(m_Courter->GetCourtLoverID(), -1);
}

// ---- the difficulty of courting ----

TEST_F(SimCourtingTest, TheDifficultyWeighsTitleOfficeRankAndSkillsAndIsStoredOnTheCourtedSim) {
  // The parts are summed, multiplied by 0.14285715, which is one seventh, and a married courter's
  // 2.0 is added after that. Title 4 over 2 gives (1.0 + 6.64) / 7, about 1.09; rank 3 gives 6 /
  // 7, about 0.86; the level 7 office gives 91 / 7 = 13.
  struct {
    char const* what;
    int courtedTitle;  // 0: not a dynasty sim
    int courterTitle;
    unsigned courtedOffice;  // office type, 0 none
    int rank;
    bool marriedCourter;
    float expected;
  } const cases[] = {
      // Skills 5 each: 10 x 0.05 = 0.5, doubled.
      {"skills alone", 0, 0, 0, 1, false, 1.0f * 0.14285715f},
      {"a married courter", 0, 0, 0, 1, true, 1.0f * 0.14285715f + 2.0f},
      {"title 1 adds nothing", 1, 4, 0, 1, false, 1.0f * 0.14285715f},
      {"title 4 over 2", 4, 2, 0, 1, false, (1.0f + 8.0f * 0.83f) * 0.14285715f},
      {"title 7 over a plain sim", 7, 0, 0, 1, false, (1.0f + 12.0f * 0.83f) * 0.14285715f},
      {"rank 3", 0, 0, 0, 3, false, (1.0f + 5.0f) * 0.14285715f},
      {"office level 1", 0, 0, kHereditaryOffice, 1, false, (1.0f + 27.0f) * 0.14285715f},
      {"office level 7, doubled", 0, 0, 70, 1, false, (1.0f + 90.0f) * 0.14285715f},
  };
  // One town serves all the cases, so an office filled in one round has to be empty again before
  // the next.
  cl_Settlement* town = Town();
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Sim* courter = Person(30, 1);
    cl_Sim* courted = Person(25, 0);
    // Title 0 leaves the sim without a dynasty, which is a case of its own and not the lowest
    // title. Otherwise the title is read back, so that a refused title cannot pass for a wrong
    // difficulty.
    auto titled = [this](cl_Sim& sim, int title) {
      if (title == 0) return;
      cl_Dynasty* dynasty = NewDynasty();
      ASSERT_TRUE(dynasty->AddMember(sim));
      sim.MakeDynastySim(true);
      dynasty->SetNobilityTitle(static_cast<en_NobilityTitle>(title), true, 0);
      ASSERT_EQ(static_cast<int>(dynasty->GetNobilityTitle()), title);
    };
    titled(*courted, c.courtedTitle);
    titled(*courter, c.courterTitle);
    // Sets every skill the system knows, so that the skills' share is the same 1.0 in each case.
    for (int row = 0; row < cl_CharacterSystem::GetNumSkills(); ++row) {
      courted->GetCharacterSystem()->SetSkillValue(cl_CharacterSystem::GetSkillID(row), 5);
    }
    courted->GetCharacterSystem()->SetRank(c.rank);
    if (c.courtedOffice) {
      // The sim is made a resident of the town before it is given one of the town's offices.
      courted->SetSettlement(town);
      ASSERT_TRUE(courted->SetOffice(OfficeOfType(*town, c.courtedOffice), true));
    }
    if (c.marriedCourter) Marry(*courter, *Person(30, 0));
    float const difficulty = cl_SimCourting::CalculateCourtingDifficulty(*courter, *courted);
    EXPECT_FLOAT_EQ(difficulty, c.expected);
    // Compared exactly, because the stored number must be the returned one. A courtship started
    // later reads it from there.
    EXPECT_EQ(courted->GetValueFloat("CourtDiff"), difficulty);
    if (c.courtedOffice) courted->SetOffice(nullptr, true);
  }
}

// The difficulty is read once, when the courtship begins, so the value has to be on the courted
// sim before SetCourtLover.
TEST_F(SimCourtingTest, InitRoundsTheCourtedSimsDifficulty) {
  // Rounded to the nearest whole number and negated. A stored 0.0 gives 0 and is not confused with
  // a missing value, which counts as 5.
  struct {
    float courtDiff;
    int mod;
  } const cases[] = {{7.6f, -8}, {7.4f, -7}, {0.0f, 0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.courtDiff);
    Pair();
    m_Courted->SetValueFloat("CourtDiff", c.courtDiff);
    ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
    EXPECT_EQ(m_Courter->GetCourtingObject()->GetDifficultyMod(), c.mod);
  }
  cl_SimCourting lone;
  // Init needs both sims and answers false if either is missing.
  EXPECT_FALSE(lone.Init(nullptr, m_Courter));
  EXPECT_FALSE(lone.Init(m_Courted, nullptr));
}

// ---- the record ----

// The record's fields after its links, little-endian: twelve ints, three floats, a bool and three
// floats.
TEST_F(SimCourtingTest, TheRecordWritesItsFieldsInTheirOrder) {
  // Class 2 is used because its three trends differ: one falls, one rises and one stays level, so
  // swapped fields would show.
  cl_SimCourting* courting = Courting(2);
  ASSERT_NE(courting, nullptr);
  int change = 0;
  // One action takes effect and a second stays pending, so that the history, the pending change
  // and the last action given all hold different things.
  ASSERT_TRUE(courting->DoAction(kFlirt, change, 0));
  ASSERT_TRUE(courting->LetLastActionTakeEffect());
  ASSERT_TRUE(courting->DoAction(5, change, 0));
  std::vector<unsigned char> const bytes = RecordOf(*courting);
  ASSERT_GE(bytes.size(), kFieldBytes);
  // Counted from the end, which skips the links in front. Twelve ints, three floats, one byte and
  // three floats make 48 + 12 + 1 + 12 = 73 bytes.
  std::vector<unsigned char> tail(bytes.end() - kFieldBytes, bytes.end());
  auto put = [](std::vector<unsigned char>& into, uint32_t bits) {
    for (int i = 0; i < 4; ++i) into.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  };
  auto putFloat = [&](std::vector<unsigned char>& into, float value) {
    uint32_t bits = 0;
    // Copies the float's bits unchanged; a cast would convert the number instead.
    std::memcpy(&bits, &value, 4);
    put(into, bits);
  };
  std::vector<unsigned char> expected;
  // Artisan at progress 5: value 1 = 2.15, flirt 3 + trunc(9.1) = 12, less 5 = 7, variety 6.5 - 5.
  for (int32_t field : {kFlirt, -1, -1,     // the last three actions
                        5 + 8,              // progress
                        change,             // pending: of action 5
                        5,                  // the last action given
                        5, 1, 2, 5, 3, 3})  // trends: start, end of values 0, 1, 2
    put(expected, static_cast<uint32_t>(field));
  // A slope is the end less the start, divided by 100: (1 - 5) / 100 = -0.04, (5 - 2) / 100 =
  // 0.03, and 0 for 3 to 3.
  for (float slope : {-0.04f, 0.03f, 0.0f}) putFloat(expected, slope);
  expected.push_back(0);  // not full
  for (int i = 0; i < 3; ++i) putFloat(expected, courting->GetCurrentValue(i));
  EXPECT_EQ(tail, expected);
  // At progress 13 value 0 has fallen by 13 x 0.04 = 0.52.
  EXPECT_FLOAT_EQ(courting->GetCurrentValue(0), 5.0f - 0.52f);
}

TEST_F(SimCourtingTest, ACourtshipComesBackFromASavegameWithItsDifficulty) {
  // Brings the courtship into a state where no field is left at its start, so that a field lost on
  // loading would show.
  Pair(3);
  cl_SimCourting::CalculateCourtingDifficulty(*m_Courter, *m_Courted);
  // Replaces the computed difficulty with a number whose rounding is known, -8.
  m_Courted->SetValueFloat("CourtDiff", 7.6f);
  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  int change = 0;
  ASSERT_TRUE(m_Courter->DoCourtingAction(1, change, 40));
  ASSERT_TRUE(m_Courter->CalcCourtingProgress());
  // Left pending on purpose: the saved courtship must keep action 6 as the last given, while
  // action 1 stays the newest in the history.
  m_Courter->DoCourtingAction(6, change, 0);
  ASSERT_TRUE(m_Courter->SetCourtProgress(99));
  int before[cl_SimCourting::kActionCount];
  ASSERT_TRUE(m_Courter->GetFavourableCourtingAction(before));
  int const courterID = m_Courter->GetID();
  int const courtedID = m_Courted->GetID();
  std::vector<unsigned char> const record = RecordOf(*m_Courter->GetCourtingObject());
  std::vector<unsigned char> const fields(record.end() - kFieldBytes, record.end());

  // Without compression the record stands in the savegame byte for byte, which the search further
  // down relies on.
  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(again, nullptr);
  // Saving the loaded world must give the same bytes, which covers everything saved and not just
  // the courtship.
  EXPECT_EQ(worldsave::SaveWorld(*again, plain), saved);

  auto* world = DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  // The loaded world has objects of its own. They are found by the old IDs, and the old pointers
  // stay with the first world.
  auto* courter = DynamicCast<cl_Sim>(world->GetOrvelObjectByID(courterID));
  ASSERT_NE(courter, nullptr);
  cl_SimCourting* courting = courter->GetCourtingObject();
  ASSERT_NE(courting, nullptr);
  ASSERT_NE(courting->GetCourtedSim(), nullptr);
  EXPECT_EQ(courting->GetCourtedSim()->GetID(), courtedID);
  // Compared as pointers: the link back must lead to the loaded courter, not to a copy or to the
  // sim of the old world.
  EXPECT_EQ(courting->GetCourter(), courter);
  EXPECT_EQ(courting->GetCurrentProgress(), 99);
  EXPECT_TRUE(courting->GetProgressFull());
  EXPECT_EQ(courting->GetLastActionAt(0), 1);
  EXPECT_EQ(courting->GetLastAction(), 6);
  EXPECT_EQ(courting->GetDifficultyMod(), -8) << "the courted sim's saved difficulty";
  int after[cl_SimCourting::kActionCount];
  courting->GetFavourableAction(after);
  // The foretold values depend on skills, psychogram, history and difficulty together, so equal
  // numbers show that all of these came back.
  for (int i = 0; i < cl_SimCourting::kActionCount; ++i) EXPECT_EQ(after[i], before[i]) << i;
  again->Exit();

  // A progress no courtship can hold fails the savegame.
  auto const at = std::search(saved.begin(), saved.end(), fields.begin(), fields.end());
  // If the record were not found, the offset below would point past the end of the savegame.
  ASSERT_NE(at, saved.end());
  std::vector<unsigned char> damaged = saved;
  // The three last actions stand before the progress, four bytes each.
  size_t const progress = static_cast<size_t>(at - saved.begin()) + 3 * 4;
  // 0 lies below the smallest progress of 1, so the whole load must fail and not just drop the
  // courtship.
  std::memset(&damaged[progress], 0, 4);
  cl_SmartPointer<playcore::cl_SimWorld> none = worldsave::LoadWorld(damaged, &loaded);
  EXPECT_FALSE(loaded);
  // A failed load may still hand back a world, which then has to be closed like any other.
  if (none) none->Exit();
}

// ---- the clock, with the real courtship ----

TEST_F(SimCourtingTest, DecayOnTheClockMovesTheRealPsychogramAndLosesTheFullMark) {
  // Uses the real courtship under the five-minute calls, so the clock, the psychogram and the news
  // are tested together.
  Pair();
  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  cl_SimCourting* courting = m_Courter->GetCourtingObject();
  ASSERT_TRUE(m_Courter->SetCourtProgress(99));
  // A full round of calls without a courting action costs one point of progress and starts the
  // countdown again.
  for (int ping = 0; ping < cl_Sim::kCourtingPeriods; ++ping) m_Courter->Ping5Minutes();
  EXPECT_EQ(courting->GetCurrentProgress(), 98);
  EXPECT_FALSE(courting->GetProgressFull());
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOOSE"), 1);
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOSS"), 0);
  // The decay goes through the same recomputation as any other progress: 2 + 98 x 0.02 = 3.96.
  EXPECT_FLOAT_EQ(courting->GetCurrentValue(1), 2.0f + 98 * 0.02f);
  for (int ping = 0; ping < cl_Sim::kCourtingPeriods; ++ping) m_Courter->Ping5Minutes();
  EXPECT_EQ(courting->GetCurrentProgress(), 97);
  // The mark is already gone, so this step from 98 to 97 counts as an ordinary loss.
  EXPECT_EQ(NewsCount("PREMARRIAGE_PROGRESS_LOSS"), 1);
  EXPECT_EQ(m_Courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods);
}

// ---- the courter's side ----

TEST_F(SimCourtingTest, TwoSixteenYearOldsCannotCourtButSeventeenYearOldsCan) {
  // The limit lies between the two ages, and both sims have the same age, so the courter's rule
  // and the courted sim's are tested together.
  for (int age : {16, 17}) {
    SCOPED_TRACE(age);
    cl_Dynasty* dynasty = NewDynasty();
    cl_Sim* courter = Person(age, 1);
    ASSERT_TRUE(dynasty->AddMember(*courter));
    cl_Sim* courted = Person(age, 0);
    // The message is shared and stays until it is overwritten. Emptying it first lets the age of
    // 17 prove that no text was set.
    playcore::cl_FilterManager::SetErrorMessage("");
    EXPECT_EQ(courter->CanCourt(), age == 17);
    EXPECT_EQ(courted->CanBeCourted(courter), age == 17);
    EXPECT_STREQ(playcore::cl_FilterManager::GetErrorMessage().GetBuffer(),
                 age == 17 ? "" : "@L_FILTER_TOO_YOUNG_+0@Tzu jung");
  }
}

// Each rule is broken on top of every later one: the text shown is always the earliest rule's.
TEST_F(SimCourtingTest, CanBeCourtedRefusesInItsOrderWithEachRulesText) {
  cl_Settlement* town = Town();
  Pair();
  // The courted sim leads a dynasty of its own, alone.
  cl_Dynasty* own = NewDynasty();
  // Without a dynasty of its own the courted sim could not break the party rule or the
  // same-dynasty rule.
  ASSERT_TRUE(own->AddMember(*m_Courted));
  m_Courted->SetPartyMember(false);
  // Checks that nothing refuses at the start; otherwise the first text below could come from the
  // setup.
  ASSERT_TRUE(m_Courted->CanBeCourted(m_Courter));

  cl_Sim* other = Person(40, 1);
  // The sim gets a plain pointer to this cutscene, so the smart pointer keeps it alive until the
  // end of the test.
  cl_SmartPointer<cl_Cutscene> cutscene = new cl_Cutscene();
  struct {
    char const* text;
    std::function<void()> breakRule;
  } const rules[] = {
      {"@L_FILTER_OFFICE_TOO_HIGH_+0@TAmtsstufenunterschied zu hoch",
       [&] {
         // Both sims move to the same town, because the office needs a town and two different
         // towns would break the rule on cities too early.
         m_Courted->SetSettlement(town);
         m_Courter->SetSettlement(town);
         ASSERT_TRUE(m_Courted->SetOffice(OfficeOfType(*town, 70), true));
       }},
      {"@L_FILTER_NO_DRIVER_+0@Tkeine Arbeiter",
       [&] {
         auto* cart = DynamicCast<cl_MovingSimObject>(
             static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Vehicle", nullptr)));
         ASSERT_NE(cart, nullptr);
         m_Courted->SetVehicle(cart);
       }},
      {"@L_FILTER_LAST_PARTY_MEMBER_+0@TLetztes Mitglied einer Dynasty",
       [&] { m_Courted->SetPartyMember(true); }},
      {"@L_FILTER_CUTSCENE_+0@TZurzeit beschäftig",
       [&] { Access::SetCutscene(*m_Courted, cutscene); }},
      {"@L_FILTER_BUILDING_NPC_+0@Tkann nicht umworben werden",
       [&] { m_Courted->SetValueInt("BUILDING_NPC", 1); }},
      {"@L_FILTER_NO_WORKER_+0@Tkeine Arbeiter",
       [&] {
         // This rule looks at the courter: it is the one given a workplace.
         m_Courter->SetWorkingPlace(DynamicCast<cl_OrvelObject>(
             static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelObject", nullptr))));
       }},
      {"@L_FILTER_SAME_DYNASTY_+0@Tgleiche Dynasty", [&] { m_Courter->SetDynasty(own); }},
      {"@L_FILTER_HAS_LIASON_+0@That eine Liebschaft",
       [&] { m_Courter->SetLiaisonSimDirect(m_Courted); }},
      {"@L_FILTER_IS_COURTED_+0@Twird bereits umworben",
       [&] { Access::SetCourtLoverID(*m_Courted, other->GetID()); }},
      {"@L_FILTER_MARRIED_+0@Tverheiratet", [&] { Marry(*m_Courted, *other); }},
      {"_ONSCREENHELP_9_ACTION_IMPACT_InMourning_TOOLTIP_+0",
       [&] {
         // The mourning also lies on the courter, as a lasting impact, so it does not run out
         // while the later rules are tried.
         m_Courter->GetImpactHolder().AddImpact(
             cl_GImpact(kMourning, 1.0f, cl_GImpact::EN_TIME_LASTING, -1.0f));
       }},
      {"@L_FILTER_WRONG_GENDER_+0@Tfalsches Geschlecht",
       [&] { m_Courted->GetCharacterSystem()->SetGender(1); }},
      {"@L_FILTER_WRONG_CITY_+0@Tfalsche Stadt", [&] { m_Courter->SetSettlement(nullptr); }},
      {"@L_FILTER_TOO_YOUNG_+0@Tzu jung",
       [&] { m_Courted->GetCharacterSystem()->SetYearOfBirth(m_spWorld->Year() - 16); }},
  };
  // The list runs from the rule checked last to the one checked first, and nothing is undone
  // between rounds. A new rule belongs at the place in this list that matches its place in the
  // check.
  for (auto const& rule : rules) {
    SCOPED_TRACE(rule.text);
    // An ASSERT that fails inside a rule leaves only that lambda; the loop goes on with the rule
    // unbroken.
    rule.breakRule();
    playcore::cl_FilterManager::SetErrorMessage("");
    EXPECT_FALSE(m_Courted->CanBeCourted(m_Courter));
    EXPECT_STREQ(playcore::cl_FilterManager::GetErrorMessage().GetBuffer(), rule.text);
  }
  playcore::cl_FilterManager::SetErrorMessage("");
  // All the rules are still broken here, so the empty text shows that a missing courter is refused
  // before any of them is looked at.
  EXPECT_FALSE(m_Courted->CanBeCourted(nullptr));
  EXPECT_STREQ(playcore::cl_FilterManager::GetErrorMessage().GetBuffer(), "")
      << "no courter, no text";
  // Takes back the plain pointer before the local smart pointer releases the cutscene, and empties
  // the office.
  Access::SetCutscene(*m_Courted, nullptr);
  m_Courted->SetOffice(nullptr, true);
}

// The world keeps a body while memories tell of the sim: nobody courts it, and a courtship whose
// lover died ends at the next five-minute call with its news instead of running on to a wedding.
TEST_F(SimCourtingTest, ADeadOrDyingSimIsNobodyToCourtAndALoversDeathEndsTheCourtship) {
  // Dying counts like dead, although the sim is still about to die.
  for (uint64_t const state : {STATE_DEAD, STATE_DYING}) {
    SCOPED_TRACE(state == STATE_DEAD ? "dead" : "dying");
    Pair();
    ASSERT_TRUE(m_Courted->CanBeCourted(m_Courter));
    cl_Sim* other = Person(30, 1);
    // Made mortal first, and the state is read back below, so that the refusals cannot come from a
    // sim that is still alive.
    other->GetCharacterSystem()->IsMortal(true);
    other->SetState(state, true);
    ASSERT_TRUE(other->GetState(state));
    playcore::cl_FilterManager::SetErrorMessage("");
    EXPECT_FALSE(m_Courted->CanBeCourted(other)) << "as courter";
    // The rule holds both ways round, whichever of the two is the dead one.
    EXPECT_FALSE(other->CanBeCourted(m_Courted)) << "as the one courted";
    EXPECT_FALSE(m_Courted->SetCourtLover(other));
    // No text is set, unlike for the rules on age, office or marriage.
    EXPECT_STREQ(playcore::cl_FilterManager::GetErrorMessage().GetBuffer(), "");
  }

  Pair();
  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  // A full courtship is the strongest case: without the check on death nothing else here would
  // stand in the way of the wedding.
  ASSERT_TRUE(m_Courter->SetCourtProgress(99));
  m_Courted->GetCharacterSystem()->IsMortal(true);
  m_Courted->SetState(STATE_DEAD, true);
  ASSERT_TRUE(m_Courted->GetState(STATE_DEAD));
  EXPECT_FALSE(m_Courter->Marry(m_Courted)) << "a full courtship of the dead weds nobody";
  EXPECT_FALSE(m_Courter->IsMarried());
  // One call is enough; the end does not wait for the countdown of the decay.
  m_Courter->Ping5Minutes();
  EXPECT_EQ(m_Courter->GetCourtLoverID(), -1);
  EXPECT_EQ(m_Courter->GetCourtingObject(), nullptr);
  EXPECT_EQ(NewsCount("COURTSHIP_FAILED_DEATH"), 1);
}

// Removes one obstacle at a time, so that each change of the answer has a single cause.
TEST_F(SimCourtingTest, AMarriedSimCourtsOnlyFromAHomeWithTheAlcoveAndWithoutALiaison) {
  Pair();
  EXPECT_TRUE(m_Courter->CanCourt());
  cl_Sim* spouse = Person(30, 0);
  Marry(*m_Courter, *spouse);
  EXPECT_FALSE(m_Courter->CanCourt()) << "no home";
  // A residence of the courter's own dynasty, of the kind for which the alcove's row exists.
  cl_Building* home = NewBuilding(kResidenceProto, m_Dynasty);
  ASSERT_NE(home, nullptr);
  m_Courter->SetHome(home);
  EXPECT_FALSE(m_Courter->CanCourt()) << "no alcove";
  // The home alone was not enough; the built upgrade is what allows a married sim to court.
  ASSERT_TRUE(home->BuildUpgrade(kUpgradeCourtingWhileMarried, false));
  EXPECT_TRUE(m_Courter->CanCourt());

  // A liaison stops it; once ended the sim may court again.
  cl_Sim* lover = Person(28, 0);
  ASSERT_TRUE(m_Courter->SetLiaisonSim(lover));
  EXPECT_FALSE(m_Courter->CanCourt());
  // False does not mean that it failed here: the liaison is over on both sides, as the next checks
  // show.
  EXPECT_FALSE(m_Courter->SetLiaisonSim(nullptr)) << "ending a liaison answers false";
  EXPECT_EQ(m_Courter->GetLiaisonSimID(), -1);
  EXPECT_EQ(lover->GetLiaisonSimID(), -1) << "the old partner is free too";
  EXPECT_TRUE(m_Courter->CanCourt());
  EXPECT_TRUE(lover->SetLiaisonSim(m_Courter)) << "and may begin another";
  // Ends the second liaison, so that the last refusal comes from the courtship alone.
  lover->SetLiaisonSim(nullptr);
  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  EXPECT_FALSE(m_Courter->CanCourt()) << "courting already";
}

// Goes through who ended it, whether it is quiet and whether the lover is dead. The cleanup is the
// same in each case; only the news and the favour differ.
TEST_F(SimCourtingTest, ReleasingTheLoverTellsWhyAndCostsItsFavour) {
  struct {
    bool quiet;
    bool byMe;
    bool dead;
    char const* body;  // key of the body label; null: no news
    int favorLoss;
  } const cases[] = {
      {false, true, false, "COURT_LOVER_FINISHED_BYME_BODY", 10},
      {false, false, false, "COURT_LOVER_FINISHED_BYSIM_BODY", 10},
      {false, true, true, "COURTSHIP_FAILED_DEATH", 0},
      {true, true, false, nullptr, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quiet << c.byMe << c.dead);
    Pair();
    // At 60 a loss of 10 is far from the lower end and shows in full.
    m_Courted->GetCharacterSystem()->SetFavor(*m_Courter, 60);
    ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
    EXPECT_EQ(m_Courted->GetCourtingSim(), m_Courter);
    m_Courted->SetValueInt("Follows", m_Courter->GetID());
    // The death comes after the courtship has begun, since a dead sim could not be taken as a
    // lover.
    if (c.dead) {
      m_Courted->GetCharacterSystem()->IsMortal(true);
      m_Courted->SetState(STATE_DEAD, true);
      ASSERT_TRUE(m_Courted->GetState(STATE_DEAD));
    }
    // Read after the courtship has begun and after any death, so that the difference measures the
    // release alone.
    int const favor = m_Courted->GetCharacterSystem()->GetFavor(*m_Courter);
    size_t const before = m_Hud->m_Events.size();
    EXPECT_TRUE(m_Courter->ReleaseCurrentCourtLover(c.quiet, c.byMe));
    EXPECT_EQ(m_Courter->GetCourtLoverID(), -1);
    EXPECT_EQ(m_Courter->GetCourtingObject(), nullptr);
    EXPECT_EQ(m_Courted->GetCourtingSim(), nullptr);
    EXPECT_EQ(m_Courted->GetProperty("Follows"), nullptr) << "the lover stops following";
    EXPECT_EQ(m_Courted->GetCharacterSystem()->GetFavor(*m_Courter), favor - c.favorLoss);
    // Exactly one event with a body label and none without, so a second message for the same end
    // would fail here.
    ASSERT_EQ(m_Hud->m_Events.size(), before + (c.body ? 1 : 0));
    if (c.body) {
      auto* news = DynamicCast<cl_HUDNewsEvent>(m_Hud->m_Events.back().Get());
      ASSERT_NE(news, nullptr);
      // The heading is the same for every reason; the body tells them apart.
      EXPECT_TRUE(Shows(news->m_spHeaderText, "COURT_LOVER_FINISHED_HEAD"));
      EXPECT_TRUE(Shows(news->m_spBodyText, c.body));
    }
  }
}

TEST_F(SimCourtingTest, TakingACourtLoverTakesHerFromThePartyAndRefusesASecond) {
  Pair();
  // SetCourtLover(nullptr) means release. It answers false with nobody to release and true at the
  // end of the test, where there is a lover.
  EXPECT_FALSE(m_Courter->SetCourtLover(nullptr)) << "nobody to release";
  m_Courted->SetPartyMember(true);
  ASSERT_TRUE(m_Courter->SetCourtLover(m_Courted));
  EXPECT_FALSE(m_Courted->IsPartyMember());
  EXPECT_EQ(m_Courter->GetCourtLover(), m_Courted);
  EXPECT_EQ(m_Courter->GetCourtingCooldown(), cl_Sim::kCourtingPeriods);
  EXPECT_EQ(m_Courter->GetCourtingObject()->GetCourtedSim(), m_Courted);
  EXPECT_EQ(m_Courter->GetCourtingObject()->GetCurrentProgress(), cl_SimCourting::kStartProgress);
  cl_Sim* second = Person(22, 0);
  // The refusal leaves the first courtship untouched; to change the lover, the old one must be
  // released first.
  EXPECT_FALSE(m_Courter->SetCourtLover(second));
  EXPECT_EQ(m_Courter->GetCourtLoverID(), m_Courted->GetID());
  EXPECT_TRUE(m_Courter->SetCourtLover(nullptr));
  EXPECT_EQ(m_Courter->GetCourtLoverID(), -1);
}

TEST_F(SimCourtingTest, ALiaisonBeginsAtFullFavourWithTheNewsOfTheBeginnersGender) {
  for (int gender : {1, 0}) {
    SCOPED_TRACE(gender);
    cl_Dynasty* dynasty = NewDynasty(true);
    // The local player changes with each round, since the news has to reach the dynasty of the sim
    // that begins the liaison.
    m_spWorld->SetLocalPlayerDynastyId(dynasty->GetID());
    cl_Sim* sim = Person(30, gender);
    ASSERT_TRUE(dynasty->AddMember(*sim));
    cl_Sim* partner = Person(30, 1 - gender);
    cl_Sim* courted = Person(25, 1 - gender);
    // A running courtship does not block a liaison, although a liaison blocks a new courtship.
    ASSERT_TRUE(sim->SetCourtLover(courted));
    // Starting from 30 shows that beginning the liaison raises the partner's favour to 100.
    partner->GetCharacterSystem()->SetFavor(*sim, 30);
    size_t const before = m_Hud->m_Events.size();
    ASSERT_TRUE(sim->SetLiaisonSim(partner));
    EXPECT_EQ(sim->GetCourtLoverID(), -1) << "the courtship ends, quietly";
    EXPECT_EQ(sim->GetLiaisonSim(), partner);
    // The tie is kept on both sides, so ending it has to clear both.
    EXPECT_EQ(partner->GetLiaisonSimID(), sim->GetID());
    EXPECT_EQ(sim->GetLiaisonLastFavor(), 100);
    EXPECT_EQ(sim->GetLiaisonTimer(), cl_Sim::kCourtingPeriods);
    EXPECT_EQ(partner->GetCharacterSystem()->GetFavor(*sim), 100);
    // One event in all: the ended courtship adds none of its own.
    ASSERT_EQ(m_Hud->m_Events.size(), before + 1);
    auto* news = DynamicCast<cl_HUDNewsEvent>(m_Hud->m_Events.back().Get());
    ASSERT_NE(news, nullptr);
    // The label names the partner's gender, so a man who begins it gets the text for a woman.
    EXPECT_TRUE(Shows(news->m_spBodyText,
                      gender == 1 ? "LIAISON_BEGIN_WITH_FEMALE" : "LIAISON_BEGIN_WITH_MALE"));
    EXPECT_FALSE(sim->SetLiaisonSim(courted)) << "one liaison at a time";
  }
}

TEST_F(SimCourtingTest, AClearedLiaisonIsNoPartner) {
  Pair();
  cl_Sim* lover = Person(28, 0);
  // The direct setter is used so that the link is tested without the news and favour of a full
  // beginning.
  ASSERT_TRUE(m_Courter->SetLiaisonSimDirect(lover));
  EXPECT_EQ(m_Courter->GetLiaisonSim(), lover);
  ASSERT_TRUE(m_Courter->SetLiaisonSimDirect(nullptr));
  EXPECT_EQ(m_Courter->GetLiaisonSimID(), -1);
  // The ID -1 must give null and not be looked up as if it belonged to an object.
  EXPECT_EQ(m_Courter->GetLiaisonSim(), nullptr);

  // A partner that is gone leaves no liaison behind, and no news.
  ASSERT_TRUE(m_Courter->SetLiaisonSim(lover));
  // Detaching and then removing takes the partner out of the world for good, so lover is not used
  // after this.
  m_spWorld->DetachObject(*lover);
  m_spWorld->RemoveObjects();
  size_t const before = m_Hud->m_Events.size();
  // The partner's side can no longer be cleared. The courter's own side is cleared all the same,
  // with the usual false as the answer.
  EXPECT_FALSE(m_Courter->SetLiaisonSim(nullptr));
  EXPECT_EQ(m_Courter->GetLiaisonSimID(), -1);
  EXPECT_EQ(m_Hud->m_Events.size(), before);
}

// ---- the sample data ----

class CourtingMeasuresTest : public objtest::ObjectWorldFixture {};

TEST_F(CourtingMeasuresTest, EveryCourtingActionIsAMeasureOfTheDataPackWithAnInterruptValue) {
  // Opens the tables of the sample data in place of small hand-made ones, because the match
  // between the code's names and that data is what is tested.
  Open(objtest::ReadData("db/Measures.sql") + objtest::ReadData("db/State.sql"));
  // This is the highest valid index and not a count, which is why the loop below runs up to and
  // including it.
  EXPECT_EQ(cl_SimCourting::GetMaxCourtingId(), 7);
  // One step beyond either end gives null instead of reading outside the table.
  EXPECT_EQ(cl_SimCourting::CourtingId2Measure(-1), nullptr);
  EXPECT_EQ(cl_SimCourting::CourtingId2Measure(8), nullptr);
  services::cl_Database* database = services::cl_Database::GetInstance();
  ASSERT_NE(database, nullptr);
  for (int action = 0; action <= cl_SimCourting::GetMaxCourtingId(); ++action) {
    char const* measure = cl_SimCourting::CourtingId2Measure(action);
    ASSERT_NE(measure, nullptr);
    // The courting measures stand in one row of IDs: action 0 is 950 and action 7 is 957. A new
    // action needs its measure at the matching place.
    int const id = 950 + action;
    char const* name = database->GetRecordString("Measures", id, "name");
    ASSERT_NE(name, nullptr) << measure;
    // Code and data are tied together by this name, so renaming a measure on one side alone fails
    // here.
    EXPECT_STREQ(name, measure);
    // Read as a number, where 0 would mean that the measure has no interrupt value.
    EXPECT_GT(database->GetRecordInt("Measures", id, "interruptvalue"), 0) << measure;
  }
}

}  // namespace
}  // namespace simclocktest
