// Test hooks of the sound layer: the decoder on its own and a lost device on demand. The null
// output's voices run on the process's clock, which tests step through os/Testing.h. Not for
// the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/Audio.h"

namespace yarvo::platform::audio::testing {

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
