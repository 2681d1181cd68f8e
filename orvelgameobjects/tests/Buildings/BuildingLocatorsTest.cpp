// A building's locators: the cache by name, the entrance's fallback, the free locator search, the
// outdoor locators read from the collision file and placed by the building's rotation, the
// ground cut per type, and the arrival searches round a target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../SourceCode/Buildings/BuildingShared.h"
#include "BuildingFixture.h"
#include "PuncherDouble.h"

namespace buildingtest {
namespace {

using puncherdouble::cl_TerrainCollisionPuncher;

class BuildingLocatorsTest : public BuildingFixture {
 protected:
  // A ready building with its outdoor locators read.
  cl_Building* Placed(int proto, cl_Vector3 const& position = {0, 0, 0},
                      cl_Vector3 const& rotation = {0, 0, 0}) {
    cl_Building* building = Build(proto, position, rotation);
    EXPECT_NE(building, nullptr);
    if (building) building->SetupPathData();
    return building;
  }
};

TEST_F(BuildingLocatorsTest, TheEntranceFallsBackToTheBuildingOnlyUnderItsExactName) {
  cl_Building* well = Placed(kWell, {300, 0, 400});
  playcore::cl_Position* entry = well->GetLocator("Entry1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetPosition(), cl_Vector3(300, 0, 400));
  EXPECT_EQ(entry->GetMoveAreaID(), well->GetMoveAreaID());
  EXPECT_TRUE(entry->AlignTo());
  // Cached without regard to case.
  EXPECT_EQ(well->GetLocator("entry1"), entry);

  cl_Building* other = Placed(kWell, {0, 0, 0});
  EXPECT_EQ(other->GetLocator("entry1"), nullptr);
  // The miss stays cached even for the exact name.
  EXPECT_EQ(other->GetLocator("Entry1"), nullptr);
}

TEST_F(BuildingLocatorsTest, AMissIsKeptUntilThePathDataIsReadAgain) {
  cl_Building* house = Build(kHouse);
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetLocator("Smoke1"), nullptr);
  ASSERT_TRUE(house->GetLocatorCarrier()->InitByCMF("Objects/buildings/House.cmf", 4.0f));
  EXPECT_EQ(house->GetLocator("Smoke1"), nullptr);
  house->SetupPathData();
  EXPECT_NE(house->GetLocator("Smoke1"), nullptr);
}

TEST_F(BuildingLocatorsTest, FreeLocatorsByName) {
  cl_Building* bakery = Placed(kBakery);
  playcore::cl_Position* flag1 = bakery->GetLocator("Flag1");
  playcore::cl_Position* flag3 = bakery->GetLocator("Flag3");
  ASSERT_TRUE(flag1 && flag3);
  EXPECT_EQ(bakery->GetFreeLocatorByName("Flag", 1, 3), flag1);
  flag1->BlockedFrom(7);
  EXPECT_FALSE(bakery->IsLocatorFree("Flag1"));
  EXPECT_EQ(bakery->GetFreeLocatorByName("Flag", 1, 3), flag3);
  // From above to: only the first; -1: the base itself.
  EXPECT_EQ(bakery->GetFreeLocatorByName("Flag", 5, 3), nullptr);
  EXPECT_EQ(bakery->GetFreeLocatorByName("Flag", 3, 1), flag3);
  EXPECT_EQ(bakery->GetFreeLocatorByName("Flag3", -1, 9), flag3);
  EXPECT_EQ(bakery->GetFreeLocatorByName("Flag", -1, 3), nullptr);
  EXPECT_TRUE(bakery->IsLocatorFree("Nowhere"));
}

TEST_F(BuildingLocatorsTest, OutdoorLocatorsTurnWithTheBuilding) {
  cl_Building* straight = Placed(kHouse, {1000, 0, 2000});
  cl_Building* turned = Placed(kHouse, {1000, 0, 2000}, {0, 90, 0});
  playcore::cl_Position* ahead = straight->GetLocator("Entry1");
  playcore::cl_Position* aside = turned->GetLocator("Entry1");
  ASSERT_TRUE(ahead && aside);
  cl_Vector3 const a = ahead->GetPosition() - cl_Vector3(1000, 0, 2000);
  cl_Vector3 const b = aside->GetPosition() - cl_Vector3(1000, 0, 2000);
  // The file's (0, 0, 30) keeps its distance and turns a quarter about the height axis.
  EXPECT_NEAR(a.Scalar(), b.Scalar(), 1e-3f);
  EXPECT_GT(a.Scalar(), 1.0f);
  EXPECT_NEAR(std::fabs(b.x), a.Scalar(), 1e-3f);
  EXPECT_NEAR(b.z, 0.0f, 1e-3f);
  EXPECT_NEAR(aside->GetRotation().y, ahead->GetRotation().y + 90.0f, 1e-4f);
  EXPECT_EQ(aside->GetAssignedAreaID(), turned->GetAssignedAreaID());
  EXPECT_TRUE(turned->IsPlacementMatrixValid());
}

TEST_F(BuildingLocatorsTest, TheGroundIsCutByType) {
  struct st_Case {
    int proto;
    st_PunchParams params;
  };
  st_Case const cases[] = {
      {kHouse, {4, 31, 12, 11, 128, 4, true}},   {kWell, {4, 31, 15, 16, 128, 4, true}},
      {kTower, {4, 31, 15, 16, 128, 4, true}},   {kHarbour, {-1, -1, 12, 11, 128, 4, true}},
      {kFeedlot, {4, 31, 15, 16, 128, 4, true}}, {kCropField, {17, 17, 12, 11, 255, 4, true}},
      {kChurch, {4, 31, 15, 16, 128, 4, true}},  {kQuarry, {4, 31, 12, 11, 128, 4, true}},
  };
  for (st_Case const& c : cases) {
    cl_Building* building = Placed(c.proto);
    ASSERT_NE(building, nullptr);
    cl_TerrainCollisionPuncher::Calls().clear();
    EXPECT_FALSE(building->HasBasement());
    building->SetupBasementMaterial();
    ASSERT_FALSE(cl_TerrainCollisionPuncher::Calls().empty()) << c.proto;
    EXPECT_EQ(cl_TerrainCollisionPuncher::Calls()[0].m_Params, c.params) << c.proto;
    EXPECT_TRUE(building->HasBasement()) << c.proto;
  }
  // A house cuts a walkable circle at its entrance as well.
  cl_Building* house = Placed(kHouse);
  cl_TerrainCollisionPuncher::Calls().clear();
  house->SetupBasementMaterial();
  ASSERT_EQ(cl_TerrainCollisionPuncher::Calls().size(), 2u);
  puncherdouble::st_Punch const& circle = cl_TerrainCollisionPuncher::Calls()[1];
  EXPECT_TRUE(circle.m_bCircle);
  EXPECT_EQ(circle.m_fRadius, 3.0f);
  EXPECT_EQ(circle.m_Position, house->GetLocator("Entry1")->GetPosition());
  EXPECT_EQ(circle.m_Params, (st_PunchParams{-1, -1, 3, 3, 128, 4, false}));

  // Type 39 cuts nothing and never keeps the basement, so every set-up tries again.
  cl_Building* odd = Placed(kOddType);
  cl_TerrainCollisionPuncher::Calls().clear();
  EXPECT_TRUE(odd->SetupBasementMaterial());
  EXPECT_TRUE(cl_TerrainCollisionPuncher::Calls().empty());
  EXPECT_FALSE(odd->HasBasement());
}

// The directions the arrival search tried, in degrees off its first direction.
struct st_Tries {
  std::vector<float> m_Angles;
  int m_Accept = -1;  // the try that is taken; -1 none
  bool operator()(cl_Vector3 const& candidate) {
    m_Angles.push_back(std::atan2(candidate.z, candidate.x) * 57.29578f);
    return static_cast<int>(m_Angles.size()) - 1 == m_Accept;
  }
};

TEST_F(BuildingLocatorsTest, TheMoverSearchWidensItsPassesFromTheSeededIndex) {
  // n = trunc(100 x 6.283 / 200) = 3 tries a pass; seed 7 starts at index 1 and wraps after n.
  st_Tries tries;
  cl_Vector3 const spot = arrival::MoverSpot({0, 0, 0}, {1, 0, 0}, 100.0f, 0.0f, 200.0f, 500.0f, 7,
                                             [&tries](cl_Vector3 const& c) { return tries(c); });
  EXPECT_EQ(spot, cl_Vector3(0, 0, 0));
  ASSERT_EQ(tries.m_Angles.size(), 9u);
  // Passes of 165, 247.5 and 360 degrees: steps 55, 82.5 and 120 from the centred start.
  float const expected[] = {1 * 55 - 82.5f,      2 * 55 - 82.5f,      3 * 55 - 82.5f,
                            0 * 82.5f - 123.75f, 1 * 82.5f - 123.75f, 2 * 82.5f - 123.75f,
                            3 * 120 - 180.0f,    0 * 120 - 180.0f,    1 * 120 - 180.0f};
  for (size_t i = 0; i < 9; ++i) {
    float const turned = std::remainder(-tries.m_Angles[i] - expected[i], 360.0f);
    float const mirrored = std::remainder(tries.m_Angles[i] - expected[i], 360.0f);
    EXPECT_TRUE(std::fabs(turned) < 1e-2f || std::fabs(mirrored) < 1e-2f)
        << i << ": " << tries.m_Angles[i];
  }

  // A parking distance beyond 6.283 x radius leaves one candidate a pass.
  st_Tries single;
  arrival::MoverSpot({0, 0, 0}, {1, 0, 0}, 10.0f, 0.0f, 100.0f, 500.0f, 3,
                     [&single](cl_Vector3 const& c) { return single(c); });
  EXPECT_EQ(single.m_Angles.size(), 3u);

  // The first passable candidate is the spot; a zero radius takes the loading distance, capped.
  st_Tries second;
  second.m_Accept = 1;
  cl_Vector3 const found = arrival::MoverSpot({0, 0, 0}, {0, 0, 1}, 0.0f, 0.0f, 200.0f, 500.0f, 0,
                                              [&second](cl_Vector3 const& c) { return second(c); });
  EXPECT_NEAR(found.Scalar(), 200.0f, 1e-3f);  // 200 x 200 x 0.005
  EXPECT_EQ(second.m_Angles.size(), 2u);
}

TEST_F(BuildingLocatorsTest, WaterAndLandPositions) {
  cl_Building* harbour = Placed(kHarbour);
  EXPECT_FALSE(harbour->HasWaterPosition(true));
  EXPECT_FALSE(harbour->HasWaterPosition(false));
  harbour->SetWaterPosition({1, 0, 2}, {3, -9999.0f, 4});
  EXPECT_TRUE(harbour->HasWaterPosition(true));
  EXPECT_FALSE(harbour->HasWaterPosition(false));
  playcore::cl_Position spot;
  cl_Vector3 out;
  // Without a path finder there is no water to find.
  EXPECT_FALSE(cl_Building::FindWaterPos(m_spWorld, &spot, &spot, out));
  EXPECT_FALSE(cl_Building::FindWaterPos(nullptr, &spot, &spot, out));
}

}  // namespace
}  // namespace buildingtest
