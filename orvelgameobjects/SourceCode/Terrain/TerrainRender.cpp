// The terrain's render side: lights, sky box, fog, seasons, ground materials, decorators and
// trees, and the frame update that applies the light of the moment. Values that cost the
// renderer work are sent only when they change beyond a small threshold; the light, shader
// values and wind go every frame. Nothing here changes the simulation.
#include <algorithm>
#include <cmath>
#include <string>

#include "TerrainShared.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Tree3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/Terrain.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

namespace {

using terrain::Log;
using terrain::SetShaderValue;
using terrain::SettingFloat;
using terrain::SettingInt;
using terrain::SettingString;

// SetSkyBoxTexture compares texture names with this constant and gives a match a UV factor of 3
// instead of 1, so the table below and that test have to share the one name.
constexpr char const* kNightSky = "Skybox_night_02.dds";
// By the light manager's sky index (0..4): the clear sky, then the cloudy one.
constexpr char const* kSkyBoxes[5][2] = {
    {kNightSky, kNightSky},
    {"Skybox_day_03.dds", "Skybox_rain_01.dds"},
    {"Skybox_day_05.dds", "Skybox_rain_01.dds"},
    {"Skybox_day_08.dds", "Skybox_rain_01.dds"},
    {"Skybox_day_03.dds", "Skybox_rain_01.dds"},
};

// What each season look (1 spring .. 4 winter) shows.
struct st_SeasonLook {
  // Compared by content with the map of the current look; the tree renderer gets a new texture
  // only when the two names differ.
  char const* m_CompositeMap;
  bool m_Grass;
  int m_Collection;
  int m_SeasonValue;
  // ReplaceTexture takes the old name and the new one, so the row of the current look must name
  // the plant texture that is really in use.
  char const* m_PlantTexture;
};
// Indexed directly by look number, so the order of the rows is fixed. Looks 1 to 3 differ in the
// composite map alone: going from spring to summer swaps the trees' texture, while entering or
// leaving winter also changes grass, plants and season value.
constexpr st_SeasonLook kSeasonLooks[5] = {
    {nullptr, true, 2, 0, nullptr},  // no look 0
    {"textures/CompositeMap_s.dds", true, 2, 0, "cm_combined_plants.dds"},
    {"textures/CompositeMap.dds", true, 2, 0, "cm_combined_plants.dds"},
    {"textures/CompositeMap_a.dds", true, 2, 0, "cm_combined_plants.dds"},
    {"textures/CompositeMap_w.dds", false, 4, 2, "cm_combined_plants_w.dds"},
};

// The fallback light of the six phases of a time of day: sun, ambient, "LightMapFactor".
struct st_DayPhase {
  // Components run from 0 to 1 here, unlike the light manager's st_LightSet, whose values are
  // divided by 255 before use.
  float m_Sun[3];
  float m_Ambient[3];
  float m_LightMapFactor;
};
// SetTimeOfDay gives each row a sixth of the cycle and blends it into the next, the last into the
// first. Rows 3 and 4 are equal, so the light stands still during that sixth.
constexpr st_DayPhase kDayPhases[6] = {
    {{1.0f, 0.9f, 0.8f}, {0.3f, 0.3f, 0.3f}, 0.0f},
    {{1.0f, 1.0f, 0.9f}, {0.1f, 0.1f, 0.1f}, 0.0f},
    {{1.0f, 0.5f, 0.2f}, {0.1f, 0.1f, 0.1f}, 0.4f},
    {{0.15f, 0.15f, 0.15f}, {0.15f, 0.15f, 0.3f}, 1.0f},
    {{0.15f, 0.15f, 0.15f}, {0.15f, 0.15f, 0.3f}, 1.0f},
    {{0.9f, 0.7f, 0.1f}, {0.1f, 0.1f, 0.1f}, 0.6f},
};

constexpr char const* kTreeTypes[] = {
    "Trees/Wood_Oak_02_RT.spt",        "Trees/Wood_Oak_03_RT.spt",
    "Trees/Wood_Linden__01_RT.spt",    "Trees/Wood_Linden__02_RT.spt",
    "Trees/Wood_DouglasFir_01_RT.spt", "Trees/Wood_DouglasFir_02_RT.spt",
};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// t is not limited here; callers keep it between 0 (gives a) and 1 (gives b).
float TerrainRenderLerp(float a, float b, float t) { return a + (b - a) * t; }

services::cl_RGBA Colour(float r, float g, float b) { return services::cl_RGBA(r, g, b, 1.0f); }

// A file that the data name: it must stay below the data root.
bool DataFileName(char const* name, char const* what) {
  // Null is refused before the path test, so IsConfinedPath is handed real strings only, and the
  // warning prints a substitute text for it.
  if (name && kernel::IsConfinedPath(name)) return true;
  Log().LogWarning(
      "@subsystem cl_Terrain: the %s \"%s\" would leave the data folders; it is skipped", what,
      name ? name : "(null)");
  return false;
}

// The direction a light setter takes for an angle and slope in degrees.
void DirectionOf(float angle, float slope, float& x, float& y, float& z) {
  // y goes into the call holding the slope, so it has to be set first; x and z go in with whatever
  // the caller put there.
  y = slope;
  cl_LightManager::AdjustAngleAndSlope(angle, y, x, z);
}

// A vector of length zero comes back unchanged, which avoids a division by zero. Otherwise (0, 3,
// 4) has length 5 and becomes (0, 0.6, 0.8).
services::cl_Vector3 Normalised(services::cl_Vector3 v) {
  float const length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? services::cl_Vector3(v.x / length, v.y / length, v.z / length) : v;
}

}  // namespace

// ---- set-up

bool cl_Terrain::InitRenderData() {
  if (!terrain::World3D()) return false;
  cl_ScriptSimObject::InitRenderData();
  // The setting is phrased as a negative: 0, the default, turns the cycle on and 1 or more turns
  // it off.
  m_bDayNightCycle = SettingInt("GAME", "DontRenderDayNightCycle", 0) < 1;
  m_bUpdateTerrainTextures = SettingInt("GFX", "UpdateTerrainTextures", 0) != 0;
  m_fRangeOfSight = SettingFloat("GFX", "RangeOfSight", 40000.0f);
  // Starts equal to the "FadeOut" value sent further down, so SetupRenderData sends a new range
  // only once fog has moved it by more than 10.
  m_fAppliedViewRange = m_fRangeOfSight;
  ms_ShowSeasons = SettingInt("GFX", "ShowSeasons", 1) > 0;
  ms_ShowShadows = SettingInt("GFX", "ShowShadows", 1) > 0;
  ms_ShowDecorators = SettingInt("GFX", "ShowDecorators", 1) > 0;
  if (drawcore::i_Camera3D* camera = terrain::MainCamera()) {
    camera->SetValueFloat("LODAdjust", SettingFloat("GFX", "LODAdjust", 1.0f));
  }
  drawcore::i_Terrain3D* geometry = TerrainGeometry();
  // Set up again (after a change of the settings): the lights and sky made before go.
  for (cl_SmartPointer<drawcore::i_Light>* light : {&m_spSunLight, &m_spAmbientLight}) {
    // The light leaves the scene before the pointer is cleared, because the pointer is what
    // identifies it. A second set-up thus replaces the lights instead of adding to them.
    if (*light && m_spScene) m_spScene->RemoveEffect(*light);
    *light = nullptr;
  }
  if (m_spScene) {
    float const sun[4] = {GetValueFloat(ms_pDiffuseR), GetValueFloat(ms_pDiffuseG),
                          GetValueFloat(ms_pDiffuseB), 1.0f};
    // Preset because the result of GetValueVector is not checked: this direction stands in when
    // the property yields no vector.
    services::cl_Vector3 direction(-0.307f, -0.6f, 0.5f);
    drawcore::cl_VectorProperty::GetValueVector(*this, ms_pLightDir, direction);
    direction = Normalised(direction);
    m_spSunLight = m_spScene->CreateLight(1, sun, &direction);
    if (m_spSunLight && ms_ShowShadows) m_spSunLight->SetValueInt("Stencil", 1);
    float const ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    m_spAmbientLight = m_spScene->CreateLight(3, ambient, nullptr);
  }
  SetupSkyBox();
  if (SettingInt("GFX", "WaterReflection", 0) > 0) SetShowWaterReflection(true);
  if (geometry) geometry->SetOceanShader(SettingInt("GFX", "OceanShader", 0) > 0);
  float const vegetation = SettingFloat("GFX", "VegetationRange", 1.0f);
  if (m_spScene) {
    m_spScene->SetValueFloat("DecoratorDistFactor", vegetation);
    // The vegetation range moves the fade distance linearly: 1.0 gives 9000, 0.5 gives 6500 and 0
    // still leaves 4000.
    m_spScene->SetValueInt("TreeFadeOut", static_cast<int>(vegetation * 5000.0f + 4000.0f));
  }
  SetValueFloat(ms_pTimeOfDay, 0.0f);
  // The fallback is on the 0 to 255 scale that SendFog expects; divided by 255 it becomes 0.65,
  // 0.45, 0.45.
  services::cl_Vector3 fog(165.75f, 114.75f, 114.75f);
  drawcore::cl_VectorProperty::GetValueVector(*this, ms_pFogColor, fog);
  SendFog(fog, GetValueFloat(ms_pFogDensity));
  if (m_spScene) {
    int const range = static_cast<int>(m_fRangeOfSight);
    // The near detail must not reach beyond the view: with a range of sight of 8000 the default of
    // 10000 is cut to 8000.
    m_spScene->SetValueInt("NearFadeOut",
                           std::min(SettingInt("GFX", "NearDetailRange", 10000), range));
    m_spScene->SetValueInt("FadeOut", range);
    if (drawcore::i_Object3D* still = m_spScene->FindObject("static"))
      still->SetValueInt("GameObj", GetID());
  }
  // Read and then written back, so the property holds this fallback afterwards if it had no vector
  // of its own.
  services::cl_Vector3 terrainLight(-0.2f, -0.3f, 0.7f);
  drawcore::cl_VectorProperty::GetValueVector(*this, ms_pTerrainLightDir, terrainLight);
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pTerrainLightDir, terrainLight);
  InitTerrainMaterials();
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld)) {
    // Runs after InitTerrainMaterials, which registers the decorator types with the geometry.
    if (auto* presets = yarvo::DynamicCast<cl_PresetManager>(world->GetPresetManager()))
      presets->LoadDecosAfterLoading(world);
  }
  // The terrain decorator's elements belong to their own part of the game, which this build
  // does not have yet.
  float const noSnow[1] = {0.0f};
  SetShaderValue("SnowValue", noSnow);
  if (geometry) {
    geometry->ShowGrass(SettingInt("GFX", "ShowGrass", 1) > 0);
    geometry->SetWoodVisible(SettingInt("GFX", "ShowWood", 1) > 0 ? 1 : 0);
  }
  if (cl_OrvelWorld* world = terrain::OrvelWorldOf(*this)) {
    if (cl_TerrainDecorator* decorator = terrain::DecoratorOf(world))
      decorator->ShowElements(world);
  }
  if (m_spScene) {
    static char const* const kBoneLODs[4] = {"BoneLOD_0", "BoneLOD_1", "BoneLOD_2", "BoneLOD_3"};
    static float const kBoneLODDefaults[4] = {1000.0f, 2000.0f, 4000.0f, 8000.0f};
    float distances[5];
    float previous = 0.0f;
    for (int k = 0; k < 4; ++k) {
      // Each distance is raised to at least the one before it, so the list never decreases
      // whatever the settings say. Settings of 1000, 500, 4000, 8000 become 1000, 1000, 4000,
      // 8000.
      previous = std::max(previous, SettingFloat("GFX", kBoneLODs[k], kBoneLODDefaults[k]));
      distances[k] = previous;
    }
    // The last level gets a practically endless distance, so no object lies beyond the end of the
    // list.
    distances[4] = 1.0e35f;
    m_spScene->SetBoneLODDistances(5, distances);
  }
  return true;
}

// Feeds the geometry from the database: each season lists its materials, each material its alphas,
// and after that come the decorators. Without a database the fixed textures, collections and tree
// types are still set; only missing geometry ends the method early.
void cl_Terrain::InitTerrainMaterials() {
  drawcore::i_Terrain3D* geometry = TerrainGeometry();
  if (!geometry) return;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* seasons = database ? database->GetTable("Seasons") : nullptr;
  std::vector<services::cl_Entry> ids;
  if (seasons && database->Query("SELECT Seasons.id FROM Seasons", ids)) {
    for (services::cl_Entry const& id : ids) {
      int const season = id.GetInt();
      if (season <= 0) continue;
      services::cl_Record const* record = seasons->GetRecord(season);
      std::vector<services::cl_Entry> const* materials =
          record ? record->GetList("materials") : nullptr;
      if (!materials) continue;
      // Pairs of material id and texture name.
      for (std::size_t i = 0; i + 1 < materials->size(); i += 2) {
        // The loop needs a full pair, so an odd entry at the end is ignored: five entries give two
        // pairs.
        int const material = (*materials)[i].GetInt();
        char const* texture = (*materials)[i + 1].GetString();
        // An empty id or missing texture is skipped silently, because the tests stop before
        // DataFileName; a name that fails its path test is logged.
        if ((*materials)[i].IsEmpty() || !texture || !DataFileName(texture, "ground texture"))
          continue;
        geometry->AddMaterial(season, material, texture,
                              database->GetRecordInt("Materials", material, "blendpriority"));
        // The alphas hang on the material, not on the season, so a material used in several
        // seasons gets the same list in each of them.
        services::cl_Table const* table = database->GetTable("Materials");
        services::cl_Record const* row = table ? table->GetRecord(material) : nullptr;
        std::vector<services::cl_Entry> const* alphas = row ? row->GetList("alphas") : nullptr;
        // Only the alphas are skipped here; the material itself has already been added.
        if (!alphas) continue;
        unsigned char bytes[8];
        int count = 0;
        for (services::cl_Entry const& alpha : *alphas) {
          if (count == 8) break;
          if (alpha.IsEmpty()) continue;
          // Empty entries take no slot and at most eight values are kept: 10, empty, 30 gives two
          // bytes, 10 and 30. The cast keeps the low eight bits, so 256 would become 0.
          bytes[count++] = static_cast<unsigned char>(alpha.GetInt());
        }
        geometry->SetMaterialAlphas(season, material, bytes, count);
      }
    }
  }
  geometry->SetAlphaCollection("terrain/AlphaCollection.dds");
  // Only an exact match selects the larger figures; any other value, the default included, takes
  // the second set.
  if (std::string_view(SettingString("GFX", "MaterialTextureStats", "TamselII")) == "Vostrik") {
    geometry->SetTextureStats(4096, 256, 16, 5);
  } else {
    geometry->SetTextureStats(2048, 128, 8, 4);
  }
  // With the textures updated while the game runs the collections are not loaded ready-made.
  geometry->SetMaterialCollection(
      2, m_bUpdateTerrainTextures ? nullptr : "textures/terrain/TerrainCollection2.dds");
  // With seasons off SetSeason holds the summer look and so never selects collection 4, which
  // therefore need not be set.
  if (ms_ShowSeasons) {
    geometry->SetMaterialCollection(
        4, m_bUpdateTerrainTextures ? nullptr : "textures/terrain/TerrainCollection4.dds");
  }
  // SetSeason selects materials only when winter begins or ends, so the collection for the other
  // looks has to be in place from the start.
  geometry->SelectSeasonMaterials(2, -1, 0);
  geometry->SetShadowTexture("Shadows.dds");
  services::cl_Table const* decorators = database ? database->GetTable("Decorators") : nullptr;
  if (ms_ShowDecorators && decorators) {
    int const rows = decorators->GetRecordCount();
    // Records are taken as numbered from 1 without gaps: the row number is both the key for the
    // lookup and the type number given to the geometry.
    for (int row = 1; row <= rows; ++row) {
      services::cl_Record const* record = decorators->GetRecord(row);
      if (!record) continue;
      int const model = record->GetInt("modelid");
      char const* path = database->GetRecordString("Models", model, "path");
      char const* name = database->GetRecordString("Models", model, "name");
      if (!path || !name) continue;
      // No separator is put in between, so the path in the table must end with its own.
      std::string const file = std::string(path) + name + ".nif";
      if (!DataFileName(file.c_str(), "decorator model")) continue;
      geometry->AddDecoratorType(
          row, file.c_str(), static_cast<float>(record->GetInt("mindistance")),
          static_cast<float>(record->GetInt("maxdistance")), record->GetInt("flags"));
    }
  }
  for (char const* tree : kTreeTypes) geometry->AddTreeType(tree);
}

// ---- every render frame

bool cl_Terrain::SetupRenderData(float time, float length) {
  // The base class decides the result; it is returned on every path, whatever the terrain work
  // below does.
  bool const result = cl_ScriptSimObject::SetupRenderData(time, length);
  cl_OrvelWorld* world = terrain::OrvelWorldOf(*this);
  // In the editor the light of the moment is not applied, so the light from set-up and from the
  // property callbacks stays.
  if (!world || playcore::cl_SimWorld::IsEditor()) return result;
  en_Season const season = world->Season();
  // Season values count from 0 and looks from 1, hence the shift. This comes before the light
  // manager test, so the look follows the season even without a light manager.
  SetSeason(static_cast<unsigned>(season) + 1);
  if (!m_spLightManager) return result;

  st_ResultLight r;
  // With seasons off the light is that of spring, although SetSeason then shows the summer look.
  // With the cycle off the manager is asked for 12:00 without weather light.
  m_spLightManager->GetLightSetForThisTime(
      ms_ShowSeasons ? season : EN_SEASON_SPRING, m_bDayNightCycle ? world->Hour() : 12,
      m_bDayNightCycle ? world->Minute() : 0, m_bDayNightCycle ? m_fWeatherLight : 0.0f, r);
  st_LightSet const& l = r.m_Light;
  SetAmbientLight(l.m_AmbientR / 255.0f, l.m_AmbientG / 255.0f, l.m_AmbientB / 255.0f,
                  static_cast<float>(l.m_TerrainAmbientPercent));
  float const terrainDiffuse[3] = {l.m_TerrainDiffuseR / 255.0f, l.m_TerrainDiffuseG / 255.0f,
                                   l.m_TerrainDiffuseB / 255.0f};
  SetShaderValue("TerrainDiffuse", terrainDiffuse);
  SetDiffuseLight(l.m_SunR / 255.0f, l.m_SunG / 255.0f, l.m_SunB / 255.0f);
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // The setters' names run across the data: SetDiffuseLightDir sets the light direction of the
  // terrain geometry, SetTerrainLightDir turns the sun light's node. So the terrain angles go to
  // the first and the sun angles to the second; swapping them to match the names would light both
  // wrongly.
  DirectionOf(l.m_TerrainLightAngle, l.m_TerrainLightSlope, x, y, z);
  SetDiffuseLightDir(x, y, z);
  DirectionOf(l.m_SunAngle, l.m_SunSlope, x, y, z);
  SetTerrainLightDir(x, y, z);
  // Turns a slope in degrees into a share of 90: 45 gives an intensity of 0.5.
  SetShadowIntensity(l.m_ShadowSlope / 90.0f);
  SetFogLight(l.m_FogR / 255.0f, l.m_FogG / 255.0f, l.m_FogB / 255.0f,
              static_cast<float>(l.m_FogDensity) * 0.01f);

  // Thick fog shortens the view, never below 10000.
  float const range =
      std::max(m_fRangeOfSight * std::min(1.5f - static_cast<float>(l.m_FogDensity) * 0.005f, 1.0f),
               10000.0f);
  // The factor is capped at 1, so densities up to 100 keep the full range; 200 gives 1.5 - 1.0 =
  // 0.5, and 40000 becomes 20000. The comparison is with the range last applied, not with the last
  // frame's, so a slow drift is still sent once it adds up to more than 10.
  if (std::fabs(range - m_fAppliedViewRange) > 10.0f) {
    if (m_spScene) m_spScene->SetValueInt("FadeOut", static_cast<int>(range));
    if (drawcore::i_Camera3D* camera = terrain::MainCamera()) {
      float nearPlane = 0.0f, farPlane = 0.0f;
      // Read first so that the near plane can be handed back unchanged.
      camera->GetClipRange(nearPlane, farPlane);
      camera->SetClipRange(nearPlane, range);
    }
    m_fAppliedViewRange = range;
  }

  // Only the nearer of the two skies is used; the visible transition comes from the timed
  // cross-fade, not from m_SkyBlend. The clamp keeps the index inside the table of five.
  int const sky = std::clamp(r.m_SkyBlend < 0.5f ? r.m_FirstSky : r.m_SecondSky, 0, 4);
  SetNextSkyBox(kSkyBoxes[sky][m_fWeatherCloudFactor > 0.5f ? 1 : 0], kSkyFadeTime);
  if (m_fSkyBlendRemaining > 0.0f) {
    // The next sky is on stage 0 and the current one on stage 1, and the factor falls from about 1
    // towards 0 as the remaining time runs out. Half way through a fade of 10 it is 5 / 10.01,
    // about 0.5. The added 0.01 keeps the divisor above zero.
    SetSkyBoxTexture(m_NextSkyBox.GetBuffer(), m_CurrentSkyBox.GetBuffer(),
                     m_fSkyBlendRemaining / (std::fabs(m_fSkyBlendLength) + 0.01f));
  } else {
    SetSkyBoxTexture(m_CurrentSkyBox.GetBuffer(), m_CurrentSkyBox.GetBuffer(), 0.0f);
  }

  // Daylight rises from 0.5 at position 0 to 1 at 0.1, stays there until 0.9, is back at 0.5 at
  // 1.0 and reaches 0 at 1.1. Positions 0 and 1 therefore agree, and there is no jump between
  // them.
  float const d = r.m_DayPosition;
  float const daylight = d < 0.1f ? Clamp((d + 0.1f) * 5.0f, 0.0f, 1.0f)
                                  : (d < 1.1f ? Clamp(1.0f - (d - 0.9f) * 5.0f, 0.0f, 1.0f) : 0.0f);
  float const night = 1.0f - daylight;
  float const buildingLight[4] = {night, night, 0.5f * night, night};
  SetShaderValue("BuildingLight", buildingLight);
  // Strongest at position 0.5, where it is 1; position 0 gives 0.5, and the floor of 0.4 holds
  // from 1.1 on.
  float const specular[1] = {Clamp(1.0f - std::fabs(d - 0.5f), 0.4f, 1.0f)};
  SetShaderValue("SpecularIntensity", specular);

  drawcore::i_World3D* world3D = terrain::World3D();
  // Weather sound has full volume only while the world shows this terrain's scene; otherwise it
  // drops to a tenth.
  cl_Weather::ms_fSoundVolumeFactor =
      world3D && m_spScene && world3D->GetCurrentScene() == m_spScene.Get() ? 1.0f : 0.1f;

  if (drawcore::i_Terrain3D* geometry = TerrainGeometry()) {
    int const type = m_fWeatherParticles > 0.1f ? (season == EN_SEASON_WINTER ? 2 : 1) : 0;
    if (std::fabs(m_fWeatherParticles - m_fParticleIntensity) > 0.01f) {
      m_fParticleIntensity = m_fWeatherParticles;
      geometry->SetParticleIntensity(m_fParticleIntensity);
    }
    if (type != m_iParticleType) {
      m_iParticleType = type;
      geometry->SetParticleType(type);
      // Sent again even if the block above has just done so, because an intensity that did not
      // change would otherwise not be passed on after the change of type.
      geometry->SetParticleIntensity(m_fParticleIntensity);
    }
    // The added 0.5 keeps some wind blowing when the weather supplies none; the direction has a
    // length of about 1.
    geometry->SetWind(services::cl_Vector3(0.707f, 0.0f, 0.707f), m_fWeatherWind + 0.5f);
  }
  return result;
}

// ---- sky

void cl_Terrain::SetupSkyBox() {
  drawcore::i_World3D* world3D = terrain::World3D();
  if (!world3D || !terrain::OrvelWorldOf(*this)) return;
  if (m_spSkyBox && m_spScene) m_spScene->RemoveObject(m_spSkyBox);
  m_spSkyMaterial = nullptr;
  // The new model brings a new material. Without forgetting the names, SetSkyBoxTexture would take
  // an unchanged name as already sent and leave that material without its texture.
  m_SkyStageTextures[0] = m_SkyStageTextures[1] = "";
  m_spSkyBox = world3D->LoadModel("Sky.nif");
  if (!m_spSkyBox) return;
  m_spSkyBox->SetPosition(services::cl_Vector3(0.0f, 0.0f, 0.0f));
  m_spSkyBox->SetScale(60.0f);
  m_spSkyBox->SetActive(2);
  // With diffuse and ambient black the sky's brightness is left to "Emissive", which SetTimeOfDay
  // writes.
  drawcore::cl_VectorProperty::SetValueVector(*m_spSkyBox, "Diffuse",
                                              services::cl_Vector3(0.0f, 0.0f, 0.0f));
  drawcore::cl_VectorProperty::SetValueVector(*m_spSkyBox, "Ambient",
                                              services::cl_Vector3(0.0f, 0.0f, 0.0f));
  if (m_spScene) m_spScene->AddObject(m_spSkyBox);
  drawcore::i_Object3D* sphere = m_spSkyBox->FindChild("pSphere4");
  // If the child is not found the material stays null, and SetSkyBoxTexture then does nothing.
  m_spSkyMaterial = sphere ? sphere->GetMaterial(nullptr) : nullptr;
  if (m_spSkyMaterial) {
    m_spSkyMaterial->SetTechnique("SkyBoxBlend");
    float const zero = 0.0f, one = 1.0f;
    m_spSkyMaterial->SetShaderConstant("BlendFactor", 1, &zero);
    m_spSkyMaterial->SetShaderConstant("UVFac1", 1, &one);
    m_spSkyMaterial->SetShaderConstant("UVFac2", 1, &one);
  }
  // In the game this pair lasts until SetupRenderData picks the sky of the moment. In the editor
  // that method returns early, so the sky from the settings stays.
  if (!playcore::cl_SimWorld::IsEditor()) {
    SetSkyBoxTexture("Skybox_day_01.dds", "Skybox_night_01.dds", 0.0f);
  } else if (char const* sky = SettingString("GFX", "SkyTexture", "Skybox_day_01.dds");
             sky && *sky) {
    SetSkyBoxTexture(sky, sky, 0.0f);
  }
}

void cl_Terrain::SetNextSkyBox(char const* name, float fadeTime) {
  if (!name) return;
  if (m_CurrentSkyBox.IsEmpty()) {
    m_CurrentSkyBox = name;
    // The first sky appears at once without a fade; a negative remaining time means that no fade
    // is running.
    m_fSkyBlendRemaining = m_fSkyBlendLength = -1.0f;
    return;
  }
  // A request while a cross-fade runs waits for the next frame after it.
  if (m_fSkyBlendRemaining < 0.0f && m_CurrentSkyBox != name) {
    m_NextSkyBox = name;
    // Both values start equal, so the blend factor worked out in SetupRenderData begins near 1,
    // with the old sky still showing.
    m_fSkyBlendRemaining = m_fSkyBlendLength = fadeTime;
  }
}

void cl_Terrain::SetSkyBoxTexture(char const* stage0, char const* stage1, float blend) {
  if (!m_spSkyMaterial) return;
  char const* stages[2] = {stage0 ? stage0 : "", stage1 ? stage1 : ""};
  char const* factors[2] = {"UVFac1", "UVFac2"};
  for (int stage = 0; stage < 2; ++stage) {
    // Called every frame, so a stage whose texture has not changed is left alone.
    if (m_SkyStageTextures[stage] == stages[stage]) continue;
    if (!DataFileName(stages[stage], "sky texture")) continue;
    m_SkyStageTextures[stage] = stages[stage];
    float const factor = std::string_view(stages[stage]) == kNightSky ? 3.0f : 1.0f;
    m_spSkyMaterial->SetShaderConstant(factors[stage], 1, &factor);
    m_spSkyMaterial->SetTextureFile(stage, stages[stage]);
  }
  // Measured against the value last sent, so small steps add up until they are worth sending.
  if (std::fabs(m_fSkyBlendSent - blend) > 0.01f) {
    m_spSkyMaterial->SetShaderConstant("BlendFactor", 1, &blend);
    m_fSkyBlendSent = blend;
  }
}

// ---- seasons

void cl_Terrain::SetSeason(unsigned look) {
  if (!ms_ShowSeasons) look = kSummerLook;
  // SetupRenderData calls this every frame; an unchanged look ends here, and a value outside 1 to
  // 4 never reaches the table.
  if (look < 1 || look > 4 || static_cast<int>(look) == m_iSeasonLook) return;
  st_SeasonLook const& next = kSeasonLooks[look];
  st_SeasonLook const& current = kSeasonLooks[m_iSeasonLook];
  if (std::string_view(next.m_CompositeMap) != current.m_CompositeMap) {
    drawcore::i_Renderer3D* renderer = terrain::Renderer();
    // The smart pointer keeps the interface referenced while the plain pointer from the cast below
    // is in use.
    cl_SmartPointer<cl_RootRef> held =
        renderer ? renderer->GetInterface(&drawcore::i_Tree3D::m_cs, nullptr) : nullptr;
    if (auto* trees = yarvo::DynamicCast<drawcore::i_Tree3D>(held.Get()))
      trees->SetSeasonTexture(next.m_CompositeMap);
  }
  drawcore::i_Terrain3D* geometry = TerrainGeometry();
  // Leaves before the new look is recorded, so the next call tries the whole change again once
  // there is geometry.
  if (!geometry) return;
  // Looks 1 to 3 share collection 2, so the materials change only on the way into or out of
  // winter.
  if (static_cast<int>(look) == kWinterLook || m_iSeasonLook == kWinterLook) {
    geometry->SelectSeasonMaterials(static_cast<int>(look) == kWinterLook ? 4 : 2, -1, 0);
  }
  geometry->SetSeasonValue(next.m_SeasonValue);
  geometry->ShowGrass(next.m_Grass);
  if (std::string_view(current.m_PlantTexture) != next.m_PlantTexture) {
    geometry->ReplaceTexture(current.m_PlantTexture, next.m_PlantTexture);
  }
  float const snow[1] = {static_cast<int>(look) == kWinterLook ? 1.0f : 0.0f};
  SetShaderValue("SnowValue", snow);
  m_iSeasonLook = static_cast<int>(look);
}

// ---- property callbacks

bool cl_Terrain::ChangeTimeOfDay(kernel::cl_Property const& /*property*/) {
  SetTimeOfDay(GetValueFloat(ms_pTimeOfDay));
  return false;
}

void cl_Terrain::SetTimeOfDay(float time) {
  if (!m_bDayNightCycle) {
    // Without the cycle the sky is shown at full brightness and the light map factor is 0; the sun
    // and ambient lights are left as they are.
    if (m_spSkyBox)
      drawcore::cl_VectorProperty::SetValueVector(*m_spSkyBox, "Emissive",
                                                  services::cl_Vector3(1, 1, 1));
    float const factor[1] = {0.0f};
    SetShaderValue("LightMapFactor", factor);
    return;
  }
  // One cycle is 60 units and only the position within it counts. Time 75 gives p = 0.25, so i = 1
  // and f = 0.5: the sun is half way between rows 1 and 2, at (1, 0.75, 0.55), and the light map
  // factor is 0.2. Using floor makes negative times wrap as well: -15 gives 0.75.
  float const p = time / 60.0f - std::floor(time / 60.0f);
  // For a tiny negative time p can round to exactly 1, which would give index 6; the clamp keeps
  // it at 5.
  int const i = std::clamp(static_cast<int>(6.0f * p), 0, 5);
  int const j = (i + 1) % 6;
  float const f = (p - static_cast<float>(i) / 6.0f) * 6.0f;
  st_DayPhase const& a = kDayPhases[i];
  st_DayPhase const& b = kDayPhases[j];
  services::cl_Vector3 const sun(TerrainRenderLerp(a.m_Sun[0], b.m_Sun[0], f),
                                 TerrainRenderLerp(a.m_Sun[1], b.m_Sun[1], f),
                                 TerrainRenderLerp(a.m_Sun[2], b.m_Sun[2], f));
  if (m_spSunLight) m_spSunLight->SetDiffuseColor(Colour(sun.x, sun.y, sun.z));
  if (m_spAmbientLight) {
    m_spAmbientLight->SetAmbientColor(Colour(TerrainRenderLerp(a.m_Ambient[0], b.m_Ambient[0], f),
                                             TerrainRenderLerp(a.m_Ambient[1], b.m_Ambient[1], f),
                                             TerrainRenderLerp(a.m_Ambient[2], b.m_Ambient[2], f)));
  }
  if (m_spSkyBox) drawcore::cl_VectorProperty::SetValueVector(*m_spSkyBox, "Emissive", sun);
  float const factor[1] = {TerrainRenderLerp(a.m_LightMapFactor, b.m_LightMapFactor, f)};
  SetShaderValue("LightMapFactor", factor);
}

bool cl_Terrain::ChangeDiffuse(kernel::cl_Property const& /*property*/) {
  // All three components are read again, whichever of them changed. In the game, with a light
  // manager, the next frame's SetDiffuseLight replaces this colour.
  if (m_spSunLight) {
    m_spSunLight->SetDiffuseColor(Colour(GetValueFloat(ms_pDiffuseR), GetValueFloat(ms_pDiffuseG),
                                         GetValueFloat(ms_pDiffuseB)));
  }
  return true;
}

bool cl_Terrain::ChangeAmbient(kernel::cl_Property const& /*property*/) {
  if (m_spAmbientLight) {
    m_spAmbientLight->SetAmbientColor(Colour(
        GetValueFloat(ms_pAmbientR), GetValueFloat(ms_pAmbientG), GetValueFloat(ms_pAmbientB)));
  }
  return true;
}

bool cl_Terrain::ChangeLightDir(kernel::cl_Property const& property) {
  services::cl_Vector3 d;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, d)) return true;
  // For a property of (0, -2, 0) this gives (0, -1, 0); y is passed on as 1 and the setter turns
  // it back to -1.
  d = Normalised(d);
  // The setter turns y round again: hand it the normalised vector as it wants it.
  SetTerrainLightDir(d.x, -d.y, d.z);
  return true;
}

bool cl_Terrain::ChangeTerrainLightDir(kernel::cl_Property const& property) {
  services::cl_Vector3 d;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, d)) return true;
  // Goes straight to the geometry with y as it stands, whereas SetDiffuseLightDir expects y with
  // the opposite sign.
  if (drawcore::i_Terrain3D* geometry = TerrainGeometry())
    geometry->SetLightDirection(Normalised(d));
  return true;
}

bool cl_Terrain::ChangeFogColor(kernel::cl_Property const& property) {
  services::cl_Vector3 colour;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, colour)) return true;
  // Stands in when the density property yields no value.
  float density = 0.9f;
  GetValueFloat(ms_pFogDensity, density);
  SendFog(colour, density);
  return true;
}

bool cl_Terrain::ChangeFogDensity(kernel::cl_Property const& /*property*/) {
  services::cl_Vector3 colour;
  // The fog is sent as a whole, so a change of density needs the colour too; without one nothing
  // is sent.
  if (!drawcore::cl_VectorProperty::GetValueVector(*this, ms_pFogColor, colour)) return true;
  SendFog(colour, GetValueFloat(ms_pFogDensity));
  return true;
}

// Takes the colour on the 0 to 255 scale of the property; SetFogLight takes 0 to 1 instead.
void cl_Terrain::SendFog(services::cl_Vector3 const& colour255, float density) {
  if (!m_spScene) return;
  float const colour[3] = {colour255.x / 255.0f, colour255.y / 255.0f, colour255.z / 255.0f};
  m_spScene->SetFog(m_bFogEnabled, colour, 100.0f, 10000.0f, density);
}

// ---- light setters

void cl_Terrain::SetAmbientLight(float r, float g, float b, float percent) {
  if (m_spAmbientLight) m_spAmbientLight->SetAmbientColor(Colour(r, g, b));
  // The light gets the full colour while the landscape shader gets a percentage of it: 0.4 at 50
  // percent becomes 0.2.
  float const scale = percent * 0.01f;
  float const terrainAmbient[3] = {r * scale, g * scale, b * scale};
  SetShaderValue("TerrainAmbient", terrainAmbient);
}

// Changes the ambient light alone; the landscape's share is set by SetAmbientLandscapeLight, which
// does not touch the light.
void cl_Terrain::SetAmbientObjectsLight(float r, float g, float b) {
  if (m_spAmbientLight) m_spAmbientLight->SetAmbientColor(Colour(r, g, b));
}

void cl_Terrain::SetAmbientLandscapeLight(float r, float g, float b) {
  float const value[3] = {r, g, b};
  SetShaderValue("TerrainAmbient", value);
}

void cl_Terrain::SetTerrainLight(float r, float g, float b) {
  float const value[3] = {r, g, b};
  SetShaderValue("TerrainDiffuse", value);
}

void cl_Terrain::SetDiffuseLight(float r, float g, float b) {
  if (m_spSunLight) m_spSunLight->SetDiffuseColor(Colour(r, g, b));
}

void cl_Terrain::SetDiffuseLightDir(float x, float y, float z) {
  if (drawcore::i_Terrain3D* geometry = TerrainGeometry()) {
    // y is negated, so callers pass it positive for a light that points down.
    geometry->SetLightDirection(Normalised(services::cl_Vector3(x, -y, z)));
  }
}

// Turns the light's node with a matrix built from the direction d, a vector h at right angles to
// it, and u, the normalised cross product of d and h. For d = (0, -0.6, 0.8), h is (0.8, 0, 0) and
// u is (0, 0.8, 0.6).
void cl_Terrain::SetTerrainLightDir(float x, float y, float z) {
  drawcore::i_Object3D* node = m_spSunLight ? m_spSunLight->GetLightObject() : nullptr;
  if (!node) return;
  services::cl_Vector3 const d(x, -y, z);
  // Both forms have a dot product of zero with d. The second is needed for a light pointing
  // straight down: for d = (0, -1, 0) the first would give a zero vector, the second gives (-1, 0,
  // 0).
  services::cl_Vector3 const h =
      d.z > 0.001f ? services::cl_Vector3(d.z, 0.0f, -d.x) : services::cl_Vector3(d.y, -d.x, 0.0f);
  services::cl_Vector3 const u = Normalised(
      services::cl_Vector3(d.y * h.z - d.z * h.y, d.z * h.x - d.x * h.z, d.x * h.y - d.y * h.x));
  services::cl_Matrix3x4 rotation;
  float const columns[3][3] = {{d.x, d.y, d.z}, {u.x, u.y, u.z}, {h.x, h.y, h.z}};
  // The matrix is addressed by row first, so the vectors are transposed into it: d becomes the
  // first column, u the second and h the third.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) rotation.m[row][column] = columns[column][row];
  }
  node->SetRotationMatrix(rotation);
}

void cl_Terrain::SetShadowIntensity(float value) {
  // Sent every frame by SetupRenderData, so switching shadows on or off takes effect there without
  // a further call.
  float const intensity[1] = {ms_ShowShadows ? value : 0.0f};
  SetShaderValue("ShadowIntensity", intensity);
}

void cl_Terrain::SetSkyboxAngle(float angle) {
  if (m_spSkyBox) m_spSkyBox->SetRotation(services::cl_Vector3(0.0f, angle, 0.0f));
}

void cl_Terrain::SetFogLight(float r, float g, float b, float density) {
  if (!m_spScene) return;
  float const colour[3] = {r, g, b};
  m_spScene->SetFog(m_bFogEnabled, colour, 0.0f, 0.0f, density);
}

// ---- switches

void cl_Terrain::SetShowShadows(bool on) {
  // Compared before the flag is overwritten, so the light is touched only by a real change.
  if (on != ms_ShowShadows && m_spSunLight) m_spSunLight->SetValueInt("Stencil", on ? 1 : 0);
  ms_ShowShadows = on;
}

void cl_Terrain::SetShowWaterReflection(bool on) {
  // A plane is created only when there is none, so repeated calls do not stack up effects in the
  // scene.
  if (on && !m_spWaterPlane && m_spScene) {
    m_spWaterPlane = m_spScene->CreateEffect(&drawcore::i_ProjectedWaterPlane::m_cs, 0);
  } else if (!on && m_spWaterPlane) {
    if (m_spScene) m_spScene->RemoveEffect(m_spWaterPlane);
    m_spWaterPlane = nullptr;
  }
}

void cl_Terrain::SetShowOceanWater(bool on) {
  if (drawcore::i_Terrain3D* geometry = TerrainGeometry()) geometry->SetOceanShader(on);
}

bool cl_Terrain::CleanUpRenderData() {
  cl_ScriptSimObject::CleanUpRenderData();
  drawcore::i_World3D* world3D = terrain::World3D();
  if (world3D && m_spScene) {
    // m_spScene still holds the scene during both removals; the second one dereferences it.
    world3D->RemoveScene(m_spScene);
    world3D->RemoveChild(*m_spScene);
  }
  // The camera is detached only if it still shows this scene; another scene set in the meantime
  // stays. The test needs m_spScene, which is why the pointer is cleared last.
  if (drawcore::i_Camera3D* camera = terrain::MainCamera();
      camera && m_spScene && camera->GetScene() == m_spScene) {
    camera->SetScene(nullptr);
  }
  m_spScene = nullptr;
  return true;
}

}  // namespace yarvo::orvelgameobjects
