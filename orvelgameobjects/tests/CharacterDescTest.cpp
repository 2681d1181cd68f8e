// A character's look: drawn in lockstep from the model description its selectors find, set by
// name from character templates, and the colour ranges behind hair, beard and cloth.
#include <gtest/gtest.h>

#include <cmath>

#include "SimsFixture.h"
#include "orvelgameobjects/CharacterModel.h"

namespace simfixture {
namespace {

// Checks the three ways a character description gets its values: drawn from a world's random
// numbers, set by name through InitValue, and taken from a template when a sim is made. All three
// rest on the selectors (class, profession, age type, gender), with which the factory finds the
// model row whose lists limit the choices. The factory is one shared instance, so it is dropped
// before the tables are opened and again at the end; otherwise a test could see rows read by
// another. Expected looks are worked out beside the object, by replaying the same seed or by
// calling the colour functions directly.
class CharacterDescTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    cl_CharacterModelFactory::DestroyInstance();
    Open(CharacterTablesSql() + objtest::ReadData("db/CharModels.sql"));
  }
  void TearDown() override {
    cl_CharacterModelFactory::DestroyInstance();
    SimFixture::TearDown();
  }
  // Sets only the selectors and needs no world, so nothing is drawn and the look fields keep their
  // defaults until InitValue changes them.
  static cl_CharacterDesc Desc(int cls, int profession, en_AgeType ageType, bool male) {
    cl_CharacterDesc desc;
    desc.m_Class = cls;
    desc.m_Profession = profession;
    desc.m_AgeType = ageType;
    desc.m_Male = male;
    return desc;
  }
};

// Alpha is not compared. The float comparison leaves room for the last bits of rounding in blended
// colours.
void ExpectColour(services::cl_RGBA const& colour, float r, float g, float b) {
  EXPECT_FLOAT_EQ(colour.r, r);
  EXPECT_FLOAT_EQ(colour.g, g);
  EXPECT_FLOAT_EQ(colour.b, b);
}

// The selectors find the fullest key there is; a class-0 row of the gender lends its lists.
TEST_F(CharacterDescTest, TheFactoryFindsTheFullestKeyAndLendsTheFallbackLists) {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  struct {
    int cls, profession, ageType;
    bool male;
    int armour;
    char const* name;
    // The key packs the selectors: (age type + profession * 8) * 64 + class, plus 65536 for a male
    // and, for armour 2, 262144. The first row gives 82 * 64 + 6 + 65536 = 70790. A key that
    // differs from the selectors asked for shows which fallback was taken, as with the female
    // patron, who ends at class 0 with 128.
    int key;
  } const cases[] = {
      {6, 10, 2, true, 0, "sim", (2 + 10 * 8) * 64 + 6 + 65536},  // the crier
      {6, 4, 2, true, 0, "sim", 2 * 64 + 65536},                   // no such profession: class 0
      {1, 5, 2, true, 0, "sim", 2 * 64 + 1 + 65536},               // only class 6 reads the profession
      {1, 0, 2, false, 0, "sim", 2 * 64},                           // no female patron
      {4, 0, 2, true, 0, "sim_cloth", 2 * 64 + 4 + 65536},
      {4, 0, 2, true, 2, "sim_chain", 2 * 64 + 4 + 65536 + 262144},
      {0, 0, 1, false, 0, "sim", 64},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.cls) + "/" + std::to_string(c.profession) + " armour " + std::to_string(c.armour));
    st_CharModelDesc const* desc = factory->GetModelDesc(c.cls, c.profession, c.ageType, c.male, c.armour, false);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->m_ID, c.key);
    EXPECT_STREQ(desc->m_Name.GetBuffer(), c.name);
  }
  // The last argument asks for low detail. Neither this nor the unknown age type 7 falls back to
  // another row: both give null.
  EXPECT_EQ(factory->GetModelDesc(0, 0, 2, true, 0, true), nullptr) << "no low-detail rows";
  EXPECT_EQ(factory->GetModelDesc(0, 0, 7, true, 0, false), nullptr);

  st_CharModelDesc const* patron = factory->GetModelDesc(1, 0, 2, true, 0, false);
  EXPECT_EQ(patron->m_Hairs.size(), 6u) << "from the male class-0 row";
  // Runs parallel to the hairs, one entry for each of the six, so it has to be lent together with
  // them.
  EXPECT_EQ(patron->m_HairHatBits, (std::vector<int32_t>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(patron->m_Cloths.size(), 2u) << "its own";
  st_CharModelDesc const* guard = factory->GetModelDesc(4, 0, 2, true, 3, false);
  ASSERT_NE(guard, nullptr);
  EXPECT_STREQ(guard->m_Name.GetBuffer(), "sim_plate");
  EXPECT_EQ(guard->m_Hats.size(), 2u);
  EXPECT_TRUE(guard->m_Armored);
}

// Every peer draws the same numbers in one order: 11 for adults and the old, 9 for children.
TEST_F(CharacterDescTest, InitRandomDrawsTheLookInItsOrder) {
  struct {
    en_AgeType ageType;
    bool male;
    size_t draws;
    int ageFrom, ageTo;
  } const cases[] = {{1, false, 9, 4, 4}, {2, true, 11, 16, 49}, {3, false, 11, 50, 79}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.ageType);
    cl_SmartPointer<cl_OrvelWorld> world = NewWorld(99);
    // Logging starts after the world exists, so draws made while building it are not counted.
    StartSyncLog();
    cl_CharacterDesc desc(world, 0, 0, c.ageType, c.male);
    std::vector<st_Draw> const draws = Draws();
    StopSyncLog();
    ASSERT_EQ(draws.size(), c.draws);

    services::cl_Random replay;
    replay.Seed(99);
    if (c.ageType != 1) {
      // Rand(n) gives 0 to n - 1, so adults are 16 to 49 and the old 50 to 79.
      EXPECT_EQ(desc.m_Age, (c.ageType == 2 ? 16 + replay.Rand(34) : 50 + replay.Rand(30)));
      EXPECT_EQ(desc.m_Thickness, replay.Randf(1.0f));
    } else {
      EXPECT_EQ(desc.m_Age, 4);
      EXPECT_EQ(desc.m_Thickness, 1.0f);
    }
    EXPECT_GE(desc.m_Age, c.ageFrom);
    EXPECT_LE(desc.m_Age, c.ageTo);
    // One draw of 0 to 14 picks both range and position: step 7 is range 1 at three thirds, its
    // far end.
    int const step = replay.Rand(15);
    EXPECT_EQ(desc.m_HairColorID, step);
    services::cl_RGBA const hair = cl_CharacterDesc::GetHairColor(step / 4, static_cast<float>(step % 4) * 0.33333334f);
    ExpectColour(desc.m_HairColor, hair.r, hair.g, hair.b);
    // The IDs are kept as drawn, 0 to 511, and not cut to the model's lists, unlike those set
    // through InitValue.
    EXPECT_EQ(desc.m_HairID, replay.Rand(512));
    EXPECT_EQ(desc.m_BeardID, replay.Rand(512));
    // The beard takes the hair's colour without a draw of its own; a draw here would shift the hat
    // and all that follows.
    ExpectColour(desc.m_BeardColor, hair.r, hair.g, hair.b);
    EXPECT_EQ(desc.m_HatID, replay.Rand(512));
    EXPECT_EQ(desc.m_SkinID, replay.Rand(512));
    ExpectColour(desc.m_SkinColor, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(desc.m_ClothID, replay.Rand(512));
    // The range is drawn in its own statement, because C++ does not fix the order in which two
    // draws within one argument list would run.
    int const range = replay.Rand(5);
    services::cl_RGBA const cloth = cl_CharacterDesc::GetClothColor(range, replay.Randf(1.0f));
    ExpectColour(desc.m_ClothColor, cloth.r, cloth.g, cloth.b);
    EXPECT_EQ(desc.m_VoiceID, 1 + replay.Rand(3));
    // With class and profession 0 only age type and gender remain: 64 for the girl, 65664 for the
    // man, 192 for the old woman.
    EXPECT_EQ(desc.m_ModelID, c.ageType * 64 + (c.male ? 65536 : 0));
    EXPECT_TRUE(desc.m_Changed);
    // The log names the source file of each draw, which shows that none came from the factory or
    // other code on the way.
    for (st_Draw const& draw : draws) EXPECT_NE(draw.m_File.find("CHARACTERDESC"), std::string::npos);
    world->Exit();
  }

  // Without a model description (or a world) nothing is drawn and the defaults stay.
  cl_SmartPointer<cl_OrvelWorld> world = NewWorld(99);
  StartSyncLog();
  cl_CharacterDesc const none(world, 0, 0, 7, true);
  cl_CharacterDesc const noWorld(nullptr, 0, 0, 2, true);
  EXPECT_TRUE(Draws().empty());
  StopSyncLog();
  for (cl_CharacterDesc const* desc : {&none, &noWorld}) {
    EXPECT_EQ(desc->m_ModelID, -1);
    EXPECT_EQ(desc->m_HairID, -1);
    EXPECT_EQ(desc->m_Thickness, -1.0f);
    EXPECT_EQ(desc->m_VoiceID, -1);
  }
  world->Exit();
}

TEST_F(CharacterDescTest, InitValueSetsOneFieldByNameWithinTheModelsLists) {
  struct {
    char const* name;
    int value;
    // A pointer to member lets one loop check whichever field the name should set. Values are held
    // from 0 to the list's size, the size itself included.
    int cl_CharacterDesc::*field;
    int expected;
  } const choices[] = {
      {"Hair", 1000, &cl_CharacterDesc::m_HairID, 6},  // six hairs: the model shows hair 0
      {"Hair", -5, &cl_CharacterDesc::m_HairID, 0},
      {"Hair", 3, &cl_CharacterDesc::m_HairID, 3},
      {"Beard", 9, &cl_CharacterDesc::m_BeardID, 4},
      {"Hat", 2, &cl_CharacterDesc::m_HatID, 2},
      {"Skin", 7, &cl_CharacterDesc::m_SkinID, 3},
      {"Cloth", 1, &cl_CharacterDesc::m_ClothID, 1},
  };
  for (auto const& c : choices) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    cl_CharacterDesc desc = Desc(0, 0, 2, true);
    // Cleared first, so that a set flag afterwards can only come from InitValue.
    desc.m_Changed = false;
    desc.InitValue(m_spWorld, c.name, c.value);
    EXPECT_EQ(desc.*c.field, c.expected);
    EXPECT_TRUE(desc.m_Changed);
  }

  cl_CharacterDesc desc = Desc(0, 0, 2, true);
  // Thickness is given in percent. Colours are given as range * 100 + hundredths within the range:
  // 305 is range 3 at 0.05, and 412 is range 4 at 0.12.
  desc.InitValue(m_spWorld, "Thickness", 75);
  EXPECT_FLOAT_EQ(desc.m_Thickness, 0.75f);
  desc.InitValue(m_spWorld, "HairColor", 305);
  services::cl_RGBA const hair = cl_CharacterDesc::GetHairColor(3, 0.05f);
  ExpectColour(desc.m_HairColor, hair.r, hair.g, hair.b);
  desc.InitValue(m_spWorld, "BeardColor", 0);
  ExpectColour(desc.m_BeardColor, 0.732f, 0.664f, 0.51f);
  desc.InitValue(m_spWorld, "ClothColor", 412);
  services::cl_RGBA const cloth = cl_CharacterDesc::GetClothColor(4, 0.12f);
  ExpectColour(desc.m_ClothColor, cloth.r, cloth.g, cloth.b);

  cl_CharacterDesc const before = desc;
  desc.m_Changed = false;
  desc.InitValue(m_spWorld, "Nose", 3);
  EXPECT_TRUE(desc.m_Changed) << "a name outside the list only sets the change flag";
  EXPECT_EQ(desc.m_HairID, before.m_HairID);
  EXPECT_EQ(desc.m_Thickness, before.m_Thickness);

  // Age type 7 has no model row, so InitValue leaves before it touches the flag, whereas an
  // unknown name with a valid model still sets it.
  cl_CharacterDesc none = Desc(0, 0, 7, true);
  none.m_Changed = false;
  none.InitValue(m_spWorld, "Hair", 2);
  EXPECT_EQ(none.m_HairID, -1);
  EXPECT_FALSE(none.m_Changed) << "without a model description nothing changes";
}

TEST_F(CharacterDescTest, ColourRangesClampAndHairStepsWalkThem) {
  // Range numbers outside the table are held to its ends: 7 is above the last cloth range, 4, and
  // -3 becomes hair range 0, here at its far end.
  ExpectColour(cl_CharacterDesc::GetClothColor(7, 0.0f), 0.296f, 0.393f, 0.408f);
  ExpectColour(cl_CharacterDesc::GetHairColor(-3, 1.0f), 0.95f, 0.88f, 0.624f);
  // Steps 0, 4, 8 and 12 start hair ranges 0 to 3; step 14 is range 3 at two thirds.
  ExpectColour(cl_CharacterDesc::GetHairColor(12 / 4, 0.0f), 0.65f, 0.3f, 0.1f);
  // 14 / 4 is range 3 and 14 % 4 is 2, so the position is about 0.667: red 0.65 + 0.167 = 0.817,
  // green 0.3 + 0.133 = 0.433.
  services::cl_RGBA const last = cl_CharacterDesc::GetHairColor(14 / 4, (14 % 4) * 0.33333334f);
  EXPECT_NEAR(last.r, 0.65f + 0.25f * 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(last.g, 0.3f + 0.2f * 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(cl_CharacterDesc::RandClothColor(nullptr).a, 1.0f);
}

// A character template's look values reach the sim's model description.
TEST_F(CharacterDescTest, ASimsTemplateSetsItsLook) {
  cl_Sim* sim = NewSim(5, 1);  // "Lean": thickness 10..40, hair 0..20
  cl_CharacterModel* model = sim->GetCharModel();
  ASSERT_NE(model, nullptr);
  cl_CharacterDesc const& desc = model->GetDesc();
  // The values are held within the lists of the model the description's selectors find now.
  st_CharModelDesc const* look = cl_CharacterModelFactory::GetInstance()->GetModelDesc(
      desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male, desc.m_ArmorID, desc.m_LowDetail);
  ASSERT_NE(look, nullptr);
  // The mask drops the gender and armour parts, which start at 65536, and leaves age type,
  // profession and class.
  EXPECT_EQ(desc.m_ModelID & 0xFFFF, 2 * 64) << "an adult of class 0";
  // The template's 10 to 40 are percent, as in InitValue, hence 0.1 to 0.4.
  EXPECT_GE(desc.m_Thickness, 0.1f);
  EXPECT_LE(desc.m_Thickness, 0.4f);
  EXPECT_GE(desc.m_HairID, 0);
  EXPECT_LE(desc.m_HairID, static_cast<int>(look->m_Hairs.size())) << "clamped to the model's hairs";
}

}  // namespace
}  // namespace simfixture
