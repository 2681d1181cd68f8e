// The world creator's three worlds with the stand-in renderer: each is "\World" with a terrain
// the renderer can show, attached to the game's simulation controller; the random world brings
// its two towns. Without a display the world stands on the ground made for its path maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerrainFixture.h"
#include "drawcore/Scene3D.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/WorldCreator.h"
#include "playcore/PathFinder.h"
#include "playcore/SimulationController.h"

namespace worldcreatortest {
namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

class WorldCreatorTest : public terraintest::TerrainFixture {
 protected:
  void SetUp() override {
    TerrainFixture::SetUp();
    m_spGame->SetValueString("SessionType", "LOCALHOST");
    m_spController = new playcore::cl_SimulationController();
    m_spGame->AttachModule("Controller", *m_spController);
  }
  void TearDown() override {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (auto* world = yarvo::DynamicCast<playcore::cl_SimWorld>(core->FindNode("\\World"))) {
      if (world->IsInitialized()) world->Exit();
      core->UnregisterNode("\\World");
    }
    m_spController = nullptr;
    TerrainFixture::TearDown();
  }

  static playcore::cl_SimWorld* MadeWorld() {
    return yarvo::DynamicCast<playcore::cl_SimWorld>(
        kernel::cl_Core::GetInstance()->FindNode("\\World"));
  }
  // The made world's terrain, checked as the creator sets it up.
  void ExpectTerrain(playcore::cl_SimWorld& world) {
    auto* terrain = yarvo::DynamicCast<cl_Terrain>(world.FindChild("Terrain"));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetValueInt("TerrainWidth"), 102400);
    EXPECT_EQ(terrain->GetValueInt("TerrainHeight"), 102400);
    ASSERT_NE(terrain->GetScene(), nullptr);
    EXPECT_NE(terrain->GetScene()->GetTerrain(), nullptr);
    EXPECT_EQ(m_spController->GetWorld(), &world);
    // The terrain is the object whose outdoor path map the searches for free places and water
    // read, as in the worlds of the world tool.
    EXPECT_EQ(terrain->GetID(), playcore::cl_SimWorld::kTerrainObjectID);
    auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(world.GetPathFinder());
    ASSERT_NE(finder, nullptr);
    EXPECT_NE(finder->GetTerrainTypeInfo(playcore::cl_SimWorld::kTerrainObjectID), nullptr);
  }
  static std::vector<std::string> Towns(playcore::cl_SimWorld& world) {
    std::vector<std::string> names;
    auto* terrain = yarvo::DynamicCast<kernel::cl_CoreNode>(world.FindChild("Terrain"));
    for (int i = 0; terrain && i < terrain->GetChildCnt(); ++i) {
      if (auto* town = yarvo::DynamicCast<cl_Settlement>(terrain->GetChildAt(i)))
        names.push_back(town->GetName());
    }
    return names;
  }

  cl_SmartPointer<playcore::cl_SimulationController> m_spController;
};

TEST_F(WorldCreatorTest, TheModuleMakesAGameWorldWithAShownTerrainOnce) {
  cl_SmartPointer<cl_WorldCreator> creator = new cl_WorldCreator();
  ASSERT_TRUE(creator->Init(m_spGame));
  EXPECT_TRUE(creator->IsInitialised());
  playcore::cl_SimWorld* world = MadeWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_NE(yarvo::DynamicCast<cl_OrvelWorld>(world), nullptr);
  ExpectTerrain(*world);
  EXPECT_TRUE(Towns(*world).empty());
  // Once made, the module does not make it again.
  EXPECT_FALSE(creator->Init(m_spGame));
  EXPECT_TRUE(creator->Exit());
  EXPECT_FALSE(creator->IsInitialised());
}

TEST_F(WorldCreatorTest, WithoutADisplayTheModuleMakesAWorldOnTheUnshownGround) {
  // A peer without a display: no renderer to show a 3D world in.
  kernel::cl_Core::GetInstance()->UnregisterNode(*m_spWorld3D);
  m_spWorld3D = nullptr;
  StopRenderer();
  cl_SmartPointer<cl_WorldCreator> creator = new cl_WorldCreator();
  ASSERT_TRUE(creator->Init(m_spGame));
  EXPECT_TRUE(creator->IsInitialised());
  playcore::cl_SimWorld* world = MadeWorld();
  ASSERT_NE(world, nullptr);
  auto* terrain = yarvo::DynamicCast<cl_Terrain>(world->FindChild("Terrain"));
  ASSERT_NE(terrain, nullptr);
  // Nothing is shown, yet the ground the movers walk is there, and the world is played.
  EXPECT_EQ(terrain->GetScene(), nullptr);
  ASSERT_NE(terrain->GetGround(), nullptr);
  EXPECT_NE(terrain->GetGround()->GetTerrain(), nullptr);
  // The simulation reads heights and water from that ground, as a shown peer from its scene;
  // the world still has no scene to show.
  auto* orvel = yarvo::DynamicCast<cl_OrvelWorld>(world);
  ASSERT_NE(orvel, nullptr);
  EXPECT_EQ(orvel->GetScene3D(), nullptr);
  EXPECT_EQ(orvel->GetTerrain3D(), terrain->GetGround()->GetTerrain());
  EXPECT_EQ(m_spController->GetWorld(), world);
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder());
  ASSERT_NE(finder, nullptr);
  EXPECT_NE(finder->GetTerrainTypeInfo(playcore::cl_SimWorld::kTerrainObjectID), nullptr);
}

TEST_F(WorldCreatorTest, TheRandomWorldBringsTwoTowns) {
  cl_SmartPointer<cl_WorldCreator> creator = new cl_WorldCreator();
  ASSERT_TRUE(creator->CreateRandomWorld());
  // It does not mark the module set up.
  EXPECT_FALSE(creator->IsInitialised());
  playcore::cl_SimWorld* world = MadeWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_NE(yarvo::DynamicCast<cl_OrvelWorld>(world), nullptr);
  ExpectTerrain(*world);
  EXPECT_EQ(Towns(*world), (std::vector<std::string>{"Bremen", "Hamburg"}));
}

TEST_F(WorldCreatorTest, AnEmptyWorldMadeAfreshIsTheFrameworksWhichSetsUpNoTerrain) {
  // The framework's world leaves its terrain alone when it sets up: the terrain has no scene, and
  // the creator says so.
  cl_SmartPointer<cl_WorldCreator> creator = new cl_WorldCreator();
  EXPECT_FALSE(creator->CreateEmptyWorld());
  playcore::cl_SimWorld* world = MadeWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(yarvo::DynamicCast<cl_OrvelWorld>(world), nullptr);
  auto* terrain = yarvo::DynamicCast<cl_Terrain>(world->FindChild("Terrain"));
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->GetScene(), nullptr);
}

TEST_F(WorldCreatorTest, AGameWorldThatIsThereAlreadyMakesTheEmptyWorld) {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*world, "\\World"));
  cl_SmartPointer<cl_WorldCreator> creator = new cl_WorldCreator();
  ASSERT_TRUE(creator->CreateEmptyWorld());
  EXPECT_EQ(MadeWorld(), world.Get());
  ExpectTerrain(*world);
}

}  // namespace
}  // namespace worldcreatortest
