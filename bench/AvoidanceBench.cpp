// 2,000 movers walking between two towns joined by a road, each filed in the spatial index as a
// sim: one simulation frame is the path finder's update and every mover's controller update, a
// mover that arrived setting out for the other town. The same world is timed with local
// avoidance on (gathering, steering, tangents, no-progress states) and off, rounds interleaved.
// Counters: frames per second with avoidance on and off, and the median ratio of the processor
// time with it over the time without.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AnchorRatio.h"
#include "BenchMoveBehavior.h"
#include "ItemTablesDatabase.h"
#include "PathBenchGround.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
using Cell = services::tc_Vector2<int>;
using Status = cl_MovementCtrl::en_MovementStatus;
using benchmove::cl_BenchMoveBehavior;

constexpr int kMovers = 2000;
constexpr int kWidth = 1024, kHeight = 256;
constexpr int kTownX[2] = {40, 684};
constexpr int kTownW = 300, kTownY = 28, kTownH = 200;
constexpr int kMap = 9001;
constexpr int kPattern = benchmove::kBenchMovePattern;
constexpr float kFrame = 0.1f;
constexpr float kWalk = 40.0f;
constexpr int kTimedFrames = 10;


// A cell of the town, spread over it by the mover and its leg.
Cell TownCell(int town, int mover, int leg) {
  unsigned const mix =
      static_cast<unsigned>(mover) * 2654435761u + static_cast<unsigned>(leg) * 40503u;
  return {kTownX[town] + 5 + static_cast<int>(mix % (kTownW - 10)),
          kTownY + 5 + static_cast<int>((mix / 1000u) % (kTownH - 10))};
}

struct st_Walker {
  cl_MovingSimObject* object = nullptr;
  int town = 0;
  int leg = 0;
};

struct st_Scene {
  st_Scene() {
    cl_BenchMoveBehavior::Struct();
    if (!ground.Init(*world, 4, kPattern)) {
      ok = false;
      return;
    }
    finder = ground.finder;
    using Value = playcore::cl_PathTerrainTypePreferencePattern;
    Value* pattern = ground.pattern;
    pattern->SetMoveValue(Value::EN_WALK, kWalk);
    pattern->SetMoveValue(Value::EN_RUN, 2.0f * kWalk);
    pattern->SetMoveValue(Value::EN_SNEAK, 0.5f * kWalk);
    pattern->SetMoveValue(Value::EN_REACH_PRECISION, 4.0f);
    pattern->SetMoveValue(Value::EN_TURN, 360.0f);
    // The two towns and their road in place of the ground's square map.
    std::vector<unsigned char> types(static_cast<size_t>(kWidth) * kHeight, bench::kWall);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool const town = y >= kTownY && y < kTownY + kTownH &&
                          ((x >= kTownX[0] && x < kTownX[0] + kTownW) ||
                           (x >= kTownX[1] && x < kTownX[1] + kTownW));
        bool const road = y >= 118 && y < 138 && x >= kTownX[0] && x < kTownX[1] + kTownW;
        if (town || road) types[static_cast<size_t>(y) * kWidth + x] = bench::kFloor;
      }
    std::vector<unsigned char> const bytes =
        playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(kWidth, kHeight, types);
    services::cl_FileSystem::GetInstance()->WriteFile("map.bmp", bytes.data(), bytes.size());
    if (!ground.AddMap(kMap)) {
      ok = false;
      return;
    }
    map = ground.map;
    // The map is the world's terrain: movers on it are filed in the spatial index.
    terrain = DynamicCast<playcore::cl_SimObject>(
        static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_Terrain")));
    if (!terrain) {
      ok = false;
      return;
    }
    terrain->SetName("Terrain");
    terrain->SetID(kMap);
    world->AttachObject(*terrain);
    world->AddChild(*terrain);
    for (int i = 0; i < kMovers; ++i) {
      st_Walker& walker = walkers.emplace_back();
      walker.object = DynamicCast<cl_MovingSimObject>(
          static_cast<cl_Root*>(world->CreateNewObject("cl_MovingSimObject", nullptr)));
      if (!walker.object) {
        ok = false;
        return;
      }
      walker.object->SetTypeFlags(1);
      walker.object->SetMoveArea(terrain, true);
      walker.town = i % 2;
      walker.object->SetPosition(map->Convert2DTo3D(TownCell(walker.town, i, 0)));
      cl_SmartPointer<i_MovementBehavior> behavior = new cl_BenchMoveBehavior();
      if (!walker.object->GetMoveCtrl()->Init(behavior, walker.object, nullptr)) {
        ok = false;
        return;
      }
    }
    // Untimed: the first searches run until most walk.
    for (int frame = 0; frame < 400; ++frame) Frame();
  }
  ~st_Scene() {
    walkers.clear();
    terrain = nullptr;
    if (world->IsInitialized()) world->Exit();
    world = nullptr;
    cl_OrvelWorld::s_bCollisionAvoidance = true;
  }
  int Walking() const {
    int walking = 0;
    for (st_Walker const& walker : walkers)
      walking += walker.object->GetMoveCtrl()->GetState() == Status::EN_MOVESTATUS_MOVING;
    return walking;
  }
  void Frame() {
    finder->Update();
    for (size_t i = 0; i < walkers.size(); ++i) {
      st_Walker& walker = walkers[i];
      cl_MovementCtrl* ctrl = walker.object->GetMoveCtrl();
      cl_Vector3 position = walker.object->GetPosition(), rotation = walker.object->GetRotation();
      Status const status = ctrl->ProcessUpdate(kFrame, position, rotation);
      walker.object->SetPosition(position);
      if (status == Status::EN_MOVESTATUS_MOVING || status == Status::EN_MOVESTATUS_SEARCHING)
        continue;
      walker.town = 1 - walker.town;
      ++walker.leg;
      ctrl->SetTarget(kMap,
                      map->Convert2DTo3D(TownCell(walker.town, static_cast<int>(i), walker.leg)),
                      0.0f, 0.0f, nullptr, nullptr, false);
    }
  }

  bench::st_ItemTablesDatabase folder{"avoidance",
                                      "CREATE TABLE Nothing (id INTEGER PRIMARY KEY);"};
  services::cl_LogCapture quiet;  // two thousand sessions log their starts
  bench::st_PathBenchGround ground;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  playcore::cl_PathFinder* finder = nullptr;
  playcore::cl_PathTerrainTypeMap* map = nullptr;
  cl_SmartPointer<playcore::cl_SimObject> terrain;
  std::vector<st_Walker> walkers;
  bool ok = true;
};

void BM_Avoidance2000MoversBetweenTowns(benchmark::State& state) {
  st_Scene scene;
  if (!scene.ok) {
    state.SkipWithError("the two towns could not be set up");
    return;
  }
  double onSeconds = 0.0, offSeconds = 0.0;
  auto on = [&] {
    cl_OrvelWorld::s_bCollisionAvoidance = true;
    double const seconds = bench::CpuSecondsFor([&] { scene.Frame(); }, kTimedFrames);
    onSeconds += seconds;
    return seconds;
  };
  auto off = [&] {
    cl_OrvelWorld::s_bCollisionAvoidance = false;
    double const seconds = bench::CpuSecondsFor([&] { scene.Frame(); }, kTimedFrames);
    offSeconds += seconds;
    return seconds;
  };
  int constexpr kRounds = 5;
  double const ratio = bench::MedianRatio(on, off, kRounds);
  cl_OrvelWorld::s_bCollisionAvoidance = true;
  for (auto _ : state) scene.Frame();
  state.counters["fps_avoidance_on"] = onSeconds > 0.0 ? kRounds * kTimedFrames / onSeconds : 0.0;
  state.counters["fps_avoidance_off"] =
      offSeconds > 0.0 ? kRounds * kTimedFrames / offSeconds : 0.0;
  state.counters["on_vs_off"] = ratio;
  state.counters["movers"] = kMovers;
  state.counters["walking"] = scene.Walking();
}
BENCHMARK(BM_Avoidance2000MoversBetweenTowns)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
