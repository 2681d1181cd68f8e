// The outdoor camera's frames over the data pack's tiled sample world ("Worlds/SampleTiled.wld":
// 50 towns, 1,000 town buildings), its buildings' models made in the stand-in renderer's scene as
// a shown world makes them: 600 frames of 1/60 s with the camera low over one building after the
// other, once with the buildings in front of the eye fading and once with fading off
// (`ms_FadeOutDist` 0), in the same run. The counter is the median ratio of the processor time
// with fading over the time without: what choosing and fading the near buildings adds to a frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "ShownTiledWorld.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/ObjectFadeMgr.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/TextSystem.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kCameraFadeFrames = 600;
constexpr float kCameraFadeFrame = 1.0f / 60.0f;
// Low over the roofs, so that the buildings around the one below stand within the fade distance.
constexpr float kCameraHeight = 300.0f;
constexpr float kFadeDistance = 500.0f;

// The tiled world shown through the stand-in renderer, with the game's outdoor camera over it.
struct st_ShownTowns : st_ShownTiledWorld {
  st_ShownTowns() : st_ShownTiledWorld(true) {
    if (!world || !mainCamera) return;
    for (cl_Building* building : TownBuildings()) {
      building->SetupRenderData(0.0f, 0.0f);
      if (building->GetModel()) buildings.push_back(building);
    }
    mainCamera->SetScene(world->GetScene3D());
    controller = new cl_OrvelCameraCtrl();
    mode = new cl_OrvelViewportCameraMode(controller);
    mode->SetZoom(kCameraHeight);
  }
  ~st_ShownTowns() {
    mode = nullptr;
    controller = nullptr;
  }

  // The frames with the fade distance given; the camera moves on by a building every sixth frame.
  double Frames(float fadeDistance) {
    cl_OrvelViewportCameraMode::SetFadeOutDist(fadeDistance);
    double const seconds = bench::CpuSecondsFor(
        [&] {
          for (int frame = 0; frame < kCameraFadeFrames; ++frame) {
            mode->SetPivot(
                buildings[static_cast<size_t>(next++ / 6) % buildings.size()]->GetPosition());
            mode->ProcessMovement(kCameraFadeFrame);
          }
        },
        1);
    faded = mode->GetFadeMgr()->GetEntryCount();
    return seconds;
  }

  std::vector<cl_Building*> buildings;
  cl_SmartPointer<cl_OrvelCameraCtrl> controller;
  cl_SmartPointer<cl_OrvelViewportCameraMode> mode;
  int next = 0;
  int faded = 0;
};

void BM_CameraFrames_FadingOverTheTiledTowns(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("camerafade", true);
  if (!pack.Ready(state)) return;
  // The built pack holds no building models: the shown world reads the repository's beside it.
  std::error_code failed;
  std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "buildings",
                        pack.user / "buildings", std::filesystem::copy_options::recursive, failed);
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    st_ShownTowns towns;
    if (towns.buildings.size() < 1000 || !towns.mode) {
      state.SkipWithError("the tiled sample world could not be read and shown from the data pack");
    } else {
      for (auto _ : state) towns.Frames(kFadeDistance);
      int const faded = towns.faded;
      state.counters["buildings"] = static_cast<double>(towns.buildings.size());
      state.counters["faded_at_the_end"] = faded;
      state.counters["vs_fading_off"] = bench::MedianRatio(
          [&] { return towns.Frames(kFadeDistance); }, [&] { return towns.Frames(0.0f); }, 5);
      cl_OrvelViewportCameraMode::SetFadeOutDist(kFadeDistance);
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
}
BENCHMARK(BM_CameraFrames_FadingOverTheTiledTowns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
