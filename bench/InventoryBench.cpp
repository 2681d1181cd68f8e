// The inventory's bookkeeping beside a plain std::map from item to count doing the same: each
// round adds pieces of every stocked item, counts it and takes some away again. Two stocks: a
// building's 1,000 slots of 6 pieces, 600 of them used by 100 goods (the counts walk the usable
// indices), and a market's 200 slots of 9,999 pieces, one good each. Each counter is the median
// ratio of our processor time over the map's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

#include "AnchorRatio.h"
#include "orvelgameobjects/Inventory.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

struct st_Stock {
  int slots;
  int slotCapacity;
  int goods;
  int piecesEach;
};

constexpr st_Stock kBuilding = {1000, 6, 100, 36};    // six full slots of each good
constexpr st_Stock kMarket = {200, 9999, 200, 5000};  // one slot of each good

struct st_InventoryScene {
  explicit st_InventoryScene(st_Stock const& stock) : stock(stock) {
    inventory->SetMaxSlotCnt(stock.slots);
    inventory->SetSlotCapacity(EN_CAPACITY_COUNT, stock.slotCapacity);
    for (int good = 0; good < stock.goods; ++good) {
      inventory->AddItems(Item(good), stock.piecesEach, 0.5f);
      counts[Item(good)] = stock.piecesEach;
      held += stock.piecesEach;
    }
  }
  static int Item(int good) { return 1 + good * 3; }

  // One round: add 7 of each good, count it, take 7 away again.
  long Ours() {
    long total = 0;
    float quality = 0.0f;
    for (int good = 0; good < stock.goods; ++good) {
      int const item = Item(good);
      inventory->AddItems(item, 7, 0.5f);
      total += inventory->GetItemCnt(item);
      total += inventory->RemoveItems(item, 7, quality);
    }
    return total;
  }
  long Anchor() {
    long total = 0;
    long const limit = static_cast<long>(stock.slots) * stock.slotCapacity;
    for (int good = 0; good < stock.goods; ++good) {
      int const item = Item(good);
      int& count = counts[item];
      int const added = static_cast<int>(std::min<long>(7, limit - held));
      count += added;
      held += added;
      total += counts.find(item)->second;
      int const taken = std::min(count, 7);
      count -= taken;
      held -= taken;
      total += taken;
    }
    return total;
  }

  st_Stock stock;
  cl_SmartPointer<cl_Inventory> inventory = new cl_Inventory();
  std::map<int, int> counts;
  long held = 0;  // pieces over all goods, against the stock's capacity
};

void InventoryRun(benchmark::State& state, st_Stock const& stock) {
  st_InventoryScene scene(stock);
  auto ours = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(scene.Ours()); }, 10);
  };
  auto anchor = [&] {
    return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(scene.Anchor()); }, 10);
  };
  for (auto _ : state) benchmark::DoNotOptimize(scene.Ours());
  state.SetItemsProcessed(state.iterations() * stock.goods);
  state.counters["vs_std_map"] = yarvo::bench::MedianRatio(ours, anchor);
}

void BM_InventoryBuilding1000Slots(benchmark::State& state) { InventoryRun(state, kBuilding); }
BENCHMARK(BM_InventoryBuilding1000Slots)->Unit(benchmark::kMicrosecond);

void BM_InventoryMarket200Slots(benchmark::State& state) { InventoryRun(state, kMarket); }
BENCHMARK(BM_InventoryMarket200Slots)->Unit(benchmark::kMicrosecond);

}  // namespace
