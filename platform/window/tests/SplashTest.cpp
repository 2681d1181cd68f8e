#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "WindowTestSupport.h"
#include "window/Splash.h"

namespace {

// The splash thread's body, as the splash object runs it.
void RunSplash(window::cl_SplashWindow* splash, char const* bitmap, std::atomic<int>* created) {
  *created = splash->Create("OrvelII", bitmap) ? 1 : 0;
  splash->RunUntilClosed();
  splash->Destroy();
}

}  // namespace

TEST_F(WindowTest, HeadlessSplashRunsUntilClosedOnItsThread) {
  window::cl_SplashWindow splash;
  for (int round = 0; round < 2; ++round) {  // closed, then opened again
    std::atomic<int> created{-1};
    std::thread thread(RunSplash, &splash, "Resource/Startup_english.bmp", &created);
    // Creating clears an earlier close request, so the close is asked for once it exists.
    for (int i = 0; i < 5000 && created < 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    splash.RequestClose();
    thread.join();
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(splash.IsShown());
    splash.RequestClose();  // a second close does nothing
  }
}

TEST_F(WindowTest, SplashClosedBeforeItsLoopStartsDoesNotWait) {
  window::cl_SplashWindow splash;
  ASSERT_TRUE(splash.Create("OrvelII", nullptr));
  splash.RequestClose();
  splash.RunUntilClosed();  // returns at once
  splash.Destroy();
}

// Needs an X server (Xvfb in a manual check); CI has none and skips it.
TEST_F(WindowTest, SplashShowsTheBitmapOnX11) {
  if (!getenv("DISPLAY"))
    GTEST_SKIP() << "no X11 display: the splash window is checked under Xvfb by hand";
  unsetenv("ORVELII_HEADLESS");
  std::string bitmap =
      (std::filesystem::temp_directory_path() / ("splash-" + std::to_string(getpid()) + ".bmp"));
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 20, 20));
  ASSERT_EQ(SDL_SaveBMP(surface, bitmap.c_str()), 0);
  SDL_FreeSurface(surface);

  window::cl_SplashWindow splash;
  std::atomic<int> created{-1};
  std::thread thread(RunSplash, &splash, bitmap.c_str(), &created);
  for (int i = 0; i < 1000 && (created < 0 || !splash.IsShown()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(splash.IsShown());
  EXPECT_EQ(splash.GetWidth(), 40);
  EXPECT_EQ(splash.GetHeight(), 30);
  splash.RequestClose();
  thread.join();
  EXPECT_EQ(created, 1);

  // An unreadable bitmap still gives a window, without image.
  std::atomic<int> createdEmpty{-1};
  std::thread second(RunSplash, &splash, "/nonexistent.bmp", &createdEmpty);
  for (int i = 0; i < 1000 && (createdEmpty < 0 || !splash.IsShown()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(splash.GetWidth(), 100);
  splash.RequestClose();
  second.join();
  EXPECT_EQ(createdEmpty, 1);
  std::filesystem::remove(bitmap);
}
