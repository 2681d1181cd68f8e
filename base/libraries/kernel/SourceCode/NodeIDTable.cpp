#include "kernel/NodeIDTable.h"

#include <algorithm>
#include <bit>

namespace yarvo::kernel {

namespace {

// The table never shrinks below this; it halves once fewer than an eighth of its cells are
// used, so a world that shrinks gives its memory back without a burst of nodes made and let go
// rehashing it back and forth.
constexpr std::size_t kMinCells = 64;
// IDs in a row that share a group of cells: 1 << kGroupBits cells of 16 bytes.
constexpr unsigned kGroupBits = 2;

}  // namespace

// Most of the older table's nodes were made one after the other too (a world's load, a town's
// new houses). Four IDs in a row share a group of cells side by side (64 bytes of a large
// table), so that such nodes mostly find their cells in the line the one before them fetched; a
// multiplicative hash spreads the groups over the table, so that a long run of IDs does not
// become one long run of full cells.
std::size_t cl_NodeIDTable::Home(int32_t id) const {
  uint64_t const key = static_cast<uint32_t>(id);
  auto const group = static_cast<std::size_t>(((key >> kGroupBits) * 0x9E3779B97F4A7C15ull) >>
                                              (m_Shift + kGroupBits));
  return (group << kGroupBits) | static_cast<std::size_t>(key & ((1u << kGroupBits) - 1));
}

bool cl_NodeIDTable::InsertElsewhere(int32_t id, cl_CoreNode& node) {
  if (!m_pRecent) {
    m_pRecent = std::make_unique<cl_CoreNode*[]>(kRecentIDs);
    m_Top = id;
  } else if (id > m_Top) {
    Advance(id);
  }
  if (!InRecent(id)) return InsertOlder(id, node);
  cl_CoreNode*& cell = m_pRecent[RecentCell(id)];
  if (cell) return false;
  cell = &node;
  ++m_RecentUsed;
  return true;
}

cl_CoreNode* cl_NodeIDTable::Find(int32_t id) const {
  if (m_pRecent && InRecent(id)) return m_pRecent[RecentCell(id)];
  return id > m_Top ? nullptr : FindOlder(id);
}

bool cl_NodeIDTable::EraseElsewhere(int32_t id, cl_CoreNode const& node) {
  return m_pRecent && id <= m_Top - int64_t{kRecentIDs} && EraseOlder(id, node);
}

void cl_NodeIDTable::Advance(int64_t top) {
  // The IDs from the window's lowest to top - kRecentIDs leave it (all of it for a far leap).
  int64_t const last = std::min(top - int64_t{kRecentIDs}, m_Top);
  for (int64_t id = m_Top - int64_t{kRecentIDs} + 1; id <= last && m_RecentUsed != 0; ++id) {
    cl_CoreNode*& cell = m_pRecent[RecentCell(id)];
    if (cell) PassOn(id, cell);
  }
  m_Top = top;
}

void cl_NodeIDTable::PassOn(int64_t id, cl_CoreNode*& cell) {
  InsertOlder(static_cast<int32_t>(id), *cell);
  cell = nullptr;
  --m_RecentUsed;
}

bool cl_NodeIDTable::InsertOlder(int32_t id, cl_CoreNode& node) {
  if ((m_Used + 1) * 2 > m_Cells.size()) Rehash(m_Cells.empty() ? kMinCells : m_Cells.size() * 2);
  std::size_t at = Home(id);
  for (; m_Cells[at].m_pNode; at = (at + 1) & Mask()) {
    if (m_Cells[at].m_ID == id) return false;
  }
  m_Cells[at] = {&node, id};
  ++m_Used;
  return true;
}

cl_CoreNode* cl_NodeIDTable::FindOlder(int32_t id) const {
  if (m_Used == 0) return nullptr;
  for (std::size_t at = Home(id); m_Cells[at].m_pNode; at = (at + 1) & Mask()) {
    if (m_Cells[at].m_ID == id) return m_Cells[at].m_pNode;
  }
  return nullptr;
}

bool cl_NodeIDTable::EraseOlder(int32_t id, cl_CoreNode const& node) {
  if (m_Used == 0) return false;
  std::size_t hole = Home(id);
  for (; m_Cells[hole].m_ID != id || !m_Cells[hole].m_pNode; hole = (hole + 1) & Mask()) {
    if (!m_Cells[hole].m_pNode) return false;
  }
  if (m_Cells[hole].m_pNode != &node) return false;
  // Entries after the hole that could stand in it move back, so that no search stops short.
  for (std::size_t next = (hole + 1) & Mask(); m_Cells[next].m_pNode; next = (next + 1) & Mask()) {
    std::size_t const home = Home(m_Cells[next].m_ID);
    if (((next - home) & Mask()) >= ((next - hole) & Mask())) {
      m_Cells[hole] = m_Cells[next];
      hole = next;
    }
  }
  m_Cells[hole] = {nullptr, 0};
  --m_Used;
  if (m_Cells.size() > kMinCells && m_Used * 8 < m_Cells.size()) Rehash(m_Cells.size() / 2);
  return true;
}

void cl_NodeIDTable::Clear() {
  m_pRecent.reset();
  m_Top = 0;
  m_RecentUsed = 0;
  std::vector<st_Cell>().swap(m_Cells);
  m_Used = 0;
  m_Shift = 64;
}

void cl_NodeIDTable::Rehash(std::size_t cells) {
  std::vector<st_Cell> old(cells, st_Cell{nullptr, 0});
  old.swap(m_Cells);
  m_Shift = 64 - static_cast<unsigned>(std::countr_zero(cells));
  for (st_Cell const& cell : old) {
    if (!cell.m_pNode) continue;
    std::size_t at = Home(cell.m_ID);
    while (m_Cells[at].m_pNode) at = (at + 1) & Mask();
    m_Cells[at] = cell;
  }
}

}  // namespace yarvo::kernel
