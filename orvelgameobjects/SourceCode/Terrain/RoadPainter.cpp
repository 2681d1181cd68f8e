/*
 * Paints a road across the ground from a building to another object. It finds a free cell near
 * each end, runs an A* search between them over the cells of the material map, smooths the path
 * and presses a stamp of road cells on each of its points; a straight line then joins the
 * building's access point to the start of the path. ConnectObjects fills the members that the
 * other steps rely on, so it has to come first. Nodes are made when a cell is first looked at, and
 * m_Index finds them again by cell.
 */
#include "orvelgameobjects/RoadPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/Area.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

services::cl_LogSystem& RoadPainterLog() { return *services::cl_LogSystem::GetInstance(); }

// The road stamp, rows from z offset -5 to +5, columns from x offset -5 to +5: core cells at
// (-1, 0), (0, 0) and (0, +1), border cells around them.
constexpr char kRoadShape[] =
    "           "
    "           "
    "           "
    "           "
    "   2222    "
    "   2112    "
    "   2212    "
    "    222    "
    "           "
    "           "
    "           ";
// The extra 1 is the string's closing zero. A row with a character too many or too few would shift
// all rows below it, and this catches a wrong total.
static_assert(sizeof(kRoadShape) == t_PathPattern::kSize * t_PathPattern::kSize + 1);

// The eight steps of the search; the even directions are the diagonals.
constexpr int kSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

constexpr float kDiagonal = 1.41f;
constexpr float kVariantPenalty = 0.2f;
constexpr float kThird = 0.3333f;
// A cell with a material above this is closed to the search. The road's own materials 13, 14 and
// 16 lie above it too.
constexpr int kMaxNodeMaterial = 5;

playcore::cl_PathFinder* PathFinderOf(cl_OrvelWorld* world) {
  return world ? yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder()) : nullptr;
}

// The terrain-type description of the world's outdoor map, or null.
playcore::cl_PathTerrainTypeInfo* OutdoorInfo(cl_OrvelWorld* world) {
  playcore::cl_PathFinder* finder = PathFinderOf(world);
  return finder ? finder->GetTerrainTypeInfo(world->GetTerrainID()) : nullptr;
}

void SendRoadEvent(cl_HUDGameEvent::en_Type type, int x = 0, int z = 0) {
  if (!cl_OrvelWorld::GetHud()) return;
  cl_HUDGameEvent event(type);
  event.m_Value1 = x;
  event.m_Value2 = z;
  event.SendToHud();
}

}  // namespace

// ---- the stamp

bool t_PathPattern::SetupStamp(int level) {
  if (level < 0 || level > 2) return false;
  // The level is only checked: every level gets the same road.
  m_Level = level;
  m_Shapes[0] = kRoadShape;
  // Without a second shape At gives blanks and Fits refuses variant 1, so roads from this stamp
  // use variant 0.
  m_Shapes[1] = nullptr;
  m_CoreType = 2;
  m_BorderType = 3;
  m_CoreMaterials.SetWeight(13, 50.0f);
  m_CoreMaterials.SetWeight(16, 50.0f);
  m_BorderMaterials.SetWeight(14, 10.0f);
  m_BorderMaterials.SetWeight(2, 10.0f);
  m_BorderMaterials.SetWeight(-1, 80.0f);  // a border cell that keeps its ground
  for (int variant = 0; variant < 2; ++variant)
    for (int c = 0; c < kSize; ++c) {
      // m_Top holds the first painted row of each column, or -1 for an empty one. For the road
      // shape, columns 3 to 6 get row 4 and the others -1.
      m_Top[variant][c] = -1;
      for (int r = 0; r < kSize && m_Shapes[variant]; ++r) {
        if (At(variant, c, r) == ' ') continue;
        m_Top[variant][c] = static_cast<int8_t>(r);
        break;
      }
    }
  return true;
}

char t_PathPattern::At(int variant, int c, int r) const {
  if (variant < 0 || variant > 1 || !m_Shapes[variant]) return ' ';
  return m_Shapes[variant][r * kSize + c];
}

// ---- painting

bool cl_PathPatternPainter::ConnectObjects(cl_Building* building, cl_OrvelObject* target) {
  if (!building || !target) return false;
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(BuildingProto(building));
  // Building levels 1 to 3 become the stamp levels 0 to 2 that SetupStamp accepts; a building
  // without info counts as the lowest.
  m_Level = info ? info->level - 1 : 0;
  cl_OrvelObject* object = BuildingObject(building);
  m_World = object->GetOrvelWorld();
  m_Settlement = object->GetSettlement();
  if (!m_Settlement) m_Settlement = target->GetSettlement();
  // Both objects must be in one world, since the two ends become cells of a single terrain's
  // material map.
  if (!m_Settlement || !m_World || target->GetOrvelWorld() != m_World) return false;
  playcore::cl_PathFinder* finder = PathFinderOf(m_World);
  m_Terrain = m_World->GetTerrain3D();
  m_Pattern = finder ? finder->GetPrefPattern(0) : nullptr;
  if (!m_Terrain || !m_Pattern) {
    RoadPainterLog().LogWarning(
        "#W cl_PathPatternPainter : no road for building %d: no %s", object->GetID(),
        finder ? (m_Terrain ? "preference pattern 0" : "terrain") : "path finder");
    return false;
  }

  m_CellsX = m_Terrain->GetMaterialMapWidth();
  m_CellsZ = m_Terrain->GetMaterialMapHeight();
  services::cl_Vector3 const access = object->GetMoveToVector(nullptr, -1.0f, -1.0f);
  services::cl_Vector3 const& goal = target->GetPosition();
  m_StartCell = {m_Terrain->WorldToMaterialMapX(access.x),
                 m_Terrain->WorldToMaterialMapY(access.z)};
  // The map size and the goal cell must be set before the first node is made: GetNode sizes
  // m_Index by the map and stores each node's distance to the goal.
  m_GoalCell = {m_Terrain->WorldToMaterialMapX(goal.x), m_Terrain->WorldToMaterialMapY(goal.z)};

  // A level the stamp refuses leaves it without a shape: nothing fits below.
  t_PathPattern path;
  path.SetupStamp(m_Level);
  t_PathPatternNode* start = FindFreeCell(m_StartCell, path);
  t_PathPatternNode* end = start ? FindFreeCell(m_GoalCell, path) : nullptr;
  if (!start || !end) return false;

  SendRoadEvent(cl_HUDGameEvent::EN_TYPE_ROAD_START);
  PaintPath(start, end, path);
  t_PathPattern line;
  line.SetupStamp(0);
  // FindFreeCell may have moved the start away from the building, and this line closes that gap.
  // It is painted without testing whether the cells are free.
  PaintLine(m_StartCell, {start->x, start->z}, line);
  SendRoadEvent(cl_HUDGameEvent::EN_TYPE_ROAD_DONE);
  return true;
}

t_PathPatternNode const* cl_PathPatternPainter::FindNode(Cell cell) const {
  // This only looks up and never makes a node, so a cell the search did not reach gives null.
  if (!InGrid(cell) || m_Index.empty()) return nullptr;
  int32_t const slot = m_Index[IndexOf(cell)];
  return slot > 0 ? &m_Nodes[static_cast<size_t>(slot - 1)] : nullptr;
}

t_PathPatternNode* cl_PathPatternPainter::GetNode(Cell cell) {
  if (!InGrid(cell) || !m_Terrain) return nullptr;
  if (m_Index.empty())
    m_Index.assign(static_cast<size_t>(m_CellsX) * static_cast<size_t>(m_CellsZ), 0);
  // A slot is 0 for a cell not yet looked at, kNoNode for a closed one, and otherwise the node's
  // place in m_Nodes plus 1. Each cell is thus examined once and the answer is kept.
  int32_t& slot = m_Index[IndexOf(cell)];
  if (slot > 0) return &m_Nodes[static_cast<size_t>(slot - 1)];
  if (slot == kNoNode) return nullptr;

  int const material = m_Terrain->GetMaterialAt(cell.x, cell.z);
  if (material > kMaxNodeMaterial) {
    slot = kNoNode;
    return nullptr;
  }
  float const worldX = m_Terrain->MaterialMapToWorldX(cell.x);
  float const worldZ = m_Terrain->MaterialMapToWorldY(cell.z);
  // The settlement's building areas in their order, as GetAreaBuildings gives them, the node
  // that holds them fetched once (a cell is looked at a hundred thousand times a road).
  kernel::cl_CoreNode* areas = m_Settlement ? m_Settlement->GetAreaBuildingsNode() : nullptr;
  if (areas) {
    services::cl_Vector3 const point(worldX, 0.0f, worldZ);
    for (int i = 0, count = areas->GetChildCnt(); i < count; ++i) {
      auto const* area = yarvo::DynamicCast<cl_AreaBuildings>(areas->GetChildAt(i));
      if (area && area->PointInArea(point)) {
        slot = kNoNode;
        return nullptr;
      }
    }
  }

  t_PathPatternNode node;
  node.costFactor = m_Pattern ? m_Pattern->GetFactor(static_cast<unsigned char>(material)) : 1.0f;
  node.height = m_Terrain->GetHeightAt(worldX, worldZ);
  int64_t const dx = cell.x - m_GoalCell.x, dz = cell.z - m_GoalCell.z;
  float const distance = std::sqrt(static_cast<float>(dx * dx + dz * dz));
  // The estimate for the search is the straight distance to the goal, weighted with the pattern's
  // factor 0.
  node.h = (m_Pattern ? m_Pattern->GetFactor(0) : 1.0f) * distance;
  node.f = node.h;
  node.x = cell.x;
  node.z = cell.z;
  node.serial = static_cast<uint32_t>(m_Nodes.size());
  // Parents, heap entries and the two ends are kept as pointers while more nodes are added here,
  // so m_Nodes must be a container whose elements stay in place when it grows.
  m_Nodes.push_back(node);
  slot = static_cast<int32_t>(m_Nodes.size());
  return &m_Nodes.back();
}

t_PathPatternNode* cl_PathPatternPainter::GetFittingNode(Cell cell, t_PathPattern const& stamp) {
  t_PathPatternNode* node = GetNode(cell);
  if (!node) return nullptr;
  // The variant found once is kept in the node and not tested again, so all calls in one search
  // must use the same stamp.
  if (node->variant >= 0) return node;
  for (int variant = 0; variant < 2; ++variant) {
    if (Fits(cell, stamp, variant)) {
      node->variant = variant;
      return node;
    }
  }
  return nullptr;
}

bool cl_PathPatternPainter::Fits(Cell cell, t_PathPattern const& stamp, int variant) {
  if (variant < 0 || variant > 1 || !stamp.m_Shapes[variant]) return false;
  // Only the topmost painted cell of each column is tested.
  for (int c = 0; c < t_PathPattern::kSize; ++c) {
    // For the road shape this tests the four cells from x - 2 to x + 1 in row z - 1. GetNode
    // refuses cells that are off the map, closed by material or inside a building area.
    int const r = stamp.TopRow(variant, c);
    if (r >= 0 && !GetNode({cell.x + c - t_PathPattern::kHalf, cell.z + r - t_PathPattern::kHalf}))
      return false;
  }
  return true;
}

t_PathPatternNode* cl_PathPatternPainter::FindFreeCell(Cell centre, t_PathPattern const& stamp) {
  if (t_PathPatternNode* node = GetFittingNode(centre, stamp)) return node;
  // The cells are tried in square rings of growing size, in a fixed order, and the first that fits
  // wins. Ring 1 has 8 cells: 6 in its upper and lower rows and 2 at the sides.
  for (int r = 1; r <= kFreeCellRings; ++r) {
    for (int i = -r; i <= r; ++i) {
      if (t_PathPatternNode* node = GetFittingNode({centre.x + i, centre.z - r}, stamp))
        return node;
      if (t_PathPatternNode* node = GetFittingNode({centre.x + i, centre.z + r}, stamp))
        return node;
    }
    // The corners belong to the rows above, so the sides leave them out.
    for (int j = -r + 1; j <= r - 1; ++j) {
      if (t_PathPatternNode* node = GetFittingNode({centre.x - r, centre.z + j}, stamp))
        return node;
      if (t_PathPatternNode* node = GetFittingNode({centre.x + r, centre.z + j}, stamp))
        return node;
    }
  }
  return nullptr;
}

void cl_PathPatternPainter::OpenNode(t_PathPatternNode* node, float g, float f) {
  node->g = g;
  node->f = f;
  node->open = true;
  // An entry in the heap cannot be given a new cost, so a cheaper way to a node adds a second
  // entry. The raised count marks the older one as stale for TakeOpenNode.
  ++node->opened;
  m_Open.push_back({f, node->serial, node->opened, node});
  std::push_heap(m_Open.begin(), m_Open.end(), st_LaterFirst());
}

t_PathPatternNode* cl_PathPatternPainter::TakeOpenNode() {
  while (!m_Open.empty()) {
    std::pop_heap(m_Open.begin(), m_Open.end(), st_LaterFirst());
    st_OpenEntry const entry = m_Open.back();
    m_Open.pop_back();
    // An entry of a node taken already, or put in again since.
    if (!entry.node->open || entry.opened != entry.node->opened) continue;
    entry.node->open = false;
    return entry.node;
  }
  return nullptr;
}

void cl_PathPatternPainter::PaintPath(t_PathPatternNode* start, t_PathPatternNode* goal,
                                      t_PathPattern const& stamp) {
  if (!start || !goal) return;
  OpenNode(start, 0.0f, start->h);
  // Averaged ground cost is capped at twice the factor of the core road type, so very costly
  // ground does not force ever longer detours.
  float const cap =
      2.0f *
      (m_Pattern ? m_Pattern->GetFactor(static_cast<unsigned char>(stamp.m_CoreType)) : 1.0f);
  while (t_PathPatternNode* node = TakeOpenNode()) {
    // The search ends once the goal has a cost, not when it is taken.
    if (goal->g != -1.0f) break;
    for (int d = 0; d < 8; ++d) {
      t_PathPatternNode* next =
          GetFittingNode({node->x + kSteps[d][0], node->z + kSteps[d][1]}, stamp);
      if (!next) continue;
      float const step = (d % 2 == 1) ? 1.0f : kDiagonal;
      // A step costs the mean factor of its two cells plus their height difference, scaled by
      // variant and length. With factors 1 and 3, a height difference of 0.5 and variant 0, a
      // diagonal step costs (2 + 0.5) * 1.41 = 3.525 if the cap is not below 2.
      float const cost = (std::min(cap, (next->costFactor + node->costFactor) * 0.5f) +
                          std::fabs(next->height - node->height)) *
                         (1.0f + kVariantPenalty * static_cast<float>(next->variant)) * step;
      float const g = node->g + cost;
      // A cost of -1 means not reached yet. A node already taken is opened again when a cheaper
      // way to it turns up.
      if (next->g == -1.0f || g < next->g) {
        next->parent = node;
        next->dir = d;
        OpenNode(next, g, g + next->h);
      }
    }
  }
  m_Open.clear();

  // The path runs from the goal's parent back to the start; the goal itself is not on it.
  struct st_Point {
    float x, z;
  };
  std::vector<st_Point> points;
  if (goal->g != -1.0f) {
    for (t_PathPatternNode* link = goal->parent; link; link = link->parent) {
      points.push_back({static_cast<float>(link->x), static_cast<float>(link->z)});
      if (link == start) break;
    }
  }
  if (points.size() > 2) {
    std::vector<st_Point> before;
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
      // Each pass averages from a copy, so a point already moved does not affect its neighbour.
      // The first and last points stay fixed, which keeps the ends of the road in place.
      before = points;
      for (size_t i = 1; i + 1 < points.size(); ++i) {
        points[i].x = (before[i - 1].x + before[i].x + before[i + 1].x) * kThird;
        points[i].z = (before[i - 1].z + before[i].z + before[i + 1].z) * kThird;
      }
    }
  }

  // The changed rectangle is kept as least x, least z, greatest x, greatest z. It has to be reset
  // before stamping, because Grow only widens it.
  m_Changed[0] = m_Changed[2] = goal->x;
  m_Changed[1] = m_Changed[3] = goal->z;
  for (st_Point const& point : points) {
    // Adding 0.5 before the cut rounds to the nearest cell: 10.67 becomes 11.
    Cell const cell{static_cast<int32_t>(point.x + 0.5f), static_cast<int32_t>(point.z + 0.5f)};
    t_PathPatternNode const* node = FindNode(cell);
    // Smoothing can move a point onto a cell without a node or without a tested variant; both get
    // variant 0.
    int const variant = node ? std::max(node->variant, 0) : 0;
    Stamp(cell, variant, stamp);
  }
  m_Terrain->UpdateMaterials(m_Changed[0], m_Changed[1], m_Changed[2], m_Changed[3]);
  if (playcore::cl_PathTerrainTypeInfo* info = OutdoorInfo(m_World))
    info->UpdateMaterialRect(m_Changed[0], m_Changed[1], m_Changed[2], m_Changed[3], false);
}

void cl_PathPatternPainter::PaintLine(Cell from, Cell to, t_PathPattern const& stamp) {
  int const dx = (to.x > from.x) - (to.x < from.x);
  int const dz = (to.z > from.z) - (to.z < from.z);
  int const ax = std::abs(to.x - from.x), az = std::abs(to.z - from.z);
  // e decides between a step along x, along z or both, and n is the number of single steps left,
  // less one. From (0, 0) to (3, 1), e starts at -2 and n at 3, and the cells are (0, 0), (1, 0),
  // (2, 1) and (3, 1). If both ends are the same cell, n is -1 and only the first stamp is made.
  int e = az - ax;
  int n = ax + az - 1;
  m_Changed[0] = m_Changed[2] = from.x;
  m_Changed[1] = m_Changed[3] = from.z;
  Cell cell = from;
  Stamp(cell, 0, stamp);
  while (n >= 0) {
    if (e > ax) {
      cell.z += dz;
      e -= ax;
      n -= 1;
    } else if (e < -az) {
      cell.x += dx;
      e += az;
      n -= 1;
    } else {
      cell.x += dx;
      cell.z += dz;
      e += az - ax;
      n -= 2;
    }
    Stamp(cell, 0, stamp);
  }
  if (!m_Terrain) return;
  m_Terrain->UpdateMaterials(m_Changed[0], m_Changed[1], m_Changed[2], m_Changed[3]);
  m_Terrain->UpdateTerrainTypes(m_Changed[0], m_Changed[1], m_Changed[2], m_Changed[3]);
}

void cl_PathPatternPainter::Grow(Cell cell) {
  m_Changed[0] = std::min(m_Changed[0], cell.x);
  m_Changed[1] = std::min(m_Changed[1], cell.z);
  m_Changed[2] = std::max(m_Changed[2], cell.x);
  m_Changed[3] = std::max(m_Changed[3], cell.z);
}

void cl_PathPatternPainter::Stamp(Cell centre, int variant, t_PathPattern const& stamp) {
  playcore::cl_PathTerrainTypeInfo* info = OutdoorInfo(m_World);
  playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
  // Without a terrain-type map nothing is painted and no random material is drawn.
  if (!map || !m_Terrain) return;
  // Column by column, each from the top: the order of the generator's draws.
  for (int c = 0; c < t_PathPattern::kSize; ++c) {
    for (int r = 0; r < t_PathPattern::kSize; ++r) {
      char const ch = stamp.At(variant, c, r);
      int material = -1, type = 0;
      if (ch == '1') {
        // The material is drawn before the cell's present type is looked at, so the number of
        // draws depends on the stamp alone and not on the ground below.
        material = stamp.m_CoreMaterials.GetRandom(m_World);
        type = stamp.m_CoreType;
      } else if (ch == '2') {
        material = stamp.m_BorderMaterials.GetRandom(m_World);
        type = stamp.m_BorderType;
      } else {
        continue;
      }
      // A border cell that drew -1 keeps its terrain type as well as its material, and the HUD
      // hears nothing of it.
      if (material == -1) continue;
      Cell const cell{centre.x + c - t_PathPattern::kHalf, centre.z + r - t_PathPattern::kHalf};
      SendRoadEvent(cl_HUDGameEvent::EN_TYPE_ROAD_CELL, cell.x, cell.z);
      // A cell is only ever lowered towards the road types: a core cell stays core under a border.
      if (map->GetTerrainType(cell.x, cell.z) <= type) continue;
      map->SetTerrainType(cell.x, cell.z, static_cast<unsigned char>(type));
      m_Terrain->SetMaterialAt(cell.x, cell.z, material);
      Grow(cell);
    }
  }
}

}  // namespace yarvo::orvelgameobjects
