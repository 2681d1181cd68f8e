// The layer's state, shared by the files that implement its API: voices, samples, streams and
// the listener, played through OpenAL or, on the null output, kept as bookkeeping that runs on
// the process's clock. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "Decoder.h"
#include "Output.h"
#include "audio/Audio.h"

namespace yarvo::platform::audio::detail {

constexpr int kMaxVoices = 256;
constexpr int kVoiceIndexBits = 11;
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFF >> kVoiceIndexBits;
constexpr int kStreamBuffers = 4;
constexpr int kMaxFrequency = 705600;

struct st_Sample {
  int channels = 0;
  int rate = 0;
  std::int64_t frames = 0;
  bool is3D = false;
  st_SampleDefaults defaults;
  float minDistance = 1.0f;
  float maxDistance = 1e9f;
  ALuint buffer = 0;
};

struct st_Queued {
  ALuint buffer;
  std::uint64_t start;  // frame of the file where the buffer's sound begins
  std::uint32_t frames;
};

struct st_Stream {
  std::unique_ptr<i_Decoder> decoder;
  cl_PcmQueue* pcm = nullptr;  // the decoder, when the caller pushes the sound
  st_SoundFormat format;
  std::uint64_t fileBytes = 0;
  unsigned plays = 1;
  unsigned passesDone = 0;     // runs through the file finished in this play (decoded, on OpenAL)
  std::uint64_t position = 0;  // where it stands while no OpenAL voice plays it
  bool finished = false;       // played to its end: the next play starts from the beginning
  int voice = -1;              // voice index while a voice plays it
  // OpenAL only: the decoded sound queued on the voice.
  std::vector<ALuint> buffers;
  std::vector<ALuint> freeBuffers;
  std::deque<st_Queued> queue;
  std::uint32_t bufferFrames = 0;
  std::uint64_t readFrame = 0;
  bool decoderDone = false;
  bool decodeFailed = false;
};

enum class en_Kind { NONE, SAMPLE, STREAM };

struct st_Voice {
  std::uint32_t generation = 0;
  bool reserved = false;
  en_Kind kind = en_Kind::NONE;
  int sound = -1;
  bool paused = false;
  bool loop = false;
  bool ended = true;
  bool is3D = false;
  float volume = 1.0f;
  float pan = 0.5f;
  int frequency = 0;
  int rate = 0;  // the sound's own rate: pitch = frequency / rate
  st_Vec3 position;
  st_Vec3 velocity;
  double frame = 0.0;  // play position on the null output (samples: last seen on OpenAL)
  ALuint source = 0;
};

struct st_System {
  en_Output output = en_Output::NONE;
  int rate = 0;
  st_AlDevice al;
  std::vector<st_Voice> voices;
  std::map<int, st_Sample> samples;
  std::map<int, st_Stream> streams;
  int nextId = 1;  // samples and streams; never handed out twice in a process
  float masterVolume = 1.0f;
  float distanceFactor = 1.0f;
  float rolloff = 1.0f;
  st_Vec3 listenerPosition;
  st_Vec3 listenerVelocity;
  st_Vec3 listenerForward{0.0f, 0.0f, 1.0f};
  st_Vec3 listenerUp{0.0f, 1.0f, 0.0f};
  int streamBufferMs = 500;
  en_Error lastError = en_Error::NONE;
  std::int64_t lastSyncNs = 0;
  bool simulateLoss = false;
  std::vector<std::int16_t> scratch;
};

extern st_System g;

bool UsesAl();
std::int64_t NowNs();  // the process's one monotonic clock, which tests may step
void Log(char level, char const* format, ...) __attribute__((format(printf, 2, 3)));
// Sets the error code; returns false so callers can write `return Fail(...)`.
bool Fail(en_Error error);
bool IsFinite(st_Vec3 const& v);
float Clamp01(float value, float ifNan);

int VoiceHandle(int index);
st_Voice* FindVoice(int handle);
int IndexOf(st_Voice const* voice);
st_Sample* FindSample(int id);
st_Stream* FindStream(int id);

void ApplyGain(st_Voice const& voice);
void ApplyPitch(st_Voice const& voice);
void ApplyPlacement(st_Voice const& voice);
void ApplyListener();
void AlVector(ALuint source, ALenum what, st_Vec3 const& v, float scale);
ALenum AlFormat(int channels);

// The frame the listener hears now of a stream an OpenAL voice plays.
std::uint64_t HeardFrame(st_Stream const& stream, st_Voice const& voice);
void ReturnQueuedBuffers(st_Stream& stream, ALuint source);
// The frame the listener hears now of the stream (its kept place while no voice plays it).
std::uint64_t StreamHeardFrame(st_Stream const& stream);
// Decodes into the stream's free buffers and queues them on its voice.
void FillStream(st_Stream& stream, st_Voice const& voice);
// Once per frame for a stream an OpenAL voice plays: takes back the buffers heard, queues more,
// lets the voice go at the stream's end and restarts a source that ran dry.
void ServiceStream(st_Stream& stream, st_Voice& voice);
// Puts the decoder at the stream's position and queues sound from there.
void RestartStreamQueue(st_Stream& stream, st_Voice& voice);
// Moves a stream, and the voice that plays it, to the frame (at most its length).
void SeekStream(st_Stream& stream, std::uint64_t frame);
// A stream that has played to its end lets go of its voice.
void FinishStream(st_Stream& stream, st_Voice& voice);

// Ends what the voice plays. A stream keeps the place it was heard at.
void StopVoice(st_Voice& voice);
// Moves the null output's voices on to the clock's present time.
void SyncNull();
// True while the voice has a sound that has not ended (paused counts).
bool VoiceBusy(st_Voice& voice);
// The first voice that is neither reserved nor busy, emptied for a new sound.
st_Voice* TakeFreeVoice();
// Drops OpenAL and carries on with the null output; every handle stays valid.
void SwitchToNull(char const* reason);
bool ParseOutput(char const* text, en_Output* output, std::string* waveFile);

}  // namespace yarvo::platform::audio::detail
