// The simulated world's per-object paths at 1,000, 10,000 and 100,000 objects, each beside what a
// user would write instead, so growth shows at a glance (time per object should stay flat):
// - pings: one physics step reaching every object, beside a plain loop of the same virtual call;
// - timers: a frame in which every object's repeating timer fires once, beside a
//   std::priority_queue of the same timers (ordered by due time, then registration);
// - removal: a tenth of the objects detached and removed at the end of a frame, beside removing
//   the same objects from a vector that keeps each object's index (swap with the last);
// - dispatch: one simulation event delivered to every object registered for its class, beside a
//   plain loop of the same virtual call.
// The objects are made by class name through the world, as commands make them, so removal takes
// them out of the world's node tree too. Each counter is the median ratio of our processor time
// over the anchor's, the rounds interleaved; every anchor loop's result is kept.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <queue>
#include <tuple>
#include <vector>

#include "AnchorRatio.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"

namespace yarvo::playcore {
// Counts what reaches it, so neither side's calls can be left out.
class cl_ScaleSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ScaleSim"; }
  bool ProcessTimerEvent(float, float) override {
    ++m_Calls;
    return true;
  }
  bool ProcessSimEvent(i_SimEvent*) override {
    ++m_Calls;
    return true;
  }
  long m_Calls = 0;
};
YARVO_IMPLEMENT_CLASS(cl_ScaleSim, cl_SimObject, 0)
}  // namespace yarvo::playcore

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::bench::MedianRatio;

constexpr float kWorldScaleFrame = 0.1f;

// A world holding `count` objects made by class name; each may get a repeating timer of
// 1-2 frames (spread, so timers interleave) and a registration for simulation events.
struct st_WorldScaleWorld {
  st_WorldScaleWorld(int count, bool timers, bool events, bool physics = true) {
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < count; ++i) {
      auto* sim = static_cast<cl_ScaleSim*>(world->CreateNewObject("cl_ScaleSim", nullptr));
      if (timers)
        sim->RegisterForTimerEvent(kWorldScaleFrame * (1.0f + static_cast<float>(i % 97) / 97.0f),
                                   false);
      if (events) sim->RegisterForSimEvent(static_cast<int>(cl_SimException::m_cs), 0);
      // Where another path is timed, the physics step stays out of its frame.
      if (!physics) sim->UnregisterFromPhysicsEvent();
      sims.push_back(sim);
    }
    // Moves the pending event registrations into place: the first frame's work is not timed.
    world->ProcessUpdate(world->GetTimeIndex(), 0.0f);
  }
  ~st_WorldScaleWorld() { world->Exit(); }

  long Calls() const {
    long calls = 0;
    for (cl_ScaleSim* sim : sims) calls += sim->m_Calls;
    return calls;
  }

  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  std::vector<cl_ScaleSim*> sims;  // held by the world
};

// Answers the processor seconds `work` takes and leaves set-up out.
template <class Work>
double Timed(Work&& work) {
  return yarvo::bench::CpuSecondsFor(work, 1);
}

long g_Kept = 0;  // every anchor loop adds its result here

// ---- pings: the physics step ----

void BM_WorldPings(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  st_WorldScaleWorld scene(count, false, false);
  auto ours = [&] {
    return Timed(
        [&] { scene.world->GetEventManager()->ProcessUpdate(scene.world->GetTimeIndex(), 0.0f); });
  };
  auto anchor = [&] {
    return Timed([&] {
      long live = 0;
      for (cl_ScaleSim* sim : scene.sims) live += sim->ProcessPhysicsEvent(0.0f, 0.0f);
      g_Kept += live;
    });
  };
  for (auto _ : state) ours();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["vs_plain_loop"] = MedianRatio(ours, anchor);
}
BENCHMARK(BM_WorldPings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- timers: a frame in which every repeating timer fires ----

struct st_TimerAnchor {
  using t_Entry = std::tuple<float, uint64_t, float, cl_ScaleSim*>;  // due, order, interval, object
  explicit st_TimerAnchor(st_WorldScaleWorld const& scene) {
    for (cl_ScaleSim* sim : scene.sims) {
      float const interval = kWorldScaleFrame * (1.0f + static_cast<float>(order % 97) / 97.0f);
      queue.emplace(interval, order++, interval, sim);
    }
  }
  // The same frame as the world's: every timer due before its end fires and is pushed again.
  long Frame(float time, float length) {
    float const end = time + length;
    long fired = 0;
    while (!queue.empty() && std::get<0>(queue.top()) <= end) {
      t_Entry entry = queue.top();
      queue.pop();
      fired += std::get<3>(entry)->ProcessTimerEvent(std::get<0>(entry), end - std::get<0>(entry));
      std::get<0>(entry) += std::get<2>(entry);
      std::get<1>(entry) = order++;
      queue.push(entry);
    }
    return fired;
  }
  std::priority_queue<t_Entry, std::vector<t_Entry>, std::greater<>> queue;
  uint64_t order = 0;
};

void BM_WorldTimers(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  st_WorldScaleWorld scene(count, true, false, false);
  st_TimerAnchor anchor(scene);
  // Two frames: every timer (interval 1-2 frames) fires once in them.
  float ourTime = scene.world->GetTimeIndex();
  float anchorTime = 0.0f;
  auto ours = [&] {
    return Timed([&] {
      scene.world->GetEventManager()->ProcessUpdate(ourTime, 2 * kWorldScaleFrame);
      ourTime += 2 * kWorldScaleFrame;
    });
  };
  auto theirs = [&] {
    return Timed([&] {
      g_Kept += anchor.Frame(anchorTime, 2 * kWorldScaleFrame);
      anchorTime += 2 * kWorldScaleFrame;
    });
  };
  for (auto _ : state) ours();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["vs_priority_queue"] = MedianRatio(ours, theirs, 5);
}
BENCHMARK(BM_WorldTimers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- removal: a tenth of the objects goes at the end of a frame ----

// The objects removed: every tenth, in a scattered order.
std::vector<int> Removed(int count) {
  std::vector<int> removed;
  for (int i = 0; i < count; i += 10) removed.push_back(i);
  uint32_t seed = 11;
  for (size_t i = removed.size(); i > 1; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(removed[i - 1], removed[(seed >> 8) % i]);
  }
  return removed;
}

void BM_WorldRemoveTenth(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  std::vector<int> const removed = Removed(count);
  auto ours = [&] {
    st_WorldScaleWorld scene(count, true, true);
    for (int i : removed) scene.world->DetachObject(*scene.sims[static_cast<size_t>(i)]);
    double const seconds = Timed([&] { scene.world->RemoveObjects(); });
    if (scene.world->GetObjectCount() != count - static_cast<int>(removed.size())) std::abort();
    return seconds;
  };
  // The anchor: the objects in a vector, each knowing its index; removal swaps the last in.
  auto anchor = [&] {
    std::vector<cl_SmartPointer<cl_ScaleSim>> objects;
    std::vector<int> index;
    for (int i = 0; i < count; ++i) {
      objects.push_back(new cl_ScaleSim());
      index.push_back(i);
    }
    std::vector<cl_ScaleSim*> gone;
    for (int i : removed) gone.push_back(objects[static_cast<size_t>(i)]);
    for (int i = 0; i < count; ++i) objects[static_cast<size_t>(i)]->SetID(i);
    double const seconds = Timed([&] {
      for (cl_ScaleSim* object : gone) {
        int const at = index[static_cast<size_t>(object->GetID())];
        int const last = objects.back()->GetID();
        objects[static_cast<size_t>(at)] = objects.back();
        index[static_cast<size_t>(last)] = at;
        objects.pop_back();
      }
    });
    g_Kept += static_cast<long>(objects.size());
    return seconds;
  };
  std::unique_ptr<st_WorldScaleWorld> scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene = std::make_unique<st_WorldScaleWorld>(count, true, true);
    for (int i : removed) scene->world->DetachObject(*scene->sims[static_cast<size_t>(i)]);
    state.ResumeTiming();
    scene->world->RemoveObjects();
  }
  scene.reset();  // after the loop: the timing has stopped
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(removed.size()));
  state.counters["vs_indexed_vector"] = MedianRatio(ours, anchor, 3);
}
BENCHMARK(BM_WorldRemoveTenth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- dispatch: a simulation event reaching every registered object ----

void BM_WorldSimEventDispatch(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  st_WorldScaleWorld scene(count, false, true, false);
  cl_SmartPointer<i_SimEvent> event = new cl_SimException();
  cl_SimEventManager& manager = *scene.world->GetEventManager();
  auto ours = [&] {
    return Timed([&] {
      manager.DispatchSimEvent(event);
      manager.ProcessUpdate(scene.world->GetTimeIndex(), 0.0f);
    });
  };
  auto anchor = [&] {
    return Timed([&] {
      long delivered = 0;
      for (cl_ScaleSim* sim : scene.sims) delivered += sim->ProcessSimEvent(event);
      g_Kept += delivered;
    });
  };
  long const before = scene.Calls();
  ours();
  if (scene.Calls() - before != count) {
    std::fprintf(stderr, "world scale bench: an event reached %ld of %d objects\n",
                 scene.Calls() - before, count);
    std::abort();
  }
  for (auto _ : state) ours();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["vs_plain_loop"] = MedianRatio(ours, anchor);
}
BENCHMARK(BM_WorldSimEventDispatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
