// The outdoor lighting of a world: for each season seven fine-weather and seven bad-weather light
// sets and the hours of sunrise and sunset. The terrain makes it, holds it and saves it as a
// linked object; each render frame it asks for the blended light of the moment. The editing
// operations serve an editor's light dialog and push an edited set straight to the terrain.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::orvelgameobjects {

// One light set: 26 fields of 4 bytes in this order (colours 0..255, angles and slopes in
// degrees). The numbers in the comments are the field numbers the blending and the light dialog
// use.
struct st_LightSet {
  int32_t m_AmbientR = 0, m_AmbientG = 0, m_AmbientB = 0;  // 0-2: objects' ambient
  int32_t m_TerrainDiffuseR = 0, m_TerrainDiffuseG = 0,
          m_TerrainDiffuseB = 0;                                 // 3-5: "TerrainDiffuse"
  float m_TerrainLightAngle = 0.0f;                              // 6
  float m_TerrainLightSlope = 0.0f;                              // 7
  int32_t m_SunR = 0, m_SunG = 0, m_SunB = 0;                    // 8-10: sun colour
  float m_SunAngle = 0.0f;                                       // 11
  float m_SunSlope = 0.0f;                                       // 12
  int32_t m_ShadowR = 0, m_ShadowG = 0, m_ShadowB = 0;           // 13-15: not applied
  float m_ShadowAngle = 0.0f;                                    // 16: sky-box rotation
  float m_ShadowSlope = 0.0f;                                    // 17: shadow intensity × 90
  int32_t m_FogR = 0, m_FogG = 0, m_FogB = 0;                    // 18-20
  int32_t m_FogDensity = 0;                                      // 21: percent
  int32_t m_TerrainAmbientPercent = 50;                          // 22: of fields 0-2
  int32_t m_LandscapeR = 0, m_LandscapeG = 0, m_LandscapeB = 0;  // 23-25

  static constexpr int kFieldCount = 26;
  // Access by field number; null for a field of the other kind or outside 0..25.
  int32_t* IntField(int field);
  int32_t const* IntField(int field) const;
  float* FloatField(int field);
  float const* FloatField(int field) const;
  bool operator==(st_LightSet const&) const = default;
};
static_assert(sizeof(st_LightSet) == st_LightSet::kFieldCount * 4);

// A season as the light dialog shows it: the fourteen sets (7..13 the bad-weather counterparts
// of 0..6) and the hours of sunrise and sunset.
struct st_Season {
  static constexpr int kSetCount = 14;
  static constexpr int kFineSetCount = 7;
  st_LightSet m_Sets[kSetCount];
  int32_t m_Sunrise = 6;
  int32_t m_Sunset = 22;
};

// The light of a moment: the blended set, the day position (0 at sunrise, 1 at sunset) and the
// two sky boxes with the blend between them.
struct st_ResultLight {
  st_LightSet m_Light;
  float m_DayPosition = 0.0f;
  int32_t m_FirstSky = 0;
  int32_t m_SecondSky = 0;
  float m_SkyBlend = 0.0f;
};

class cl_LightManager : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kSeasonCount = 4;

  // Every season holds the seven default sets twice, sunrise 6 and sunset 22.
  cl_LightManager();
  ~cl_LightManager() override;
  char const* NameOfClass() const override { return "cl_LightManager"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // After the core node's record: per season the two hours and the sets, then the range of
  // sight. Older layouts load; a record shorter than its layout fails whole.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  // ---- frame and world queries
  // The light of `season` at hour:minute under a weather blend (0 fine .. 1 bad); the season
  // becomes the current one. A season outside 0..3 is taken as spring.
  void GetLightSetForThisTime(en_Season season, int hour, int minute, float weatherBlend,
                              st_ResultLight& out);
  // The day position of hour:minute with the hours of `season`: below 0 before sunrise, above
  // 1 after sunset. With sunrise equal to sunset the day has no night: 0 at that hour, rising
  // through the next 24 hours.
  float GetSunFactor(en_Season season, int hour, int minute) const;
  int GetSunrise(en_Season season) const;
  int GetSunset(en_Season season) const;
  // The season of the last GetLightSetForThisTime (what the renderer shows).
  en_Season GetCurrentSeason() const { return m_CurrentSeason; }
  // Daily call of the terrain; nothing changes by day.
  void PingDay() {}

  // ---- editing (an editor's light dialog); a season or set outside its range is logged and
  // changes nothing
  st_LightSet GetLightSet(int season, int set) const;
  // Stores all 26 fields and pushes the set to the terrain; leaves the changed flag.
  void SetLightSet(int season, int set, st_LightSet const& light);
  // Stores one value by the dialog's property number (-1 marks the season as changed, 0 and 1
  // the hours, 8 and 13 both angles), pushes the set to the terrain, sets the changed flag.
  void SetLightSetProperty(int season, int set, int property, int value);
  void SetHours(int season, int sunrise, int sunset);
  void FillSeasonSetForLightDialog(int season, st_Season& out) const;
  void PollForChanges(bool& changed) const { changed = m_bChanged; }
  int GetRangeOfSight() const { return m_RangeOfSight; }
  void SetRangeOfSight(int range) { m_RangeOfSight = range; }

  // ---- blending
  static int Lerp(int a, int b, float t);
  static float Lerp(float a, float b, float t);
  static void InterpolateInt(st_LightSet& out, int field, st_LightSet const& a,
                             st_LightSet const& b, float t);
  static void InterpolateFloat(st_LightSet& out, int field, st_LightSet const& a,
                               st_LightSet const& b, float t);
  static void InterpolateSlopeAngle(st_LightSet& out, int field, st_LightSet const& a,
                                    st_LightSet const& b, float t);
  // Takes the shorter way round the circle: when the angles lie more than 180 apart the
  // smaller is raised by 360, and a result above 360 is lowered by 360.
  static void InterpolateFullAngle(st_LightSet& out, int field, st_LightSet const& a,
                                   st_LightSet const& b, float t);
  // t below 0.01 gives a, above 0.99 b (all fields); between, fields 0..22 are blended and
  // 23..25 of `out` stay as they were.
  static void BlendLightSet(float t, st_LightSet const& a, st_LightSet const& b, st_LightSet& out);

  // The direction of a light from its angle and slope in degrees: the slope becomes slope / 90,
  // and (x, z) = (sin a, -cos a) × (1 - slope²). Light setters take (x, slope, z).
  static void AdjustAngleAndSlope(float angle, float& slope, float& x, float& z);

  // The sets a new light manager starts with (fine and bad weather alike).
  static st_LightSet const& DefaultLightSet(int set);

 private:
  // Pushes one set to the terrain "\World\Terrain"; without a terrain it logs and does nothing.
  void SendSetToTerrain(int season, int set);
  bool ValidSet(int season, int set, char const* operation) const;

  bool m_bChanged = false;
  st_Season m_Seasons[kSeasonCount];
  int32_t m_RangeOfSight = 20;
  en_Season m_CurrentSeason = EN_SEASON_SPRING;
  bool m_bSeasonChanged = false;
};

}  // namespace yarvo::orvelgameobjects
