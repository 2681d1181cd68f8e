// OpenAL's wave writer: what the layer plays really comes out, at the levels, sides and
// lengths asked for. The writer mixes in real time, so these tests wait for their sounds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "AudioTest.h"
#include "audio/Testing.h"
#include "os/Reader.h"

namespace audio = yarvo::platform::audio;
namespace fx = yarvo::platform::audio::fixtures;
namespace os = yarvo::platform::os;
using namespace std::chrono_literals;

namespace {

// OpenAL takes its wave file once per process: every test here writes to this one.
struct st_WaveFolder {
  std::string folder;
  std::string file;
  st_WaveFolder() {
    char name[] = "/tmp/orvelii-wave-XXXXXX";
    if (mkdtemp(name)) folder = name;
    file = folder + "/mix.wav";
  }
  ~st_WaveFolder() {
    std::remove(file.c_str());
    std::remove((folder + "/stream.ogg").c_str());
    rmdir(folder.c_str());
  }
};

st_WaveFolder const& Wave() {
  static st_WaveFolder const wave;
  return wave;
}

using fx::st_Burst;

constexpr int kWaveOutputRate = 44100;

class WaveOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_test::CaptureLog();
    ASSERT_FALSE(Wave().folder.empty());
    ASSERT_TRUE(audio::Open(kWaveOutputRate, 8, ("wave:" + Wave().file).c_str()));
    ASSERT_EQ(audio::GetOutput(), audio::en_Output::WAVE) << audio_test::Lines().back();
    ASSERT_TRUE(audio_test::Logged("@Soundsystem #I audio: output wave (file '"));
  }
  void TearDown() override { audio::Close(); }

  static void WaitWhilePlaying(int voice) {
    auto const limit = std::chrono::steady_clock::now() + 30s;
    while (audio::IsPlaying(voice) && std::chrono::steady_clock::now() < limit) {
      audio::Update();
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(audio::IsPlaying(voice)) << "voice " << voice << " still plays after 30 s";
    std::this_thread::sleep_for(80ms);  // silence before the next sound
  }

  // Plays the sample once at the given volume, from its first frame.
  static void PlayOnce(int sample, float volume, float pan = 0.5f,
                       audio::st_Vec3 const* position = nullptr) {
    int const voice = audio::Play(sample, true);
    ASSERT_GE(voice, 0);
    ASSERT_TRUE(audio::SetVolume(voice, volume));
    ASSERT_TRUE(audio::SetPan(voice, pan));
    if (position) {
      ASSERT_TRUE(audio::Set3D(voice, *position, {}));
    }
    ASSERT_TRUE(audio::SetPaused(voice, false));
    WaitWhilePlaying(voice);
  }

  // Closes the layer and measures the sound it wrote, in windows of 10 ms.
  static std::vector<st_Burst> Bursts() {
    audio::Close();
    fx::Bytes const bytes = fx::ReadFile(Wave().file);
    audio::testing::st_Decoded mix;
    EXPECT_TRUE(audio::testing::Decode(bytes.data(), bytes.size(), audio::LOAD_2D, &mix));
    EXPECT_EQ(mix.channels, 2);
    EXPECT_EQ(mix.rate, kWaveOutputRate);
    return fx::FindBursts(mix.pcm, kWaveOutputRate);
  }
};

TEST_F(WaveOutput, VolumesScaleTheLevelWritten) {
  fx::Bytes const wav =
      fx::MakeWav(1, kWaveOutputRate, 16, fx::Sine(1, kWaveOutputRate, 0.3, 1000.0, 0.5));
  int const sample = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_2D);
  ASSERT_GE(sample, 0);
  PlayOnce(sample, 1.0f);
  PlayOnce(sample, 0.5f);
  audio::SetMasterVolume(0.5f);
  PlayOnce(sample, 1.0f);
  audio::SetMasterVolume(1.0f);

  std::vector<st_Burst> const bursts = Bursts();
  ASSERT_EQ(bursts.size(), 3u);
  for (st_Burst const& burst : bursts) EXPECT_NEAR(burst.seconds, 0.3, 0.02);
  ASSERT_GT(bursts[0].left, 1000.0);
  EXPECT_NEAR(bursts[0].right, bursts[0].left, bursts[0].left * 0.02);  // centred
  EXPECT_NEAR(bursts[1].left / bursts[0].left, 0.5, 0.01);
  EXPECT_NEAR(bursts[2].left / bursts[0].left, 0.5, 0.01);
}

TEST_F(WaveOutput, PanAndPlaceChooseTheSideAndDistance) {
  fx::Bytes const wav =
      fx::MakeWav(1, kWaveOutputRate, 16, fx::Sine(1, kWaveOutputRate, 0.2, 1000.0, 0.5));
  int const flat = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_2D);
  int const placed = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_3D);
  ASSERT_GE(flat, 0);
  ASSERT_GE(placed, 0);
  // 100 game units make a metre; the sound fades from 100 units on.
  ASSERT_TRUE(audio::SetDistanceFactor(100.0f));
  ASSERT_TRUE(audio::SetSampleMinMaxDistance(placed, 100.0f, 1e9f));
  audio::SetListener({0.0f, 0.0f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});

  PlayOnce(flat, 1.0f, 0.0f);
  PlayOnce(flat, 1.0f, 1.0f);
  audio::st_Vec3 const right{100.0f, 0.0f, 0.0f};
  audio::st_Vec3 const ahead{0.0f, 0.0f, 100.0f};
  audio::st_Vec3 const twiceAhead{0.0f, 0.0f, 200.0f};
  PlayOnce(placed, 1.0f, 0.5f, &right);
  PlayOnce(placed, 1.0f, 0.0f, &ahead);  // a 3D voice ignores the pan
  PlayOnce(placed, 1.0f, 0.5f, &twiceAhead);

  std::vector<st_Burst> const bursts = Bursts();
  ASSERT_EQ(bursts.size(), 5u);
  EXPECT_GT(bursts[0].left, 4.0 * bursts[0].right);
  EXPECT_GT(bursts[1].right, 4.0 * bursts[1].left);
  EXPECT_GT(bursts[2].right, 4.0 * bursts[2].left);
  EXPECT_NEAR(bursts[3].left, bursts[3].right, bursts[3].left * 0.02);
  EXPECT_NEAR(bursts[4].left / bursts[3].left, 0.5, 0.01);
}

TEST_F(WaveOutput, StreamsDecodeAsTheyPlayAndOutlastAStarvedFrame) {
  int const stream =
      audio::OpenStream(std::make_unique<os::cl_MemoryReader>(fx::EncodeOgg(
                            2, kWaveOutputRate, fx::Sine(2, kWaveOutputRate, 0.8, 440.0, 0.5))),
                        "stream.ogg");
  ASSERT_GE(stream, 0);
  EXPECT_EQ(audio::GetStreamLengthMs(stream), 800);
  int const voice = audio::PlayStream(stream, true);
  ASSERT_GE(voice, 0);
  ASSERT_TRUE(audio::SetStreamPlayCount(stream, 2));
  ASSERT_TRUE(audio::SetPaused(voice, false));

  // The frame starves once the stream itself says it has played 0.3 s (not after a wall-clock
  // delay, which a busy machine stretches); the limit only ends a hang.
  auto const limit = std::chrono::steady_clock::now() + 60s;
  int starvedAt = -1;
  int lastTime = -1;
  bool timeMoved = false;
  while (audio::IsPlaying(voice) && std::chrono::steady_clock::now() < limit) {
    audio::Update();
    int const time = audio::GetStreamTimeMs(stream);
    EXPECT_GE(time, 0);
    EXPECT_LE(time, 800);
    timeMoved |= lastTime >= 0 && time != lastTime;
    lastTime = time;
    if (starvedAt < 0 && time >= 300) {
      starvedAt = time;
      std::this_thread::sleep_for(700ms);  // longer than the queued half second
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(audio::IsPlaying(voice));
  EXPECT_TRUE(timeMoved);
  ASSERT_GE(starvedAt, 300);
  std::this_thread::sleep_for(50ms);

  // Cut by the starved frame after what had played by then; a machine too busy to feed the
  // stream in time may cut it again. Whatever the cuts, both plays come out whole and once.
  std::vector<st_Burst> const bursts = Bursts();
  ASSERT_GE(bursts.size(), 2u);
  EXPECT_GE(bursts[0].seconds, starvedAt / 1000.0 - 0.02);
  double played = 0.0;
  for (st_Burst const& burst : bursts) played += burst.seconds;
  EXPECT_NEAR(played, 1.6, 0.05);
  EXPECT_GT(bursts.back().left, 1000.0);
}

TEST_F(WaveOutput, LostDeviceLeavesEveryHandleWorking) {
  fx::Bytes const wav =
      fx::MakeWav(1, kWaveOutputRate, 16, fx::Sine(1, kWaveOutputRate, 0.2, 1000.0, 0.5));
  int const sample = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_3D);
  ASSERT_GE(sample, 0);
  int const voice = audio::Play(sample, false);
  ASSERT_TRUE(audio::SetReserved(voice, true));
  ASSERT_TRUE(audio::SetLoop(voice, true));
  audio::Update();
  audio::testing::SimulateDeviceLoss();
  audio::Update();
  EXPECT_EQ(audio::GetOutput(), audio::en_Output::NULLOUT);
  EXPECT_TRUE(audio_test::Logged("@Soundsystem #W audio: sound device lost"));
  EXPECT_TRUE(audio::IsPlaying(voice));
  EXPECT_TRUE(audio::GetReserved(voice));
  EXPECT_TRUE(audio::SetVolume(voice, 0.5f));
  EXPECT_TRUE(audio::Set3D(voice, {1.0f, 2.0f, 3.0f}, {}));
  EXPECT_EQ(audio::GetSampleLength(sample), kWaveOutputRate / 5);
  EXPECT_TRUE(audio::SetLoop(voice, false));
  std::this_thread::sleep_for(250ms);
  EXPECT_FALSE(audio::IsPlaying(voice));
  EXPECT_GE(audio::Play(sample, false), 0);
}

TEST_F(WaveOutput, OneOpenAlOutputPerProcess) {
  audio::Close();
  audio_test::Lines().clear();
  std::string const other = "wave:" + Wave().folder + "/other.wav";
  ASSERT_TRUE(audio::Open(kWaveOutputRate, 8, other.c_str()));
  EXPECT_EQ(audio::GetOutput(), audio::en_Output::NULLOUT);
  EXPECT_TRUE(audio_test::Logged("#E audio: output null (OpenAL was set up for another output"));
  ASSERT_TRUE(audio::Open(kWaveOutputRate, 8, "wave:/tmp/$HOME.wav"));
  EXPECT_EQ(audio::GetOutput(), audio::en_Output::NULLOUT);
}

// In a process of its own, as OpenAL's first use: a device when one answers, else the null
// output, and a line that says which.
TEST(DeviceOutput, FallsBackToNullWithoutADevice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool const open = audio::Open(kWaveOutputRate, 8, "openal");
        bool const known = audio::GetOutput() == audio::en_Output::DEVICE ||
                           audio::GetOutput() == audio::en_Output::NULLOUT;
        audio::Close();
        std::exit(open && known ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "@Soundsystem #I audio: output (openal \\(device|null \\(no sound device opened)");
}

// Pushed sound, fed a little at a time as a movie does, comes out whole and at the level of
// the same tone played as a sample.
TEST_F(WaveOutput, PushedSoundPlaysWholeAtItsLevel) {
  std::vector<std::int16_t> const tone = fx::Sine(1, kWaveOutputRate, 1.2, 1000.0, 0.5);
  fx::Bytes const wav = fx::MakeWav(1, kWaveOutputRate, 16, tone);
  int const sample = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_2D);
  ASSERT_GE(sample, 0);
  PlayOnce(sample, 1.0f);

  int const stream = audio::OpenPcmStream(kWaveOutputRate, 1);
  ASSERT_GE(stream, 0);
  std::size_t pushed = 0;
  // 20 ms at a time; true once `until` frames are in.
  auto const push = [&](std::size_t until) {
    auto const limit = std::chrono::steady_clock::now() + 30s;
    while (pushed < until && std::chrono::steady_clock::now() < limit) {
      std::size_t const chunk = std::min<std::size_t>(kWaveOutputRate / 50, until - pushed);
      long const taken = audio::PushPcm(stream, tone.data() + pushed, chunk);
      if (taken < 0) return false;
      pushed += static_cast<std::size_t>(taken);
      audio::Update();
      std::this_thread::sleep_for(10ms);
    }
    return pushed == until;
  };
  // Like a movie, the sound is a little ahead before it starts: the writer mixes in real time,
  // and a feeder that falls behind the mix (a loaded machine can stall either) leaves a gap.
  ASSERT_TRUE(push(kWaveOutputRate / 2)) << pushed << " frames taken before playing";
  int const voice = audio::PlayStream(stream, false);
  ASSERT_GE(voice, 0);
  ASSERT_TRUE(push(tone.size())) << pushed << " of " << tone.size() << " frames taken within 30 s";
  ASSERT_TRUE(audio::EndPcm(stream));
  WaitWhilePlaying(voice);
  EXPECT_EQ(audio::GetPcmFramesPlayed(stream), static_cast<std::int64_t>(tone.size()));

  std::vector<st_Burst> const bursts = Bursts();
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_NEAR(bursts[1].seconds, 1.2, 0.03);  // no gap, nothing lost
  EXPECT_NEAR(bursts[1].left / bursts[0].left, 1.0, 0.02);
  EXPECT_NEAR(bursts[1].right / bursts[0].right, 1.0, 0.02);
}

}  // namespace
