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
#include "drawcore/FModSoundEngine.h"
#include "drawcore/Object3D.h"
#include "os/Testing.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace soundtest {

namespace fx = yarvo::platform::audio::fixtures;
namespace os = yarvo::platform::os;
using yarvo::drawcore::cl_FModSoundEngine;
using yarvo::drawcore::i_Object3D;
using yarvo::kernel::cl_String;
using yarvo::services::cl_Vector3;

constexpr std::int64_t MS = 1'000'000;
constexpr int RATE = 44100;

// A renderer object reduced to what a 3D sound asks of it.
class cl_FakeObject : public i_Object3D {
 public:
  cl_Vector3 m_Position;
  cl_Vector3 m_Velocity;

  void SetName(char const* name) override { cl_CoreNode::SetName(name); }
  void SetScene(yarvo::drawcore::i_Scene3D*) override {}
  yarvo::drawcore::i_Scene3D* GetScene() override { return nullptr; }
  yarvo::cl_SmartPointer<yarvo::cl_RootRef> GetInterface(yarvo::st_ObjectCreateStruct const*,
                                                         void*) override {
    return {};
  }
  void GetPosition(cl_Vector3& p) override { p = m_Position; }
  void SetPosition(cl_Vector3 const& p) override { m_Position = p; }
  void GetWorldPosition(cl_Vector3& p) override { p = m_Position; }
  void GetWorldRotationMatrix(cl_Matrix3x4&) override {}
  void GetVelocity(cl_Vector3& v) override { v = m_Velocity; }
  void SetVelocity(cl_Vector3 const& v) override { m_Velocity = v; }
  void MoveTo(cl_Vector3 const&, float) override {}
  void TurnTo(cl_Vector3 const&, float) override {}
  void GetRotation(cl_Vector3&) override {}
  void GetRotationMatrix(cl_Matrix3x4&) override {}
  void Update(float, float) override {}
  void SetRotation(cl_Vector3 const&) override {}
  void SetRotationMatrix(cl_Matrix3x4 const&) override {}
  void SetScale(float) override {}
  float GetScale() override { return 1.0f; }
  i_Object3D* GetParentObject() override { return nullptr; }
  int GetChildObjectCount() override { return 0; }
  i_Object3D* GetChildObject(int) override { return nullptr; }
  bool Detach() override { return false; }
  i_Object3D* Clone() override { return nullptr; }
  bool AttachTo(i_Object3D*, int, char const*) override { return false; }
  i_Object3D* FindBone(char const*) override { return nullptr; }
  void Reserved26() override {}
  void SetActive(int) override {}
  bool IsActive() override { return true; }
  void Prepare() override {}
  char const* GetModelName() override { return ""; }
  void GetBoundMin(cl_Vector3&, bool) override {}
  void GetBoundMax(cl_Vector3&, bool) override {}
  void GetBoundingBox(cl_Vector3&, cl_Vector3&) override {}
  void SetRenderPosition(cl_Vector3 const&, float) override {}
  void Reserved35() override {}
  void SetRenderRotation(cl_Vector3 const&, float) override {}
  void Reserved37() override {}
  i_Object3D* FindChild(char const*) override { return nullptr; }
  yarvo::drawcore::i_Material3D* GetMaterial(char const*) override { return nullptr; }
  void Reserved40() override {}
  void Reserved41() override {}
};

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
  return fx::MakeWav(1, RATE, 16, fx::Sine(1, RATE, seconds, hertz, 0.5));
}

// The engine on the given output with the game's settings and channels, over a stepped clock.
class cl_SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(Output()) == "null") os::testing::SetClock(1000'000 * MS);
    ASSERT_FALSE(Data().root.empty());
    ASSERT_TRUE(Data().Write("sfx/click.wav", Tone(0.2)));
    ASSERT_TRUE(Data().Write("sfx/bell.wav", Tone(0.5, 880.0)));
    ASSERT_TRUE(Data().Write("msx/theme.ogg", fx::EncodeOgg(2, RATE, fx::Sine(2, RATE, 0.6, 440.0, 0.5))));
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(Data().root.c_str(), nullptr,
                                                                    Data().root.c_str()));
    m_pEngine = cl_FModSoundEngine::GetInstance();
    m_pEngine->SetOutput(Output());
    ASSERT_TRUE(m_pEngine->Init("0", "/sfx", "/msx", RATE, 32, 100.0f));
    m_pEngine->SetRolloffFactor(1.0f);
    m_pEngine->SetStandardMinMaxDistance(200.0f, 1000000000.0f);
    for (char const* channel : {"c1", "c2", "gui_sfx"}) m_pEngine->CreateSoundChannelCS(channel);
  }
  void TearDown() override {
    m_pEngine->Close();
    os::testing::UseRealClock();
  }
  virtual char const* Output() const { return "null"; }

  // Time passes, then the engine runs one frame.
  void Frame(std::int64_t milliseconds) {
    os::testing::StepClock(milliseconds * MS);
    m_pEngine->Update();
  }

  cl_FModSoundEngine* m_pEngine = nullptr;
  yarvo::services::cl_LogCapture m_Log;
};

}  // namespace soundtest
