// Event delivery: DispatchEvents with 8, 32, 128 and 512 receivers of one event type over 100,000
// queued idle events (12,500 for 512 receivers, so a run stays short), beside what a user might
// write instead: the same events queued, then handed to the same receivers in a plain loop of
// virtual calls. The ratio should not grow with the receivers.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"

#include "playcore/EventDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;

namespace {

constexpr int kEvents = 100000;

class cl_CountingModule : public cl_GameModule {
 public:
  EventReturnType ProcessEvent(i_GameEvent&) override {
    ++m_Count;
    return EVENT_NOT_HANDLED;
  }
  long m_Count = 0;
};

struct st_Receivers {
  explicit st_Receivers(int receivers) : events(receivers > 128 ? kEvents / 8 : kEvents) {
    dispatcher->Init();
    for (int i = 0; i < receivers; ++i) {
      modules.push_back(new cl_CountingModule());
      dispatcher->RegisterEventReceiver(*modules.back(), cl_IdleEvent::m_cs, i % 8);
    }
    for (int priority = 7; priority >= 0; --priority) {
      for (int i = priority; i < receivers; i += 8)
        ordered.push_back(modules[static_cast<size_t>(i)]);
    }
  }
  cl_SmartPointer<cl_EventDispatcher> dispatcher = new cl_EventDispatcher();
  std::vector<cl_SmartPointer<cl_CountingModule>> modules;
  std::vector<cl_GameModule*> ordered;  // highest priority first, then registration order
  int events;
};

long Delivered(st_Receivers const& receivers) {
  long count = 0;
  for (auto const& module : receivers.modules) count += module->m_Count;
  return count;
}

long DispatchOurs(st_Receivers& receivers) {
  long const before = Delivered(receivers);
  for (int i = 0; i < receivers.events; ++i)
    receivers.dispatcher->DispatchEvent(*new cl_IdleEvent(nullptr, 0.01f));
  receivers.dispatcher->DispatchEvents();
  return Delivered(receivers) - before;
}

// The anchor: the same events queued, each handed to the receivers in the dispatcher's order
// (all priorities differ by type only, so that is the order of priority, then of registration).
long DispatchAnchor(st_Receivers& receivers) {
  std::vector<cl_SmartPointer<i_GameEvent>> queue;
  queue.reserve(static_cast<size_t>(receivers.events));
  for (int i = 0; i < receivers.events; ++i) queue.emplace_back(new cl_IdleEvent(nullptr, 0.01f));
  long delivered = 0;
  for (auto& event : queue) {
    for (cl_GameModule* receiver : receivers.ordered) {
      ++delivered;
      if (receiver->ProcessEvent(*event) == EVENT_CONSUMED) break;
    }
  }
  return delivered;
}

void BM_DispatchEvents(benchmark::State& state) {
  st_Receivers receivers(static_cast<int>(state.range(0)));
  long const expected = static_cast<long>(receivers.events) * state.range(0);
  if (DispatchOurs(receivers) != expected || DispatchAnchor(receivers) != expected)
    state.SkipWithError("an event missed a receiver");
  for (auto _ : state) benchmark::DoNotOptimize(DispatchOurs(receivers));
  state.SetItemsProcessed(state.iterations() * receivers.events);
  state.counters["vs_plain_loop"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::CpuSecondsFor(
            [&] { benchmark::DoNotOptimize(DispatchOurs(receivers)); }, 1);
      },
      [&] {
        return yarvo::bench::CpuSecondsFor(
            [&] { benchmark::DoNotOptimize(DispatchAnchor(receivers)); }, 1);
      },
      5);
}
BENCHMARK(BM_DispatchEvents)->Arg(8)->Arg(32)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace
