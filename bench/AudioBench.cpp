// The sound layer's per-frame cost with many placed voices, and Vorbis decoding speed.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AudioFixtures.h"
#include "audio/Audio.h"
#include "audio/Testing.h"
#include "os/Log.h"

namespace audio = yarvo::platform::audio;
namespace fx = yarvo::platform::audio::fixtures;

namespace {

void Quiet(yarvo::platform::os::en_LogLevel, char const*, char const*, void*) {}

// 64 looping 3D voices move every frame, then the frame's Update: the work the engine's 3D
// samples hand the layer each frame. On the null output only the layer's bookkeeping counts;
// through OpenAL (its wave writer, into nothing) its calls count too.
void Move64VoicesPerFrame(benchmark::State& state, char const* output) {
  yarvo::platform::os::SetLogHook(Quiet, nullptr);
  if (!audio::Open(44100, 64, output)) {
    state.SkipWithError("the sound layer did not open");
    return;
  }
  fx::Bytes const wav = fx::MakeWav(1, 44100, 16, fx::Sine(1, 44100, 1.0, 440.0, 0.5));
  int const sample = audio::LoadSample(wav.data(), wav.size(), audio::LOAD_3D);
  int voices[64];
  for (int& voice : voices) {
    voice = audio::Play(sample, false);
    audio::SetReserved(voice, true);
    audio::SetLoop(voice, true);
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.016f;
    for (int i = 0; i < 64; ++i) {
      float const angle = t + static_cast<float>(i);
      audio::Set3D(voices[i], {1000.0f * std::cos(angle), 0.0f, 1000.0f * std::sin(angle)},
                   {1.0f, 0.0f, 0.0f});
      audio::SetVolume(voices[i], 0.5f);
    }
    audio::SetListener({t, 0.0f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    audio::Update();
  }
  audio::Close();
}
BENCHMARK_CAPTURE(Move64VoicesPerFrame, null, "null");
BENCHMARK_CAPTURE(Move64VoicesPerFrame, openal, "wave:/dev/null");

// Decoding ten seconds of 44.1 kHz stereo Vorbis, as a stream decodes it while it plays.
void BM_DecodeVorbis(benchmark::State& state) {
  fx::Bytes const ogg = fx::EncodeOgg(2, 44100, fx::Sine(2, 44100, 10.0, 440.0, 0.5));
  std::int64_t frames = 0;
  for (auto _ : state) {
    audio::testing::st_Decoded decoded;
    audio::testing::Decode(ogg.data(), ogg.size(), audio::LOAD_2D, &decoded);
    frames += static_cast<std::int64_t>(decoded.pcm.size() / 2);
    benchmark::DoNotOptimize(decoded.pcm.data());
  }
  state.SetItemsProcessed(frames);  // frames per second of decoding
  state.SetBytesProcessed(frames * 4);
}
BENCHMARK(BM_DecodeVorbis)->Unit(benchmark::kMillisecond);

}  // namespace
