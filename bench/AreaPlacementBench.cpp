// A building placed on a plot area of 400 blocks (a square of 100 blocks a side) that holds 100
// attached buildings: `PositionBuilding` walks every block, tests the run, the back corners and
// the footprint of every building. The anchor is the part a user could not do without: the
// polygon-overlap calls (`AreasOverlapping`) of the same candidates against the same footprints,
// timed alone in the same run. The ratio says what the search costs around them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "LocatorFile.h"
#include "OutdoorBenchWorld.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Renderer.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

constexpr int kAreaPlacementBuildings = 100;
constexpr float kAreaPlacementSide = 20000.0f;  // 100 blocks of 200
constexpr char kAreaPlacementSql[] = R"(
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
  standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (1, 'farm', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'buildings/', 'House');
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
  model INTEGER, buildmode INTEGER, isbuildable INTEGER);
INSERT INTO Buildings VALUES (1, 'House', 2, 1, 1, 1, 1, 1);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

// The plot area's world: a data root with the house's locators and the database, the stand-in
// renderer's flat outdoor scene, and the area with its buildings.
struct st_AreaPlacementTown {
  st_AreaPlacementTown() {
    locatorfile::WriteLocatorFile(outdoor.folder, "buildings/House",
                                  {{"walledge1", {-100, 0, -100}},
                                   {"walledge2", {100, 0, -100}},
                                   {"walledge3", {100, 0, 100}},
                                   {"walledge4", {-100, 0, 100}}});
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();

    world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    world->SetTerrain3D(outdoor.NewScene());

    area = yarvo::DynamicCast<cl_AreaBuildings>(
        static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_AreaBuildings", nullptr)));
    // The points come as a loaded world brings them: through the area's record.
    std::vector<cl_Vector3> const square = {{0, 0, 0},
                                            {kAreaPlacementSide, 0, 0},
                                            {kAreaPlacementSide, 0, kAreaPlacementSide},
                                            {0, 0, kAreaPlacementSide}};
    SetPoints(square);
    area->Update();
    // A house on every fourth block: every side keeps free runs between them.
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", 1);
    for (int i = 0; i < kAreaPlacementBuildings; ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Building", &properties)));
      st_SideBlock const& block = area->GetSideBlocks()[static_cast<size_t>(i * 4)];
      building->SetPosition(block.position + block.direction * 0.5f);
      area->AttachBuilding(building, {});
    }
    CollectAnchorCalls();
  }
  ~st_AreaPlacementTown() {
    area = nullptr;
    world->Exit();
    world = nullptr;
  }

  void SetPoints(std::vector<cl_Vector3> const& points) {
    // A subclass's view of the protected points, only for the set-up.
    struct cl_Setter : cl_AreaBuildings {
      static void Set(cl_AreaBuildings& a, std::vector<cl_Vector3> const& p) {
        (a.*(&cl_Setter::m_Points)) = p;
      }
    };
    cl_Setter::Set(*area, points);
  }

  // The footprints that the search tests for overlap: each free block's candidate against every
  // standing house, as PositionBuilding forms them.
  void CollectAnchorCalls() {
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(1);
    auto inset = [](cl_Vector3 corner) {
      cl_Vector3 unit = corner;
      unit.Normalize();
      return corner - unit * 10.0f;
    };
    for (cl_Building* building : area->GetBuildings()) {
      std::vector<cl_Vector3> footprint;
      for (cl_Vector3 corner : info->wallEdge) {
        cl_Vector3 const& angles = building->GetRotation();
        corner.RotateXYZ(angles.x, angles.y, angles.z);
        footprint.push_back(building->GetPosition() + inset(corner));
      }
      standing.push_back(footprint);
    }
    float const frontYaw = (info->wallEdge[1] - info->wallEdge[0]).GetEulerAngleY();
    for (st_SideBlock const& block : area->GetSideBlocks()) {
      if (block.occupant.Get()) continue;
      float const turn = block.direction.GetEulerAngleY() - frontYaw;
      cl_Vector3 e[4];
      for (int c = 0; c < 4; ++c) {
        e[c] = info->wallEdge[c];
        e[c].RotateY(turn);
      }
      cl_Vector3 const origin = block.position - e[0];
      std::vector<cl_Vector3> footprint;
      for (cl_Vector3 const& corner : e) footprint.push_back(origin + inset(corner));
      candidates.push_back(footprint);
    }
  }

  bool Ours() {
    cl_Vector3 position(kAreaPlacementSide * 0.5f, 0.0f, 150.0f), rotation;
    return area->PositionBuilding(1, position, rotation, 0, nullptr, false);
  }
  int Anchor() const {
    int overlaps = 0;
    for (auto const& candidate : candidates) {
      for (auto const& house : standing) {
        if (yarvo::services::AreasOverlapping(candidate, house)) {
          ++overlaps;
          break;  // the search leaves a candidate at its first overlap too
        }
      }
    }
    return overlaps;
  }

  yarvo::bench::st_OutdoorBenchWorld outdoor{"area", kAreaPlacementSql, 4};
  cl_SmartPointer<cl_OrvelWorld> world;
  cl_SmartPointer<cl_AreaBuildings> area;
  std::vector<std::vector<cl_Vector3>> standing;
  std::vector<std::vector<cl_Vector3>> candidates;
};

void BM_AreaPositionBuilding400Blocks100Buildings(benchmark::State& state) {
  st_AreaPlacementTown town;
  if (town.area->GetSideBlocks().size() != 400 ||
      town.area->GetBuildings().size() != kAreaPlacementBuildings) {
    state.SkipWithError("the plot area is not as the benchmark sets it up");
    return;
  }
  if (!town.Ours()) {
    state.SkipWithError("no place found");
    return;
  }
  int sink = 0;
  auto ours = [&] { return yarvo::bench::CpuSecondsFor([&] { sink += town.Ours(); }, 20); };
  auto anchor = [&] { return yarvo::bench::CpuSecondsFor([&] { sink += town.Anchor(); }, 20); };
  double const ratio = yarvo::bench::MedianRatio(ours, anchor);
  for (auto _ : state) benchmark::DoNotOptimize(town.Ours());
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations());
  state.counters["vs_overlap_calls"] = ratio;
}
BENCHMARK(BM_AreaPositionBuilding400Blocks100Buildings)->Unit(benchmark::kMicrosecond);

}  // namespace
