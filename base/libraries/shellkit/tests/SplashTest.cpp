#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/SmartPointer.h"
#include "shellkit/SimpleWindow.h"
#include "shellkit/Testing.h"

using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_WinBitmapWindow;

namespace {

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVELII_HEADLESS", "1", 1);
    yarvo::shellkit::testing::ResetFrame();
  }
  void TearDown() override {
    yarvo::shellkit::testing::ResetFrame();
    unsetenv("ORVELII_HEADLESS");
  }
};

TEST_F(SplashTest, BitmapNameGetsBmpOnlyWithoutAnyPoint) {
  struct st_Case {
    char const* m_Given;
    char const* m_Used;
  } const cases[] = {
      {"Resource/Startup_english", "Resource/Startup_english.bmp"},
      {"Resource/Startup_english.bmp", "Resource/Startup_english.bmp"},
      {"./Resource/Startup", "./Resource/Startup"},  // a point in a directory counts too
  };
  for (auto const& test : cases) {
    cl_SmartPointer<cl_WinBitmapWindow> splash = new cl_WinBitmapWindow();
    splash->Open(nullptr, "OrvelII", test.m_Given);
    EXPECT_STREQ(splash->GetBitmapFile(), test.m_Used);
    EXPECT_STREQ(splash->GetWindowName(), "OrvelII");
    splash->Close();
  }
}

TEST_F(SplashTest, HeadlessThreadStartsAndStopsAndOpensAgain) {
  cl_SmartPointer<cl_WinBitmapWindow> splash = new cl_WinBitmapWindow();
  for (int round = 0; round < 3; ++round) {
    splash->Open(nullptr, "OrvelII", "missing.bmp");
    EXPECT_FALSE(splash->IsClosed());
    splash->Close();
    EXPECT_TRUE(splash->IsClosed());
    EXPECT_FALSE(splash->IsShown());
    EXPECT_EQ(splash->GetWindow(), 0);  // the thread has ended with its window
    splash->Close();                    // a second close does nothing
  }
}

TEST_F(SplashTest, DestroyingAnOpenSplashClosesIt) {
  cl_SmartPointer<cl_WinBitmapWindow> splash = new cl_WinBitmapWindow();
  splash->Open(nullptr, "OrvelII", "missing");
  splash = nullptr;  // the destructor closes and waits for the thread
  SUCCEED();
}

namespace {

// A 2 x 2 bitmap, 24 bits a pixel, rows padded to 4 bytes.
void WriteBitmap(std::filesystem::path const& path) {
  // clang-format off
  std::vector<uint8_t> const bytes = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 70, pixels at 54
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,             // info header: 40 bytes, 2 x 2
      1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,            // one plane, 24 bits, no compression, 16 bytes
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolution, palette
      0, 0, 255, 0, 255, 0, 0, 0,                      // bottom row: red, green, padding
      255, 0, 0, 255, 255, 255, 0, 0,                  // top row: blue, white, padding
  };
  // clang-format on
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

}  // namespace

TEST_F(SplashTest, ShowsOnARealDisplayUntilClosed) {
  std::string why;
  if (!yarvo::shellkit::testing::StartVirtualDisplay(why)) {
    GTEST_SKIP() << "Xvfb cannot start here: " << why;
  }
  unsetenv("ORVELII_HEADLESS");
  yarvo::shellkit::testing::ResetFrame();
  std::filesystem::path bitmap =
      std::filesystem::temp_directory_path() / "shellkit-splash-test.bmp";
  WriteBitmap(bitmap);

  cl_SmartPointer<cl_WinBitmapWindow> splash = new cl_WinBitmapWindow();
  for (int round = 0; round < 2; ++round) {  // closed, then opened again under the same name
    splash->Open(nullptr, "OrvelII", bitmap.c_str());
    // The splash thread shows the window and then hands it to the object; a loaded machine may
    // leave a while between the two, and before either.
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(splash->IsShown() && splash->GetWindow() == 1) &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(splash->IsShown()) << "round " << round << ": not shown within 30 s";
    EXPECT_EQ(splash->GetWindow(), 1) << "round " << round << ": no window within 30 s";
    splash->Close();
    EXPECT_FALSE(splash->IsShown());
    EXPECT_EQ(splash->GetWindow(), 0);
  }
  splash = nullptr;
  std::filesystem::remove(bitmap);
  yarvo::shellkit::testing::StopVirtualDisplay();
}

}  // namespace
