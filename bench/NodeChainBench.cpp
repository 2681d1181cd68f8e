// Linking a chain of core nodes loaded from a stream, at four lengths and in both orders of its
// records. Counter: nodes per second; the reported complexity is over the chain's length.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "StreamLoad.h"

using yarvo::kernel::cl_Core;

namespace {

// Loading a chain of core nodes, each the child of the one before. Root first (a crafted stream
// can put the records so), each node is put below a parent that already hangs at the chain's
// end; leaf first, as the writer puts them, below a parent that has none yet. The time per node
// must stay flat as the chain grows: the argument is the number of nodes, and the reported
// complexity should be linear in both orders.
std::vector<unsigned char> Chain(int count, bool rootFirst) {
  std::vector<unsigned char> bytes;
  auto put32 = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  auto put16 = [&](uint16_t value) {
    bytes.push_back(static_cast<unsigned char>(value));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
  };
  put32(0xE0000000u);  // header: no member tables, no sizes
  put32(1);            // version
  put16(1);            // one class, index 0, by name
  put16(0);
  put32(11);
  for (char c : std::string("cl_CoreNode")) bytes.push_back(static_cast<unsigned char>(c));
  put32(static_cast<uint32_t>(count));
  for (int id = 1; id <= count; ++id) {
    put32(static_cast<uint32_t>(id));
    put16(0);
  }
  put32(static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    int id = rootFirst ? i + 1 : count - i;
    put32(static_cast<uint32_t>(id));
    put32(0);  // no property map
    put32(0);  // no name
    put32(id < count ? 1 : 0);
    if (id < count) put32(static_cast<uint32_t>(id + 1));
    put32(0);  // no links
  }
  put16(1);  // the root
  put32(1);
  return bytes;
}

void BM_LinkChain(benchmark::State& state, bool rootFirst) {
  cl_Core core;
  auto const count = static_cast<int>(state.range(0));
  std::vector<unsigned char> bytes = Chain(count, rootFirst);
  yarvo::bench::LoadEachIteration(state, bytes);
  state.counters["nodes"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(count);
}
BENCHMARK_CAPTURE(BM_LinkChain, root_first, true)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LinkChain, leaf_first, false)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
