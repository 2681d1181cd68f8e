/*
 * Works out the light of the world for a season, a time and a weather, and keeps the sets it is
 * mixed from. The time becomes a day position, two schedules turn that into a pair of light sets
 * and a pair of skies with a blend each, and the light sets are mixed field by field. Edits of a
 * set are stored first and then pushed to the terrain, while Save and Load carry all seasons as a
 * versioned record. Blending, editing and the record reach the members through one table of
 * numbered fields, so those numbers must agree everywhere.
 */
#include "orvelgameobjects/LightManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Terrain.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"
#include "services/MathsDeterministic.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_LightManager, kernel::cl_CoreNode, 5)

namespace {

services::cl_LogSystem& LightManagerLog() { return *services::cl_LogSystem::GetInstance(); }

// ---- field access

enum en_FieldKind : uint8_t { EN_FIELD_INT, EN_FIELD_SLOPE, EN_FIELD_ANGLE };

// The kind says how a field is stored and blended. Slope and angle are both floats, but only an
// angle is blended across the 360 degree wrap.
struct st_Field {
  en_FieldKind m_Kind;
  size_t m_Offset;
};

#define LIGHT_INT(member) \
  { EN_FIELD_INT, offsetof(st_LightSet, member) }
#define LIGHT_SLOPE(member) \
  { EN_FIELD_SLOPE, offsetof(st_LightSet, member) }
#define LIGHT_ANGLE(member) \
  { EN_FIELD_ANGLE, offsetof(st_LightSet, member) }
// The place in this table is the field number that kRecordOrder, the dialog's property numbers and
// the constants below count on. Moving an entry would load existing records into the wrong
// members, so a new field must leave the other numbers alone.
constexpr st_Field kFields[st_LightSet::kFieldCount] = {
    LIGHT_INT(m_AmbientR),
    LIGHT_INT(m_AmbientG),
    LIGHT_INT(m_AmbientB),
    LIGHT_INT(m_TerrainDiffuseR),
    LIGHT_INT(m_TerrainDiffuseG),
    LIGHT_INT(m_TerrainDiffuseB),
    LIGHT_ANGLE(m_TerrainLightAngle),
    LIGHT_SLOPE(m_TerrainLightSlope),
    LIGHT_INT(m_SunR),
    LIGHT_INT(m_SunG),
    LIGHT_INT(m_SunB),
    LIGHT_ANGLE(m_SunAngle),
    LIGHT_SLOPE(m_SunSlope),
    LIGHT_INT(m_ShadowR),
    LIGHT_INT(m_ShadowG),
    LIGHT_INT(m_ShadowB),
    LIGHT_ANGLE(m_ShadowAngle),
    LIGHT_SLOPE(m_ShadowSlope),
    LIGHT_INT(m_FogR),
    LIGHT_INT(m_FogG),
    LIGHT_INT(m_FogB),
    LIGHT_INT(m_FogDensity),
    LIGHT_INT(m_TerrainAmbientPercent),
    LIGHT_INT(m_LandscapeR),
    LIGHT_INT(m_LandscapeG),
    LIGHT_INT(m_LandscapeB),
};
#undef LIGHT_INT
#undef LIGHT_SLOPE
#undef LIGHT_ANGLE

// Fields 0..22 take part in a blend; the landscape colour 23..25 only comes from edits.
constexpr int kBlendedFields = 23;

// The record's order of fields within a set; the landscape colour (the last three) is absent
// before version 3.
constexpr int kRecordOrder[] = {0, 1,  2,  18, 19, 20, 21, 3,  4,  5,  6,  7, 8,
                                9, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 25};
// 25 of the 26 fields are recorded. Field 22, the terrain ambient percentage, is left out, so a
// load keeps the value in memory. The 22 entries before the landscape colour are the 22 * 4 bytes
// in SetBytes.
constexpr int kRecordFields = static_cast<int>(sizeof(kRecordOrder) / sizeof(kRecordOrder[0]));
constexpr int kFogDensityField = 21;
// The landscape colour has to stay last in kRecordOrder, because Load leaves the loop over a set's
// fields on reaching this number in an older record.
constexpr int kLandscapeField = 23;

// ---- defaults

st_LightSet MakeSet(int ar, int ag, int ab, int tr, int tg, int tb, float tAngle, float tSlope,
                    int sr, int sg, int sb, float sAngle, float sSlope, float shAngle,
                    float shSlope, int fr, int fg, int fb, int fog) {
  // The shadow colour and the terrain ambient percentage are the same in each default set. The
  // landscape colour is not set here and keeps what st_LightSet starts with.
  st_LightSet set;
  set.m_AmbientR = ar, set.m_AmbientG = ag, set.m_AmbientB = ab;
  set.m_TerrainDiffuseR = tr, set.m_TerrainDiffuseG = tg, set.m_TerrainDiffuseB = tb;
  set.m_TerrainLightAngle = tAngle, set.m_TerrainLightSlope = tSlope;
  set.m_SunR = sr, set.m_SunG = sg, set.m_SunB = sb;
  set.m_SunAngle = sAngle, set.m_SunSlope = sSlope;
  set.m_ShadowR = set.m_ShadowG = set.m_ShadowB = 16;
  set.m_ShadowAngle = shAngle, set.m_ShadowSlope = shSlope;
  set.m_FogR = fr, set.m_FogG = fg, set.m_FogB = fb;
  set.m_FogDensity = fog;
  set.m_TerrainAmbientPercent = 50;
  return set;
}

// The row number is the index that kLightSchedule picks. Angles and slopes are in degrees, and the
// last number is the fog density in hundredths: 80 reaches the terrain as 0.8.
st_LightSet const kDefaultSets[st_Season::kFineSetCount] = {
    MakeSet(35, 40, 60, 200, 160, 80, 110, 15, 200, 160, 80, 110, 25, 50, 50, 111, 180, 160, 80),
    MakeSet(64, 64, 64, 255, 255, 255, 180, 45, 255, 255, 255, 180, 75, 100, 50, 112, 190, 200, 50),
    MakeSet(80, 64, 60, 255, 230, 220, 220, 35, 255, 230, 220, 220, 65, 150, 50, 113, 180, 170, 40),
    MakeSet(35, 80, 128, 255, 150, 32, 230, 15, 255, 150, 32, 230, 25, 200, 50, 114, 180, 160, 80),
    MakeSet(32, 64, 128, 64, 64, 64, 230, 45, 128, 128, 128, 230, 45, 250, 50, 115, 0, 0, 100),
    MakeSet(32, 64, 128, 64, 64, 64, 110, 45, 128, 128, 128, 110, 45, 300, 50, 116, 0, 0, 100),
    MakeSet(25, 30, 30, 100, 100, 50, 110, 15, 200, 160, 80, 110, 25, 50, 50, 111, 180, 160, 80),
};

// ---- schedules

// An entry covers the day positions strictly between from + 0.001 and to - 0.001.
struct st_ScheduleEntry {
  // m_Index is a light set in kLightSchedule and a sky in kSkySchedule. Entries must stand in the
  // order of m_From, since WalkSchedule takes the earlier one as the one being left.
  int m_Index;
  float m_From;
  float m_To;
  bool Covers(float d) const { return d > m_From + 0.001f && d < m_To - 0.001f; }
};

// Day position 0 is sunrise and 1 is sunset. Neighbours overlap, and the overlap is the stretch
// where one set fades into the next. No three entries overlap, so the first two that match are
// enough. Set 0 stands at both ends, so the light well before sunrise and well after sunset is the
// same.
constexpr st_ScheduleEntry kLightSchedule[] = {
    {0, -10.0f, 0.05f}, {1, -0.05f, 0.2f},  {2, 0.1f, 0.3f},           {3, 0.25f, 0.7f},
    {4, 0.5f, 0.85f},   {5, 0.75f, 1.025f}, {6, 0.95f, 19.0f / 18.0f}, {0, 1.03125f, 10.0f},
};

// The skies have borders of their own, so a sky can stand still while the light fades: at 0.6 only
// entry 2 covers the position here, though the light is then halfway from set 3 to set 4.
constexpr st_ScheduleEntry kSkySchedule[] = {
    {0, -10.0f, 0.025f}, {1, -0.025f, 0.25f}, {2, 0.15f, 0.75f},
    {3, 0.7f, 0.85f},    {4, 0.8f, 1.025f},   {0, 0.975f, 10.0f},
};

// The first two entries covering d: their indices and the blend from the first to the second.
// Without a second entry the second index is `fallback` and the blend 0; without any both are.
template <size_t N>
void WalkSchedule(st_ScheduleEntry const (&schedule)[N], float d, int fallback, int& first,
                  int& second, float& blend) {
  first = second = fallback;
  blend = 0.0f;
  st_ScheduleEntry const* a = nullptr;
  for (st_ScheduleEntry const& entry : schedule) {
    if (!entry.Covers(d)) continue;
    if (!a) {
      a = &entry;
      first = entry.m_Index;
      continue;
    }
    second = entry.m_Index;
    // The blend runs over the overlap, from the start of the second entry to the end of the first.
    // At d = 0.6 in kLightSchedule, entries 3 and 4 give (0.6 - 0.5) / (0.7 - 0.5) = 0.5. Both
    // entries cover d, so the divisor is above zero.
    blend = (d - entry.m_From) / (a->m_To - entry.m_From);
    return;
  }
}

// A whole number cut toward zero and held at the int32 limits (NaN gives 0): values from a
// savegame or an editor may be anything.
int32_t CutToInt(double value) {
  // NaN is the one value that differs from itself. The tests must come before the cast, because
  // casting a double beyond the int32 range is undefined.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

en_Season ValidSeason(en_Season season) {
  // Spring stands in for an unknown season, so the result can index m_Seasons directly.
  return season >= 0 && season < cl_LightManager::kSeasonCount ? season : EN_SEASON_SPRING;
}

// Bytes of one set in the record of class version v.
int SetBytes(unsigned v) { return 22 * 4 + (v >= 4 ? 12 : v == 3 ? 4 : 0); }

}  // namespace

// ---- st_LightSet

int32_t* st_LightSet::IntField(int field) {
  // The const version does the lookup; the const may be cast away because this object is not const
  // here.
  return const_cast<int32_t*>(static_cast<st_LightSet const*>(this)->IntField(field));
}

int32_t const* st_LightSet::IntField(int field) const {
  // Null means a number out of range or a field of the other kind. Each valid number gets a
  // pointer from just one of IntField and FloatField, which is how Save and Load tell whole
  // numbers from floats.
  if (field < 0 || field >= kFieldCount || kFields[field].m_Kind != EN_FIELD_INT) return nullptr;
  return reinterpret_cast<int32_t const*>(reinterpret_cast<char const*>(this) +
                                          kFields[field].m_Offset);
}

float* st_LightSet::FloatField(int field) {
  return const_cast<float*>(static_cast<st_LightSet const*>(this)->FloatField(field));
}

float const* st_LightSet::FloatField(int field) const {
  if (field < 0 || field >= kFieldCount || kFields[field].m_Kind == EN_FIELD_INT) return nullptr;
  return reinterpret_cast<float const*>(reinterpret_cast<char const*>(this) +
                                        kFields[field].m_Offset);
}

// ---- cl_LightManager

cl_LightManager::cl_LightManager() {
  // A bad-weather set starts as a copy of the fine one seven places before it: set 9 gets default
  // 2. Until one of them is changed, the weather makes no difference to the blended fields.
  for (st_Season& season : m_Seasons)
    for (int set = 0; set < st_Season::kSetCount; ++set)
      season.m_Sets[set] = kDefaultSets[set % st_Season::kFineSetCount];
}

cl_LightManager::~cl_LightManager() = default;

st_LightSet const& cl_LightManager::DefaultLightSet(int set) {
  // A negative number counts as set 0 and a high one wraps round, so set 9 gives default 2.
  return kDefaultSets[(set < 0 ? 0 : set) % st_Season::kFineSetCount];
}

// ---- frame and world queries

float cl_LightManager::GetSunFactor(en_Season season, int hour, int minute) const {
  // The result is 0 at sunrise and 1 at sunset. With sunrise 6 and sunset 20, 13:00 gives 7 / 14 =
  // 0.5 and 3:00 gives -3 / 14, about -0.21. Nothing is clamped, since the schedules have entries
  // for positions below 0 and above 1.
  st_Season const& s = m_Seasons[ValidSeason(season)];
  // In 64 bits: hours from a savegame or an editor may be anything.
  int64_t const sinceSunrise =
      (static_cast<int64_t>(hour) - s.m_Sunrise) * cl_OrvelTime::kMinutesPerHour + minute;
  int64_t const span = static_cast<int64_t>(s.m_Sunset) - s.m_Sunrise;
  if (span == 0) {
    // Sunrise and sunset at one hour: a day without night, the whole day counted from sunrise.
    int64_t const round = cl_OrvelTime::kMinutesPerRound;
    // The % operator keeps the sign of its left side, so a time before sunrise leaves a negative
    // remainder. Adding a round and reducing again brings it into 0..round - 1: 30 minutes before
    // sunrise becomes round - 30.
    int64_t const minutes = ((sinceSunrise % round) + round) % round;
    return static_cast<float>(minutes) / static_cast<float>(round);
  }
  return static_cast<float>(sinceSunrise) /
         static_cast<float>(span * cl_OrvelTime::kMinutesPerHour);
}

int cl_LightManager::GetSunrise(en_Season season) const {
  return m_Seasons[ValidSeason(season)].m_Sunrise;
}

int cl_LightManager::GetSunset(en_Season season) const {
  return m_Seasons[ValidSeason(season)].m_Sunset;
}

void cl_LightManager::GetLightSetForThisTime(en_Season season, int hour, int minute,
                                             float weatherBlend, st_ResultLight& out) {
  season = ValidSeason(season);
  m_CurrentSeason = season;
  float const d = GetSunFactor(season, hour, minute);
  out.m_DayPosition = d;

  int a = 0, b = 0;
  float t = 0.0f;
  WalkSchedule(kLightSchedule, d, 0, a, b, t);
  st_LightSet const* sets = m_Seasons[season].m_Sets;
  // The bad-weather partner of fine set n is n + 7, so both weathers share the indices and the
  // blend found above.
  int const bad = st_Season::kFineSetCount;
  // The limits are those of BlendLightSet: close to one weather, a single blend over the time of
  // day is enough. In between, each weather is blended for the time of day first and the two
  // results are mixed by the weather.
  if (weatherBlend < 0.01f) {
    BlendLightSet(t, sets[a], sets[b], out.m_Light);
  } else if (weatherBlend > 0.99f) {
    BlendLightSet(t, sets[a + bad], sets[b + bad], out.m_Light);
  } else {
    st_LightSet fine, foul;
    BlendLightSet(t, sets[a], sets[b], fine);
    BlendLightSet(t, sets[a + bad], sets[b + bad], foul);
    BlendLightSet(weatherBlend, fine, foul, out.m_Light);
  }

  WalkSchedule(kSkySchedule, d, 0, out.m_FirstSky, out.m_SecondSky, out.m_SkyBlend);
}

// ---- blending

int cl_LightManager::Lerp(int a, int b, float t) {
  // The difference as a whole number, in 64 bits so that no colour a savegame holds overflows.
  float const step = static_cast<float>(static_cast<int64_t>(b) - a) * t;
  // The step is cut toward zero, so the result leans toward a: from 35 to 64 at 0.5 the step 14.5
  // becomes 14 and gives 49, while from 64 to 35 it gives 50.
  return CutToInt(static_cast<double>(a) + static_cast<double>(CutToInt(step)));
}

float cl_LightManager::Lerp(float a, float b, float t) { return a + (b - a) * t; }

void cl_LightManager::InterpolateInt(st_LightSet& out, int field, st_LightSet const& a,
                                     st_LightSet const& b, float t) {
  int32_t* target = out.IntField(field);
  // A null target means the field is not a whole number, and nothing is written. The kind depends
  // on the field number alone, so a and b have a pointer whenever out has one.
  if (target)
    *target = Lerp(static_cast<int>(*a.IntField(field)), static_cast<int>(*b.IntField(field)), t);
}

void cl_LightManager::InterpolateFloat(st_LightSet& out, int field, st_LightSet const& a,
                                       st_LightSet const& b, float t) {
  float* target = out.FloatField(field);
  if (target) *target = Lerp(*a.FloatField(field), *b.FloatField(field), t);
}

void cl_LightManager::InterpolateSlopeAngle(st_LightSet& out, int field, st_LightSet const& a,
                                            st_LightSet const& b, float t) {
  InterpolateFloat(out, field, a, b, t);
}

void cl_LightManager::InterpolateFullAngle(st_LightSet& out, int field, st_LightSet const& a,
                                           st_LightSet const& b, float t) {
  float* target = out.FloatField(field);
  if (!target) return;
  float from = *a.FloatField(field);
  float to = *b.FloatField(field);
  // Lifting the smaller angle by a full turn makes the blend go the short way round. From 350 to
  // 10 at 0.75, the target becomes 370, Lerp gives 365 and the last step brings it back to 5. Only
  // one turn is added or removed, so the angles are expected within 0..360.
  if (std::fabs(from - to) > 180.0f) {
    if (from < to)
      from += 360.0f;
    else
      to += 360.0f;
  }
  float result = Lerp(from, to, t);
  if (result > 360.0f) result -= 360.0f;
  *target = result;
}

void cl_LightManager::BlendLightSet(float t, st_LightSet const& a, st_LightSet const& b,
                                    st_LightSet& out) {
  // Near either end the set is copied whole, including the landscape colour that the loop below
  // leaves alone. A schedule position with a single entry has blend 0, so the fallback set does
  // not show through.
  if (t < 0.01f) {
    out = a;
    return;
  }
  if (t > 0.99f) {
    out = b;
    return;
  }
  for (int field = 0; field < kBlendedFields; ++field) {
    switch (kFields[field].m_Kind) {
      case EN_FIELD_INT:
        InterpolateInt(out, field, a, b, t);
        break;
      case EN_FIELD_SLOPE:
        InterpolateSlopeAngle(out, field, a, b, t);
        break;
      case EN_FIELD_ANGLE:
        InterpolateFullAngle(out, field, a, b, t);
        break;
    }
  }
}

void cl_LightManager::AdjustAngleAndSlope(float angle, float& slope, float& x, float& z) {
  // The slope comes in as degrees and goes out as slope / 90, which must happen before the length
  // is taken from it. Slope 45 gives 0.5 and a horizontal length of 0.75; at angle 180 that makes
  // x about 0 and z 0.75. At slope 90 the horizontal part vanishes. The vector is not scaled to
  // unit length.
  float const radians = angle * 0.017453292f;
  slope = slope * (1.0f / 90.0f);
  float const length = 1.0f - slope * slope;
  x = services::dm::Sin(radians) * length;
  z = -services::dm::Cos(radians) * length;
}

// ---- editing

bool cl_LightManager::ValidSet(int season, int set, char const* operation) const {
  // The editing methods index m_Seasons and m_Sets with plain numbers from their callers, so each
  // passes through here first and gives up on false.
  if (season >= 0 && season < kSeasonCount && set >= 0 && set < st_Season::kSetCount) return true;
  LightManagerLog().LogWarning("cl_LightManager::%s: no light set %d of season %d", operation, set,
                               season);
  return false;
}

st_LightSet cl_LightManager::GetLightSet(int season, int set) const {
  if (!ValidSet(season, set, "GetLightSet")) return st_LightSet();
  return m_Seasons[season].m_Sets[set];
}

void cl_LightManager::SetLightSet(int season, int set, st_LightSet const& light) {
  if (!ValidSet(season, set, "SetLightSet")) return;
  // The set is stored before the call below, which reads the stored set and not the argument.
  m_Seasons[season].m_Sets[set] = light;
  SendSetToTerrain(season, set);
}

void cl_LightManager::SetLightSetProperty(int season, int set, int property, int value) {
  if (!ValidSet(season, set, "SetLightSetProperty")) return;
  st_Season& s = m_Seasons[season];
  st_LightSet& light = s.m_Sets[set];
  // The dialog's property numbers: 2..7 are fields 0..5, 10..12 fields 8..10 and so on; the
  // angle properties 8 and 13 turn the terrain light and the sun light together.
  auto setInt = [&](int field) { *light.IntField(field) = value; };
  // Both helpers follow the pointer without a test, so setInt may only be given whole-number
  // fields and setFloat only slopes and angles.
  auto setFloat = [&](int field) { *light.FloatField(field) = static_cast<float>(value); };
  switch (property) {
    case -1:
      // This number changes no light. It makes the SendSetToTerrain call below pass on the season
      // as well.
      m_bSeasonChanged = true;
      break;
    case 0:
      s.m_Sunrise = value;
      break;
    case 1:
      s.m_Sunset = value;
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      setInt(property - 2);
      break;
    case 8:
    case 13:
      setFloat(6);
      setFloat(11);
      break;
    case 9:
      setFloat(7);
      break;
    case 10:
    case 11:
    case 12:
      setInt(property - 2);
      break;
    case 14:
      setFloat(12);
      break;
    case 15:
    case 16:
    case 17:
      setInt(property - 2);
      break;
    case 18:
      setFloat(16);
      break;
    case 19:
      setFloat(17);
      break;
    case 20:
    case 21:
    case 22:
      setInt(property - 2);
      break;
    case 23:
      setInt(21);
      break;
    case 24:
    case 25:
    case 26:
      // The shift is 1 and not 2 here because field 22 has no property number: property 24 is
      // field 23.
      setInt(property - 1);
      break;
    default:
      break;
  }
  // The set is sent and the manager marked as changed whatever the property was, even for a number
  // without a case.
  SendSetToTerrain(season, set);
  m_bChanged = true;
}

void cl_LightManager::SetHours(int season, int sunrise, int sunset) {
  // Set 0 is valid in each season, so this tests the season alone. The next GetSunFactor picks up
  // the new hours; nothing is sent to the terrain.
  if (!ValidSet(season, 0, "SetHours")) return;
  m_Seasons[season].m_Sunrise = sunrise;
  m_Seasons[season].m_Sunset = sunset;
}

void cl_LightManager::FillSeasonSetForLightDialog(int season, st_Season& out) const {
  // With a wrong season, out stays as the caller passed it.
  if (!ValidSet(season, 0, "FillSeasonSetForLightDialog")) return;
  out = m_Seasons[season];
}

void cl_LightManager::SendSetToTerrain(int season, int set) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* terrain =
      core ? yarvo::DynamicCast<cl_Terrain>(core->FindNode("\\World\\Terrain")) : nullptr;
  if (!terrain) {
    LightManagerLog().LogWarning(
        "cl_LightManager::SendSetToTerrain: no terrain \\World\\Terrain; the edited light is kept");
    return;
  }
  // The flag is cleared only once the terrain has been told, so without a terrain it waits for the
  // next edit. The season goes out counted from 1: season 0 is sent as 1.
  if (m_bSeasonChanged) {
    terrain->SetSeason(static_cast<unsigned>(season + 1));
    m_bSeasonChanged = false;
  }
  st_LightSet const& light = m_Seasons[season].m_Sets[set];
  auto colour = [](int32_t value) { return static_cast<float>(value) / 255.0f; };
  // A direction setter takes (x, slope / 90, z) of an angle and slope in degrees.
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // The calls share x, y and z, so each result must go to its setter before the next call
  // overwrites it. The slope is copied into y because AdjustAngleAndSlope changes its argument in
  // place.
  auto direction = [&x, &y, &z](float angle, float slope) {
    y = slope;
    AdjustAngleAndSlope(angle, y, x, z);
  };
  terrain->SetAmbientLandscapeLight(colour(light.m_LandscapeR), colour(light.m_LandscapeG),
                                    colour(light.m_LandscapeB));
  terrain->SetAmbientObjectsLight(colour(light.m_AmbientR), colour(light.m_AmbientG),
                                  colour(light.m_AmbientB));
  terrain->SetTerrainLight(colour(light.m_TerrainDiffuseR), colour(light.m_TerrainDiffuseG),
                           colour(light.m_TerrainDiffuseB));
  // As in the terrain's own frame: the terrain light's angle turns the ground's light, the sun
  // light's angle the sun.
  direction(light.m_TerrainLightAngle, light.m_TerrainLightSlope);
  terrain->SetDiffuseLightDir(x, y, z);
  terrain->SetDiffuseLight(colour(light.m_SunR), colour(light.m_SunG), colour(light.m_SunB));
  direction(light.m_SunAngle, light.m_SunSlope);
  terrain->SetTerrainLightDir(x, y, z);
  terrain->SetShadowLight(colour(light.m_ShadowR), colour(light.m_ShadowG),
                          colour(light.m_ShadowB));
  direction(light.m_ShadowAngle, light.m_ShadowSlope);
  terrain->SetShadowLightDir(x, y, z);
  terrain->SetSkyboxAngle(light.m_ShadowAngle);
  // The shadow slope serves twice, as part of the direction and as the intensity: a slope of 50
  // gives about 0.56.
  terrain->SetShadowIntensity(light.m_ShadowSlope / 90.0f);
  terrain->SetFogLight(colour(light.m_FogR), colour(light.m_FogG), colour(light.m_FogB),
                       static_cast<float>(light.m_FogDensity) * 0.01f);
}

// ---- record

bool cl_LightManager::Save(kernel::cl_SerializeStream& stream) {
  // The order written here is the one Load reads for versions above 4, and SetBytes has to match
  // it in size. A change to it needs a new class version and a branch in Load for the old layout.
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  for (st_Season const& season : m_Seasons) {
    stream << static_cast<int>(season.m_Sunrise) << static_cast<int>(season.m_Sunset);
    for (st_LightSet const& light : season.m_Sets) {
      for (int field : kRecordOrder) {
        if (int32_t const* value = light.IntField(field))
          stream << static_cast<int>(*value);
        else
          stream << *light.FloatField(field);
      }
    }
  }
  stream << static_cast<int>(m_RangeOfSight);
  return true;
}

bool cl_LightManager::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  unsigned const v = stream.GetClassVersion(m_cs);
  // Version 4 and older kept the seven fine-weather sets only; the bad-weather ones keep their
  // defaults.
  int const sets = v > 4 ? st_Season::kSetCount : st_Season::kFineSetCount;
  // For version 4 a season takes 8 + 7 * 100 = 708 bytes, and the range of sight adds 4 at the
  // end. The size is tested up front because the single reads below are not.
  long long const bytes =
      kSeasonCount * (8LL + static_cast<long long>(sets) * SetBytes(v)) + (v >= 4 ? 4 : 0);
  if (bytes > stream.BytesLeft()) {
    LightManagerLog().LogError("cl_LightManager::Load: the record of version %u is cut short", v);
    return false;
  }

  // Read whole into a copy first: nothing changes unless the record reads whole.
  st_Season seasons[kSeasonCount];
  // Starting from the present sets lets everything an older record lacks keep its value, as field
  // 22 does in all versions.
  for (int i = 0; i < kSeasonCount; ++i) seasons[i] = m_Seasons[i];
  for (st_Season& season : seasons) {
    int sunrise = 0, sunset = 0;
    stream >> sunrise >> sunset;
    season.m_Sunrise = sunrise;
    season.m_Sunset = sunset;
    for (int set = 0; set < sets; ++set) {
      st_LightSet& light = season.m_Sets[set];
      for (int i = 0; i < kRecordFields; ++i) {
        int const field = kRecordOrder[i];
        if (field >= kLandscapeField) {
          if (v < 3) break;
          if (v == 3) {
            // Version 3 kept the landscape colour as one percentage of the objects' ambient.
            int percent = 0;
            stream >> percent;
            // The ambient colour is already read, as it comes first in kRecordOrder. Ambient 35 at
            // 150 percent gives 52.5, cut to 52. One number stands for all three colours, hence
            // the break.
            light.m_LandscapeR = CutToInt(static_cast<double>(light.m_AmbientR) * percent * 0.01);
            light.m_LandscapeG = CutToInt(static_cast<double>(light.m_AmbientG) * percent * 0.01);
            light.m_LandscapeB = CutToInt(static_cast<double>(light.m_AmbientB) * percent * 0.01);
            break;
          }
        }
        if (field == kFogDensityField && v < 4) {
          // Before version 4 the fog density was a fraction.
          float fraction = 0.0f;
          stream >> fraction;
          // A fraction of 0.5 becomes 50. It takes four bytes like the later whole number, so
          // SetBytes needs no case for it.
          light.m_FogDensity = CutToInt(fraction * 100.0f);
        } else if (int32_t* value = light.IntField(field)) {
          int read = 0;
          stream >> read;
          *value = read;
        } else if (v < 2) {
          // Version 1 kept angles and slopes as whole degrees.
          int degrees = 0;
          stream >> degrees;
          *light.FloatField(field) = static_cast<float>(degrees);
        } else {
          stream >> *light.FloatField(field);
        }
      }
    }
  }
  // Records before version 4 have no range of sight, and the present one stays.
  int range = m_RangeOfSight;
  if (v >= 4) stream >> range;

  for (int i = 0; i < kSeasonCount; ++i) m_Seasons[i] = seasons[i];
  m_RangeOfSight = range;
  return true;
}

}  // namespace yarvo::orvelgameobjects
