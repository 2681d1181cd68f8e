// A town's hour of citizens: the hourly count (`CheckCitizen`), the housing check
// (`CheckHabitationSize`) and 100 worker searches (`FindWorker`) in a town of 2,500 citizens
// living in its worker houses, in a world of 5,000 sims (the other half citizens of a second
// town), built from the data pack. Beside it one plain pass over the same citizens that asks each
// whether it is free for work, the least any of those steps must do. The counter is the median
// ratio of our processor time over the plain pass's.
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

constexpr int kCitizensEach = 2500;
constexpr int kHutsEach = 700;  // the data pack's hut houses 4: room for everybody
constexpr int kHut = 1;
constexpr int kSearches = 100;
constexpr int kBaker = 4;

// Two towns of worker houses, each with its citizens at home; null when the data pack does not
// make them.
struct st_Towns {
  bool Build() {
    world->SetRenderable(false);
    if (!world->Init()) return false;
    world->SetRandomSeed(23);
    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    if (!world->CreateNewObject("cl_Terrain", &named)) return false;
    for (int t = 0; t < 2; ++t) {
      auto* town = DynamicCast<cl_Settlement>(
          static_cast<cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
      if (!town) return false;
      town->SetPosition({static_cast<float>(t) * 40000.0f, 0.0f, 0.0f});
      town->ChangeMoney(1000000.0f, "Bench", false);
      std::vector<cl_Building*> huts;
      for (int h = 0; h < kHutsEach; ++h) {
        services::cl_Vector3 const place(
            static_cast<float>(t) * 40000.0f + static_cast<float>(h % 30) * 500.0f, 0.0f,
            static_cast<float>(h / 30) * 500.0f);
        cl_Building* hut = cl_Building::Create(place, {0, 0, 0}, world, town, kHut);
        if (!hut) return false;
        huts.push_back(hut);
      }
      for (int s = 0; s < kCitizensEach; ++s) {
        cl_Sim* sim =
            cl_Sim::Create(world, huts[static_cast<size_t>(s) % huts.size()], -1, -1, 0, 0);
        if (!sim) return false;
        sim->GetCharacterSystem()->SetAge(20 + s % 40);
        kernel::cl_CoreNode* citizens = town->GetCitizenNode();
        if (!citizens->IsLink(*sim)) citizens->AddLink(*sim);
      }
      towns.push_back(town);
    }
    return true;
  }
  ~st_Towns() {
    if (world->IsInitialized()) world->Exit();
  }

  // The town's hour of citizens.
  void Hour() {
    cl_Settlement* town = towns.front();
    town->CheckCitizen(-1);
    town->CheckHabitationSize();
    for (int i = 0; i < kSearches; ++i)
      benchmark::DoNotOptimize(town->FindWorker(town, kBaker, 0, nullptr));
  }
  // One pass over the citizens: who is free for work.
  void PlainPass() {
    kernel::cl_CoreNode* citizens = towns.front()->GetCitizenNode();
    int free = 0;
    for (int i = 0; i < citizens->GetLinkCnt(); ++i) {
      auto* sim = DynamicCast<cl_Sim>(citizens->GetLinkAt(i));
      free += sim && sim->CanBeHired(static_cast<cl_Dynasty*>(nullptr)) ? 1 : 0;
    }
    benchmark::DoNotOptimize(free);
  }

  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_Settlement*> towns;
};

void BM_CitizensHour_2500Citizens(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("citizens", false);
  if (!pack.Ready(state)) return;
  {
    st_Towns scene;
    if (scene.Build()) {
      // The first hour makes whatever the town lacks; the timed hours find it complete.
      scene.Hour();
      for (auto _ : state) scene.Hour();
      state.SetItemsProcessed(state.iterations() * kCitizensEach);
      state.counters["vs_plain_pass"] =
          bench::MedianRatio([&] { return bench::CpuSecondsFor([&] { scene.Hour(); }, 1); },
                             [&] { return bench::CpuSecondsFor([&] { scene.PlainPass(); }, 1); });
    } else {
      state.SkipWithError("the towns could not be built from the data pack");
    }
  }
  playcore::cl_TextSystem::ReleaseInstance();
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_CitizensHour_2500Citizens)->Unit(benchmark::kMillisecond);

}  // namespace
