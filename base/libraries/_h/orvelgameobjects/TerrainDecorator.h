// The world's free decoration elements (child "TerrainDecorators" of the world): trees, bushes,
// stones and other single models the editor placed on the terrain. It shows them in the outdoor
// scene with optional ground shadows, finds them near a point through a coarse grid of cells,
// removes them (restoring the path grid under them) where a building is placed, and saves them
// with the world.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kernel/Array.h"
#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// One decoration element.
struct st_TerrainDecorator {
  int32_t m_ModelID = -1;              // row of the table "Models"
  services::cl_Vector3 m_Position;     // world position
  services::cl_Matrix3x4 m_Transform;  // rotation (and scale)
  bool m_bExported = false;            // given by the exporter and saved; nothing else reads it
  int32_t m_Shadow = 0;                // the ground shadow's handle in the terrain, 0 for none
  cl_SmartPointer<drawcore::i_Object3D> m_spModel;  // the shown model, null while not shown
};

class cl_TerrainDecorator : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // A cell of the grid is this many world units a side.
  static constexpr float kCellSize = 10000.0f;
  // The searches visit at most this many cells.
  static constexpr unsigned kMaxNearCells = 32;
  // Elements placed and removed by building placement restore the ground as a removed building
  // does; trees take a circle of this radius.
  static constexpr float kTreeRadius = 2.0f;

  cl_TerrainDecorator();
  ~cl_TerrainDecorator() override;
  char const* NameOfClass() const override { return "cl_TerrainDecorator"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False when initialised already (a new decorator is).
  bool Init();
  // Frees the cell index; false when not initialised.
  bool CleanUp();
  // Keeps the world and enters every element into the cell of its position; false for no world.
  bool InsertElements(cl_OrvelWorld* world);
  // Shows every element in the kept world's outdoor scene; the argument is not used. Always
  // false.
  bool ShowElements(cl_OrvelWorld* world);
  // Appends an element of the model at the place, turned by the angles (degrees: heading, then
  // pitch, then roll, each negated) or by the matrix; entered into its cell once the elements
  // are inserted and shown at once once they are shown. True.
  bool ExportElement(int modelID, services::cl_Vector3 const& position,
                     services::cl_Vector3 const& rotation, bool exported);
  bool ExportElement(int modelID, services::cl_Vector3 const& position,
                     services::cl_Matrix3x4 const& rotation, bool exported);
  // Removes the elements within `distance` of the point in x and in z (a new building's ground)
  // but those whose "flags" is 2 or 3, restoring the path grid under them. False without the
  // database.
  bool RemoveNearElements(cl_OrvelWorld* world, services::cl_Vector3 const& position,
                          float distance);
  // Fills `out` with at most `maxCount` shown models within `distance` of the point in x and in z
  // (the models' own positions) and gives their count; the camera fades them.
  unsigned int GetNearElements(cl_OrvelWorld* world, services::cl_Vector3 const& position,
                               float distance, drawcore::i_Object3D** out, unsigned int maxCount);

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // The elements in order, for the editor's tools and tests.
  int GetElementCount() const { return static_cast<int>(m_Elements.size()); }
  st_TerrainDecorator const& GetElement(int index) const {
    return *m_Elements[static_cast<size_t>(index)];
  }
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }
  bool IsInserted() const { return m_bInserted; }
  bool IsShown() const { return m_bShown; }

 protected:
  // The cell coordinate of a world coordinate: the whole number nearest to t / 10000 (the same
  // rule for x and z).
  static int WorldToMapX(float x);
  static int WorldToMapZ(float z);
  static unsigned ModelMapKey(int cellX, int cellZ);
  // The arrays of the existing cells from the cell of (x - r - 5000, z - r - 5000) to that of
  // (x + r + 5000, z + r + 5000), z in the outer and x in the inner order, both rising; at most
  // `max`. Their number.
  int GetNearCells(float x, float z, float r, kernel::cl_Array<st_TerrainDecorator*>** out,
                   unsigned max);

  // The cell's array, null when it has none.
  kernel::cl_Array<st_TerrainDecorator*>* GetModelVector(int cellX, int cellZ);
  // Adds the element to the cell, making its array at first use.
  void InsertModel(int cellX, int cellZ, st_TerrainDecorator& element);
  void ShowElement(st_TerrainDecorator& element);

 private:
  struct st_Cell {
    int m_X = 0;
    int m_Z = 0;
    kernel::cl_Array<st_TerrainDecorator*> m_Elements;
  };
  void AddElement(std::unique_ptr<st_TerrainDecorator> element);
  void RemoveElement(st_TerrainDecorator* element);

  bool m_bInitialised = true;
  bool m_bShadowsShown = false;
  // Held by pointer, so that the cells' references stay good while the list changes.
  std::vector<std::unique_ptr<st_TerrainDecorator>> m_Elements;
  std::map<unsigned, st_Cell> m_Cells;
  cl_OrvelWorld* m_pWorld = nullptr;
  bool m_bInserted = false;
  bool m_bShown = false;
  bool m_bLinkWorld = false;  // the record being loaded carries the world's link
};

}  // namespace yarvo::orvelgameobjects
