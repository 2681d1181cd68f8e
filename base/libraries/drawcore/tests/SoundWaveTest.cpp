// The engine into OpenAL's wave writer: volumes, channel volumes and 3D places really change
// what comes out. The writer mixes in real time, so these tests wait for their sounds.
#include <chrono>
#include <thread>

#include "SoundTest.h"
#include "audio/Testing.h"

using namespace soundtest;
using namespace std::chrono_literals;
using yarvo::drawcore::i_3DSample;
using yarvo::drawcore::i_Sample;
namespace audio = yarvo::platform::audio;

namespace {

class SoundWave : public cl_SoundEngineTest {
 protected:
  void SetUp() override {
    m_File = Data().root + "/mix.wav";
    cl_SoundEngineTest::SetUp();
    ASSERT_EQ(audio::GetOutput(), audio::en_Output::WAVE);
  }
  char const* Output() const override {
    static std::string output;
    output = "wave:" + m_File;
    return output.c_str();
  }

  // Runs frames until the sound has ended, then a short silence.
  void PlayThrough(yarvo::drawcore::i_Sound* sound) {
    auto const limit = std::chrono::steady_clock::now() + 5s;
    while (sound->IsPlaying() && std::chrono::steady_clock::now() < limit) {
      m_pEngine->Update();
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(sound->IsPlaying());
    std::this_thread::sleep_for(80ms);
  }

  std::vector<fx::st_Burst> Bursts() {
    m_pEngine->Close();
    fx::Bytes const bytes = fx::ReadFile(m_File);
    audio::testing::st_Decoded mix;
    EXPECT_TRUE(audio::testing::Decode(bytes.data(), bytes.size(), audio::LOAD_2D, &mix));
    EXPECT_EQ(mix.channels, 2);
    return fx::FindBursts(mix.pcm, mix.rate);
  }

  std::string m_File;
};

TEST_F(SoundWave, VolumesAndChannelVolumesScaleTheLevel) {
  i_Sample* sample = m_pEngine->GetSampleCS("click.wav", "c1");
  ASSERT_NE(sample, nullptr);
  // A used-up loop count would loop the next play endlessly: each play asks for one run.
  ASSERT_TRUE(sample->Play(false));
  PlayThrough(sample);
  sample->SetVolume(0.5f);
  sample->SetLoopCount(1);
  ASSERT_TRUE(sample->Play(false));
  PlayThrough(sample);
  sample->SetVolume(1.0f);
  sample->SetLoopCount(1);
  ASSERT_TRUE(sample->Play(false));
  m_pEngine->SetSoundChannelVolumeCS("c1", 0.5f);  // applies to the playing sound at once
  PlayThrough(sample);

  std::vector<fx::st_Burst> const bursts = Bursts();
  ASSERT_EQ(bursts.size(), 3u);
  ASSERT_GT(bursts[0].left, 1000.0);
  EXPECT_NEAR(bursts[0].right, bursts[0].left, bursts[0].left * 0.02);  // centred
  // 0.5 reaches the layer as the step 127/255.
  EXPECT_NEAR(bursts[1].left / bursts[0].left, 127.0 / 255.0, 0.01);
  EXPECT_NEAR(bursts[2].left / bursts[0].left, 127.0 / 255.0, 0.03);
}

TEST_F(SoundWave, A3DSampleSoundsFromItsObject) {
  m_pEngine->Update({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  yarvo::cl_SmartPointer<cl_FakeObject> object = new cl_FakeObject();
  object->m_Position = cl_Vector3(200.0f, 0.0f, 0.0f);  // to the right
  i_3DSample* sample = m_pEngine->Get3DSampleCS("click.wav", "c1");
  ASSERT_NE(sample, nullptr);
  ASSERT_TRUE(sample->SetMinMaxDistance(200.0f, 1e9f));  // full level up to 200 units
  sample->AttachToObject(object);
  ASSERT_TRUE(sample->Play(false));
  PlayThrough(sample);
  object->m_Position = cl_Vector3(-200.0f, 0.0f, 0.0f);  // the object moved to the left
  sample->SetLoopCount(1);
  ASSERT_TRUE(sample->Play(false));
  PlayThrough(sample);

  std::vector<fx::st_Burst> const bursts = Bursts();
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_GT(bursts[0].right, 2.0 * bursts[0].left);
  EXPECT_GT(bursts[1].left, 2.0 * bursts[1].right);
}

}  // namespace
