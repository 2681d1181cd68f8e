// The game's script functions from a script's point of view: a Lua loop of 100,000 rounds of a
// setter and a reader through an alias (SimSetAge and FindNearestBuilding on a sim of the sample
// world) inside the simulation step, against the same loop calling the empty registered C
// function of the framework's benchmark as often, on the same Lua state in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "DataPackBench.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

extern "C" {
#include "lua.h"
}

namespace {

using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

constexpr int kGameBindingRounds = 100000;

char const* const kGameBindingScript = R"(
function Game(n)
  for i = 1, n do
    SimSetAge("Sim", 30)
    local found = FindNearestBuilding("Sim", -1, -1, -1, false, "Near")
  end
end
function Empty(n)
  for i = 1, n do
    BenchEmpty("Sim", 30)
    local found = BenchEmpty("Sim", -1, -1, -1, false, "Near")
  end
end
)";

void BM_GameFunctionsAgainstEmptyFunction(benchmark::State& state) {
  st_DataPack pack("gamebinding", true);
  if (!pack.Ready(state)) return;
  std::ofstream(pack.user / "scripts" / "GameBindingBench.lua") << kGameBindingScript;
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  manager->RegisterBinding("orvelgameobjects",
                           &yarvo::orvelgameobjects::OrvelGameObjects_ScriptBinding);
  lua_register(manager->GetLuaState(), "BenchEmpty", yarvo::bench::EmptyLuaFunction);
  cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> world =
      new yarvo::orvelgameobjects::cl_OrvelWorld();
  world->SetRenderable(false);
  world->Init();
  world->SetRandomSeed(7);
  yarvo::orvelgameobjects::cl_Sim* sim =
      yarvo::orvelgameobjects::cl_Sim::Create(world, nullptr, -1, -1, 0, 0);
  if (!sim) {
    state.SkipWithError("no sim could be made");
    return;
  }
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> holder =
      new yarvo::playcore::cl_AliasDataHolder();
  holder->AddAlias("Sim", sim, true);
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> context =
      new yarvo::playcore::cl_ScriptRunContext(sim, holder, nullptr);
  auto seconds = [&](char const* function, yarvo::cl_RootRef* object) {
    auto const start = std::chrono::steady_clock::now();
    // Inside the simulation step, where the setter may change the world.
    manager->EnterSimulation();
    manager->StartScript("GameBindingBench.lua", function, object,
                         i_Script::EN_SCHEDULE_UNSCHEDULED, "i", kGameBindingRounds);
    manager->LeaveSimulation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double ours = 0, anchor = 0;
  for (auto _ : state) {
    state.counters["ratio"] =
        yarvo::bench::MedianRatio([&] { return ours = seconds("Game", context); },
                                  [&] { return anchor = seconds("Empty", context); }, 5);
  }
  state.counters["ms_game_loop"] = ours * 1000.0;
  state.counters["ms_empty_loop"] = anchor * 1000.0;
  context = nullptr;
  holder = nullptr;
  world->Exit();
}
BENCHMARK(BM_GameFunctionsAgainstEmptyFunction)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
