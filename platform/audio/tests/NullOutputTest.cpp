// The null output: no sound, but voices and streams run on the process's clock, which the
// tests step, and end at their length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "AudioFixtures.h"
#include "AudioTest.h"
#include "audio/Testing.h"
#include "os/Reader.h"
#include "os/Testing.h"

namespace audio = yarvo::platform::audio;
namespace fx = yarvo::platform::audio::fixtures;
namespace os = yarvo::platform::os;

namespace {

// StepClock counts in units of which this many make a millisecond: 300 * kNullOutputMs moves a
// playing stream's GetStreamTimeMs on by 300.
constexpr std::int64_t kNullOutputMs = 1'000'000;

class NullOutput : public audio_test::cl_NullLayerTest {
 protected:
  void SetUp() override {
    // Set the clock before the base opens the layer, so that nothing the layer does is timed by
    // the real clock.
    os::testing::SetClock(0);
    cl_NullLayerTest::SetUp();
    // Half a second of tone.
    m_Wav = fx::MakeWav(1, 44100, 16, fx::Sine(1, 44100, 0.5, 440.0, 0.5));
    // 22050 frames at 44100 Hz play for 500 ms; the clock steps in the tests below are chosen
    // around that length.
    m_Sample = audio::LoadSample(m_Wav.data(), m_Wav.size(), audio::LOAD_2D);
    ASSERT_GE(m_Sample, 0);
  }
  void TearDown() override {
    // Close the layer while the clock is still the stepped one, and only then hand back the real
    // clock.
    cl_NullLayerTest::TearDown();
    os::testing::UseRealClock();
  }

  fx::Bytes m_Wav;
  int m_Sample = -1;
};

TEST_F(NullOutput, OpensAsAskedAndSaysSo) {
  EXPECT_EQ(audio::GetOutput(), audio::en_Output::NULLOUT);
  EXPECT_STREQ(audio::GetOutputName(), "null");
  EXPECT_EQ(audio::GetOutputRate(), 44100);
  EXPECT_TRUE(audio_test::Logged("@Soundsystem #I audio: output null (asked for)"));

  // The environment speaks when the caller does not.
  audio::Close();
  // A null output name makes Open look at this variable. It is removed straight after the call, as
  // it would otherwise reach later tests in the same process.
  setenv("ORVELII_AUDIO", "null", 1);
  EXPECT_TRUE(audio::Open(22050, 2, nullptr));
  unsetenv("ORVELII_AUDIO");
  EXPECT_EQ(audio::GetOutput(), audio::en_Output::NULLOUT);

  struct st_Case {
    int rate;
    int voices;
    char const* output;
  };
  // Each row spoils one argument and keeps the others acceptable: an unknown output name, "wave:"
  // with nothing after the colon, a rate of 4000, no voices, and 257 voices.
  st_Case const bad[] = {{44100, 4, "speakers"},
                         {44100, 4, "wave:"},
                         {4000, 4, "null"},
                         {44100, 0, "null"},
                         {44100, 257, "null"}};
  for (st_Case const& c : bad) {
    SCOPED_TRACE(c.output);
    // Emptied for each row, so that the check for a log line below can only be met by this row's
    // refusal.
    audio_test::Lines().clear();
    EXPECT_FALSE(audio::Open(c.rate, c.voices, c.output));
    EXPECT_EQ(audio::GetLastError(), audio::en_Error::BAD_ARGUMENT);
    // The layer opened through the environment is still open when the first row runs, so a refused
    // Open must also leave the earlier one closed.
    EXPECT_FALSE(audio::IsOpen());
    EXPECT_FALSE(audio_test::Lines().empty());
  }
  // After the refused opens the layer is closed: loading reports NOT_OPEN, and the sample number
  // from the earlier session plays nothing.
  EXPECT_EQ(audio::LoadSample(m_Wav.data(), m_Wav.size(), 0), -1);
  EXPECT_EQ(audio::GetLastError(), audio::en_Error::NOT_OPEN);
  EXPECT_EQ(audio::Play(m_Sample, false), -1);
}

TEST_F(NullOutput, VoicesRunTheirLengthOnTheClock) {
  int const voice = audio::Play(m_Sample, false);
  ASSERT_GE(voice, 0);
  // The two steps bracket the end at 500 ms: still playing at 400, over at 510.
  os::testing::StepClock(400 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(voice));
  os::testing::StepClock(110 * kNullOutputMs);
  EXPECT_FALSE(audio::IsPlaying(voice));

  // Twice the frequency, half the time.
  int const fast = audio::Play(m_Sample, false);
  // 88200 is twice the sample's 44100, so its 500 ms shrink to 250; the checks fall at 240 and
  // 260.
  ASSERT_TRUE(audio::SetFrequency(fast, 88200));
  EXPECT_EQ(audio::GetFrequency(fast), 88200);
  os::testing::StepClock(240 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(fast));
  os::testing::StepClock(20 * kNullOutputMs);
  EXPECT_FALSE(audio::IsPlaying(fast));

  // Paused, it waits where it is and still counts as playing.
  int const paused = audio::Play(m_Sample, true);
  os::testing::StepClock(2000 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(paused));
  EXPECT_TRUE(audio::GetPaused(paused));
  ASSERT_TRUE(audio::SetPaused(paused, false));
  os::testing::StepClock(300 * kNullOutputMs);
  ASSERT_TRUE(audio::SetPaused(paused, true));
  os::testing::StepClock(2000 * kNullOutputMs);
  ASSERT_TRUE(audio::SetPaused(paused, false));
  // Only unpaused time counts: 300 + 190 = 490 ms leaves 10 to go, and the next 20 pass the end.
  // The two pauses of 2000 ms add nothing.
  os::testing::StepClock(190 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(paused));
  os::testing::StepClock(20 * kNullOutputMs);
  EXPECT_FALSE(audio::IsPlaying(paused));

  // Resuming a sound that ended does not start it again.
  ASSERT_TRUE(audio::SetPaused(paused, true));
  // No other sound has taken the voice since, so its number is still good and both calls succeed
  // although the sound is over.
  ASSERT_TRUE(audio::SetPaused(paused, false));
  EXPECT_FALSE(audio::IsPlaying(paused));

  // A looping voice plays until it is told otherwise, then to the end of its round.
  int const looping = audio::Play(m_Sample, false);
  ASSERT_TRUE(audio::SetLoop(looping, true));
  // 5100 ms are ten rounds of 500 and 100 ms of the eleventh. With the loop switched off, 400 ms
  // of that round remain, which the step of 410 passes.
  os::testing::StepClock(5100 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(looping));
  ASSERT_TRUE(audio::SetLoop(looping, false));
  os::testing::StepClock(410 * kNullOutputMs);
  EXPECT_FALSE(audio::IsPlaying(looping));

  // A position moves the play on.
  int const moved = audio::Play(m_Sample, false);
  // Positions are counted in frames: 441 before the end is 10 ms at 44100 Hz, so a step of 11
  // finishes the sound.
  ASSERT_TRUE(audio::SetPosition(moved, 22050 - 441));
  os::testing::StepClock(11 * kNullOutputMs);
  EXPECT_FALSE(audio::IsPlaying(moved));
  // 22050 is the length itself, one past the last frame 22049, and is refused.
  EXPECT_FALSE(audio::SetPosition(moved, 22050));
}

TEST_F(NullOutput, ReservedVoicesAndStaleNumbers) {
  int voices[4];
  for (int& voice : voices) {
    voice = audio::Play(m_Sample, false);
    ASSERT_GE(voice, 0);
    // Reserving all four voices of the fixture leaves Play nothing to hand out, so the fifth call
    // fails with NO_FREE_VOICE.
    ASSERT_TRUE(audio::SetReserved(voice, true));
    EXPECT_TRUE(audio::GetReserved(voice));
  }
  EXPECT_EQ(audio::Play(m_Sample, false), -1);
  EXPECT_EQ(audio::GetLastError(), audio::en_Error::NO_FREE_VOICE);

  // A reserved voice stays out of reach even after its sound ended.
  os::testing::StepClock(600 * kNullOutputMs);
  EXPECT_FALSE(audio::IsPlaying(voices[0]));
  EXPECT_EQ(audio::Play(m_Sample, false), -1);

  // Given back, the voice goes to the next sound; the old number no longer reaches it, while
  // the voice's index alone reaches whatever it holds.
  ASSERT_TRUE(audio::Stop(voices[2]));
  ASSERT_TRUE(audio::SetReserved(voices[2], false));
  int const next = audio::Play(m_Sample, false);
  ASSERT_GE(next, 0);
  // Voices 0, 1 and 3 are still reserved, so the new sound can only land on the index of
  // voices[2]. The index bits match while the whole numbers differ, which is how a stale number is
  // told from the current one.
  EXPECT_NE(next, voices[2]);
  EXPECT_EQ(next & audio::kVoiceIndexMask, voices[2] & audio::kVoiceIndexMask);
  EXPECT_FALSE(audio::SetVolume(voices[2], 0.5f));
  EXPECT_EQ(audio::GetLastError(), audio::en_Error::BAD_HANDLE);
  EXPECT_FALSE(audio::IsPlaying(voices[2]));
  EXPECT_TRUE(audio::IsPlaying(next & audio::kVoiceIndexMask));
  EXPECT_TRUE(audio::Stop(next & audio::kVoiceIndexMask));
  EXPECT_FALSE(audio::IsPlaying(next));

  // -1 is what a failed Play returns, 4 is the first index past the four voices, and 0x7FFFFFFF is
  // the largest 32-bit int.
  for (int bad : {-1, 4, 0x7FFFFFFF}) {
    EXPECT_FALSE(audio::SetPaused(bad, true));
    EXPECT_FALSE(audio::IsPlaying(bad));
  }
}

TEST_F(NullOutput, FreeingASampleStopsItsVoicesAndRetiresItsNumber) {
  int const voice = audio::Play(m_Sample, false);
  audio::FreeSample(m_Sample);
  EXPECT_FALSE(audio::IsPlaying(voice));
  EXPECT_EQ(audio::Play(m_Sample, false), -1);
  EXPECT_EQ(audio::GetLastError(), audio::en_Error::BAD_HANDLE);
  // A retired number gives a length of 0, not -1 as the calls that return a handle do.
  EXPECT_EQ(audio::GetSampleLength(m_Sample), 0);
  // The same bytes loaded again must get a new number, or code still holding the old one would
  // reach the new sample.
  int const again = audio::LoadSample(m_Wav.data(), m_Wav.size(), 0);
  EXPECT_NE(again, m_Sample);
}

TEST_F(NullOutput, SampleSettingsAreChecked) {
  audio::st_SampleDefaults defaults;
  ASSERT_TRUE(audio::GetSampleDefaults(m_Sample, &defaults));
  EXPECT_EQ(defaults.frequency, 44100);
  EXPECT_EQ(defaults.volume, 1.0f);
  EXPECT_EQ(defaults.pan, 0.5f);
  // Defaults are taken up when a sound starts: set before Play, 22050 becomes the voice's
  // frequency in place of the file's 44100.
  defaults.frequency = 22050;
  ASSERT_TRUE(audio::SetSampleDefaults(m_Sample, defaults));
  int const voice = audio::Play(m_Sample, false);
  EXPECT_EQ(audio::GetFrequency(voice), 22050);
  defaults.frequency = 0;
  EXPECT_FALSE(audio::SetSampleDefaults(m_Sample, defaults));
  EXPECT_FALSE(audio::SetFrequency(voice, 0));
  // The minimum must be above zero and the maximum not below it; a huge maximum is fine. NaN needs
  // its own row because each ordered comparison with it is false, so a plain "min <= 0" test would
  // let it through.
  EXPECT_TRUE(audio::SetSampleMinMaxDistance(m_Sample, 200.0f, 1e9f));
  EXPECT_FALSE(audio::SetSampleMinMaxDistance(m_Sample, 0.0f, 10.0f));
  EXPECT_FALSE(audio::SetSampleMinMaxDistance(m_Sample, 20.0f, 10.0f));
  EXPECT_FALSE(audio::SetSampleMinMaxDistance(m_Sample, NAN, 10.0f));
  EXPECT_FALSE(audio::Set3D(voice, {INFINITY, 0.0f, 0.0f}, {}));
  EXPECT_FALSE(audio::SetDistanceFactor(0.0f));
  EXPECT_FALSE(audio::SetRolloffFactor(-1.0f));
  // The master volume is brought into 0 to 1 instead of being refused: NaN becomes 0 and 3 becomes
  // 1.
  audio::SetMasterVolume(NAN);
  EXPECT_EQ(audio::GetMasterVolume(), 0.0f);
  audio::SetMasterVolume(3.0f);
  EXPECT_EQ(audio::GetMasterVolume(), 1.0f);
}

TEST_F(NullOutput, ListenerKeepsAnOrientationItCanUse) {
  audio::st_Vec3 const position{1.0f, 2.0f, 3.0f};
  audio::st_Vec3 const velocity{0.5f, 0.0f, 0.0f};
  audio::SetListener(position, velocity, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  // Forward along up is no orientation: the last good one stays, the position moves.
  audio::SetListener({4.0f, 5.0f, 6.0f}, velocity, {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f});
  audio::st_Vec3 p, v, f, u;
  audio::GetListener(&p, &v, &f, &u);
  // The position comes from the second call and the orientation from the first. f.x tells them
  // apart, as the refused forward vector has 0 there.
  EXPECT_EQ(p.x, 4.0f);
  EXPECT_EQ(v.x, 0.5f);
  EXPECT_EQ(f.x, 1.0f);
  EXPECT_EQ(u.y, 1.0f);
}

// A stream fixture: a WAV file of one second, handed to the layer as a reader of its bytes.
class NullStream : public NullOutput {
 protected:
  // The base goes first because the layer has to be open before a stream can be opened on it.
  void SetUp() override {
    NullOutput::SetUp();
    m_File = fx::MakeWav(2, 44100, 16, fx::Sine(2, 44100, 1.0, 220.0, 0.5));
    m_Stream = audio::OpenStream(std::make_unique<os::cl_MemoryReader>(m_File), "music.wav");
    ASSERT_GE(m_Stream, 0);
  }

  fx::Bytes m_File;
  int m_Stream = -1;
};

TEST_F(NullStream, PlaysItsRunsThenStartsOverWhenPlayedAgain) {
  EXPECT_EQ(audio::GetStreamLengthMs(m_Stream), 1000);
  // The length in bytes is that of the whole file, header included, not just the 176,400 bytes of
  // sound.
  EXPECT_EQ(audio::GetStreamLengthBytes(m_Stream), static_cast<std::int64_t>(m_File.size()));
  int voice = audio::PlayStream(m_Stream, false);
  ASSERT_GE(voice, 0);
  ASSERT_TRUE(audio::SetStreamPlayCount(m_Stream, 2));
  os::testing::StepClock(300 * kNullOutputMs);
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 300);
  // 300 + 1200 = 1500 ms is one full run of 1000 and half of the second, so the time reads 500: it
  // counts within the run, not over all runs.
  os::testing::StepClock(1200 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(voice));
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 500);
  os::testing::StepClock(510 * kNullOutputMs);
  // 2010 ms have passed, beyond the two runs. Unlike the sample voices above, the stream is given
  // an Update before its end is checked.
  audio::Update();
  EXPECT_FALSE(audio::IsPlaying(voice));

  // Played to its end, the next play starts from the beginning; a stream has one voice.
  voice = audio::PlayStream(m_Stream, true);
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 0);
  // A play count of 0 means without end: 10,250 ms are ten whole runs and 250 ms of the next. The
  // voice starts paused, so the count is in place before time runs.
  ASSERT_TRUE(audio::SetStreamPlayCount(m_Stream, 0));
  ASSERT_TRUE(audio::SetPaused(voice, false));
  os::testing::StepClock(10'250 * kNullOutputMs);
  EXPECT_TRUE(audio::IsPlaying(voice));
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 250);
  // Playing a stream that has not ended moves it to a new voice: the old number stops playing, and
  // the time stays at 250 instead of starting over.
  int const moved = audio::PlayStream(m_Stream, false);
  EXPECT_FALSE(audio::IsPlaying(voice));
  EXPECT_TRUE(audio::IsPlaying(moved));
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 250);

  ASSERT_TRUE(audio::SetStreamTimeMs(m_Stream, 900));
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 900);
  // The stream is 1000 ms long, so 1001 lies outside it. SetPosition on the stream's voice below
  // moves the stream just as SetStreamTimeMs does.
  EXPECT_FALSE(audio::SetStreamTimeMs(m_Stream, 1001));
  ASSERT_TRUE(audio::SetPosition(moved, 0));
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 0);

  // Stopped, it stays where it was heard.
  os::testing::StepClock(100 * kNullOutputMs);
  ASSERT_TRUE(audio::Stop(moved));
  os::testing::StepClock(100 * kNullOutputMs);
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), 100);

  audio::CloseStream(m_Stream);
  EXPECT_EQ(audio::PlayStream(m_Stream, false), -1);
  // A closed stream reports -1, which cannot be mistaken for a stream standing at 0.
  EXPECT_EQ(audio::GetStreamTimeMs(m_Stream), -1);
}

TEST_F(NullStream, FilesItCannotPlayAreRefusedWithALogLine) {
  struct st_Case {
    char const* name;
    bool hasReader;
    fx::Bytes bytes;
    audio::en_Error error;
  };
  // Only the missing reader counts as BAD_FILE; a reader whose bytes make no playable sound gives
  // BAD_DATA. "cut.wav" keeps its header but ends long before the data that header declares.
  st_Case const cases[] = {{"no reader", false, {}, audio::en_Error::BAD_FILE},
                           {"notes.txt", true, fx::Bytes(100, 'a'), audio::en_Error::BAD_DATA},
                           {"empty.ogg", true, {}, audio::en_Error::BAD_DATA},
                           {"cut.wav", true, fx::Bytes(m_File.begin(), m_File.begin() + 1000),
                            audio::en_Error::BAD_DATA}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.name);
    audio_test::Lines().clear();
    auto reader = c.hasReader ? std::make_unique<os::cl_MemoryReader>(c.bytes) : nullptr;
    EXPECT_EQ(audio::OpenStream(std::move(reader), c.name), -1);
    EXPECT_EQ(audio::GetLastError(), c.error);
    EXPECT_TRUE(audio_test::Logged("#E audio: stream"));
  }
  // With no name either, the refusal has to manage without one for its log line.
  EXPECT_EQ(audio::OpenStream(nullptr, nullptr), -1);
}

}  // namespace
