// The outdoor world's frame: one physics event and one render frame of the terrain with four
// running weathers, as the game runs them every 0.1 s of simulation time, the clock moving on a
// minute a frame so that the light manager's light sets and sky change under it. The terrain
// asks the light manager for the light of the moment (GetLightSetForThisTime) and sends it,
// the sky, the fog, the particles and the wind to the stand-in renderer. No library does this
// work for us, so there is no anchor: the figure is the time of one frame. The stand-in's
// record of drawing calls is emptied each frame (a few vector clears), so it does not grow.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/LightManager.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Terrain.h"
#include "orvelgameobjects/Weather.h"
#include "playcore/PlaycoreLib.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

struct st_OutdoorWorld {
  st_OutdoorWorld() {
    auto& core = *yarvo::kernel::cl_Core::GetInstance();
    yarvo::playcore::InitLib(core);
    yarvo::orvelgameobjects::InitLib(core);
    yarvo::platform::renderer::InitLib(core);
    folder = std::filesystem::temp_directory_path() /
             ("orvelii-terrain-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "textures");
    // A 64 x 64 height image (uncompressed TGA, red rising along x) and the sky model.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 24, 0x20};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) tga.insert(tga.end(), {0, 0, static_cast<uint8_t>(x * 4)});
    std::ofstream(folder / "textures" / "High_Ab.tga", std::ios::binary)
        .write(reinterpret_cast<char const*>(tga.data()), static_cast<std::streamsize>(tga.size()));
    std::ofstream(folder / "Sky.model.json")
        << R"({"nodes": [{"name": "pSphere4"}], "materials": [{"name": "Sky"}]})";
    yarvo::services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(),
                                                        folder.c_str());

    renderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
        yarvo::platform::renderer::kRendererClassName);
    renderer->Init(1024, 768, 2, false, "1", 0);
    core.RegisterNode(*renderer, "\\Renderer");
    camera = renderer->CreateCamera();
    core.RegisterNode(*camera, "\\Renderer\\MainCam");
    world3D = renderer->CreateWorld(nullptr);
    core.RegisterNode(*world3D, "\\World3D");

    world->SetRenderable(false);
    world->Init();
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Terrain");
    terrain = yarvo::DynamicCast<cl_Terrain>(world->CreateNewObject("cl_Terrain", &properties));
    terrain->InitPhysicsData(0.0f);
    terrain->InitRenderData();
    terrain->FakeInitRenderData();
    // Fades far longer than any run keep all four running; their values are set as their
    // scripts would set them.
    for (char const* name : {"Fine", "Rain", "Storm", "Snow"}) terrain->SetWeather(name, 1.0e7f);
    float value = 0.1f;
    for (cl_SmartPointer<cl_Weather> const& weather : terrain->GetWeathers()) {
      weather->SetParticles(value);
      weather->SetCloudFactor(value + 0.1f);
      weather->SetLight(value + 0.2f);
      weather->SetWind(value + 0.3f);
      value += 0.2f;
    }
    world->SetTime(EN_SEASON_SUMMER, 1400, 4, 0);
  }
  ~st_OutdoorWorld() {
    world->Exit();
    auto& core = *yarvo::kernel::cl_Core::GetInstance();
    core.UnregisterNode(*world3D);
    core.UnregisterNode(*camera);
    core.UnregisterNode(*renderer);
    world3D = nullptr;
    camera = nullptr;
    renderer = nullptr;
    yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(folder);
  }

  // A minute a frame, round the clock of one day (a new day would start its weather again).
  void Frame() {
    ++minutes;
    world->SetClock(cl_OrvelTime(0, (minutes / 60) % 24, minutes % 60));
    time += 0.1f;
    terrain->ProcessPhysicsEvent(time, 0.1f);
    terrain->SetupRenderData(time, 0.1f);
    yarvo::platform::renderer::testing::ClearCalls();
  }

  std::filesystem::path folder;
  cl_SmartPointer<yarvo::drawcore::i_Renderer3D> renderer;
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> camera;
  cl_SmartPointer<yarvo::drawcore::i_World3D> world3D;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  cl_Terrain* terrain = nullptr;
  float time = 0.0f;
  int minutes = 4 * 60;
};

void BM_TerrainFrameWithFourWeathers(benchmark::State& state) {
  st_OutdoorWorld outdoor;
  if (!outdoor.terrain || !outdoor.terrain->GetScene() ||
      outdoor.terrain->GetWeathers().size() != 4) {
    state.SkipWithError("the outdoor world could not be set up");
    return;
  }
  for (auto _ : state) outdoor.Frame();
  state.counters["weathers"] = static_cast<double>(outdoor.terrain->GetWeathers().size());
}
BENCHMARK(BM_TerrainFrameWithFourWeathers)->Unit(benchmark::kMicrosecond);

}  // namespace
