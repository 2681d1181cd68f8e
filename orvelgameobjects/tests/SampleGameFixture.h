// The sample campaign played as a game of this machine: one bare game with its simulation
// controller, the world it started, frames that run the scripts' physics schedule after the game's,
// and the end that takes the world (and the renderer the test started) down again. The two towns'
// reachable buildings are found here too, for the tests that send walkers and carts between them.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SimulationController.h"
#include "shellkit/LuaScriptMgr.h"

namespace datapackday {

// The buildings of the sample's two towns whose doors a walker or a cart reaches, each town's in
// the order of their IDs: Ashford's are west of the middle, Brookby's east.
struct st_SampleTowns {
  std::vector<yarvo::orvelgameobjects::cl_Building*> west, east;
};

struct SampleGameTest : DataPackDayTest {
  static constexpr float kSampleFrame = 0.1f;  // the local game's frame

  void TearDown() override {
    EndSample();
    DataPackDayTest::TearDown();
  }

  // The sample campaign's world in a new game of this machine, started (null when it cannot be).
  yarvo::orvelgameobjects::cl_OrvelWorld* StartLocalSample(
      st_SampleStart const& start,
      std::function<void(yarvo::orvelgameobjects::cl_OrvelWorld&)> const& beforeStart = {}) {
    m_pGame = &MakeLocalGame(m_spController);
    return m_pWorld = StartSampleCampaign(start, beforeStart);
  }
  // The controller leaves the game, the world and a renderer this test registered are taken down;
  // a second call does nothing.
  void EndSample() {
    if (m_spController) m_spController->Exit();
    m_spController = nullptr;
    m_pWorld = nullptr;
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    if (m_pRenderer && core->FindNode("\\Renderer")) core->UnregisterNode("\\Renderer");
    m_pRenderer = nullptr;
  }
  // Frames of the game, each followed by the scripts' physics frame.
  void Turn(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      m_pGame->Turn(*m_spController, kSampleFrame);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kSampleFrame);
    }
  }

  // Whether a path search may end at the place: the ground there and around it is open to the
  // people's outdoor search pattern, which carts share.
  bool OpenOutdoors(yarvo::services::cl_Vector3 const& place) const {
    using namespace yarvo::playcore;
    auto* finder = yarvo::DynamicCast<cl_PathFinder>(m_pWorld->GetPathFinder());
    cl_PathTerrainTypeMap* map = finder ? finder->GetMap(m_pWorld->GetTerrainID()) : nullptr;
    cl_PathTerrainTypePreferencePattern* pattern =
        finder ? finder->GetPrefPattern(yarvo::orvelgameobjects::GetMovePatternID(
                     yarvo::orvelgameobjects::EN_MOVEPATTERN_SIM_OUTDOOR))
               : nullptr;
    if (!map || !pattern) return false;
    yarvo::services::tc_Vector2<int> const cell = map->Convert3DTo2D(place);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        int const x = cell.x + dx, y = cell.y + dy;
        if (x < 0 || y < 0 || x >= map->GetWidth() || y >= map->GetHeight()) return false;
        if (!pattern->IsPassableInternal(map->GetTerrainType(x, y), true)) return false;
      }
    }
    return true;
  }
  st_SampleTowns SampleTowns() const {
    using yarvo::orvelgameobjects::cl_Building;
    st_SampleTowns towns;
    auto* list = m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
    for (size_t i = 0; list && i < list->size(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>((*list)[i]);
      yarvo::services::cl_Vector3 const at = building->GetPosition();
      // The towns' own buildings, not the mine, farm and fishing hut out in the open.
      if (std::fabs(at.z) > 500.0f || std::fabs(std::fabs(at.x) - 2200.0f) > 500.0f) continue;
      if (!OpenOutdoors(building->GetMoveToVector(nullptr, -1.0f, -1.0f))) continue;
      (at.x < 0.0f ? towns.west : towns.east).push_back(building);
    }
    auto byID = [](cl_Building* a, cl_Building* b) { return a->GetID() < b->GetID(); };
    std::sort(towns.west.begin(), towns.west.end(), byID);
    std::sort(towns.east.begin(), towns.east.end(), byID);
    return towns;
  }

  lockstep::cl_BareGame* m_pGame = nullptr;
  yarvo::cl_SmartPointer<yarvo::playcore::cl_SimulationController> m_spController;
  yarvo::orvelgameobjects::cl_OrvelWorld* m_pWorld = nullptr;
};

}  // namespace datapackday
