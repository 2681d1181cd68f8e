// Shared workings of the layer: log, clock, handles, OpenAL settings of voices, stream queues,
// the null output's bookkeeping, and the test hooks.
#include <AL/alext.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "System.h"
#include "audio/Testing.h"
#include "os/Clock.h"
#include "os/Log.h"

namespace yarvo::platform::audio::detail {

st_System g;

// SwitchToNull clears the context, so from then on the code that asks here takes the path without
// OpenAL.
bool UsesAl() { return g.al.context != nullptr; }

std::int64_t NowNs() { return os::MonotonicNs(); }

void Log(char level, char const* format, ...) {
  va_list args;
  va_start(args, format);
  os::LogV(os::LevelOfTag(level), "Soundsystem", "audio: ", format, args);
  va_end(args);
}

// Returns false so that callers can set the error and leave in one statement, as in "return
// Fail(error)" or "return Fail(error), -1".
bool Fail(en_Error error) {
  g.lastError = error;
  return false;
}

bool IsFinite(st_Vec3 const& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Clamp01(float value, float ifNan) {
  // NaN fails both comparisons below and would pass through unchanged, so it is caught first.
  if (std::isnan(value)) return ifNan;
  return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Packs the index into the low bits and the generation above them. Were kVoiceIndexBits 8, index 3
// in generation 5 would give 5 * 256 + 3 = 1283.
int VoiceHandle(int index) {
  return index |
         static_cast<int>(g.voices[static_cast<std::size_t>(index)].generation << kVoiceIndexBits);
}

// Accepts a handle or a bare index. A generation of 0 means a bare index and matches whatever the
// voice plays now; TakeFreeVoice does not hand out generation 0, so the two cannot be confused.
// Any other generation must match, which makes handles go stale once their voice is taken again.
st_Voice* FindVoice(int handle) {
  if (handle < 0) return nullptr;
  std::size_t const index = static_cast<std::size_t>(handle & kVoiceIndexMask);
  if (index >= g.voices.size()) return nullptr;
  st_Voice& voice = g.voices[index];
  std::uint32_t const generation = static_cast<std::uint32_t>(handle) >> kVoiceIndexBits;
  if (generation != 0 && generation != voice.generation) return nullptr;
  return &voice;
}

// The voice must be an element of g.voices, as the index is its distance from the first one.
int IndexOf(st_Voice const* voice) { return static_cast<int>(voice - g.voices.data()); }

st_Sample* FindSample(int id) {
  auto it = g.samples.find(id);
  return it == g.samples.end() ? nullptr : &it->second;
}

st_Stream* FindStream(int id) {
  auto it = g.streams.find(id);
  return it == g.streams.end() ? nullptr : &it->second;
}

// OpenAL's frame is right-handed; the game's sound positions are left-handed.
void AlVector(ALuint source, ALenum what, st_Vec3 const& v, float scale) {
  alSource3f(source, what, v.x * scale, v.y * scale, -v.z * scale);
}

void ApplyGain(st_Voice const& voice) {
  if (voice.source) alSourcef(voice.source, AL_GAIN, voice.volume);
}

void ApplyPitch(st_Voice const& voice) {
  // rate is the sound's own rate and frequency the wanted one: 44100 over 22050 gives pitch 2,
  // twice as fast. A rate of 0 is skipped to avoid the division.
  if (voice.source && voice.rate > 0) {
    alSourcef(voice.source, AL_PITCH,
              static_cast<float>(voice.frequency) / static_cast<float>(voice.rate));
  }
}

int VoiceChannels(st_Voice const& voice) {
  if (voice.kind == en_Kind::SAMPLE) {
    st_Sample const* sample = FindSample(voice.sound);
    return sample ? sample->channels : 1;
  }
  st_Stream const* stream = FindStream(voice.sound);
  return stream ? stream->format.channels : 1;
}

// 3D voices stand where the game puts them; 2D voices stand on a circle around the listener
// (mono) or have their two channels turned towards the pan (stereo).
void ApplyPlacement(st_Voice const& voice) {
  if (!voice.source) return;
  ALuint const source = voice.source;
  if (voice.is3D) {
    // Position, minimum and maximum are scaled alike, so the ratio of distance to minimum, which
    // sets the loudness, does not change.
    float const scale = 1.0f / g.distanceFactor;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    AlVector(source, AL_POSITION, voice.position, scale);
    AlVector(source, AL_VELOCITY, voice.velocity, scale);
    st_Sample const* sample = FindSample(voice.sound);
    float const minimum = sample ? sample->minDistance : 1.0f;
    float const maximum = sample ? sample->maxDistance : 1e9f;
    alSourcef(source, AL_REFERENCE_DISTANCE, minimum * scale);
    alSourcef(source, AL_MAX_DISTANCE, maximum * scale);
    alSourcef(source, AL_ROLLOFF_FACTOR, g.rolloff);
    return;
  }
  // Undoes what a 3D sound may have left on the source. With a rolloff of 0 the distance has no
  // effect on the loudness.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
  float const pi = std::numbers::pi_v<float>;
  if (VoiceChannels(voice) == 1) {
    // Pan 0 to 1 becomes -90 to 90 degrees: 0.5 is straight ahead at (0, 0, -1), and 1 is fully
    // right at (1, 0, 0).
    float const angle = (voice.pan - 0.5f) * pi;
    alSource3f(source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
  } else {
    // Angles count to the left; centred, the channels stand at 30 degrees either side.
    float const side = pi / 6.0f;
    float const edge = pi / 2.0f;
    float angles[2];
    if (voice.pan < 0.5f) {
      // At pan 0.25, t is 0.5 and the channels stand at 60 and 30 degrees; at pan 0 both reach 90,
      // fully left.
      float const t = (0.5f - voice.pan) * 2.0f;
      angles[0] = side + (edge - side) * t;
      angles[1] = -side + (edge + side) * t;
    } else {
      // The mirror image: pan 0.75 gives -30 and -60 degrees, pan 1 puts both at -90.
      float const t = (voice.pan - 0.5f) * 2.0f;
      angles[0] = side - (edge + side) * t;
      angles[1] = -side - (edge - side) * t;
    }
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcefv(source, AL_STEREO_ANGLES, angles);
  }
}

void ApplyListener() {
  if (!UsesAl()) return;
  float const scale = 1.0f / g.distanceFactor;
  st_Vec3 const& p = g.listenerPosition;
  st_Vec3 const& v = g.listenerVelocity;
  // Scale and flipped z must agree with AlVector, or sources would be heard from the wrong side.
  alListener3f(AL_POSITION, p.x * scale, p.y * scale, -p.z * scale);
  alListener3f(AL_VELOCITY, v.x * scale, v.y * scale, -v.z * scale);
  st_Vec3 const& f = g.listenerForward;
  st_Vec3 const& u = g.listenerUp;
  // Forward then up, as OpenAL expects; directions need the flip but no scale.
  float const orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, g.masterVolume);
}

ALenum AlFormat(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// --- Streams on OpenAL

void ReturnQueuedBuffers(st_Stream& stream, ALuint source) {
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);  // a stopped source gives back its whole queue
  alSourceRewind(source);           // buffers queued on a stopped source would count as played
  for (st_Queued const& queued : stream.queue) stream.freeBuffers.push_back(queued.buffer);
  stream.queue.clear();
}

// Finds the frame of the sound now being heard from the source's offset and the start frame noted
// for each queued buffer. With nothing queued, all that was read has been heard.
std::uint64_t HeardFrame(st_Stream const& stream, st_Voice const& voice) {
  if (stream.queue.empty()) return stream.readFrame;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  // A stopped source reports offset 0 although it has played its whole queue, so the end of the
  // last part is taken.
  if (state == AL_STOPPED) return stream.queue.back().start + stream.queue.back().frames;
  ALint offset = 0;
  alGetSourcei(voice.source, AL_SAMPLE_OFFSET, &offset);
  std::uint64_t left = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
  // The offset counts from the front of the queue. With parts of 1000 frames starting at 9000 and,
  // after a wrap, at 0, offset 1300 leaves 300 in the second part: frame 300.
  for (st_Queued const& queued : stream.queue) {
    if (left < queued.frames) return queued.start + left;
    left -= queued.frames;
  }
  return stream.queue.back().start + stream.queue.back().frames;
}

namespace {

std::uint64_t QueuedFrames(st_Stream const& stream) {
  std::uint64_t queued = 0;
  for (st_Queued const& part : stream.queue) queued += part.frames;
  return queued;
}

// Whether the source may start: pushed sound starts (and starts again after running dry) only
// with a buffer's worth queued, all buffers in use, or its end queued, so that a trickle of
// small pushes cannot make it stutter.
bool ReadyToPlay(st_Stream const& stream) {
  if (stream.queue.empty()) return false;
  return !stream.pcm || stream.decoderDone || stream.freeBuffers.empty() ||
         QueuedFrames(stream) >= stream.bufferFrames;
}

}  // namespace

// Decodes into the free buffers and queues them until no buffer is free or the decoder is done. It
// does not start the source; callers do that through ReadyToPlay.
void FillStream(st_Stream& stream, st_Voice const& voice) {
  std::size_t const channels = static_cast<std::size_t>(stream.format.channels);
  g.scratch.resize(stream.bufferFrames * channels);
  while (!stream.freeBuffers.empty() && !stream.decoderDone) {
    // Pushed sound goes out in whole buffers, so the few buffers hold enough of it; a source
    // that holds less than a buffer's worth takes what there is, and so does the last part.
    if (stream.pcm && !stream.pcm->Ended() &&
        stream.pcm->Available() <
            (QueuedFrames(stream) < stream.bufferFrames ? 1u : stream.bufferFrames)) {
      // With buffers of 2205 frames and 1000 queued, one waiting frame is enough to go on; with
      // 2205 queued, it waits until 2205 have arrived. The next push or service tries again.
      break;
    }
    long const got = stream.decoder->Read(g.scratch.data(), stream.bufferFrames);
    if (got < 0) {
      Log('E', "stream %d ends early: %s", voice.sound, stream.decoder->GetError().c_str());
      stream.decoderDone = true;
      // Tells damage from a normal end, so that SetStreamPlayCount does not start the file over.
      // What was queued before still plays.
      stream.decodeFailed = true;
      break;
    }
    // Pushed sound gets here with 0 only when it has ended, as an empty queue still open has left
    // the loop above.
    if (got == 0 && stream.pcm) {
      stream.decoderDone = true;
      break;
    }
    if (got == 0) {
      // Runs are counted when decoded, which is ahead of what is heard.
      ++stream.passesDone;
      bool const again = stream.plays == 0 || stream.passesDone < stream.plays;
      // readFrame is 0 when a run gave no frames at all; without that test an endless stream would
      // loop here for ever.
      if (again && stream.readFrame > 0 && stream.decoder->Seek(0)) {
        stream.readFrame = 0;
        continue;
      }
      stream.decoderDone = true;
      break;
    }
    ALuint const buffer = stream.freeBuffers.back();
    stream.freeBuffers.pop_back();
    // OpenAL copies the samples, so the shared scratch space can be used again for the next
    // buffer. The size is in bytes, 2 for each sample.
    alBufferData(buffer, AlFormat(stream.format.channels), g.scratch.data(),
                 static_cast<ALsizei>(static_cast<std::size_t>(got) * channels * 2),
                 stream.format.rate);
    alSourceQueueBuffers(voice.source, 1, &buffer);
    // The start is noted before readFrame moves on; HeardFrame relies on it to turn an offset into
    // a frame of the file.
    stream.queue.push_back({buffer, stream.readFrame, static_cast<std::uint32_t>(got)});
    stream.readFrame += static_cast<std::uint64_t>(got);
  }
}

// Without OpenAL the position is as fresh as the last SyncNull, so callers run that first.
std::uint64_t StreamHeardFrame(st_Stream const& stream) {
  if (stream.voice >= 0 && UsesAl()) {
    return HeardFrame(stream, g.voices[static_cast<std::size_t>(stream.voice)]);
  }
  return stream.position;
}

// Keeps a playing stream supplied: takes back played buffers, lets go of heard pushed frames,
// refills, then finishes the stream or starts a source that is not playing. The order matters, as
// FillStream can use only buffers already taken back.
void ServiceStream(st_Stream& stream, st_Voice& voice) {
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL returns buffers in the order they were queued, so the front entry is the one that
  // belongs to each.
  for (; processed > 0 && !stream.queue.empty(); --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(voice.source, 1, &buffer);
    stream.freeBuffers.push_back(buffer);
    stream.queue.pop_front();
  }
  // A source that ran dry has stopped; buffers queued on it would count as played at once.
  if (stream.queue.empty()) alSourceRewind(voice.source);
  // Frames still queued are kept in the ring, because a voice stopped now must be able to seek
  // back to the frame heard.
  if (stream.pcm)
    stream.pcm->Release(stream.queue.empty() ? stream.readFrame : stream.queue.front().start);
  FillStream(stream, voice);
  // Still empty after refilling means that the decoder has nothing to give at the moment.
  if (stream.queue.empty()) {
    // Pushed sound that has not ended waits for more; the voice stays with it.
    if (!stream.pcm || stream.decoderDone) FinishStream(stream, voice);
    return;
  }
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  // A frame longer than the queued sound lets the source run dry: it plays on.
  if (state != AL_PLAYING && !voice.paused && ReadyToPlay(stream)) alSourcePlay(voice.source);
}

// Drops what is queued and decodes anew from stream.position, which the caller must have set
// before.
void RestartStreamQueue(st_Stream& stream, st_Voice& voice) {
  ReturnQueuedBuffers(stream, voice.source);
  stream.decoderDone = false;
  stream.decodeFailed = false;
  if (!stream.decoder->Seek(stream.position)) {
    Log('E', "stream %d cannot seek to frame %llu", voice.sound,
        static_cast<unsigned long long>(stream.position));
    // Marked as done with an empty queue, the stream is finished by the next ServiceStream instead
    // of playing from a wrong place.
    stream.decoderDone = true;
    stream.decodeFailed = true;
  }
  // Must equal the decoder's place before FillStream numbers the first buffer.
  stream.readFrame = stream.position;
  FillStream(stream, voice);
  if (!voice.paused && ReadyToPlay(stream)) alSourcePlay(voice.source);
}

// --- Voices

void StopVoice(st_Voice& voice) {
  if (voice.kind == en_Kind::STREAM) {
    if (st_Stream* stream = FindStream(voice.sound)) {
      if (voice.source) {
        // Asked before the queue is emptied; afterwards the answer would be the last frame
        // decoded, not the last one heard. Without a source, SyncNull has kept the position
        // already.
        stream->position = HeardFrame(*stream, voice);
        ReturnQueuedBuffers(*stream, voice.source);
      }
      stream->voice = -1;
    }
  } else if (voice.source) {
    alSourceStop(voice.source);
    // Detaches the sample's buffer, which OpenAL would not delete while a source holds it.
    alSourcei(voice.source, AL_BUFFER, 0);
  }
  voice.kind = en_Kind::NONE;
  voice.sound = -1;
  voice.ended = true;
}

// Ends a stream that has played out. Unlike StopVoice it puts the position at the end and sets
// finished, from which PlayStream knows to start a file over.
void FinishStream(st_Stream& stream, st_Voice& voice) {
  stream.finished = true;
  stream.position = stream.format.frames;
  if (voice.source) ReturnQueuedBuffers(stream, voice.source);
  stream.voice = -1;
  voice.kind = en_Kind::NONE;
  voice.sound = -1;
  voice.ended = true;
}

// Moves the voices of the null output forward by the time since the last call, as no device does
// it. Functions that read or change a position call it first, so that each stretch of time is
// counted once and at the settings that held during it.
void SyncNull() {
  if (g.output != en_Output::NULLOUT) return;
  std::int64_t const now = NowNs();
  std::int64_t const elapsed = now - g.lastSyncNs;
  g.lastSyncNs = now;
  if (elapsed <= 0) return;
  for (st_Voice& voice : g.voices) {
    if (voice.kind == en_Kind::NONE || voice.ended || voice.paused) continue;
    // Nanoseconds to frames: half a second at 44100 Hz is 22050 frames. Using frequency makes a
    // changed pitch run faster or slower here too.
    double const advance = static_cast<double>(elapsed) * 1e-9 * voice.frequency;
    if (voice.kind == en_Kind::SAMPLE) {
      st_Sample const* sample = FindSample(voice.sound);
      double const length = sample ? static_cast<double>(sample->frames) : 0.0;
      voice.frame += advance;
      if (voice.frame >= length) {
        if (voice.loop && length > 0.0) {
          // One step may cover several loops: frame 2300 of a 1000-frame sample becomes 300.
          voice.frame = std::fmod(voice.frame, length);
        } else {
          voice.frame = length;
          voice.ended = true;
        }
      }
      continue;
    }
    st_Stream* stream = FindStream(voice.sound);
    if (!stream) continue;
    // A stream voice keeps the exact position; the stream keeps it in whole frames.
    double const length = static_cast<double>(stream->format.frames);
    voice.frame += advance;
    if (stream->pcm) {
      // Pushed sound runs out and waits for more, or ends once the caller said so.
      if (voice.frame >= length) {
        // Holds the voice at the end of what was pushed, so waiting time is not counted as sound
        // heard.
        voice.frame = length;
        if (stream->pcm->Ended()) {
          FinishStream(*stream, voice);
          continue;
        }
      }
      stream->position = static_cast<std::uint64_t>(voice.frame);
      // Heard frames leave the ring, which is what makes room for the next push.
      stream->pcm->Release(stream->position);
      continue;
    }
    if (voice.frame >= length) {
      // Whole runs covered by this step: at length 1000, frame 2300 is 2 runs. With 3 plays and
      // none done, 2 < 3, so passesDone becomes 2 and the frame 300; with 2 plays the stream
      // finishes.
      double const runs = std::floor(voice.frame / length);
      // A play count of 0 is endless: one more than runs keeps the test below from being met.
      double const runsLeft = stream->plays == 0 ? runs + 1.0
                              : stream->passesDone < stream->plays
                                  ? static_cast<double>(stream->plays - stream->passesDone)
                                  : 0.0;
      if (runs >= runsLeft) {
        stream->passesDone = stream->plays;
        FinishStream(*stream, voice);
        continue;
      }
      stream->passesDone += static_cast<unsigned>(runs);
      voice.frame -= runs * length;
    }
    stream->position = static_cast<std::uint64_t>(voice.frame);
  }
}

// Besides answering, marks a sample voice as ended once its source has stopped. A stream stays
// busy until FinishStream or StopVoice clears it, because its source may run dry and stop for a
// moment while more sound is coming.
bool VoiceBusy(st_Voice& voice) {
  if (voice.kind == en_Kind::NONE || voice.ended) return false;
  if (voice.kind == en_Kind::STREAM || !voice.source || voice.paused) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) voice.ended = true;
  return !voice.ended;
}

st_Voice* TakeFreeVoice() {
  for (st_Voice& voice : g.voices) {
    if (voice.reserved || VoiceBusy(voice)) continue;
    // A sample that has ended still has its kind set and its buffer attached; this clears both
    // before the voice is used again.
    StopVoice(voice);
    // A new generation makes older handles to this voice stale. It wraps to 1, as 0 is kept for
    // bare indexes.
    voice.generation = voice.generation >= kMaxGeneration ? 1 : voice.generation + 1;
    voice.loop = false;
    voice.position = st_Vec3{};
    voice.velocity = st_Vec3{};
    voice.frame = 0.0;
    return &voice;
  }
  return nullptr;
}

// Goes over to the null output and lets the streams continue there. Positions are saved first,
// then sources go before the buffers they hold, and the device closes last, since each of these
// deletions needs the context.
void SwitchToNull(char const* reason) {
  for (st_Voice& voice : g.voices) {
    if (voice.kind == en_Kind::STREAM) {
      if (st_Stream* stream = FindStream(voice.sound)) {
        // Taken from the layer's own records: the oldest part not yet given back starts at or
        // before the frame heard, so nothing is skipped.
        stream->position = stream->queue.empty() ? stream->readFrame : stream->queue.front().start;
        stream->queue.clear();
        voice.frame = static_cast<double>(stream->position);
      }
    }
    if (voice.source) {
      alSourceStop(voice.source);
      alSourcei(voice.source, AL_BUFFER, 0);
      alDeleteSources(1, &voice.source);
      // A source of 0 is how the other functions know not to call OpenAL for this voice.
      voice.source = 0;
    }
  }
  for (auto& [id, sample] : g.samples) {
    if (sample.buffer) alDeleteBuffers(1, &sample.buffer);
    sample.buffer = 0;
  }
  for (auto& [id, stream] : g.streams) {
    if (!stream.buffers.empty()) {
      alDeleteBuffers(static_cast<ALsizei>(stream.buffers.size()), stream.buffers.data());
    }
    // With the list empty, a later CloseStream makes no OpenAL call.
    stream.buffers.clear();
    stream.freeBuffers.clear();
  }
  CloseAlDevice(&g.al);
  g.output = en_Output::NULLOUT;
  // Starts the clock now; otherwise the first SyncNull would jump the voices ahead by the time
  // since an older mark.
  g.lastSyncNs = NowNs();
  Log('W', "%s; output null from now on", reason);
}

bool ParseOutput(char const* text, en_Output* output, std::string* waveFile) {
  std::string spec = text ? text : "";
  // The caller's text comes first, then the environment variable, then "openal"; an empty value
  // counts as not given.
  if (spec.empty()) {
    char const* env = std::getenv("ORVELII_AUDIO");
    spec = env && *env ? env : "openal";
  }
  if (spec == "openal") {
    *output = en_Output::DEVICE;
  } else if (spec == "null") {
    *output = en_Output::NULLOUT;
  } else if (spec.rfind("wave:", 0) == 0 && spec.size() > 5) {
    *output = en_Output::WAVE;
    *waveFile = spec.substr(5);
  } else {
    // "wave:" without a file name ends here too. Neither result is written in that case.
    Log('E', "unknown output '%s' (openal, null or wave:<file>)", spec.c_str());
    return false;
  }
  return true;
}

}  // namespace yarvo::platform::audio::detail

namespace yarvo::platform::audio::testing {

bool Decode(void const* bytes, std::size_t size, unsigned flags, st_Decoded* out) {
  st_DecodedSound decoded;
  std::string error;
  // Sounds meant for 3D are mixed to mono as well, since OpenAL places only mono buffers in space.
  // On failure out keeps its old content.
  if (DecodeAll(bytes, size, (flags & (LOAD_MONO | LOAD_3D)) != 0, &decoded, &error) !=
      en_DecodeResult::OK) {
    return false;
  }
  out->channels = decoded.channels;
  out->rate = decoded.rate;
  out->pcm = std::move(decoded.pcm);
  return true;
}

void SimulateDeviceLoss() { detail::g.simulateLoss = true; }

}  // namespace yarvo::platform::audio::testing
