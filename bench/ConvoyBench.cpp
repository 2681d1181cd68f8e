// 500 carts with their drivers driving between the data pack's sample towns, Ashford and Brookby,
// half of them drawn wagons (ox and horse) and half pushed carts, against 500 people walking the
// same routes: each side on its own sample world as a peer without a display sets it up, every
// mover filed in the spatial index. One simulation frame is the path finder's update and every
// mover's step (its movement controller and behaviour, as the world's physics step runs them); a
// mover that arrived sets out for a spot of the other town. Both sides are timed in the same run,
// rounds interleaved. Counters: frames per second of each side, the median ratio of the carts'
// processor time over the walkers', how many move at the end and how many legs each side set out
// on.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "SampleTownGround.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Renderer.h"
#include "services/Log.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
using Status = cl_MovementCtrl::en_MovementStatus;

constexpr int kConvoyMovers = 500;
constexpr int kConvoyMap = 4;  // the sample world's terrain and outdoor path map
constexpr float kConvoyFrame = 0.1f;
constexpr int kConvoyTimedFrames = 10;
// The carts in turn: hand cart, ox wagon, middle cart, horse wagon.
constexpr en_CartType kCartTypes[] = {EN_CT_SMALL, EN_CT_OX, EN_CT_MIDDLE, EN_CT_HORSE};

struct st_ConvoyMover {
  cl_MovingSimObject* object = nullptr;
  int town = 0;
  int leg = 0;
};

// One side: a sample world with its movers, carts or walkers.
struct st_Side {
  explicit st_Side(bool carts) {
    world = ReadPackWorld("Worlds/Sample.wld");
    if (!world) return;
    world->SetRandomSeed(72);
    world->InitPhysicsData();
    terrain = world->GetTerrain();
    finder = DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder());
    map = finder ? finder->GetMap(kConvoyMap) : nullptr;
    playcore::cl_PathTerrainTypeInfo* info =
        finder ? finder->GetTerrainTypeInfo(kConvoyMap) : nullptr;
    if (!terrain || terrain->GetID() != kConvoyMap || !map || !info) return;
    FindOpenGround(*info);
    for (int i = 0; i < kConvoyMovers; ++i) {
      st_ConvoyMover& mover = movers.emplace_back();
      mover.town = i % 2;
      if (carts) {
        auto* cart =
            DynamicCast<cl_Cart>(static_cast<cl_Root*>(world->CreateNewObject("cl_Cart", nullptr)));
        if (!cart || !cart->InitByType(kCartTypes[i % 4])) return;
        cart->SetMoveArea(terrain, true);
        cart->SetAssignedArea(terrain);
        cart->SetPosition(TownSpot(mover.town, i, 0));
        if (!cart->CreateDriver(nullptr)) return;
        mover.object = cart;
      } else {
        mover.object = DynamicCast<cl_MovingSimObject>(
            static_cast<cl_Root*>(world->CreateNewObject("cl_MovingSimObject", nullptr)));
        if (!mover.object) return;
        mover.object->SetTypeFlags(1);  // a sim to the index
        mover.object->SetMoveArea(terrain, true);
        mover.object->SetPosition(TownSpot(mover.town, i, 0));
        cl_SmartPointer<i_MovementBehavior> behavior = new cl_SimMoveBehavior();
        if (!mover.object->GetMoveCtrl()->Init(behavior, mover.object, nullptr)) return;
      }
    }
    ok = true;
    // Untimed: the first searches run until most move.
    for (int frame = 0; frame < 400; ++frame) Frame();
  }
  ~st_Side() {
    movers.clear();
    terrain = nullptr;
    if (world && world->IsInitialized()) world->Exit();
    world = nullptr;
  }
  st_Side(st_Side const&) = delete;
  st_Side& operator=(st_Side const&) = delete;

  // Carts search their ways on the people's pattern too.
  void FindOpenGround(playcore::cl_PathTerrainTypeInfo& info) {
    open = sampletowns::FindOpenGround(*map, info, GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR));
  }
  cl_Vector3 TownSpot(int town, int mover, int leg) const {
    return sampletowns::TownSpot(*map, open, town, mover, leg);
  }
  int Moving() const {
    int moving = 0;
    for (st_ConvoyMover const& mover : movers)
      moving += mover.object->GetMoveCtrl()->GetState() == Status::EN_MOVESTATUS_MOVING;
    return moving;
  }
  void Frame() {
    finder->Update();
    for (size_t i = 0; i < movers.size(); ++i) {
      st_ConvoyMover& mover = movers[i];
      mover.object->ProcessTasks(kConvoyFrame);
      cl_MovementCtrl* ctrl = mover.object->GetMoveCtrl();
      Status const status = ctrl->GetState();
      if (status == Status::EN_MOVESTATUS_MOVING || status == Status::EN_MOVESTATUS_SEARCHING)
        continue;
      mover.town = 1 - mover.town;
      ++mover.leg;
      ++legs;
      ctrl->SetTarget(kConvoyMap, TownSpot(mover.town, static_cast<int>(i), mover.leg), 0.0f, 0.0f,
                      nullptr, nullptr, false);
    }
  }

  cl_SmartPointer<cl_OrvelWorld> world;
  playcore::cl_PathFinder* finder = nullptr;
  playcore::cl_PathTerrainTypeMap* map = nullptr;
  cl_SmartPointer<playcore::cl_SimObject> terrain;
  std::vector<unsigned char> open;
  std::vector<st_ConvoyMover> movers;
  int legs = 0;  // set out since the world was made
  bool ok = false;
};

void BM_Convoy500CartsAgainst500Walkers(benchmark::State& state) {
  services::cl_LogCapture quiet;  // a thousand sessions log their starts
  st_DataPack pack{"convoy", false};
  if (!pack.Ready(state)) return;
  // The game library lets a world file's classes into the stream; the stand-in renderer makes
  // the ground, unshown.
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  bool const avoidance = cl_OrvelWorld::s_bCollisionAvoidance;
  cl_OrvelWorld::s_bCollisionAvoidance = true;
  {
    st_Side carts(true);
    st_Side walkers(false);
    if (!carts.ok || !walkers.ok) {
      state.SkipWithError("the sample world could not be read and set up from the data pack");
    } else {
      double cartSeconds = 0.0, walkerSeconds = 0.0;
      auto ours = [&] {
        double const seconds = bench::CpuSecondsFor([&] { carts.Frame(); }, kConvoyTimedFrames);
        cartSeconds += seconds;
        return seconds;
      };
      auto anchor = [&] {
        double const seconds = bench::CpuSecondsFor([&] { walkers.Frame(); }, kConvoyTimedFrames);
        walkerSeconds += seconds;
        return seconds;
      };
      int constexpr kRounds = 5;
      double const ratio = bench::MedianRatio(ours, anchor, kRounds);
      for (auto _ : state) carts.Frame();
      state.counters["fps_carts"] =
          cartSeconds > 0.0 ? kRounds * kConvoyTimedFrames / cartSeconds : 0.0;
      state.counters["fps_walkers"] =
          walkerSeconds > 0.0 ? kRounds * kConvoyTimedFrames / walkerSeconds : 0.0;
      state.counters["carts_vs_walkers"] = ratio;
      state.counters["movers"] = kConvoyMovers;
      state.counters["carts_moving"] = carts.Moving();
      state.counters["walkers_moving"] = walkers.Moving();
      state.counters["cart_legs"] = carts.legs;
      state.counters["walker_legs"] = walkers.legs;
    }
  }
  cl_OrvelWorld::s_bCollisionAvoidance = avoidance;
}
BENCHMARK(BM_Convoy500CartsAgainst500Walkers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
