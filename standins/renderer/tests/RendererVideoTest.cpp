/*
 * Checks who receives movie pictures. While a renderer lives, a picture presented to the window
 * ends up with the renderer, where GetKeptVideo reads it back and the window's own count stays at
 * zero. Once the renderer is gone, the same call raises that count instead. The fixture sets the
 * clock by hand, so the playback test steps it before each paint.
 */
#include <cstdint>
#include <memory>

#include "MovieClip.h"
#include "RendererFixture.h"
#include "drawcore/MoviePlayback.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/WeakPointer.h"
#include "os/Testing.h"
#include "window/Testing.h"
#include "window/Video.h"

namespace renderer_test {
namespace {

namespace window = yarvo::platform::window;
namespace os = yarvo::platform::os;
using yarvo::platform::renderer::testing::GetKeptVideo;
using yarvo::platform::renderer::testing::st_KeptVideo;
constexpr std::int64_t kMs = 1'000'000;

class RendererVideoTest : public RendererFixture {
 protected:
  void SetUp() override {
    window::testing::Reset();
    // Set before the base SetUp, so the renderer fixture already starts with it in place.
    setenv("ORVELII_HEADLESS", "1", 1);
    RendererFixture::SetUp();
    os::testing::SetClock(1000 * kMs);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the renderer fixture goes first, while the test clock and window
    // state still stand.
    RendererFixture::TearDown();
    os::testing::UseRealClock();
    window::testing::Reset();
    unsetenv("ORVELII_HEADLESS");
  }
};

TEST_F(RendererVideoTest, TheRendererKeepsTheMoviePictureUntilRestored) {
  std::filesystem::create_directories(m_Root / "Movies");
  ASSERT_TRUE(yarvo::platform::movie::fixtures::WriteClip(
      (m_Root / "Movies" / "Intro.ogv").string(), 16, 8, 2, 2));
  std::unique_ptr<cl_Root> object(cl_ClassRegistrar::CreateObject("cl_StdWinMoviePlayback"));
  auto* player = dynamic_cast<i_VideoPlayback*>(object.get());
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "1"));
  ASSERT_TRUE(player->Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
  st_KeptVideo video;
  // Six steps of 100 ms move the clock from 1000 to 1600 ms, far enough to reach the second
  // picture.
  for (int frame = 0; frame < 6; ++frame) {
    os::testing::StepClock(100 * kMs);
    player->PaintFrame(0.1f);
  }
  ASSERT_TRUE(GetKeptVideo(video));
  EXPECT_EQ(video.m_Width, 16);
  EXPECT_EQ(video.m_Height, 8);
  ASSERT_EQ(video.m_Rgba.size(), 16u * 8u * 4u);
  // The second picture by now, grey of its level.
  int const level = (yarvo::platform::movie::fixtures::FrameLevel(1) - 16) * 255 / 219;
  // The level maps luma 16..235 onto 0..255; the tolerance of 3 absorbs rounding and compression
  // loss.
  EXPECT_NEAR(video.m_Rgba[0], level, 3);
  // Byte 510 of 512 is the last pixel's blue, so both ends of the picture are checked.
  EXPECT_NEAR(video.m_Rgba[16 * 8 * 4 - 2], level, 3);
  EXPECT_EQ(video.m_Source[2], 16);
  EXPECT_EQ(video.m_Dest[2], 16);                         // no main window: the picture's own size
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 0);  // none went past the renderer

  player->Stop(i_Playback::EN_STOP_AND_LEAVE);
  m_spRenderer->RestoreAfterVideo(1);
  EXPECT_FALSE(GetKeptVideo(video));
}

TEST_F(RendererVideoTest, TheWindowShowsPicturesAgainOnceTheRendererHasGone) {
  std::uint8_t const pixels[4] = {1, 2, 3, 255};
  window::st_VideoFrame const frame{pixels, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}};
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  st_KeptVideo video;
  ASSERT_TRUE(GetKeptVideo(video));
  EXPECT_EQ(video.m_Rgba[2], 3);

  // A renderer replaced by another: the old one leaving keeps the new one's presenter.
  cl_WeakPointer<i_Renderer3D> first = m_spRenderer.Get();
  // These references go first, so that assigning m_spRenderer below can free the old renderer.
  m_spCore = nullptr, m_spCamera = nullptr, m_spWorld = nullptr;
  cl_SmartPointer<i_Renderer3D> second =
      i_Renderer3D::CreateRenderer3D(yarvo::platform::renderer::kRendererClassName);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->Init(640, 480, 2, false, "1", 0));
  // The old renderer leaves only here, after the second one's Init, which is the order under test.
  m_spRenderer = second;
  ASSERT_FALSE(first);  // gone
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  EXPECT_TRUE(GetKeptVideo(video));
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 0);

  // Both strong references must go before the window can take the picture itself.
  second = nullptr;
  m_spRenderer = nullptr;
  i_Renderer3D::DestroyRenderer3D();
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 1);
}

}  // namespace
}  // namespace renderer_test
