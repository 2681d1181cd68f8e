// The music choice over the data pack's tiled sample world ("Worlds/SampleTiled.wld": 50 towns,
// 1,000 town buildings) with the game's camera over one town building after the other: the music
// controller's `SelectMusic` (place by the spatial index's buildings within 3,000 units and their
// towns, season, the player's churches, the draws among the record's pieces) beside the spatial
// index's query of 3,000 units alone at the same eye positions, in the same run. The counter is
// the median ratio of the two: what the choice adds to the query it rests on; "town_choices"
// counts the choices of a town's music (records 2 to 5) among the timed ones.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "ShownTiledWorld.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelCameraMode.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelii/SoundAndMusicCtrl.h"
#include "playcore/Game.h"
#include "playcore/SpacialObjectIndex.h"
#include "playcore/TextSystem.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Log.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kChoices = 2000;

// A game without start-up: only its modules are used.
class cl_ModuleGame : public playcore::i_Game {
 public:
  cl_ModuleGame() : i_Game(false) {}
  bool InitGameSpecific() override { return true; }
  bool ExitGameSpecific() override { return true; }
};

struct st_MusicTowns : st_ShownTiledWorld {
  st_MusicTowns() {
    if (!world) return;
    for (cl_Building* building : TownBuildings()) eyes.push_back(building->GetPosition());
    // The world is read, not started: its towns have not yet been given the level a started game
    // gives them (a village, and more as they grow). They stand at every level in turn here, so
    // that the walk over the buildings round the eye meets towns of other levels.
    for (int t = 0; t < world->GetSettlementCount(); ++t) {
      if (cl_Settlement* town = world->GetSettlement(t))
        town->SetCityLevel(static_cast<en_CityLevel>(EN_CITYLEVEL_VILLAGE + t % 5));
    }
    game = new cl_ModuleGame();
    camera = new cl_OrvelCameraCtrl();
    // The eye where the pivot is put: the game's own mode places its eye only as it moves.
    mode = new cl_OrvelCutsceneCameraMode(camera);
    camera->SetCameraMode(mode);
    game->AttachModule("CameraCtrl", *camera);
    music = new orvelii::cl_SoundAndMusicCtrl();
    music->Init(game);
  }
  ~st_MusicTowns() {
    if (music) music->Exit();
    music = nullptr;
    if (game) game->DetachModule("CameraCtrl");
    mode = nullptr;
    camera = nullptr;
    game = nullptr;
  }

  double Choices() {
    return bench::CpuSecondsFor(
        [&] {
          for (int i = 0; i < kChoices; ++i) {
            mode->SetPivot(eyes[static_cast<size_t>(next++) % eyes.size()]);
            music->SelectMusic();
            towns += music->GetCurrentMusic() >= 2 && music->GetCurrentMusic() <= 5 ? 1 : 0;
          }
        },
        1);
  }
  double Queries() {
    playcore::cl_SpacialObjectIndex* index = world->GetSpacialObjIndex();
    std::vector<playcore::cl_SimObject*> found;
    return bench::CpuSecondsFor(
        [&] {
          for (int i = 0; i < kChoices; ++i) {
            found.clear();
            index->Find(found, eyes[static_cast<size_t>(next++) % eyes.size()],
                        orvelii::cl_SoundAndMusicCtrl::kBuildingRange, -1, 0, &cl_Building::m_cs);
            sink += found.size();
          }
        },
        1);
  }

  std::vector<services::cl_Vector3> eyes;
  cl_SmartPointer<cl_ModuleGame> game;
  cl_SmartPointer<cl_OrvelCameraCtrl> camera;
  cl_SmartPointer<cl_OrvelCutsceneCameraMode> mode;
  cl_SmartPointer<orvelii::cl_SoundAndMusicCtrl> music;
  size_t next = 0;
  size_t sink = 0;
  int towns = 0;
};

void BM_MusicChoice_TiledTownsBesideTheIndexQuery(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("musicchoice", false);
  if (!pack.Ready(state)) return;
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  {
    st_MusicTowns towns;
    if (towns.eyes.size() < 1000 || !towns.music || !towns.world->GetTerrain3D()) {
      state.SkipWithError("the tiled sample world could not be read with its terrain");
    } else {
      for (auto _ : state) towns.Choices();
      state.counters["buildings"] = static_cast<double>(towns.eyes.size());
      state.counters["town_choices"] = towns.towns;
      state.counters["vs_index_query"] =
          bench::MedianRatio([&] { return towns.Choices(); }, [&] { return towns.Queries(); }, 7);
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
}
BENCHMARK(BM_MusicChoice_TiledTownsBesideTheIndexQuery)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
