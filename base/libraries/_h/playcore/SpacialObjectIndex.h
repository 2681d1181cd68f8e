// Which simulated objects are near a point, without walking the whole world: the ground plane
// (x and z) is cut into square cells of 5000 units, each listing the objects positioned in it.
// The world owns one index as its child "SpacialObjIndex"; the game files objects with UpdatePos
// as it moves them. Answers depend only on positions and on the order objects entered their
// cells, so every peer gets the same ones. Each entry keeps a copy of its object's position,
// refreshed by UpdatePos and by the object's SetPosition, so that a search measures distances
// without reading every object in the cells; it reads an object only for the type and class tests
// of one in range.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_SimObject;

struct st_CellEntry {
  cl_SimObject* m_pObject = nullptr;  // not counted: an object leaves its cell before it goes
  services::cl_Vector3 m_Position;    // the object's position when it was last filed or moved
};

class i_Cell {
 public:
  virtual ~i_Cell() = default;
  // Appends the object and stores its place in it; false for null.
  virtual bool AddEntry(cl_SimObject* object);
  // Swap-removal: the last entry takes the place (and learns its new index).
  virtual bool RemoveEntry(int index);
  // Takes the object's current position into its entry; false when the entry is not the object's.
  bool RefreshEntry(int index, cl_SimObject const* object);

  std::vector<st_CellEntry> const& GetEntryVector() const { return m_Entries; }
  int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
  st_CellEntry const& GetEntry(int index) const { return m_Entries[index]; }
  st_CellEntry const& GetFirstEntry() const { return m_Entries.front(); }
  st_CellEntry const& GetLastEntry() const { return m_Entries.back(); }
  // The least squared ground distance (x and z) from the point to any entry's position; a lower
  // bound of every entry's distance, infinite for an empty cell.
  double GroundDistanceSquared(services::cl_Vector3 const& point) const;

 private:
  void Cover(services::cl_Vector3 const& position);

  std::vector<st_CellEntry> m_Entries;
  // A box on the ground holding the positions of all entries (and perhaps of entries gone or
  // moved on since): it only grows, and starts anew when the cell empties.
  float m_BoxMinX = 0.0f, m_BoxMaxX = -1.0f, m_BoxMinZ = 0.0f, m_BoxMaxZ = -1.0f;
};

class cl_SpacialObjectIndex : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int ms_CellSize = 5000;

  cl_SpacialObjectIndex() = default;
  cl_SpacialObjectIndex(int minX, int minZ, int maxX, int maxZ);
  char const* NameOfClass() const override { return "cl_SpacialObjectIndex"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void GetDimensions(int& minX, int& minZ, int& maxX, int& maxZ) const;
  // Files the object into the cell of its position; an object outside the grid is in no cell.
  void UpdatePos(cl_SimObject* object);
  void Remove(cl_SimObject* object);
  // Takes a filed object's new position into its entry without refiling it (SetPosition calls
  // this; UpdatePos does it as well).
  void RefreshPosition(cl_SimObject const* object);
  // -1 for a position outside the grid.
  int GetCellIndexByPosition(services::cl_Vector3 const& position) const;
  bool IsLegalCellCoord(int cx, int cz) const {
    return cx >= 0 && cx < m_CellsX && cz >= 0 && cz < m_CellsZ;
  }
  // Copies of the cells in the square of half-width `range` around the centre, x outer, z inner.
  int GetCellsInRange(std::vector<i_Cell>& out, services::cl_Vector3 const& centre,
                      int range) const;
  // The squared distance, or -1 when the object does not qualify.
  static float CheckObject(cl_SimObject* object, services::cl_Vector3 const& centre,
                           int64_t maxSquared, int typeMask, st_ObjectCreateStruct const* cls);
  // CheckObject on the entry's copy of the position: the same answer, and the object is read only
  // when it is in range and a type mask or class asks for it.
  static float CheckEntry(st_CellEntry const& entry, services::cl_Vector3 const& centre,
                          int64_t maxSquared, int typeMask, st_ObjectCreateStruct const* cls);
  // Appends the qualifying objects in scan order (at most `maxCount`); returns the nearest.
  cl_SimObject* Find(std::vector<cl_SimObject*>& out, services::cl_Vector3 const& centre, int range,
                     int maxCount, int typeMask, st_ObjectCreateStruct const* cls);
  // What Find with `firstMask` and then Find with `secondMask` append (no class asked, the
  // same `maxCount` each), from one scan of the cells; an object of both kinds is in both.
  void FindTwoKinds(std::vector<cl_SimObject*>& out, services::cl_Vector3 const& centre, int range,
                    int maxCount, int firstMask, int secondMask);
  // Searches rings of cells outwards; appends up to `maxCount` objects by distance (all for 0 or
  // less) and returns the first of the output.
  cl_SimObject* FindNearest(std::vector<cl_SimObject*>& out, services::cl_Vector3 const& centre,
                            int range, int maxCount, int typeMask,
                            st_ObjectCreateStruct const* cls);
  // Reports and unfiles every object still in a cell.
  void ExitCheck();
  void SetAreaID(int id) { m_AreaID = id; }
  int GetAreaID() const { return m_AreaID; }

  int GetCellCount() const { return m_CellsX * m_CellsZ; }
  i_Cell const* GetCell(int index) const;

  // The savegame keeps the grid and each cell's objects in their order, so that a loaded world
  // answers as the world never saved. The world files them (FileLoaded) once its objects know
  // it; an index of an older savegame holds none (false), and the world files its objects anew.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool HoldsFiling() const { return m_bFilingLoaded; }
  void FileLoaded();

 private:
  // Sets the grid's bounds and makes its cells, empty; false (and no cells) when they cannot be.
  bool MakeGrid(int minX, int minZ, int maxX, int maxZ);
  // Loading: each saved cell's index and entry count, then its objects once linked.
  std::vector<int32_t> m_LoadCells;
  std::vector<int32_t> m_LoadCounts;
  std::vector<cl_SimObject*> m_LoadObjects;
  bool m_bFilingLoaded = false;

  // The cell coordinate of a ground offset from the minimum, truncated toward zero.
  static int CellCoord(double offset);
  // The cells of the square around `centre` reaching `range` each way, held to the grid; empty
  // (last below first) where the square misses it.
  struct st_CellRange {
    int m_FirstX, m_LastX, m_FirstZ, m_LastZ;
  };
  st_CellRange CellsInRange(services::cl_Vector3 const& centre, int range) const;
  void Unfile(cl_SimObject* object);

  std::unique_ptr<i_Cell[]> m_pCells;
  // FindNearest's candidates, reused between calls.
  struct st_Candidate {
    int64_t m_Key;     // squared distance, truncated
    uint32_t m_Found;  // order of discovery, which breaks ties
    cl_SimObject* m_pObject;
  };
  std::vector<st_Candidate> m_Nearest;
  // Calls `visit(entry, maxSquared)` with each entry whose kept position is in range, in Find's
  // order, until it returns false.
  template <typename t_Visit>
  void ScanInRange(services::cl_Vector3 const& centre, int range, t_Visit&& visit);
  // Find's entries of one cell in range, reused between calls.
  std::vector<uint32_t> m_InRange;
  // FindTwoKinds' second list, reused between calls.
  std::vector<cl_SimObject*> m_SecondKind;
  // The greatest float whose value is at most `value`.
  static float FloatAtMost(int64_t value);
  int m_MinX = 0, m_MaxX = 0, m_MinZ = 0, m_MaxZ = 0;
  int m_CellsX = 0, m_CellsZ = 0;
  int m_AreaID = -1;
  // Every cell that has held an entry since the grid was made lies in this box of cells (empty:
  // last below first); it only grows. The scans pass over the cells outside it: they are empty.
  struct st_FiledBox {
    int m_FirstX = 0, m_LastX = -1, m_FirstZ = 0, m_LastZ = -1;
  } m_Filed;
  // Widens the box by a cell of the grid that takes an entry.
  void NoteFiled(int cell);
  // Whether every cell from CellCoord(offset - range) to CellCoord(offset + range) lies before
  // `first` or after `last`, told from the products the cell coordinates truncate.
  static bool Beside(double offset, int range, int first, int last);
};

}  // namespace yarvo::playcore
