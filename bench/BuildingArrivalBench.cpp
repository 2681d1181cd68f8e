// 5,000 movers asking 1,000 buildings where to stop (`GetMoveToVector`: the entrance, the ring
// search over the terrain's path map from the mover's seeded index) and for three cached locators
// by name, on the 1,024 x 1,024 obstacle map: the sample house scaled down to a town of 32 x 32
// houses 32 cells apart. Beside it what a user would write with the same answers at hand: a
// `std::map` look-up of the same names and the path finder's passability test of the same cells,
// in the order the search tried them. Counter: the median ratio of our processor time over the
// anchor's, rounds interleaved.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "../orvelgameobjects/SourceCode/Buildings/BuildingShared.h"
#include "AnchorRatio.h"
#include "ItemTablesDatabase.h"
#include "LocatorFile.h"
#include "PathBenchGround.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
using Cell = services::tc_Vector2<int>;

constexpr int kBuildingArrivalMapSize = 1024;
constexpr int kBuildingArrivalGrid = 32;  // 32 x 32 = 1,024 houses, of which the first 1,000 stand
constexpr int kBuildingArrivalBuildings = 1000;
constexpr int kBuildingArrivalMovers = 5000;
constexpr int kBuildingArrivalPattern = 1;
constexpr char const* kNames[] = {"Entry1", "Smoke1", "Light1"};

constexpr char kBuildingArrivalSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (4, 'dead', NULL);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (2, 'residence', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (11, 'buildings/', 'House');
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER, price INTEGER, basehp INTEGER,
  buildmode INTEGER, buildtime INTEGER, isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (2, 'Residence1', 1, 2, 1, 0, 4, 0, 11, 1500, 600, 1, 16, 1, NULL);
)";

// The movers' behaviour: one pattern for every area; they stand still.
class cl_BenchArrivalBehavior : public i_MovementBehavior {
 public:
  char const* NameOfClass() const override { return "cl_BenchArrivalBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }
  st_ObjectCreateStruct* GetCreateStruct() const override { return Struct(); }
  static cl_Root* Make() { return new cl_BenchArrivalBehavior(); }
  static st_ObjectCreateStruct* Struct() {
    static st_ObjectCreateStruct cs("cl_BenchArrivalBehavior", &Make, &i_MovementBehavior::m_cs, 0);
    return &cs;
  }
  float Move(float, cl_Vector3 const&, float, float, cl_Vector3&, cl_Vector3&,
             cl_Vector3&) override {
    return 0.0f;
  }
  float RunAnims(cl_Vector3 const&, cl_Vector3 const&, float, float) override { return 0.0f; }
  int GetActualPathPrefID(int, bool) override { return kBuildingArrivalPattern; }
  int GetAnimationLoopByState() override { return -1; }
};

struct st_BuildingArrivalTown {
  st_BuildingArrivalTown() {
    cl_BenchArrivalBehavior::Struct();
    // The sample house, scaled down to 12 cells a side: corners, entrance, smoke and a light.
    locatorfile::WriteLocatorFile(folder.folder, "buildings/House",
                                  {{"walledge1", {-6, 0, -6}},
                                   {"walledge2", {6, 0, -6}},
                                   {"walledge3", {6, 0, 6}},
                                   {"walledge4", {-6, 0, 6}},
                                   {"entry1", {0, 0, 7}},
                                   {"Smoke1", {2, 20, 0}},
                                   {"Light1", {1, 8, 7}}});
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    if (!ground.Init(*world, kBuildingArrivalMapSize, kBuildingArrivalPattern)) return;
    pattern = ground.pattern;

    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    playcore::cl_SimObject* terrain = world->CreateNewObject("cl_Terrain", &named);
    if (!terrain || !ground.AddMap(terrain->GetID())) return;
    map = ground.map;
    if (world->GetTerrainID() != terrain->GetID()) return;

    for (int i = 0; i < kBuildingArrivalBuildings; ++i) {
      Cell const cell{16 + (i % kBuildingArrivalGrid) * 32, 16 + (i / kBuildingArrivalGrid) * 32};
      cl_Building* house =
          cl_Building::Create(map->Convert2DTo3D(cell), {0, 0, 0}, world, nullptr, 2);
      if (!house) return;
      house->SetupPathData();
      if (!house->GetLocator("Smoke1")) return;  // the locators were not read
      buildings.push_back(house);
      // The anchor's table of the same names.
      std::map<std::string, playcore::cl_Position*>& table = tables.emplace_back();
      for (char const* name : kNames) table[name] = house->GetLocator(name);
    }
    for (int i = 0; i < kBuildingArrivalMovers; ++i) {
      auto* mover = DynamicCast<cl_MovingSimObject>(
          static_cast<cl_Root*>(world->CreateNewObject("cl_MovingSimObject", nullptr)));
      if (!mover || !mover->GetMoveCtrl()) return;
      mover->SetMoveArea(terrain, true);
      if (!mover->GetMoveCtrl()->Init(
              cl_SmartPointer<i_MovementBehavior>(new cl_BenchArrivalBehavior()), mover, nullptr))
        return;
      movers.push_back(mover);
      // The cells the search tries for this mover at its building, in order, up to the first
      // passable one: the anchor tests the same.
      cl_Building* house = buildings[static_cast<size_t>(i % kBuildingArrivalBuildings)];
      cl_Vector3 const entry = house->GetLocator("Entry1")->GetPosition();
      std::vector<Cell>& tried = cells.emplace_back();
      arrival::MoverSpot(entry, entry - house->GetPosition(), 0.0f, 0.0f,
                         mover->GetParkingDistance(), mover->GetLoadingDistance(),
                         mover->GetFixedRandomValue(), [&](cl_Vector3 const& candidate) {
                           Cell cell;
                           if (!map->Convert3DTo2D(candidate, cell)) return false;
                           tried.push_back(cell);
                           return pattern->IsPassable(map->GetTerrainType(cell.x, cell.y), false);
                         });
    }
    ok = true;
  }
  ~st_BuildingArrivalTown() {
    movers.clear();
    buildings.clear();
    if (world->IsInitialized()) world->Exit();
    world = nullptr;
  }

  float Ours() {
    float sum = 0.0f;
    for (size_t i = 0; i < movers.size(); ++i) {
      cl_Building* house = buildings[i % buildings.size()];
      sum += house->GetMoveToVector(movers[i], 0.0f, 0.0f).x;
      for (char const* name : kNames) sum += house->GetLocator(name)->GetPosition().y;
    }
    return sum;
  }
  float Anchor() {
    float sum = 0.0f;
    for (size_t i = 0; i < movers.size(); ++i) {
      std::map<std::string, playcore::cl_Position*> const& table = tables[i % tables.size()];
      for (Cell const& cell : cells[i]) {
        sum += 1.0f;
        if (pattern->IsPassable(map->GetTerrainType(cell.x, cell.y), false)) break;
      }
      for (char const* name : kNames) sum += table.find(name)->second->GetPosition().y;
    }
    return sum;
  }

  bench::st_ItemTablesDatabase folder{"arrival", kBuildingArrivalSql};
  services::cl_LogCapture quiet;
  bench::st_PathBenchGround ground;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  playcore::cl_PathTerrainTypeMap* map = nullptr;
  playcore::cl_PathTerrainTypePreferencePattern* pattern = nullptr;
  std::vector<cl_Building*> buildings;  // the world holds them
  std::vector<cl_MovingSimObject*> movers;
  std::vector<std::map<std::string, playcore::cl_Position*>> tables;
  std::vector<std::vector<Cell>> cells;
  bool ok = false;
};

void BM_BuildingArrival5000MoversAt1000Buildings(benchmark::State& state) {
  st_BuildingArrivalTown town;
  if (!town.ok) {
    state.SkipWithError("the town could not be set up");
    return;
  }
  float sink = 0.0f;
  auto ours = [&] { return bench::CpuSecondsFor([&] { sink += town.Ours(); }, 3); };
  auto anchor = [&] { return bench::CpuSecondsFor([&] { sink += town.Anchor(); }, 3); };
  double const ratio = bench::MedianRatio(ours, anchor);
  for (auto _ : state) benchmark::DoNotOptimize(town.Ours());
  benchmark::DoNotOptimize(sink);
  size_t tried = 0;
  for (std::vector<Cell> const& cells : town.cells) tried += cells.size();
  state.SetItemsProcessed(state.iterations() * kBuildingArrivalMovers);
  state.counters["vs_map_and_passability"] = ratio;
  state.counters["cells_tried"] = static_cast<double>(tried);
}
BENCHMARK(BM_BuildingArrival5000MoversAt1000Buildings)->Unit(benchmark::kMillisecond);

}  // namespace
