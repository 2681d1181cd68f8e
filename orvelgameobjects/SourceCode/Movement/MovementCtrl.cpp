#include "orvelgameobjects/MovementCtrl.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "../World/KindOfName.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/LineMemory.h"
#include "kernel/SerializeStream.h"
#include "kernel/String.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Illustrator.h"
#include "playcore/Measure.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/Position.h"
#include "services/PerfLog.h"
#include "services/SyncLogger.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_MovementCtrl, kernel::cl_Serializeable, 1)

bool cl_MovementCtrl::s_bPathDrawingEnabled = false;

namespace {

// The controller updated last, for the next update to note itself in (see m_pAheadCtrl). A
// controller clears it when it goes, so that it never names a freed one.
cl_MovementCtrl* s_pLastUpdated = nullptr;

using playcore::en_PathProcessingState;
using services::cl_Vector3;
using PrefPattern = playcore::cl_PathTerrainTypePreferencePattern;

constexpr char const* kMovementCtrlSyncFile = "SourceCode\\Movement\\MovementCtrl";
// The tags the lockstep log and the world's generator carry for this file's entries and draws;
// peers built from other sources must agree on them, so they are fixed rather than __LINE__.
constexpr int kSyncLineTarget = 2886;
constexpr int kSyncLinePosition = 2406;
constexpr unsigned kRandLineDirX = 3501;
constexpr unsigned kRandLineDirZ = 3502;
constexpr unsigned kRandLineLength = 3503;
constexpr unsigned kRandLineBroadside = 3593;
enum en_MoveSyncLog : int {
  EN_MOVESYNCLOG_TARGET = 1,     // a target was set: the sum of its coordinates' bits
  EN_MOVESYNCLOG_POSITION = 56,  // an update begins: the sum of the position's bits
};

constexpr float kMovementCtrlEpsilon = 1e-7f;
constexpr int kRandomTargetDraws = 41;
constexpr int kIndoorSubSteps = 10;
constexpr int kSearchPriorityIndoor = 3000;
constexpr int kSearchPriorityOutdoor = 750;
constexpr int kSearchPriorityLodChange = 25000;
constexpr float kAvoidanceBound = 40000.0f;
constexpr char const* kDiseasedBuildingScript = "library/diseasedbuilding.lua";

// The pattern's run, sneak or walk speed.
float SpeedOf(PrefPattern const& pattern, en_SimMoveSpeed speed) {
  switch (speed) {
    case EN_SIMMOVESPEED_RUN:
      return pattern.GetMoveValue(PrefPattern::EN_RUN);
    case EN_SIMMOVESPEED_SNEAK:
      return pattern.GetMoveValue(PrefPattern::EN_SNEAK);
    default:
      return pattern.GetMoveValue(PrefPattern::EN_WALK);
  }
}

// The raw bit patterns of the coordinates, summed as unsigned 32-bit numbers: the same value on
// every peer whose position holds the same bits.
int BitSum(cl_Vector3 const& v) {
  uint32_t const sum =
      std::bit_cast<uint32_t>(v.x) + std::bit_cast<uint32_t>(v.y) + std::bit_cast<uint32_t>(v.z);
  return static_cast<int>(sum);
}

void SyncLog(int type, int value, int line) {
  // Every update logs; with the log switched off (it is unless a lockstep game records) the
  // switch alone answers, without the logger's look-up.
  if (!services::cl_SyncLogger::IsGlobalActive()) return;
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  if (log && log->IsActive()) log->AddLog(type, value, kMovementCtrlSyncFile, line);
}

// |dx| + |dz|: the distance the controller's rules measure with.
float Manhattan(cl_Vector3 const& a, cl_Vector3 const& b) {
  return std::fabs(a.z - b.z) + std::fabs(a.x - b.x);
}

// The straight-line distance ignoring height; 0 for squares too small to take a root of.
float Horizontal(cl_Vector3 const& a, cl_Vector3 const& b) {
  float const dx = a.x - b.x, dz = a.z - b.z;
  float const square = dx * dx + dz * dz;
  return square > kMovementCtrlEpsilon ? std::sqrt(square) : 0.0f;
}

float Heading(cl_Vector3 const& direction) { return direction.GetEulerAngleY(); }

// A ship's behaviour smooths its points. Asked by the class itself, which this library registers
// under its name: the answer a look-up of the name gives, without the look-up at each point.
bool IsShipBehavior(i_MovementBehavior const* behavior) {
  return behavior && cl_Root::IsKindOf(behavior->GetCreateStruct(), &cl_ShipMoveBehavior::m_cs);
}

bool MovementCtrlIsExactly(cl_Root const* object, char const* className) {
  return object && std::strcmp(object->NameOfClass(), className) == 0;
}

// How many rings of cells around a followed object's place are searched for one its follower can
// stand on.
constexpr int kOpenCellRings = 4;

// A followed object may stand where its follower cannot (a cart over a doorstep, a wall's
// corner): a path to that cell is refused, so the follower heads for the nearest open cell of its
// search pattern instead. Rings are searched outwards and, within a ring, the nearest cell to the
// place wins, ties to the earlier cell in row order, so every peer picks the same one. The place
// itself when it is open, outside the map or no ring has an open cell.
cl_Vector3 NearestOpenCell(playcore::cl_PathFinder* finder, int area, int patternID,
                           cl_Vector3 const& place) {
  playcore::cl_PathTerrainTypeMap* map = finder ? finder->GetMap(area) : nullptr;
  PrefPattern* pattern = finder && patternID >= 0 ? finder->GetPrefPattern(patternID) : nullptr;
  services::tc_Vector2<int> centre;
  if (!map || !pattern || !map->Convert3DTo2D(place, centre)) return place;
  auto open = [map, pattern](int x, int y) {
    return x >= 0 && y >= 0 && x < map->GetWidth() && y < map->GetHeight() &&
           pattern->IsPassableInternal(map->GetTerrainType(x, y), true);
  };
  if (open(centre.x, centre.y)) return place;
  for (int ring = 1; ring <= kOpenCellRings; ++ring) {
    bool found = false;
    float best = 0.0f;
    cl_Vector3 chosen;
    for (int dy = -ring; dy <= ring; ++dy) {
      for (int dx = -ring; dx <= ring; ++dx) {
        if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
        services::tc_Vector2<int> const cell(centre.x + dx, centre.y + dy);
        if (!open(cell.x, cell.y)) continue;
        cl_Vector3 spot = map->Convert2DTo3D(cell);
        spot.y = place.y;
        float const d = Horizontal(spot, place);
        if (!found || d < best) {
          found = true;
          best = d;
          chosen = spot;
        }
      }
    }
    if (found) return chosen;
  }
  return place;
}

}  // namespace

cl_MovementCtrl::cl_MovementCtrl() = default;

cl_MovementCtrl::~cl_MovementCtrl() {
  if (s_pLastUpdated == this) s_pLastUpdated = nullptr;
  if (m_bInitialized) CleanUp();
  RemoveDrawnPath();
  ReleaseSession();
  m_spAvoidance = nullptr;
  m_spBehavior = nullptr;
  m_spPathFinder = nullptr;
  m_spMovingBody = nullptr;
  m_Waypoints.clear();
}

// ---- life cycle ----

bool cl_MovementCtrl::Init(cl_SmartPointer<i_MovementBehavior> behavior, cl_MovingSimObject* object,
                           drawcore::i_Object3D* body) {
  if (!behavior || !object) return false;
  cl_OrvelWorld* world = object->GetOrvelWorld();
  auto* finder =
      world ? yarvo::DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder()) : nullptr;
  if (!finder) return false;
  m_bRetargetRequest = false;
  m_pMovingObject = object;
  m_spMovingBody = body;
  m_pWorld = world;
  m_FollowTarget = nullptr;
  m_RotationTarget = nullptr;
  m_fRange = 0.0f;
  m_fSecondDistance = 0.0f;
  m_iTargetArea = -1;
  m_fFollowTimer = 0.0f;
  m_iCurrentArea = -1;
  m_spBehavior = behavior;
  m_spPathFinder = finder;
  m_eState = EN_MOVESTATUS_NONE;
  m_eMoveSpeed = EN_SIMMOVESPEED_WALK;
  m_ePathState = playcore::EN_PATHSTATE_IDLE;
  ReleaseSession();
  m_bPaused = false;
  m_fPauseTimer = 0.0f;
  if (!m_spAvoidance) m_spAvoidance = new cl_AvoidanceCtrl(object);
  m_bInitialized = true;
  m_spBehavior->Init(this);
  return true;
}

bool cl_MovementCtrl::CleanUp() {
  if (!m_bInitialized) return false;
  Stop(false);
  m_bInitialized = false;
  return true;
}

bool cl_MovementCtrl::InitPhysicsData(float /*unused*/) {
  if (!m_bInitialized) return false;
  // Only a movement that lost its path (a record without it) searches again: one that holds its
  // session or its last waypoints walks on as it would have without the save.
  if (m_eState != EN_MOVESTATUS_NONE && m_eState != EN_MOVESTATUS_REACHED &&
      m_eState < EN_MOVESTATUS_PATHERROR_OTHER && !m_spPathSession && m_Waypoints.empty())
    m_bRetargetRequest = true;
  return true;
}

// ---- helpers ----

void cl_MovementCtrl::AskUpdateReadsAhead() const {
  // Thousands of movers a frame, each over six heap blocks: between two frames their lines leave
  // the core's caches, and the update would meet their misses one by one. Asked all at once here,
  // they arrive together. The controller's own lines and its blocks are read, not hinted: the
  // hints alone left the update waiting on them one after another (the core had too many misses
  // open to take them all).
  using kernel::kCacheLine;
  using kernel::TouchLines;
  m_pMovingObject->AskMoveReadsAhead();
  // Of this controller the lines after the first up to the one holding the waypoint queue's end:
  // the rest is read only off the update's common way.
  auto const* const own = reinterpret_cast<unsigned char const volatile*>(this);
  std::size_t const read = static_cast<std::size_t>(
      reinterpret_cast<char const*>(&m_pAheadOwnerMove + 1) - reinterpret_cast<char const*>(this));
  for (std::size_t offset = kCacheLine; offset < read; offset += kCacheLine) {
    unsigned char const byte = own[offset];
    static_cast<void>(byte);
  }
  // The next mover's first lines, found only through this one's: asked now, their misses come
  // during this update instead of at the start of the next.
  __builtin_prefetch(m_pAheadCtrl);
  __builtin_prefetch(m_pAheadOwner);
  __builtin_prefetch(m_pAheadOwnerMove);
  TouchLines<sizeof(i_MovementBehavior)>(m_spBehavior.Get());
  if (m_spAvoidance) m_spAvoidance->AskStepReadsAhead();
  // Of the session, the first two lines: its state, points, point index and finder.
  TouchLines<2 * kCacheLine>(m_spPathSession.Get());
}

void cl_MovementCtrl::NoteAheadInLastUpdated() {
  cl_MovementCtrl* const last = s_pLastUpdated;
  s_pLastUpdated = this;
  if (!last || last == this) return;
  last->m_pAheadCtrl = this;
  last->m_pAheadOwner = m_pMovingObject;
  last->m_pAheadOwnerMove = m_pMovingObject->MovementLine();
}

bool cl_MovementCtrl::IsOwnerDown() const {
  // GetState(STATE_DEAD) || GetState(STATE_UNCONSCIOUS), read from the flags in line (every
  // update asks): an object without a world counts as dead, and a state without a bit is never
  // set.
  if (!m_pMovingObject) return false;
  uint64_t const flags = m_pMovingObject->GetStateFlags();
  bool const dead = STATE_DEAD != 0 && (!m_pMovingObject->GetWorld() || (flags & STATE_DEAD) != 0);
  return dead || (flags & STATE_UNCONSCIOUS) != 0;
}

bool cl_MovementCtrl::IsIndoorBehavior() const { return m_spBehavior && m_spBehavior->IsIndoor(); }

int cl_MovementCtrl::PatternID(int area, bool flag) const {
  if (!m_spBehavior) return -1;
  if (area == -1 && m_pMovingObject) area = m_pMovingObject->GetMoveAreaID();
  return m_spBehavior->GetActualPathPrefID(area, flag);
}

playcore::cl_PathTerrainTypePreferencePattern* cl_MovementCtrl::FindPattern(int area) const {
  if (!m_spPathFinder || !m_spBehavior) return nullptr;
  int const id = PatternID(area, false);
  return id < 0 ? nullptr : m_spPathFinder->GetPrefPattern(id);
}

void cl_MovementCtrl::ReleaseSession() {
  if (m_spPathSession) m_spPathSession->Finalize();
  m_spPathSession = nullptr;
}

void cl_MovementCtrl::ResetAvoidance(cl_MovingSimObject* follow) {
  if (!m_spAvoidance) return;
  m_spAvoidance->Reset();
  // Group moves and followers push the others aside rather than wait for them.
  float members = 0.0f;
  playcore::cl_Measure* measure = m_pMovingObject ? m_pMovingObject->GetCurrentMeasure() : nullptr;
  bool const group = measure && measure->GetDataFloat("_MEMBER_CNT", members) && members > 1.0f;
  m_spAvoidance->SetMode(group || follow ? cl_AvoidanceCtrl::EN_AVOIDMODE_REPULSION
                                         : cl_AvoidanceCtrl::EN_AVOIDMODE_NORMAL);
}

void cl_MovementCtrl::SeparateOwner(cl_Vector3& position) {
  if (!m_spAvoidance) return;
  cl_Vector3 const before = position;
  if (m_spAvoidance->SeparateMe(position) && position != before)
    position.y = GetTerrainHeight(position, false, false);
}

// ---- targets ----

cl_MovementCtrl::en_MovementStatus cl_MovementCtrl::SetTarget(int area, cl_Vector3 const& wanted,
                                                              float range, float secondDistance,
                                                              cl_MovingSimObject* follow,
                                                              kernel::cl_CoreNode* rotationTarget,
                                                              bool forceRotation) {
  if (!m_bInitialized || !m_pMovingObject || IsOwnerDown()) {
    m_eState = EN_MOVESTATUS_ERROR_NOTREADY;
    return m_eState;
  }
  cl_Vector3 const target =
      follow ? NearestOpenCell(m_spPathFinder.Get(), area, PatternID(area, true), wanted) : wanted;
  SyncLog(EN_MOVESYNCLOG_TARGET, BitSum(target), kSyncLineTarget);
  m_eState = EN_MOVESTATUS_ERROR_UNREACHABLE;
  cl_Vector3 const position = m_pMovingObject->GetPosition();
  m_StartPosition = position;
  m_iStartArea = m_pMovingObject->GetMoveAreaID();
  m_iTargetArea = area;
  m_Waypoints.clear();
  ResetAvoidance(follow);

  bool const indoor = IsIndoorBehavior();
  if (m_iStartArea == m_iTargetArea) {
    float const effectiveRange = range >= kMovementCtrlEpsilon ? range : (indoor ? 35.0f : 50.0f);
    float const d = Manhattan(position, target);
    float const reach = GetReachPrecision(m_iStartArea);
    if (!follow && (d < 10.0f || (range > kMovementCtrlEpsilon && d < reach + range))) {
      m_bForceRotation = forceRotation;
      m_RotationTarget = rotationTarget;
      if (!forceRotation && range > 50.0f) m_RotationTarget = nullptr;
      if (kernel::cl_CoreNode* node = m_RotationTarget.Get()) {
        if (m_spBehavior) m_spBehavior->SetRotationTargetReached(false);
        if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(node))
          SetRotationTarget(object, forceRotation);
        m_eState = EN_MOVESTATUS_ROTATING;
      } else {
        m_eState = EN_MOVESTATUS_REACHED;
      }
      return m_eState;
    }
    if (d < reach + effectiveRange) {
      // Near enough to walk straight: no search, one waypoint.
      m_Waypoints.push_front(target);
      if (!MovementCtrlIsExactly(m_pMovingObject, "cl_Ship")) {
        cl_Vector3 rotation = m_pMovingObject->GetRotation();
        rotation.y = Heading(target - position);
        m_pMovingObject->SetRotation(rotation);
        if (m_spBehavior) {
          cl_Vector3 limits(360.0f, 360.0f, 360.0f);
          m_spBehavior->Rotate(-1.0f, rotation, rotation, limits);
        }
      }
      m_FollowTarget = follow;
      m_fSecondDistance = secondDistance;
      m_iTargetArea = area;
      m_fRange = range;
      m_EndTarget = target;
      m_eState = EN_MOVESTATUS_SEARCHING;
      m_ePathState = playcore::EN_PATHSTATE_PROCESSING;
      m_CurrentTarget = m_StartPosition;
      return m_eState;
    }
  }

  int const pattern = PatternID(m_iStartArea, true);
  cl_SmartPointer<playcore::cl_PathSession> session =
      m_spPathFinder ? m_spPathFinder->CreatePath(m_pMovingObject->GetID(), m_StartPosition,
                                                  m_iStartArea, target, area, pattern)
                     : nullptr;
  // The old session stays when no new one could be made.
  if (!session) return m_eState;
  Stop(false);
  m_spPathSession = session;
  m_FollowTarget = follow;
  m_iTargetArea = area;
  m_fSecondDistance = secondDistance;
  m_fRange = range;
  m_EndTarget = target;
  m_RotationTarget = rotationTarget;
  m_bForceRotation = forceRotation;
  if (!forceRotation && range > 50.0f) m_RotationTarget = nullptr;
  if (m_spBehavior && m_RotationTarget) {
    m_spBehavior->SetRotationTargetReached(false);
    if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(m_RotationTarget.Get()))
      SetRotationTarget(object, forceRotation);
  }
  m_eState = EN_MOVESTATUS_SEARCHING;
  m_ePathState = playcore::EN_PATHSTATE_PROCESSING;
  m_CurrentTarget = m_StartPosition;
  m_spPathSession->StartProcessing(indoor ? kSearchPriorityIndoor : kSearchPriorityOutdoor);
  return m_eState;
}

cl_MovementCtrl::en_MovementStatus cl_MovementCtrl::SetRandomTarget(float radius) {
  if (!m_bInitialized) return EN_MOVESTATUS_ERROR_NOTREADY;
  m_eState = EN_MOVESTATUS_ERROR_NOTREADY;
  int const area = m_pMovingObject ? m_pMovingObject->GetMoveAreaID() : -1;
  playcore::cl_PathTerrainTypeInfo* info =
      m_spPathFinder ? m_spPathFinder->GetTerrainTypeInfo(area) : nullptr;
  if (!info || !m_pWorld) return m_eState;
  if (IsIndoorBehavior()) {
    // Inside a building the stroll goes to the locator the building hands out for no name,
    // without draws; a building without one gives no target.
    if (cl_Building* building = AsBuilding(m_pWorld->GetObjectByID(area))) {
      playcore::cl_Position* locator = BuildingLocator(building, nullptr);
      if (!locator) return m_eState;
      return SetTarget(area, locator->GetPosition(), -1.0f, -1.0f, nullptr, nullptr, false);
    }
  }
  cl_Vector3 const origin = m_pMovingObject->GetPosition();
  int const pattern = PatternID(area, true);
  float const half = radius * 0.5f;
  for (int draw = 0; draw < kRandomTargetDraws; ++draw) {
    // One draw a statement: every peer draws x, z and the length in this order.
    float const x = m_pWorld->WorldRandf(2.0f, kMovementCtrlSyncFile, kRandLineDirX) - 1.0f;
    float const z = m_pWorld->WorldRandf(2.0f, kMovementCtrlSyncFile, kRandLineDirZ) - 1.0f;
    float const length = half + m_pWorld->WorldRandf(half, kMovementCtrlSyncFile, kRandLineLength);
    cl_Vector3 direction(x, 0.0f, z);
    direction.Normalize(length);
    cl_Vector3 const point = origin + direction;
    if (info->IsPositionValid(point, pattern))
      return SetTarget(area, point, -1.0f, -1.0f, nullptr, nullptr, false);
  }
  return m_eState;
}

cl_MovementCtrl::en_MovementStatus cl_MovementCtrl::ReprocessTarget(cl_Vector3 const& position,
                                                                    float& resumeFraction) {
  if (!m_spPathSession || !m_spPathFinder || !m_pMovingObject) return EN_MOVESTATUS_ERROR_NOTREADY;
  cl_Vector3 const start = m_spPathSession->GetCurrentStartPos();
  float const total = (m_CurrentTarget - start).Scalar();
  float const remaining = (m_CurrentTarget - position).Scalar();
  resumeFraction = remaining > kMovementCtrlEpsilon && total > kMovementCtrlEpsilon
                       ? 1.0f - remaining / total
                       : -1.0f;
  cl_SmartPointer<playcore::cl_PathSession> session =
      m_spPathFinder->CreatePath(m_pMovingObject->GetID(), start, m_iCurrentArea, m_EndTarget,
                                 m_iTargetArea, PatternID(m_iCurrentArea, true));
  if (!session) return EN_MOVESTATUS_ERROR_NOTREADY;
  m_spPathSession->CleanUp(false);
  m_spPathSession->Finalize();
  m_spPathSession = session;
  m_ePathState = playcore::EN_PATHSTATE_PROCESSING;
  m_CurrentTarget = position;
  m_spPathSession->StartProcessing(kSearchPriorityLodChange);
  return EN_MOVESTATUS_SEARCHING;
}

bool cl_MovementCtrl::Stop(bool keepPath) {
  if (!keepPath) {
    ReleaseSession();
    m_FollowTarget = nullptr;
    m_fRange = 0.0f;
    m_fSecondDistance = 0.0f;
  }
  m_RotationTarget = nullptr;
  m_iTargetArea = -1;
  m_EndTarget = cl_Vector3();
  SetMoveSpeed(EN_SIMMOVESPEED_WALK);
  bool const pausedWithTime = m_bPaused && m_fPauseTimer >= kMovementCtrlEpsilon;
  bool const searchingOn = m_eState == EN_MOVESTATUS_SEARCHING && m_spPathSession;
  if (!pausedWithTime && !searchingOn) m_eState = EN_MOVESTATUS_NONE;
  return true;
}

void cl_MovementCtrl::Pause(float seconds) {
  m_fPauseTimer = seconds;
  if (seconds > 0.0f) m_bPaused = true;
}

void cl_MovementCtrl::Continue() {
  m_bPaused = false;
  m_fPauseTimer = -1.0f;
}

void cl_MovementCtrl::SetRotationTarget(cl_OrvelObject* target, bool force) {
  if (!target) return;
  m_bForceRotation = force;
  m_RotationTarget = target;
  if (!MovementCtrlIsExactly(m_pMovingObject, "cl_Ship")) return;
  // A ship turns its broadside to the target, on the side it already shows.
  m_fBroadsideAngle =
      m_pWorld ? 100.0f - m_pWorld->WorldRandf(20.0f, kMovementCtrlSyncFile, kRandLineBroadside)
               : 90.0f;
  float const angle =
      std::fabs(m_pMovingObject->GetHorizontalAngleTo(target) - m_pMovingObject->GetRotation().y);
  if (services::dm::Fmod(angle, 360.0f) > 180.0f) m_fBroadsideAngle = -m_fBroadsideAngle;
}

kernel::cl_CoreNode* cl_MovementCtrl::GetRotationTarget(bool& force) const {
  force = m_bForceRotation;
  return m_RotationTarget.Get();
}

cl_MovingSimObject* cl_MovementCtrl::GetFollowTarget() const { return m_FollowTarget.Get(); }

bool cl_MovementCtrl::UpdateFollowTarget(float maxDrift) {
  m_fFollowTimer = 0.0f;
  cl_MovingSimObject* follow = m_FollowTarget.Get();
  if (!follow || !m_pMovingObject) return false;
  cl_Vector3 const followed = follow->GetPosition();
  if (maxDrift >= 0.0f && Manhattan(m_EndTarget, followed) - m_fRange <= maxDrift) return false;
  if (maxDrift != 0.0f) {
    // A negative drift searches from where the end target lies already: a zero difference.
    cl_Vector3 const difference = maxDrift < 0.0f ? cl_Vector3() : followed - m_EndTarget;
    m_pMovingObject->SetRotation(cl_Vector3(0.0f, Heading(difference), 0.0f));
  }
  kernel::cl_CoreNode* rotationTarget = m_RotationTarget.Get();
  SetTarget(follow->GetMoveAreaID(), followed, m_fRange, m_fSecondDistance, follow, rotationTarget,
            rotationTarget != nullptr);
  SetMoveSpeed(EN_SIMMOVESPEED_RUN);
  return true;
}

bool cl_MovementCtrl::DiscardWaypoints(services::tc_Vector2<float> position, float radius) {
  if (!m_spPathSession) return true;
  for (;;) {
    en_PathProcessingState state = playcore::EN_PATHSTATE_IDLE;
    int area = m_iCurrentArea;
    cl_Vector3 point;
    m_spPathSession->GetNextPathElement(state, area, point, true);
    if (state == playcore::EN_PATHSTATE_TRANSITION) return false;
    if (state != playcore::EN_PATHSTATE_NEXT_ELEMENT) return true;
    float const dx = point.x - position.x, dz = point.z - position.y;
    if (std::sqrt(dx * dx + dz * dz) > radius || m_spPathSession->GetRemainingPathElementCnt() < 2)
      return true;
    area = m_iCurrentArea;
    m_spPathSession->GetNextPathElement(state, area, point, false);
  }
}

bool cl_MovementCtrl::EnterArea(int area) {
  playcore::cl_SimObject* object = m_pWorld ? m_pWorld->GetObjectByID(area) : nullptr;
  if (!object || !m_pMovingObject || !m_pMovingObject->SetMoveArea(object, true)) return false;
  m_iCurrentArea = area;
  m_pMovingObject->SetAssignedArea(object);
  return true;
}

// ---- the update ----

cl_MovementCtrl::en_MovementStatus cl_MovementCtrl::ProcessUpdate(float dt, cl_Vector3& position,
                                                                  cl_Vector3& rotation) {
  PERFORMACELOGGER("MovementCtrl_ProcessUpdate");
  if (!m_bInitialized || !m_pMovingObject) {
    m_eState = EN_MOVESTATUS_ERROR_NOTREADY;
    return m_eState;
  }
  AskUpdateReadsAhead();
  NoteAheadInLastUpdated();
  if (IsOwnerDown()) {
    if (m_spBehavior) m_spBehavior->RunAnims(position, position, 0.0f, dt);
    return EN_MOVESTATUS_NONE;
  }
  if (m_bRetargetRequest) {
    // The path was lost with the save: the movement searches again, at the speed it had.
    cl_Vector3 const endTarget = m_EndTarget;
    int const speed =
        m_spBehavior ? static_cast<int>(m_spBehavior->GetMoveSpeed()) : EN_SIMMOVESPEED_WALK;
    kernel::cl_CoreNode* rotationTarget = m_RotationTarget.Get();
    SetTarget(m_iTargetArea, endTarget, m_fRange, m_fSecondDistance, m_FollowTarget.Get(),
              rotationTarget, m_bForceRotation);
    if (m_spBehavior)
      m_spBehavior->SetMoveSpeed(static_cast<en_SimMoveSpeed>(speed < 0 ? 1 : speed));
    m_bRetargetRequest = false;
    return m_eState;
  }
  if (s_bPathDrawingEnabled && m_spPathSession) {
    PERFORMACELOGGER("MovementCtrl_DrawPath");
    m_pSelectionNode = cl_OrvelWorld::GetSelectionNode();
    bool const selected =
        m_pSelectionNode && m_pSelectionNode->GetLinkCnt() > 0 &&
        m_pSelectionNode->GetLinkAt(0) == static_cast<cl_RootRef*>(m_pMovingObject);
    if (selected) {
      m_bSelected = true;
      if (!m_bPathDrawn) DrawPath();
    } else {
      RemoveDrawnPath();
      m_bSelected = false;
    }
  }

  m_iCurrentArea = m_pMovingObject->GetMoveAreaID();
  PrefPattern* pattern = FindPattern(m_iCurrentArea);
  if (!m_spPathFinder || !pattern) {
    m_eState = EN_MOVESTATUS_ERROR_NOTREADY;
    return m_eState;
  }
  // The pattern just found is the one GetMoveSpeed would look up again for the owner's area.
  float const speed = SpeedOf(*pattern, m_spBehavior->GetMoveSpeed()) * m_fSpeedImpactMultiplier;
  float const reach = pattern->GetMoveValue(PrefPattern::EN_REACH_PRECISION);
  cl_Vector3 turn(0.0f, pattern->GetMoveValue(PrefPattern::EN_TURN), 0.0f);
  bool lowLod = true;
  if (playcore::cl_PathTerrainTypeInfo* info = m_spPathFinder->GetTerrainTypeInfo(m_iCurrentArea))
    lowLod = info->IsLowLod();
  m_spBehavior->SetSimHealth(
      static_cast<en_SimHealth>(m_pMovingObject->GetHPRelative() < 0.5f ? 1 : 0));

  if (m_bPaused) {
    if (m_fPauseTimer > kMovementCtrlEpsilon) {
      m_fPauseTimer -= dt;
      if (m_fPauseTimer < kMovementCtrlEpsilon) {
        m_fPauseTimer = 0.0f;
        m_bPaused = false;
      }
    } else {
      m_bPaused = false;
    }
    if (m_bPaused) return EN_MOVESTATUS_PAUSED;
  }
  float animationLeft = 0.0f;
  if (m_pMovingObject->GetCurrentRunningAnim(animationLeft) != -1 &&
      animationLeft > kMovementCtrlEpsilon) {
    Pause(animationLeft);
    return EN_MOVESTATUS_PAUSED;
  }
  SyncLog(EN_MOVESYNCLOG_POSITION, BitSum(position), kSyncLinePosition);

  float const dist = Horizontal(position, m_CurrentTarget);
  bool const indoor = IsIndoorBehavior();
  if (!m_Waypoints.empty()) {
    if (m_eState == EN_MOVESTATUS_SEARCHING) m_eState = EN_MOVESTATUS_MOVING;
    if (dist < reach) {
      if (m_Waypoints.size() == 1 && !m_spPathSession && !m_FollowTarget &&
          m_spBehavior->GetMoveSpeed() == EN_SIMMOVESPEED_RUN)
        m_spBehavior->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
      RemoveDrawnPath();
      m_ePathState = playcore::EN_PATHSTATE_NEXT_ELEMENT;
      m_CurrentTarget = m_Waypoints.front();
      m_Waypoints.pop_front();
      if (m_spPathSession && m_Waypoints.empty() && IsShipBehavior(m_spBehavior.Get()))
        m_spPathSession->SmoothPoints(0.25f);
    }
  } else if (m_spPathSession) {
    if (!lowLod && m_bLastTickLowLod && m_spPathSession->IsCurrentlyLodded()) {
      // The map came into full detail: the coarse path is searched again, resumed where the
      // object stands on it.
      m_bLastTickLowLod = lowLod;
      m_eState = ReprocessTarget(position, m_fResumeFraction);
      return m_eState;
    }
    m_bLastTickLowLod = lowLod;
    if (dist < reach) {
      en_PathProcessingState const oldPathState = m_ePathState;
      int const left =
          m_spPathSession->GetNextPathElement(m_ePathState, m_iCurrentArea, m_CurrentTarget, false);
      if (left >= 0 && left <= 3 && !indoor &&
          m_ePathState == playcore::EN_PATHSTATE_NEXT_ELEMENT) {
        // The last points outdoors go into the waypoint queue: the session is asked no more.
        m_Waypoints.push_back(m_CurrentTarget);
        en_PathProcessingState fetched = playcore::EN_PATHSTATE_NEXT_ELEMENT;
        for (int i = 0; i < 5 && fetched == playcore::EN_PATHSTATE_NEXT_ELEMENT; ++i) {
          int area = m_iCurrentArea;
          cl_Vector3 point;
          m_spPathSession->GetNextPathElement(fetched, area, point, false);
          if (fetched == playcore::EN_PATHSTATE_NEXT_ELEMENT) m_Waypoints.push_back(point);
        }
        if (fetched == playcore::EN_PATHSTATE_PARTIAL) HandlePathStates(fetched, m_CurrentTarget);
      }
      m_eState = HandlePathStates(m_ePathState, position);
      if ((oldPathState == playcore::EN_PATHSTATE_PROCESSING ||
           oldPathState == playcore::EN_PATHSTATE_PARTIAL) &&
          m_ePathState == playcore::EN_PATHSTATE_NEXT_ELEMENT && m_spPathSession) {
        if (IsShipBehavior(m_spBehavior.Get())) m_spPathSession->SmoothPoints(0.25f);
        if (s_bPathDrawingEnabled && m_bSelected) DrawPath();
      }
      if (m_fResumeFraction > kMovementCtrlEpsilon && m_spPathSession &&
          m_spPathSession->ForcePathElementIndex(m_fResumeFraction)) {
        m_fResumeFraction = -1.0f;
        cl_Vector3 const previous = m_CurrentTarget;
        m_spPathSession->GetNextPathElement(m_ePathState, m_iCurrentArea, m_CurrentTarget, false);
        rotation.y = Heading(m_CurrentTarget - previous);
        position = m_CurrentTarget;
        position.y = GetTerrainHeight(position, false, false);
        m_eState = HandlePathStates(m_ePathState, position);
        return EN_MOVESTATUS_MOVING;
      }
      m_fResumeFraction = -1.0f;
    }
    m_spBehavior->SetPreMoveForceAngle(Heading(m_CurrentTarget - position));
  }

  cl_Vector3 const toEnd = m_EndTarget - position;
  float const endDist = std::fabs(toEnd.z) + std::fabs(toEnd.x);
  float const threshold = reach + m_fRange;
  if ((m_eState == EN_MOVESTATUS_MOVING && m_iTargetArea == m_iCurrentArea) ||
      m_eState == EN_MOVESTATUS_ROTATING)
    m_eState = CheckReached(position, endDist, threshold);
  if (m_FollowTarget && m_eState != EN_MOVESTATUS_SEARCHING) {
    PERFORMACELOGGER("MovementCtrl_UpdateFollow");
    UpdateFollow(dt, position, threshold);
  }
  if ((!m_spPathSession && m_eState != EN_MOVESTATUS_MOVING) || m_eState == EN_MOVESTATUS_REACHED ||
      m_eState == EN_MOVESTATUS_FOLLOWCLOSE) {
    m_EndTarget = position;
    m_CurrentTarget = position;
  }
  if (m_ePathState == playcore::EN_PATHSTATE_PROCESSING) m_CurrentTarget = position;

  cl_Vector3 oldPosition = position;
  {
    PERFORMACELOGGER("MovementCtrl_Behavior");
    if (m_spPathSession && m_ePathState == playcore::EN_PATHSTATE_NEXT_ELEMENT && indoor &&
        !lowLod && dt > kMovementCtrlEpsilon) {
      // Indoors at full detail the step is cut into ten, so that narrow rooms are walked
      // point by point instead of overshot.
      float const subStep = dt * 0.1f;
      float best = 10000000.0f;
      for (int step = 0; step < kIndoorSubSteps; ++step) {
        if (!m_spPathSession || m_ePathState != playcore::EN_PATHSTATE_NEXT_ELEMENT ||
            !IsIndoorBehavior() || subStep <= kMovementCtrlEpsilon)
          break;
        m_spBehavior->Move(subStep, m_CurrentTarget, speed, endDist, position, rotation, turn);
        if (m_bPaused) return EN_MOVESTATUS_PAUSED;
        float const d = Horizontal(position, m_CurrentTarget);
        if (d < reach || d > best) {
          en_PathProcessingState peeked = playcore::EN_PATHSTATE_IDLE;
          int area = m_iCurrentArea;
          cl_Vector3 point;
          m_spPathSession->GetNextPathElement(peeked, area, point, true);
          if (peeked == playcore::EN_PATHSTATE_NEXT_ELEMENT) {
            m_spPathSession->GetNextPathElement(m_ePathState, m_iCurrentArea, m_CurrentTarget,
                                                false);
            best = d <= best ? d : 2.0f * d;
          } else {
            m_spPathSession->GetNextPathElement(m_ePathState, m_iCurrentArea, m_CurrentTarget,
                                                false);
            bool const transition = m_ePathState == playcore::EN_PATHSTATE_TRANSITION;
            m_eState = HandlePathStates(m_ePathState, position);
            if (transition) oldPosition = position;
            break;
          }
        } else {
          best = d;
        }
      }
    } else {
      m_spBehavior->Move(dt, m_CurrentTarget, speed, endDist, position, rotation, turn);
      if (m_bPaused) return EN_MOVESTATUS_PAUSED;
    }
  }

  if (cl_OrvelWorld::s_bCollisionAvoidance && m_spAvoidance && !(indoor && lowLod)) {
    PERFORMACELOGGER("MovementCtrl_CollisionAvoid");
    services::tc_Vector2<float> proposed(position.x, position.z);
    auto const status = static_cast<en_MovementStatus>(m_spAvoidance->ProcessAvoidance(
        proposed, services::tc_Vector2<float>(oldPosition.x, oldPosition.z), dt));
    // Written as a range test so that a NaN fails it too.
    if (proposed.x > -kAvoidanceBound && proposed.x < kAvoidanceBound &&
        proposed.y > -kAvoidanceBound && proposed.y < kAvoidanceBound) {
      position.x = proposed.x;
      position.z = proposed.y;
      if (status != EN_MOVESTATUS_MOVING) m_eState = status;
    }
    position.y = GetTerrainHeight(position, false, false) + m_spBehavior->GetHeightOffset();
  }
  m_spBehavior->RunAnims(position, oldPosition, speed, dt);
  return m_eState;
}

cl_MovementCtrl::en_MovementStatus cl_MovementCtrl::HandlePathStates(
    en_PathProcessingState pathState, cl_Vector3& position) {
  if (pathState >= 100) {
    Stop(false);
    switch (pathState) {
      case playcore::EN_PATHSTATE_ERROR_UNREACHABLE:
      case playcore::EN_PATHSTATE_ERROR_BLOCKED:
        m_eState = EN_MOVESTATUS_ERROR_UNREACHABLE;
        break;
      case playcore::EN_PATHSTATE_ERROR_NO_NAVMESH:
        m_eState = EN_MOVESTATUS_PATHERROR_103;
        break;
      case playcore::EN_PATHSTATE_ERROR_NOT_READY:
        m_eState = EN_MOVESTATUS_ERROR_NOTREADY;
        break;
      case playcore::EN_PATHSTATE_ERROR_NO_MAP:
        m_eState = EN_MOVESTATUS_PATHERROR_106;
        break;
      default:
        m_eState = pathState == 100 ? EN_MOVESTATUS_PATHERROR_100 : EN_MOVESTATUS_PATHERROR_OTHER;
        break;
    }
    return m_eState;
  }
  switch (pathState) {
    case playcore::EN_PATHSTATE_PROCESSING:
      m_eState = EN_MOVESTATUS_SEARCHING;
      break;
    case playcore::EN_PATHSTATE_FINISHED:
      // The path is used up: the last stretch to the end target is walked straight.
      if (m_spPathSession && m_eState == EN_MOVESTATUS_MOVING && m_iCurrentArea == m_iTargetArea)
        m_CurrentTarget = m_EndTarget;
      break;
    case playcore::EN_PATHSTATE_TRANSITION:
      PassTransition(position);
      break;
    default:
      m_eState = EN_MOVESTATUS_MOVING;
      break;
  }
  return m_eState;
}

void cl_MovementCtrl::PassTransition(cl_Vector3& position) {
  playcore::cl_PathSession::Transition const* transition =
      m_spPathSession ? m_spPathSession->GetIntermapTransition() : nullptr;
  if (!transition) {
    m_eState = EN_MOVESTATUS_ERROR_NOTRANSITION;
    return;
  }
  int const left = m_pMovingObject->GetMoveAreaID();
  if (!EnterArea(transition->targetMap)) {
    Stop(false);
    m_eState = EN_MOVESTATUS_ERROR_ENTERAREA;
    return;
  }
  RunDiseasedBuildingScript(left);
  if (!m_spPathSession) {
    Stop(false);
    m_eState = EN_MOVESTATUS_ERROR_SESSIONLOST;
    return;
  }
  position = m_CurrentTarget;
  m_ePathState = m_spPathSession->ResumeProcessing(PatternID(m_iCurrentArea, true));
  m_eState = EN_MOVESTATUS_SEARCHING;
}

void cl_MovementCtrl::RunDiseasedBuildingScript(int leftArea) {
  // A sick house tells its script about everyone who walks in or out.
  bool const leaving = IsIndoorBehavior();
  playcore::cl_SimObject* room =
      m_pWorld ? m_pWorld->GetObjectByID(leaving ? leftArea : m_iCurrentArea) : nullptr;
  if (!IsKindOfName(room, "cl_Room")) return;
  // A room hangs under its building's rooms node.
  kernel::cl_CoreNode* rooms = room->GetParent();
  cl_OrvelObject* building = BuildingObject(AsBuilding(rooms ? rooms->GetParent() : nullptr));
  if (!building) return;
  int const impact = playcore::lookup::impact::Name2ID("InfectedByDisease");
  if (impact < 0 || building->GetImpact(static_cast<uint32_t>(impact)) <= 0.0f) return;
  playcore::cl_AliasDataHolder* holder = m_pMovingObject->GetAliasDataHolder();
  if (!holder) return;
  holder->AddAlias("Owner", m_pMovingObject, true);
  std::vector<services::cl_Variant> const arguments = {services::cl_Variant("Owner")};
  m_pMovingObject->RunScriptUnscheduled(kDiseasedBuildingScript, leaving ? "onExit" : "onEnter",
                                        &arguments, nullptr);
}

cl_MovementCtrl::en_MovementStatus cl_MovementCtrl::CheckReached(cl_Vector3& position,
                                                                 float endDist, float threshold) {
  if (m_iTargetArea != m_iCurrentArea) return m_eState;
  cl_MovingSimObject* follow = m_FollowTarget.Get();
  bool const running = m_spBehavior && m_spBehavior->GetMoveSpeed() == EN_SIMMOVESPEED_RUN;
  if (follow) {
    cl_MovementCtrl* other = follow->GetMoveCtrl();
    i_MovementBehavior* otherBehavior = other ? other->GetMovementBehavior() : nullptr;
    if (running && otherBehavior && otherBehavior->GetActivity() == 8 &&
        endDist < m_fRange + 500.0f)
      m_spBehavior->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
    endDist = Manhattan(position, follow->GetPosition());
  } else {
    if (running && endDist < 800.0f) m_spBehavior->SetMoveSpeed(EN_SIMMOVESPEED_WALK);
    if (m_fRange < kMovementCtrlEpsilon) threshold = std::min(threshold, 50.0f);
  }
  // A follower counts as close at the follow distance itself, as the standing rule of the follow
  // update does: with a strict test here it would stand there for good, still reported as moving.
  if (follow ? endDist > threshold : endDist >= threshold) return m_eState;
  if (follow) return EN_MOVESTATUS_FOLLOWCLOSE;
  if (m_RotationTarget && m_spBehavior && !m_spBehavior->GetRotationTargetReached()) {
    if (m_spPathSession) {
      SeparateOwner(position);
      ReleaseSession();
    }
    return EN_MOVESTATUS_ROTATING;
  }
  if (m_fRange < kMovementCtrlEpsilon) {
    position = m_EndTarget;
    position.y = GetTerrainHeight(position, false, false);
  }
  if (m_spPathSession) SeparateOwner(position);
  Stop(true);
  m_RotationTarget = nullptr;
  return EN_MOVESTATUS_REACHED;
}

void cl_MovementCtrl::UpdateFollow(float dt, cl_Vector3 const& position, float threshold) {
  cl_MovingSimObject* follow = m_FollowTarget.Get();
  if (!follow) {
    Stop(false);
    m_eState = EN_MOVESTATUS_ERROR_NOFOLLOWTARGET;
    return;
  }
  if (follow->GetMoveAreaID() != m_iTargetArea) {
    UpdateFollowTarget(-1.0f);
    return;
  }
  if (m_pMovingObject->GetMoveAreaID() != m_iTargetArea) return;
  float const d = Manhattan(position, follow->GetPosition());
  float const near = threshold;
  float const far = near * 10.0f;
  m_fFollowTimer += dt;
  float const t = m_fFollowTimer;
  if (m_eState == EN_MOVESTATUS_MOVING && m_bFollowOnce &&
      m_ePathState == playcore::EN_PATHSTATE_FINISHED) {
    UpdateFollowTarget(-1.0f);
  } else if (m_eState == EN_MOVESTATUS_FOLLOWCLOSE && d > near && t > 1.5f) {
    UpdateFollowTarget(-1.0f);
  } else if (d > 30000.0f && t > 20.0f) {
    UpdateFollowTarget(3200.0f);
  } else if (d > 5000.0f && d < 30000.0f && t > 12.0f) {
    UpdateFollowTarget(1600.0f);
  } else if (d > 1500.0f && d < 5000.0f && t > 8.0f) {
    UpdateFollowTarget(800.0f);
  } else if (d > far && d < 1500.0f && t > 3.0f) {
    UpdateFollowTarget(500.0f);
  } else if (d > near && d < far && t > 0.5f && m_eState != EN_MOVESTATUS_FOLLOWCLOSE) {
    // Not while close by: a follower that stands (6) puts its current target back on itself in
    // every update, and resetting the timer here would keep the search above from ever coming,
    // so it would stand until the followed object is ten times as far.
    m_CurrentTarget = follow->GetPosition();
    m_fFollowTimer = 0.0f;
  } else if (d <= near && m_bFollowOnce) {
    m_CurrentTarget = follow->GetPosition();
    m_FollowTarget = nullptr;
    m_eState = EN_MOVESTATUS_REACHED;
  } else if (d <= near) {
    m_CurrentTarget = m_pMovingObject->GetPosition();
    if (m_spAvoidance) m_spAvoidance->SeparateMe(m_CurrentTarget);
  }
}

// ---- path drawing ----

void cl_MovementCtrl::DrawPath() {
  RemoveDrawnPath();
  drawcore::i_Object3D* model = m_pMovingObject ? m_pMovingObject->GetModel() : nullptr;
  if (!m_spPathSession || !model || !model->GetScene()) return;
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* illustrator = core ? yarvo::DynamicCast<playcore::cl_Illustrator>(
                                 core->FindNode("\\Application\\Game\\Illustrator"))
                           : nullptr;
  if (!illustrator) return;
  std::vector<cl_Vector3> points;
  m_spPathSession->GetPointsInWorld(points, m_pMovingObject->GetMoveAreaID(),
                                    IsKindOfName(m_pMovingObject, "cl_Ship"));
  int count = 0;
  for (cl_Vector3 const& point : points) {
    services::cl_RGBA const colour = count == 0 ? services::cl_RGBA(1.0f, 1.0f, 0.0f, 1.0f)
                                                : services::cl_RGBA(1.0f, 0.0f, 1.0f, 1.0f);
    int const marker = illustrator->MarkSpot(
        point, colour, static_cast<float>(playcore::cl_Illustrator::PERMANENT));
    if (marker < 0) continue;
    illustrator->ChangeScale(marker, 500.0f);
    if (count == 0) m_iFirstPathMarker = marker;
    ++count;
  }
  m_iPathMarkerCount = count;
  m_bPathDrawn = true;
}

void cl_MovementCtrl::RemoveDrawnPath() {
  if (!m_bPathDrawn) return;
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* illustrator = core ? yarvo::DynamicCast<playcore::cl_Illustrator>(
                                 core->FindNode("\\Application\\Game\\Illustrator"))
                           : nullptr;
  if (illustrator)
    for (int i = 0; i < m_iPathMarkerCount; ++i) illustrator->DeleteMarker(m_iFirstPathMarker + i);
  m_iFirstPathMarker = -1;
  m_iPathMarkerCount = 0;
  m_bPathDrawn = false;
}

// ---- accessors and forwarding ----

drawcore::i_Object3D* cl_MovementCtrl::GetMovingBody() const { return m_spMovingBody.Get(); }
void cl_MovementCtrl::SetMovingBody(drawcore::i_Object3D* body) { m_spMovingBody = body; }
i_MovementBehavior* cl_MovementCtrl::GetMovementBehavior() const { return m_spBehavior.Get(); }
playcore::cl_PathSession* cl_MovementCtrl::GetCurrentPathSession() const {
  return m_spPathSession.Get();
}
cl_AvoidanceCtrl* cl_MovementCtrl::GetAvoidCtrl() const { return m_spAvoidance.Get(); }
bool cl_MovementCtrl::HasMoveTarget() const { return m_spPathSession.Get() != nullptr; }

void cl_MovementCtrl::SetSimMovement(en_SimMove move) {
  if (m_spBehavior) m_spBehavior->SetSimMovement(move);
}

float cl_MovementCtrl::SetSimStance(en_SimStance stance) {
  return m_spBehavior ? m_spBehavior->SetSimStance(stance) : 0.0f;
}

int cl_MovementCtrl::GetSimStance() const {
  return m_spBehavior ? m_spBehavior->GetSimStance() : -1;
}

int cl_MovementCtrl::GetSimTargetStance() const {
  return m_spBehavior ? m_spBehavior->GetSimTargetStance() : -1;
}

float cl_MovementCtrl::SetActivity(en_SimActivity activity) {
  return m_spBehavior ? m_spBehavior->SetActivity(activity) : -1.0f;
}

en_SimActivity cl_MovementCtrl::ActivityByName(char const* name) {
  static constexpr char const* kNames[] = {
      "wagondraw", "wagonsteer",  "fighting",  "fightingunarmed", "drunk",
      "carry",     "carrypeel",   "arrested",  "converse",        "pillory",
      "execute",   "unconscious", "carrywood", "childplay",       "chop",
      "duel",      "duelshoot",   "sick",      "hobble"};
  if (!name) return EN_SIMACTIVITY_NONE;
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (std::strcmp(name, kNames[i]) == 0) return static_cast<en_SimActivity>(i + 1);
  return EN_SIMACTIVITY_NONE;
}

float cl_MovementCtrl::SetActivity(kernel::cl_String const& name) {
  return m_spBehavior ? SetActivity(ActivityByName(name.GetBuffer())) : -1.0f;
}

void cl_MovementCtrl::SetSimHealth(en_SimHealth health) {
  if (m_spBehavior) m_spBehavior->SetSimHealth(health);
}

void cl_MovementCtrl::SetMoveSpeed(en_SimMoveSpeed speed) {
  m_eMoveSpeed = speed;
  if (m_spBehavior) m_spBehavior->SetMoveSpeed(speed < 0 ? EN_SIMMOVESPEED_WALK : speed);
}

void cl_MovementCtrl::InitRenderData() {
  if (m_spBehavior) m_spBehavior->InitRenderData();
}

// ---- terrain and speed ----

float cl_MovementCtrl::GetMoveSpeed(en_SimMoveSpeed speed, int area) {
  if (!m_spBehavior || !m_spPathFinder) return 300.0f;
  PrefPattern* pattern = FindPattern(area);
  return pattern ? SpeedOf(*pattern, speed) : 300.0f;
}

float cl_MovementCtrl::GetReachPrecision(int area) {
  PrefPattern* pattern = FindPattern(area);
  return pattern ? pattern->GetMoveValue(PrefPattern::EN_REACH_PRECISION) : 0.0f;
}

float cl_MovementCtrl::GetMoveFactor(cl_Vector3 const& position, int area) {
  if (!m_bInitialized || !m_spPathFinder) return 0.0f;
  if (area == -1 && m_pMovingObject) area = m_pMovingObject->GetMoveAreaID();
  playcore::cl_PathTerrainTypeInfo* info = m_spPathFinder->GetTerrainTypeInfo(area);
  return info ? info->GetFactor(position, PatternID(area, false)) : -1.0f;
}

bool cl_MovementCtrl::IsWalkable(cl_Vector3 const& position, int area) {
  if (!m_bInitialized || !m_spPathFinder) return false;
  if (area == -1 && m_pMovingObject) area = m_pMovingObject->GetMoveAreaID();
  playcore::cl_PathTerrainTypeInfo* info = m_spPathFinder->GetTerrainTypeInfo(area);
  return info && info->IsPositionValid(position, PatternID(area, false));
}

bool cl_MovementCtrl::IsWalkable(cl_Vector3 const& position) {
  return IsWalkable(position, m_iCurrentArea);
}

playcore::en_PosType cl_MovementCtrl::GetPositionType(cl_Vector3 const& position, int area) {
  if (!m_bInitialized || !m_spPathFinder) return playcore::EN_POSTYPE_NONE;
  if (area == -1 && m_pMovingObject) area = m_pMovingObject->GetMoveAreaID();
  playcore::cl_PathTerrainTypeInfo* info = m_spPathFinder->GetTerrainTypeInfo(area);
  return info ? info->GetPositionType(position) : playcore::EN_POSTYPE_NONE;
}

float cl_MovementCtrl::GetTerrainHeight(cl_Vector3 const& position, bool flagA, bool flagB) {
  if (!m_bInitialized || !m_pMovingObject) return -1.0f;
  if (m_pMovingObject->HasStaticHeight()) return m_pMovingObject->GetPosition().y;
  playcore::cl_PathTerrainTypeMap* map =
      m_spPathFinder ? m_spPathFinder->GetMap(m_iCurrentArea) : nullptr;
  return map ? map->GetTerrainHeight(position, flagA, flagB) : -1.0f;
}

float cl_MovementCtrl::GetTerrainSlope(cl_Vector3 const& a, cl_Vector3 const& b, bool flagA,
                                       bool flagB) {
  if (!m_bInitialized) return -1.0f;
  playcore::cl_PathTerrainTypeMap* map =
      m_spPathFinder ? m_spPathFinder->GetMap(m_iCurrentArea) : nullptr;
  if (!map) return -1.0f;
  cl_Vector3 groundA = a, groundB = b;
  groundA.y = map->GetTerrainHeight(groundA, flagA, flagB);
  groundB.y = map->GetTerrainHeight(groundB, flagA, flagB);
  cl_Vector3 line = groundA - groundB;
  line.Normalize();
  // The horizontal part becomes its length along z: the pitch alone is left.
  float const horizontal = std::sqrt(line.x * line.x + line.z * line.z);
  line = cl_Vector3(0.0f, line.y, horizontal);
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  line.GetEulerAngles(pitch, heading, roll);
  return pitch;
}

float cl_MovementCtrl::InterpolateRotation(float& remaining, float maxStep) {
  // The modulo keeps the sign of its argument: a turn of -340 degrees is +20 the short way.
  remaining = services::dm::Fmod(remaining, 360.0f);
  if (remaining > 180.0f) remaining -= 360.0f;
  if (remaining <= -180.0f) remaining += 360.0f;
  if (remaining > maxStep) {
    remaining -= maxStep;
    return maxStep;
  }
  if (remaining < -maxStep) {
    remaining += maxStep;
    return -maxStep;
  }
  float const step = remaining;
  remaining = 0.0f;
  return step;
}

}  // namespace yarvo::orvelgameobjects
