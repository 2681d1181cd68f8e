#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace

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
    splash->Close();                   // a second close does nothing
  }
}

TEST_F(SplashTest, DestroyingAnOpenSplashClosesIt) {
  cl_SmartPointer<cl_WinBitmapWindow> splash = new cl_WinBitmapWindow();
  splash->Open(nullptr, "OrvelII", "missing");
  splash = nullptr;  // the destructor closes and waits for the thread
  SUCCEED();
}
