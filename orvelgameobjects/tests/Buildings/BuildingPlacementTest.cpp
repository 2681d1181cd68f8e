// Where a building may stand: the free place's tests in their order with the player's reason for
// each refusal, the water side's yaw search and script, the snap onto a plot within 600, the
// footprint's sample grid and the placement record (tilt, a water-side entry above the ground).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "PlacementFixture.h"
#include "orvelgameobjects/ObjectStates.h"

namespace placementtest {
namespace {

char const* const kTooSteep = "@LBUILDING_TOO_STEEP@TZu steil zum Bauen";
char const* const kStillWater = "@LBUILDING_OVER_STILL_WATER@TKann nicht im Wasser bauen";
char const* const kUnpassable = "@LBUILDING_OVER_UNPASSABLE@TBaugrund ist nicht erreichbar";
char const* const kStreets = "@LBUILDING_OVER_STREETS@TKann nicht auf Wegen bauen";
char const* const kCornerInArea =
    "@LBUILDING_NEAR_AREA@TKann nicht in der Nähe von Baugebieten oder Resourcen bauen";
char const* const kNearArea = "@LBUILDING_NEAR_AREA@TKann nicht in der Nähe von Baugebieten bauen";
char const* const kNearBuilding =
    "@LBUILDING_NEAR_BUILDING@TKann nicht in der Nähe von anderen Gebäuden bauen";
char const* const kOnlyAtWaterside = "@LBUILDING_ONLY_AT_WATERSIDE@TMuss am Wasserrand stehen";

// The prototypes' position scripts: a box that names its own reason, a dock that answers nothing
// (so the terrain decides its yaw), a dock that takes any place as asked.
constexpr char kBoxLua[] = R"(
function CheckPosition() return "@LMY_REASON@TNicht hier" end
)";
constexpr char kDockLua[] = R"(
function CheckPosition() end
)";
constexpr char kAsIsLua[] = R"(
function CheckPosition() return "" end
)";

class Placement : public PlacementFixture {
 protected:
  struct st_Result {
    bool valid = false;
    std::string reason;
    bool align = true;
    cl_Vector3 rotation;
  };
  st_Result Valid(int proto, cl_Vector3 const& position = {}, cl_Vector3 const& rotation = {}) {
    st_Result result;
    result.rotation = rotation;
    kernel::cl_String reason;
    result.valid = m_spWorld->IsBuildingPlaceValid(nullptr, proto, position, result.rotation,
                                                   reason, result.align);
    result.reason = reason.GetBuffer() ? reason.GetBuffer() : "";
    return result;
  }
  void Scripts() {
    std::filesystem::path const scripts = m_Root / "data" / "scripts" / "Buildings";
    std::filesystem::create_directories(scripts);
    std::ofstream(scripts / "Box.lua") << kBoxLua;
    std::ofstream(scripts / "Dock.lua") << kDockLua;
    std::ofstream(scripts / "AsIs.lua") << kAsIsLua;
    UseScripts();
  }
  // The shore of the docks' cases: land up to z = 200, a lake sunk to -50 under water at -10
  // beyond it.
  void Shore() {
    Sink(-4000, 200, 4000, 4000, -50.0f);
    TypeIn(-4000, 200, 4000, 4000, kWater);
    Lake(-4000, 200, 4000, 4000, -10.0f);
  }
  cl_Building* Neighbour(int proto, cl_Vector3 const& position) {
    cl_Building* building = Build(proto, position);
    EXPECT_NE(building, nullptr);
    return building;
  }
};

// Each refusal of a land prototype at the origin with the reason the player reads, and the cases
// just on the accepting side of each rule. The box is 200 x 200; its sample points lie on a grid
// of 100 over the footprint.
TEST_F(Placement, EachTestOfAFreePlaceRefusesWithItsReason) {
  struct st_Case {
    char const* what;
    std::function<void(Placement&)> ground;
    bool valid;
    char const* reason;
  } const cases[] = {
      {"level meadow", [](Placement&) {}, true, ""},
      // The highest and lowest corners 30 apart in height over 100 along the slope: 17.5 degrees.
      {"too steep",
       [](Placement& t) { t.Tilt(30.0f / std::sqrt(100.0f * 100.0f - 30.0f * 30.0f)); }, false,
       kTooSteep},
      {"steep but buildable",
       [](Placement& t) { t.Tilt(25.0f / std::sqrt(100.0f * 100.0f - 25.0f * 25.0f)); }, true, ""},
      {"standing water", [](Placement& t) { t.Lake(50, 50, 150, 150, 5.0f); }, false, kStillWater},
      {"factor 100",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, kF100);
       },
       true, ""},
      {"factor 187",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, kF187);
       },
       true, ""},
      {"factor 101",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, kF101);
       },
       false, kUnpassable},
      {"factor 1500",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, kF1500);
       },
       false, kUnpassable},
      {"a type the pattern lacks",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, 40);
       },
       false, kUnpassable},
      {"road core",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, 2);
       },
       false, kStreets},
      {"forbidden ground",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, 17);
       },
       false, kStreets},
      {"road border",
       [](Placement& t) {
         t.TypeAt({100, 0, 100}, 3);
       },
       true, ""},
  };
  for (auto const& c : cases) {
    Tilt(0.0f);
    Fill(kGround);
    m_pGround->SetWaterLevel(-1000000.0f, 0.0f, 0.0f);
    c.ground(*this);
    st_Result const result = Valid(kBox);
    EXPECT_EQ(result.valid, c.valid) << c.what;
    EXPECT_EQ(result.reason, c.reason) << c.what;
    EXPECT_EQ(result.align, std::string(c.reason) != kTooSteep) << c.what;
  }
}

// Without ground, path finder or record the place is refused and no reason is given.
TEST_F(Placement, WithoutGroundOrRecordThePlaceIsRefusedWithoutAReason) {
  EXPECT_EQ(Valid(999).reason, "");
  EXPECT_FALSE(Valid(999).valid);
  m_spWorld->SetTerrain3D(nullptr);
  st_Result const result = Valid(kBox);
  EXPECT_FALSE(result.valid);
  EXPECT_EQ(result.reason, "");
}

// A corner in a building area refuses; so does a point 750 beyond a corner along a side or a
// diagonal, in either direction, whichever settlement the area belongs to.
TEST_F(Placement, BuildingAreasKeepFreeBuildingsAtADistance) {
  cl_Settlement* post = NewSettlement({3000, 0, 3000}, true);
  // A small square area whose near edge lies at x = 90: the box's corners at x = 100 are in it.
  Plot(*post, {{90, 0, -150}, {300, 0, -150}, {300, 0, 150}, {90, 0, 150}});
  EXPECT_EQ(Valid(kBox).reason, kCornerInArea);
  // Moved to x = -200 no area holds a corner, but the town's area lies 750 beyond the corners
  // along the front side; at x = -800 it is out of reach.
  cl_Settlement* town = NewSettlement({-3000, 0, -3000});
  Plot(*town, {{600, 0, -150}, {1000, 0, -150}, {1000, 0, 150}, {600, 0, 150}});
  EXPECT_EQ(Valid(kBox, {-200, 0, 0}).reason, kNearArea);
  EXPECT_TRUE(Valid(kBox, {-800, 0, 0}).valid);
}

// Neighbours within 3,000: a centre within 1,500 refuses unless the neighbour is a fence (30) or
// a buildable resource (33), whose enlarged footprint alone counts: 200 out, 300 while it is being
// built. A neighbour without a record ends the comparison.
TEST_F(Placement, NearbyBuildingsRefuseByCentreOrByTheirEnlargedFootprint) {
  struct st_Case {
    char const* what;
    int proto;
    cl_Vector3 at;
    uint64_t* state;
    bool valid;
  } const cases[] = {
      {"a house 1,400 away", kHouse, {1400, 0, 0}, nullptr, false},
      {"a house 1,600 away", kHouse, {1600, 0, 0}, nullptr, true},
      {"a tower 1,000 away", kTower, {1000, 0, 0}, nullptr, true},
      {"a tower whose footprint and 200 clear the box", kTower, {380, 0, 0}, nullptr, true},
      {"the same tower being built", kTower, {380, 0, 0}, &STATE_BUILDING, false},
      {"the same tower levelling up", kTower, {380, 0, 0}, &STATE_LEVELINGUP, false},
      {"the same tower under repair", kTower, {380, 0, 0}, &STATE_REPAIRING, false},
      {"a tower whose footprint and 200 reach the box", kTower, {330, 0, 0}, nullptr, false},
  };
  for (auto const& c : cases) {
    cl_Building* neighbour = Neighbour(c.proto, c.at);
    if (c.state) neighbour->SetState(*c.state, true);
    st_Result const result = Valid(kBox);
    EXPECT_EQ(result.valid, c.valid) << c.what;
    EXPECT_EQ(result.reason, c.valid ? "" : kNearBuilding) << c.what;
    neighbour->SetState(STATE_BUILDING | STATE_LEVELINGUP | STATE_REPAIRING, false);
    neighbour->SetPosition({3200, 0, 3200});  // out of the 3,000 looked at
  }
  // Found first (the index scans by x), a building without a record hides the house after it.
  cl_Building* unknown = Neighbour(kHouse, {-1200, 0, 0});
  unknown->InitProto(999);
  ASSERT_EQ(unknown->GetInfo(), nullptr);
  Neighbour(kHouse, {1400, 0, 0});
  EXPECT_TRUE(Valid(kBox).valid);
}

// The prototype's script has the last word on land: its text is the reason.
TEST_F(Placement, APrototypeScriptsTextRefusesWithThatText) {
  Scripts();
  EXPECT_EQ(Valid(kBoxScript).reason, "@LMY_REASON@TNicht hier");
  EXPECT_FALSE(Valid(kBoxScript).valid);
}

// Water side: a place without open water near is refused; a script answering "" keeps the asked
// rotation; one answering nothing gets the first yaw from 1 the shore allows; one without the
// function is never accepted. A factor of 1500 under the footprint does not refuse a dock.
TEST_F(Placement, WaterSideBuildingsFindTheirYawAtTheShore) {
  Scripts();
  EXPECT_EQ(Valid(kDock).reason, kOnlyAtWaterside);  // no water anywhere
  Shore();
  cl_Vector3 const asked(0, 77, 0);
  st_Result result = Valid(kDockAsIs, {}, asked);
  EXPECT_TRUE(result.valid);
  EXPECT_EQ(result.rotation, asked);
  EXPECT_FALSE(result.align);
  result = Valid(kDock, {}, asked);
  EXPECT_TRUE(result.valid);
  EXPECT_EQ(result.rotation, cl_Vector3(0, 1, 0));
  result = Valid(kDockBare, {}, asked);
  EXPECT_FALSE(result.valid);
  EXPECT_EQ(result.reason, kOnlyAtWaterside);
  TypeAt({100, 0, 100}, kF1500);
  EXPECT_TRUE(Valid(kDock, {}, asked).valid);
  // With open water right behind the back corners no yaw is left.
  Sink(-4000, 0, 4000, 4000, -50.0f);
  TypeIn(-4000, 0, 4000, 4000, kWater);
  Lake(-4000, 0, 4000, 4000, -10.0f);
  EXPECT_EQ(Valid(kDock).reason, kOnlyAtWaterside);
}

TEST_F(Placement, SampleGridsCountIntervalsBelowTheSpacing) {
  struct st_Case {
    int proto;
    size_t points;
  } const cases[] = {
      {kLong, 8},     // 450 → 3 intervals, 150 → 1: 4 × 2
      {kSide400, 6},  // 400 → 2 intervals, not 3; 100 → 1
      {kSide401, 8},  // 401 → 3
  };
  std::vector<cl_Vector3> points = {{1, 2, 3}};
  for (auto const& c : cases) {
    m_spWorld->CalcDistributedPoints({}, {}, c.proto, 200.0f, points);
    EXPECT_EQ(points.size(), c.points) << c.proto;
  }
  // Corner 0 first, along the first side inside, the last point the opposite corner.
  m_spWorld->CalcDistributedPoints({}, {}, kLong, 200.0f, points);
  auto near = [](cl_Vector3 const& a, cl_Vector3 const& b) { return (a - b).Scalar() < 0.01f; };
  EXPECT_TRUE(near(points.front(), {-225, 0, -75}));
  EXPECT_TRUE(near(points[1], {-75, 0, -75}));
  EXPECT_TRUE(near(points.back(), {225, 0, 75}));
}

// ---- the placement record ----

TEST_F(Placement, TheRecordTiltsTheBuildingOntoTheSlopeAndLiftsAWaterSideEntry) {
  Tilt(0.25f);
  t_CheckPosition check;
  ASSERT_TRUE(m_spWorld->CheckPosition(nullptr, {0, 0, 0}, {0, 0, 0}, kBox, check));
  EXPECT_TRUE(check.alignToTerrain);
  EXPECT_FALSE(check.isWaterSide);
  EXPECT_FLOAT_EQ(check.corners[1].y, 25.0f);
  EXPECT_FLOAT_EQ(check.corners[0].y, -25.0f);
  // Up along x the building's up axis leans back by the slope; the slope is below 1, so it flips.
  EXPECT_NEAR(check.tiltMatrix.m[1][0], 0.25f, 1e-5f);
  EXPECT_NEAR(check.tiltMatrix.m[1][2], 0.0f, 1e-5f);
  EXPECT_EQ(check.settlement, nullptr);  // no settlement in the world

  Scripts();
  Tilt(0.0f);
  Shore();
  ASSERT_TRUE(m_spWorld->CheckPosition(nullptr, {0, 0, 0}, {0, 0, 0}, kDockAsIs, check));
  EXPECT_TRUE(check.isWaterSide);
  EXPECT_FALSE(check.alignToTerrain);
  // The entry 130 in front stands on the ground at 0: the dock stands 20 above it.
  EXPECT_FLOAT_EQ(check.placedPosition.y, 20.0f);
  t_CheckPosition untouched;
  untouched.proto = 77;
  EXPECT_FALSE(m_spWorld->CheckPosition(nullptr, {}, {}, 999, untouched));
  EXPECT_EQ(untouched.proto, 77);
}

// In a town's building area the building snaps onto the nearest plot, accepted within 600 of
// the asked point; trading posts have no plots. Refusals of a free place reach only the player
// whose dynasty builds.
TEST_F(Placement, APlotWithin600IsTakenAndOnlyTheBuildersPlayerHearsARefusal) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  areatest::cl_PlotProbe* area =
      Plot(*town, {{0, 0, 0}, {1400, 0, 0}, {1400, 0, 200}, {0, 0, 200}});
  cl_Vector3 plot(700, 0, 100), turn;
  ASSERT_TRUE(area->PositionBuilding(kRow, plot, turn, 0, nullptr, false));
  t_CheckPosition check;
  ASSERT_TRUE(m_spWorld->CheckPosition(nullptr, plot - cl_Vector3(600, 0, 0), {}, kRow, check));
  EXPECT_EQ(check.area, area);
  EXPECT_EQ(check.settlement, town);
  EXPECT_EQ(check.placedPosition, plot);
  EXPECT_FALSE(m_spWorld->CheckPosition(nullptr, plot - cl_Vector3(601, 0, 0), {}, kRow, check));
  EXPECT_EQ(check.area, area);

  // A free place refused: the local player's dynasty hears why, another's does not.
  cl_Sim* mine = Builder(0.0f, true);
  cl_Sim* theirs = Builder(0.0f, false);
  Tilt(1.0f);
  size_t const before = m_Hud->m_Events.size();
  EXPECT_FALSE(m_spWorld->CheckPosition(theirs->GetDynasty(), {-2000, 0, -2000}, {}, kBox, check));
  EXPECT_EQ(m_Hud->m_Events.size(), before);
  EXPECT_FALSE(m_spWorld->CheckPosition(mine->GetDynasty(), {-2000, 0, -2000}, {}, kBox, check));
  ASSERT_EQ(m_Hud->m_Events.size(), before + 1);
  EXPECT_EQ(m_Hud->Last()->m_Type, cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE);
}

}  // namespace
}  // namespace placementtest
