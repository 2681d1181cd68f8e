#include "playcore/PathGrid.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <queue>
#include <unordered_set>

#include "PathIO.h"
#include "playcore/PathFinder.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SimObject.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathGrid, cl_Root, 0)

using pathio::Log;
using t_GridCell = cl_PathGrid::Cell;

namespace {

constexpr float kMinFactor = 1e-7f;
constexpr float kImprovement = 0.001f;
constexpr int kClosedPerDistance = 8;
constexpr int kClosedBase = 20000;
// The most cells a pocket test looks at before it takes the start as free.
constexpr int kPocketCells = 4096;
constexpr float kEstimateCostLimit = 999999.9f;
constexpr float kEstimatePerStep = 1.4f;
constexpr float kFlatEstimate = 0.125f;
// Where a mover stuck without a portal looks for free ground: ships (pattern 7) on water.
constexpr int kShipPattern = 7;
constexpr float kShipSearchRadius = 5000.0f, kWalkerSearchRadius = 2000.0f;

// The eight neighbours in table order; a cell visits them from the second to the last, then
// the first.
constexpr int kOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

// floor(sqrt(n)) in integers, exact on every machine.
// How far around a start that stands on a wall the mesh search looks for the floor it leaves to.
constexpr int kStartFloorRings = 4;

// The passable cell nearest to `cell` within `rings` rings around it; of equally near ones the
// one nearest `toward` (where the search heads, as a cell search from `cell` would step first),
// then the first in reading order, so every peer picks the same. `cell` itself when there is none.
t_GridCell NearestPassable(cl_PathGrid const& grid, t_GridCell const& cell,
                           t_GridCell const& toward, int rings) {
  auto squared = [](t_GridCell const& a, t_GridCell const& b) {
    int64_t const dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
  };
  for (int ring = 1; ring <= rings; ++ring) {
    t_GridCell best = cell;
    bool found = false;
    for (int dy = -ring; dy <= ring; ++dy) {
      for (int dx = -ring; dx <= ring; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        t_GridCell const at{cell.x + dx, cell.y + dy};
        if (!grid.IsPassable(at, true)) continue;
        int64_t const near = squared(at, cell), bestNear = squared(best, cell);
        if (!found || near < bestNear ||
            (near == bestNear && squared(at, toward) < squared(best, toward))) {
          best = at;
          found = true;
        }
      }
    }
    if (found) return best;
  }
  return cell;
}

int64_t IntegerSqrt(int64_t n) {
  if (n <= 0) return 0;
  int64_t root = 0;
  int64_t bit = int64_t{1} << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// Whether a cell search could walk from `from` to `to` at all: every cell stepped on but the
// last must be passable (the first need not be). Walked backwards from `to`, so a target shut in
// a small pocket is answered after that pocket alone; at most each cell of the map once.
bool CellsConnected(cl_PathGrid const& grid, t_GridCell const& from, t_GridCell const& to,
                    bool strict, int width, int height) {
  if (from == to) return true;
  std::vector<unsigned char> seen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  auto key = [width](t_GridCell const& cell) {
    return static_cast<size_t>(cell.y) * static_cast<size_t>(width) + cell.x;
  };
  std::vector<t_GridCell> pending{to};
  seen[key(to)] = 1;
  while (!pending.empty()) {
    t_GridCell const here = pending.back();
    pending.pop_back();
    for (auto const& offset : kOffsets) {
      t_GridCell const next{here.x + offset[0], here.y + offset[1]};
      if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height) continue;
      if (next == from) return true;
      if (seen[key(next)] || !grid.IsPassable(next, strict)) continue;
      seen[key(next)] = 1;
      pending.push_back(next);
    }
  }
  return false;
}

// The grid's heuristic and step cost (cl_PathGrid::Heuristic and Cost), here where every
// reached neighbour's search step computes them in line.
inline float Distance(t_GridCell const& a, t_GridCell const& b) {
  int const dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
  return static_cast<float>(std::max(dx, dy) + 0.41 * std::min(dx, dy));
}

inline float StepCost(t_GridCell const& a, t_GridCell const& b, float factor, bool mesh) {
  if (mesh) {
    int64_t const dx = a.x - b.x, dy = a.y - b.y;
    return static_cast<float>(IntegerSqrt(dx * dx + dy * dy)) + factor;
  }
  float const h = Distance(a, b);
  return factor > kMinFactor ? h * factor : h;
}

// What a step from a cell's node to each of its neighbours costs and counts: the cost depends
// only on whether the step is straight or diagonal, so the eight steps share two sums.
struct st_StepsFrom {
  float straight, diagonal, steps;
};
[[gnu::always_inline]] inline st_StepsFrom StepsFrom(cl_PathGridData::st_Node const& node,
                                                     bool mesh) {
  t_GridCell const here{0, 0};
  return {StepCost(here, {1, 0}, node.m_fFactor, mesh) + node.m_fG,
          StepCost(here, {1, 1}, node.m_fFactor, mesh) + node.m_fG, 1.0f + node.m_fSteps};
}

// Whether two cells may share a segment. A cell's segment is the one placed at the corner of
// the cell's block, so cells of two blocks never share one; the leg-end test asks for the
// segments only where the cell lies in its target's block. The blocks are compared by the bits
// above the block's size (blocks rounded down): on the map, where the coordinates are not
// negative, that is the division's block; a cell off the map has no segment, so whatever blocks
// it is given there, the test's answer is false.
inline bool SameBlock(t_GridCell const& a, t_GridCell const& b) {
  constexpr int size = cl_PathSegmentCaretaker::s_iSegmentSize;
  static_assert(size > 0 && (size & (size - 1)) == 0, "blocks of a power of two");
  return static_cast<unsigned>((a.x ^ b.x) | (a.y ^ b.y)) < static_cast<unsigned>(size);
}

}  // namespace

// ---- search state ----

namespace {

// At most a few spare storages, each of a size a typical leg fills (larger lists and tables are
// let go). Searches run on the simulation's thread.
constexpr size_t kSpareStorages = 4;
constexpr size_t kSpareNodes = 8192, kSpareSlots = 16384;

// Set once the thread's spare storages are gone (at its exit): a search ended later keeps its own.
thread_local bool t_bSpareGone = false;

template <typename List>
void LetGoAbove(List& list, size_t most) {
  if (list.capacity() > most) List().swap(list);
}

}  // namespace

cl_PathGridData::cl_NodeStore::~cl_NodeStore() {
  if (m_pNodes) std::allocator<st_Node>().deallocate(m_pNodes, m_Capacity);
}

void cl_PathGridData::cl_NodeStore::Grow() {
  size_t const capacity = std::max<size_t>(64, 2 * m_Capacity);
  st_Node* const nodes = std::allocator<st_Node>().allocate(capacity);
  if (m_pNodes) {
    std::uninitialized_copy(m_pNodes, m_pNodes + m_Size, nodes);
    std::allocator<st_Node>().deallocate(m_pNodes, m_Capacity);
  }
  m_pNodes = nodes;
  m_Capacity = capacity;
}

std::vector<cl_PathGridData::st_Storage>* cl_PathGridData::SpareStorages() {
  struct st_Spare {
    std::vector<st_Storage> storages;
    ~st_Spare() { t_bSpareGone = true; }
  };
  if (t_bSpareGone) return nullptr;
  thread_local st_Spare spare;
  return &spare.storages;
}

void cl_PathGridData::SwapStorage(st_Storage& storage) {
  m_Nodes.swap(storage.nodes);
  m_MeshNodes.swap(storage.meshNodes);
  m_Open.swap(storage.open);
  m_Level.swap(storage.level);
  std::swap(m_Index, storage.index);
}

void cl_PathGridData::LeaveStorage() {
  if (m_Nodes.capacity() == 0) return;
  std::vector<st_Storage>* spare = SpareStorages();
  if (!spare || spare->size() >= kSpareStorages) return;
  LetGoAbove(m_Nodes, kSpareNodes);
  LetGoAbove(m_MeshNodes, kSpareNodes);
  LetGoAbove(m_Open, kSpareNodes);
  LetGoAbove(m_Level, kSpareNodes);
  if (m_Index.Capacity() > kSpareSlots) m_Index = cl_CellIndex();
  SwapStorage(spare->emplace_back());
}

void cl_PathGridData::EmptyStorage() {
  m_Nodes.clear();
  m_MeshNodes.clear();
  m_Open.clear();
  m_Level.clear();
  m_LevelHead = 0;
  m_Index.Clear();
}

cl_PathGridData::~cl_PathGridData() {
  EmptyStorage();
  LeaveStorage();
}

void cl_PathGridData::Reset() {
  EmptyStorage();
  m_LegCells.clear();
  m_bStartPending = false;
  m_iMaxClosedList = 0;
  m_fCostLimit = 0.0f;
  m_bMeshMode = false;
  m_StepTotal = -1;
  LeaveStorage();
}

// In line where the search reaches a cell; only growing the table is called.
[[gnu::always_inline]] inline void cl_PathGridData::cl_CellIndex::Set(int32_t key, int32_t node) {
  if (key != kNoKey) Reserve(1);
  st_Slot* const place = Locate(key);
  if (place->node < 0)
    Take(place, key, node);
  else
    place->node = node;
}

void cl_PathGridData::cl_CellIndex::Clear() {
  m_NoKey.node = -1;
  if (m_Used.empty()) return;
  // A table grown by one long leg stays mostly empty for the short legs after it: those empty
  // only the slots they took.
  if (4 * m_Used.size() < m_Slots.size()) {
    for (uint32_t slot : m_Used) m_Slots[slot] = {kNoKey, -1};
  } else {
    std::fill(m_Slots.begin(), m_Slots.end(), st_Slot{kNoKey, -1});
  }
  m_Used.clear();
}

void cl_PathGridData::cl_CellIndex::Grow() {
  std::vector<st_Slot> old;
  old.swap(m_Slots);
  size_t const size = old.empty() ? 64 : 2 * old.size();
  m_Slots.assign(size, st_Slot{kNoKey, -1});
  m_Shift = 32 - std::countr_zero(size);
  m_Used.clear();
  for (st_Slot const& entry : old) {
    if (entry.key != kNoKey) Set(entry.key, entry.node);
  }
}

[[gnu::always_inline]] inline void cl_PathGridData::PushOpen(int32_t node) {
  st_Node& entry = m_Nodes[static_cast<size_t>(node)];
  entry.m_Arrival = m_NextArrival++;
  float const f = entry.F();
  // Its arrival is the latest, so it goes after every entry of the level.
  if (InLevel(f)) {
    m_Level.push_back({f, entry.m_Arrival, node});
    return;
  }
  m_Open.push_back({f, entry.m_Arrival, node});
  std::push_heap(m_Open.begin(), m_Open.end(), st_After{});
}

[[gnu::always_inline]] inline int32_t cl_PathGridData::PopOpen() {
  for (;;) {
    st_OpenEntry entry;
    if (m_LevelHead < m_Level.size() &&
        (m_Open.empty() || st_After{}(m_Open.front(), m_Level[m_LevelHead]))) {
      entry = m_Level[m_LevelHead++];
      if (m_LevelHead == m_Level.size()) {
        m_Level.clear();
        m_LevelHead = 0;
      }
    } else if (!m_Open.empty()) {
      PopHeap(m_Open);
      entry = m_Open.back();
      m_Open.pop_back();
    } else {
      return -1;
    }
    st_Node const& node = m_Nodes[static_cast<size_t>(entry.node)];
    // An entry left behind when its node improved, or of a node closed since (whose arrival
    // is kNotOpen, which no entry carries).
    if (node.m_Arrival != entry.arrival) continue;
    // The level changes only while its list is empty, so its entries all keep its f.
    if (m_LevelHead == m_Level.size()) m_fLevel = entry.f;
    return entry.node;
  }
}

void cl_PathGridData::PlaceStart() {
  m_bStartPending = false;
  // The spare storage is empty, as this one is: the leg runs in whichever it holds.
  std::vector<st_Storage>* spare = SpareStorages();
  if (spare && !spare->empty()) {
    SwapStorage(spare->back());
    if (spare->back().nodes.capacity() == 0) spare->pop_back();
  }
  m_Nodes.push_back(m_PendingStart);
  if (m_bMeshMode) m_MeshNodes.push_back(m_pPendingPortal);
  int32_t const index = static_cast<int32_t>(m_Nodes.size()) - 1;
  m_Index.Set(m_PendingKey, index);
  PushOpen(index);
}

// ---- the grid ----

cl_PathGrid::~cl_PathGrid() { CleanUp(); }

float cl_PathGrid::Heuristic(t_GridCell const& a, t_GridCell const& b) { return Distance(a, b); }

float cl_PathGrid::Cost(t_GridCell const& a, t_GridCell const& b, float factor, bool mesh) {
  return StepCost(a, b, factor, mesh);
}

bool cl_PathGrid::Init(cl_PathTerrainTypeInfo* info, int patternID, cl_PathFinder* finder,
                       cl_SimWorld* world) {
  if (m_bInitialized || !finder || !world || !info) return false;
  m_pFinder = finder;
  m_pWorld = world;
  int const mapID = info->GetID();
  cl_PathTerrainTypePreferencePattern* pattern = finder->GetPrefPattern(patternID);
  if (!pattern) {
    Log().LogError(
        "@Movement #E cl_PathGrid::Init - Grid with ID %i - could not find PrefPatternwith ID %i!",
        mapID, patternID);
    return false;
  }
  if (pattern->GetNumberOfValues() == 0) {
    Log().LogError(
        "@Movement #E cl_PathGrid::Init - Grid with ID %i - Usage of PrefPattern with no Values!",
        mapID);
    return false;
  }
  cl_PathTerrainTypeMap* map = info->GetMap();
  int const width = map ? map->GetWidth() : -1, height = map ? map->GetHeight() : -1;
  if (!map || width < 0 || height < 0) {
    Log().LogError("@Movement #E cl_PathGrid::Init - Grid with ID %i - Map Size Invalid (%i,%i)",
                   mapID, width, height);
    return false;
  }
  m_pPattern = pattern;
  m_PatternID = patternID;
  m_pMap = map;
  m_MapID = mapID;
  m_Width = width;
  m_Height = height;
  m_bSetUp = m_bSingleLeg = m_bRestart = m_bRelaxed = false;
  m_pCurrent = nullptr;
  m_pCaretaker = nullptr;
  m_pLastPortalSegment = nullptr;
  m_State = EN_PATHSTATE_IDLE;
  m_bInitialized = true;
  return true;
}

bool cl_PathGrid::CleanUp() {
  if (!m_bInitialized) return false;
  m_pCurrent = nullptr;
  m_pMeshSearch.reset();
  m_pDirectSearch.reset();
  m_bSetUp = false;
  m_bInitialized = false;
  return true;
}

unsigned char cl_PathGrid::TypeAt(int x, int y) const { return m_pMap->GetTerrainType(x, y); }

inline unsigned char const* cl_PathGrid::TypeRows() const {
  return m_pMap->GetTypeRowsSized(m_Width, m_Height);
}

// In line: a leg's completion test asks for two segments at every search step.
inline cl_PathSegmentCaretaker* cl_PathGrid::Caretaker() {
  if (!m_pCaretaker && m_pMap) m_pCaretaker = m_pMap->GetSegmentCaretaker(m_PatternID);
  return m_pCaretaker;
}

inline cl_PathNavMeshSegment* cl_PathGrid::SegmentOf(t_GridCell const& cell) {
  cl_PathSegmentCaretaker* caretaker = Caretaker();
  return caretaker ? caretaker->GetSegment(cell.x, cell.y) : nullptr;
}

bool cl_PathGrid::IsPassable(t_GridCell const& cell, bool strict) const {
  if (!m_pMap || !m_pPattern || cell.x < 0 || cell.y < 0 || cell.x >= m_Width || cell.y >= m_Height)
    return false;
  return m_pPattern->IsPassableInternal(TypeAt(cell.x, cell.y), strict);
}

bool cl_PathGrid::IsShutIn(t_GridCell const& start, t_GridCell const& target,
                           t_GridCell const& other) const {
  if (start == target || start == other) return false;
  if (start.x < 0 || start.y < 0 || start.x >= m_Width || start.y >= m_Height) return false;
  bool const strict = IsPassable(start, true);
  auto key = [this](t_GridCell const& cell) {
    return static_cast<int64_t>(cell.y) * m_Width + cell.x;
  };
  // Nearest to `other` first: where both lie in one open field the walk meets it in about as
  // many cells as they are apart. Ties go by key, so the walk is the same on every peer.
  using t_Entry = std::pair<float, int64_t>;
  std::priority_queue<t_Entry, std::vector<t_Entry>, std::greater<t_Entry>> pending;
  std::unordered_set<int64_t> seen{key(start)};
  pending.push({Heuristic(start, other), key(start)});
  while (!pending.empty()) {
    if (static_cast<int>(seen.size()) > kPocketCells) return false;
    int64_t const at = pending.top().second;
    pending.pop();
    t_GridCell const here{static_cast<int>(at % m_Width), static_cast<int>(at / m_Width)};
    for (auto const& offset : kOffsets) {
      t_GridCell const next{here.x + offset[0], here.y + offset[1]};
      if (next == target || next == other) return false;
      if (!IsPassable(next, strict) || !seen.insert(key(next)).second) continue;
      pending.push({Heuristic(next, other), key(next)});
    }
  }
  return true;
}

t_GridCell cl_PathGrid::FloorBeside(t_GridCell const& start, t_GridCell const& toward) const {
  if (IsPassable(start, true)) return start;
  t_GridCell const nearest = NearestPassable(*this, start, toward, kStartFloorRings);
  if (nearest == start || !IsShutIn(nearest, toward, toward)) return nearest;
  // The floor nearest the target is a room shut off from it (a building's sealed inside, whose
  // wall a mover stands on): the wall is left to the nearest floor that does lead on, if any.
  for (int ring = 1; ring <= kStartFloorRings; ++ring) {
    for (int dy = -ring; dy <= ring; ++dy) {
      for (int dx = -ring; dx <= ring; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        t_GridCell const at{start.x + dx, start.y + dy};
        if (IsPassable(at, true) && !IsShutIn(at, toward, toward)) return at;
      }
    }
  }
  return nearest;
}

int cl_PathGrid::SetupPath(cl_PathGridData* data) {
  if (!m_bInitialized || !m_pPattern || !data) return EN_PATHSTATE_ERROR_NOT_READY;
  std::string const name = pathio::Str(m_pMap->GetFilename());
  if (!IsPassable(data->m_Start, true)) {
    // A mover standing on impassable ground may still walk off it.
    m_bRelaxed = true;
    services::cl_Vector3 const at = m_pMap->Convert2DTo3D(data->m_Start);
    Log().LogWarning(
        "@Movement cl_PathGrid::SetupPath - Grid on Info %s - Cannot Travel Start Field "
        "(%0.2f,%0.2f,%0.2f)",
        name.c_str(), at.x, at.y, at.z);
  }
  if (!IsPassable(data->m_LegTarget, true)) {
    services::cl_Vector3 const at = m_pMap->Convert2DTo3D(data->m_LegTarget);
    Log().LogError(
        "@Movement #E cl_PathGrid::SetupPath - Grid on Info %s - Cannot Travel End Field "
        "(%0.2f,%0.2f,%0.2f)",
        name.c_str(), at.x, at.y, at.z);
    return EN_PATHSTATE_ERROR_BLOCKED;
  }
  if (data->m_bMeshMode && !Caretaker()) {
    Log().LogError("@Movement #E cl_PathGrid::SetupPath - could not get caretaker for patternID %i",
                   m_PatternID);
    return EN_PATHSTATE_ERROR_NO_NAVMESH;
  }
  if (data->m_bMeshMode && (!SegmentOf(data->m_Start) || !SegmentOf(data->m_LegTarget))) {
    Log().LogError(
        "@Movement #E cl_PathGrid::SetupPath - Grid on Info %s - start or end segment not found",
        name.c_str());
    return EN_PATHSTATE_ERROR_NOT_READY;
  }
  m_bSetUp = true;
  data->m_bRunning = true;
  data->m_bLevels = !data->m_bMeshMode && m_pPattern->HasNoInfiniteFactor();
  cl_PathGridData::st_Node start;
  start.x = data->m_Start.x;
  start.y = data->m_Start.y;
  start.m_fFactor = m_pPattern->GetFactor(TypeAt(start.x, start.y));
  data->m_HeuristicTarget = data->m_LegTarget;
  i_PathNode* startPortal = nullptr;
  if (data->m_bMeshMode) {
    int const result = SetupMeshStart(*data, start, startPortal);
    if (result != EN_PATHSTATE_IDLE) return result;
  }
  start.m_fH = StepCost(data->m_Start, data->m_HeuristicTarget, start.m_fFactor, data->m_bMeshMode);
  // Placed by the leg's first step, in the storage the last ended leg left.
  data->m_PendingStart = start;
  data->m_pPendingPortal = startPortal;
  data->m_PendingKey = m_Width * data->m_Start.y + data->m_Start.x;
  data->m_bStartPending = true;
  int64_t const dx = data->m_Start.x - data->m_LegTarget.x,
                dy = data->m_Start.y - data->m_LegTarget.y;
  int64_t const limit = kClosedPerDistance * IntegerSqrt(dx * dx + dy * dy) + kClosedBase;
  data->m_iMaxClosedList = static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
  // Each leg gets its own budget: a count summed over legs would fail long paths.
  data->m_iClosedNodes = 0;
  m_pCurrent = data;
  return EN_PATHSTATE_IDLE;
}

int cl_PathGrid::SetupNextLeg(t_GridCell const& start, cl_PathGridData* data) {
  if (!data) return EN_PATHSTATE_ERROR_NOT_READY;
  if (m_Waypoints.size() < 2) return EN_PATHSTATE_PROCESSING;
  data->Reset();
  data->m_Start = start;
  data->m_LegTarget = m_Waypoints.size() > 2 ? m_Waypoints[2] : m_Waypoints[1];
  // A waypoint between segments may lie on ground closed after the mesh was weighed (a cut made
  // since, or a link on a wall's edge): the leg ends on the open cell nearest to it instead of
  // failing the whole path. Only the path's own end must be open as asked.
  if (m_Waypoints.size() > 3 && !IsPassable(data->m_LegTarget, true))
    data->m_LegTarget = NearestPassable(*this, data->m_LegTarget, m_Waypoints[3], kStartFloorRings);
  m_Waypoints.pop_front();
  int const result = SetupPath(data);
  return result < 100 ? EN_PATHSTATE_PARTIAL : result;
}

int cl_PathGrid::FindPath(t_GridCell const& start, t_GridCell const& end) {
  if (!m_bInitialized || !m_pPattern) return EN_PATHSTATE_ERROR_NOT_READY;
  m_bSingleLeg = false;
  m_bRestart = false;
  m_pLastPortalSegment = nullptr;
  if (m_pCurrent == m_pMeshSearch.get()) m_pCurrent = nullptr;
  m_pMeshSearch = std::make_unique<cl_PathGridData>();
  m_Waypoints.clear();
  m_ResultCells.clear();
  cl_PathGridData& data = *m_pMeshSearch;
  data.m_Start = start;
  data.m_LegTarget = end;
  data.m_bMeshMode = m_pMap->AllowsSegmenting();
  if (data.m_bMeshMode) {
    if (!Caretaker()) {
      Log().LogError(
          "@Movement #E cl_PathGrid::FindPath - could not get caretaker for patternID %i",
          m_PatternID);
      return EN_PATHSTATE_ERROR_NO_NAVMESH;
    }
    cl_PathNavMeshSegment* from = SegmentOf(start);
    cl_PathNavMeshSegment* to = SegmentOf(end);
    if (!from || !to) return EN_PATHSTATE_ERROR_NO_NAVMESH;
    if (from == to && from->IsReachableWithoutNavMesh(start, end)) data.m_bMeshMode = false;
  }
  if (!data.m_bMeshMode) return SetupPath(&data);
  // The mesh search runs to its end here; the cell legs between its waypoints follow, one
  // expansion a step, from the next SingleStepPath on.
  int const setup = SetupPath(&data);
  if (IsPathError(setup)) return setup;
  while (data.m_bRunning) {
    if (IsPathError(SingleStepPath())) break;
  }
  if (!data.m_bFound) {
    Log().LogError("@Movement #E cl_PathGrid::FindPath - could not find path on navmesh");
    return EN_PATHSTATE_ERROR_NO_NAVMESH;
  }
  m_Waypoints.assign(data.m_LegCells.begin(), data.m_LegCells.end());
  m_ResultCells.clear();
  data.Reset();
  m_bRestart = true;
  return EN_PATHSTATE_FINISHED;
}

int cl_PathGrid::SetupMeshStart(cl_PathGridData& data, cl_PathGridData::st_Node& start,
                                i_PathNode*& startPortal) {
  // A start on a wall (a mover's position rounded onto one) lies in no region of its segment:
  // the search sets out from the region of the floor beside it, which the first cell leg
  // reaches, instead of from whatever region the segment lists first.
  t_GridCell const from = FloorBeside(data.m_Start, data.m_LegTarget);
  cl_PathNavMeshSegment* segment = SegmentOf(from);
  cl_PathNavmeshNode* node = segment ? segment->GetNearestLink(this, from, data.m_Start) : nullptr;
  if (!node) {
    Log().LogError(
        "@Movement #E cl_PathGrid::SetupPath - could not get any link on start Segment. This "
        "probably is a "
        "fatal error and this unit seems to be stuck");
    if (m_bRelaxed && m_pWorld) {
      cl_SimWorld::t_SearchPoint free;
      free.m_Center = m_pMap->Convert2DTo3D(data.m_Start);
      bool const ship = m_PatternID == kShipPattern;
      free.m_PosType = ship ? EN_POSTYPE_WATER : EN_POSTYPE_GROUND;
      free.m_fRadius = ship ? kShipSearchRadius : kWalkerSearchRadius;
      if (m_pWorld->FindPosition(&free, nullptr))
        data.m_Start = m_pMap->Convert3DTo2D(free.m_Result);
    }
    segment = SegmentOf(data.m_Start);
    node = segment ? segment->GetNearestLink(this, data.m_Start, data.m_Start) : nullptr;
  }
  float offset = 0.0f;
  start.x = data.m_Start.x;
  start.y = data.m_Start.y;
  start.m_fFactor = 1.0f;
  if (node) {
    t_GridCell const at = node->GetXYPos();
    start.x = at.x;
    start.y = at.y;
    start.m_fFactor = node->GetMovementFactor();
    startPortal = node;
    offset = Heuristic(data.m_Start, at);
  }
  cl_PathNavMeshSegment* last = SegmentOf(data.m_LegTarget);
  cl_PathNavmeshNode* end =
      last ? last->GetNearestLink(this, data.m_LegTarget, data.m_LegTarget) : nullptr;
  if (end) {
    data.m_HeuristicTarget = end->GetXYPos();
  } else {
    Log().LogError(
        "@Movement #E cl_PathGrid::SetupPath - could not get a link in end current segment with "
        "pos %i/%i",
        data.m_LegTarget.x, data.m_LegTarget.y);
  }
  data.m_StepTotal =
      static_cast<int32_t>(Heuristic(data.m_HeuristicTarget, data.m_LegTarget) + offset);
  return EN_PATHSTATE_IDLE;
}

void cl_PathGrid::LogUnreachable(cl_PathGridData const& data) const {
  char const* name = nullptr;
  if (m_pWorld) {
    if (cl_SimObject* object = m_pWorld->GetObjectByID(m_MapID)) name = object->GetName();
  }
  services::cl_Vector3 const from = m_pMap->Convert2DTo3D(data.m_Start);
  services::cl_Vector3 const to = m_pMap->Convert2DTo3D(data.m_LegTarget);
  Log().LogError(
      "@Movement #E cl_PathGrid::SingleStepPath - EN_PATHSTATE_ERROR_UNREACHABLE, A* found no Path "
      "in map "
      "%d(%s)between the desired points %.0f/%.0f and %.0f/%.0f",
      m_MapID, name ? name : "(null)", from.x, from.z, to.x, to.z);
}

int cl_PathGrid::SingleStepPath() {
  if (!m_bSetUp || !m_bInitialized || !m_pCurrent) return EN_PATHSTATE_ERROR_NOT_READY;
  if (m_State != EN_PATHSTATE_IDLE) {
    int const state = m_State;
    CleanUp();
    return state;
  }
  cl_PathGridData& data = *m_pCurrent;
  if (m_bRestart) {
    m_bRestart = false;
    if (!m_Waypoints.empty()) {
      int const result = SetupNextLeg(m_Waypoints.front(), &data);
      return result == EN_PATHSTATE_PARTIAL ? EN_PATHSTATE_PROCESSING : result;
    }
  }
  if (data.m_bStartPending) data.PlaceStart();
  bool legEnded = false;
  return Step(data, Expansion(), legEnded);
}

int cl_PathGrid::StepPath(int budget, int& taken) {
  taken = 0;
  int result = EN_PATHSTATE_PROCESSING;
  auto const ends = [](int step) {
    return step == EN_PATHSTATE_FINISHED || step == EN_PATHSTATE_PARTIAL || IsPathError(step);
  };
  while (taken < budget) {
    // A step that sets something up (a restart's next leg, a leg's start to place) or finds the
    // search not ready takes the whole way; the steps after it run in a row on what it left,
    // up to the next leg's end.
    if (!m_bSetUp || !m_bInitialized || !m_pCurrent || m_State != EN_PATHSTATE_IDLE || m_bRestart ||
        m_pCurrent->m_bStartPending) {
      ++taken;
      result = SingleStepPath();
      if (ends(result)) return result;
      continue;
    }
    cl_PathGridData& data = *m_pCurrent;
    st_Expansion const expansion = Expansion();
    bool legEnded = false;
    while (taken < budget && !legEnded) {
      ++taken;
      result = Step(data, expansion, legEnded);
      if (ends(result)) return result;
    }
  }
  return result;
}

inline cl_PathGrid::st_Expansion cl_PathGrid::Expansion() const {
  return {TypeRows(), m_pPattern, cl_PathTerrainTypePreferencePattern::InternalKinds(!m_bRelaxed),
          m_Width, m_Height};
}

[[gnu::always_inline]] inline int cl_PathGrid::Step(cl_PathGridData& data,
                                                    st_Expansion const& expansion, bool& legEnded) {
  int32_t const index = data.PopOpen();
  if (index < 0) {
    LogUnreachable(data);
    data.Reset();
    data.m_bRunning = false;
    return EN_PATHSTATE_ERROR_UNREACHABLE;
  }
  cl_PathGridData::st_Node& node = data.m_Nodes[static_cast<size_t>(index)];
  node.m_Arrival = cl_PathGridData::kNotOpen;
  ++data.m_iClosedNodes;
  // The limit bounds the work spent on a target that cannot be reached. A leg whose cells do
  // connect gets the whole map as its limit instead: a cell is closed at most once, so it
  // cannot fail on the limit however large the map is.
  int64_t const cells = static_cast<int64_t>(m_Width) * m_Height;
  if (data.m_iClosedNodes > data.m_iMaxClosedList && !data.m_bMeshMode &&
      data.m_iMaxClosedList < cells &&
      CellsConnected(*this, data.m_Start, data.m_LegTarget, !m_bRelaxed, m_Width, m_Height)) {
    data.m_iMaxClosedList = static_cast<int32_t>(std::min<int64_t>(cells, INT32_MAX));
  }
  if (data.m_iClosedNodes > data.m_iMaxClosedList) {
    Log().LogError(
        "@Movement #E cl_PathGrid::SingleStepPath - EN_PATHSTATE_ERROR_UNREACHABLE because "
        "m_iClosedNodes %i "
        "exeeds m_iMaxClosedList Size %i",
        data.m_iClosedNodes, data.m_iMaxClosedList);
    data.Reset();
    data.m_bRunning = false;
    return EN_PATHSTATE_ERROR_UNREACHABLE;
  }
  if (data.m_fCostLimit > kMinFactor && node.F() > data.m_fCostLimit) {
    data.Reset();
    data.m_bRunning = false;
    return EN_PATHSTATE_ERROR_UNREACHABLE;
  }
  if (m_pExpansionObserver) m_pExpansionObserver(m_pObserverContext, node.x, node.y, node.F());
  int result = EN_PATHSTATE_PROCESSING;
  if (CompleteLeg(data, index, result)) {
    legEnded = true;
    return result;
  }
  // A search over cells, the most steps by far, goes to its expansion straight.
  if (data.m_bMeshMode)
    ExpandNeighbours(data, index, expansion);
  else
    ExpandCells<false>(data, index, expansion);
  return EN_PATHSTATE_PROCESSING;
}

template <bool Mesh>
[[gnu::always_inline]] inline bool cl_PathGrid::Reach(cl_PathGridData& data, int32_t index,
                                                      t_GridCell const& next, int32_t key, float g,
                                                      float steps, float factor,
                                                      i_PathNode* meshNode) {
  cl_PathGridData::cl_CellIndex::st_Slot* const place = data.m_Index.Locate(key);
  int32_t const known = place->node;
  if (known < 0) {
    cl_PathGridData::st_Node& fresh = data.m_Nodes.emplace_back();
    fresh.x = next.x;
    fresh.y = next.y;
    fresh.m_Parent = index;
    fresh.m_fG = g;
    fresh.m_fFactor = factor;
    fresh.m_fSteps = steps;
    fresh.m_fH = StepCost(next, data.m_HeuristicTarget, fresh.m_fFactor, Mesh);
    if (Mesh) data.m_MeshNodes.push_back(meshNode);
    int32_t const added = static_cast<int32_t>(data.m_Nodes.size()) - 1;
    data.m_Index.Take(place, key, added);
    data.PushOpen(added);
    if (!Mesh) m_pFinder->DebugSetPixel(next.x, next.y, 0xff00);
    return false;
  }
  cl_PathGridData::st_Node& other = data.m_Nodes[static_cast<size_t>(known)];
  if (!(g <= other.m_fG - kImprovement)) return false;
  if (data.m_Nodes[static_cast<size_t>(index)].m_Parent == known) {
    Log().LogError(
        "@PATHGRID cl_PathGrid::SingleStepPath - cyclic parent child connection - AHRG!");
    return false;
  }
  other.m_fG = g;
  other.m_Parent = index;
  other.m_fSteps = steps;
  // Closed nodes are not reopened; an open one takes its new place behind its equals.
  if (other.IsOpen()) data.PushOpen(known);
  return known == index;
}

void cl_PathGrid::ExpandNeighbours(cl_PathGridData& data, int32_t index,
                                   st_Expansion const& expansion) {
  if (data.m_bMeshMode && data.m_MeshNodes[static_cast<size_t>(index)]) {
    // A portal's neighbours are its links, from the second to the last, then the first.
    i_PathNode* node = data.m_MeshNodes[static_cast<size_t>(index)];
    int const links = node->GetLinkCount();
    if (links == 0) {
      Log().LogError(
          "@Movement #E cl_PathGrid::SingleStepPath - Grid with ID %i - Tried to step next from "
          "isolated Node "
          "(without Links)!",
          m_MapID);
      return;
    }
    for (int k = 1; k <= links; ++k) {
      t_GridCell next;
      if (!node->GetLinkPos(k % links, next)) continue;
      stPathNodeLink const* link = node->GetLink(k % links);
      // Read again for each link: a link back onto the portal itself may have improved it.
      cl_PathGridData::st_Node const& from = data.m_Nodes[static_cast<size_t>(index)];
      float const g =
          StepCost({from.x, from.y}, next, from.m_fFactor, data.m_bMeshMode) + from.m_fG;
      float const steps = static_cast<float>(static_cast<int>(link->m_fLength)) + from.m_fSteps;
      data.m_Index.Reserve(1);
      Reach<true>(data, index, next, m_Width * next.y + next.x, g, steps, link->m_fCost,
                  link->m_pNode);
    }
    return;
  }
  if (data.m_bMeshMode)
    ExpandCells<true>(data, index, expansion);
  else
    ExpandCells<false>(data, index, expansion);
}

template <bool Mesh>
void cl_PathGrid::ExpandCells(cl_PathGridData& data, int32_t index, st_Expansion const& expansion) {
  cl_PathGridData::st_Node const& current = data.m_Nodes[static_cast<size_t>(index)];
  // Room for all eight neighbours at once: each reach finds its cell's place in one probe.
  data.m_Index.Reserve(8);
  // Each neighbour's type is read once, for its passability and its factor.
  unsigned char const* const rows = expansion.rows;
  int const x = current.x, y = current.y;  // Reach may move the nodes
  st_StepsFrom from = StepsFrom(current, Mesh);
  // Read once here: the reaches' stores could otherwise make the compiler read them again for
  // every neighbour.
  cl_PathTerrainTypePreferencePattern const* const pattern = expansion.pattern;
  t_GridCell const target = data.m_LegTarget;
  int const width = expansion.width, height = expansion.height;
  // A neighbour of the given type and cell key: the leg's target, or a cell the pattern lets the
  // search step on, is reached.
  uint8_t const passable = expansion.passable;
  auto const reach = [&](int k, t_GridCell const& next, int32_t key, unsigned char type)
      __attribute__((always_inline)) {
    if (!pattern->IsOfKinds(type, passable) && next != target) return;
    // A mesh search from a start without portal walks cells that stand for no node.
    float const factor = Mesh ? 0.0f : pattern->GetFactor(type);
    // The table's even entries are the straight steps.
    float const g = k % 2 == 0 ? from.straight : from.diagonal;
    // A cell outside the map may share the key of the cell stepped from: where that improved
    // it, the steps after it start from its new cost, as they would have read it.
    if (Reach<Mesh>(data, index, next, key, g, from.steps, factor, nullptr))
      from = StepsFrom(data.m_Nodes[static_cast<size_t>(index)], Mesh);
  };
  if (rows && x > 0 && y > 0 && x + 1 < width && y + 1 < height) {
    // Away from the map's edge every neighbour lies inside it, a fixed way along the rows, and
    // its key (row times width plus column) the cell's own key that same way on.
    int32_t const here = width * y + x;
    unsigned char const* const at = rows + here;
    int32_t const along[8] = {-width, 1 - width, 1, 1 + width, width, width - 1, -1, -1 - width};
#pragma GCC unroll 8
    for (int k = 1; k <= 8; ++k) {
      int const* offset = kOffsets[k % 8];
      int32_t const step = along[k % 8];
      reach(k, {x + offset[0], y + offset[1]}, here + step, at[step]);
    }
    return;
  }
  for (int k = 1; k <= 8; ++k) {
    int const* offset = kOffsets[k % 8];
    t_GridCell const next{x + offset[0], y + offset[1]};
    bool const inside = next.x >= 0 && next.y >= 0 && next.x < width && next.y < height;
    if (!inside && next != target) continue;
    reach(k, next, width * next.y + next.x,
          rows && inside ? rows[static_cast<size_t>(next.y) * static_cast<size_t>(width) +
                                static_cast<size_t>(next.x)]
                         : TypeAt(next.x, next.y));
  }
}

// In line: every step asks whether its node ends the leg, and few do.
[[gnu::always_inline]] inline bool cl_PathGrid::CompleteLeg(cl_PathGridData& data, int32_t index,
                                                            int& result) {
  cl_PathGridData::st_Node const& node = data.m_Nodes[static_cast<size_t>(index)];
  t_GridCell const cell{node.x, node.y};
  // A cell leg also ends where it enters the segment of its target through a portal that opens
  // into the target's region: the next leg starts there.
  bool portal = false;
  cl_PathNavMeshSegment* segment = nullptr;
  // Once the caretaker is made, the block test goes first: most cells lie outside their target's
  // block, and it is cheaper than the waypoints' count. Until then the caretaker is asked as
  // before (it is made on first need, from the map as it is then).
  bool const mayEnter =
      m_pCaretaker ? SameBlock(cell, data.m_LegTarget) && m_Waypoints.size() >= 2
                   : m_Waypoints.size() >= 2 && Caretaker() && SameBlock(cell, data.m_LegTarget);
  if (mayEnter) {
    segment = SegmentOf(cell);
    portal = segment && segment != m_pLastPortalSegment && segment == SegmentOf(data.m_LegTarget) &&
             segment->IsValidPortalTo(cell, data.m_LegTarget);
  }
  if (!portal && cell != data.m_HeuristicTarget) return false;
  if (portal) m_pLastPortalSegment = segment;
  result = EndLeg(data, index);
  return true;
}

int cl_PathGrid::EndLeg(cl_PathGridData& data, int32_t index) {
  cl_PathGridData::st_Node const& node = data.m_Nodes[static_cast<size_t>(index)];
  t_GridCell const cell{node.x, node.y};
  data.m_bRunning = false;
  data.m_bFound = true;
  data.m_fCompletionCost = node.F();
  data.m_StepTotal += static_cast<int32_t>(node.m_fSteps);
  // The cells from the leg's end back to its start, then turned round.
  std::vector<t_GridCell>& cells = data.m_LegCells;
  cells.clear();
  for (int32_t at = index; at >= 0;) {
    cl_PathGridData::st_Node& step = data.m_Nodes[static_cast<size_t>(at)];
    cells.push_back({step.x, step.y});
    at = step.m_Parent;
    step.m_Parent = -1;
  }
  if (data.m_bMeshMode) {
    // The waypoints: the start, the first cell in each segment entered, and the end.
    cells.push_back(data.m_Start);
    std::reverse(cells.begin(), cells.end());
    cl_PathNavMeshSegment* previous = SegmentOf(cells.front());
    size_t kept = 1;
    for (size_t i = 1; i < cells.size(); ++i) {
      cl_PathNavMeshSegment* here = SegmentOf(cells[i]);
      if (!(here && here == previous)) cells[kept++] = cells[i];
      previous = here;
    }
    cells.resize(kept);
    cells.push_back(data.m_LegTarget);
    return EN_PATHSTATE_PROCESSING;
  }
  std::reverse(cells.begin(), cells.end());
  // The mover walks the last stretch of every leg itself: it receives the leg without its
  // last two cells and without its first (a leg of three cells or fewer keeps its first).
  if (cells.size() > 1) cells.pop_back();
  if (cells.size() > 1) cells.pop_back();
  auto const first = cells.begin() + (cells.size() > 1 ? 1 : 0);
  // A path's legs hand their cells on to the result; a direct search keeps its leg as well.
  m_ResultCells.insert(m_ResultCells.end(), first, cells.end());
  if (!m_bSingleLeg)
    cells.clear();
  else
    cells.erase(cells.begin(), first);
  if (m_bSingleLeg) return EN_PATHSTATE_FINISHED;
  int const next = SetupNextLeg(cell, &data);
  if (next != EN_PATHSTATE_PROCESSING) return next;
  if (&data == m_pMeshSearch.get() && cell == data.m_LegTarget) {
    m_Waypoints.clear();
    data.Reset();
    data.m_bRunning = false;
    data.m_bFound = true;
    return EN_PATHSTATE_FINISHED;
  }
  return EN_PATHSTATE_PROCESSING;
}

cl_PathGridData* cl_PathGrid::FindPathDirect(t_GridCell const& start, t_GridCell const& end,
                                             float costLimit) {
  m_ResultCells.clear();
  m_bSingleLeg = true;
  if (m_pCurrent == m_pDirectSearch.get()) m_pCurrent = nullptr;
  m_pDirectSearch = std::make_unique<cl_PathGridData>();
  cl_PathGridData& data = *m_pDirectSearch;
  data.m_Start = start;
  data.m_LegTarget = end;
  data.m_bMeshMode = false;
  data.m_fCostLimit = costLimit;
  if (SetupPath(&data) < 100) {
    while (data.m_bRunning) {
      if (IsPathError(SingleStepPath())) break;
    }
  }
  m_bSingleLeg = false;
  return data.m_bFound ? &data : nullptr;
}

float cl_PathGrid::EstimateDistance(t_GridCell const& start, t_GridCell const& end) {
  if (!Caretaker()) return Heuristic(start, end) * kFlatEstimate;
  cl_PathNavMeshSegment* from = SegmentOf(start);
  cl_PathNavMeshSegment* to = SegmentOf(end);
  if (!from || !to) return -1.0f;
  if (from == to) return Heuristic(start, end);
  // A search of its own over the mesh; the grid's own search and legs stay as they were.
  cl_PathGridData estimate;
  estimate.m_Start = start;
  estimate.m_LegTarget = end;
  estimate.m_bMeshMode = true;
  estimate.m_fCostLimit = kEstimateCostLimit;
  cl_PathGridData* const current = m_pCurrent;
  bool const setUp = m_bSetUp, restart = m_bRestart;
  std::deque<t_GridCell> waypoints;
  waypoints.swap(m_Waypoints);
  m_bRestart = false;
  float distance = -1.0f;
  if (!IsPathError(SetupPath(&estimate))) {
    while (estimate.m_bRunning) {
      if (IsPathError(SingleStepPath())) break;
    }
    if (estimate.m_bFound) distance = static_cast<float>(estimate.m_StepTotal) * kEstimatePerStep;
  }
  // A grid cleaned up on the way (its map was removed) keeps no search to go back to.
  m_pCurrent = m_bInitialized ? current : nullptr;
  m_bSetUp = setUp && m_bInitialized;
  m_bRestart = restart;
  m_Waypoints.swap(waypoints);
  return distance;
}

}  // namespace yarvo::playcore
