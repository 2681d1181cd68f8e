// The road painter: when a building is built on a plot (or levelled up), a road is painted on
// the terrain's cell grid from the building's access point to the centre of its settlement. An A*
// search over the cells (costs from the path finder's preference pattern 0 and the height steps)
// finds the way; the smoothed path and a straight access line get a small stamp of road
// materials and road terrain types. Every random pick comes from the world's generator and every
// walk has a fixed order, so all peers paint the same road. One painter serves one painting.
#pragma once

#include <cstdint>
#include <map>
#include <set>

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
  bool open = false;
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

  char const* m_Shapes[2] = {nullptr, nullptr};  // kSize * kSize characters, rows from the top
  playcore::cl_AIWeightedRandom<int32_t> m_CoreMaterials;
  playcore::cl_AIWeightedRandom<int32_t> m_BorderMaterials;
  int32_t m_Level = 0;
  int32_t m_CoreType = 0;
  int32_t m_BorderType = 0;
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
  std::map<int32_t, t_PathPatternNode> const& GetNodes() const { return m_Nodes; }

 private:
  // The open list's order: smallest f first, ties by creation. The first node of a scan in
  // creation order with the strictly smallest f is the first of this order.
  struct st_OpenOrder {
    bool operator()(t_PathPatternNode const* a, t_PathPatternNode const* b) const {
      if (a->f != b->f) return a->f < b->f;
      return a->serial < b->serial;
    }
  };
  void OpenNode(t_PathPatternNode* node, float g, float f);
  void Grow(Cell cell);

  cl_OrvelWorld* m_World = nullptr;
  cl_Settlement* m_Settlement = nullptr;
  drawcore::i_Terrain3D* m_Terrain = nullptr;
  int32_t m_CellsX = 0, m_CellsZ = 0;
  Cell m_StartCell{0, 0};
  Cell m_GoalCell{0, 0};
  int32_t m_Level = 0;
  playcore::cl_PathTerrainTypePreferencePattern* m_Pattern = nullptr;
  std::map<int32_t, t_PathPatternNode> m_Nodes;
  std::set<t_PathPatternNode*, st_OpenOrder> m_Open;
  uint32_t m_NextSerial = 0;
  // The changed-cell rectangle of the current stamping (min x, min z, max x, max z).
  int32_t m_Changed[4] = {0, 0, 0, 0};
};

}  // namespace yarvo::orvelgameobjects
