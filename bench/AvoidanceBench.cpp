// 2,000 movers walking between the data pack's sample towns, Ashford and Brookby, on the ground
// and path map the sample world makes without a display, each filed in the spatial index as a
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
#include "DataPackBench.h"
#include "SampleTownGround.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Renderer.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
using Status = cl_MovementCtrl::en_MovementStatus;
using benchmove::cl_BenchMoveBehavior;

constexpr int kAvoidanceMovers = 2000;
constexpr int kAvoidanceMap = 4;  // the sample world's terrain and outdoor path map
constexpr float kAvoidanceFrame = 0.1f;
constexpr int kAvoidanceTimedFrames = 10;

struct st_Walker {
  cl_MovingSimObject* object = nullptr;
  int town = 0;
  int leg = 0;
};

struct st_AvoidanceScene {
  st_AvoidanceScene() {
    cl_BenchMoveBehavior::Struct();
    if (!pack.ok) {
      ok = false;
      return;
    }
    // The game library lets a world file's classes into the stream; the stand-in renderer makes
    // the ground, unshown.
    orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    world = ReadPackWorld("Worlds/Sample.wld");
    if (!world) {
      ok = false;
      return;
    }
    world->SetRandomSeed(71);
    world->InitPhysicsData();
    terrain = world->GetTerrain();
    finder = DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder());
    map = finder ? finder->GetMap(kAvoidanceMap) : nullptr;
    playcore::cl_PathTerrainTypeInfo* info =
        finder ? finder->GetTerrainTypeInfo(kAvoidanceMap) : nullptr;
    if (!terrain || terrain->GetID() != kAvoidanceMap || !map || !info) {
      ok = false;
      return;
    }
    FindOpenGround(*info);
    for (int i = 0; i < kAvoidanceMovers; ++i) {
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
      walker.object->SetPosition(TownSpot(walker.town, i, 0));
      cl_SmartPointer<i_MovementBehavior> behavior = new cl_BenchMoveBehavior();
      if (!walker.object->GetMoveCtrl()->Init(behavior, walker.object, nullptr)) {
        ok = false;
        return;
      }
    }
    // Untimed: the first searches run until most walk.
    for (int frame = 0; frame < 400; ++frame) Frame();
  }
  ~st_AvoidanceScene() {
    walkers.clear();
    terrain = nullptr;
    if (world && world->IsInitialized()) world->Exit();
    world = nullptr;
    cl_OrvelWorld::s_bCollisionAvoidance = true;
  }
  void FindOpenGround(playcore::cl_PathTerrainTypeInfo& info) {
    open = sampletowns::FindOpenGround(*map, info, benchmove::kBenchMovePattern);
  }
  cl_Vector3 TownSpot(int town, int mover, int leg) const {
    return sampletowns::TownSpot(*map, open, town, mover, leg);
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
      Status const status = ctrl->ProcessUpdate(kAvoidanceFrame, position, rotation);
      walker.object->SetPosition(position);
      if (status == Status::EN_MOVESTATUS_MOVING || status == Status::EN_MOVESTATUS_SEARCHING)
        continue;
      walker.town = 1 - walker.town;
      ++walker.leg;
      ctrl->SetTarget(kAvoidanceMap, TownSpot(walker.town, static_cast<int>(i), walker.leg), 0.0f,
                      0.0f, nullptr, nullptr, false);
    }
  }

  services::cl_LogCapture quiet;  // two thousand sessions log their starts
  st_DataPack pack{"avoidance", false};
  cl_SmartPointer<cl_OrvelWorld> world;
  playcore::cl_PathFinder* finder = nullptr;
  playcore::cl_PathTerrainTypeMap* map = nullptr;
  cl_SmartPointer<playcore::cl_SimObject> terrain;
  std::vector<unsigned char> open;
  std::vector<st_Walker> walkers;
  bool ok = true;
};

void BM_Avoidance2000MoversBetweenTowns(benchmark::State& state) {
  st_AvoidanceScene scene;
  if (!scene.ok) {
    state.SkipWithError("the sample world could not be read and set up from the data pack");
    return;
  }
  double onSeconds = 0.0, offSeconds = 0.0;
  auto on = [&] {
    cl_OrvelWorld::s_bCollisionAvoidance = true;
    double const seconds = bench::CpuSecondsFor([&] { scene.Frame(); }, kAvoidanceTimedFrames);
    onSeconds += seconds;
    return seconds;
  };
  auto off = [&] {
    cl_OrvelWorld::s_bCollisionAvoidance = false;
    double const seconds = bench::CpuSecondsFor([&] { scene.Frame(); }, kAvoidanceTimedFrames);
    offSeconds += seconds;
    return seconds;
  };
  int constexpr kRounds = 5;
  double const ratio = bench::MedianRatio(on, off, kRounds);
  cl_OrvelWorld::s_bCollisionAvoidance = true;
  for (auto _ : state) scene.Frame();
  state.counters["fps_avoidance_on"] =
      onSeconds > 0.0 ? kRounds * kAvoidanceTimedFrames / onSeconds : 0.0;
  state.counters["fps_avoidance_off"] =
      offSeconds > 0.0 ? kRounds * kAvoidanceTimedFrames / offSeconds : 0.0;
  state.counters["on_vs_off"] = ratio;
  state.counters["movers"] = kAvoidanceMovers;
  state.counters["walking"] = scene.Walking();
}
BENCHMARK(BM_Avoidance2000MoversBetweenTowns)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
