// The weather functions run by the sample world's weathers, and the camera functions on the
// player's camera controller, driven from Lua on the sample campaign's world.
#include <gtest/gtest.h>

#include <string>

#include "../../SourceCode/OrvelGameObjectsScript/CutsceneScriptSupport.h"
#include "HudDouble.h"
#include "SampleScriptFixture.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneCamera.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/Weather.h"

namespace weathercamerascriptfunctionstest {
namespace {

using namespace samplescript;
using yarvo::services::cl_Vector3;

class WeatherScriptFunctions : public SampleScriptTest {
 protected:
  cl_Terrain* Terrain() { return yarvo::DynamicCast<cl_Terrain>(m_pWorld->GetTerrain()); }
  // Lua code run at once in a script of the weather, inside the simulation step.
  void RunWeather(cl_Weather& weather, std::string const& code) {
    cl_InStep const step;
    cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
        new yarvo::playcore::cl_ScriptRunContext(&weather, nullptr, nullptr);
    std::string const chunk = "function probe_weather() " + code + " end";
    auto script = cl_LuaScriptMgr::GetInstance()->StartStringScript(chunk.c_str(), "probe_weather",
                                                                    context, nullptr);
    EXPECT_TRUE(script && !script->GetError()) << code;
  }
};

TEST_F(WeatherScriptFunctions, TheWeatherScriptsSetReadAndSwitchTheTerrainsWeather) {
  ASSERT_TRUE(StartSample());
  cl_Terrain* terrain = Terrain();
  ASSERT_TRUE(terrain && terrain->GetWeathers().size() == 1u);
  cl_SmartPointer<cl_Weather> fine = terrain->GetWeathers().front();
  // The game's first weather fades in first.
  for (int i = 0; i < 3000 && fine->GetState() != cl_Weather::EN_STATE_STEADY; ++i) Turn();
  ASSERT_EQ(fine->GetState(), cl_Weather::EN_STATE_STEADY);
  // In a weather script the setters answer true; elsewhere they set nothing and answer false.
  RunWeather(*fine,
             "set = Weather_SetLight(0.4) index4 = Weather_GetValue(4) "
             "season = Weather_GetSeason()");
  EXPECT_EQ(LuaText("set"), "true");
  EXPECT_EQ(LuaNumber("index4"), 0.0);
  EXPECT_EQ(LuaNumber("season"), static_cast<double>(m_pWorld->Season()));
  RunLua("outside = Weather_SetLight(0.9)");
  EXPECT_EQ(LuaText("outside"), "false");
  EXPECT_FLOAT_EQ(fine->GetValue(cl_Weather::EN_VALUE_LIGHT), 0.4f);

  // The switch: fine fades out, rain fades in; a weather fading out switches nothing more.
  RunWeather(*fine, "switched = Weather_SetWeather('Rain', 10)");
  EXPECT_EQ(LuaText("switched"), "false");
  ASSERT_EQ(terrain->GetWeathers().size(), 2u);
  cl_SmartPointer<cl_Weather> rain = terrain->GetWeathers().back();
  EXPECT_EQ(fine->GetState(), cl_Weather::EN_STATE_FADE_OUT);
  EXPECT_EQ(rain->GetState(), cl_Weather::EN_STATE_FADE_IN);
  RunWeather(*fine, "Weather_SetWeather('Fine', 1)");
  EXPECT_EQ(terrain->GetWeathers().size(), 2u);
  EXPECT_EQ(rain->GetState(), cl_Weather::EN_STATE_FADE_IN);
  // A name that leaves the weather folder is an argument error.
  RunWeather(*rain, "Weather_SetWeather('../Cutscenes/Vigil', 1)");
  EXPECT_EQ(terrain->GetWeathers().size(), 2u);
  EXPECT_NE(TakeWarnings().find("Weather_SetWeather: wrong parameter 1"), std::string::npos);

  // Within the fades the terrain's value is the level-weighted mean of both.
  Turn();
  ASSERT_GT(fine->GetLevel(), 0.0f);
  ASSERT_GT(rain->GetLevel(), 0.0f);
  RunWeather(*rain, "light = Weather_GetValue(2)");
  float const mean = (fine->GetValue(cl_Weather::EN_VALUE_LIGHT) * fine->GetLevel() +
                      rain->GetValue(cl_Weather::EN_VALUE_LIGHT) * rain->GetLevel()) /
                     (fine->GetLevel() + rain->GetLevel());
  EXPECT_NEAR(LuaNumber("light"), mean, 1e-5);

  // Rain's loops: an empty name stops channel 0 and leaves it quiet; channel 5 is no channel.
  ASSERT_TRUE(rain->GetChannel(0).m_bActive);
  RunWeather(*rain, "Weather_SetSoundLoop('', 0.5, 0, 1) Weather_SetSoundLoop('x.wav', 1, 5, 1)");
  EXPECT_FALSE(rain->GetChannel(0).m_bActive);

  // A draw of the world's generator, as the same seed gives it again.
  m_pWorld->SetRandomSeed(7);
  RunWeather(*rain, "drawn = Weather_Rand(1000)");
  m_pWorld->SetRandomSeed(7);
  EXPECT_EQ(LuaNumber("drawn"), m_pWorld->WorldRand(1000, __FILE__, __LINE__));

  // Both data-pack weathers run on through the game's hour without a script error.
  for (int i = 0; i < 600; ++i) Turn();
  EXPECT_EQ(terrain->GetWeathers().size(), 1u) << "fine has faded out";
  EXPECT_FLOAT_EQ(terrain->GetWeatherValue(0), 0.8f) << "rain's particles";
  EXPECT_EQ(ScriptErrors(), "");
}

// A whole game day of the sample world: fine in the morning, rain from noon, switched by a
// script of a game object, and past midnight, where the new day starts the rain again and the
// old rain fades out. Both data-pack weathers run throughout without a script error.
class WeatherScriptDay : public WeatherScriptFunctions {};

TEST_F(WeatherScriptDay, TheDataPackWeathersRunThroughAWholeDay) {
  constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
  constexpr int kNoon = 12;
  ASSERT_TRUE(StartSample());
  cl_Terrain* terrain = Terrain();
  ASSERT_TRUE(terrain && terrain->GetWeathers().size() == 1u);
  for (int i = 0; i < 24 * kTurnsPerHour && m_pWorld->Hour() != kNoon; ++i) Turn();
  ASSERT_EQ(m_pWorld->Hour(), kNoon);
  int const day = m_pWorld->Round();
  RunLua("Weather_SetWeather('Rain', 10)");
  ASSERT_EQ(terrain->GetWeathers().size(), 2u);
  // On to the next day, and an hour into it.
  int turns = 0;
  for (; turns < 25 * kTurnsPerHour && m_pWorld->Round() == day; ++turns) Turn();
  ASSERT_EQ(m_pWorld->Round(), day + 1) << "after " << turns << " turns";
  for (int i = 0; i < kTurnsPerHour; ++i) Turn();

  EXPECT_EQ(ScriptErrors(), "");
  ASSERT_EQ(terrain->GetWeathers().size(), 1u) << "the old rain and the fine weather are gone";
  cl_Weather const& rain = *terrain->GetWeathers().front();
  EXPECT_STREQ(rain.GetWeatherName().GetBuffer(), "Rain");
  EXPECT_EQ(rain.GetState(), cl_Weather::EN_STATE_STEADY);
  EXPECT_TRUE(rain.GetChannel(0).m_bActive) << "the rain's loop";
  EXPECT_TRUE(rain.GetChannel(1).m_bActive) << "the wind's loop";
  for (auto [index, value] : {std::pair{0, 0.8f}, {1, 1.0f}, {2, 0.8f}, {3, 0.6f}})
    EXPECT_FLOAT_EQ(terrain->GetWeatherValue(index), value) << index;
}

TEST(CameraAngles, WrapIntoOneTurn) {
  struct st_Case {
    float in, out;
  };
  for (st_Case c : {st_Case{370.0f, 10.0f},
                    {-10.0f, 350.0f},
                    {360.0f, 0.0f},
                    {-360.0f, 0.0f},
                    {0.0f, 0.0f},
                    {725.0f, 5.0f},
                    {-370.0f, 350.0f}})
    EXPECT_FLOAT_EQ(yarvo::orvelgameobjects::script::WrapCameraDegrees(c.in), c.out) << c.in;
}

class CameraScriptFunctions : public SampleScriptTest {
 protected:
  void Attach() {
    m_spCamera = huddouble::AttachCamera(*m_pGame);
    ASSERT_NE(m_spCamera, nullptr);
  }
  void TearDown() override {
    if (m_spCamera) m_pGame->DetachModule("CameraCtrl");
    m_spCamera = nullptr;
    SampleScriptTest::TearDown();
  }
  cl_SmartPointer<cl_OrvelCameraCtrl> m_spCamera;
};

TEST_F(CameraScriptFunctions, WithoutTheControllerQueriesAreFalseAndSettersDoNothing) {
  ASSERT_TRUE(StartSample());
  RunLua(
      "indoor = CameraIsIndoor() terrain = CameraIsTerrain() locked = CameraIsLocked() "
      "set = CameraTerrainSet() pos = CameraTerrainSetPos('Sim') "
      "building = CameraIndoorSetBuilding('Building') got = CameraIndoorGetBuilding('B') "
      "sight = CameraCheckLineOfSight('Sim') lock = CameraLock(1, 'Sim') "
      "CameraLockLookAt('Sim') CameraUnlock() CameraEnableUserUnlock(true) CameraBlend(1)",
      false);
  for (char const* name : {"indoor", "terrain", "locked", "set", "pos", "building", "got", "sight"})
    EXPECT_EQ(LuaText(name), "false") << name;
  EXPECT_EQ(LuaText("lock"), "") << "a type given: nothing to lock, no result";
  EXPECT_EQ(Refusals(), "");
}

TEST_F(CameraScriptFunctions, LockUnlockAndAimTheCamera) {
  ASSERT_TRUE(StartSample());
  Attach();
  m_spCamera->SwitchToMode(cl_OrvelCameraCtrl::CAMMODE_NORMAL);
  // A missing target is false; the camera is never locked by a view it cannot see from.
  RunLua("noTarget = CameraLock(1, 'Nobody')", false);
  EXPECT_EQ(LuaText("noTarget"), "false");
  // The first of the market's views that sees the sim both ways locks the camera there.
  RunLua("CameraLock('MarketStalls', 'Sim') locked = CameraIsLocked()", false);
  EXPECT_EQ(LuaText("locked"), "true");
  EXPECT_EQ(m_spCamera->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_LOCKED);
  EXPECT_EQ(m_spCamera->GetValueInt("CutsceneContextID"), m_pSim->GetID());
  // Another context cannot unlock it; -1 (no simulation object) can.
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> mine = m_spContext;
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_pOther, m_spHolder, nullptr);
  RunLua("CameraUnlock()", false);
  EXPECT_EQ(m_spCamera->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_LOCKED);
  m_spContext = new yarvo::playcore::cl_ScriptRunContext(nullptr, m_spHolder, nullptr);
  RunLua("CameraUnlock()", false);
  EXPECT_EQ(m_spCamera->GetValueInt("CamMode"), cl_OrvelCameraCtrl::CAMMODE_NORMAL);
  m_spContext = mine;
  RunLua("CameraEnableUserUnlock(true)", false);
  EXPECT_EQ(m_spCamera->GetValueInt("UserUnlockable"), 1);
  RunLua("CameraEnableUserUnlock(false)", false);
  EXPECT_EQ(m_spCamera->GetValueInt("UserUnlockable"), 0);
  EXPECT_EQ(ScriptErrors(), "");
}

TEST_F(CameraScriptFunctions, TheCutsceneCameraLooksFromItsViews) {
  ASSERT_TRUE(StartSample());
  Attach();
  cl_Cutscene* vigil = m_pWorld->GetCutsceneMgr()->CreateCutscene("Vigil");
  ASSERT_NE(vigil, nullptr);
  Name("Vigil", vigil);
  RunLua("CutsceneCameraCreate('Vigil', 'Sim')", false);
  cl_CutsceneCamera* camera = vigil->GetCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetAreaID(), m_pSim->GetMoveAreaID());
  // No custom view: the eye at the sim, the focus 100 above it, the heading as the sim's.
  cl_Vector3 const place = m_pSim->GetPosition();
  float const heading = m_pSim->GetRotation().y;
  RunLua("CutsceneCameraSetRelativePosition('Vigil', 4, 'Sim')", false);
  EXPECT_FLOAT_EQ(camera->GetEyePos().x, place.x);
  EXPECT_FLOAT_EQ(camera->GetEyePos().z, place.z);
  EXPECT_FLOAT_EQ(camera->GetFocus().y, place.y + 100.0f);
  EXPECT_FLOAT_EQ(camera->GetRotation().y,
                  yarvo::orvelgameobjects::script::WrapCameraDegrees(heading));
  // "Portrait": the offset turned by the heading, its angle added to it.
  RunLua("CutsceneCameraSetRelativePosition('Vigil', 'Portrait', 'Sim')", false);
  cl_Vector3 offset(0.0f, 170.0f, 120.0f);
  offset.RotateY(heading);
  EXPECT_NEAR(camera->GetEyePos().x, place.x + offset.x, 1e-3);
  EXPECT_NEAR(camera->GetEyePos().z, place.z + offset.z, 1e-3);
  EXPECT_FLOAT_EQ(camera->GetRotation().x, 5.0f);
  EXPECT_FLOAT_EQ(camera->GetRotation().y,
                  yarvo::orvelgameobjects::script::WrapCameraDegrees(180.0f + heading));
  // A blend restarts from where the camera is.
  RunLua("CutsceneCameraBlend('Vigil', 3, 1)", false);
  EXPECT_EQ(camera->GetBlendMode(), 1);
  // Released while shown, the vigil hears of it once; a camera not shown stays.
  auto* mode = yarvo::DynamicCast<cl_CutsceneCameraMode>(
      m_spCamera->GetChildAt(cl_OrvelCameraCtrl::CAMMODE_CUTSCENE));
  ASSERT_NE(mode, nullptr);
  mode->SetCutsceneCamera(nullptr);
  RunLua("CutsceneCameraRelease('Vigil')", false);
  EXPECT_EQ(vigil->GetCamera(), camera) << "not shown: kept";
  mode->SetCutsceneCamera(camera);
  // As a cutscene's script releases it, inside the simulation step.
  RunLua("CutsceneCameraRelease('Vigil')");
  EXPECT_EQ(vigil->GetCamera(), nullptr);
  EXPECT_EQ(ScriptErrors(), "");
  EXPECT_FLOAT_EQ(vigil->GetAliasDataHolder()->GetDataFloat("CameraDisabled"), 1.0f)
      << TakeWarnings();
}

TEST_F(CameraScriptFunctions, BadCallsGiveTheFailureValueAndNameTheFunction) {
  ASSERT_TRUE(StartSample());
  Attach();
  AddGone();
  EXPECT_EQ(RunCases("Test/Game/CameraWeather.lua"), "");
  EXPECT_EQ(ScriptErrors(), "");
  std::string const warnings = TakeWarnings();
  for (char const* name :
       {"CameraFollow: too few", "CameraFollow: wrong parameter 1", "CameraFollow: the object",
        "CameraCheckLineOfSight: too few", "CameraIndoorGetRoom: wrong parameter 1",
        "CameraLock: wrong parameter 2", "CameraBlend: wrong parameter 1",
        "CameraEnableUserUnlock: wrong parameter 1",
        "CutsceneCameraCreate: ", "CutsceneCameraSetRelativePosition: too few",
        "Weather_GetValue: wrong parameter 1", "Weather_Rand: too few",
        "Weather_SetWeather: too few", "Weather_SetWeather: wrong parameter 1 - the weather",
        "Weather_SetSoundLoop: wrong", "Weather_SetLight: wrong parameter 1"})
    EXPECT_NE(warnings.find(name), std::string::npos) << name << "\n" << warnings;
}

TEST_F(CameraScriptFunctions, TwoWorldsOfOneSeedSaveTheSameBytesWhereverTheirCamerasLook) {
  auto play = [&](bool elsewhere) {
    EXPECT_TRUE(StartSample(31));
    Attach();
    if (elsewhere) {
      RunLua(
          "CameraTerrainSetPos('Building', 900, 30) CameraFollow('Other') "
          "CameraLock('MarketStalls', 'Other') CameraLockLookAt('Building') CameraBlend(2, 1)",
          false);
    } else {
      RunLua("CameraTerrainSetPos('Sim')", false);
    }
    RunLua(
        "CreateCutscene('Vigil', 'Vigil') CutsceneAddSim('Vigil', 'Sim') "
        "CutsceneSetTimeBar('Vigil', 1) CutsceneCallScheduled('Vigil', 'Watch')");
    for (int i = 0; i < 20; ++i) Turn();
    std::vector<unsigned char> const saved = MaskedSave();
    m_pGame->DetachModule("CameraCtrl");
    m_spCamera = nullptr;
    EndSample();
    return saved;
  };
  std::vector<unsigned char> const here = play(false);
  std::vector<unsigned char> const there = play(true);
  ASSERT_FALSE(here.empty());
  EXPECT_TRUE(here == there) << datapackday::FirstDifference(here, there);
  EXPECT_EQ(ScriptErrors(), "");
}

}  // namespace
}  // namespace weathercamerascriptfunctionstest
