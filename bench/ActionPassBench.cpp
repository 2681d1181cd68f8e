// The action registry's game minute: 200 running fights among 5,000 sims spread over a town's
// ground, each minute ageing every fight and looking for its bystanders within 1,000 units
// (the data pack's "attack"), beside the spatial-index searches alone that the pass makes: the
// same 200 searches of the world, with the same places, ranges and viewer. The fights are
// committed and their first bystanders have reacted before the time runs, so the pass measured
// is the steady one a long fight lives through. The counter is the median ratio of our processor
// time over the searches'.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "services/Database.h"
#include "services/FileSystem.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kActionPassSims = 5000;
constexpr int kActions = 200;
constexpr int kActionPassRows = 50;           // sims on a square grid, 50 x 100
constexpr float kActionPassSpacing = 280.0f;  // about 40 sims within a fight's reach
constexpr float kActionPassRange = 1000.0f;   // "observerrange" of "attack"

struct st_ActionPass {
  st_ActionPass() {
    user = std::filesystem::temp_directory_path() /
           ("orvelii-actionpass-bench-" + std::to_string(getpid()));
    ok = services::cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK_DIR, user.c_str(),
                                                      ORVELII_DATA_PACK_DIR);
    services::cl_Database* database = ok ? services::cl_Database::Create() : nullptr;
    ok = database && database->Import("db/tables.dbt");
    if (ok) kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < kActionPassSims; ++i) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(world->CreateNewObject("cl_Sim", nullptr));
      if (!sim) continue;
      sim->SetPosition({kActionPassSpacing * static_cast<float>(i % kActionPassRows), 0.0f,
                        kActionPassSpacing * static_cast<float>(i / kActionPassRows)});
      sims.push_back(sim);
    }
    cl_Action* actions = world->GetActionClass();
    for (std::size_t i = 0;
         i < sims.size() && static_cast<int>(actions->GetRunningActions().size()) < kActions;
         i += sims.size() / kActions) {
      cl_Sim* actor = sims[i];
      if (actions->CommitAction(actor, actor, nullptr, nullptr, "attack")) actors.push_back(actor);
    }
  }
  ~st_ActionPass() {
    world->Exit();
    if (ok) kernel::cl_Core::GetInstance()->UnregisterNode("\\Database");
    services::cl_Database::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(user);
  }
  st_ActionPass(st_ActionPass const&) = delete;
  st_ActionPass& operator=(st_ActionPass const&) = delete;

  // The fights live on: each round of the benchmark gives them their day back first.
  void Refresh() {
    for (cl_ActionData* action : world->GetActionClass()->GetRunningActions())
      action->m_TimeLeft = cl_ActionData::kLifetime;
  }
  void Pass() { world->GetActionClass()->PingMinute(); }
  std::size_t Searches() {
    std::size_t found = 0;
    std::vector<playcore::cl_SimObject*> near;
    for (cl_Sim* actor : actors) {
      near.clear();
      found += static_cast<std::size_t>(
          world->FindNearMovingSimObjects(actor, &near, kActionPassRange, actor->GetDynastyId()));
    }
    return found;
  }

  std::filesystem::path user;
  bool ok = false;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_Sim*> sims;
  std::vector<cl_Sim*> actors;
};

void BM_ActionPass_200Among5000(benchmark::State& state) {
  st_ActionPass scene;
  if (!scene.ok || scene.actors.size() != static_cast<std::size_t>(kActions)) {
    state.SkipWithError("the data pack's database or its \"attack\" deed is missing");
    return;
  }
  auto ours = [&] {
    scene.Refresh();
    return bench::CpuSecondsFor([&] { scene.Pass(); }, 1);
  };
  std::size_t found = 0;
  auto anchor = [&] { return bench::CpuSecondsFor([&] { found += scene.Searches(); }, 1); };
  for (auto _ : state) {
    state.PauseTiming();
    scene.Refresh();
    state.ResumeTiming();
    scene.Pass();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * kActions);
  state.counters["bystanders_per_fight"] =
      static_cast<double>(scene.Searches()) / static_cast<double>(scene.actors.size());
  state.counters["vs_index_searches"] = bench::MedianRatio(ours, anchor, 9);
}
BENCHMARK(BM_ActionPass_200Among5000)->Unit(benchmark::kMillisecond);

}  // namespace
