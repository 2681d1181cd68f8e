// Test support: the sound layer's log lines collected for a test to look at, and a fixture
// that opens the layer on the null output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/Audio.h"

namespace audio_test {

inline std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void Capture(char const* line) { Lines().emplace_back(line); }

// Starts collecting afresh.
inline void CaptureLog() {
  Lines().clear();
  yarvo::platform::audio::SetLogSink(Capture);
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
