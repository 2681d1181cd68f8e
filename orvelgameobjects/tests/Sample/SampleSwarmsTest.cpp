// The sample world's swarms are for the eye only: the sample campaign run twice with the stand-in
// renderer and the main camera over the swarms, once showing its animals and once with every
// animal switched off, writes the same sync log frame by frame and saves the same bytes, while the
// shown run did put birds, butterflies and fish into the scene and move them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DataPackDayFixture.h"
#include "ViewMask.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Renderer3D.h"
#include "orvelgameobjects/BirdSwarm.h"
#include "orvelgameobjects/ButterflySwarm.h"
#include "orvelgameobjects/FishSwarm.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "services/SyncLogger.h"

namespace sampleswarmstest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

constexpr float kFrame = 0.1f;
constexpr int kTurns = 200;
constexpr unsigned kSeed = 41;

struct st_Run {
  t_Bytes log;
  t_Bytes save;
  std::vector<int> frameEnds;
  int swarms = 0;
  int shownAnimals = 0;  // animals in the scene at the end
  bool moved = false;    // some animal left its place
};

// The first object of the class in the world; null when there is none.
template <class T>
T* First(cl_OrvelWorld& world) {
  auto* list = world.GetOrvelObjectsExact(static_cast<int>(T::m_cs));
  return list && !list->empty() ? yarvo::DynamicCast<T>((*list)[0]) : nullptr;
}

class SampleSwarms : public DataPackDayTest {
 protected:
  void SetUp() override {
    DataPackDayTest::SetUp();
    for (char const* folder : {"Animals", "outdoor"}) {
      std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / folder,
                            m_User / folder, std::filesystem::copy_options::recursive);
    }
  }
  void TearDown() override {
    End();
    cl_GroundAnimalFlock::ms_ShowAnimals = true;
    yarvo::services::cl_LocalRand::SetSeedForTests(1);
    DataPackDayTest::TearDown();
  }
  void End() {
    if (m_spController) m_spController->Exit();
    m_spController = nullptr;
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
    if (core->FindNode("\\Renderer\\MainCam")) core->UnregisterNode("\\Renderer\\MainCam");
    m_spCamera = nullptr;
    if (core->FindNode("\\World3D")) core->UnregisterNode("\\World3D");
    if (m_pRenderer) {
      core->UnregisterNode(*m_pRenderer);
      yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    }
    m_pRenderer = nullptr;
  }

  st_Run Run(bool showAnimals) {
    st_Run run;
    cl_GroundAnimalFlock::ms_ShowAnimals = showAnimals;
    // The two runs' presentation generators start apart: nothing of the simulation may notice.
    yarvo::services::cl_LocalRand::SetSeedForTests(showAnimals ? 7 : 8);
    FreshGameScripts();
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (!StartRenderer()) return run;
    m_spCamera = m_pRenderer->CreateCamera();
    EXPECT_TRUE(m_spCamera && core->RegisterNode(*m_spCamera, "\\Renderer\\MainCam"));
    cl_BareGame& game = MakeLocalGame(m_spController);
    cl_OrvelWorld* world = StartSampleCampaign({.m_Seed = kSeed, .m_SyncLog = true});
    if (!world) return run;
    // Midday in summer, when the butterflies fly.
    world->SetTime(EN_SEASON_SUMMER, 1400, 12, 0);

    auto* birds = First<cl_BirdSwarm>(*world);
    auto* butterflies = First<cl_ButterflySwarm>(*world);
    auto* fish = First<cl_FishSwarm>(*world);
    run.swarms = (birds ? 1 : 0) + (butterflies ? 1 : 0) + (fish ? 1 : 0);
    if (run.swarms != 3) return run;
    std::vector<cl_Vector3> starts;
    auto* log = yarvo::services::cl_SyncLogger::GetInstance();
    for (int turn = 0; turn < kTurns; ++turn) {
      // The camera visits each swarm in turn, a little above it.
      yarvo::playcore::cl_SimObject* const visited[] = {birds, butterflies, fish};
      m_spCamera->SetPosition(visited[(turn / 20) % 3]->GetPosition() + cl_Vector3(0, 300, 0));
      game.Turn(*m_spController, kFrame);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kFrame);
      run.frameEnds.push_back(log->GetLastID());
      // The birds are made in the first frame that sets the swarm up.
      if (starts.empty()) {
        for (auto const& a : birds->GetBirds()) starts.push_back(a.m_Pos);
      } else {
        for (std::size_t i = 0; i < starts.size() && i < birds->GetBirds().size(); ++i)
          run.moved = run.moved || birds->GetBirds()[i].m_Pos != starts[i];
      }
    }
    auto inScene = [](yarvo::drawcore::i_Object3D* model) {
      return model && model->GetScene() != nullptr;
    };
    for (auto const& a : birds->GetBirds()) run.shownAnimals += inScene(a.m_spModel) ? 1 : 0;
    for (auto const& a : butterflies->GetButterflies())
      run.shownAnimals += inScene(a.m_spModel) ? 1 : 0;
    for (auto const& a : fish->GetFish()) run.shownAnimals += inScene(a.m_spModel) ? 1 : 0;
    yarvo::services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    StopSyncLog();
    run.save = viewmask::WithViewMasked(*world, [&] { return Uncompressed(*world); });
    End();
    return run;
  }

  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_SmartPointer<yarvo::drawcore::i_Camera3D> m_spCamera;
};

TEST_F(SampleSwarms, ShowingTheAnimalsOrNotLeavesTheSimulationAlone) {
  st_Run const shown = Run(true);
  ASSERT_EQ(shown.swarms, 3);
  EXPECT_GT(shown.shownAnimals, 0);
  EXPECT_TRUE(shown.moved);
  st_Run const hidden = Run(false);
  ASSERT_EQ(hidden.swarms, 3);
  EXPECT_EQ(hidden.shownAnimals, 0);
  EXPECT_FALSE(hidden.moved);
  ASSERT_FALSE(shown.log.empty());
  EXPECT_EQ(shown.frameEnds, hidden.frameEnds);
  EXPECT_TRUE(shown.log == hidden.log) << FirstDifference(shown.log, hidden.log);
  ASSERT_FALSE(shown.save.empty());
  EXPECT_TRUE(shown.save == hidden.save) << FirstDifference(shown.save, hidden.save);
}

}  // namespace
}  // namespace sampleswarmstest
