#include "playcore/PathSegmentCaretaker.h"

#include <algorithm>

#include "PathIO.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/Illustrator.h"
#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/SimulationController.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathSegmentCaretaker, kernel::cl_Serializeable, 0)

using pathio::Log;
using pathio::Str;
using Cell = services::tc_Vector2<int>;

namespace {
constexpr float kPathSegmentCaretakerNewLink = 1e-7f;
constexpr int kNodesPerSegment = 65536;
// The debug view floats above the ground; its spots are drawn large.
constexpr float kDebugViewHeight = 500.0f;
constexpr float kDebugSpotScale = 500.0f;

// The session's bound on a mesh: every peer builds the same meshes, so it is the host's value.
int MaxMeshCells(cl_PathFinder& finder) {
  cl_SimWorld const* world = finder.GetWorld();
  if (!world) world = yarvo::DynamicCast<cl_SimWorld>(finder.GetParent());
  return cl_SimulationController::GetSessionValue(world, "GAME", "MaxNavMeshCells",
                                                  cl_PathSegmentCaretaker::ms_iDefaultMaxCells);
}
}  // namespace

cl_PathSegmentCaretaker::~cl_PathSegmentCaretaker() { Clear(); }

void cl_PathSegmentCaretaker::Clear() {
  // The view shows this mesh: it goes with it, or its lines and spots would stay on the scene.
  if (m_bDrawing) TakeDownView();
  ClearNodeCollection();
  m_Dirty.clear();
  std::multimap<int, cl_SmartPointer<cl_PathNavMeshSegment>> segments;
  segments.swap(m_Segments);
  IndexBlocks();
  // The whole mesh goes: its links are dropped first, so no node reaches for one already gone
  // (a damaged record can leave links that the way-back rule does not pair).
  for (auto& [key, segment] : segments) {
    if (!segment) continue;
    for (int n = 0; n < segment->GetLinkCnt(); ++n)
      if (cl_PathNavmeshNode* node = segment->GetLink(n)) node->DropLinks();
  }
  for (auto& [key, segment] : segments) {
    // Nodes go with their segment; links between segments are removed from both sides.
    if (segment && segment->GetCaretaker() == this) {
      segment->CleanUp();
      segment->ForgetCaretaker();
    }
  }
}

cl_PathTerrainTypePreferencePattern* cl_PathSegmentCaretaker::GetPattern() const {
  return m_pFinder ? m_pFinder->GetPrefPattern(m_PatternID) : nullptr;
}

cl_PathTerrainTypeMap* cl_PathSegmentCaretaker::GetMap() const {
  return m_pFinder ? m_pFinder->GetMap(m_Name) : nullptr;
}

int cl_PathSegmentCaretaker::KeyOf(int x, int y) const {
  int64_t const key = int64_t{m_iCompleteWidth} * (y / s_iSegmentSize) + x / s_iSegmentSize;
  return static_cast<int>(key);
}

bool cl_PathSegmentCaretaker::Init(cl_PathFinder* finder, kernel::cl_String const& mapName,
                                   int patternID) {
  if (patternID < 0 || mapName.IsEmpty() || !finder) return false;
  cl_PathTerrainTypeMap* map = finder->GetMap(mapName);
  if (!map) return false;
  Clear();
  m_pFinder = finder;
  m_Name = mapName;
  m_bDrawing = false;
  m_PatternID = patternID;
  m_iCompleteWidth = map->GetWidth();
  m_iCompleteHeight = map->GetHeight();
  if (m_iCompleteHeight % s_iSegmentSize != 0) {
    Log().LogError(
        "@Movement #E cl_PathSegmentCaretaker::Init - m_iCompleteHeight %i not dividable through "
        "s_iSegmentSize %i",
        m_iCompleteHeight, s_iSegmentSize);
    return false;
  }
  if (m_iCompleteWidth % s_iSegmentSize != 0) {
    Log().LogError(
        "@Movement #E cl_PathSegmentCaretaker::Init - m_iCompleteWidth %i not dividable through "
        "s_iSegmentSize %i",
        m_iCompleteWidth, s_iSegmentSize);
    return false;
  }
  int const maxCells = MaxMeshCells(*finder);
  if (int64_t{m_iCompleteWidth} * m_iCompleteHeight > maxCells) {
    Log().LogError(
        "@Movement #E cl_PathSegmentCaretaker::Init - map %s of %i x %i cells is larger than a "
        "navigation "
        "mesh may be (%i cells, GAME/MaxNavMeshCells)",
        Str(mapName).c_str(), m_iCompleteWidth, m_iCompleteHeight, maxCells);
    return false;
  }
  std::vector<cl_PathNavMeshSegment*> order;
  for (int y = 0; y < m_iCompleteHeight; y += s_iSegmentSize) {
    for (int x = 0; x < m_iCompleteWidth; x += s_iSegmentSize) {
      cl_SmartPointer<cl_PathNavMeshSegment> segment = new cl_PathNavMeshSegment();
      m_Segments.emplace(KeyOf(x, y), segment);
      segment->Init(this, {x, y});
      order.push_back(segment);
    }
  }
  IndexBlocks();
  for (cl_PathNavMeshSegment* segment : order) segment->CalcLinks();
  return true;
}

cl_PathNavMeshSegment* cl_PathSegmentCaretaker::SegmentByKey(int x, int y) const {
  // No table (see IndexBlocks).
  Cell const position{s_iSegmentSize * (x / s_iSegmentSize), s_iSegmentSize * (y / s_iSegmentSize)};
  auto [first, last] = m_Segments.equal_range(KeyOf(x, y));
  for (auto it = first; it != last; ++it) {
    if (it->second && it->second->GetPos() == position) return it->second;
  }
  return nullptr;
}

// A cell's segment is the first one stored under the cell's key whose place is the cell's
// block; a segment whose place gives another key is never found. Null entries are not stored.
void cl_PathSegmentCaretaker::IndexBlocks() {
  m_Blocks.clear();
  m_BlockColumns = 0;
  if (m_Segments.empty() || m_iCompleteWidth <= 0 || m_iCompleteHeight <= 0) return;
  int32_t const columns = (m_iCompleteWidth + s_iSegmentSize - 1) / s_iSegmentSize;
  int32_t const rows = (m_iCompleteHeight + s_iSegmentSize - 1) / s_iSegmentSize;
  size_t const blocks = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  // A loaded map's size comes from the file: a table far larger than its segments would cover
  // is not made, and lookups ask the segments themselves.
  if (blocks > 4 * m_Segments.size() + 1024) return;
  m_BlockColumns = columns;
  m_Blocks.assign(blocks, nullptr);
  for (auto const& [key, segment] : m_Segments) {
    if (!segment) continue;
    Cell const at = segment->GetPos();
    if (at.x < 0 || at.y < 0 || at.x >= m_iCompleteWidth || at.y >= m_iCompleteHeight ||
        at.x % s_iSegmentSize != 0 || at.y % s_iSegmentSize != 0 || KeyOf(at.x, at.y) != key)
      continue;
    cl_PathNavMeshSegment*& block =
        m_Blocks[static_cast<size_t>(at.y / s_iSegmentSize) * static_cast<size_t>(m_BlockColumns) +
                 static_cast<size_t>(at.x / s_iSegmentSize)];
    if (!block) block = segment;
  }
}

void cl_PathSegmentCaretaker::MarkSegmentDirty(cl_PathNavMeshSegment* segment) {
  if (segment) m_Dirty.push_back(segment);
}

// ---- node collection ----

void cl_PathSegmentCaretaker::CreateNodeCollection() {
  ClearNodeCollection();
  int ordinal = 0;
  for (auto const& [key, segment] : m_Segments) {
    if (!segment) continue;
    for (int i = 0; i < segment->GetLinkCnt() && i < kNodesPerSegment; ++i) {
      int const id = ordinal * kNodesPerSegment + i;
      m_IdToNode[id] = segment->GetLink(i);
      m_NodeToId[segment->GetLink(i)] = id;
    }
    ++ordinal;
  }
}

void cl_PathSegmentCaretaker::ClearNodeCollection() {
  m_IdToNode.clear();
  m_NodeToId.clear();
}

cl_PathNavmeshNode* cl_PathSegmentCaretaker::LookupNodeCollection(int id) const {
  auto found = m_IdToNode.find(id);
  return found == m_IdToNode.end() ? nullptr : found->second;
}

int cl_PathSegmentCaretaker::LookupNodeCollection(cl_PathNavmeshNode const* node) const {
  auto found = m_NodeToId.find(node);
  return found == m_NodeToId.end() ? -1 : found->second;
}

template <class Visit>
bool cl_PathSegmentCaretaker::ForEachNewLink(Visit&& visit) {
  for (auto const& [id, node] : m_IdToNode) {
    for (int i = 0; i < node->GetLinkCount(); ++i) {
      stPathNodeLink* link = node->GetLink(i);
      if (link->m_pNode && link->m_fCost < kPathSegmentCaretakerNewLink && !visit(node, *link))
        return false;
    }
  }
  return true;
}

// ---- weights and updates ----

bool cl_PathSegmentCaretaker::PreCalculateSegmentNodeWeight(int mapID, int patternID) {
  CreateNodeCollection();
  std::unique_ptr<cl_PathGrid> grid(m_pFinder ? m_pFinder->CreateGrid(mapID, patternID) : nullptr);
  if (!grid) {
    ClearNodeCollection();
    return false;
  }
  Log().LogInfo(
      "@Movement cl_PathSegmentCaretaker::PreCalculateSegmentNodeWeight - Begin ASTAR on Segment "
      "Links with %i nodes",
      static_cast<int>(m_IdToNode.size()));
  int found = 0;
  ForEachNewLink([&](cl_PathNavmeshNode* node, stPathNodeLink& link) {
    cl_PathGridData* path = grid->FindPathDirect(node->GetXYPos(), link.m_pNode->GetXYPos(), 0.0f);
    if (path) {
      ++found;
      cl_PathNavMeshSegment::SetWeight(node, link, static_cast<float>(path->GetStepTotal()),
                                       path->GetCompletionCost());
    }
    return true;
  });
  grid.reset();
  ClearNodeCollection();
  Log().LogInfo(
      "@Movement cl_PathSegmentCaretaker::PreCalculateSegmentNodeWeight - Finished ASTAR on "
      "Segment Links with %i processed "
      "paths",
      found);
  return true;
}

bool cl_PathSegmentCaretaker::UpdateAllDirtySegments(int mapID) {
  if (m_Dirty.empty()) return false;
  std::unique_ptr<cl_PathGrid> grid(m_pFinder ? m_pFinder->CreateGrid(mapID, m_PatternID)
                                              : nullptr);
  if (!grid) {
    Log().LogError(
        "@MOVEMENT cl_PathSegmentCaretaker::UpdateAllSegments: couldnt create grip for Map %i and "
        "Pattern %i",
        mapID, m_PatternID);
    return false;
  }
  // Rebuilding a segment deletes its nodes and with them the links its neighbours had to
  // them; relinking connects the new nodes to the neighbours again.
  for (cl_PathNavMeshSegment* segment : m_Dirty) {
    Cell const position = segment->GetPos();
    segment->CleanUp();
    if (!segment->Init(this, position)) {
      Log().LogInfo(
          "@Movement cl_PathSegmentCaretaker::UpdateAllDirtySegments - Could not reinit Segment "
          "%i/%i",
          position.x, position.y);
    }
  }
  for (cl_PathNavMeshSegment* segment : m_Dirty) {
    if (!segment->CalcLinks()) {
      Log().LogInfo(
          "@Movement cl_PathSegmentCaretaker::UpdateAllDirtySegments - Could not Recalc Segment "
          "%i/%i",
          segment->GetPos().x, segment->GetPos().y);
    }
  }
  for (cl_PathNavMeshSegment* segment : m_Dirty) segment->RecalculateLinkWeights(grid.get());
  m_Dirty.clear();
  return true;
}

// ---- debug view ----

namespace {

// Links by cost per length: cheap green to dear black; white beyond.
services::cl_RGBA LinkColour(float weight) {
  struct st_Band {
    float m_Below;
    services::cl_RGBA m_Colour;
  };
  static st_Band const kBands[] = {
      {8.0f, {0, 1, 0, 1}},  {12.0f, {0, 1, 1, 1}}, {20.0f, {0, 0, 1, 1}},
      {30.0f, {1, 0, 1, 1}}, {50.0f, {1, 0, 0, 1}}, {100.0f, {0, 0, 0, 1}},
  };
  for (st_Band const& band : kBands)
    if (weight < band.m_Below) return band.m_Colour;
  return {1, 1, 1, 1};
}

cl_Illustrator* FindIllustrator() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_Illustrator>(
                    core->FindNode("\\Application\\Game\\Illustrator"))
              : nullptr;
}

}  // namespace

services::cl_Vector3 cl_PathSegmentCaretaker::DebugViewPosition(Cell const& cell) const {
  cl_PathTerrainTypeMap* map = GetMap();
  services::cl_Vector3 position = map ? map->Convert2DTo3D(cell) : services::cl_Vector3();
  position.y += kDebugViewHeight;
  return position;
}

int cl_PathSegmentCaretaker::DrawDebugLine(services::cl_Vector3 const& start,
                                           services::cl_Vector3 const& end,
                                           services::cl_RGBA const& colour) {
  drawcore::i_Scene3D* scene = m_pFinder ? m_pFinder->GetTerrainScene() : nullptr;
  if (!scene) return 0;
  float const rgba[4] = {colour.r, colour.g, colour.b, colour.a};
  int const handle = scene->AddDebugLine(start, end, rgba);
  if (handle != 0) m_Lines.push_back(handle);
  return handle;
}

bool cl_PathSegmentCaretaker::ToggleDrawNavMesh(bool on) {
  drawcore::i_Scene3D* scene = m_pFinder ? m_pFinder->GetTerrainScene() : nullptr;
  cl_Illustrator* illustrator = FindIllustrator();
  if (!scene || !illustrator || !GetMap()) return false;
  if (on && !m_bDrawing) {
    // The borders belong to the view: drawn when it comes up, taken down with it, so calls
    // that change nothing do not pile up lines.
    for (auto const& [key, segment] : m_Segments)
      if (segment) segment->DrawSegmentBorders();
    illustrator->SetScene(scene);
    CreateNodeCollection();
    m_FirstMarker = -1;
    m_MarkerCount = 0;
    float minWeight = 0.0f, maxWeight = 0.0f;
    bool weighed = false;
    for (auto const& [id, node] : m_IdToNode) {
      services::cl_Vector3 const at = DebugViewPosition(node->GetXYPos());
      int const marker =
          illustrator->MarkSpot(at, services::cl_RGBA(0, 1, 0, 1), cl_Illustrator::PERMANENT);
      // Only spots that were made join the range, so hiding deletes no one else's markers.
      if (marker >= 0) {
        if (m_MarkerCount == 0) m_FirstMarker = marker;
        ++m_MarkerCount;
        illustrator->ChangeScale(marker, kDebugSpotScale);
      }
      for (int i = 0; i < node->GetLinkCount(); ++i) {
        stPathNodeLink const* link = node->GetLink(i);
        if (!link->m_pNode) continue;
        float const weight = link->m_fLength > kPathSegmentCaretakerNewLink
                                 ? link->m_fCost / link->m_fLength
                                 : link->m_fCost;
        minWeight = weighed ? std::min(minWeight, weight) : weight;
        maxWeight = weighed ? std::max(maxWeight, weight) : weight;
        weighed = true;
        DrawDebugLine(at, DebugViewPosition(link->m_pNode->GetXYPos()), LinkColour(weight));
      }
    }
    ClearNodeCollection();
    Log().LogInfo("@MOVEMENT MinWeightVal: %.2f, MaxWeightVal: %.2f",
                  static_cast<double>(minWeight), static_cast<double>(maxWeight));
    m_bDrawing = true;
    return false;
  }
  if (!on && m_bDrawing) {
    TakeDownView();
    return true;
  }
  return false;
}

void cl_PathSegmentCaretaker::TakeDownView() {
  if (drawcore::i_Scene3D* scene = m_pFinder ? m_pFinder->GetTerrainScene() : nullptr)
    for (int handle : m_Lines) scene->RemoveDebugLine(handle);
  m_Lines.clear();
  if (cl_Illustrator* illustrator = FindIllustrator())
    for (int i = 0; i < m_MarkerCount; ++i) illustrator->DeleteMarker(m_FirstMarker + i);
  m_FirstMarker = -1;
  m_MarkerCount = 0;
  m_bDrawing = false;
}

// ---- savegame ----

bool cl_PathSegmentCaretaker::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  CreateNodeCollection();
  for (auto& [key, segment] : m_Segments) {
    if (segment) segment->CollectObjects(stream);
  }
  if (m_pFinder) m_pFinder->CollectObjects(stream);
  return true;
}

bool cl_PathSegmentCaretaker::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  // The segments write their links by node ID.
  CreateNodeCollection();
  for (auto& [key, segment] : m_Segments) {
    if (!segment) continue;
    stream << int32_t{key};
    stream.WriteLinkID(segment);
  }
  stream << int32_t{-1};
  stream.WriteLinkID(m_pFinder);
  stream << m_iCompleteWidth << m_iCompleteHeight << m_Name << m_PatternID;
  return true;
}

bool cl_PathSegmentCaretaker::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  Clear();
  m_LoadedKeys.clear();
  for (;;) {
    auto const before = stream.BytesLeft();
    int32_t key = -1;
    stream >> key;
    if (key == -1) break;
    stream.ReadLinkID();
    // Each entry must move the stream on: a failed read gives zeros in place.
    if (stream.BytesLeft() >= before || stream.BytesLeft() < 4) {
      Log().LogError("@Movement #E cl_PathSegmentCaretaker::Load - damaged record: segment table");
      return false;
    }
    m_LoadedKeys.push_back(key);
  }
  stream.ReadLinkID();
  stream >> m_iCompleteWidth >> m_iCompleteHeight >> m_Name >> m_PatternID;
  return true;
}

bool cl_PathSegmentCaretaker::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  for (int32_t key : m_LoadedKeys) {
    auto* segment = yarvo::DynamicCast<cl_PathNavMeshSegment>(stream.LinkSerializeable());
    if (segment) m_Segments.emplace(key, segment);
  }
  m_LoadedKeys.clear();
  IndexBlocks();
  m_pFinder = yarvo::DynamicCast<cl_PathFinder>(stream.LinkSerializeable());
  return true;
}

bool cl_PathSegmentCaretaker::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::PostLoadObjects(stream)) return false;
  CreateNodeCollection();
  for (auto& [key, segment] : m_Segments) {
    if (segment && segment->GetCaretaker() == this) segment->ResolveLoadedLinks();
  }
  // Every link must have its way back: a node that goes removes the links leading to it, so
  // a one-way link read from a damaged record would be left pointing at nothing.
  // Every node of every segment, not only those the ID table names: a damaged record can give
  // two nodes one ID, and the one left out of the table still holds links.
  for (auto const& [key, segment] : m_Segments) {
    if (!segment) continue;
    for (int n = 0; n < segment->GetLinkCnt(); ++n) {
      cl_PathNavmeshNode* node = segment->GetLink(n);
      if (!node) continue;
      for (int i = 0; i < node->GetLinkCount(); ++i) {
        stPathNodeLink* link = node->GetLink(i);
        if (link->m_pNode &&
            link->m_pNode->CountLinksTo(node) < node->CountLinksTo(link->m_pNode)) {
          link->m_pNode = nullptr;
        }
      }
    }
  }
  ClearNodeCollection();
  return true;
}

}  // namespace yarvo::playcore
