// One game hour of the towns' pings: 50 towns with 100 buildings and 20 calendar events each,
// pinged by the game world's clock as the game runs it (sixty minutes of sixteen ticks, the
// five-minute pings every fifth minute, the hour's at minute 0, where every town asks its level
// script and runs its hour script), beside a bare loop that calls the same pings of the same
// objects bucket by bucket. The counter is the median ratio of our processor time over the bare
// loop's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "orvelgameobjects/Terrain.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScriptMgr.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kSettlementPingsTowns = 50;
constexpr int kBuildingsEach = 100;
constexpr int kEventsEach = 20;

struct st_TownWorld {
  st_TownWorld() {
    folder =
        std::filesystem::temp_directory_path() / ("orvelii-town-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "scripts" / "City");
    std::ofstream(folder / "scripts" / "City" / "CityLevel.lua")
        << "function CalcNewLevel()\n  return 1\nend\n";
    std::ofstream(folder / "scripts" / "City" / "CityPingHour.lua") << "function Run()\nend\n";
    yarvo::services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(),
                                                        folder.c_str());
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance();

    world->SetRenderable(false);
    world->Init();
    cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain = new cl_Terrain();
    terrain->SetName("Terrain");
    terrain->SetID(world->GetNextObjectID());
    world->AddChild(*terrain);
    for (int t = 0; t < kSettlementPingsTowns; ++t) {
      auto* town = yarvo::DynamicCast<cl_Settlement>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
      if (!town) continue;
      Add(town);
      for (int b = 0; b < kBuildingsEach; ++b) {
        auto* building = yarvo::DynamicCast<cl_Building>(
            static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Building", nullptr)));
        if (!building) continue;
        town->GetBuildings()->AddChild(*building);
        Add(building);
      }
      // Dated days ahead, so that no ping of the hour drops them.
      for (int e = 0; e < kEventsEach; ++e) {
        auto* event = yarvo::DynamicCast<cl_SettlementEvent>(
            static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_SettlementEvent", nullptr)));
        if (!event) continue;
        event->SetDate(cl_OrvelTime(10 + e, 9, 0));
        town->GetSchedule()->AddChild(*event);
        Add(event);
      }
    }
  }
  ~st_TownWorld() {
    world->Exit();
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(folder);
  }
  void Add(cl_OrvelObject* object) {
    buckets[object->GetID() & 15].push_back(object);
    ++objects;
  }

  // Minutes 0 to 59 of an hour, sixteen ticks each.
  void GameHour() {
    for (int minute = 0; minute < 60; ++minute) {
      world->SetClock(cl_OrvelTime(0, 6, minute));
      for (int tick = 0; tick < 16; ++tick) world->TimeCheck(tick);
    }
  }
  // The same pings of the same objects without the clock: minute pings bucket by bucket, the
  // five-minute pings with them every fifth minute, the hour's pings once.
  void BareHour() {
    for (int minute = 0; minute < 60; ++minute) {
      for (auto& bucket : buckets) {
        for (cl_OrvelObject* object : bucket) {
          object->PingMinute();
          if (minute % 5 == 0) object->Ping5Minutes();
        }
      }
      if (minute == 0) {
        for (auto& bucket : buckets) {
          for (cl_OrvelObject* object : bucket) object->PingHour();
        }
      }
    }
  }

  std::filesystem::path folder;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_OrvelObject*> buckets[16];
  long objects = 0;
};

void BM_TownsGameHour(benchmark::State& state) {
  st_TownWorld scene;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.GameHour(); }, 1); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.BareHour(); }, 1); };
  for (auto _ : state) scene.GameHour();
  state.SetItemsProcessed(state.iterations() * scene.objects);
  state.counters["vs_bare_loop"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_TownsGameHour)->Unit(benchmark::kMillisecond);

}  // namespace
