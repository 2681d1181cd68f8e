// The layer's API for the system, samples and voices; streams are in Stream.cpp.
#include "audio/Audio.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "System.h"

namespace yarvo::platform::audio {

using namespace detail;

// --- System

bool Open(int rate, int voices, char const* output) {
  // Opening again first drops every sample, stream and voice. This happens before the arguments
  // are checked, so a refused call leaves the layer closed, not on its old output.
  if (IsOpen()) Close();
  g.lastError = en_Error::NONE;
  if (rate < kMinRate || rate > kMaxRate || voices < 1 || voices > kMaxVoices) {
    Log('E', "cannot open with %d Hz and %d voices", rate, voices);
    return Fail(en_Error::BAD_ARGUMENT);
  }
  en_Output wanted = en_Output::NONE;
  std::string waveFile;
  if (!ParseOutput(output, &wanted, &waveFile)) return Fail(en_Error::BAD_ARGUMENT);

  // Stays "asked for" only if the caller wanted the null output; otherwise the failing step puts
  // its reason here for the log.
  std::string why = "asked for";
  if (wanted != en_Output::NULLOUT) {
    // A device that cannot be opened does not make Open() fail: the code below falls back to the
    // null output and still returns true.
    if (OpenAlDevice(wanted, waveFile, rate, voices, &g.al, &why)) {
      std::vector<ALuint> sources(static_cast<std::size_t>(voices));
      // OpenAL keeps an error until it is read. Reading it here makes the check below speak of
      // alGenSources() alone.
      alGetError();
      alGenSources(voices, sources.data());
      if (alGetError() == AL_NO_ERROR) {
        // The voices get their size only once all sources exist, because a failed alGenSources()
        // creates none of them.
        g.voices.resize(static_cast<std::size_t>(voices));
        for (std::size_t i = 0; i < sources.size(); ++i) g.voices[i].source = sources[i];
      } else {
        // With the device closed again, UsesAl() sends the code below to the null branch, which
        // creates the voices without sources.
        CloseAlDevice(&g.al);
        why = "OpenAL refused " + std::to_string(voices) + " sources";
      }
    }
  }
  if (UsesAl()) {
    g.output = wanted;
    // Taken from the opened device and not from the argument, so GetOutputRate() may differ from
    // the rate asked for.
    g.rate = g.al.rate;
    if (wanted == en_Output::WAVE) {
      Log('I', "output wave (file '%s', %d Hz, %d voices)", waveFile.c_str(), g.rate, voices);
    } else {
      Log('I', "output openal (device '%s', %d Hz, %d voices)", g.al.name.c_str(), g.rate, voices);
    }
  } else {
    g.output = en_Output::NULLOUT;
    g.rate = rate;
    g.voices.resize(static_cast<std::size_t>(voices));
    // Losing a wave file that was asked for is logged as an error; running without a sound device
    // is only information.
    Log(wanted == en_Output::WAVE ? 'E' : 'I', "output null (%s)", why.c_str());
  }
  // The null output measures time from here, so the first SyncNull() does not count time from
  // before the opening.
  g.lastSyncNs = NowNs();
  g.simulateLoss = false;
  // Close() keeps the listener and the distance factor, so values set earlier have to be given to
  // the new output.
  ApplyListener();
  return true;
}

// The order matters while OpenAL is in use: sources first, then the buffers they used, then the
// device, since OpenAL refuses to delete a buffer that a source still holds. Calling it on a
// closed layer does nothing.
void Close() {
  if (!IsOpen()) return;
  if (UsesAl()) {
    for (st_Voice& voice : g.voices) {
      alSourceStop(voice.source);
      // Buffer 0 detaches a sample's buffer and also empties the queue of a stream; it needs the
      // stop above.
      alSourcei(voice.source, AL_BUFFER, 0);
      alDeleteSources(1, &voice.source);
    }
    for (auto& [id, sample] : g.samples) alDeleteBuffers(1, &sample.buffer);
    for (auto& [id, stream] : g.streams) {
      alDeleteBuffers(static_cast<ALsizei>(stream.buffers.size()), stream.buffers.data());
    }
    CloseAlDevice(&g.al);
  }
  g.voices.clear();
  // The id counter is not reset here, so an id from before the closing is not handed out again for
  // another sample.
  g.samples.clear();
  g.streams.clear();
  g.output = en_Output::NONE;
  g.rate = 0;
}

// The null output counts as open too: sounds then run on the clock without being heard.
bool IsOpen() { return g.output != en_Output::NONE; }

en_Output GetOutput() { return g.output; }

char const* GetOutputName() {
  switch (g.output) {
    case en_Output::DEVICE:
      return "openal";
    case en_Output::WAVE:
      return "wave";
    case en_Output::NULLOUT:
      return "null";
    case en_Output::NONE:
      break;
  }
  return "none";
}

int GetOutputRate() { return g.rate; }

// Open(), LoadSample() and Play() reset this when they succeed. Setters such as SetVolume() leave
// an older error standing, so the value has a meaning only after a call that failed.
en_Error GetLastError() { return g.lastError; }

char const* GetErrorText(en_Error error) {
  switch (error) {
    case en_Error::NONE:
      return "no error";
    case en_Error::NOT_OPEN:
      return "the sound layer is not open";
    case en_Error::BAD_HANDLE:
      return "no such sample, stream or voice";
    case en_Error::BAD_ARGUMENT:
      return "value out of range";
    case en_Error::NO_FREE_VOICE:
      return "no free voice";
    case en_Error::BAD_FILE:
      return "file cannot be read";
    case en_Error::BAD_DATA:
      return "not a playable WAV or Ogg Vorbis sound";
    case en_Error::TOO_LARGE:
      return "sample too long to decode at once";
    case en_Error::DEVICE:
      return "OpenAL refused";
  }
  return "unknown error";
}

// Has to be called regularly: this is where a lost device is noticed and where playing streams are
// serviced.
void Update() {
  if (!IsOpen()) return;
  if (UsesAl() && (g.simulateLoss || !IsAlDeviceConnected(g.al))) {
    // Cleared before the switch, so one simulated loss counts once. After the switch the same call
    // goes on into the null branch below.
    g.simulateLoss = false;
    SwitchToNull("sound device lost");
  }
  if (!UsesAl()) {
    SyncNull();
    return;
  }
  for (st_Voice& voice : g.voices) {
    if (voice.kind == en_Kind::SAMPLE && VoiceBusy(voice)) {
      ALint offset = 0;
      alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
      voice.frame = offset;  // where the null output would carry on if the device goes
    } else if (voice.kind == en_Kind::STREAM) {
      if (st_Stream* stream = FindStream(voice.sound)) ServiceStream(*stream, voice);
    }
  }
}

void SetMasterVolume(float volume) {
  // Stored under every output, so GetMasterVolume() returns the clamped value even when nothing is
  // audible.
  g.masterVolume = Clamp01(volume, 0.0f);
  if (UsesAl()) alListenerf(AL_GAIN, g.masterVolume);
}

float GetMasterVolume() { return g.masterVolume; }

bool SetDistanceFactor(float unitsPerMetre) {
  // The factor becomes a divisor in Set3D(), so zero, negative and non-finite values are refused
  // and the old one stays.
  if (!std::isfinite(unitsPerMetre) || unitsPerMetre <= 0.0f) return Fail(en_Error::BAD_ARGUMENT);
  g.distanceFactor = unitsPerMetre;
  ApplyListener();
  // Positions already handed to OpenAL were scaled with the old factor, so each voice in use has
  // to be placed again.
  for (st_Voice const& voice : g.voices) {
    if (voice.kind != en_Kind::NONE) ApplyPlacement(voice);
  }
  return true;
}

bool SetRolloffFactor(float factor) {
  // Zero is accepted here, unlike in SetDistanceFactor(), as the factor is not used as a divisor.
  if (!std::isfinite(factor) || factor < 0.0f) return Fail(en_Error::BAD_ARGUMENT);
  g.rolloff = factor;
  for (st_Voice const& voice : g.voices) {
    if (voice.kind != en_Kind::NONE && voice.is3D) ApplyPlacement(voice);
  }
  return true;
}

void SetListener(st_Vec3 const& position, st_Vec3 const& velocity, st_Vec3 const& forward,
                 st_Vec3 const& up) {
  // One bad vector drops the whole update, without recording an error, and the listener stays as
  // it was.
  if (!IsFinite(position) || !IsFinite(velocity) || !IsFinite(forward) || !IsFinite(up)) return;
  g.listenerPosition = position;
  g.listenerVelocity = velocity;
  // An orientation needs two directions that are not parallel; otherwise the last one stays.
  st_Vec3 const side{forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                     forward.x * up.y - forward.y * up.x};
  // This is the squared length of the cross product. Forward (0,0,1) with up (0,1,0) gives side
  // (-1,0,0) and length 1, so both are taken; up (0,0,2) gives 0, so the old orientation stays
  // while position and velocity still change.
  if (side.x * side.x + side.y * side.y + side.z * side.z > 1e-12f) {
    g.listenerForward = forward;
    g.listenerUp = up;
  }
  ApplyListener();
}

void GetListener(st_Vec3* position, st_Vec3* velocity, st_Vec3* forward, st_Vec3* up) {
  if (position) *position = g.listenerPosition;
  if (velocity) *velocity = g.listenerVelocity;
  if (forward) *forward = g.listenerForward;
  if (up) *up = g.listenerUp;
}

bool SetStreamBufferMs(int milliseconds) {
  // A length outside the range is refused, not clamped. Nothing here touches streams that are
  // already open.
  if (milliseconds < 40 || milliseconds > 10000) return Fail(en_Error::BAD_ARGUMENT);
  g.streamBufferMs = milliseconds;
  return true;
}

// --- Samples

int LoadSample(void const* bytes, std::size_t size, unsigned flags) {
  if (!IsOpen()) {
    Log('E', "sample not loaded: the layer is not open");
    // The comma drops the false that Fail() returns and yields -1; returned directly, the false
    // would turn into the id 0.
    return Fail(en_Error::NOT_OPEN), -1;
  }
  if ((flags & ~(LOAD_MONO | LOAD_3D)) != 0) {
    Log('E', "sample not loaded: unknown flags %#x", flags);
    return Fail(en_Error::BAD_ARGUMENT), -1;
  }
  st_DecodedSound decoded;
  std::string error;
  // Both flags switch on the same decoding option. OpenAL places only mono buffers in space, so a
  // 3D sample needs it as much as one loaded with LOAD_MONO.
  en_DecodeResult const result =
      DecodeAll(bytes, size, (flags & (LOAD_MONO | LOAD_3D)) != 0, &decoded, &error);
  if (result != en_DecodeResult::OK) {
    Log('E', "sample not loaded: %s", error.c_str());
    return Fail(result == en_DecodeResult::TOO_LARGE ? en_Error::TOO_LARGE : en_Error::BAD_DATA),
           -1;
  }
  // The decoded data is not kept. Without OpenAL, the length and the rate are what remains to tell
  // how long the sample runs.
  st_Sample sample;
  sample.channels = decoded.channels;
  sample.rate = decoded.rate;
  // The data holds one value per channel and frame: 88200 values in stereo are 44100 frames, one
  // second at 44100 Hz.
  sample.frames = static_cast<std::int64_t>(decoded.pcm.size()) / decoded.channels;
  sample.is3D = (flags & LOAD_3D) != 0;
  sample.defaults.frequency = decoded.rate;
  if (UsesAl()) {
    alGetError();
    alGenBuffers(1, &sample.buffer);
    alBufferData(sample.buffer, AlFormat(decoded.channels), decoded.pcm.data(),
                 static_cast<ALsizei>(decoded.pcm.size() * sizeof(std::int16_t)), decoded.rate);
    // One check covers both calls above. The sample is not registered yet, so deleting the buffer
    // is all the cleanup needed, and deleting name 0 is allowed.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &sample.buffer);
      Log('E', "sample not loaded: OpenAL refused its buffer");
      return Fail(en_Error::DEVICE), -1;
    }
  }
  int const id = g.nextId++;
  g.samples.emplace(id, sample);
  g.lastError = en_Error::NONE;
  return id;
}

void FreeSample(int id) {
  st_Sample* sample = FindSample(id);
  if (!sample) {
    Fail(en_Error::BAD_HANDLE);
    return;
  }
  // Voices stop first, because OpenAL does not delete a buffer in use and no voice may go on
  // naming an erased id.
  for (st_Voice& voice : g.voices) {
    if (voice.kind == en_Kind::SAMPLE && voice.sound == id) StopVoice(voice);
  }
  // The buffer is 0 for a sample loaded under the null output, where no OpenAL call may be made.
  // The pointer `sample` is invalid after the erase below.
  if (sample->buffer) alDeleteBuffers(1, &sample->buffer);
  g.samples.erase(id);
}

bool GetSampleDefaults(int id, st_SampleDefaults* defaults) {
  st_Sample const* sample = FindSample(id);
  if (!sample || !defaults) return Fail(en_Error::BAD_HANDLE);
  *defaults = sample->defaults;
  return true;
}

bool SetSampleDefaults(int id, st_SampleDefaults const& defaults) {
  st_Sample* sample = FindSample(id);
  if (!sample) return Fail(en_Error::BAD_HANDLE);
  // Checked before anything is written, so a refused frequency leaves volume and pan unchanged
  // too. Those two are clamped instead of refused.
  if (defaults.frequency < 1 || defaults.frequency > kMaxFrequency) {
    return Fail(en_Error::BAD_ARGUMENT);
  }
  sample->defaults.frequency = defaults.frequency;
  sample->defaults.volume = Clamp01(defaults.volume, 0.0f);
  sample->defaults.pan = Clamp01(defaults.pan, 0.5f);
  return true;
}

std::int64_t GetSampleLength(int id) {
  st_Sample const* sample = FindSample(id);
  // An unknown id gives 0 and records no error.
  return sample ? sample->frames : 0;
}

bool SetSampleMinMaxDistance(int id, float minimum, float maximum) {
  st_Sample* sample = FindSample(id);
  if (!sample) return Fail(en_Error::BAD_HANDLE);
  // Equal distances are allowed. The comparisons alone would let an infinite maximum through,
  // hence the finite checks.
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum <= 0.0f || maximum < minimum) {
    return Fail(en_Error::BAD_ARGUMENT);
  }
  sample->minDistance = minimum;
  sample->maxDistance = maximum;
  return true;
}

// --- Voices

int Play(int id, bool paused) {
  if (!IsOpen()) return Fail(en_Error::NOT_OPEN), -1;
  st_Sample const* sample = FindSample(id);
  if (!sample) return Fail(en_Error::BAD_HANDLE), -1;
  // Under the null output this lets samples that have run out end first, so that their voices can
  // be taken again.
  SyncNull();
  st_Voice* voice = TakeFreeVoice();
  if (!voice) return Fail(en_Error::NO_FREE_VOICE), -1;
  voice->kind = en_Kind::SAMPLE;
  voice->sound = id;
  voice->paused = paused;
  voice->ended = false;
  voice->is3D = sample->is3D;
  // Volume, pan and frequency are copied, so a later SetSampleDefaults() changes only sounds
  // started after it.
  voice->volume = sample->defaults.volume;
  voice->pan = sample->defaults.pan;
  voice->frequency = sample->defaults.frequency;
  // The sample's own rate is kept beside the wanted frequency, since the pitch depends on both:
  // 44100 Hz on a sample of 22050 Hz plays twice as fast.
  voice->rate = sample->rate;
  // Without OpenAL the source is 0. Otherwise everything is set before the source starts, or the
  // first moments would sound with the settings of the voice's previous sound.
  if (voice->source) {
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(sample->buffer));
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);
    alSourceRewind(voice->source);
    ApplyGain(*voice);
    ApplyPitch(*voice);
    ApplyPlacement(*voice);
    // A voice started paused stays in the initial state after the rewind, which SetPaused()
    // accepts as waiting and can start later.
    if (!paused) alSourcePlay(voice->source);
  }
  g.lastError = en_Error::NONE;
  return VoiceHandle(IndexOf(voice));
}

bool SetReserved(int handle, bool reserved) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  voice->reserved = reserved;
  return true;
}

bool GetReserved(int handle) {
  st_Voice const* voice = FindVoice(handle);
  return voice && voice->reserved;
}

bool Stop(int handle) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  SyncNull();
  StopVoice(*voice);
  return true;
}

bool SetVolume(int handle, float volume) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  voice->volume = Clamp01(volume, 0.0f);
  ApplyGain(*voice);
  return true;
}

bool SetPan(int handle, float pan) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  voice->pan = Clamp01(pan, 0.5f);
  // For a 3D voice the pan is only stored, as its position decides where it is heard.
  if (voice->kind != en_Kind::NONE && !voice->is3D) ApplyPlacement(*voice);
  return true;
}

bool SetFrequency(int handle, int hertz) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  if (hertz < 1 || hertz > kMaxFrequency) return Fail(en_Error::BAD_ARGUMENT);
  SyncNull();  // the time so far ran at the old rate
  voice->frequency = hertz;
  ApplyPitch(*voice);
  return true;
}

int GetFrequency(int handle) {
  st_Voice const* voice = FindVoice(handle);
  // SetFrequency() refuses values below 1, so 0 can only mean an unknown handle.
  return voice ? voice->frequency : 0;
}

bool SetLoop(int handle, bool loop) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  // Time that has passed must be counted under the old setting: a sample that already ran out has
  // ended and must not wrap round because looping is switched on now.
  SyncNull();
  voice->loop = loop;
  // A stream's source is left alone, because OpenAL would repeat the queued buffers and never
  // release them for refilling.
  if (voice->kind == en_Kind::SAMPLE && voice->source) {
    alSourcei(voice->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  return true;
}

bool SetPaused(int handle, bool paused) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  // The time up to now is counted with the old pause state, before the flag changes.
  SyncNull();
  bool const live = VoiceBusy(*voice);
  if (live && voice->source && paused != voice->paused) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
    // A sample that stopped has ended and stays so; a stream waits stopped on its queue.
    bool const waiting = state == AL_PAUSED || state == AL_INITIAL ||
                         (voice->kind == en_Kind::STREAM && state == AL_STOPPED);
    // A stream that waits stopped on its queue needs no OpenAL call to be paused; the flag below
    // is enough.
    if (paused && state == AL_PLAYING) {
      alSourcePause(voice->source);
    } else if (!paused && waiting) {
      alSourcePlay(voice->source);
    }
  }
  voice->paused = paused;
  return true;
}

bool GetPaused(int handle) {
  st_Voice const* voice = FindVoice(handle);
  return voice && voice->paused;
}

bool IsPlaying(int handle) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return false;
  // Without this, a sample that ran out under the null output since the last Update() would still
  // be reported as playing.
  SyncNull();
  return VoiceBusy(*voice);
}

bool SetPosition(int handle, std::int64_t frame) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  SyncNull();
  if (voice->kind == en_Kind::STREAM) {
    st_Stream const* stream = FindStream(voice->sound);
    // A stream accepts its end as a position, a sample does not: with 1000 frames a stream takes 0
    // to 1000, a sample 0 to 999. A stream with `pcm` set cannot be moved at all.
    if (!stream || stream->pcm || frame < 0 ||
        static_cast<std::uint64_t>(frame) > stream->format.frames) {
      return Fail(en_Error::BAD_ARGUMENT);
    }
    SeekStream(*FindStream(voice->sound), static_cast<std::uint64_t>(frame));
    return true;
  }
  st_Sample const* sample = voice->kind == en_Kind::SAMPLE ? FindSample(voice->sound) : nullptr;
  if (!sample || frame < 0 || frame >= sample->frames) return Fail(en_Error::BAD_ARGUMENT);
  // Both places are set: the voice's own frame, which the null output carries on from, and the
  // offset of the source if there is one.
  voice->frame = static_cast<double>(frame);
  if (voice->source) alSourcei(voice->source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
  return true;
}

bool Set3D(int handle, st_Vec3 const& position, st_Vec3 const& velocity) {
  st_Voice* voice = FindVoice(handle);
  if (!voice) return Fail(en_Error::BAD_HANDLE);
  if (!IsFinite(position) || !IsFinite(velocity)) return Fail(en_Error::BAD_ARGUMENT);
  // Stored for every voice, but sent to OpenAL only for a 3D voice in use.
  voice->position = position;
  voice->velocity = velocity;
  if (voice->is3D && voice->kind != en_Kind::NONE && voice->source) {
    // Turns game units into metres: with 100 units per metre, a position of 250 reaches OpenAL as
    // 2.5. The velocity needs the same scale to match the position.
    float const scale = 1.0f / g.distanceFactor;
    AlVector(voice->source, AL_POSITION, position, scale);
    AlVector(voice->source, AL_VELOCITY, velocity, scale);
  }
  return true;
}

}  // namespace yarvo::platform::audio
