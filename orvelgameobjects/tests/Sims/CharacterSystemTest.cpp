// The character system: a new character's values, skills and their costs, experience and levels,
// profession and class, rank, age and the day of death, the shared tables and the user settings.
#include <gtest/gtest.h>

#include "SimsFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "kernel/Core.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace simfixture {
namespace {

constexpr int kConstitution = 1;
constexpr int kCharacterSystemCraftsmanship = 5;
constexpr int kCharacterSystemArtisan = 2;

class CharacterSystemTest : public SimFixture {};

// Age, lifetime and rank differ from one new character to the next, so their ranges are checked on
// twenty of them.
TEST_F(CharacterSystemTest, ANewCharacterStartsAtOneWithAgeAndLifetimeInRange) {
  for (int i = 0; i < 20; ++i) {
    cl_Sim* sim = NewSim();
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    for (int skill = 1; skill <= 10; ++skill)
      EXPECT_EQ(character->GetUnmodifiedSkillValue(skill), 1) << skill;
    EXPECT_EQ(character->GetLevel(), 1);
    EXPECT_GE(character->GetAge(), 16);
    EXPECT_LE(character->GetAge(), 75);
    EXPECT_GE(character->GetLifetimeBase(), 60);
    EXPECT_LE(character->GetLifetimeBase(), 98);
    EXPECT_GE(character->GetRank(), 1);
    EXPECT_LE(character->GetRank(), 5);
    EXPECT_NE(character->GetGender(), -1);
    EXPECT_GE(character->GetDayOfDeath().Round(), 1);
  }
}

TEST_F(CharacterSystemTest, SkillValuesStayInTheirBounds) {
  cl_CharacterSystem* character = NewSim()->GetCharacterSystem();
  // Values below 1 are stored as 1: the costs and the computer's spending divide by them.
  character->SetSkillValue(kConstitution, -5);
  EXPECT_EQ(character->GetUnmodifiedSkillValue(kConstitution), 1);
  // A value of 0 is accepted and raised to 1, so true means that the name was found, not that the
  // value was taken unchanged.
  EXPECT_TRUE(character->InitSkillValue("dexterity", 0));
  EXPECT_EQ(character->GetUnmodifiedSkillValue(2), 1);
  EXPECT_FALSE(character->InitSkillValue("Dexterity", 4)) << "names are compared case-sensitively";
  // Outside 0 to 10 the two getters answer differently: GetSkillValue gives 0 and
  // GetUnmodifiedSkillValue gives -1. Index 0 is within range and reads as 1.
  EXPECT_EQ(character->GetSkillValue(11), 0);
  EXPECT_EQ(character->GetSkillValue(-1), 0);
  EXPECT_EQ(character->GetUnmodifiedSkillValue(11), -1);
  EXPECT_EQ(character->GetSkillValue(0), 1);
  character->SetSkillValue(kCharacterSystemCraftsmanship, 10);
  EXPECT_FALSE(character->CanIncrementSkill(kCharacterSystemCraftsmanship));
  EXPECT_FALSE(character->IncrementSkill(kCharacterSystemCraftsmanship, 1))
      << "a skill at 10 is not raised";
  // DecrementSkill returns the new value, or -1 when nothing was lowered.
  EXPECT_EQ(character->DecrementSkill(kConstitution, 1), -1) << "a skill at 1 is not lowered";
}

// The second argument of IncrementSkill is a number of steps, not a target. Each step is paid by
// itself, so a call that returns false may still have raised the skill.
TEST_F(CharacterSystemTest, IncrementSkillKeepsThePaidSteps) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  character->SetClass(
      kCharacterSystemArtisan);  // constitution is of cost class 1 for artisans: 10, 20, 30...
  character->SetIsDynastySim(true);
  // The cost belongs to the value being reached: 10 for 2, 20 for 3 and 30 for 4.
  ASSERT_EQ(character->GetSkillXPCost(kConstitution, 2), 10);
  ASSERT_EQ(character->GetSkillXPCost(kConstitution, 4), 30);
  EXPECT_EQ(character->GetSkillXPCost(11, 2), -1);
  // The total experience and the points left to spend are two separate values, so both are set.
  character->SetXP(35.0f);
  character->SetXPPoints(35.0f);
  // From 1, the steps to 2 and 3 cost 10 + 20 and leave 5 of the 35 points. The third step costs
  // 30 and is refused.
  EXPECT_FALSE(character->IncrementSkill(kConstitution, 3));
  EXPECT_EQ(character->GetUnmodifiedSkillValue(kConstitution), 3)
      << "the two affordable steps stay paid";
  EXPECT_FLOAT_EQ(character->GetXPPoints(), 5.0f);
  EXPECT_EQ(character->Skills2XP(), 30);
  // Going from 3 back to 2 returns the 20 paid for reaching 3, so the 5 points become 25.
  EXPECT_EQ(character->DecrementSkill(kConstitution, 1), 2);
  EXPECT_FLOAT_EQ(character->GetXPPoints(), 25.0f) << "lowering refunds the cost of the value left";
}

TEST_F(CharacterSystemTest, LevelsFollowExperienceUpToTheCap) {
  cl_Sim* worker = NewSim();
  cl_CharacterSystem* character = worker->GetCharacterSystem();
  EXPECT_FLOAT_EQ(character->IncrementXP(5000.0f), 5000.0f) << "impact 36 gives 100 percent";
  // The points are gone at once because the computer spends them for characters that no player
  // owns.
  EXPECT_FLOAT_EQ(character->GetXPPoints(), 0.0f);
  EXPECT_EQ(character->GetLevel(), 6) << "other characters stop at level 6";

  cl_Sim* npc = NewSim();
  // This value on the sim lifts the cap: the same 5000 experience that stops at level 6 above now
  // reaches 10.
  npc->SetValueInt("BUILDING_NPC", 1);
  npc->GetCharacterSystem()->IncrementXP(5000.0f);
  EXPECT_EQ(npc->GetCharacterSystem()->GetLevel(), 10);

  // A player's member: the computer spends the points of everybody else at once.
  cl_Dynasty* player = cl_Dynasty::Create(m_spWorld, 0, true, false);
  ASSERT_NE(player, nullptr);
  cl_Sim* member = NewSim();
  ASSERT_TRUE(player->AddMember(*member));
  cl_CharacterSystem* dynastic = member->GetCharacterSystem();
  dynastic->SetIsDynastySim(true);
  dynastic->IncrementXP(150.0f);
  EXPECT_EQ(dynastic->GetLevel(), 1) << "a dynasty character rises only as it spends";
  EXPECT_FLOAT_EQ(dynastic->GetXPPoints(), 150.0f);
  // Costs depend on the class, so it is set before the skill is raised.
  dynastic->SetClass(kCharacterSystemArtisan);
  // Four steps from 1 to 5 use 100 of the 150 points, and this spending is what lifts the level to
  // 2.
  ASSERT_TRUE(dynastic->IncrementSkill(kConstitution, 4));  // 10 + 20 + 30 + 40 spent
  EXPECT_EQ(dynastic->GetLevel(), 2);
  EXPECT_GT(dynastic->GetAbilityPoints(1), 0) << "level 2 grants its ability point";
}

TEST_F(CharacterSystemTest, ProfessionResetsExperienceAndTwentyIsImmortal) {
  cl_CharacterSystem* character = NewSim()->GetCharacterSystem();
  // The profession comes before the experience, because a change of profession sets level,
  // experience and points back.
  character->SetProfession(5);
  character->IncrementXP(300.0f);
  ASSERT_EQ(character->GetLevel(), 3);
  character->SetProfession(5);
  EXPECT_EQ(character->GetLevel(), 3) << "the same profession changes nothing";
  EXPECT_EQ(character->GetUnmodifiedSkillValue(kCharacterSystemCraftsmanship), 9)
      << "blacksmith's 6 plus level 3";
  // Unlike the repeated 5 above, this is a real change, so all three are reset and the class is
  // read anew from the profession.
  character->SetProfession(4);
  EXPECT_EQ(character->GetLevel(), 1);
  EXPECT_FLOAT_EQ(character->GetXP(), 0.0f);
  EXPECT_FLOAT_EQ(character->GetXPPoints(), 0.0f);
  EXPECT_EQ(character->GetClass(), 1) << "the class follows the profession";
  EXPECT_TRUE(character->IsMortal());
  character->SetProfession(20);
  EXPECT_FALSE(character->IsMortal());
}

TEST_F(CharacterSystemTest, RankOfADynastySimFollowsCapitalAndOffice) {
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, 0, false, false);
  ASSERT_NE(dynasty, nullptr);
  cl_Sim* sim = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*sim));
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  character->SetIsDynastySim(true);
  // An office of 0 means none. The first two rows sit on either side of a limit: 2500 is still
  // rank 1 and 2501 is rank 2. The third row has no money at all, so its rank 4 comes from the
  // office alone.
  struct {
    float money;
    int office;
    int rank;
  } const cases[] = {
      {2500.0f, 0, 1}, {2501.0f, 0, 2}, {0.0f, 5, 4}, {60000.0f, 0, 4}, {125001.0f, 0, 5}};
  float held = dynasty->GetMoney();
  for (auto const& c : cases) {
    SCOPED_TRACE(c.money);
    // ChangeMoney takes a difference, so held keeps the current sum: going from 2501 to 0 passes
    // -2501.
    dynasty->ChangeMoney(c.money - held, "Misc", true);
    held = c.money;
    // The dynasty's regular update runs after the money has changed and before the rank is read.
    dynasty->Ping5Minutes();
    cl_SmartPointer<cl_Office> office = new cl_Office();
    office->SetLevel(static_cast<unsigned>(c.office));
    // Rows without an office pass null, which also takes away the office of the row before.
    // Otherwise 60000 would be tested with the level 5 office still held.
    sim->SetOffice(c.office ? office.Get() : nullptr, false);
    EXPECT_EQ(character->GetRank(), c.rank);
  }
  cl_CharacterSystem* other = NewSim()->GetCharacterSystem();
  other->SetRank(2);
  EXPECT_EQ(other->GetRank(), 2) << "others keep the stored rank";
}

TEST_F(CharacterSystemTest, AgeTypeGreysHairByTheYearsLeftToSixty) {
  cl_Sim* sim = NewSim();
  // A reference to the model's own description, so what SetAgeType writes can be read here
  // directly.
  cl_CharacterDesc& desc = sim->GetCharModel()->GetDesc();
  // The share is one divided by the years left to sixty: 1/20 or 0.05 at 40, and 1/1 at 59. From
  // 60 on it stays at 1, where the division would give no usable result.
  struct {
    int age;
    float share;  // of the way to grey
  } const cases[] = {{60, 1.0f}, {59, 1.0f}, {75, 1.0f}, {40, 0.05f}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.age);
    // SetAgeType writes the blended colours back, so each case starts again from the full ones.
    desc.m_HairColor = {0.9f, 0.6f, 0.3f};
    desc.m_BeardColor = {0.3f, 0.6f, 0.9f};
    ASSERT_TRUE(sim->GetCharacterSystem()->SetAgeType(c.age));
    // Grey is the mean of the three channels, 1.8 / 3 or 0.6. Hair and beard have the same
    // channels in reverse order, so one grey serves both. At 40 the red of the hair goes from 0.9
    // to 0.885.
    float const grey = (0.3f + 0.6f + 0.9f) * 0.33333334f;
    EXPECT_NEAR(desc.m_HairColor.r, 0.9f + (grey - 0.9f) * c.share, 1e-5f);
    EXPECT_NEAR(desc.m_BeardColor.b, 0.9f + (grey - 0.9f) * c.share, 1e-5f);
    EXPECT_EQ(desc.m_AgeType, 2);
    EXPECT_EQ(desc.m_Age, c.age);
  }
  ASSERT_TRUE(sim->GetCharacterSystem()->SetAgeType(10));
  EXPECT_EQ(desc.m_AgeType, 1);
}

TEST_F(CharacterSystemTest, DyingWaitsForTheEndOfACutscene) {
  cl_Sim* sim = NewSim();
  cl_CharacterSystem* character = sim->GetCharacterSystem();
  // Born 200 years ago with a lifetime of 60, the character is long past its time. The day of
  // death is read after both calls, and the clock is set one round beyond it.
  character->SetYearOfBirth(m_spWorld->GetExactYear() - 200);
  character->SetLifetime(60);
  m_spWorld->SetClock(cl_OrvelTime(character->GetDayOfDeath().Round() + 1, 0, 0));
  sim->SetState(STATE_CUTSCENE, true);
  character->Ping5Minutes();
  EXPECT_FALSE(sim->GetState(STATE_DYING));
  // The clock stays where it is, so the cleared cutscene state is the one thing that differs
  // between the two pings.
  sim->SetState(STATE_CUTSCENE, false);
  character->Ping5Minutes();
  EXPECT_TRUE(sim->GetState(STATE_DYING));
}

TEST_F(CharacterSystemTest, OversizedTablesAreLoggedAndIgnored) {
  std::string extra;
  // Four rows too many for each table. The 7s differ from the real costs, so an extra row that got
  // through would show in the cost checked below.
  for (int row = 10; row < 14; ++row)
    extra += "INSERT INTO SkillXpCost VALUES (" + std::to_string(row) + ", 99, 7, 7, 7);\n";
  for (int row = 11; row < 15; ++row)
    extra += "INSERT INTO Skills VALUES (" + std::to_string(row) + ", 'extra');\n";
  Open(CharacterTablesSql(extra));
  // The capture is attached after Open and before NewSim, because the tables are read, and their
  // extra rows reported, while the character is made.
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_CharacterSystem* character = NewSim(-1, -1, 0, kCharacterSystemArtisan)->GetCharacterSystem();
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_TRUE(moduletest::Logged(log, "\"SkillXpCost\" row 10 ignored"));
  EXPECT_TRUE(moduletest::Logged(log, "\"Skills\" row 12 ignored"));
  EXPECT_EQ(character->GetSkillXPCost(kConstitution, 11), 100) << "the last fitting row stays";
  EXPECT_STREQ(character->GetSkillLabel(6).GetBuffer(), "@L_TALENTS_shadow_arts_NAME_+0");
}

TEST_F(CharacterSystemTest, UserSettingsRoundTripAndAFailingLoadKeepsTheCharacter) {
  cl_Sim* player = NewSim(-1, 1, 0, kCharacterSystemArtisan);
  player->SetFirstName(kernel::cl_UnicodeString(u"Jörg"));
  player->SetLastName(kernel::cl_UnicodeString("Imhoff"));
  cl_CharacterSystem* character = player->GetCharacterSystem();
  character->SetIsDynastySim(true);
  character->SetXP(200.0f);
  character->SetXPPoints(200.0f);
  // The skill is set to 1 so that three steps end at 4 and cost 10 + 20 + 30, whatever value the
  // sim was created with.
  character->SetSkillValue(kConstitution, 1);
  ASSERT_TRUE(character->IncrementSkill(kConstitution, 3));
  character->SetRank(4);
  character->SetReligion(1);
  player->SaveIni();
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "Skill_1", 0), 4);
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "m_Class", 0), kCharacterSystemArtisan);

  cl_Sim* fresh = NewSim(-1, 0);
  cl_CharacterSystem* loaded = fresh->GetCharacterSystem();
  // LoadIni raises the skill by paying for it. The fresh character therefore needs the same class
  // for the same costs, a skill of 1 to start from and enough points for the 60.
  loaded->SetClass(kCharacterSystemArtisan);
  loaded->SetSkillValue(kConstitution, 1);
  loaded->SetXP(200.0f);
  loaded->SetXPPoints(200.0f);
  fresh->LoadIni();
  EXPECT_EQ(Utf8(fresh->GetFirstName()), "Jörg");
  EXPECT_EQ(Utf8(fresh->GetLastName()), "Imhoff");
  EXPECT_STREQ(fresh->GetName(), "Jörg Imhoff");
  EXPECT_EQ(loaded->GetUnmodifiedSkillValue(kConstitution), 4) << "raised and paid from the points";
  EXPECT_EQ(loaded->GetGender(), 1);
  EXPECT_EQ(loaded->GetRank(), 4);
  EXPECT_EQ(loaded->GetReligion(), 1);
  EXPECT_EQ(loaded->GetZodiac(), character->GetZodiac());
  EXPECT_EQ(loaded->GetFaith(), 50);

  // Without the game node LoadIni finds no settings. The node is registered again at the end of
  // the test, since the fixture still holds it.
  m_GameNode.Unregister();
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  cl_Sim* kept = NewSim();
  // The name is copied before the load, to compare with what the sim is called afterwards.
  kernel::cl_UnicodeString const name = kept->GetFirstName();
  kept->LoadIni();
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_TRUE(
      moduletest::Logged(log, "@Init invalid user description found - using default values"));
  EXPECT_EQ(Utf8(kept->GetFirstName()), Utf8(name));
  ASSERT_TRUE(m_GameNode.Register(*m_spGame));
}

TEST_F(CharacterSystemTest, ProfessionLookUpsReadTheTable) {
  EXPECT_EQ(cl_OrvelWorld::Profession2Class(5), 2);
  EXPECT_EQ(cl_OrvelWorld::Profession2Class(3), 0) << "no row";
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetWorkingTime(1), 10);
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetWorkingStart(1), 6);
  // The table's base value plus the level: 6 + 3 is 9. The sum is held between 1 and 10, and a
  // skill index outside 1 to 10 gives 1.
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetSkill(5, kCharacterSystemCraftsmanship, 3), 9);
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetSkill(9, 10, 5), 10) << "base 6 + 5 is held at 10";
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetSkill(9, 1, -2), 1) << "base 2 - 2 is held at 1";
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetSkill(5, 0, 5), 1);
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetSkill(5, 11, 5), 1);
}

// The professions' gender and class are read through columns found by name once: they give what
// the look-up by name at "\Database" gives, after the tables were made anew, for a node there
// that is not the database instance, and without a node.
TEST_F(CharacterSystemTest, ProfessionColumnsFollowTheDatabaseNode) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  // Compares both getters with a fresh look-up by name. The node is searched for on each call, so
  // the lambda sees whichever database is registered at that moment, and expects 0 when there is
  // none.
  auto same = [core](char const* when) {
    auto* db = DynamicCast<services::cl_Database>(core->FindNode("\\Database", false));
    // The ids include some without a row: 3 gets one only in the second set of tables, and 9 and
    // 40 have none in the database built by hand below.
    for (int id : {-1, 0, 1, 3, 5, 9, 40}) {
      EXPECT_EQ(cl_CharacterSystem::GetProfessionGender(en_ProfessionType(id)),
                db ? db->GetRecordInt("Professions", id, "gender", 0) : 0)
          << when << ", profession " << id;
      EXPECT_EQ(cl_OrvelWorld::Profession2Class(id),
                db ? db->GetRecordInt("Professions", id, "classid", 0) : 0)
          << when << ", profession " << id;
    }
  };
  same("the data pack");
  Open(CharacterTablesSql(R"(
UPDATE Professions SET classid = 4, gender = 0 WHERE id = 5;
INSERT INTO Professions VALUES (3, 'third', 5, 8, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
)"));
  same("the tables made anew");
  EXPECT_EQ(cl_OrvelWorld::Profession2Class(3), 5);
  EXPECT_EQ(cl_CharacterSystem::GetProfessionGender(en_ProfessionType(5)), 0);

  // Keeps the instance alive while it is not registered at the node, so that it can be put back at
  // the end.
  cl_SmartPointer<services::cl_Database> const instance = services::cl_Database::GetInstance();
  cl_SmartPointer<services::cl_Database> other = new services::cl_Database();
  // The table has just two columns, and the names differ in case from those in the SQL. Column
  // positions remembered from the first database would therefore read the wrong entries here.
  services::cl_Table* table = other->CreateTable("professions");
  ASSERT_NE(table, nullptr);
  int const gender = table->AddColumn("Gender", services::EN_COLUMN_INT, -1, 0);
  int const cls = table->AddColumn("CLASSID", services::EN_COLUMN_INT, -1, 0);
  // Records are added in order from 0, so the position of each is its profession id. Class 10 + id
  // is unlike the classes checked above: profession 5 gives 15.
  for (int id = 0; id <= 5; ++id) {
    services::cl_Record* record = table->AddRecord();
    ASSERT_TRUE(table->SetRecordEntry(record, gender, services::cl_Entry(id % 2)));
    ASSERT_TRUE(table->SetRecordEntry(record, cls, services::cl_Entry(10 + id)));
  }
  // The node is freed before the other database is registered under the same path.
  core->UnregisterNode("\\Database");
  ASSERT_TRUE(core->RegisterNode(*other, "\\Database", true));
  same("another database at the node");
  EXPECT_EQ(cl_OrvelWorld::Profession2Class(5), 15);
  core->UnregisterNode("\\Database");
  same("no node");
  // Puts the first database back for whatever runs after this test, and checks that the look-ups
  // return to it after a time without a node.
  ASSERT_TRUE(core->RegisterNode(*instance, "\\Database", true));
  same("the instance again");
}

}  // namespace
}  // namespace simfixture
