// The stand-in renderer under the loads of a full town: the world transforms of a scene tree of
// 20,000 objects, and a picking ray against 5,000 pickable models.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"

using namespace yarvo;
using namespace yarvo::drawcore;
using yarvo::services::cl_Vector3;

namespace {

// A renderer, world, scene and camera over a folder named by process id, so that benchmark
// processes running side by side do not share files. Each run of a benchmark function builds its
// own.
struct st_Setup {
  std::filesystem::path root;
  cl_SmartPointer<i_Renderer3D> renderer;
  cl_SmartPointer<i_World3D> world;
  cl_SmartPointer<i_Scene3D> scene;
  cl_SmartPointer<i_Camera3D> camera;

  st_Setup() {
    root = std::filesystem::temp_directory_path() /
           ("orvelii-render-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // model is loaded. The box is 2 units on each side and stands on y = 0.
    std::ofstream(root / "Box.model.json")
        << R"({"bounds": {"min": [-1, 0, -1], "max": [1, 2, 1]}})";
    // Has to come before CreateRenderer3D, which asks for the renderer by class name.
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str());
    renderer = i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    if (!renderer) std::abort();  // the library did not register its classes
    renderer->Init(1024, 768, 2, false, "0", 0);
    world = renderer->CreateWorld(nullptr);
    kernel::cl_PropertyHolder none;
    scene = world->CreateScene(none, 0, 0);
    camera = renderer->CreateCamera();
    camera->SetScene(scene);
  }
  // The pointers are cleared by hand because members are released only after this body, which
  // would be after DestroyRenderer3D. The folder goes last.
  ~st_Setup() {
    camera = nullptr;
    scene = nullptr;
    world = nullptr;
    renderer = nullptr;
    i_Renderer3D::DestroyRenderer3D();
    std::filesystem::remove_all(root);
  }
};

void BM_WorldTransformsOfATree(benchmark::State& state) {
  st_Setup setup;
  // 200 houses, each a root with 99 parts in a fan of chains four deep: 20,000 objects.
  for (int house = 0; house < 200; ++house) {
    cl_SmartPointer<i_Object3D> root = setup.world->LoadModel("Box.nif");
    root->SetPosition({house * 10.0f, 0, 0});
    root->SetRotation({0, house * 7.0f, 0});
    setup.scene->AddObject(root);
    i_Object3D* parent = root;
    for (int part = 0; part < 99; ++part) {
      cl_SmartPointer<i_Object3D> child = setup.world->LoadModel("Box.nif");
      child->SetPosition({1, 0.5f, 0});
      child->SetRotation({0, 15, 0});
      // Every fourth part starts a new chain at the root: parts 0 to 3 hang one below the other,
      // part 4 is back at the root. 99 parts give 24 chains of four and a last one of three.
      child->AttachTo(part % 4 == 0 ? root.Get() : parent, 0, nullptr);
      parent = child;
    }
  }
  for (auto _ : state) setup.camera->SetupFrame(0.0f, 0.0f, true);
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_WorldTransformsOfATree)->Unit(benchmark::kMillisecond);

void BM_PickingRay(benchmark::State& state) {
  st_Setup setup;
  for (int i = 0; i < 5000; ++i) {
    cl_SmartPointer<i_Object3D> model = setup.world->LoadModel("Box.nif");
    // 100 columns by 50 rows, 5 apart: model 1234 stands at x = 170, z = 60.
    model->SetPosition({(i % 100) * 5.0f, 0, (i / 100) * 5.0f});
    setup.scene->AddObject(model);
  }
  // The ray sinks one unit for each unit forward. It passes above the nearer rows and meets the
  // box at x = 250, z = 50 (model 1050) on its front face, at y = 1, z = 49.
  cl_Vector3 origin(250, 100, -50), direction(0, -1, 1);
  for (auto _ : state) {
    // A fresh list each time, so hits do not pile up over the iterations.
    HitList hits;
    setup.scene->Collide(origin, direction, 1, 0, hits);
    benchmark::DoNotOptimize(hits.GetSize());
  }
}
BENCHMARK(BM_PickingRay)->Unit(benchmark::kMicrosecond);

}  // namespace
