// Placing effect icons: 1,000 impact effect managers, each showing three effects over its own
// object, placed again at their objects as moving objects place them every frame, beside the
// spatial index's own Find around each of the same 1,000 objects, the least a frame asks of the
// world about an object's place.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "OutdoorBenchWorld.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "playcore/SimObject.h"
#include "playcore/SpacialObjectIndex.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

// Builds 1,000 objects at repeatable pseudo-random places, enters each in the spatial index and
// gives each a manager with three effects at the same place. Two lambdas then time one pass over
// all of them in CPU seconds: one updates the managers, the other searches the index. The
// benchmark loop runs the first, and the ratio counter interleaves both. Scene, index, objects and
// managers are shared by both sides and stay unchanged in number until the clean-up at the end.
constexpr int kImpactEffectObjects = 1000;
constexpr int kImpactEffectExtent = 20000;
constexpr int kImpactEffectRange = 500;
constexpr uint32_t kEffects[] = {6001, 6002, 6003};

class cl_ImpactEffectIndexedSim : public playcore::cl_SimObject {
 public:
  bool UseSpacialObjectIndex() override { return true; }
};

float ImpactEffectCoordinate(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  // The shift leaves 24 bits, so the cast cannot turn negative and the remainder is 0 to 39,999. A
  // shifted seed of 50,000 gives 10,000, then -10,000, then -9,999.75. Results run from -19,999.75
  // to 19,999.25, inside the index's bounds.
  return static_cast<float>(static_cast<int>(seed >> 8) % (2 * kImpactEffectExtent) -
                            kImpactEffectExtent) +
         0.25f;
}

void BM_UpdateEffects_1000x3(benchmark::State& state) {
  bench::st_OutdoorBenchWorld outdoor{"effects",
                                      yarvo::bench::SourceDataText("db/AnimationEffects.sql"), 16};
  // The folders must exist first, since std::ofstream creates files but no directories.
  std::filesystem::create_directories(outdoor.folder / "objects" / "effects");
  for (char const* name : {"Sick", "Blessed", "Watched"}) {
    std::string const file = std::string("objects/effects/") + name + ".model.json";
    std::ofstream(outdoor.folder / file) << yarvo::bench::SourceDataText(file.c_str());
  }
  drawcore::i_Scene3D* scene = outdoor.NewScene();
  // The effects' rows are looked up where the game keeps its database.
  kernel::cl_Core::GetInstance()->RegisterNode(*services::cl_Database::GetInstance(), "\\Database",
                                               true);
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(2);

  playcore::cl_SpacialObjectIndex index(-kImpactEffectExtent, -kImpactEffectExtent,
                                        kImpactEffectExtent, kImpactEffectExtent);
  std::vector<cl_SmartPointer<cl_ImpactEffectIndexedSim>> sims;
  std::vector<services::cl_Vector3> places;
  std::vector<cl_SmartPointer<cl_ImpactEffectMgr>> managers;
  uint32_t seed = 11;
  for (int i = 0; i < kImpactEffectObjects; ++i) {
    services::cl_Vector3 const place(ImpactEffectCoordinate(seed), 0.0f,
                                     ImpactEffectCoordinate(seed));
    cl_SmartPointer<cl_ImpactEffectIndexedSim> sim = new cl_ImpactEffectIndexedSim();
    // The position is set before UpdatePos, which receives only the object and no place of its
    // own.
    sim->SetPosition(place);
    index.UpdatePos(sim);
    sims.push_back(sim);
    places.push_back(place);
    cl_SmartPointer<cl_ImpactEffectMgr> manager = new cl_ImpactEffectMgr();
    manager->SetModelStats(100.0f, 0.5f);
    manager->UpdateObjects(scene, place, 0.0f);
    for (uint32_t effect : kEffects) manager->SetEffectValue(effect, 2.0f);
    manager->Show();
    managers.push_back(manager);
  }

  auto ours = [&] {
    return bench::CpuSecondsFor(
        [&] {
          // Objects stand still between passes, so every pass repeats the same placement with the
          // same arguments.
          for (int i = 0; i < kImpactEffectObjects; ++i)
            managers[i]->UpdateObjects(scene, places[i], 0.0f);
        },
        1);
  };
  std::vector<playcore::cl_SimObject*> found;
  size_t foundTotal = 0;
  auto anchor = [&] {
    return bench::CpuSecondsFor(
        [&] {
          for (int i = 0; i < kImpactEffectObjects; ++i) {
            // Clearing keeps the vector's capacity, so later searches seldom pay for an
            // allocation.
            found.clear();
            index.Find(found, places[i], kImpactEffectRange, 0, 0, nullptr);
            // The running total, handed to DoNotOptimize at the end, keeps the search results in
            // use.
            foundTotal += found.size();
          }
        },
        1);
  };
  for (auto _ : state) benchmark::DoNotOptimize(ours());
  state.SetItemsProcessed(state.iterations() * kImpactEffectObjects);
  state.counters["vs_spacial_index_find"] = bench::MedianRatio(ours, anchor, 15);
  // Counts what was really measured: three entries per manager would make 3,000, and entries
  // without an object count in "effects" but not in "effects_shown". A gap between the two means
  // the timed passes had fewer icons to place.
  int entries = 0, shown = 0;
  for (auto const& manager : managers) {
    for (auto const* effect : manager->GetEffects()) {
      ++entries;
      shown += effect->m_spObject ? 1 : 0;
    }
  }
  state.counters["effects"] = entries;
  state.counters["effects_shown"] = shown;
  benchmark::DoNotOptimize(foundTotal);

  // Effects go while the scene's world still exists. The objects leave the index explicitly
  // because their vector, declared after it, is destroyed first.
  for (auto& manager : managers) manager->RemoveEffects();
  managers.clear();
  for (auto& sim : sims) index.Remove(sim);
  // This flag and the database node outlive the function, so both are undone here for whatever
  // runs next in the process.
  cl_ImpactEffectMgr::SetLocalPlayerDynastyFlagID(0);
  kernel::cl_Core::GetInstance()->UnregisterNode("\\Database");
}
BENCHMARK(BM_UpdateEffects_1000x3)->Unit(benchmark::kMicrosecond);

}  // namespace
