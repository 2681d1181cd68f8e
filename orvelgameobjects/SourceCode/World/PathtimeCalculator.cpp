#include "orvelgameobjects/PathtimeCalculator.h"

#include <algorithm>

#include "RecordBounds.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimObject.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_PathtimeCalculator, kernel::cl_CoreNode, 0)

namespace {

// Worlds before this version wrote the cache without the node's record in front of it.
constexpr unsigned kNodeRecordSince = 7;
// The detour factor of a straight line over real ways.
constexpr float kWayFactor = 1.3f;
// A cache entry's bytes: the outer one's key and count, the inner one's key, count and sum.
constexpr int kOuterEntryBytes = 8;
constexpr int kInnerEntryBytes = 10;

bool PathtimeCalculatorDamaged(char const* what) {
  services::cl_LogSystem::GetInstance()->LogError(
      "cl_PathtimeCalculator: the record is damaged at its %s; the "
      "cache stays empty",
      what);
  return false;
}

}  // namespace

cl_PathtimeCalculator::cl_PathtimeCalculator() = default;
cl_PathtimeCalculator::~cl_PathtimeCalculator() = default;

void cl_PathtimeCalculator::Init(cl_OrvelWorld* world) {
  m_wpWorld = world;
  m_Cache.clear();
}

// ---- estimates

float cl_PathtimeCalculator::EstimateTravelTime(float speed, services::cl_Vector3 const& from,
                                                playcore::cl_SimObject* target) {
  if (!target || !(speed > 0.0f)) return -1.0f;
  services::cl_Vector3 way = target->GetPosition() - from;
  // Over the ground: the height (y) does not count.
  way.y = 0.0f;
  float const length = way.Scalar();
  float const pace = speed < 1.0f ? 1.0f : speed;
  // Game minutes to game hours, in this order on every peer.
  return length * kWayFactor / pace / 1440.0f * 24.0f;
}

float cl_PathtimeCalculator::GetCachedTime(cl_Building const* a, cl_Building const* b) const {
  if (!a || !b) return -1.0f;
  int32_t const idA = BuildingObject(a)->GetID();
  int32_t const idB = BuildingObject(b)->GetID();
  if (idA == idB) return 0.0f;
  int32_t const low = std::min(idA, idB);
  int32_t const high = std::max(idA, idB);
  auto const outer = m_Cache.find(low);
  if (outer == m_Cache.end()) return -1.0f;
  auto const inner = outer->second.find(high);
  // An entry that counts no time holds none: its average would be a division by zero.
  if (inner == outer->second.end() || inner->second.m_Count == 0) return -1.0f;
  return inner->second.m_TotalTime / static_cast<float>(inner->second.m_Count);
}

float cl_PathtimeCalculator::EstimateTravelTime(cl_MovingSimObject* mover,
                                                playcore::cl_SimObject* target, int mode) {
  if (!mover) return -1.0f;
  cl_OrvelWorld* world = m_wpWorld.Get();
  int const terrain = world ? world->GetTerrainID() : -1;
  float const speed = mover->GetMoveSpeed(static_cast<en_SimMoveSpeed>(mode), terrain);
  if (mover->GetMoveAreaID() == terrain)
    return EstimateTravelTime(speed, mover->GetPosition(), target);

  // Inside an area: the time from there, and a quarter hour for leaving it. The sum is taken in
  // double and rounded once.
  playcore::cl_SimObject* area = mover->GetAssignedArea();
  cl_Building* building = AsBuilding(area);
  cl_Building* destination = AsBuilding(target);
  float const cached = building && destination ? GetCachedTime(building, destination) : -1.0f;
  float hours = cached;
  if (cached < 0.0f)
    hours = EstimateTravelTime(speed, area ? area->GetPosition() : mover->GetPosition(), target);
  return static_cast<float>(static_cast<double>(hours) + kLeaveBuildingHours);
}

// ---- the record

bool cl_PathtimeCalculator::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int32_t>(m_Cache.size());
  for (auto const& [low, inner] : m_Cache) {
    stream << low << static_cast<int32_t>(inner.size());
    for (auto const& [high, time] : inner) stream << high << time.m_Count << time.m_TotalTime;
  }
  return true;
}

bool cl_PathtimeCalculator::Load(kernel::cl_SerializeStream& stream) {
  m_Cache.clear();
  if (stream.GetClassVersion(cl_OrvelWorld::m_cs) >= kNodeRecordSince &&
      !cl_CoreNode::Load(stream)) {
    return PathtimeCalculatorDamaged("node record");
  }
  // A count of 0 or below reads nothing more; a count beyond the bytes left is damage.
  int32_t outerCount = 0;
  if (!record::ReadInt(stream, outerCount)) return PathtimeCalculatorDamaged("entry count");
  if (outerCount > 0 && !record::Holds(stream, outerCount, kOuterEntryBytes))
    return PathtimeCalculatorDamaged("entry count");
  t_Cache cache;
  for (int32_t i = 0; i < outerCount; ++i) {
    int32_t low = 0;
    int32_t innerCount = 0;
    if (!record::ReadInt(stream, low) || !record::ReadInt(stream, innerCount))
      return PathtimeCalculatorDamaged("entries");
    if (innerCount > 0 && !record::Holds(stream, innerCount, kInnerEntryBytes))
      return PathtimeCalculatorDamaged("entries");
    std::map<int32_t, st_PathTime>& inner = cache[low];
    for (int32_t k = 0; k < innerCount; ++k) {
      int32_t high = 0;
      st_PathTime time;
      stream >> high >> time.m_Count >> time.m_TotalTime;
      // A pair read twice keeps its later times.
      inner[high] = time;
    }
  }
  m_Cache = std::move(cache);
  return true;
}

}  // namespace yarvo::orvelgameobjects
