// The terrain decorator's near search over the data pack's tiled sample world ("Worlds/
// SampleTiled.wld": the sample's countryside 25 times over, 850 decoration elements on a 5 x 5
// grid of 10000-unit tiles), its elements shown through the stand-in renderer as a shown world
// shows them: a search round every building of the world with the camera's reach (the fade
// distance of 500 + 1000), beside a linear scan of all elements with the same test, in the same
// run. The counters are the median ratio of the decorator's time over the scan's, the elements,
// and the most cells one search visited (the grid keeps it to at most 32).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "ShownTiledWorld.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/TextSystem.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr float kReach = 1500.0f;
constexpr unsigned kMaxFound = 64;

// The cells a search visits, which the decorator keeps to itself.
class cl_CellCount : public cl_TerrainDecorator {
 public:
  static int Visited(cl_TerrainDecorator& decorator, services::cl_Vector3 const& at, float reach) {
    kernel::cl_Array<st_TerrainDecorator*>* cells[kMaxNearCells];
    return static_cast<cl_CellCount&>(decorator).GetNearCells(at.x, at.z, reach, cells,
                                                              kMaxNearCells);
  }
};

// The tiled world's decorations shown through the stand-in renderer.
struct st_ShownCountryside : st_ShownTiledWorld {
  st_ShownCountryside() {
    if (!world) return;
    decorator = DynamicCast<cl_TerrainDecorator>(world->FindChild("TerrainDecorators"));
    if (!decorator) return;
    decorator->ShowElements(world);
    for (int i = 0; i < decorator->GetElementCount(); ++i) {
      if (drawcore::i_Object3D* model = decorator->GetElement(i).m_spModel) models.push_back(model);
    }
    for (cl_Building* building : TownBuildings()) points.push_back(building->GetPosition());
    for (services::cl_Vector3 const& at : points)
      mostCells = std::max(mostCells, cl_CellCount::Visited(*decorator, at, kReach));
  }
  ~st_ShownCountryside() {
    models.clear();
    decorator = nullptr;
  }

  // One search round each point through the decorator's grid; the models found.
  unsigned Searches() {
    unsigned found = 0;
    drawcore::i_Object3D* near[kMaxFound];
    for (services::cl_Vector3 const& at : points)
      found += decorator->GetNearElements(world, at, kReach, near, kMaxFound);
    return found;
  }
  // The same searches as a scan of every shown model.
  unsigned Scans() {
    unsigned found = 0;
    drawcore::i_Object3D* near[kMaxFound];
    for (services::cl_Vector3 const& at : points) {
      unsigned count = 0;
      for (drawcore::i_Object3D* model : models) {
        if (count == kMaxFound) break;
        services::cl_Vector3 position;
        model->GetPosition(position);
        if (std::fabs(position.x - at.x) < kReach && std::fabs(position.z - at.z) < kReach)
          near[count++] = model;
      }
      found += count;
      benchmark::DoNotOptimize(near);
    }
    return found;
  }

  cl_TerrainDecorator* decorator = nullptr;
  std::vector<drawcore::i_Object3D*> models;
  std::vector<services::cl_Vector3> points;
  int mostCells = 0;
};

void BM_TerrainDecorator_NearSearchesOverTheTiledCountryside(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("terraindecorator", false);
  if (!pack.Ready(state)) return;
  // The built pack holds no decoration models: the shown world reads the repository's beside it.
  std::error_code failed;
  std::filesystem::create_directories(pack.user / "objects", failed);
  std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "objects" / "decorations",
                        pack.user / "objects" / "decorations",
                        std::filesystem::copy_options::recursive, failed);
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    st_ShownCountryside countryside;
    if (!countryside.decorator || countryside.models.size() < 800 ||
        countryside.points.size() < 1000) {
      state.SkipWithError(
          "the tiled sample world's decorations could not be read and shown from the data pack");
    } else if (countryside.Searches() != countryside.Scans()) {
      state.SkipWithError("the decorator's searches and the scans found different models");
    } else {
      unsigned found = 0;
      for (auto _ : state) {
        found = countryside.Searches();
        benchmark::DoNotOptimize(found);
      }
      state.counters["elements"] = static_cast<double>(countryside.models.size());
      state.counters["searches"] = static_cast<double>(countryside.points.size());
      state.counters["found"] = found;
      state.counters["most_cells_visited"] = countryside.mostCells;
      state.counters["vs_linear_scan"] = bench::MedianRatio(
          [&] {
            return bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(countryside.Searches()); },
                                        20);
          },
          [&] {
            return bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(countryside.Scans()); }, 20);
          });
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
}
BENCHMARK(BM_TerrainDecorator_NearSearchesOverTheTiledCountryside)->Unit(benchmark::kMillisecond);

}  // namespace
