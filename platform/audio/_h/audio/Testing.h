// Test hooks of the sound layer: a clock the test steps, the decoder on its own, and a lost
// device on demand. Not for the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/Audio.h"

namespace yarvo::platform::audio::testing {

// The null output's voices advance with this clock. A manual clock starts at the given time
// and moves only by StepClock; UseRealClock returns to the monotonic clock.
void UseManualClock(std::int64_t startNs = 0);
void StepClock(std::int64_t ns);
void UseRealClock();

// Decodes a whole file from memory as LoadSample does (same checks and limits).
struct st_Decoded {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> pcm;  // interleaved frames
};
bool Decode(void const* bytes, std::size_t size, unsigned flags, st_Decoded* out);

// The next Update sees the device as disconnected.
void SimulateDeviceLoss();

}  // namespace yarvo::platform::audio::testing
