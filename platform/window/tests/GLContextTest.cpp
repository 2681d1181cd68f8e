// The main window's OpenGL context: refused, with the reason, where it cannot exist; made on a
// main window asked for OpenGL under a private Xvfb with Mesa's software driver.
#include "WindowTestSupport.h"
#include "window/GL.h"

namespace {

TEST_F(WindowTest, NoOpenGLContextWithoutAWindowMadeForIt) {
  std::string why;
  EXPECT_FALSE(window::CreateGLContext(3, 3, why));
  EXPECT_EQ(why, "no main window");

  std::uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("t", 64, 48, false, handle));
  EXPECT_FALSE(window::CreateGLContext(3, 3, why));
  EXPECT_EQ(why, "headless, no display");
  EXPECT_FALSE(window::HasGLContext());
  EXPECT_FALSE(window::MakeGLCurrent());
  window::SwapGLWindow();  // harmless without a context

  setenv("ORVELII_NO_GL", "1", 1);
  EXPECT_FALSE(window::CreateGLContext(3, 3, why));
  EXPECT_EQ(why, "OpenGL switched off by ORVELII_NO_GL=1");
  unsetenv("ORVELII_NO_GL");
}

TEST_F(WindowTest, ACoreContextOnAWindowAskedForOpenGL) {
  window::testing::cl_OutsideLibraryLeaks const outsideLeaks;
  std::string why;
  if (!window::testing::StartVirtualDisplay(why)) {
    // Under CI the drawing must really be checked: no X server there is a fault.
    char const* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << why;
    GTEST_SKIP() << why;
  }
  unsetenv("ORVELII_HEADLESS");
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ASSERT_EQ(window::Start(), window::en_RunMode::Windowed);

  struct st_Case {
    bool m_Asked;
    bool m_Made;
  };
  for (st_Case const c : {st_Case{false, false}, st_Case{true, true}}) {
    window::Stop();
    window::testing::Reset();
    ASSERT_EQ(window::Start(), window::en_RunMode::Windowed);
    window::RequestGLWindow(c.m_Asked);
    std::uint32_t handle = 0;
    ASSERT_TRUE(window::CreateMainWindow("t", 64, 48, false, handle));
    EXPECT_EQ(window::CreateGLContext(3, 3, why), c.m_Made) << why;
    EXPECT_EQ(window::HasGLContext(), c.m_Made);
    if (!c.m_Made) {
      EXPECT_EQ(why, "the main window was not made for OpenGL");
    }
  }
  window::SwapGLWindow();
  window::testing::Reset();
  EXPECT_FALSE(window::HasGLContext()) << "the context ends with its window";
  window::testing::StopVirtualDisplay();
}

}  // namespace
