// Settings layered from "config.ini" and the user's file, and the renderer set-up they drive.
#include "GameFixture.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Effect3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "services/IniFile.h"

namespace gametest {

using yarvo::kernel::cl_Core;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;
namespace frame = yarvo::shellkit::testing;

namespace {

// "config<user>.ini" of the user this process runs as.
std::string SettingsUserConfigName() {
  // The name is put together from the application's user name in the reduced form that cl_IniFile
  // gives it, so a file written under it is the one the game looks for.
  yarvo::kernel::cl_String user = yarvo::shellkit::i_Application::GetInstance()->GetNameOfUser();
  return "config" + yarvo::services::cl_IniFile::ReduceUserName(user.GetBuffer()) + ".ini";
}

// Ends the game at its first turn.
void QuitAtOnce() {
  // The message goes out in the turn hook, so start-up and the m_Started hook are over by then and
  // the values a test reads there have been taken.
  g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
}

}  // namespace

TEST_F(GameTest, SettingsLayerTheUserFileOverTheCommonOneKeyByKey) {
  // The file leaves out ScreenHeight on purpose: width comes from here and height from the common
  // file, which shows that the layers are merged by key and not by section. The lower-case "gfx"
  // has to meet the section of the common file.
  WriteUserFile(
      SettingsUserConfigName(),
      "[gfx]\nScreenWidth = 800\nGamma = 1.5\n[Game]\nTestKey = 7\n[Extra]\nName = \"a b\"\n");
  int defaultBefore = 0;
  cl_LogCapture log;
  g_Hooks.m_Construct = [&](cl_TestGame& game) {
    // This hook runs before the settings are loaded, so the caller's default of 42 comes back.
    defaultBefore = game.GetSettingInt("GFX", "ScreenWidth", 42);
    game.SetSettingInt("GFX", "ScreenWidth", 1);  // no settings yet: logged, nothing set
  };
  // The values are collected while the game runs and compared after Start has returned.
  struct st_Seen {
    int m_Width, m_Height, m_Missing, m_NoSection, m_GameKey;
    float m_Gamma;
    std::string m_Name, m_Language, m_Set;
  } seen{};
  g_Hooks.m_Started = [&](cl_TestGame& game) {
    seen.m_Width = game.GetSettingInt("GFX", "ScreenWidth", 0);  // the user's file
    seen.m_Height =
        game.GetSettingInt("gfx", "ScreenHeight", 0);  // config.ini; sections in any case
    seen.m_Missing = game.GetSettingInt("GFX", "NoSuchKey", -5);
    // The key exists under "GFX", but a key is not looked for in other sections, so the default -6
    // comes back.
    seen.m_NoSection = game.GetSettingInt("NoSection", "ScreenWidth", -6);
    seen.m_Gamma = game.GetSettingFloat("GFX", "Gamma", 0.0f);
    seen.m_Name = game.GetSettingString("extra", "Name", "");
    seen.m_Language = game.GetSettingString("GAME", "Language", "");
    game.GetValueInt("TestKey", seen.m_GameKey);  // "Game" keys sit on the game object too
    // Setting a key in an unknown section creates the section, and reading it back in lower case
    // finds it.
    game.SetSettingString("NewSection", "Key", "value");
    seen.m_Set = game.GetSettingString("newsection", "Key", "");
  };
  QuitAtOnce();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(defaultBefore, 42);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "setting GFX/ScreenWidth not set"));
  EXPECT_EQ(seen.m_Width, 800);
  // The height of the common file survives although the user's file has a section of the same
  // name.
  EXPECT_EQ(seen.m_Height, 480);
  EXPECT_EQ(seen.m_Missing, -5);
  EXPECT_EQ(seen.m_NoSection, -6);
  EXPECT_FLOAT_EQ(seen.m_Gamma, 1.5f);
  EXPECT_EQ(seen.m_Name, "a b");
  EXPECT_EQ(seen.m_Language, "english");
  EXPECT_EQ(seen.m_GameKey, 7);
  EXPECT_EQ(seen.m_Set, "value");
}

// Start-up may correct the bloom setting before it picks the camera's effect, so the test looks at
// the setting and at the effect separately.
TEST_F(GameTest, ShaderVersionsAndBloomSettingChooseTheCameraEffect) {
  struct st_Case {
    float m_Vertex, m_Pixel;
    int m_Bloom;
    int m_BloomAfter;      // the setting after start-up
    int m_Ocean;           // GFX/OceanShader after start-up, -1 when not written
    char const* m_Effect;  // null: none
  } const cases[] = {
      {1.1f, 3.0f, 1, 1, -1, "cl_GBloomEffect"},
      {1.1f, 1.4f, 1, 0, 0, nullptr},
      {2.0f, 2.0f, 2, 2, -1, "cl_G2PassBloomEffect"},
      {2.0f, 2.0f, 3, 3, -1, nullptr},
  };
  // With vertex version 1.1, pixel version 3.0 keeps bloom 1 and gives cl_GBloomEffect, while 1.4
  // sets bloom and OceanShader to 0 and gives no effect. With 2.0 for both, bloom 2 gives the
  // two-pass effect; bloom 3 stays as set but brings no effect.
  for (st_Case const& c : cases) {
    // The versions must be in place before Start, since they are taken into account during
    // start-up.
    yarvo::platform::renderer::testing::SetShaderVersions(c.m_Vertex, c.m_Pixel);
    WriteUserFile(SettingsUserConfigName(),
                  "[GFX]\nBloomEffect = " + std::to_string(c.m_Bloom) + "\n");
    // No case expects -2 or "-", so a hook that did not run cannot pass for a result.
    int bloom = -2, ocean = -2;
    std::string effect = "-";
    g_Hooks.m_Started = [&](cl_TestGame& game) {
      bloom = game.GetSettingInt("GFX", "BloomEffect", -1);
      ocean = game.GetSettingInt("GFX", "OceanShader", -1);
      yarvo::drawcore::i_Camera3D* camera = game.GetMainCamera();
      // A missing camera and a camera without effects both give an empty text, which is what a
      // null m_Effect is compared with below.
      effect =
          camera && camera->GetPostEffectCount() > 0 ? camera->GetPostEffect(0)->GetName() : "";
    };
    QuitAtOnce();
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(bloom, c.m_BloomAfter) << c.m_Bloom;
    EXPECT_EQ(ocean, c.m_Ocean) << c.m_Bloom;
    EXPECT_EQ(effect, c.m_Effect ? c.m_Effect : "") << c.m_Bloom;
    // The test framework prepares the fixture once per test, so the loop renews it by hand. SetUp
    // also follows the last pass, which leaves the framework's own TearDown something to take
    // down.
    TearDown();
    SetUp();
  }
}

TEST_F(GameTest, RendererPropertiesFollowTheSettings) {
  // Zero and a negative distance leave the renderer without the property; 250 is passed on as it
  // is.
  for (int distance : {0, -3, 250}) {
    WriteUserFile(SettingsUserConfigName(),
                  "[GFX]\nShadowDistance = " + std::to_string(distance) + "\nClothFPS = 30\n");
    // Starts as true so that the passes with 0 and -3 fail if the hook does not run.
    bool hasShadow = true;
    int shadow = 0, cloth = 0;
    float aspect = 0;
    g_Hooks.m_Started = [&](cl_TestGame& game) {
      hasShadow = game.GetRenderer()->GetValueInt("ShadowDist", shadow);
      game.GetRenderer()->GetValueInt("ClothFPS", cloth);
      aspect = game.GetMainCamera()->GetAspectRatio();
    };
    QuitAtOnce();
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(hasShadow, distance > 0) << distance;
    if (distance > 0) {
      EXPECT_EQ(shadow, distance);
    }
    EXPECT_EQ(cloth, 30);
    // The ratio is height over width, so 480 by 640 gives 0.75 and not 1.33. The user's file names
    // no size here.
    EXPECT_FLOAT_EQ(aspect, 480.0f / 640.0f);
    TearDown();
    SetUp();
  }
}

// The size is tried as set, then as 1024 by 768. The settings must end up with the size the device
// really has.
TEST_F(GameTest, ARefusedSizeFallsBackTo1024By768AndWritesItBack) {
  WriteUserFile(SettingsUserConfigName(), "[GFX]\nScreenWidth = 800\nScreenHeight = 600\n");
  yarvo::platform::renderer::testing::RefuseDeviceSize(800, 600);
  cl_LogCapture log;
  int width = 0, height = 0;
  unsigned deviceWidth = 0, deviceHeight = 0;
  g_Hooks.m_After3D = [&](cl_TestGame& game, bool) {
    width = game.GetSettingInt("GFX", "ScreenWidth", 0);
    height = game.GetSettingInt("GFX", "ScreenHeight", 0);
    // The sizes stay 0 if there is no renderer, which the checks below report without a null
    // access here.
    if (game.GetRenderer()) game.GetRenderer()->GetScreenSize(deviceWidth, deviceHeight);
  };
  QuitAtOnce();
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR,
                   "Failed to initialize renderer with active settings: Width: 800 Height: 600"));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  EXPECT_EQ(deviceWidth, 1024u);
  EXPECT_EQ(deviceHeight, 768u);
}

TEST_F(GameTest, AFailedStartTakesDownWhatItStarted) {
  WriteUserFile(SettingsUserConfigName(), "[GFX]\nScreenWidth = 800\nScreenHeight = 600\n");
  yarvo::platform::renderer::testing::RefuseDeviceSize(800, 600);
  // With the fallback refused as well, there is no size left to try and the start has to fail.
  yarvo::platform::renderer::testing::RefuseDeviceSize(1024, 768);
  // Tracing is switched on before Start so that the steps of both start and shutdown are recorded.
  trace::EnableTrace(true);
  cl_LogCapture log;
  bool result = true;
  int width = 0;
  bool started = false;
  g_Hooks.m_After3D = [&](cl_TestGame& game, bool ok) {
    result = ok;
    width = game.GetSettingInt("GFX", "ScreenWidth", 0);
  };
  g_Hooks.m_Started = [&](cl_TestGame&) { started = true; };
  // Start returns 0 for a failed start too, so the outcome is taken from the hook. No turn hook is
  // set: the call has to come back without a quit message.
  EXPECT_EQ(Start(), 0);
  EXPECT_FALSE(result);
  EXPECT_FALSE(started);
  // Written back even though the fallback failed as well.
  EXPECT_EQ(width, 1024);
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR,
                   "Failed to initialize renderer with default settings: Width: 1024 Height: 768"));
  // Everything started is gone again: modules, nodes, libraries.
  std::vector<std::string> const& steps = trace::Trace();
  ASSERT_FALSE(steps.empty());
  // The kernel library must be the last to go, after the modules and nodes have been taken down.
  EXPECT_EQ(steps.back(), "ExitLib kernel");
  // A detach step shows that the module had been attached, so the failure came after part of the
  // game was up.
  EXPECT_NE(std::find(steps.begin(), steps.end(), "Detach ScriptCtrl"), steps.end());
  for (char const* path :
       {"\\Application\\Game", "\\Settings", "\\ScriptMgr", "\\Database", "\\Console"})
    EXPECT_EQ(cl_Core::GetInstance()->FindNode(path), nullptr) << path;
  EXPECT_EQ(yarvo::drawcore::i_Renderer3D::GetInstance(), nullptr);
}

TEST_F(GameTest, WithoutOwnWindowTheRendererComesWithTheExternalWindow) {
  // The property is set at construction because start-up decides by it whether to open a window of
  // its own.
  g_Hooks.m_Construct = [](cl_TestGame& game) { game.SetValueInt("NoMainWindow", 1); };
  // Both start with the opposite of what is expected, so the test fails if the hook does not run.
  bool before = true;
  bool after = false;
  g_Hooks.m_Started = [&](cl_TestGame& game) {
    before = game.GetRenderer() != nullptr;
    // The renderer has to exist as soon as this call returns, together with its main camera node,
    // and not a turn later.
    EXPECT_TRUE(game.SetExternalMainWindow("1"));
    after = game.GetRenderer() != nullptr &&
            cl_Core::GetInstance()->FindNode("\\Renderer\\MainCam") != nullptr;
  };
  QuitAtOnce();
  EXPECT_EQ(Start(), 0);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

TEST_F(GameTest, TheDatabaseIsImportedAndWithoutItTheGameDoesNotStart) {
  int tables = -1;
  g_Hooks.m_Started = [&](cl_TestGame&) {
    auto* database = cl_Core::GetInstance()->FindNode("\\Database");
    // A missing node gives -1 and an empty database 0; both fail the check for more than 0 tables.
    tables = database ? database->GetChildCnt() : -1;
  };
  QuitAtOnce();
  EXPECT_EQ(Start(), 0);
  EXPECT_GT(tables, 0);
  // A data root without the file, and one whose file is damaged: the start ends before any
  // module, state or turn, and leaves nothing registered behind.
  for (char const* damage : {"", "not a database"}) {
    TearDown();
    SetUp();
    // The file is removed in both passes. For the empty text it stays away; otherwise the damaged
    // one takes its place.
    fs::remove(m_User / "db" / "tables.dbt");
    if (*damage) WriteUserFile("db/tables.dbt", damage);
    cl_LogCapture log;
    bool started = false;
    int turns = 0;
    g_Hooks.m_Started = [&](cl_TestGame&) { started = true; };
    // The hook still quits, so a game that started against expectation would end and be reported
    // instead of running on. The first turn is number 0, hence the 1 added: a 0 left in turns
    // means no turn at all.
    g_Hooks.m_Turn = [&](cl_TestGame& game, int turn) {
      turns = turn + 1;
      game.SendCustomMessage("Game", "quit");
    };
    trace::EnableTrace(true);
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "#E i_Game: Database import error.")) << damage;
    EXPECT_FALSE(started) << damage;
    EXPECT_EQ(turns, 0) << damage;
    std::vector<std::string> const& steps = trace::Trace();
    // The script clock must not even have been attached, unlike in a start that fails at the
    // renderer.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "Attach ScriptCtrl"), 0) << damage;
    EXPECT_EQ(steps.back(), "ExitLib kernel") << damage;
    EXPECT_EQ(cl_Core::GetInstance()->FindNode("\\Database"), nullptr) << damage;
    // Tracing is switched off again before the next pass renews the fixture.
    trace::EnableTrace(false);
  }
}

TEST_F(GameTest, ASetCursorMessageReachesTheGameConsumer) {
  trace::EnableTrace(true);
  g_Hooks.m_Turn = [](cl_TestGame& game, int turn) {
    // The message is pushed in turn 0 and the game quits in turn 2, which leaves time for the
    // window queue to be read in between.
    if (turn == 0) frame::PushWindowMessage(frame::EN_TESTMSG_SETCURSOR);
    if (turn == 2) game.SendCustomMessage("Game", "quit");
  };
  EXPECT_EQ(Start(), 0);
  std::vector<std::string> const& steps = trace::Trace();
  // The step appears in the trace when the cursor message has been handed on to the game's
  // consumer.
  EXPECT_NE(std::find(steps.begin(), steps.end(), "Cursor library"), steps.end());
}

}  // namespace gametest
