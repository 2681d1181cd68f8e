// One 16 × 16 square of a path map's navigation mesh. Its border is cut into runs of passable
// cells (portals), one node each; a fill map tells which passable region of the square every
// cell belongs to (1…127) or which node a border cell opens (0x80 + the node's index). Nodes
// are linked to the portals of their own region and to the facing portals of the neighbouring
// squares. The caretaker (cl_PathSegmentCaretaker) owns the segments of one map and pattern.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "kernel/Serializeable.h"
#include "playcore/PathTypes.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_PathGrid;
class cl_PathNavMeshSegment;
class cl_PathSegmentCaretaker;

// A portal: the run of border cells from start to end on one side (0 top, 1 right, 2 bottom,
// 3 left), opening into one region of its segment.
class cl_PathNavmeshNode : public i_PathNode {
 public:
  using Cell = services::tc_Vector2<int>;

  // The last value is not kept: nodes of segments move with factor 0.
  cl_PathNavmeshNode(Cell const& start, Cell const& end, int direction, int fillID, float unused);
  // Removes the links other nodes hold to it.
  ~cl_PathNavmeshNode() override;
  cl_PathNavmeshNode(cl_PathNavmeshNode const&) = delete;
  cl_PathNavmeshNode& operator=(cl_PathNavmeshNode const&) = delete;

  // The run's midpoint.
  Cell GetXYPos() const override { return Midpoint(m_Start, m_End); }
  static Cell Midpoint(Cell const& start, Cell const& end) {
    return {(start.x + end.x) >> 1, (start.y + end.y) >> 1};
  }
  float GetMovementFactor() const override { return m_fMovementFactor; }
  int GetDir() const { return m_Dir; }
  int GetFillID() const { return m_FillID; }
  Cell const& GetStart() const { return m_Start; }
  Cell const& GetEnd() const { return m_End; }
  bool IsLinkedTo(i_PathNode const* node) const { return CountLinksTo(node) > 0; }

 private:
  friend class cl_PathNavMeshSegment;
  friend class cl_PathSegmentCaretaker;
  void AddLink(cl_PathNavmeshNode* node, float length, float cost) {
    i_PathNode::AddLink(node, length, cost);
  }
  void RemoveLink(i_PathNode* node) { RemoveFirstLinkTo(node); }

  Cell m_Start, m_End;
  int32_t m_Dir = 0;
  int32_t m_FillID = 0;
  float m_fMovementFactor = 0.0f;
};

class cl_PathNavMeshSegment : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  using Cell = services::tc_Vector2<int>;
  static constexpr int ms_iSize = 16;
  // The most nodes a 16 × 16 border can hold (one per border cell), and the most links one
  // node can have (every node of its own segment and of one neighbour).
  static constexpr int ms_iMaxNodes = 4 * (ms_iSize - 1);
  static constexpr int ms_iMaxLinks = 2 * ms_iMaxNodes;

  cl_PathNavMeshSegment() = default;
  ~cl_PathNavMeshSegment() override;
  cl_PathNavMeshSegment(cl_PathNavMeshSegment const&) = delete;
  cl_PathNavMeshSegment& operator=(cl_PathNavMeshSegment const&) = delete;

  char const* NameOfClass() const override { return "cl_PathNavMeshSegment"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Finds the portals of the square whose top-left cell is `position`.
  bool Init(cl_PathSegmentCaretaker* caretaker, Cell const& position);
  // Deletes the nodes (and the links of other nodes to them) and the fill map.
  void CleanUp();
  // The first change marks the segment dirty with its caretaker.
  void IncrementChangeCounter();
  int GetChangeCounter() const { return m_ChangeCounter; }
  Cell const& GetPos() const { return m_Pos; }
  cl_PathSegmentCaretaker* GetCaretaker() const { return m_pCaretaker; }
  void ForgetCaretaker() { m_pCaretaker = nullptr; }
  int GetLinkCnt() const { return static_cast<int>(m_Nodes.size()); }
  cl_PathNavmeshNode* GetLink(int index) const;

  // Gives `id` to the passable cells connected to `cell`; the number filled besides it.
  int FloodFill(Cell const& cell, unsigned char* fillMap, unsigned char id);
  bool CalcLinks();
  // A portal by hand: the first nodes of both segments linked with length and cost 1.
  bool CreateLinkTo(cl_PathNavMeshSegment* other);
  // Weighs the links still new by cell searches between the portals' midpoints; false at the
  // first that finds no path.
  bool RecalculateLinkWeights(cl_PathGrid* grid);
  // Draws each portal as a line of the caretaker's debug view, coloured by its region; 0
  // without terrain scene, finder or map.
  int DrawSegmentBorders();

  bool Contains(Cell const& cell) const {
    return cell.x >= m_Pos.x && cell.y >= m_Pos.y && cell.x < m_Pos.x + ms_iSize &&
           cell.y < m_Pos.y + ms_iSize;
  }
  bool IsReachableWithoutNavMesh(Cell const& a, Cell const& b) const;
  bool IsValidPortalTo(Cell const& a, Cell const& b) const;
  cl_PathNavmeshNode* GetNearestLink(cl_PathGrid* grid, Cell const& a, Cell const& b) const;
  // The fill byte of a cell of the segment (0 outside it or without a fill map).
  unsigned char FillAt(Cell const& cell) const;
  // The weighed length and cost of one link of `from`, copied to the links leading back.
  static void SetWeight(cl_PathNavmeshNode* from, stPathNodeLink& link, float length, float cost);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  friend class cl_PathSegmentCaretaker;
  // Turns the node IDs Load read back into nodes of the caretaker's collection.
  void ResolveLoadedLinks();

 private:
  // The node a border cell opens, or null.
  cl_PathNavmeshNode* NodeOfBorderCell(unsigned char fill) const;
  int32_t m_ChangeCounter = 0;
  Cell m_Pos;
  cl_PathSegmentCaretaker* m_pCaretaker = nullptr;  // owns this segment
  std::unique_ptr<std::array<unsigned char, ms_iSize * ms_iSize>> m_pFillMap;
  std::vector<std::unique_ptr<cl_PathNavmeshNode>> m_Nodes;
  // Per node, per link, the node ID Load read.
  std::vector<std::vector<int32_t>> m_LoadedLinkIDs;
};

}  // namespace yarvo::playcore
