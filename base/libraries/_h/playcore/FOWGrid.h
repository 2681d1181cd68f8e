// The fog of war: bit grids laid over a rectangle of the world's ground plane (x and z). An
// explored raster remembers where viewers have been, a static view holds what is always
// visible, a dynamic view is rebuilt each frame from the static view and the current viewers,
// and an optional buffer lets the next dynamic view be built before it replaces the shown one.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "playcore/BinaryGrid.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_FOWGrid : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  using t_Cell = cl_BinaryGrid::t_Cell;
  using t_Corner = services::tc_Vector2<float>;

  cl_FOWGrid();
  ~cl_FOWGrid() override;
  cl_FOWGrid(cl_FOWGrid const&) = delete;
  cl_FOWGrid& operator=(cl_FOWGrid const&) = delete;
  char const* NameOfClass() const override { return "cl_FOWGrid"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // The rectangle from minimum to maximum (x then z) in cells of that side; static and dynamic
  // view cleared, no explored grid, no buffer. False, with a log line and no grids, when the
  // rectangle or the cell size gives no whole cell.
  bool Init(t_Corner const& minimum, t_Corner const& maximum, float cellSize);
  void TrackExploration(bool track);
  void UseBuffering(bool use);
  // Frees all four grids; only Init or Load makes the fog usable again.
  void Clear();

  t_Cell WorldToGridNoClip(services::cl_Vector3 const& position) const;
  // Clamped to the grid in each axis.
  t_Cell WorldToGrid(services::cl_Vector3 const& position) const;

  void AddToStaticView(services::cl_Vector3 const& position, float radius);
  // Into the buffer when buffering, else the dynamic view; a circle one cell larger into the
  // explored grid when exploration is tracked.
  void AddToDynamicView(services::cl_Vector3 const& position, float radius);
  void ResetStaticView();
  void ResetDynamicView();
  void FlushBuffer();
  void ResetExploredArea();
  void UpdateExploredArea();

  bool IsVisible(services::cl_Vector3 const& position) const;
  bool IsVisible(services::cl_Vector3 const& position, float radius) const;
  // True whenever exploration is not tracked.
  bool IsExplored(services::cl_Vector3 const& position) const;
  bool IsExplored(services::cl_Vector3 const& position, float radius) const;

  float GetGridSizeX() const { return m_ExtentX / static_cast<float>(m_CellsX); }
  float GetGridSizeY() const { return m_ExtentZ / static_cast<float>(m_CellsZ); }
  t_Cell GetCellCount() const { return {m_CellsX, m_CellsZ}; }
  t_Corner GetMinimum() const { return {m_MinX, m_MinZ}; }
  t_Corner GetMaximum() const { return {m_MaxX, m_MaxZ}; }
  cl_BinaryGrid* GetExplored() const { return m_spExplored; }
  cl_BinaryGrid* GetStaticView() const { return m_spStatic; }
  cl_BinaryGrid* GetDynamicView() const { return m_spDynamic; }
  cl_BinaryGrid* GetBuffer() const { return m_spBuffer; }

  // The rectangle, the cell counts, then each grid's record behind a flag saying whether it
  // follows (explored grid and buffer).
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Every grid must load and have the record's cell counts; else false.
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  // Where the dynamic view is being built: the buffer when buffering, else the view itself.
  cl_BinaryGrid* Target() const { return m_spBuffer ? m_spBuffer.Get() : m_spDynamic.Get(); }
  // The radius in whole cells.
  int CellRadius(float radius) const;
  // A grid read from the stream with the given cell counts, or null.
  cl_SmartPointer<cl_BinaryGrid> LoadGrid(kernel::cl_SerializeStream& stream, int width,
                                          int height) const;

  float m_CellSize = 0.0f;
  float m_MinX = 0.0f, m_MinZ = 0.0f, m_MaxX = 0.0f, m_MaxZ = 0.0f;
  float m_ExtentX = 0.0f, m_ExtentZ = 0.0f;
  int32_t m_CellsX = 0, m_CellsZ = 0;
  cl_SmartPointer<cl_BinaryGrid> m_spExplored;
  cl_SmartPointer<cl_BinaryGrid> m_spStatic;
  cl_SmartPointer<cl_BinaryGrid> m_spDynamic;
  cl_SmartPointer<cl_BinaryGrid> m_spBuffer;
};

}  // namespace yarvo::playcore
