// Shared fixture: every test starts from a fresh layer in a known environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "os/Log.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace window = yarvo::platform::window;

// Keeps the log lines of one test.
struct st_LogCapture {
  std::vector<std::string> m_Lines;
  static void Hook(yarvo::platform::os::en_LogLevel, char const*, char const* text, void* context) {
    static_cast<st_LogCapture*>(context)->m_Lines.push_back(text);
  }
  bool Contains(std::string const& part) const {
    for (auto const& line : m_Lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

// Headless unless a test sets the environment otherwise before it starts the layer.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window::testing::Reset();
    setenv("ORVELII_HEADLESS", "1", 1);
    yarvo::platform::os::SetLogHook(&st_LogCapture::Hook, &m_Log);
  }
  void TearDown() override {
    window::testing::Reset();
    yarvo::platform::os::SetLogHook(nullptr, nullptr);
    unsetenv("ORVELII_HEADLESS");
  }
  st_LogCapture m_Log;
};
