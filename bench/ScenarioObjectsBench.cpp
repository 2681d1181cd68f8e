// A script's look-up of every sim by class: ScenarioGetObjects("Sim", 0, "S") on the sample world
// scaled to 5,000 sims, called from Lua, against a C++ walk of the world's list of exactly that
// class (GetOrvelObjectsExact) handing each sim back under the same alias names, in the same run.
// The ratio shows what the class look-up and the Lua call add to the hand-backs themselves.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace {

using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

constexpr int kScenarioObjectsSims = 5000;

char const* const kScenarioObjectsScript = R"(
function AllSims()
  found = ScenarioGetObjects("Sim", 0, "S")
end
)";

void BM_ScenarioGetObjects_5000SimsAgainstAWalk(benchmark::State& state) {
  using namespace yarvo::orvelgameobjects;
  st_DataPack pack("scenarioobjects", true);
  if (!pack.Ready(state)) return;
  std::ofstream(pack.user / "scripts" / "ScenarioObjectsBench.lua") << kScenarioObjectsScript;
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  cl_SmartPointer<cl_OrvelWorld> world = ReadSampleForScripts(state);
  if (!world) return;
  cl_Sim* first = nullptr;
  for (int i = 0; i < kScenarioObjectsSims; ++i) {
    cl_Sim* sim = cl_Sim::Create(world, nullptr, -1, i % 2, 0, 0);
    if (!first) first = sim;
  }
  auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs));
  if (!first || !list || static_cast<int>(list->size()) < kScenarioObjectsSims) {
    state.SkipWithError("the sims could not be made");
    return;
  }
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> holder =
      new yarvo::playcore::cl_AliasDataHolder();
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
      new yarvo::playcore::cl_ScriptRunContext(first, holder, nullptr);
  auto ours = [&] {
    manager->StartScript("ScenarioObjectsBench.lua", "AllSims", context,
                         i_Script::EN_SCHEDULE_UNSCHEDULED, static_cast<char const*>(nullptr));
  };
  // The anchor: the same list walked by hand, each sim named as the function names it.
  auto anchor = [&] {
    int count = 0;
    for (cl_OrvelObject* object : *world->GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs)))
      holder->AddAlias(("S" + std::to_string(count++)).c_str(), object, false);
    benchmark::DoNotOptimize(count);
  };
  ours();
  if (!holder->GetAlias(("S" + std::to_string(list->size() - 1)).c_str())) {
    state.SkipWithError("the function handed back fewer sims than the world holds");
    return;
  }
  for (auto _ : state) ours();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list->size()));
  state.counters["vs_walk"] =
      yarvo::bench::MedianRatio([&] { return yarvo::bench::CpuSecondsFor(ours, 5); },
                                [&] { return yarvo::bench::CpuSecondsFor(anchor, 5); });
  context = nullptr;
  holder = nullptr;
  if (world->IsInitialized()) world->Exit();
  cl_Sim::FreeStatics();
}
BENCHMARK(BM_ScenarioGetObjects_5000SimsAgainstAWalk)->Unit(benchmark::kMillisecond);

}  // namespace
