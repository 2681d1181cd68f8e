// Saving and loading a world of 6,000 game objects, each with two repeat timers, two impacts, a
// state impact and its standard inventory, in the savegame form, beside the kernel's own serialise
// benchmark graph of the same object count (KernelGraph.h) saved and loaded with the same stream
// options. The counters are the median ratios of our time over the kernel graph's: what the game
// object's record costs beyond the stream's own work for as many objects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "KernelGraph.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/MemStream.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::bench::MedianRatio;
using yarvo::bench::SecondsFor;

constexpr int kObjectRecordObjects = 6000;
constexpr unsigned kOptions = yarvo::kernel::EN_SERIALIZE_SAVEGAME;

struct st_RecordWorld {
  st_RecordWorld() {
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < kObjectRecordObjects; ++i) {
      auto* object =
          yarvo::DynamicCast<cl_OrvelObject>(world->CreateNewObject("cl_OrvelObject", nullptr));
      if (!object) continue;
      object->SetRepeatTimer(("_MRT_" + std::to_string(10 + i % 7)).c_str(), 30 + i % 50);
      object->SetRepeatTimer(("_MRT_12_" + std::to_string(i)).c_str(), 60);
      object->GetImpactHolder().AddImpact(cl_GImpact(1 + i % 4, 2.0f, -1.0f));
      object->GetImpactHolder().AddImpact(cl_GImpact(5, 1.0f, 120.0f));
      object->SetStateImpact(uint64_t{1} << (i % 8), "no_idle");
      object->AddInventory(new cl_Inventory(), INVENTORY_STD);
    }
  }
  ~st_RecordWorld() { world->Exit(); }

  void SaveInto(yarvo::services::cl_MemStream& memory) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kOptions);
    out.AddSerializeable(*world);
    out.Save(memory);
  }
  // A timed save: its bytes go with the stream, not copied out first.
  std::size_t SaveSize() {
    yarvo::services::cl_MemStream memory;
    SaveInto(memory);
    return static_cast<std::size_t>(memory.GetSize());
  }
  std::vector<unsigned char> Saved() {
    yarvo::services::cl_MemStream memory;
    SaveInto(memory);
    return {memory.GetData(), memory.GetData() + memory.GetSize()};
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
};

// One timed load; the loaded world goes untimed.
double LoadSeconds(std::vector<unsigned char> const& bytes) {
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream in;
  bool loaded = false;
  double const seconds = SecondsFor([&] { loaded = in.Load(memory); }, 1);
  benchmark::DoNotOptimize(loaded);
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(in.GetSerializeable(0))) world->Exit();
  return seconds;
}

void BM_ObjectRecordSave(benchmark::State& state) {
  st_RecordWorld scene;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = scene.SaveSize();
  state.SetItemsProcessed(state.iterations() * kObjectRecordObjects);
  state.counters["stream MB"] = static_cast<double>(bytes) / 1e6;
  yarvo::bench::cl_KernelGraph graph(kObjectRecordObjects);
  auto ours = [&] { return SecondsFor([&] { benchmark::DoNotOptimize(scene.SaveSize()); }, 1); };
  auto anchor = [&] { return graph.SaveSeconds(kOptions); };
  state.counters["vs_kernel_graph"] = MedianRatio(ours, anchor);
}
BENCHMARK(BM_ObjectRecordSave)->Unit(benchmark::kMillisecond);

void BM_ObjectRecordLoad(benchmark::State& state) {
  std::vector<unsigned char> bytes;
  {
    st_RecordWorld scene;
    bytes = scene.Saved();
  }
  for (auto _ : state) {
    double const seconds = LoadSeconds(bytes);
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kObjectRecordObjects);
  yarvo::bench::cl_KernelGraph graph(kObjectRecordObjects);
  auto ours = [&] { return LoadSeconds(bytes); };
  auto anchor = [&] { return graph.LoadSeconds(kOptions); };
  state.counters["vs_kernel_graph"] = MedianRatio(ours, anchor);
}
BENCHMARK(BM_ObjectRecordLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
