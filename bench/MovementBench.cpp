// 2,000 movers walking searched paths on the 1,024 x 1,024 obstacle map: one simulation frame is
// the path finder's update and every mover's controller update (path points, waypoints, arrival,
// the behaviour's step, the avoidance stand-in, the lockstep log switched off). Beside it the
// bare loop a user would write instead: 2,000 points stepped along the same paths, read from the
// same sessions once their searches are done. The bare loop steps the points whose movers walk
// when its round begins, and a point at its path's end turns back along it, so that each of its
// rounds makes as many steps as ours: a bare walk ends sooner than a controlled one, and a loop
// that skipped its finished points timed an empty pass after its second round. Counters: frames
// per second of ours, and the median ratio of our processor time over the bare loop's, rounds
// interleaved.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "AnchorRatio.h"
#include "BenchMoveBehavior.h"
#include "ItemTablesDatabase.h"
#include "PathBenchGround.h"
#include "kernel/Core.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSession.h"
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

constexpr int kMovementMovers = 2000;
constexpr int kMovementMapSize = 1024;
constexpr int kMovementMap = 9001;
constexpr int kMovementPattern = benchmove::kBenchMovePattern;
constexpr float kMovementFrame = 0.1f;
constexpr float kWalk = 40.0f;
constexpr int kMovementTimedFrames = 20;

struct st_MovementMover {
  cl_SmartPointer<cl_MovingSimObject> object;
  cl_SmartPointer<cl_MovementCtrl> ctrl;
  cl_Vector3 position, rotation;
};

// The bare loop's walker: the path's points, the index of the next one and the way along them;
// `walks` while the mover of the same path walks.
struct st_Point {
  std::vector<cl_Vector3> path;
  size_t next = 0;
  bool backwards = false;
  bool walks = false;
  cl_Vector3 position, rotation;

  // The next point along the path; at an end the walker turns back.
  void Advance() {
    if (path.size() < 2) return;
    if (backwards ? next == 0 : next + 1 == path.size()) backwards = !backwards;
    next = backwards ? next - 1 : next + 1;
  }
};

struct st_MovementScene {
  st_MovementScene() {
    cl_BenchMoveBehavior::Struct();
    if (!ground.Init(*world, kMovementMapSize, kMovementPattern)) {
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
    playcore::cl_PathTerrainTypeInfo* info = ground.AddMap(kMovementMap);
    map = ground.map;
    if (!info) {
      ok = false;
      return;
    }
    area = new cl_OrvelObject();
    area->SetID(kMovementMap);
    world->AttachObject(*area);
    std::mt19937 random(54);
    // Cells the pattern lets a mover stand on, asked of the map as the controller asks it.
    auto floor = [&]() {
      for (;;) {
        Cell const c{static_cast<int>(random() % (kMovementMapSize - 2)) + 1,
                     static_cast<int>(random() % (kMovementMapSize - 2)) + 1};
        if (info->IsPositionValid(map->Convert2DTo3D(c), kMovementPattern)) return c;
      }
    };
    for (int i = 0; i < kMovementMovers; ++i) {
      st_MovementMover& mover = movers.emplace_back();
      mover.object = DynamicCast<cl_MovingSimObject>(
          static_cast<cl_Root*>(cl_ClassRegistrar::CreateObject("cl_MovingSimObject")));
      if (!mover.object) {
        ok = false;
        return;
      }
      mover.object->SetID(100 + i);
      world->AttachObject(*mover.object);
      mover.object->SetMoveArea(area, true);
      Cell const from = floor();
      // Targets a few dozen cells away: walks that end and start again within the run.
      Cell to = from;
      for (int tries = 0; tries < 100; ++tries) {
        Cell const c = floor();
        if (std::abs(c.x - from.x) + std::abs(c.y - from.y) < 160) {
          to = c;
          break;
        }
      }
      mover.position = map->Convert2DTo3D(from);
      mover.object->SetPosition(mover.position);
      mover.ctrl = new cl_MovementCtrl();
      cl_SmartPointer<i_MovementBehavior> behavior = new cl_BenchMoveBehavior();
      if (!mover.ctrl->Init(behavior, mover.object, nullptr)) {
        ok = false;
        return;
      }
      mover.ctrl->SetTarget(kMovementMap, map->Convert2DTo3D(to), 0.0f, 0.0f, nullptr, nullptr,
                            false);
    }
    // Untimed: the searches run until every mover walks; then both sides start from the same
    // paths.
    for (int frame = 0; frame < 400 && Searching() > 0; ++frame) Frame();
    for (st_MovementMover& mover : movers) {
      st_Point& point = points.emplace_back();
      point.position = mover.position;
      if (playcore::cl_PathSession* session = mover.ctrl->GetCurrentPathSession())
        session->GetPointsInWorld(point.path, kMovementMap, false);
      for (cl_Vector3 const& waypoint : mover.ctrl->GetWaypoints()) point.path.push_back(waypoint);
    }
  }
  ~st_MovementScene() {
    movers.clear();
    points.clear();
    area = nullptr;
    if (world->IsInitialized()) world->Exit();
    world = nullptr;
  }
  int Walking() const {
    int walking = 0;
    for (st_MovementMover const& mover : movers)
      walking += mover.ctrl->GetState() == Status::EN_MOVESTATUS_MOVING;
    return walking;
  }
  int Searching() const {
    int searching = 0;
    for (st_MovementMover const& mover : movers)
      searching += mover.ctrl->GetState() == Status::EN_MOVESTATUS_SEARCHING;
    return searching;
  }
  void Frame() {
    finder->Update();
    for (st_MovementMover& mover : movers) {
      mover.ctrl->ProcessUpdate(kMovementFrame, mover.position, mover.rotation);
      mover.object->SetPosition(mover.position);
    }
  }
  void BareFrame() {
    for (st_Point& point : points) {
      if (!point.walks || point.path.empty()) continue;
      cl_Vector3 const& target = point.path[point.next];
      float const dx = target.x - point.position.x, dz = target.z - point.position.z;
      if (std::sqrt(dx * dx + dz * dz) < 4.0f) point.Advance();
      cl_BenchMoveBehavior::Step(kMovementFrame, point.path[point.next], kWalk, point.position,
                                 point.rotation);
    }
  }
  // Untimed: the bare loop's next round steps the points whose movers walk now.
  void MarkWalkers() {
    for (size_t i = 0; i < movers.size(); ++i)
      points[i].walks = movers[i].ctrl->GetState() == Status::EN_MOVESTATUS_MOVING;
  }

  bench::st_ItemTablesDatabase folder{"movement", "CREATE TABLE Nothing (id INTEGER PRIMARY KEY);"};
  services::cl_LogCapture quiet;  // two thousand sessions log their starts
  bench::st_PathBenchGround ground;
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  playcore::cl_PathFinder* finder = nullptr;
  playcore::cl_PathTerrainTypeMap* map = nullptr;
  cl_SmartPointer<cl_OrvelObject> area;
  std::vector<st_MovementMover> movers;
  std::vector<st_Point> points;
  bool ok = true;
};

void BM_Movement2000MoversFrame(benchmark::State& state) {
  st_MovementScene scene;
  if (!scene.ok) {
    state.SkipWithError("the movement world could not be set up");
    return;
  }
  double oursSeconds = 0.0;
  auto ours = [&] {
    double const seconds = bench::CpuSecondsFor([&] { scene.Frame(); }, kMovementTimedFrames);
    oursSeconds += seconds;
    return seconds;
  };
  auto bare = [&] {
    scene.MarkWalkers();
    return bench::CpuSecondsFor([&] { scene.BareFrame(); }, kMovementTimedFrames);
  };
  int constexpr kRounds = 5;
  double const ratio = bench::MedianRatio(ours, bare, kRounds);
  for (auto _ : state) scene.Frame();
  state.counters["frames_per_second"] =
      oursSeconds > 0.0 ? kRounds * kMovementTimedFrames / oursSeconds : 0.0;
  state.counters["vs_bare_loop"] = ratio;
  state.counters["movers"] = kMovementMovers;
  state.counters["walking"] = scene.Walking();
  size_t points = 0;
  for (st_Point const& point : scene.points) points += point.path.size();
  state.counters["path_points"] = static_cast<double>(points);
}
BENCHMARK(BM_Movement2000MoversFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
