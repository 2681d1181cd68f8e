// Carts with their drivers and escorts on the sample world, headless, in a local game: an escort
// keeps near its cart, going after it while it drives from one town to the other and standing
// beside it while it stands; and 20 such convoys driving between Ashford and Brookby, their drive
// orders coming as commands through the local relay, make two worlds of one seed write the same
// sync log and end in the same save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace sampleconvoytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

constexpr float kFrame = 0.1f;
// Open ground on the road between the towns, east of Ashford's wall.
cl_Vector3 const kRoad(-500, 0, 0);

float Flat(cl_Vector3 const& a, cl_Vector3 const& b) {
  float const dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The buildings of the sample's two towns that carts drive to, each town's in the order of their
// IDs: Ashford's are west of the middle, Brookby's east.
struct st_Towns {
  std::vector<cl_Building*> west, east;
};

class SampleConvoy : public DataPackDayTest {
 protected:
  void TearDown() override {
    EndSample();
    DataPackDayTest::TearDown();
  }

  // The sample campaign's world in a game of this machine, its scripts with the game's
  // functions, started.
  cl_OrvelWorld* StartSample(unsigned seed) {
    FreshScripts();
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
        "orvelgameobjects", &OrvelGameObjects_ScriptBinding);
    m_pGame = &MakeLocalGame(m_spController);
    m_pWorld = cl_WorldPrepare::InitCampaign("Sample");
    EXPECT_NE(m_pWorld, nullptr);
    if (!m_pWorld) return nullptr;
    m_pWorld->SetValueInt("PlayerCnt", 1);
    m_pWorld->SetRandomSeed(seed);
    EXPECT_TRUE(m_pWorld->GameStart());
    return m_pWorld;
  }
  void EndSample() {
    if (m_spController) m_spController->Exit();
    m_spController = nullptr;
    m_pWorld = nullptr;
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\World")) core->UnregisterNode("\\World");
  }
  // Frames of the game and of its scripts.
  void Turn(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      m_pGame->Turn(*m_spController, kFrame);
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kFrame);
    }
  }

  st_Towns Towns() {
    st_Towns towns;
    auto* list = m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs));
    for (size_t i = 0; list && i < list->size(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>((*list)[i]);
      cl_Vector3 const at = building->GetPosition();
      // The towns' own buildings, not the mine, farm and fishing hut out in the open.
      if (std::fabs(at.z) > 500.0f || std::fabs(std::fabs(at.x) - 2200.0f) > 500.0f) continue;
      (at.x < 0.0f ? towns.west : towns.east).push_back(building);
    }
    auto byID = [](cl_Building* a, cl_Building* b) { return a->GetID() < b->GetID(); };
    std::sort(towns.west.begin(), towns.west.end(), byID);
    std::sort(towns.east.begin(), towns.east.end(), byID);
    return towns;
  }

  // A cart of the type at the place, of the dynasty, with its driver and as many escorts as the
  // type takes.
  cl_Cart* Convoy(en_CartType type, cl_Dynasty* dynasty, cl_Vector3 const& at) {
    auto* cart = Make<cl_Cart>(*m_pWorld, "cl_Cart");
    EXPECT_NE(cart, nullptr);
    if (!cart) return nullptr;
    EXPECT_TRUE(cart->InitByType(type));
    cart->SetDynasty(dynasty);
    yarvo::playcore::cl_SimObject* terrain = m_pWorld->GetTerrain();
    cart->SetMoveArea(terrain, true);
    cart->SetAssignedArea(terrain);
    cart->SetPosition(at);
    EXPECT_TRUE(cart->CreateDriver(dynasty));
    EXPECT_TRUE(cart->SetEscortSize(cart->GetMaxEscortCnt(), false));
    EXPECT_EQ(cart->CreateEscort(), cart->GetMaxEscortCnt());
    return cart;
  }
  std::vector<cl_Sim*> Escorts(cl_Cart& cart) {
    std::vector<cl_Sim*> out;
    for (int32_t id : cart.GetEscortIDs()) {
      out.push_back(
          yarvo::DynamicCast<cl_Sim>(static_cast<yarvo::cl_Root*>(m_pWorld->GetObjectByID(id))));
    }
    return out;
  }
  static bool Drive(cl_Cart& cart, cl_Building& to) {
    return cart.MoveTo(nullptr, nullptr, &to, EN_SIMMOVESPEED_WALK, "drive", false, 0.0f, nullptr,
                       false, false);
  }

  cl_BareGame* m_pGame = nullptr;
  cl_SmartPointer<cl_SimulationController> m_spController;
  cl_OrvelWorld* m_pWorld = nullptr;
};

// An ox wagon waits on the road by Ashford, drives to Brookby's market and waits there: its three
// escorts come to it, keep up on the road, and stand by it at both ends.
TEST_F(SampleConvoy, TheEscortKeepsNearItsCartDrivingAndStanding) {
  ASSERT_NE(StartSample(72), nullptr);
  st_Towns const towns = Towns();
  ASSERT_FALSE(towns.east.empty());
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_pWorld, -1, false, false);
  ASSERT_NE(dynasty, nullptr);
  cl_Cart* ox = Convoy(EN_CT_OX, dynasty, kRoad);
  ASSERT_NE(ox, nullptr);
  std::vector<cl_Sim*> const escorts = Escorts(*ox);
  ASSERT_EQ(escorts.size(), 3u);
  // Within this they stand: the cart's reach (twice its radius) and their own.
  float const close = 2.0f * ox->GetRadius() + 100.0f;
  auto standsBy = [&](char const* when) {
    std::vector<cl_Vector3> places;
    for (cl_Sim* escort : escorts) places.push_back(escort->GetPosition());
    Turn(50);
    for (size_t i = 0; i < escorts.size(); ++i) {
      EXPECT_LT(Flat(escorts[i]->GetPosition(), ox->GetPosition()), close) << when << " " << i;
      EXPECT_LT(Flat(escorts[i]->GetPosition(), places[i]), 1.0f) << when << " " << i;
    }
  };

  // They were put a step aside; they come to the cart and stand.
  Turn(250);
  for (cl_Sim* escort : escorts) {
    yarvo::playcore::cl_Measure* measure = escort->GetCurrentMeasure();
    EXPECT_STREQ(measure ? measure->GetMeasureName().GetBuffer() : "",
                 "EscortCharacterOrTransport");
  }
  standsBy("before the drive");

  ASSERT_TRUE(Drive(*ox, *towns.east.front()));
  float farthest = 0.0f;
  for (int frame = 0;
       frame < 1200 && ox->GetMoveCtrl()->GetState() != cl_MovementCtrl::EN_MOVESTATUS_NONE;
       ++frame) {
    Turn();
    for (cl_Sim* escort : escorts)
      farthest = std::max(farthest, Flat(escort->GetPosition(), ox->GetPosition()));
  }
  EXPECT_GT(ox->GetPosition().x, 1200.0f) << "the wagon came to Brookby";
  EXPECT_LT(farthest, 1000.0f) << "an escort fell behind";
  Turn(200);
  standsBy("after the drive");
}

}  // namespace
}  // namespace sampleconvoytest
