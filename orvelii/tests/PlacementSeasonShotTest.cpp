// What the placement and the season blend put on screen, drawn for real: the sample world through
// the OpenGL back end under a private Xvfb with Mesa's software driver. A ghost on a free plot is
// green and one on a blocked place red; the season's label stands on black during the blend.
// Each picture is compared with a small reference (the drawing tests' comparison) and its colours
// are checked where they must be. Where Xvfb or OpenGL 3.3 is missing the test is skipped with the
// reason, except under CI=true or ORVELII_REQUIRE_GL=1.
#include <string>

#include "GLFixture.h"
#include "SamplePlacementFixture.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelii/SeasonBlendController.h"
#include "playcore/TextSystem.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"

namespace placementctrl {
namespace {

using orvelii::cl_SeasonBlendController;
using shellkit::EN_DEVICE_BUTTONPRESSED;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The references: the picture box-averaged by 16.
constexpr int kRefWidth = 64;
constexpr int kRefHeight = 48;

// Pixels of a strong pure colour: its own channel bright, the other two dark.
int CountStrong(gltest::st_Picture const& picture, int channel) {
  int count = 0;
  for (std::size_t i = 0; i < picture.m_Rgb.size(); i += 3) {
    bool strong = picture.m_Rgb[i + channel] > 160;
    for (int c = 0; c < 3; ++c)
      if (c != channel) strong = strong && picture.m_Rgb[i + c] < 90;
    count += strong ? 1 : 0;
  }
  return count;
}

class PlacementShot : public SamplePlacement {
 protected:
  void SetUp() override {
    SamplePlacement::SetUp();
    if (IsSkipped() || HasFatalFailure() || !m_pRenderer) return;
    m_spCamera->SetScene(m_spWorld->GetScene3D());
    ASSERT_TRUE(m_spCamera->SetClipRange(20.0f, 40000.0f));
    m_bReady = true;
  }
  void TearDown() override {
    if (m_spBlend) m_spGame->DetachModule(cl_SeasonBlendController::kModuleName);
    m_spBlend = nullptr;
    playcore::cl_TextSystem::ReleaseInstance();
    playcore::cl_WindowManager::ReleaseInstance();
    SamplePlacement::TearDown();
    yarvo::platform::window::testing::Reset();
    yarvo::platform::window::testing::StopVirtualDisplay();
  }

  // The OpenGL renderer in place of the stand-in, at "\Renderer" with its main camera.
  void StartDrawing() override {
    services::cl_FileSystem::DestroyInstance();
    gltest::st_GLStart const start =
        gltest::StartGLRenderer("OrvelII placement shots", kWidth, kHeight, m_Root / "user");
    if (start.m_Result != gltest::en_GLStart::EN_READY) {
      if (start.m_pRenderer) drawcore::i_Renderer3D::DestroyRenderer3D();
      if (start.m_Result == gltest::en_GLStart::EN_FAILED) FAIL() << start.m_Why;
      if (gltest::GLRequired())
        FAIL() << start.m_Why << " (required here: CI=true or ORVELII_REQUIRE_GL=1)";
      GTEST_SKIP() << start.m_Why;
    }
    m_pRenderer = start.m_pRenderer;
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    ASSERT_TRUE(core->RegisterNode(*m_pRenderer, "\\Renderer"));
    m_spCamera = m_pRenderer->CreateCamera();
    ASSERT_TRUE(m_spCamera);
    ASSERT_TRUE(core->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
  }

  // Opened over the point, its first input passed, the mouse moved once.
  void PlaceOver(int type, cl_Vector3 const& point) {
    LookDownAt(point, 2000.0f);
    ASSERT_TRUE(Open(type));
    Input("MOUSE_LB", EN_DEVICE_BUTTONPRESSED);
    Move();
  }

  gltest::st_Picture Shoot() {
    if (playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance())
      windows->Draw();
    m_spCamera->SetupFrame(0.0f, 0.0f, true);
    m_spCamera->RenderFrame(0.0f, 0.0f, 0);
    return gltest::CaptureScreen(*m_pRenderer, kWidth, kHeight);
  }
  void ExpectLooksLike(gltest::st_Picture const& picture, std::string const& name) {
    gltest::ExpectPictureLooksLike(picture, kRefWidth, kRefHeight, ORVELII_GL_REFERENCE_DIR,
                                   ORVELII_GL_OUTPUT_DIR, name);
  }

  // Held from before the set-up to after the tear-down: what X11 and the GL driver keep for the
  // process's life stays out of the leak check.
  yarvo::platform::window::testing::cl_OutsideLibraryLeaks m_OutsideLeaks;
  bool m_bReady = false;
  cl_SmartPointer<cl_SeasonBlendController> m_spBlend;
};

TEST_F(PlacementShot, AGhostOnAFreePlotIsGreenAndOneOnABlockedPlaceRed) {
  if (!m_bReady) return;
  PlaceOver(kBakery, kPlotPick);
  ASSERT_TRUE(m_spCreator->IsPlacementValid());
  gltest::st_Picture const green = Shoot();
  ExpectLooksLike(green, "placement-green");
  m_spGame->DisableModule(cl_ObjectCreationCtrl::kModuleName);

  PlaceOver(kFarm, kNearTown);
  ASSERT_FALSE(m_spCreator->IsPlacementValid());
  gltest::st_Picture const red = Shoot();
  ExpectLooksLike(red, "placement-red");

  // The ghost shows in its tint, and not in the other.
  // (The town's blocked plots show as small red markers beside a green ghost.)
  int const pixels = kWidth * kHeight;
  EXPECT_GT(CountStrong(green, 1), pixels / 20);
  EXPECT_LT(CountStrong(green, 0), CountStrong(green, 1) / 10);
  EXPECT_GT(CountStrong(red, 0), pixels / 20);
  EXPECT_LT(CountStrong(red, 1), CountStrong(red, 0) / 10);
}

TEST_F(PlacementShot, TheSeasonLabelStandsOnBlackDuringTheBlend) {
  if (!m_bReady) return;
  ASSERT_TRUE(playcore::cl_WindowManager::GetInstance()->Init(kWidth, kHeight, m_pRenderer, false));
  auto* texts = playcore::cl_TextSystem::GetInstance();
  ASSERT_TRUE(texts->Init(new orvelgameobjects::cl_OrvelTextParser()));
  LookDownAt(kPlotPick);
  m_spWorld->SetTime(orvelgameobjects::EN_SEASON_SPRING, 1400, 23, 57);
  m_spWorld->SetClock(orvelgameobjects::cl_OrvelTime(6, 23, 57));
  m_spBlend = new cl_SeasonBlendController();
  m_spGame->AttachModule(cl_SeasonBlendController::kModuleName, *m_spBlend);
  m_spGame->EnableModule(cl_SeasonBlendController::kModuleName, 0);
  // The start's fade-in, the night's fade-out and the black hold until the clock passes midnight.
  for (int i = 0; i < 200 && m_spBlend->GetState() != cl_SeasonBlendController::EN_TEXT; ++i) {
    if (m_spBlend->GetState() == cl_SeasonBlendController::EN_BLACK)
      m_spWorld->SetClock(orvelgameobjects::cl_OrvelTime(7, 0, 1));
    m_spBlend->RenderFrame(0.0f, 0.1f);
  }
  ASSERT_EQ(m_spBlend->GetState(), cl_SeasonBlendController::EN_TEXT);
  gltest::st_Picture const shot = Shoot();
  ExpectLooksLike(shot, "season-label");

  // Black everywhere but in the label's box, which is light with the season's text dark in it.
  int const left = kWidth / 2 - cl_SeasonBlendController::kLabelWidth / 2;
  int const top = kHeight / 2 - cl_SeasonBlendController::kLabelHeight / 2;
  int light = 0, dark = 0, litOutside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      unsigned char const* c = &shot.m_Rgb[(std::size_t(y) * kWidth + x) * 3];
      int const sum = c[0] + c[1] + c[2];
      bool const inside = x >= left && x < left + cl_SeasonBlendController::kLabelWidth &&
                          y >= top && y < top + cl_SeasonBlendController::kLabelHeight;
      if (!inside) {
        litOutside += sum > 3 * 16 ? 1 : 0;
      } else {
        light += sum > 3 * 200 ? 1 : 0;
        dark += sum < 3 * 64 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(light,
            cl_SeasonBlendController::kLabelWidth * cl_SeasonBlendController::kLabelHeight / 2);
  EXPECT_GT(dark, 100) << "the season's text";
  EXPECT_EQ(litOutside, 0);
}

}  // namespace
}  // namespace placementctrl
