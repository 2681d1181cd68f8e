// One game day of the sample world scaled up: 5,000 sims and 1,000 buildings in the data pack's
// two towns, set up from the built data pack (its prototypes, professions, templates and
// measures, the repository's scripts run by the script manager), run headless frame by frame as
// the simulation controller runs them (ten frames of 0.1 s a game minute, 14,400 frames a day).
// No library does this job for a user: the counters are the baseline to raise, not a ratio.
// - game_minutes_per_s: game minutes of the day over the wall seconds it took;
// - peak_rss_mb: the process's peak resident memory after the day (the set-up included);
// - setup_s: wall seconds of building the world (not in the day's time).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "DataPackBench.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kGameDaySims = 5000;
constexpr int kGameDayBuildings = 1000;
constexpr int kGameDayDynasties = 100;  // ten buildings each: a residence and nine workshops
constexpr int kGameDayPlayers = 4;      // the rest are run by the computer
constexpr float kGameDayFrame = 0.1f;
constexpr int kGameDayFramesPerDay = 24 * 60 * 10;
// The data pack's towns and what a dynasty puts up: its residence first, then its workshops.
services::cl_Vector3 const kGameDayTowns[] = {{0, 0, 0}, {6000, 0, 0}};
constexpr int kResidence = 2;
constexpr int kGameDayWorkshops[] = {9, 13, 7, 5, 15, 16, 17, 18, 9};

// The scaled sample world; empty `buildings` when the data pack does not make it.
struct st_GameDayTown {
  st_GameDayTown() {
    world->SetRenderable(false);
    if (!world->Init()) return;
    world->SetRandomSeed(61);
    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    auto* terrain = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(world->CreateNewObject("cl_Terrain", &named)));
    if (!terrain) return;
    std::vector<cl_Settlement*> towns;
    for (services::cl_Vector3 const& place : kGameDayTowns) {
      auto* town = DynamicCast<cl_Settlement>(
          static_cast<cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
      if (!town) return;
      town->SetPosition(place);
      town->SetMoveArea(terrain, true);
      towns.push_back(town);
    }
    std::vector<cl_Dynasty*> dynasties;
    for (int d = 0; d < kGameDayDynasties; ++d) {
      cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, d < kGameDayPlayers, false);
      if (!dynasty) return;
      dynasty->ChangeMoney(20000.0f, "IncomeOther", false);
      dynasties.push_back(dynasty);
    }
    // Each town's buildings in rows 600 apart around it, a dynasty's ten side by side.
    std::vector<cl_Building*> made;
    for (int i = 0; i < kGameDayBuildings; ++i) {
      int const d = i / 10, slot = i % 10;
      int const town = d % 2, index = i / 2;
      services::cl_Vector3 const place =
          kGameDayTowns[town] +
          services::cl_Vector3(static_cast<float>(index % 25) * 600.0f - 7200.0f, 0.0f,
                               static_cast<float>(index / 25) * 600.0f - 6000.0f);
      int const proto = slot == 0 ? kResidence : kGameDayWorkshops[slot - 1];
      cl_Building* building =
          cl_Building::Create(place, {0, 0, 0}, world, towns[static_cast<size_t>(town)], proto);
      if (!building) return;
      dynasties[static_cast<size_t>(d)]->AddBuilding(*building);
      made.push_back(building);
    }
    // A head for each dynasty in its residence; then workers, each in the next workshop's
    // profession, hired there and living in its dynasty's residence.
    for (int d = 0; d < kGameDayDynasties; ++d) {
      cl_Building* residence = made[static_cast<size_t>(d * 10)];
      cl_Sim* head = cl_Sim::Create(world, residence, -1, -1, 0, 0);
      if (!head || !dynasties[static_cast<size_t>(d)]->AddMember(*head)) return;
      for (int slot = 1; slot < 10; ++slot)
        made[static_cast<size_t>(d * 10 + slot)]->SetOwnerSim(head);
      ++sims;
    }
    for (int i = 0; sims < kGameDaySims; ++i) {
      int const d = i % kGameDayDynasties, slot = 1 + (i / kGameDayDynasties) % 9;
      cl_Building* workshop = made[static_cast<size_t>(d * 10 + slot)];
      t_BuildingTypeInfo const* type =
          cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(workshop->GetType()));
      int const profession = type ? type->professionid : 0;
      cl_Sim* worker =
          cl_Sim::Create(world, made[static_cast<size_t>(d * 10)], -1, -1, profession, 0);
      if (!worker) return;
      worker->SetWorkingPlace(workshop);
      ++sims;
    }
    buildings = made;
  }
  ~st_GameDayTown() {
    if (world->IsInitialized()) world->Exit();
  }

  void Day() {
    for (int frame = 0; frame < kGameDayFramesPerDay; ++frame) {
      world->ProcessUpdate(time, kGameDayFrame);
      time += kGameDayFrame;
    }
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_Building*> buildings;
  int sims = 0;
  float time = 0.0f;
};

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_GameDay_5000Sims_1000Buildings(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("gameday", true);
  if (!pack.Ready(state)) return;
  double minutesPerSecond = 0.0, setup = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto const start = std::chrono::steady_clock::now();
    auto town = std::make_unique<st_GameDayTown>();
    setup = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (static_cast<int>(town->buildings.size()) != kGameDayBuildings ||
        town->sims != kGameDaySims) {
      state.SkipWithError("the data pack did not make the scaled world");
      return;
    }
    state.ResumeTiming();
    auto const dayStart = std::chrono::steady_clock::now();
    town->Day();
    double const seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - dayStart).count();
    state.PauseTiming();
    minutesPerSecond = seconds > 0.0 ? 24.0 * 60.0 / seconds : 0.0;
    benchmark::DoNotOptimize(town->world->GetTime().GetTotal());
    town.reset();
    state.ResumeTiming();
  }
  state.counters["game_minutes_per_s"] = minutesPerSecond;
  state.counters["peak_rss_mb"] = PeakResidentMegabytes();
  state.counters["setup_s"] = setup;
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
}
BENCHMARK(BM_GameDay_5000Sims_1000Buildings)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
