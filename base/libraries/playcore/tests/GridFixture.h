// Builders for the bit-grid and fog-of-war tests: a grid drawn as rows of characters, and
// records written as a damaged or an older build wrote them.
#pragma once

#include <string>
#include <vector>

#include "kernel/SerializeStream.h"
#include "playcore/BinaryGrid.h"
#include "playcore/FOWGrid.h"

namespace gridtest {

using namespace yarvo::playcore;
using Cell = cl_BinaryGrid::t_Cell;
using yarvo::cl_SmartPointer;

// One string per row, "x" for a set cell and "o" for a clear one (the form dumpBG writes).
inline std::vector<std::string> Picture(cl_BinaryGrid const& grid) {
  std::vector<std::string> rows;
  for (int y = 0; y < grid.GetDim().y; ++y) {
    std::string row;
    for (int x = 0; x < grid.GetDim().x; ++x) row.push_back(grid.Get({x, y}) ? 'x' : 'o');
    rows.push_back(row);
  }
  return rows;
}

// A grid record with numbers of the test's choosing, followed by `words` words of 0xA5A5A5A5;
// it loads as a cl_BinaryGrid.
class cl_CraftedGridRecord : public cl_BinaryGrid {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CraftedGridRecord"; }
  char const* NameOfBaseClass() const override { return "cl_BinaryGrid"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    cl_CoreNode::Save(stream);
    stream << m_Numbers[0] << m_Numbers[1] << m_Numbers[2] << m_Numbers[3];
    for (int i = 0; i < m_Words; ++i) stream << static_cast<unsigned>(0xA5A5A5A5u);
    return true;
  }
  int m_Numbers[4] = {};  // width, height, words per row, word count
  int m_Words = 0;
};

// A fog of war as the first build saved it (class version 1): extent z where maximum z belongs
// and the explored grid without a flag.
class cl_FOWGridVersion1 : public cl_FOWGrid {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_FOWGridVersion1"; }
  char const* NameOfBaseClass() const override { return "cl_FOWGrid"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    cl_CoreNode::Save(stream);
    stream << m_CellSize << m_Min.x << m_Min.y << m_Max.x << m_Max.y - m_Min.y << m_Max.x - m_Min.x
           << m_Max.y - m_Min.y << GetCellCount().x << GetCellCount().y;
    GetExplored()->Save(stream);
    GetStaticView()->Save(stream);
    GetDynamicView()->Save(stream);
    stream << false;
    return true;
  }
  t_Corner m_Min, m_Max;
  float m_CellSize = 0.0f;
};

}  // namespace gridtest
