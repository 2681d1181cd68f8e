// Where a building stands on a plot area, and how a moved corner of a plot area snaps to whole
// blocks. The placement runs inside build commands on every peer: its arithmetic is single
// precision with the constants as written, blocks and entries are walked in list order and the
// earliest of equally near candidates wins.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "AreaMaths.h"

#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// The prototype type that never stands on plots.
constexpr int kTypeNeverOnPlots = 33;
constexpr float kFootprintInset = 10.0f;

// A corner pulled `kFootprintInset` units towards the building's origin.
services::cl_Vector3 Inset(services::cl_Vector3 corner) {
  services::cl_Vector3 unit = corner;
  unit.Normalize();
  return corner - unit * kFootprintInset;
}

bool OnPlots(t_BuildingInfo const* info) {
  return info && (info->buildmode & EN_BUILDMODE_PLOTS) != 0;
}

// The ground box of a footprint, and whether the footprint is strictly convex (every turn one
// way, no edge of length zero): for two such footprints whose boxes lie apart, an edge of one
// separates them, so the overlap test (edge axes only) finds them apart too.
struct st_GroundBox {
  float m_MinX = 0.0f, m_MinZ = 0.0f, m_MaxX = 0.0f, m_MaxZ = 0.0f;
  bool m_Convex = false;
};

st_GroundBox GroundBoxOf(std::vector<services::cl_Vector3> const& polygon) {
  st_GroundBox box;
  if (polygon.size() < 3) return box;
  box.m_MinX = box.m_MaxX = polygon[0].x;
  box.m_MinZ = box.m_MaxZ = polygon[0].z;
  int turns = 0;
  bool convex = true;
  size_t const n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    services::cl_Vector3 const& p = polygon[i];
    box.m_MinX = std::min(box.m_MinX, p.x);
    box.m_MaxX = std::max(box.m_MaxX, p.x);
    box.m_MinZ = std::min(box.m_MinZ, p.z);
    box.m_MaxZ = std::max(box.m_MaxZ, p.z);
    services::cl_Vector3 const& q = polygon[(i + 1) % n];
    services::cl_Vector3 const& r = polygon[(i + 2) % n];
    double const cross = (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.z) - q.z) -
                         (static_cast<double>(q.z) - p.z) * (static_cast<double>(r.x) - q.x);
    int const turn = cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
    if (turn == 0 || (turns != 0 && turn != turns)) convex = false;
    turns = turn;
  }
  // Five corners or more may wind round twice with every turn one way.
  box.m_Convex = convex && n <= 4;
  return box;
}

// A standing building's footprint (its prototype's corners turned by its rotation and pulled in,
// at its position), its door and the footprint's ground box. A town asks for a place for every
// new house and each ask reads every building a map placed in the whole world: the turns are
// made once per building and kept while the inputs they were made from are the same to the bit.
struct st_Footprint {
  static constexpr size_t kInputs = 4 * 3 + 3 + 3 + 3;
  std::array<float, kInputs> inputs{};
  std::vector<services::cl_Vector3> corners;
  services::cl_Vector3 door;
  st_GroundBox box;
};

std::array<float, st_Footprint::kInputs> FootprintInputs(cl_Building const& building,
                                                         t_BuildingInfo const& info) {
  std::array<float, st_Footprint::kInputs> inputs{};
  size_t n = 0;
  auto put = [&inputs, &n](services::cl_Vector3 const& v) {
    inputs[n++] = v.x;
    inputs[n++] = v.y;
    inputs[n++] = v.z;
  };
  for (services::cl_Vector3 const& corner : info.wallEdge) put(corner);
  put(info.entry);
  put(building.GetPosition());
  put(building.GetRotation());
  return inputs;
}

// Kept per thread (worlds run on their own threads in tests); a building's address taken again
// by another is told apart by the inputs.
thread_local std::unordered_map<cl_Building const*, st_Footprint> t_Footprints;

// Forgets the kept footprints once they far outnumber the buildings that may ask for them.
void TrimFootprints(size_t buildings) {
  if (t_Footprints.size() > 2 * buildings + 4096) t_Footprints.clear();
}

st_Footprint const& FootprintOf(cl_Building const& building, t_BuildingInfo const& info) {
  std::array<float, st_Footprint::kInputs> const inputs = FootprintInputs(building, info);
  st_Footprint& kept = t_Footprints[&building];
  if (!kept.corners.empty() &&
      std::memcmp(kept.inputs.data(), inputs.data(), sizeof(float) * inputs.size()) == 0) {
    return kept;
  }
  kept.inputs = inputs;
  kept.corners.clear();
  services::cl_Vector3 const& angles = building.GetRotation();
  for (services::cl_Vector3 corner : info.wallEdge) {
    corner.RotateXYZ(angles.x, angles.y, angles.z);
    kept.corners.push_back(building.GetPosition() + Inset(corner));
  }
  services::cl_Vector3 door = info.entry;
  door.RotateXYZ(angles.x, angles.y, angles.z);
  kept.door = building.GetPosition() + door;
  kept.box = GroundBoxOf(kept.corners);
  return kept;
}

// The same vector to the bit (a turn made from one is the turn made from the other).
bool SameBits(services::cl_Vector3 const& a, services::cl_Vector3 const& b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// A point outside a polygon's ground box is never inside it (nor on an edge).
bool OutsideBox(st_GroundBox const& box, services::cl_Vector3 const& point) {
  return point.x < box.m_MinX || point.x > box.m_MaxX || point.z < box.m_MinZ ||
         point.z > box.m_MaxZ;
}

// Two strictly convex footprints whose boxes lie a whole unit apart cannot overlap.
bool FarApart(st_GroundBox const& a, st_GroundBox const& b) {
  constexpr float kGap = 1.0f;
  return a.m_Convex && b.m_Convex &&
         (a.m_MaxX + kGap < b.m_MinX || b.m_MaxX + kGap < a.m_MinX || a.m_MaxZ + kGap < b.m_MinZ ||
          b.m_MaxZ + kGap < a.m_MinZ);
}

}  // namespace

bool cl_AreaBuildings::PositionBuilding(int32_t prototype, services::cl_Vector3& position,
                                        services::cl_Vector3& rotation, int32_t /*index*/,
                                        cl_Building* building, bool preview) {
  auto occupiedByBuilding = [](st_SideBlock const& block) {
    return yarvo::DynamicCast<cl_Building>(block.occupant.Get()) != nullptr;
  };
  if (preview) {
    for (size_t i = 0; i < m_SideBlocksVector.size(); ++i) {
      if (!occupiedByBuilding(m_SideBlocksVector[i])) continue;
      MarkBlock(static_cast<int32_t>(i), false);
      if (i + 1 < m_SideBlocksVector.size()) MarkBlock(static_cast<int32_t>(i + 1), false);
    }
  }
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (database && database->GetRecordInt("Buildings", prototype, "type", 0) == kTypeNeverOnPlots)
    return false;
  std::erase_if(m_Buildings,
                [](st_AreaBuilding const& entry) { return entry.building.Get() == nullptr; });
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(prototype);
  if (!OnPlots(info)) return false;

  services::cl_Vector3 const* corners = info->wallEdge;
  services::cl_Vector3 const front = corners[1] - corners[0];
  int const needed = areamaths::WholeUnits(front.Scalar(), 0.005f, 0.7f);
  float const frontYaw = front.GetEulerAngleY();
  services::cl_Vector3 const reference = position;

  // The candidates come from the area alone: a run of free blocks, the orientation whose back
  // stays inside the area, the footprint, its box and the door, in block order.
  struct st_Candidate {
    size_t block = 0;
    services::cl_Vector3 origin, rotation, door;
    std::vector<services::cl_Vector3> footprint;
    st_GroundBox box;
    bool turned = false;
  };
  std::vector<st_Candidate> candidates;
  // The blocks of one side share their direction to the bit, and so their turn: the corners and
  // the door turned for it (and turned round) are made once for a run of such blocks, with the
  // same arithmetic, rather than for each block.
  struct st_Turned {
    services::cl_Vector3 direction;
    float turn = 0.0f;
    std::array<services::cl_Vector3, 4> corners, roundCorners;
    services::cl_Vector3 door, roundDoor;
    bool made = false, roundMade = false;
  } turned;
  size_t const blocks = m_SideBlocksVector.size();
  for (size_t k = 0; k < blocks; ++k) {
    st_SideBlock const& start = m_SideBlocksVector[k];
    bool free = true;
    for (int j = 0; j < needed && free; ++j) {
      size_t const b = k + static_cast<size_t>(j);
      if (b >= blocks) {
        free = false;
        break;
      }
      st_SideBlock const& block = m_SideBlocksVector[b];
      kernel::cl_CoreNode* occupant = block.occupant.Get();
      bool const taken = occupant && occupiedByBuilding(block) &&
                         occupant != static_cast<kernel::cl_CoreNode*>(building);
      free = !taken && block.direction == start.direction;
    }
    if (!free) continue;

    if (!turned.made || !SameBits(turned.direction, start.direction)) {
      turned = st_Turned();
      turned.direction = start.direction;
      turned.turn = start.direction.GetEulerAngleY() - frontYaw;
      for (int c = 0; c < 4; ++c) {
        turned.corners[c] = corners[c];
        turned.corners[c].RotateY(turned.turn);
      }
      turned.door = info->entry;
      turned.door.RotateY(turned.turn);
      turned.made = true;
    }
    float const turn = turned.turn;
    st_Candidate candidate;
    candidate.block = k;
    candidate.rotation = services::cl_Vector3(0.0f, turn, 0.0f);
    std::array<services::cl_Vector3, 4> e = turned.corners;
    services::cl_Vector3 door = turned.door;
    services::cl_Vector3 ground = start.position;
    ground.y = HeightAt(ground.x, ground.z);
    services::cl_Vector3 origin = ground - e[0];
    origin.y = HeightAt(origin.x, origin.z);
    if (!PointInArea(origin + e[2]) || !PointInArea(origin + e[3])) {
      // The second orientation: turned round, the other front corner on the block.
      if (!turned.roundMade) {
        turned.roundCorners = turned.corners;
        for (services::cl_Vector3& corner : turned.roundCorners) corner.RotateY(180.0f);
        turned.roundDoor = turned.door;
        turned.roundDoor.RotateY(180.0f);
        turned.roundMade = true;
      }
      e = turned.roundCorners;
      door = turned.roundDoor;
      candidate.rotation.y += 180.0f;
      origin = ground - e[1];
      if (!PointInArea(origin + e[2]) || !PointInArea(origin + e[3])) continue;
      candidate.turned = true;
    }
    for (services::cl_Vector3 const& corner : e)
      candidate.footprint.push_back(origin + Inset(corner));
    candidate.box = GroundBoxOf(candidate.footprint);
    candidate.origin = origin;
    candidate.door = origin + door;
    candidates.push_back(std::move(candidate));
  }

  // The footprints of the other buildings, the same for every candidate: made once, and only
  // when there is a candidate to test them against. A building whose prototype does not stand
  // on plots blocks every candidate.
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(GetWorld());
  auto const* placed =
      world ? world->GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs)) : nullptr;
  TrimFootprints(placed ? placed->size() : m_Buildings.size());
  bool blocked = false;
  std::vector<std::vector<services::cl_Vector3> const*> standing;
  std::vector<st_GroundBox> standingBoxes;
  for (size_t i = 0; !candidates.empty() && i < m_Buildings.size(); ++i) {
    cl_Building* other = m_Buildings[i].building.Get();
    if (!other || other == building) continue;
    t_BuildingInfo const* otherInfo = cl_OrvelWorld::GetBuildingInfo(other->GetProto());
    if (!OnPlots(otherInfo)) {
      blocked = true;
      break;
    }
    st_Footprint const& footprint = FootprintOf(*other, *otherInfo);
    standing.push_back(&footprint.corners);
    standingBoxes.push_back(footprint.box);
  }
  // The buildings a map places itself stand in the town without being attached to its plots; a
  // place sought for a new building (none given yet) must not overlap them either, nor wall in
  // their doors or open its own door into their walls: with walls touching, a building's entry
  // may lie beyond them, and a door inside another building leads nowhere. They are walked in the
  // world's list order. A building being attached keeps the blocks nearest to it.
  //
  // Those are all the buildings a map placed in the whole world. One whose footprint lies a
  // whole unit apart from the box of every candidate's footprint and door, with its own door
  // outside that box too, answers no to every test below, so it is passed over: the union of
  // the candidates' boxes holds each of them, and with strictly convex footprints (the only
  // ones the box test may decide) its being apart from the union makes it apart from each.
  // (A strictly convex footprint has no corner that is not a number; a door may, and then no
  // box holds it.)
  st_GroundBox reach;
  bool const reachDecides =
      std::all_of(candidates.begin(), candidates.end(), [](st_Candidate const& candidate) {
        return candidate.box.m_Convex && candidate.door.x == candidate.door.x &&
               candidate.door.z == candidate.door.z;
      });
  for (size_t c = 0; c < candidates.size(); ++c) {
    st_GroundBox const& box = candidates[c].box;
    services::cl_Vector3 const& door = candidates[c].door;
    if (c == 0) {
      reach.m_MinX = reach.m_MaxX = door.x;
      reach.m_MinZ = reach.m_MaxZ = door.z;
    }
    reach.m_MinX = std::min({reach.m_MinX, box.m_MinX, door.x});
    reach.m_MaxX = std::max({reach.m_MaxX, box.m_MaxX, door.x});
    reach.m_MinZ = std::min({reach.m_MinZ, box.m_MinZ, door.z});
    reach.m_MaxZ = std::max({reach.m_MaxZ, box.m_MaxZ, door.z});
  }
  reach.m_Convex = true;
  auto outOfReach = [&reach, reachDecides](st_Footprint const& footprint) {
    return reachDecides && FarApart(reach, footprint.box) && OutsideBox(reach, footprint.door);
  };
  std::vector<std::vector<services::cl_Vector3> const*> mapWalls;
  std::vector<st_GroundBox> mapWallBoxes;
  std::vector<services::cl_Vector3> mapDoors;
  if (building || blocked || candidates.empty()) placed = nullptr;
  for (size_t i = 0; placed && i < placed->size(); ++i) {
    auto* other = yarvo::DynamicCast<cl_Building>((*placed)[i]);
    if (!other || other == building) continue;
    t_BuildingInfo const* otherInfo = cl_OrvelWorld::GetBuildingInfo(other->GetProto());
    if (!otherInfo) continue;
    st_Footprint const& footprint = FootprintOf(*other, *otherInfo);
    if (outOfReach(footprint)) continue;
    if (std::any_of(m_Buildings.begin(), m_Buildings.end(), [other](st_AreaBuilding const& entry) {
          return entry.building.Get() == other;
        })) {
      continue;
    }
    std::vector<services::cl_Vector3> const& corners = footprint.corners;
    // A prototype without a ground plan (all corners at its origin) takes no room.
    if (corners[0] == corners[2] && corners[1] == corners[3]) continue;
    mapDoors.push_back(footprint.door);
    mapWalls.push_back(&corners);
    mapWallBoxes.push_back(footprint.box);
    standing.push_back(&corners);
    standingBoxes.push_back(footprint.box);
  }

  float bestDistance = 100000000.0f;
  int bestBlock = -1;
  bool bestTurned = false;
  services::cl_Vector3 bestPosition, bestRotation;
  for (st_Candidate const& candidate : candidates) {
    std::vector<services::cl_Vector3> const& footprint = candidate.footprint;
    st_GroundBox const& box = candidate.box;
    // Footprints far from this candidate are passed over by their boxes rather than tested edge
    // by edge.
    bool overlaps = blocked;
    for (size_t s = 0; s < standing.size() && !overlaps; ++s)
      overlaps =
          !FarApart(box, standingBoxes[s]) && services::AreasOverlapping(footprint, *standing[s]);
    if (overlaps) continue;
    // Neither a door of the map's own buildings inside the new walls nor the new door in theirs.
    // Those whose boxes rule them out are passed over before the polygon test, which would
    // answer no for them too.
    services::cl_Vector3 const& ownDoor = candidate.door;
    auto walledIn = [&footprint, &box](services::cl_Vector3 const& other) {
      return !OutsideBox(box, other) && services::PointInArea(footprint, other);
    };
    bool intoWalls = false;
    for (size_t w = 0; w < mapWalls.size() && !intoWalls; ++w)
      intoWalls =
          !OutsideBox(mapWallBoxes[w], ownDoor) && services::PointInArea(*mapWalls[w], ownDoor);
    if (intoWalls || std::any_of(mapDoors.begin(), mapDoors.end(), walledIn)) continue;

    size_t const k = candidate.block;
    if (preview) {
      for (int j = 0; j < needed; ++j) MarkBlock(static_cast<int32_t>(k) + j, true);
    }
    float const distance = (reference - candidate.origin).Scalar();
    if (distance < bestDistance) {
      bestDistance = distance;
      bestBlock = static_cast<int>(k);
      bestPosition = candidate.origin;
      bestRotation = candidate.rotation;
      bestTurned = candidate.turned;
    }
  }

  position = bestPosition;
  rotation = bestRotation;
  position.y = HeightAt(position.x, position.z);
  if (bestBlock < 0) return false;

  if (building) {
    for (int j = 0; j < needed; ++j)
      m_SideBlocksVector[static_cast<size_t>(bestBlock + j)].occupant = building;
    for (st_AreaBuilding& entry : m_Buildings) {
      if (entry.building.Get() != building) continue;
      entry.firstBlock = bestTurned ? bestBlock + needed : bestBlock;
      entry.endBlock = bestTurned ? bestBlock : bestBlock + needed;
      break;
    }
  }
  return true;
}

void cl_AreaBuildings::ReadjustAreaEdge(int k) {
  int const n = static_cast<int>(m_Points.size());
  // A lone point has no side to measure.
  if (k < 0 || k >= n || n < 2) return;
  auto flat = [](services::cl_Vector3 v) {
    v.y = 0.0f;
    return v;
  };
  services::cl_Vector3 const P = flat(m_Points[static_cast<size_t>(k == 0 ? n - 1 : k - 1)]);
  services::cl_Vector3 const N = flat(m_Points[static_cast<size_t>(k == n - 1 ? 0 : k + 1)]);
  services::cl_Vector3 const C = flat(m_Points[static_cast<size_t>(k)]);
  services::cl_Vector3& point = m_Points[static_cast<size_t>(k)];

  float L1 = areamaths::WholeBlocks((C - P).Scalar(), 0.005f, kBlockLength);
  float const S = static_cast<float>(static_cast<int>((N - P).Scalar() + 0.5f));
  // Neighbours at one place leave no triangle to solve: the point only keeps whole blocks from
  // the previous one, as in an area of two points.
  if (n < 3 || N == P || S == 0.0f) {
    if (!areamaths::AlongSide(P, C, L1, point)) return;
    point.y = HeightAt(point.x, point.z);
    return;
  }
  float L2 = areamaths::WholeBlocks((C - N).Scalar(), 0.005f, kBlockLength);
  while (L1 + L2 < S) L1 += kBlockLength;
  while (S + L1 < L2) L1 += kBlockLength;
  while (L1 + L2 < S) L2 += kBlockLength;
  while (S + L2 < L1) L2 += kBlockLength;

  float const angle = areamaths::AngleAt(L1, L2, S);
  services::cl_LogSystem::GetInstance()->LogInfo(
      "@MY #E P:%f N:%f D:%f A:%f", static_cast<double>(L1), static_cast<double>(L2),
      static_cast<double>(S), static_cast<double>(angle));
  point = areamaths::NearerCorner(P, N, C, L1, angle);
  point.y = HeightAt(point.x, point.z);
}

}  // namespace yarvo::orvelgameobjects
