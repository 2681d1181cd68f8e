// The sound module over the sound engine: channels and volumes (heard through the wave writer),
// the listener on the main camera, and sample lengths from the table "Sound" and the samples.
#include <chrono>
#include <fstream>
#include <thread>

#include "AudioFixtures.h"
#include "DatabaseFixture.h"
#include "ModuleFixture.h"
#include "audio/Testing.h"
#include "drawcore/FModSoundEngine.h"
#include "drawcore/SoundEngine.h"
#include "os/Testing.h"
#include "playcore/SoundGameModule.h"
#include "services/Database.h"

namespace moduletest {
namespace {

namespace fx = platform::audio::fixtures;
namespace os = platform::os;

// Gives tests the developer aid.
class cl_TestSoundModule : public cl_SoundGameModule {
 public:
  using cl_SoundGameModule::BuildSampleLengthFile;
};

// Puts the sound engine into the node tree and a few short tones on disk, but leaves the module to
// Start, so that a test can first write settings, a database or more samples.
class SoundModuleTest : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    StartRenderer();
    // The tests run on a set clock; the one that really plays sounds switches back to the real
    // one. The int64_t operand keeps the product, 10^12, from overflowing an int.
    os::testing::SetClock(int64_t{1000} * 1000000000);
    std::filesystem::create_directories(m_Root / "data" / "sfx" / "speech" / "anna");
    WriteTone("sfx/speech/anna/hello.wav", 0.25);
    WriteTone("sfx/speech/anna/bye.wav", 0.5);
    WriteTone("sfx/click.wav", 0.2);
    m_pEngine = drawcore::cl_SoundEngine::GetInstance();
    // Comes before any Start, because the module looks for the engine under this name. The last
    // test shows what happens without it.
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_pEngine, "\\SoundSystem"));
  }
  // The module goes first, while the engine node it works with is still registered. A test that
  // never called Start has no module to detach.
  void TearDown() override {
    if (m_spModule) m_spGame->DetachModule("SoundCtrl");
    m_spModule = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode(*m_pEngine);
    os::testing::UseRealClock();
    ModuleFixture::TearDown();
  }
  // Writes a mono tone of 440 Hz at half amplitude. Its duration is what the sample length tests
  // expect back, in milliseconds.
  void WriteTone(std::string const& name, double seconds) {
    ASSERT_TRUE(fx::WriteFile((m_Root / "data" / name).string(),
                              fx::MakeWav(1, 44100, 16, fx::Sine(1, 44100, seconds, 440.0, 0.5))));
  }
  // The output is chosen before the module is enabled. "null" plays nothing audible, and "wave:"
  // with a path records the mix to that file.
  void Start(char const* output) {
    drawcore::cl_FModSoundEngine::GetInstance()->SetOutput(output);
    m_spModule = new cl_TestSoundModule();
    m_spGame->AttachModule("SoundCtrl", *m_spModule);
    ASSERT_TRUE(m_spGame->EnableModule("SoundCtrl", 0));
  }

  drawcore::cl_SoundEngine* m_pEngine = nullptr;
  cl_SmartPointer<cl_TestSoundModule> m_spModule;
};

TEST_F(SoundModuleTest, ChannelsGetTheSettingsVolumes) {
  // The settings are written before Start, since the channels get their volumes while the module
  // is set up. "gui_sfx" has no setting here and is expected at 1.
  m_spGame->SetSettingFloat("SFX", "master_volume", 0.8f);
  m_spGame->SetSettingFloat("SFX", "athmo_music_volume", 0.1f);
  m_spGame->SetSettingFloat("SFX", "athmo_sfx_volume", 0.2f);
  m_spGame->SetSettingFloat("SFX", "speech_volume", 0.5f);
  m_spGame->SetSettingFloat("SFX", "sound_3d_volume", 0.3f);
  Start("null");
  EXPECT_FALSE(m_spModule->Init(m_spGame));  // once only
  struct st_Case {
    char const* m_Channel;
    float m_Volume;
  } const cases[] = {{"c1", 0.1f}, {"c2", 0.2f}, {"c3", 0.5f}, {"c4", 0.3f}, {"gui_sfx", 1.0f}};
  for (st_Case const& c : cases)
    EXPECT_FLOAT_EQ(m_pEngine->GetSoundChannelVolumeCS(c.m_Channel), c.m_Volume) << c.m_Channel;
  EXPECT_FLOAT_EQ(m_pEngine->GetMasterVolume(), 0.8f);
  EXPECT_TRUE(m_spModule->SetChannelVolume("c2", 0.7f));
  EXPECT_FLOAT_EQ(m_pEngine->GetSoundChannelVolumeCS("c2"), 0.7f);
}

TEST_F(SoundModuleTest, TheListenerTopIsTheCameraUpReversed) {
  Start("null");
  // Turned about all three axes, so that a top vector fixed to one world axis could not pass.
  m_spCamera->SetRotation(services::cl_Vector3(30.0f, 45.0f, 10.0f));
  m_spCamera->RenderFrame(0.0f, 0.0f, 0);  // brings the camera's axes up to date
  m_spModule->RenderFrame(0.0f, 0.1f);
  services::cl_Vector3 const up = m_spCamera->GetUpVector();
  services::cl_Vector3 const top = m_spModule->GetListenerTop();
  EXPECT_NEAR(top.Scalar(), 1.0f, 1e-5f);
  // The up vector is scaled to length 1 first; added to its exact opposite it gives zero.
  services::cl_Vector3 const sum = top + up * (1.0f / up.Scalar());
  EXPECT_NEAR(sum.Scalar(), 0.0f, 1e-5f);
}

TEST_F(SoundModuleTest, SampleLengthsFromTheTable) {
  // The two lengths lie on either side of a half millisecond: 1.2344 s becomes 1234 and 1.2346 s
  // becomes 1235, so the result is rounded and not cut off. The rows hold bare names, so folder
  // and extension are dropped for the search, and "bye.ogg" finds 'bye'.
  MakeDatabase(
      "CREATE TABLE Sound (id INTEGER PRIMARY KEY, name TEXT, length REAL);"
      "INSERT INTO Sound VALUES (0, 'hello', 1.2344), (1, 'bye', 1.2346);");
  Start("null");
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/hello.wav", true), 1234);
  EXPECT_EQ(m_spModule->GetSampleLength("bye.ogg", true), 1235);
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/none.wav", true), -1);
  EXPECT_EQ(m_spModule->GetSampleLength(nullptr, true), -1);
  // Answers, misses included, come from the cache from now on, whatever the case.
  DropDatabase();
  EXPECT_EQ(m_spModule->GetSampleLength("SPEECH/Anna/Hello.WAV", true), 1234);
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/none.wav", true), -1);
  // Never asked for before, so the cache has no answer, and without the database the result is -1.
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/other.wav", true), -1);
}

TEST_F(SoundModuleTest, SampleLengthsFromTheSamples) {
  Start("null");
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/bye.wav", false), 500);
  // The file does not exist yet. Unlike a miss in the table, this one must not be remembered, or
  // the tone written next would stay unknown.
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/later.wav", false), -1);
  WriteTone("sfx/speech/anna/later.wav", 0.1);  // a sample miss is asked again
  EXPECT_EQ(m_spModule->GetSampleLength("speech/anna/later.wav", false), 100);
}

TEST_F(SoundModuleTest, TheLengthListGoesToTheWriteRoot) {
  Start("null");
  ASSERT_TRUE(m_spModule->BuildSampleLengthFile());
  std::ifstream file(m_Root / "user" / "samplelenght.txt");
  std::string const text((std::istreambuf_iterator<char>(file)), {});
  // Sorted by name, in seconds with six decimals. click.wav lies outside the speech folder and is
  // not listed.
  EXPECT_EQ(text, "bye.wav,0.500000;\nhello.wav,0.250000;\n");
  EXPECT_FALSE(std::filesystem::exists(m_Root / "data" / "samplelenght.txt"));
}

// The wave writer mixes in real time: the test waits for each sound to end.
TEST_F(SoundModuleTest, SpeechVolumeHalvesTheSpeechChannel) {
  // SetUp has set the clock to a fixed value, but playback here has to follow real time.
  os::testing::UseRealClock();
  std::string const wave = (m_Root / "mix.wav").string();
  m_spGame->SetSettingFloat("SFX", "speech_volume", 0.5f);
  Start(("wave:" + wave).c_str());
  ASSERT_EQ(platform::audio::GetOutput(), platform::audio::en_Output::WAVE);
  // The same sample is played on both channels, so the difference in loudness comes from the
  // channels alone.
  for (char const* channel : {"c1", "c3"}) {
    drawcore::i_Sample* sample = m_pEngine->GetSampleCS("click.wav", channel);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->Play(false));
    // Gives up after five seconds, so a sound that never ends fails the test instead of hanging
    // it.
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sample->IsPlaying() && std::chrono::steady_clock::now() < limit) {
      m_pEngine->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Leaves a stretch of silence between the two sounds, so that they are found as two separate
    // bursts.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
  // Ends the recording before the file is read.
  m_pEngine->Close();
  fx::Bytes const bytes = fx::ReadFile(wave);
  platform::audio::testing::st_Decoded mix;
  ASSERT_TRUE(
      platform::audio::testing::Decode(bytes.data(), bytes.size(), platform::audio::LOAD_2D, &mix));
  std::vector<fx::st_Burst> const bursts = fx::FindBursts(mix.pcm, mix.rate);
  ASSERT_EQ(bursts.size(), 2u);
  // The volume works in steps of 1/255: 0.5 times 255 is 127.5, cut to 127, so the second burst
  // has about 0.498 of the first one's level.
  EXPECT_NEAR(bursts[1].left / bursts[0].left, 127.0 / 255.0, 0.03);
}

// Uses the plain module fixture, so no engine is registered and no renderer is started. Enabling
// the module still succeeds; its calls then answer with their failure values.
TEST_F(ModuleFixture, SoundModuleWithoutEngineOrCameraIdles) {
  services::cl_LogCapture log;
  cl_SmartPointer<cl_SoundGameModule> module = new cl_SoundGameModule();
  m_spGame->AttachModule("SoundCtrl", *module);
  EXPECT_TRUE(m_spGame->EnableModule("SoundCtrl", 0));
  EXPECT_EQ(module->RenderFrame(0.0f, 0.1f), EVENT_NOT_HANDLED);
  EXPECT_FALSE(module->SetChannelVolume("c1", 0.5f));
  EXPECT_EQ(module->GetSampleLength("x.wav", false), -1);
  EXPECT_TRUE(Logged(log, "no \\SoundSystem"));
}

}  // namespace
}  // namespace moduletest
