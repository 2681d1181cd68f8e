// The layer's API for streams: files decoded while they play, a few buffers ahead.
#include <climits>
#include <string>

#include "System.h"

namespace yarvo::platform::audio {

using namespace detail;

namespace detail {

// Moves a stream to a frame, playing or not. SyncNull comes first so that time already passed
// counts against the old place and not the new one. Without a voice the position is just kept for
// the next PlayStream; clearing finished stops that call from starting at 0 instead.
void SeekStream(st_Stream& stream, std::uint64_t frame) {
  SyncNull();
  stream.finished = false;
  stream.position = frame;
  if (stream.voice < 0) return;
  st_Voice& voice = g.voices[static_cast<std::size_t>(stream.voice)];
  voice.frame = static_cast<double>(frame);
  if (voice.source) RestartStreamQueue(stream, voice);
}

}  // namespace detail

namespace {

// Rounds down and stops at INT_MAX; 66150 frames at 44100 Hz give 1500 ms. The rate must not be 0.
int FramesToMs(std::uint64_t frames, int rate) {
  std::uint64_t const ms = frames * 1000u / static_cast<std::uint64_t>(rate);
  return ms > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

// Gives the stream its buffers and a number; -1 when OpenAL refuses the buffers.
int AddStream(st_Stream&& stream, char const* what) {
  stream.format = stream.decoder->GetFormat();
  // The buffers share streamBufferMs between them. Were there 4 buffers for 200 ms, 44100 Hz would
  // give 44100 * 200 / 4000 = 2205 frames each. At least 1 is kept, as a Read of 0 frames would
  // look like the end.
  std::uint64_t const frames = static_cast<std::uint64_t>(stream.format.rate) *
                               static_cast<unsigned>(g.streamBufferMs) / (1000u * kStreamBuffers);
  stream.bufferFrames = static_cast<std::uint32_t>(frames > 0 ? frames : 1);
  if (UsesAl()) {
    stream.buffers.resize(kStreamBuffers);
    // Clears any older error, so that the check below sees the result of alGenBuffers alone.
    alGetError();
    alGenBuffers(kStreamBuffers, stream.buffers.data());
    if (alGetError() != AL_NO_ERROR) {
      Log('E', "stream %s not opened: OpenAL refused its buffers", what);
      return Fail(en_Error::DEVICE), -1;
    }
    stream.freeBuffers = stream.buffers;
  }
  int const id = g.nextId++;
  g.streams.emplace(id, std::move(stream));
  g.lastError = en_Error::NONE;
  return id;
}

// A stream whose sound the caller pushes, or null (and the error set).
st_Stream* FindPcmStream(int id) {
  st_Stream* stream = FindStream(id);
  if (!stream || !stream->pcm) {
    Fail(en_Error::BAD_HANDLE);
    return nullptr;
  }
  return stream;
}

}  // namespace

int OpenStream(std::unique_ptr<os::i_Reader> reader, char const* name) {
  std::string const label = name ? name : "";
  if (!IsOpen()) {
    Log('E', "stream not opened: the layer is not open");
    return Fail(en_Error::NOT_OPEN), -1;
  }
  if (!reader) {
    Log('E', "stream not opened: cannot read '%s'", label.c_str());
    return Fail(en_Error::BAD_FILE), -1;
  }
  st_Stream stream;
  stream.fileBytes = reader->Size();
  std::string error;
  stream.decoder = OpenDecoder(std::move(reader), &error);
  // Refusing empty files here also keeps the length above 0 for SyncNull, which divides by it.
  if (stream.decoder && stream.decoder->GetFormat().frames == 0) error = "holds no sound";
  if (!stream.decoder || !error.empty()) {
    Log('E', "stream '%s' not opened: %s", label.c_str(), error.c_str());
    return Fail(en_Error::BAD_DATA), -1;
  }
  return AddStream(std::move(stream), ("'" + label + "'").c_str());
}

int OpenPcmStream(int rate, int channels) {
  if (!IsOpen()) {
    Log('E', "sound stream not opened: the layer is not open");
    return Fail(en_Error::NOT_OPEN), -1;
  }
  if (rate < kMinRate || rate > kMaxRate || channels < 1 || channels > 2) {
    Log('E', "sound stream not opened: %d Hz and %d channels", rate, channels);
    return Fail(en_Error::BAD_ARGUMENT), -1;
  }
  // Twice what a stream keeps queued on its voice, and at least a second.
  int const ms = g.streamBufferMs * 2 > 1000 ? g.streamBufferMs * 2 : 1000;
  // With streamBufferMs at 800 the queue holds 1600 ms, which at 44100 Hz is 70560 frames; with
  // 500 or less it holds one second.
  std::uint64_t const capacity =
      static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(ms) / 1000u;
  auto queue = std::make_unique<cl_PcmQueue>(rate, channels, capacity);
  st_Stream stream;
  // The decoder pointer owns the queue; this second pointer stays good when the stream is moved,
  // because the queue itself does not move.
  stream.pcm = queue.get();
  stream.decoder = std::move(queue);
  return AddStream(std::move(stream), "of pushed sound");
}

long PushPcm(int id, std::int16_t const* pcm, std::size_t frames) {
  st_Stream* stream = FindPcmStream(id);
  if (!stream) return -1;
  if (stream->pcm->Ended() || (!pcm && frames > 0)) return Fail(en_Error::BAD_ARGUMENT), -1;
  SyncNull();  // the null output frees what it has played by now
  std::size_t const taken = stream->pcm->Push(pcm, frames);
  // The stream has its own copy of the format, and times and the null output's end test read the
  // length from it, so it must follow each push.
  stream->format.frames = stream->pcm->GetFormat().frames;
  // Queues the new frames at once, which can also restart a source that ran dry.
  if (stream->voice >= 0 && UsesAl()) {
    ServiceStream(*stream, g.voices[static_cast<std::size_t>(stream->voice)]);
  }
  // May be less than the caller gave; the rest has to be pushed again once there is room.
  return static_cast<long>(taken);
}

bool EndPcm(int id) {
  st_Stream* stream = FindPcmStream(id);
  if (!stream) return false;
  // What is already in the queue still plays; from now on there is no room for more, and the voice
  // finishes when the queue is used up.
  stream->pcm->End();
  return true;
}

std::int64_t GetPcmRoom(int id) {
  st_Stream* stream = FindPcmStream(id);
  if (!stream) return -1;
  // On the null output heard frames are released in SyncNull, so without it the room would be out
  // of date.
  SyncNull();
  return static_cast<std::int64_t>(stream->pcm->Room());
}

std::int64_t GetPcmFramesPlayed(int id) {
  st_Stream* stream = FindPcmStream(id);
  if (!stream) return -1;
  SyncNull();
  return static_cast<std::int64_t>(StreamHeardFrame(*stream));
}

void CloseStream(int id) {
  st_Stream* stream = FindStream(id);
  if (!stream) {
    Fail(en_Error::BAD_HANDLE);
    return;
  }
  // The voice must stop first: OpenAL does not delete buffers still queued on a source, and
  // StopVoice looks the stream up in the map.
  if (stream->voice >= 0) StopVoice(g.voices[static_cast<std::size_t>(stream->voice)]);
  if (!stream->buffers.empty()) {
    alDeleteBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
  }
  g.streams.erase(id);
}

int PlayStream(int id, bool paused) {
  if (!IsOpen()) return Fail(en_Error::NOT_OPEN), -1;
  st_Stream* stream = FindStream(id);
  if (!stream) return Fail(en_Error::BAD_HANDLE), -1;
  SyncNull();
  // A stream has one voice at a time. Stopping the old one stores the frame heard so far, and the
  // new one goes on from there.
  if (stream->voice >= 0) StopVoice(g.voices[static_cast<std::size_t>(stream->voice)]);
  st_Voice* voice = TakeFreeVoice();
  if (!voice) return Fail(en_Error::NO_FREE_VOICE), -1;
  // Played to its end, a file starts over; pushed sound has nothing left to play again.
  if (stream->finished && !stream->pcm) {
    stream->finished = false;
    stream->position = 0;
  }
  stream->passesDone = 0;
  // Stream and voice point at each other by index and id; StopVoice and FinishStream undo both
  // sides. Kind and sound must be set before ApplyPlacement, which finds the channel count through
  // them.
  stream->voice = IndexOf(voice);
  voice->kind = en_Kind::STREAM;
  voice->sound = id;
  voice->paused = paused;
  voice->ended = false;
  voice->is3D = false;
  voice->volume = 1.0f;
  voice->pan = 0.5f;
  voice->frequency = stream->format.rate;
  voice->rate = stream->format.rate;
  voice->frame = static_cast<double>(stream->position);
  if (voice->source) {
    // A looping source does not give its buffers back as played; repeats are made by FillStream
    // instead.
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);
    ApplyGain(*voice);
    ApplyPitch(*voice);
    ApplyPlacement(*voice);
    RestartStreamQueue(*stream, *voice);
  }
  g.lastError = en_Error::NONE;
  return VoiceHandle(stream->voice);
}

bool SetStreamPlayCount(int id, unsigned plays) {
  st_Stream* stream = FindStream(id);
  if (!stream) return Fail(en_Error::BAD_HANDLE);
  if (stream->pcm) return Fail(en_Error::BAD_ARGUMENT);  // pushed sound plays once
  SyncNull();
  stream->plays = plays;
  // The decoder may have stopped at the file's end under the old count while the voice still
  // plays what it queued: with runs left it goes on from the start.
  bool const runsLeft = plays == 0 || stream->passesDone < plays;
  // After one run under a count of 1, a new count of 3 gives 1 < 3 and the decoder returns to the
  // start. A stream that failed to decode is not tried again.
  if (stream->voice >= 0 && stream->decoderDone && !stream->decodeFailed && runsLeft &&
      stream->decoder->Seek(0)) {
    stream->decoderDone = false;
    stream->readFrame = 0;
    FillStream(*stream, g.voices[static_cast<std::size_t>(stream->voice)]);
  }
  return true;
}

std::int64_t GetStreamLengthBytes(int id) {
  st_Stream const* stream = FindStream(id);
  return stream ? static_cast<std::int64_t>(stream->fileBytes) : 0;
}

int GetStreamLengthMs(int id) {
  st_Stream const* stream = FindStream(id);
  // For pushed sound this is the length pushed so far; an unknown id gives 0.
  return stream ? FramesToMs(stream->format.frames, stream->format.rate) : 0;
}

int GetStreamTimeMs(int id) {
  st_Stream const* stream = FindStream(id);
  if (!stream) return -1;
  SyncNull();
  return FramesToMs(StreamHeardFrame(*stream), stream->format.rate);
}

bool SetStreamTimeMs(int id, int milliseconds) {
  st_Stream* stream = FindStream(id);
  if (!stream) return Fail(en_Error::BAD_HANDLE);
  if (milliseconds < 0 || stream->pcm) return Fail(en_Error::BAD_ARGUMENT);
  // 1500 ms at 22050 Hz is frame 33075. The 64-bit product cannot overflow here, and the very end
  // is still accepted.
  std::uint64_t const frame = static_cast<std::uint64_t>(milliseconds) *
                              static_cast<std::uint64_t>(stream->format.rate) / 1000u;
  if (frame > stream->format.frames) return Fail(en_Error::BAD_ARGUMENT);
  SeekStream(*stream, frame);
  return true;
}

}  // namespace yarvo::platform::audio
