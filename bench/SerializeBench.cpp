// Saving and loading a graph of 100,000 small objects (three members each: an int, a float and a
// link to another object), plain and compressed. Counters: objects per second and megabytes of
// the stream per second (of the compressed bytes for the compressed form). Then linking a
// chain of core nodes whose records arrive root first, at four lengths.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_Core;
using yarvo::kernel::cl_Serializeable;
using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_MemStream;

namespace {

class cl_BenchItem : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  int m_Count = 0;
  float m_Weight = 0;
  cl_SmartPointer<cl_BenchItem> m_spParent;
};

YARVO_IMPLEMENT_CLASS(cl_BenchItem, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_BenchItem, cl_Serializeable)

void cl_BenchItem::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_Count);
  YARVO_AUTOSERIALIZE_MEMBER(m_Weight);
  YARVO_AUTOSERIALIZE_MEMBER(m_spParent);
}

// The world's shape: one container lists every object (as a world lists its objects), and each
// object refers to another, here its parent in a binary tree.
class cl_BenchWorld : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  bool CollectObjects(cl_SerializeStream& stream) override {
    if (!cl_Serializeable::CollectObjects(stream)) return false;
    for (auto& item : m_Items) item->CollectObjects(stream);
    return true;
  }
  bool Save(cl_SerializeStream& stream) override {
    stream._LocalMapSaveSize(static_cast<unsigned>(m_Items.size()));
    for (auto& item : m_Items) stream.WriteLinkID(item);
    return true;
  }
  bool Load(cl_SerializeStream& stream) override {
    unsigned count = stream._LocalMapLoadSize();
    if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft() / 4)) return false;
    m_Items.assign(count, nullptr);
    for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(cl_SerializeStream& stream) override {
    for (auto& item : m_Items) item = yarvo::DynamicCast<cl_BenchItem>(stream.LinkSerializeable());
    return true;
  }

  std::vector<cl_SmartPointer<cl_BenchItem>> m_Items;
};

YARVO_IMPLEMENT_CLASS(cl_BenchWorld, cl_Serializeable, 0)

constexpr int kObjects = 100000;

cl_SmartPointer<cl_BenchWorld> MakeWorld() {
  cl_SmartPointer<cl_BenchWorld> world(new cl_BenchWorld());
  world->m_Items.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    cl_SmartPointer<cl_BenchItem> item(new cl_BenchItem());
    item->m_Count = i;
    item->m_Weight = static_cast<float>(i) * 0.25f;
    if (i > 0) item->m_spParent = world->m_Items[static_cast<std::size_t>((i - 1) / 2)];
    world->m_Items.push_back(item);
  }
  return world;
}

std::vector<unsigned char> SaveWorld(cl_BenchWorld& world, unsigned options) {
  cl_SerializeStream out;
  out.SetSerializeFlags(options);
  out.AddSerializeable(world);
  cl_MemStream memory;
  out.Save(memory);
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

void Report(benchmark::State& state, std::size_t bytes) {
  state.counters["objects"] =
      benchmark::Counter(static_cast<double>(kObjects), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["stream MB"] = static_cast<double>(bytes) / 1e6;
}

// Arguments: the save options (3 plain with member tables and sizes, 39 the savegame form
// compressed, 8 the clone form).
void BM_SerializeSave(benchmark::State& state) {
  cl_SmartPointer<cl_BenchWorld> world = MakeWorld();
  auto options = static_cast<unsigned>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) bytes = SaveWorld(*world, options).size();
  Report(state, bytes);
}
BENCHMARK(BM_SerializeSave)->Arg(3)->Arg(39)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_SerializeLoad(benchmark::State& state) {
  std::vector<unsigned char> bytes;
  {
    cl_SmartPointer<cl_BenchWorld> world = MakeWorld();
    bytes = SaveWorld(*world, static_cast<unsigned>(state.range(0)));
  }
  for (auto _ : state) {
    cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    bool loaded = in.Load(memory);
    benchmark::DoNotOptimize(loaded);
    state.PauseTiming();
    in.RemoveSerializeable(*in.GetSerializeable(0));  // the graph goes here, untimed
    state.ResumeTiming();
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_SerializeLoad)->Arg(3)->Arg(39)->Arg(8)->Unit(benchmark::kMillisecond);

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
  for (auto _ : state) {
    cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    bool loaded = in.Load(memory);
    benchmark::DoNotOptimize(loaded);
    state.PauseTiming();
    in.RemoveSerializeable(*in.GetSerializeable(0));  // the chain goes here, untimed
    state.ResumeTiming();
  }
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(count),
                                               benchmark::Counter::kIsIterationInvariantRate);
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
