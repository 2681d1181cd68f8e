// One timed load of a saved stream per benchmark iteration; what it made is released untimed,
// so the figure is the load (reading, creating, linking) alone.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

namespace yarvo::bench {

inline void LoadEachIteration(benchmark::State& state, std::vector<unsigned char> const& bytes) {
  for (auto _ : state) {
    services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    kernel::cl_SerializeStream in;
    bool loaded = in.Load(memory);
    benchmark::DoNotOptimize(loaded);
    state.PauseTiming();
    in.RemoveSerializeable(*in.GetSerializeable(0));
    state.ResumeTiming();
  }
}

}  // namespace yarvo::bench
