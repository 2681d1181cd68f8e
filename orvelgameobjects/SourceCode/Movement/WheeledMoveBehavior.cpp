/*
 * Moves a cart towards its target, rolls its axle and keeps the driver's movement state in step
 * with it. Move computes the new position and heading, and Rotate turns the cart and the axle by
 * the distance last recorded. RunAnims then measures the distance really covered, looks up the
 * current driver and chooses standing or moving, the rumble sound and the looping animation. Init
 * must find a cart as owner, and InitRenderData must find the axle node before any wheel can roll.
 */
#include "orvelgameobjects/WheeledMoveBehavior.h"

#include "CartMoveShared.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMoveBehavior.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_WheeledMoveBehavior, i_MovementBehavior, 0)

int cl_WheeledMoveBehavior::s_iPatternID = 0;

namespace {

// Size of the cart's link ID, which Load adds to the base record when it checks the length.
constexpr int kWheeledMoveBehaviorLinkBytes = 4;
constexpr char kAxleNode[] = "achse";
constexpr char kRumble[] = "Cart/CartRumbling_r_02.wav";
constexpr float kRumbleVolume = 0.5f;
// The first rumble comes after 1 to 10 seconds, the next ones 5 to 15 seconds apart.
constexpr float kFirstRumble = 1.0f;
constexpr float kFirstRumbleRange = 9.0f;
constexpr float kNextRumble = 5.0f;
constexpr float kNextRumbleRange = 10.0f;
constexpr float kWheeledMoveBehaviorLoopBlend = 0.25f;
constexpr int kWheeledMoveBehaviorLoopMode = 2;

}  // namespace

cl_WheeledMoveBehavior::cl_WheeledMoveBehavior()
    : m_fRumbleTimer(kFirstRumble + cartmove::LocalRandom(kFirstRumbleRange)) {}

cl_WheeledMoveBehavior::~cl_WheeledMoveBehavior() = default;

cl_Sim* cl_WheeledMoveBehavior::GetDriver() const { return AsSim(m_spDriver.Get()); }
cl_MovementCtrl* cl_WheeledMoveBehavior::GetDriverCtrl() const { return m_spDriverCtrl; }
drawcore::i_Object3D* cl_WheeledMoveBehavior::GetAxle() const { return m_spAxle; }

// ---- savegame ----

bool cl_WheeledMoveBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::CollectObjects(stream)) return false;
  if (m_pCart) m_pCart->CollectObjects(stream);
  return true;
}

bool cl_WheeledMoveBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::Save(stream)) return false;
  stream.WriteLinkID(m_pCart);
  return true;
}

bool cl_WheeledMoveBehavior::Load(kernel::cl_SerializeStream& stream) {
  // The whole record is checked before the base reads, so that a short one changes nothing.
  unsigned const version = stream.GetClassVersion(i_MovementBehavior::m_cs);
  // If the base record of that version took 20 bytes, at least 24 would have to be left.
  if (stream.BytesLeft() < RecordBytes(version) + kWheeledMoveBehaviorLinkBytes) return false;
  if (!i_MovementBehavior::Load(stream)) return false;
  // Only the ID is read here; LinkObjects turns it into the cart pointer once the objects can be
  // resolved.
  stream.ReadLinkID();
  return true;
}

bool cl_WheeledMoveBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::LinkObjects(stream)) return false;
  // The result is null if the link names something other than a cart, which is why Move and
  // RunAnims test m_pCart before use.
  m_pCart = yarvo::DynamicCast<cl_Cart>(stream.LinkSerializeable());
  return true;
}

// ---- set-up ----

bool cl_WheeledMoveBehavior::Init(cl_MovementCtrl* controller) {
  if (!i_MovementBehavior::Init(controller)) return false;
  m_pCart = yarvo::DynamicCast<cl_Cart>(m_pOwner);
  if (!m_pCart) return false;
  m_fHeightOffset = m_pCart->GetHandleHeight();
  StartStanding();
  // The axle belongs to a model, so it stays null until InitRenderData looks it up.
  m_spAxle = nullptr;
  return true;
}

int cl_WheeledMoveBehavior::GetActualPathPrefID(int /*area*/, bool pathSearch) {
  // Carts search their ways on the people's outdoor grid and go at their own speeds.
  return pathSearch ? cl_SimMoveBehavior::s_iOutdoorPatternID : s_iPatternID;
}

void cl_WheeledMoveBehavior::InitRenderData() {
  drawcore::i_Object3D* model = m_pCart ? m_pCart->GetModel() : nullptr;
  m_spAxle = model ? model->FindChild(kAxleNode) : nullptr;
  // A newly fetched axle starts unrolled, so the angle kept for the earlier one is dropped.
  m_fWheelAngle = 0.0f;
}

// ---- the step ----

float cl_WheeledMoveBehavior::Move(float dt, services::cl_Vector3 const& target, float speed,
                                   float /*endDistance*/, services::cl_Vector3& position,
                                   services::cl_Vector3& rotation,
                                   services::cl_Vector3& turnLimits) {
  // The result is -1 when the cart cannot move, 0 when it stands, and otherwise the horizontal
  // distance to the target.
  if (!m_bReady || !m_pCart) return -1.0f;
  services::cl_Vector3 toTarget;
  if (cartmove::Stands(*this, *m_pCart, target, position, toTarget, m_fMovedDistance)) {
    // Turning in place rolls the axle only when the cart moved, which it did not.
    Rotate(dt, rotation, rotation, turnLimits);
    return 0.0f;
  }
  float const distance = cartmove::HorizontalLength(toTarget);
  services::cl_Vector3 wanted(rotation.x, cartmove::HeadingOf(toTarget), rotation.z);
  speed = cartmove::HardTurnSpeed(rotation.y, wanted.y, distance, speed, m_fSpeedFactor);
  // Runs before the new step is stored below, so the axle rolls by the distance held from before
  // this step.
  Rotate(dt, rotation, wanted, turnLimits);
  // Straight at the target, whatever the model's heading: the cart does not curve in.
  float const step = dt * speed;
  m_fMovedDistance = step;
  cartmove::StepAlong(position, wanted.y, step);
  // This is the distance measured before the step: at 300 units away, with dt 0.1 and speed 200,
  // the cart moves 20 units and 300 is returned.
  return distance;
}

bool cl_WheeledMoveBehavior::Rotate(float dt, services::cl_Vector3& rotation,
                                    services::cl_Vector3 const& targetRotation,
                                    services::cl_Vector3& turnLimits) {
  // A negative dt asks for the length of the last time step instead.
  if (dt < 0.0f) dt = m_fLastTimeStep;
  bool const refused = i_MovementBehavior::Rotate(dt, rotation, targetRotation, turnLimits);
  if (!refused && m_spAxle && m_fMovedDistance > 1e-7f) {
    m_fWheelAngle = cartmove::RollWheel(m_fWheelAngle, m_fMovedDistance);
    m_spAxle->SetRenderRotation(services::cl_Vector3(m_fWheelAngle, 0.0f, cartmove::AxleWobble()),
                                dt);
  }
  // Reported as reached whatever angle is left, since the cart travels straight at its target
  // without waiting for the model to finish turning.
  m_bRotationTargetReached = true;
  return refused;
}

// ---- driver and animation ----

float cl_WheeledMoveBehavior::RunAnims(services::cl_Vector3 const& newPosition,
                                       services::cl_Vector3 const& oldPosition, float /*speed*/,
                                       float dt) {
  if (!m_pCart) return -1.0f;
  // Looked up on each call, so a driver who got in or out since the last one is noticed. A driver
  // without a movement controller counts as no driver.
  m_spDriver = SimMover(m_pCart->GetOperator());
  m_spDriverCtrl = m_spDriver ? m_spDriver->GetMoveCtrl() : nullptr;
  if (!m_spDriverCtrl) {
    if (cl_OrvelWorld::s_bVehiclesNeedDriver) return -1.0f;
    m_spDriver = nullptr;  // the cart runs on its own
  }
  // Replaces the step planned by Move with the distance between the two positions, which the next
  // Rotate uses for the axle.
  m_fMovedDistance = cartmove::HorizontalLength(newPosition - oldPosition);
  if (m_fMovedDistance > cartmove::kStandingDistance) {
    m_SimMove = EN_SIMMOVE_MOVING;
    if (m_spDriverCtrl) m_spDriverCtrl->SetSimMovement(EN_SIMMOVE_MOVING);
    // The timer runs only while the cart moves, so standing delays the next rumble.
    m_fRumbleTimer -= dt;
    if (m_fRumbleTimer < 0.0f) {
      // Drawn anew even if the camera is indoors and the sound is skipped: a random part of 3
      // gives 8 seconds until the next try.
      m_fRumbleTimer = kNextRumble + cartmove::LocalRandom(kNextRumbleRange);
      if (!cartmove::CameraIsIndoor(*m_pCart))
        cartmove::PlayCartSound(*m_pCart, kRumble, kRumbleVolume);
    }
  } else {
    // Less than a unit in an update is standing: the driver stops walking.
    m_SimMove = EN_SIMMOVE_STANDING;
    if (m_spDriverCtrl) m_spDriverCtrl->SetSimMovement(EN_SIMMOVE_STANDING);
  }
  if (drawcore::i_AnimatedObject3D* animated = m_pCart->GetAnimatedObject3D()) {
    // A custom loop of -1 means none is set and the state chooses; a negative final result leaves
    // the current animation alone.
    int const loop = m_iCustomAnimLoop != -1 ? m_iCustomAnimLoop : GetAnimationLoopByState();
    if (loop >= 0)
      animated->PlayAnimation(loop, 0, kWheeledMoveBehaviorLoopMode, kWheeledMoveBehaviorLoopBlend);
  }
  return m_fTransitionTime;
}

}  // namespace yarvo::orvelgameobjects
