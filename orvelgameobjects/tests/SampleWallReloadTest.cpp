// The data pack's sample world saved once set up and loaded again: the town wall's loaded pieces
// give way to the ones its first update builds, and go whole, from the world, the node tree and
// the scene, so the world saves one wall and not one more for every load.
#include <gtest/gtest.h>

#include <vector>

#include "SamplePackFixture.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Decoration.h"
#include "kernel/SerializeStream.h"

namespace samplewallreloadtest {
namespace {

using namespace areatest;

class SampleWallReload : public samplepack::SamplePackFixture {
 protected:
  static std::vector<unsigned char> Save(cl_OrvelWorld& world) {
    kernel::cl_SerializeStream out;
    // Not packed: the sizes compare the records themselves.
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(world);
    services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
  }
  // The saved world loaded in place of this one and set up as a world attached to the game is,
  // through the frame's removal of what was detached.
  void Reload(std::vector<unsigned char> const& bytes) {
    services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SmartPointer<cl_OrvelWorld> loaded = cl_OrvelWorld::LoadSavegame(source);
    ASSERT_TRUE(loaded);
    m_spWorld->Exit();
    m_spWorld = loaded;
    m_spWorld->InitPhysicsData();
    m_spWorld->RemoveObjects();
  }
  cl_AreaCityWalls* Wall() {
    kernel::cl_CoreNode* terrain = m_spWorld->GetTerrain();
    kernel::cl_CoreNode* town = terrain ? terrain->FindChild("Ashford") : nullptr;
    return town ? yarvo::DynamicCast<cl_AreaCityWalls>(town->FindChild("CityWall")) : nullptr;
  }
  // The wall's pieces: its children, each a decoration the world holds under its ID.
  int Pieces() {
    cl_AreaCityWalls* wall = Wall();
    EXPECT_NE(wall, nullptr);
    if (!wall) return -1;
    for (int i = 0; i < wall->GetChildCnt(); ++i) {
      auto* piece = yarvo::DynamicCast<cl_SimDecorator>(wall->GetChildAt(i));
      EXPECT_NE(piece, nullptr);
      if (piece) {
        EXPECT_EQ(m_spWorld->GetObjectByID(piece->GetID()), piece) << piece->GetName();
      }
    }
    return wall->GetChildCnt();
  }
};

TEST_F(SampleWallReload, TheLoadedWallGivesWayToTheRebuiltOne) {
  LoadSample();
  m_spWorld->RemoveObjects();
  int const built = Pieces();
  ASSERT_GT(built, 0);
  std::vector<unsigned char> const first = Save(*m_spWorld);
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    Reload(load == 1 ? first : Save(*m_spWorld));
    EXPECT_EQ(Pieces(), built);
    // The rebuilt pieces take new IDs; nothing else is added.
    EXPECT_EQ(Save(*m_spWorld).size(), first.size());
  }
}

}  // namespace
}  // namespace samplewallreloadtest
