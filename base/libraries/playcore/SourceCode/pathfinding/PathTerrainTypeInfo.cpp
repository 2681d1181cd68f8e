/*
 * Keeps the crossing points from one named map to others and answers questions about positions on
 * that map. Init ties the object to a path finder and the finder's map of that name. MakePoint
 * turns world positions into a pair of cells, which are then stored under the target map's ID and
 * mirrored as a link between the two maps' transition nodes. Two-way changes call the same method
 * on the other map's object with the reversed point and `both` off, which ends the recursion.
 * CleanUp must run while the finder can still look up the objects on both sides.
 */
#include "playcore/PathTerrainTypeInfo.h"

#include <set>
#include <string>

#include "PathIO.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathTerrainTypeInfo, cl_Root, 0)

using pathio::Log;
using services::cl_Vector3;

cl_PathTerrainTypeInfo::~cl_PathTerrainTypeInfo() {
  if (m_bInitialized) CleanUp();
}

bool cl_PathTerrainTypeInfo::Init(cl_PathFinder* finder, kernel::cl_String const& name) {
  // A second Init is refused until CleanUp has run. m_bInitialized is set last, after the map is
  // found and the node exists, so after a failed Init CleanUp just returns false.
  if (m_bInitialized || name.IsEmpty() || !finder) return false;
  m_Name = name;
  m_pPathFinder = finder;
  m_pMap = finder->GetMap(name);
  if (!m_pMap) return false;
  m_pTransitionNode = std::make_unique<cl_PathTransitionNode>(this);
  m_bInitialized = true;
  return true;
}

bool cl_PathTerrainTypeInfo::CleanUp() {
  if (!m_bInitialized) return false;
  // Must come before the node is reset: the other maps find their links to this one by asking for
  // its transition node, and would otherwise search for a null node and keep links to a destroyed
  // one.
  RemoveAllTransitions();
  m_pTransitionNode.reset();
  m_bInitialized = false;
  return true;
}

// ---- transitions ----

cl_PathTerrainTypeInfo* cl_PathTerrainTypeInfo::InfoOf(int mapID) const {
  return m_pPathFinder ? m_pPathFinder->GetTerrainTypeInfo(mapID) : nullptr;
}

bool cl_PathTerrainTypeInfo::MakePoint(cl_Vector3 const& position, int targetMap,
                                       cl_Vector3 const& targetPosition,
                                       st_TransitionPoint& point) const {
  cl_PathTerrainTypeInfo* target = InfoOf(targetMap);
  if (!target || !m_pMap || !target->GetMap()) return false;
  // Both ends are kept as cells, not world positions, so RemoveTransition finds a stored point
  // from any positions that convert to the same two cells.
  services::tc_Vector2<int> const exit = m_pMap->Convert3DTo2D(position);
  services::tc_Vector2<int> const entry = target->GetMap()->Convert3DTo2D(targetPosition);
  point = {exit.x, exit.y, targetMap, entry.x, entry.y};
  return true;
}

bool cl_PathTerrainTypeInfo::AddTransition(cl_Vector3 const& position, int targetMap,
                                           cl_Vector3 const& targetPosition) {
  st_TransitionPoint point;
  return MakePoint(position, targetMap, targetPosition, point) && AddTransitionPoint(point, true);
}

bool cl_PathTerrainTypeInfo::AddTransitionPoint(st_TransitionPoint const& point, bool both) {
  cl_PathTerrainTypeInfo* target = InfoOf(point.targetMap);
  if (!target) {
    Log().LogError(
        "@Movement #E cl_PathTerrainTypeInfo::AddTransitionPoint - TargetMapInfo not found with "
        "ID: %i",
        point.targetMap);
    return false;
  }
  // One link is added per stored point, so several points to the same map mean several AddLink
  // calls; ErasePointsTo undoes them one for one.
  if (m_pTransitionNode) m_pTransitionNode->AddLink(target->GetTransitionNode(), 1.0f, 1.0f);
  m_Transitions.emplace(point.targetMap, point);
  if (both) {
    // The other side stores the reversed point with `both` off; passing true here would make the
    // two objects call each other without end.
    if (!target->AddTransitionPoint(Reverse(point), false)) return false;
  }
  return true;
}

// With `only` null, all points to the map go; otherwise each stored point equal to it goes,
// duplicates included.
void cl_PathTerrainTypeInfo::ErasePointsTo(int targetMap, st_TransitionPoint const* only) {
  cl_PathTerrainTypeInfo* target = InfoOf(targetMap);
  i_PathNode const* targetNode = target ? target->GetTransitionNode() : nullptr;
  auto [first, last] = m_Transitions.equal_range(targetMap);
  for (auto it = first; it != last;) {
    if (only && !(it->second == *only)) {
      ++it;
      continue;
    }
    // erase returns the following element, so the loop steps forward by itself only for the points
    // it keeps.
    it = m_Transitions.erase(it);
    if (m_pTransitionNode) m_pTransitionNode->RemoveFirstLinkTo(targetNode);
  }
}

bool cl_PathTerrainTypeInfo::RemoveTransition(cl_Vector3 const& position, int targetMap,
                                              cl_Vector3 const& targetPosition) {
  st_TransitionPoint point;
  return MakePoint(position, targetMap, targetPosition, point) &&
         RemoveTransitionPoint(point, true);
}

bool cl_PathTerrainTypeInfo::RemoveTransitionPoint(st_TransitionPoint const& point, bool both) {
  cl_PathTerrainTypeInfo* target = InfoOf(point.targetMap);
  if (!target) return false;
  if (both) {
    // The far side goes first: if it can't look up this map's info, the call fails before anything
    // is erased on this side.
    if (!target->RemoveTransitionPoint(Reverse(point), false)) return false;
  }
  // True is returned even if no stored point matched; it means that the infos were found, not that
  // something was erased.
  ErasePointsTo(point.targetMap, &point);
  return true;
}

bool cl_PathTerrainTypeInfo::RemoveAllTransitionsTo(int targetMap, bool both) {
  cl_PathTerrainTypeInfo* target = InfoOf(targetMap);
  if (!target) return false;
  // m_ID names this map as seen from the target, so the target drops its points leading back here
  // before this side drops its own.
  if (both && !target->RemoveAllTransitionsTo(m_ID, false)) return false;
  ErasePointsTo(targetMap, nullptr);
  return true;
}

void cl_PathTerrainTypeInfo::RemoveAllTransitions() {
  // The target IDs are copied out first because ErasePointsTo erases from m_Transitions, which
  // would invalidate an iterator walking it. The set also reduces several points to one map to a
  // single pass.
  std::set<int> targets;
  for (auto const& [map, point] : m_Transitions) targets.insert(map);
  for (int map : targets) {
    cl_PathTerrainTypeInfo* target = InfoOf(map);
    // Points to a map whose info is gone stay stored.
    if (target && target->RemoveAllTransitionsTo(m_ID, false)) ErasePointsTo(map, nullptr);
  }
}

int cl_PathTerrainTypeInfo::GetExitPointsTo(int targetMap, iterator& first) const {
  int const count = static_cast<int>(m_Transitions.count(targetMap));
  // `first` is written only when the count is above zero, so callers must check the count before
  // using the iterator.
  if (count > 0) first = m_Transitions.find(targetMap);
  return count;
}

// ---- positions ----

bool cl_PathTerrainTypeInfo::IsPositionValid(cl_Vector3 const& position, int patternID) const {
  services::tc_Vector2<int> cell;
  // The checked conversion is used here, so a position it can't convert is invalid rather than
  // being moved to some nearby cell.
  if (!m_pMap || !m_pPathFinder || !m_pMap->Convert3DTo2D(position, cell)) return false;
  cl_PathTerrainTypePreferencePattern* pattern = m_pPathFinder->GetPrefPattern(patternID);
  if (!pattern) return false;
  unsigned char const type = m_pMap->GetTerrainType(cell.x, cell.y);
  if (!pattern->HasFactor(type)) return false;
  float const factor = pattern->GetFactor(type);
  // The bounds make very small and very large factors mean "not allowed": 1.0 and 99.0 pass, 0.0
  // and 100.0 do not.
  return factor > 1e-7f && factor <= 99.0f;
}

float cl_PathTerrainTypeInfo::GetFactor(cl_Vector3 const& position, int patternID) const {
  if (!m_pMap || !m_pPathFinder) return 0.0f;
  cl_PathTerrainTypePreferencePattern* pattern = m_pPathFinder->GetPrefPattern(patternID);
  if (!pattern) return 0.0f;
  // Unlike IsPositionValid, this takes the unchecked conversion and applies no bounds, so a
  // nonzero factor alone doesn't mean that the position is valid.
  services::tc_Vector2<int> const cell = m_pMap->Convert3DTo2D(position);
  return pattern->GetFactor(m_pMap->GetTerrainType(cell.x, cell.y));
}

en_PosType cl_PathTerrainTypeInfo::GetPositionType(cl_Vector3 const& position) const {
  services::tc_Vector2<int> cell;
  if (!m_pMap || !m_pMap->Convert3DTo2D(position, cell)) return EN_POSTYPE_NONE;
  // Types without a case, such as 12, give EN_POSTYPE_NONE, the same answer as a position that
  // can't be converted.
  switch (m_pMap->GetTerrainType(cell.x, cell.y)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
    case 17:
      return EN_POSTYPE_GROUND;
    case 6:
    case 7:
    case 8:
    case 18:
    case 19:
      return EN_POSTYPE_WATER;
    default:
      return EN_POSTYPE_NONE;
  }
}

cl_Position const* cl_PathTerrainTypeInfo::GetLocator(char const* name) const {
  if (!m_pMap) return nullptr;
  if (name) return m_pMap->GetLocator(name);
  auto const& locators = m_pMap->GetLocators();
  if (locators.empty()) return nullptr;
  // A single locator is returned whatever its name, without a draw from the world's generator.
  if (locators.size() == 1) return locators.begin()->second.Get();
  // Stroll locators are drawn from the world's generator, so every peer walks to the same one.
  cl_SimWorld* world = m_pPathFinder ? m_pPathFinder->GetWorld() : nullptr;
  if (!world) {
    Log().LogError(
        "@Movement #E cl_PathTerrainTypeInfo::GetLocator - map %s: no world to draw a stroll "
        "locator from",
        pathio::Str(m_Name).c_str());
    return nullptr;
  }
  // The added 1 makes the names start at Stroll1; a draw of 2 asks for Stroll3.
  int n = world->WorldRand(5, __FILE__, __LINE__) + 1;
  if (cl_Position const* found = m_pMap->GetLocator(("Stroll" + std::to_string(n)).c_str()))
    return found;
  // Reached only when the first name isn't on the map, so the number of draws depends on the map's
  // locators. Adding or dropping a draw here changes what the shared generator hands out
  // afterwards.
  n = world->WorldRand(3, __FILE__, __LINE__) + 1;
  return m_pMap->GetLocator(("Stroll" + std::to_string(n)).c_str());
}

void cl_PathTerrainTypeInfo::UpdateMaterialRect(int x0, int y0, int x1, int y1, bool flag) {
  // Maps that aren't backed by a terrain are left alone.
  if (m_pMap && m_pMap->IsTerrainMap()) m_pMap->UpdateMaterialRect(0, x0, y0, x1, y1, flag);
}

}  // namespace yarvo::playcore
