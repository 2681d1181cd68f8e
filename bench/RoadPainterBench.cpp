// One road painted across a grid of 1024 x 1024 cells (seeded blocks and walls with gaps, as the
// path benchmarks have them), from a building near the west edge to its settlement near the east
// edge. The anchor is the path finder's own cell A* (the path grid's direct search) between the
// same two cells on the same grid, which a user would reach for to find the way. Each round
// restores the grid before it starts, outside the time. Counters: milliseconds of each
// side, the nodes the painter made and the ratio of the times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "OutdoorBenchWorld.h"
#include "PathBenchMap.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/PropertyHolder.h"
#include "drawcore/VectorProperty.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/RoadPainter.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/PathTesting.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;
using GridCell = yarvo::services::tc_Vector2<int>;

// The outdoor world is asked for one more than this, 1025, and the set-up goes on only if the
// material map is 1024 wide.
constexpr int kRoadPainterCells = 1024;
constexpr int kOpenType = 5, kWallType = 12;  // terrain types of the grid's search
constexpr int kGround = 1, kBlocked = 7;      // ground materials of the painter's search
// A pattern of its own, so the factors for terrain types stay apart from those for ground
// materials in pattern 0.
constexpr int kGridPattern = 1;
constexpr char kRoadPainterSql[] = R"(
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (1, 'farm', 0, 0, 0);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  model INTEGER, buildmode INTEGER, isbuildable INTEGER);
INSERT INTO Buildings VALUES (1, 'Farm', 2, 1, 1, 0, 1, 1);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

// Holds one obstacle map in two forms, ground materials for the painter and terrain types for the
// grid, so both searches face the same walls. An early return from the constructor leaves ready
// false, and the scene must not be used then.
struct st_Land {
  st_Land() {
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    yarvo::kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    terrain = world->CreateNewObject("cl_Terrain", &named);
    scene = outdoor.NewScene();
    world->SetTerrain3D(scene);
    ground = scene ? scene->GetTerrain() : nullptr;
    finder = yarvo::DynamicCast<yarvo::playcore::cl_PathFinder>(world->GetPathFinder());
    if (!terrain || !ground || !finder || ground->GetMaterialMapWidth() != kRoadPainterCells)
      return;
    finder->InformAboutTerrain(scene, world);
    yarvo::playcore::cl_PathTerrainTypeInfo* info =
        finder->CreateTerrainTypeInfo("TERRAIN", terrain->GetID());
    if (!info || !info->GetMap()) return;
    info->GetMap()->AllowSegmenting(false);  // the cell search alone
    // kGround (1) falls in this range and gets 1.0; kBlocked (7) lies outside it and is given no
    // factor here.
    for (unsigned char material = 0; material <= 5; ++material)
      finder->GetPrefPattern(0)->SetFactor(material, 1.0f);
    finder->GetPrefPattern(kGridPattern)->SetFactor(kOpenType, 1.0f);
    finder->GetPrefPattern(kGridPattern)->SetFactor(kWallType, 0.0f);

    // The map is stored row by row: cell x = 6, z = 515 is entry 515 * 1024 + 6 = 527366.
    std::vector<unsigned char> const map = yarvo::bench::MakeMap(kRoadPainterCells);
    for (int z = 0; z < kRoadPainterCells; ++z)
      for (int x = 0; x < kRoadPainterCells; ++x) {
        bool const wall =
            map[static_cast<size_t>(z) * kRoadPainterCells + x] == yarvo::bench::kWall;
        ground->SetMaterialAt(x, z, wall ? kBlocked : kGround);
        ground->SetTerrainType(x, z, static_cast<unsigned char>(wall ? kWallType : kOpenType));
      }
    // Clear ground round both ends, so that the stamp fits at the very cells.
    for (GridCell end : {start, goal})
      for (int dz = -2; dz <= 2; ++dz)
        for (int dx = -3; dx <= 3; ++dx) {
          // The y of a GridCell is the map's z. The cleared patches are 7 by 5 cells: x 3 to 9, z
          // 513 to 517 at the start, and x 1014 to 1020, z 505 to 509 at the goal, all inside the
          // map. Both forms are cleared, or the two searches would differ.
          ground->SetMaterialAt(end.x + dx, end.y + dz, kGround);
          ground->SetTerrainType(end.x + dx, end.y + dz, kOpenType);
        }
    // Taken after the ends are cleared but before the settlement and the building are made, so
    // whatever these might do to the ground is not part of it. Restore relies on this order, z
    // outside and x inside.
    for (int z = 0; z < kRoadPainterCells; ++z)
      for (int x = 0; x < kRoadPainterCells; ++x)
        pristine.push_back({ground->GetMaterialAt(x, z), ground->GetTerrainType(x, z)});

    yarvo::kernel::cl_PropertyHolder properties;
    yarvo::drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", At(goal));
    settlement = yarvo::DynamicCast<cl_Settlement>(
        static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Settlement", &properties)));
    if (!settlement) return;
    settlement->SetPosition(At(goal));
    building = cl_Building::Create(At(start), {0, 0, 0}, world, settlement, 1);
    // Made last, once the terrain's type info, the pattern's factors and the cells are in place.
    grid.reset(
        yarvo::playcore::st_PathGridTesting::CreateGrid(*finder, terrain->GetID(), kGridPattern));
    ready = building && grid;
  }
  // The grid came from the world's path finder, so it goes before the world. The building and the
  // settlement were made in the world and are merely forgotten here, not deleted. World is set
  // before the constructor's first return, so Exit has a world to act on in every case.
  ~st_Land() {
    grid.reset();
    building = nullptr;
    settlement = nullptr;
    world->Exit();
    world = nullptr;
  }

  // Turns a cell into a world position at height 0, with the cell's y becoming the world's z.
  cl_Vector3 At(GridCell c) const {
    return {ground->MaterialMapToWorldX(c.x), 0.0f, ground->MaterialMapToWorldY(c.y)};
  }
  // Writes both forms of all 1,048,576 cells back, which is why the callers keep it out of the
  // timed part.
  void Restore() {
    size_t i = 0;
    for (int z = 0; z < kRoadPainterCells; ++z)
      for (int x = 0; x < kRoadPainterCells; ++x, ++i) {
        ground->SetMaterialAt(x, z, pristine[i].first);
        ground->SetTerrainType(x, z, static_cast<unsigned char>(pristine[i].second));
      }
  }

  // Start is (6, 515) and goal (1017, 507), each six cells from its edge, which leaves room for
  // the cleared patch of three cells to either side.
  GridCell const start{6, kRoadPainterCells / 2 + 3};
  GridCell const goal{kRoadPainterCells - 7, kRoadPainterCells / 2 - 5};
  // Declared before world, so it is set up before the constructor's body runs and outlives the
  // world on the way out.
  yarvo::bench::st_OutdoorBenchWorld outdoor{"road", kRoadPainterSql, kRoadPainterCells + 1};
  cl_SmartPointer<cl_OrvelWorld> world;
  yarvo::playcore::cl_SimObject* terrain = nullptr;
  yarvo::drawcore::i_Scene3D* scene = nullptr;
  yarvo::drawcore::i_Terrain3D* ground = nullptr;
  yarvo::playcore::cl_PathFinder* finder = nullptr;
  cl_Settlement* settlement = nullptr;
  cl_Building* building = nullptr;
  std::unique_ptr<yarvo::playcore::cl_PathGrid> grid;
  std::vector<std::pair<int, int>> pristine;
  bool ready = false;
};

void BM_RoadAcross1024AgainstPathGridAStar(benchmark::State& state) {
  st_Land land;
  if (!land.ready) {
    state.SkipWithError("the road's world could not be set up");
    return;
  }
  bool painted = true, found = true;
  double nodes = 0.0, oursMs = 0.0, theirsMs = 0.0;
  int rounds = 0;
  auto ours = [&] {
    land.Restore();
    // A new painter each round, built outside the time, so the node count read below belongs to
    // this round's road.
    cl_PathPatternPainter painter;
    // The call stands left of the && so that it still runs after an earlier failure, while one
    // failed round keeps painted false for good.
    double const seconds = yarvo::bench::CpuSecondsFor(
        [&] { painted = painter.ConnectObjects(land.building, land.settlement) && painted; }, 1);
    nodes = static_cast<double>(painter.GetNodeCount());
    oursMs += seconds * 1000.0;
    ++rounds;
    return seconds;
  };
  auto anchor = [&] {
    // Needed here too: otherwise the road from the painter's last round would still be on the
    // ground.
    land.Restore();
    double const seconds = yarvo::bench::CpuSecondsFor(
        [&] { found = land.grid->FindPathDirect(land.start, land.goal, 0.0f) != nullptr && found; },
        1);
    theirsMs += seconds * 1000.0;
    return seconds;
  };
  // The lambdas also add to the totals below, so the milliseconds cover all the rounds MedianRatio
  // runs.
  for (auto _ : state) state.counters["ratio"] = yarvo::bench::MedianRatio(ours, anchor, 5);
  if (!painted || !found) {
    // When both sides failed, the painter's failure is the one reported.
    state.SkipWithError(painted ? "the path grid found no way" : "the painter painted no road");
    return;
  }
  // Means over the rounds, whereas ratio is a median, so dividing these two need not give exactly
  // ratio. Rounds is counted in ours alone and serves both, which holds as long as the two sides
  // run equally often.
  state.counters["ms_ours"] = oursMs / rounds;
  state.counters["ms_grid_astar"] = theirsMs / rounds;
  state.counters["painter_nodes"] = nodes;
}
// One iteration is enough, as it already holds several rounds. The time the library prints
// includes the restores, so the counters are the figures to compare.
BENCHMARK(BM_RoadAcross1024AgainstPathGridAStar)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
