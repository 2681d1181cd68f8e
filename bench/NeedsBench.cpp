// One game hour of the citizens' needs (the world's need list, the census of every town by rank
// and the citizens' purchases) on the data pack's sample world tiled by the world tool to 25
// copies of its towns ("Worlds/SampleTiled.wld": 50 towns with a market each, 1,000 town
// buildings, 5,000 citizens), beside the same hour on the untiled sample (two towns, 200
// citizens) in the same run. Each market holds 40 units of every need good, so every hour buys.
// The counter is the median ratio of the tiled hour's processor time over the untiled hour's: a
// ratio near 25 means the needs grow with the towns and no faster.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Need.h"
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

constexpr int kNeedsCitizensPerTown = 100;
constexpr int kStockPerGood = 40;

// A sample world read from the data pack, its buildings readied, 100 citizens of the five ranks
// a town living in its worker houses, and its markets stocked; `sims` 0 when it could not be.
struct st_NeedsWorld {
  explicit st_NeedsWorld(char const* file) {
    world = ReadPackWorld(file);
    if (!world) return;
    world->SetRandomSeed(31);
    need = world->GetNeedClass();
    need->Init(world);
    ForEachReadiedTown(*world, [&](cl_Settlement& town, std::vector<cl_Building*> const& huts) {
      ++towns;
      // The world file's towns get their markets at a new game's start, as here.
      cl_Market* market = town.GetLocalMarket();
      if (!market) {
        kernel::cl_PropertyHolder properties;
        properties.SetValueString("Name", "Market");
        market = DynamicCast<cl_Market>(
            static_cast<cl_Root*>(world->CreateNewObject("cl_Market", &properties)));
        if (!market) return false;
        town.AddChild(*market);
        market->SetSettlement(&town);
      }
      if (market->GetItems().empty()) market->GameStart();
      markets.push_back(market);
      for (int s = 0; s < kNeedsCitizensPerTown; ++s) {
        cl_Sim* sim =
            cl_Sim::Create(world, huts[static_cast<size_t>(s) % huts.size()], -1, -1, 0, 0);
        if (!sim) return false;
        sim->SetRank(1 + s % 5);
        ++sims;
      }
      return true;
    });
  }
  ~st_NeedsWorld() {
    if (world && world->IsInitialized()) world->Exit();
  }

  // Refills the markets to their stock of every need good, so every hour buys the same.
  void Stock() {
    for (cl_Market* market : markets) {
      for (auto const& [id, info] : cl_OrvelWorld::GetItenInfoList()) {
        if (info.type != ITEM_TYPE_NEED) continue;
        int const short_ = kStockPerGood - market->GetItemCount(id);
        if (short_ > 0) market->AddGood(id, short_);
      }
    }
  }

  double Hour() {
    Stock();
    return bench::CpuSecondsFor(
        [&] {
          world->CalcNeedList();
          need->CountCitizens();
          need->BuyNeededGoods();
        },
        1);
  }

  cl_SmartPointer<cl_OrvelWorld> world;
  cl_Need* need = nullptr;
  std::vector<cl_Market*> markets;
  int towns = 0;
  int sims = 0;
};

void BM_NeedsHour_25TimesTheTowns(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("needshour", false);
  if (!pack.Ready(state)) return;
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    st_NeedsWorld tiled("Worlds/SampleTiled.wld");
    st_NeedsWorld plain("Worlds/Sample.wld");
    if (tiled.towns != 50 || tiled.sims != 50 * kNeedsCitizensPerTown || plain.towns != 2 ||
        tiled.markets.size() != 50) {
      std::string const why =
          "the sample worlds could not be read and set up from the data pack (towns " +
          std::to_string(tiled.towns) + "/" + std::to_string(plain.towns) + ", sims " +
          std::to_string(tiled.sims) + ", markets " + std::to_string(tiled.markets.size()) + ")";
      state.SkipWithError(why.c_str());
    } else {
      for (auto _ : state) tiled.Hour();
      state.counters["towns"] = tiled.towns;
      state.counters["sims"] = tiled.sims;
      state.counters["vs_untiled_hour"] =
          bench::MedianRatio([&] { return tiled.Hour(); }, [&] { return plain.Hour(); }, 5);
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_NeedsHour_25TimesTheTowns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
