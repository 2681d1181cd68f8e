// The five-minute pings of 1,000 resources (the sample's forest, growing its timber) and 500
// sound sources (the sample's lake sound), beside the bare loop of the game-object library's ping
// benchmark: the same number of plain game objects pinged bucket by bucket. Both sides run in one
// process on the built data pack; the counter is the median ratio of our processor time over the
// bare loop's.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "drawcore/VectorProperty.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/SoundSource.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kResources = 1000;
constexpr int kSoundSources = 500;
constexpr int kForest = 1450;  // rows of the sample's "OrvelResource" and "SoundSources"
constexpr int kLakeSound = 1450;

struct st_ResourceWorld {
  explicit st_ResourceWorld(benchmark::State& state) : pack("resources", false) {
    if (!pack.Ready(state)) return;
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < kResources; ++i) {
      yarvo::kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Proto", kForest);
      yarvo::drawcore::cl_VectorProperty::SetValueVector(
          properties, "Pos",
          yarvo::services::cl_Vector3(float(i % 40) * 300.0f, 0.0f, float(i / 40) * 300.0f));
      auto* resource = yarvo::DynamicCast<cl_OrvelResource>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_OrvelResource", &properties)));
      if (resource) Add(resource, ours);
    }
    for (int i = 0; i < kSoundSources; ++i) {
      yarvo::kernel::cl_PropertyHolder properties;
      properties.SetValueInt("dbid", kLakeSound);
      auto* source = yarvo::DynamicCast<cl_SoundSource>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_SoundSource", &properties)));
      if (!source) continue;
      source->InitByDB();
      Add(source, ours);
    }
    for (int i = 0; i < kResources + kSoundSources; ++i) {
      if (auto* object =
              yarvo::DynamicCast<cl_OrvelObject>(world->CreateNewObject("cl_OrvelObject", nullptr)))
        Add(object, bare);
    }
  }
  ~st_ResourceWorld() {
    if (world->IsInitialized()) world->Exit();
  }
  static void Add(cl_OrvelObject* object, std::vector<cl_OrvelObject*> (&buckets)[16]) {
    buckets[object->GetID() & 15].push_back(object);
  }
  static void Ping(std::vector<cl_OrvelObject*> (&buckets)[16]) {
    for (auto& bucket : buckets)
      for (cl_OrvelObject* object : bucket) object->Ping5Minutes();
  }
  size_t Count() const {
    size_t count = 0;
    for (auto const& bucket : ours) count += bucket.size();
    return count;
  }

  st_DataPack pack;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_OrvelObject*> ours[16];
  std::vector<cl_OrvelObject*> bare[16];
};

void BM_ResourcePings1000And500SoundSources(benchmark::State& state) {
  st_ResourceWorld scene(state);
  if (!scene.pack.ok) return;
  if (scene.Count() != static_cast<size_t>(kResources + kSoundSources)) {
    state.SkipWithError("the sample's resources or sound sources could not be made");
    return;
  }
  auto ours = [&] {
    return yarvo::bench::CpuSecondsFor([&] { st_ResourceWorld::Ping(scene.ours); }, 1);
  };
  auto anchor = [&] {
    return yarvo::bench::CpuSecondsFor([&] { st_ResourceWorld::Ping(scene.bare); }, 1);
  };
  for (auto _ : state) st_ResourceWorld::Ping(scene.ours);
  long stock = 0;
  for (auto const& bucket : scene.ours)
    for (cl_OrvelObject* object : bucket)
      if (auto* resource = yarvo::DynamicCast<cl_OrvelResource>(object))
        stock += resource->GetItemCount();
  benchmark::DoNotOptimize(stock);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.Count()));
  state.counters["vs_bare_loop"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_ResourcePings1000And500SoundSources)->Unit(benchmark::kMicrosecond);

}  // namespace
