// Opening OpenAL for a sound device or for its wave-file writer. OpenAL reads its configuration
// once per process, at its first use; the wave writer and its file name live in that
// configuration, so the first OpenAL output of a process is the only one it can have.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

#include "audio/Audio.h"

namespace yarvo::platform::audio {

struct st_AlDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool canDetectLoss = false;  // ALC_EXT_disconnect
  int rate = 0;
  std::string name;
};

// kind is DEVICE or WAVE (then waveFile names the file). On failure why says what went wrong
// and nothing is left open.
bool OpenAlDevice(en_Output kind, std::string const& waveFile, int rate, int voices,
                  st_AlDevice* out, std::string* why);
void CloseAlDevice(st_AlDevice* device);
bool IsAlDeviceConnected(st_AlDevice const& device);

}  // namespace yarvo::platform::audio
