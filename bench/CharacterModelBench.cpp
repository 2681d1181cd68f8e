// One physics frame of character models: 5,000 models standing in the open terrain, 200 of them
// in the main camera's view (holding a render model, placed for the frame), the others asked of
// the camera and left without one. Beside it the least a renderer asks per model and frame: a
// position update of as many stand-in objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "OutdoorBenchWorld.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PlaycoreLib.h"
#include "renderer/Testing.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kModels = 5000;
constexpr int kInView = 200;
// One simulated frame is 0.05 s, so 20 frames make up a second.
constexpr float kCharacterModelFrame = 0.05f;

void BM_CharacterModelFrame_5000(benchmark::State& state) {
  // Google Benchmark may call this function several times while it settles the iteration count.
  // The static initialiser runs both library set-ups just once per process, playcore first.
  static bool const started = [] {
    playcore::InitLib(*kernel::cl_Core::GetInstance());
    return orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  }();
  (void)started;
  bench::st_OutdoorBenchWorld outdoor{"charmodels",
                                      yarvo::bench::SourceDataText("db/CharModels.sql") +
                                          yarvo::bench::SourceDataText("db/FacialExpressions.sql"),
                                      16};
  // The two model files are copied under the world's own folder at the same relative paths. An
  // ofstream makes no directories, so the parents are created first.
  for (char const* file :
       {"characters/sim.model.json", "characters/CharacterAnimation.model.json"}) {
    std::filesystem::create_directories((outdoor.folder / file).parent_path());
    std::ofstream(outdoor.folder / file) << yarvo::bench::SourceDataText(file);
  }
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  // Registered by hand here and unregistered at the end, so that a repeated call of this function
  // starts without the node.
  core->RegisterNode(*services::cl_Database::GetInstance(), "\\Database", true);
  drawcore::i_Scene3D* scene = outdoor.NewScene();
  cl_SmartPointer<drawcore::i_Camera3D> camera = outdoor.renderer->CreateCamera();
  core->RegisterNode(*camera, "\\Renderer\\MainCam");
  camera->SetScene(scene);
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  world->Init();
  // Drops any factory instance left from before, so that the one initialised next belongs to this
  // call's world.
  cl_CharacterModelFactory::DestroyInstance();
  cl_CharacterModelFactory::GetInstance()->Init(world);

  services::cl_Vector3 eye;
  camera->GetWorldPosition(eye);
  services::cl_Vector3 const ahead = camera->GetDirection();
  std::vector<cl_SmartPointer<cl_CharacterModel>> models;
  std::vector<cl_SmartPointer<drawcore::i_Object3D>> plain;
  for (int i = 0; i < kModels; ++i) {
    cl_CharacterDesc desc;
    desc.m_Male = i % 2 == 0;
    cl_SmartPointer<cl_CharacterModel> model = new cl_CharacterModel(world, desc);
    // The first ones stand in front of the camera, the others far beyond its range.
    float const distance =
        i < kInView ? 300.0f + static_cast<float>(i) : 20000.0f + static_cast<float>(i);
    // Each model gets its own distance along the view direction: model 0 stands at 300, model 199
    // at 499, model 200 at 20200 and model 4999 at 24999.
    services::cl_Vector3 const place = eye + ahead * distance;
    model->SetPosition(place);
    model->SetScene(scene);
    model->SetInTerrain(true);
    model->InitPhysicsData(0.0f);
    models.push_back(model);
    cl_SmartPointer<drawcore::i_Object3D> object = outdoor.world3D->LoadModel("characters/sim.nif");
    object->SetPosition(place);
    plain.push_back(object);
  }
  // A first frame lends the render models; the timed frames keep them.
  for (auto& model : models) model->SetupRenderData(0.0f, kCharacterModelFrame);
  // Reported as a counter, so a reader can check that the number of models holding a render model
  // matches kInView.
  int held = 0;
  for (auto const& model : models) held += model->GetRenderModel() ? 1 : 0;

  // The untimed first frame ran at time 0, so the timed ones go on from 0.05, 0.10 and so forth.
  // The lambda holds this by reference, which keeps time moving forward across the state loop and
  // the ratio rounds.
  float now = kCharacterModelFrame;
  auto ours = [&] {
    // Cleared before the clock starts, so the clearing is not part of the measured time.
    platform::renderer::testing::ClearCalls();
    return bench::CpuSecondsFor(
        [&] {
          for (auto& model : models) model->SetupRenderData(now, kCharacterModelFrame);
          now += kCharacterModelFrame;
        },
        1);
  };
  auto anchor = [&] {
    platform::renderer::testing::ClearCalls();
    return bench::CpuSecondsFor(
        [&] {
          // Asking for the scene adds one read per object to the position update.
          for (auto& object : plain)
            object->SetRenderPosition(object->GetScene() ? eye : ahead, kCharacterModelFrame);
        },
        1);
  };
  for (auto _ : state) benchmark::DoNotOptimize(ours());
  state.SetItemsProcessed(state.iterations() * kModels);
  // Runs both lambdas again for 15 rounds, apart from the iterations of the state loop.
  state.counters["vs_standin_position_updates"] = bench::MedianRatio(ours, anchor, 15);
  state.counters["render_models_held"] = held;
  platform::renderer::testing::ClearCalls();

  // The models go first, while the factory, the static data and the world they were made with
  // still exist. The world exits before its pointer is released, and the camera leaves the core's
  // tree before its own pointer is.
  models.clear();
  plain.clear();
  cl_CharacterModelFactory::DestroyInstance();
  cl_CharacterModel::FreeStaticData();
  world->Exit();
  world = nullptr;
  core->UnregisterNode(*camera);
  camera = nullptr;
  core->UnregisterNode("\\Database");
}
BENCHMARK(BM_CharacterModelFrame_5000)->Unit(benchmark::kMicrosecond);

}  // namespace
