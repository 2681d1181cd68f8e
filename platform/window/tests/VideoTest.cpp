/*
 * Follows a movie picture along each way it can take: into a plain buffer, to an installed
 * presenter, to the headless counter, and into a real window's pixels. One small picture with a
 * different colour in each quarter serves them all, so a wrong offset, scale or row order shows up
 * as a wrong colour. Frames only point at that picture, whose vector must therefore outlive them.
 * The last two tests read the result back from SDL's window surface and from an X server.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "WindowTestSupport.h"
#include "window/Native.h"
#include "window/Video.h"

// Xlib's macros (None, Bool, Status) would spoil gtest's own names: it comes after gtest.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Pixel = std::array<std::uint8_t, 4>;
// Alpha is part of each comparison, so kBlack demands opaque black, not merely zeroed bytes.
constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// A 4 x 4 picture of four 2 x 2 quarters: red, green above; blue, white below.
std::vector<std::uint8_t> Quarters() {
  std::vector<std::uint8_t> rgba(4 * 4 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      Pixel const& colour = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
      // Four bytes a pixel, rows top down: x 2, y 1 starts at (1 * 4 + 2) * 4 = byte 24 and is
      // green.
      std::copy(colour.begin(), colour.end(), rgba.begin() + (y * 4 + x) * 4);
    }
  }
  return rgba;
}

window::st_VideoFrame Frame(std::vector<std::uint8_t> const& rgba, window::st_VideoRect source,
                            window::st_VideoRect dest) {
  // The size is fixed at 4 x 4, so this fits pictures from Quarters only.
  return {rgba.data(), 4, 4, source, dest};
}

Pixel At(std::vector<std::uint8_t> const& rgba, int width, int x, int y) {
  Pixel pixel;
  std::copy_n(rgba.begin() + (y * width + x) * 4, 4, pixel.begin());
  return pixel;
}

struct st_Presented {
  int m_Calls = 0;
  window::st_VideoFrame m_Last;
  static bool Present(window::st_VideoFrame const& frame, void* context) {
    auto* self = static_cast<st_Presented*>(context);
    ++self->m_Calls;
    // Copies the structure but not the pixels, so the pointer kept is the caller's and can be
    // compared with it.
    self->m_Last = frame;
    return true;
  }
};

}  // namespace

TEST_F(WindowTest, VideoBlitShowsTheSourcePartInTheDestination) {
  std::vector<std::uint8_t> const picture = Quarters();
  struct st_Case {
    char const* m_Name;
    window::st_VideoRect m_Source, m_Dest;
    // The expected colour of each pixel of the 8 x 8 target.
    Pixel (*m_Expect)(int x, int y);
  };
  // In the last row the picture keeps its scale and is cut: target pixels 6 and 7 show picture
  // pixels 0 and 1, all red. Fitting the whole picture into the visible 2 x 2 corner would bring
  // in the other colours. In the strip, both source rows are alike, so the result does not depend
  // on which one is sampled.
  st_Case const cases[] = {
      {"whole picture doubled",
       {0, 0, 4, 4},
       {0, 0, 8, 8},
       [](int x, int y) { return y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite); }},
      {"green quarter into the middle",
       {2, 0, 2, 2},
       {2, 2, 4, 4},
       [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6 ? kGreen : kBlack; }},
      {"lower half squeezed into a strip",
       {0, 2, 4, 2},
       {0, 7, 8, 1},
       [](int x, int y) { return y == 7 ? (x < 4 ? kBlue : kWhite) : kBlack; }},
      {"destination partly off the window",
       {0, 0, 4, 4},
       {6, 6, 4, 4},
       [](int x, int y) { return x >= 6 && y >= 6 ? kRed : kBlack; }},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // Filled with a value that no expected colour contains, so a pixel the blit leaves untouched
    // fails: the area around the picture must be painted black too.
    std::vector<std::uint8_t> target(8 * 8 * 4, 77);
    ASSERT_TRUE(
        window::testing::BlitVideoFrame(Frame(picture, c.m_Source, c.m_Dest), target.data(), 8, 8));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(At(target, 8, x, y), c.m_Expect(x, y)) << x << "," << y;
  }
}

TEST_F(WindowTest, VideoGoesToThePresenterElseIsCountedHeadless) {
  std::vector<std::uint8_t> const picture = Quarters();
  window::st_VideoFrame const frame = Frame(picture, {0, 0, 4, 4}, {0, 0, 64, 48});

  // No main window has been created, and the picture still counts as shown.
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 1);
  window::st_VideoFrame last = window::testing::LastPresentedVideoFrame();
  EXPECT_EQ(last.m_Width, 4);
  EXPECT_EQ(last.m_Dest.m_Width, 64);
  EXPECT_EQ(last.m_Dest.m_Height, 48);
  EXPECT_EQ(last.m_pRgba, nullptr);  // the pixels are not kept

  st_Presented renderer, other;
  window::SetVideoPresenter(&st_Presented::Present, &renderer);
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  EXPECT_EQ(renderer.m_Calls, 1);
  EXPECT_EQ(renderer.m_Last.m_pRgba, picture.data());
  // Still 1: a picture the presenter takes is not counted.
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 1);
  // Only the installed presenter removes itself.
  EXPECT_FALSE(window::RemoveVideoPresenter(&st_Presented::Present, &other));
  // The refused removal must leave the first renderer installed, so its count goes on to 2.
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  EXPECT_EQ(renderer.m_Calls, 2);
  EXPECT_TRUE(window::RemoveVideoPresenter(&st_Presented::Present, &renderer));
  ASSERT_TRUE(window::PresentVideoFrame(frame));
  EXPECT_EQ(renderer.m_Calls, 2);
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 2);
}

TEST_F(WindowTest, BadVideoPicturesAreRefusedWithALogLine) {
  std::vector<std::uint8_t> const picture = Quarters();
  st_Presented renderer;
  // Installed so that the zero calls at the end prove a bad picture is stopped before it reaches a
  // presenter.
  window::SetVideoPresenter(&st_Presented::Present, &renderer);
  window::st_VideoFrame const good = Frame(picture, {0, 0, 4, 4}, {0, 0, 8, 8});
  struct st_Case {
    char const* m_Name;
    void (*m_Spoil)(window::st_VideoFrame& frame);
  };
  // Each row spoils one field of a good frame. The two shifted sources keep their size but miss
  // the picture wholly: x 4 covers columns 4 to 7 of a picture with columns 0 to 3, and y -4
  // covers rows -4 to -1.
  st_Case const cases[] = {
      {"no pixels", [](window::st_VideoFrame& f) { f.m_pRgba = nullptr; }},
      {"no width", [](window::st_VideoFrame& f) { f.m_Width = 0; }},
      {"too tall", [](window::st_VideoFrame& f) { f.m_Height = window::kMaxVideoSide + 1; }},
      {"empty source", [](window::st_VideoFrame& f) { f.m_Source.m_Width = 0; }},
      {"source beside the picture", [](window::st_VideoFrame& f) { f.m_Source.m_X = 4; }},
      {"source above the picture", [](window::st_VideoFrame& f) { f.m_Source.m_Y = -4; }},
      {"negative destination", [](window::st_VideoFrame& f) { f.m_Dest.m_Height = -8; }},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // Each row must write its own line; one left from the row before would satisfy the check.
    m_Log.m_Lines.clear();
    window::st_VideoFrame frame = good;
    c.m_Spoil(frame);
    EXPECT_FALSE(window::PresentVideoFrame(frame));
    EXPECT_TRUE(m_Log.Contains("video")) << (m_Log.m_Lines.empty() ? "" : m_Log.m_Lines[0]);
    std::vector<std::uint8_t> target(8 * 8 * 4);
    EXPECT_FALSE(window::testing::BlitVideoFrame(frame, target.data(), 8, 8));
  }
  EXPECT_EQ(renderer.m_Calls, 0);
  EXPECT_EQ(window::testing::PresentedVideoFrames(), 0);
}

// SDL's dummy video driver has a window surface too: the real window path without a display.
TEST_F(WindowTest, VideoIsDrawnIntoTheMainWindowSurface) {
  unsetenv("ORVELII_HEADLESS");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(window::Start(), window::en_RunMode::Windowed);
  unsetenv("SDL_VIDEODRIVER");
  uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("Game", 8, 8, false, handle));
  std::vector<std::uint8_t> const picture = Quarters();
  ASSERT_TRUE(window::PresentVideoFrame(Frame(picture, {0, 0, 4, 4}, {0, 0, 8, 8})));
  // The surface belongs to the window, so it is not freed here.
  SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(window::GetNativeWindow()));
  ASSERT_NE(surface, nullptr);
  auto read = [surface](int x, int y) {
    Uint32 value = 0;
    // Rows are stepped by pitch, which may exceed width times pixel size. The surface is taken to
    // have four bytes a pixel; SDL_GetRGB then sorts out the channel order, and alpha is filled in
    // to match the constants.
    std::memcpy(&value, static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4,
                4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return Pixel{r, g, b, 255};
  };
  EXPECT_EQ(read(1, 1), kRed);
  EXPECT_EQ(read(6, 1), kGreen);
  EXPECT_EQ(read(1, 6), kBlue);
  EXPECT_EQ(read(6, 6), kWhite);
}

// A real X server shows the picture in the window.
TEST_F(WindowTest, VideoChangesTheWindowPixelsOnX11) {
  // Declared first so that it is destroyed last: closing SDL and ending the server also happen
  // while it is held.
  window::testing::cl_OutsideLibraryLeaks const outsideLeaks;
  std::string why;
  if (!window::testing::StartVirtualDisplay(why)) GTEST_SKIP() << why;
  // The server goes whatever the checks say; SDL leaves it first.
  struct st_Server {
    ~st_Server() {
      window::testing::Reset();
      window::testing::StopVirtualDisplay();
    }
  } server;
  unsetenv("ORVELII_HEADLESS");
  ASSERT_EQ(window::Start(), window::en_RunMode::Windowed) << window::GetRunModeText();
  uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("Game", 32, 32, false, handle));
  window::PumpOnce();
  std::vector<std::uint8_t> const picture = Quarters();
  ASSERT_TRUE(window::PresentVideoFrame(Frame(picture, {2, 0, 2, 2}, {0, 0, 32, 32})));

  SDL_SysWMinfo info;
  // SDL compares this version with its own and refuses the call when it is not filled in.
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window::GetNativeWindow()), &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  // A second connection, found through the DISPLAY that StartVirtualDisplay set, so the pixels
  // come from the server and not from SDL's own buffer.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // An X error (a window not viewable yet) fails the check instead of ending the process.
  static int errors = 0;
  // Xlib takes a plain function and keeps one handler for the whole process, so the lambda cannot
  // capture, the counter is static, and the old handler is put back after the read. XGetImage
  // waits for the server's answer, so its error arrives before that.
  auto const oldHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return ++errors, 0; });
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, 32, 32, AllPlanes, ZPixmap);
  XSetErrorHandler(oldHandler);
  ASSERT_NE(image, nullptr) << errors << " X errors";
  unsigned long const pixel = XGetPixel(image, 16, 16);
  // The green quarter alone is stretched over all 32 x 32 pixels, so the middle must be green; the
  // mask drops the bits above the three colour bytes.
  EXPECT_EQ(pixel & 0xFFFFFFu, 0x00FF00u);  // green, as the X server holds it
  XDestroyImage(image);
  XCloseDisplay(display);
}
