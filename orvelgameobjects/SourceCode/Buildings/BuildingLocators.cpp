// The building's locators, path data and arrival spots. Runs inside the lockstep simulation:
// its random choices come from the world's generator.
#include <algorithm>
#include <cstdio>
#include <string>

#include "drawcore/Terrain3D.h"
#include "kernel/FileName.h"
#include "kernel/Ascii.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainPuncher.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/Log.h"
#include "BuildingShared.h"

namespace yarvo::orvelgameobjects {

namespace {

using services::cl_Vector3;

// Outdoor locators are read at this cell size.
constexpr float kCmfScale = 4.0f;
// The prototype whose locators keep their own rotation.
constexpr int kProtoKeepsLocatorRotation = 332;
// The first pass of the arrival searches, in degrees, and the widest.
constexpr float kFirstPassAngle = 165.0f;
constexpr float kFullCircle = 360.0f;
// MoverSpot derives its number of spots from this, so another precision could change the count and
// with it where movers stop.
constexpr float kTwoPi = 6.283f;
// Fishing boats look for water this far from the centre, over this many steps.
constexpr float kWaterDistance = 1150.0f;
// Over the first pass of 165 degrees one step is about 5.9 degrees.
constexpr int kWaterSteps = 28;
constexpr float kEntryCircleRadius = 3.0f;

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// Drops the height, so directions are taken on the ground plane alone.
cl_Vector3 Flat(cl_Vector3 v) {
  v.y = 0.0f;
  return v;
}

// The part of the name after its first character holds `part`, ignoring case.
bool HoldsAfterFirst(char const* name, char const* part) {
  // Only the name is lowered, so `part` must be given in lower case.
  std::string const lower = kernel::LowerAscii(name ? name : "");
  std::size_t const at = lower.find(part);
  // Only the first hit counts: "old_field_1" holds "field_" at 4 and passes, while "field_1" has
  // it at 0 and does not.
  return at != std::string::npos && at > 0;
}

}  // namespace

namespace arrival {

// Tries spots on a ring around the target, within a fan centred on the direction, and widens the
// fan until one is accepted or a full circle has failed. `found` is written only on success, so
// callers can fill it with a fallback first.
bool SearchRing(cl_Vector3 const& target, cl_Vector3 direction, float radius, float angle,
                int steps, int tries, std::function<int(int)> const& nextIndex,
                std::function<bool(cl_Vector3 const&)> const& accept, cl_Vector3& found) {
  direction = Flat(direction);
  // Normalize stretches the direction to the radius. A direction without length cannot be
  // stretched, so the ring then starts along the x axis.
  if (!direction.Normalize(radius)) direction = cl_Vector3(radius, 0.0f, 0.0f);
  for (;;) {
    float const step = angle / static_cast<float>(steps);
    // The fan lies half to each side of the direction. With 165 degrees and 28 steps index 0 turns
    // by -82.5 degrees, index 14 by 0 and index 28 by +82.5.
    float const start = -angle / 2.0f;
    for (int k = 0; k < tries; ++k) {
      cl_Vector3 offset = direction;
      offset.RotateY(static_cast<float>(nextIndex(k)) * step + start);
      cl_Vector3 const candidate = target + offset;
      if (accept(candidate)) {
        found = candidate;
        return true;
      }
    }
    // Tested after the pass, so the full circle itself is still searched once.
    if (angle >= kFullCircle) return false;
    // From 165 degrees the passes are 165, 247.5 and, as 371.25 is too wide, 360.
    angle = angle * 1.5f > kFullCircle ? kFullCircle : angle * 1.5f;
  }
}

// Spreads movers around a target: the seed picks where on the ring the search begins. When no spot
// is passable the target itself comes back.
cl_Vector3 MoverSpot(cl_Vector3 const& target, cl_Vector3 const& direction, float radius,
                     float angle, float parking, float loading, int seed,
                     std::function<bool(cl_Vector3 const&)> const& passable) {
  if (angle < 1e-7f) angle = kFirstPassAngle;
  if (radius < 1e-7f) {
    // With a parking distance of 100 the cap is 100 * 100 * 0.005 = 50: a loading distance of 80
    // gives a radius of 50, one of 30 stays 30.
    float const cap = parking * parking * 0.005f;
    radius = loading < cap ? loading : cap;
  }
  // As many spots as parking distances fit on the full circle: a radius of 50 and a parking
  // distance of 25 give 12.57, so 12. A parking distance of zero gives one spot and no division by
  // zero.
  int const n = parking > 0.0f ? std::max(1, static_cast<int>(radius * kTwoPi / parking)) : 1;
  // The second modulo brings negative seeds into range: with n = 12 a seed of -5 gives -5, then 7.
  int s = ((seed % n) + n) % n;
  auto next = [&s, n](int) {
    int const index = s;
    // The index runs from 0 to n inclusive, so both edges of the fan can be reached. A pass makes
    // only n tries and leaves one index out: with n = 12 and a start at 7 it visits 7 to 12 and 0
    // to 5, and the next, wider pass begins at 6.
    s = s + 1 > n ? 0 : s + 1;
    return index;
  };
  cl_Vector3 found = target;
  SearchRing(target, direction, radius, angle, n, n, next, passable, found);
  return found;
}

}  // namespace arrival

// Answers from the kept map where it can, otherwise asks the rooms and the outdoor locators and
// keeps the result. The map must be emptied when the data behind it changes, as SetupPathData
// does.
playcore::cl_Position* cl_Building::GetLocator(char const* name) {
  if (name) {
    auto const found = m_Locators.find(name);
    if (found != m_Locators.end()) return found->second;
  }
  cl_SmartPointer<playcore::cl_Position> position = _GetLocator(name);
  // A building whose data has no entrance gets one at its own position, so callers that head for
  // the door still have a target.
  if (!position && name && std::string(name) == "Entry1") {
    position = new playcore::cl_Position(name);
    position->SetMoveAreaID(GetMoveAreaID());
    position->SetPosition(GetPosition());
    position->SetAssignedAreaID(GetAssignedAreaID());
  }
  if (position) position->AlignTo(true);
  // A miss is kept too, until the map is emptied.
  if (name) m_Locators[name] = position;
  return position;
}

// Looks up without keeping anything; GetLocator adds the map. A room's locator hides an outdoor
// one of the same name.
playcore::cl_Position* cl_Building::_GetLocator(char const* name) {
  if (!name) return nullptr;
  // The rooms' locators come first, in the order of the rooms node; each is a copy of its own.
  for (int i = 0; i < GetRoomCnt(); ++i) {
    cl_Room* room = GetRoom(i);
    if (playcore::cl_Position* position = room ? room->GetUniqueLocator(name) : nullptr)
      return position;
  }
  return m_LocatorCarrier.GetLocator(name);
}

playcore::cl_Position* cl_Building::GetRandomIndoorLocator(kernel::cl_CoreNode* node) {
  // A given node that is no room yields null; only a missing node falls back to the main room.
  cl_Room* room = node ? yarvo::DynamicCast<cl_Room>(node) : GetMainRoom();
  if (!room) return nullptr;
  // A stroll locator of the room, drawn from the world's generator.
  playcore::cl_Position const* stroll = room->GetLocator(nullptr);
  char const* name = stroll ? stroll->GetName() : nullptr;
  if (!name) return nullptr;
  // A locator drawn before is handed out again, so its blocked state carries over to the next sim
  // that draws it.
  auto const found = m_Locators.find(name);
  if (found != m_Locators.end()) return found->second;
  // Works on a copy, so the name and areas set below do not change the room's own locator.
  cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position(*stroll);
  position->SetName(name);
  position->SetAssignedAreaID(room->GetID());
  position->SetMoveAreaID(room->GetID());
  position->AlignTo(true);
  m_Locators[name] = position;
  return position;
}

// Tries base plus number from `from` to `to` and gives the first one that exists and is free:
// "Work" with 1 and 3 tries Work1, Work2 and Work3.
playcore::cl_Position* cl_Building::GetFreeLocatorByName(char const* base, int from, int to) {
  if (!base) return nullptr;
  // With -1, or a start beyond the end, just one name is tried; for -1 that is the base without a
  // number.
  if (from == -1 || from > to) to = from;
  for (int i = from; i <= to; ++i) {
    // Room for 64 characters; snprintf cuts a longer name off and still ends it properly.
    char name[65];
    if (i == -1) {
      std::snprintf(name, sizeof(name), "%s", base);
    } else {
      std::snprintf(name, sizeof(name), "%s%i", base, i);
    }
    playcore::cl_Position* position = GetLocator(name);
    if (position && position->BlockedFrom() < 1) return position;
  }
  return nullptr;
}

bool cl_Building::IsLocatorFree(char const* name) {
  playcore::cl_Position* position = GetLocator(name);
  // A locator that does not exist counts as free here, while GetFreeLocatorByName passes over it.
  return !position || position->BlockedFrom() < 1;
}

// Shifts the outdoor locators only; those of the rooms are not touched here.
void cl_Building::MoveLocators(cl_Vector3 const& delta) {
  for (auto const& [name, locator] : m_LocatorCarrier.GetLocators()) {
    if (locator) locator->SetPosition(locator->GetPosition() + delta);
  }
}

void cl_Building::RotateLocators(cl_Vector3 const& angles) {
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  // Without rooms, or for the excepted prototype, the locators move around the centre but keep the
  // way they face.
  bool const turnRotations =
      rooms && rooms->GetChildCnt() > 0 && m_Proto != kProtoKeepsLocatorRotation;
  cl_Vector3 const& centre = GetPosition();
  for (auto const& [name, locator] : m_LocatorCarrier.GetLocators()) {
    if (!locator) continue;
    // The turn is about the building's centre, so the position is made relative to it first and
    // put back afterwards.
    cl_Vector3 offset = locator->GetPosition() - centre;
    offset.Rotate(angles);
    locator->SetPosition(centre + offset);
    // Each locator takes over the building's rotation as it is; its own earlier rotation is not
    // added to it.
    if (turnRotations) locator->SetRotation(GetRotation());
  }
}

// Reads the outdoor locators from the building's file and places them by its present position and
// rotation. Position, rotation and prototype must therefore be set before the call. On an early
// return the kept locators stay as they are.
void cl_Building::SetupPathData() {
  char const* collision = CollisionName();
  if (!GetInfo() || !*collision) return;
  // A name from the data stays under the data root.
  if (!kernel::IsConfinedPath(collision)) {
    Log().LogError("@cmf #E cl_Building::SetupPathData : collision name %s leaves the data folder",
                   collision);
    return;
  }
  std::string const file = std::string("Objects/") + collision + ".cmf";
  if (!m_LocatorCarrier.InitByCMF(file.c_str(), kCmfScale)) {
    Log().LogInfo("@cmf could not find Outdoor cmf file for Building %s", collision);
    return;
  }
  cl_Vector3 const& rotation = GetRotation();
  services::cl_Matrix3x4 turn;
  turn.Unit();
  // The y angle is negated because the locators are turned in a space with z mirrored: z changes
  // its sign before the transform below and again after it.
  turn.RotateXYZ(rotation.x, -rotation.y, rotation.z);
  for (auto const& [name, locator] : m_LocatorCarrier.GetLocators()) {
    if (!locator) continue;
    locator->SetAssignedAreaID(GetAssignedAreaID());
    locator->SetMoveAreaID(GetMoveAreaID());
    // Set inside the loop, so a file without locators leaves the placement matrix as it was.
    m_PlacementMatrix = turn;
    m_bPlacementValid = true;
    // The entries are changed on a copy, so m_PlacementMatrix keeps the plain turn.
    services::cl_Matrix3x4 m = turn;
    m.SetEntry(2, 1, -turn.GetEntry(1, 2));
    m.SetEntry(0, 1, turn.GetEntry(1, 0));
    m.SetEntry(1, 2, 0.0f);
    m.SetEntry(1, 0, 0.0f);
    cl_Vector3 const read = locator->GetPosition();
    cl_Vector3 const p = m.TransformNoTranslate(cl_Vector3(read.x, read.y, -read.z));
    cl_Vector3 turned = locator->GetRotation();
    // Only the turn about the vertical axis is added to the way a locator faces; a tilt of the
    // building affects its position alone.
    turned.y += rotation.y;
    locator->SetRotation(turned);
    locator->SetPosition(GetPosition() + cl_Vector3(p.x, p.y, -p.z));
  }
  // What was kept, misses included, came from the earlier data. The next GetLocator looks
  // everything up afresh.
  m_Locators.clear();
}

bool cl_Building::InitPhysicsData(float time) {
  if (!m_pWorld) return false;
  // A building read from a savegame stands as it was saved. Angles and placement matrix turned
  // into each other again do not give the same values back (-90 comes back as 270, 0.0 as -0.0,
  // the matrix's cosines move in the last bit), and the world would part from the one saved.
  bool const keepPlacement = m_bPlacementLoaded;
  // Holds for one call only; a later call places the building in the usual way.
  m_bPlacementLoaded = false;
  // Saved before SetPosition and SetRotation run, since those may change the very values that have
  // to survive.
  cl_Vector3 const angles = GetRotation();
  services::cl_Matrix3x4 const placement = m_PlacementMatrix;
  bool const placementValid = m_bPlacementValid;
  // Puts the saved values back exactly, and does nothing for a building not loaded from a
  // savegame. It calls the base SetRotation, not the building's own.
  auto keepLoaded = [&] {
    if (!keepPlacement) return;
    cl_OrvelObject::SetRotation(angles);
    m_PlacementMatrix = placement;
    m_bPlacementValid = placementValid;
  };
  SetPosition(GetPosition());
  SetRotation(services::cl_Matrix3x4(m_PlacementMatrix));
  // Needed already here, because SetupPathData places the locators by the rotation it finds.
  keepLoaded();
  SetupPathData();
  // A loaded world holds its rooms in its registry already (they were saved there): those are
  // set up by the world with the others, and only a room the world lacks is attached.
  if (kernel::cl_CoreNode* rooms = GetRoomsNode()) {
    for (int i = 0; i < rooms->GetChildCnt(); ++i) {
      auto* room = yarvo::DynamicCast<playcore::cl_SimObject>(rooms->GetChildAt(i));
      // A room is attached if it has no ID yet or if the world knows another object, or none,
      // under its ID. Attaching one already registered would enter it twice.
      if (room && (room->GetID() == 0 || m_pWorld->GetObjectByID(room->GetID()) != room))
        m_pWorld->AttachObject(*room);
    }
  }
  // Comes after SetupPathData because the basement needs the entrance locator, and is left out
  // once the basement has been made.
  if (!playcore::cl_SimWorld::IsEditor() && !m_bBasement) SetupBasementMaterial();
  bool const result = cl_OrvelObject::InitPhysicsData(time);
  // Needed a second time: SetupPathData has written the placement matrix again in between.
  keepLoaded();
  return result;
}

// Chooses the ground values by type, level and collision name, presses the building's form into
// the terrain and then opens a circle at the entrance. SetupPathData must have run before, so that
// Entry1 comes from the building's data.
bool cl_Building::SetupBasementMaterial() {
  if (!m_pWorld) return false;
  int const type = GetType();
  // This type leaves the terrain alone, yet the call counts as a success.
  if (type == 39) return true;
  st_PunchParams params{4, 31, 12, 11, 128, 4, true};
  // Replaces only the core and edge types; textures and the remaining values keep their defaults.
  auto better = [&params] {
    params.m_CoreType = 15;
    params.m_EdgeType = 16;
  };
  switch (type) {
    case EN_BUILDINGTYPE_UNDEFINED:
    case EN_BUILDINGTYPE_WELL:
    case 30:
    case 32:
      better();
      break;
    case EN_BUILDINGTYPE_FARM:
    case EN_BUILDINGTYPE_ROBBER:
    case EN_BUILDINGTYPE_CHURCH_EV:
    case EN_BUILDINGTYPE_CHURCH_CATH:
    case EN_BUILDINGTYPE_TOWNHALL:
    case EN_BUILDINGTYPE_SCHOOL:
    case EN_BUILDINGTYPE_PIRATESNEST:
    case EN_BUILDINGTYPE_HOSPITAL:
    case EN_BUILDINGTYPE_WAREHOUSE:
      // Buildings of these types get the other ground from level 2 on; at level 1 they keep the
      // defaults.
      if (GetLevel() > 1) better();
      break;
    case EN_BUILDINGTYPE_HARBOR:
      params.m_CoreTexture = -1;
      params.m_EdgeTexture = -1;
      break;
    case EN_BUILDINGTYPE_BUILDABLERESOURCE:
      // Buildable resources share one type, so the collision name tells them apart; a name with
      // neither part keeps the defaults.
      if (HoldsAfterFirst(CollisionName(), "feedlot")) {
        better();
      } else if (HoldsAfterFirst(CollisionName(), "field_")) {
        params.m_CoreThreshold = 255;
        params.m_CoreTexture = 17;
        params.m_EdgeTexture = 17;
      }
      break;
    default:
      break;
  }
  // The return value reports this step alone; what happens at the entrance afterwards does not
  // change it.
  bool const result = cl_TerrainCollisionPuncher::PunchMapToTerrain(
      m_pWorld, GetPosition(), GetRotation(), CollisionName(), params, false);
  playcore::cl_Position* entry = GetLocator("Entry1");
  bool const entryType = type != EN_BUILDINGTYPE_UNDEFINED && type != EN_BUILDINGTYPE_MARKET &&
                         type != EN_BUILDINGTYPE_WELL && type != 30 && type != 32 &&
                         type != EN_BUILDINGTYPE_BUILDABLERESOURCE;
  if (entry && entryType) {
    // Comes after the building's form was pressed in, which may have covered the cells in front of
    // the door.
    cl_TerrainCollisionPuncher::PunchCircleToTerrain(
        m_pWorld, entry->GetPosition(), kEntryCircleRadius,
        st_PunchParams{-1, -1, 3, 3, 128, 4, false}, false);
    playcore::i_SimPathFinder* finder = m_pWorld->GetPathFinder();
    playcore::cl_PathTerrainTypeInfo* info =
        finder ? finder->GetTerrainTypeInfo(GetAssignedAreaID()) : nullptr;
    // Only logs: an entrance that is still blocked does not make the call fail.
    if (info && !info->IsPositionValid(entry->GetPosition(),
                                       GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR))) {
      Log().LogError(
          "@Movement #E cl_Building::SetupBasementMaterial - %s: Entry Locator still not walkable",
          GetName());
    }
  }
  m_bBasement = true;
  return result;
}

// Finds where a mover should stop: the entrance, or the building's position without one, is the
// centre of a ring that arrival::MoverSpot searches for a passable spot. A radius or angle near
// zero lets MoverSpot choose its own.
services::cl_Vector3 cl_Building::GetMoveToVector(cl_MovingSimObject* mover, float radius,
                                                  float angle) {
  // Ships are no moving objects yet, so every mover heads for the entrance.
  playcore::cl_Position* entry = GetLocator("Entry1");
  cl_Vector3 target = Flat(entry ? entry->GetPosition() : GetPosition());
  // Points from the centre out through the door, so the first pass looks in front of the entrance.
  // Where the two coincide the direction has no length and SearchRing uses the x axis.
  cl_Vector3 const direction = entry ? target - Flat(GetPosition()) : cl_Vector3(1.0f, 0.0f, 0.0f);
  drawcore::i_Terrain3D* ground = m_pWorld ? m_pWorld->GetTerrain3D() : nullptr;
  if (ground) target.y = ground->GetHeightAt(target.x, target.z);
  cl_MovementCtrl* control = mover && m_pWorld ? mover->GetMoveCtrl() : nullptr;
  i_MovementBehavior* behaviour = control ? control->GetMovementBehavior() : nullptr;
  auto* finder =
      m_pWorld ? yarvo::DynamicCast<playcore::cl_PathFinder>(m_pWorld->GetPathFinder()) : nullptr;
  // Without a way to judge the ground the entrance itself is the answer, already at ground height.
  if (!behaviour || !finder) return target;
  int const terrainID = m_pWorld->GetTerrainID();
  playcore::cl_PathTerrainTypePreferencePattern* pattern =
      finder->GetPrefPattern(behaviour->GetActualPathPrefID(terrainID, false));
  playcore::cl_PathTerrainTypeInfo* info = finder->GetTerrainTypeInfo(terrainID);
  playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
  if (!pattern || !map) return target;
  // A cart stops anywhere within its reach of the spot: beside a wall it would park in the wall,
  // where nobody can walk up to it. A cart's spot is open with every cell around it.
  auto* cart = yarvo::DynamicCast<cl_Cart>(mover);
  // A margin of 1 tests a block of 3 by 3 cells, a margin of 0 just the cell itself.
  int const margin = cart && !cart->IsShip() ? 1 : 0;
  auto passable = [pattern, map, margin](cl_Vector3 const& candidate) {
    services::tc_Vector2<int> cell;
    if (!map->Convert3DTo2D(candidate, cell)) return false;
    for (int dy = -margin; dy <= margin; ++dy) {
      for (int dx = -margin; dx <= margin; ++dx) {
        int const x = cell.x + dx, y = cell.y + dy;
        // A cell beyond the edge counts as blocked, and the test must come before the map is read
        // at x and y.
        if (x < 0 || y < 0 || x >= map->GetWidth() || y >= map->GetHeight()) return false;
        if (!pattern->IsPassable(map->GetTerrainType(x, y), false)) return false;
      }
    }
    return true;
  };
  // The seed comes from the mover, so movers with different values can begin at different spots of
  // the ring instead of crowding the same one.
  target = arrival::MoverSpot(target, direction, radius, angle, mover->GetParkingDistance(),
                              mover->GetLoadingDistance(), mover->GetFixedRandomValue(), passable);
  // The spot found lies beside the entrance, so its height has to be read again.
  if (ground) target.y = ground->GetHeightAt(target.x, target.z);
  return target;
}

// True if the other object is near enough to the centre or to the entrance, or is assigned to this
// building but moves in another area.
bool cl_Building::IsInLoadingDistance(cl_OrvelObject* other) {
  if (other == this) return true;
  // Other buildings are refused whatever their distance; only the building itself was let through
  // above.
  if (!other || yarvo::DynamicCast<cl_Building>(other)) return false;
  if (other->GetMoveAreaID() != GetMoveAreaID() && other->GetAssignedArea() == this) return true;
  float const reach = other->GetLoadingDistance();
  // Compares squares and so needs no root. The bound is strict: with a reach of 5 an object
  // exactly 5 away is not in range.
  float const squared = reach * reach;
  if ((other->GetPosition() - GetPosition()).ScalarSquared() < squared) return true;
  // The entrance is tested as well, since at a large building the centre may be out of reach for
  // someone standing at the door.
  if (playcore::cl_Position* entry = GetLocator("Entry1")) {
    if ((other->GetPosition() - entry->GetPosition()).ScalarSquared() < squared) return true;
  }
  return false;
}

void cl_Building::SetWaterPosition(cl_Vector3 const& water, cl_Vector3 const& land) {
  m_WaterPos = water;
  m_LandPos = land;
}

// Looks for water on a ring around `centre`, starting on the side away from `start`. `out` is also
// filled when the search fails, so the return value has to be checked.
bool cl_Building::FindWaterPos(cl_OrvelWorld* world, playcore::cl_Position* centre,
                               playcore::cl_Position* start, cl_Vector3& out) {
  if (!world || !centre || !start) return false;
  auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder());
  playcore::cl_PathTerrainTypeInfo* info =
      finder ? finder->GetTerrainTypeInfo(playcore::cl_SimWorld::kTerrainObjectID) : nullptr;
  playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
  playcore::cl_PathTerrainTypePreferencePattern* pattern =
      finder ? finder->GetPrefPattern(GetMovePatternID(EN_MOVEPATTERN_FISHERBOAT)) : nullptr;
  if (!map || !pattern) return false;
  // Doubles as the fallback: SearchRing overwrites it only on success, so otherwise the start
  // position remains.
  cl_Vector3 water = Flat(start->GetPosition());
  cl_Vector3 const middle = Flat(centre->GetPosition());
  // Indices 14 to 28, then 0 to 12.
  auto index = [](int k) { return k < 15 ? 14 + k : k - 15; };
  // A spot is wet if the first height lies above the second, which differs only in the flag
  // passed. The fisher boat's pattern must also be able to pass there.
  auto wet = [&](cl_Vector3 const& candidate) {
    return map->GetTerrainHeight(candidate, true, false) >
               map->GetTerrainHeight(candidate, false, false) &&
           pattern->IsPassable(map->GetTerrainType(map->Convert3DTo2D(candidate).x,
                                                   map->Convert3DTo2D(candidate).y),
                               false);
  };
  // The direction runs from the start through the centre. Index 14 comes first and is the middle
  // of the fan, so the spot straight across is tried before those to either side.
  bool const found = arrival::SearchRing(middle, middle - water, kWaterDistance, kFirstPassAngle,
                                         kWaterSteps, kWaterSteps, index, wet, water);
  // The search worked with flattened positions, so the height is set to the water's surface only
  // now.
  if (drawcore::i_Terrain3D* ground = world->GetTerrain3D())
    water.y = ground->GetWaterHeight(water.x, water.z);
  out = water;
  return found;
}

}  // namespace yarvo::orvelgameobjects
