// 10,000 decorations loaded and placed: made by the world from their "Models" rows (the
// stand-in renderer loads each model and puts it into the outdoor scene, with blob shadows for
// the rows that ask for one), then each moved once. No library does this for us, so there is no
// anchor: the counters are the time per decoration made and per decoration moved.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Decoration.h"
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

constexpr int kDecorations = 10000;
constexpr char kSql[] = R"(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT, dynamic INTEGER, shadow INTEGER,
  shadowwidth INTEGER, shadowheight INTEGER);
INSERT INTO Models VALUES (30, 'decorations/', 'Haystack', 0, 1, 300, 300);
INSERT INTO Models VALUES (31, 'decorations/', 'Signpost.nif', 0, 0, 0, 0);
INSERT INTO Models VALUES (32, 'decorations/', 'Bush.spt', 0, 2, 200, 200);
INSERT INTO Models VALUES (33, 'decorations/', 'Flag', 1, 0, 0, 0);
)";

// A data root with the four models and the database, the stand-in renderer's world with a flat
// outdoor scene, and a world root bound to it.
struct st_Countryside {
  st_Countryside() {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / ("orvelii-decoration-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "db");
    fs::create_directories(folder / "decorations");
    for (char const* name : {"Haystack", "Signpost", "Bush", "Flag"})
      std::ofstream(folder / "decorations" / (std::string(name) + ".model.json"))
          << R"({"bounds": {"min": [-1, 0, -1], "max": [1, 2, 1]}})";
    std::vector<unsigned char> const flat =
        yarvo::playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(64, 64, std::vector<unsigned char>(64 * 64, 0));
    std::ofstream(folder / "flat.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(flat.data()), static_cast<std::streamsize>(flat.size()));
    std::vector<unsigned char> bytes;
    yarvo::services::BuildDatabaseFile({{"bench.sql", kSql}}, bytes);
    std::ofstream(folder / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    yarvo::services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(), folder.c_str());
    yarvo::services::cl_Database::Create()->Import("db/tables.dbt");

    auto* core = yarvo::kernel::cl_Core::GetInstance();
    yarvo::platform::renderer::InitLib(*core);
    renderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    world3D = renderer->CreateWorld(nullptr);
    world3D->SetName("World3D");
    core->RegisterNode(*world3D, "\\World3D");
  }
  ~st_Countryside() {
    if (scene) world3D->RemoveScene(scene);
    scene = nullptr;
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode(*world3D);
    world3D = nullptr;
    renderer = nullptr;
    yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    yarvo::services::cl_Database::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(folder);
  }

  // A world on a fresh outdoor scene: the last world's models go with the last scene.
  cl_SmartPointer<cl_OrvelWorld> NewWorld() {
    if (scene) world3D->RemoveScene(scene);
    yarvo::kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "flat.bmp");
    description.SetValueFloat("QuadSize", 100.0f);
    scene = world3D->CreateScene(description, 0, 0);
    world3D->AddObject(scene);
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    world->SetTerrain3D(scene);
    return world;
  }

  std::filesystem::path folder;
  cl_SmartPointer<yarvo::drawcore::i_Renderer3D> renderer;
  cl_SmartPointer<yarvo::drawcore::i_World3D> world3D;
  cl_SmartPointer<yarvo::drawcore::i_Scene3D> scene;
};

st_Countryside& Countryside() {
  static st_Countryside countryside;
  return countryside;
}

// Spread over the 6,300 x 6,300 of the flat scene.
cl_Vector3 Spot(int i) { return cl_Vector3(static_cast<float>(i % 100) * 60.0f, 0.0f, static_cast<float>(i / 100) * 60.0f); }

std::vector<cl_SimDecorator*> Place(cl_OrvelWorld& world) {
  std::vector<cl_SimDecorator*> placed;
  placed.reserve(kDecorations);
  yarvo::kernel::cl_PropertyHolder properties;
  for (int i = 0; i < kDecorations; ++i) {
    properties.SetValueInt("Model", 30 + i % 4);
    yarvo::drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", Spot(i));
    yarvo::drawcore::cl_VectorProperty::SetValueVector(properties, "Rot", cl_Vector3(0, static_cast<float>(i % 360), 0));
    placed.push_back(yarvo::DynamicCast<cl_SimDecorator>(
        static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_SimDecorator", &properties))));
  }
  return placed;
}

void BM_DecorationsLoaded(benchmark::State& state) {
  st_Countryside& countryside = Countryside();
  for (auto _ : state) {
    state.PauseTiming();
    cl_SmartPointer<cl_OrvelWorld> world = countryside.NewWorld();
    state.ResumeTiming();
    std::vector<cl_SimDecorator*> const placed = Place(*world);
    benchmark::DoNotOptimize(placed.data());
    state.PauseTiming();
    if (placed.back() == nullptr || placed.back()->GetDecoratorObject() == nullptr) state.SkipWithError("not placed");
    world->Exit();
    state.ResumeTiming();
  }
  state.counters["per decoration"] =
      benchmark::Counter(static_cast<double>(kDecorations), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecorationsLoaded)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecorationsMoved(benchmark::State& state) {
  st_Countryside& countryside = Countryside();
  cl_SmartPointer<cl_OrvelWorld> world = countryside.NewWorld();
  std::vector<cl_SimDecorator*> const placed = Place(*world);
  float step = 0.0f;
  for (auto _ : state) {
    step += 1.0f;
    for (int i = 0; i < kDecorations; ++i) placed[static_cast<std::size_t>(i)]->SetPosition(Spot(i) + cl_Vector3(step, 0, 0));
  }
  state.counters["per decoration"] =
      benchmark::Counter(static_cast<double>(kDecorations), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
  world->Exit();
}
BENCHMARK(BM_DecorationsMoved)->Unit(benchmark::kMillisecond);

}  // namespace
