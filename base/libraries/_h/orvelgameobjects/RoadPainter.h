// The road painter: when a building is built on a plot (or levelled up), a road is painted on
// the terrain's cell grid from the building's access point to the centre of its settlement. An A*
// search over the cells (costs from the path finder's preference pattern 0 and the height steps)
// finds the way; the smoothed path and a straight access line get a small stamp of road
// materials and road terrain types. Every random pick comes from the world's generator and every
// walk has a fixed order, so all peers paint the same road. One painter serves one painting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "playcore/AIWeightedRandom.h"

namespace yarvo::drawcore {
class i_Terrain3D;
}

namespace yarvo::playcore {
class cl_PathTerrainTypePreferencePattern;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelObject;
class cl_OrvelWorld;
class cl_Settlement;

// A search node: one cell the search touched, kept for the whole painting.
struct t_PathPatternNode {
  float costFactor = 0.0f;  // the pattern's factor for the cell's ground material
  float height = 0.0f;      // ground height at the cell's world position
  float g = -1.0f;          // -1: no cost yet
  float f = 0.0f;
  float h = 0.0f;
  int32_t x = 0, z = 0;
  int32_t variant = -1;  // the stamp variant that fits here; -1 until tested
  int32_t dir = -1;      // the direction by which the node was reached
  t_PathPatternNode* parent = nullptr;
  // Creation number within the painting: ties of the open list are broken by it, the same on
  // every peer (a node's address differs between peers).
  uint32_t serial = 0;
  // Whether the node is in the open list, and how often it was put there (older entries of the
  // list are stale).
  bool open = false;
  uint32_t opened = 0;
};

// The stamp painted along a road: 11 x 11 shapes of two variants ('1' core, '2' border) and the
// weighted materials and terrain types of core and border cells.
struct t_PathPattern {
  static constexpr int kSize = 11;
  static constexpr int kHalf = 5;

  t_PathPattern() : m_CoreMaterials(-1), m_BorderMaterials(-1) {}
  // False for a level other than 0, 1 or 2: the stamp then keeps no shape, nothing fits.
  bool SetupStamp(int level);
  // The character of shape `variant` at column c, row r; a blank without such a shape.
  char At(int variant, int c, int r) const;
  // The topmost row of column c of shape `variant` that is not blank; -1 for none.
  int TopRow(int variant, int c) const { return m_Top[variant][c]; }

  char const* m_Shapes[2] = {nullptr, nullptr};  // kSize * kSize characters, rows from the top
  playcore::cl_AIWeightedRandom<int32_t> m_CoreMaterials;
  playcore::cl_AIWeightedRandom<int32_t> m_BorderMaterials;
  int32_t m_Level = 0;
  int32_t m_CoreType = 0;
  int32_t m_BorderType = 0;
  int8_t m_Top[2][kSize] = {};  // filled with the shapes; a stamp without shapes has none
};

class cl_PathPatternPainter {
 public:
  struct Cell {
    int32_t x = 0, z = 0;
    bool operator==(Cell const&) const = default;
  };

  // The 15 passes of the path's smoothing.
  static constexpr int kSmoothingPasses = 15;
  // Rings searched around a cell for one that the stamp fits.
  static constexpr int kFreeCellRings = 76;

  cl_PathPatternPainter() = default;
  cl_PathPatternPainter(cl_PathPatternPainter const&) = delete;
  cl_PathPatternPainter& operator=(cl_PathPatternPainter const&) = delete;

  // Paints the road from the building to the target (its settlement); false when nothing was
  // painted (a participant, the settlement, the path finder, the terrain or the preference
  // pattern missing, no fitting cell near either end, or a prototype level the stamp refuses).
  bool ConnectObjects(cl_Building* building, cl_OrvelObject* target);

  // ---- the steps, open for tests ----
  // The node of a cell, made on first use; null outside the grid, on ground material above 5
  // or inside a building area of the settlement.
  t_PathPatternNode* GetNode(Cell cell);
  t_PathPatternNode* GetFittingNode(Cell cell, t_PathPattern const& stamp);
  bool Fits(Cell cell, t_PathPattern const& stamp, int variant);
  t_PathPatternNode* FindFreeCell(Cell centre, t_PathPattern const& stamp);
  // The A* search from S to G, the smoothing and the stamping along the path.
  void PaintPath(t_PathPatternNode* start, t_PathPatternNode* goal, t_PathPattern const& stamp);
  void PaintLine(Cell from, Cell to, t_PathPattern const& stamp);
  void Stamp(Cell centre, int variant, t_PathPattern const& stamp);

  Cell GetStartCell() const { return m_StartCell; }
  Cell GetGoalCell() const { return m_GoalCell; }
  int GetLevel() const { return m_Level; }
  cl_Settlement* GetSettlement() const { return m_Settlement; }
  // The node of a cell when the search made one; null otherwise.
  t_PathPatternNode const* FindNode(Cell cell) const;
  size_t GetNodeCount() const { return m_Nodes.size(); }

 private:
  // An entry of the open list, a binary heap whose top is the smallest f, ties by creation: the
  // node a scan of the open nodes in creation order finds first with the strictly smallest f.
  // A node put in again leaves its older entry behind, skipped when it comes to the top.
  struct st_OpenEntry {
    float f;
    uint32_t serial;
    uint32_t opened;
    t_PathPatternNode* node;
  };
  struct st_LaterFirst {
    bool operator()(st_OpenEntry const& a, st_OpenEntry const& b) const {
      return a.f != b.f ? a.f > b.f : a.serial > b.serial;
    }
  };
  void OpenNode(t_PathPatternNode* node, float g, float f);
  t_PathPatternNode* TakeOpenNode();
  bool InGrid(Cell cell) const {
    return cell.x >= 0 && cell.z >= 0 && cell.x < m_CellsX && cell.z < m_CellsZ;
  }
  size_t IndexOf(Cell cell) const {
    return static_cast<size_t>(cell.z) * static_cast<size_t>(m_CellsX) + cell.x;
  }
  void Grow(Cell cell);

  cl_OrvelWorld* m_World = nullptr;
  cl_Settlement* m_Settlement = nullptr;
  drawcore::i_Terrain3D* m_Terrain = nullptr;
  int32_t m_CellsX = 0, m_CellsZ = 0;
  Cell m_StartCell{0, 0};
  Cell m_GoalCell{0, 0};
  int32_t m_Level = 0;
  playcore::cl_PathTerrainTypePreferencePattern* m_Pattern = nullptr;
  // The nodes in creation order, and per cell (z x m_CellsX + x) its node's place + 1, 0 while
  // not looked at, kNoNode when the cell can have none (its ground and the building areas do
  // not change while the painter searches).
  static constexpr int32_t kNoNode = -1;
  std::deque<t_PathPatternNode> m_Nodes;
  std::vector<int32_t> m_Index;
  std::vector<st_OpenEntry> m_Open;
  // The changed-cell rectangle of the current stamping (min x, min z, max x, max z).
  int32_t m_Changed[4] = {0, 0, 0, 0};
};

}  // namespace yarvo::orvelgameobjects
