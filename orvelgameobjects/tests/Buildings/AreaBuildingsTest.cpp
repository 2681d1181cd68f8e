// Building plots: the 200-unit side blocks, attached buildings and their re-placement, the
// placement of a prototype on the blocks, the snapping of a moved corner, and the plot record with
// its old layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AreaFixture.h"
#include "BuildingTablesSql.h"
#include "RecordStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/ObjectStates.h"

namespace areatest {

// A plot record as versions 1 and 2 wrote it: the area's record, then what the test writes.
class cl_OldPlotRecord : public cl_AreaBuildings {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldPlotRecord"; }
  char const* NameOfBaseClass() const override { return "cl_AreaBuildings"; }
  bool Save(kernel::cl_SerializeStream& stream) override {
    if (!cl_Area::Save(stream)) return false;
    if (ms_Tail) ms_Tail(stream);
    return true;
  }
  static inline std::function<void(kernel::cl_SerializeStream&)> ms_Tail;
};
YARVO_IMPLEMENT_CLASS(cl_OldPlotRecord, cl_AreaBuildings, 0)

namespace {

using recordtest::t_Bytes;

// Prototypes by the width of their front (depth 200): 1 to 4 for the block counts, 5 a front too
// long for any side, 6 of type 33, 7 without plot mode, 8 a front of 200 with its door 25 beyond
// its back wall.
constexpr char kPlotSql[] = R"sql(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'buildings/', 'Front60');
INSERT INTO Models VALUES (2, 'buildings/', 'Front200');
INSERT INTO Models VALUES (3, 'buildings/', 'Front260');
INSERT INTO Models VALUES (4, 'buildings/', 'Front261');
INSERT INTO Models VALUES (5, 'buildings/', 'Front1100');
INSERT INTO Models VALUES (6, 'buildings/', 'Door200');
INSERT INTO Buildings VALUES (1, 'Front60', 2, 1, 1, 1, 1, 1);
INSERT INTO Buildings VALUES (2, 'Front200', 2, 1, 1, 2, 1, 1);
INSERT INTO Buildings VALUES (3, 'Front260', 2, 1, 1, 3, 1, 1);
INSERT INTO Buildings VALUES (4, 'Front261', 2, 1, 1, 4, 1, 1);
INSERT INTO Buildings VALUES (5, 'Front1100', 2, 1, 1, 5, 1, 1);
INSERT INTO Buildings VALUES (6, 'Wall', 2, 33, 1, 2, 1, 1);
INSERT INTO Buildings VALUES (7, 'Open', 2, 1, 1, 2, 2, 1);
INSERT INTO Buildings VALUES (8, 'Door200', 2, 1, 1, 6, 1, 1);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'building', NULL);
INSERT INTO State VALUES (2, 'dead', NULL);
)sql";

// A square of 1,000 units; the blocks of side 1 (point 0 to point 1, along x) are 5 to 9.
std::vector<cl_Vector3> const kSquare = {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}};

class Plots : public AreaFixture {
 protected:
  void SetUp() override {
    AreaFixture::SetUp();
    WriteLocators("buildings/Front60", Footprint(60, 200));
    WriteLocators("buildings/Front200", Footprint(200, 200));
    WriteLocators("buildings/Front260", Footprint(260, 200));
    WriteLocators("buildings/Front261", Footprint(261, 200));
    WriteLocators("buildings/Front1100", Footprint(1100, 200));
    std::vector<st_Locator> door = Footprint(200, 200);
    door.push_back({"entry1", {0, 0, 125}});
    WriteLocators("buildings/Door200", door);
    MakeDatabase(std::string(worldtest::kBuildingTablesSql) + kPlotSql);
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
  }

  cl_Building* NewBuilding(int proto, cl_Vector3 position) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = yarvo::DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
    EXPECT_NE(building, nullptr);
    if (building) building->SetPosition(position);
    return building;
  }
  cl_PlotProbe* Square() {
    cl_PlotProbe* area = MakeArea<cl_PlotProbe>(kSquare);
    area->Update();
    return area;
  }
  static cl_Vector3 Colour(drawcore::i_Object3D* marker) {
    cl_Vector3 colour;
    drawcore::cl_VectorProperty::GetValueVector(*marker, "Emissive", colour);
    return colour;
  }
};

TEST_F(Plots, SidesAreCutInto200UnitBlocksStartingWithTheSideFromTheLastPoint) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    cl_PlotProbe* area = MakeArea<cl_PlotProbe>(kSquare);
    area->SetClosed(closed);
    area->RebuildSideBlocksVector();
    ASSERT_EQ(area->GetSideBlocks().size(), 20u);
    st_SideBlock const& first = area->GetSideBlocks()[0];
    EXPECT_EQ(first.side, 0u);
    EXPECT_EQ(first.position, cl_Vector3(0, 0, 1000));
    EXPECT_EQ(first.direction, cl_Vector3(0, 0, -200));
    EXPECT_EQ(area->GetSideBlocks()[9].position, cl_Vector3(800, 0, 0));
    EXPECT_EQ(area->GetSideBlocks()[9].side, 1u);
  }
}

TEST_F(Plots, PositionIsTheCentroidOfThePoints) {
  EXPECT_EQ(MakeArea<cl_PlotProbe>({})->GetPosition(), cl_Vector3());
  EXPECT_EQ(MakeArea<cl_PlotProbe>({{0, 0, 0}, {2, 0, 4}})->GetPosition(), cl_Vector3(1, 0, 2));
}

TEST_F(Plots, FrontWidthGivesTheBlocksABuildingTakes) {
  struct st_Case {
    int m_Proto;
    int m_Blocks;
  } const cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}};
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Proto);
    cl_PlotProbe* area = Square();
    cl_Building* building = NewBuilding(c.m_Proto, {300, 0, 100});
    ASSERT_TRUE(area->AttachBuilding(building, {}));
    ASSERT_EQ(area->GetEntries().size(), 1u);
    st_AreaBuilding const& entry = area->GetEntries()[0];
    EXPECT_EQ(std::abs(entry.endBlock - entry.firstBlock), c.m_Blocks);
    int taken = 0;
    for (st_SideBlock const& block : area->GetSideBlocks())
      taken += block.occupant.Get() == building;
    EXPECT_EQ(taken, c.m_Blocks);
    // The area's object ID, the same on every peer and after a load.
    EXPECT_EQ(building->GetValueInt("Area"), area->GetID());
  }
}

TEST_F(Plots, HidingTheEdgeLocatorsTakesTheBuildingsWallEdgeMarkersAway) {
  cl_PlotProbe* area = Square();
  cl_Building* building = NewBuilding(2, {300, 0, 100});
  ASSERT_TRUE(area->AttachBuilding(building, {}));
  building->SetupPathData();
  building->ShowWalledges();
  cl_SmartPointer<playcore::cl_SimObject> marker = building->GetWalledge(1);
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(building->GetWalledge(4), nullptr);
  // Not marked as shown: nothing is hidden.
  area->HideAllBuildingEdgeLocators();
  EXPECT_EQ(building->GetWalledge(1), marker.Get());
  area->MarkEdgeLocatorsShown();
  area->HideAllBuildingEdgeLocators();
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(building->GetWalledge(k), nullptr) << k;
  // The flag is cleared: markers shown again stay.
  building->ShowWalledges();
  area->HideAllBuildingEdgeLocators();
  EXPECT_NE(building->GetWalledge(1), nullptr);
}

TEST_F(Plots, PlacementRefusesWhatCannotStandOnPlots) {
  cl_PlotProbe* area = Square();
  cl_Vector3 position(500, 7, 500), rotation(1, 2, 3);
  // Every side has five blocks: a run of six would cross to the next side.
  EXPECT_FALSE(area->PositionBuilding(5, position, rotation, 0, nullptr, false));
  EXPECT_EQ(position, cl_Vector3(0, m_spScene->GetTerrain()->GetHeightAt(0, 0), 0));
  EXPECT_EQ(rotation, cl_Vector3());
  position = {500, 0, 100};
  EXPECT_FALSE(area->PositionBuilding(6, position, rotation, 0, nullptr, false));  // type 33
  EXPECT_FALSE(area->PositionBuilding(7, position, rotation, 0, nullptr, false));  // not on plots
  EXPECT_FALSE(area->AttachBuilding(nullptr, {}));
  EXPECT_FALSE(area->AttachBuilding(MakeArea<cl_PlotProbe>({}), {}));  // no building
  EXPECT_TRUE(area->GetEntries().empty());
}

TEST_F(Plots, NearestRunWinsAndTheLowerStartBlockOnATie) {
  cl_PlotProbe* area = Square();
  cl_Vector3 position(400, 0, 100), rotation;
  ASSERT_TRUE(area->PositionBuilding(2, position, rotation, 0, nullptr, false));
  EXPECT_EQ(position, cl_Vector3(300, 0, 100));  // block 6 before block 7 at (500, 0, 100)
  EXPECT_EQ(rotation, cl_Vector3(0, 0, 0));

  // A second building takes the next free place; the first may stand on its own blocks again.
  cl_Building* first = NewBuilding(2, {300, 0, 100});
  cl_Building* second = NewBuilding(2, {300, 0, 100});
  ASSERT_TRUE(area->AttachBuilding(first, {}));
  ASSERT_TRUE(area->AttachBuilding(second, {}));
  EXPECT_EQ(first->GetPosition(), cl_Vector3(300, 0, 100));
  EXPECT_EQ(second->GetPosition(), cl_Vector3(100, 0, 100));
  first->SetPosition({310, 0, 100});
  area->Update();
  EXPECT_EQ(first->GetPosition(), cl_Vector3(300, 0, 100));
  EXPECT_EQ(area->GetSideBlocks()[6].occupant.Get(), first);
}

// A building the map placed itself, not attached to the plots, may stand wall to wall with a new
// one on a block, but neither may wall in the other's door: the nearest block at (300, 0, 100)
// is taken only when both doors stay clear, else the earliest of the next ones.
TEST_F(Plots, ASearchedPlaceKeepsTheDoorsOfTheMapsOwnBuildingsAndItsOwnClear) {
  struct st_Case {
    char const* what;
    int mapProto;
    cl_Vector3 mapPosition;
    float mapYaw;
    int proto;  // sought
    cl_Vector3 expected;
  };
  st_Case const cases[] = {
      {"back to back, no door between", 2, {300, 0, 300}, 180, 2, {300, 0, 100}},
      {"its door at (300, 0, 175) inside the new walls", 8, {300, 0, 300}, 180, 2, {100, 0, 100}},
      {"the new door at (300, 0, 225) inside its walls", 2, {300, 0, 310}, 0, 8, {100, 0, 100}},
      {"both doors clear, side by side", 8, {500, 0, 300}, 0, 8, {300, 0, 100}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_PlotProbe* area = Square();
    cl_Building* standing = NewBuilding(c.mapProto, c.mapPosition);
    ASSERT_NE(standing, nullptr);
    standing->SetRotation({0, c.mapYaw, 0});
    cl_Vector3 position(300, 0, 100), rotation;
    ASSERT_TRUE(area->PositionBuilding(c.proto, position, rotation, 0, nullptr, false));
    EXPECT_EQ(position, c.expected);
    EXPECT_EQ(rotation, cl_Vector3());
    standing->SetPosition({5000, 0, 5000});  // out of the next cases' way
  }
}

// The footprints of the map's buildings are kept between searches: one building moved and turned
// between searches must give each search the answer a building made new in its place gives.
TEST_F(Plots, ASearchedPlaceFollowsAMapBuildingMovedOrTurnedBetweenSearches) {
  struct st_Step {
    char const* what;
    cl_Vector3 mapPosition;
    float mapYaw;
    int proto;  // sought
  };
  st_Step const steps[] = {
      {"back to back", {300, 0, 300}, 180, 2},
      {"moved and turned: the new door inside its walls", {300, 0, 310}, 0, 8},
      {"turned only", {300, 0, 310}, 180, 8},
      {"moved away", {5000, 0, 5000}, 180, 8},
      {"back where it stood first", {300, 0, 300}, 180, 2},
  };
  cl_PlotProbe* area = Square();
  cl_Building* kept = NewBuilding(2, {5000, 0, 5000});
  ASSERT_NE(kept, nullptr);
  auto search = [area](int proto) {
    cl_Vector3 position(300, 0, 100), rotation;
    EXPECT_TRUE(area->PositionBuilding(proto, position, rotation, 0, nullptr, false));
    return position;
  };
  std::vector<cl_Vector3> answers;
  for (st_Step const& step : steps) {
    SCOPED_TRACE(step.what);
    kept->SetPosition(step.mapPosition);
    kept->SetRotation({0, step.mapYaw, 0});
    cl_Vector3 const found = search(step.proto);
    kept->SetPosition({9000, 0, 9000});
    cl_Building* fresh = NewBuilding(2, step.mapPosition);
    ASSERT_NE(fresh, nullptr);
    fresh->SetRotation({0, step.mapYaw, 0});
    EXPECT_EQ(found, search(step.proto));
    fresh->SetPosition({7000, 0, 7000});
    answers.push_back(found);
  }
  // The steps do give different answers.
  EXPECT_EQ(answers[0], cl_Vector3(300, 0, 100));
  EXPECT_EQ(answers[1], cl_Vector3(100, 0, 100));
  EXPECT_EQ(answers[3], cl_Vector3(300, 0, 100));
}

// A search passes over the map's buildings that lie apart from every candidate place: with only
// a few blocks free, the buildings beside one candidate, or whose door reaches into it, or whose
// walls hold its door, must still decide, whichever candidate they stand beside. Each answer is
// the one the search gave while it tested every map building; a crowd of buildings stands far
// off in every case.
TEST_F(Plots, ASearchAmongMapBuildingsAnswersAsIfEachWereTested) {
  struct st_Map {
    int proto;  // 0 for none
    cl_Vector3 position;
    float yaw;
  };
  enum en_Answer { kNone, kFirst, kSecond };
  struct st_Case {
    char const* what;
    std::vector<int> freeBlocks;
    st_Map map;
    int proto;  // sought
    cl_Vector3 reference;
    en_Answer answer;
  };
  // Block 6 (x 200 to 400 on the side z = 0) gives the first place, at (300, 0, 100), block 17
  // (x 600 to 400 on the side z = 1000) the second, at (500, 0, 900) turned round; proto 8's
  // door lies 25 beyond its back wall.
  cl_Vector3 const kAtFirst(300, 0, 100), kAtSecond(500, 0, 900);
  st_Case const cases[] = {
      {"both blocks free, the nearer wins", {6, 17}, {}, 2, kAtFirst, kFirst},
      {"a wall overlapping the first place", {6, 17}, {2, {120, 0, 100}, 0}, 2, kAtFirst, kSecond},
      {"a wall overlapping the second place", {6, 17}, {2, {680, 0, 900}, 0}, 2, kAtSecond, kFirst},
      {"a wall within a unit of the place", {6}, {2, {113.6f, 0, 100}, 0}, 2, kAtFirst, kFirst},
      {"a door into the place from walls apart", {6}, {8, {300, 0, -87}, 0}, 2, kAtFirst, kNone},
      {"a door into the second place", {6, 17}, {8, {500, 0, 1087}, 180}, 2, kAtSecond, kFirst},
      {"walls apart round the place's door", {6}, {1, {300, 0, 240}, 90}, 8, kAtFirst, kNone},
      {"walls round the second's door", {6, 17}, {1, {500, 0, 760}, 90}, 8, kAtSecond, kFirst},
      {"no block free", {}, {2, kAtFirst, 0}, 2, kAtFirst, kNone},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_PlotProbe* area = Square();
    std::vector<cl_Building*> made;
    cl_Building* blocker = NewBuilding(2, {20000, 0, 20000});
    ASSERT_NE(blocker, nullptr);
    made.push_back(blocker);
    for (size_t b = 0; b < area->Blocks().size(); ++b) {
      if (std::find(c.freeBlocks.begin(), c.freeBlocks.end(), static_cast<int>(b)) ==
          c.freeBlocks.end())
        area->Blocks()[b].occupant = blocker;
    }
    for (int i = 0; i < 12; ++i) {
      cl_Building* far = NewBuilding(1 + i % 3, {3000.0f + 400.0f * i, 0, -2000.0f - 150.0f * i});
      ASSERT_NE(far, nullptr);
      far->SetRotation({0, 30.0f * i, 0});
      made.push_back(far);
    }
    if (c.map.proto != 0) {
      cl_Building* standing = NewBuilding(c.map.proto, c.map.position);
      ASSERT_NE(standing, nullptr);
      standing->SetRotation({0, c.map.yaw, 0});
      made.push_back(standing);
    }
    cl_Vector3 position = c.reference, rotation;
    bool const found = area->PositionBuilding(c.proto, position, rotation, 0, nullptr, false);
    // Without a place the answer is the zero vector.
    EXPECT_EQ(found, c.answer != kNone);
    EXPECT_EQ(position, c.answer == kFirst    ? kAtFirst
                        : c.answer == kSecond ? kAtSecond
                                              : cl_Vector3());
    EXPECT_EQ(rotation, cl_Vector3(0, c.answer == kSecond ? 180.0f : 0.0f, 0));
    // Out of the next cases' way.
    for (size_t i = 0; i < made.size(); ++i)
      made[i]->SetPosition({-50000.0f - 500.0f * static_cast<float>(i), 0, -50000.0f});
  }
}

TEST_F(Plots, TheSecondOrientationTurnsTheBuildingWhenItsBackWouldLeaveTheArea) {
  int turned = 0;
  for (auto points : {kSquare, std::vector<cl_Vector3>(kSquare.rbegin(), kSquare.rend())}) {
    cl_PlotProbe* area = MakeArea<cl_PlotProbe>(points);
    area->Update();
    cl_Building* building = NewBuilding(2, {500, 0, 100});
    ASSERT_TRUE(area->AttachBuilding(building, {}));
    st_AreaBuilding const& entry = area->GetEntries()[0];
    turned += entry.firstBlock > entry.endBlock;
    t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(2);
    for (int corner : {2, 3}) {
      cl_Vector3 back = info->wallEdge[corner];
      back.RotateY(building->GetRotation().y);
      EXPECT_TRUE(area->PointInArea(building->GetPosition() + back));
    }
  }
  EXPECT_EQ(turned, 1);
}

TEST_F(Plots, PreviewPaintsOccupiedBlocksRedThenAcceptableRunsGreen) {
  cl_PlotProbe* area = Square();
  ASSERT_TRUE(area->AttachBuilding(NewBuilding(3, {330, 0, 100}), {}));  // 260 wide on block 6
  ASSERT_NE(area->GetSideBlocks()[6].occupant.Get(), nullptr);
  area->Show();
  ASSERT_EQ(area->GetBlockMarkers().size(), 20u);
  cl_Vector3 position(500, 0, 500), rotation;
  ASSERT_TRUE(area->PositionBuilding(2, position, rotation, 0, nullptr, true));
  cl_Vector3 const red(1, 0, 0), green(0, 1, 0);
  EXPECT_EQ(Colour(area->GetBlockMarkers()[5]), green);
  EXPECT_EQ(Colour(area->GetBlockMarkers()[6]), red);
  EXPECT_EQ(Colour(area->GetBlockMarkers()[7]),
            red);  // after an occupied block, and overlapping it
  EXPECT_EQ(Colour(area->GetBlockMarkers()[8]), green);
  area->Hide();
  EXPECT_TRUE(area->GetBlockMarkers().empty());
}

TEST_F(Plots, UpdateKeepsTheLaterOfTwoEntriesAndLeavesDeadAndUnfinishedBuildingsStanding) {
  cl_PlotProbe* area = Square();
  cl_Building* building = NewBuilding(2, {300, 0, 100});
  ASSERT_TRUE(area->AttachBuilding(building, {}));
  cl_SmartPointer<kernel::cl_CoreNode> tag = new kernel::cl_CoreNode();
  st_AreaBuilding later = area->Entries()[0];
  later.baseData.first[0] = tag.Get();
  area->Entries().push_back(later);
  area->Update();
  ASSERT_EQ(area->GetEntries().size(), 1u);
  EXPECT_EQ(area->GetEntries()[0].baseData.first[0].Get(), tag.Get());

  // Moved, it is placed anew; dead or unfinished it stays where it is.
  building->SetPosition({620, 0, 100});
  area->Update();
  EXPECT_EQ(building->GetPosition(), cl_Vector3(700, 0, 100));
  for (uint64_t state : {STATE_BUILDING, STATE_DEAD}) {
    cl_Building* standing = NewBuilding(2, {100, 0, 100});
    ASSERT_TRUE(area->AttachBuilding(standing, {}));
    standing->SetState(state, true);
    standing->SetPosition({120, 0, 900});
    area->Update();
    EXPECT_EQ(standing->GetPosition(), cl_Vector3(120, 0, 900));
    st_AreaBuildingBaseData ignored;
    EXPECT_TRUE(area->DetachBuilding(standing, ignored));
  }

  st_AreaBuildingBaseData back;
  EXPECT_TRUE(area->DetachBuilding(building, back));
  EXPECT_EQ(back.first[0].Get(), tag.Get());
  EXPECT_FALSE(building->GetProperty("Area"));
  for (st_SideBlock const& block : area->GetSideBlocks()) EXPECT_EQ(block.occupant.Get(), nullptr);
  EXPECT_FALSE(area->DetachBuilding(building, back));
}

TEST_F(Plots, MovedCornerSnapsToWholeBlocks) {
  // A corner of a square dragged 30 units outwards along the diagonal comes back.
  cl_PlotProbe* square = MakeArea<cl_PlotProbe>(kSquare);
  float const out = 30.0f / std::sqrt(2.0f);
  square->Points()[2] = {1000 + out, 0, 1000 + out};
  square->ReadjustAreaEdge(2);
  EXPECT_NEAR(square->GetPoints()[2].x, 1000.0f, 1.0f);
  EXPECT_NEAR(square->GetPoints()[2].z, 1000.0f, 1.0f);

  // Two points: on the line from the other, a whole number of blocks away, at least one.
  struct st_Case {
    cl_Vector3 m_Dragged;
    cl_Vector3 m_Snapped;
  } const cases[] = {
      {{530, 0, 0}, {600, 0, 0}}, {{0, 0, 90}, {0, 0, 200}}, {{0, 0, -10}, {0, 0, -200}}};
  for (st_Case const& c : cases) {
    cl_PlotProbe* pair = MakeArea<cl_PlotProbe>({{0, 0, 0}, c.m_Dragged});
    pair->ReadjustAreaEdge(1);
    EXPECT_NEAR((pair->GetPoints()[1] - c.m_Snapped).Scalar(), 0.0f, 0.01f);
  }

  // Neighbours at one place: snapped as a pair; a lone point is left alone.
  cl_PlotProbe* folded = MakeArea<cl_PlotProbe>({{0, 0, 0}, {330, 0, 0}, {0.2f, 0, 0}});
  folded->ReadjustAreaEdge(1);
  EXPECT_NEAR((folded->GetPoints()[1] - cl_Vector3(400, 0, 0)).Scalar(), 0.0f, 0.01f);
  cl_PlotProbe* lone = MakeArea<cl_PlotProbe>({{12, 0, 34}});
  lone->ReadjustAreaEdge(0);
  EXPECT_EQ(lone->GetPoints()[0], cl_Vector3(12, 0, 34));
}

TEST_F(Plots, RecordWithBuildingsWallsAndKeysRoundTrips) {
  cl_PlotProbe* area = Square();
  cl_Building* building = NewBuilding(2, {300, 0, 100});
  ASSERT_TRUE(area->AttachBuilding(building, {}));
  area->SetMinCityLevels(2, 3, 4);
  services::cl_Matrix3x4 turned;
  turned.RotateY(30.0f);
  for (int i = 0; i < 2; ++i) {
    auto* wall = yarvo::DynamicCast<cl_SimDecorator>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_SimDecorator", nullptr)));
    ASSERT_NE(wall, nullptr);
    wall->SetRotation(turned);
    (i == 0 ? area->AddWall(wall) : area->AddWallEdge(wall));
  }
  area->AddWallPoint({10, 0, 20}, 7, -1);
  area->AddWallPoint({30, 0, 40}, 8, 12);
  area->AddWallEdgePoint({50, 0, 60}, 9);
  // The area keeps its buildings by weak reference: in a game the town holds them, here a node.
  cl_SmartPointer<kernel::cl_CoreNode> town = new kernel::cl_CoreNode("Town");
  town->AppendLink(*area);
  town->AppendLink(*building);
  // Saving drops the building's "Area" (the plot area sets it again when it places the building
  // at its next update), so the bytes to compare are those of a world saved once already.
  recordtest::Savegame(*town);
  EXPECT_EQ(building->GetProperty("Area"), nullptr);
  t_Bytes const first = recordtest::Savegame(*town);
  WithLoaded<kernel::cl_CoreNode>(first, [&](kernel::cl_CoreNode& loadedTown) {
    auto* loaded = yarvo::DynamicCast<cl_AreaBuildings>(loadedTown.GetLinkAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsFresh());
    ASSERT_EQ(loaded->GetEntries().size(), 1u);
    ASSERT_NE(loaded->GetEntries()[0].building.Get(), nullptr);
    EXPECT_EQ(loaded->GetEntries()[0].building.Get(), loadedTown.GetLinkAt(1));
    ASSERT_EQ(loaded->GetSideBlocks().size(), 20u);
    EXPECT_EQ(loaded->GetSideBlocks()[6].occupant.Get(), loaded->GetEntries()[0].building.Get());
    int32_t levels[3] = {};
    loaded->GetMinCityLevels(levels[0], levels[1], levels[2]);
    EXPECT_EQ(levels[2], 4);
    ASSERT_NE(loaded->GetSideBlocks()[12].wallPoint, nullptr);  // found by its key
    EXPECT_EQ(loaded->GetSideBlocks()[12].wallPoint->value, 8);
    EXPECT_EQ(loaded->GetSideBlocks()[11].wallPoint, nullptr);
    EXPECT_EQ(recordtest::Savegame(loadedTown), first);
  });
}

// A loaded game goes on as the saved one would: after the loaded area's first update its
// buildings stand on the blocks they stood on, the unfinished one too (an update places no
// building under construction again).
TEST_F(Plots, ALoadedAreaKeepsItsBuildingsOnTheirBlocksThroughItsFirstUpdate) {
  cl_PlotProbe* area = Square();
  cl_Building* finished = NewBuilding(2, {300, 0, 100});
  cl_Building* unfinished = NewBuilding(4, {700, 0, 100});
  ASSERT_TRUE(area->AttachBuilding(finished, {}));
  ASSERT_TRUE(area->AttachBuilding(unfinished, {}));
  unfinished->SetState(STATE_BUILDING, true);
  // Each block's occupant as the index of its entry, -1 for none.
  auto occupants = [](cl_AreaBuildings const& plots) {
    std::vector<int> indices;
    for (st_SideBlock const& block : plots.GetSideBlocks()) {
      auto const& entries = plots.GetEntries();
      auto found =
          std::find_if(entries.begin(), entries.end(), [&block](st_AreaBuilding const& entry) {
            return block.occupant.Get() &&
                   static_cast<kernel::cl_CoreNode*>(entry.building.Get()) == block.occupant.Get();
          });
      indices.push_back(found == entries.end() ? -1 : static_cast<int>(found - entries.begin()));
    }
    return indices;
  };
  std::vector<int> const saved = occupants(*area);
  ASSERT_EQ(std::count(saved.begin(), saved.end(), 1), 2);
  cl_SmartPointer<kernel::cl_CoreNode> town = new kernel::cl_CoreNode("Town");
  town->AppendLink(*area);
  town->AppendLink(*finished);
  town->AppendLink(*unfinished);
  recordtest::Savegame(*town);  // drops "Area" (see above)
  t_Bytes const first = recordtest::Savegame(*town);
  WithLoaded<kernel::cl_CoreNode>(first, [&](kernel::cl_CoreNode& loadedTown) {
    auto* loaded = yarvo::DynamicCast<cl_AreaBuildings>(loadedTown.GetLinkAt(0));
    ASSERT_NE(loaded, nullptr);
    loaded->Update();
    ASSERT_EQ(loaded->GetEntries().size(), 2u);
    for (st_AreaBuilding const& entry : loaded->GetEntries()) {
      ASSERT_NE(entry.building.Get(), nullptr);
      EXPECT_EQ(entry.lastPosition, entry.building.Get()->GetPosition());
    }
    EXPECT_EQ(occupants(*loaded), saved);
  });
}

TEST_F(Plots, OldRecordsLoadTheirDiscardedPartsAndKeys) {
  for (unsigned version : {1u, 2u}) {
    SCOPED_TRACE(version);
    cl_OldPlotRecord::ms_Tail = [version](kernel::cl_SerializeStream& s) {
      s << int32_t(1);  // one building entry, whose link names nothing
      s.WriteLinkID(nullptr);
      s << 1.0f << 2.0f << 3.0f << int32_t(0) << int32_t(1);
      for (int i = 0; i < 6; ++i) s << kernel::cl_String("old");
      s << int32_t(0);                                                        // walls
      s << int32_t(1) << uint16_t(77) << 5.0f << 0.0f << 6.0f << int32_t(5);  // a wall point, key 5
      s << int32_t(0) << int32_t(0);  // wall edges, their points
      s << int32_t(1);                // the presets: one link
      s.WriteLinkID(nullptr);
      s << int32_t(1) << uint16_t(1) << 1.0f << 1.0f << 1.0f;  // and one point
      s << int32_t(2);  // side blocks: key 5, then key 9 (no such point)
      for (int32_t key : {5, 9}) {
        s << 0.0f << 0.0f << 200.0f << 0.0f << 0.0f << 0.0f << uint32_t(0) << key;
        s.WriteLinkID(nullptr);
      }
      if (version >= 2) s << int32_t(2) << int32_t(3) << int32_t(4);
    };
    cl_SmartPointer<cl_OldPlotRecord> old = new cl_OldPlotRecord();
    unsigned const current = cl_AreaBuildings::m_cs.m_ClassVersion;
    cl_AreaBuildings::m_cs.m_ClassVersion = version;
    t_Bytes const bytes = recordtest::Savegame(*old);
    cl_AreaBuildings::m_cs.m_ClassVersion = current;
    cl_OldPlotRecord::ms_Tail = nullptr;

    cl_SmartPointer<cl_AreaBuildings> loaded = recordtest::LoadedFrom<cl_AreaBuildings>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->GetEntries().empty());  // its building did not resolve
    ASSERT_EQ(loaded->GetSideBlocks().size(), 2u);
    ASSERT_NE(loaded->GetSideBlocks()[0].wallPoint, nullptr);
    EXPECT_EQ(loaded->GetSideBlocks()[0].wallPoint->value, 77);
    EXPECT_EQ(loaded->GetSideBlocks()[1].wallPoint, nullptr);
    int32_t levels[3] = {};
    loaded->GetMinCityLevels(levels[0], levels[1], levels[2]);
    EXPECT_EQ(levels[0], version >= 2 ? 2 : 1);
    EXPECT_EQ(levels[2], version >= 2 ? 4 : 1);
  }
}

}  // namespace
}  // namespace areatest
