#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "MovieClip.h"
#include "audio/Audio.h"
#include "drawcore/MoviePlayback.h"
#include "kernel/ClassRegistrar.h"
#include "os/Testing.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::drawcore {
namespace {

namespace fx = platform::movie::fixtures;
namespace os = platform::os;
constexpr std::int64_t MS = 1'000'000;

// A data folder with the clip of the tests: 16 x 16, 2 frames per second, 1 second.
class cl_MoviePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/orvelii-movie-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    m_Root = name;
    std::filesystem::create_directories(m_Root + "/Movies");
    ASSERT_TRUE(fx::WriteClip(m_Root + "/Movies/Intro.ogv", 16, 16, 2, 2));
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), nullptr, m_Root.c_str()));
    os::testing::SetClock(1000 * MS);
  }
  void TearDown() override {
    os::testing::UseRealClock();
    std::error_code error;
    std::filesystem::remove_all(m_Root, error);
  }
  // A player as the movie controller makes one: by class name.
  static std::unique_ptr<i_VideoPlayback> Create(char const* className) {
    cl_Root* object = cl_ClassRegistrar::CreateObject(className);
    return std::unique_ptr<i_VideoPlayback>(dynamic_cast<i_VideoPlayback*>(object));
  }
  // One render frame: time passes, the controller repaints and asks whether it still runs.
  static bool Frame(i_VideoPlayback& player, std::int64_t ms) {
    os::testing::StepClock(ms * MS);
    player.PaintFrame(static_cast<float>(ms) / 1000.0f);
    return player.IsPlaybackRunning();
  }
  std::string m_Root;
  services::cl_LogCapture m_Log;
};

TEST_F(cl_MoviePlaybackTest, PlaysToItsEndInItsDurationAndStops) {
  for (char const* className : {"cl_StdWinMoviePlayback", "cl_DX9WinMoviePlayback"}) {
    SCOPED_TRACE(className);
    auto player = Create(className);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Playback(2));  // not initialised
    ASSERT_TRUE(player->Init("Movies/intro.ogv", "1"));
    ASSERT_TRUE(player->Playback(2));
    EXPECT_FALSE(player->Playback(2));  // already running
    float position = -1.0f;
    ASSERT_TRUE(player->GetPosition(position));
    EXPECT_FLOAT_EQ(position, 0.0f);
    // Frames of 100 ms: running until the movie's second has passed, stopped at the next.
    for (int frame = 0; frame < 9; ++frame) EXPECT_TRUE(Frame(*player, 100)) << frame;
    EXPECT_TRUE(Frame(*player, 99));
    EXPECT_FALSE(Frame(*player, 1));
    EXPECT_FALSE(player->IsPlaybackRunning());
    EXPECT_TRUE(player->PaintFrame(0.1f));  // after the end: nothing to do
    EXPECT_TRUE(player->Stop(i_Playback::EN_STOP_AND_LEAVE));
    EXPECT_TRUE(player->Reset());
  }
  EXPECT_EQ(m_Log.Count(services::EN_LOG_LEVEL_ERROR), 0);
}

TEST_F(cl_MoviePlaybackTest, StopsEarlyOnRequestAndLoopsWhenAsked) {
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Init("Movies\\Intro.ogv", "0"));
  ASSERT_TRUE(player->Playback(2));
  EXPECT_TRUE(Frame(*player, 300));
  EXPECT_FALSE(player->Reset());  // not while running
  EXPECT_TRUE(player->Stop(i_Playback::EN_STOP_AND_LEAVE));
  EXPECT_FALSE(player->IsPlaybackRunning());
  float position = 0.0f;
  ASSERT_TRUE(player->GetPosition(position));
  EXPECT_FLOAT_EQ(position, 0.3f);
  EXPECT_TRUE(player->Reset());

  ASSERT_TRUE(player->SetStartTime(0.5f));
  ASSERT_TRUE(player->Playback(i_Playback::EN_PLAYBACK_LOOP | i_Playback::EN_PLAYBACK_NO_WAIT));
  EXPECT_TRUE(Frame(*player, 1000));  // completed: starts over at the start time
  ASSERT_TRUE(player->GetPosition(position));
  EXPECT_FLOAT_EQ(position, 0.5f);
  EXPECT_TRUE(Frame(*player, 400));
  EXPECT_TRUE(player->Stop(i_Playback::EN_STOP_PLAYBACK));
}

TEST_F(cl_MoviePlaybackTest, EndTimesAndPauseFollowTheRules) {
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->SetEndTime(5.0f));
  EXPECT_TRUE(player->SetEndTime(-1.0f));
  EXPECT_TRUE(player->Pause());  // not running: nothing to do
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  ASSERT_TRUE(player->Playback(2));
  ASSERT_TRUE(player->Pause());
  EXPECT_FALSE(Frame(*player, 5000));
  ASSERT_TRUE(player->Resume());
  EXPECT_TRUE(Frame(*player, 500));
  EXPECT_FALSE(Frame(*player, 500));
}

TEST_F(cl_MoviePlaybackTest, PlaybackWithoutTheNoWaitFlagReturnsAtTheEnd) {
  os::testing::UseRealClock();
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  ASSERT_TRUE(player->Playback(0));
  EXPECT_FALSE(player->IsPlaybackRunning());
  float position = 0.0f;
  ASSERT_TRUE(player->GetPosition(position));
  EXPECT_FLOAT_EQ(position, 1.0f);
}

TEST_F(cl_MoviePlaybackTest, MissingOrDamagedMoviesFailWithALogLine) {
  std::FILE* file = std::fopen((m_Root + "/Movies/Broken.ogv").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("OggS but nothing a movie needs", file);
  std::fclose(file);
  for (char const* name : {"Movies/Missing.ogv", "Movies/Broken.ogv"}) {
    SCOPED_TRACE(name);
    m_Log.Clear();
    i_VideoPlayback* player = cl_VideoPlaybackFactory::GetPlaybackInstance();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Init(name, "0"));
    EXPECT_FALSE(player->Playback(2));
    EXPECT_FALSE(player->IsPlaybackRunning());
    EXPECT_GE(m_Log.Count(services::EN_LOG_LEVEL_ERROR) + m_Log.Count(services::EN_LOG_LEVEL_WARNING), 1);
    cl_VideoPlaybackFactory::FreePlaybackInstance(player);
  }
  // The controller goes on: the next movie plays.
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  EXPECT_TRUE(player->Playback(2));
  cl_VideoPlaybackFactory::FreePlaybackInstance(nullptr);
}

// The standard player with its sound stream in view.
class cl_SoundProbe : public cl_StdWinMoviePlayback {
 public:
  int Stream() const { return m_SoundStream; }
  int Voice() const { return m_SoundVoice; }
};

// A clip of 1 second with a tone, and the sound layer on its null output, which plays on the
// stepped clock.
class cl_MovieSoundTest : public cl_MoviePlaybackTest {
 protected:
  static constexpr int RATE = 22050;
  void SetUp() override {
    cl_MoviePlaybackTest::SetUp();
    ASSERT_TRUE(fx::WriteClip(m_Root + "/Movies/Tone.ogv", 16, 16, 2, 2, {RATE, 2, 440.0}));
    ASSERT_TRUE(platform::audio::Open(44100, 4, "null"));
  }
  void TearDown() override {
    platform::audio::Close();
    cl_MoviePlaybackTest::TearDown();
  }
  static std::int64_t Played(cl_SoundProbe const& player) {
    return platform::audio::GetPcmFramesPlayed(player.Stream());
  }
};

TEST_F(cl_MovieSoundTest, SoundPlaysPausesAndStopsWithTheMovie) {
  cl_SoundProbe player;
  ASSERT_TRUE(player.Init("Movies/Tone.ogv", "0"));
  ASSERT_TRUE(player.Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
  ASSERT_GE(player.Stream(), 0);
  EXPECT_TRUE(platform::audio::IsPlaying(player.Voice()));

  // Pushed at the first update, heard as the clock runs from there.
  EXPECT_TRUE(Frame(player, 100));
  EXPECT_EQ(Played(player), 0);
  EXPECT_TRUE(Frame(player, 200));
  EXPECT_EQ(Played(player), RATE / 5);

  // Paused with the movie, resumed with it.
  ASSERT_TRUE(player.Pause());
  EXPECT_FALSE(Frame(player, 3000));
  EXPECT_EQ(Played(player), RATE / 5);
  ASSERT_TRUE(player.Resume());
  for (int frame = 0; frame < 6; ++frame) EXPECT_TRUE(Frame(player, 100));
  EXPECT_EQ(Played(player), RATE * 8 / 10);
  EXPECT_TRUE(platform::audio::IsPlaying(player.Voice()));

  // The movie's end is the sound's: all of it was handed over, and stopping closes the stream.
  int const stream = player.Stream();
  EXPECT_FALSE(Frame(player, 100));
  EXPECT_EQ(player.Stream(), -1);
  EXPECT_EQ(platform::audio::GetPcmFramesPlayed(stream), -1);
  EXPECT_EQ(m_Log.Count(services::EN_LOG_LEVEL_ERROR) + m_Log.Count(services::EN_LOG_LEVEL_WARNING), 0);
}

TEST_F(cl_MovieSoundTest, ALoopStartsTheSoundOver) {
  cl_SoundProbe player;
  ASSERT_TRUE(player.Init("Movies/Tone.ogv", "0"));
  ASSERT_TRUE(player.Playback(i_Playback::EN_PLAYBACK_LOOP | i_Playback::EN_PLAYBACK_NO_WAIT));
  EXPECT_TRUE(Frame(player, 0));
  int const first = player.Stream();
  ASSERT_GE(first, 0);
  EXPECT_TRUE(Frame(player, 1000));  // completed: starts over
  EXPECT_TRUE(Frame(player, 0));
  EXPECT_NE(player.Stream(), first);
  EXPECT_EQ(platform::audio::GetPcmFramesPlayed(first), -1);
  EXPECT_TRUE(Frame(player, 300));
  EXPECT_EQ(Played(player), RATE * 3 / 10);
  EXPECT_TRUE(player.Stop(i_Playback::EN_STOP_PLAYBACK));
}

TEST_F(cl_MovieSoundTest, WithoutTheSoundLayerTheMoviePlaysSilently) {
  platform::audio::Close();
  m_Log.Clear();
  cl_SoundProbe player;
  ASSERT_TRUE(player.Init("Movies/Tone.ogv", "0"));
  ASSERT_TRUE(player.Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
  EXPECT_EQ(player.Stream(), -1);
  EXPECT_TRUE(m_Log.Contains(services::EN_LOG_LEVEL_INFO,
                             "movie 'Movies/Tone.ogv' plays without sound: the sound system is not open"));
  for (int frame = 0; frame < 9; ++frame) EXPECT_TRUE(Frame(player, 100));
  EXPECT_TRUE(Frame(player, 99));
  EXPECT_FALSE(Frame(player, 1));
  EXPECT_EQ(m_Log.Count(services::EN_LOG_LEVEL_INFO), 1);
}

}  // namespace
}  // namespace yarvo::drawcore
