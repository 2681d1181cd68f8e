// The sound engine on the null output: channels, the shared data cache and its idle expiry,
// single shots, loop counts, the play queue, fades, and refusal of bad files.
#include <cmath>

#include "SoundTest.h"
#include "drawcore/SoundEngine.h"

using namespace soundtest;
using yarvo::drawcore::cl_FModSample;
using yarvo::drawcore::cl_SoundEngine;
using yarvo::drawcore::cl_SoundFade;
using yarvo::drawcore::i_Sample;
using yarvo::drawcore::i_SoundEngine;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;

namespace {

// Adds nothing to the shared fixture but a suite name of its own.
class SoundEngine : public cl_SoundEngineTest {};

TEST_F(SoundEngine, ChannelsKeepClampedVolumesAndScaleTheirSounds) {
  cl_SoundEngine* engine = cl_SoundEngine::GetInstance();
  EXPECT_TRUE(engine->SetSoundChannelVolume("c1", 0.25f));
  EXPECT_TRUE(engine->CreateSoundChannel("c1"));  // an existing channel keeps its volume
  EXPECT_FLOAT_EQ(engine->GetSoundChannelVolume("c1"), 0.25f);
  // An unknown channel reads as full volume, yet setting it fails: a setter does not create the
  // channel.
  EXPECT_FLOAT_EQ(engine->GetSoundChannelVolume("nowhere"), 1.0f);
  EXPECT_FALSE(engine->SetSoundChannelVolume("nowhere", 0.5f));
  EXPECT_FLOAT_EQ(engine->GetSoundChannelVolume(""), 1.0f);

  // Values are held within 0 to 1. NaN compares false with every bound, so it needs a rule of its
  // own: it becomes full volume.
  struct {
    float set;
    float stored;
  } const cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 1.0f}, {0.5f, 0.5f}};
  for (auto const& c : cases) {
    EXPECT_TRUE(m_pEngine->SetSoundChannelVolumeCS("c2", c.set));
    EXPECT_FLOAT_EQ(m_pEngine->GetSoundChannelVolumeCS("c2"), c.stored) << c.set;
  }

  // The engine object itself answers the text forms with the interface's defaults.
  i_SoundEngine* own = m_pEngine;
  // The channel exists and the file loads, so false, 0 and null here come from the defaults, not
  // from a failed lookup.
  EXPECT_FALSE(own->CreateSoundChannel("c1"));
  EXPECT_EQ(own->GetSoundChannelVolume("c1"), 0.0f);
  EXPECT_EQ(own->GetSample("click.wav", "c1"), nullptr);
}

TEST_F(SoundEngine, OneFileIsLoadedOnceAndExpiresAfterItsIdleTime) {
  i_Sample* first = m_pEngine->GetSampleCS("click.wav", "c1");
  i_Sample* second = m_pEngine->GetSampleCS("click.wav", "c1");
  ASSERT_TRUE(first && second);
  ASSERT_NE(m_pEngine->FindSoundData("click.wav"), nullptr);
  // m_Users counts the samples that share one cache entry.
  EXPECT_EQ(m_pEngine->FindSoundData("click.wav")->m_Users, 2);
  EXPECT_EQ(m_pEngine->GetCacheSize(), 1);
  EXPECT_EQ(first->GetLength(), 200);
  EXPECT_EQ(first->GetLengthMs(), 200);

  // Both end as finished single shots: the data stays while a repeat is likely.
  for (i_Sample* sample : {first, second}) {
    // Without this flag a finished sample stays in the engine until someone frees it, and the
    // count below would not reach 0.
    sample->EnableReleaseWhenDone(true);
    EXPECT_TRUE(sample->Play(false));
  }
  // Frame takes milliseconds; 250 outlasts the 200 of the file.
  Frame(250);
  EXPECT_EQ(m_pEngine->GetSampleCount(), 0);
  ASSERT_NE(m_pEngine->FindSoundData("click.wav"), nullptr);
  EXPECT_EQ(m_pEngine->FindSoundData("click.wav")->m_Users, 0);
  Frame(20'000);
  EXPECT_NE(m_pEngine->FindSoundData("click.wav"), nullptr);
  Frame(11'000);  // 31 s idle, but the last purge ran only 11 s ago
  EXPECT_NE(m_pEngine->FindSoundData("click.wav"), nullptr);
  // Now the data has been idle for about 36 s and the last purge is 16 s back, so both waits are
  // over.
  Frame(5'000);
  EXPECT_EQ(m_pEngine->FindSoundData("click.wav"), nullptr);
  EXPECT_EQ(m_pEngine->GetCacheSize(), 0);
  // The pooled entry serves the next file.
  EXPECT_NE(m_pEngine->GetSampleCS("bell.wav", "c1"), nullptr);
  EXPECT_EQ(m_pEngine->GetCacheSize(), 1);
}

TEST_F(SoundEngine, FreeingOneSampleKeepsTheDataOthersPlay) {
  i_Sample* kept = m_pEngine->GetSampleCS("click.wav", "c1");
  i_Sample* freed = m_pEngine->GetSampleCS("click.wav", "c1");
  ASSERT_TRUE(kept && freed);
  m_pEngine->AddSampleToPlayQueue(freed);
  m_pEngine->FreeSample(freed);  // also leaves the play queue
  EXPECT_EQ(m_pEngine->GetPlayQueueSize(), 0);
  // An update after the free: an entry left in the play queue would be started here.
  Frame(10);
  ASSERT_NE(m_pEngine->FindSoundData("click.wav"), nullptr);
  EXPECT_TRUE(kept->Play(false));
  EXPECT_TRUE(kept->IsPlaying());
  // The last user's data goes at once.
  m_pEngine->FreeSample(kept);
  // An explicit free drops the data with its last user, whereas finished single shots leave it to
  // the idle expiry.
  EXPECT_EQ(m_pEngine->FindSoundData("click.wav"), nullptr);
  m_pEngine->FreeSample(kept);  // no longer the engine's: ignored
}

TEST_F(SoundEngine, SingleShotsPlayAndAreDeletedOnceFinished) {
  EXPECT_TRUE(m_pEngine->DoSingleShotSampleCS("click.wav", 0.5f, 1, "gui_sfx"));
  // This goes through the other entry point, and the count of 2 below shows that both feed the
  // same engine.
  EXPECT_TRUE(cl_SoundEngine::GetInstance()->DoSingleShotSample("bell.wav", 1.0f, 1, "c1"));
  EXPECT_EQ(m_pEngine->GetSampleCount(), 2);
  EXPECT_TRUE(m_pEngine->IsSamplePlaying("click"));  // part of the name is enough
  // click.wav lasts 200 ms and is over, while bell.wav still sounds and needs the second step.
  Frame(300);
  EXPECT_FALSE(m_pEngine->IsSamplePlaying("click"));
  EXPECT_TRUE(m_pEngine->IsSamplePlaying("bell.wav"));
  EXPECT_EQ(m_pEngine->GetSampleCount(), 1);
  Frame(300);
  EXPECT_EQ(m_pEngine->GetSampleCount(), 0);
}

TEST_F(SoundEngine, LoopCountsPlayThatManyTimesOrEndlessly) {
  // The cast is for GetFModChannel, which this test uses to tell one play from the next.
  auto* counted = static_cast<cl_FModSample*>(m_pEngine->GetSampleCS("click.wav", "c1"));
  i_Sample* endless = m_pEngine->GetSampleCS("click.wav", "c1");
  counted->SetLoopCount(3);
  endless->SetLoopCount(0);
  ASSERT_TRUE(counted->Play(false));
  ASSERT_TRUE(endless->Play(false));
  // Starts at 1 for the Play above; the loop adds only the repeats.
  int plays = 1;
  int lastChannel = counted->GetFModChannel();
  // 100 frames of 10 ms make 1 s, enough for three plays of 200 ms plus the frames lost between
  // them.
  for (int frame = 0; frame < 100; ++frame) {
    Frame(10);
    // A repeat gets another channel, so a changed number means a new play. It is compared only
    // while playing, so that the end of a play does not count as one.
    if (counted->IsPlaying() && counted->GetFModChannel() != lastChannel) {
      ++plays;
      lastChannel = counted->GetFModChannel();
    }
  }
  EXPECT_EQ(plays, 3);
  EXPECT_FALSE(counted->IsPlaying());
  // The count runs down to 0. Set before Play, the same 0 means endless, so it cannot tell by
  // itself whether a sample has finished.
  EXPECT_EQ(counted->GetLoopCount(), 0u);
  EXPECT_TRUE(endless->IsPlaying());
  endless->Stop();
  // The update after Stop is where an endless sample would be started again, so the check waits
  // for it.
  Frame(10);
  EXPECT_FALSE(endless->IsPlaying());
  EXPECT_EQ(m_pEngine->GetSampleCount(), 2);  // neither asked to be released
}

TEST_F(SoundEngine, QueuedSamplesStartAtTheNextUpdate) {
  i_Sample* once = m_pEngine->GetSampleCS("click.wav", "c1");
  i_Sample* looping = m_pEngine->GetSampleCS("click.wav", "c1");
  looping->SetLoopCount(0);
  m_pEngine->AddSampleToPlayQueue(once);
  m_pEngine->AddSampleToPlayQueue(looping);
  // Queueing hands a sample with a finite count over to the engine, which deletes it once it ends;
  // an endless one has no end to wait for.
  EXPECT_TRUE(once->IsReleaseWhenDoneEnabled());
  EXPECT_FALSE(looping->IsReleaseWhenDoneEnabled());  // stays the caller's
  EXPECT_FALSE(once->IsPlaying());
  // No time passes: the update alone starts the queue.
  Frame(0);
  EXPECT_TRUE(once->IsPlaying());
  EXPECT_TRUE(looping->IsPlaying());
  Frame(250);
  // `once` has been deleted by now and its pointer must not be used again; the one left is
  // `looping`.
  EXPECT_EQ(m_pEngine->GetSampleCount(), 1);
  looping->Stop();
  Frame(10);
  EXPECT_EQ(m_pEngine->GetSampleCount(), 1);
}

TEST_F(SoundEngine, BadFilesFailWithALogLineAndLeaveNothingCached) {
  ASSERT_TRUE(Data().Write("sfx/empty.wav", {}));
  fx::Bytes truncated = Tone(0.2);
  // 30 bytes are fewer than the 44 of a plain WAV header, so the cut lies inside the header.
  truncated.resize(30);
  ASSERT_TRUE(Data().Write("sfx/truncated.wav", truncated));
  ASSERT_TRUE(Data().Write("sfx/text.wav", fx::Bytes{'h', 'e', 'l', 'l', 'o'}));
  for (char const* file : {"missing.wav", "empty.wav", "truncated.wav", "text.wav"}) {
    // Cleared for each file, so that an earlier file's line cannot satisfy the check below.
    m_Log.Clear();
    EXPECT_EQ(m_pEngine->GetSampleCS(file, "c1"), nullptr) << file;
    EXPECT_EQ(m_pEngine->Get3DSampleCS(file, "c1"), nullptr) << file;
    EXPECT_FALSE(m_pEngine->DoSingleShotSampleCS(file, 1.0f, 1, "c1")) << file;
    EXPECT_TRUE(m_Log.Contains(EN_LOG_LEVEL_ERROR, file)) << file;
    EXPECT_EQ(m_pEngine->FindSoundData(file), nullptr) << file;
  }
  EXPECT_EQ(m_pEngine->GetCacheSize(), 0);
  ASSERT_TRUE(Data().Write("msx/text.ogg", fx::Bytes{'h', 'e', 'l', 'l', 'o'}));
  // The last name climbs out of the stream folder and gets the same null as a file that is not
  // there.
  for (char const* file : {"missing.ogg", "text.ogg", "../../../../etc/passwd"}) {
    EXPECT_EQ(m_pEngine->GetStreamCS(file, "c1"), nullptr) << file;
    EXPECT_FALSE(m_pEngine->DoSingleShotStream(file, 1.0f, "c1")) << file;
  }
  EXPECT_EQ(m_pEngine->GetCacheSize(), 0);
  // A good file still plays afterwards.
  EXPECT_TRUE(m_pEngine->DoSingleShotSampleCS("click.wav", 1.0f, 1, "c1"));
}

TEST_F(SoundEngine, VariationsPickAFileOfTheFolder) {
  ASSERT_TRUE(Data().Write("sfx/steps/step1.wav", Tone(0.1)));
  ASSERT_TRUE(Data().Write("sfx/steps/step2.wav", Tone(0.1, 660.0)));
  cl_Vector3 place(10.0f, 0.0f, 0.0f);
  EXPECT_TRUE(m_pEngine->DoSingleShotSampleVariation("steps", 1.0f, 1, "c1"));
  // The folder is found although its name is written in another case.
  EXPECT_TRUE(m_pEngine->DoSingleShot3DSampleVariationPos("Steps", 1.0f, 1, place, "c1"));
  // This part of the name fits step1 and step2 alike, so the result does not depend on which was
  // picked.
  EXPECT_TRUE(m_pEngine->IsSamplePlaying("steps/step"));
  EXPECT_FALSE(m_pEngine->DoSingleShotSampleVariation("nothing", 1.0f, 1, "c1"));
  EXPECT_FALSE(m_pEngine->DoSingleShotSampleVariation("../..", 1.0f, 1, "c1"));
}

TEST_F(SoundEngine, AnUninitialisedEngineRefusesQuietly) {
  m_pEngine->Close();
  m_pEngine->Close();  // the second does nothing
  EXPECT_FALSE(m_pEngine->IsInitialised());
  EXPECT_EQ(m_pEngine->GetSampleCS("click.wav", "c1"), nullptr);
  EXPECT_EQ(m_pEngine->GetStreamCS("theme.ogg", "c1"), nullptr);
  EXPECT_FALSE(m_pEngine->DoSingleShotSampleCS("click.wav", 1.0f, 1, "c1"));
  // An update on a closed engine must pass without effect.
  m_pEngine->Update();
  // Init after Close starts again.
  ASSERT_TRUE(m_pEngine->Init("0", "/sfx", "/msx", kRate, 32, 100.0f));
  EXPECT_EQ(m_pEngine->GetMixingRate(), kRate);
  EXPECT_TRUE(m_pEngine->DoSingleShotSampleCS("click.wav", 1.0f, 1, "c1"));
}

TEST_F(SoundEngine, MasterVolumeGoesInSteps) {
  m_pEngine->SetMasterVolume(0.5f);
  // 0.5 * 255 = 127.5 is cut to 127, so the volume reads back as 127 / 255, about 0.498.
  EXPECT_NEAR(m_pEngine->GetMasterVolume(), 127.0f / 255.0f, 1e-6);
}

// A fade from 1 to 0 over 2 s started at t = 10.
class SoundFade : public cl_SoundEngineTest {
 protected:
  void SetUp() override {
    // The base comes first: it provides the engine that the sample is taken from.
    cl_SoundEngineTest::SetUp();
    m_pSample = m_pEngine->GetSampleCS("click.wav", "c1");
    ASSERT_NE(m_pSample, nullptr);
    m_Fade.SetSound(m_pSample);
  }
  i_Sample* m_pSample = nullptr;
  cl_SoundFade m_Fade;
};

TEST_F(SoundFade, MovesInAStraightLineAndEndsAtTheTarget) {
  EXPECT_TRUE(m_Fade.FadeDone());
  // The arguments are target, duration and start time; the fade sets out from the sample's present
  // volume, here 1.
  m_Fade.Fade(0.0f, 2.0f, 10.0f);
  EXPECT_FALSE(m_Fade.FadeDone());
  // At 10.5 a quarter of the 2 s is over: 1 - 0.5 / 2 = 0.75. At 12.0 the volume has arrived, but
  // the fade reports done only on an update past its end.
  struct {
    float now;
    float volume;
    bool done;
  } const steps[] = {
      {10.5f, 0.75f, false}, {11.0f, 0.5f, false}, {12.0f, 0.0f, false}, {12.1f, 0.0f, true}};
  for (auto const& step : steps) {
    m_Fade.Update(step.now);
    EXPECT_FLOAT_EQ(m_pSample->GetVolume(), step.volume) << step.now;
    EXPECT_EQ(m_Fade.FadeDone(), step.done) << step.now;
  }
  EXPECT_EQ(m_Fade.GetDestVolume(), 0.0f);
  EXPECT_EQ(m_Fade.GetDuration(), 2.0f);
}

TEST_F(SoundFade, AStallShiftsTheFadeAndEarlyOrZeroLengthFadesEndAtTheTarget) {
  m_Fade.SetAutoCorrect(0.2f);
  m_Fade.Fade(0.0f, 2.0f, 10.0f);
  // Gives the next update a time to measure its gap from.
  m_Fade.Update(10.0f);
  // The gap of 1 s exceeds the allowed 0.2 by 0.8, so the fade counts from 10.8: 0.2 s elapsed, 1
  // - 0.2 / 2 = 0.9.
  m_Fade.Update(11.0f);  // a 1 s stall: the start moves 0.8 s later
  EXPECT_FLOAT_EQ(m_pSample->GetVolume(), 0.9f);

  // A value of 0 switches the correction off for the cases below.
  m_Fade.SetAutoCorrect(0.0f);
  m_pSample->SetVolume(1.0f);
  m_Fade.Fade(0.25f, 2.0f, 10.0f);
  // A time before the start ends the fade at once, at the target and not at the old volume.
  m_Fade.Update(9.0f);
  EXPECT_TRUE(m_Fade.FadeDone());
  EXPECT_FLOAT_EQ(m_pSample->GetVolume(), 0.25f);

  // With no duration there is no share of elapsed time to compute; the first update goes straight
  // to the target.
  m_Fade.Fade(0.75f, 0.0f, 10.0f);
  m_Fade.Update(10.0f);
  EXPECT_TRUE(m_Fade.FadeDone());
  EXPECT_FLOAT_EQ(m_pSample->GetVolume(), 0.75f);

  cl_SoundFade idle;  // without a sound nothing happens
  idle.Fade(0.0f, 1.0f, 0.0f);
  EXPECT_TRUE(idle.FadeDone());
}

}  // namespace
