// The navigation mesh of one path map for one preference pattern: the map cut into 16 × 16
// segments, their portal nodes and links, the list of segments whose cells changed, and the
// mesh's debug view. The path finder makes and holds the caretakers (GetCaretaker), keyed by
// map name and pattern; the grid search runs A* over the nodes before it searches cells.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "kernel/Serializeable.h"
#include "kernel/String.h"
#include "playcore/PathNavMeshSegment.h"

namespace yarvo::playcore {

class cl_PathFinder;
class cl_PathTerrainTypeMap;
class cl_PathTerrainTypePreferencePattern;

class cl_PathSegmentCaretaker : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  using Cell = services::tc_Vector2<int>;
  static constexpr int s_iSegmentSize = cl_PathNavMeshSegment::ms_iSize;
  // The most cells a mesh covers unless the session value "GAME"/"MaxNavMeshCells" says
  // otherwise: a mesh is built whole in one call, about 1.4 KB and 20 µs a segment, so a
  // small file describing a huge map would stall the frame and take hundreds of megabytes.
  static constexpr int ms_iDefaultMaxCells = 2048 * 2048;

  cl_PathSegmentCaretaker() = default;
  ~cl_PathSegmentCaretaker() override;
  cl_PathSegmentCaretaker(cl_PathSegmentCaretaker const&) = delete;
  cl_PathSegmentCaretaker& operator=(cl_PathSegmentCaretaker const&) = delete;

  char const* NameOfClass() const override { return "cl_PathSegmentCaretaker"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Makes and links the segments; false for a map whose sides are not multiples of 16 or that
  // has more cells than the session allows a mesh.
  bool Init(cl_PathFinder* finder, kernel::cl_String const& mapName, int patternID);
  void Clear();
  // In line: a path search asks for the segment of every cell it closes.
  cl_PathNavMeshSegment* GetSegment(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_iCompleteWidth || y >= m_iCompleteHeight) return nullptr;
    if (m_BlockColumns <= 0) return SegmentByKey(x, y);
    size_t const block =
        static_cast<size_t>(y / s_iSegmentSize) * static_cast<size_t>(m_BlockColumns) +
        static_cast<size_t>(x / s_iSegmentSize);
    return block < m_Blocks.size() ? m_Blocks[block] : nullptr;
  }
  void MarkSegmentDirty(cl_PathNavMeshSegment* segment);
  // Rebuilds, relinks and reweighs the segments whose cells changed; false when none did.
  bool UpdateAllDirtySegments(int mapID);
  // Weighs every link still new by a cell search on the map.
  bool PreCalculateSegmentNodeWeight(int mapID, int patternID);
  // The mesh's debug view on the finder's terrain scene: segment borders, a spot above each
  // node and a line along each link, coloured by its cost per length. True only when the
  // call hid a view it had shown; showing it answers false.
  bool ToggleDrawNavMesh(bool on);
  // A line of the debug view on the terrain scene, taken down with the view; its handle, 0
  // when there is no scene or it draws nothing.
  int DrawDebugLine(services::cl_Vector3 const& start, services::cl_Vector3 const& end,
                    services::cl_RGBA const& colour);
  // A cell's world position lifted above the ground for the debug view.
  services::cl_Vector3 DebugViewPosition(Cell const& cell) const;

  kernel::cl_String const& GetMapName() const { return m_Name; }
  int GetPatternID() const { return m_PatternID; }
  int GetWidth() const { return m_iCompleteWidth; }
  int GetHeight() const { return m_iCompleteHeight; }
  cl_PathFinder* GetFinder() const { return m_pFinder; }
  cl_PathTerrainTypePreferencePattern* GetPattern() const;
  cl_PathTerrainTypeMap* GetMap() const;
  int GetSegmentCount() const { return static_cast<int>(m_Segments.size()); }
  std::list<cl_PathNavMeshSegment*> const& GetDirtySegments() const { return m_Dirty; }
  bool IsDrawing() const { return m_bDrawing; }
  // The illustrator's markers of the view: the first number and how many follow it.
  int GetFirstMarker() const { return m_FirstMarker; }
  int GetMarkerCount() const { return m_MarkerCount; }
  // Node IDs are (ordinal of the segment in key order) × 65536 + the node's index in it.
  cl_PathNavmeshNode* LookupNodeCollection(int id) const;
  int LookupNodeCollection(cl_PathNavmeshNode const* node) const;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  void CreateNodeCollection();
  void ClearNodeCollection();

 private:
  int KeyOf(int x, int y) const;
  // Takes the debug view's lines and spots down from wherever they still are.
  void TakeDownView();
  // Every node in ID order and each of its links still new.
  template <class Visit>
  bool ForEachNewLink(Visit&& visit);

  // Makes m_Blocks again from m_Segments; called wherever those change.
  void IndexBlocks();

  std::multimap<int, cl_SmartPointer<cl_PathNavMeshSegment>> m_Segments;
  // The segment GetSegment answers for each 16 x 16 block, row by row (null for none): a path
  // search asks it for every cell it closes, faster than the ordered map can answer.
  std::vector<cl_PathNavMeshSegment*> m_Blocks;
  // GetSegment without the table: the segments stored under the cell's key are asked.
  cl_PathNavMeshSegment* SegmentByKey(int x, int y) const;
  int32_t m_BlockColumns = 0;
  int32_t m_iCompleteWidth = -1;
  int32_t m_iCompleteHeight = -1;
  kernel::cl_String m_Name;
  int32_t m_PatternID = -1;
  cl_PathFinder* m_pFinder = nullptr;  // holds this caretaker
  std::list<cl_PathNavMeshSegment*> m_Dirty;
  std::map<int, cl_PathNavmeshNode*> m_IdToNode;
  // Looked up by node, never walked.
  std::map<cl_PathNavmeshNode const*, int> m_NodeToId;
  bool m_bDrawing = false;
  int m_FirstMarker = -1;
  int m_MarkerCount = 0;
  std::vector<int> m_Lines;  // handles of the view's lines on the terrain scene
  // The segment keys Load read, bound by LinkObjects.
  std::vector<int32_t> m_LoadedKeys;
};

}  // namespace yarvo::playcore
