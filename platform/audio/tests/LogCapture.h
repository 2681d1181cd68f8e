// Collects the sound layer's log lines for a test to look at.
#pragma once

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

}  // namespace audio_test
