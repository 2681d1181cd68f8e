// The light manager: which light sets the day schedule blends at a moment, the weather and
// angle blending, the light dialog's edits, a day without night, and the record in its current
// and older layouts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/LightManager.h"

namespace yarvo::orvelgameobjects {
namespace {

using recordtest::t_Bytes;

// Writes and reads records as class version `version` of the light manager while it lives.
class cl_LightVersion {
 public:
  explicit cl_LightVersion(unsigned version) : m_Kept(cl_LightManager::m_cs.m_ClassVersion) {
    cl_LightManager::m_cs.m_ClassVersion = version;
  }
  ~cl_LightVersion() { cl_LightManager::m_cs.m_ClassVersion = m_Kept; }

 private:
  unsigned m_Kept;
};

// A set whose every field differs from the defaults and from its neighbours.
st_LightSet Marked(int base) {
  st_LightSet set;
  for (int field = 0; field < st_LightSet::kFieldCount; ++field) {
    if (int32_t* value = set.IntField(field))
      *value = base + field;
    else
      *set.FloatField(field) = static_cast<float>(base + field) + 0.25f;
  }
  return set;
}

TEST(LightManager, TheDayScheduleBlendsTheSetsOfTheMoment) {
  cl_LightManager lights;
  auto set = [](int i) { return cl_LightManager::DefaultLightSet(i); };
  auto blend = [](float t, st_LightSet const& a, st_LightSet const& b) {
    st_LightSet out;
    cl_LightManager::BlendLightSet(t, a, b, out);
    return out;
  };
  struct st_Case {
    int m_Hour;
    float m_Day;
    st_LightSet m_Light;
    int m_FirstSky, m_SecondSky;
    float m_SkyBlend;
  } const cases[] = {
      // Sunrise: sets 0 and 1 half and half; night and dawn sky likewise.
      {6, 0.0f, blend(0.5f, set(0), set(1)), 0, 1, 0.5f},
      // Midday: entry 4 begins above 0.501, so set 3 alone.
      {14, 0.5f, set(3), 2, 0, 0.0f},
      // Sunset: sets 5 and 6 at 0.05 / 0.075.
      {22, 1.0f, blend((1.0f - 0.95f) / (1.025f - 0.95f), set(5), set(6)), 4, 0,
       (1.0f - 0.975f) / (1.025f - 0.975f)},
      // An hour after sunset only the night entry covers the day.
      {23, 1.0625f, set(0), 0, 0, 0.0f},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("hour " + std::to_string(c.m_Hour));
    st_ResultLight result;
    lights.GetLightSetForThisTime(EN_SEASON_SUMMER, c.m_Hour, 0, 0.0f, result);
    EXPECT_FLOAT_EQ(result.m_DayPosition, c.m_Day);
    EXPECT_EQ(result.m_Light, c.m_Light);
    EXPECT_EQ(result.m_FirstSky, c.m_FirstSky);
    EXPECT_EQ(result.m_SecondSky, c.m_SecondSky);
    EXPECT_FLOAT_EQ(result.m_SkyBlend, c.m_SkyBlend);
    EXPECT_EQ(lights.GetCurrentSeason(), EN_SEASON_SUMMER);
  }
  // The sunrise blend by hand: ambient red 35 towards 64, the angle 110 towards 180.
  st_ResultLight dawn;
  lights.GetLightSetForThisTime(EN_SEASON_SPRING, 6, 0, 0.0f, dawn);
  EXPECT_EQ(dawn.m_Light.m_AmbientR, 49);
  EXPECT_FLOAT_EQ(dawn.m_Light.m_TerrainLightAngle, 145.0f);
  // The sunset blend by hand: ambient red 32 towards 25 at two thirds is cut toward zero.
  st_ResultLight dusk;
  lights.GetLightSetForThisTime(EN_SEASON_SPRING, 22, 0, 0.0f, dusk);
  EXPECT_EQ(dusk.m_Light.m_AmbientR, 28);
}

TEST(LightManager, TheWeatherBlendChoosesFineBadOrTheirMean) {
  cl_LightManager lights;
  // Midday uses set 3 alone, so the bad-weather set 10 shows unblended.
  st_LightSet bad = cl_LightManager::DefaultLightSet(3);
  bad.m_AmbientR = 135;
  bad.m_SunSlope = 75.0f;
  lights.SetLightSet(EN_SEASON_AUTUMN, 10, bad);
  struct st_Case {
    float m_Weather;
    int m_AmbientR;
    float m_SunSlope;
  } const cases[] = {{0.0f, 35, 25.0f},
                     {0.005f, 35, 25.0f},
                     {0.5f, 85, 50.0f},
                     {0.995f, 135, 75.0f},
                     {1.0f, 135, 75.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Weather);
    st_ResultLight result;
    lights.GetLightSetForThisTime(EN_SEASON_AUTUMN, 14, 0, c.m_Weather, result);
    EXPECT_EQ(result.m_Light.m_AmbientR, c.m_AmbientR);
    EXPECT_FLOAT_EQ(result.m_Light.m_SunSlope, c.m_SunSlope);
  }
  // Another season keeps its own sets.
  st_ResultLight spring;
  lights.GetLightSetForThisTime(EN_SEASON_SPRING, 14, 0, 1.0f, spring);
  EXPECT_EQ(spring.m_Light.m_AmbientR, 35);
}

TEST(LightManager, AnglesBlendTheShortWayRound) {
  struct st_Case {
    float m_From, m_To, m_T, m_Result;
  } const cases[] = {
      {350.0f, 10.0f, 0.5f, 360.0f},  // 10 is raised to 370; exactly 360 stays
      {10.0f, 350.0f, 0.25f, 5.0f},   // 10 is raised to 370; 365 is lowered
      {100.0f, 200.0f, 0.5f, 150.0f},
      {0.0f, 180.0f, 0.5f, 90.0f},  // exactly 180 apart: the plain way
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.m_From) + " to " + std::to_string(c.m_To));
    st_LightSet a, b, out;
    a.m_SunAngle = c.m_From;
    b.m_SunAngle = c.m_To;
    cl_LightManager::InterpolateFullAngle(out, 11, a, b, c.m_T);
    EXPECT_FLOAT_EQ(out.m_SunAngle, c.m_Result);
    // A whole blend takes the same way and leaves the landscape colour of the output alone.
    out.m_LandscapeR = 77;
    a.m_LandscapeR = 1;
    b.m_LandscapeR = 2;
    cl_LightManager::BlendLightSet(c.m_T, a, b, out);
    EXPECT_FLOAT_EQ(out.m_SunAngle, c.m_Result);
    EXPECT_EQ(out.m_LandscapeR, 77);
  }
}

TEST(LightManager, TheLightDialogEditsOneValueByItsPropertyNumber) {
  struct st_Case {
    int m_Property;
    int m_Field;  // -1: both angles
    bool m_Float;
  } const cases[] = {
      {2, 0, false},   {7, 5, false},   {8, -1, true},   {9, 7, true},    {10, 8, false},
      {13, -1, true},  {14, 12, true},  {15, 13, false}, {18, 16, true},  {19, 17, true},
      {20, 18, false}, {22, 20, false}, {23, 21, false}, {24, 23, false}, {26, 25, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("property " + std::to_string(c.m_Property));
    cl_LightManager lights;
    bool changed = true;
    lights.PollForChanges(changed);
    EXPECT_FALSE(changed);
    lights.SetLightSetProperty(2, 4, c.m_Property, 33);
    st_LightSet expected = cl_LightManager::DefaultLightSet(4);
    if (c.m_Field < 0) {
      expected.m_TerrainLightAngle = expected.m_SunAngle = 33.0f;
    } else if (c.m_Float) {
      *expected.FloatField(c.m_Field) = 33.0f;
    } else {
      *expected.IntField(c.m_Field) = 33;
    }
    EXPECT_EQ(lights.GetLightSet(2, 4), expected);
    EXPECT_EQ(lights.GetLightSet(2, 11), cl_LightManager::DefaultLightSet(4));
    lights.PollForChanges(changed);
    EXPECT_TRUE(changed);
  }
  // The hours, the season mark and unknown numbers leave the sets as they were.
  cl_LightManager lights;
  lights.SetLightSetProperty(1, 0, 0, 5);
  lights.SetLightSetProperty(1, 0, 1, 21);
  lights.SetLightSetProperty(1, 0, -1, 0);
  lights.SetLightSetProperty(1, 0, 27, 0);
  EXPECT_EQ(lights.GetSunrise(EN_SEASON_SUMMER), 5);
  EXPECT_EQ(lights.GetSunset(EN_SEASON_SUMMER), 21);
  EXPECT_EQ(lights.GetLightSet(1, 0), cl_LightManager::DefaultLightSet(0));
  // A whole set stored at once does not count as a change.
  cl_LightManager whole;
  whole.SetLightSet(0, 3, Marked(1000));
  bool changed = true;
  whole.PollForChanges(changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(whole.GetLightSet(0, 3), Marked(1000));
  st_Season season;
  whole.FillSeasonSetForLightDialog(0, season);
  EXPECT_EQ(season.m_Sets[3], Marked(1000));
  EXPECT_EQ(season.m_Sunrise, 6);
  EXPECT_EQ(season.m_Sunset, 22);
  // Outside the seasons and sets nothing is touched.
  whole.SetLightSetProperty(4, 0, 2, 1);
  whole.SetLightSetProperty(0, 14, 2, 1);
  whole.SetLightSet(-1, 0, Marked(1));
  EXPECT_EQ(whole.GetLightSet(0, 0), cl_LightManager::DefaultLightSet(0));
}

// Equal hours of sunrise and sunset (a savegame or an editor may hold them) made every day
// position a division by zero.
TEST(LightManager, EqualSunriseAndSunsetMakeADayWithoutNight) {
  cl_LightManager lights;
  lights.SetHours(EN_SEASON_WINTER, 6, 6);
  struct st_Case {
    int m_Hour, m_Minute;
    float m_Day;
  } const cases[] = {{6, 0, 0.0f},
                     {18, 0, 0.5f},
                     {5, 0, 23.0f / 24.0f},
                     {0, 30, 18.5f / 24.0f},
                     {23, 59, 1079.0f / 1440.0f}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.m_Hour) + ":" + std::to_string(c.m_Minute));
    float const day = lights.GetSunFactor(EN_SEASON_WINTER, c.m_Hour, c.m_Minute);
    EXPECT_FLOAT_EQ(day, c.m_Day);
    st_ResultLight result;
    lights.GetLightSetForThisTime(EN_SEASON_WINTER, c.m_Hour, c.m_Minute, 0.0f, result);
    EXPECT_TRUE(std::isfinite(result.m_DayPosition));
    EXPECT_TRUE(std::isfinite(result.m_SkyBlend));
  }
  // The other seasons keep their night.
  EXPECT_LT(lights.GetSunFactor(EN_SEASON_SUMMER, 5, 0), 0.0f);
}

// The sun queries answer for the season they are asked about, whatever the last frame showed.
TEST(LightManager, SunQueriesAnswerForTheSeasonAskedAbout) {
  cl_LightManager lights;
  lights.SetHours(EN_SEASON_WINTER, 8, 17);
  st_ResultLight result;
  lights.GetLightSetForThisTime(EN_SEASON_SUMMER, 12, 0, 0.0f, result);
  EXPECT_EQ(lights.GetSunrise(EN_SEASON_WINTER), 8);
  EXPECT_EQ(lights.GetSunset(EN_SEASON_WINTER), 17);
  EXPECT_LT(lights.GetSunFactor(EN_SEASON_WINTER, 7, 0), 0.0f);
  EXPECT_GT(lights.GetSunFactor(EN_SEASON_SUMMER, 7, 0), 0.0f);
  // An undefined season (a world clock before its first day) is taken as spring.
  lights.GetLightSetForThisTime(EN_SEASON_UNDEFINED, 14, 0, 0.0f, result);
  EXPECT_EQ(result.m_Light, cl_LightManager::DefaultLightSet(3));
  EXPECT_EQ(lights.GetCurrentSeason(), EN_SEASON_SPRING);
}

// ---- records

}  // namespace

// A light manager whose record after the core node's is given word by word: the layout of an
// older version. It loads as every light manager does.
class cl_HandMadeLights : public cl_LightManager {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_HandMadeLights"; }
  char const* NameOfBaseClass() const override { return "cl_LightManager"; }
  bool Save(kernel::cl_SerializeStream& out) override {
    if (!kernel::cl_CoreNode::Save(out)) return false;
    for (int32_t word : m_Words) out << static_cast<int>(word);
    return true;
  }
  std::vector<int32_t> m_Words;
};
YARVO_IMPLEMENT_CLASS(cl_HandMadeLights, cl_LightManager, 0)

namespace {

// The core node's part of a record, as a default light manager writes it.
t_Bytes BasePart() {
  cl_SmartPointer<cl_LightManager> node = new cl_LightManager();
  return recordtest::Written(
      [&](kernel::cl_SerializeStream& out) { node->kernel::cl_CoreNode::Save(out); });
}

t_Bytes SaveRecord(cl_LightManager& lights) {
  return recordtest::Written([&](kernel::cl_SerializeStream& out) { lights.Save(out); });
}

void PutInt(std::vector<int32_t>& words, int32_t value) { words.push_back(value); }
void PutFloat(std::vector<int32_t>& words, float value) {
  words.push_back(std::bit_cast<int32_t>(value));
}

TEST(LightManagerRecord, VersionFiveWritesEachSetInItsOwnFieldOrder) {
  cl_SmartPointer<cl_LightManager> lights = new cl_LightManager();
  t_Bytes const bytes = SaveRecord(*lights);
  t_Bytes const base = BasePart();
  ASSERT_EQ(bytes.size(), base.size() + 4 * (8 + 14 * 100) + 4);
  ASSERT_TRUE(std::equal(base.begin(), base.end(), bytes.begin()));
  // Season 0, its hours and its first set (default set 0).
  t_Bytes const golden = {
      0x06, 0x00, 0x00, 0x00,  // sunrise 6
      0x16, 0x00, 0x00, 0x00,  // sunset 22
      0x23, 0x00, 0x00, 0x00,  // field 0: ambient 35
      0x28, 0x00, 0x00, 0x00,  // field 1: 40
      0x3C, 0x00, 0x00, 0x00,  // field 2: 60
      0x6F, 0x00, 0x00, 0x00,  // field 18: fog 111
      0xB4, 0x00, 0x00, 0x00,  // field 19: 180
      0xA0, 0x00, 0x00, 0x00,  // field 20: 160
      0x50, 0x00, 0x00, 0x00,  // field 21: fog density 80
      0xC8, 0x00, 0x00, 0x00,  // field 3: terrain diffuse 200
      0xA0, 0x00, 0x00, 0x00,  // field 4: 160
      0x50, 0x00, 0x00, 0x00,  // field 5: 80
      0x00, 0x00, 0xDC, 0x42,  // field 6: terrain light angle 110.0
      0x00, 0x00, 0x70, 0x41,  // field 7: slope 15.0
      0xC8, 0x00, 0x00, 0x00,  // field 8: sun 200
      0xA0, 0x00, 0x00, 0x00,  // field 9: 160
      0x50, 0x00, 0x00, 0x00,  // field 10: 80
      0x00, 0x00, 0xDC, 0x42,  // field 11: sun angle 110.0
      0x00, 0x00, 0xC8, 0x41,  // field 12: slope 25.0
      0x10, 0x00, 0x00, 0x00,  // field 13: shadow 16
      0x10, 0x00, 0x00, 0x00,  // field 14: 16
      0x10, 0x00, 0x00, 0x00,  // field 15: 16
      0x00, 0x00, 0x48, 0x42,  // field 16: shadow angle 50.0
      0x00, 0x00, 0x48, 0x42,  // field 17: slope 50.0
      0x00, 0x00, 0x00, 0x00,  // field 23: landscape 0 (field 22 is not stored)
      0x00, 0x00, 0x00, 0x00,  // field 24
      0x00, 0x00, 0x00, 0x00,  // field 25
  };
  ASSERT_TRUE(
      std::equal(golden.begin(), golden.end(), bytes.begin() + static_cast<long>(base.size())));
  // The range of sight closes the record.
  t_Bytes const tail(bytes.end() - 4, bytes.end());
  EXPECT_EQ(tail, (t_Bytes{0x14, 0x00, 0x00, 0x00}));
}

TEST(LightManagerRecord, AnEditedManagerRoundTripsButTheAmbientPercentKeepsItsDefault) {
  cl_SmartPointer<cl_LightManager> lights = new cl_LightManager();
  for (int season = 0; season < 4; ++season)
    for (int set = 0; set < 14; ++set) lights->SetLightSet(season, set, Marked(season * 100 + set));
  lights->SetHours(3, 9, 16);
  lights->SetRangeOfSight(55);
  t_Bytes const first = recordtest::Savegame(*lights);

  cl_SmartPointer<cl_LightManager> loaded = recordtest::LoadedFrom<cl_LightManager>(first);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(recordtest::Savegame(*loaded), first);
  EXPECT_EQ(loaded->GetRangeOfSight(), 55);
  EXPECT_EQ(loaded->GetSunrise(EN_SEASON_WINTER), 9);
  st_LightSet expected = Marked(205);
  expected.m_TerrainAmbientPercent = 50;
  EXPECT_EQ(loaded->GetLightSet(2, 5), expected);
}

// Records of the older layouts: per season the hours, then the sets in the record's order with
// the fields each version had; from version 4 the range of sight.
std::vector<int32_t> OldRecord(unsigned v, int sets, int landscapePercent) {
  std::vector<int32_t> bytes;
  for (int season = 0; season < 4; ++season) {
    PutInt(bytes, 7);
    PutInt(bytes, 20);
    for (int set = 0; set < sets; ++set) {
      for (int value : {40, 50, 60, 1, 2, 3}) PutInt(bytes, value);  // fields 0-2, 18-20
      if (v < 4)
        PutFloat(bytes, 0.29f);  // field 21 as a fraction
      else
        PutInt(bytes, 29);
      for (int value : {4, 5, 6}) PutInt(bytes, value);  // fields 3-5
      auto angle = [&](int degrees) {
        if (v < 2)
          PutInt(bytes, degrees);
        else
          PutFloat(bytes, static_cast<float>(degrees) + 0.5f);
      };
      angle(300), angle(30);                                // fields 6, 7
      for (int value : {7, 8, 9}) PutInt(bytes, value);     // fields 8-10
      angle(310), angle(31);                                // fields 11, 12
      for (int value : {10, 11, 12}) PutInt(bytes, value);  // fields 13-15
      angle(320), angle(32);                                // fields 16, 17
      if (v == 3) PutInt(bytes, landscapePercent);
      if (v >= 4)
        for (int value : {13, 14, 15}) PutInt(bytes, value);  // fields 23-25
    }
  }
  if (v >= 4) PutInt(bytes, 44);
  return bytes;
}

TEST(LightManagerRecord, OlderLayoutsLoadWithWhatTheyLackAtItsDefault) {
  struct st_Case {
    unsigned m_Version;
    int m_Sets;
    float m_Angle;       // field 6
    int m_Landscape[3];  // fields 23-25
    int m_Range;
  } const cases[] = {
      {1, 7, 300.0f, {0, 0, 0}, 20},    {2, 7, 300.5f, {0, 0, 0}, 20},
      {3, 7, 300.5f, {30, 37, 45}, 20},  // 75 percent of 40, 50, 60, cut toward zero
      {4, 7, 300.5f, {13, 14, 15}, 44}, {5, 14, 300.5f, {13, 14, 15}, 44},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.m_Version));
    cl_SmartPointer<cl_HandMadeLights> writer = new cl_HandMadeLights();
    writer->m_Words = OldRecord(c.m_Version, c.m_Sets, 75);
    t_Bytes bytes;
    {
      cl_LightVersion version(c.m_Version);
      bytes = recordtest::Savegame(*writer);
    }
    cl_SmartPointer<cl_LightManager> lights = recordtest::LoadedFrom<cl_LightManager>(bytes);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetRangeOfSight(), c.m_Range);
    for (int season = 0; season < 4; ++season) {
      EXPECT_EQ(lights->GetSunrise(static_cast<en_Season>(season)), 7);
      EXPECT_EQ(lights->GetSunset(static_cast<en_Season>(season)), 20);
      for (int set = 0; set < 14; ++set) {
        st_LightSet const light = lights->GetLightSet(season, set);
        if (set >= c.m_Sets) {
          EXPECT_EQ(light, cl_LightManager::DefaultLightSet(set)) << "set " << set;
          continue;
        }
        EXPECT_EQ(light.m_AmbientB, 60);
        EXPECT_EQ(light.m_FogB, 3);
        EXPECT_EQ(light.m_FogDensity, 29);
        EXPECT_EQ(light.m_TerrainDiffuseR, 4);
        EXPECT_FLOAT_EQ(light.m_TerrainLightAngle, c.m_Angle);
        EXPECT_FLOAT_EQ(light.m_ShadowSlope, c.m_Angle - 268.0f);
        EXPECT_EQ(light.m_ShadowB, 12);
        EXPECT_EQ(light.m_TerrainAmbientPercent, 50);
        EXPECT_EQ(light.m_LandscapeR, c.m_Landscape[0]);
        EXPECT_EQ(light.m_LandscapeG, c.m_Landscape[1]);
        EXPECT_EQ(light.m_LandscapeB, c.m_Landscape[2]);
      }
    }
  }
}

// A record shorter than its version's layout fails whole: the light manager is not made.
TEST(LightManagerRecord, ARecordCutShortFailsWhole) {
  for (unsigned v : {1u, 3u, 4u, 5u}) {
    SCOPED_TRACE("version " + std::to_string(v));
    cl_SmartPointer<cl_HandMadeLights> writer = new cl_HandMadeLights();
    writer->m_Words = OldRecord(v, v > 4 ? 14 : 7, 75);
    // The last two sets are missing: more than the bytes that follow a record in a savegame.
    writer->m_Words.resize(writer->m_Words.size() - 50);
    t_Bytes bytes;
    {
      cl_LightVersion version(v);
      bytes = recordtest::Savegame(*writer);
    }
    EXPECT_EQ(recordtest::LoadedFrom<cl_LightManager>(bytes), nullptr);
  }
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
