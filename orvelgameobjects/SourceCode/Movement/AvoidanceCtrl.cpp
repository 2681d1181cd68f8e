/*
 * Adjusts the step a mover proposes so that it keeps clear of its neighbours. ProcessAvoidance
 * gathers those nearby into one static table shared by all controllers, then runs a state machine
 * that steers, holds the mover still, or leaves the step as proposed. The tests read whatever the
 * latest gathering left, so Gather has to run before them. Ships leave this path early for a
 * separation rule of their own. SeparateMe is a second entry, which gathers for itself and pushes
 * a position out of its neighbours.
 */
#include "orvelgameobjects/AvoidanceCtrl.h"

#include <cmath>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSession.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AvoidanceCtrl, kernel::cl_CoreNode, cl_AvoidanceCtrl::kRecordVersion)

namespace {
// The controller's statuses: keep moving, target reached, followed object reached.
constexpr int32_t kAvoidanceCtrlStatusMoving = 2;
constexpr int32_t kStatusReached = 3;
constexpr int32_t kStatusFollowClose = 6;
// Steps shorter than this are no steps (ships still rest and separate).
constexpr float kMinStep = 0.001f;
// The gathering's ranges: the normal step, ships (unused by their rule), the end of a move and the
// square round a mover in a room.
constexpr int kStepRange = 400;
constexpr int kShipRange = 2000;
constexpr int kSeparateRange = 600;
constexpr float kRoomReach = 400.0f;
// A final target counts as blocked within this distance.
constexpr float kBlockedTargetRadius = 150.0f;
// No progress: carts wait unsteered, the others pass through.
constexpr float kCartStuckTimeout = 10.0f;
constexpr float kStuckTimeout = 5.0f;
// The others are let through after this long once nobody overlaps.
constexpr float kEscapeMinimum = 1.0f;
constexpr float kHoldTimeout = 1.0f;
// Repulsion: random nudges for two entries on one spot, logged at this line.
constexpr int kMaxNudges = 9;
constexpr unsigned kSyncLineNudge = 950;
constexpr int kMaxSeparationPasses = 10;
constexpr char const* kSyncFile = "SourceCode\\Movement\\AvoidanceCtrl";

float Distance(services::tc_Vector2<float> a, services::tc_Vector2<float> b) {
  float const dx = a.x - b.x, dz = a.y - b.y;
  return std::sqrt(dx * dx + dz * dz);
}
// Drops the height: in the ground vectors of this code, y holds the world's z.
services::tc_Vector2<float> Ground(services::cl_Vector3 const& position) {
  return {position.x, position.z};
}

bool IsCart(cl_MovingSimObject const* object) {
  return object && cl_Root::IsKindOf(object->GetCreateStruct(), &cl_Cart::m_cs);
}
// Compares the exact class, while IsCart accepts derived classes too. A class derived from cl_Ship
// is therefore handled like any other mover.
bool IsExactShip(cl_MovingSimObject const* object) {
  return object && object->GetCreateStruct() == &cl_Ship::m_cs;
}
}  // namespace

// One table for all controllers, with plain pointers that are good only for the step that gathered
// them. Entries from ms_NeighbourCnt on are leftovers and must not be read.
cl_AvoidanceCtrl::st_Neighbour cl_AvoidanceCtrl::ms_Neighbours[cl_AvoidanceCtrl::kMaxNeighbours];
int cl_AvoidanceCtrl::ms_NeighbourCnt = 0;

cl_AvoidanceCtrl::cl_AvoidanceCtrl() = default;
cl_AvoidanceCtrl::cl_AvoidanceCtrl(cl_MovingSimObject* owner) : m_pOwner(owner) {}
cl_AvoidanceCtrl::~cl_AvoidanceCtrl() = default;

cl_OrvelWorld* cl_AvoidanceCtrl::World() const {
  return m_pOwner ? m_pOwner->GetOrvelWorld() : nullptr;
}

// ---- the neighbour table ----

cl_MovingSimObject* cl_AvoidanceCtrl::GetNeighbour(int index) {
  return index >= 0 && index < ms_NeighbourCnt ? ms_Neighbours[index].m_pObject : nullptr;
}

services::tc_Vector2<float> cl_AvoidanceCtrl::GetNeighbourPosition(int index) {
  return index >= 0 && index < ms_NeighbourCnt ? ms_Neighbours[index].m_Position
                                               : services::tc_Vector2<float>();
}

bool cl_AvoidanceCtrl::AppendNeighbour(cl_MovingSimObject* object) {
  // False means either no object or a full table; callers that must tell them apart check the
  // object first.
  if (!object || ms_NeighbourCnt >= kMaxNeighbours) return false;
  // The position is a copy from the moment of gathering. IsNearBlockedTargetLocator and
  // ProcessRepulsion use this copy, while DoesCollide asks the object for its present position.
  ms_Neighbours[ms_NeighbourCnt].m_Position = Ground(object->GetPosition());
  ms_Neighbours[ms_NeighbourCnt].m_pObject = object;
  ++ms_NeighbourCnt;
  return true;
}

float cl_AvoidanceCtrl::RadiusOf(cl_MovingSimObject* object) {
  // A mover without an avoidance controller, and a null one, count with the default radius.
  cl_AvoidanceCtrl* avoidance = object ? object->GetAvoidCtrl() : nullptr;
  return avoidance ? avoidance->GetMaxSize() : kDefaultRadius;
}

void cl_AvoidanceCtrl::CollectNeighbours(int range, cl_MovingSimObject* owner,
                                         cl_OrvelWorld* world) {
  Gather(range, owner, world, IsExactShip(owner));
}

void cl_AvoidanceCtrl::Gather(int range, cl_MovingSimObject* owner, cl_OrvelWorld* world,
                              bool ship) {
  // Without a world the table empties too: what an earlier gathering left may have gone since.
  ms_NeighbourCnt = 0;
  if (!world) return;
  if (ship) {
    if (cl_OrvelWorld::t_OrvelObjectList* ships =
            world->GetOrvelObjectsExact(static_cast<int>(cl_Ship::m_cs))) {
      // The ships' list is taken whatever the range. As the mover is known to exist here, a failed
      // append means the table is full and ends the loop.
      for (cl_OrvelObject* ship : *ships)
        if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(ship);
            mover && !AppendNeighbour(mover))
          break;
    }
    return;
  }
  // The owner is not filtered out of the gathering, so each reader of the table has to skip it.
  if (!owner) return;
  services::cl_Vector3 const& position = owner->GetPosition();
  if (owner->GetBuilding()) {
    // If the area id does not lead to a room, the gathering falls through to the spacial index
    // below.
    if (auto* room = yarvo::DynamicCast<cl_Room>(
            static_cast<cl_Root*>(world->GetObjectByID(owner->GetMoveAreaID())))) {
      for (int i = 0; i < room->GetSimCnt() && ms_NeighbourCnt < kMaxGathered; ++i) {
        cl_MovingSimObject* sim = SimMover(room->GetSim(i));
        if (!sim) continue;
        services::cl_Vector3 const& at = sim->GetPosition();
        // A square test, not a circle: a sim 400 away on both axes, about 566 in a straight line,
        // is still taken.
        if (std::fabs(at.x - position.x) <= kRoomReach &&
            std::fabs(at.z - position.z) <= kRoomReach)
          AppendNeighbour(sim);
      }
      return;
    }
  }
  playcore::cl_SpacialObjectIndex* index = world->GetSpacialObjIndex();
  if (!index) return;
  // Kept between gatherings: once it has grown, a step allocates nothing. The index answers in
  // its cells' order and each cell's filing order, the same on every peer.
  static std::vector<playcore::cl_SimObject*> found;
  found.clear();
  // The movers of type 1, then those of type 4, each as its own search would find them.
  index->FindTwoKinds(found, position, range, kMaxGathered, 1, 4);
  for (playcore::cl_SimObject* object : found)
    if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(static_cast<cl_Root*>(object)))
      AppendNeighbour(mover);
}

// ---- the per-update step ----

void cl_AvoidanceCtrl::AskStepReadsAhead() const {
  // From the line of the first field to the line of the last (one line, with the object on a
  // line's start).
  kernel::TouchLines<1>(&m_State);
  kernel::TouchLines<1>(&m_bDroppedLinkRead);
}

int32_t cl_AvoidanceCtrl::ProcessAvoidance(services::tc_Vector2<float>& proposed,
                                           services::tc_Vector2<float> current, float dt) {
  return _ProcessAvoidance(proposed, current, dt);
}

int32_t cl_AvoidanceCtrl::_ProcessAvoidance(services::tc_Vector2<float>& proposed,
                                            services::tc_Vector2<float> current, float dt) {
  float const step = Distance(current, proposed);
  bool const ship = IsExactShip(m_pOwner);
  // Returning here also stops the clock: m_fElapsedTime does not advance for a mover that proposes
  // no step. A held mover still proposes one, so its time runs on.
  if (!ship && step < kMinStep) return kAvoidanceCtrlStatusMoving;
  // This adds up the length of the proposed steps, not the ground really won. HasMadeNoProgress
  // compares the two.
  m_fTravelledDistance += step;
  if (ship) {
    Gather(kShipRange, m_pOwner, World(), true);
    return ProcessShipSeparation(World(), m_pOwner, proposed, current, dt);
  }
  cl_MovementCtrl* controller = m_pOwner ? m_pOwner->GetMoveCtrl() : nullptr;
  if (controller) {
    // No steering on a last leg that ends short of the final target.
    playcore::cl_PathSession* session = controller->GetCurrentPathSession();
    services::cl_Vector3 const& target = controller->GetCurrentTarget();
    services::cl_Vector3 const& end = controller->GetEndTarget();
    // The current target must match the end target exactly in x and z to count as final; height is
    // ignored. Leaving here also ends any hold, escape or off state, because the state goes back
    // to normal.
    if (session && session->GetRemainingPathElementCnt() <= 1 &&
        (!controller->IsInEndTargetArea() || target.x != end.x || target.z != end.z)) {
      m_State = EN_AVOIDSTATE_NORMAL;
      m_fTravelledDistance = -1.0f;
      m_fStateTimeout = -1.0f;
      return kAvoidanceCtrlStatusMoving;
    }
  }
  Gather(kStepRange, m_pOwner, World(), false);
  // A timeout of -1 means no time limit, and no time is counted then.
  if (m_fStateTimeout != -1.0f) {
    m_fElapsedTime += dt;
    if (m_fElapsedTime >= m_fStateTimeout) {
      m_State = EN_AVOIDSTATE_NORMAL;
      m_fStateTimeout = -1.0f;
      // This runs after the step was added above, so HasMadeNoProgress finds the -1 in this same
      // update and starts measuring from a new checkpoint, if the normal state gets as far as
      // asking it.
      m_fTravelledDistance = -1.0f;
    }
  }
  // A state set in the normal state is dispatched again in the same update.
  for (;;) {
    // The loop ends after two rounds at most: only the normal state continues, always after
    // switching to off or escape, and both of those return.
    switch (m_State) {
      case EN_AVOIDSTATE_NORMAL:
        if (IsNearBlockedTargetLocator(proposed, kBlockedTargetRadius)) {
          if (m_Mode == EN_AVOIDMODE_REPULSION) {
            // In repulsion mode a taken target counts as arrival: the mover is pushed clear of the
            // neighbours and reports that it has reached its goal, or the object it follows.
            ProcessRepulsion(proposed);
            return controller && controller->GetFollowTarget() ? kStatusFollowClose
                                                               : kStatusReached;
          }
          // In the other modes the mover insists on its spot. It asks the blockers to leave, then
          // goes on unsteered with no time limit.
          ShooAwayTheBlockers();
          SetState(EN_AVOIDSTATE_OFF, -1.0f);
          continue;
        }
        if (HasMadeNoProgress(proposed, 0.0f)) {
          m_fTravelledDistance = -1.0f;
          if (IsCart(m_pOwner))
            SetState(EN_AVOIDSTATE_OFF, kCartStuckTimeout);
          else
            SetState(EN_AVOIDSTATE_ESCAPE, kStuckTimeout);
          continue;
        }
        CalcAvoidance(proposed, current);
        return kAvoidanceCtrlStatusMoving;
      case EN_AVOIDSTATE_HOLD:
        // Giving back the current position cancels the step.
        proposed = current;
        return kAvoidanceCtrlStatusMoving;
      case EN_AVOIDSTATE_ESCAPE:
        // Escape leaves the step unsteered, so the mover can pass through others. It ends early
        // only when more than a second has passed and nobody overlaps; otherwise the timeout ends
        // it.
        if (m_fElapsedTime > kEscapeMinimum && !DoesCollide(proposed)) {
          m_State = EN_AVOIDSTATE_NORMAL;
          m_fStateTimeout = -1.0f;
          m_fTravelledDistance = -1.0f;
        }
        // Tested even when the lines above have just returned to normal, so a blocked target
        // overrides that with hold or off.
        if (IsNearBlockedTargetLocator(proposed, kBlockedTargetRadius)) {
          m_fTravelledDistance = -1.0f;
          if (m_Mode == EN_AVOIDMODE_REPULSION)
            SetState(EN_AVOIDSTATE_HOLD, kHoldTimeout);
          else
            SetState(EN_AVOIDSTATE_OFF, -1.0f);
        }
        return kAvoidanceCtrlStatusMoving;
      default:
        // Off, and the ships' states on a mover that is no ship: the step stays as proposed.
        return kAvoidanceCtrlStatusMoving;
    }
  }
}

// Goes back to normal steering at full size with no timeout. The mode and the checkpoint are kept.
void cl_AvoidanceCtrl::Reset() {
  m_State = EN_AVOIDSTATE_NORMAL;
  m_fStateTimeout = -1.0f;
  m_fTravelledDistance = -1.0f;
  m_fSizeScale = 1.0f;
  m_fElapsedTime = 0.0f;
}

void cl_AvoidanceCtrl::SetState(en_AvoidState state, float timeout) {
  m_State = state;
  m_fStateTimeout = timeout;
  m_fTravelledDistance = -1.0f;
}

// ---- tests and actions of the state machine ----

bool cl_AvoidanceCtrl::IsNearBlockedTargetLocator(services::tc_Vector2<float> position,
                                                  float radius) {
  // Only a neighbour near the goal blocks it: with none gathered the tests before are moot.
  if (ms_NeighbourCnt == 0) return false;
  cl_MovementCtrl* controller = m_pOwner ? m_pOwner->GetMoveCtrl() : nullptr;
  // Only the final target can be blocked; points on the way there are passed, not occupied.
  if (!controller || !controller->IsInEndTargetArea()) return false;
  services::cl_Vector3 const& target = controller->GetCurrentTarget();
  services::cl_Vector3 const& end = controller->GetEndTarget();
  if (target.x != end.x || target.z != end.z) return false;
  services::tc_Vector2<float> const goal = Ground(target);
  if (!(Distance(position, goal) < radius)) return false;
  float const own = GetMaxSize();
  for (int i = 0; i < ms_NeighbourCnt; ++i) {
    st_Neighbour const& entry = ms_Neighbours[i];
    if (entry.m_pObject == m_pOwner) continue;
    // The spot is taken when the two could not stand side by side on it. With radii of 40 and 40,
    // a neighbour less than 80 from the goal blocks it.
    if (Distance(entry.m_Position, goal) < RadiusOf(entry.m_pObject) + own) return true;
  }
  return false;
}

bool cl_AvoidanceCtrl::HasMadeNoProgress(services::tc_Vector2<float> position, float) {
  // The first call after a restart only sets the checkpoint; there is nothing to compare yet.
  if (m_fTravelledDistance == -1.0f) {
    m_fTravelledDistance = 0.0f;
    m_Checkpoint = position;
    return false;
  }
  // Under a hundred units no mover's rule fires, a cart's neither: the kind is not asked then.
  if (!(m_fTravelledDistance > 100.0f)) return false;
  if (IsCart(m_pOwner)) {
    // A cart is tested twice. After more than 100 units travelled it is stuck if less than 50 from
    // the checkpoint; otherwise the measurement goes on, and past 400 units it is stuck if less
    // than 200 away. So 410 travelled and 150 away counts as stuck.
    if (Distance(m_Checkpoint, position) < 50.0f) {
      m_fTravelledDistance = 0.0f;
      m_Checkpoint = position;
      return true;
    }
    if (m_fTravelledDistance > 400.0f) {
      float const d = Distance(m_Checkpoint, position);
      m_fTravelledDistance = 0.0f;
      m_Checkpoint = position;
      return d < 200.0f;
    }
    return false;
  }
  // Others get a single test per 100 units: 120 travelled but only 30 away from the checkpoint
  // means no progress. Either way a new measurement starts here.
  float const d = Distance(m_Checkpoint, position);
  m_fTravelledDistance = 0.0f;
  m_Checkpoint = position;
  return d < 50.0f;
}

bool cl_AvoidanceCtrl::DoesCollide(services::tc_Vector2<float> position) {
  float const own = GetMaxSize();
  for (int i = 0; i < ms_NeighbourCnt; ++i) {
    cl_MovingSimObject* other = ms_Neighbours[i].m_pObject;
    if (other == m_pOwner || !other) continue;
    // A fifth is added as a margin: two radii of 50 collide below 120, not 100.
    if (Distance(Ground(other->GetPosition()), position) < 1.2f * (own + RadiusOf(other)))
      return true;
  }
  return false;
}

bool cl_AvoidanceCtrl::ProcessRepulsion(services::tc_Vector2<float>& position) {
  cl_OrvelWorld* world = World();
  float const own = GetMaxSize();
  bool pushed = false;
  for (int i = 0; i < ms_NeighbourCnt; ++i) {
    st_Neighbour const& entry = ms_Neighbours[i];
    if (entry.m_pObject == m_pOwner || !entry.m_pObject) continue;
    // Less than the full sum, so neighbours may overlap somewhat before they are pushed. Radii of
    // 50 and 50 give a limit of 75.
    float const minDist = 0.75f * (own + RadiusOf(entry.m_pObject));
    services::tc_Vector2<float> v = position - entry.m_Position;
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Two on one spot: nudge at random, the same on every peer.
    for (int nudge = 0; length <= kMinStep && nudge < kMaxNudges && world; ++nudge) {
      // Each peer must make the same draws in the same order, so neither their number nor their
      // order may depend on anything local.
      float const r1 = world->WorldRandf(1.0f, kSyncFile, kSyncLineNudge);
      float const r2 = world->WorldRandf(1.0f, kSyncFile, kSyncLineNudge);
      v.y += r1 - 0.5f;
      v.x += r2 - 0.5f;
      length = std::sqrt(v.x * v.x + v.y * v.y);
    }
    // Still on one spot, or no world to draw from: the entry is skipped, which also keeps the
    // division by length below away from zero.
    if (length <= kMinStep) continue;
    if (length < minDist) {
      // Pushes straight away from the neighbour to 5 units past the limit. At distance 60 with a
      // limit of 75 the push is 20, ending at 80. The new position is used for the entries that
      // follow, so one push may lead into another neighbour.
      position = position + v * ((minDist - length + 5.0f) / length);
      pushed = true;
    }
  }
  return pushed;
}

void cl_AvoidanceCtrl::ShooAwayTheBlockers() {
  // Only sims ask others to make room; for any other owner nothing happens.
  if (!m_pOwner || !cl_Root::IsKindOf(m_pOwner->GetCreateStruct(), &SimClass())) return;
  cl_MovementCtrl* controller = m_pOwner->GetMoveCtrl();
  if (!controller) return;
  services::tc_Vector2<float> const target = Ground(controller->GetCurrentTarget());
  float const own = GetMaxSize();
  // The strolls change nothing of the table, but a stroll may gather: work on a copy.
  st_Neighbour blockers[kMaxNeighbours];
  int const count = ms_NeighbourCnt;
  for (int i = 0; i < count; ++i) blockers[i] = ms_Neighbours[i];
  for (int i = 0; i < count; ++i) {
    cl_MovingSimObject* other = blockers[i].m_pObject;
    if (!other || other == m_pOwner) continue;
    if (!(Distance(blockers[i].m_Position, target) < RadiusOf(other) + own)) continue;
    // Only those who are idle or working are sent off. A stance other than 0 or a cutscene also
    // spares them, so the target may stay occupied.
    if (!other->GetState(STATE_IDLE) && !other->GetState(STATE_WORKING)) continue;
    cl_MovementCtrl* theirs = other->GetMoveCtrl();
    if (!theirs || theirs->GetSimStance() != 0 || other->GetState(STATE_CUTSCENE)) continue;
    other->Stroll(nullptr, 100.0f, 1.5f, nullptr, nullptr);
  }
}

bool cl_AvoidanceCtrl::SeparateMe(services::cl_Vector3& position) {
  if (!m_pOwner || m_Mode == EN_AVOIDMODE_NORMAL || IsExactShip(m_pOwner)) return false;
  // In a room the gathering takes the room's fixed reach.
  CollectNeighbours(kSeparateRange, m_pOwner, World());
  services::tc_Vector2<float> p = Ground(position);
  // The work is done in the condition: each pass may push into another neighbour, so it repeats
  // until a pass moves nothing, ten times at most. The table is gathered once and stays the same
  // for all passes.
  for (int pass = 0; pass < kMaxSeparationPasses && ProcessRepulsion(p); ++pass) {
  }
  // A result that moved 10000 units or more on an axis is dropped, as is one that is not a number,
  // since such comparisons are false. The position then stays as it was.
  if (std::fabs(p.x - position.x) < 10000.0f && std::fabs(p.y - position.z) < 10000.0f) {
    position.x = p.x;
    position.z = p.y;
  }
  // True says the separation was run, not that the position changed.
  return true;
}

bool cl_AvoidanceCtrl::IsIndoor() const {
  if (!m_pOwner) return false;
  cl_OrvelWorld* world = m_pOwner->GetOrvelWorld();
  // Any area but the terrain counts as indoors. Without a world only area -1 counts as outdoors.
  return m_pOwner->GetMoveAreaID() != (world ? world->GetTerrainID() : -1);
}
bool cl_AvoidanceCtrl::IsFighting() const { return m_pOwner && m_pOwner->BattleIsFighting(); }
float cl_AvoidanceCtrl::GetMaxSize() const {
  return m_pOwner ? m_pOwner->GetAvoidanceRadius() : kDefaultRadius;
}
// The tests above use the full size from GetMaxSize; m_fSizeScale has an effect only through this
// value.
float cl_AvoidanceCtrl::GetCurrentSize() const { return GetMaxSize() * m_fSizeScale; }

bool cl_AvoidanceCtrl::IsInBounds(services::tc_Vector2<float> position) {
  return position.x > -kPositionBound && position.x < kPositionBound &&
         position.y > -kPositionBound && position.y < kPositionBound;
}

bool cl_AvoidanceCtrl::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  if (m_pOwner) m_pOwner->CollectObjects(stream);
  return true;
}

bool cl_AvoidanceCtrl::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  // Order and widths must match Load exactly: two enums as ints, six floats, then the owner's
  // link.
  stream << static_cast<int>(m_State) << static_cast<int>(m_Mode) << m_fStateTimeout
         << m_fElapsedTime << m_fTravelledDistance << m_Checkpoint.x << m_Checkpoint.y
         << m_fSizeScale;
  stream.WriteLinkID(m_pOwner);
  return true;
}

bool cl_AvoidanceCtrl::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that after a failed load LinkObjects takes no link this record never read.
  m_bOwnerLinkRead = false;
  m_bDroppedLinkRead = false;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_AvoidanceCtrl::Load : record version %u is newer than %u", version, kRecordVersion);
    return false;
  }
  // Two ints, six floats and the owner's link; before 2 one more link.
  int const bytes = 8 * 4 + 4 + (version < 2 ? 4 : 0);
  // Checked before the first field is read, so a short record leaves the fields below untouched.
  // It needs 36 bytes, or 40 before version 2.
  if (stream.BytesLeft() < bytes) return false;
  int state = 0;
  int mode = 0;
  stream >> state >> mode >> m_fStateTimeout >> m_fElapsedTime >> m_fTravelledDistance >>
      m_Checkpoint.x >> m_Checkpoint.y >> m_fSizeScale;
  m_State = static_cast<en_AvoidState>(state);
  m_Mode = static_cast<en_AvoidMode>(mode);
  stream.ReadLinkID();
  m_bOwnerLinkRead = true;
  if (version < 2) {
    // The old link has no use any more but must be read to keep the stream in step.
    stream.ReadLinkID();
    m_bDroppedLinkRead = true;
  }
  return true;
}

bool cl_AvoidanceCtrl::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  if (m_bOwnerLinkRead)
    m_pOwner = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  // Each link id read needs its matching call here, in the same order. The result of the old one
  // is thrown away.
  if (m_bDroppedLinkRead) stream.LinkSerializeable();
  m_bOwnerLinkRead = false;
  m_bDroppedLinkRead = false;
  return true;
}

}  // namespace yarvo::orvelgameobjects
