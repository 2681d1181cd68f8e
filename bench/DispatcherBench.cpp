// Event delivery: DispatchEvents with 32 receivers of one event type over 100,000 queued idle
// events, beside what a user might write instead, a plain loop making the same 32 virtual calls
// per event. The dispatcher chooses each next receiver by walking the type's records (the work
// grows with the square of the receivers), so the ratio shows what that order costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "playcore/EventDispatcher.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/GameModule.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;

namespace {

constexpr int kReceivers = 32;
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
  st_Receivers() {
    dispatcher->Init();
    for (int i = 0; i < kReceivers; ++i) {
      modules.push_back(new cl_CountingModule());
      dispatcher->RegisterEventReceiver(*modules.back(), cl_IdleEvent::m_cs, i % 8);
    }
  }
  cl_SmartPointer<cl_EventDispatcher> dispatcher = new cl_EventDispatcher();
  std::vector<cl_SmartPointer<cl_CountingModule>> modules;
};

void DispatchOurs(st_Receivers& receivers) {
  for (int i = 0; i < kEvents; ++i) receivers.dispatcher->DispatchEvent(*new cl_IdleEvent(nullptr, 0.01f));
  receivers.dispatcher->DispatchEvents();
}

// The anchor: the same events, each handed to the 32 receivers in a fixed order.
void DispatchAnchor(st_Receivers& receivers) {
  std::vector<cl_SmartPointer<i_GameEvent>> queue;
  queue.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) queue.emplace_back(new cl_IdleEvent(nullptr, 0.01f));
  for (auto& event : queue) {
    for (auto& module : receivers.modules) {
      cl_GameModule* receiver = module;
      if (receiver->ProcessEvent(*event) == EVENT_CONSUMED) break;
    }
  }
}

template <class F>
double SecondsFor(F&& dispatch, st_Receivers& receivers) {
  auto start = std::chrono::steady_clock::now();
  dispatch(receivers);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DispatchEvents_32x100000(benchmark::State& state) {
  st_Receivers receivers;
  for (auto _ : state) DispatchOurs(receivers);
  state.SetItemsProcessed(state.iterations() * kEvents);
  double anchor = SecondsFor(DispatchAnchor, receivers);
  double ours = SecondsFor(DispatchOurs, receivers);
  state.counters["vs_plain_loop"] = anchor > 0 ? ours / anchor : 0;
}
BENCHMARK(BM_DispatchEvents_32x100000)->Unit(benchmark::kMillisecond);

void BM_DispatchAnchor_PlainLoop_32x100000(benchmark::State& state) {
  st_Receivers receivers;
  for (auto _ : state) DispatchAnchor(receivers);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DispatchAnchor_PlainLoop_32x100000)->Unit(benchmark::kMillisecond);

}  // namespace
