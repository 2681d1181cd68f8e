// The data pack's sample world: its world file, built by our world tool, loads through the game's
// savegame reader; each town brings its building plots, the first its city wall, and the plots
// and the wall are built from the data pack's tables and the pieces' locator files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AreaFixture.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Settlement.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "playcore/Position.h"

namespace areatest {
namespace {

constexpr int kResidence = 2;  // "Residence1" of the data pack, the house model with its four wall edges

class SampleWorldFile : public AreaFixture {
 protected:
  void SetUp() override {
    AreaFixture::SetUp();
    services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK_DIR, (m_Root / "user").c_str(),
                                                            ORVELII_DATA_PACK_DIR));
    services::cl_Database::DestroyInstance();
    ASSERT_TRUE(services::cl_Database::Create()->Import("db/tables.dbt"));
    cl_AreaCityWalls::ClearCatalogue();
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
  }
  void TearDown() override {
    cl_AreaCityWalls::ClearCatalogue();
    AreaFixture::TearDown();
  }

  // The sample world read from the data pack as the game reads a world file; it replaces the
  // fixture's world and stands on the fixture's flat scene.
  void LoadSample() {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->ReadFile("worlds/Sample.wld", bytes));
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    ASSERT_TRUE(loaded);
    m_spWorld->Exit();
    m_spWorld = loaded;
    m_spWorld->SetTerrain3D(m_spScene);
  }

  std::vector<cl_Settlement*> Towns() {
    std::vector<cl_Settlement*> towns;
    if (kernel::cl_CoreNode* terrain = m_spWorld->GetTerrain()) {
      for (int i = 0; i < terrain->GetChildCnt(); ++i) {
        if (auto* town = yarvo::DynamicCast<cl_Settlement>(terrain->GetChildAt(i))) towns.push_back(town);
      }
    }
    return towns;
  }
};

TEST_F(SampleWorldFile, EveryTownHasItsPlotsAndTheFirstItsWall) {
  LoadSample();
  EXPECT_TRUE(m_spWorld->IsLoadedFromEditor());
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_EQ(towns.size(), 2u);
  EXPECT_EQ(towns[0]->GetPosition(), cl_Vector3(0, 0, 0));
  EXPECT_EQ(towns[1]->GetPosition(), cl_Vector3(6000, 0, 0));

  // The plots: a square of 10 blocks a side, and a rectangle of 8 by 6.
  std::vector<size_t> blocks;
  for (cl_Settlement* town : towns) {
    ASSERT_EQ(town->GetAreaBuildingsCount(), 1);
    auto* plots = yarvo::DynamicCast<cl_AreaBuildings>(town->GetAreaBuildings(0));
    ASSERT_NE(plots, nullptr);
    plots->Update();
    blocks.push_back(plots->GetSideBlocks().size());
  }
  EXPECT_EQ(blocks, (std::vector<size_t>{40, 28}));

  // The wall of 27 blocks a side is built at its first update from the data pack's pieces: on
  // each side six walls of 4 blocks (objects of the world) and one of 3 (a terrain decoration),
  // and an edge post at each corner.
  EXPECT_EQ(towns[1]->FindChild("CityWall"), nullptr);
  auto* wall = yarvo::DynamicCast<cl_AreaCityWalls>(towns[0]->FindChild("CityWall"));
  ASSERT_NE(wall, nullptr);
  EXPECT_TRUE(wall->IsClosed());
  EXPECT_TRUE(wall->Update());
  EXPECT_EQ(wall->GetSideBlocks().size(), 4u * 27u);
  int walls = 0, posts = 0;
  for (auto const& piece : wall->GetWalls()) {
    std::string const model = piece->GetFilename().GetBuffer();
    if (model.find("Wall4") != std::string::npos) ++walls;
    if (model.find("Edge") != std::string::npos) ++posts;
  }
  EXPECT_EQ(walls, 4 * 6);
  EXPECT_EQ(posts, 4);
  EXPECT_EQ(wall->GetWallPoints().size(), 4u);
  for (auto const& point : wall->GetWallPoints()) EXPECT_EQ(point->value, 570);
}

// A house of the data pack finds its place on the loaded plots, front on the blocks, inside the
// area.
TEST_F(SampleWorldFile, AHouseOfTheDataPackStandsOnTheLoadedPlots) {
  LoadSample();
  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_EQ(towns.size(), 2u);
  auto* plots = yarvo::DynamicCast<cl_AreaBuildings>(towns[1]->GetAreaBuildings(0));
  ASSERT_NE(plots, nullptr);
  plots->Update();
  cl_Building* house = cl_Building::Create({6000, 0, -600}, {0, 0, 0}, m_spWorld, towns[1], kResidence);
  ASSERT_NE(house, nullptr);
  house->SetupPathData();
  ASSERT_NE(house->GetLocator("walledge4"), nullptr);
  ASSERT_TRUE(plots->AttachBuilding(house, {}));
  EXPECT_TRUE(plots->PointInArea(house->GetPosition()));
  int taken = 0;
  for (st_SideBlock const& block : plots->GetSideBlocks()) taken += block.occupant.Get() == house ? 1 : 0;
  EXPECT_GT(taken, 0);
}

// The sample map's outdoor locators come with the world file, and a worker house of the data
// pack finds its place on a town's plots.
TEST_F(SampleWorldFile, TheMapsLocatorsLoadAndAHutFindsAPlot) {
  LoadSample();
  std::vector<playcore::cl_Position*> found;
  m_spWorld->GetOutdoorLocator("Resource", &found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->GetPosition(), cl_Vector3(1500, 0, -2500));
  m_spWorld->GetOutdoorLocator("MINE", &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->GetPosition(), cl_Vector3(-2500, 0, 3000));

  std::vector<cl_Settlement*> const towns = Towns();
  ASSERT_EQ(towns.size(), 2u);
  auto* plots = yarvo::DynamicCast<cl_AreaBuildings>(towns[0]->GetAreaBuildings(0));
  ASSERT_NE(plots, nullptr);
  plots->Update();
  int const hut = cl_OrvelWorld::FindBuildingProto(en_BuildingClass(0), EN_BUILDINGTYPE_WORKER_HOUSING, 1, -1);
  ASSERT_EQ(hut, 1);
  t_BuildBuilding order;
  ASSERT_TRUE(towns[0]->FindBuildingPosition(nullptr, hut, nullptr, order));
  EXPECT_EQ(order.area, plots);
  EXPECT_TRUE(plots->PointInArea(order.position));
}

}  // namespace
}  // namespace areatest
