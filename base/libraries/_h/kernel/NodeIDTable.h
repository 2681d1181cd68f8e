// A table from IDs to nodes for IDs handed out in turn: the core's unique node IDs (every node
// made files its ID and every node that goes drops it; a measure's start and end make five or
// six) and a world's object IDs. It is only looked up, never walked, so where an ID lands
// decides no order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace yarvo::kernel {

class cl_CoreNode;

class cl_NodeIDTable {
 public:
  // Files the node under the ID; an ID already present keeps its node (false).
  bool Insert(int32_t id, cl_CoreNode& node) {
    // The next ID after the highest, as nearly every node files: its cell is the one of the ID
    // kRecentIDs below it, which leaves the window now.
    if (!m_pRecent || id != m_Top + 1) return InsertElsewhere(id, node);
    cl_CoreNode*& cell = m_pRecent[RecentCell(id)];
    // The cells a few nodes on were last touched kRecentIDs IDs ago: asked for now, they have
    // arrived when those nodes are made (a hint only).
    __builtin_prefetch(&m_pRecent[RecentCell(int64_t{id} + 16)], 1);
    if (cell) PassOn(id - int64_t{kRecentIDs}, cell);
    cell = &node;
    m_Top = id;
    ++m_RecentUsed;
    return true;
  }
  // Drops the entry only when it files the ID under this very node.
  bool Erase(int32_t id, cl_CoreNode const& node) {
    if (!m_pRecent || !InRecent(id)) return EraseElsewhere(id, node);
    cl_CoreNode*& cell = m_pRecent[RecentCell(id)];
    if (cell != &node) return false;
    cell = nullptr;
    --m_RecentUsed;
    return true;
  }
  cl_CoreNode* Find(int32_t id) const;
  std::size_t Size() const { return m_RecentUsed + m_Used; }
  void Clear();

  // IDs the recent window covers: those up to this many below the highest one filed.
  static constexpr std::size_t kRecentIDs = std::size_t{1} << 14;

 private:
  // The recent window: the node of each ID in (m_Top - kRecentIDs, m_Top] in the cell of its low
  // bits, null for none. Nodes are made with the core's next ID, and nearly all that go (the
  // measures, their holders, their scripts' contexts) go within a few thousand IDs of their
  // making, so nearly every ID is filed and dropped here in one step: new IDs fill the cells in
  // turn, on lines the ones before them fetched, and a node that goes finds its cell among those
  // its neighbours in age touch. An entry that outlives the window moves to the older table as
  // the window passes it; so every ID at or below m_Top - kRecentIDs is filed there, every one
  // above it here.
  std::unique_ptr<cl_CoreNode*[]> m_pRecent;  // kRecentIDs cells, made with the first entry
  int64_t m_Top = 0;
  std::size_t m_RecentUsed = 0;

  bool InRecent(int64_t id) const { return id <= m_Top && id > m_Top - int64_t{kRecentIDs}; }
  static std::size_t RecentCell(int64_t id) {
    return static_cast<std::size_t>(static_cast<uint64_t>(id) & (kRecentIDs - 1));
  }
  bool InsertElsewhere(int32_t id, cl_CoreNode& node);
  bool EraseElsewhere(int32_t id, cl_CoreNode const& node);
  // Raises m_Top to `top`, filing in the older table what the window leaves behind.
  void Advance(int64_t top);
  // Files the entry of a cell the window leaves in the older table, and frees the cell.
  void PassOn(int64_t id, cl_CoreNode*& cell);

  // The older table: by open addressing in one block.
  struct st_Cell {
    cl_CoreNode* m_pNode;  // null: a free cell
    int32_t m_ID;
  };

  bool InsertOlder(int32_t id, cl_CoreNode& node);
  bool EraseOlder(int32_t id, cl_CoreNode const& node);
  cl_CoreNode* FindOlder(int32_t id) const;
  std::size_t Home(int32_t id) const;
  std::size_t Mask() const { return m_Cells.size() - 1; }
  // Into `cells` cells (a power of two, more than twice the entries).
  void Rehash(std::size_t cells);

  std::vector<st_Cell> m_Cells;  // empty or a power of two, at most half used
  std::size_t m_Used = 0;
  unsigned m_Shift = 64;  // 64 less the bits of an index into m_Cells
};

}  // namespace yarvo::kernel
