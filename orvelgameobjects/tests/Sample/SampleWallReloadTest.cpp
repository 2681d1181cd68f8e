// The data pack's sample world saved once set up and loaded again: the town wall stands as it
// was saved, its pieces under their IDs, and its first update builds nothing and draws nothing,
// so that the loaded world goes on as the world never saved and saves the same bytes. A wall
// whose corner moves after the load is built anew, its old pieces gone whole from the world, the
// node tree and the scene.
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
  // The wall's pieces: its children, each a decoration the world holds under its ID (a removed
  // piece's slot may stay empty).
  int Pieces() {
    cl_AreaCityWalls* wall = Wall();
    EXPECT_NE(wall, nullptr);
    if (!wall) return -1;
    int pieces = 0;
    for (int i = 0; i < wall->GetChildCnt(); ++i) {
      if (!wall->GetChildAt(i)) continue;
      auto* piece = yarvo::DynamicCast<cl_SimDecorator>(wall->GetChildAt(i));
      EXPECT_NE(piece, nullptr) << wall->GetChildAt(i)->NameOfClass();
      if (!piece) continue;
      EXPECT_EQ(m_spWorld->GetObjectByID(piece->GetID()), piece) << piece->GetName();
      ++pieces;
    }
    return pieces;
  }
  std::vector<int> PieceIDs() {
    std::vector<int> ids;
    if (cl_AreaCityWalls* wall = Wall()) {
      for (int i = 0; i < wall->GetChildCnt(); ++i) {
        if (auto* piece = yarvo::DynamicCast<cl_SimDecorator>(wall->GetChildAt(i)))
          ids.push_back(piece->GetID());
      }
    }
    return ids;
  }
};

TEST_F(SampleWallReload, TheLoadedWallStandsAsSavedAndTheLoadedWorldSavesTheSameBytes) {
  LoadSample();
  m_spWorld->RemoveObjects();
  int const built = Pieces();
  ASSERT_GT(built, 0);
  std::vector<int> const ids = PieceIDs();
  std::vector<unsigned char> const first = Save(*m_spWorld);
  uint64_t const draws = m_spWorld->GetRandom().GetState();
  int const nextID = m_spWorld->PeekNextObjectID();
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    Reload(Save(*m_spWorld));
    EXPECT_EQ(Pieces(), built);
    EXPECT_EQ(PieceIDs(), ids);
    EXPECT_EQ(m_spWorld->PeekNextObjectID(), nextID) << "the load made objects";
    EXPECT_EQ(m_spWorld->GetRandom().GetState(), draws)
        << "the load drew from the world's generator";
    EXPECT_TRUE(Save(*m_spWorld) == first);
  }
}

TEST_F(SampleWallReload, AMovedCornerRebuildsTheLoadedWall) {
  LoadSample();
  m_spWorld->RemoveObjects();
  int const built = Pieces();
  ASSERT_GT(built, 0);
  std::vector<int> const ids = PieceIDs();
  Reload(Save(*m_spWorld));
  cl_AreaCityWalls* wall = Wall();
  ASSERT_NE(wall, nullptr);
  // Closing the open wall changes its shape: the loaded pieces go and a new wall is built.
  wall->CloseWall(!wall->IsClosed());
  wall->Update();
  m_spWorld->RemoveObjects();
  EXPECT_GT(Pieces(), 0);
  for (int id : ids) EXPECT_EQ(m_spWorld->GetObjectByID(id), nullptr) << id;
}

}  // namespace
}  // namespace samplewallreloadtest
