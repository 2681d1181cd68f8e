// The building queries of the scripts on the data pack's sample world scaled to 1,000 buildings
// (copies of its buildings placed beside them, all of them the computer dynasty's): a Lua loop
// of FindNearestBuilding (a class filter, buyable or not) and DynastyGetBuildingCount (a class
// and a type) inside the simulation step, against the hand-written walk a programmer would write
// in C++ with the same tests over GetOrvelObjectsExact and the dynasty's buildings, the same
// number of times, in the same run. Counters: the median ratio of the two and each loop's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "renderer/Renderer.h"

extern "C" {
#include "lua.h"
}

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

constexpr int kBuildingQueryBuildings = 1000;
constexpr int kBuildingQueryRounds = 2000;

char const* const kBuildingQueryScript = R"(
function Query(n)
  local total = 0
  for i = 1, n do
    if FindNearestBuilding("Sim", 2, -1, -1, (i % 2) == 0, "Near") then total = total + 1 end
    total = total + DynastyGetBuildingCount("Dynasty", 2, 1)
  end
  queried = total
end
)";

// The walk a programmer writes by hand: the same filters and the same distance rule.
cl_Building* NearestByHand(cl_OrvelWorld& world, services::cl_Vector3 const& from, int cls,
                           bool buyable) {
  cl_Building* nearest = nullptr;
  float best = 0.0f;
  if (auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
    for (cl_OrvelObject* candidate : *list) {
      auto* building = DynamicCast<cl_Building>(candidate);
      if (!building || building->GetState(STATE_DEAD) || building->GetClass() != cls) continue;
      if (buyable && !building->IsBuyable()) continue;
      services::cl_Vector3 const d = building->GetPosition() - from;
      float const distance = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!nearest || distance < best) {
        nearest = building;
        best = distance;
      }
    }
  }
  return nearest;
}

int BuildingQueryCountByHand(cl_Dynasty& dynasty, int cls, int type) {
  int count = 0;
  kernel::cl_CoreNode* node = dynasty.GetBuildingNode();
  for (int i = 0; node && i < node->GetLinkCnt(); ++i) {
    auto* building = DynamicCast<cl_Building>(node->GetLinkAt(i));
    if (building && building->GetClass() == cls && building->GetType() == type) ++count;
  }
  return count;
}

void BM_BuildingQueriesAgainstHandWalk(benchmark::State& state) {
  st_DataPack pack("buildingquery", true);
  if (!pack.Ready(state)) return;
  std::ofstream(pack.user / "scripts" / "BuildingQueryBench.lua") << kBuildingQueryScript;
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  cl_SmartPointer<cl_OrvelWorld> world = ReadSampleForScripts(state);
  if (!world) return;
  world->SetRenderable(false);
  world->SetRandomSeed(7);
  cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, false, false);
  cl_Sim* sim = cl_Sim::Create(world, nullptr, -1, -1, 0, 0);
  if (!dynasty || !sim) {
    state.SkipWithError("no dynasty or sim could be made");
    return;
  }
  // Copies of the sample's buildings beside them, one ring further out per round of copies.
  std::vector<cl_Building*> originals;
  if (!ScaleBuildings(*world, kBuildingQueryBuildings, &originals)) {
    state.SkipWithError("the sample world's buildings could not be copied");
    return;
  }
  std::size_t buildings = 0;
  if (auto* list = world->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
    for (cl_OrvelObject* object : *list) {
      if (auto* building = DynamicCast<cl_Building>(object)) {
        dynasty->AddBuilding(*building);
        ++buildings;
      }
    }
  }
  cl_SmartPointer<playcore::cl_AliasDataHolder> holder = new playcore::cl_AliasDataHolder();
  holder->AddAlias("Sim", sim, true);
  holder->AddAlias("Dynasty", dynasty, true);
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(sim, holder, nullptr);
  // The sim stands between the sample's buildings, outdoors.
  sim->SetMoveArea(world->GetTerrain(), false);
  sim->SetAssignedArea(world->GetTerrain());
  sim->SetPosition(originals.front()->GetPosition() + services::cl_Vector3(25.0f, 0.0f, 35.0f));
  services::cl_Vector3 from;
  if (!sim->GetWorldPosition(from)) {
    state.SkipWithError("the sim has no place in the world");
    return;
  }

  int sink = 0;
  auto script = [&] {
    auto const start = std::chrono::steady_clock::now();
    manager->EnterSimulation();
    manager->StartScript("BuildingQueryBench.lua", "Query", context,
                         i_Script::EN_SCHEDULE_UNSCHEDULED, "i", kBuildingQueryRounds);
    manager->LeaveSimulation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto byHand = [&] {
    sink = 0;
    auto const start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kBuildingQueryRounds; ++i) {
      if (NearestByHand(*world, from, 2, (i % 2) == 0)) ++sink;
      sink += BuildingQueryCountByHand(*dynasty, 2, 1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double ours = 0, anchor = 0;
  for (auto _ : state) {
    state.counters["ratio"] =
        bench::MedianRatio([&] { return ours = script(); }, [&] { return anchor = byHand(); }, 5);
  }
  // Both loops found and counted the same.
  lua_State* lua = manager->GetLuaState();
  lua_getglobal(lua, "queried");
  state.counters["same_answers"] = lua_tonumber(lua, -1) == static_cast<double>(sink) ? 1 : 0;
  lua_pop(lua, 1);
  state.counters["buildings"] = static_cast<double>(buildings);
  state.counters["ms_script_loop"] = ours * 1000.0;
  state.counters["ms_hand_loop"] = anchor * 1000.0;
  context = nullptr;
  holder = nullptr;
  world->Exit();
}
BENCHMARK(BM_BuildingQueriesAgainstHandWalk)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
