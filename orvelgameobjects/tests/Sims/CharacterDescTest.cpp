// A character's look: drawn in lockstep from the model description its selectors find, set by
// name from character templates, and the colour ranges behind hair, beard and cloth.
#include <gtest/gtest.h>

#include <cmath>

#include "RecordStream.h"
#include "SimsFixture.h"
#include "orvelgameobjects/CharacterModel.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace simfixture {
namespace {

class CharacterDescTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    // The factory is a singleton and would outlive a single test. Dropping it before the tables
    // are opened keeps an instance from an earlier test out of this one.
    cl_CharacterModelFactory::DestroyInstance();
    Open(CharacterTablesSql() + objtest::ReadData("db/CharModels.sql"));
  }
  void TearDown() override {
    // The factory goes first and the base fixture is taken down after it, the reverse of the order
    // in which they came up.
    cl_CharacterModelFactory::DestroyInstance();
    SimFixture::TearDown();
  }
  // Only the four selectors are set and nothing is drawn. The part ids stay at -1 and the colours
  // at their defaults, which several tests rely on as a known start.
  static cl_CharacterDesc Desc(int cls, int profession, en_AgeType ageType, bool male) {
    cl_CharacterDesc desc;
    desc.m_Class = cls;
    desc.m_Profession = profession;
    desc.m_AgeType = ageType;
    desc.m_Male = male;
    return desc;
  }
};

// Alpha is not compared; the tests that care about it check it on their own.
void ExpectColour(services::cl_RGBA const& colour, float r, float g, float b) {
  EXPECT_FLOAT_EQ(colour.r, r);
  EXPECT_FLOAT_EQ(colour.g, g);
  EXPECT_FLOAT_EQ(colour.b, b);
}

// The selectors find the fullest key there is; a class-0 row of the gender lends its lists.
TEST_F(CharacterDescTest, TheFactoryFindsTheFullestKeyAndLendsTheFallbackLists) {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  // A key is (age type + 8 × profession) × 64 + class, plus 65536 for a male, 32768 for low detail
  // and, at armour 2, 262144. The crier gives (2 + 80) × 64 + 6 + 65536 = 70790.
  struct {
    int cls, profession, ageType;
    bool male;
    int armour;
    char const* name;
    int key;
  } const cases[] = {
      {6, 10, 2, true, 0, "sim", (2 + 10 * 8) * 64 + 6 + 65536},  // the crier
      {6, 4, 2, true, 0, "sim", 2 * 64 + 65536},                  // no such profession: class 0
      {1, 5, 2, true, 0, "sim", 2 * 64 + 1 + 65536},  // only class 6 reads the profession
      {1, 0, 2, false, 0, "sim", 2 * 64},             // no female patron
      {4, 0, 2, true, 0, "sim_cloth", 2 * 64 + 4 + 65536},
      {4, 0, 2, true, 2, "sim_chain", 2 * 64 + 4 + 65536 + 262144},
      {0, 0, 1, false, 0, "sim", 64},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.cls) + "/" + std::to_string(c.profession) + " armour " +
                 std::to_string(c.armour));
    st_CharModelDesc const* desc =
        factory->GetModelDesc(c.cls, c.profession, c.ageType, c.male, c.armour, false);
    ASSERT_NE(desc, nullptr);
    // The key tells which row was really found. The female patron asks for class 1 but gets 128,
    // the key of the class-0 row of her gender.
    EXPECT_EQ(desc->m_ID, c.key);
    EXPECT_STREQ(desc->m_Name.GetBuffer(), c.name);
  }
  st_CharModelDesc const* low = factory->GetModelDesc(2, 0, 2, false, 0, true);
  ASSERT_NE(low, nullptr) << "every class falls back to the low-detail row of its gender";
  EXPECT_EQ(low->m_ID, 2 * 64 + 32768);
  EXPECT_STREQ(low->m_Name.GetBuffer(), "sim_low");
  EXPECT_EQ(factory->GetModelDesc(0, 0, 1, true, 0, true), nullptr) << "no low-detail children";
  // No row has age type 7, and the fallback goes over the class, not over the age. The result is
  // null, and later tests use this age type to get a look without a model.
  EXPECT_EQ(factory->GetModelDesc(0, 0, 7, true, 0, false), nullptr);

  st_CharModelDesc const* patron = factory->GetModelDesc(1, 0, 2, true, 0, false);
  EXPECT_EQ(patron->m_Hairs.size(), 6u) << "from the male class-0 row";
  // The flags run parallel to the hairs, one for each of the six, so both lists have to be lent
  // together.
  EXPECT_EQ(patron->m_HairHatBits, (std::vector<int32_t>{0, 1, 0, 0, 1, 0}));
  // A list that the row fills itself is kept; the class-0 row only stands in for what is missing.
  EXPECT_EQ(patron->m_Cloths.size(), 2u) << "its own";
  st_CharModelDesc const* guard = factory->GetModelDesc(4, 0, 2, true, 3, false);
  ASSERT_NE(guard, nullptr);
  EXPECT_STREQ(guard->m_Name.GetBuffer(), "sim_plate");
  EXPECT_EQ(guard->m_Hats.size(), 2u);
  EXPECT_TRUE(guard->m_Armored);
}

// Every peer draws the same numbers in one order: 11 for adults and the old, 9 for children.
TEST_F(CharacterDescTest, InitRandomDrawsTheLookInItsOrder) {
  // The eleven draws are age, thickness, hair colour, hair, beard, hat, skin, cloth, cloth range,
  // place in that range and voice. A child has fixed age and thickness, so the first two fall away
  // and nine remain.
  struct {
    en_AgeType ageType;
    bool male;
    size_t draws;
    int ageFrom, ageTo;
  } const cases[] = {{1, false, 9, 4, 4}, {2, true, 11, 16, 49}, {3, false, 11, 50, 79}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.ageType);
    // Each case gets a fresh world with seed 99, and the replay generator starts from the same
    // seed. Both then yield the same numbers as long as the constructor draws in the expected
    // order.
    cl_SmartPointer<cl_OrvelWorld> world = NewWorld(99);
    StartSyncLog();
    cl_CharacterDesc desc(world, 0, 0, c.ageType, c.male);
    std::vector<st_Draw> const draws = Draws();
    StopSyncLog();
    ASSERT_EQ(draws.size(), c.draws);

    services::cl_Random replay;
    replay.Seed(99);
    if (c.ageType != 1) {
      // Adults get 16 plus 0 to 33 and the old 50 plus 0 to 29. The replay must make this draw
      // before the one for the thickness, or all values after it would be shifted.
      EXPECT_EQ(desc.m_Age, (c.ageType == 2 ? 16 + replay.Rand(34) : 50 + replay.Rand(30)));
      EXPECT_EQ(desc.m_Thickness, replay.Randf(1.0f));
    } else {
      EXPECT_EQ(desc.m_Age, 4);
      EXPECT_EQ(desc.m_Thickness, 1.0f);
    }
    EXPECT_GE(desc.m_Age, c.ageFrom);
    EXPECT_LE(desc.m_Age, c.ageTo);
    // One of 15 steps, four to a range. Step 14 gives range 14 / 4 = 3 and place 14 % 4 = 2
    // thirds, so the last range never reaches its end.
    int const step = replay.Rand(15);
    EXPECT_EQ(desc.m_HairColorID, step);
    services::cl_RGBA const hair =
        cl_CharacterDesc::GetHairColor(step / 4, static_cast<float>(step % 4) * 0.33333334f);
    ExpectColour(desc.m_HairColor, hair.r, hair.g, hair.b);
    // The part ids are drawn from 0 to 511 whatever the model offers, so the number of draws and
    // their limits do not depend on the length of its lists.
    EXPECT_EQ(desc.m_HairID, replay.Rand(512));
    EXPECT_EQ(desc.m_BeardID, replay.Rand(512));
    // The beard takes over the colour of the hair without a draw of its own. The white skin below
    // costs none either.
    ExpectColour(desc.m_BeardColor, hair.r, hair.g, hair.b);
    EXPECT_EQ(desc.m_HatID, replay.Rand(512));
    EXPECT_EQ(desc.m_SkinID, replay.Rand(512));
    ExpectColour(desc.m_SkinColor, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(desc.m_ClothID, replay.Rand(512));
    // The range is drawn in a statement of its own. As two arguments of one call, the draws could
    // be evaluated in either order and the replay would not be reliable.
    int const range = replay.Rand(5);
    services::cl_RGBA const cloth = cl_CharacterDesc::GetClothColor(range, replay.Randf(1.0f));
    ExpectColour(desc.m_ClothColor, cloth.r, cloth.g, cloth.b);
    EXPECT_EQ(desc.m_VoiceID, 1 + replay.Rand(3));
    EXPECT_EQ(desc.m_ModelID, c.ageType * 64 + (c.male ? 65536 : 0));
    EXPECT_TRUE(desc.m_Changed);
    for (st_Draw const& draw : draws)
      EXPECT_NE(draw.m_File.find("CHARACTERDESC"), std::string::npos);
    world->Exit();
  }

  // Without a model description (or a world) nothing is drawn and the defaults stay.
  cl_SmartPointer<cl_OrvelWorld> world = NewWorld(99);
  // Logging starts after the world exists, so the empty list speaks only for the two descriptions
  // made next.
  StartSyncLog();
  cl_CharacterDesc const none(world, 0, 0, 7, true);
  cl_CharacterDesc const noWorld(nullptr, 0, 0, 2, true);
  EXPECT_TRUE(Draws().empty());
  StopSyncLog();
  // Age type 7 has no model row and the other description has no world. Both must look untouched,
  // with -1 in the fields that a draw would have filled.
  for (cl_CharacterDesc const* desc : {&none, &noWorld}) {
    EXPECT_EQ(desc->m_ModelID, -1);
    EXPECT_EQ(desc->m_HairID, -1);
    EXPECT_EQ(desc->m_Thickness, -1.0f);
    EXPECT_EQ(desc->m_VoiceID, -1);
  }
  world->Exit();
}

// The upper limit is the size of the list and not its last index: with six hairs 1000 becomes 6,
// and negative numbers become 0.
TEST_F(CharacterDescTest, InitValueSetsOneFieldByNameWithinTheModelsLists) {
  struct {
    char const* name;
    int value;
    int cl_CharacterDesc::*field;
    int expected;
  } const choices[] = {
      {"Hair", 1000, &cl_CharacterDesc::m_HairID, 6},  // six hairs: the model shows hair 0
      {"Hair", -5, &cl_CharacterDesc::m_HairID, 0},   {"Hair", 3, &cl_CharacterDesc::m_HairID, 3},
      {"Beard", 9, &cl_CharacterDesc::m_BeardID, 4},  {"Hat", 2, &cl_CharacterDesc::m_HatID, 2},
      {"Skin", 7, &cl_CharacterDesc::m_SkinID, 3},    {"Cloth", 1, &cl_CharacterDesc::m_ClothID, 1},
  };
  for (auto const& c : choices) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    cl_CharacterDesc desc = Desc(0, 0, 2, true);
    // The flag is cleared first, so finding it set afterwards can only come from InitValue.
    desc.m_Changed = false;
    desc.InitValue(m_spWorld, c.name, c.value);
    EXPECT_EQ(desc.*c.field, c.expected);
    EXPECT_TRUE(desc.m_Changed);
  }

  cl_CharacterDesc desc = Desc(0, 0, 2, true);
  // Thickness is given in percent, so 75 is stored as 0.75.
  desc.InitValue(m_spWorld, "Thickness", 75);
  EXPECT_FLOAT_EQ(desc.m_Thickness, 0.75f);
  // A colour value is 100 × range + percent: 305 is range 3 at 5 percent, and 412 further down is
  // cloth range 4 at 12 percent.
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

  // The missing model is noticed before the name is looked at, so in contrast to the unknown name
  // above even the change flag stays clear.
  cl_CharacterDesc none = Desc(0, 0, 7, true);
  none.m_Changed = false;
  none.InitValue(m_spWorld, "Hair", 2);
  EXPECT_EQ(none.m_HairID, -1);
  EXPECT_FALSE(none.m_Changed) << "without a model description nothing changes";
}

TEST_F(CharacterDescTest, ColourRangesClampAndHairStepsWalkThem) {
  // Range numbers outside the table are held at its ends: cloth has ranges 0 to 4, so 7 counts as
  // 4, and for hair -3 counts as 0.
  ExpectColour(cl_CharacterDesc::GetClothColor(7, 0.0f), 0.296f, 0.393f, 0.408f);
  ExpectColour(cl_CharacterDesc::GetHairColor(-3, 1.0f), 0.95f, 0.88f, 0.624f);
  // Steps 0, 4, 8 and 12 start hair ranges 0 to 3; step 14 is range 3 at two thirds.
  ExpectColour(cl_CharacterDesc::GetHairColor(12 / 4, 0.0f), 0.65f, 0.3f, 0.1f);
  // Range 3 runs from red 0.65 to 0.9 and from green 0.3 to 0.5. Two thirds of the way give about
  // 0.817 and 0.433, compared with a small tolerance because the factor 0.33333334 is rounded.
  services::cl_RGBA const last = cl_CharacterDesc::GetHairColor(14 / 4, (14 % 4) * 0.33333334f);
  EXPECT_NEAR(last.r, 0.65f + 0.25f * 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(last.g, 0.3f + 0.2f * 2.0f / 3.0f, 1e-6f);
  // Even without a world to draw from, the call must return an opaque colour.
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
      desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male, desc.m_ArmorID,
      desc.m_LowDetail);
  ASSERT_NE(look, nullptr);
  // The mask cuts off the male flag 65536 and the armour bits above it. What is left is age type ×
  // 64 + class, here 128.
  EXPECT_EQ(desc.m_ModelID & 0xFFFF, 2 * 64) << "an adult of class 0";
  // The template's 10 to 40 are percent, so they arrive as 0.1 to 0.4.
  EXPECT_GE(desc.m_Thickness, 0.1f);
  EXPECT_LE(desc.m_Thickness, 0.4f);
  EXPECT_GE(desc.m_HairID, 0);
  EXPECT_LE(desc.m_HairID, static_cast<int>(look->m_Hairs.size()))
      << "clamped to the model's hairs";
}

// Sims of one seed look alike in every world: the look is drawn from the world's generator in
// the same place of creation.
TEST_F(CharacterDescTest, TwoWorldsOfOneSeedMakeSimsThatLookAlike) {
  cl_SmartPointer<cl_OrvelWorld> first = NewWorld(321);
  cl_SmartPointer<cl_OrvelWorld> second = NewWorld(321);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The two worlds take turns, so a draw that went to a shared generator would make their sims
    // differ. The fourth pair uses template 5, whose own draws must agree as well.
    cl_Sim* a = NewSimIn(*first, i == 3 ? 5 : -1, i % 2);
    cl_Sim* b = NewSimIn(*second, i == 3 ? 5 : -1, i % 2);
    ASSERT_TRUE(a->GetCharModel() && b->GetCharModel());
    cl_CharacterDesc const& x = a->GetCharModel()->GetDesc();
    cl_CharacterDesc const& y = b->GetCharModel()->GetDesc();
    // Two looks that were never drawn would also be equal. This check makes sure that a model was
    // found before the fields are compared.
    EXPECT_NE(x.m_ModelID, -1);
    EXPECT_EQ(x.m_ModelID, y.m_ModelID);
    EXPECT_EQ(x.m_Thickness, y.m_Thickness);
    EXPECT_EQ(x.m_HairID, y.m_HairID);
    EXPECT_EQ(x.m_HairColor, y.m_HairColor);
    EXPECT_EQ(x.m_ClothColor, y.m_ClothColor);
    EXPECT_EQ(x.m_VoiceID, y.m_VoiceID);
    // The name is compared too, since an extra draw made for the look in one world would also
    // change what is drawn afterwards.
    EXPECT_EQ(Utf8(a->GetFirstName()), Utf8(b->GetFirstName()));
  }
  first->Exit();
  second->Exit();
}

}  // namespace
}  // namespace simfixture

namespace simfixture {
namespace {

// Colour codes: 100 × range + percentage, found again from the colour for every code there is,
// including the ends of ranges and ranges that hold a channel constant.
TEST_F(CharacterDescTest, ColourCodesComeBackFromTheirColours) {
  // Percentages end at 99, so the end of range 0 is code 99 and not 100, which would be the start
  // of range 1. A colour on none of the ranges gives -1.
  struct {
    services::cl_RGBA colour;
    int hair;
  } const cases[] = {
      {cl_CharacterDesc::GetHairColor(0, 0.0f), 0},
      {cl_CharacterDesc::GetHairColor(2, 0.0f), 200},  // ranges 0 and 1 do not hold it
      {cl_CharacterDesc::GetHairColor(0, 1.0f), 99},   // the end of a range stays in it
      {cl_CharacterDesc::GetHairColor(3, 0.5f), 350},  // red hair: blue is the same all along
      {{1.0f, 0.8f, 0.6f, 1.0f}, -1},                  // the default lies on no range
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.hair);
    EXPECT_EQ(cl_CharacterDesc::TranslateHairColor(c.colour), c.hair);
  }
  // Hair has four ranges and cloth five, so codes from 400 on are tried for cloth only. ASSERT
  // ends the test at the first wrong code instead of reporting hundreds.
  for (int range = 0; range < 5; ++range) {
    for (int percent = 0; percent < 100; ++percent) {
      int const code = range * 100 + percent;
      if (range < 4) {
        ASSERT_EQ(cl_CharacterDesc::TranslateHairColor(cl_CharacterDesc::DecodeHairColor(code)),
                  code);
      }
      ASSERT_EQ(cl_CharacterDesc::TranslateClothColor(cl_CharacterDesc::DecodeClothColor(code)),
                code);
    }
  }
  // The fifteen drawn hair colours come back from the user settings as themselves.
  for (int step = 0; step < 15; ++step) {
    SCOPED_TRACE(step);
    // A third becomes 33 percent in the code and the end of a range 99, so a small error is left.
    // For red in range 3 the end differs by 0.25 × 0.01 = 0.0025, well within the 0.01 allowed.
    services::cl_RGBA const drawn =
        cl_CharacterDesc::GetHairColor(step / 4, (step % 4) * 0.33333334f);
    services::cl_RGBA const back =
        cl_CharacterDesc::DecodeHairColor(cl_CharacterDesc::TranslateHairColor(drawn));
    EXPECT_NEAR(back.r, drawn.r, 0.01f);
    EXPECT_NEAR(back.g, drawn.g, 0.01f);
    EXPECT_NEAR(back.b, drawn.b, 0.01f);
  }
}

TEST_F(CharacterDescTest, CompareRanksTheDifferenceFromTheModelDownToColours) {
  cl_CharacterDesc const base = Desc(2, 0, 2, true);
  // Where several things differ, the heaviest one decides: hat and skin together count as parts,
  // gender and hair as model. Thickness, age, voice and the model key do not count at all.
  struct {
    char const* what;
    void (*change)(cl_CharacterDesc&);
    en_CompareResult expected;
  } const cases[] = {
      {"nothing", [](cl_CharacterDesc&) {}, EN_COMPARE_EQUAL},
      {"thickness", [](cl_CharacterDesc& d) { d.m_Thickness = 0.9f; }, EN_COMPARE_EQUAL},
      {"age", [](cl_CharacterDesc& d) { d.m_Age = 70; }, EN_COMPARE_EQUAL},
      {"voice and key", [](cl_CharacterDesc& d) { d.m_VoiceID = 3, d.m_ModelID = 5; },
       EN_COMPARE_EQUAL},
      {"hair colour by 0.04",
       [](cl_CharacterDesc& d) {
         // Each of the three channels is 0.04 off the default of 1.0, 0.8 and 0.6, and still
         // counts as equal. The next case moves green alone by 0.06 and is seen as another colour.
         d.m_HairColor = {0.96f, 0.76f, 0.56f, 1.0f};
       },
       EN_COMPARE_EQUAL},
      {"hair colour by 0.06", [](cl_CharacterDesc& d) { d.m_HairColor.g = 0.74f; },
       EN_COMPARE_COLOURS},
      {"cloth colour", [](cl_CharacterDesc& d) { d.m_ClothColor.b = 0.5f; }, EN_COMPARE_COLOURS},
      {"skin", [](cl_CharacterDesc& d) { d.m_SkinID = 2; }, EN_COMPARE_TEXTURES},
      {"cloth", [](cl_CharacterDesc& d) { d.m_ClothID = 2; }, EN_COMPARE_TEXTURES},
      {"hat and skin", [](cl_CharacterDesc& d) { d.m_HatID = 1, d.m_SkinID = 2; },
       EN_COMPARE_PARTS},
      {"right hand", [](cl_CharacterDesc& d) { d.m_HandModel[1] = "hammer.nif"; },
       EN_COMPARE_PARTS},
      {"armour", [](cl_CharacterDesc& d) { d.m_ArmorID = 1; }, EN_COMPARE_MODEL},
      {"gender and hair", [](cl_CharacterDesc& d) { d.m_Male = false, d.m_HairID = 3; },
       EN_COMPARE_MODEL},
      {"profession", [](cl_CharacterDesc& d) { d.m_Profession = 4; }, EN_COMPARE_MODEL},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_CharacterDesc other = base;
    c.change(other);
    // Both directions are asked, because the rank must not depend on which description does the
    // comparing.
    EXPECT_EQ(base.Compare(other), c.expected);
    EXPECT_EQ(other.Compare(base), c.expected);
  }
}

// A peer's data stream and a savegame's serialise stream carry the same 22 fields.
TEST_F(CharacterDescTest, TheRecordOfADataStreamReadsBackFromASerialiseStream) {
  cl_CharacterDesc desc(m_spWorld, 0, 0, 3, false);
  // These fields are moved away from what the constructor leaves, alpha included, so a field that
  // was dropped on the way would show.
  desc.m_ArmorID = 2;
  desc.m_HandModel[0] = "objects/Torch.nif";
  desc.m_LowDetail = true;
  desc.m_HairColor.a = 0.5f;
  services::cl_MemStream peer;
  desc.Save(peer);

  recordtest::t_Bytes const bytes(peer.GetData(), peer.GetData() + peer.GetSize());
  // Both Save overloads must give the same bytes. That is what lets a record written to one kind
  // of stream be read from the other.
  EXPECT_EQ(bytes, recordtest::Written([&](kernel::cl_SerializeStream& s) { desc.Save(s); }));
  cl_CharacterDesc read;
  read.m_Changed = false;
  ASSERT_TRUE(
      recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& s) { return read.Load(s); }));
  EXPECT_TRUE(read.m_Changed);
  // Saving the loaded description again and comparing the bytes covers the whole record at once,
  // without a check for every field.
  EXPECT_EQ(recordtest::Written([&](kernel::cl_SerializeStream& s) { read.Save(s); }), bytes);
  EXPECT_EQ(read.m_HandModel[0], "objects/Torch.nif");
  EXPECT_EQ(read.m_HairColor.a, 0.5f);
  EXPECT_EQ(read.m_VoiceID, desc.m_VoiceID);

  services::cl_MemStream back(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_CharacterDesc fromPeer;
  ASSERT_TRUE(fromPeer.Load(back));
  EXPECT_EQ(fromPeer.Compare(desc), EN_COMPARE_EQUAL);
  EXPECT_EQ(fromPeer.m_Age, desc.m_Age);

  // Cut short, or naming a hand model outside the data: refused whole, with a log line.
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  // A parent directory, an absolute path and a drive prefix: each would lead out of the game's
  // data. Save writes the name as it stands, and it is Load that refuses it.
  for (char const* hand : {"../../etc/passwd", "/abs/Torch.nif", "c:Torch.nif"}) {
    cl_CharacterDesc bad = desc;
    bad.m_HandModel[1] = hand;
    recordtest::t_Bytes const badBytes =
        recordtest::Written([&](kernel::cl_SerializeStream& s) { bad.Save(s); });
    cl_CharacterDesc kept;
    EXPECT_FALSE(recordtest::ReadFrom(badBytes, [&](kernel::cl_SerializeStream& s) {
      return kept.Load(s);
    })) << hand;
    EXPECT_EQ(kept.m_HandModel[1], "");
  }
  cl_CharacterDesc longName = desc;
  // One byte over the limit is enough to be refused, and the stream itself is complete, so the
  // length alone is the reason.
  longName.m_HandModel[0] = std::string(cl_CharacterDesc::kMaxHandModelBytes + 1, 'a').c_str();
  services::cl_MemStream longPeer;
  longName.Save(longPeer);
  services::cl_MemStream longBack(longPeer.GetData(), longPeer.GetSize(), false);
  EXPECT_FALSE(cl_CharacterDesc().Load(longBack));
  // A zero byte inside a name (its first byte follows the 117 fixed bytes and the count): both
  // streams refuse it.
  recordtest::t_Bytes zero = bytes;
  // Hand 0 holds a real name here, so byte 121 is its first letter. The count in front still gives
  // the full length, and only the zero inside makes the record invalid.
  zero[117 + 4] = 0;
  services::cl_MemStream zeroPeer(zero.data(), static_cast<int>(zero.size()), false);
  EXPECT_FALSE(cl_CharacterDesc().Load(zeroPeer));
  cl_CharacterDesc zeroSave;
  EXPECT_FALSE(
      recordtest::ReadFrom(zero, [&](kernel::cl_SerializeStream& s) { return zeroSave.Load(s); }));
  // The cuts leave nothing, 40 of the 117 fixed bytes, and all but the last byte. A Load that
  // wrote straight into its fields could leave some of them changed in the last two cases.
  for (std::size_t cut : {std::size_t{0}, std::size_t{40}, bytes.size() - 1}) {
    recordtest::t_Bytes const shortBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    cl_CharacterDesc kept;
    EXPECT_FALSE(recordtest::ReadFrom(shortBytes,
                                      [&](kernel::cl_SerializeStream& s) { return kept.Load(s); }));
    EXPECT_EQ(kept.m_HairID, -1) << "nothing half applied";
  }
  // The log system knows the capture only by its address, so it is detached before the local
  // object goes away. Its records can still be read afterwards.
  services::cl_LogSystem::GetInstance()->Detach(&log);
  EXPECT_TRUE(moduletest::Logged(log, "description record refused"));
}

TEST_F(CharacterDescTest, TheUserSettingsKeepThePlayersLookButTheClothColour) {
  cl_CharacterDesc desc(m_spWorld, 0, 0, 2, true);
  desc.m_HairColor = cl_CharacterDesc::GetHairColor(3, 1.0f);  // the end of red hair
  desc.m_BeardColor = cl_CharacterDesc::GetHairColor(1, 0.25f);
  desc.m_ArmorID = 1;
  desc.SaveIni(*m_spGame);
  // The end of range 3 is stored as 300 + 99 = 399 and the beard's quarter of range 1 as 125. The
  // default -5 is neither a code nor the -1 for no range, so a missing setting would be noticed.
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "m_HairColor", -5), 399);
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "m_BeardColor", -5), 125);
  EXPECT_EQ(m_spGame->GetSettingInt("UserConfig", "m_ClothColor", -5),
            cl_CharacterDesc::TranslateClothColor(desc.m_ClothColor));

  cl_CharacterDesc loaded;
  // A grey unlike the saved cloth colour is put in first. SaveIni does write that colour, but
  // LoadIni has to leave this one in place.
  loaded.m_ClothColor = {0.3f, 0.3f, 0.3f, 1.0f};
  loaded.m_Changed = false;
  loaded.LoadIni(*m_spGame);
  EXPECT_TRUE(loaded.m_Changed);
  EXPECT_EQ(loaded.m_ClothColor.r, 0.3f) << "the cloth colour comes from the dynasty";
  EXPECT_EQ(loaded.m_ArmorID, 1);
  // Cloth and skin colour are copied over by hand, so that Compare judges only what the settings
  // are meant to restore. Its tolerance takes up the rounding of the hair and beard codes.
  loaded.m_ClothColor = desc.m_ClothColor;
  loaded.m_SkinColor = desc.m_SkinColor;  // not a setting either
  EXPECT_EQ(loaded.Compare(desc), EN_COMPARE_EQUAL);
  // These ids must match exactly. They are checked one by one because Compare passes over some of
  // them, such as the voice.
  for (auto member :
       {&cl_CharacterDesc::m_HairID, &cl_CharacterDesc::m_HatID, &cl_CharacterDesc::m_BeardID,
        &cl_CharacterDesc::m_ClothID, &cl_CharacterDesc::m_SkinID, &cl_CharacterDesc::m_AgeType,
        &cl_CharacterDesc::m_VoiceID, &cl_CharacterDesc::m_HairColorID})
    EXPECT_EQ(loaded.*member, desc.*member);
  EXPECT_EQ(loaded.m_Thickness, desc.m_Thickness);
  EXPECT_NEAR(loaded.m_HairColor.r, desc.m_HairColor.r, 0.01f);
  EXPECT_NEAR(loaded.m_BeardColor.g, desc.m_BeardColor.g, 0.01f);
}

TEST_F(CharacterDescTest, LogDescWritesTheLookBetweenTwoStarLines) {
  cl_CharacterDesc desc = Desc(0, 0, 2, true);
  // The percentage is cut off and not rounded, so 0.756 is written as 75.
  desc.m_Thickness = 0.756f;
  desc.m_HairID = 4;
  desc.m_HairColor = cl_CharacterDesc::GetHairColor(2, 0.0f);
  // This colour lies on no hair range and is therefore logged as -1, the same figure that stands
  // for a part never chosen.
  desc.m_BeardColor = {1.0f, 0.8f, 0.6f, 1.0f};
  services::cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  desc.LogDesc();
  services::cl_LogSystem::GetInstance()->Detach(&log);
  std::vector<std::string> lines;
  // Records of other channels are skipped, so unrelated log output cannot break the comparison of
  // the whole list, which also fixes the order of the lines.
  for (auto const& record : log.GetRecords())
    if (record.m_Channel == "CharacterDesc") lines.push_back(record.m_Text);
  std::string const stars(45, '*');
  std::vector<std::string> const expected = {
      stars,      "Thickness 75",  "Beard -1",      "Hair 4",        "Hat -1", "Skin -1",
      "Cloth -1", "HairColor 200", "BeardColor -1", "ClothColor -1", stars};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace simfixture
