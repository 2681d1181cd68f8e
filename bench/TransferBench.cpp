// The market's transfer of goods against money. First, 10,000 purchases of one unit each, beside
// the same price look-ups, inventory moves, bookings and counters made directly: the counter is
// the median ratio of our processor time over the direct code's. Second, one purchase of 10,000
// units by a buyer with money for about 100, beside lowering the count one unit at a time and
// pricing every count on the way: the counter is our time over that lowering's, and a run whose
// count differs from the lowering's is reported as an error.
#include <benchmark/benchmark.h>

#include <string>

#include "AnchorRatio.h"
#include "BuildingTablesSql.h"
#include "ItemTablesDatabase.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kGrain = 1;  // raw, fixed price
constexpr int kTool = 2;   // a supply made of grain, priced by the market's stock
constexpr int kPurchases = 10000;

constexpr char kTablesSql[] =
    "CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, "
    "impactvalue INTEGER);\n"
    "CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, "
    "buildcount INTEGER, "
    "buildtime REAL, fixedprice REAL, min_stock INTEGER, max_stock INTEGER, prod1 INTEGER, nr1 "
    "INTEGER);\n"
    "INSERT INTO Items VALUES (1, 'Grain', 1, 1, 2, 1.0, 4.0, 20, 70, 0, 0);\n"
    "INSERT INTO Items VALUES (2, 'Tool', 4, 2, 1, 1.0, 0.0, 10, 10, 1, 2);\n";

// A town with its market, and a workshop of a dynasty that buys there.
struct st_TransferScene {
  st_TransferScene() {
    world->SetRenderable(false);
    world->Init();
    town = new cl_Settlement();
    town->SetID(world->GetNextObjectID());
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Market");
    market = yarvo::DynamicCast<cl_Market>(world->CreateNewObject("cl_Market", &properties));
    town->AddChild(*market);
    market->SetSettlement(town);
    market->GameStart();
    dynasty = yarvo::DynamicCast<cl_Dynasty>(world->CreateNewObject("cl_Dynasty", nullptr));
    workshop = yarvo::DynamicCast<cl_Building>(world->CreateNewObject("cl_Building", nullptr));
    dynasty->AddBuilding(*workshop);
    workshop->SetSettlement(town);
    // Room for every unit bought.
    workshop->GetInventory(INVENTORY_STD)->SetSlotCapacity(EN_CAPACITY_COUNT, kPurchases);
  }
  ~st_TransferScene() { world->Exit(); }
  bool Valid() const { return market && dynasty && workshop; }

  // The market holds `stock` units of the item, the workshop none, the dynasty `money`.
  void Reset(int item, int stock, float money) {
    cl_Inventory* shelf = market->GetInventory(INVENTORY_STD);
    float value = 0.0f;
    shelf->RemoveItems(item, shelf->GetItemCnt(item), value);
    shelf->AddItems(item, stock, 0.0f);
    cl_Inventory* store = workshop->GetInventory(INVENTORY_STD);
    store->RemoveItems(item, store->GetItemCnt(item), value);
    dynasty->ChangeMoney(money - dynasty->GetMoney(), "Start", true);
    cl_Market::t_Item& record = *market->GetItemInfo(item);
    record.in = record.out = 0.0f;
    record.dynamic = false;
    record.dynamicMinutes = 0;
  }

  // The purchases through the transfer; the units bought.
  int OursOneByOne() {
    int bought = 0;
    for (int i = 0; i < kPurchases; ++i) {
      int moved = 0;
      cl_Market::Transfer(workshop, workshop, market, INVENTORY_STD, INVENTORY_STD, kGrain, 1,
                          false, &moved, nullptr, false);
      bought += moved;
    }
    return bought;
  }
  // The same purchases made directly: the price, the stock moved, the money booked, the counter.
  int DirectOneByOne() {
    cl_Inventory* shelf = market->GetInventory(INVENTORY_STD);
    cl_Inventory* store = workshop->GetInventory(INVENTORY_STD);
    cl_Market::t_Item& record = *market->GetItemInfo(kGrain);
    int bought = 0;
    for (int i = 0; i < kPurchases; ++i) {
      int const price = market->GetPriceBuy(kGrain, 1);
      if (workshop->GetMoney() < static_cast<float>(price)) continue;
      workshop->ChangeMoney(-static_cast<float>(price), "WaresBought", true);
      float value = 0.0f;
      shelf->RemoveItems(kGrain, 1, value);
      store->AddItems(kGrain, 1, static_cast<float>(price));
      record.out += 1.0f;
      market->StartTradingItem(kGrain);
      ++bought;
    }
    return bought;
  }

  // One purchase of all the units wanted; the units bought.
  int OursLarge() {
    int moved = 0;
    cl_Market::Transfer(workshop, workshop, market, INVENTORY_STD, INVENTORY_STD, kTool, kPurchases,
                        false, &moved, nullptr, false);
    return moved;
  }
  // The count lowering one unit at a time reaches, every count priced on the way.
  int UnitLowering() const {
    float const money = workshop->GetMoney();
    int count = kPurchases;
    while (count > 1 && static_cast<float>(market->GetPriceBuy(kTool, count)) > money) --count;
    return count;
  }
  float MoneyForAHundred() const {
    return static_cast<float>(market->GetPriceBuy(kTool, 100)) + 0.5f;
  }

  yarvo::bench::st_ItemTablesDatabase tables{
      "transfer", std::string(worldtest::kBuildingTablesSql) + kTablesSql};
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  cl_SmartPointer<cl_Settlement> town;
  cl_Market* market = nullptr;
  cl_Dynasty* dynasty = nullptr;
  cl_Building* workshop = nullptr;
};

void BM_Transfer10000OneUnitPurchases(benchmark::State& state) {
  st_TransferScene scene;
  if (!scene.Valid()) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  float const money = 1.0e7f;
  int oursBought = 0, directBought = 0;
  auto ours = [&] {
    scene.Reset(kGrain, kPurchases, money);
    return yarvo::bench::CpuSecondsFor([&] { oursBought = scene.OursOneByOne(); }, 1);
  };
  auto direct = [&] {
    scene.Reset(kGrain, kPurchases, money);
    return yarvo::bench::CpuSecondsFor([&] { directBought = scene.DirectOneByOne(); }, 1);
  };
  double const ratio = yarvo::bench::MedianRatio(ours, direct);
  if (oursBought != kPurchases || directBought != kPurchases)
    state.SkipWithError("not every purchase went through");
  for (auto _ : state) {
    state.PauseTiming();
    scene.Reset(kGrain, kPurchases, money);
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.OursOneByOne());
  }
  state.SetItemsProcessed(state.iterations() * kPurchases);
  state.counters["vs_direct"] = ratio;
}
BENCHMARK(BM_Transfer10000OneUnitPurchases)->Unit(benchmark::kMillisecond);

void BM_TransferLargePurchaseLowered(benchmark::State& state) {
  st_TransferScene scene;
  if (!scene.Valid()) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  auto reset = [&] {
    scene.Reset(kTool, kPurchases, 0.0f);
    scene.dynasty->ChangeMoney(scene.MoneyForAHundred(), "Start", true);
  };
  int oursMoved = 0, lowered = 0;
  auto ours = [&] {
    reset();
    return yarvo::bench::CpuSecondsFor([&] { oursMoved = scene.OursLarge(); }, 1);
  };
  auto lowering = [&] {
    reset();
    return yarvo::bench::CpuSecondsFor([&] { lowered = scene.UnitLowering(); }, 1);
  };
  double const ratio = yarvo::bench::MedianRatio(ours, lowering, 3);
  if (oursMoved != lowered || oursMoved < 100)
    state.SkipWithError("the count differs from the unit lowering's");
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.OursLarge());
  }
  state.counters["moved"] = oursMoved;
  state.counters["vs_unit_lowering"] = ratio;
}
BENCHMARK(BM_TransferLargePurchaseLowered)->Unit(benchmark::kMillisecond);

}  // namespace
