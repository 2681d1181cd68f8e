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
#include "window/Testing.h"
#include "window/Video.h"

namespace yarvo::drawcore {
namespace {

namespace movie_fx = platform::movie::fixtures;
namespace os = platform::os;
namespace window = platform::window;
constexpr std::int64_t kMs = 1'000'000;

// The pictures handed to the window layer, as a renderer's presenter receives them.
struct st_Shown {
  std::vector<int> m_Levels;  // the red level of each picture's first pixel, repaints folded
  int m_Presented = 0;        // every hand-over, repaints of the same picture included
  window::st_VideoFrame m_Last;
  static bool Present(window::st_VideoFrame const& frame, void* context) {
    auto* self = static_cast<st_Shown*>(context);
    ++self->m_Presented;
    if (self->m_Levels.empty() || self->m_Levels.back() != frame.m_pRgba[0])
      self->m_Levels.push_back(frame.m_pRgba[0]);
    self->m_Last = frame;
    self->m_Last.m_pRgba = nullptr;
    return true;
  }
  // The level a grey frame of the clip shows with (video range widened to full range).
  static int Expected(int n) { return (movie_fx::FrameLevel(n) - 16) * 255 / 219; }
};

// Records the messages the frame's window procedure gets; a close posts quit as the frame does.
struct st_FrameProc {
  std::vector<window::en_MessageType> m_Seen;
  static void Proc(window::st_Message const& message, void* context) {
    static_cast<st_FrameProc*>(context)->m_Seen.push_back(message.m_Type);
    if (message.m_Type == window::EN_MSG_CLOSE) window::PostQuit();
  }
};

// A data folder with the clip of the tests: 16 x 16, 2 frames per second, 1 second.
class cl_MoviePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/orvelii-movie-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    m_Root = name;
    std::filesystem::create_directories(m_Root + "/Movies");
    ASSERT_TRUE(movie_fx::WriteClip(m_Root + "/Movies/Intro.ogv", 16, 16, 2, 2));
    ASSERT_TRUE(
        services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), nullptr, m_Root.c_str()));
    os::testing::SetClock(1000 * kMs);
    window::testing::Reset();
    setenv("ORVELII_HEADLESS", "1", 1);
    // As the application does: the movie and sound layers' lines reach the services log.
    services::AttachPlatformLog();
  }
  void TearDown() override {
    services::DetachPlatformLog();
    window::testing::Reset();
    unsetenv("ORVELII_HEADLESS");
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
    os::testing::StepClock(ms * kMs);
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

TEST_F(cl_MoviePlaybackTest, PicturesReachTheWindowLayerInOrderOnTheWholeClientArea) {
  ASSERT_TRUE(movie_fx::WriteClip(m_Root + "/Movies/Count.ogv", 16, 8, 4, 4));
  std::uint32_t handle = 0;
  ASSERT_TRUE(window::CreateMainWindow("Game", 64, 48, false, handle));
  for (char const* className : {"cl_StdWinMoviePlayback", "cl_DX9WinMoviePlayback"}) {
    SCOPED_TRACE(className);
    st_Shown shown;
    window::SetVideoPresenter(&st_Shown::Present, &shown);
    auto player = Create(className);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Init("Movies/Count.ogv", "1"));
    ASSERT_TRUE(player->Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
    while (Frame(*player, 50)) {
    }
    ASSERT_EQ(shown.m_Levels.size(), 4u);
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(shown.m_Levels[n], st_Shown::Expected(n), 3) << n;
    // The standard player paints the picture on show at every frame (the window may have been
    // drawn over); the full-screen player's own video window shows each picture once.
    if (std::string(className) == "cl_StdWinMoviePlayback")
      EXPECT_GT(shown.m_Presented, 4);
    else
      EXPECT_EQ(shown.m_Presented, 4);
    EXPECT_EQ(shown.m_Last.m_Width, 16);
    EXPECT_EQ(shown.m_Last.m_Height, 8);
    EXPECT_EQ(shown.m_Last.m_Source.m_Width, 16);
    EXPECT_EQ(shown.m_Last.m_Source.m_Height, 8);
    EXPECT_EQ(shown.m_Last.m_Dest.m_X, 0);
    EXPECT_EQ(shown.m_Last.m_Dest.m_Width, 64);
    EXPECT_EQ(shown.m_Last.m_Dest.m_Height, 48);
    // A stopped player shows nothing more, even when painted.
    int const presented = shown.m_Presented;
    EXPECT_TRUE(player->PaintFrame(0.1f));
    EXPECT_EQ(shown.m_Presented, presented);
    window::SetVideoPresenter(nullptr, nullptr);
  }
  // With no presenter the window layer takes the pictures itself (headless: counted only).
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_TRUE(player->Init("Movies/Count.ogv", "1"));
  ASSERT_TRUE(player->Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
  while (Frame(*player, 50)) {
  }
  EXPECT_GE(window::testing::PresentedVideoFrames(), 4);
}

TEST_F(cl_MoviePlaybackTest, PlaybackWithoutTheNoWaitFlagReturnsAtTheEnd) {
  os::testing::UseRealClock();
  st_Shown shown;
  window::SetVideoPresenter(&st_Shown::Present, &shown);
  st_FrameProc frame;
  window::SetWindowProc(&st_FrameProc::Proc, &frame);
  // Delivered by the pump of the waiting play: nothing else pumps here.
  window::testing::Push({window::EN_MSG_SETCURSOR});
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  ASSERT_TRUE(player->Playback(0));
  EXPECT_EQ(frame.m_Seen, std::vector<window::en_MessageType>{window::EN_MSG_SETCURSOR});
  EXPECT_FALSE(player->IsPlaybackRunning());
  float position = 0.0f;
  ASSERT_TRUE(player->GetPosition(position));
  EXPECT_FLOAT_EQ(position, 1.0f);
  EXPECT_EQ(shown.m_Levels.size(), 2u);  // shown while the caller waited
  EXPECT_FALSE(window::PumpOnce());
}

TEST_F(cl_MoviePlaybackTest, ACloseOrQuitEndsAWaitingPlayAndIsNotLost) {
  os::testing::UseRealClock();
  struct st_Case {
    char const* m_Name;
    void (*m_Raise)();
    bool m_FrameProc;  // the frame's procedure is there and turns a close into quit
    bool m_QuitAfter;  // the next pump of the caller's loop takes quit
  };
  st_Case const cases[] = {
      {"close to the frame", [] { window::testing::Push({window::EN_MSG_CLOSE}); }, true, true},
      {"close, nobody handles it", [] { window::testing::Push({window::EN_MSG_CLOSE}); }, false,
       false},
      {"quit", [] { window::PostQuit(); }, false, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    st_FrameProc frame;
    window::SetWindowProc(c.m_FrameProc ? &st_FrameProc::Proc : nullptr, &frame);
    for (char const* className : {"cl_StdWinMoviePlayback", "cl_DX9WinMoviePlayback"}) {
      SCOPED_TRACE(className);
      auto player = Create(className);
      ASSERT_NE(player, nullptr);
      ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
      c.m_Raise();
      ASSERT_TRUE(player->Playback(0));
      EXPECT_FALSE(player->IsPlaybackRunning());
      float position = 1.0f;
      ASSERT_TRUE(player->GetPosition(position));
      EXPECT_LT(position, 0.5f);  // stopped long before its end
      EXPECT_EQ(window::PumpOnce(), c.m_QuitAfter);
    }
  }
}

TEST_F(cl_MoviePlaybackTest, SwitchingAwayLosesTheFullScreenAndStopsTheFullScreenPlayerOnly) {
  window::st_Message const deactivated{window::EN_MSG_ACTIVATEAPP, 0, 0};
  struct st_Case {
    char const* m_ClassName;
    bool m_RunsOn;  // still running after the application was switched away from
  };
  for (st_Case const& c :
       {st_Case{"cl_StdWinMoviePlayback", true}, st_Case{"cl_DX9WinMoviePlayback", false}}) {
    SCOPED_TRACE(c.m_ClassName);
    auto player = Create(c.m_ClassName);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
    ASSERT_TRUE(player->Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
    EXPECT_TRUE(Frame(*player, 100));
    window::testing::Push(deactivated);
    window::PumpOnce();
    EXPECT_EQ(Frame(*player, 100), c.m_RunsOn);
    float position = 0.0f;
    // The lost full screen takes the graph with it.
    EXPECT_EQ(player->GetPosition(position), c.m_RunsOn);
    EXPECT_EQ(player->Stop(i_Playback::EN_STOP_AND_LEAVE), true);
    // Switching away again, or after the player is gone, reaches no player.
    window::testing::Push(deactivated);
    window::PumpOnce();
    EXPECT_FALSE(player->IsPlaybackRunning());
  }
  // A player deleted while in full screen leaves nothing watching the window.
  auto player = Create("cl_DX9WinMoviePlayback");
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  ASSERT_TRUE(player->Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
  player.reset();
  window::testing::Push(deactivated);
  window::PumpOnce();

  // A play waiting for its end stops when the full screen is lost.
  os::testing::UseRealClock();
  player = Create("cl_DX9WinMoviePlayback");
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  window::testing::Push(deactivated);
  ASSERT_TRUE(player->Playback(0));
  EXPECT_FALSE(player->IsPlaybackRunning());
  float position = 1.0f;
  ASSERT_TRUE(player->GetPosition(position));
  EXPECT_LT(position, 0.5f);
}

TEST_F(cl_MoviePlaybackTest, MissingOrDamagedMoviesFailWithALogLine) {
  std::FILE* file = std::fopen((m_Root + "/Movies/Broken.ogv").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("OggS but nothing a movie needs", file);
  std::fclose(file);
  st_Shown shown;
  window::SetVideoPresenter(&st_Shown::Present, &shown);
  for (char const* name : {"Movies/Missing.ogv", "Movies/Broken.ogv"}) {
    SCOPED_TRACE(name);
    i_VideoPlayback* player = cl_VideoPlaybackFactory::GetPlaybackInstance();
    ASSERT_NE(player, nullptr);
    // A movie played before: nothing of it may be shown once the next play has failed.
    ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
    ASSERT_TRUE(player->Playback(2));
    EXPECT_TRUE(Frame(*player, 300));
    EXPECT_TRUE(player->Stop(i_Playback::EN_STOP_AND_LEAVE));
    m_Log.Clear();
    ASSERT_TRUE(player->Init(name, "0"));
    EXPECT_FALSE(player->Playback(2));
    EXPECT_FALSE(player->IsPlaybackRunning());
    int const presented = shown.m_Presented;
    EXPECT_TRUE(player->PaintFrame(0.1f));
    EXPECT_EQ(shown.m_Presented, presented);
    EXPECT_GE(
        m_Log.Count(services::EN_LOG_LEVEL_ERROR) + m_Log.Count(services::EN_LOG_LEVEL_WARNING), 1);
    cl_VideoPlaybackFactory::FreePlaybackInstance(player);
  }
  window::SetVideoPresenter(nullptr, nullptr);
  // The controller goes on: the next movie plays.
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_TRUE(player->Init("Movies/Intro.ogv", "0"));
  EXPECT_TRUE(player->Playback(2));
  cl_VideoPlaybackFactory::FreePlaybackInstance(nullptr);
}

// Movies are read through the file system only: a playable clip outside the data folder cannot be
// reached by climbing out or by naming it absolutely, and ".." is refused even inside.
TEST_F(cl_MoviePlaybackTest, NamesThatLeaveTheDataFolderAreRefused) {
  char folder[] = "/tmp/orvelii-outside-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string const outside = folder;
  std::string const leaf = outside.substr(outside.rfind('/') + 1);
  ASSERT_TRUE(movie_fx::WriteClip(outside + "/Outside.ogv", 16, 16, 2, 2));
  std::string const names[] = {"../" + leaf + "/Outside.ogv", outside + "/Outside.ogv",
                               "Movies/../Movies/Intro.ogv", "Movies\\..\\Movies\\Intro.ogv"};
  for (std::string const& name : names) {
    SCOPED_TRACE(name);
    auto player = Create("cl_StdWinMoviePlayback");
    m_Log.Clear();
    ASSERT_TRUE(player->Init(name.c_str(), "0"));
    EXPECT_FALSE(player->Playback(2));
    EXPECT_FALSE(player->IsPlaybackRunning());
    EXPECT_TRUE(m_Log.Contains(services::EN_LOG_LEVEL_ERROR, "not found"));
  }
  auto player = Create("cl_StdWinMoviePlayback");
  ASSERT_TRUE(player->Init("MOVIES\\INTRO.OGV", "0"));
  EXPECT_TRUE(player->Playback(2));
  std::error_code error;
  std::filesystem::remove_all(outside, error);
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
  static constexpr int kRate = 22050;
  void SetUp() override {
    cl_MoviePlaybackTest::SetUp();
    ASSERT_TRUE(movie_fx::WriteClip(m_Root + "/Movies/Tone.ogv", 16, 16, 2, 2, {kRate, 2, 440.0}));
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
  EXPECT_EQ(Played(player), kRate / 5);

  // Paused with the movie, resumed with it.
  ASSERT_TRUE(player.Pause());
  EXPECT_FALSE(Frame(player, 3000));
  EXPECT_EQ(Played(player), kRate / 5);
  ASSERT_TRUE(player.Resume());
  for (int frame = 0; frame < 6; ++frame) EXPECT_TRUE(Frame(player, 100));
  EXPECT_EQ(Played(player), kRate * 8 / 10);
  EXPECT_TRUE(platform::audio::IsPlaying(player.Voice()));

  // The movie's end is the sound's: all of it was handed over, and stopping closes the stream.
  int const stream = player.Stream();
  EXPECT_FALSE(Frame(player, 100));
  EXPECT_EQ(player.Stream(), -1);
  EXPECT_EQ(platform::audio::GetPcmFramesPlayed(stream), -1);
  EXPECT_EQ(m_Log.Count(services::EN_LOG_LEVEL_ERROR) + m_Log.Count(services::EN_LOG_LEVEL_WARNING),
            0);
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
  EXPECT_EQ(Played(player), kRate * 3 / 10);
  EXPECT_TRUE(player.Stop(i_Playback::EN_STOP_PLAYBACK));
}

TEST_F(cl_MovieSoundTest, WithoutTheSoundLayerTheMoviePlaysSilently) {
  platform::audio::Close();
  m_Log.Clear();
  cl_SoundProbe player;
  ASSERT_TRUE(player.Init("Movies/Tone.ogv", "0"));
  ASSERT_TRUE(player.Playback(i_Playback::EN_PLAYBACK_NO_WAIT));
  EXPECT_EQ(player.Stream(), -1);
  EXPECT_TRUE(
      m_Log.Contains(services::EN_LOG_LEVEL_INFO,
                     "movie 'Movies/Tone.ogv' plays without sound: the sound system is not open"));
  for (int frame = 0; frame < 9; ++frame) EXPECT_TRUE(Frame(player, 100));
  EXPECT_TRUE(Frame(player, 99));
  EXPECT_FALSE(Frame(player, 1));
  EXPECT_EQ(m_Log.Count(services::EN_LOG_LEVEL_INFO), 1);
}

}  // namespace
}  // namespace yarvo::drawcore
