// Making sims: 5,000 sims created as the game creates them (the moving object, needs, character
// with age and lifetime, the base template, rank, names, a home) in a sample settlement: a town on
// the terrain whose houses and workshops come from the built data pack ("Buildings",
// "BuildingTypes", "Models" and the models' locator files), its sims spread over its houses.
// Beside it 5,000 bare moving objects made through the world's CreateNewObject, the least a world
// does for any object, in a world with the same town. Neither the town nor the world's end is
// timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kSimCreateSims = 5000;
// The town: three house levels and a hut to live in, a bakery, a smithy and a tavern to work in,
// in rows 600 apart.
constexpr int kHomes[] = {1, 2, 3, 4};
constexpr int kSimCreateWorkshops[] = {9, 13, 7};
constexpr int kHouses = 40;

// The terrain and the sample settlement in a fresh world; `homes` gets the town's houses. False
// when the data pack does not make them.
bool BuildTown(cl_OrvelWorld* world, std::vector<cl_Building*>& homes) {
  homes.clear();
  world->SetRandomSeed(17);
  kernel::cl_PropertyHolder named;
  named.SetValueString("Name", "Terrain");
  if (!world->CreateNewObject("cl_Terrain", &named)) return false;
  auto* town = DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
  if (!town) return false;
  services::cl_Vector3 const turn(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < kHouses; ++i) {
    services::cl_Vector3 const place(static_cast<float>(i % 10) * 600.0f, 0.0f,
                                     static_cast<float>(i / 10) * 600.0f);
    cl_Building* house = cl_Building::Create(place, turn, world, town, kHomes[i % 4]);
    if (!house) return false;
    house->SetupPathData();
    // The house's entrance comes from its model's locator file in the data pack.
    if (!house->GetLocator("Entry1")) return false;
    homes.push_back(house);
  }
  for (int i = 0; i < 3; ++i) {
    services::cl_Vector3 const place(static_cast<float>(i) * 600.0f, 0.0f, 3000.0f);
    if (!cl_Building::Create(place, turn, world, town, kSimCreateWorkshops[i])) return false;
  }
  return true;
}

// A fresh world holding the town; null (the world ended) when the town cannot be built.
cl_SmartPointer<cl_OrvelWorld> NewTown(std::vector<cl_Building*>& homes) {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  if (!world->Init()) return nullptr;
  if (BuildTown(world, homes)) return world;
  world->Exit();
  return nullptr;
}

// Seconds of one round: a fresh town, `make` called kSimCreateSims times with the index of the
// call.
template <class Make>
double Round(Make make) {
  std::vector<cl_Building*> homes;
  cl_SmartPointer<cl_OrvelWorld> world = NewTown(homes);
  if (!world) return 0.0;
  int index = 0;
  double const seconds =
      bench::CpuSecondsFor([&] { make(*world, homes, index++); }, kSimCreateSims);
  world->Exit();
  return seconds;
}

void BM_CreateSims_5000(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("simcreate", false);
  if (!pack.Ready(state)) return;
  std::vector<cl_Building*> probe;
  cl_SmartPointer<cl_OrvelWorld> first = NewTown(probe);
  bool const town = first != nullptr;
  if (first) first->Exit();
  first = nullptr;
  auto sim = [](cl_OrvelWorld& world, std::vector<cl_Building*> const& homes, int i) {
    benchmark::DoNotOptimize(
        cl_Sim::Create(&world, homes[static_cast<size_t>(i) % homes.size()], -1, -1, 0, 0));
  };
  auto bare = [](cl_OrvelWorld& world, std::vector<cl_Building*> const&, int) {
    benchmark::DoNotOptimize(world.CreateNewObject("cl_MovingSimObject", nullptr));
  };
  if (town) {
    for (auto _ : state) Round(sim);
    state.SetItemsProcessed(state.iterations() * kSimCreateSims);
    state.counters["vs_bare_moving_objects"] =
        bench::MedianRatio([&] { return Round(sim); }, [&] { return Round(bare); }, 5);
  } else {
    state.SkipWithError("the sample settlement could not be built from the data pack");
  }
  playcore::cl_TextSystem::ReleaseInstance();
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_CreateSims_5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
