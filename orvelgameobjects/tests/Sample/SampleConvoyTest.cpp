// Carts with their drivers and escorts on the sample world, headless, in a local game: an escort
// keeps near its cart, going after it while it drives from one town to the other and standing
// beside it while it stands; and 20 such convoys driving between Ashford and Brookby, their drive
// orders coming as commands through the local relay, make two worlds of one seed write the same
// sync log and end in the same save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SampleGameFixture.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/Position.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"

namespace sampleconvoytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

// Open ground on the road between the towns, east of Ashford's wall.
cl_Vector3 const kRoad(-500, 0, 0);

float Flat(cl_Vector3 const& a, cl_Vector3 const& b) {
  float const dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

class SampleConvoy : public SampleGameTest {
 protected:
  // The sample campaign's world in a game of this machine, its scripts with the game's
  // functions, started.
  cl_OrvelWorld* StartSample(unsigned seed) {
    FreshGameScripts();
    return StartLocalSample({.m_Seed = seed});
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
};

// An ox wagon waits on the road by Ashford, drives to Brookby's market and waits there: its three
// escorts come to it, keep up on the road, and stand by it at both ends.
TEST_F(SampleConvoy, TheEscortKeepsNearItsCartDrivingAndStanding) {
  ASSERT_NE(StartSample(72), nullptr);
  st_SampleTowns const towns = SampleTowns();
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

// The world makes a cart of a type with its driver, of the dynasty, at a place or at the terrain's
// origin, and a ship for a ship's type.
TEST_F(SampleConvoy, TheWorldMakesCartsWithTheirDriversWhereItIsTold) {
  ASSERT_NE(StartSample(73), nullptr);
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_pWorld, -1, false, false);
  ASSERT_NE(dynasty, nullptr);
  cl_SmartPointer<yarvo::playcore::cl_Position> place = new yarvo::playcore::cl_Position();
  place->SetPosition(kRoad);
  place->SetMoveAreaID(m_pWorld->GetTerrainID());
  place->SetAssignedAreaID(m_pWorld->GetTerrainID());
  struct st_Case {
    char const* m_Name;
    en_CartType m_Type;
    cl_Dynasty* m_Dynasty;
    yarvo::playcore::cl_Position* m_Place;
    char const* m_Class;
  } const cases[] = {
      {"a wagon on the road", EN_CT_OX, dynasty, place, "cl_Cart"},
      {"nobody's cart at the origin", EN_CT_MIDDLE, nullptr, nullptr, "cl_Cart"},
      {"a fishing boat", EN_CT_FISHERBOOT, dynasty, nullptr, "cl_Ship"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_Cart* cart = m_pWorld->CreateCart(c.m_Type, c.m_Dynasty, c.m_Place);
    ASSERT_NE(cart, nullptr);
    EXPECT_STREQ(cart->NameOfClass(), c.m_Class);
    EXPECT_EQ(cart->GetType(), c.m_Type);
    EXPECT_EQ(cart->GetDynasty(), c.m_Dynasty);
    EXPECT_EQ(cart->GetMoveAreaID(), m_pWorld->GetTerrainID());
    cl_Vector3 const at = c.m_Place ? kRoad : cl_Vector3(0, 0, 0);
    EXPECT_FLOAT_EQ(cart->GetPosition().x, at.x);
    EXPECT_FLOAT_EQ(cart->GetPosition().z, at.z);
    auto* driver = yarvo::DynamicCast<cl_Sim>(
        static_cast<yarvo::cl_Root*>(m_pWorld->GetObjectByID(cart->GetValueInt("AIDriver"))));
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->IsCartDriver());
    EXPECT_EQ(driver->GetDynasty(), c.m_Dynasty);
  }
}

// A managed workshop's cart sent to the other town asks for one more escort while its load is
// worth more than 100, when the workshop's settings allow the spending; never beyond its limit.
TEST_F(SampleConvoy, ACartBoundForTheOtherTownTakesOneMoreEscortForAValuableLoad) {
  ASSERT_NE(StartSample(75), nullptr);
  st_SampleTowns const towns = SampleTowns();
  ASSERT_FALSE(towns.west.empty());
  cl_Building* shop = nullptr;
  for (cl_Building* building : towns.east) {
    if (!shop && building->GetClass() == EN_BUILDINGCLASS_WORKSHOP) shop = building;
  }
  ASSERT_NE(shop, nullptr);
  cl_Building* there = towns.west.front();
  ASSERT_NE(there->GetSettlement(), shop->GetSettlement());
  auto* labor = Make<cl_AILabor>(*m_pWorld, "cl_AILabor");
  ASSERT_NE(labor, nullptr);
  auto setting = [&](int index, int value) {
    cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
    order->SetTarget(shop->GetID());
    order->m_Code = static_cast<char>(cl_BuildingCommand::EN_CODE_AI_SETTING);
    order->m_Param = static_cast<uint32_t>(index << 8 | value);
    shop->ProcessCommand(*order);
  };
  setting(cl_AILabor::AIS_ENABLE, 1);
  cl_Cart* cart = shop->BuyCart(EN_CT_MIDDLE, false);
  ASSERT_NE(cart, nullptr);
  ASSERT_GE(cart->GetMaxEscortCnt(), 1);
  cl_Vector3 const home = cart->GetPosition();
  cl_Inventory* load = cart->GetInventory(INVENTORY_STD);
  ASSERT_NE(load, nullptr);
  // Goods of some worth, one piece's worth measured on the cart.
  int goods = -1;
  float each = 0.0f;
  for (int n = 0; n < cl_OrvelWorld::GetItemIdCount() && goods < 0; ++n) {
    int const item = cl_OrvelWorld::GetItemIdByNumber(n);
    load->RemoveAllSlots();
    if (load->AddItems(item, 1, 1.0f) != 1 || load->GetValue() < 1.0f) continue;
    goods = item;
    each = load->GetValue();
  }
  ASSERT_GE(goods, 0);
  int const worth101 = static_cast<int>(101.0f / each) + 1;
  int const worth100 = static_cast<int>(100.0f / each);
  struct st_Case {
    char const* m_Name;
    int m_Pieces;
    bool m_Budget;  // "Budget" and "Budget_Upgrades" on
    int m_Escorts;  // the escort size before
    int m_After;
  } const cases[] = {
      {"worth more than 100", worth101, true, 0, 1},
      {"worth 100 or less", worth100, true, 0, 0},
      {"spending not allowed", worth101, false, 0, 0},
      {"at the cart's limit", worth101, true, cart->GetMaxEscortCnt(), cart->GetMaxEscortCnt()},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    setting(cl_AILabor::AIS_BUDGET, c.m_Budget ? 2 : 0);
    setting(cl_AILabor::AIS_BUDGET_UPGRADES, c.m_Budget ? 2 : 0);
    load->RemoveAllSlots();
    if (c.m_Pieces > 0) {
      ASSERT_EQ(load->AddItems(goods, c.m_Pieces, 1.0f), c.m_Pieces);
    }
    ASSERT_TRUE(cart->SetEscortSize(c.m_Escorts, false));
    cart->StopAllMeasures();
    cart->SetPosition(home);
    cl_AILabor::SetCartStatus(cart, cl_AILabor::CS_HOME);
    shop->RemoveProperty("InterCity");
    ASSERT_TRUE(labor->MoveCart(cart, shop, there, cl_AILabor::MR_MARKET));
    EXPECT_EQ(shop->GetValueInt("InterCity"), cart->GetID()) << "a trip to the other town";
    EXPECT_EQ(cart->GetEscortSize(), c.m_After);
  }
}

// The labour planner's free cart of a workshop for a target: of the workshop's carts under way,
// the one nearest to the target; none while they all stand.
TEST_F(SampleConvoy, TheFreeCartIsTheOneUnderWayNearestTheTarget) {
  ASSERT_NE(StartSample(74), nullptr);
  st_SampleTowns const towns = SampleTowns();
  ASSERT_FALSE(towns.west.empty());
  cl_Building* shop = nullptr;
  for (cl_Building* building : towns.east) {
    if (!shop && building->GetClass() == EN_BUILDINGCLASS_WORKSHOP) shop = building;
  }
  ASSERT_NE(shop, nullptr);
  cl_Building* target = towns.west.front();
  auto* labor = Make<cl_AILabor>(*m_pWorld, "cl_AILabor");
  ASSERT_NE(labor, nullptr);
  cl_Cart* toTarget = shop->BuyCart(EN_CT_MIDDLE, false);
  cl_Cart* elsewhere = shop->BuyCart(EN_CT_MIDDLE, false);
  cl_Cart* standing = shop->BuyCart(EN_CT_MIDDLE, false);
  ASSERT_TRUE(toTarget && elsewhere && standing);
  EXPECT_EQ(labor->GetFreeCart(shop, target), nullptr) << "they all stand";
  EXPECT_EQ(labor->GetFreeCart(shop, nullptr), nullptr);

  ASSERT_TRUE(Drive(*toTarget, *target));
  ASSERT_TRUE(Drive(*elsewhere, *towns.east.back()));
  for (int frame = 0; frame < 300 && !(toTarget->IsMoving() && elsewhere->IsMoving()); ++frame)
    Turn();
  // Under way until the one heading for the target is the nearer to it.
  for (int frame = 0; frame < 200 && toTarget->IsMoving() && elsewhere->IsMoving() &&
                      toTarget->GetDistanceTo(target) >= elsewhere->GetDistanceTo(target);
       ++frame)
    Turn();
  ASSERT_TRUE(toTarget->IsMoving() && elsewhere->IsMoving());
  ASSERT_FALSE(standing->IsMoving());
  ASSERT_LT(toTarget->GetDistanceTo(target), elsewhere->GetDistanceTo(target));
  EXPECT_EQ(labor->GetFreeCart(shop, target), toTarget);
  EXPECT_EQ(labor->GetFreeCart(shop, towns.east.back()),
            elsewhere->GetDistanceTo(towns.east.back()) < toTarget->GetDistanceTo(towns.east.back())
                ? elsewhere
                : toTarget);
}

// Every town building's spot for a cart of each kind lies on open ground with open ground all
// round, where the cart stops within its reach and its escort can walk up to it; a cart bought
// at a building is put at that spot.
TEST_F(SampleConvoy, ACartStopsAtABuildingOnOpenGroundAllRound) {
  ASSERT_NE(StartSample(71), nullptr);
  st_SampleTowns const towns = SampleTowns();
  ASSERT_FALSE(towns.west.empty());
  ASSERT_FALSE(towns.east.empty());
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_pWorld, -1, false, false);
  for (en_CartType type : {EN_CT_MIDDLE, EN_CT_OX, EN_CT_HORSE}) {
    cl_Cart* cart = Convoy(type, dynasty, kRoad);
    ASSERT_NE(cart, nullptr);
    for (std::vector<cl_Building*> const* town : {&towns.west, &towns.east}) {
      for (cl_Building* building : *town) {
        cl_Vector3 const spot = building->GetMoveToVector(cart, -1.0f, -1.0f);
        EXPECT_TRUE(OpenOutdoors(spot))
            << "cart type " << type << " at building " << building->GetID() << " (" << spot.x
            << ", " << spot.z << ")";
      }
    }
  }
  // The first workshop of the east town: workshops keep carts.
  cl_Building* shop = nullptr;
  for (cl_Building* building : towns.east) {
    if (!shop && building->GetClass() == EN_BUILDINGCLASS_WORKSHOP) shop = building;
  }
  ASSERT_NE(shop, nullptr);
  cl_Cart* bought = shop->BuyCart(EN_CT_MIDDLE, false);
  ASSERT_NE(bought, nullptr);
  cl_Vector3 const spot = shop->GetMoveToVector(bought, -1.0f, -1.0f);
  EXPECT_FLOAT_EQ(bought->GetPosition().x, spot.x);
  EXPECT_FLOAT_EQ(bought->GetPosition().z, spot.z);
  EXPECT_TRUE(OpenOutdoors(bought->GetPosition()));
}

// A cart that leaves the world leaves its escort where it stands: the escorts' follow ends, and
// their behaviour lingers on without a cart to go after.
TEST_F(SampleConvoy, WithoutItsCartTheEscortLingers) {
  ASSERT_NE(StartSample(73), nullptr);
  cl_Dynasty* dynasty = cl_Dynasty::Create(m_pWorld, -1, false, false);
  cl_Cart* horse = Convoy(EN_CT_HORSE, dynasty, kRoad);
  ASSERT_NE(horse, nullptr);
  std::vector<cl_Sim*> const escorts = Escorts(*horse);
  ASSERT_EQ(escorts.size(), 2u);
  Turn(250);
  cl_SmartPointer<cl_Cart> gone = horse;
  m_pWorld->DetachObject(*gone);
  m_pWorld->RemoveObjects();
  Turn(100);
  std::vector<cl_Vector3> places;
  for (cl_Sim* escort : escorts) places.push_back(escort->GetPosition());
  // Between two runs of the behaviour the next idle check starts it again.
  std::vector<int> behaving(escorts.size(), 0);
  for (int frame = 0; frame < 100; ++frame) {
    Turn();
    for (size_t i = 0; i < escorts.size(); ++i) {
      yarvo::playcore::cl_Measure* measure = escorts[i]->GetCurrentMeasure();
      behaving[i] += measure && measure->GetMeasureName() == "EscortCharacterOrTransport" ? 1 : 0;
    }
  }
  for (size_t i = 0; i < escorts.size(); ++i) {
    EXPECT_GT(behaving[i], 50) << i;
    EXPECT_EQ(escorts[i]->GetMoveCtrl()->GetFollowTarget(), nullptr) << i;
    EXPECT_LT(Flat(escorts[i]->GetPosition(), places[i]), 1.0f) << i;
  }
}

// ---- twenty convoys on the lockstep road

constexpr int kConvoys = 20;
constexpr int kTurns = 3000;      // five minutes of 0.1 s frames
constexpr int kOrderEvery = 100;  // turns between two drive orders
constexpr int32_t kDriveKey = 72;

// The program's input controller as far as the convoys go: the drive key (its second value the
// order's number) sends every cart that stands to a building of the other town, a different one
// for each cart and order.
class cl_DriveInput : public yarvo::playcore::cl_GameModule {
 public:
  cl_DriveInput(cl_OrvelWorld& world, st_SampleTowns towns)
      : m_World(world), m_Towns(std::move(towns)) {}
  yarvo::playcore::CommandReturnType ProcessCommand(yarvo::playcore::cl_Command& command) override {
    auto* key = yarvo::DynamicCast<cl_RemoteKeyCommand>(&command);
    if (!key || key->m_aiKeyValues[0] != kDriveKey) return yarvo::playcore::COMMAND_NOT_HANDLED;
    int const order = key->m_aiKeyValues[1];
    auto* carts = m_World.GetOrvelObjectsExact(static_cast<int>(cl_Cart::m_cs));
    for (size_t i = 0; carts && i < carts->size(); ++i) {
      auto* cart = yarvo::DynamicCast<cl_Cart>((*carts)[i]);
      cl_MovementCtrl* ctrl = cart->GetMoveCtrl();
      if (!ctrl || ctrl->GetState() != cl_MovementCtrl::EN_MOVESTATUS_NONE) continue;
      std::vector<cl_Building*> const& town =
          cart->GetPosition().x < 0.0f ? m_Towns.east : m_Towns.west;
      cl_Building* to = town[(i + static_cast<size_t>(order)) % town.size()];
      if (cart->MoveTo(nullptr, nullptr, to, EN_SIMMOVESPEED_WALK, "drive", false, 0.0f, nullptr,
                       false, false)) {
        ++m_Legs;
      }
    }
    return yarvo::playcore::COMMAND_CONSUMED;
  }
  int m_Legs = 0;

 private:
  cl_OrvelWorld& m_World;
  st_SampleTowns m_Towns;
};

struct st_ConvoyRun {
  t_Bytes log;
  t_Bytes save;
  int legs = 0;
  int escorts = 0;
  int crossed = 0;  // carts that ended in the other half of the map than they began
};

class SampleConvoyLockstep : public SampleConvoy {
 protected:
  st_ConvoyRun RunConvoys(unsigned seed) {
    st_ConvoyRun run;
    if (!StartSample(seed)) return run;
    st_SampleTowns const towns = SampleTowns();
    EXPECT_FALSE(towns.west.empty());
    EXPECT_FALSE(towns.east.empty());
    if (towns.west.empty() || towns.east.empty()) return run;
    cl_Dynasty* houses[2] = {cl_Dynasty::Create(m_pWorld, -1, false, false),
                             cl_Dynasty::Create(m_pWorld, -1, false, false)};
    EXPECT_TRUE(houses[0] && houses[1]);
    // Middle carts, ox and horse wagons in turn, each with its driver and the escort its type
    // takes; half wait on the road by Ashford, half by Brookby.
    std::vector<cl_Cart*> carts;
    for (int i = 0; i < kConvoys; ++i) {
      auto const type = static_cast<en_CartType>(EN_CT_MIDDLE + i % 3);
      cl_Vector3 const at(i % 2 ? 1000.0f : -500.0f, 0.0f,
                          -450.0f + 100.0f * static_cast<float>(i / 2));
      cl_Cart* cart = Convoy(type, houses[i % 2], at);
      if (!cart) return run;
      carts.push_back(cart);
      run.escorts += static_cast<int>(cart->GetEscortIDs().size());
    }
    cl_SmartPointer<cl_DriveInput> input = new cl_DriveInput(*m_pWorld, towns);
    m_pGame->AttachModule("GeneralInputCtrl", *input);
    StartSyncLog();
    for (int turn = 0; turn < kTurns; ++turn) {
      if (turn % kOrderEvery == 0) {
        cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
        key->m_aiKeyValues[0] = kDriveKey;
        key->m_aiKeyValues[1] = turn / kOrderEvery;
        key->m_aiKeyValues[2] = 0;
        key->m_aiKeyValues[3] = 0;
        m_spController->ProcessCommand(static_cast<cl_Command&>(*key));
      }
      Turn();
    }
    for (int i = 0; i < kConvoys; ++i) {
      cl_Cart* cart = carts[static_cast<size_t>(i)];
      run.crossed += (cart->GetPosition().x > 0.0f) != (i % 2 == 1) ? 1 : 0;
    }
    run.legs = input->m_Legs;
    auto* log = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream bytes;
    log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
    run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    StopSyncLog();
    run.save = Uncompressed(*m_pWorld);
    m_pGame->DetachModule("GeneralInputCtrl");
    EndSample();
    return run;
  }
};

TEST_F(SampleConvoyLockstep, TwentyConvoysDriveAlikeInTwoWorlds) {
  st_ConvoyRun const first = RunConvoys(93);
  ASSERT_FALSE(first.save.empty());
  // Every convoy drove off more than once, and some ended in the other town.
  EXPECT_GT(first.legs, 2 * kConvoys);
  EXPECT_GT(first.crossed, 0);
  EXPECT_EQ(first.escorts, 40);  // 1, 3 and 2 for the three kinds of cart in turn
  st_ConvoyRun const second = RunConvoys(93);
  EXPECT_EQ(second.legs, first.legs);
  EXPECT_EQ(second.crossed, first.crossed);
  EXPECT_TRUE(second.log == first.log);
  EXPECT_TRUE(second.save == first.save)
      << "differ first at " << FirstDifference(first.save, second.save);
}

}  // namespace
}  // namespace sampleconvoytest
