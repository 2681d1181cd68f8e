/*
 * Turns one square of terrain into a small graph for path finding: stretches of passable border
 * cells become portal nodes, and links join portals that share a region or face each other across
 * a segment border. Init builds the fill map and the nodes, CalcLinks then adds links without
 * weights, and RecalculateLinkWeights fills in lengths and costs from grid searches. The
 * reachability and nearest-portal queries read the fill map. A segment from a savegame gets its
 * nodes from Load, its caretaker from LinkObjects and its link targets last, from
 * ResolveLoadedLinks.
 */
#include "playcore/PathNavMeshSegment.h"

#include <deque>
#include <iterator>

#include "PathIO.h"
#include "kernel/SerializeStream.h"
#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathNavMeshSegment, kernel::cl_Serializeable, 0)

using pathio::Log;
using t_NavMeshCell = cl_PathNavMeshSegment::Cell;

namespace {

constexpr int kSize = cl_PathNavMeshSegment::ms_iSize;
// Fill map bytes from here up mark a border cell and carry its portal's index in m_Nodes; lower
// bytes are region numbers, with 0 for a cell that no flood fill has reached.
constexpr unsigned char kBorder = 0x80;
constexpr float kNewLink = 1e-7f;
// Per border side 0..3 (top, right, bottom, left): the side's extent and the step along it.
constexpr int kLinkSize[4][2] = {{1, 0}, {0, 1}, {1, 0}, {0, 1}};
constexpr int kLinkOffs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
// The flood fill's neighbours, in the grid search's order.
constexpr int kNeighbours[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                   {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
// The bytes of one node and of one link in a savegame record.
constexpr int kNodeBytes = 8 * 4, kLinkBytes = 3 * 4;

// A link counts as new until it has a cost: CalcLinks adds links with cost 0, below the threshold,
// while the 1.0 given by CreateLinkTo is above it and is left alone by RecalculateLinkWeights.
bool IsNew(stPathNodeLink const& link) { return link.m_fCost < kNewLink; }

}  // namespace

// ---- nodes ----

cl_PathNavmeshNode::cl_PathNavmeshNode(t_NavMeshCell const& start, t_NavMeshCell const& end,
                                       int direction, int fillID, float)
    : m_Start(start), m_End(end), m_Dir(direction), m_FillID(fillID) {}

// Links are kept at both ends, so each target must drop its link back or it would point at a
// destroyed node. One link is removed per link held here, which also covers a pair linked twice.
// Loaded links that have no target yet are skipped.
cl_PathNavmeshNode::~cl_PathNavmeshNode() {
  for (int i = 0; i < GetLinkCount(); ++i) {
    if (i_PathNode* other = GetLink(i)->m_pNode) other->RemoveFirstLinkTo(this);
  }
}

// ---- the segment ----

cl_PathNavMeshSegment::~cl_PathNavMeshSegment() { CleanUp(); }

// Destroying the nodes also removes the links that neighbouring segments hold to them, so those
// connections have to be built again afterwards.
void cl_PathNavMeshSegment::CleanUp() {
  m_Nodes.clear();
  m_pFillMap.reset();
  m_LoadedLinkIDs.clear();
}

cl_PathNavmeshNode* cl_PathNavMeshSegment::GetLink(int index) const {
  return index >= 0 && index < GetLinkCnt() ? m_Nodes[static_cast<size_t>(index)].get() : nullptr;
}

// The map is stored row by row from m_Pos, the top-left cell: the cell two to the right and one
// down is at index kSize + 2. A cell outside the segment, or a missing map, reads as 0, just like
// a wall.
unsigned char cl_PathNavMeshSegment::FillAt(t_NavMeshCell const& cell) const {
  if (!m_pFillMap || !Contains(cell)) return 0;
  return (*m_pFillMap)[static_cast<size_t>((cell.y - m_Pos.y) * kSize + (cell.x - m_Pos.x))];
}

// Reverses the marking done in Init: 0x82 gives the portal at index 2. Region numbers give null,
// as does an index with no node.
cl_PathNavmeshNode* cl_PathNavMeshSegment::NodeOfBorderCell(unsigned char fill) const {
  return fill >= kBorder ? GetLink(fill - kBorder) : nullptr;
}

// A null caretaker is refused before anything is changed. Without a map or a pattern no cell
// counts as passable, so the call succeeds but leaves a segment with no portals.
bool cl_PathNavMeshSegment::Init(cl_PathSegmentCaretaker* caretaker,
                                 t_NavMeshCell const& position) {
  if (!caretaker) return false;
  CleanUp();
  m_pCaretaker = caretaker;
  m_Pos = position;
  m_pFillMap = std::make_unique<std::array<unsigned char, kSize * kSize>>();
  m_pFillMap->fill(0);
  m_ChangeCounter = 0;
  cl_PathTerrainTypeMap* map = caretaker->GetMap();
  cl_PathTerrainTypePreferencePattern* pattern = caretaker->GetPattern();
  auto passable = [map, pattern](t_NavMeshCell const& cell) {
    return map && pattern && pattern->IsPassableInternal(map->GetTerrainType(cell.x, cell.y), true);
  };
  // Once around the border, clockwise from the top-left cell; each side ends before the next
  // corner, which starts the next side.
  t_NavMeshCell cell = position;
  unsigned char regions = 0;
  for (int side = 0; side < 4; ++side) {
    // One of the two extents is 1 and the other 0, so each side covers kSize - 1 cells and the
    // four sides together visit every border cell exactly once.
    int const steps = (kSize - 1) * (kLinkSize[side][0] + kLinkSize[side][1]);
    t_NavMeshCell const step{kLinkOffs[side][0], kLinkOffs[side][1]};
    bool open = false;
    t_NavMeshCell runStart, runLast;
    int runFill = 0;
    for (int i = 0; i < steps; ++i, cell = cell + step) {
      if (passable(cell)) {
        if (!open) runStart = cell;
        open = true;
        runLast = cell;
        unsigned char& fill =
            (*m_pFillMap)[static_cast<size_t>((cell.y - m_Pos.y) * kSize + (cell.x - m_Pos.x))];
        // The reference sees what the flood fill writes, so the region number must be read into
        // runFill after the fill and before the portal mark overwrites it. Later border cells of
        // the same region already hold that number and start no new fill.
        if (fill == 0) FloodFill(cell, m_pFillMap->data(), ++regions);
        runFill = fill;
        // The run's node is only added when the run closes, but m_Nodes.size() is already the
        // index it will get: with two portals finished, the third run marks its cells 0x82.
        fill = static_cast<unsigned char>(kBorder + m_Nodes.size());
      } else if (open) {
        m_Nodes.push_back(
            std::make_unique<cl_PathNavmeshNode>(runStart, runLast, side, runFill, 0.0f));
        open = false;
      }
    }
    // A run still open at the side's end reaches the next corner. Where that corner is a wall
    // and the run a single cell of the bottom or left side, the midpoint rounds down onto the
    // wall, and a search would be handed a waypoint no mover can stand on: such a run ends at
    // its own cell. Every other run keeps the corner, so its midpoint and weights stay.
    if (open) {
      t_NavMeshCell end = cell;
      if (!passable(cell) && cl_PathNavmeshNode::Midpoint(runStart, cell) == cell) end = runLast;
      m_Nodes.push_back(std::make_unique<cl_PathNavmeshNode>(runStart, end, side, runFill, 0.0f));
    }
  }
  return true;
}

// Spreads breadth-first over passable cells still at 0, diagonals included, and stays inside the
// segment. The start cell is marked without a passability test, so the caller must have made one,
// and it is not part of the returned count.
int cl_PathNavMeshSegment::FloodFill(t_NavMeshCell const& cell, unsigned char* fillMap,
                                     unsigned char id) {
  if (!fillMap || !Contains(cell) || !m_pCaretaker) return 0;
  cl_PathTerrainTypeMap* map = m_pCaretaker->GetMap();
  cl_PathTerrainTypePreferencePattern* pattern = m_pCaretaker->GetPattern();
  auto at = [this, fillMap](t_NavMeshCell const& c) -> unsigned char& {
    return fillMap[(c.y - m_Pos.y) * kSize + (c.x - m_Pos.x)];
  };
  at(cell) = id;
  int filled = 0;
  std::deque<t_NavMeshCell> queue{cell};
  while (!queue.empty()) {
    t_NavMeshCell const here = queue.front();
    queue.pop_front();
    for (auto const& offset : kNeighbours) {
      t_NavMeshCell const next{here.x + offset[0], here.y + offset[1]};
      if (!Contains(next) || at(next) != 0) continue;
      if (!map || !pattern ||
          !pattern->IsPassableInternal(map->GetTerrainType(next.x, next.y), true))
        continue;
      // Marking a cell as it is queued, not as it is taken out, keeps it from being queued again
      // by another neighbour.
      at(next) = id;
      ++filled;
      queue.push_back(next);
    }
  }
  return filled;
}

// Only the first change reports the segment to the caretaker; further ones just raise the count
// until Init sets it back to 0.
void cl_PathNavMeshSegment::IncrementChangeCounter() {
  if (m_ChangeCounter == 0 && m_pCaretaker) m_pCaretaker->MarkSegmentDirty(this);
  ++m_ChangeCounter;
}

// Links are made in pairs and skipped where they exist, so a repeated call adds no duplicates, and
// a border between two segments can be joined from either side once both have their portals.
bool cl_PathNavMeshSegment::CalcLinks() {
  if (m_Nodes.empty()) return false;
  auto link = [](cl_PathNavmeshNode* a, cl_PathNavmeshNode* b) {
    if (a->IsLinkedTo(b)) return;
    a->AddLink(b, 0.0f, 0.0f);
    b->AddLink(a, 0.0f, 0.0f);
  };
  // Portals of one region reach each other inside the segment.
  for (size_t i = 0; i < m_Nodes.size(); ++i) {
    for (size_t j = i + 1; j < m_Nodes.size(); ++j) {
      if (m_Nodes[i]->GetFillID() == m_Nodes[j]->GetFillID())
        link(m_Nodes[i].get(), m_Nodes[j].get());
    }
  }
  // Across: the cells just outside a portal, matched with the facing portals next door.
  for (auto const& node : m_Nodes) {
    int const dir = node->GetDir();
    // The outward direction is the walking direction of the previous side: for the top side, 0, (0
    // + 3) % 4 is 3, whose step is {0, -1}, one cell up.
    t_NavMeshCell const out{kLinkOffs[(dir + 3) % 4][0], kLinkOffs[(dir + 3) % 4][1]};
    t_NavMeshCell const step{kLinkOffs[dir][0], kLinkOffs[dir][1]};
    t_NavMeshCell const first = node->GetStart() + out, last = node->GetEnd() + out;
    cl_PathNavMeshSegment* other =
        m_pCaretaker ? m_pCaretaker->GetSegment(first.x, first.y) : nullptr;
    if (!other) continue;
    int const facing = (dir + 2) % 4;
    t_NavMeshCell cell = first;
    // The last cell is tested before the break, so both ends count. The guard ends the walk after
    // kSize + 1 cells even if it never meets the last one.
    for (int guard = 0; guard <= kSize; ++guard, cell = cell + step) {
      for (auto const& candidate : other->m_Nodes) {
        if (candidate->GetDir() != facing) continue;
        t_NavMeshCell const a = candidate->GetStart(), b = candidate->GetEnd();
        // Facing sides are walked in opposite directions, so a candidate's start may have the
        // larger coordinate; min and max make the test independent of that.
        bool const inY = cell.y >= std::min(a.y, b.y) && cell.y <= std::max(a.y, b.y);
        bool const inX = cell.x >= std::min(a.x, b.x) && cell.x <= std::max(a.x, b.x);
        if ((cell.x == a.x && inY) || (cell.y == a.y && inX)) link(node.get(), candidate.get());
      }
      if (cell == last) break;
    }
  }
  return true;
}

// Joins the first portal of each segment, wherever the two lie, with a fixed length and cost of 1
// in both directions.
bool cl_PathNavMeshSegment::CreateLinkTo(cl_PathNavMeshSegment* other) {
  if (!other || m_Nodes.empty() || other->m_Nodes.empty()) return false;
  cl_PathNavmeshNode* mine = m_Nodes.front().get();
  cl_PathNavmeshNode* theirs = other->m_Nodes.front().get();
  mine->AddLink(theirs, 1.0f, 1.0f);
  theirs->AddLink(mine, 1.0f, 1.0f);
  return true;
}

// Gives the same weights to the target's links back to this node. The opposite direction is then
// no longer new, which saves RecalculateLinkWeights a second search for the same pair.
void cl_PathNavMeshSegment::SetWeight(cl_PathNavmeshNode* from, stPathNodeLink& link, float length,
                                      float cost) {
  link.m_fLength = length;
  link.m_fCost = cost;
  i_PathNode* to = link.m_pNode;
  for (int i = 0; to && i < to->GetLinkCount(); ++i) {
    stPathNodeLink* back = to->GetLink(i);
    if (back->m_pNode != from) continue;
    back->m_fLength = length;
    back->m_fCost = cost;
  }
}

bool cl_PathNavMeshSegment::RecalculateLinkWeights(cl_PathGrid* grid) {
  if (!grid) return false;
  for (auto const& node : m_Nodes) {
    for (int i = 0; i < node->GetLinkCount(); ++i) {
      stPathNodeLink* link = node->GetLink(i);
      if (!link->m_pNode || !IsNew(*link)) continue;
      cl_PathGridData* found =
          grid->FindPathDirect(node->GetXYPos(), link->m_pNode->GetXYPos(), 0.0f);
      // Weights set before a failed search stay in place, so a later call only takes up the links
      // that are still new.
      if (!found) return false;
      SetWeight(node.get(), *link, static_cast<float>(found->GetStepTotal()),
                found->GetCompletionCost());
    }
  }
  Log().LogInfo("@Movement cl_PathNavMeshSegment::Update - End Update Segment %i/%i", m_Pos.x,
                m_Pos.y);
  return true;
}

// Compares the raw map bytes, so a border cell matches only cells marked for the same portal, not
// the inner cells of its region. A target outside the segment gives true without a look at the
// map.
bool cl_PathNavMeshSegment::IsReachableWithoutNavMesh(t_NavMeshCell const& a,
                                                      t_NavMeshCell const& b) const {
  if (!m_pCaretaker || !Contains(a)) return false;
  if (!Contains(b)) return true;
  return FillAt(a) == FillAt(b);
}

// The first cell must lie on a portal. The second may be an inner cell, whose byte is the region
// itself, or a border cell, whose region is taken from its node: with bytes 0x80 and 0x83, the
// fill IDs of portals 0 and 3 are compared.
bool cl_PathNavMeshSegment::IsValidPortalTo(t_NavMeshCell const& a, t_NavMeshCell const& b) const {
  if (!Contains(a) || !Contains(b)) return false;
  cl_PathNavmeshNode const* node = NodeOfBorderCell(FillAt(a));
  if (!node) return false;
  unsigned char const fillB = FillAt(b);
  int region = fillB;
  if (fillB >= kBorder) {
    cl_PathNavmeshNode const* nodeB = NodeOfBorderCell(fillB);
    if (!nodeB) return false;
    region = nodeB->GetFillID();
  }
  return node->GetFillID() == region;
}

// On a border cell the answer is that cell's own portal. Elsewhere it is the portal of the first
// cell's region whose midpoint is nearest to the second cell, by straight line and not by path
// cost.
cl_PathNavmeshNode* cl_PathNavMeshSegment::GetNearestLink(cl_PathGrid*, t_NavMeshCell const& a,
                                                          t_NavMeshCell const& b) const {
  if (!m_pCaretaker || m_Nodes.empty() || !Contains(a)) return nullptr;
  unsigned char const fill = FillAt(a);
  if (fill >= kBorder) return NodeOfBorderCell(fill);
  cl_PathNavmeshNode* nearest = nullptr;
  // Distances are compared squared, so this limit stands for 10,000 cells. If no portal of the
  // region is closer, or the cell has no region, the first portal is returned.
  float best = 100000000.0f;
  for (auto const& node : m_Nodes) {
    if (node->GetFillID() != fill) continue;
    t_NavMeshCell const mid = node->GetXYPos();
    float const dx = static_cast<float>(mid.x - b.x), dy = static_cast<float>(mid.y - b.y);
    float const distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      nearest = node.get();
    }
  }
  return nearest ? nearest : m_Nodes.front().get();
}

// ---- savegame ----

bool cl_PathNavMeshSegment::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (m_pCaretaker) m_pCaretaker->CollectObjects(stream);
  return true;
}

// Load reads the values back in exactly this order, so both must change together, along with
// kNodeBytes and kLinkBytes, which Load uses to check the counts.
bool cl_PathNavMeshSegment::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pCaretaker);
  stream << m_Pos.x << m_Pos.y << int32_t{kSize};
  std::array<unsigned char, kSize * kSize> fill{};
  if (m_pFillMap) fill = *m_pFillMap;
  stream.WriteBuffer(fill.data(), kSize * kSize);
  stream << static_cast<uint32_t>(m_Nodes.size());
  for (auto const& node : m_Nodes) {
    stream << node->GetDir() << node->GetEnd().x << node->GetEnd().y << node->GetFillID()
           << node->GetLinkCount();
    stream << node->GetStart().x << node->GetStart().y
           << static_cast<uint32_t>(node->GetLinkCount());
    for (int i = 0; i < node->GetLinkCount(); ++i) {
      stPathNodeLink const* link = node->GetLink(i);
      auto const* target = dynamic_cast<cl_PathNavmeshNode const*>(link->m_pNode);
      // Nodes are stored as the caretaker's IDs, since pointers mean nothing in a savegame; -1
      // stands for a target that cannot be looked up.
      stream << (m_pCaretaker && target ? m_pCaretaker->LookupNodeCollection(target) : -1);
      stream << link->m_fLength << link->m_fCost;
    }
  }
  return true;
}

bool cl_PathNavMeshSegment::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  CleanUp();
  // A savegame is outside input: the side and every count are checked against what a segment
  // can hold and the bytes left before anything is made, and a bad record fails whole.
  auto bad = [this](char const* what) {
    Log().LogError("@Movement #E cl_PathNavMeshSegment::Load - damaged record: %s", what);
    CleanUp();
    return false;
  };
  stream.ReadLinkID();
  int32_t side = 0;
  stream >> m_Pos.x >> m_Pos.y >> side;
  if (side != kSize) return bad("fill map side");
  m_pFillMap = std::make_unique<std::array<unsigned char, kSize * kSize>>();
  if (stream.ReadBuffer(m_pFillMap->data(), kSize * kSize) != kSize * kSize) return bad("fill map");
  uint32_t count = 0;
  stream >> count;
  // The fixed limit is tested first, so the multiplication only ever sees a count within it.
  if (count > static_cast<uint32_t>(ms_iMaxNodes) ||
      count * kNodeBytes > static_cast<uint32_t>(stream.BytesLeft())) {
    return bad("node count");
  }
  for (uint32_t n = 0; n < count; ++n) {
    int32_t dir = 0, fillID = 0, linkCount = 0;
    t_NavMeshCell start, end;
    uint32_t records = 0;
    stream >> dir >> end.x >> end.y >> fillID >> linkCount >> start.x >> start.y >> records;
    if (dir < 0 || dir > 3 || fillID < 0 || fillID > 255) return bad("node");
    if (records > static_cast<uint32_t>(ms_iMaxLinks) ||
        records * kLinkBytes > static_cast<uint32_t>(stream.BytesLeft())) {
      return bad("link count");
    }
    auto node = std::make_unique<cl_PathNavmeshNode>(start, end, dir, fillID, 0.0f);
    std::vector<int32_t> ids;
    for (uint32_t k = 0; k < records; ++k) {
      int32_t id = -1;
      float length = 0.0f, cost = 0.0f;
      stream >> id >> length >> cost;
      // The target may belong to a segment that is not loaded yet, so the link is added empty and
      // its ID kept aside. Link k of node n must stay matched to entry k of list n for
      // ResolveLoadedLinks.
      node->i_PathNode::AddLink(nullptr, length, cost);
      ids.push_back(id);
    }
    m_Nodes.push_back(std::move(node));
    m_LoadedLinkIDs.push_back(std::move(ids));
  }
  return true;
}

bool cl_PathNavMeshSegment::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  m_pCaretaker = yarvo::DynamicCast<cl_PathSegmentCaretaker>(stream.LinkSerializeable());
  return true;
}

// Needs the caretaker from LinkObjects and the nodes of the linked segments in place, because the
// IDs are looked up through the caretaker. Without one the targets stay null. The ID lists are
// dropped at the end, so a second call changes nothing.
void cl_PathNavMeshSegment::ResolveLoadedLinks() {
  for (size_t n = 0; n < m_Nodes.size() && n < m_LoadedLinkIDs.size(); ++n) {
    std::vector<int32_t> const& ids = m_LoadedLinkIDs[n];
    for (size_t k = 0; k < ids.size(); ++k) {
      stPathNodeLink* link = m_Nodes[n]->GetLink(static_cast<int>(k));
      if (link) link->m_pNode = m_pCaretaker ? m_pCaretaker->LookupNodeCollection(ids[k]) : nullptr;
    }
  }
  m_LoadedLinkIDs.clear();
}

// The borders are drawn as the scene's debug lines, which this build's scenes do not have yet:
// nothing is drawn.
// Each portal as a line from its first to its last cell, coloured by the region it opens.
int cl_PathNavMeshSegment::DrawSegmentBorders() {
  cl_PathFinder* finder = m_pCaretaker ? m_pCaretaker->GetFinder() : nullptr;
  if (!finder || !finder->GetTerrainScene() || !m_pCaretaker->GetMap()) return 0;
  static services::cl_RGBA const kRegionColours[] = {
      {1, 0, 0}, {0, 1, 0},    {0, 0, 1},    {1, 1, 0},    {0, 1, 1},
      {1, 0, 1}, {0.5f, 0, 0}, {0.5f, 1, 0}, {1, 0.5f, 0}, {0, 1, 0.5f},
  };
  for (auto const& node : m_Nodes) {
    int const fill = node->GetFillID();
    // The fill ID is used directly as the index: region 1 is green, and IDs from 10 up are white.
    services::cl_RGBA const colour = fill >= 0 && fill < static_cast<int>(std::size(kRegionColours))
                                         ? kRegionColours[fill]
                                         : services::cl_RGBA(1, 1, 1);
    m_pCaretaker->DrawDebugLine(m_pCaretaker->DebugViewPosition(node->GetStart()),
                                m_pCaretaker->DebugViewPosition(node->GetEnd()), colour);
  }
  return 1;
}

}  // namespace yarvo::playcore
