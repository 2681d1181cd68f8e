// The five-minute production step of 50 owned bakeries with 20 producing workers each (one
// group per bakery: bread from flour, a run of one hour completing about once a step), beside
// the five-minute ping of 50 bakeries of the same kind without workers, in the same run. Each
// round gives the stocks back their flour and takes the bread out, so every round does the same
// work. The counter is the median ratio of the staffed bakeries' processor time over the empty
// ones': what the workers and their runs add to a building's five minutes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "ItemTablesDatabase.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kProductionStepWorkshops = 50;
constexpr int kWorkers = 20;
constexpr int kFlour = 2;
constexpr int kBread = 3;
constexpr int kFlourKept = 600;

// A bakery whose bakers work around the clock, so that hired workers produce at any hour.
constexpr char kProductionStepSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (5, 'dying', NULL);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 1, 1, 0);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, classid INTEGER, working_time INTEGER, working_start INTEGER,
  gender INTEGER);
INSERT INTO Professions VALUES (1, 1, 24, 0, 2);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER, price INTEGER, basehp INTEGER,
  buildmode INTEGER, buildtime INTEGER, isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (1, 'Bakery', 2, 6, 1, 0, 20, 0, 0, 1000, 400, 1, 10, 1, NULL);
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, datatype INTEGER,
  substlevel INTEGER, buildcount INTEGER, buildtime REAL, fixedprice REAL, weight REAL, slot INTEGER,
  min_stock INTEGER, max_stock INTEGER, costmodifier REAL, datavalue INTEGER, prod1 INTEGER, nr1 INTEGER,
  prod2 INTEGER, nr2 INTEGER, prod3 INTEGER, nr3 INTEGER);
INSERT INTO Items VALUES (2, 'Flour', 2, 2, 0, 0, 2, 1.0, 9.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (3, 'Bread', 3, 2, 4, 1, 4, 1.0, 7.0, 1.0, 0, 10, 40, 1.0, 0, 2, 1, 0, 0, 0, 0);
)";

struct st_Bakeries {
  st_Bakeries() {
    world->SetRenderable(false);
    world->Init();
    cl_OrvelObject::InitState();
    yarvo::kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    if (!world->CreateNewObject("cl_Terrain", &named)) return;
    for (int i = 0; i < 2 * kProductionStepWorkshops; ++i) {
      cl_Building* bakery =
          cl_Building::Create({static_cast<float>(i) * 50.0f, 0, 0}, {0, 0, 0}, world, nullptr, 1);
      cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, false, false);
      auto* owner = yarvo::DynamicCast<cl_Sim>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Sim", nullptr)));
      if (!bakery || !dynasty || !owner || !dynasty->AddMember(*owner) ||
          !bakery->Buy(owner, BM_NOPAY))
        return;
      Restock(bakery);
      bool const staffed = i < kProductionStepWorkshops;
      (staffed ? staffedBakeries : emptyBakeries).push_back(bakery);
      for (int w = 0; staffed && w < kWorkers; ++w) {
        auto* sim = yarvo::DynamicCast<cl_Sim>(
            static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Sim", nullptr)));
        if (!sim) return;
        sim->MakeCharacterSystem();
        sim->SetWorkingPlace(bakery);
        sim->SetProduceItemID(bakery->GetID(), kBread, -1);
        sim->SetProducing(true);
      }
    }
    ready = true;
  }
  ~st_Bakeries() { world->Exit(); }

  // The stock as each round starts: flour enough, no bread.
  static void Restock(cl_Building* bakery) {
    cl_Inventory* stock = bakery->GetInventory(INVENTORY_STD);
    float quality = 0.0f;
    stock->RemoveItems(kBread, stock->GetItemCnt(kBread), quality);
    int const flour = stock->GetItemCnt(kFlour);
    if (flour < kFlourKept) stock->AddItems(kFlour, kFlourKept - flour, 9.0f);
  }
  void Staffed() {
    for (cl_Building* bakery : staffedBakeries) {
      bakery->Ping5Minutes();
      Restock(bakery);
    }
  }
  void Empty() {
    for (cl_Building* bakery : emptyBakeries) {
      bakery->Ping5Minutes();
      Restock(bakery);
    }
  }

  yarvo::bench::st_ItemTablesDatabase database{"production-step", kProductionStepSql};
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  std::vector<cl_Building*> staffedBakeries;
  std::vector<cl_Building*> emptyBakeries;
  bool ready = false;
};

void BM_ProductionStepOfStaffedWorkshops(benchmark::State& state) {
  st_Bakeries scene;
  if (!scene.ready) {
    state.SkipWithError("the bakeries could not be set up");
    return;
  }
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.Staffed(); }, 1); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { scene.Empty(); }, 1); };
  for (auto _ : state) scene.Staffed();
  int running = 0;
  for (cl_Building* bakery : scene.staffedBakeries)
    running += static_cast<int>(bakery->GetProductions().size());
  benchmark::DoNotOptimize(running);
  if (running != kProductionStepWorkshops) state.SkipWithError("a bakery stopped producing");
  state.SetItemsProcessed(state.iterations() * kProductionStepWorkshops * kWorkers);
  state.counters["vs_empty_workshops"] = yarvo::bench::MedianRatio(ours, anchor);
}
BENCHMARK(BM_ProductionStepOfStaffedWorkshops)->Unit(benchmark::kMicrosecond);

}  // namespace
