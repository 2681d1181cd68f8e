/*
 * Tracks which parts of a world rectangle are in view and, optionally, which were ever seen, using
 * bit grids of equal size. A new view is built in order: refill the static grid if it changed,
 * ResetDynamicView to start from it, AddToDynamicView for each viewer, then FlushBuffer when
 * buffering is on. Visibility queries read only the dynamic grid, so buffered changes stay unseen
 * until the flush. World positions and radii become cells before any grid is touched.
 */
#include "playcore/FOWGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/SerializeStream.h"
#include "services/Log.h"

namespace yarvo::playcore {

// Version 2: maximum z in the record (version 1 wrote extent z twice) and a flag before the
// explored grid as before the buffer, so that a fog without exploration saves.
YARVO_IMPLEMENT_CLASS(cl_FOWGrid, kernel::cl_CoreNode, 2)

namespace {

services::cl_LogSystem& FOWGridLog() { return *services::cl_LogSystem::GetInstance(); }

// Truncated toward zero; values beyond int (and NaN) end at the limits instead of being
// undefined, so that a far position still names a cell outside the grid.
int TruncToInt(float value) {
  // NaN fails both comparisons below and would reach the cast, so it is caught first.
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0f) return INT32_MIN;
  // The limit is 2^31 because INT32_MAX has no exact float; the next float below it converts
  // without overflow.
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<int>(value);
}

cl_SmartPointer<cl_BinaryGrid> MakeGrid(int width, int height) {
  cl_SmartPointer<cl_BinaryGrid> grid = new (std::nothrow) cl_BinaryGrid();
  if (!grid || !grid->Init({width, height})) return nullptr;
  return grid;
}

}  // namespace

cl_FOWGrid::cl_FOWGrid() = default;
cl_FOWGrid::~cl_FOWGrid() = default;

// The corners are two-dimensional: their y holds the world's z.
bool cl_FOWGrid::Init(t_Corner const& minimum, t_Corner const& maximum, float cellSize) {
  Clear();
  m_CellSize = cellSize;
  m_MinX = minimum.x;
  m_MinZ = minimum.y;
  m_MaxX = maximum.x;
  m_MaxZ = maximum.y;
  m_ExtentX = m_MaxX - m_MinX;
  m_ExtentZ = m_MaxZ - m_MinZ;
  float const perCell = 1.0f / cellSize;
  // A remainder adds no cell: an extent of 1050 in cells of 100 gives 10 cells. A maximum below
  // the minimum gives a negative count, which MakeGrid refuses.
  m_CellsX = TruncToInt(m_ExtentX * perCell);
  m_CellsZ = TruncToInt(m_ExtentZ * perCell);
  if (cellSize > 0.0f) {
    m_spStatic = MakeGrid(m_CellsX, m_CellsZ);
    m_spDynamic = MakeGrid(m_CellsX, m_CellsZ);
  }
  if (!m_spStatic || !m_spDynamic) {
    FOWGridLog().LogError("@FOWGrid #E no fog of war over %g .. %g x %g .. %g in cells of %g",
                          m_MinX, m_MaxX, m_MinZ, m_MaxZ, cellSize);
    Clear();
    return false;
  }
  return true;
}

// Turning tracking on again keeps what is already explored; turning it off discards it, and
// IsExplored then answers true everywhere.
void cl_FOWGrid::TrackExploration(bool track) {
  if (!track)
    m_spExplored = nullptr;
  else if (!m_spExplored)
    m_spExplored = MakeGrid(m_CellsX, m_CellsZ);
}

void cl_FOWGrid::UseBuffering(bool use) {
  if (!use)
    m_spBuffer = nullptr;
  else if (!m_spBuffer)
    m_spBuffer = MakeGrid(m_CellsX, m_CellsZ);
}

void cl_FOWGrid::Clear() {
  m_spExplored = nullptr;
  m_spStatic = nullptr;
  m_spDynamic = nullptr;
  m_spBuffer = nullptr;
}

cl_FOWGrid::t_Cell cl_FOWGrid::WorldToGridNoClip(services::cl_Vector3 const& position) const {
  // Scales by the extent, not by the cell size, so the cells stretch over a remainder: with 10
  // cells over 1050 units each spans 105, and an offset of 1049 still falls into cell 9.
  return {TruncToInt((position.x - m_MinX) / m_ExtentX * static_cast<float>(m_CellsX)),
          TruncToInt((position.z - m_MinZ) / m_ExtentZ * static_cast<float>(m_CellsZ))};
}

cl_FOWGrid::t_Cell cl_FOWGrid::WorldToGrid(services::cl_Vector3 const& position) const {
  t_Cell const cell = WorldToGridNoClip(position);
  // The inner max keeps the upper bound from dropping below the lower one when there are no cells,
  // which std::clamp does not allow.
  return {std::clamp(cell.x, 0, std::max(m_CellsX - 1, 0)),
          std::clamp(cell.y, 0, std::max(m_CellsZ - 1, 0))};
}

// Rounds down to whole cells: 250 units in cells of 100 are 2. A radius below one cell gives 0,
// which paints and finds nothing.
int cl_FOWGrid::CellRadius(float radius) const { return TruncToInt(radius / m_CellSize); }

void cl_FOWGrid::AddToStaticView(services::cl_Vector3 const& position, float radius) {
  // The centre is not clamped, so a viewer outside the rectangle reveals only the part of its
  // circle that reaches in, not a full circle at the edge.
  if (m_spStatic) m_spStatic->FillCircle(WorldToGridNoClip(position), CellRadius(radius));
}

void cl_FOWGrid::AddToDynamicView(services::cl_Vector3 const& position, float radius) {
  t_Cell const cell = WorldToGridNoClip(position);
  int const cells = CellRadius(radius);
  if (cl_BinaryGrid* target = Target()) target->FillCircle(cell, cells);
  // The explored circle is one cell larger than the visible one, 3 instead of 2 in the case above.
  // The comparison keeps cells + 1 from overflowing.
  if (m_spExplored && cells < INT32_MAX) m_spExplored->FillCircle(cell, cells + 1);
}

void cl_FOWGrid::ResetStaticView() {
  if (m_spStatic) m_spStatic->FillAllCells(0);
}

void cl_FOWGrid::ResetDynamicView() {
  // Copying the static view both erases the old dynamic circles and puts the static ones back, so
  // it must come before the viewers are added.
  if (cl_BinaryGrid* target = Target(); target && m_spStatic) target->Copy(*m_spStatic);
}

void cl_FOWGrid::FlushBuffer() {
  if (m_spBuffer && m_spDynamic) m_spDynamic->Copy(*m_spBuffer);
}

void cl_FOWGrid::ResetExploredArea() {
  if (m_spExplored) m_spExplored->FillAllCells(0);
}

void cl_FOWGrid::UpdateExploredArea() {
  // The union only adds cells. With buffering on it takes in the view as of the last flush.
  if (m_spExplored && m_spDynamic) m_spExplored->BooleanOp_OR(*m_spDynamic);
}

bool cl_FOWGrid::IsVisible(services::cl_Vector3 const& position) const {
  // The position is clamped, so a point outside the rectangle gets the answer of the nearest edge
  // cell. Without a grid nothing is visible, whereas IsExplored then says yes.
  return m_spDynamic && m_spDynamic->Get(WorldToGrid(position));
}

bool cl_FOWGrid::IsVisible(services::cl_Vector3 const& position, float radius) const {
  // The radius counts in whole world units before it becomes cells.
  int const cells = CellRadius(static_cast<float>(TruncToInt(radius)));
  return m_spDynamic &&
         m_spDynamic->HasAtLeastOneIntersectionWithCircle(WorldToGrid(position), cells);
}

bool cl_FOWGrid::IsExplored(services::cl_Vector3 const& position) const {
  return !m_spExplored || m_spExplored->Get(WorldToGrid(position));
}

bool cl_FOWGrid::IsExplored(services::cl_Vector3 const& position, float radius) const {
  if (!m_spExplored) return true;
  // With cells of 0.5, a radius of 2.9 counts as 2 and gives 4 cells, not 5.
  int const cells = CellRadius(static_cast<float>(TruncToInt(radius)));
  return m_spExplored->HasAtLeastOneIntersectionWithCircle(WorldToGrid(position), cells);
}

// ---- savegame ----

bool cl_FOWGrid::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_CellSize << m_MinX << m_MinZ << m_MaxX << m_MaxZ << m_ExtentX << m_ExtentZ;
  stream << m_CellsX << m_CellsZ;
  if (!m_spStatic || !m_spDynamic) return false;
  // Load reads in exactly this order: explored flag and grid, static, dynamic, buffer flag and
  // grid. A change here needs a new class version and a matching branch there.
  stream << static_cast<bool>(m_spExplored);
  if (m_spExplored && !m_spExplored->Save(stream)) return false;
  if (!m_spStatic->Save(stream) || !m_spDynamic->Save(stream)) return false;
  stream << static_cast<bool>(m_spBuffer);
  return !m_spBuffer || m_spBuffer->Save(stream);
}

cl_SmartPointer<cl_BinaryGrid> cl_FOWGrid::LoadGrid(kernel::cl_SerializeStream& stream, int width,
                                                    int height) const {
  cl_SmartPointer<cl_BinaryGrid> grid = new (std::nothrow) cl_BinaryGrid();
  if (!grid || !grid->Load(stream)) return nullptr;
  // The grids are part of this record, not nodes of the savegame: a record that gives them
  // children or links, or another size than the fog, is refused.
  if (grid->GetChildCnt() != 0 || grid->GetLinkCnt() != 0 ||
      grid->GetDim() != t_Cell{width, height}) {
    FOWGridLog().LogError("@FOWGrid #E a grid of the fog of war record does not match it");
    return nullptr;
  }
  return grid;
}

bool cl_FOWGrid::Load(kernel::cl_SerializeStream& stream) {
  Clear();
  if (!cl_CoreNode::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  float firstExtentZ = 0.0f;
  stream >> m_CellSize >> m_MinX >> m_MinZ >> m_MaxX >> firstExtentZ >> m_ExtentX >> m_ExtentZ;
  stream >> m_CellsX >> m_CellsZ;
  // Version 1 wrote extent z where maximum z belongs.
  m_MaxZ = version >= 2 ? firstExtentZ : m_MinZ + m_ExtentZ;
  // Version 1 always wrote an explored grid; later ones say whether one follows.
  bool explored = true;
  if (version >= 2) stream >> explored;
  // In record order: explored, static, dynamic, buffer. They are handed to the members only when
  // all have loaded, so a failed load leaves the fog without grids instead of with some of them.
  cl_SmartPointer<cl_BinaryGrid> grids[4];
  if (explored && !(grids[0] = LoadGrid(stream, m_CellsX, m_CellsZ))) return false;
  if (!(grids[1] = LoadGrid(stream, m_CellsX, m_CellsZ))) return false;
  if (!(grids[2] = LoadGrid(stream, m_CellsX, m_CellsZ))) return false;
  bool buffer = false;
  stream >> buffer;
  if (buffer && !(grids[3] = LoadGrid(stream, m_CellsX, m_CellsZ))) return false;
  m_spExplored = grids[0];
  m_spStatic = grids[1];
  m_spDynamic = grids[2];
  m_spBuffer = grids[3];
  return true;
}

}  // namespace yarvo::playcore
