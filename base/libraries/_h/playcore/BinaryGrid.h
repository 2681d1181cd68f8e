// A raster of one-bit cells packed into 32-bit words: a compact map of where something is true,
// with fills and tests for runs, rectangles and raster circles and word-wise boolean
// combination. The fog of war (playcore/FOWGrid.h) lays such rasters over the world.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_BinaryGrid : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  using t_Cell = services::tc_Vector2<int>;
  static constexpr int c_BitsPerWord = 32;

  cl_BinaryGrid();
  ~cl_BinaryGrid() override;
  cl_BinaryGrid(cl_BinaryGrid const&) = delete;
  cl_BinaryGrid& operator=(cl_BinaryGrid const&) = delete;
  char const* NameOfClass() const override { return "cl_BinaryGrid"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // A cleared raster of that many cells; false, grid unchanged, unless both are at least 1.
  bool Init(t_Cell const& dim);
  // Frees the words.
  void Clear();
  t_Cell GetDim() const { return {m_Width, m_Height}; }
  int GetNumDataElements() const { return m_WordsPerRow * m_Height; }
  int GetWordsPerRow() const { return m_WordsPerRow; }
  uint32_t const* GetData() const { return m_pWords.get(); }
  bool IsValid(t_Cell const& cell) const {
    return cell.x >= 0 && cell.x < m_Width && cell.y >= 0 && cell.y < m_Height;
  }
  // No bounds check: the caller keeps the cell inside the grid (IsValid).
  bool Get(t_Cell const& cell) const { return (Word(cell) >> (cell.x % c_BitsPerWord) & 1u) != 0; }
  void Set(t_Cell const& cell, bool value) {
    uint32_t const bit = 1u << (cell.x % c_BitsPerWord);
    if (value)
      Word(cell) |= bit;
    else
      Word(cell) &= ~bit;
  }

  // Every word all ones when the value's lowest bit is 1, else all zeros.
  void FillAllCells(int value);
  // Word by word with a grid of the same size; false, nothing changed, for another size.
  bool Copy(cl_BinaryGrid const& other);
  bool BooleanOp_OR(cl_BinaryGrid const& other);
  bool BooleanOp_AND(cl_BinaryGrid const& other);

  // Row y from max(x, 0) to min(x + length, width) - 1; cells outside are never touched.
  void FillHorizontalLine(int x, int y, int length);
  bool HasAtLeastOneIntersectionWithHorizontalLine(int x, int y, int length) const;
  // The row runs of rows corner.y .. corner.y + size.y - 1, each size.x long from corner.x.
  void FillRect(t_Cell const& corner, t_Cell const& size);
  bool HasAtLeastOneIntersectionWithRect(t_Cell const& corner, t_Cell const& size) const;
  // The raster circle of that radius in cells: radius 1 is the centre alone, 0 or less nothing.
  void FillCircle(t_Cell const& centre, int radius);
  bool HasAtLeastOneIntersectionWithCircle(t_Cell const& centre, int radius) const;

  // Width, height, words per row and word count, then the words little-endian. Saving a grid
  // without words writes the four numbers and answers false.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // The numbers must describe a grid of at least one cell whose words the stream still holds;
  // else false, and the grid keeps no words.
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  uint32_t& Word(t_Cell const& cell) const {
    return m_pWords[static_cast<size_t>(cell.y) * m_WordsPerRow + cell.x / c_BitsPerWord];
  }
  // The part of a run inside the grid as [begin, end) columns; false when none of it is.
  bool ClipRun(int x, int y, int length, int& begin, int& end) const;
  // Visits the clipped run of every circle row, top to bottom, until `visit` answers true.
  template <class Visit>
  bool ForCircleRows(t_Cell const& centre, int radius, Visit&& visit) const;

  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_WordsPerRow = 0;
  std::unique_ptr<uint32_t[]> m_pWords;
};

// A text picture of the grid, one line per row and "x" for a set cell, "o" for a clear one,
// written through the file system into its write root; false when it cannot be written.
bool dumpBG(char const* path, cl_BinaryGrid const& grid);

}  // namespace yarvo::playcore
