// Sound files from outside: WAV and Ogg Vorbis bytes through the sample loader, which checks
// and decodes the whole file, on the null output.
#include <cstddef>
#include <cstdint>

#include "audio/Audio.h"
#include "os/Log.h"

namespace audio = yarvo::platform::audio;

namespace {

void Quiet(yarvo::platform::os::en_LogLevel, char const*, char const*, void*) {}

bool OpenOnce() {
  yarvo::platform::os::SetLogHook(Quiet, nullptr);
  return audio::Open(44100, 4, "null");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static bool const open = OpenOnce();
  if (!open) return 0;
  unsigned const flags = size % 2 ? audio::LOAD_3D : audio::LOAD_2D;
  int const sample = audio::LoadSample(data, size, flags);
  if (sample >= 0) {
    int const voice = audio::Play(sample, false);
    audio::SetPosition(voice, audio::GetSampleLength(sample) / 2);
    audio::FreeSample(sample);
  }
  return 0;
}
