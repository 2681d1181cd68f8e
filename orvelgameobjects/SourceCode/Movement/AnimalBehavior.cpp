/*
 * Moves an animal towards its target one update at a time and chooses the looping animation that
 * fits. Move turns the animal, steps it along its new heading and keeps the step's length in
 * m_fMovedDistance, which GetCurrentMoveAnimation later turns into run, walk or idle. RunAnims
 * works from the old and new positions instead, so it sees whether the animal really got anywhere.
 * Init must find a cl_Animal as owner, and InitRenderData fetches the animation ids only once the
 * behaviour is ready.
 */
#include "orvelgameobjects/AnimalBehavior.h"

#include <cmath>

#include "CartMoveShared.h"
#include "drawcore/AnimatedObject3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimMoveBehavior.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AnimalBehavior, i_MovementBehavior, 0)

namespace {

// Size of the one link that Save adds after the base record; Load counts it in its length check.
constexpr int kLinkBytes = 4;
// An animal moves when more than this is left to its target (squared) ...
constexpr float kAnimalBehaviorMovingDistanceSquared = 1e-7f;
// ... and counts as moving when its step was longer than this.
constexpr float kMovedThreshold = 0.1f;
// About 0.0655 per unit, so a walking step of 10 units plays at about 0.65 and one of 15 at about
// 0.98.
constexpr float kWalkPlayback =
    10.0f * 0.0065483595f;  // playback speed per unit moved in an update

constexpr char kWalk[] = "sheep_walk";
constexpr char kRun[] = "sheep_run";
constexpr char kFight[] = "sheep_fight";
constexpr char kIdle[] = "sheep_idle_01";

}  // namespace

cl_AnimalBehavior::cl_AnimalBehavior() = default;
cl_AnimalBehavior::~cl_AnimalBehavior() = default;

// ---- savegame ----

bool cl_AnimalBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::CollectObjects(stream)) return false;
  if (m_pAnimal) m_pAnimal->CollectObjects(stream);
  return true;
}

bool cl_AnimalBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::Save(stream)) return false;
  stream.WriteLinkID(m_pAnimal);
  return true;
}

bool cl_AnimalBehavior::Load(kernel::cl_SerializeStream& stream) {
  // The whole record is checked before the base reads, so that a short one changes nothing.
  unsigned const version = stream.GetClassVersion(i_MovementBehavior::m_cs);
  if (stream.BytesLeft() < RecordBytes(version) + kLinkBytes) return false;
  if (!i_MovementBehavior::Load(stream)) return false;
  // Only the id is read here. LinkObjects turns it into the pointer, after the base has taken its
  // own links, the same order as in Save.
  stream.ReadLinkID();
  return true;
}

bool cl_AnimalBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::LinkObjects(stream)) return false;
  m_pAnimal = yarvo::DynamicCast<cl_Animal>(stream.LinkSerializeable());
  return true;
}

// ---- set-up ----

bool cl_AnimalBehavior::Init(cl_MovementCtrl* controller) {
  if (!i_MovementBehavior::Init(controller)) return false;
  m_pAnimal = yarvo::DynamicCast<cl_Animal>(m_pOwner);
  if (!m_pAnimal) return false;
  StartStanding();
  // -1 means the terrain's id is not known yet; GetActualPathPrefID looks it up on first use.
  m_iOutdoorMapID = -1;
  return true;
}

int cl_AnimalBehavior::GetActualPathPrefID(int area, bool /*pathSearch*/) {
  // While there is no world or terrain the id stays negative and each call tries again. With a
  // terrain id of 12, area 12 gets the outdoor pattern and area 40 the indoor one.
  if (m_iOutdoorMapID < 0 && m_pOwner) {
    if (cl_OrvelWorld* world = m_pOwner->GetOrvelWorld()) {
      playcore::cl_SimObject* terrain = world->GetTerrain();
      m_iOutdoorMapID = terrain ? terrain->GetID() : -1;
    }
  }
  return area != m_iOutdoorMapID ? cl_SimMoveBehavior::s_iIndoorPatternID
                                 : cl_SimMoveBehavior::s_iOutdoorPatternID;
}

void cl_AnimalBehavior::InitRenderData() {
  drawcore::i_AnimatedObject3D* animated =
      m_bReady && m_pAnimal ? m_pAnimal->GetAnimatedObject3D() : nullptr;
  if (!animated) return;
  m_iWalkLoop = animated->GetAnimationID(kWalk);
  m_iRunLoop = animated->GetAnimationID(kRun);
  m_iFightLoop = animated->GetAnimationID(kFight);
  m_iIdleLoop = animated->GetAnimationID(kIdle);
}

// ---- the step ----

float cl_AnimalBehavior::Move(float dt, services::cl_Vector3 const& target, float speed,
                              float /*endDistance*/, services::cl_Vector3& position,
                              services::cl_Vector3& rotation, services::cl_Vector3& turnLimits) {
  // A negative result marks a behaviour that is not ready, as no distance can be below zero.
  if (!m_bReady) return -1.0f;
  services::cl_Vector3 toTarget = target - position;
  // Only the ground distance counts, so a difference in height alone never keeps the animal
  // walking.
  toTarget.y = 0.0f;
  float const distanceSquared = toTarget.ScalarSquared();
  if (distanceSquared <= kAnimalBehaviorMovingDistanceSquared || !m_pOwner ||
      !m_pOwner->IsAllowedToMove()) {
    m_fMovedDistance = 0.0f;
    if (m_pMovementCtrl) position.y = m_pMovementCtrl->GetTerrainHeight(position, false, false);
    SetPosition(position);
    // Only finishes a turn under way.
    Rotate(dt, rotation, rotation, turnLimits);
    return distanceSquared;
  }
  float const distance = std::sqrt(distanceSquared);
  services::cl_Vector3 const wanted(rotation.x, cartmove::HeadingOf(toTarget), rotation.z);
  // The speed is worked out from the heading before Rotate changes it, so it reflects the whole
  // turn still to make. StepAlong then uses the heading after the turn: the animal walks where it
  // faces, not straight at the target.
  speed = cartmove::HardTurnSpeed(rotation.y, wanted.y, distance, speed, m_fSpeedFactor);
  Rotate(dt, rotation, wanted, turnLimits);
  float const step = dt * speed;
  m_fMovedDistance = step;
  cartmove::StepAlong(position, rotation.y, step);
  return distance;
}

bool cl_AnimalBehavior::Rotate(float dt, services::cl_Vector3& rotation,
                               services::cl_Vector3 const& targetRotation,
                               services::cl_Vector3& turnLimits) {
  // A negative time step stands for the last one used.
  if (dt < 0.0f) dt = m_fLastTimeStep;
  bool const result = i_MovementBehavior::Rotate(dt, rotation, targetRotation, turnLimits);
  m_bRotationTargetReached = true;
  return result;
}

// ---- animation ----

int cl_AnimalBehavior::GetCurrentMoveAnimation() {
  // The run test has to come first, since a step long enough to run may pass the walk threshold
  // too. The distance is per update, so it depends on dt as well as on speed.
  if (m_fMovedDistance > kRunDistance) return m_iRunLoop;
  if (m_fMovedDistance > kWalkDistance) return m_iWalkLoop;
  return m_iIdleLoop;
}

int cl_AnimalBehavior::GetAnimationLoopByState() {
  switch (m_SimMove) {
    case EN_SIMMOVE_MOVING:
      return GetCurrentMoveAnimation();
    case EN_SIMMOVE_STANDING:
      return m_Activity == EN_SIMACTIVITY_FIGHTING || m_Activity == EN_SIMACTIVITY_FIGHTING_UNARMED
                 ? m_iFightLoop
                 : m_iIdleLoop;
    default:
      return -1;
  }
}

float cl_AnimalBehavior::RunAnims(services::cl_Vector3 const& newPosition,
                                  services::cl_Vector3 const& oldPosition, float /*speed*/,
                                  float /*dt*/) {
  if (!m_pAnimal) return -1.0f;
  // Measured from the positions, not from m_fMovedDistance: an animal that was held back after
  // Move counts as standing.
  float const step = cartmove::HorizontalLength(newPosition - oldPosition);
  bool const moving = step > kMovedThreshold;
  drawcore::i_AnimatedObject3D* animated = m_pAnimal->GetAnimatedObject3D();
  if (moving) {
    SetSimStance(EN_SIMSTANCE_STAND);
    m_SimMove = EN_SIMMOVE_MOVING;
    m_iCustomAnimLoop = -1;
  } else {
    if (animated) animated->SetLayerSpeed(0, 1.0f);
    bool const fighting =
        (m_Activity == EN_SIMACTIVITY_FIGHTING || m_Activity == EN_SIMACTIVITY_FIGHTING_UNARMED) &&
        !(m_pMovementCtrl && m_pMovementCtrl->IsPaused());
    // Without a fight m_SimMove stays as it was. If it still says moving, GetCurrentMoveAnimation
    // gives the idle loop once m_fMovedDistance is no longer above kWalkDistance.
    if (fighting) {
      if (animated) animated->SetLayerSpeed(0, 1.0f);
      SetSimStance(EN_SIMSTANCE_STAND);
      m_SimMove = EN_SIMMOVE_STANDING;
    }
  }
  // Stance and move state are already set by now, so they do not depend on there being an animated
  // object.
  if (!animated) return -1.0f;
  return PlayStateLoop(*animated,
                       moving && m_MoveSpeed == EN_SIMMOVESPEED_WALK ? step * kWalkPlayback : 1.0f);
}

}  // namespace yarvo::orvelgameobjects
