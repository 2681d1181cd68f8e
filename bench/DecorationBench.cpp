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

#include "OutdoorBenchWorld.h"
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
constexpr char kDecorationSql[] = R"(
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
    fs::create_directories(outdoor.folder / "decorations");
    for (char const* name : {"Haystack", "Signpost", "Bush", "Flag"})
      std::ofstream(outdoor.folder / "decorations" / (std::string(name) + ".model.json"))
          << R"({"bounds": {"min": [-1, 0, -1], "max": [1, 2, 1]}})";
  }

  // A world on a fresh outdoor scene: the last world's models go with the last scene.
  cl_SmartPointer<cl_OrvelWorld> NewWorld() {
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    world->SetTerrain3D(outdoor.NewScene());
    return world;
  }

  yarvo::bench::st_OutdoorBenchWorld outdoor{"decoration", kDecorationSql, 64};
};

st_Countryside& Countryside() {
  static st_Countryside countryside;
  return countryside;
}

// Spread over the 6,300 x 6,300 of the flat scene.
cl_Vector3 Spot(int i) {
  return cl_Vector3(static_cast<float>(i % 100) * 60.0f, 0.0f, static_cast<float>(i / 100) * 60.0f);
}

std::vector<cl_SimDecorator*> Place(cl_OrvelWorld& world) {
  std::vector<cl_SimDecorator*> placed;
  placed.reserve(kDecorations);
  yarvo::kernel::cl_PropertyHolder properties;
  for (int i = 0; i < kDecorations; ++i) {
    properties.SetValueInt("Model", 30 + i % 4);
    yarvo::drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", Spot(i));
    yarvo::drawcore::cl_VectorProperty::SetValueVector(
        properties, "Rot", cl_Vector3(0, static_cast<float>(i % 360), 0));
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
    if (placed.back() == nullptr || placed.back()->GetDecoratorObject() == nullptr)
      state.SkipWithError("not placed");
    world->Exit();
    state.ResumeTiming();
  }
  state.counters["per decoration"] = benchmark::Counter(
      static_cast<double>(kDecorations),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecorationsLoaded)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecorationsMoved(benchmark::State& state) {
  st_Countryside& countryside = Countryside();
  cl_SmartPointer<cl_OrvelWorld> world = countryside.NewWorld();
  std::vector<cl_SimDecorator*> const placed = Place(*world);
  float step = 0.0f;
  for (auto _ : state) {
    step += 1.0f;
    for (int i = 0; i < kDecorations; ++i)
      placed[static_cast<std::size_t>(i)]->SetPosition(Spot(i) + cl_Vector3(step, 0, 0));
  }
  state.counters["per decoration"] = benchmark::Counter(
      static_cast<double>(kDecorations),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  world->Exit();
}
BENCHMARK(BM_DecorationsMoved)->Unit(benchmark::kMillisecond);

}  // namespace
