// One game hour of the data pack's sample world, tiled by the world tool to 25 copies of its
// towns with eleven more worker houses each ("Worlds/SampleTiled.wld": 50 towns with a market
// each, 1,000 town buildings, 5,000 citizens), beside one hour of the untiled sample (two towns,
// 200 citizens) in the same run. Both worlds are read from the built data pack as the game reads a
// world file, their buildings readied as a new game readies them, and 100 citizens a town made in
// the towns' worker houses as the town benchmarks make them; then 600 frames of 0.1 s, headless,
// as the simulation controller runs them. The counter is the median ratio of the tiled hour's
// processor time over the untiled hour's: the sample holds 25 times the towns, so a ratio near 25
// means the hour grows with the world and no faster.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/TextSystem.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kSampleHourCitizensPerTown = 100;

// A sample world read from the data pack and set up; `sims` 0 when it could not be.
struct st_Sample {
  explicit st_Sample(char const* file) {
    world = ReadPackWorld(file);
    if (!world) return;
    world->SetRandomSeed(29);
    for (int t = 0; t < world->GetSettlementCount(); ++t) {
      kernel::cl_CoreNode* node =
          world->GetSettlement(t) ? world->GetSettlement(t)->GetBuildings() : nullptr;
      for (int i = 0; node && i < node->GetChildCnt(); ++i) {
        if (DynamicCast<cl_Building>(node->GetChildAt(i))) ++buildings;
      }
    }
    ForEachReadiedTown(*world, [&](cl_Settlement& town, std::vector<cl_Building*> const& huts) {
      ++towns;
      for (int s = 0; s < kSampleHourCitizensPerTown; ++s) {
        cl_Sim* sim =
            cl_Sim::Create(world, huts[static_cast<size_t>(s) % huts.size()], -1, -1, 0, 0);
        if (!sim) return false;
        sim->GetCharacterSystem()->SetAge(20 + s % 40);
        kernel::cl_CoreNode* citizens = town.GetCitizenNode();
        if (!citizens->IsLink(*sim)) citizens->AddLink(*sim);
        ++sims;
      }
      return true;
    });
  }
  ~st_Sample() {
    if (world && world->IsInitialized()) world->Exit();
  }

  double Hour() { return CpuSecondsForGameHour(*world, time); }

  cl_SmartPointer<cl_OrvelWorld> world;
  int towns = 0;
  int buildings = 0;
  int sims = 0;
  float time = 0.0f;
};

void BM_SampleHour_25TimesTheTowns(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("samplehour", true);
  if (!pack.Ready(state)) return;
  // The game library lets a world file's classes into the stream.
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    st_Sample tiled("Worlds/SampleTiled.wld");
    st_Sample plain("Worlds/Sample.wld");
    if (tiled.towns != 50 || tiled.sims != 50 * kSampleHourCitizensPerTown || plain.towns != 2) {
      state.SkipWithError("the sample worlds could not be read and set up from the data pack");
    } else {
      for (auto _ : state) tiled.Hour();
      state.counters["towns"] = tiled.towns;
      state.counters["buildings"] = tiled.buildings;
      state.counters["sims"] = tiled.sims;
      state.counters["vs_untiled_hour"] =
          bench::MedianRatio([&] { return tiled.Hour(); }, [&] { return plain.Hour(); }, 3);
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_SampleHour_25TimesTheTowns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
