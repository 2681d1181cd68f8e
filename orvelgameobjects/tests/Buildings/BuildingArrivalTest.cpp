// Where a mover stops at a building: the ring search round the entrance (or the building itself)
// over the terrain's path map, from the mover's seeded start index, widening when a pass finds
// nothing passable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuildingTablesSql.h"
#include "MoveCtrlFixture.h"
#include "orvelgameobjects/Building.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace movetest {
namespace {

// A mover whose seed value the case chooses, holding the controller the fixture made.
class cl_ArrivalMover : public cl_MovingSimObject {
 public:
  cl_MovementCtrl* GetMoveCtrl() override { return m_spCtrl; }
  void SetSeed(int seed) { m_iFixedRandomValue = seed; }
  cl_SmartPointer<cl_MovementCtrl> m_spCtrl;
};

constexpr char kArrivalSql[] = "INSERT INTO Buildings VALUES (1, 'Shed', 2, 1, 1, 0, 2, 1);\n";

class BuildingArrivalTest : public MoveCtrlFixture {
 protected:
  void SetUp() override {
    MoveCtrlFixture::SetUp();
    DropDatabase();
    MakeDatabase(ReadData("db/State.sql") + ReadData("db/Impacts.sql") +
                 worldtest::kBuildingTablesSql + kArrivalSql);
    cl_OrvelWorld::FillProductInfo();
  }
  // The world's terrain "Terrain" with the path map of the rows, its ID the map's.
  void Terrain(std::vector<std::string> const& rows) {
    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    playcore::cl_SimObject* terrain = m_spWorld->CreateNewObject("cl_Terrain", &named);
    ASSERT_NE(terrain, nullptr);
    m_TerrainID = terrain->GetID();
    ASSERT_EQ(m_spWorld->GetTerrainID(), m_TerrainID);
    std::vector<unsigned char> types;
    for (std::string const& row : rows)
      for (char c : row) types.push_back(c == '#' ? 12 : 1);
    std::vector<unsigned char> const bytes = playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
        static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), types);
    std::ofstream(m_Root / "data" / "terrain.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    playcore::cl_PathTerrainTypeInfo* info =
        m_pFinder->CreateTerrainTypeInfo("BITMAPterrain.bmp", m_TerrainID);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->GetMap(), nullptr);
  }
  // A moving object on the terrain with a controller and the plain behaviour; its seed value
  // replaced by `seed`.
  cl_MovingSimObject* Mover(int seed) {
    cl_SmartPointer<cl_ArrivalMover> mover = new cl_ArrivalMover();
    Enter(mover, m_spWorld->GetNextObjectID());
    mover->SetMoveArea(m_spWorld->GetObjectByID(m_TerrainID), true);
    mover->SetPosition(At(m_TerrainID, 1, 1));
    mover->SetSeed(seed);
    mover->m_spCtrl = new cl_MovementCtrl();
    EXPECT_TRUE(mover->m_spCtrl->Init(
        cl_SmartPointer<i_MovementBehavior>(new cl_PlainMoveBehavior()), mover, nullptr));
    return mover;
  }

  int m_TerrainID = -1;  // the terrain object's
};

TEST_F(BuildingArrivalTest, AMoverStopsAtTheFirstPassableSpotOfTheRingFromItsSeededIndex) {
  // The building stands in the middle of open land; the ring's first candidate is taken.
  Terrain(Open(300, 300));
  cl_Vector3 const centre = At(m_TerrainID, 150, 150);
  cl_Building* shed = cl_Building::Create(centre, {0, 0, 0}, m_spWorld, nullptr, 1);
  ASSERT_NE(shed, nullptr);
  float const cell = (At(m_TerrainID, 1, 0) - At(m_TerrainID, 0, 0)).Scalar();
  // n = trunc(radius x 6.283 / parking) candidates a pass: 3 for a radius of half the parking.
  float const radius = 100.0f;
  ASSERT_GT(radius, 6.0f * cell);

  struct st_Case {
    int seed;
    float degrees;  // off the first direction (1, 0, 0) the spot lies at
  };
  // The first pass spans 165 degrees in steps of 55 from -82.5: index s gives s x 55 - 82.5.
  st_Case const cases[] = {{0, -82.5f}, {1, -27.5f}, {5, 27.5f}};
  for (st_Case const& c : cases) {
    cl_MovingSimObject* mover = Mover(c.seed);
    cl_Vector3 const spot = shed->GetMoveToVector(mover, radius, 0.0f);
    cl_Vector3 const off = spot - centre;
    EXPECT_NEAR(std::sqrt(off.x * off.x + off.z * off.z), radius, 1e-2f) << c.seed;
    cl_Vector3 expected(radius, 0.0f, 0.0f);
    expected.RotateY(c.degrees);
    EXPECT_NEAR(off.x, expected.x, 1e-2f) << c.seed;
    EXPECT_NEAR(off.z, expected.z, 1e-2f) << c.seed;
  }
}

TEST_F(BuildingArrivalTest, BlockedCandidatesWidenTheSearchToTheFullCircle) {
  // Blocked land but a patch straight behind the building, 100 units off: of three tries a pass,
  // seed 0 reaches the half turn only in the third pass (360 degrees, index 3: 3 x 120 - 180).
  std::vector<std::string> rows(300, std::string(300, '#'));
  for (int y = 147; y <= 153; ++y)
    for (int x = 47; x <= 53; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '.';
  Terrain(rows);
  cl_Vector3 const centre = At(m_TerrainID, 150, 150);
  ASSERT_NEAR((At(m_TerrainID, 50, 150) - centre).Scalar(), 100.0f, 1e-3f);
  cl_Building* shed = cl_Building::Create(centre, {0, 0, 0}, m_spWorld, nullptr, 1);
  ASSERT_NE(shed, nullptr);
  cl_Vector3 const found = shed->GetMoveToVector(Mover(0), 100.0f, 0.0f);
  EXPECT_NEAR(found.x, centre.x - 100.0f, 1e-2f);
  EXPECT_NEAR(found.z, centre.z, 1e-2f);
  // Seed 1 tries -27.5, 27.5, 82.5, then -123.75, -41.25, 41.25, then the half turn first.
  cl_Vector3 const again = shed->GetMoveToVector(Mover(1), 100.0f, 0.0f);
  EXPECT_NEAR(again.x, centre.x - 100.0f, 1e-2f);
  EXPECT_NEAR(again.z, centre.z, 1e-2f);
}

TEST_F(BuildingArrivalTest, NoPassablePlaceOnTheRingLeavesTheTarget) {
  Terrain(std::vector<std::string>(300, std::string(300, '#')));
  cl_Vector3 const centre = At(m_TerrainID, 150, 150);
  cl_Building* shed = cl_Building::Create(centre, {0, 0, 0}, m_spWorld, nullptr, 1);
  ASSERT_NE(shed, nullptr);
  cl_Vector3 const spot = shed->GetMoveToVector(Mover(2), 100.0f, 0.0f);
  EXPECT_NEAR(spot.x, centre.x, 1e-3f);
  EXPECT_NEAR(spot.z, centre.z, 1e-3f);
}

TEST_F(BuildingArrivalTest, WithoutAMoverOrItsControlTheTargetItselfIsTheSpot) {
  Terrain(Open(300, 300));
  cl_Vector3 const centre = At(m_TerrainID, 150, 150);
  cl_Building* shed = cl_Building::Create(centre, {0, 0, 0}, m_spWorld, nullptr, 1);
  ASSERT_NE(shed, nullptr);
  cl_Vector3 const spot = shed->GetMoveToVector(nullptr, 100.0f, 0.0f);
  EXPECT_NEAR(spot.x, centre.x, 1e-3f);
  EXPECT_NEAR(spot.z, centre.z, 1e-3f);
}

TEST_F(BuildingArrivalTest, AFishingBoatFindsNoWaterOnDryLand) {
  // The water map (ID 4) is dry land everywhere: no try is accepted, and the answer is the start.
  AddMap(4, Open(300, 300));
  playcore::cl_Position centre, start;
  centre.SetPosition(At(4, 150, 150));
  start.SetPosition(At(4, 140, 150) + cl_Vector3(0, 7, 0));
  cl_Vector3 out(1, 2, 3);
  EXPECT_FALSE(cl_Building::FindWaterPos(m_spWorld, &centre, &start, out));
  EXPECT_EQ(out.x, start.GetPosition().x);
  EXPECT_EQ(out.z, start.GetPosition().z);
  float const water =
      m_spWorld->GetTerrain3D() ? m_spWorld->GetTerrain3D()->GetWaterHeight(out.x, out.z) : 0.0f;
  EXPECT_EQ(out.y, water);
}

}  // namespace
}  // namespace movetest
