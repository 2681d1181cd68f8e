// The sound layer beneath the engine's sound classes: samples decoded once into shared
// buffers, streams decoded as they play, voices that play them, a 3D listener. It plays;
// channels, caches, fades and loop counts stay with the engine that calls it.
//
// One layer per process, used from the main thread only. Volumes and pans run from 0 to 1
// (pan 0 left, 0.5 centre, 1 right). Positions are in game units in a left-handed frame
// (+X right, +Y up, +Z ahead for a listener facing +Z with up +Y); the distance factor says
// how many game units make one metre. Failures give false, -1 or 0 and one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "os/Reader.h"

namespace yarvo::platform::audio {

// Where the sound goes, chosen by Open and reported by GetOutput and a log line.
enum class en_Output {
  NONE,    // not open
  DEVICE,  // a sound device through OpenAL
  WAVE,    // OpenAL's wave-file writer: the mix goes into a .wav file, in real time
  NULLOUT  // no sound: voices run on the process's clock (os::MonotonicNs), end at their length
};

// Why the latest failing call failed; GetErrorText gives the words.
enum class en_Error : int {
  NONE = 0,
  NOT_OPEN = 1,       // the layer is not open
  BAD_HANDLE = 2,     // no such sample, stream or voice (or it is gone)
  BAD_ARGUMENT = 3,   // a value out of range, not a number, or an unknown output
  NO_FREE_VOICE = 4,  // every voice is reserved or playing
  BAD_FILE = 5,       // no file to read (no reader)
  BAD_DATA = 6,       // bytes that are no sound this layer plays, or that are damaged
  TOO_LARGE = 7,      // a sample longer than the layer decodes at once (stream it instead)
  DEVICE = 8          // OpenAL refused a device, a context or a buffer
};

struct st_Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// What a sample starts a voice with. Frequency in Hz is the file's own rate after loading.
struct st_SampleDefaults {
  int frequency = 0;
  float volume = 1.0f;
  float pan = 0.5f;
};

// Load flags of a sample.
enum : unsigned {
  LOAD_2D = 0,
  LOAD_MONO = 1,  // decode to one channel (the mean of the file's channels)
  LOAD_3D = 2     // place it in the 3D world; decoded to mono, since only mono can be placed
};

// The low bits of a voice number say which voice; the rest count the plays started on it, so a
// number kept after its sound ended and the voice went to another sound no longer works. The
// low bits alone address whatever that voice holds now.
constexpr int kVoiceIndexMask = 0x7FF;

// Log lines go through the OS layer's log hook (os/Log.h) on the channel "Soundsystem", each
// beginning "audio: " ("audio: output null (no sound device opened)").

// --- System

// Opens the layer with the mixing rate in Hz and the number of voices (1 to 256). output:
//   "openal"       a sound device; when none opens, the null output (and a log line);
//   "null"         no sound at all;
//   "wave:<file>"  OpenAL's wave writer into <file>;
//   null or ""     the environment variable ORVELII_AUDIO (same words), else "openal".
// OpenAL reads its configuration once per process, so the first OpenAL output a process opens
// (device, or wave with its file) is the only one it can open again; asking for another gives
// the null output and a log line. Opening an open layer closes it first.
bool Open(int rate, int voices, char const* output);
// Stops every voice and frees every sample and stream. Handles from before stay invalid.
void Close();
bool IsOpen();
en_Output GetOutput();
char const* GetOutputName();  // "openal", "wave", "null" or "none"
int GetOutputRate();          // Hz; 0 when not open

// The error of the latest failing call. Open, LoadSample, OpenStream, Play and PlayStream
// clear it when they succeed.
en_Error GetLastError();
char const* GetErrorText(en_Error error);

// Once per frame: refills streams, notices ended voices and a lost device (which switches
// to the null output, keeping every handle).
void Update();

void SetMasterVolume(float volume);  // 0..1; kept while closed
float GetMasterVolume();
bool SetDistanceFactor(float unitsPerMetre);  // > 0; 1 before the first call
bool SetRolloffFactor(float factor);          // >= 0; 1 before the first call
void SetListener(st_Vec3 const& position, st_Vec3 const& velocity, st_Vec3 const& forward,
                 st_Vec3 const& up);
void GetListener(st_Vec3* position, st_Vec3* velocity, st_Vec3* forward, st_Vec3* up);
// How much decoded sound a stream keeps queued, for streams that start playing later.
bool SetStreamBufferMs(int milliseconds);  // 40 to 10000; 500 before the first call

// --- Samples: a whole WAV or Ogg Vorbis file in memory, decoded once.

int LoadSample(void const* bytes, std::size_t size, unsigned flags);  // sample or -1
// Stops the voices that play it. A freed sample's number is never handed out again.
void FreeSample(int sample);
bool GetSampleDefaults(int sample, st_SampleDefaults* defaults);
bool SetSampleDefaults(int sample, st_SampleDefaults const& defaults);
std::int64_t GetSampleLength(int sample);  // frames; 0 for no sample
// Distances in game units at which a 3D voice of this sample starts to fade and stops fading.
// Applied to voices started afterwards. 1 and 1e9 after loading.
bool SetSampleMinMaxDistance(int sample, float minimum, float maximum);

// --- Voices

// Starts the sample on the first voice that is neither reserved nor playing; paused, it waits
// at its start. Gives the voice or -1.
int Play(int sample, bool paused);
// A reserved voice is not handed to later Play or PlayStream calls, even once its sound ended.
bool SetReserved(int voice, bool reserved);
bool GetReserved(int voice);
bool Stop(int voice);
bool SetVolume(int voice, float volume);
bool SetPan(int voice, float pan);        // ignored by 3D voices
bool SetFrequency(int voice, int hertz);  // 1 to 705600
int GetFrequency(int voice);              // 0 for no voice
bool SetLoop(int voice, bool loop);       // samples only; streams loop by their play count
bool SetPaused(int voice, bool paused);   // resuming never restarts a sound that ended
bool GetPaused(int voice);
// Whether the voice has a sound that has not ended; a paused sound counts as playing.
bool IsPlaying(int voice);
// Moves the play position (frames; for a stream voice, the stream's).
bool SetPosition(int voice, std::int64_t frame);
bool Set3D(int voice, st_Vec3 const& position, st_Vec3 const& velocity);

// --- Streams: a WAV or Ogg Vorbis file decoded while it plays.

// Opens a stream over the caller's reader of the file (found and opened through the file
// system; the layer opens no file itself) and keeps the reader while the stream lives. `name`
// only labels log lines. Stream or -1 (a null reader fails with BAD_FILE).
int OpenStream(std::unique_ptr<os::i_Reader> reader, char const* name);
void CloseStream(int stream);
// Plays the stream on a free voice (a stream plays on one voice at a time: a voice it had is
// stopped). It starts where the stream stands, or at its start once it has played to its end.
int PlayStream(int stream, bool paused);
// How many times a play of the stream runs through the file: 0 endlessly. 1 after opening.
bool SetStreamPlayCount(int stream, unsigned plays);
std::int64_t GetStreamLengthBytes(int stream);  // the file's size
int GetStreamLengthMs(int stream);
int GetStreamTimeMs(int stream);  // position in the current run through the file; -1 for none
bool SetStreamTimeMs(int stream, int milliseconds);

// --- PCM streams: 16-bit sound the caller pushes as it makes it (a movie's sound track).
// One is a stream like the others: PlayStream starts it on a voice, and the voice pauses,
// stops, takes a volume and is closed with CloseStream as for a file. It plays once and
// cannot be moved (SetStreamTimeMs, SetPosition and SetStreamPlayCount refuse it). A voice
// that has played all that was pushed waits for more, and ends once EndPcm said no more comes.

// rate 8000 to 96000 Hz, channels 1 or 2. It keeps at most twice the stream buffer (at least
// a second) of sound not yet heard. Gives the stream or -1.
int OpenPcmStream(int rate, int channels);
// Queues interleaved frames; gives how many it took, fewer than given (or 0) when the queue is
// full; -1 for no PCM stream, no data or a stream that has ended.
long PushPcm(int stream, std::int16_t const* pcm, std::size_t frames);
// No more sound comes: the voice ends once it has played what is queued.
bool EndPcm(int stream);
// Frames PushPcm would take now; -1 for no PCM stream.
std::int64_t GetPcmRoom(int stream);
// Frames heard so far (for the null output, as its clock ran); -1 for no PCM stream.
std::int64_t GetPcmFramesPlayed(int stream);

}  // namespace yarvo::platform::audio
