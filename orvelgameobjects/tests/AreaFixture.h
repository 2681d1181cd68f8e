// A world for areas: the probe game, the stand-in renderer's 3D world with a flat outdoor scene
// "Terrain" (the world's terrain scene), the marker and side-block models, a database of the
// test's SQL, and helpers to make areas of given points and building prototypes whose wall-edge
// corners the test chooses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LocatorFile.h"
#include "OrvelWorldFixture.h"
#include "World3DFixture.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "orvelgameobjects/Area.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Decoration.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Testing.h"
#include "services/MemStream.h"
#include "kernel/SerializeStream.h"

namespace areatest {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;
namespace record = yarvo::platform::renderer::testing;

using locatorfile::LocatorFile;
using locatorfile::st_Locator;

// Exposes what the areas keep protected, for the cases that drive one step alone.
class cl_AreaProbe : public cl_Area {
 public:
  explicit cl_AreaProbe(bool closed = true) : cl_Area(closed) {}
  using cl_Area::CreateSideVisualisation;
  std::vector<cl_Vector3>& Points() { return m_Points; }
  void SetClosed(bool closed) { m_bClosed = closed; }
  int m_Readjusted = 0;
  int m_Adjusted = 0;
  std::vector<int> m_Moved;

 protected:
  void ReadjustAreaEdge(int index) override {
    ++m_Readjusted;
    m_Moved.push_back(index);
  }
  void OnAreaAdjusted() override {
    ++m_Adjusted;
    cl_Area::OnAreaAdjusted();
  }
};

class cl_PlotProbe : public cl_AreaBuildings {
 public:
  using cl_AreaBuildings::PositionBuilding;
  using cl_AreaBuildings::ReadjustAreaEdge;
  using cl_AreaBuildings::RebuildSideBlocksVector;
  std::vector<cl_Vector3>& Points() { return m_Points; }
  std::vector<st_SideBlock>& Blocks() { return m_SideBlocksVector; }
  std::vector<st_AreaBuilding>& Entries() { return m_Buildings; }
  // What the area only stores: walls, wall edges and their points; a wall point may sit on a block.
  void AddWallPoint(cl_Vector3 position, uint16_t value, int block) {
    m_WallPoints.push_back(std::make_unique<st_AreaWallPoint>(st_AreaWallPoint{position, value}));
    if (block >= 0)
      m_SideBlocksVector[static_cast<size_t>(block)].wallPoint = m_WallPoints.back().get();
  }
  void AddWallEdgePoint(cl_Vector3 position, uint16_t value) {
    m_WallEdgePoints.push_back(
        std::make_unique<st_AreaWallPoint>(st_AreaWallPoint{position, value}));
  }
  void AddWall(cl_SimDecorator* wall) { m_Walls.push_back(wall); }
  void AddWallEdge(cl_SimDecorator* edge) { m_WallEdges.push_back(edge); }
  void SetClosed(bool closed) { m_bClosed = closed; }
  // What nothing in the game sets: the buildings' wall edges count as shown.
  void MarkEdgeLocatorsShown() { m_bEdgeLocatorsShown = true; }
};

class cl_WallProbe : public cl_AreaCityWalls {
 public:
  using cl_AreaCityWalls::FillWithWalls;
  using cl_AreaCityWalls::ReadjustAreaEdge;
  using cl_AreaCityWalls::RebuildSideBlocksVector;
  using cl_AreaCityWalls::RemoveWalls;
  using cl_AreaCityWalls::TryLoadWallsAndEdges;
  std::vector<cl_Vector3>& Points() { return m_Points; }
  void SetClosed(bool closed) { m_bClosed = closed; }
  // The markers of the points, as a loaded area makes them.
  void MakeMarkers() {
    m_bMarkersCreated = false;
    cl_Area::Update();
  }
  void SetEdgeType(int point, int type) {
    m_Edges[static_cast<size_t>(point)]->SetValueInt("AreaEdgeType", type);
  }
};

// A flat outdoor scene "Terrain" of `grid` x `grid` points 100 units apart beneath the 3D world
// (the areas and the placement find it at "\World3D\Terrain"); its height map is written into
// the data root as "flat.bmp".
cl_SmartPointer<drawcore::i_Scene3D> FlatScene(world3dtest::cl_World3D& world3D,
                                               std::filesystem::path const& dataRoot, int grid,
                                               float quadSize = 100.0f);

class AreaFixture : public worldtest::OrvelWorldFixture {
 public:
  void SetUp() override;
  void TearDown() override;

  void WriteData(std::string const& relative, std::string const& text);
  void WriteLocators(std::string const& model, std::vector<st_Locator> const& locators);

  // An area of class T with the points, in the world under the next ID, not yet updated.
  template <class T>
  T* MakeArea(std::vector<cl_Vector3> const& points, cl_SmartPointer<T> area = new T()) {
    area->Init(m_spWorld, nullptr);
    area->SetID(m_spWorld->GetNextObjectID());
    area->SetName(("Area" + std::to_string(area->GetID())).c_str());
    m_spWorld->AddChild(*area);
    m_spWorld->AttachObject(*area);
    area->Points() = points;
    m_Areas.push_back(area.Get());
    return area;
  }

  std::unique_ptr<world3dtest::cl_World3D> m_World3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  std::vector<cl_SmartPointer<playcore::cl_SimObject>> m_Areas;
};

// Loads a savegame and hands its first object of class T to `use` while the stream still holds
// what it loaded (an area keeps its buildings by weak reference; in a game the world holds them).
template <class T, class Use>
void WithLoaded(std::vector<unsigned char> const& bytes, Use use) {
  services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (T* object = yarvo::DynamicCast<T>(in.GetSerializeable(i))) {
      use(*object);
      return;
    }
  }
  FAIL() << "no object of the class";
}

// The wall-edge corners of a building: a rectangle of `front` by `depth` units, its front from E1
// to E2 along x at z = -depth / 2, its back at z = depth / 2.
std::vector<st_Locator> Footprint(float front, float depth);

}  // namespace areatest
