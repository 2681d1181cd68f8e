// Test support for the sound engine: a data folder with sound files written on the spot, the
// engine opened on the null output over the stepped process clock, and a 3D object that only
// keeps a position and velocity.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "AudioFixtures.h"
#include "FakeObject3D.h"
#include "drawcore/FModSoundEngine.h"
#include "os/Testing.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace soundtest {

using drawtest::cl_FakeObject;

namespace fx = yarvo::platform::audio::fixtures;
namespace os = yarvo::platform::os;
using yarvo::drawcore::cl_FModSoundEngine;
using yarvo::drawcore::i_Object3D;
using yarvo::kernel::cl_String;
using yarvo::services::cl_Vector3;

constexpr std::int64_t kMs = 1'000'000;
constexpr int kRate = 44100;

// A data folder of its own per test process: sfx/ for samples, msx/ for streams.
struct st_DataFolder {
  std::string root;
  st_DataFolder() {
    char name[] = "/tmp/orvelii-sound-XXXXXX";
    if (mkdtemp(name)) root = name;
    std::filesystem::create_directories(root + "/sfx/steps");
    std::filesystem::create_directories(root + "/msx");
  }
  ~st_DataFolder() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
  bool Write(std::string const& relative, fx::Bytes const& bytes) const {
    return fx::WriteFile(root + "/" + relative, bytes);
  }
};

inline st_DataFolder const& Data() {
  static st_DataFolder const data;
  return data;
}

// A mono tone of the given length as a WAV file.
inline fx::Bytes Tone(double seconds, double hertz = 440.0) {
  return fx::MakeWav(1, kRate, 16, fx::Sine(1, kRate, seconds, hertz, 0.5));
}

// The engine on the given output with the game's settings and channels, over a stepped clock.
class cl_SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(Output()) == "null") os::testing::SetClock(1000'000 * kMs);
    ASSERT_FALSE(Data().root.empty());
    ASSERT_TRUE(Data().Write("sfx/click.wav", Tone(0.2)));
    ASSERT_TRUE(Data().Write("sfx/bell.wav", Tone(0.5, 880.0)));
    ASSERT_TRUE(Data().Write("msx/theme.ogg",
                             fx::EncodeOgg(2, kRate, fx::Sine(2, kRate, 0.6, 440.0, 0.5))));
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(Data().root.c_str(), nullptr,
                                                                    Data().root.c_str()));
    // As the application does: the sound layer's lines reach the services log.
    yarvo::services::AttachPlatformLog();
    m_pEngine = cl_FModSoundEngine::GetInstance();
    m_pEngine->SetOutput(Output());
    ASSERT_TRUE(m_pEngine->Init("0", "/sfx", "/msx", kRate, 32, 100.0f));
    m_pEngine->SetRolloffFactor(1.0f);
    m_pEngine->SetStandardMinMaxDistance(200.0f, 1000000000.0f);
    for (char const* channel : {"c1", "c2", "gui_sfx"}) m_pEngine->CreateSoundChannelCS(channel);
  }
  void TearDown() override {
    m_pEngine->Close();
    yarvo::services::DetachPlatformLog();
    os::testing::UseRealClock();
  }
  virtual char const* Output() const { return "null"; }

  // Time passes, then the engine runs one frame.
  void Frame(std::int64_t milliseconds) {
    os::testing::StepClock(milliseconds * kMs);
    m_pEngine->Update();
  }

  cl_FModSoundEngine* m_pEngine = nullptr;
  yarvo::services::cl_LogCapture m_Log;
};

}  // namespace soundtest
