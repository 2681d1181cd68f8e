// The loading screen on the stand-in renderer: its range and progress, the bar it draws, its
// painter thread and the bounded fade, with times from the OS layer's test clock.
#include <thread>

#include "ModuleFixture.h"
#include "drawcore/Texture.h"
#include "os/Testing.h"
#include "playcore/LoadingScreen.h"
#include "playcore/RenderController.h"

namespace moduletest {
namespace {

namespace os = platform::os;
namespace record = platform::renderer::testing;

// The screen is a single instance with a static on/off switch, and the test clock is global too,
// so each test has to set them up and put them back.
class LoadingScreenTest : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
    cl_LoadingScreen::EnableLoadingScreen(true);
    m_pScreen = cl_LoadingScreen::GetInstance();
  }
  // The screen goes before the base fixture is torn down. The switch and the real clock are
  // restored because a test may have changed either.
  void TearDown() override {
    cl_LoadingScreen::DestroyInstance();
    cl_LoadingScreen::EnableLoadingScreen(true);
    os::testing::UseRealClock();
    ModuleFixture::TearDown();
  }
  // The 800 is the full width of the bar, against which the pixel counts in the tests are
  // measured.
  void Show(float range, unsigned flags) {
    m_pScreen->ShowLoadingScreen("", "bar.tga", 100, 700, 800, 20, range, flags);
  }

  cl_LoadingScreen* m_pScreen = nullptr;
};

TEST_F(LoadingScreenTest, RangeHasAFloorAndGrowsWhileShown) {
  Show(0.0f, 0);
  EXPECT_TRUE(m_pScreen->IsActive());
  EXPECT_FLOAT_EQ(m_pScreen->GetRange(), 0.01f);
  Show(5.0f, 0);
  EXPECT_FLOAT_EQ(m_pScreen->GetRange(), 5.01f);
  m_pScreen->HideLoadingScreen(0);
  EXPECT_FALSE(m_pScreen->IsActive());
}

// The clock counts nanoseconds and is set before the screen takes its start time. After 4 s with a
// range of 4 the progress is 2, which is 2 / 4 of 800 pixels, or 400.
TEST_F(LoadingScreenTest, TimedProgressIsHalfTheRangeAfterRangeSeconds) {
  os::testing::SetClock(int64_t{100} * 1000000000);
  Show(4.0f, cl_LoadingScreen::EN_LOADING_TIMED);
  os::testing::StepClock(int64_t{4} * 1000000000);
  m_pScreen->PaintLoadingScreen();
  EXPECT_NEAR(m_pScreen->GetProgress(), 2.0f, 1e-3f);
  EXPECT_EQ(m_pScreen->GetBarPixels(), 400);
}

// Progress beyond the range is cut at the full width, and it may go back: 0.25 of 800 is 200.
TEST_F(LoadingScreenTest, TheBarNeverPassesItsWidth) {
  Show(1.0f, 0);
  m_pScreen->SetProgress(3.0f);
  m_pScreen->PaintLoadingScreen();
  EXPECT_EQ(m_pScreen->GetBarPixels(), 800);
  m_pScreen->SetProgress(0.25f);
  m_pScreen->PaintLoadingScreen();
  EXPECT_EQ(m_pScreen->GetBarPixels(), 200);
}

// Hiding moves the progress up to the range and paints once more, so the bar ends full even from
// 0.5 of 2.
TEST_F(LoadingScreenTest, HidingWithoutFadeDrawsAFullBar) {
  Show(2.0f, 0);
  m_pScreen->SetProgress(0.5f);
  m_pScreen->HideLoadingScreen(0);
  EXPECT_FLOAT_EQ(m_pScreen->GetProgress(), 2.0f);
  EXPECT_EQ(m_pScreen->GetBarPixels(), 800);
  EXPECT_FALSE(m_pScreen->IsActive());
}

// With a frozen clock the fade cannot end by time, so a limit of about 100 redraws has to end it.
TEST_F(LoadingScreenTest, TheFadeEndsWhenTheClockStandsStill) {
  os::testing::SetClock(int64_t{100} * 1000000000);
  Show(1.0f, 0);
  // Leaves out the frames drawn by showing the screen, so that only the fade is counted.
  record::ClearCalls();
  m_pScreen->HideLoadingScreen(cl_LoadingScreen::EN_LOADING_FADE);
  int const redraws = CountCalls(record::EN_CALL_RENDER_FRAME);
  EXPECT_GE(redraws, 99);
  EXPECT_LE(redraws, 101);
  EXPECT_FALSE(m_pScreen->IsActive());
}

TEST_F(LoadingScreenTest, DisabledItDoesNothing) {
  cl_LoadingScreen::EnableLoadingScreen(false);
  Show(1.0f, cl_LoadingScreen::EN_LOADING_THREADED);
  m_pScreen->PaintLoadingScreen();
  m_pScreen->HideLoadingScreen(0);
  EXPECT_FALSE(m_pScreen->IsActive());
  EXPECT_FALSE(m_pScreen->HasWorker());
  EXPECT_EQ(CountCalls(record::EN_CALL_RENDER_FRAME), 0);
}

TEST_F(LoadingScreenTest, WithoutBackgroundPicturesItShowsNone) {
  m_pScreen->ShowLoadingScreen("bar.tga", 0, 0, 100, 10, 1.0f, 0);
  EXPECT_TRUE(m_pScreen->IsActive());
  m_pScreen->HideLoadingScreen(0);
}

// Run under ThreadSanitizer in the sanitised build: the painter redraws while the main thread
// makes renderer objects and moves the progress.
TEST_F(LoadingScreenTest, PainterRunsBesideTheMainThread) {
  Show(1.0f, cl_LoadingScreen::EN_LOADING_THREADED);
  EXPECT_TRUE(m_pScreen->HasWorker());
  unsigned char pixels[16 * 16 * 4] = {};
  // Forty rounds of 10 ms give the painter at least 0.4 s, ample for the three frames asked for
  // below.
  for (int i = 0; i < 40; ++i) {
    cl_SmartPointer<drawcore::i_Texture> texture =
        m_pRenderer->CreateTexture(16, 16, 2, pixels, sizeof pixels);
    m_pScreen->SetProgress(static_cast<float>(i) / 40.0f);
    m_pScreen->PaintLoadingScreen();  // the painter draws, not the caller
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m_pScreen->HideLoadingScreen(cl_LoadingScreen::EN_LOADING_FADE);
  // The painter is gone once hiding returns, so the frames are counted while nobody adds to them.
  EXPECT_FALSE(m_pScreen->HasWorker());
  EXPECT_GE(CountCalls(record::EN_CALL_RENDER_FRAME), 3);
}

// While the screen is up the render controller advances its time but posts no frame event; after
// hiding, one Idle posts one.
TEST_F(LoadingScreenTest, NoRenderFramesArePostedUnderIt) {
  m_spGame->SetIsActive(true);
  cl_SmartPointer<cl_RenderController> render = new cl_RenderController();
  m_spGame->AttachModule("RenderCtrl", *render);
  Show(1.0f, 0);
  render->Idle(0.02f);
  EXPECT_TRUE(EventsOf<cl_RenderFrameEvent>().empty());
  EXPECT_NEAR(render->GetRenderTime(), 0.02f, 1e-6f);  // the clock still runs
  m_pScreen->HideLoadingScreen(0);
  render->Idle(0.02f);
  EXPECT_EQ(EventsOf<cl_RenderFrameEvent>().size(), 1u);
}

}  // namespace
}  // namespace moduletest
