// One frame of the building placement over the data pack's tiled sample world
// ("Worlds/SampleTiled.wld": 50 towns, 1,000 town buildings) shown through the stand-in renderer:
// the cursor's ray picked in the scene, the world's position check, the ghost's tint and pose and
// its four frame particles, with the main camera straight above one town building after the
// other. The anchor is the part no placement can do without: the bare `CheckPosition` at the same
// ground points, timed in the same run. The counter is the median ratio of the two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "ShownTiledWorld.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelii/ObjectCreationController.h"
#include "playcore/GameEvent.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kBakery = 9;
constexpr int kPoints = 200;

// The placement with its cursor in the middle of the screen.
class cl_CentredCreator : public orvelii::cl_ObjectCreationCtrl {
 protected:
  void ReadCursor(int& x, int& y) override {
    x = 512;
    y = 384;
  }
};

struct st_Placing : st_ShownTiledWorld {
  st_Placing() : st_ShownTiledWorld(true) {
    if (!world || !mainCamera || !world->GetScene3D()) return;
    cl_Dynasty* dynasty = cl_Dynasty::Create(world, -1, true, false);
    if (!dynasty) return;
    world->SetLocalPlayerDynastyId(dynasty->GetID());
    drawcore::i_Terrain3D* terrain = world->GetScene3D()->GetTerrain();
    // Beside the town buildings and further out, spread over the towns.
    std::vector<cl_Building*> const buildings = TownBuildings();
    for (size_t i = 0; i < buildings.size() && points.size() < kPoints; i += 5) {
      float const away = points.size() % 2 ? 1200.0f : 150.0f;
      services::cl_Vector3 at = buildings[i]->GetPosition() + services::cl_Vector3(away, 0, away);
      at.y = terrain ? terrain->GetHeightAt(at.x, at.z) : at.y;
      points.push_back(at);
    }
    creator = new cl_CentredCreator();
    creator->Init(nullptr);
    creator->SetBuildingType(kBakery);
    if (!creator->Enable(orvelii::cl_ObjectCreationCtrl::kPriority) || !creator->GetGhost()) {
      creator = nullptr;
      return;
    }
    // The first input after enabling passes untouched.
    Move();
  }
  ~st_Placing() {
    if (creator) creator->Disable();
    creator = nullptr;
  }
  void Move() {
    cl_SmartPointer<playcore::cl_InputEvent> move =
        new playcore::cl_InputEvent(nullptr, "CAM_MOVE_X", 0.0f, shellkit::EN_DEVICE_MOVEMENT);
    creator->InputEvent(move);
  }
  // A frame over each point: the camera above it, a mouse movement, the frame.
  double Frames() {
    return bench::CpuSecondsFor(
        [&] {
          for (services::cl_Vector3 const& at : points) {
            mainCamera->SetPosition({at.x, at.y + 3000.0f, at.z});
            mainCamera->SetRotation({90.0f, 0.0f, 0.0f});
            Move();
            creator->RenderFrame(0.0f, 0.02f);
            valid += creator->IsPlacementValid() ? 1 : 0;
          }
        },
        1);
  }
  double Checks() {
    return bench::CpuSecondsFor(
        [&] {
          for (services::cl_Vector3 const& at : points) {
            t_CheckPosition check;
            benchmark::DoNotOptimize(world->CheckPosition(world->GetLocalPlayerDynasty(), at,
                                                          {0, 0, 0}, kBakery, check));
          }
        },
        1);
  }

  std::vector<services::cl_Vector3> points;
  cl_SmartPointer<cl_CentredCreator> creator;
  int valid = 0;
};

void BM_PlacementFrame_OverTheTiledTowns(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("placementframe", false);
  if (!pack.Ready(state)) return;
  // The built pack holds no models: the shown world reads the repository's beside it.
  std::error_code failed;
  for (char const* folder : {"buildings", "particles"})
    std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / folder,
                          pack.user / folder, std::filesystem::copy_options::recursive, failed);
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    st_Placing placing;
    if (!placing.creator || placing.points.size() < kPoints) {
      state.SkipWithError("the tiled sample world could not be shown with a ghost");
      return;
    }
    for (auto _ : state) placing.Frames();
    // Of one pass over the points.
    int const green = placing.valid / static_cast<int>(state.iterations());
    state.counters["points"] = static_cast<double>(placing.points.size());
    state.counters["vs_bare_CheckPosition"] =
        bench::MedianRatio([&] { return placing.Frames(); }, [&] { return placing.Checks(); }, 7);
    state.counters["green_frames"] = green;
  }
}
BENCHMARK(BM_PlacementFrame_OverTheTiledTowns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
