// Two worlds of one seed, fed the same build orders on a plot area and the same city wall (built,
// saved, loaded and rebuilt with its edge posts drawn anew), end in the same bytes; the piece
// catalogue, which the process keeps, is loaded by the first world only.
#include <gtest/gtest.h>

#include "AreaFixture.h"
#include "BuildingTablesSql.h"
#include "RecordStream.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Decoration.h"

namespace areatest {
namespace {

using recordtest::t_Bytes;

constexpr char kSql[] = R"sql(
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
INSERT INTO Models VALUES (1, 'buildings/', 'Narrow');
INSERT INTO Models VALUES (2, 'buildings/', 'Wide');
INSERT INTO Models VALUES (20, 'buildings/citywallsystem/', 'Wall4');
INSERT INTO Models VALUES (21, 'buildings/citywallsystem/', 'Wall3');
INSERT INTO Models VALUES (22, 'buildings/citywallsystem/', 'Gate3');
INSERT INTO Models VALUES (23, 'buildings/citywallsystem/', 'Edge1');
INSERT INTO Models VALUES (24, 'buildings/citywallsystem/', 'Edge2');
INSERT INTO Models VALUES (25, 'buildings/citywallsystem/', 'Edge3');
INSERT INTO Buildings VALUES (1, 'Narrow', 2, 1, 1, 1, 1, 1);
INSERT INTO Buildings VALUES (2, 'Wide', 2, 1, 1, 2, 1, 1);
CREATE TABLE Decorators (id INTEGER PRIMARY KEY, modelid INTEGER, maxdistance INTEGER, mindistance INTEGER,
  flags INTEGER);
INSERT INTO Decorators VALUES (7, 21, 0, 0, 0);
INSERT INTO Decorators VALUES (8, 25, 0, 0, 0);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (0, 'idle', NULL);
)sql";

struct st_Order {
  int m_Proto;
  cl_Vector3 m_Position;
};

class AreaDeterminism : public AreaFixture {
 protected:
  void SetUp() override {
    AreaFixture::SetUp();
    cl_AreaCityWalls::ClearCatalogue();
    WriteLocators("buildings/Narrow", Footprint(180, 160));
    WriteLocators("buildings/Wide", Footprint(390, 220));
    WriteLocators(
        "buildings/citywallsystem/Wall4",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {400, 0, 0}}});
    WriteLocators(
        "buildings/citywallsystem/Wall3",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {300, 0, 0}}});
    WriteLocators(
        "buildings/citywallsystem/Gate3",
        {{"Walledge1", {0, 0, 0}}, {"Walledge2", {100, 0, 0}}, {"Walledge3", {300, 0, 0}}});
    for (char const* edge : {"Edge1", "Edge2", "Edge3"})
      WriteLocators(std::string("buildings/citywallsystem/") + edge, {{"Walledge1", {-5, 0, -5}}});
    MakeDatabase(std::string(worldtest::kBuildingTablesSql) + kSql);
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
  }
  void TearDown() override {
    cl_AreaCityWalls::ClearCatalogue();
    AreaFixture::TearDown();
  }

  // A fresh world of the seed on the scene; the last one exits.
  void NewWorld(unsigned seed) {
    m_Areas.clear();
    if (m_spWorld && m_spWorld->IsInitialized()) m_spWorld->Exit();
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
    m_spWorld->SetTerrain3D(m_spScene);
    m_spWorld->SetRandomSeed(seed);
  }

  // What a world holds after the orders and the wall: the plot area's record with its buildings,
  // the rebuilt wall's record with its pieces, and the generator's next draw.
  t_Bytes Run(unsigned seed, std::vector<st_Order> const& orders) {
    NewWorld(seed);
    cl_PlotProbe* plots = MakeArea<cl_PlotProbe>(
        {{0, 0, 0}, {2000, 0, 0}, {2000, 0, 1400}, {1000, 0, 1800}, {0, 0, 1400}});
    plots->Update();
    for (st_Order const& order : orders) {
      kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Proto", order.m_Proto);
      auto* building = yarvo::DynamicCast<cl_Building>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
      building->SetPosition(order.m_Position);
      if (!plots->AttachBuilding(building, {})) building->SetPosition({});
      plots->Update();
    }

    cl_WallProbe* built =
        MakeArea<cl_WallProbe>({{0, 0, 0}, {1700, 0, 0}, {1700, 0, 1300}, {0, 0, 1300}});
    built->SetClosed(true);
    built->Update();
    EXPECT_FALSE(built->GetWalls().empty());
    t_Bytes const saved = recordtest::Savegame(*built);
    cl_SmartPointer<cl_AreaCityWalls> loaded = recordtest::LoadedFrom<cl_AreaCityWalls>(saved);
    EXPECT_TRUE(loaded);
    if (!loaded) return {};
    loaded->SetWorld(m_spWorld);
    loaded->Update();

    t_Bytes bytes = recordtest::Savegame(*plots);
    t_Bytes const wall = recordtest::Savegame(*loaded);
    bytes.insert(bytes.end(), wall.begin(), wall.end());
    bytes.push_back(static_cast<unsigned char>(m_spWorld->WorldRand(256, "test", 0)));
    return bytes;
  }
};

TEST_F(AreaDeterminism, SameOrdersInTwoWorldsOfOneSeedEndInTheSameBytes) {
  std::vector<st_Order> const orders = {{2, {900, 0, 120}},  {1, {300, 0, 50}},
                                        {1, {1950, 0, 700}}, {2, {950, 0, 130}},
                                        {1, {80, 0, 1300}},  {2, {1500, 0, 1700}}};
  t_Bytes const first = Run(11, orders);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Run(11, orders), first);  // this world finds the catalogue loaded already
  std::vector<st_Order> moved = orders;
  moved[0].m_Position = {1400, 0, 120};
  EXPECT_NE(Run(11, moved), first);
}

}  // namespace
}  // namespace areatest
