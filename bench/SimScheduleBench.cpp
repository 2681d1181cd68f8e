// The world's schedule beside what anyone would write instead: a std::multimap keyed by (minute,
// sequence) holding the same entries. Two measures over 10,000 entries: a minute in which none is
// due (the world's every-minute case), and filing 1,000 more entries among them. Each counter is
// the median ratio of our processor time over the multimap's, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <utility>

#include "AnchorRatio.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/SimObject.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kSimScheduleEntries = 10000;
constexpr int kAdded = 1000;
constexpr int kPingsPerRound = 10000;

using t_Anchor = std::multimap<std::pair<int32_t, uint32_t>, t_ScheduleEvent>;

// Entry i's time: spread over the rounds after the clock's, never due in the benchmark.
cl_OrvelTime TimeOf(int i) { return cl_OrvelTime(2 + i % 30, (i * 7) % 24, (i * 13) % 60); }

struct st_ScheduleWorld {
  st_ScheduleWorld() {
    world->SetRenderable(false);
    world->Init();
    world->SetClock(cl_OrvelTime(1, 9, 0));
    schedule->Init(world);
    target->SetID(5);
    for (int i = 0; i < kSimScheduleEntries; ++i) {
      schedule->AddEvent("GOTO_WORK", target, TimeOf(i), EN_SCHEDULE_ROUNDLY, i, nullptr, nullptr);
      AnchorAdd(anchor, "GOTO_WORK", TimeOf(i), i);
    }
  }
  ~st_ScheduleWorld() { world->Exit(); }

  void AnchorAdd(t_Anchor& map, char const* name, cl_OrvelTime const& time, int param) {
    t_ScheduleEvent entry;
    entry.m_Time = time;
    entry.m_TargetID = entry.m_ObjectID = target->GetID();
    entry.m_Name = name;
    entry.m_Param = param;
    entry.m_Type = EN_SCHEDULE_ROUNDLY;
    entry.m_Sequence = ++anchorSequence;
    map.emplace(std::make_pair(time.GetTotal(), entry.m_Sequence), std::move(entry));
  }
  // The anchor's minute: look at the first entry, run it when due (never here).
  int AnchorMinute() {
    int ran = 0;
    int32_t const now = world->GetTime().GetTotal();
    while (!anchor.empty() && anchor.begin()->first.first < now) {
      anchor.erase(anchor.begin());
      ++ran;
    }
    return ran;
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  cl_SmartPointer<cl_SimSchedule> schedule = new cl_SimSchedule();
  cl_SmartPointer<yarvo::playcore::cl_SimObject> target = new yarvo::playcore::cl_SimObject();
  t_Anchor anchor;
  uint32_t anchorSequence = 0;
};

void BM_SchedulePingMinute_10000NoneDue(benchmark::State& state) {
  st_ScheduleWorld w;
  auto ours = [&] {
    return yarvo::bench::CpuSecondsFor([&] { w.schedule->PingMinute(); }, kPingsPerRound);
  };
  auto anchor = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(w.AnchorMinute()); },
                                       kPingsPerRound);
  };
  for (auto _ : state) w.schedule->PingMinute();
  if (w.schedule->GetEventCount() != kSimScheduleEntries) state.SkipWithError("an entry ran");
  state.counters["vs_multimap"] = yarvo::bench::MedianRatio(ours, anchor, 9);
}
BENCHMARK(BM_SchedulePingMinute_10000NoneDue);

void BM_ScheduleAddEvent_1000Into10000(benchmark::State& state) {
  st_ScheduleWorld w;
  // Each round files its entries under a name of their own and takes them out after the time.
  auto addOurs = [&] {
    for (int i = 0; i < kAdded; ++i) {
      w.schedule->AddEvent("ADDED", w.target, TimeOf(i * 11 + 5), EN_SCHEDULE_ROUNDLY, i, nullptr,
                           nullptr);
    }
  };
  auto ours = [&] {
    double const seconds = yarvo::bench::CpuSecondsFor(addOurs, 1);
    w.schedule->RemoveEventsByName(nullptr, "ADDED");
    return seconds;
  };
  auto anchor = [&] {
    t_Anchor copy = w.anchor;
    return yarvo::bench::CpuSecondsFor(
        [&] {
          for (int i = 0; i < kAdded; ++i) w.AnchorAdd(copy, "ADDED", TimeOf(i * 11 + 5), i);
        },
        1);
  };
  for (auto _ : state) {
    addOurs();
    state.PauseTiming();
    w.schedule->RemoveEventsByName(nullptr, "ADDED");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAdded);
  state.counters["vs_multimap"] = yarvo::bench::MedianRatio(ours, anchor, 9);
}
BENCHMARK(BM_ScheduleAddEvent_1000Into10000)->Unit(benchmark::kMicrosecond);

}  // namespace
