// The statistics history's compaction: 1,025 samples of 32 dynasties resampled to 512 through the
// module's linear splines, beside the plain interpolation a user would write on flat arrays (the
// same nodes, the same segment rule). The ratio "vs_arrays" is ours over the anchor, the median
// of interleaved rounds. The history is loaded once from its record; each pass resamples it into
// the display history, which is the compaction's whole work without replacing its input.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_StatisticsCtrl;

namespace {

constexpr int kSamples = 1025;
constexpr int kStatisticsDynasties = 32;
constexpr int kValues = 5;
constexpr int kTarget = 512;

float ValueAt(int sample, int dynasty, int value) {
  return static_cast<float>((sample * 7 + dynasty * 13 + value * 3) % 1000) * 1.5f - 200.0f;
}

// The module's record holding the history, written as the module writes it.
std::vector<unsigned char> Record() {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  stream << 4 << true << static_cast<short>(0) << static_cast<short>(0) << static_cast<short>(0);
  stream._LocalMapSaveSize(0);
  stream._LocalMapSaveSize(kSamples);
  for (int s = 0; s < kSamples; ++s) {
    stream._LocalMapSaveSize(kStatisticsDynasties);
    for (int d = 0; d < kStatisticsDynasties; ++d) {
      // Record order: number, points, assets, gold, alignment, skill.
      stream << d << ValueAt(s, d, 5) << ValueAt(s, d, 2) << ValueAt(s, d, 1) << ValueAt(s, d, 4)
             << ValueAt(s, d, 3);
    }
  }
  stream << 1 << 0.0f << 0.0f;
  stream.SetStream(nullptr);
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

// The anchor: each series a flat array, resampled by the same rule (segment trunc(t * n), t held
// at 0.9999, the last node toward itself).
struct st_Arrays {
  std::vector<float> m_Nodes;  // [dynasty][value][sample]
  std::vector<float> m_Out;    // [sample][dynasty][value]
  st_Arrays()
      : m_Nodes(static_cast<size_t>(kStatisticsDynasties) * kValues * kSamples),
        m_Out(static_cast<size_t>(kTarget) * kStatisticsDynasties * kValues) {
    for (int d = 0; d < kStatisticsDynasties; ++d)
      for (int v = 0; v < kValues; ++v)
        for (int s = 0; s < kSamples; ++s)
          m_Nodes[(static_cast<size_t>(d) * kValues + v) * kSamples + s] = ValueAt(s, d, v + 1);
  }
  void Resample() {
    float const n = static_cast<float>(kSamples);
    for (int s = 0; s < kTarget; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(kTarget);
      if (t > 0.9999f) t = 0.9999f;
      int const k = static_cast<int>(n * t);
      int const next = k + 1 < kSamples ? k + 1 : k;
      float const f = (t - static_cast<float>(k) / n) * n;
      for (int d = 0; d < kStatisticsDynasties; ++d)
        for (int v = 0; v < kValues; ++v) {
          float const* series = &m_Nodes[(static_cast<size_t>(d) * kValues + v) * kSamples];
          m_Out[(static_cast<size_t>(s) * kStatisticsDynasties + d) * kValues + v] =
              series[k] + (series[next] - series[k]) * f;
        }
    }
    benchmark::DoNotOptimize(m_Out.data());
  }
};

void BM_StatisticsCompact1025x32(benchmark::State& state) {
  yarvo::kernel::cl_Core::GetInstance();
  yarvo::cl_SmartPointer<cl_StatisticsCtrl> statistics = new cl_StatisticsCtrl();
  std::vector<unsigned char> const bytes = Record();
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  bool const loaded = statistics->Load(stream);
  stream.SetStream(nullptr);
  if (!loaded || statistics->GetMainHistory().size() != static_cast<size_t>(kSamples)) {
    state.SkipWithError("the history did not load");
    return;
  }
  auto ours = [&] { statistics->DeformEntries(kTarget, true, false); };
  st_Arrays arrays;
  for (auto _ : state) ours();
  state.counters["vs_arrays"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::CpuSecondsFor(ours, 5); },
      [&] { return yarvo::bench::CpuSecondsFor([&] { arrays.Resample(); }, 5); });
}
BENCHMARK(BM_StatisticsCompact1025x32)->Unit(benchmark::kMillisecond);

}  // namespace
