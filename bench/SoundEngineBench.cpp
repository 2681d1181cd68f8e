// The sound engine's frame with 64 3D samples that follow moving objects. (Decoding speed of
// Ogg Vorbis, which streams use, is measured at the sound layer: AudioBench.)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "FakeObject3D.h"
#include "drawcore/FModSoundEngine.h"
#include "services/FileSystem.h"

namespace fx = yarvo::platform::audio::fixtures;
using drawtest::cl_FakeObject;
using yarvo::drawcore::cl_FModSoundEngine;
using yarvo::drawcore::i_3DSample;
using yarvo::services::cl_Vector3;

namespace {

// A data folder with one looping tone.
struct st_BenchData {
  std::string root;
  st_BenchData() {
    char name[] = "/tmp/orvelii-soundbench-XXXXXX";
    if (!mkdtemp(name)) return;
    root = name;
    std::filesystem::create_directories(root + "/sfx");
    fx::WriteFile(root + "/sfx/loop.wav",
                  fx::MakeWav(1, 44100, 16, fx::Sine(1, 44100, 1.0, 440.0, 0.5)));
  }
  ~st_BenchData() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

cl_FModSoundEngine* OpenEngine(benchmark::State& state, char const* output) {
  static st_BenchData const data;
  yarvo::services::cl_FileSystem::GetInstance()->Init(data.root.c_str(), nullptr,
                                                      data.root.c_str());
  cl_FModSoundEngine* engine = cl_FModSoundEngine::GetInstance();
  engine->SetOutput(output);
  if (!engine->Init("0", "/sfx", "/msx", 44100, 64, 100.0f)) {
    state.SkipWithError("the sound engine did not open");
    return nullptr;
  }
  return engine;
}

// 64 endless 3D samples, each on an object that moves every frame; then the frame's update
// with the listener.
void BM_Update64Followed3DSamples(benchmark::State& state, char const* output) {
  cl_FModSoundEngine* engine = OpenEngine(state, output);
  if (!engine) return;
  std::vector<yarvo::cl_SmartPointer<cl_FakeObject>> objects;
  for (int i = 0; i < 64; ++i) {
    objects.emplace_back(new cl_FakeObject());
    i_3DSample* sample = engine->Get3DSampleCS("loop.wav", "c1");
    sample->SetLoopCount(0);
    sample->AttachToObject(objects.back());
    sample->Play(false);
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.016f;
    for (int i = 0; i < 64; ++i) {
      float const angle = t + static_cast<float>(i);
      objects[static_cast<std::size_t>(i)]->m_Position =
          cl_Vector3(1000.0f * std::cos(angle), 0.0f, 1000.0f * std::sin(angle));
    }
    engine->Update(cl_Vector3(t, 0.0f, 0.0f), cl_Vector3(), cl_Vector3(0.0f, 0.0f, 1.0f),
                   cl_Vector3(0.0f, 1.0f, 0.0f));
  }
  engine->Close();
}
BENCHMARK_CAPTURE(BM_Update64Followed3DSamples, null, "null");
BENCHMARK_CAPTURE(BM_Update64Followed3DSamples, openal, "wave:/dev/null");

}  // namespace
