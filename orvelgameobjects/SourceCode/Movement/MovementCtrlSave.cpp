// The movement controller's savegame record. The path finder, the world, the body, the move
// speed and the path drawing are not saved. The path session is saved by the path finder and
// linked from here (since the controller's version 1), so that a loaded movement walks on where
// it stood; a record without it makes the owner set the target again, which starts a new search.
#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSession.h"

namespace yarvo::orvelgameobjects {

namespace {

// The behaviour interface's record versions that added fields here.
constexpr unsigned kVersionAvoidanceLink = 5;
constexpr unsigned kVersionBroadside = 6;
constexpr unsigned kVersionRotImpact = 7;

// The controller's own record version that added the path session's link.
constexpr unsigned kVersionSessionLink = 1;

// Waypoints are a short queue; a count beyond this is a damaged record.
constexpr unsigned kMaxWaypoints = 0x10000;

// Three floats, 12 bytes in x, y, z order; the size checks in Load count each vector as 12.
void Write(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}
void Read(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  stream >> v.x >> v.y >> v.z;
}

}  // namespace

// CollectObjects and Save both ask here, so the session that is linked is the same one that was
// collected. A finalized session counts as none: it is not collected, and its link is written as
// null.
playcore::cl_PathSession* cl_MovementCtrl::SavedSession() const {
  playcore::cl_PathSession* session = m_spPathSession.Get();
  return session && !session->IsFinalized() ? session : nullptr;
}

// Visits the objects that Save links to, in the same order. If the base class returns false, the
// walk ends before any of them is visited; the results of the nested calls are not used.
bool cl_MovementCtrl::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (m_pMovingObject) m_pMovingObject->CollectObjects(stream);
  if (m_spBehavior) m_spBehavior->CollectObjects(stream);
  // The target is held as another type, so it is cast first. Save uses the same cast, so a target
  // that is not serializeable is neither collected nor linked.
  if (auto* node = yarvo::DynamicCast<kernel::cl_Serializeable>(m_RotationTarget.Get()))
    node->CollectObjects(stream);
  if (cl_MovingSimObject* follow = m_FollowTarget.Get()) follow->CollectObjects(stream);
  if (m_spAvoidance) m_spAvoidance->CollectObjects(stream);
  if (playcore::cl_PathSession* session = SavedSession()) session->CollectObjects(stream);
  return true;
}

// The order of the writes is the record's format, and Load must read the same fields in the same
// order. Save always writes the newest layout, without version checks, so a new field belongs at
// the end together with a version step that Load can test.
bool cl_MovementCtrl::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream << static_cast<int32_t>(m_eState);
  stream.WriteLinkID(m_pMovingObject);
  stream.WriteLinkID(m_spBehavior.Get());
  stream << m_fSecondDistance << m_fRange;
  Write(stream, m_ReservedVector);
  Write(stream, m_EndTarget);
  stream.WriteLinkID(yarvo::DynamicCast<kernel::cl_Serializeable>(m_RotationTarget.Get()));
  stream << m_bForceRotation;
  Write(stream, m_CurrentTarget);
  stream << m_iTargetArea;
  stream.WriteLinkID(m_FollowTarget.Get());
  stream << m_fFollowTimer << static_cast<int32_t>(m_ePathState) << m_iCurrentArea << m_bPaused
         << m_fPauseTimer << m_bLastTickLowLod << m_fResumeFraction << m_iStartArea;
  Write(stream, m_StartPosition);
  stream << m_bFollowOnce;
  // The count goes before the points, so that Load can check it before it allocates.
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Waypoints.size()));
  for (services::cl_Vector3 const& point : m_Waypoints) Write(stream, point);
  stream << m_fSpeedImpactMultiplier;
  stream.WriteLinkID(m_spAvoidance.Get());
  stream << m_fBroadsideAngle << m_fRotImpactMultiplier;
  stream.WriteLinkID(SavedSession());
  return true;
}

bool cl_MovementCtrl::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(i_MovementBehavior::m_cs);
  // Read whole into locals first: a damaged record changes nothing.
  int32_t state = 0, targetArea = -1, pathState = 1, currentArea = -1, startArea = -1;
  float secondDistance = 0.0f, range = 0.0f, followTimer = 0.0f, pauseTimer = 0.0f, resume = -1.0f;
  // These values stand when the record is too old to hold the field. A version 5 record, for
  // example, has the avoidance link but leaves broadside at 0 and rotImpact at 1.
  float speedImpact = 1.0f, broadside = 0.0f, rotImpact = 1.0f;
  bool force = false, paused = false, lowLod = false, followOnce = false;
  services::cl_Vector3 reserved, endTarget, currentTarget, startPosition;
  // Links are bound by LinkObjects in the order read here.
  constexpr int kFixedBytes =
      4 + 4 + 4 + 4 + 4 + 12 + 12 + 4 + 1 + 12 + 4 + 4 + 4 + 4 + 4 + 1 + 4 + 1 + 4 + 4 + 12 + 1 + 4;
  // The sum is 112 bytes: everything from the state up to and including the waypoint count. One
  // check here covers all reads before the waypoints, whose number is not known yet.
  if (stream.BytesLeft() < kFixedBytes) return false;
  stream >> state;
  stream.ReadLinkID();
  stream.ReadLinkID();
  stream >> secondDistance >> range;
  Read(stream, reserved);
  Read(stream, endTarget);
  stream.ReadLinkID();
  stream >> force;
  Read(stream, currentTarget);
  stream >> targetArea;
  stream.ReadLinkID();
  stream >> followTimer >> pathState >> currentArea >> paused >> pauseTimer >> lowLod >> resume >>
      startArea;
  Read(stream, startPosition);
  stream >> followOnce;
  unsigned const count = stream._LocalMapLoadSize();
  // The limit is tested first, so the cast to int cannot overflow and at most 65536 points of 12
  // bytes, 786432 bytes, are asked for. Both tests come before the deque is allocated.
  if (count > kMaxWaypoints || !record::Holds(stream, static_cast<int>(count), 12)) return false;
  std::deque<services::cl_Vector3> waypoints(count);
  for (services::cl_Vector3& point : waypoints) Read(stream, point);
  if (stream.BytesLeft() < 4) return false;
  stream >> speedImpact;
  // Kept in a flag because LinkObjects has to know later whether this link was in the record. From
  // here on each optional field checks its own 4 bytes.
  bool const avoidanceLink = version >= kVersionAvoidanceLink;
  if (avoidanceLink) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();
  }
  if (version >= kVersionBroadside) {
    if (stream.BytesLeft() < 4) return false;
    stream >> broadside;
  }
  if (version >= kVersionRotImpact) {
    if (stream.BytesLeft() < 4) return false;
    stream >> rotImpact;
  }
  // This tests the controller's own class version, while the three fields above depend on the
  // behaviour interface's version. The two numbers advance separately and must not be mixed.
  bool const sessionLink = stream.GetClassVersion(m_cs) >= kVersionSessionLink;
  if (sessionLink) {
    if (stream.BytesLeft() < 4) return false;
    stream.ReadLinkID();
  }

  // No return of false follows, so the members are replaced together or not at all.
  m_eState = static_cast<en_MovementStatus>(state);
  m_fSecondDistance = secondDistance;
  m_fRange = range;
  m_ReservedVector = reserved;
  m_EndTarget = endTarget;
  m_bForceRotation = force;
  m_CurrentTarget = currentTarget;
  m_iTargetArea = targetArea;
  m_fFollowTimer = followTimer;
  m_ePathState = static_cast<playcore::en_PathProcessingState>(pathState);
  m_iCurrentArea = currentArea;
  m_bPaused = paused;
  m_fPauseTimer = pauseTimer;
  m_bLastTickLowLod = lowLod;
  m_fResumeFraction = resume;
  m_iStartArea = startArea;
  m_StartPosition = startPosition;
  m_bFollowOnce = followOnce;
  m_Waypoints = std::move(waypoints);
  m_fSpeedImpactMultiplier = speedImpact;
  m_fBroadsideAngle = broadside;
  m_fRotImpactMultiplier = rotImpact;
  // The three flags tell LinkObjects which links were read and wait to be bound.
  m_bLinksRead = true;
  m_bAvoidanceLinkRead = avoidanceLink;
  m_bSessionLinkRead = sessionLink;
  // The session is what the record links (bound in LinkObjects), none in an older record.
  m_spPathSession = nullptr;
  m_bInitialized = true;
  return true;
}

// Takes one object from the stream for each ReadLinkID in Load, in the same order: moving object,
// behaviour, rotation target, follow target, then avoidance and session if present. A skipped or
// additional call would shift all later links to the wrong members.
bool cl_MovementCtrl::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  // The flag is cleared on first use, so a repeated call without a new Load takes no further links
  // from the stream.
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  m_pMovingObject = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  m_spBehavior = yarvo::DynamicCast<i_MovementBehavior>(stream.LinkSerializeable());
  m_RotationTarget = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  m_FollowTarget = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  if (m_bAvoidanceLinkRead)
    m_spAvoidance = yarvo::DynamicCast<cl_AvoidanceCtrl>(stream.LinkSerializeable());
  m_bAvoidanceLinkRead = false;
  if (m_bSessionLinkRead)
    m_spPathSession = yarvo::DynamicCast<playcore::cl_PathSession>(stream.LinkSerializeable());
  m_bSessionLinkRead = false;
  return true;
}

// Runs after LinkObjects, because the world and the path finder are fetched again through the
// moving object bound there. Without a moving object both become null.
bool cl_MovementCtrl::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const result = cl_Serializeable::PostLoadObjects(stream);
  m_pWorld = m_pMovingObject ? m_pMovingObject->GetOrvelWorld() : nullptr;
  m_spPathFinder =
      m_pWorld ? yarvo::DynamicCast<playcore::cl_PathFinder>(m_pWorld->GetPathFinder()) : nullptr;
  // Covers records without an avoidance link as well as links that came back null. An avoidance
  // controller that is already set is kept.
  if (!m_spAvoidance && m_pMovingObject) m_spAvoidance = new cl_AvoidanceCtrl(m_pMovingObject);
  return result;
}

}  // namespace yarvo::orvelgameobjects
