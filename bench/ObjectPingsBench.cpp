// One game minute of pings for 6,000 game objects that each carry two repeat timers, in a minute
// divisible by five (minute and five-minute pings both run), beside the bare loop that calls the
// same pings of the same objects bucket by bucket. The world's side is the whole update as the
// game runs it: ten frames of 0.1 s with the clock's ticks, their walks over the registry and
// the framework's own update. The objects are the plain game-object base, so their pings are the
// real ones: impacts, the sound check, the repeat timers. The counter is the median ratio of our
// processor time over the bare loop's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kObjectPingsObjects = 6000;
// Long enough to outlast every round of the benchmark, five minutes a round.
constexpr int kTimerMinutes = 1'000'000'000;

struct st_PingWorld {
  st_PingWorld() {
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < kObjectPingsObjects; ++i) {
      auto* object =
          yarvo::DynamicCast<cl_OrvelObject>(world->CreateNewObject("cl_OrvelObject", nullptr));
      if (!object) continue;
      object->SetRepeatTimer(("_MRT_" + std::to_string(10 + i % 7)).c_str(), kTimerMinutes);
      object->SetRepeatTimer(("_MRT_12_" + std::to_string(i)).c_str(), kTimerMinutes);
      buckets[object->GetID() & 15].push_back(object);
      objects.push_back(object);
    }
  }
  ~st_PingWorld() { world->Exit(); }

  // Minute 5 of an hour: minute and five-minute pings, no hour pings.
  void GameMinute() {
    world->SetClock(cl_OrvelTime(0, 6, 5));
    world->SetClockPhase(0, 0.0f, 0.0f, 0);
    for (int frame = 0; frame < 10; ++frame)
      world->ProcessUpdate(static_cast<float>(frame) * 0.1f, 0.1f);
  }
  void BareMinute() {
    for (auto& bucket : buckets) {
      for (cl_OrvelObject* object : bucket) {
        object->PingMinute();
        object->Ping5Minutes();
      }
    }
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_OrvelObject*> buckets[16];
  std::vector<cl_OrvelObject*> objects;
};

void BM_ObjectPingsGameMinute(benchmark::State& state) {
  st_PingWorld scene;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.GameMinute(); }, 1); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.BareMinute(); }, 1); };
  for (auto _ : state) scene.GameMinute();
  long left = 0;
  for (auto* object : scene.objects) left += static_cast<long>(object->GetRepeatTimers().size());
  benchmark::DoNotOptimize(left);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.objects.size()));
  state.counters["vs_bare_loop"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_ObjectPingsGameMinute)->Unit(benchmark::kMillisecond);

}  // namespace
