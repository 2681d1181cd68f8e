/*
 * Plays small clips encoded in memory and checks position, picture, sound, completion events and
 * log lines. The fixture routes log lines into g_Lines and freezes the process's clock, so time
 * passes only when a test steps it. After each step the new time goes to Update, which decodes
 * picture and sound; the tests then read the frame or take the sound. A step of 0 after Play is
 * what brings the first picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MovieClip.h"
#include "movie/Movie.h"
#include "os/Clock.h"
#include "os/Log.h"
#include "os/Reader.h"
#include "os/Testing.h"

namespace yarvo::platform::movie {
namespace {

constexpr std::int64_t kSecond = 1000000000;

// Shared by the log hook and the tests. SetUp empties it once per test, so loops that expect
// exactly one line per case clear it again themselves.
std::vector<std::string> g_Lines;
void Collect(os::en_LogLevel level, char const* channel, char const* text, void*) {
  g_Lines.push_back(os::TaggedLine(level, channel, text));
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Lines.clear();
    os::SetLogHook(Collect, nullptr);
    // Starting at 100 s rather than 0 means positions come out right only if they are measured
    // from the moment of Play.
    os::testing::SetClock(100 * kSecond);
  }
  void TearDown() override {
    // The test clock is process-wide and would otherwise stay frozen for whatever runs next.
    os::testing::UseRealClock();
    os::SetLogHook(nullptr, nullptr);
  }
  // The clip of the tests: 16 x 16, 2 frames per second, 1 second.
  std::unique_ptr<cl_Movie> OpenClip(int fps = 2, int frames = 2, fixtures::st_Tone tone = {}) {
    auto movie = OpenBytes(fixtures::EncodeClip(16, 16, fps, frames, tone));
    // A good clip must open without a word in the log; any line collected since SetUp fails the
    // test and shows its text.
    for (std::string const& line : g_Lines) ADD_FAILURE() << line;
    return movie;
  }
  static std::vector<int> Step(cl_Movie& movie, std::int64_t ns) {
    // The clock moves first, so Update sees the time after the step. With the clock frozen, a step
    // of 0 decodes without time passing.
    os::testing::StepClock(ns);
    return movie.Update(os::MonotonicNs());
  }
  static int Level(cl_Movie const& movie) {
    // The red byte of the top left pixel stands for the whole picture, as the clip's frames are
    // grey; -1 means no picture yet.
    return movie.CurrentFrame().rgba.empty() ? -1 : movie.CurrentFrame().rgba[0];
  }
  // The layer reads what the caller's reader gives: here bytes in memory.
  static std::unique_ptr<cl_Movie> OpenBytes(std::vector<std::uint8_t> bytes) {
    return Open(std::make_unique<os::cl_MemoryReader>(std::move(bytes)), "clip.ogv");
  }
};

TEST_F(MovieTest, PlaysToItsEndInItsDurationAndReportsCompletionOnce) {
  auto movie = OpenClip();
  ASSERT_NE(movie, nullptr);
  EXPECT_DOUBLE_EQ(movie->Duration(), 1.0);
  EXPECT_EQ(movie->Width(), 16);
  EXPECT_EQ(movie->Height(), 16);
  ASSERT_TRUE(movie->Play());
  EXPECT_EQ(movie->GetState(), en_State::RUNNING);

  EXPECT_TRUE(Step(*movie, 0).empty());
  EXPECT_EQ(movie->CurrentFrame().index, 0);
  EXPECT_EQ(movie->CurrentFrame().rgba.size(), 16u * 16u * 4u);
  // Grey of luma level L in video range shows as (L - 16) * 255 / 219.
  EXPECT_NEAR(Level(*movie), (fixtures::FrameLevel(0) - 16) * 255 / 219, 3);

  // At 2 frames per second frame 1 begins at exactly 0.5 s.
  EXPECT_TRUE(Step(*movie, kSecond / 2).empty());
  EXPECT_EQ(movie->CurrentFrame().index, 1);
  EXPECT_NEAR(Level(*movie), (fixtures::FrameLevel(1) - 16) * 255 / 219, 3);

  // One nanosecond short of the full second nothing is reported; the next nanosecond completes the
  // play.
  EXPECT_TRUE(Step(*movie, kSecond / 2 - 1).empty());
  EXPECT_EQ(Step(*movie, 1), std::vector<int>{EVENT_COMPLETE});
  EXPECT_DOUBLE_EQ(movie->Position(), 1.0);
  // Time running on after the end neither repeats the event nor moves the position past the
  // duration.
  EXPECT_TRUE(Step(*movie, kSecond).empty());
  EXPECT_DOUBLE_EQ(movie->Position(), 1.0);

  // Played again, it starts over from the beginning.
  ASSERT_TRUE(movie->Play());
  EXPECT_DOUBLE_EQ(movie->Position(), 0.0);
  EXPECT_TRUE(Step(*movie, 0).empty());
  EXPECT_EQ(movie->CurrentFrame().index, 0);
  EXPECT_EQ(Step(*movie, kSecond), std::vector<int>{EVENT_COMPLETE});
  EXPECT_TRUE(g_Lines.empty());

  // Without a sound track there is no sound to take.
  EXPECT_FALSE(movie->HasSound());
  EXPECT_EQ(movie->SoundRate(), 0);
  std::vector<std::int16_t> sound;
  EXPECT_EQ(movie->TakeSound(sound, 1000), 0u);
  EXPECT_TRUE(movie->SoundEnded());
}

// Sound taken as a player takes it: after every Update, all there is.
struct st_Taken {
  std::vector<std::int16_t> pcm;
  std::size_t frames = 0;
  void From(cl_Movie& movie) {
    std::vector<std::int16_t> part;
    // The limit of 1048576 frames is far above the 44100 of the longest sound here, so one call
    // empties the queue. Frames are counted apart from pcm, which holds two samples per frame in
    // stereo.
    frames += movie.TakeSound(part, 1u << 20);
    pcm.insert(pcm.end(), part.begin(), part.end());
  }
};

// Updates at once and then every 50 ms, `updates` times in all, taking the sound after each.
st_Taken TakeWhilePlaying(cl_Movie& movie, int updates) {
  st_Taken taken;
  for (int step = 0; step < updates; ++step) {
    // The first update costs no time, so 12 updates span 11 steps, or 550 ms.
    os::testing::StepClock(step == 0 ? 0 : kSecond / 20);
    movie.Update(os::MonotonicNs());
    taken.From(movie);
  }
  return taken;
}

// Zero crossings of the first channel, counted as a frequency.
double Hertz(std::vector<std::int16_t> const& pcm, int channels, int rate) {
  std::size_t crossings = 0;
  // Starting at the second frame and moving by whole frames keeps the comparison on the first
  // channel. A tone crosses zero twice per period: 880 crossings in one second give 440 Hz. At
  // least one frame is needed for the division by the length.
  for (std::size_t i = static_cast<std::size_t>(channels); i < pcm.size(); i += channels) {
    if ((pcm[i - channels] < 0) != (pcm[i] < 0)) ++crossings;
  }
  double const seconds = static_cast<double>(pcm.size() / channels) / rate;
  return static_cast<double>(crossings) / 2.0 / seconds;
}

double Rms(std::vector<std::int16_t> const& pcm) {
  double sum = 0.0;
  for (std::int16_t const value : pcm) sum += static_cast<double>(value) * value;
  // Silence from an empty buffer counts as 0 instead of dividing by zero.
  return pcm.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.size()));
}

TEST_F(MovieTest, SoundTrackDecodesInStepWithThePicture) {
  fixtures::st_Tone const tones[] = {{44100, 1, 440.0}, {22050, 2, 1000.0}};
  for (fixtures::st_Tone const& tone : tones) {
    SCOPED_TRACE(tone.rate);
    auto movie = OpenClip(2, 2, tone);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->HasSound());
    EXPECT_EQ(movie->SoundRate(), tone.rate);
    EXPECT_EQ(movie->SoundChannels(), tone.channels);
    ASSERT_TRUE(movie->Play());
    st_Taken taken;
    std::int64_t const packet = 2048;  // the longest a Vorbis packet of the encoder makes
    // Frames of 50 ms: never more than half a second (and a packet) ahead of the picture.
    bool complete = false;
    // Step 0 is at 0 s and step 20 at 1.0 s, the end of the clip. As complete is overwritten each
    // time, only an event in the very last step passes.
    for (int step = 0; step <= 20; ++step) {
      complete = Step(*movie, step == 0 ? 0 : kSecond / 20) == std::vector<int>{EVENT_COMPLETE};
      taken.From(*movie);
      std::int64_t const now = static_cast<std::int64_t>(movie->Position() * tone.rate);
      // At 0.5 s and 44100 Hz the ceiling is 22050 + 22050 + 2048 = 46148 frames.
      EXPECT_LE(static_cast<std::int64_t>(taken.frames), now + tone.rate / 2 + packet) << step;
      // The sound must have reached the picture's time, except that the last packet may be missing
      // at the end: at 44100 Hz no more than 42052 frames are demanded.
      EXPECT_GE(static_cast<std::int64_t>(taken.frames),
                std::min<std::int64_t>(now, tone.rate - packet))
          << step;
    }
    EXPECT_TRUE(complete);
    EXPECT_TRUE(movie->SoundEnded());
    EXPECT_NEAR(static_cast<double>(taken.frames), tone.rate, packet);
    EXPECT_NEAR(Hertz(taken.pcm, tone.channels, tone.rate), tone.hertz, tone.hertz * 0.03);
    // A sine's RMS is its peak divided by the square root of 2, so a tone at half of full scale
    // gives about 11585.
    EXPECT_NEAR(Rms(taken.pcm), 0.5 * 32767 / std::sqrt(2.0), 1000.0);
    if (tone.channels == 2) {
      // Both channels carry the same tone, so the two samples of frame 1001 must match.
      EXPECT_EQ(taken.pcm[1001 * 2], taken.pcm[1001 * 2 + 1]);
    }
    EXPECT_TRUE(g_Lines.empty());
  }
}

TEST_F(MovieTest, SeekPauseAndReplayKeepTheSoundWithThePicture) {
  int const rate = 22050;
  auto movie = OpenClip(4, 8, {rate, 1, 440.0});  // 2 seconds
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->Play());
  st_Taken taken;
  Step(*movie, 0);
  taken.From(*movie);
  std::uint32_t const first = movie->SoundGeneration();

  // Paused, the sound stops half a second ahead of the picture.
  Step(*movie, kSecond / 4);
  ASSERT_TRUE(movie->Pause());
  // Ten seconds of clock pass while paused; none of them may draw further sound.
  for (int i = 0; i < 10; ++i) {
    Step(*movie, kSecond);
    taken.From(*movie);
  }
  // A position of 0.25 s plus the lead of 0.5 s gives 0.75 s, about 16537 frames, give or take a
  // packet.
  EXPECT_NEAR(static_cast<double>(taken.frames), 0.75 * rate, 2048);
  ASSERT_TRUE(movie->Play());

  // A seek starts the sound over at the new place: what is taken from there is the rest.
  ASSERT_TRUE(movie->Seek(1.5));
  EXPECT_NE(movie->SoundGeneration(), first);
  // Twelve updates reach 550 ms past 1.5 s, just beyond the 2 s end, so the rest of the sound is
  // all handed out.
  st_Taken const rest = TakeWhilePlaying(*movie, 12);
  EXPECT_NEAR(static_cast<double>(rest.frames), 0.5 * rate, 2048);
  EXPECT_TRUE(movie->SoundEnded());

  // Played again after its end, it starts over, sound and all.
  std::uint32_t const before = movie->SoundGeneration();
  ASSERT_TRUE(movie->Play());
  EXPECT_NE(movie->SoundGeneration(), before);
  // 41 steps of 50 ms make 2.05 s, enough to cover the whole clip again.
  st_Taken const again = TakeWhilePlaying(*movie, 42);
  EXPECT_NEAR(static_cast<double>(again.frames), 2.0 * rate, 2048);

  // Sound not taken in time is dropped rather than handed out late.
  ASSERT_TRUE(movie->Seek(0.0));
  // This decodes the first half second, which is left untaken. After the jump to 1 s it is past,
  // and only the lead from 1.0 to 1.5 s remains.
  Step(*movie, 0);
  Step(*movie, kSecond);
  st_Taken late;
  late.From(*movie);
  EXPECT_NEAR(static_cast<double>(late.frames), 0.5 * rate, 2048);
}

TEST_F(MovieTest, ASoundTrackItCannotPlayLeavesTheMovieSilent) {
  std::vector<std::uint8_t> damaged = fixtures::EncodeClip(16, 16, 2, 2, {22050, 1, 440.0});
  // The byte 3 followed by "vorbis" opens the Vorbis comment header. The hex escape ends at the v,
  // which is no hex digit.
  std::string const marker = "\x03vorbis";
  auto const at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
  ASSERT_NE(at, damaged.end());
  // Offset 6 from the marker's start is its last letter, so the header now reads "vorbiz".
  ASSERT_TRUE(
      fixtures::PatchClip(damaged, static_cast<std::size_t>(at - damaged.begin()) + 6, 'z'));
  struct st_Case {
    char const* what;
    std::vector<std::uint8_t> bytes;
    char const* line;
  } const cases[] = {
      {"three channels", fixtures::EncodeClip(16, 16, 2, 2, {22050, 3, 440.0}),
       "the sound track is not played: 3 channels at 22050 Hz"},
      {"damaged header", damaged, "the sound track is not played: damaged Vorbis header"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    g_Lines.clear();
    auto movie = OpenBytes(c.bytes);
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->HasSound());
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_NE(g_Lines[0].find(c.line), std::string::npos) << g_Lines[0];
    ASSERT_TRUE(movie->Play());
    // Picture and completion do not depend on the sound: one step of a second still shows the last
    // frame and ends the play.
    EXPECT_EQ(Step(*movie, kSecond), std::vector<int>{EVENT_COMPLETE});
    EXPECT_EQ(movie->CurrentFrame().index, 1);
    // An unplayable sound track does not count as damage to the movie.
    EXPECT_TRUE(CheckMovie(c.bytes.data(), c.bytes.size()));
  }
}

TEST_F(MovieTest, StopAndPauseHoldThePositionAndSeekGoesBack) {
  auto movie = OpenClip();
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->Play());
  Step(*movie, kSecond / 4);
  ASSERT_TRUE(movie->Stop());
  EXPECT_EQ(movie->GetState(), en_State::STOPPED);
  EXPECT_TRUE(Step(*movie, 10 * kSecond).empty());
  EXPECT_DOUBLE_EQ(movie->Position(), 0.25);

  ASSERT_TRUE(movie->Play());
  // The ten stopped seconds are not made up: 0.25 + 0.5 = 0.75 s, which lies in frame 1.
  Step(*movie, kSecond / 2);
  EXPECT_EQ(movie->CurrentFrame().index, 1);
  ASSERT_TRUE(movie->Pause());
  EXPECT_TRUE(Step(*movie, 10 * kSecond).empty());
  EXPECT_DOUBLE_EQ(movie->Position(), 0.75);

  // Back to the start: the decoder restarts and the first frame shows again.
  ASSERT_TRUE(movie->Seek(0.1));
  // The movie is still paused here, yet an Update after a seek brings the new picture; 0.1 s lies
  // in frame 0.
  Step(*movie, 0);
  EXPECT_EQ(movie->CurrentFrame().index, 0);
  EXPECT_NEAR(Level(*movie), (fixtures::FrameLevel(0) - 16) * 255 / 219, 3);
}

TEST_F(MovieTest, AStopPositionEndsThePlayEarly) {
  auto movie = OpenClip(4, 8);  // 2 seconds
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->SetStopPosition(0.5));
  ASSERT_TRUE(movie->Play());
  EXPECT_TRUE(Step(*movie, kSecond / 2 - 1).empty());
  EXPECT_EQ(Step(*movie, 1), std::vector<int>{EVENT_COMPLETE});
  // The frame that begins at the stop position is shown: 0.5 s at 4 frames per second is frame 2.
  EXPECT_EQ(movie->CurrentFrame().index, 2);
  ASSERT_TRUE(movie->SetStopPosition(-1.0));
  EXPECT_DOUBLE_EQ(movie->GetStopPosition(), 2.0);
}

TEST_F(MovieTest, DecodingPerUpdateIsBoundedAndCatchesUp) {
  auto movie = OpenClip(20, 60);  // 3 seconds
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->Play());
  Step(*movie, 2 * kSecond);  // 40 frames late
  // Reaching frame 40 takes 41 decoded frames. At 16 per Update they come as 0 to 15, 16 to 31 and
  // 32 to 40, so the two steps of 0 finish the job.
  EXPECT_EQ(movie->CurrentFrame().index, kMaxDecodePerUpdate - 1);
  Step(*movie, 0);
  Step(*movie, 0);
  EXPECT_EQ(movie->CurrentFrame().index, 40);
}

TEST_F(MovieTest, MissingOrDamagedFilesFailWithALogLine) {
  std::vector<std::uint8_t> const good = fixtures::EncodeClip(16, 16, 2, 2);
  // The cases below index byte 40 and cut at byte 60, so the clip must be longer than that.
  ASSERT_GT(good.size(), 200u);
  std::vector<std::uint8_t> flipped = good;
  flipped[40] ^= 0x55;  // inside the first page: its CRC no longer matches
  struct st_Case {
    char const* what;
    std::vector<std::uint8_t> bytes;
  } const cases[] = {
      {"empty", {}},
      {"not ogg", std::vector<std::uint8_t>(3000, 'x')},
      {"cut in the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 60)},
      {"damaged first page", flipped},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    g_Lines.clear();
    EXPECT_EQ(OpenBytes(c.bytes), nullptr);
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_NE(g_Lines[0].find("#E movie:"), std::string::npos);
    // Checked after the line count, so that lines logged by this second reading do not disturb it.
    EXPECT_FALSE(CheckMovie(c.bytes.data(), c.bytes.size()));
  }
  g_Lines.clear();
  EXPECT_EQ(Open(nullptr, "missing.ogv"), nullptr);
  EXPECT_EQ(g_Lines.size(), 1u);
  EXPECT_TRUE(CheckMovie(good.data(), good.size()));
  std::vector<std::uint8_t> const sound = fixtures::EncodeClip(16, 16, 2, 2, {22050, 2, 440.0});
  EXPECT_TRUE(CheckMovie(sound.data(), sound.size()));
}

}  // namespace
}  // namespace yarvo::platform::movie
