// The outdoor world: its scene from the height image, the path-finding values and materials it
// sets up, the season looks, the frame's light, sky, fog and particles through the recording
// renderer, the weathers, the objects that walk onto it, and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HudDouble.h"
#include "TerrainFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/Tree3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace terraintest {
namespace {

using Pattern = playcore::cl_PathTerrainTypePreferencePattern;

cl_OrvelObject* MakeMover(cl_OrvelWorld& world) {
  return yarvo::DynamicCast<cl_OrvelObject>(world.CreateNewObject("cl_MovingSimObject", nullptr));
}

// The terrain's protected sky request, for the cross-fade cases.
class cl_SkyProbe : public cl_Terrain {
 public:
  using cl_Terrain::SetNextSkyBox;
  using cl_Terrain::SetupWeather;
};

class TerrainTest : public TerrainFixture {};

TEST_F(TerrainTest, TheSceneComesFromTheHeightImageAndBelongsToTheTerrain) {
  ASSERT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
  drawcore::i_Scene3D* scene = m_pTerrain->GetScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetParent(), m_pTerrain);
  EXPECT_STREQ(scene->GetName(), "Terrain");
  EXPECT_EQ(scene->GetValueInt("GameObj"), m_pTerrain->GetID());
  EXPECT_STREQ(m_pTerrain->GetValueString("HeightMap"), "textures/High_Ab.tga");
  drawcore::i_Terrain3D* ground = m_spWorld->GetTerrain3D();
  ASSERT_EQ(ground, scene->GetTerrain());
  // Red 17 x (x + 4 y) of 255, scaled to 10000.
  EXPECT_NEAR(ground->GetGridHeight(3, 2), 11.0f * 17.0f / 255.0f * 10000.0f, 0.5f);
  EXPECT_TRUE(m_pTerrain->InitPhysicsData(0.0f));  // once
}

TEST_F(TerrainTest, WithoutAHeightImageNothingIsMade) {
  std::filesystem::remove(m_Root / "data" / "textures" / "High_Ab.tga");
  services::cl_LogCapture log;
  EXPECT_FALSE(m_pTerrain->InitPhysicsData(0.0f));
  EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_ERROR, "cl_Terrain : Scene creation failed"));
  kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
  EXPECT_FALSE(m_pTerrain->InitPhysicsData(0.0f));
  EXPECT_EQ(m_pTerrain->GetScene(), nullptr);
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
}

// Without a display the ground is still made, unshown, and the path finder's outdoor map with
// it; the terrain shows nothing: it holds no scene, renders nothing, and the world has no scene.
TEST_F(TerrainTest, WithoutA3DWorldOnlyTheGroundAndItsPathMapAreMade) {
  kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
  EXPECT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
  EXPECT_FALSE(m_pTerrain->InitRenderData());
  EXPECT_EQ(m_pTerrain->GetScene(), nullptr);
  EXPECT_EQ(m_spWorld->GetScene3D(), nullptr);
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(finder, nullptr);
  ASSERT_NE(finder->GetMap(m_pTerrain->GetID()), nullptr);
  // The same heights as the shown scene's (red 17 x (x + 4 y) of 255, scaled to 10000).
  EXPECT_NEAR(finder->GetTerrainScene()->GetTerrain()->GetGridHeight(3, 2),
              11.0f * 17.0f / 255.0f * 10000.0f, 0.5f);
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld3D, "\\World3D"));
}

TEST_F(TerrainTest, PatternsAndFactorsComeFromTheTwoTables) {
  SetMovePatternID(EN_MOVEPATTERN_FISHERBOAT, 0);
  ASSERT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
  // Rows 0 to the row count (3): row 5 lies beyond and is not read.
  EXPECT_EQ(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR), 1);
  EXPECT_EQ(GetMovePatternID(EN_MOVEPATTERN_WHEELED), 3);
  EXPECT_EQ(GetMovePatternID(EN_MOVEPATTERN_FISHERBOAT), 0);
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_spWorld->GetPathFinder());
  ASSERT_NE(finder, nullptr);
  Pattern* wagon = finder->GetPrefPattern(3);
  EXPECT_FLOAT_EQ(wagon->GetMoveValue(Pattern::EN_RUN), 221.0f);
  EXPECT_FLOAT_EQ(wagon->GetMoveValue(Pattern::EN_SNEAK), 222.0f);
  EXPECT_FLOAT_EQ(wagon->GetFactor(2), 2.5f);
  EXPECT_FLOAT_EQ(finder->GetPrefPattern(1)->GetFactor(1), 1.5f);
  EXPECT_FALSE(wagon->HasFactor(1));
}

TEST_F(TerrainTest, MaterialsDecoratorsAndTreesComeFromTheData) {
  record::ClearCalls();
  ASSERT_TRUE(m_pTerrain->InitPhysicsData(0.0f));
  ASSERT_TRUE(m_pTerrain->InitRenderData());
  // Seasons above 0 only; a texture that would leave the data folders is skipped.
  EXPECT_EQ(NamesOf(record::EN_CALL_ADD_MATERIAL),
            (std::vector<std::string>{"terrain/meadow_s.dds", "terrain/road.dds",
                                      "terrain/meadow_w.dds"}));
  auto const materials = CallsOf(record::EN_CALL_ADD_MATERIAL);
  EXPECT_EQ(materials[1].m_Args,
            (std::vector<double>{1, 2, 7}));  // season, material, blend priority
  auto const alphas = CallsOf(record::EN_CALL_SET_MATERIAL_ALPHAS);
  ASSERT_EQ(alphas.size(), 3u);
  EXPECT_EQ(alphas[0].m_Args,
            (std::vector<double>{1, 1, 255, 200, 160, 120, 100, 80, 60, 40}));  // eight kept
  EXPECT_EQ(alphas[1].m_Args, (std::vector<double>{1, 2, 9}));
  // Path + name + ".nif"; a missing model and one outside the data folders are skipped.
  EXPECT_EQ(NamesOf(record::EN_CALL_ADD_DECORATOR_TYPE),
            (std::vector<std::string>{"objects/Crate.nif", "Spot.nif"}));
  EXPECT_EQ(CallsOf(record::EN_CALL_ADD_DECORATOR_TYPE)[0].m_Args,
            (std::vector<double>{1, 10, 3000, 0}));
  EXPECT_EQ(NamesOf(record::EN_CALL_ADD_TREE_TYPE).size(), 6u);
  EXPECT_EQ(NamesOf(record::EN_CALL_SET_MATERIAL_COLLECTION),
            (std::vector<std::string>{"textures/terrain/TerrainCollection2.dds",
                                      "textures/terrain/TerrainCollection4.dds"}));
  EXPECT_EQ(ShaderValue("SnowValue"), 0.0f);
}

TEST_F(TerrainTest, DecoratorsOffAddNone) {
  Setting("GFX", "ShowDecorators", 0);
  SetUpTerrain();
  record::ClearCalls();
  ASSERT_TRUE(m_pTerrain->InitRenderData());
  EXPECT_TRUE(CallsOf(record::EN_CALL_ADD_DECORATOR_TYPE).empty());
  EXPECT_EQ(CallsOf(record::EN_CALL_ADD_TREE_TYPE).size(), 6u);
}

// Winter shows the winter look: its collection, composite map, no grass, its plants, snow; the
// next season selects collection 2 again. Without seasons the summer look stays all year.
TEST_F(TerrainTest, SeasonLooksFollowTheWorldSeason) {
  SetUpTerrain();
  auto* trees = yarvo::DynamicCast<drawcore::i_Tree3D>(
      m_pRenderer->GetInterface(&drawcore::i_Tree3D::m_cs, nullptr).Get());
  ASSERT_NE(trees, nullptr);
  m_spWorld->SetTime(EN_SEASON_WINTER, 1400, 12, 0);
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(m_pTerrain->GetSeasonLook(), 4);
  EXPECT_EQ(CallsOf(record::EN_CALL_SELECT_SEASON_MATERIALS).at(0).m_Args[0], 4.0);
  EXPECT_EQ(CallsOf(record::EN_CALL_SET_SEASON_VALUE).at(0).m_Args[0], 2.0);
  EXPECT_EQ(CallsOf(record::EN_CALL_SHOW_GRASS).at(0).m_Args[0], 0.0);
  EXPECT_EQ(NamesOf(record::EN_CALL_REPLACE_TEXTURE),
            (std::vector<std::string>{"cm_combined_plants.dds>cm_combined_plants_w.dds"}));
  EXPECT_STREQ(trees->GetSeasonTexture(), "textures/CompositeMap_w.dds");
  EXPECT_EQ(ShaderValue("SnowValue"), 1.0f);

  record::ClearCalls();
  m_spWorld->SetTime(EN_SEASON_SPRING, 1400, 12, 0);
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(m_pTerrain->GetSeasonLook(), 1);
  EXPECT_EQ(CallsOf(record::EN_CALL_SELECT_SEASON_MATERIALS).at(0).m_Args[0], 2.0);
  EXPECT_EQ(CallsOf(record::EN_CALL_SHOW_GRASS).at(0).m_Args[0], 1.0);
  EXPECT_EQ(ShaderValue("SnowValue"), 0.0f);
  record::ClearCalls();
  m_pTerrain->SetupRenderData(0.0f, 0.1f);  // the same look again: nothing sent
  EXPECT_TRUE(CallsOf(record::EN_CALL_SET_SEASON_VALUE).empty());

  Setting("GFX", "ShowSeasons", 0);
  ASSERT_TRUE(m_pTerrain->InitRenderData());
  cl_LightManager& lights = *m_pTerrain->GetLightManager();
  for (int set = 0; set < st_Season::kSetCount; ++set) {  // winter's light marked by its fog
    st_LightSet light = lights.GetLightSet(EN_SEASON_WINTER, set);
    light.m_FogR = 7;
    lights.SetLightSet(EN_SEASON_WINTER, set, light);
  }
  m_spWorld->SetTime(EN_SEASON_WINTER, 1400, 12, 0);
  record::ClearCalls();
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  EXPECT_EQ(m_pTerrain->GetSeasonLook(), 2);
  EXPECT_EQ(ShaderValue("SnowValue"), 0.0f);
  // The light is that of season 0's sets.
  EXPECT_EQ(lights.GetCurrentSeason(), EN_SEASON_SPRING);
  auto const fogs = CallsOf(record::EN_CALL_SET_FOG);
  ASSERT_FALSE(fogs.empty());
  EXPECT_NE(fogs.back().m_Args[1], 7 / 255.0f);
}

// The bad-weather sets of summer get a fog of their own, so that the fog shows which sets the
// frame used.
void MarkBadWeatherFog(cl_LightManager& lights) {
  for (int set = st_Season::kFineSetCount; set < st_Season::kSetCount; ++set) {
    st_LightSet light = lights.GetLightSet(EN_SEASON_SUMMER, set);
    light.m_FogR = 7;
    lights.SetLightSet(EN_SEASON_SUMMER, set, light);
  }
}

// Without the day-night cycle the light is that of 12:00 without weather, whatever the clock and
// the weather say, and the sky glows white; with it the clock's hour and the weather's light
// decide.
TEST_F(TerrainTest, WithoutDayNightCycleTheLightIsNoonWithoutWeather) {
  cl_LightManager reference;
  auto fogRedOf = [&](int hour, float weather) {
    st_ResultLight light;
    reference.GetLightSetForThisTime(EN_SEASON_SUMMER, hour, 0, weather, light);
    return light.m_Light.m_FogR / 255.0;
  };
  MarkBadWeatherFog(reference);
  struct st_Case {
    int noCycle;
    double fogRed;
    double emissive;  // the sky's red glow at "TimeOfDay" 0
  } const cases[] = {{1, fogRedOf(12, 0.0f), 1.0}, {0, fogRedOf(3, 1.0f), 1.0}};
  SetUpTerrain();
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.noCycle);
    Setting("GAME", "DontRenderDayNightCycle", c.noCycle);
    ASSERT_TRUE(m_pTerrain->InitRenderData());
    MarkBadWeatherFog(*m_pTerrain->GetLightManager());
    WriteWeather("Storm" + std::to_string(c.noCycle), {0.0f, 1.0f, 1.0f, 0.0f});
    m_pTerrain->SetWeather(("Storm" + std::to_string(c.noCycle)).c_str(), 0.0f);
    m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
    m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 3, 0);
    record::ClearCalls();
    m_pTerrain->SetupRenderData(0.0f, 0.1f);
    auto const fogs = CallsOf(record::EN_CALL_SET_FOG);
    ASSERT_FALSE(fogs.empty());
    EXPECT_NEAR(fogs.back().m_Args[1], c.fogRed, 1e-6);
    drawcore::i_Object3D* sky = m_pTerrain->GetScene()->FindObject("Sky.nif");
    ASSERT_NE(sky, nullptr);
    services::cl_Vector3 glow;
    ASSERT_TRUE(drawcore::cl_VectorProperty::GetValueVector(*sky, "Emissive", glow));
    EXPECT_FLOAT_EQ(glow.x, static_cast<float>(c.emissive));
    EXPECT_FLOAT_EQ(glow.y,
                    c.noCycle ? 1.0f : 0.9f);  // white; at 0 the cycle's sun is (1, 0.9, 0.8)
  }
}

// Rain from 0.11 (snow in winter); 0.1 is none. The intensity goes only on a change above 0.01,
// the type only on a change, the wind every frame.
TEST_F(TerrainTest, ParticlesFollowTheWeatherAndAreSentOnChange) {
  SetUpTerrain();
  struct st_Case {
    float particles;
    en_Season season;
    int type;
  } const cases[] = {{0.1f, EN_SEASON_SUMMER, 0},
                     {0.11f, EN_SEASON_SUMMER, 1},
                     {0.11f, EN_SEASON_WINTER, 2},
                     {0.0f, EN_SEASON_WINTER, 0}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.particles);
    std::string const name = "Rain" + std::to_string(static_cast<int>(c.particles * 100)) + "s" +
                             std::to_string(c.season);
    WriteWeather(name, {c.particles, 0.0f, 0.0f, 0.3f});
    m_pTerrain->SetWeather(name.c_str(), 0.0f);
    m_pTerrain->ProcessPhysicsEvent(0.0f,
                                    0.1f);  // the old weathers are gone, the new one is steady
    m_spWorld->SetTime(c.season, 1400, 12, 0);
    m_pTerrain->SetupRenderData(0.0f, 0.1f);
    EXPECT_EQ(m_pTerrain->GetParticleType(), c.type);
  }
  auto const wind = CallsOf(record::EN_CALL_SET_WIND);
  ASSERT_EQ(wind.size(), 4u);
  EXPECT_FLOAT_EQ(static_cast<float>(wind[0].m_Args[0]), 0.707f);
  EXPECT_FLOAT_EQ(static_cast<float>(wind[0].m_Args[3]), 0.8f);      // the weather's wind + 0.5
  EXPECT_EQ(CallsOf(record::EN_CALL_SET_PARTICLE_TYPE).size(), 3u);  // 1, 2, 0

  record::ClearCalls();
  WriteWeather("Drizzle", {0.5f, 0.0f, 0.0f, 0.0f});
  m_pTerrain->SetWeather("Drizzle", 0.0f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  m_spWorld->SetTime(EN_SEASON_SUMMER, 1400, 12, 0);
  for (int frame = 0; frame < 3; ++frame) m_pTerrain->SetupRenderData(0.0f, 0.1f);
  m_pTerrain->GetWeathers().back()->SetParticles(0.505f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  auto const intensities = CallsOf(record::EN_CALL_SET_PARTICLE_INTENSITY);
  // The change of 0.5 and the new type (type, then the intensity again); 0.005 more is no change.
  ASSERT_EQ(intensities.size(), 2u);
  EXPECT_FLOAT_EQ(static_cast<float>(intensities[0].m_Args[0]), 0.5f);
}

// Thick fog shortens the view: density up to 100 keeps the range of sight, 150 gives three
// quarters of it, never below 10000. The range goes to the camera only when it changes by more
// than 10.
TEST_F(TerrainTest, FogShortensTheViewRange) {
  struct st_Case {
    int density;
    float rangeOfSight;
    float range;
  } const cases[] = {
      {50, 40000.0f, 40000.0f},  {100, 40000.0f, 40000.0f},
      {150, 40000.0f, 30000.0f}, {150, 12000.0f, 10000.0f},
      {150, 10012.0f, 10000.0f}, {150, 10008.0f, 10008.0f}};  // 10000 is only 8 away: kept
  SetUpTerrain();
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.density);
    SettingF("GFX", "RangeOfSight", c.rangeOfSight);
    ASSERT_TRUE(m_pTerrain->InitRenderData());
    cl_LightManager& lights = *m_pTerrain->GetLightManager();
    for (int set = 0; set < st_Season::kSetCount; ++set) {
      st_LightSet light = lights.GetLightSet(EN_SEASON_SPRING, set);
      light.m_FogDensity = c.density;
      lights.SetLightSet(EN_SEASON_SPRING, set, light);
    }
    m_spWorld->SetTime(EN_SEASON_SPRING, 1400, 12, 0);
    record::ClearCalls();
    for (int frame = 0; frame < 3; ++frame) m_pTerrain->SetupRenderData(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(m_pTerrain->GetAppliedViewRange(), c.range);
    auto const clips = CallsOf(record::EN_CALL_SET_CLIP_RANGE);
    EXPECT_EQ(clips.size(), c.range == c.rangeOfSight ? 0u : 1u);
    if (!clips.empty()) {
      EXPECT_FLOAT_EQ(static_cast<float>(clips[0].m_Args[1]), c.range);
    }
    EXPECT_EQ(m_pTerrain->GetScene()->GetValueInt("FadeOut"), static_cast<int>(c.range));
  }
}

// A sky request during a cross-fade is ignored; the next one after it fades over its own time.
TEST_F(TerrainTest, TheSkyFadesOneChangeAtATime) {
  cl_SmartPointer<cl_SkyProbe> sky = new cl_SkyProbe();
  ASSERT_TRUE(sky->Init(m_spWorld, nullptr));
  sky->SetNextSkyBox("A.dds", 15.0f);  // the first sky is shown at once
  EXPECT_TRUE(sky->GetCurrentSkyBox() == "A.dds");
  EXPECT_LT(sky->GetSkyBlendRemaining(), 0.0f);
  sky->SetNextSkyBox("B.dds", 15.0f);
  sky->SetNextSkyBox("C.dds", 15.0f);  // ignored
  EXPECT_TRUE(sky->GetNextSkyBox() == "B.dds");
  sky->SetupWeather(0.0f, 10.0f);
  EXPECT_FLOAT_EQ(sky->GetSkyBlendRemaining(), 5.0f);
  sky->SetNextSkyBox("C.dds", 15.0f);  // still fading: ignored
  sky->SetupWeather(0.0f, 6.0f);
  EXPECT_TRUE(sky->GetCurrentSkyBox() == "B.dds");
  sky->SetNextSkyBox("C.dds", 15.0f);
  EXPECT_TRUE(sky->GetNextSkyBox() == "C.dds");
  EXPECT_FLOAT_EQ(sky->GetSkyBlendRemaining(), 15.0f);
  sky->CleanUp();
}

// Clouds turn the noon sky to rain over 15 seconds; the blend goes to the sky only when it moves
// by more than 0.01.
TEST_F(TerrainTest, TheSkyBlendIsSentOnlyOnChange) {
  SetUpTerrain();
  m_spWorld->SetTime(EN_SEASON_SPRING, 1400, 12, 0);
  m_pTerrain->SetupRenderData(0.0f, 0.1f);
  EXPECT_TRUE(m_pTerrain->GetCurrentSkyBox() == "Skybox_day_05.dds");
  WriteWeather("Clouds", {0.0f, 0.9f, 0.0f, 0.0f});
  m_pTerrain->SetWeather("Clouds", 0.0f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  record::ClearCalls();
  int const frames = 40;
  for (int frame = 0; frame < frames; ++frame) {
    m_pTerrain->SetupRenderData(0.0f, 0.1f);
    m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  }
  EXPECT_TRUE(m_pTerrain->GetNextSkyBox() == "Skybox_rain_01.dds");
  std::vector<std::string> const constants = NamesOf(record::EN_CALL_SET_SHADER_CONSTANT);
  int const blends =
      static_cast<int>(std::count(constants.begin(), constants.end(), "BlendFactor"));
  // 0.1 s of 15.01 is a step of 0.0067: every second frame moves the blend far enough.
  EXPECT_GE(blends, frames / 2 - 1);
  EXPECT_LE(blends, frames / 2 + 1);
}

// A new day starts the newest weather again with a short fade; the older ones fade out. Weathers
// that have faded out are dropped; levels that are all 0 give values of 0.
TEST_F(TerrainTest, WeathersFadeAndADayChangeRestartsTheNewest) {
  WriteWeather("Fine", {0.0f, 0.2f, 0.0f, 0.2f});
  WriteWeather("Rain", {0.8f, 1.0f, 0.6f, 0.6f});
  ASSERT_TRUE(m_pTerrain->SetWeather("Fine", 10.0f));
  EXPECT_EQ(m_pTerrain->GetWeatherValue(cl_Weather::EN_VALUE_CLOUD_FACTOR), 0.0f);  // level 0
  m_pTerrain->ProcessPhysicsEvent(0.0f, 10.0f);  // Fine steady; the day is noted
  EXPECT_FLOAT_EQ(m_pTerrain->GetWeatherValue(cl_Weather::EN_VALUE_CLOUD_FACTOR), 0.2f);
  ASSERT_TRUE(m_pTerrain->SetWeather("Rain", 4.0f));
  m_pTerrain->ProcessPhysicsEvent(0.0f, 1.0f);  // Fine 0.75, Rain 0.25
  EXPECT_FLOAT_EQ(m_pTerrain->GetWeatherValue(cl_Weather::EN_VALUE_PARTICLES), 0.2f);
  EXPECT_FLOAT_EQ(m_pTerrain->GetWeatherValue(cl_Weather::EN_VALUE_CLOUD_FACTOR), 0.4f);

  cl_OrvelTime tomorrow;
  tomorrow.Set(m_spWorld->Round() + 1, 0, 0);
  m_spWorld->SetClock(tomorrow);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.05f);
  // Fine (at 0.75) and the first Rain (at 0.25) fade out over 0.1 s from where they are, a new
  // Rain fades in over 0.1 s: the first Rain has gone, Fine is at 0.25, the new Rain half way.
  ASSERT_EQ(m_pTerrain->GetWeathers().size(), 2u);
  EXPECT_TRUE(m_pTerrain->GetWeathers()[0]->GetWeatherName() == "Fine");
  EXPECT_EQ(m_pTerrain->GetWeathers()[0]->GetState(), cl_Weather::EN_STATE_FADE_OUT);
  EXPECT_NEAR(m_pTerrain->GetWeathers()[0]->GetLevel(), 0.25f, 1e-5f);
  EXPECT_TRUE(m_pTerrain->GetWeathers()[1]->GetWeatherName() == "Rain");
  EXPECT_FLOAT_EQ(m_pTerrain->GetWeathers()[1]->GetLevel(), 0.5f);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  ASSERT_EQ(m_pTerrain->GetWeathers().size(), 1u);  // the two faded out
  EXPECT_TRUE(m_pTerrain->GetWeathers()[0]->GetWeatherName() == "Rain");
  EXPECT_FLOAT_EQ(m_pTerrain->GetWeatherValue(cl_Weather::EN_VALUE_LIGHT), 0.6f);
}

// Weathers that end leave the others in the order they came: when the oldest goes first, the
// newest is still the one a new day starts again.
TEST_F(TerrainTest, TheNewestWeatherStaysTheCurrentOne) {
  for (char const* name : {"Early", "Middle", "Late"}) WriteWeather(name, {0.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(m_pTerrain->SetWeather("Early", 0.0f));
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.1f);
  ASSERT_TRUE(m_pTerrain->SetWeather("Middle", 10.0f));
  m_pTerrain->ProcessPhysicsEvent(0.0f, 9.5f);  // Early at 0.05, Middle at 0.95
  ASSERT_TRUE(m_pTerrain->SetWeather("Late", 10.0f));
  m_pTerrain->ProcessPhysicsEvent(0.0f, 1.0f);  // Early ends first
  ASSERT_EQ(m_pTerrain->GetWeathers().size(), 2u);
  EXPECT_TRUE(m_pTerrain->GetWeathers()[0]->GetWeatherName() == "Middle");
  EXPECT_TRUE(m_pTerrain->GetWeathers()[1]->GetWeatherName() == "Late");
  cl_OrvelTime tomorrow;
  tomorrow.Set(m_spWorld->Round() + 1, 0, 0);
  m_spWorld->SetClock(tomorrow);
  m_pTerrain->ProcessPhysicsEvent(0.0f, 0.05f);
  EXPECT_TRUE(m_pTerrain->GetWeathers().back()->GetWeatherName() == "Late");
  EXPECT_EQ(m_pTerrain->GetWeathers().back()->GetState(), cl_Weather::EN_STATE_FADE_IN);
}

// Weather names come from scripts and savegames: one that would leave "Weather/" starts nothing.
TEST_F(TerrainTest, AWeatherNameStaysInTheWeatherFolder) {
  for (char const* name : {"../Evil", "Sub/Fine", "C:Fine", "..", "", "Sub\\Fine"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(m_pTerrain->SetWeather(name, 1.0f));
  }
  EXPECT_TRUE(m_pTerrain->GetWeathers().empty());
}

// The light dialog's edits reach the terrain of "\World\Terrain" at once, each field by its own
// setter: the terrain light's angle turns the ground's light, the sun light's angle the sun, the
// shadow angle the sky; the season follows when the dialog marked it. Without that terrain the
// edit is kept and logged.
TEST_F(TerrainTest, TheLightDialogsEditsReachTheTerrain) {
  SetUpTerrain();
  cl_LightManager& lights = *m_pTerrain->GetLightManager();
  st_LightSet light;
  light.m_AmbientR = 10, light.m_AmbientG = 20, light.m_AmbientB = 30;
  light.m_TerrainDiffuseR = 40, light.m_TerrainDiffuseG = 50, light.m_TerrainDiffuseB = 60;
  light.m_TerrainLightAngle = 90.0f, light.m_TerrainLightSlope = 45.0f;
  light.m_SunR = 70, light.m_SunG = 80, light.m_SunB = 90;
  light.m_SunAngle = 180.0f, light.m_SunSlope = 0.0f;
  light.m_ShadowR = light.m_ShadowG = light.m_ShadowB = 1;
  light.m_ShadowAngle = 33.0f, light.m_ShadowSlope = 45.0f;
  light.m_FogR = 100, light.m_FogG = 110, light.m_FogB = 120, light.m_FogDensity = 70;
  light.m_LandscapeR = 130, light.m_LandscapeG = 140, light.m_LandscapeB = 150;

  {
    services::cl_LogCapture log;
    lights.SetLightSet(EN_SEASON_SUMMER, 4, light);
    EXPECT_TRUE(log.Contains(services::EN_LOG_LEVEL_WARNING, "no terrain"));
    EXPECT_TRUE(record::Calls().empty());
    EXPECT_EQ(lights.GetLightSet(EN_SEASON_SUMMER, 4), light);
  }

  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
  lights.SetLightSet(EN_SEASON_SUMMER, 4, light);
  auto near = [](float a, double b) { return std::fabs(static_cast<double>(a) - b) < 1e-5; };
  auto rgb = [&](services::cl_RGBA const& c, int r, int g, int b) {
    return near(c.r, r / 255.0) && near(c.g, g / 255.0) && near(c.b, b / 255.0);
  };
  auto shader = [&](char const* name, int r, int g, int b) {
    float v[3] = {-1.0f, -1.0f, -1.0f};
    m_pRenderer->GetGlobalShaderValue(name, 12, v);
    return near(v[0], r / 255.0) && near(v[1], g / 255.0) && near(v[2], b / 255.0);
  };
  EXPECT_TRUE(rgb(m_pTerrain->GetAmbientLight()->GetAmbientColor(), 10, 20, 30));
  EXPECT_TRUE(shader("TerrainDiffuse", 40, 50, 60));
  EXPECT_TRUE(rgb(m_pTerrain->GetSunLight()->GetDiffuseColor(), 70, 80, 90));
  EXPECT_TRUE(shader("TerrainAmbient", 130, 140, 150));
  // Angle 90, slope 45: (sin, -cos) × (1 - 0.5²) with slope 0.5, the ground's light along
  // normalise(0.75, -0.5, 0).
  auto const ground = CallsOf(record::EN_CALL_SET_LIGHT_DIRECTION);
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_NEAR(ground[0].m_Args[0], 0.75 / std::sqrt(0.8125), 1e-5);
  EXPECT_NEAR(ground[0].m_Args[1], -0.5 / std::sqrt(0.8125), 1e-5);
  EXPECT_NEAR(ground[0].m_Args[2], 0.0, 1e-5);
  // Angle 180, slope 0: the sun looks along (0, 0, 1), the first column of its rotation.
  services::cl_Matrix3x4 sun;
  m_pTerrain->GetSunLight()->GetLightObject()->GetRotationMatrix(sun);
  EXPECT_NEAR(sun.m[0][0], 0.0, 1e-5);
  EXPECT_NEAR(sun.m[1][0], 0.0, 1e-5);
  EXPECT_NEAR(sun.m[2][0], 1.0, 1e-5);
  services::cl_Vector3 sky;
  m_pTerrain->GetScene()->FindObject("Sky.nif")->GetRotation(sky);
  EXPECT_FLOAT_EQ(sky.y, 33.0f);
  EXPECT_FLOAT_EQ(ShaderValue("ShadowIntensity"), 0.5f);
  auto const fog = CallsOf(record::EN_CALL_SET_FOG);
  ASSERT_EQ(fog.size(), 1u);
  std::vector<double> const fogArgs = {1, 100 / 255.0, 110 / 255.0, 120 / 255.0, 0, 0, 0.7};
  ASSERT_EQ(fog[0].m_Args.size(), fogArgs.size());
  for (size_t i = 0; i < fogArgs.size(); ++i) EXPECT_NEAR(fog[0].m_Args[i], fogArgs[i], 1e-6) << i;
  EXPECT_EQ(m_pTerrain->GetSeasonLook(), cl_Terrain::kSummerLook);

  // The season mark makes the next send set the season's look, once.
  lights.SetLightSetProperty(EN_SEASON_WINTER, 0, -1, 0);
  EXPECT_EQ(m_pTerrain->GetSeasonLook(), cl_Terrain::kWinterLook);
  m_pTerrain->SetSeason(cl_Terrain::kSummerLook);
  lights.SetLightSetProperty(EN_SEASON_WINTER, 0, 2, 99);
  EXPECT_EQ(m_pTerrain->GetSeasonLook(), cl_Terrain::kSummerLook);
  EXPECT_NEAR(m_pTerrain->GetAmbientLight()->GetAmbientColor().r, 99 / 255.0, 1e-6);
  kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
}

// A mover that walks outdoors becomes the terrain's child and the HUD hears of it; any other
// object is only filed in the spatial index.
TEST_F(TerrainTest, MoversAreAdoptedAndOtherObjectsOnlyIndexed) {
  auto hud = huddouble::cl_HudDouble::Attach(*m_spGame);
  auto* plain =
      yarvo::DynamicCast<cl_OrvelObject>(m_spWorld->CreateNewObject("cl_OrvelObject", nullptr));
  cl_OrvelObject* mover = MakeMover(*m_spWorld);
  ASSERT_TRUE(plain && mover);
  ASSERT_TRUE(plain->SetMoveArea(m_pTerrain, true));
  EXPECT_EQ(plain->GetParent(), m_spWorld.Get());
  EXPECT_GE(plain->GetCellIndex(), 0);
  EXPECT_TRUE(hud->m_Events.empty());

  ASSERT_TRUE(mover->SetMoveArea(m_pTerrain, true));
  EXPECT_EQ(mover->GetParent(), m_pTerrain);
  ASSERT_EQ(hud->m_Events.size(), 1u);
  EXPECT_EQ(hud->m_Events[0]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
  EXPECT_EQ(hud->m_Events[0]->m_ObjectID, mover->GetID());

  cl_SmartPointer<cl_OrvelObject> keep = mover;
  ASSERT_TRUE(mover->SetMoveArea(nullptr, false));
  EXPECT_EQ(mover->GetParent(), nullptr);
  ASSERT_EQ(hud->m_Events.size(), 2u);
  EXPECT_EQ(hud->m_Events[1]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
}

}  // namespace
}  // namespace terraintest
