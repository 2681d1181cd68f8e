// Decoration presets on the sample world through the real local relay: huts and a house ordered
// on the open ground between the towns take the data pack's presets, which cut their pieces into
// the path grid. A peer that shows the world (whose terrain's render set-up shows the presets'
// objects again) and one that shows nothing end with the same path grid, the same sync log and
// the same save.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "SampleGameFixture.h"
#include "PuncherDouble.h"
#include "ViewMask.h"
#include "drawcore/Renderer3D.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace samplepresets {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

constexpr unsigned kSeed = 4250;
constexpr int kHut = 1;
constexpr int kHouse = 2;

struct st_Order {
  int proto;
  cl_Vector3 at;
  float yaw;
};
// On the open ground between the towns: two huts, one before the other, and a house.
st_Order const kOrders[] = {
    {kHut, {250, 0, -1000}, 0}, {kHut, {-250, 0, 2250}, 0}, {kHouse, {-1250, 0, 2250}, 90}};

struct st_Run {
  t_Bytes grid;
  t_Bytes log;
  t_Bytes save;
  std::vector<int> presets;  // the ordered buildings' preset numbers
  int cuts = 0;              // the presets' cuts into the path grid
};

class SamplePresetsLockstep : public SampleGameTest {
 protected:
  // The sample campaign's world in a game of this machine; both peers have the renderer, only a
  // shown one makes models.
  bool Start(bool shown) {
    FreshGameScripts();
    StartRenderer();
    return StartLocalSample({.m_Seed = kSeed, .m_Renderable = shown}) != nullptr;
  }
  // Every cell of the outdoor path grid, row by row.
  t_Bytes Grid() {
    t_Bytes out;
    auto* finder = yarvo::DynamicCast<yarvo::playcore::cl_PathFinder>(m_pWorld->GetPathFinder());
    yarvo::playcore::cl_PathTerrainTypeMap* map =
        finder ? finder->GetMap(m_pWorld->GetTerrainID()) : nullptr;
    EXPECT_NE(map, nullptr);
    if (!map) return out;
    for (int y = 0; y < map->GetHeight(); ++y)
      for (int x = 0; x < map->GetWidth(); ++x) out.push_back(map->GetTerrainType(x, y));
    return out;
  }

  st_Run Run(bool shown) {
    st_Run run;
    if (!Start(shown)) return run;
    // A builder of a dynasty of its own for each order.
    std::vector<cl_Sim*> builders;
    for (size_t i = 0; i < std::size(kOrders); ++i) {
      cl_Dynasty* house = cl_Dynasty::Create(m_pWorld, -1, false, false);
      cl_Sim* builder = cl_Sim::Create(m_pWorld, nullptr, -1, -1, 0, 0);
      EXPECT_TRUE(house && builder);
      if (!house || !builder) return run;
      EXPECT_TRUE(house->AddMember(*builder));
      house->ChangeMoney(100000.0f, "IncomeOther", false);
      builders.push_back(builder);
    }
    auto* presets = yarvo::DynamicCast<cl_PresetManager>(m_pWorld->GetPresetManager());
    EXPECT_NE(presets, nullptr);
    if (!presets) return run;
    EXPECT_EQ(presets->GetPresetPairs().size(), 5u) << "the data pack's presets";

    puncherdouble::cl_TerrainCollisionPuncher::Calls().clear();
    StartSyncLog();
    auto* log = yarvo::services::cl_SyncLogger::GetInstance();
    std::vector<int> before;
    for (auto const& [id, object] : m_pWorld->GetObjects()) before.push_back(id);
    for (size_t i = 0; i < std::size(kOrders); ++i) {
      st_Order const& order = kOrders[i];
      cl_SmartPointer<cl_BuildBuildingCommand> build = new cl_BuildBuildingCommand();
      build->SetOwnerID(builders[i]->GetID());
      build->SetProto(static_cast<int16_t>(order.proto));
      build->SetPosition(order.at);
      build->SetRotation({0, order.yaw, 0});
      EXPECT_EQ(m_spController->ProcessCommand(static_cast<yarvo::playcore::cl_Command&>(*build)),
                yarvo::playcore::COMMAND_CONSUMED);
      for (int turn = 0; turn < 3; ++turn) Turn();
    }
    // The last order's frame comes a few frames after it was given.
    for (int turn = 0; turn < 5; ++turn) Turn();
    for (auto const& [id, object] : m_pWorld->GetObjects()) {
      if (id > before.back() && yarvo::DynamicCast<cl_Building>(object.Get()))
        run.presets.push_back(presets->GetCurrentPresetNumber(id));
    }
    for (auto const& punch : puncherdouble::cl_TerrainCollisionPuncher::Calls())
      run.cuts += punch.m_Params.m_CoreType == 15 ? 1 : 0;
    yarvo::services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    StopSyncLog();
    run.grid = Grid();
    run.save = viewmask::WithViewMasked(*m_pWorld, [&] { return Uncompressed(*m_pWorld); });
    EndSample();
    return run;
  }
};

TEST_F(SamplePresetsLockstep, AShownAndAnUnshownPeerPlaceAndCutTheSamePresets) {
  st_Run const shown = Run(true);
  ASSERT_FALSE(shown.save.empty());
  // The orders built (the computer dynasties may build beside them); most new buildings show a
  // preset, whose pieces cut the ground.
  ASSERT_GE(shown.presets.size(), 3u);
  EXPECT_GE(std::count_if(shown.presets.begin(), shown.presets.end(),
                          [](int number) { return number > 0; }),
            2);
  EXPECT_GT(shown.cuts, 0);
  st_Run const unshown = Run(false);
  EXPECT_EQ(unshown.presets, shown.presets);
  EXPECT_EQ(unshown.cuts, shown.cuts);
  EXPECT_TRUE(unshown.grid == shown.grid);
  EXPECT_TRUE(unshown.log == shown.log);
  EXPECT_TRUE(unshown.save == shown.save) << FirstDifference(unshown.save, shown.save);
}

}  // namespace
}  // namespace samplepresets
