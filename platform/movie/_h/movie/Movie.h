// The movie layer beneath the game's movie players: Ogg files with a Theora video track,
// decoded as they play and timed against the process's clock (os::MonotonicNs). The picture
// of the moment is an RGBA image; showing it is the caller's business. A Vorbis sound track
// is decoded a little ahead of the picture; the caller takes the sound and plays it.
//
// Main thread only. Failures give null or false and one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "os/Reader.h"

namespace yarvo::platform::movie {

// Log lines go through the OS layer's log hook (os/Log.h) on the channel "subsystem", each
// beginning "movie: ".

enum class en_State { STOPPED, PAUSED, RUNNING };

// Events that Update reports, by the codes the players know.
enum : int {
  EVENT_COMPLETE = 1,           // the play reached its stop position
  EVENT_FULLSCREEN_LOST = 0x12  // not raised here: the full-screen player raises it itself
};

// Limits on what a file may claim: larger pictures or rates count as damaged.
constexpr int kMaxFrameSide = 4096;
constexpr int kMaxFramesPerSecond = 1000;
// Packets decoded by one Update at most; a play further behind catches up over several.
constexpr int kMaxDecodePerUpdate = 16;
// A sound track the layer plays: 1 or 2 channels at 8 to 192 kHz; others leave the movie
// silent (with a log line).
constexpr int kMaxSoundChannels = 2;
constexpr long kMinSoundRate = 8000;
constexpr long kMaxSoundRate = 192000;
// How far ahead of the picture sound is decoded, and the sound packets one Update decodes at
// most.
constexpr std::int64_t kSoundLeadNs = 500'000'000;
constexpr int kMaxSoundPacketsPerUpdate = 64;

struct st_Frame {
  int width = 0;
  int height = 0;
  std::int64_t index = -1;         // frame number in the file; -1 before the first
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top down
};

class cl_Movie {
 public:
  ~cl_Movie();
  cl_Movie(cl_Movie const&) = delete;
  cl_Movie& operator=(cl_Movie const&) = delete;

  // Starts or resumes at the current position, from now on the process's clock.
  bool Play();
  bool Pause();
  // Halts where it stands; Play goes on from there.
  bool Stop();
  en_State GetState() const;

  // Moves to `seconds` (clamped to the movie); the picture follows over the next Updates.
  bool Seek(double seconds);
  // Where a play completes; a negative value means the movie's end.
  bool SetStopPosition(double seconds);
  double GetStopPosition() const;
  double Duration() const;
  double Position() const;
  int Width() const;
  int Height() const;

  // Decodes up to the time `now` (os::MonotonicNs nanoseconds) and returns what happened.
  // Completion is reported once per reaching of the stop position; the play then rests there.
  std::vector<int> Update(std::int64_t now);
  // The latest decoded picture (index -1 before the first).
  st_Frame const& CurrentFrame() const;

  // The sound track: Update decodes it up to half a second ahead of the position; the caller
  // takes it in order and plays it. Sound for a time already past is dropped, not handed out.
  bool HasSound() const;
  int SoundRate() const;      // Hz; 0 without sound
  int SoundChannels() const;  // 1 or 2; 0 without sound
  // Moves up to maxFrames of the decoded sound (interleaved 16-bit frames) into out; gives the
  // frames moved.
  std::size_t TakeSound(std::vector<std::int16_t>& out, std::size_t maxFrames);
  // Changes whenever the sound starts over at another place (a seek, a play starting over):
  // sound taken before belongs elsewhere and should no longer be played.
  std::uint32_t SoundGeneration() const;
  // No more sound comes in this play (the track or the play reached its end, or none plays).
  bool SoundEnded() const;

  struct st_Impl;

 private:
  friend std::unique_ptr<cl_Movie> Open(std::unique_ptr<os::i_Reader> reader, char const* name);
  explicit cl_Movie(std::unique_ptr<st_Impl> impl);
  std::unique_ptr<st_Impl> m_Impl;
};

// Opens a movie over the caller's reader of its file (found and opened through the file system;
// the layer opens no file itself), kept while the movie lives; `name` only labels log lines.
// Null (and a log line) when there is no reader or the movie is damaged or has no Theora track.
std::unique_ptr<cl_Movie> Open(std::unique_ptr<os::i_Reader> reader, char const* name);

// Reads an Ogg/Theora movie held in memory as Open and playing it would (headers, length, every
// frame, the sound track); false when it is damaged. Used by the fuzz target.
bool CheckMovie(std::uint8_t const* data, std::size_t size);

}  // namespace yarvo::platform::movie
