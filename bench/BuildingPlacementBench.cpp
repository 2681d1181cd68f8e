// The free-place check of a building (`IsBuildingPlaceValid`) with 100, 1,000 and 10,000 buildings
// in the world's spatial index: towers on a grid 1,000 apart (a tower's footprint is compared,
// never refused by its centre), the place in a gap between them, so that every test of the check
// runs and about the same towers lie within its 3,000. The cost must stay flat in the count. The
// anchor is the part a user could not do without: the index's own `Find` of the buildings within
// 3,000 of the same place, timed alone in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "LocatorFile.h"
#include "OutdoorBenchWorld.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SpacialObjectIndex.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

constexpr float kBuildingPlacementSpacing = 1000.0f;
constexpr char kBuildingPlacementSql[] = R"(
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'buildings/', 'Box');
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  model INTEGER, buildmode INTEGER, isbuildable INTEGER);
INSERT INTO Buildings VALUES (1, 'Box', 2, 6, 1, 1, 2, 1);
INSERT INTO Buildings VALUES (2, 'Tower', 3, 30, 1, 1, 2, 1);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'building', NULL);
)";

// The world: its terrain object and the path finder's description of the flat ground, every cell
// plain ground for people, and `count` towers on a square grid around the origin.
struct st_Field {
  explicit st_Field(int count) {
    locatorfile::WriteLocatorFile(outdoor.folder, "buildings/Box",
                                  {{"walledge1", {-100, 0, -100}},
                                   {"walledge2", {100, 0, -100}},
                                   {"walledge3", {100, 0, 100}},
                                   {"walledge4", {-100, 0, 100}}});
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    yarvo::drawcore::i_Scene3D* scene = outdoor.NewScene();
    world->SetTerrain3D(scene);
    yarvo::drawcore::i_Terrain3D* ground = scene->GetTerrain();
    for (int y = 0; y < ground->GetMaterialMapHeight(); ++y)
      for (int x = 0; x < ground->GetMaterialMapWidth(); ++x) ground->SetTerrainType(x, y, 5);
    yarvo::kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    terrain = world->CreateNewObject("cl_Terrain", &named);
    auto* finder = yarvo::DynamicCast<yarvo::playcore::cl_PathFinder>(world->GetPathFinder());
    finder->InformAboutTerrain(scene, world);
    finder->CreateTerrainTypeInfo("TERRAIN", world->GetTerrainID());
    finder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR))->SetFactor(5, 1.0f);
    world->InitPhysicsData();
    int const side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", 2);
    for (int i = 0; i < count; ++i) {
      auto* tower = yarvo::DynamicCast<cl_Building>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Building", &properties)));
      float const x =
          (static_cast<float>(i % side) - static_cast<float>(side / 2)) * kBuildingPlacementSpacing;
      float const z =
          (static_cast<float>(i / side) - static_cast<float>(side / 2)) * kBuildingPlacementSpacing;
      tower->SetPosition({x, 0.0f, z});
    }
  }
  ~st_Field() {
    world->Exit();
    world = nullptr;
  }

  bool Ours() {
    cl_Vector3 rotation;
    yarvo::kernel::cl_String reason;
    bool align = true;
    return world->IsBuildingPlaceValid(nullptr, 1, place, rotation, reason, align);
  }
  size_t Anchor() {
    found.clear();
    world->GetSpacialObjIndex()->Find(found, place, 3000, -1, 0, &cl_Building::m_cs);
    return found.size();
  }

  yarvo::bench::st_OutdoorBenchWorld outdoor{"placement", kBuildingPlacementSql, 4};
  cl_SmartPointer<cl_OrvelWorld> world;
  yarvo::playcore::cl_SimObject* terrain = nullptr;  // the world holds it
  cl_Vector3 place{kBuildingPlacementSpacing * 0.5f, 0.0f, kBuildingPlacementSpacing * 0.5f};
  std::vector<yarvo::playcore::cl_SimObject*> found;
};

void BM_IsBuildingPlaceValidAmongBuildings(benchmark::State& state) {
  st_Field field(static_cast<int>(state.range(0)));
  if (!field.Ours() || field.Anchor() < 20) {
    state.SkipWithError("the place is not free among its towers as the benchmark sets it up");
    return;
  }
  size_t sink = 0;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { sink += field.Ours(); }, 200); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { sink += field.Anchor(); }, 200); };
  double const ratio = yarvo::bench::MedianRatio(ours, anchor);
  for (auto _ : state) benchmark::DoNotOptimize(field.Ours());
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations());
  state.counters["towers_near"] = static_cast<double>(field.Anchor());
  state.counters["vs_index_find"] = ratio;
}
BENCHMARK(BM_IsBuildingPlaceValidAmongBuildings)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
