// A ship lies at anchor only when it stands still within its loading distance of a harbour
// building; any other building, a harbour too far off or a ship being built does not count.
#include <gtest/gtest.h>

#include <string>

#include "BuildingFixture.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Ship.h"

namespace buildingtest {
namespace {

class ShipAnchorTest : public BuildingFixture {
 protected:
  // The state a ship in the shipyard is in.
  std::string MoreSql() const override { return "INSERT INTO State VALUES (1, 'building', NULL);"; }
  cl_Ship* NewShip(cl_Vector3 const& position) {
    auto* ship = yarvo::DynamicCast<cl_Ship>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
    EXPECT_NE(ship, nullptr);
    if (!ship) return nullptr;
    EXPECT_TRUE(ship->InitByType(EN_CT_MERCHANTMAN_SMALL));
    ship->SetMoveArea(m_pTerrain, true);
    ship->SetAssignedArea(m_pTerrain);
    ship->SetPosition(position);
    return ship;
  }
};

TEST_F(ShipAnchorTest, OnlyNearAHarbour) {
  struct st_Case {
    char const* what;
    int proto;
    float distance;
    bool anchored;
  } const cases[] = {
      {"by a harbour", kHarbour, 1200.0f, true},
      {"just within reach of a harbour", kHarbour, 2490.0f, true},
      {"beyond the loading distance", kHarbour, 2600.0f, false},
      {"by a well", kWell, 800.0f, false},
      {"by a tower", kTower, 800.0f, false},
      {"by a building of another type", kOddType, 800.0f, false},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Vector3 const at(20000.0f * (&c - cases), 0.0f, 5000.0f);
    cl_Building* building = Build(c.proto, at);
    ASSERT_NE(building, nullptr);
    cl_Ship* ship = NewShip(at + cl_Vector3(c.distance, 0.0f, 0.0f));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->IsAnchored(), c.anchored);
    // A ship in the shipyard lies nowhere.
    ship->SetState(STATE_BUILDING, true);
    EXPECT_FALSE(ship->IsAnchored());
  }
  cl_SmartPointer<cl_Ship> adrift = new cl_Ship();
  EXPECT_FALSE(adrift->IsAnchored());
}

}  // namespace
}  // namespace buildingtest
