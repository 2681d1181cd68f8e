// Test support: the sound layer's log lines collected for a test to look at, and a fixture
// that opens the layer on the null output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/Audio.h"
#include "os/Log.h"

namespace audio_test {

inline std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

// Lines as the services log would read them: "@Soundsystem #E audio: ...".
inline void Capture(yarvo::platform::os::en_LogLevel level, char const* channel, char const* text,
                    void*) {
  Lines().push_back(yarvo::platform::os::TaggedLine(level, channel, text));
}

// Starts collecting afresh.
inline void CaptureLog() {
  Lines().clear();
  yarvo::platform::os::SetLogHook(Capture, nullptr);
}

inline bool Logged(std::string const& part) {
  for (std::string const& line : Lines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Opens the layer on the null output with four voices and closes it after the test.
class cl_NullLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureLog();
    ASSERT_TRUE(yarvo::platform::audio::Open(44100, 4, "null"));
  }
  void TearDown() override { yarvo::platform::audio::Close(); }
};

}  // namespace audio_test
