// The town queries of the scripts on the data pack's sample world scaled up: its first town given
// 1,000 citizens standing about outdoors on walkable ground, and 1,000 buildings (copies of its
// buildings beside them). A Lua loop of CityFindCrowdedPlace, and one of CityGetBuildingCount
// (a class), inside the simulation step, each against the hand-written loop a programmer would
// write in C++ with the same tests (the town's citizens with a spatial index query around each;
// the town's buildings), the same number of times, in the same run. Counters: the median ratio
// of each pair and each loop's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SpacialObjectIndex.h"
#include "renderer/Renderer.h"

extern "C" {
#include "lua.h"
}

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

constexpr int kCitizens = 1000;
constexpr int kTownQueryBuildings = 1000;
constexpr int kCrowdRounds = 10;
constexpr int kCountRounds = 2000;
constexpr int kBuildingClass = 2;
// Citizens stand on a grid this far apart around the town's first building.
constexpr float kTownQuerySpacing = 35.0f;
constexpr int kIdleAge = 25;

char const* const kTownQueryScript = R"(
function Crowd(n)
  local total = 0
  for i = 1, n do total = total + CityFindCrowdedPlace("Settlement", "Sim", "Crowd") end
  crowded = total
end
function Count(n)
  local total = 0
  for i = 1, n do total = total + CityGetBuildingCount("Settlement", 2) end
  counted = total
end
)";

// The crowded place by hand: around each citizen outdoors that belongs to the town and stands
// where the sim can walk, the hireable people within 1000.
int CrowdByHand(cl_OrvelWorld& world, cl_Settlement& town, cl_Sim& sim) {
  playcore::cl_SimObject* terrain = world.GetTerrain();
  int const area = terrain ? terrain->GetID() : -1;
  cl_MovementCtrl* controller = sim.GetMoveCtrl();
  playcore::cl_SpacialObjectIndex* index = world.GetSpacialObjIndex();
  kernel::cl_CoreNode* citizens = town.GetCitizenNode();
  if (!controller || !index) return 0;
  int best = 0;
  std::vector<playcore::cl_SimObject*> near;
  for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
    auto* citizen = DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
    if (!citizen || citizen->GetMoveAreaID() != area ||
        world.GetNearestSettlement(citizen) != &town)
      continue;
    services::cl_Vector3 const spot = citizen->GetPosition();
    if (!controller->IsWalkable(spot, area)) continue;
    near.clear();
    index->Find(near, spot, 1000, -1, 1, nullptr);
    int idle = 0;
    for (playcore::cl_SimObject* object : near)
      idle += cl_Settlement::IsWorkless(DynamicCast<cl_Sim>(object)) ? 1 : 0;
    if (idle > best) best = idle;
  }
  return best;
}

// The town's buildings of the class that stand, by hand.
int TownQueryCountByHand(cl_Settlement& town, int cls) {
  int count = 0;
  kernel::cl_CoreNode* node = town.GetBuildings();
  for (int i = 0; node && i < node->GetChildCnt(); ++i) {
    auto* building = DynamicCast<cl_Building>(node->GetChildAt(i));
    if (building && !building->GetState(STATE_DEAD) && building->GetClass() == cls) ++count;
  }
  return count;
}

struct st_TownQueryTown {
  cl_SmartPointer<cl_OrvelWorld> world;
  cl_Settlement* town = nullptr;
  cl_Sim* sim = nullptr;
  cl_SmartPointer<playcore::cl_AliasDataHolder> holder;
  cl_SmartPointer<playcore::cl_ScriptRunContext> context;
  int citizens = 0;
  int buildings = 0;

  ~st_TownQueryTown() {
    context = nullptr;
    holder = nullptr;
    if (world) world->Exit();
  }
};

// The scaled town; false (the benchmark skipped with the reason) when it cannot be made.
bool MakeTown(benchmark::State& state, st_TownQueryTown& out) {
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  out.world = ReadSampleForScripts(state);
  if (!out.world) return false;
  cl_OrvelWorld& world = *out.world;
  world.SetRenderable(false);
  world.SetRandomSeed(7);
  // The path finder, which tells the walkable ground.
  world.InitPhysicsData();
  out.town = world.GetSettlementCount() > 0 ? world.GetSettlement(0) : nullptr;
  kernel::cl_CoreNode* buildings = out.town ? out.town->GetBuildings() : nullptr;
  std::vector<cl_Building*> originals;
  for (int i = 0; buildings && i < buildings->GetChildCnt(); ++i)
    if (auto* building = DynamicCast<cl_Building>(buildings->GetChildAt(i)))
      originals.push_back(building);
  out.sim = cl_Sim::Create(&world, nullptr, -1, -1, 0, 0);
  playcore::cl_SimObject* terrain = world.GetTerrain();
  if (originals.empty() || !out.sim || !terrain || !out.sim->GetMoveCtrl()) {
    state.SkipWithError("the sample town has no buildings, or no sim could walk there");
    return false;
  }
  // Copies of the town's buildings beside them, one ring further out per round of copies.
  for (size_t i = 0; static_cast<int>(originals.size() + i) < kTownQueryBuildings; ++i) {
    cl_Building* original = originals[i % originals.size()];
    float const ring = 40.0f * static_cast<float>(1 + i / originals.size());
    services::cl_Vector3 const at =
        original->GetPosition() + services::cl_Vector3(ring, 0.0f, ring);
    if (!cl_Building::Create(at, original->GetRotation(), &world, out.town, original->GetProto())) {
      state.SkipWithError("a building could not be made");
      return false;
    }
  }
  for (int i = 0; i < buildings->GetChildCnt(); ++i)
    out.buildings += DynamicCast<cl_Building>(buildings->GetChildAt(i)) ? 1 : 0;
  // The sim stands outdoors beside the town's first building.
  services::cl_Vector3 const centre = originals.front()->GetPosition();
  out.sim->SetMoveArea(terrain, false);
  out.sim->SetAssignedArea(terrain);
  out.sim->SetPosition(centre);
  // Citizens on the walkable points of a widening grid around it.
  int const area = terrain->GetID();
  cl_MovementCtrl* controller = out.sim->GetMoveCtrl();
  kernel::cl_CoreNode* citizens = out.town->GetCitizenNode();
  for (int ring = 1; out.citizens < kCitizens && ring < 200; ++ring) {
    for (int dx = -ring; dx <= ring && out.citizens < kCitizens; ++dx) {
      for (int dz = -ring; dz <= ring && out.citizens < kCitizens; ++dz) {
        if (dx != -ring && dx != ring && dz != -ring && dz != ring) continue;
        services::cl_Vector3 const spot =
            centre + services::cl_Vector3(kTownQuerySpacing * static_cast<float>(dx), 0.0f,
                                          kTownQuerySpacing * static_cast<float>(dz));
        if (!controller->IsWalkable(spot, area)) continue;
        cl_Sim* citizen = cl_Sim::Create(&world, nullptr, -1, -1, 0, 0);
        if (!citizen) continue;
        // Every third one is a grown-up without work: free to be hired.
        if (cl_CharacterSystem* character = citizen->GetCharacterSystem())
          character->SetAge(out.citizens % 3 == 0 ? kIdleAge : 10);
        citizen->SetMoveArea(terrain, false);
        citizen->SetAssignedArea(terrain);
        citizen->SetPosition(spot);
        citizens->AddLink(*citizen);
        ++out.citizens;
      }
    }
  }
  out.holder = new playcore::cl_AliasDataHolder();
  out.holder->AddAlias("Sim", out.sim, true);
  out.holder->AddAlias("Settlement", out.town, true);
  out.context = new playcore::cl_ScriptRunContext(out.sim, out.holder, nullptr);
  return true;
}

// Seconds of the script's function `function` run for `rounds` rounds inside the step.
double TimeScript(st_TownQueryTown& town, char const* function, int rounds) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::GetInstance();
  auto const start = std::chrono::steady_clock::now();
  manager->EnterSimulation();
  manager->StartScript("TownQueryBench.lua", function, town.context,
                       i_Script::EN_SCHEDULE_UNSCHEDULED, "i", rounds);
  manager->LeaveSimulation();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double LuaNumber(char const* name) {
  lua_State* lua = cl_LuaScriptMgr::GetInstance()->GetLuaState();
  lua_getglobal(lua, name);
  double const value = lua_type(lua, -1) == LUA_TNUMBER ? lua_tonumber(lua, -1) : -1.0;
  lua_pop(lua, 1);
  return value;
}

// The script's `function` against the hand loop `byHand` (one round, answering its count), each
// for `rounds` rounds; the ratio, each loop's time and whether both summed alike (the script's
// sum is the global `sum`).
template <class Hand>
void TownQueryCompare(benchmark::State& state, st_TownQueryTown& town, char const* function,
                      char const* sum, int rounds, Hand&& byHand) {
  double total = 0;
  auto hand = [&] {
    total = 0;
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) total += byHand();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double ours = 0, anchor = 0;
  for (auto _ : state) {
    state.counters["ratio"] =
        bench::MedianRatio([&] { return ours = TimeScript(town, function, rounds); },
                           [&] { return anchor = hand(); }, 5);
  }
  state.counters["same_answers"] = LuaNumber(sum) == total ? 1 : 0;
  state.counters["answer"] = total / rounds;
  state.counters["ms_script_loop"] = ours * 1000.0;
  state.counters["ms_hand_loop"] = anchor * 1000.0;
}

void BM_CrowdedPlaceAgainstHandLoop(benchmark::State& state) {
  st_DataPack pack("townquery", true);
  if (!pack.Ready(state)) return;
  std::ofstream(pack.user / "scripts" / "TownQueryBench.lua") << kTownQueryScript;
  st_TownQueryTown town;
  if (!MakeTown(state, town)) return;
  TownQueryCompare(state, town, "Crowd", "crowded", kCrowdRounds,
                   [&] { return CrowdByHand(*town.world, *town.town, *town.sim); });
  state.counters["citizens"] = static_cast<double>(town.citizens);
}
BENCHMARK(BM_CrowdedPlaceAgainstHandLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildingCountAgainstHandLoop(benchmark::State& state) {
  st_DataPack pack("townquery", true);
  if (!pack.Ready(state)) return;
  std::ofstream(pack.user / "scripts" / "TownQueryBench.lua") << kTownQueryScript;
  st_TownQueryTown town;
  if (!MakeTown(state, town)) return;
  TownQueryCompare(state, town, "Count", "counted", kCountRounds,
                   [&] { return TownQueryCountByHand(*town.town, kBuildingClass); });
  state.counters["buildings"] = static_cast<double>(town.buildings);
}
BENCHMARK(BM_BuildingCountAgainstHandLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
