// Shared fixture: a headless window layer with a focused virtual window and a fresh input layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/Effect.h"
#include "input/Input.h"
#include "input/Keys.h"
#include "input/Testing.h"
#include "os/Testing.h"
#include "os/Log.h"
#include "window/Testing.h"
#include "window/Window.h"

namespace input = yarvo::platform::input;
namespace window = yarvo::platform::window;

// Base of the device tests. Both layers are reset before and after each test, the input layer
// first, so no device, focus or listener is carried over by a test that stops early.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::testing::Reset();
    window::testing::Reset();
    // Set before the window layer starts, so that it is in place for both layers.
    setenv("ORVELII_HEADLESS", "1", 1);
    // Installed before Start and Open so that their log lines are collected too. It holds a
    // pointer to this fixture, so TearDown takes it out again.
    yarvo::platform::os::SetLogHook(&InputTest::Hook, this);
    window::Start();
    ASSERT_TRUE(input::Open());
  }
  void TearDown() override {
    yarvo::platform::os::testing::UseRealClock();
    input::testing::Reset();
    window::testing::Reset();
    yarvo::platform::os::SetLogHook(nullptr, nullptr);
    unsetenv("ORVELII_HEADLESS");
  }
  static void Hook(yarvo::platform::os::en_LogLevel, char const*, char const* text, void* context) {
    static_cast<InputTest*>(context)->m_Log.push_back(text);
  }
  bool Logged(std::string const& part) const {
    for (auto const& line : m_Log)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // The message takes effect when it is pumped, so the focus has changed by the time this returns.
  static void Focus(bool focus) {
    window::testing::Push({focus ? window::EN_MSG_SETFOCUS : window::EN_MSG_KILLFOCUS});
    window::PumpOnce();
  }
  // Opens the device of the given kind, acquired with the given buffer size.
  static input::cl_Device* OpenAcquired(uint32_t id, int bufferSize) {
    input::cl_Device* device = input::OpenDevice(id);
    if (!device) return nullptr;
    device->SetBufferSize(bufferSize);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
    // device is returned even if it was not acquired.
    EXPECT_EQ(device->Acquire(), input::EN_OK);
    return device;
  }
  std::vector<std::string> m_Log;
};

// Keeps the window-message view of the input.
struct st_Messages {
  std::vector<input::st_InputMessage> m_Seen;
  static void Listener(input::st_InputMessage const& message, void* context) {
    static_cast<st_Messages*>(context)->m_Seen.push_back(message);
  }
};

// The ids of the two built-in devices; gamepads get theirs from AddGamepad.
constexpr uint32_t kMouse = 1;
constexpr uint32_t kKeyboard = 2;
