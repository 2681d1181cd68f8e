// Where a town puts a new building: a plot of its building areas in area order, else a spot in
// the open at the outdoor locators of the building's kind (resources within 3000 of the centre),
// else around the reference object or the town; scattered by the world's generator alike on
// every peer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TownFixture.h"
#include "orvelgameobjects/BuildingPlacement.h"

namespace towntest {
namespace {

class SettlementPlaces : public TownFixture {
 protected:
  // The ground in the square of half-size `half` around the point takes nothing.
  void Block(cl_Vector3 const& centre, float half) {
    TypeIn(centre.x - half, centre.z - half, centre.x + half, centre.z + half, kF1500);
  }
  struct st_Found {
    bool found = false;
    t_BuildBuilding order;
    std::vector<int> lines;
  };
  st_Found Find(cl_Settlement& town, int proto, kernel::cl_CoreNode* near = nullptr) {
    synclogtest::Start();
    st_Found result;
    result.found = town.FindBuildingPosition(nullptr, proto, near, result.order);
    result.lines = SettlementDraws();
    synclogtest::Stop();
    return result;
  }
  static std::vector<int> Pairs(int x, int z, int count) {
    std::vector<int> lines;
    for (int i = 0; i < count; ++i) lines.insert(lines.end(), {x, z});
    return lines;
  }
};

// A plot building goes into the first building area with a free plot, in area order.
TEST_F(SettlementPlaces, APlotBuildingTakesTheFirstAreaWithAFreePlot) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  // Too short for a row of 1,400.
  Plot(*town, {{-3000, 0, 0}, {-2600, 0, 0}, {-2600, 0, 200}, {-3000, 0, 200}});
  areatest::cl_PlotProbe* second =
      Plot(*town, {{0, 0, 1000}, {1400, 0, 1000}, {1400, 0, 1200}, {0, 0, 1200}});
  Plot(*town, {{0, 0, -1200}, {1400, 0, -1200}, {1400, 0, -1000}, {0, 0, -1000}});
  st_Found const result = Find(*town, kRow);
  ASSERT_TRUE(result.found);
  EXPECT_EQ(result.order.area, second);
  EXPECT_EQ(result.order.settlement, town);
  EXPECT_EQ(result.order.proto, kRow);
  EXPECT_TRUE(second->PointInArea(result.order.position));
  EXPECT_TRUE(result.lines.empty());
}

// A resource looks only at "Resource" locators within 3000 of the centre: a nearer locator is
// taken as it stands; a farther one ends the search at the locators even though it is free,
// and the tries around the town follow (here all blocked).
TEST_F(SettlementPlaces, AResourceLooksAtResourceLocatorsWithin3000Only) {
  cl_Settlement* town = NewSettlement({-2000, 0, 0});
  Block({-2000, 0, 0}, 1400);
  Locator("Resource", {1500, 0, 0});  // 3500 away
  st_Found const far = Find(*town, kHerbs);
  EXPECT_FALSE(far.found);
  // No try at the far locator; the six tries around the town, scattered by 2,400.
  EXPECT_EQ(far.lines, Pairs(1523, 1524, 5));

  Locator("Resource", {900, 0, 0});  // 2900 away
  st_Found const near = Find(*town, kHerbs);
  ASSERT_TRUE(near.found);
  EXPECT_EQ(near.order.area, nullptr);
  EXPECT_EQ(near.order.position.x, 900.0f);
  EXPECT_EQ(near.order.position.z, 0.0f);
  EXPECT_TRUE(near.lines.empty());
}

// A farm stands only at its locators, reference object or not; a workshop whose locators are
// all blocked stands at the reference object, or at the town without one; with no locator at
// all only the six tries around the reference are made. Every spot faces the centre.
TEST_F(SettlementPlaces, AFarmStandsOnlyAtItsLocatorsAndAWorkshopAroundTheReference) {
  cl_Settlement* town = NewSettlement({-3000, 0, -3000});
  cl_Vector3 const blocked(2500, 0, 2500);
  Block(blocked, 1000);
  Locator("farm", blocked);
  Locator("bakery", blocked);
  cl_SmartPointer<playcore::cl_Position> reference = new playcore::cl_Position("Reference");
  reference->SetPosition({-3000, 0, 2500});

  st_Found const farm = Find(*town, kFarm, reference);
  EXPECT_FALSE(farm.found);
  EXPECT_EQ(farm.lines, Pairs(1487, 1488, 9));

  st_Found const nearReference = Find(*town, kBox, reference);
  ASSERT_TRUE(nearReference.found);
  EXPECT_EQ(nearReference.order.position.x, -3000.0f);
  EXPECT_EQ(nearReference.order.position.z, 2500.0f);
  st_Found const nearTown = Find(*town, kBox);
  ASSERT_TRUE(nearTown.found);
  EXPECT_EQ(nearTown.order.position.x, -3000.0f);
  EXPECT_EQ(nearTown.order.position.z, -3000.0f);

  // No "bakery" locator and the ground around the reference blocked: six tries, no more.
  m_pTerrain->FindChild("OutdoorLocators")->RemoveAllChilds();
  Block({-3000, 0, 2500}, 2000);
  st_Found const none = Find(*town, kBox, reference);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.lines, Pairs(1523, 1524, 5));
}

// A locator whose own spot is taken gives a spot scattered by up to 500 either way, with the
// yaw toward the centre; the same seed gives the same spot.
TEST_F(SettlementPlaces, ScatteredSpotsAtALocatorFollowTheWorldsSeed) {
  cl_Settlement* town = NewSettlement({-3000, 0, -3000});
  cl_Vector3 const locator(1500, 0, 1500);
  Block(locator, 150);
  Locator("bakery", locator);
  m_spWorld->SetRandomSeed(11);
  st_Found const first = Find(*town, kBox);
  ASSERT_TRUE(first.found);
  EXPECT_LE(std::fabs(first.order.position.x - locator.x), 500.0f);
  EXPECT_LE(std::fabs(first.order.position.z - locator.z), 500.0f);
  EXPECT_FALSE(first.order.position.x == locator.x && first.order.position.z == locator.z);
  ASSERT_FALSE(first.lines.empty());
  for (size_t i = 0; i < first.lines.size(); ++i)
    EXPECT_EQ(first.lines[i], i % 2 == 0 ? 1487 : 1488);
  cl_Vector3 const toCentre = town->GetPosition() - first.order.position;
  EXPECT_FLOAT_EQ(first.order.rotation.y, toCentre.GetEulerAngleY());

  m_spWorld->SetRandomSeed(11);
  st_Found const again = Find(*town, kBox);
  ASSERT_TRUE(again.found);
  EXPECT_EQ(again.order.position, first.order.position);
  EXPECT_EQ(again.lines, first.lines);
}

// A prototype without record, or whose type has no type record, is never placed.
TEST_F(SettlementPlaces, WithoutRecordsNothingIsPlaced) {
  cl_Settlement* town = NewSettlement({-3000, 0, -3000});
  t_BuildBuilding order;
  EXPECT_FALSE(town->FindBuildingPosition(nullptr, 999, nullptr, order));
  EXPECT_EQ(order.proto, 999);
  EXPECT_EQ(order.settlement, town);
  cl_Vector3 position, rotation;
  // The tower's type 30 has no type record.
  EXPECT_FALSE(town->GetBuildingPositionOutside(nullptr, kTower, town, position, rotation));
}

}  // namespace
}  // namespace towntest
