/*
 * Opens OpenAL for a sound device or for its wave writer, closes it again and tells whether the
 * device is still there. The wave writer takes its settings from a configuration file, so
 * OpenAlDevice writes a temporary one, points OpenAL to it through environment variables while the
 * device opens, and deletes it afterwards. Two globals remember what the process was set up for,
 * and a later call that wants something else is refused.
 */
#include "Output.h"

#include <AL/alext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace yarvo::platform::audio {

namespace {

// What the process's OpenAL was first configured for.
en_Output g_AlSetup = en_Output::NONE;
std::string g_AlWaveFile;

// OpenAL's configuration reader expands $NAME in values and treats # as a comment, so a file
// name must not carry them (nor line breaks, quotes or edge blanks, which it would mangle).
bool IsPlainFileName(std::string const& name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  return name.find_first_of("\n\r$#\"\\") == std::string::npos;
}

// Keeps an environment variable's value to put it back afterwards.
class cl_EnvOverride {
 public:
  // The old value is copied because setenv may invalidate the pointer getenv gave.
  cl_EnvOverride(char const* name, char const* value) : m_Name(name) {
    if (char const* old = std::getenv(name)) m_Old = old;
    setenv(name, value, 1);
  }
  ~cl_EnvOverride() {
    // An empty optional means the variable was not set at all, which differs from being set to an
    // empty value.
    if (m_Old) {
      setenv(m_Name, m_Old->c_str(), 1);
    } else {
      unsetenv(m_Name);
    }
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the callers pass
  // literals.
  char const* m_Name;
  std::optional<std::string> m_Old;
};

// Writes the configuration that sends OpenAL's mix into the wave file: 16-bit stereo at the
// mixing rate, without the limiter or dither that would change the levels written.
std::string WriteWaveConfig(std::string const& waveFile, int rate, std::string* why) {
  char const* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvelii-alsoft-XXXXXX";
  // mkstemp creates the file and writes its real name over the X's in path, which is why path must
  // be writable here.
  int const fd = mkstemp(path.data());
  if (fd < 0) {
    *why = "cannot write OpenAL's configuration in " + path;
    return {};
  }
  std::string const text =
      "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
      "frequency = " +
      std::to_string(rate) +
      "\noutput-limiter = false\ndither = false\nhrtf = false\n"
      "[wave]\nfile = " +
      waveFile + "\n";
  // A short write counts as failure too, since half a configuration could send the sound
  // elsewhere.
  bool const ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!ok) {
    unlink(path.c_str());
    *why = "cannot write OpenAL's configuration in " + path;
    return {};
  }
  return path;
}

}  // namespace

bool OpenAlDevice(en_Output kind, std::string const& waveFile, int rate, int voices,
                  st_AlDevice* out, std::string* why) {
  *out = st_AlDevice{};
  if (kind == en_Output::WAVE && !IsPlainFileName(waveFile)) {
    *why = "wave file name '" + waveFile + "' has characters OpenAL cannot take";
    return false;
  }
  // The same kind, and for WAVE the same file, may be opened again after a close.
  if (g_AlSetup != en_Output::NONE &&
      (g_AlSetup != kind || (kind == en_Output::WAVE && g_AlWaveFile != waveFile))) {
    *why = "OpenAL was set up for another output earlier in this process";
    return false;
  }

  ALCdevice* device = nullptr;
  if (g_AlSetup == en_Output::NONE && kind == en_Output::WAVE) {
    std::string const config = WriteWaveConfig(waveFile, rate, why);
    if (config.empty()) return false;
    {
      // Both overrides must live until alcOpenDevice returns; the inner block then restores the
      // environment before anything else runs.
      cl_EnvOverride const conf("ALSOFT_CONF", config.c_str());
      cl_EnvOverride const drivers("ALSOFT_DRIVERS", "wave");
      device = alcOpenDevice(nullptr);  // reads the configuration, once for the process
    }
    unlink(config.c_str());
    // Recorded even when no device opened, because OpenAL has read its configuration by then. A
    // failure to write the file returns earlier and leaves the choice open.
    g_AlSetup = kind;
    g_AlWaveFile = waveFile;
  } else {
    device = alcOpenDevice(nullptr);
    g_AlSetup = kind;
    if (kind == en_Output::WAVE) g_AlWaveFile = waveFile;
  }
  if (!device) {
    *why = kind == en_Output::WAVE ? "OpenAL cannot write '" + waveFile + "'"
                                   : "no sound device opened";
    return false;
  }
  char const* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  out->name = name ? name : "";
  // OpenAL Soft can fall back to a backend that plays into nothing; for a caller who wants sound
  // that is a failure.
  if (kind == en_Output::DEVICE && out->name == "No Output") {
    alcCloseDevice(device);
    *why = "OpenAL found only its silent output";
    return false;
  }
  // Pairs of name and value, closed by 0. Each voice may have to play mono or stereo, so the full
  // count is asked for both.
  ALCint const attributes[] = {ALC_FREQUENCY, rate, ALC_MONO_SOURCES, voices, ALC_STEREO_SOURCES,
                               voices,        0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    // The context may exist and still not become current; it must go before its device.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    *why = "OpenAL refused a context";
    return false;
  }
  ALCint actualRate = rate;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &actualRate);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // A factor of 0 turns the Doppler effect off, so velocities do not bend the pitch.
  alDopplerFactor(0.0f);
  out->device = device;
  out->context = context;
  out->canDetectLoss = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
  out->rate = actualRate > 0 ? actualRate : rate;
  return true;
}

void CloseAlDevice(st_AlDevice* device) {
  if (device->context) {
    // A context must not be current while it is destroyed, and the device can close only after its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(device->context);
  }
  if (device->device) alcCloseDevice(device->device);
  *device = st_AlDevice{};
}

bool IsAlDeviceConnected(st_AlDevice const& device) {
  // Without the extension a loss cannot be seen, so the device counts as connected.
  if (!device.canDetectLoss) return true;
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(device.device, ALC_CONNECTED, 1, &connected);
  return connected != ALC_FALSE;
}

}  // namespace yarvo::platform::audio
