// A city wall: an area along whose sides a town wall is built from prefabricated pieces (wall,
// gate and edge models of the table "Models" under "buildings/citywallsystem/"). The sides are cut
// into 100-unit blocks; each straight run is filled with the longest pieces that fit, and edge
// posts stand where the wall turns or changes between wall and gate. A piece becomes a terrain
// decoration instance or a decoration object of the world. The editor drives the shape; an
// exported wall keeps its pieces for good.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Area.h"

namespace yarvo::playcore {
class cl_SimWorld;
}

namespace yarvo::orvelgameobjects {

class cl_SimDecorator;
class cl_TerrainDecorator;

// One wall or gate piece of the catalogue.
struct st_AreaWallInfo {
  cl_SmartPointer<kernel::cl_PropertyHolder> properties;  // "Pos", "Rot", "Model", "Proto"
  uint16_t decoratorID = 0;                               // 0: no terrain decorator
  services::cl_Vector3 w1;                                // locator "Walledge1", model coordinates
  services::cl_Vector3 heading;                           // "Walledge2" - W1
  services::cl_Vector3 extent;                            // "Walledge3" - W1
  int32_t blocks = 0;                                     // length in 100-unit blocks
};

// One edge post of the catalogue.
struct st_AreaEdgeInfo {
  cl_SmartPointer<kernel::cl_PropertyHolder> properties;
  uint16_t decoratorID = 0;
  services::cl_Vector3 w1;
};

class cl_AreaCityWalls : public cl_Area {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kBlockLength = 100.0f;
  static constexpr char kPieceFolder[] = "buildings/citywallsystem/";

  // The piece catalogue, shared by every city wall.
  static std::vector<st_AreaWallInfo> m_WallTypesVector;
  static std::vector<st_AreaWallInfo> m_GateTypesVector;
  static std::vector<st_AreaEdgeInfo> m_EdgeTypesVector;
  static float m_fLongestGate;
  // Empties the catalogue (the library's exit, and tests).
  static void ClearCatalogue();

  cl_AreaCityWalls();
  cl_AreaCityWalls(cl_AreaCityWalls const&) = delete;
  cl_AreaCityWalls& operator=(cl_AreaCityWalls const&) = delete;
  ~cl_AreaCityWalls() override;
  char const* NameOfClass() const override { return "cl_AreaCityWalls"; }
  char const* NameOfBaseClass() const override { return "cl_Area"; }

  using cl_Area::Init;
  bool Init() override;
  bool CleanUp() override;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  void Show() override;
  bool Update() override;

  virtual void CloseWall(bool closed);
  virtual void ShowWall(bool visible);
  virtual bool IsWallVisible() const { return m_bWallVisible; }
  // The editor's export: the wall objects go into the terrain decorator and punch their
  // collision maps into the path grid; the area sheds its markers and blocks.
  virtual void PrepareForExport(playcore::cl_SimWorld* world, cl_TerrainDecorator* decorator);

  bool IsExported() const { return m_bExported; }
  bool IsRebuildPending() const { return m_bRebuildPending; }
  std::vector<st_SideBlock> const& GetSideBlocks() const { return m_SideBlocksVector; }
  std::vector<cl_SmartPointer<cl_SimDecorator>> const& GetWalls() const { return m_Walls; }
  std::vector<std::unique_ptr<st_AreaWallPoint>> const& GetWallPoints() const {
    return m_WallPoints;
  }

 protected:
  void ReadjustAreaEdge(int index) override;
  void OnAreaAdjusted() override;
  virtual void RebuildSideBlocksVector();

  static void TryLoadWallsAndEdges(bool force);
  void FillWithWalls();
  // Fills blocks from .. to - 1: one run, and through itself everything after it.
  void BuildWall(int32_t from, int32_t to);
  void BuildEdge(int32_t block);
  void RemoveWalls();
  // Whether the side of block `block` is a gate side (its end point's marker has type 2).
  bool IsGateBlock(int32_t block) const;
  // A decoration object made from a piece's properties, placed in the world; null on failure.
  cl_SimDecorator* MakeWallObject(kernel::cl_PropertyHolder const& properties, char const* name);

  bool m_bInitialised = false;
  bool m_bRebuildPending = true;
  bool m_bExported = false;
  bool m_bWallVisible = true;
  std::map<int32_t, st_AreaWallPoint*> m_WallKeys;
  std::vector<cl_SmartPointer<cl_SimDecorator>> m_Walls;
  std::vector<std::unique_ptr<st_AreaWallPoint>> m_WallPoints;
  std::vector<st_SideBlock> m_SideBlocksVector;
  bool m_bModelsInitialised = false;

 private:
  // What Load read of the links, bound by LinkObjects in the same order.
  std::vector<services::cl_Matrix3x4> m_PendingRotations;
  int32_t m_PendingOccupants = 0;
  bool m_bLinksRead = false;
  // A loaded wall that was built when it was saved stands as saved until a corner moves.
  bool m_bKeepLoadedWall = false;
};

}  // namespace yarvo::orvelgameobjects
