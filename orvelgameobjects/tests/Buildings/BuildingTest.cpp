// A building's life: creation from its prototype, readiness, owner, death and clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "PuncherDouble.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/Inventory.h"

namespace buildingtest {
namespace {

// Adds nothing to the fixture except a suite name of its own. GoogleTest builds a new fixture
// object for each test, so members such as the world and the HUD recorder are set up afresh, while
// static state carries over unless a test clears it.
class BuildingTest : public BuildingFixture {};

// Follows one building from its properties to the values bound at creation. The towns lie 10, 100
// and 100 units from the origin where the house is built, so both the exclusion of the nearest one
// and the tie rule are put to the test.
TEST_F(BuildingTest, CreateBindsThePrototypeTheNearestTownAndItsMembers) {
  cl_Settlement* kontor = NewSettlement({10, 0, 0}, true);
  cl_Settlement* first = NewSettlement({0, 0, 100});
  cl_Settlement* tie = NewSettlement({0, 0, -100});
  ASSERT_TRUE(kontor && first && tie);
  cl_Building* house = Build(kHouse, {0, 0, 0}, {0, 90, 0});
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetProto(), kHouse);
  EXPECT_EQ(house->GetInfo(), cl_OrvelWorld::GetBuildingInfo(kHouse));
  // The trading post is nearest but counts only in the editor; the first of two at equal distance
  // wins.
  EXPECT_EQ(house->GetSettlement(), first);
  EXPECT_EQ(house->GetMaxHP(), 600.0f);
  EXPECT_EQ(house->GetMoveArea(), m_pTerrain);
  ASSERT_NE(house->GetPeopleNode(), nullptr);
  EXPECT_STREQ(house->GetPeopleNode()->GetName(), "Peoples");
  ASSERT_NE(house->GetRoomsNode(), nullptr);
  EXPECT_STREQ(house->GetRoomsNode()->GetName(), "Rooms");
  cl_Inventory* sale = house->GetInventory(INVENTORY_SELL);
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(sale->GetMaxSlotCnt(), 4);
  EXPECT_EQ(sale->GetType(), INVENTORY_SELL);
  EXPECT_EQ(house->GetTypeFlags(), 2);
  // Hours, lights and their offset have defined values before anything sets them.
  EXPECT_EQ(house->GetWorkingStart(), 0);
  EXPECT_EQ(house->GetWorkingEnd(), 0);
  EXPECT_FALSE(house->AreLightsLit());
  EXPECT_EQ(house->GetLightOffset(), 0.0f);

  // No prototype 999 is known here. Creation still yields an object, but with prototype -1, a
  // telltale name, no info record and level 1, so callers must check GetInfo() for null rather
  // than rely on creation failing.
  cl_Building* lost = Build(999);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->GetProto(), -1);
  EXPECT_STREQ(lost->GetName(), "error: building with invalid proto");
  EXPECT_EQ(lost->GetInfo(), nullptr);
  EXPECT_EQ(lost->GetLevel(), 1);
}

// A town passed at creation is taken directly: it becomes the assigned area, and its buildings
// node becomes the house's parent.
TEST_F(BuildingTest, CreateWithATownJoinsItsBuildings) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* house = Build(kHouse, {50, 0, 0}, {0, 0, 0}, town);
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetAssignedArea(), town);
  EXPECT_EQ(house->GetParent(), town->GetBuildings());
  EXPECT_EQ(house->GetSettlement(), town);
}

TEST_F(BuildingTest, ABuildingWithoutPropertiesStaysAtTheOriginUnbound) {
  // With null instead of a property holder the prototype reads 0. That differs from the -1 an
  // unknown prototype number gives in the test above.
  auto* bare = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", nullptr)));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetProto(), 0);
  EXPECT_EQ(bare->GetPosition(), cl_Vector3(0, 0, 0));
  EXPECT_EQ(bare->GetSettlement(), nullptr);
  // A second Init is refused.
  EXPECT_FALSE(bare->Init(m_spWorld, nullptr));
}

TEST_F(BuildingTest, SetReadyTellsTheHudOnceAndSetsTheSaleStateByClass) {
  struct st_Case {
    int proto;
    bool owned;
    bool forSale;
  };
  // Unowned houses, workshops and fields end up for sale, and the owned ones listed do not.
  // Housing, town hall and stand lose the sale flag even without an owner, although it was set
  // beforehand.
  st_Case const cases[] = {
      {kHouse, false, true},  {kHouse, true, false},  {kHousing, false, false},
      {kBakery, false, true}, {kBakery, true, false}, {kQuarry, false, true},
      {kQuarry, true, false}, {kField, false, true},  {kTownHall, false, false},
      {kStand, false, false},
  };
  for (st_Case const& c : cases) {
    // The building is created straight from a property holder so that its owner and sale flag are
    // in place before SetReady, whose result depends on both.
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", c.proto);
    auto* building = yarvo::DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
    ASSERT_NE(building, nullptr);
    if (c.owned) NewDynasty()->AddBuilding(*building);
    // A building for sale stays so only where its class says.
    building->SetForSale(true);
    // Clearing here drops the events of creation and of the change of owner, so that what is
    // counted below comes from the two SetReady calls.
    m_Hud->m_Events.clear();
    building->SetReady();
    building->SetReady();
    EXPECT_EQ(building->GetForSale(), c.forSale) << c.proto << " owned " << c.owned;
    // An owned workshop's first cart and its driver are told of too.
    std::vector<cl_SmartPointer<cl_HUDGameEvent>> own;
    for (auto const& event : m_Hud->m_Events) {
      if (event->m_ObjectID == building->GetID()) own.push_back(event);
    }
    // Two calls must leave exactly one event for the building itself. The assertion is fatal
    // because the next line reads own[0].
    ASSERT_EQ(own.size(), 1u) << c.proto;
    EXPECT_EQ(own[0]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_APPEARED);
  }
}

TEST_F(BuildingTest, SetReadyRunsThePrototypeScriptAndSetsTheValueBase) {
  UseScripts();
  cl_Dynasty* owner = NewDynasty();
  kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Proto", kBakery);
  auto* bakery = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
  ASSERT_NE(bakery, nullptr);
  owner->AddBuilding(*bakery);
  bakery->SetReady();
  // The trail lists the script functions in the order they ran: the level-up hook comes before the
  // set-up.
  EXPECT_EQ(Trail(*bakery), "OnLevelUp Setup ");
  // Half the price at full hit points, less the first cart it was given (a cart: 375).
  ASSERT_EQ(bakery->GetCartCount(VT_CART), 1);
  EXPECT_EQ(bakery->GetValueBase(), 312);

  // Damaged, the value base stays at its floor.
  kernel::cl_PropertyHolder shed;
  shed.SetValueInt("Proto", kThieves);
  auto* thieves = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &shed)));
  ASSERT_NE(thieves, nullptr);
  owner->AddBuilding(*thieves);
  // The damage has to come before SetReady, because the value base is worked out there from the
  // hit points the building has at that moment.
  thieves->ModifyHP(-350.0f, false, 1.0f, nullptr);
  thieves->SetReady();
  EXPECT_EQ(thieves->GetValueBase(), 250);
  // Without a dynasty there is no set-up.
  cl_Building* unowned = Build(kTownHall);
  ASSERT_NE(unowned, nullptr);
  EXPECT_FALSE(unowned->Setup());
  EXPECT_EQ(unowned->GetValueBase(), 0);
}

TEST_F(BuildingTest, BudgetAndOwnerTables) {
  cl_Building* house = Build(kHouse);
  ASSERT_NE(house, nullptr);
  NewDynasty()->AddBuilding(*house);
  // Minus one is the mark for having no budget. It is not a plain sign check: -0.5 still counts as
  // a budget, and so does exactly zero.
  for (auto [budget, has] :
       {std::pair{-0.5f, true}, std::pair{-1.0f, false}, std::pair{0.0f, true}}) {
    house->SetBudget(budget, false);
    EXPECT_EQ(house->HasBudget(), has) << budget;
  }
  struct st_Case {
    int cls, type;
    bool need;
  };
  // Class alone does not decide. In class 1, type 2 needs an owner and type 1 does not; in class
  // 6, type 33 does and type 3 does not.
  for (st_Case const c : {st_Case{2, 0, true}, st_Case{7, 40, true}, st_Case{1, 2, true},
                          st_Case{1, 1, false}, st_Case{6, 33, true}, st_Case{6, 3, false},
                          st_Case{3, 23, false}, st_Case{5, 14, false}, st_Case{0, 0, false}}) {
    EXPECT_EQ(cl_Building::NeedOwner(c.cls, c.type), c.need) << c.cls << "/" << c.type;
  }
}

TEST_F(BuildingTest, ANewOwnerTakesTheOldOwnersImpactsAway) {
  cl_Building* house = Build(kHouse);
  cl_Sim* owner = NewSim();
  cl_Sim* resident = NewSim();
  ASSERT_TRUE(house && owner && resident);
  // The resident is linked under the people node so that the change of owner reaches its impacts
  // as well as the building's own.
  house->GetPeopleNode()->AddLink(*resident);
  ASSERT_TRUE(house->SetOwnerSim(owner));
  cl_GImpact impact(40, 2.0f, -1.0f);
  // The source id ties an impact to a sim. When the owner goes, entries bearing the owner's id are
  // removed and those from other sources stay.
  impact.SetSource(owner->GetID());
  house->GetImpactHolder().AddImpact(impact);
  resident->GetImpactHolder().AddImpact(impact);
  cl_GImpact foreign(40, 1.0f, -1.0f);
  foreign.SetSource(resident->GetID());
  house->GetImpactHolder().AddImpact(foreign);

  // The same sim again changes nothing.
  house->SetOwnerSim(owner);
  // Both entries are still there: 2.0 from the owner plus 1.0 from the resident. Once the owner is
  // gone only the resident's 1.0 is left.
  EXPECT_EQ(house->GetImpact(40), 3.0f);
  house->SetOwnerSim(nullptr);
  EXPECT_EQ(house->GetOwnerSimID(), -1);
  EXPECT_EQ(house->GetImpact(40), 1.0f);
  EXPECT_EQ(resident->GetImpact(40), 0.0f);
}

TEST_F(BuildingTest, InternalDieTellsTheHudSendsTheOccupantsOutAndLeavesTheTown) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  cl_Building* house = Build(kHouse, {500, 0, 0}, {0, 0, 0}, town);
  cl_Sim* inside = NewSim();
  cl_Sim* visitor = NewSim();
  ASSERT_TRUE(house && inside && visitor);
  // Being inside takes three settings: the house's own record of the sim, the sim's assigned area
  // and its move area. The visitor below is linked to the sims node but already assigned to the
  // terrain.
  house->EnterAssignedArea(inside);
  inside->SetAssignedArea(house);
  inside->SetMoveArea(house, true);
  house->GetSimsNode()->AddLink(*visitor);
  visitor->SetAssignedArea(m_pTerrain);
  m_Hud->m_Events.clear();

  EXPECT_TRUE(house->InternalDie());
  // A fatal check, as the next lines index the first event. The building's departure must be the
  // very first thing the HUD hears.
  ASSERT_FALSE(m_Hud->m_Events.empty());
  EXPECT_EQ(m_Hud->m_Events[0]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
  EXPECT_EQ(m_Hud->m_Events[0]->m_ObjectID, house->GetID());
  EXPECT_EQ(inside->GetAssignedArea(), m_pTerrain);
  EXPECT_EQ(inside->GetMoveArea(), m_pTerrain);
  // The occupant is put at the entry locator, not left at its former position inside.
  EXPECT_EQ(inside->GetPosition(), house->GetLocator("Entry1")->GetPosition());
  EXPECT_EQ(visitor->GetAssignedArea(), m_pTerrain);
  EXPECT_EQ(house->GetSettlement(), nullptr);
}

TEST_F(BuildingTest, CleanUpGivesTheGroundBack) {
  // The recorder is reached through a static call, so it can still hold punches of earlier tests.
  // It is cleared again after the build, which leaves only what CleanUp records.
  puncherdouble::cl_TerrainCollisionPuncher::Calls().clear();
  cl_Building* house = Build(kHouse, {100, 0, 200}, {0, 45, 0});
  ASSERT_NE(house, nullptr);
  puncherdouble::cl_TerrainCollisionPuncher::Calls().clear();
  EXPECT_TRUE(house->CleanUp());
  ASSERT_EQ(puncherdouble::cl_TerrainCollisionPuncher::Calls().size(), 1u);
  puncherdouble::st_Punch const& punch = puncherdouble::cl_TerrainCollisionPuncher::Calls()[0];
  EXPECT_EQ(punch.m_Model, "buildings/House");
  EXPECT_EQ(punch.m_Params, (st_PunchParams{-1, -1, 4, 5, 128, 4, false}));
  EXPECT_EQ(punch.m_Flag, 0);
  EXPECT_EQ(punch.m_Position, cl_Vector3(100, 0, 200));
  // Clean-up also ends the initialised state, and the second call then returns false without
  // punching the terrain again.
  EXPECT_FALSE(house->IsInitialised());
  // Once only.
  EXPECT_FALSE(house->CleanUp());
  EXPECT_EQ(puncherdouble::cl_TerrainCollisionPuncher::Calls().size(), 1u);
}

}  // namespace
}  // namespace buildingtest
