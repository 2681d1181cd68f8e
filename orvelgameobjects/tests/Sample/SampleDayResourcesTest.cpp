// The sample world's resources through a game day, headless: the forest grows, the pasture kept
// for wool keeps its flock, the fence stands between its handles, and two worlds of one seed end
// the day with the same stocks and the same save, which loads into a fresh world with every
// resource's prototype and the fence, and saves alike.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Fence.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelResource.h"
#include "services/MemStream.h"

namespace sampledayresourcestest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s
constexpr int kHours = 24;
constexpr int kForest = 1450;
constexpr int kPasture = 1451;

// What a resource is at the end of the day, by its prototype.
struct st_Resource {
  int proto = -1;
  int item = -1;
  int stock = 0;
  int flock = 0;
  bool flockOverride = false;  // the flock shows while the animals are switched off
  bool operator==(st_Resource const&) const = default;
};

// What the sample's fence is: its elements still in the world, and its handles bound to it, in
// the world and standing at its ends.
struct st_FenceState {
  int fences = 0;
  int elements = 0;
  int handles = 0;
  bool operator==(st_FenceState const&) const = default;
};

st_FenceState FenceState(cl_OrvelWorld& world) {
  st_FenceState out;
  for (int i = 0; i < world.GetChildCnt(); ++i) {
    auto* fence = yarvo::DynamicCast<cl_Fence>(world.GetChildAt(i));
    if (!fence) continue;
    ++out.fences;
    for (int e = 0; e < fence->GetElementCount(); ++e) {
      auto* element = yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(fence->GetElement(e));
      if (element && world.GetObjectByID(element->GetID()) == element) ++out.elements;
    }
    for (auto [handle, at] : {std::pair{fence->GetStartHandle(), fence->GetStart()},
                              std::pair{fence->GetEndHandle(), fence->GetEnd()}}) {
      if (handle && handle->GetFence() == fence && world.GetObjectByID(handle->GetID()) == handle &&
          handle->GetPosition() == at)
        ++out.handles;
    }
  }
  return out;
}

struct st_Run {
  std::vector<st_Resource> before, after, loaded;
  st_FenceState fence, loadedFence;
  float hours = 0.0f;
  t_Bytes save;
  t_Bytes resaved;
};

std::vector<st_Resource> Resources(cl_OrvelWorld& world) {
  std::vector<st_Resource> out;
  auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_OrvelResource::m_cs));
  for (size_t i = 0; list && i < list->size(); ++i) {
    auto* resource = yarvo::DynamicCast<cl_OrvelResource>((*list)[i]);
    cl_GroundAnimalFlock* flock = resource->GetFlock();
    out.push_back({resource->GetResourceProto(), resource->GetItemID(), resource->GetItemCount(),
                   flock ? static_cast<int>(flock->GetProto()) : 0,
                   flock && flock->GetOverrideShowAnimals()});
  }
  return out;
}

class SampleDayResources : public DataPackDayTest {
 protected:
  st_Run Run(unsigned seed) {
    st_Run run;
    FreshGameScripts();
    cl_SmartPointer<cl_SimulationController> controller;
    cl_BareGame& game = MakeLocalGame(controller);

    cl_OrvelWorld* world = StartSampleCampaign({.m_Seed = seed}, [](cl_OrvelWorld& prepared) {
      // The pasture is kept for wool: its sheep come with the type.
      auto* list = prepared.GetOrvelObjectsExact(static_cast<int>(cl_OrvelResource::m_cs));
      for (size_t i = 0; list && i < list->size(); ++i) {
        auto* resource = yarvo::DynamicCast<cl_OrvelResource>((*list)[i]);
        if (resource->GetResourceProto() == kPasture) {
          EXPECT_TRUE(resource->SetType(0));
        }
      }
    });
    if (!world) return run;
    run.before = Resources(*world);
    for (int turn = 0; turn < kHours * kTurnsPerHour; ++turn) {
      game.Turn(*controller, 0.1f);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    run.after = Resources(*world);
    run.fence = FenceState(*world);
    run.hours = static_cast<float>(world->GetTime().GetTotal()) / 60.0f;
    run.save = Uncompressed(*world);
    yarvo::services::cl_MemStream source(run.save.data(), static_cast<int>(run.save.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    EXPECT_TRUE(loaded);
    if (loaded) {
      run.loaded = Resources(*loaded);
      run.loadedFence = FenceState(*loaded);
      run.resaved = Uncompressed(*loaded);
      loaded->Exit();
    }
    controller->Exit();
    if (yarvo::kernel::cl_Core::GetInstance()->FindNode("\\World")) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    }
    return run;
  }
};

TEST_F(SampleDayResources, TwoWorldsOfOneSeedGrowTheSameStocksAndSaveAlike) {
  st_Run const first = Run(31);
  EXPECT_NEAR(first.hours, kHours, 0.1f);
  ASSERT_EQ(first.after.size(), 3u);
  for (size_t i = 0; i < first.after.size(); ++i) {
    st_Resource const& r = first.after[i];
    SCOPED_TRACE(r.proto);
    EXPECT_EQ(r.proto, first.before[i].proto);
    // Every resource has a type; none shrinks, and the forest grows in every season.
    EXPECT_GT(r.item, 0);
    EXPECT_GE(r.stock, first.before[i].stock);
    if (r.proto == kForest) {
      EXPECT_GT(r.stock, first.before[i].stock);
    }
    EXPECT_EQ(r.flock, r.proto == kPasture ? 1 : 0);
    EXPECT_EQ(r.flockOverride, r.proto == kPasture);
  }
  EXPECT_EQ(first.loaded, first.after)
      << "the prototypes, types, stocks and flocks load as they were";
  // The fence stands as the map laid it, four elements between its two handles, and loads so.
  EXPECT_EQ(first.fence, (st_FenceState{1, 4, 2}));
  EXPECT_EQ(first.loadedFence, first.fence);
  ASSERT_FALSE(first.save.empty());
  EXPECT_TRUE(first.resaved == first.save)
      << "differ first at " << FirstDifference(first.save, first.resaved);

  st_Run const second = Run(31);
  EXPECT_EQ(second.after, first.after);
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace sampledayresourcestest
