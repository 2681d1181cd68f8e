// A building-plot area: the street fronts of a town. Every side is cut into blocks of 200 units;
// buildings stand with their front on a run of free blocks of one side and their back inside the
// polygon. The area knows its buildings and the blocks they occupy, places new buildings (inside
// build commands, on every peer alike) and re-places them when its shape changes. A settlement's
// node "BuildAreas" holds its plot areas.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "orvelgameobjects/Area.h"

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_SimDecorator;

// What the caller of AttachBuilding hands over with a building and gets back on detaching it;
// the area only keeps it.
struct st_AreaBuildingBaseData {
  std::array<cl_WeakPointer<kernel::cl_CoreNode>, 3> first;
  std::array<cl_WeakPointer<kernel::cl_CoreNode>, 3> second;
};

// One attached building.
struct st_AreaBuilding {
  st_AreaBuildingBaseData baseData;
  cl_WeakPointer<cl_Building> building;
  // Where the area last placed it; the zero vector asks for a new placement at the next Update.
  services::cl_Vector3 lastPosition;
  // The run of blocks it stands on (first, one past the last), the other way round when it stands
  // turned by 180 degrees.
  int32_t firstBlock = 0;
  int32_t endBlock = 0;
};

class cl_AreaBuildings : public cl_Area {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kBlockLength = 200.0f;

  cl_AreaBuildings();
  ~cl_AreaBuildings() override;
  char const* NameOfClass() const override { return "cl_AreaBuildings"; }
  char const* NameOfBaseClass() const override { return "cl_Area"; }

  using cl_Area::Init;
  bool Init() override;
  bool CleanUp() override;
  bool InitPhysicsData(float time) override;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // The centroid of the points; the zero vector without points.
  services::cl_Vector3 const& GetPosition() const override;

  void Show() override;
  void Hide() override;
  bool Update() override;

  // Paints block marker `block` green (usable) or red; nothing for an index without marker.
  void MarkBlock(int32_t block, bool usable);
  // Attaches a building and places it; false for a null object or one that is no building.
  bool AttachBuilding(playcore::cl_SimObject* object, st_AreaBuildingBaseData baseData);
  // Detaches a building and frees its blocks; false when it is not attached.
  bool DetachBuilding(playcore::cl_SimObject* object, st_AreaBuildingBaseData& baseData);
  // Finds the place of a building of the prototype nearest to `position`, with its front on a run
  // of free blocks of one side and its back inside the area: position and rotation (Euler
  // degrees) are set; with a building its blocks are taken; with preview the block markers are
  // painted. False when no place is found (position and rotation are then the zero vector, at the
  // terrain's height).
  bool PositionBuilding(int32_t prototype, services::cl_Vector3& position,
                        services::cl_Vector3& rotation, int32_t index, cl_Building* building,
                        bool preview);
  std::vector<cl_Building*> GetBuildings() const;
  void SetMinCityLevels(int32_t first, int32_t second, int32_t third);
  void GetMinCityLevels(int32_t& first, int32_t& second, int32_t& third) const;
  void HideAllBuildingEdgeLocators();
  void DumpEdgePositions() const;

  std::vector<st_SideBlock> const& GetSideBlocks() const { return m_SideBlocksVector; }
  std::vector<st_AreaBuilding> const& GetEntries() const { return m_Buildings; }
  std::vector<drawcore::i_Object3D*> const& GetBlockMarkers() const { return m_BlockMarkers; }
  bool IsFresh() const { return m_bFresh; }

 protected:
  void ReadjustAreaEdge(int index) override;
  void OnAreaAdjusted() override;
  virtual void RebuildSideBlocksVector();
  // Places the building of entry `index` from its current position; true also when no place was
  // found, false only without a building.
  bool PositionBuilding(uint32_t index);

  bool m_bInitialised = false;
  bool m_bFresh = true;
  std::map<int32_t, st_AreaWallPoint*> m_WallKeys;
  std::vector<st_AreaBuilding> m_Buildings;
  bool m_bEdgeLocatorsShown = false;
  std::vector<cl_SmartPointer<cl_SimDecorator>> m_Walls;
  std::vector<std::unique_ptr<st_AreaWallPoint>> m_WallPoints;
  std::vector<cl_SmartPointer<cl_SimDecorator>> m_WallEdges;
  std::vector<std::unique_ptr<st_AreaWallPoint>> m_WallEdgePoints;
  std::vector<drawcore::i_Object3D*> m_BlockMarkers;  // the scene holds them
  std::vector<st_SideBlock> m_SideBlocksVector;
  int32_t m_MinCityLevels[3] = {1, 1, 1};

 private:
  // What Load read of the links, bound by LinkObjects in the same order.
  struct st_PendingLinks {
    std::vector<st_AreaBuilding> buildings;
    std::vector<services::cl_Matrix3x4> wallRotations;
    int32_t wallEdges = 0;
    bool read = false;
  };
  st_PendingLinks m_Pending;
  int32_t m_PresetLinks = 0;         // links of an old record's presets, passed over
  bool m_bKeepLoadedBlocks = false;  // until the adjustment the load leaves pending
  mutable services::cl_Vector3 m_Centroid;
};

}  // namespace yarvo::orvelgameobjects
