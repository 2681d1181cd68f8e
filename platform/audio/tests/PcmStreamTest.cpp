// Streams of pushed sound on the null output: they play what was pushed as the clock runs, wait
// when it runs out, end once told, and keep no more than their bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AudioFixtures.h"
#include "AudioTest.h"
#include "os/Testing.h"

namespace audio = yarvo::platform::audio;
namespace fx = yarvo::platform::audio::fixtures;
namespace os = yarvo::platform::os;

namespace {

constexpr std::int64_t kPcmStreamMs = 1'000'000;
constexpr int kPcmStreamRate = 44100;

class PcmStream : public audio_test::cl_NullLayerTest {
 protected:
  void SetUp() override {
    os::testing::SetClock(0);
    cl_NullLayerTest::SetUp();
    m_Stream = audio::OpenPcmStream(kPcmStreamRate, 2);
    ASSERT_GE(m_Stream, 0);
  }
  void TearDown() override {
    cl_NullLayerTest::TearDown();
    os::testing::UseRealClock();
  }
  // Pushes `seconds` of tone; gives the frames taken.
  long Push(double seconds) {
    std::vector<std::int16_t> const pcm = fx::Sine(2, kPcmStreamRate, seconds, 440.0, 0.5);
    return audio::PushPcm(m_Stream, pcm.data(), pcm.size() / 2);
  }

  int m_Stream = -1;
};

TEST_F(PcmStream, PlaysWhatWasPushedAsTheClockRunsAndEndsWhenTold) {
  int const voice = audio::PlayStream(m_Stream, false);
  ASSERT_GE(voice, 0);
  EXPECT_EQ(Push(0.5), 22050);
  os::testing::StepClock(200 * kPcmStreamMs);
  EXPECT_EQ(audio::GetPcmFramesPlayed(m_Stream), 8820);

  ASSERT_TRUE(audio::SetPaused(voice, true));
  os::testing::StepClock(1000 * kPcmStreamMs);
  EXPECT_EQ(audio::GetPcmFramesPlayed(m_Stream), 8820);
  ASSERT_TRUE(audio::SetPaused(voice, false));

  // Run dry, it waits for more instead of ending.
  os::testing::StepClock(400 * kPcmStreamMs);
  audio::Update();
  EXPECT_EQ(audio::GetPcmFramesPlayed(m_Stream), 22050);
  EXPECT_TRUE(audio::IsPlaying(voice));
  EXPECT_EQ(Push(0.25), 11025);
  os::testing::StepClock(100 * kPcmStreamMs);
  EXPECT_EQ(audio::GetPcmFramesPlayed(m_Stream), 22050 + 4410);
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 600);

  // Stopped and played again, it goes on where it was heard.
  ASSERT_TRUE(audio::Stop(voice));
  os::testing::StepClock(100 * kPcmStreamMs);
  int const again = audio::PlayStream(m_Stream, false);
  ASSERT_GE(again, 0);
  EXPECT_EQ(audio::GetPcmFramesPlayed(m_Stream), 22050 + 4410);

  // Ended, the voice lets go once the queue is played out.
  ASSERT_TRUE(audio::EndPcm(m_Stream));
  EXPECT_EQ(Push(0.1), -1);
  os::testing::StepClock(140 * kPcmStreamMs);
  audio::Update();
  EXPECT_TRUE(audio::IsPlaying(again));
  os::testing::StepClock(20 * kPcmStreamMs);
  audio::Update();
  EXPECT_FALSE(audio::IsPlaying(again));
  EXPECT_EQ(audio::GetPcmFramesPlayed(m_Stream), 33075);
}

TEST_F(PcmStream, KeepsNoMoreThanItsBound) {
  // A stream buffer of half a second bounds the queue at one second.
  EXPECT_EQ(audio::GetPcmRoom(m_Stream), kPcmStreamRate);
  EXPECT_EQ(Push(2.0), kPcmStreamRate);
  EXPECT_EQ(audio::GetPcmRoom(m_Stream), 0);
  EXPECT_EQ(Push(0.1), 0);
  os::testing::StepClock(500 * kPcmStreamMs);  // no voice plays it: nothing is freed
  EXPECT_EQ(audio::GetPcmRoom(m_Stream), 0);

  ASSERT_GE(audio::PlayStream(m_Stream, false), 0);
  os::testing::StepClock(250 * kPcmStreamMs);
  EXPECT_EQ(audio::GetPcmRoom(m_Stream), kPcmStreamRate / 4);
  EXPECT_EQ(Push(1.0), kPcmStreamRate / 4);
  EXPECT_EQ(audio::GetStreamLengthMs(m_Stream), 1250);
}

TEST_F(PcmStream, RefusesWhatItCannotDo) {
  struct st_Case {
    int rate;
    int channels;
  };
  for (st_Case const c : {st_Case{4000, 1}, st_Case{96001, 1}, st_Case{kPcmStreamRate, 0},
                          st_Case{kPcmStreamRate, 3}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
    audio_test::Lines().clear();
    EXPECT_EQ(audio::OpenPcmStream(c.rate, c.channels), -1);
    EXPECT_EQ(audio::GetLastError(), audio::en_Error::BAD_ARGUMENT);
    EXPECT_TRUE(audio_test::Logged("#E audio: sound stream not opened"));
  }

  // Pushed sound plays once, from where it stands.
  int const voice = audio::PlayStream(m_Stream, false);
  EXPECT_FALSE(audio::SetStreamTimeMs(m_Stream, 0));
  EXPECT_FALSE(audio::SetStreamPlayCount(m_Stream, 2));
  EXPECT_FALSE(audio::SetPosition(voice, 0));
  EXPECT_EQ(audio::PushPcm(m_Stream, nullptr, 10), -1);

  // A file stream or a closed one takes no pushed sound.
  fx::Bytes const wav =
      fx::MakeWav(1, kPcmStreamRate, 16, fx::Sine(1, kPcmStreamRate, 0.1, 440.0, 0.5));
  int const sample = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_2D);
  std::int16_t const frame[2] = {0, 0};
  audio::CloseStream(m_Stream);
  for (int const id : {m_Stream, sample, -1}) {
    EXPECT_EQ(audio::PushPcm(id, frame, 1), -1);
    EXPECT_EQ(audio::GetLastError(), audio::en_Error::BAD_HANDLE);
    EXPECT_EQ(audio::GetPcmFramesPlayed(id), -1);
    EXPECT_FALSE(audio::EndPcm(id));
  }
  audio::Close();
  EXPECT_EQ(audio::OpenPcmStream(kPcmStreamRate, 1), -1);
  EXPECT_EQ(audio::GetLastError(), audio::en_Error::NOT_OPEN);
}

}  // namespace
