// One game minute of the game world's update with 6,000 game objects that carry timed impacts,
// beside a bare loop that calls the same per-minute pings of the same objects bucket by bucket.
// The world's side is the whole update as the game runs it: ten frames of 0.1 s, each with the
// clock's ticks, their walks over the registry, and the framework's own update of the frame.
// A second measure leaves the frames out: the sixteen ticks of the minute alone, beside the same
// loop. Each counter is the median ratio of our processor time over the bare loop's.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {
// Its minute ping counts its timed impacts down, as a game object's does.
class cl_ClockBenchObject : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ClockBenchObject"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  void PingMinute() override {
    GetImpactHolder().ProcessTemporaryImpacts(1.0f);
    ++m_Calls;
  }
  long m_Calls = 0;
};
YARVO_IMPLEMENT_CLASS(cl_ClockBenchObject, cl_OrvelObject, 0)
}  // namespace yarvo::orvelgameobjects

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kWorldClockObjects = 6000;
constexpr int kImpactsEach = 3;

struct st_ClockWorld {
  st_ClockWorld() {
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < kWorldClockObjects; ++i) {
      auto* object = yarvo::DynamicCast<cl_ClockBenchObject>(
          world->CreateNewObject("cl_ClockBenchObject", nullptr));
      if (!object) continue;
      for (int j = 0; j < kImpactsEach; ++j) {
        // Long enough to outlast every round of the benchmark.
        object->GetImpactHolder().AddImpact(
            cl_GImpact(static_cast<uint32_t>(10 + j), 1.0f, cl_GImpact::EN_TIME_TIMED, 1.0e9f));
      }
      buckets[object->GetID() & 15].push_back(object);
      objects.push_back(object);
    }
  }
  ~st_ClockWorld() { world->Exit(); }

  // Minute 1 of an hour: minute pings only, as in four minutes of every five.
  void GameMinute() {
    world->SetClock(cl_OrvelTime(0, 6, 1));
    world->SetClockPhase(0, 0.0f, 0.0f, 0);
    for (int frame = 0; frame < 10; ++frame)
      world->ProcessUpdate(static_cast<float>(frame) * 0.1f, 0.1f);
  }
  // The clock's own share: the sixteen ticks of the minute without the frames around them.
  void TickMinute() {
    world->SetClock(cl_OrvelTime(0, 6, 1));
    for (int tick = 0; tick < 16; ++tick) world->TimeCheck(tick);
  }
  void BareMinute() {
    for (auto& bucket : buckets) {
      for (cl_ClockBenchObject* object : bucket) object->PingMinute();
    }
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_ClockBenchObject*> buckets[16];
  std::vector<cl_ClockBenchObject*> objects;
};

void BM_WorldClockGameMinute(benchmark::State& state) {
  st_ClockWorld scene;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.GameMinute(); }, 1); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.BareMinute(); }, 1); };
  for (auto _ : state) scene.GameMinute();
  long calls = 0;
  for (auto* object : scene.objects) calls += object->m_Calls;
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.objects.size()));
  state.counters["vs_bare_loop"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_WorldClockGameMinute)->Unit(benchmark::kMillisecond);

void BM_WorldClockTicksOfAMinute(benchmark::State& state) {
  st_ClockWorld scene;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.TickMinute(); }, 1); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.BareMinute(); }, 1); };
  for (auto _ : state) scene.TickMinute();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.objects.size()));
  state.counters["vs_bare_loop"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_WorldClockTicksOfAMinute)->Unit(benchmark::kMillisecond);

}  // namespace
