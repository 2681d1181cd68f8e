/*
 * Holds what a mover's behaviours have in common: stance, activity and speed, the gradual turn
 * towards a heading, and the choice of the animation loop to play. Init ties the behaviour to its
 * cl_MovementCtrl and takes the owner from it; after a savegame, Load and then LinkObjects do the
 * same. StartStanding and Load set the ready flag that SetPosition requires. The speed asked for
 * is stored as it is, and GetMoveSpeed works out the one the mover can manage in its present
 * condition.
 */
#include "orvelgameobjects/MovementBehavior.h"

#include <cmath>

#include "drawcore/AnimatedObject3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_MovementBehavior, kernel::cl_Serializeable, 8)

namespace {

// The record's layout by the version the stream names for i_MovementBehavior.
constexpr unsigned kVersionHeightOffset = 2;  // the height offset joined the record
// Fields are appended to the record's end, so an older record is a shorter one with the same
// beginning.
constexpr unsigned kVersionSpeedFactor = 8;   // the hard-turn slow-down joined the record
constexpr int kMovementBehaviorLinkBytes = 4;

bool Impaired(en_SimActivity activity) {
  return activity == EN_SIMACTIVITY_DRUNK || activity == EN_SIMACTIVITY_SICK ||
         activity == EN_SIMACTIVITY_HOBBLE;
}

}  // namespace

// Has to agree with Save and Load field by field. The base is 24 + 4 + 8 + 18 = 54 bytes; versions
// 2 to 7 have 58, and from version 8 on it is 62.
int i_MovementBehavior::RecordBytes(unsigned version) {
  // Six postures and speeds, the turn left, two links, then the turning and step state.
  int bytes = 6 * 4 + 4 + 2 * kMovementBehaviorLinkBytes + 1 + 4 + 1 + 4 + 4 + 4;
  if (version >= kVersionHeightOffset) bytes += 4;
  if (version >= kVersionSpeedFactor) bytes += 4;
  return bytes;
}

void i_MovementBehavior::StartStanding() {
  // Stance and target stance are set alike, so no change of stance is pending. The move speed is
  // not touched.
  m_Stance = EN_SIMSTANCE_STAND;
  m_TargetStance = EN_SIMSTANCE_STAND;
  m_Health = EN_SIMHEALTH_HEALTHY;
  m_Activity = EN_SIMACTIVITY_NONE;
  m_SimMove = EN_SIMMOVE_STANDING;
  m_bReady = true;
}

i_MovementBehavior::i_MovementBehavior() = default;
i_MovementBehavior::~i_MovementBehavior() = default;

// ---- savegame ----

bool i_MovementBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::CollectObjects(stream)) return false;
  if (m_pMovementCtrl) m_pMovementCtrl->CollectObjects(stream);
  if (m_pOwner) m_pOwner->CollectObjects(stream);
  return true;
}

bool i_MovementBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Save(stream)) return false;
  stream << static_cast<int>(m_Stance) << static_cast<int>(m_TargetStance)
         << static_cast<int>(m_Activity) << static_cast<int>(m_Health)
         << static_cast<int>(m_SimMove) << static_cast<int>(m_MoveSpeed) << m_fTurnLeft;
  stream.WriteLinkID(m_pMovementCtrl);
  stream.WriteLinkID(m_pOwner);
  stream << m_bRotationTargetReached << m_fLargestDistance << m_bPreMoveTurnSet
         << m_fPreMoveTurnAngle << m_fMovedDistance << m_fLastTimeStep << m_fHeightOffset
         << m_fSpeedFactor;
  return true;
}

bool i_MovementBehavior::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // The whole length is checked once up front, because the single reads below are not checked.
  if (stream.BytesLeft() < RecordBytes(version)) return false;
  int postures[6] = {};
  float turnLeft = 0.0f;
  for (int& value : postures) stream >> value;
  stream >> turnLeft;
  // The IDs of controller and owner are skipped here only to reach the fields behind them;
  // LinkObjects fetches the objects in the same order.
  stream.ReadLinkID();
  stream.ReadLinkID();
  bool rotationTargetReached = true, preMoveTurnSet = false;
  float largestDistance = 0.0f, preMoveTurnAngle = -1.0f, movedDistance = 0.0f, lastTimeStep = 0.0f;
  // These values stand when the record is too old to have the fields. A version 5 record, for
  // instance, brings its own height offset but keeps the factor of 1.
  float heightOffset = 0.0f, speedFactor = 1.0f;
  stream >> rotationTargetReached >> largestDistance >> preMoveTurnSet >> preMoveTurnAngle >>
      movedDistance >> lastTimeStep;
  if (version >= kVersionHeightOffset) stream >> heightOffset;
  if (version >= kVersionSpeedFactor) stream >> speedFactor;
  // No step or turn is made of a value that is not a number.
  for (float value : {turnLeft, largestDistance, preMoveTurnAngle, movedDistance, lastTimeStep,
                      heightOffset, speedFactor})
    if (!std::isfinite(value)) return false;
  // Members are written only from here on, so a record refused above leaves this class's fields as
  // they were.
  m_Stance = static_cast<en_SimStance>(postures[0]);
  m_TargetStance = static_cast<en_SimStance>(postures[1]);
  m_Activity = static_cast<en_SimActivity>(postures[2]);
  m_Health = static_cast<en_SimHealth>(postures[3]);
  m_SimMove = static_cast<en_SimMove>(postures[4]);
  m_MoveSpeed = static_cast<en_SimMoveSpeed>(postures[5]);
  m_fTurnLeft = turnLeft;
  m_bRotationTargetReached = rotationTargetReached;
  m_fLargestDistance = largestDistance;
  m_bPreMoveTurnSet = preMoveTurnSet;
  m_fPreMoveTurnAngle = preMoveTurnAngle;
  m_fMovedDistance = movedDistance;
  m_fLastTimeStep = lastTimeStep;
  m_fHeightOffset = heightOffset;
  m_fSpeedFactor = speedFactor;
  m_bReady = true;
  return true;
}

bool i_MovementBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::LinkObjects(stream)) return false;
  m_pMovementCtrl = yarvo::DynamicCast<cl_MovementCtrl>(stream.LinkSerializeable());
  m_pOwner = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  return true;
}

// ---- the behaviour's operations ----

bool i_MovementBehavior::Init(cl_MovementCtrl* controller) {
  if (!controller) return false;
  m_pMovementCtrl = controller;
  m_fTurnLeft = 0.0f;
  m_pOwner = controller->GetMovingObject();
  m_MoveSpeed = EN_SIMMOVESPEED_WALK;
  m_fLargestDistance = 0.0f;
  m_fMovedDistance = 0.0f;
  // Gives Rotate a usable step should it be called with a negative dt before any turn has been
  // made.
  m_fLastTimeStep = 0.1f;
  // Fails when the controller has no moving object, though controller and starting values are set
  // by then.
  return m_pOwner != nullptr;
}

float i_MovementBehavior::RunAnims(services::cl_Vector3 const&, services::cl_Vector3 const&, float,
                                   float) {
  return -1.0f;
}

bool i_MovementBehavior::IsIndoor() { return false; }

bool i_MovementBehavior::SetPosition(services::cl_Vector3 const& position) {
  if (!m_bReady || !m_pOwner) return false;
  m_pOwner->SetPosition(position);
  return true;
}

void i_MovementBehavior::InitRenderData() {}

float i_MovementBehavior::SetActivity(en_SimActivity activity) {
  m_Activity = activity;
  return 0.0f;
}

int i_MovementBehavior::GetSimStance() { return m_Stance; }

int i_MovementBehavior::GetSimTargetStance() { return m_TargetStance; }

float i_MovementBehavior::SetSimStance(en_SimStance stance) {
  // Only the wish is recorded. m_Stance, which Rotate goes by, is not changed here.
  m_TargetStance = stance;
  return 0.0f;
}

bool i_MovementBehavior::Rotate(float dt, services::cl_Vector3& rotation,
                                services::cl_Vector3 const& targetRotation,
                                services::cl_Vector3& turnLimits) {
  // Only a standing mover is turned; in any other stance the call returns true and leaves the
  // rotation alone.
  if (m_Stance != EN_SIMSTANCE_STAND) return true;
  // A negative dt means the length of the previous step is used again.
  if (dt < 0.0f) dt = m_fLastTimeStep;
  // Both headings are brought into [0, 360) first: -90 becomes 270, and 370 becomes 10.
  float const heading = rotation.y - 360.0f * std::floor(rotation.y / 360.0f);
  float const target = targetRotation.y - 360.0f * std::floor(targetRotation.y / 360.0f);
  // A turn under way runs to its end before a new target heading counts. A new one goes the
  // short way round, within (-180, 180].
  if (std::fabs(m_fTurnLeft) < 1e-7f) {
    // From heading 350 to target 10 this gives -340, which the correction turns into 20, a short
    // turn across north instead of nearly a full circle. Exactly -180 becomes 180, so a half turn
    // has one fixed direction.
    m_fTurnLeft = target - heading;
    if (m_fTurnLeft > 180.0f) {
      m_fTurnLeft -= 360.0f;
    } else if (m_fTurnLeft <= -180.0f) {
      m_fTurnLeft += 360.0f;
    }
  }
  // The amount for this step is bounded by dt times the limit, so 0.1 at a limit of 90 allows 9.
  // The sum is not wrapped and may pass 360; the next call brings it back into range.
  rotation.y = heading + cl_MovementCtrl::InterpolateRotation(m_fTurnLeft, dt * turnLimits.y);
  // Only the heading turns gradually; the other two axes take their target values at once.
  rotation.x = targetRotation.x;
  rotation.z = targetRotation.z;
  m_bRotationTargetReached = false;
  m_fLastTimeStep = dt;
  return false;
}

// ---- posture and speed ----

void i_MovementBehavior::SetMoveSpeed(en_SimMoveSpeed speed) {
  // Negative values stand for no choice and become walking, so the stored speed is never negative.
  m_MoveSpeed = speed < 0 ? EN_SIMMOVESPEED_WALK : speed;
}

en_SimMoveSpeed i_MovementBehavior::GetMoveSpeed() const {
  switch (m_MoveSpeed) {
    case EN_SIMMOVESPEED_RUN: {
      // Tested before the fracture, so a drunk mover with a fracture sneaks instead of walking.
      if (Impaired(m_Activity)) return EN_SIMMOVESPEED_SNEAK;
      int const fracture = playcore::lookup::impact::Name2ID("Fracture");
      // A negative ID means the impact's name is not known, and the check is then passed over.
      if (m_pOwner && fracture >= 0 &&
          m_pOwner->GetImpact(static_cast<uint32_t>(fracture)) == 1.0f) {
        return EN_SIMMOVESPEED_WALK;
      }
      // Running is left to movers that are idle or fighting; any other activity slows them to a
      // walk.
      if (m_Activity != EN_SIMACTIVITY_NONE && m_Activity != EN_SIMACTIVITY_FIGHTING)
        return EN_SIMMOVESPEED_WALK;
      return EN_SIMMOVESPEED_RUN;
    }
    case EN_SIMMOVESPEED_WALK:
      return Impaired(m_Activity) ? EN_SIMMOVESPEED_SNEAK : EN_SIMMOVESPEED_WALK;
    default:
      // Speeds other than run and walk are returned as stored, whatever the activity.
      return m_MoveSpeed;
  }
}

void i_MovementBehavior::SetPreMoveForceAngle(float heading) {
  m_fPreMoveTurnAngle = heading;
  m_bPreMoveTurnSet = true;
}

bool i_MovementBehavior::SetCustomAnimationLoop(int animationID) {
  // An ID of 0 or below removes the custom loop. The result is true when the loop was cleared and
  // false when one was set.
  if (animationID > 0) {
    m_iCustomAnimLoop = animationID;
    return false;
  }
  m_iCustomAnimLoop = -1;
  return true;
}

float i_MovementBehavior::PlayStateLoop(drawcore::i_AnimatedObject3D& animated, float playback) {
  constexpr int kLoopMode = 2;
  constexpr float kLoopBlend = 0.25f;
  // A custom loop goes before the one for the state, and it plays without the layer speed being
  // set to playback.
  if (m_iCustomAnimLoop != -1) {
    animated.PlayAnimation(m_iCustomAnimLoop, 0, kLoopMode, kLoopBlend);
    return m_fTransitionTime;
  }
  int loop = GetAnimationLoopByState();
  if (loop == -1) {
    // With no loop for the state and a transition under way, nothing new is started, so the
    // transition is not cut off.
    if (m_fTransitionTime > 1e-7f) {
      // The controller waits while the transition plays.
      if (m_pMovementCtrl) m_pMovementCtrl->Pause(m_fTransitionTime);
      return m_fTransitionTime;
    }
    loop = GetAnimationLoopByState();
  }
  animated.SetLayerSpeed(0, playback);
  animated.PlayAnimation(loop, 0, kLoopMode, kLoopBlend);
  return m_fTransitionTime;
}

}  // namespace yarvo::orvelgameobjects
