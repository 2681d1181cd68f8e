// A* on the cells of one terrain-type map for one preference pattern, one node expansion per
// SingleStepPath call, so that the path finder can spread a search over many simulation frames.
// Where the map has a navigation mesh, FindPath first runs A* over the mesh's portal nodes,
// which yields one waypoint per segment crossed; the cell search then runs leg by leg from
// waypoint to waypoint, and each finished leg's cells go to the result list. cl_PathGridData holds
// the state of one search: its nodes, the open list ordered by (f, arrival), and an index from cell
// to node that grows with the cells touched, never with the map's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kernel/Root.h"
#include "playcore/PathTypes.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_PathFinder;
class cl_PathNavMeshSegment;
class cl_PathSegmentCaretaker;
class cl_PathTerrainTypeInfo;
class cl_PathTerrainTypeMap;
class cl_PathTerrainTypePreferencePattern;
class cl_SimWorld;
struct st_PathGridTesting;

class cl_PathGridData : public cl_Root {
 public:
  using Cell = services::tc_Vector2<int>;

  // Marks a node that is not in the open list (closed, or not yet pushed).
  static constexpr uint32_t kNotOpen = UINT32_MAX;

  // Half a cache line, aligned to it: a search writes a node for every cell it touches, and a
  // node on one line costs one miss where a node across two cost two.
  struct alignas(32) st_Node {
    int32_t x = 0, y = 0;
    int32_t m_Parent = -1;  // index into the node storage, -1 for none
    float m_fFactor = 1.0f;
    float m_fG = 0.0f, m_fH = 0.0f;
    float m_fSteps = 0.0f;
    // The arrival number of its current place in the open list, kNotOpen when it has none.
    uint32_t m_Arrival = kNotOpen;
    bool IsOpen() const { return m_Arrival != kNotOpen; }
    float F() const { return m_fG + m_fH; }
  };

  cl_PathGridData() = default;
  ~cl_PathGridData() override;
  cl_PathGridData(cl_PathGridData const&) = delete;
  cl_PathGridData& operator=(cl_PathGridData const&) = delete;

  char const* NameOfClass() const override { return "cl_PathGridData"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Empties the nodes, index, open list and leg cells; limits to 0, cell mode, step total -1.
  // The closed-node count and the found and running flags stay. The emptied storage is left for
  // the next leg of any search to take (see PlaceStart).
  void Reset();

  std::vector<Cell> const& GetLegCells() const { return m_LegCells; }
  int GetStepTotal() const { return m_StepTotal; }
  float GetCompletionCost() const { return m_fCompletionCost; }
  bool IsFound() const { return m_bFound; }
  bool IsRunning() const { return m_bRunning; }
  int GetClosedNodes() const { return m_iClosedNodes; }
  int GetMaxClosedNodes() const { return m_iMaxClosedList; }
  // Cells the search has touched (open or closed): the memory it holds grows with these.
  size_t GetTouchedCount() const { return m_Nodes.size(); }

 private:
  friend class cl_PathGrid;
  friend struct st_PathGridTesting;

  // Open-list entries in a binary heap by (f, arrival number). A node that improves gets a
  // fresh arrival number and a fresh entry; the old entry is stale and skipped when it comes
  // up. This pops in exactly the order of a list sorted by f in which a node goes before the
  // first node of strictly greater f.
  struct st_OpenEntry {
    float f;
    uint32_t arrival;
    int32_t node;
  };
  // A type rather than a function, so that the heap's sifts compare in line. Without branches
  // (the same answer as `a.f > b.f || (a.f == b.f && a.arrival > b.arrival)` for every pair, a
  // not-a-number f included): a pop's sift chooses between two children whose order goes
  // either way about as often, which a branch mispredicted about every other level.
  struct st_After {
    bool operator()(st_OpenEntry const& a, st_OpenEntry const& b) const {
      return (a.f > b.f) | ((a.f == b.f) & (a.arrival > b.arrival));
    }
  };
  void PushOpen(int32_t node);
  // std::pop_heap's moves one for one (the same arrangement after, whatever the f), with the
  // earlier child taken by arithmetic rather than by a branch.
  static void PopHeap(std::vector<st_OpenEntry>& heap);
  // The next live open node, -1 when the open list is empty.
  int32_t PopOpen();
  // Beside the heap, the open entries of one f, the level's: a node's neighbours often have its
  // own f (ground of one factor, a step toward the target), and pushed in arrival order they are
  // in (f, arrival) order already, so they queue in a plain list instead of being sifted
  // through the heap. A pop takes the earlier of the list's first entry and the heap's top, so
  // the order is the heap's alone. The level is the f of the node last closed while the list was
  // empty. Only a search over cells with no infinite factor keeps one: an f that is not a
  // number compares with no other, and the heap alone orders it; over cells an f sums products
  // of a factor and a distance, which are not a number only as an infinite factor times the
  // distance 0 (the target's, should its ground take such a factor during the search); over the
  // mesh a portal's factor is added as well.
  bool InLevel(float f) const { return f == m_fLevel && m_bLevels; }

  // The node of each touched cell by the cell's key: one flat table, probed in line and kept at
  // most half full, because every expansion asks it eight times and a search touches thousands
  // of cells (a node-based map allocated a block for each).
  class cl_CellIndex {
   public:
    struct st_Slot {
      int32_t key;
      int32_t node;
    };
    // The node stored for `key`, -1 when there is none.
    int32_t Find(int32_t key) const {
      if (key == kNoKey) return m_NoKey.node;
      if (m_Slots.empty()) return -1;
      for (size_t slot = SlotOf(key);; slot = (slot + 1) & (m_Slots.size() - 1)) {
        if (m_Slots[slot].key == key) return m_Slots[slot].node;
        if (m_Slots[slot].key == kNoKey) return -1;
      }
    }
    // Makes room for `count` more keys: the places Locate gives stay theirs until then.
    void Reserve(size_t count) {
      while (2 * (m_Used.size() + count) > m_Slots.size()) Grow();
    }
    // The slot of `key`: its node, or node -1 and the free slot the key would take (Take), found
    // in one probe. Needs room reserved for the key.
    [[gnu::always_inline]] st_Slot* Locate(int32_t key) {
      if (key == kNoKey) return &m_NoKey;
      size_t slot = SlotOf(key);
      while (m_Slots[slot].key != kNoKey && m_Slots[slot].key != key)
        slot = (slot + 1) & (m_Slots.size() - 1);
      return &m_Slots[slot];
    }
    // Stores `node` for `key` in the free slot Locate gave for it.
    [[gnu::always_inline]] void Take(st_Slot* place, int32_t key, int32_t node) {
      if (place != &m_NoKey) {
        m_Used.push_back(static_cast<uint32_t>(place - m_Slots.data()));
        place->key = key;
      }
      place->node = node;
    }
    // Stores `node` for `key`, replacing what was there.
    void Set(int32_t key, int32_t node);
    void Clear();
    size_t Size() const { return m_Used.size() + (m_NoKey.node >= 0 ? 1 : 0); }
    size_t Capacity() const { return m_Slots.size(); }

   private:
    // Marks a free slot; a cell with this very key is kept beside the table.
    static constexpr int32_t kNoKey = INT32_MIN;
    size_t SlotOf(int32_t key) const {
      return (static_cast<uint32_t>(key) * 2654435761u) >> m_Shift;
    }
    void Grow();

    std::vector<st_Slot> m_Slots;
    std::vector<uint32_t> m_Used;  // the slots taken, in the order they were
    int m_Shift = 32;
    st_Slot m_NoKey{kNoKey, -1};
  };

  // The nodes, in order of their making: a vector's growth, with the append in line where a
  // search reaches a cell (the vector's own append stayed a call there, a node at a time).
  class cl_NodeStore {
   public:
    cl_NodeStore() = default;
    cl_NodeStore(cl_NodeStore&& other) noexcept { swap(other); }
    cl_NodeStore& operator=(cl_NodeStore&& other) noexcept {
      swap(other);
      return *this;
    }
    cl_NodeStore(cl_NodeStore const&) = delete;
    cl_NodeStore& operator=(cl_NodeStore const&) = delete;
    ~cl_NodeStore();

    st_Node& operator[](size_t at) { return m_pNodes[at]; }
    st_Node const& operator[](size_t at) const { return m_pNodes[at]; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    void clear() { m_Size = 0; }
    void swap(cl_NodeStore& other) noexcept {
      std::swap(m_pNodes, other.m_pNodes);
      std::swap(m_Size, other.m_Size);
      std::swap(m_Capacity, other.m_Capacity);
    }
    // A node of the default values at the end.
    [[gnu::always_inline]] st_Node& emplace_back() {
      if (m_Size == m_Capacity) Grow();
      return *new (m_pNodes + m_Size++) st_Node();
    }
    void push_back(st_Node const& node) { emplace_back() = node; }

   private:
    void Grow();

    st_Node* m_pNodes = nullptr;
    size_t m_Size = 0, m_Capacity = 0;
  };

  // The nodes, portals, open list and cell index of a leg. A leg is mostly searched in one go
  // within one session's budget, while the other sessions' legs run between two of its legs:
  // the storage of the leg that ended last is the one the cache holds, so a leg takes it when
  // its first step places its start, and leaves its own when it ends. It carries capacity
  // only, emptied: never a value a search reads before writing it.
  struct st_Storage {
    cl_NodeStore nodes;
    std::vector<i_PathNode*> meshNodes;
    std::vector<st_OpenEntry> open, level;
    cl_CellIndex index;
  };
  // The emptied storages left by ended legs, the last left at the back; null once the thread's
  // are gone (at its exit).
  static std::vector<st_Storage>* SpareStorages();
  void SwapStorage(st_Storage& storage);
  void EmptyStorage();
  // Leaves the emptied storage for the next leg to take.
  void LeaveStorage();
  // Takes the storage the last ended leg left, and places the leg's start in it.
  void PlaceStart();

  cl_NodeStore m_Nodes;
  // In a search over the navigation mesh, the portal of each node (null for a cell), beside the
  // nodes so that the cells' nodes stay small; empty in a search over cells.
  std::vector<i_PathNode*> m_MeshNodes;
  std::vector<st_OpenEntry> m_Open;
  // The level's entries from m_LevelHead on, all of f m_fLevel, in arrival order.
  std::vector<st_OpenEntry> m_Level;
  size_t m_LevelHead = 0;
  float m_fLevel = 0.0f;
  bool m_bLevels = false;
  cl_CellIndex m_Index;
  uint32_t m_NextArrival = 0;
  int32_t m_iMaxClosedList = 0;
  int32_t m_iClosedNodes = 0;
  float m_fCostLimit = 0.0f;
  Cell m_Start, m_LegTarget, m_HeuristicTarget;
  std::vector<Cell> m_LegCells;
  int32_t m_StepTotal = -1;
  float m_fCompletionCost = 0.0f;
  bool m_bMeshMode = false;
  bool m_bFound = false;
  bool m_bRunning = false;
  // A leg's start, set up and not yet placed (PlaceStart).
  bool m_bStartPending = false;
  st_Node m_PendingStart;
  i_PathNode* m_pPendingPortal = nullptr;
  int32_t m_PendingKey = 0;
};

[[gnu::always_inline]] inline void cl_PathGridData::PopHeap(std::vector<st_OpenEntry>& heap) {
  ptrdiff_t const len = static_cast<ptrdiff_t>(heap.size()) - 1;
  if (len < 1) return;
  st_OpenEntry* const first = heap.data();
  st_OpenEntry const value = first[len];
  first[len] = first[0];
  // Down to a leaf along the earlier child of each pair (the later one's index less one when
  // it comes after), then the last entry back up from there.
  ptrdiff_t hole = 0, child = 0;
  while (child < (len - 1) / 2) {
    child = 2 * (child + 1);
    child -= static_cast<ptrdiff_t>(st_After{}(first[child], first[child - 1]));
    first[hole] = first[child];
    hole = child;
  }
  if ((len & 1) == 0 && child == (len - 2) / 2) {
    child = 2 * (child + 1);
    first[hole] = first[child - 1];
    hole = child - 1;
  }
  ptrdiff_t parent = (hole - 1) / 2;
  while (hole > 0 && st_After{}(first[parent], value)) {
    first[hole] = first[parent];
    hole = parent;
    parent = (hole - 1) / 2;
  }
  first[hole] = value;
}

class cl_PathGrid : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  using Cell = services::tc_Vector2<int>;

  cl_PathGrid() = default;
  ~cl_PathGrid() override;
  cl_PathGrid(cl_PathGrid const&) = delete;
  cl_PathGrid& operator=(cl_PathGrid const&) = delete;

  char const* NameOfClass() const override { return "cl_PathGrid"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // False without finder, world or info, for a pattern without factors or a map without size.
  virtual bool Init(cl_PathTerrainTypeInfo* info, int patternID, cl_PathFinder* finder,
                    cl_SimWorld* world);
  virtual bool CleanUp();

  // Sets up a new search: 1 when the cell search is ready, or an error code.
  int FindPath(Cell const& start, Cell const& end);
  // One expansion: 2 while running, 5 when the path is complete, 6 when a leg is complete and
  // the next one set up, or an error code.
  int SingleStepPath();
  // Steps as that many SingleStepPath calls take them one after another, up to `budget`, ending
  // after the first that completes the path or a leg (5, 6) or fails; `taken` counts the steps.
  // The last step's result (2 while running, as without steps).
  int StepPath(int budget, int& taken);
  int SetupPath(cl_PathGridData* data);
  int SetupNextLeg(Cell const& start, cl_PathGridData* data);
  // One leg to completion, stopped by `costLimit` (0 for none); the search state when a path
  // was found, else null. The grid keeps it until the next call.
  cl_PathGridData* FindPathDirect(Cell const& start, Cell const& end, float costLimit);
  float EstimateDistance(Cell const& start, Cell const& end);
  std::vector<Cell>& GetResultPoints() { return m_ResultCells; }
  // The navigation-mesh waypoints not yet reached.
  std::deque<Cell> const& GetWaypoints() const { return m_Waypoints; }
  bool IsPassable(Cell const& cell, bool strict) const;
  // Whether a search from `start` to `target` could never leave the pocket around `start`: the
  // cells it may step on from there (by the passability its start gives it) end within a few
  // thousand, and neither `target` nor `other` is among them.
  bool IsShutIn(Cell const& start, Cell const& target, Cell const& other) const;
  // The floor a search from `start` on a wall sets out from (the open cell nearest to it, toward
  // `toward`); `start` itself when it is open or no floor lies near.
  Cell FloorBeside(Cell const& start, Cell const& toward) const;

  int GetState() const { return m_State; }
  int GetMapID() const { return m_MapID; }
  int GetPatternID() const { return m_PatternID; }
  bool IsRelaxed() const { return m_bRelaxed; }

  // H(a, b) = max(dx, dy) + 0.41 min(dx, dy): a diagonal step costs 1.41.
  static float Heuristic(Cell const& a, Cell const& b);
  static float Cost(Cell const& a, Cell const& b, float factor, bool mesh);

 protected:
  friend class cl_PathFinder;
  friend struct st_PathGridTesting;
  // The map was removed: the next step cleans up and reports the state.
  void SetState(int state) { m_State = state; }

 private:
  // Whether the node at `nodeIndex` ends the leg; where it does, the leg is ended (EndLeg) and
  // `result` is the step's result.
  bool CompleteLeg(cl_PathGridData& data, int32_t nodeIndex, int& result);
  // Hands out the leg ended at the node at `nodeIndex` and sets up the next: the step's result.
  int EndLeg(cl_PathGridData& data, int32_t nodeIndex);
  // What an expansion reads of the grid, its map and its pattern. A step changes none of it
  // short of a leg's end (the next leg's set-up may relax the passability), and nothing else
  // runs between the steps StepPath takes in a row, so it is read once for them.
  struct st_Expansion {
    unsigned char const* rows;  // TypeRows()
    cl_PathTerrainTypePreferencePattern const* pattern;
    uint8_t passable;  // the pattern's kinds a search may step on
    int width, height;
  };
  st_Expansion Expansion() const;
  // A step after SingleStepPath's set-ups: the next node closed, the limits tested, the leg
  // ended (and `legEnded` set) or the node expanded; the step's result.
  int Step(cl_PathGridData& data, st_Expansion const& expansion, bool& legEnded);
  void ExpandNeighbours(cl_PathGridData& data, int32_t nodeIndex, st_Expansion const& expansion);
  // The eight neighbour cells of the node at `nodeIndex`, in a search over the mesh (`Mesh`, a
  // start without portal) or over cells: each search knows which it is, so its reaches test none.
  template <bool Mesh>
  void ExpandCells(cl_PathGridData& data, int32_t nodeIndex, st_Expansion const& expansion);
  // Opens or improves the node of `next` (whose cell key is `key`), reached from the node at
  // `index` at cost `g` after `steps` steps, in a search over the mesh or over cells as `Mesh`
  // says; true when that improved the node at `index` itself.
  template <bool Mesh>
  bool Reach(cl_PathGridData& data, int32_t index, Cell const& next, int32_t key, float g,
             float steps, float factor, i_PathNode* meshNode);
  // Places the start node of a search over the navigation mesh.
  int SetupMeshStart(cl_PathGridData& data, cl_PathGridData::st_Node& start,
                     i_PathNode*& startPortal);
  // The map's caretaker for the pattern (made on first need), or null without a mesh.
  cl_PathSegmentCaretaker* Caretaker();
  cl_PathNavMeshSegment* SegmentOf(Cell const& cell);
  unsigned char TypeAt(int x, int y) const;
  // The map's type rows where they can be read straight (the map keeps them and has the grid's
  // size), else null: TypeAt then asks the map.
  unsigned char const* TypeRows() const;
  void LogUnreachable(cl_PathGridData const& data) const;

  cl_PathTerrainTypeMap* m_pMap = nullptr;
  cl_PathTerrainTypePreferencePattern* m_pPattern = nullptr;
  int m_PatternID = -1;
  int m_MapID = -1;
  int m_Width = 0, m_Height = 0;
  cl_PathFinder* m_pFinder = nullptr;
  cl_SimWorld* m_pWorld = nullptr;
  std::vector<Cell> m_ResultCells;
  std::deque<Cell> m_Waypoints;
  std::unique_ptr<cl_PathGridData> m_pMeshSearch;    // made by FindPath
  std::unique_ptr<cl_PathGridData> m_pDirectSearch;  // made by FindPathDirect
  cl_PathGridData* m_pCurrent = nullptr;             // the search SingleStepPath advances
  bool m_bInitialized = false;
  bool m_bSetUp = false;
  bool m_bSingleLeg = false;
  bool m_bRestart = false;
  int m_State = 0;
  bool m_bRelaxed = false;
  cl_PathSegmentCaretaker* m_pCaretaker = nullptr;  // held by the finder
  cl_PathNavMeshSegment* m_pLastPortalSegment = nullptr;
  // Called with every node the search closes (cell, f); tests take a digest of the search.
  void (*m_pExpansionObserver)(void* context, int x, int y, float f) = nullptr;
  void* m_pObserverContext = nullptr;
};

}  // namespace yarvo::playcore
