// The sim: creation in lockstep, names, templates and patterns, hit points, inventories and
// needs.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimsFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMoveBehavior.h"

namespace simfixture {
namespace {

// The class adds nothing to SimFixture; it gives these tests a suite name of their own, and each
// test starts from a freshly built fixture.
class SimTest : public SimFixture {};

// Everything creation decides, for comparing two sims.
struct st_Made {
  // The floats are compared with plain ==, with no tolerance, so two sims count as equal only if
  // their needs came from the same draws.
  std::vector<float> m_Needs;
  int m_Gender, m_Rank, m_Zodiac, m_Faith, m_Age, m_Lifetime;
  std::string m_Name;
  bool operator==(st_Made const&) const = default;
};
// Reads the values back through the sim's public getters, so a field added to st_Made must be
// filled here too, or it is compared uninitialised.
st_Made Made(cl_Sim& sim) {
  st_Made made;
  for (int i = 0; i < cl_Sim::kNeedCount; ++i) made.m_Needs.push_back(sim.GetNeed(i));
  cl_CharacterSystem* character = sim.GetCharacterSystem();
  made.m_Gender = character->GetGender();
  made.m_Rank = character->GetRank();
  made.m_Zodiac = character->GetZodiac();
  made.m_Faith = character->GetFaith();
  made.m_Age = character->GetAge();
  made.m_Lifetime = character->GetLifetimeBase();
  // A std::string may not be built from a null pointer, so a sim without a name is recorded with
  // an empty one.
  made.m_Name = sim.GetName() ? sim.GetName() : "";
  return made;
}

TEST_F(SimTest, CreationDrawsInItsOrderAndTwoWorldsOfOneSeedMakeTheSameSims) {
  // With the model database the look is drawn as well.
  Open(CharacterTablesSql(objtest::ReadData("db/CharModels.sql")));
  // The factory is shared by the whole process. It is dropped before the first sim is made, so
  // that no instance from an earlier test's tables serves this one.
  cl_CharacterModelFactory::DestroyInstance();
  cl_SmartPointer<cl_OrvelWorld> first = NewWorld(4711);
  cl_SmartPointer<cl_OrvelWorld> second = NewWorld(4711);
  // The log covers this one creation only; the draws are copied out before it is stopped, and the
  // sims made in the loop do not reach them.
  StartSyncLog();
  cl_Sim* sim = NewSimIn(*first);
  std::vector<st_Draw> const draws = Draws();
  StopSyncLog();
  // The sim made under the log is the first world's entry for i = 0, so its default arguments must
  // match the -1, -1 that the second world gets then. The later rounds vary both: 2 and 0, -1 and
  // 1, 2 and -1, -1 and 0. The worlds take turns, so the sims stay equal only if each world draws
  // from its own generator.
  for (int i = 0; i < 5; ++i) {
    cl_Sim* a = i == 0 ? sim : NewSimIn(*first, i % 2 ? 2 : -1, i % 3 - 1);
    cl_Sim* b = NewSimIn(*second, i % 2 ? 2 : -1, i % 3 - 1);
    EXPECT_EQ(Made(*a), Made(*b)) << i;
    // Two one-letter names and the space between them would be 3 characters, so a longer text is
    // asked for; a null name counts as 0 and fails.
    EXPECT_GT(a->GetName() ? std::string(a->GetName()).size() : 0u, 3u);
  }

  // The same draws again from a generator of the seed, in the order creation makes them.
  services::cl_Random replay;
  // Seeded like the worlds, this generator yields the same sequence only while each call below
  // keeps its place and its range; one call too many shifts everything after it.
  replay.Seed(4711);
  std::vector<int> expected;
  expected.push_back(replay.Rand(16777215));  // the moving object's fixed random value
  // One draw for each need. A fractional draw is compared in thousandths, cut to a whole number:
  // 0.7345 becomes 734.
  for (int i = 0; i < 8; ++i) expected.push_back(static_cast<int>(replay.Randf(1.0f) * 1000.0f));
  expected.push_back(replay.Rand(60));
  // The character system's first value makes the model, whose look is drawn then: an adult's
  // eleven draws (age, thickness, hair colour, hair, beard, hat, skin, cloth, cloth colour's range
  // and fraction, voice).
  expected.push_back(replay.Rand(34));
  expected.push_back(static_cast<int>(replay.Randf(1.0f) * 1000.0f));
  expected.push_back(replay.Rand(15));
  for (int i = 0; i < 5; ++i) expected.push_back(replay.Rand(512));
  expected.push_back(replay.Rand(5));
  expected.push_back(static_cast<int>(replay.Randf(1.0f) * 1000.0f));
  expected.push_back(replay.Rand(3));
  for (int max : {24, 60, 20, 20, 24, 60}) expected.push_back(replay.Rand(max));
  for (int max : {12, 51, 2})
    expected.push_back(replay.Rand(max));  // template 42: zodiac, faith, religion
  expected.push_back(replay.Rand(100));    // gender
  expected.push_back(static_cast<int>(replay.Randf(100.0f) * 1000.0f));  // rank
  // The range is the length of the name list for the sim's gender, 7 male or 6 female names, so
  // the outcome of the gender draw decides how this one is replayed.
  int const firstName = replay.Rand(sim->IsMale() ? 7 : 6);
  expected.push_back(firstName);
  expected.push_back(replay.Rand(6));  // surname
  // This has to stop the test on a mismatch, because the loop below indexes expected by the length
  // of draws.
  ASSERT_EQ(draws.size(), expected.size());
  for (size_t i = 0; i < draws.size(); ++i)
    EXPECT_EQ(draws[i].m_Value, expected[i]) << "draw " << i;
  // One value for the moving object and eight needs take the indices 0 to 8, so the character
  // system starts at 9. The eleven draws of the look fill 10 to 20, and the character system goes
  // on at 21.
  EXPECT_NE(draws[9].m_File.find("CharacterSystem"), std::string::npos);
  for (size_t i = 10; i < 21; ++i)
    EXPECT_NE(draws[i].m_File.find("CHARACTERDESC"), std::string::npos) << i;
  EXPECT_NE(draws[21].m_File.find("CharacterSystem"), std::string::npos);
  first->Exit();
  second->Exit();
  cl_CharacterModelFactory::DestroyInstance();  // the other tests make sims without looks
}

// The sim walks as a person: its controller gets a sim behaviour bound to it, and its effect icons
// a person's spacing and scale.
TEST_F(SimTest, InitGivesTheControllerASimBehaviourAndTheSimItsEffectIcons) {
  cl_Sim* sim = NewSim();
  ASSERT_NE(sim->GetMoveCtrl(), nullptr);
  // The cast yields null if the controller holds a behaviour of another class, which the assertion
  // catches before the pointer is used.
  auto* behaviour = DynamicCast<cl_SimMoveBehavior>(sim->GetMoveCtrl()->GetMovementBehavior());
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour->GetSim(), sim);
  EXPECT_EQ(sim->GetMoveCtrl()->GetMovingObject(), sim);
  // The controller moves the sim as an object, so its other target, the body, stays empty.
  EXPECT_EQ(sim->GetMoveCtrl()->GetMovingBody(), nullptr);
  cl_ImpactEffectMgr* effects = sim->GetImpactEffectMgr();
  ASSERT_NE(effects, nullptr);
  // Both numbers can be held exactly in a float, so they are compared without a tolerance.
  EXPECT_EQ(effects->GetSpacing(), 100.0f);
  EXPECT_EQ(effects->GetScale(), 0.5f);
}

TEST_F(SimTest, NamesComeOnceFromTheLanguagesTableWithACapitalFirstLetter) {
  // The gender alternates between 0 and 1, so both first name lists are used.
  for (int i = 0; i < 12; ++i) {
    cl_Sim* sim = NewSim(-1, i % 2);
    std::string const first = Utf8(sim->GetFirstName());
    std::string const last = Utf8(sim->GetLastName());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first[0] >= 'A' && first[0] <= 'Z') << first;
    // The check begins at the second character, which is valid only because the name was found not
    // empty above. Anything outside A to Z passes, so bytes of accented letters in UTF-8 do no
    // harm.
    EXPECT_TRUE(std::all_of(first.begin() + 1, first.end(), [](char c) {
      return c < 'A' || c > 'Z';
    })) << first;
    // An empty surname fails here as well: reading index 0 of an empty std::string gives the
    // terminating zero, which is below 'A'.
    EXPECT_TRUE(last[0] >= 'A' && last[0] <= 'Z') << last;
    EXPECT_EQ(std::string(sim->GetName()), first + " " + last);
  }
  cl_Sim::st_NameLists* lists = cl_Sim::LoadNames(nullptr);
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(lists->m_Female.size(), 6u);
  EXPECT_EQ(lists->m_Male.size(), 7u);
  // The odd casing of the table's text tells the two stages apart: the list still holds "aNNa",
  // while a sim would carry "Anna".
  EXPECT_EQ(Utf8(lists->m_Female[0]), "aNNa") << "the lists keep the text; the sims capitalise it";
  EXPECT_EQ(cl_Sim::LoadNames(nullptr), lists) << "built once per language";
}

TEST_F(SimTest, TheHomeTownsLanguageWinsAndAMaleWithoutMaleNamesGetsAFemaleOne) {
  Open(CharacterTablesSql(R"(
INSERT INTO Text VALUES (5600, '_NAMES_latin_FEMALE_+0', 'JULIA', 'JULIA');
INSERT INTO Text VALUES (5601, '_NAMES_latin_SURNAMES_+0', 'cAESAR', 'cAESAR');
)"));
  // The language is reached from the sim through its home and the home's settlement, so both links
  // must be in place before the name is made.
  cl_SmartPointer<cl_Settlement> town = new cl_Settlement();
  town->SetValueString("NameLanguage", "latin");
  cl_Building* home = Enter(cl_SmartPointer<cl_Building>(new cl_Building()), 9000);
  home->SetSettlement(town);
  cl_Sim* sim = NewSim(-1, 1);
  sim->SetHome(home);
  // The sim was already named when it was created, before it had a home; this second call must
  // replace that name. Each latin list has a single row, so the result does not depend on the
  // draw.
  sim->CreateName(m_spWorld);
  EXPECT_EQ(Utf8(sim->GetFirstName()), "Julia");
  EXPECT_EQ(Utf8(sim->GetLastName()), "Caesar");
}

TEST_F(SimTest, ASiblingsNameIsDrawnAgainUpToTenTimes) {
  // One female name only: a second daughter keeps it after ten draws.
  std::string sql = CharacterTablesSql();
  // Rows +1 to +5 are cut out of the SQL, which leaves +0 alone. The closing quote in the label
  // keeps "+1" from matching a longer number such as "+10".
  for (int i = 1; i < 6; ++i) {
    std::string const label = "_NAMES_english_FEMALE_+" + std::to_string(i) + "'";
    size_t const at = sql.find(label);
    ASSERT_NE(at, std::string::npos);
    // The row starts after the newline before the label. If there is none, rfind gives npos, and
    // adding 1 wraps to 0, the start of the text.
    size_t const begin = sql.rfind('\n', at) + 1;
    // The count includes the newline: a row from 100 with its newline at 149 loses 50 characters.
    // This relies on each INSERT standing on a line of its own.
    sql.erase(begin, sql.find('\n', at) - begin + 1);
  }
  Open(sql);
  cl_Sim* mother = NewSim(-1, 0);
  cl_Sim* first = NewSim(-1, 0);
  cl_Sim* second = NewSim(-1, 0);
  mother->FamilyAddChild(*first);
  mother->FamilyAddChild(*second);
  // The sister is found through the mother: the second daughter needs this link upwards, and the
  // mother needs both children in her list. The first daughter has no link to her mother and is
  // still found.
  second->FamilySetMother(mother);
  // Logging starts after the three creations, so that only the draws of this one call are counted.
  StartSyncLog();
  second->CreateFirstname(m_spWorld);
  EXPECT_EQ(Draws().size(), 10u);
  EXPECT_EQ(Utf8(second->GetFirstName()), Utf8(first->GetFirstName()));

  // With the data pack's six names, the taken one is not drawn again.
  Open(CharacterTablesSql());
  cl_Sim* mum = NewSim(-1, 0);
  std::vector<cl_Sim*> daughters;
  // Five daughters for six names leave a free one each time: for the fifth, four are taken and two
  // remain. Each is linked to the mother in both directions before her name is drawn again.
  for (int i = 0; i < 5; ++i) {
    cl_Sim* daughter = NewSim(-1, 0);
    daughter->FamilySetMother(mum);
    mum->FamilyAddChild(*daughter);
    daughter->CreateFirstname(m_spWorld);
    for (cl_Sim* sister : daughters)
      EXPECT_NE(Utf8(sister->GetFirstName()), Utf8(daughter->GetFirstName()));
    daughters.push_back(daughter);
  }
}

TEST_F(SimTest, TemplatesDrawWithinTheirRangesAndReachTheirTargets) {
  Open(CharacterTablesSql(R"(
INSERT INTO CharPropertyTemplates VALUES (60, 'Fixed', '[1, 7, 0, 50, 3, 0, 20, 1, 0]');
INSERT INTO CharPropertyTemplates VALUES (61, 'Broken', '[1, 5, 3]');
INSERT INTO CharPropertyTemplates VALUES (62, 'Job', '[40, 5, 0, 30, 50, 0]');
INSERT INTO CharPropertyTemplates VALUES (63, 'Unknown', '[99, 1, 0]');
)"));
  cl_Sim* sim = NewSim();
  // A template lists triples of property, minimum and maximum. Template 60 sets property 1 to 7,
  // property 50 to 3 and property 20 to 1; where each value goes depends on the type in the
  // property's own row, not on the template.
  ASSERT_TRUE(sim->AssignPropertyTemplate(60));
  EXPECT_EQ(sim->GetCharacterSystem()->GetUnmodifiedSkillValue(1), 7)
      << "type 8: maximum 0 gives the minimum";
  int wealth = 0;
  EXPECT_TRUE(sim->GetValueInt("Wealth", wealth));
  EXPECT_EQ(wealth, 3) << "any other type: a property of the sim";
  EXPECT_EQ(sim->GetCharacterSystem()->GetReligion(), 1) << "type 1: the character's value";
  EXPECT_FALSE(sim->AssignPropertyTemplate(61)) << "maximum below minimum";
  // Property 40 carries the profession 5, and property 30 offers the look a thickness of 50.
  ASSERT_TRUE(sim->AssignPropertyTemplate(62));
  EXPECT_EQ(sim->GetProfession(), 5) << "type 6: the profession";
  EXPECT_EQ(sim->GetCharacterSystem()->GetClass(), 2) << "with the profession's class";
  EXPECT_EQ(sim->GetCharModel()->GetDesc().m_Thickness, -1.0f)
      << "type 9 goes to the look, which keeps its fields without a model description";
  EXPECT_FALSE(sim->AssignPropertyTemplate(63)) << "a property without a row";
  // Neither number belongs to a template row, and both are refused with false.
  EXPECT_FALSE(sim->AssignPropertyTemplate(-1));
  EXPECT_FALSE(sim->AssignPropertyTemplate(500));
  // The value is drawn anew each time, so thirty rounds give a value outside 3 to 6 many chances
  // to show; both ends belong to the range.
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(sim->AssignPropertyTemplate(2));
    int const craft = sim->GetCharacterSystem()->GetUnmodifiedSkillValue(5);
    EXPECT_GE(craft, 3);
    EXPECT_LE(craft, 6);
  }
}

// A template that gives the sim its constitution lengthens its life: the day of death is drawn
// again from the template's constitution, right after the base template's draws.
TEST_F(SimTest, ATemplatesConstitutionDrawsTheDayOfDeathAgain) {
  Open(CharacterTablesSql(R"(
INSERT INTO CharPropertyTemplates VALUES (70, 'Sturdy', '[1, 4, 0]');
)"));
  // The look must cost no draws here, or the replay below would be out of step; the factory is
  // dropped so that none built on the model tables is left.
  cl_CharacterModelFactory::DestroyInstance();
  for (unsigned seed : {3u, 17u, 4711u, 90210u}) {
    SCOPED_TRACE(seed);
    // Reseeding before each creation puts the sim at the start of the seed's sequence, whatever
    // the rounds before it have drawn.
    m_spWorld->SetRandomSeed(seed);
    cl_Sim* sim = NewSim(70);
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    // The life counts the constitution with its modifier, so the sum must be exactly 4 for the 2 *
    // 4 below to hold.
    ASSERT_EQ(character->GetUnmodifiedSkillValue(1) + character->GetSkillModifier(1), 4);
    int const lifetime =
        character->GetLifetimeBase() + static_cast<int>(sim->GetImpact(48u)) + 2 * 4;
    // A sim born 30 years before the start with a lifetime of 70, at 4 years per round, would die
    // in round (-30 + 70) / 4 = 10. The division drops the remainder, and the result is never
    // below round 1.
    int const round =
        std::max(1, (character->GetBirthdayYear() - m_spWorld->GetStartYear() + lifetime) /
                        m_spWorld->GetYearsPerRound());
    // The creation's draws up to the base template's, then the two of the day drawn again.
    services::cl_Random replay;
    replay.Seed(seed);
    replay.Rand(16777215);
    for (int i = 0; i < cl_Sim::kNeedCount; ++i) replay.Randf(1.0f);
    // Between the first 60 and the 24 there are no draws of a look, unlike in the creation test.
    // Template 70 adds none either, since a maximum of 0 takes the minimum without drawing.
    for (int max : {60, 24, 60, 20, 20, 24, 60, 12, 51, 2}) replay.Rand(max);
    int const hour = replay.Rand(24);
    int const minute = replay.Rand(60);
    cl_OrvelTime const& day = character->GetDayOfDeath();
    EXPECT_EQ(day.Round(), round);
    EXPECT_EQ(day.Hour(), hour);
    EXPECT_EQ(day.Minute(), minute);
  }
}

TEST_F(SimTest, PatternsLayTheBaseThenTheirTemplates) {
  cl_Sim* sim = NewSim();
  // The log is opened after creation, so the sim's own base template does not count towards the
  // seven draws.
  StartSyncLog();
  ASSERT_TRUE(sim->AssignPattern(kernel::cl_String("Smith")));
  // Base 42 (three draws), template 2 (three), template 6 (one, HairColor's maximum is 0).
  EXPECT_EQ(Draws().size(), 7u);
  EXPECT_FALSE(sim->AssignPattern(kernel::cl_String("Nobody")));
  EXPECT_FALSE(sim->AssignPattern(77));
  StopSyncLog();
  // This pick draws, so it is made while the log is stopped; the restart after it must begin with
  // an empty log for the last check to mean anything.
  ASSERT_TRUE(sim->AssignRandomPatternGroup(2));
  StartSyncLog();
  EXPECT_FALSE(sim->AssignRandomPatternGroup(9)) << "a group no row carries";
  EXPECT_TRUE(Draws().empty()) << "is refused without drawing";
}

TEST_F(SimTest, HitPointsInventoryAndNeedsFollowTheTables) {
  cl_Sim* sim = NewSim(-1, -1, 0, 2);
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  character->SetSkillValue(1, 5);
  sim->SetupMaxHP();
  // At level 1 this gives 50 + 6 + 50 = 106. For a dynasty sim of the same level and constitution
  // it is 150 + 18 + 200 = 368.
  EXPECT_FLOAT_EQ(sim->GetMaxHP(), 10.0f * 5 + 6.0f * character->GetLevel() + 50.0f);
  sim->MakeDynastySim(true);
  sim->SetupMaxHP();
  EXPECT_FLOAT_EQ(sim->GetMaxHP(), 30.0f * 5 + 18.0f * character->GetLevel() + 200.0f);

  // The slot count cuts fractions towards zero: 5 x -0.3 is -1.5 and becomes -1, so 1 + 1 + 1 = 3
  // slots. Rounding down would give -2 and a fourth slot.
  sim->SetupInventory();
  cl_Inventory* inventory = sim->GetInventory(INVENTORY_STD);
  ASSERT_NE(inventory, nullptr);
  // trunc(impact 2, 1.0) - trunc(5 x -0.3) + 1.
  EXPECT_EQ(inventory->GetMaxSlotCnt(), 1 + 1 + 1);
  EXPECT_EQ(inventory->GetSlotType(), EN_CAPACITY_WEIGHT);
  EXPECT_EQ(inventory->GetSlotCapacity(), 10);

  cl_Inventory* equipment = sim->GetInventory(INVENTORY_EQUIPMENT);
  ASSERT_NE(equipment, nullptr);
  EXPECT_EQ(equipment->GetMaxSlotCnt(), 4);
  t_ItemInfo worn;
  // An item's slot counts from 1 and the inventory's from 0, so an item of slot 3 fits index 2
  // only. Without an item the filter refuses.
  worn.slot = 3;
  EXPECT_TRUE(cl_Sim::EquipmentFilter(2, &worn));
  EXPECT_FALSE(cl_Sim::EquipmentFilter(3, &worn));
  EXPECT_FALSE(cl_Sim::EquipmentFilter(0, nullptr));

  for (int need = 0; need < cl_Sim::kNeedCount; ++need) {
    EXPECT_GE(sim->GetNeed(need), 0.0f);
    EXPECT_LT(sim->GetNeed(need), 1.0f);
  }
  // The table's growth is scaled before it is kept: 0.6 becomes about 0.00208.
  EXPECT_FLOAT_EQ(cl_Sim::GetNeedGrowth(0), 0.6f * 0.0034722222f);
  EXPECT_EQ(cl_Sim::GetUseNeedObject(1), 2);
}

// Hiding a sim hides it from every other player; the local player keeps seeing its own.
TEST_F(SimTest, AHiddenSimStaysVisibleToItsOwnPlayer) {
  // The world creates the object by its class name, and the cast gives null if that failed; the
  // assertion below checks both dynasties before their IDs are used.
  auto dynasty = [&] {
    return yarvo::DynamicCast<cl_Dynasty>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Dynasty", nullptr)));
  };
  cl_Dynasty* player = dynasty();
  cl_Dynasty* other = dynasty();
  ASSERT_TRUE(player && other);
  m_spWorld->SetLocalPlayerDynastyId(player->GetID());

  // A sim ends up hidden only if hiding was asked for and its dynasty is not the local player's. A
  // sim without a dynasty counts as a stranger's.
  struct st_Case {
    char const* m_Name;
    cl_Dynasty* m_Owner;
    bool m_Hide;
    bool m_Shown;
  } const cases[] = {
      {"the player's own, hidden", player, true, true},
      {"another dynasty's, hidden", other, true, false},
      {"another dynasty's, shown", other, false, true},
      {"nobody's, hidden", nullptr, true, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_Sim* sim = NewSim();
    sim->SetDynasty(c.m_Owner);
    ASSERT_NE(sim->GetCharModel(), nullptr);
    EXPECT_TRUE(sim->SetInvisible(c.m_Hide));
    EXPECT_EQ(sim->IsInvisible(), c.m_Hide) << "the flag is kept either way";
    // The flag and the model's visibility part ways in the first case: the sim is invisible by its
    // flag, yet its model is still shown.
    EXPECT_EQ(sim->GetCharModel()->GetOverrideVisibility(), c.m_Shown);
  }
}

TEST_F(SimTest, TenNeedRowsFillEightNeeds) {
  Open(CharacterTablesSql(R"(
INSERT INTO Needs VALUES (8, 'Ninth', 9, 9.0);
INSERT INTO Needs VALUES (9, 'Tenth', 9, 9.0);
DELETE FROM Needs WHERE id = 7;
INSERT INTO Needs VALUES (7, 'Eighth', 5, 2.88);
)"));
  // The sim is not looked at; it is made so that creation has run over the changed tables before
  // the static getters are asked.
  NewSim();
  // Row 7 was replaced with values of its own, so its result is recognisable: 2.88 scaled is about
  // 0.01.
  EXPECT_FLOAT_EQ(cl_Sim::GetNeedGrowth(7), 2.88f * 0.0034722222f);
  EXPECT_EQ(cl_Sim::GetUseNeedObject(7), 5);
  // Index 8 lies past the last need, so the ninth row's 9.0 must not show; the answer is 0.
  EXPECT_EQ(cl_Sim::GetNeedGrowth(8), 0.0f);
}

// Code that holds only a sim pointer asks through the narrow calls: they answer as the sim's own
// members do, and a null sim is no sim (null, false, 0, nothing changed), never a crash.
TEST_F(SimTest, NarrowCallsAnswerAsTheSimAndTakeNullForNoSim) {
  Open(CharacterTablesSql());
  EXPECT_EQ(SimObject(static_cast<cl_Sim*>(nullptr)), nullptr);
  EXPECT_EQ(AsSim(static_cast<cl_Root*>(nullptr)), nullptr);
  EXPECT_EQ(SimMover(nullptr), nullptr);
  EXPECT_EQ(SimOffice(nullptr), nullptr);
  EXPECT_FALSE(SimSetOffice(nullptr, nullptr, false));
  EXPECT_EQ(SimCharacterSystem(nullptr), nullptr);
  EXPECT_EQ(SimCharacterModel(nullptr), nullptr);
  EXPECT_EQ(SimProfession(nullptr), 0);
  EXPECT_FALSE(SimIsDynastySim(nullptr));
  EXPECT_FALSE(SimIsMale(nullptr));
  EXPECT_FALSE(SimIsInsideBuilding(nullptr));
  EXPECT_EQ(SimCutscene(nullptr), nullptr);
  EXPECT_EQ(SimRank(nullptr), 0);
  EXPECT_EQ(SimLevel(nullptr), 0);
  EXPECT_EQ(SimCharacterClass(nullptr), 0);
  EXPECT_EQ(SimNobilityTitle(nullptr), 0);
  EXPECT_FALSE(SimSetNobilityTitle(nullptr, en_NobilityTitle(1), true));
  EXPECT_FALSE(SimHasCutsceneRole(nullptr, "Trial", "accused"));
  EXPECT_FALSE(SimQuestTalk(nullptr, nullptr));
  EXPECT_FALSE(SimConsumeGoods(nullptr, false, 0));
  EXPECT_EQ(SimTradeMemoryEvents(nullptr, nullptr, nullptr, false), 0);
  EXPECT_FALSE(SimSetHome(nullptr, nullptr));
  EXPECT_EQ(SimWage(nullptr), 0.0f);
  EXPECT_FALSE(SimIsWorkingTime(nullptr));
  // These calls return nothing; the check is that the test gets past them.
  SimChangeReligionTo(nullptr, 0, nullptr);
  SimSetHandObject(nullptr, true, "");
  SimSetCartDriver(nullptr, true);
  EXPECT_EQ(&SimClass(), &cl_Sim::m_cs);
  SimSetCanBeHired(nullptr, false);
  // All three start at 7, so a sum of 21 shows that the null call wrote to none of them.
  int town = 7, level = 7, index = 7;
  EXPECT_FALSE(SimOfficePlace(nullptr, town, level, index));
  EXPECT_EQ(town + level + index, 21);

  constexpr int kBrewer = 2;
  for (int gender : {1, 2}) {
    cl_Sim* sim = NewSim(-1, gender, kBrewer);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(AsSim(SimObject(sim)), sim);
    EXPECT_EQ(SimMover(sim), static_cast<cl_MovingSimObject*>(sim));
    EXPECT_EQ(SimCharacterSystem(sim), sim->GetCharacterSystem());
    EXPECT_EQ(SimCharacterModel(sim), sim->GetCharacterModel());
    EXPECT_EQ(SimProfession(sim), kBrewer);
    // The rank differs in the two rounds, 2 and then 3, so a fixed answer could not pass both.
    sim->SetRank(gender + 1);
    EXPECT_EQ(SimRank(sim), gender + 1);
    EXPECT_EQ(SimLevel(sim), sim->GetLevel());
    EXPECT_EQ(SimWage(sim), sim->GetWage());
    EXPECT_EQ(SimCharacterClass(sim), sim->GetClass());
    EXPECT_EQ(SimNobilityTitle(sim), sim->GetNobilityTitle());
    SimSetCartDriver(sim, true);
    EXPECT_TRUE(sim->IsCartDriver());
    EXPECT_EQ(SimIsMale(sim), gender == 1);
    EXPECT_FALSE(SimIsDynastySim(sim));
    sim->MakeDynastySim(true);
    EXPECT_TRUE(SimIsDynastySim(sim));
    EXPECT_EQ(SimProfession(sim), 0) << "a dynasty sim has no profession";
    SimSetCanBeHired(sim, false);
    EXPECT_FALSE(sim->GetCanBeHired());
    // Without an office the place is the record's "none" and the answer false.
    EXPECT_FALSE(SimOfficePlace(sim, town, level, index));
    // Without an office the call does write to its outputs, unlike the null call above, which left
    // level at 7.
    EXPECT_EQ(level, -1);
    EXPECT_EQ(SimOffice(sim), nullptr);
  }
}

}  // namespace
}  // namespace simfixture
