// A render frame of the ambient animals: 50 bird swarms of 32 birds each, all near the camera, set
// up and steered as the world's render set-up does it (the camera's show and hide test, the
// neighbour scan and the four blends, the height rule over the terrain, banking, moving). No
// library steers flocks for us, so the anchor is a plain loop of the same vector maths over bare
// arrays of birds (no objects, no camera test, no ground); the counters are the cost per animal
// of each and the ratio ours over the plain loop. A second benchmark adds 20 grazing flocks of 8 to
// the frame and reports the whole frame's cost. The data root holds no animal models, so what is
// measured is the steering, not the stand-in renderer's bookkeeping of model calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "AnchorRatio.h"
#include "OutdoorBenchWorld.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BirdSwarm.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "services/Random.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

constexpr int kSwarms = 50;
constexpr int kFlocks = 20;
constexpr float kAnimalSwarmFrame = 1.0f / 60.0f;
constexpr int kAnimalSwarmFramesPerRound = 20;
constexpr char kAnimalSwarmSql[] = R"(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)";

// The world with 50 bird swarms on a 5 x 10 grid 400 apart around the camera, their birds made.
struct st_Skies {
  st_Skies() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    core->RegisterNode(*outdoor.renderer, "\\Renderer");
    camera = outdoor.renderer->CreateCamera();
    core->RegisterNode(*camera, "\\Renderer\\MainCam");
    camera->SetPosition(cl_Vector3(0, 1500, 0));
    world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    world->SetTerrain3D(outdoor.NewScene());
    yarvo::kernel::cl_PropertyHolder properties;
    for (int i = 0; i < kSwarms; ++i) {
      cl_Vector3 const at(static_cast<float>(i % 5) * 400.0f - 800.0f, 0.0f,
                          static_cast<float>(i / 5) * 400.0f - 1800.0f);
      yarvo::drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", at);
      auto* swarm = yarvo::DynamicCast<cl_BirdSwarm>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_BirdSwarm", &properties)));
      if (!swarm) continue;
      // A fixed sequence of draws, so that every run flies the same.
      swarm->SetRand(
          [n = i * 7919]() mutable { return (n = (n * 1103515245 + 12345) & 0x7fffffff) >> 16; });
      swarm->InitRenderData();
      swarms.push_back(swarm);
    }
    // The flocks graze on the ground beneath, 8 sheep each.
    for (int i = 0; i < kFlocks; ++i) {
      cl_Vector3 const at(static_cast<float>(i % 5) * 500.0f - 1000.0f, 0.0f,
                          static_cast<float>(i / 5) * 500.0f - 1000.0f);
      yarvo::drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", at);
      auto* flock = yarvo::DynamicCast<cl_GroundAnimalFlock>(static_cast<yarvo::cl_Root*>(
          world->CreateNewObject("cl_GroundAnimalFlock", &properties)));
      if (!flock) continue;
      flock->InitRenderData();
      flocks.push_back(flock);
    }
  }
  ~st_Skies() {
    swarms.clear();
    flocks.clear();
    world->Exit();
    world = nullptr;
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    core->UnregisterNode("\\Renderer\\MainCam");
    core->UnregisterNode("\\Renderer");
    camera = nullptr;
  }
  int Animals() const {
    int count = 0;
    for (cl_BirdSwarm* swarm : swarms) count += static_cast<int>(swarm->GetBirds().size());
    return count;
  }
  int FlockAnimals() const {
    int count = 0;
    for (cl_GroundAnimalFlock* flock : flocks)
      count += static_cast<int>(flock->GetAnimals().size());
    return count;
  }

  yarvo::bench::st_OutdoorBenchWorld outdoor{"swarm", kAnimalSwarmSql, 64};
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> camera;
  cl_SmartPointer<cl_OrvelWorld> world;
  std::vector<cl_BirdSwarm*> swarms;
  std::vector<cl_GroundAnimalFlock*> flocks;
};

// The anchor: the birds' rule as a plain loop over arrays.
struct st_PlainBird {
  cl_Vector3 pos, rot;
};

cl_Vector3 Angles(cl_Vector3 const& v) {
  cl_Vector3 a;
  v.GetEulerAngles(a.x, a.y, a.z);
  return a;
}

void PlainFrame(std::vector<std::vector<st_PlainBird>>& flocks, cl_Vector3 const& target,
                float dt) {
  for (std::vector<st_PlainBird>& flock : flocks) {
    for (st_PlainBird& b : flock) {
      cl_Vector3 direction, alignment, sum;
      float closeness = 0.0f;
      int n = 0;
      for (st_PlainBird const& o : flock) {
        if (&o == &b) continue;
        cl_Vector3 const offset = o.pos - b.pos;
        float const d = offset.Scalar();
        if (d >= 3000.0f) continue;
        float const w = 1.0f / static_cast<float>(++n);
        ambient::BlendAngle(direction, Angles(offset), w);
        closeness += std::max(0.0f, 1.0f - d * 0.0013333333f);
        sum += o.pos;
        ambient::BlendAngle(alignment, o.rot, w);
      }
      float const before = b.rot.y;
      ambient::BlendAngle(b.rot, alignment, 0.1f * dt);
      ambient::BlendAngle(b.rot, Angles(sum - b.pos), 0.1f * dt);
      ambient::BlendAngle(b.rot, cl_Vector3(-direction.x, direction.y + 180.0f, direction.z),
                          closeness * dt * 0.025f);
      ambient::BlendAngle(b.rot, Angles(target - b.pos), (target - b.pos).Scalar() * 0.0001f * dt);
      float const bank = std::clamp((b.rot.y - before) / dt * 40.0f, -40.0f, 40.0f);
      ambient::BlendAngle(b.rot.z, bank, dt * 0.5f);
      yarvo::services::cl_Matrix3x4 pitch, heading;
      pitch.RotateX(b.rot.x);
      heading.RotateY(b.rot.y);
      yarvo::services::cl_Matrix3x4 const m = pitch * heading;
      b.pos += cl_Vector3(m.m[2][0], m.m[2][1], m.m[2][2]) * (200.0f * dt);
    }
  }
}

void BM_Swarms_50x32BirdsPerFrame(benchmark::State& state) {
  cl_GroundAnimalFlock::ms_ShowAnimals = true;
  st_Skies skies;
  if (skies.swarms.size() != static_cast<std::size_t>(kSwarms)) {
    state.SkipWithError("the swarms were not made");
    return;
  }
  // The first frame shows the birds; from the second on they fly.
  for (cl_BirdSwarm* swarm : skies.swarms) swarm->SetupRenderData(0.0f, kAnimalSwarmFrame);
  std::vector<std::vector<st_PlainBird>> plain;
  for (cl_BirdSwarm* swarm : skies.swarms) {
    plain.emplace_back();
    for (auto const& bird : swarm->GetBirds()) plain.back().push_back({bird.m_Pos, bird.m_Rot});
  }
  int const animals = skies.Animals();
  double oursSeconds = 0.0, plainSeconds = 0.0;
  int rounds = 0;
  auto ours = [&] {
    double const seconds = yarvo::bench::CpuSecondsFor(
        [&] {
          for (cl_BirdSwarm* swarm : skies.swarms) swarm->SetupRenderData(0.0f, kAnimalSwarmFrame);
        },
        kAnimalSwarmFramesPerRound);
    oursSeconds += seconds;
    ++rounds;
    return seconds;
  };
  auto anchor = [&] {
    double const seconds = yarvo::bench::CpuSecondsFor(
        [&] { PlainFrame(plain, cl_Vector3(), kAnimalSwarmFrame); }, kAnimalSwarmFramesPerRound);
    plainSeconds += seconds;
    return seconds;
  };
  for (auto _ : state) state.counters["ratio"] = yarvo::bench::MedianRatio(ours, anchor, 7);
  int shown = 0;
  for (cl_BirdSwarm* swarm : skies.swarms)
    for (auto const& bird : swarm->GetBirds()) shown += bird.m_bVisible ? 1 : 0;
  double const frames = static_cast<double>(rounds) * kAnimalSwarmFramesPerRound;
  state.counters["animals"] = animals;
  state.counters["shown"] = shown;
  state.counters["us_frame"] = oursSeconds / frames * 1e6;
  state.counters["ns_animal"] = oursSeconds / frames / animals * 1e9;
  state.counters["ns_animal_plain"] = plainSeconds / frames / animals * 1e9;
}
BENCHMARK(BM_Swarms_50x32BirdsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Ambient_50SwarmsAnd20FlocksPerFrame(benchmark::State& state) {
  cl_GroundAnimalFlock::ms_ShowAnimals = true;
  yarvo::services::cl_LocalRand::SetSeedForTests(5);
  st_Skies skies;
  if (skies.swarms.size() != static_cast<std::size_t>(kSwarms) ||
      skies.flocks.size() != static_cast<std::size_t>(kFlocks)) {
    state.SkipWithError("the swarms or flocks were not made");
    return;
  }
  auto frame = [&] {
    for (cl_BirdSwarm* swarm : skies.swarms) swarm->SetupRenderData(0.0f, kAnimalSwarmFrame);
    for (cl_GroundAnimalFlock* flock : skies.flocks)
      flock->SetupRenderData(0.0f, kAnimalSwarmFrame);
  };
  frame();  // shows them
  for (auto _ : state) frame();
  int const animals = skies.Animals() + skies.FlockAnimals();
  state.counters["animals"] = animals;
  state.counters["flock_animals"] = skies.FlockAnimals();
  state.counters["ns_animal"] = benchmark::Counter(
      static_cast<double>(animals),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Ambient_50SwarmsAnd20FlocksPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
