// The game's choice of renderer: "Renderer" of the settings' "GFX" names it; where none is set,
// the OpenGL renderer when the window layer runs windowed, the stand-in headless. A display
// without OpenGL 3.3 starts the game on the OpenGL renderer answering as the stand-in, with one
// log line. Run through the framework's test game.
#include "GameFixture.h"
#include "drawcore/Renderer3D.h"
#include "GLRenderer.h"
#include "services/IniFile.h"
#include "window/GL.h"
#include "window/Testing.h"

namespace gametest {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;

std::string UserConfigName() {
  yarvo::kernel::cl_String user = yarvo::shellkit::i_Application::GetInstance()->GetNameOfUser();
  return "config" + yarvo::services::cl_IniFile::ReduceUserName(user.GetBuffer()) + ".ini";
}

struct st_Seen {
  bool m_Started = false;
  std::string m_Class, m_Setting;
  bool m_Draws = false;
};

class GameRenderer : public GameTest {
 protected:
  yarvo::platform::window::testing::cl_OutsideLibraryLeaks m_OutsideLeaks;

  void TearDown() override {
    GameTest::TearDown();
    yarvo::platform::window::testing::StopVirtualDisplay();
    unsetenv("ORVELII_NO_GL");
  }
  // Runs the game for one turn and notes what it drew with.
  st_Seen Run() {
    st_Seen seen;
    g_Hooks.m_Started = [&](cl_TestGame& game) {
      seen.m_Started = true;
      yarvo::drawcore::i_Renderer3D* renderer = game.GetRenderer();
      seen.m_Class = renderer ? renderer->GetCreateStruct()->m_ClassName : "";
      seen.m_Setting = game.GetSettingString("GFX", "Renderer", "");
      auto* gl = yarvo::DynamicCast<yarvo::platform::glrenderer::cl_GLRenderer>(renderer);
      seen.m_Draws = gl && gl->GetDevice();
    };
    g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
    EXPECT_EQ(Start(), 0);
    return seen;
  }
  // A private X server with Mesa's software driver, the layer windowed; false: skipped.
  bool Windowed() {
    std::string why;
    unsetenv("ORVELII_HEADLESS");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!yarvo::platform::window::testing::StartVirtualDisplay(why)) {
      if (std::getenv("CI") && std::string(std::getenv("CI")) == "true") ADD_FAILURE() << why;
      return false;
    }
    return true;
  }
};

TEST_F(GameRenderer, HeadlessTheStandInIsChosen) {
  st_Seen const seen = Run();
  ASSERT_TRUE(seen.m_Started);
  EXPECT_EQ(seen.m_Class, "cl_StandInRenderer");
  EXPECT_EQ(seen.m_Setting, "cl_StandInRenderer");
}

TEST_F(GameRenderer, WindowedTheOpenGLRendererDraws) {
  if (!Windowed()) GTEST_SKIP() << "no Xvfb";
  cl_LogCapture log;
  st_Seen const seen = Run();
  ASSERT_TRUE(seen.m_Started);
  EXPECT_EQ(seen.m_Class, "cl_GLRenderer");
  EXPECT_EQ(seen.m_Setting, "cl_GLRenderer");
  EXPECT_TRUE(seen.m_Draws) << "an OpenGL 3.3 core context under Xvfb with llvmpipe";
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_INFO, "cl_GLRenderer: drawing"));
}

TEST_F(GameRenderer, WithoutOpenGLTheGameRunsOnTheStandInWithOneLogLine) {
  if (!Windowed()) GTEST_SKIP() << "no Xvfb";
  setenv("ORVELII_NO_GL", "1", 1);
  cl_LogCapture log;
  st_Seen const seen = Run();
  ASSERT_TRUE(seen.m_Started) << "the game starts";
  EXPECT_EQ(seen.m_Class, "cl_GLRenderer");
  EXPECT_FALSE(seen.m_Draws);
  int lines = 0;
  for (auto const& record : log.GetRecords())
    lines += record.m_Text.find("cl_GLRenderer:") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(GameRenderer, TheSettingNamesTheRenderer) {
  if (!Windowed()) GTEST_SKIP() << "no Xvfb";
  WriteUserFile(UserConfigName(), "[GFX]\nRenderer = cl_StandInRenderer\n");
  st_Seen const seen = Run();
  ASSERT_TRUE(seen.m_Started);
  EXPECT_EQ(seen.m_Class, "cl_StandInRenderer");
}

}  // namespace
}  // namespace gametest
