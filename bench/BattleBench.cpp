// The battle hooks' searches among 5,000 sims of two dynasties spread over a 10,000 x 10,000
// square: 200 of them look for enemies within 800 (GetEnemiesInRange: the index's search, then
// the threat of each object found) and ask of every object within 800 whether they may attack it
// (BattleIsAttackable). The anchor is the spatial index's own Find over the same objects from the
// same places, which both of ours run first; the counters are the median ratios of processor
// time.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/SpacialObjectIndex.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kBattleSims = 5000;
constexpr int kSearchers = 200;
constexpr int kBattleRange = 800;
constexpr float kBattleSide = 10000.0f;

struct st_BattleScene {
  st_BattleScene() {
    world->SetRenderable(false);
    world->Init();
    cl_Dynasty* dynasties[2];
    for (cl_Dynasty*& dynasty : dynasties) {
      dynasty = yarvo::DynamicCast<cl_Dynasty>(world->CreateNewObject("cl_Dynasty", nullptr));
    }
    // A fixed scatter: a multiplicative walk over the square, the same in every run.
    unsigned state = 12345;
    auto next = [&] {
      state = state * 1103515245u + 12345u;
      return static_cast<float>((state >> 8) % 10000) / 10000.0f;
    };
    for (int i = 0; i < kBattleSims; ++i) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(world->CreateNewObject("cl_Sim", nullptr));
      if (!sim) continue;
      sim->SetDynasty(dynasties[i % 2]);
      sim->SetPosition(
          {next() * kBattleSide - kBattleSide / 2, 0.0f, next() * kBattleSide - kBattleSide / 2});
      sims.push_back(sim);
    }
    for (int i = 0; i < kSearchers && i < static_cast<int>(sims.size()); ++i)
      searchers.push_back(sims[i * 25]);
  }
  ~st_BattleScene() { world->Exit(); }

  size_t Find() {
    size_t found = 0;
    for (cl_Sim* searcher : searchers) {
      out.clear();
      index()->Find(out, searcher->GetPosition(), kBattleRange, -1, 0, nullptr);
      found += out.size();
    }
    return found;
  }
  size_t Enemies() {
    size_t found = 0;
    for (cl_Sim* searcher : searchers)
      found += static_cast<size_t>(searcher->GetEnemiesInRange(kBattleRange, enemies));
    return found;
  }
  size_t Attackable() {
    size_t yes = 0;
    for (cl_Sim* searcher : searchers) {
      out.clear();
      index()->Find(out, searcher->GetPosition(), kBattleRange, -1, 0, nullptr);
      for (yarvo::playcore::cl_SimObject* object : out) {
        auto* target = yarvo::DynamicCast<cl_OrvelObject>(object);
        yes += searcher->BattleIsAttackable(target) != -1 ? 1 : 0;
      }
    }
    return yes;
  }
  yarvo::playcore::cl_SpacialObjectIndex* index() { return world->GetSpacialObjIndex(); }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_Sim*> sims;
  std::vector<cl_Sim*> searchers;
  std::vector<yarvo::playcore::cl_SimObject*> out;
  std::vector<cl_OrvelObject*> enemies;
};

void BM_BattleGetEnemiesInRange(benchmark::State& state) {
  st_BattleScene scene;
  auto ours = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(scene.Enemies()); }, 1);
  };
  auto anchor = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(scene.Find()); }, 1);
  };
  for (auto _ : state) benchmark::DoNotOptimize(scene.Enemies());
  state.SetItemsProcessed(state.iterations() * kSearchers);
  state.counters["found"] = static_cast<double>(scene.Find());
  state.counters["vs_index_find"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_BattleGetEnemiesInRange)->Unit(benchmark::kMillisecond);

void BM_BattleIsAttackableInRange(benchmark::State& state) {
  st_BattleScene scene;
  auto ours = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(scene.Attackable()); }, 1);
  };
  auto anchor = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(scene.Find()); }, 1);
  };
  for (auto _ : state) benchmark::DoNotOptimize(scene.Attackable());
  state.SetItemsProcessed(state.iterations() * kSearchers);
  state.counters["attackable"] = static_cast<double>(scene.Attackable());
  state.counters["vs_index_find"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_BattleIsAttackableInRange)->Unit(benchmark::kMillisecond);

}  // namespace
