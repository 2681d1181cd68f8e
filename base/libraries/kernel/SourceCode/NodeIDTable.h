// The core's table of unique node IDs: ID to node, by open addressing in one block. Every node
// made files its ID and every node that goes drops it (a measure's start and end make five or
// six), and a table ordered by ID walked a path from its root and made or freed a heap block for
// each. This one is only looked up, never walked, so where an ID lands decides no order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarvo::kernel {

class cl_CoreNode;

class cl_NodeIDTable {
 public:
  // Files the node under the ID; an ID already present keeps its node (false).
  bool Insert(int32_t id, cl_CoreNode& node);
  // Drops the entry only when it files the ID under this very node.
  bool Erase(int32_t id, cl_CoreNode const& node);
  cl_CoreNode* Find(int32_t id) const;
  std::size_t Size() const { return m_Used; }
  void Clear();

 private:
  struct st_Cell {
    cl_CoreNode* m_pNode;  // null: a free cell
    int32_t m_ID;
  };

  std::size_t Home(int32_t id) const;
  std::size_t Mask() const { return m_Cells.size() - 1; }
  // Into `cells` cells (a power of two, more than twice the entries).
  void Rehash(std::size_t cells);

  std::vector<st_Cell> m_Cells;  // empty or a power of two, at most half used
  std::size_t m_Used = 0;
  unsigned m_Shift = 64;  // 64 less the bits of an index into m_Cells
};

}  // namespace yarvo::kernel
