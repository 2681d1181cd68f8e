// Ships on the data pack's sample lake: 128 ships resting by the trading post's kontor (the most a
// ship's neighbour table gathers, the sample's own ship among them) and 20 more in pairs abeam of
// each other, each firing a salvo at its partner whenever a bank is ready. The world runs frame by
// frame as the simulation controller runs it, headless: the resting ships' separation, the banks
// and every shot's flight and hit. No library does this job for a user: the counters are the
// baseline to raise, not a ratio.
// - fps: simulation frames of 0.1 s over the processor seconds they took;
// - shots: shots fired in the timed frames; ships: ships on the lake.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/Core.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Shot.h"
#include "renderer/Renderer.h"
#include "services/Log.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

constexpr int kResting = 128;
constexpr int kFiringPairs = 10;
constexpr float kShipFrame = 0.1f;
constexpr int kWarmFrames = 20;
constexpr int kShipTimedFrames = 300;
constexpr uint32_t kCannonMod = 2950;
// The lake's middle and its water level in the sample world.
constexpr float kLakeX = -2200.0f, kLakeZ = -2900.0f, kWater = 80.0f;

struct st_Lake {
  st_Lake() {
    world = ReadPackWorld("Worlds/Sample.wld");
    if (!world) return;
    world->SetRandomSeed(74);
    world->InitPhysicsData();
    terrain = world->GetTerrain();
    if (!terrain) return;
    for (auto const& [id, object] : world->GetObjects()) {
      if (DynamicCast<cl_Ship>(static_cast<cl_Root*>(object.Get()))) ++resting;
    }
    // The resting ships on a grid of 40 round the sample's ship, west of the kontor.
    for (int i = 0; resting < kResting; ++i, ++resting) {
      if (!Ship(EN_CT_FISHERBOOT,
                {-1950.0f - 40.0f * (i % 12), kWater, -3120.0f + 40.0f * (i / 12)}, 0.0f))
        return;
    }
    for (int pair = 0; pair < kFiringPairs; ++pair) {
      float const x = kLakeX - 450.0f + 100.0f * pair, z = kLakeZ - 600.0f;
      cl_Ship* a = Ship(EN_CT_WARSHIP, {x, kWater, z}, 90.0f);
      cl_Ship* b = Ship(EN_CT_CORSAIR, {x, kWater, z + 1200.0f}, 90.0f);
      if (!a || !b) return;
      for (cl_Ship* ship : {a, b}) {
        ship->SetValueFloat("ShipCannonCntBase", 24.0f);
        ship->GetImpactHolder().AddImpact(cl_GImpact(kCannonMod, 1.0f, -1.0f));
        ship->CreateFightCtrl();
      }
      pairs.push_back({a, b});
    }
    ok = true;
  }
  ~st_Lake() {
    if (world && world->IsInitialized()) world->Exit();
  }

  cl_Ship* Ship(en_CartType type, cl_Vector3 const& at, float heading) {
    auto* ship =
        DynamicCast<cl_Ship>(static_cast<cl_Root*>(world->CreateNewObject("cl_Ship", nullptr)));
    if (!ship || !ship->InitByType(type)) return nullptr;
    ship->SetMoveArea(terrain, true);
    ship->SetAssignedArea(terrain);
    ship->SetPosition(at);
    ship->SetRotation({0.0f, heading, 0.0f});
    return ship;
  }

  // Every pair fires at each other where a bank is ready, then the world runs one frame.
  void Frame() {
    for (auto const& [a, b] : pairs) {
      a->Fire(b, b->GetPosition());
      b->Fire(a, a->GetPosition());
    }
    world->ProcessUpdate(time, kShipFrame);
    time += kShipFrame;
  }

  int Shots() const {
    int count = 0;
    for (auto const& [id, object] : world->GetObjects()) {
      if (DynamicCast<cl_Shot>(static_cast<cl_Root*>(object.Get()))) ++count;
    }
    return count;
  }

  cl_SmartPointer<cl_OrvelWorld> world;
  playcore::cl_SimObject* terrain = nullptr;
  std::vector<std::pair<cl_Ship*, cl_Ship*>> pairs;
  int resting = 0;
  float time = 0.0f;
  bool ok = false;
};

void BM_Ships128RestingAnd20Firing(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack{"ships", false};
  if (!pack.Ready(state)) return;
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  st_Lake lake;
  if (!lake.ok) {
    state.SkipWithError("the sample lake could not be read and filled with ships");
    return;
  }
  for (int frame = 0; frame < kWarmFrames; ++frame) lake.Frame();
  int const firstID = lake.world->PeekNextObjectID();
  double seconds = 0.0;
  for (auto _ : state) {
    seconds += bench::CpuSecondsFor([&] { lake.Frame(); }, kShipTimedFrames);
  }
  double const frames = static_cast<double>(state.iterations()) * kShipTimedFrames;
  state.counters["fps"] = seconds > 0.0 ? frames / seconds : 0.0;
  // Every new object of the timed frames is a shot.
  state.counters["shots"] =
      static_cast<double>(lake.world->PeekNextObjectID() - firstID) / state.iterations();
  state.counters["ships"] = kResting + 2 * kFiringPairs;
  state.counters["shots_in_air"] = lake.Shots();
}
BENCHMARK(BM_Ships128RestingAnd20Firing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
