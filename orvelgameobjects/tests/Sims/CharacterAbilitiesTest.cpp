// The character's abilities and the impacts they lay (who receives them, newcomers, the computer's
// spending, the random zodiac impact), the impacts that come back to the character, zodiac,
// faith and alignment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SimsFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "services/MemStream.h"

namespace simfixture {
namespace {

// Class id handed to NewSim. In the ability rows written by these tests, two columns name the
// classes that may buy: 0 and 0 leaves the ability open, while 1 and 3, or 3 and 0, shut an
// artisan out.
constexpr int kArtisan = 2;
// Skill id, and at the same time the index of that skill's 8-byte slot in the saved block that the
// spending test patches.
constexpr int kCraftsmanship = 5;
// Prototypes of the sample data: a smithy and a farm (workshops of types 7 and 3) and a hut.
constexpr int kSmithy = 13;
constexpr int kFarm = 5;
constexpr int kHut = 1;
// Impacts of the sample data.
constexpr uint32_t kProductionFactor = 2;
constexpr uint32_t kLifetime = 48;
constexpr uint32_t kConstitutionImpact = 580;
constexpr uint32_t kCraftsmanshipImpact = 584;
constexpr uint32_t kRhetoricImpact = 586;
// SetZodiac lays its impact under this source, whereas a purchase carries the sim's own ID. That
// difference lets the tests count the two kinds apart on one holder.
constexpr int kZodiacSource = 42;

// The entries of `impact` in the object's holder that `source` laid.
// The entries of `impact` in the object's holder that `source` laid (of that value, when given).
std::vector<cl_GImpact> EntriesOf(cl_OrvelObject& object, uint32_t impact, int source,
                                  float value = -1.0f) {
  // The matches are copied out, so a result stays as it was when the holder later gains or loses
  // entries. A negative value argument switches the value filter off; otherwise the floats must be
  // equal, which works because callers pass the same literal that the sample row holds, such as
  // 1.1f.
  std::vector<cl_GImpact> out;
  for (cl_GImpact const& entry : object.GetImpactHolder().GetImpactVector()) {
    if (entry.GetID() == impact && entry.GetSource() == source &&
        (value < 0.0f || entry.GetValue() == value))
      out.push_back(entry);
  }
  return out;
}

int CountOf(cl_OrvelObject& object, uint32_t impact, int source, float value = -1.0f) {
  return static_cast<int>(EntriesOf(object, impact, source, value).size());
}

class CharacterAbilitiesTest : public SimFixture {
 protected:
  // The sample tables with the buildings and their types, then `extra`.
  void OpenWithBuildings(std::string const& extra = "") {
    // The building types go in before the buildings, and extra comes last, so that a test can add
    // to or delete from the complete sample rows.
    Open(CharacterTablesSql(objtest::ReadData("db/BuildingTypes.sql") + "\n" +
                            objtest::ReadData("db/Buildings.sql") + "\n" + extra));
    cl_OrvelWorld::FillProductInfo();
  }
  cl_Building* NewBuilding(int proto, cl_Dynasty* dynasty, cl_Sim* owner) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
    // A function that returns a value cannot use ASSERT, which expands to a plain return. The
    // failure is recorded here and null goes back to the caller, who has to check it before use.
    EXPECT_NE(building, nullptr);
    if (!building) return nullptr;
    // The building joins the dynasty before it gets its owner. Setting the owner is the step that
    // lays the owner's abilities, so by then the dynasty link is already in place.
    if (dynasty) dynasty->AddBuilding(*building);
    building->SetOwnerSim(owner);
    return building;
  }
  // A worker stationed at the building (its people node) and employed there.
  cl_Sim* NewWorker(cl_Building* building) {
    cl_Sim* worker = NewSim();
    // Both links are needed: the home puts the worker among the people that a change of owner
    // walks through, and the working place makes it an employee.
    worker->SetHome(building);
    worker->SetWorkingPlace(building);
    return worker;
  }
  cl_Sim* NewChild(cl_Sim& parent) {
    cl_Sim* child = NewSim();
    // The relation is stored on both sides, so the father is set on the child and the child is
    // entered at the parent.
    child->FamilySetFather(&parent);
    parent.FamilyAddChild(*child);
    return child;
  }
};

TEST_F(CharacterAbilitiesTest, BuyingFollowsTierClassSkillPointsAndMaxcount) {
  // Level 3 grants one point of tier 3; level 4 three points of tier 1.
  Open(CharacterTablesSql(R"(
DELETE FROM abilities;
DELETE FROM abilitypoints;
INSERT INTO abilities VALUES (90, 'Guarded', 3, 0, 0, 1, 1, 0, 1, 3, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (91, 'Open', 3, 0, 0, 1, 1, 0, 0, 0, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (92, 'Twice', 1, 0, 0, 2, 1, 0, 0, 0, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (93, 'Skilled', 1, 5, 3, 1, 1, 0, 0, 0, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (94, 'Untiered', NULL, 0, 0, 1, 1, 0, 0, 0, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (95, 'Beyond', 11, 0, 0, 1, 1, 0, 0, 0, 0, '[1.0, 1]');
INSERT INTO abilitypoints VALUES (1, 3, 3);
INSERT INTO abilitypoints VALUES (2, 4, 1);
INSERT INTO abilitypoints VALUES (3, 4, 1);
INSERT INTO abilitypoints VALUES (4, 4, 1);
)"));
  // The sim is made after the tables are open and starts with craftsmanship 1, which is below the
  // 3 that ability 93 asks for.
  cl_Sim* sim = NewSim(-1, -1, 0, kArtisan);
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  character->SetLevel(3);
  ASSERT_EQ(character->GetAbilityPoints(3), 1);
  // Level 3 must not bring a point of tier 1. The count of 3 checked after level 4 then comes from
  // the three level-4 rows alone.
  ASSERT_FALSE(character->HasAbilityPoints() && character->GetAbilityPoints(1) > 0);

  EXPECT_FALSE(character->CanBuyAbility("guarded")) << "classes 1 and 3 only";
  EXPECT_FALSE(character->BuyAbility("Guarded", true));
  EXPECT_FALSE(character->BuyAbility("Skilled", true)) << "craftsmanship 1 below 3";
  // An unknown name and an unknown id are refused even with the check switched off, since there is
  // no row to take the tier and the impacts from.
  EXPECT_FALSE(character->BuyAbility("Nobody", false));
  EXPECT_FALSE(character->BuyAbility(404, false));
  EXPECT_TRUE(character->CanBuyAbility("OPEN")) << "names compare without regard to case";
  EXPECT_TRUE(character->BuyAbility("open", true));
  EXPECT_EQ(character->GetAbilityPoints(3), 0);
  EXPECT_FALSE(character->HasAbilityPoints()) << "the only point is spent";
  EXPECT_FALSE(character->BuyAbility(91, true)) << "no point of tier 3 left";

  character->SetLevel(4);
  ASSERT_EQ(character->GetAbilityPoints(1), 3);
  // Two purchases take the tier 1 counter from 3 to 1. The third try fails while a point is still
  // there, so maxcount is what stops it, and the refused try must not take that last point.
  EXPECT_TRUE(character->BuyAbility(92, true));
  EXPECT_TRUE(character->BuyAbility("Twice", true));
  EXPECT_FALSE(character->BuyAbility("Twice", true)) << "maxcount 2";
  EXPECT_EQ(character->GetAbilityPoints(1), 1);
  // The list keeps one element per purchase in the order of buying, so an ability bought twice
  // stands in it twice.
  EXPECT_EQ(character->GetAbilities(), (std::vector<int32_t>{91, 92, 92}));

  // Without check: a tier outside 0..10 has no counter to pay from, so it is not bought.
  for (char const* name : {"Untiered", "Beyond"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(character->BuyAbility(name, false));
  }
  EXPECT_EQ(character->GetAbilities().size(), 3u);
  // Each row's text '[1.0, 1]' is a pair of value and impact id. One purchase of 91 and two of 92
  // therefore leave three entries of impact 1 whose source is the sim.
  EXPECT_EQ(CountOf(*sim, 1, sim->GetID()), 3) << "each purchase lays its impact on the sim";
}

TEST_F(CharacterAbilitiesTest, EachTargetReachesItsReceivers) {
  OpenWithBuildings();
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, 0, true, false);
  ASSERT_NE(dynasty, nullptr);
  cl_Sim* sim = NewSim(-1, -1, 0, kArtisan);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  cl_Sim* other = NewSim(-1, -1, 0, kArtisan);
  ASSERT_TRUE(dynasty->AddMember(*other));
  cl_Building* smithy = NewBuilding(kSmithy, dynasty, sim);
  cl_Building* farm = NewBuilding(kFarm, dynasty, sim);
  // This smithy belongs to the same dynasty but to another sim. It and its worker must stay
  // without entries, which shows that receivers are chosen by the owning sim and not by the
  // dynasty.
  cl_Building* othersSmithy = NewBuilding(kSmithy, dynasty, other);
  cl_Building* hut = NewBuilding(kHut, dynasty, sim);
  ASSERT_TRUE(smithy && farm && othersSmithy && hut);
  ASSERT_EQ(smithy->GetOwnerSimID(), sim->GetID());
  ASSERT_EQ(othersSmithy->GetOwnerSimID(), other->GetID());
  cl_Sim* smith1 = NewWorker(smithy);
  cl_Sim* smith2 = NewWorker(smithy);
  cl_Sim* farmer = NewWorker(farm);
  cl_Sim* othersSmith = NewWorker(othersSmithy);
  // The lodger is employed like the smiths, but the hut is no workshop, so neither ability for the
  // workers of workshops may reach him.
  cl_Sim* lodger = NewWorker(hut);
  cl_Sim* child = NewChild(*sim);
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  int const me = sim->GetID();

  // The sample abilities, one per target, bought without check.
  for (char const* name : {"Tough", "MasterCraftsman", "SmithsGuild", "Upbringing", "Foreman"})
    ASSERT_TRUE(character->BuyAbility(name, false)) << name;

  // Every case is checked against this whole list, so an entry on an object that should get none
  // fails just as a missing one does.
  std::vector<cl_OrvelObject*> const everyone = {
      sim, smithy, farm, othersSmithy, hut, smith1, smith2, farmer, othersSmith, lodger, child};
  struct {
    char const* ability;
    uint32_t impact;
    float value;
    std::vector<cl_OrvelObject*> receivers;
  } const cases[] = {
      {"Tough: 1, the sim", kLifetime, 10.0f, {sim}},
      {"MasterCraftsman: 2, workers of the sim's workshops",
       kProductionFactor,
       0.1f,
       {smith1, smith2, farmer}},
      {"SmithsGuild: 3, the sim's workshops of type 7", kProductionFactor, 1.1f, {smithy}},
      {"Upbringing: 4, the children", kConstitutionImpact, 1.0f, {child}},
      {"Upbringing: both pairs", kRhetoricImpact, 1.0f, {child}},
      {"Foreman: 5, the sim and the workers",
       kCraftsmanshipImpact,
       1.0f,
       {sim, smith1, smith2, farmer}},
  };
  // The value takes part in the count because two abilities lay the same impact. For impact 2 a
  // smith must show one entry of 0.1 from MasterCraftsman and none of 1.1, while the smithy must
  // show the reverse.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.ability);
    for (cl_OrvelObject* object : everyone) {
      bool const receives =
          std::find(c.receivers.begin(), c.receivers.end(), object) != c.receivers.end();
      EXPECT_EQ(CountOf(*object, c.impact, me, c.value), receives ? 1 : 0) << object->GetName();
    }
  }
  // An entry: the pair's impact and value, the row's modification type, time type 3, the sim.
  std::vector<cl_GImpact> const entries = EntriesOf(*smithy, kProductionFactor, me);
  // The size is asserted first, as the lines below index element 0. No value was given to the
  // filter, so this also shows that the smithy has no second production factor from the sim.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FLOAT_EQ(entries[0].GetValue(), 1.1f);
  EXPECT_EQ(entries[0].GetModType(), cl_GImpact::EN_MOD_MULTIPLY);
  EXPECT_EQ(entries[0].GetTimeType(), 3);
  EXPECT_FLOAT_EQ(entries[0].GetDuration(), 0.0f);

  // Newcomers get what was bought, only under the character's ownership.
  cl_Sim* newChild = NewChild(*sim);
  // The smith joins after the purchases, at a smithy the character owns. The next one joins the
  // other sim's smithy and must get nothing from this character.
  cl_Sim* newSmith = NewWorker(smithy);
  cl_Sim* newOthersSmith = NewWorker(othersSmithy);
  cl_Building* newSmithy = NewBuilding(kSmithy, dynasty, sim);
  cl_Building* newFarm = NewBuilding(kFarm, dynasty, sim);
  cl_Building* newOthersSmithy = NewBuilding(kSmithy, dynasty, other);
  cl_Sim* stranger = NewSim();
  std::vector<cl_OrvelObject*> const newcomers = {
      newChild, newSmith, newOthersSmith, newSmithy, newFarm, newOthersSmithy, stranger};
  // Counted from here: hiring or owning may already have laid the abilities on a newcomer.
  auto counts = [me](cl_OrvelObject& object) {
    // No value is given here, so production factors of 0.1 and 1.1 fall into one count. The order
    // of the four counts must match the columns of the table of added entries.
    return std::vector<int>{
        CountOf(object, kProductionFactor, me), CountOf(object, kConstitutionImpact, me),
        CountOf(object, kCraftsmanshipImpact, me), CountOf(object, kLifetime, me)};
  };
  std::vector<std::vector<int>> before;
  for (cl_OrvelObject* object : newcomers) before.push_back(counts(*object));
  // The call adds entries without looking for earlier ones. NewBuilding has already laid the
  // guild's factor on the new smithy through SetOwnerSim, and the table still expects one more, so
  // a caller must not run this twice for one object.
  for (cl_OrvelObject* object : newcomers) character->UpdateObjectImpacts(object);
  // A null object must be accepted. The call stands before the second count, so it may not change
  // the newcomers either.
  character->UpdateObjectImpacts(nullptr);
  // Added: production factor, constitution, craftsmanship, lifetime (target 1 was laid when
  // bought).
  std::vector<std::vector<int>> const added = {
      {0, 1, 0, 0} /* child */,    {1, 0, 1, 0} /* worker */, {0, 0, 0, 0} /* another's worker */,
      {1, 0, 0, 0} /* smithy */,   {0, 0, 0, 0} /* farm */,   {0, 0, 0, 0} /* another's smithy */,
      {0, 0, 0, 0} /* stranger */,
  };
  // Only the difference counts: a new smith must gain one production factor from MasterCraftsman
  // and one craftsmanship from Foreman. The new farm gains nothing, because SmithsGuild asks for
  // workshops of type 7 and a farm has type 3.
  for (size_t i = 0; i < newcomers.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<int> const now = counts(*newcomers[i]);
    for (size_t k = 0; k < now.size(); ++k) EXPECT_EQ(now[k] - before[i][k], added[i][k]) << k;
  }
}

// A building's new owner lays its abilities on the building, then on the people linked to it;
// the old owner's leave with it, and the same owner again lays nothing twice.
TEST_F(CharacterAbilitiesTest, ANewOwnerLaysItsAbilitiesOnTheBuildingAndItsPeople) {
  OpenWithBuildings();
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, 0, true, false);
  ASSERT_NE(dynasty, nullptr);
  cl_Sim* owner = NewSim(-1, -1, 0, kArtisan);
  cl_Sim* other = NewSim(-1, -1, 0, kArtisan);
  ASSERT_TRUE(dynasty->AddMember(*owner));
  ASSERT_TRUE(dynasty->AddMember(*other));
  for (char const* name : {"MasterCraftsman", "SmithsGuild", "Foreman"})
    ASSERT_TRUE(owner->GetCharacterSystem()->BuyAbility(name, false)) << name;
  // The smithy starts with the sim that bought nothing, and both workers are hired under it.
  // Whatever the first owner change lays must therefore reach people who were already there.
  cl_Building* smithy = NewBuilding(kSmithy, dynasty, other);
  ASSERT_NE(smithy, nullptr);
  cl_Sim* smith1 = NewWorker(smithy);
  cl_Sim* smith2 = NewWorker(smithy);
  int const me = owner->GetID();
  // The owner's entries: the guild's production factor on the building, the master's and the
  // foreman's on each worker.
  auto laid = [&] {
    // Five counts: one for the building and two for each of the two workers. All are limited to
    // the buyer's ID as source, so entries of other origin cannot disturb them.
    return std::vector<int>{
        CountOf(*smithy, kProductionFactor, me, 1.1f),
        CountOf(*smith1, kProductionFactor, me, 0.1f), CountOf(*smith1, kCraftsmanshipImpact, me),
        CountOf(*smith2, kProductionFactor, me, 0.1f), CountOf(*smith2, kCraftsmanshipImpact, me)};
  };
  // The abilities are bought by now, but their buyer does not own the smithy yet, so all five
  // counts start at zero.
  ASSERT_EQ(laid(), std::vector<int>(5, 0));

  ASSERT_TRUE(smithy->SetOwnerSim(owner));
  EXPECT_EQ(laid(), std::vector<int>(5, 1));
  // Setting the present owner again also returns true. Were the abilities laid a second time, the
  // five counts would rise to 2.
  ASSERT_TRUE(smithy->SetOwnerSim(owner));
  EXPECT_EQ(laid(), std::vector<int>(5, 1)) << "the same owner changes nothing";
  ASSERT_TRUE(smithy->SetOwnerSim(other));
  EXPECT_EQ(laid(), std::vector<int>(5, 0));
  // The owner is cleared first and then set anew, so the entries must also come back when the
  // building had no owner in between.
  ASSERT_TRUE(smithy->SetOwnerSim(nullptr));
  ASSERT_TRUE(smithy->SetOwnerSim(owner));
  EXPECT_EQ(laid(), std::vector<int>(5, 1));
}

TEST_F(CharacterAbilitiesTest, TheComputerRaisesTheHeaviestSkillAndTreatsValuesBelowOneAsOne) {
  // Artisans: constitution, dexterity and craftsmanship weigh 10; fighting, empathy and
  // bargaining 6; the rest 3. Costs of value 2: 10, 15 and 20.
  cl_Sim* sim = NewSim(-1, -1, 0, kArtisan);
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  // Equal values of 1 leave the class weights as the only difference between the skills, so the
  // order of spending can be worked out by hand.
  for (int skill = 1; skill <= 10; ++skill) character->SetSkillValue(skill, 1);
  character->SetIsDynastySim(true);
  character->SetXP(50.0f);
  // AIUseXP pays from these points. Three raises at 10 and one at 15 make 45, so 5 of the 50 are
  // left at the end.
  character->SetXPPoints(50.0f);
  character->AIUseXP();
  // 100 each for 1, 2, 5 (ties to the lower id), then fighting's 60 beats the 50s; 5 points
  // cannot pay empathy's 15.
  int const expected[11] = {1, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1};
  // Slot 0 of the expected values is unused because skill ids start at 1. A skill of weight 10
  // falls from 100 to 50 once its value is 2, which is why skill 4 with its 60 comes next.
  for (int skill = 1; skill <= 10; ++skill)
    EXPECT_EQ(character->GetUnmodifiedSkillValue(skill), expected[skill]) << skill;
  EXPECT_FLOAT_EQ(character->GetXPPoints(), 5.0f);

  // A value of 0 (as a savegame may hold) counts as 1: no division by zero, and raising it to 1
  // costs nothing.
  services::cl_MemStream memory;
  ASSERT_TRUE(character->SaveMem(&memory));
  std::vector<unsigned char> bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  // The sum is 77. Each skill takes 8 bytes and craftsmanship has index 5, so its value starts at
  // byte 117; bytes 117 and 118 are cleared. A change to the saved fields in front of the block
  // moves this offset.
  int const skillBlock = 5 + 17 * 4 + 4;  // five bools and 17 four-byte values, then the length
  bytes[static_cast<size_t>(skillBlock + 8 * kCraftsmanship)] = 0;
  bytes[static_cast<size_t>(skillBlock + 8 * kCraftsmanship + 1)] = 0;
  cl_CharacterSystem* loaded = NewSim(-1, -1, 0, kArtisan)->GetCharacterSystem();
  services::cl_MemStream in(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(loaded->LoadMem(&in, false));
  // This shows that the patch hit the right bytes and that loading keeps the 0 as it is. Without
  // it the rest of the test would prove nothing.
  ASSERT_EQ(loaded->GetUnmodifiedSkillValue(kCraftsmanship), 0);
  // With no points at all only a free raise can happen. The skill must therefore end at exactly 1,
  // as the step to 2 would cost points.
  loaded->SetXPPoints(0.0f);
  loaded->AIUseXP();
  EXPECT_EQ(loaded->GetUnmodifiedSkillValue(kCraftsmanship), 1);
}

// Ability 71 is closed to artisans, so the computer chooses between 70 and 72. The drawn number is
// an index into that shortened list and not into the table.
TEST_F(CharacterAbilitiesTest, TheComputerBuysTheAbilityTheWorldDraws) {
  Open(CharacterTablesSql(R"(
DELETE FROM abilities;
INSERT INTO abilities VALUES (70, 'First', 1, 0, 0, 1, 1, 0, 0, 0, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (71, 'Closed', 1, 0, 0, 1, 1, 0, 3, 0, 0, '[1.0, 1]');
INSERT INTO abilities VALUES (72, 'Second', 1, 0, 0, 1, 1, 0, 0, 0, 0, '[1.0, 1]');
)"));
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    // The seed is set before the sim is made, so each round repeats exactly. Several seeds are
    // tried because a single one would only ever show one of the two choices.
    m_spWorld->SetRandomSeed(seed);
    cl_Sim* sim = NewSim(-1, -1, 0, kArtisan);
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    character->SetLevel(2);  // one point of tier 1
    ASSERT_EQ(character->GetAbilityPoints(1), 1);
    // Logging starts after the sim and its level are ready, so the draws spent on making the sim
    // are not counted.
    StartSyncLog();
    character->AIUseXP();
    std::vector<st_Draw> draws;
    for (st_Draw const& draw : Draws())
      if (draw.m_File.find("CharacterSystem") != std::string::npos) draws.push_back(draw);
    StopSyncLog();
    ASSERT_EQ(draws.size(), 1u) << "one draw among two; none once the point is spent";
    ASSERT_TRUE(draws[0].m_Value == 0 || draws[0].m_Value == 1);
    // A draw of 0 must give 70 and a draw of 1 must give 72. Peers that draw the same number thus
    // buy the same ability.
    EXPECT_EQ(character->GetAbilities(), (std::vector<int32_t>{draws[0].m_Value == 0 ? 70 : 72}));
    EXPECT_EQ(character->GetAbilityPoints(1), 0);
  }
}

TEST_F(CharacterAbilitiesTest, ARandomZodiacImpactIsFixedPerSimAndMovesNoOtherGenerator) {
  Open(CharacterTablesSql(
      "INSERT INTO abilities VALUES (75, 'Stars', 1, 0, 0, 3, 1, 0, 0, 0, 0, '[2.0, 53]');\n"));
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  // The first number after seed 77 is noted and the seed is set again. If a purchase drew from or
  // reseeded the runtime's generator, the next call of rand would no longer return that number.
  std::srand(77);
  int const next = std::rand();
  std::srand(77);
  StartSyncLog();
  unsigned const before = m_spWorld->GetRandomSeed();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(character->BuyAbility("Stars", false));
  EXPECT_TRUE(Draws().empty()) << "the world's generator is not drawn";
  EXPECT_EQ(m_spWorld->GetRandomSeed(), before);
  EXPECT_EQ(std::rand(), next) << "the runtime's generator is not reseeded";
  StopSyncLog();

  int sign = -1;
  int laid = 0;
  for (cl_GImpact const& entry : sim->GetImpactHolder().GetImpactVector()) {
    // The holder may also have entries from other sources, such as the sim's own sign; only those
    // laid by the purchases are looked at.
    if (entry.GetSource() != sim->GetID()) continue;
    ++laid;
    EXPECT_GE(entry.GetID(), 20u);
    EXPECT_LE(entry.GetID(), 29u);
    EXPECT_FLOAT_EQ(entry.GetValue(), 1.0f);
    // The first entry found sets the sign and the later ones are compared with it. The value -1
    // marks that none has been seen, which no impact id from 20 to 29 can be mistaken for.
    if (sign == -1) sign = static_cast<int>(entry.GetID());
    EXPECT_EQ(static_cast<int>(entry.GetID()), sign)
        << "the same pair on the same sim gives the same sign";
  }
  EXPECT_EQ(laid, 3);
}

TEST_F(CharacterAbilitiesTest, ImpactsComeBackAsExperienceDayOfDeathAndSkillModifiers) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  character->SetIsDynastySim(true);
  float const xp = character->GetXP();
  // The result is true only for the skill impacts tried in this test. Experience, lifetime and the
  // unknown id return false, even where the call has an effect.
  EXPECT_FALSE(character->SetTotalImpactValue(44, 50.0f));
  EXPECT_FLOAT_EQ(character->GetXP(), xp + 50.0f) << "impact 36 stands at 100 percent";

  int const round = character->GetDayOfDeath().Round();
  cl_GImpact years(kLifetime, 40.0f, cl_GImpact::EN_TIME_LASTING, 0.0f);
  // The impact goes into the holder first and the total is reported afterwards, so the day of
  // death is worked out with the entry already in place.
  sim->GetImpactHolder().AddImpact(years);
  EXPECT_FALSE(character->SetTotalImpactValue(48, 40.0f));
  EXPECT_GT(character->GetDayOfDeath().Round(), round) << "forty more years";

  struct {
    int impact;
    float total;
    bool result;
    int modifier;
  } const cases[] = {
      {584, 2.7f, true, 2}, {584, -3.9f, true, -3}, {36, 5.0f, false, -3}, {3999, 1.0f, false, -3}};
  // The cases run on one character, so their order matters. Totals are cut towards zero, 2.7 to 2
  // and -3.9 to -3, and the last two cases must leave that -3 untouched.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.impact);
    EXPECT_EQ(character->SetTotalImpactValue(c.impact, c.total), c.result);
    EXPECT_EQ(character->GetSkillModifier(kCraftsmanship), c.modifier);
  }
  EXPECT_EQ(character->GetSkillValue(kCraftsmanship), 1) << "at least 1";
}

TEST_F(CharacterAbilitiesTest, ZodiacFaithAndAlignment) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  auto zodiacEntries = [&](uint32_t impact) { return CountOf(*sim, impact, kZodiacSource); };
  character->SetZodiac(3);
  EXPECT_EQ(zodiacEntries(27), 1);
  // Signs 3 and 11 lead to the same impact 27. One entry instead of two shows that the old sign's
  // impact is removed before the new one is laid.
  character->SetZodiac(11);
  EXPECT_EQ(character->GetZodiac(), 11);
  EXPECT_EQ(zodiacEntries(27), 1) << "the same impact, removed and laid again";
  std::vector<cl_GImpact> const entries = EntriesOf(*sim, 27, kZodiacSource);
  EXPECT_EQ(entries[0].GetTimeType(), cl_GImpact::EN_TIME_LASTING);
  EXPECT_FLOAT_EQ(entries[0].GetValue(), 1.0f);
  character->SetZodiac(0);
  EXPECT_EQ(zodiacEntries(27), 0);
  EXPECT_EQ(zodiacEntries(22), 1);
  // This character system belongs to no sim, so there is no holder to lay an impact on. SetZodiac
  // then changes nothing and the sign keeps its initial -1.
  cl_SmartPointer<cl_CharacterSystem> alone = new cl_CharacterSystem();
  alone->SetZodiac(5);
  EXPECT_EQ(alone->GetZodiac(), -1) << "without a sim the sign stays";

  character->SetReligion(1);
  // Faith 15 is the lowest of the two values that keeps the religion. One point less and the
  // religion falls back to -1.
  character->SetFaith(15);
  EXPECT_EQ(character->GetReligion(), 1);
  character->SetFaith(14);
  EXPECT_EQ(character->GetReligion(), -1);

  struct {
    int start;
    void (*change)(cl_CharacterSystem&);
    int result;
  } const alignment[] = {
      {20, [](cl_CharacterSystem& c) { c.NotifyRoundEnd(); }, 21},
      {30, [](cl_CharacterSystem& c) { c.NotifyRoundEnd(); }, 29},
      {25, [](cl_CharacterSystem& c) { c.NotifyRoundEnd(); }, 25},
      {25, [](cl_CharacterSystem& c) { c.SetAlignment(150); }, 100},
      {25, [](cl_CharacterSystem& c) { c.SetAlignment(-5); }, 0},
      {90, [](cl_CharacterSystem& c) { c.AddAlignment(30); }, 100},
      {10, [](cl_CharacterSystem& c) { c.RemoveAlignment(30); }, 0},
  };
  // Each case sets its own start value, so the shared character carries nothing over. The end of a
  // round moves the alignment one step towards 25 and stops there; set, add and remove hold it
  // within 0 to 100, so 90 plus 30 gives 100.
  for (auto const& a : alignment) {
    SCOPED_TRACE(a.start);
    character->SetAlignment(a.start);
    a.change(*character);
    EXPECT_EQ(character->GetAlignment(), a.result);
  }
}

}  // namespace
}  // namespace simfixture
