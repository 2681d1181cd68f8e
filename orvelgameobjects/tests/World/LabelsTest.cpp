// The enumerations' labels and names, the profession look-ups and the measures' repeat timers
// as the world root gives them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OrvelWorldFixture.h"
#include "kernel/String.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/Settlement.h"

namespace worldtest {
namespace {

using W = cl_OrvelWorld;

// Checks static conversions and look-ups of the world root, mostly by comparing a call's result
// with a fixed text or number. The label table pairs each deferred call with its expected text,
// and a null there asks for the shared fallback object, which is compared by address. Labels put
// together from parts are written to a string the caller passes in, so those tests look at both
// the returned pointer and that string. The profession tests fill a small table first, while the
// timer test works on bare objects and names that carry the measure and target IDs.
struct st_LabelCase {
  char const* what;
  // Wrapping the call gives converters of different enumerations one signature and delays it until
  // the loop has set the trace that names the case.
  std::function<char const*()> convert;
  char const* expected;  // null: the shared fallback itself
};

TEST(LabelsTest, EveryConverterGivesItsTextOrTheVeryFallbackObject) {
  // The cases sit on the edges of each range and on the gaps inside it: seasons run from 0 to 3,
  // so -1 and 4 must fall back, and professions 3, 8, 12 and 14 have no name though their
  // neighbours may. Cart labels change group between 3 and 4, where the offset starts again: type
  // 3 is +3 among the carts, type 4 is +0 among the ships.
  st_LabelCase const cases[] = {
      {"season -1", [] { return W::en_Season2Label(EN_SEASON_UNDEFINED); }, nullptr},
      {"season 0", [] { return W::en_Season2Label(EN_SEASON_SPRING); }, "@LSpring"},
      {"season 3", [] { return W::en_Season2Label(EN_SEASON_WINTER); }, "@LWinter"},
      {"season 4", [] { return W::en_Season2Label(en_Season(4)); }, nullptr},
      {"cart 0 name", [] { return W::en_CartType2String(EN_CT_SMALL); }, "CartSmall"},
      {"cart 4 name", [] { return W::en_CartType2String(EN_CT_FISHERBOOT); }, "FisherBoat"},
      {"cart 8 name", [] { return W::en_CartType2String(EN_CT_CORSAIR); }, "Corsair"},
      {"cart 9 name", [] { return W::en_CartType2String(en_CartType(9)); }, nullptr},
      {"cart -1 name", [] { return W::en_CartType2String(en_CartType(-1)); }, nullptr},
      {"cart 3 label", [] { return W::en_CartType2Label(EN_CT_HORSE); },
       "@L_ONSCREENHELP_5_CARTS_TYPES_+3"},
      {"cart 4 label", [] { return W::en_CartType2Label(EN_CT_FISHERBOOT); },
       "@L_ONSCREENHELP_5_SHIPS_TYPES_+0"},
      {"cart 9 label", [] { return W::en_CartType2Label(en_CartType(9)); }, nullptr},
      {"city 1", [] { return W::en_CityLevel2Label(EN_CITYLEVEL_KONTOR); }, "@LKontor"},
      {"city 6", [] { return W::en_CityLevel2Label(EN_CITYLEVEL_IMPERIALCAPITAL); },
       "@LImperialCapital"},
      {"city 0", [] { return W::en_CityLevel2Label(en_CityLevel(0)); }, nullptr},
      {"city 7", [] { return W::en_CityLevel2Label(en_CityLevel(7)); }, nullptr},
      {"profession 0", [] { return W::en_ProfessionType2String(0); }, "none"},
      {"profession 21", [] { return W::en_ProfessionType2String(21); }, "cityguard"},
      {"profession 25", [] { return W::en_ProfessionType2String(25); }, "eliteguard"},
      {"profession 38", [] { return W::en_ProfessionType2String(38); }, "undertaker"},
      {"profession 3", [] { return W::en_ProfessionType2String(3); }, nullptr},
      {"profession 8", [] { return W::en_ProfessionType2String(8); }, nullptr},
      {"profession 12", [] { return W::en_ProfessionType2String(12); }, nullptr},
      {"profession 14", [] { return W::en_ProfessionType2String(14); }, nullptr},
      {"profession 39", [] { return W::en_ProfessionType2String(39); }, nullptr},
      {"profession -1", [] { return W::en_ProfessionType2String(-1); }, nullptr},
      {"penalty 6", [] { return W::en_Penalty2Label(en_PenaltyType(6)); }, nullptr},
      {"penalty 3", [] { return W::en_Penalty2Label(PENALTY_DEATH); }, "@LPENALTY_DEATH"},
      {"item type 9", [] { return W::en_ItemType2String(en_ItemType(9)); }, nullptr},
      {"category 6", [] { return W::en_ItemCategory2Label(en_ItemCategory(6)); }, nullptr},
      {"need 1", [] { return W::en_Need2Label(en_Need(1)); }, nullptr},
      {"rank 6", [] { return W::en_Rank2Label(en_Rank(6)); }, nullptr},
      {"building type 10", [] { return W::en_BuildingType2String(en_BuildingType(10)); }, nullptr},
      {"building class 99", [] { return W::en_BuildingClass2String(en_BuildingClass(99)); },
       nullptr},
  };
  // Taken once, so that each fallback case is held against the same address.
  char const* const fallback = W::UnknownLabel();
  EXPECT_STREQ(fallback, "@L???");
  for (st_LabelCase const& c : cases) {
    SCOPED_TRACE(c.what);
    char const* got = c.convert();
    if (c.expected) {
      EXPECT_STREQ(got, c.expected);
    } else {
      EXPECT_EQ(got, fallback) << "an equal copy is not the fallback: " << got;
    }
  }
}

TEST(LabelsTest, ProfessionAndClassLabelsAreBuiltInTheCallersString) {
  // One string serves all the calls below, and each call overwrites what the last one left in it.
  kernel::cl_String out;
  // The middle argument picks the ending the other way round from what one might expect: 1 gives
  // +0 and 0 gives +1.
  EXPECT_STREQ(W::en_ProfessionType2Label(5, 1, out),
               "@L_CHARACTERS_2_PROFESSIONS_blacksmith_NAME_+0");
  char const* built = W::en_ProfessionType2Label(5, 0, out);
  // The result points into the caller's string, so it is good only as long as that string lives
  // and is not changed.
  EXPECT_EQ(built, out.GetBuffer());
  EXPECT_STREQ(built, "@L_CHARACTERS_2_PROFESSIONS_blacksmith_NAME_+1");
  // An unknown profession is no fallback here: the fallback stands in for its name.
  char const* unknown = W::en_ProfessionType2Label(3, 1, out);
  EXPECT_NE(unknown, W::UnknownLabel());
  EXPECT_STREQ(unknown, "@L_CHARACTERS_2_PROFESSIONS_@L???_NAME_+0");

  EXPECT_STREQ(W::en_CharacterClassType2Label(en_CharacterClassType(5), 0, out),
               "@L_CHARACTERS_1_CLASSES_bondman_NAME_+1");
  EXPECT_STREQ(W::en_CharacterClassType2Label(en_CharacterClassType(2), 1, out),
               "@L_CHARACTERS_1_CLASSES_artisan_NAME_+0");
  for (int cls : {0, 6, -1}) {
    SCOPED_TRACE(cls);
    // Classes run from 1 to 5. Unlike an unknown profession, a class outside them returns the
    // fallback itself.
    EXPECT_EQ(W::en_CharacterClassType2Label(en_CharacterClassType(cls), 0, out),
              W::UnknownLabel());
    // The prefix is already written when the class turns out to be unknown, so a caller must use
    // the returned pointer and not the string, which holds half a label.
    EXPECT_STREQ(out.GetBuffer(), "@L_CHARACTERS_1_CLASSES_");
  }
}

class ProfessionTableTest : public OrvelWorldFixture {};

// The bonus is added to the base first and the sum is then held to the range: 9 + 3 = 12 becomes
// 10, and 1 - 2 = -1 becomes 1. With no row the base is 0, so a bonus of 2 gives 2; raising the
// base to 1 beforehand would give 3.
TEST_F(ProfessionTableTest, SkillsAreTheBasePlusTheBonusHeldTo1To10) {
  struct st_Case {
    int profession;
    int skill;
    int bonus;
    int expected;
  } const cases[] = {
      {9, 1, 3, 10},  // base 9 + 3
      {9, 2, -2, 1},  // base 1 - 2
      {9, 10, 0, 5},  // the last column
      {9, 0, 0, 1},   // no skill
      {9, 11, 0, 1},  // no skill
      {4, 1, 2, 2},   // no row: the database's 0, raised to 1 after the bonus
  };
  // Skills count from the consti column, so skill 1 reads 9, skill 2 reads dex with 1, and skill
  // 10 reads secret with 5. The column before secret holds 8, so reading one column too early
  // would show.
  MakeDatabase(
      "CREATE TABLE Professions (id INTEGER PRIMARY KEY, classid INTEGER, working_time INTEGER, "
      "working_start INTEGER, consti INTEGER, dex INTEGER, charisma INTEGER, fighting INTEGER, "
      "craftman INTEGER, "
      "shadow INTEGER, rhetoric INTEGER, empathy INTEGER, bargain INTEGER, secret INTEGER);\n"
      "INSERT INTO Professions VALUES (9, 3, 8, 7, 9, 1, 2, 3, 4, 5, 6, 7, 8, 5);\n");
  for (st_Case const& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.profession << " skill " << c.skill << " bonus " << c.bonus);
    EXPECT_EQ(W::ProfessionGetSkill(c.profession, c.skill, c.bonus), c.expected);
  }
  EXPECT_EQ(W::Profession2Class(9), 3);
  // A profession without a row gives class 0 and not an error.
  EXPECT_EQ(W::Profession2Class(4), 0);
  EXPECT_EQ(W::ProfessionGetWorkingTime(9), 8);
  EXPECT_EQ(W::ProfessionGetWorkingStart(9), 7);
}

// Uses no fixture and makes no table, as a skill number out of range must be answered before any
// look-up. The bonus of 5 is not added either: the answer stays 1, not 6.
TEST(LabelsTest, SkillsOutside1To10NeedNoDatabase) {
  EXPECT_EQ(W::ProfessionGetSkill(9, 0, 5), 1);
  EXPECT_EQ(W::ProfessionGetSkill(9, 11, 5), 1);
}

TEST(LabelsTest, RepeatTimersReadInGameHours) {
  cl_SmartPointer<cl_OrvelObject> object = new cl_OrvelObject();
  cl_SmartPointer<cl_OrvelObject> target = new cl_OrvelObject();
  // The target's ID becomes the last part of the timer's name, so it must be set before a name is
  // built.
  target->SetID(4711);
  kernel::cl_String name = "untouched";
  // Measure 0 has no timer name; the call reports false and leaves the caller's string as it was.
  EXPECT_FALSE(W::GetMeasureRepeatTimerName(0, target, name));
  EXPECT_STREQ(name.GetBuffer(), "untouched");
  ASSERT_TRUE(W::GetMeasureRepeatTimerName(12, target, name));
  EXPECT_STREQ(name.GetBuffer(), "_MRT_12_4711");

  // Timers are set in game minutes and read back in hours: 90 / 60 = 1.5 for the timer bound to
  // the target, 30 / 60 = 0.5 for the one without. The different lengths show which of the two
  // names a look-up used.
  object->SetRepeatTimer("_MRT_12_4711", 90);
  object->SetRepeatTimer("_MRT_12", 30);
  EXPECT_FLOAT_EQ(W::GetMeasureRepeatTimerLeft(object, 12, target), 1.5f);
  // Total and time left agree because no game time passes between setting and reading.
  EXPECT_FLOAT_EQ(W::GetMeasureRepeatTimerTotal(object, 12, target), 1.5f);
  // Without a target the name ends after the measure, "_MRT_12", so the other timer is found.
  EXPECT_FLOAT_EQ(W::GetMeasureRepeatTimerLeft(object, 12, nullptr), 0.5f);
  // -1 means there is no timer to read, here for measure 0 and below for a null object; callers
  // must tell it apart from a number of hours.
  EXPECT_FLOAT_EQ(W::GetMeasureRepeatTimerLeft(object, 0, target), -1.0f);
  EXPECT_FLOAT_EQ(W::GetMeasureRepeatTimerTotal(object, 0, target), -1.0f);
  EXPECT_FLOAT_EQ(W::GetMeasureRepeatTimerLeft(nullptr, 12, target), -1.0f);
}

}  // namespace
}  // namespace worldtest
