#include "orvelgameobjects/DrawnWagonMoveBehavior.h"

#include <cmath>

#include "CartMoveShared.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMoveBehavior.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_DrawnWagonMoveBehavior, i_MovementBehavior, 0)

int cl_DrawnWagonMoveBehavior::s_iOxPatternID = 0;
int cl_DrawnWagonMoveBehavior::s_iHorsePatternID = 0;

namespace {

constexpr unsigned kVersionPattern = 4;  // the wagon's own pattern joined the record
constexpr int kDrawnWagonMoveBehaviorLinkBytes = 4;
constexpr char kTrailerFile[] = "Transport/Trailer.nif";
constexpr char kFrontAxleNode[] = "AchseVorn_LOD0";
constexpr char kIdleLoop[] = "Bull_Idle";
constexpr char kWalkLoop[] = "Bull_Walk";
constexpr char kWhip[] = "Cart/HorseWhip_s_01.wav";
constexpr char kOxSound[] = "Animals/cow";
constexpr char kHorseSound[] = "Animals/Horse/snort";
constexpr float kWhipVolume = 1.0f;
constexpr float kAnimalVolume = 1.0f;
// The first animal sound comes after 1 to 10 seconds, the next ones 5 to 15 seconds apart.
constexpr float kFirstAnimalSound = 1.0f;
constexpr float kFirstAnimalSoundRange = 9.0f;
constexpr float kNextAnimalSound = 5.0f;
constexpr float kNextAnimalSoundRange = 10.0f;
// Where the ground is measured: beside the animals, ahead of them, behind along the trailer.
constexpr float kSideProbe = -100.0f;
constexpr float kFrontProbe = 300.0f;
constexpr float kTrailerProbe = -190.0f;
// While the last bit of a turn is left the trailer is held a little inside its limit.
constexpr float kLagInsideTurn = 0.98f;
constexpr float kDrawnWagonMoveBehaviorLoopBlend = 0.25f;
constexpr int kDrawnWagonMoveBehaviorLoopMode = 2;

services::cl_Vector3 Turned(services::cl_Vector3 v, float heading) {
  v.RotateY(heading);
  return v;
}

}  // namespace

cl_DrawnWagonMoveBehavior::cl_DrawnWagonMoveBehavior()
    : m_fAnimalSoundTimer(kFirstAnimalSound + cartmove::LocalRandom(kFirstAnimalSoundRange)) {}

cl_DrawnWagonMoveBehavior::~cl_DrawnWagonMoveBehavior() { RemoveTrailer(); }

cl_Sim* cl_DrawnWagonMoveBehavior::GetDriver() const { return AsSim(m_spDriver.Get()); }
cl_MovementCtrl* cl_DrawnWagonMoveBehavior::GetDriverCtrl() const { return m_spDriverCtrl; }
drawcore::i_Object3D* cl_DrawnWagonMoveBehavior::GetTrailer() const { return m_spTrailer; }
drawcore::i_Object3D* cl_DrawnWagonMoveBehavior::GetFrontAxle() const { return m_spFrontAxle; }

void cl_DrawnWagonMoveBehavior::RemoveTrailer() {
  if (!m_spTrailer) return;
  if (drawcore::i_Scene3D* scene = m_spTrailer->GetScene()) scene->RemoveObject(m_spTrailer);
}

// ---- savegame ----

bool cl_DrawnWagonMoveBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::CollectObjects(stream)) return false;
  if (m_spDriverCtrl) m_spDriverCtrl->CollectObjects(stream);
  if (m_spDriver) m_spDriver->CollectObjects(stream);
  if (m_pCart) m_pCart->CollectObjects(stream);
  return true;
}

bool cl_DrawnWagonMoveBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::Save(stream)) return false;
  stream.WriteLinkID(m_spDriverCtrl.Get());
  stream.WriteLinkID(m_spDriver.Get());
  stream.WriteLinkID(m_pCart);
  stream << m_TrailerRotation.x << m_TrailerRotation.y << m_TrailerRotation.z << m_iPatternID;
  return true;
}

bool cl_DrawnWagonMoveBehavior::Load(kernel::cl_SerializeStream& stream) {
  // The whole record is checked before the base reads, so that a short one changes nothing.
  unsigned const version = stream.GetClassVersion(i_MovementBehavior::m_cs);
  int const own =
      3 * kDrawnWagonMoveBehaviorLinkBytes + 3 * 4 + (version >= kVersionPattern ? 4 : 0);
  if (stream.BytesLeft() < RecordBytes(version) + own) return false;
  // The trailer's angles are looked at before the base reads too: a record with an angle that is
  // not a number is refused whole.
  int const start = stream.Tell();
  if (!stream.Seek(start + RecordBytes(version) + 3 * kDrawnWagonMoveBehaviorLinkBytes))
    return false;
  services::cl_Vector3 trailer;
  stream >> trailer.x >> trailer.y >> trailer.z;
  if (!stream.Seek(start)) return false;
  if (!std::isfinite(trailer.x) || !std::isfinite(trailer.y) || !std::isfinite(trailer.z))
    return false;
  if (!i_MovementBehavior::Load(stream)) return false;
  stream.ReadLinkID();
  stream.ReadLinkID();
  stream.ReadLinkID();
  stream >> m_TrailerRotation.x >> m_TrailerRotation.y >> m_TrailerRotation.z;
  if (version >= kVersionPattern) stream >> m_iPatternID;
  return true;
}

bool cl_DrawnWagonMoveBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::LinkObjects(stream)) return false;
  m_spDriverCtrl = yarvo::DynamicCast<cl_MovementCtrl>(stream.LinkSerializeable());
  m_spDriver = SimMover(AsSim(stream.LinkSerializeable()));
  m_pCart = yarvo::DynamicCast<cl_Cart>(stream.LinkSerializeable());
  return true;
}

// ---- set-up ----

bool cl_DrawnWagonMoveBehavior::Init(cl_MovementCtrl* controller) {
  if (!i_MovementBehavior::Init(controller)) return false;
  m_pCart = yarvo::DynamicCast<cl_Cart>(m_pOwner);
  if (!m_pCart) return false;
  m_fHeightOffset = m_pCart->GetHandleHeight();
  StartStanding();
  m_bDrawnByOxen = m_pCart->GetType() == EN_CT_OX;
  return true;
}

int cl_DrawnWagonMoveBehavior::GetActualPathPrefID(int /*area*/, bool pathSearch) {
  // Wagons search their ways on the people's outdoor grid and go at their animals' speeds.
  return pathSearch ? cl_SimMoveBehavior::s_iOutdoorPatternID : m_iPatternID;
}

bool cl_DrawnWagonMoveBehavior::SetPosition(services::cl_Vector3 const& position) {
  if (!m_bReady) return false;
  if (m_spTrailer) m_spTrailer->SetRenderPosition(position, m_fLastTimeStep);
  return i_MovementBehavior::SetPosition(position);
}

void cl_DrawnWagonMoveBehavior::InitRenderData() {
  if (!m_pCart) return;
  m_spCartModel = m_pCart->GetModel();
  if (m_spCartModel) {
    if (drawcore::i_AnimatedObject3D* animated = m_pCart->GetAnimatedObject3D()) {
      m_iAnimIdleMale = animated->GetAnimationID(kIdleLoop);
      m_iAnimWalkMale = animated->GetAnimationID(kWalkLoop);
    }
  }
  if (!m_spTrailer) {
    if (drawcore::i_World3D* world3D = cl_OrvelWorld::GetWorld3D(m_pCart)) {
      kernel::cl_PropertyHolder description;
      description.SetValueString("FileName", kTrailerFile);
      m_spTrailer = world3D->CreateObject(description);
    }
  }
  if (m_spTrailer) {
    m_spFrontAxle = m_spTrailer->FindChild(kFrontAxleNode);
    // Picking the trailer selects the cart.
    m_spTrailer->SetValueInt("GameObj", m_pCart->GetID());
    m_spTrailer->SetValueInt("NoPick", 0);
    m_fWheelAngle = 0.0f;
    if (m_spTrailer->GetParentObject()) m_spTrailer->Detach();
    if (drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(m_pCart);
        scene && m_spTrailer->GetScene() != scene) {
      scene->AddObject(m_spTrailer);
    }
  }
  m_pCart->UpdateDynastyColor();
  // The trailer model snaps into line behind the animals. Only a peer with a display sets up
  // render data, so the snap is shown and then forgotten: the turn and the trailer's angles that
  // the simulation keeps (and saves) stay as they were on every peer.
  float const turnLeft = m_fTurnLeft;
  bool const reached = m_bRotationTargetReached;
  float const lastTimeStep = m_fLastTimeStep;
  services::cl_Vector3 const trailer = m_TrailerRotation;
  float const movedDistance = m_fMovedDistance;
  m_fMovedDistance = 0.0f;  // the front axle does not roll
  services::cl_Vector3 rotation = m_pCart->GetRotation();
  services::cl_Vector3 limits(360.0f, 360.0f, 360.0f);
  Rotate(-1.0f, rotation, rotation, limits);
  m_fTurnLeft = turnLeft;
  m_bRotationTargetReached = reached;
  m_fLastTimeStep = lastTimeStep;
  m_TrailerRotation = trailer;
  m_fMovedDistance = movedDistance;
}

// ---- the step ----

float cl_DrawnWagonMoveBehavior::Move(float dt, services::cl_Vector3 const& target, float speed,
                                      float /*endDistance*/, services::cl_Vector3& position,
                                      services::cl_Vector3& rotation,
                                      services::cl_Vector3& turnLimits) {
  if (!m_bReady || !m_pCart) return -1.0f;
  services::cl_Vector3 toTarget;
  if (cartmove::Stands(*this, *m_pCart, target, position, toTarget, m_fMovedDistance)) {
    m_bRotationTargetReached = true;
    return 0.0f;
  }
  float const distance = cartmove::HorizontalLength(toTarget);
  // The animals lean with the ground beside and ahead of them, the trailer with the ground
  // behind it.
  float pitch = 0.0f, roll = 0.0f;
  if (m_pMovementCtrl) {
    roll = m_pMovementCtrl->GetTerrainSlope(
        position, position + Turned(services::cl_Vector3(kSideProbe, 0.0f, 0.0f), rotation.y),
        false, false);
    pitch = m_pMovementCtrl->GetTerrainSlope(
        position, position + Turned(services::cl_Vector3(0.0f, 0.0f, kFrontProbe), rotation.y),
        false, false);
    m_TrailerRotation.x = m_pMovementCtrl->GetTerrainSlope(
        position,
        position + Turned(services::cl_Vector3(0.0f, 0.0f, kTrailerProbe), m_TrailerRotation.y),
        false, false);
    m_TrailerRotation.z = m_pMovementCtrl->GetTerrainSlope(
        position,
        position + Turned(services::cl_Vector3(kSideProbe, 0.0f, 0.0f), m_TrailerRotation.y), false,
        false);
  }
  services::cl_Vector3 wanted(-pitch, cartmove::HeadingOf(toTarget), roll);
  speed = cartmove::HardTurnSpeed(rotation.y, wanted.y, distance, speed, m_fSpeedFactor);
  Rotate(dt, rotation, wanted, turnLimits);
  // Straight at the target, whatever the model's heading: the wagon does not curve in.
  float const step = dt * speed;
  m_fMovedDistance = step;
  cartmove::StepAlong(position, wanted.y, step);
  return distance;
}

bool cl_DrawnWagonMoveBehavior::Rotate(float dt, services::cl_Vector3& rotation,
                                       services::cl_Vector3 const& targetRotation,
                                       services::cl_Vector3& turnLimits) {
  bool const snap = dt < 0.0f;
  if (snap) dt = m_fLastTimeStep;
  bool const refused = i_MovementBehavior::Rotate(dt, rotation, targetRotation, turnLimits);
  if (std::fabs(m_fTurnLeft) < 1e-7f) m_bRotationTargetReached = true;
  if (refused && !snap) return refused;

  // The trailer lags behind the animals' heading by at most 40 degrees (a little less while the
  // last of a turn is left) and catches up at its own pace.
  float const lag = cartmove::WrapTurn(rotation.y - m_TrailerRotation.y);
  if (std::fabs(lag) > kMaxTrailerLag) {
    float const limit =
        std::fabs(m_fTurnLeft) < kMaxTrailerLag ? kMaxTrailerLag * kLagInsideTurn : kMaxTrailerLag;
    m_TrailerRotation.y = lag > 0.0f ? rotation.y - limit : rotation.y + limit;
  } else {
    float const catchUp = kTrailerCatchUp * dt;
    m_TrailerRotation.y += std::fabs(lag) <= catchUp ? lag : (lag > 0.0f ? catchUp : -catchUp);
  }
  if (m_spTrailer) m_spTrailer->SetRenderRotation(m_TrailerRotation, dt);
  if (m_fMovedDistance > 1e-7f) {
    m_fWheelAngle = cartmove::RollWheel(m_fWheelAngle, m_fMovedDistance);
    if (m_spFrontAxle)
      m_spFrontAxle->SetRenderRotation(
          services::cl_Vector3(m_fWheelAngle, 0.0f, cartmove::AxleWobble()), dt);
  }
  return refused;
}

// ---- driver and animation ----

int cl_DrawnWagonMoveBehavior::GetAnimationLoopByState() {
  switch (m_SimMove) {
    case EN_SIMMOVE_MOVING:
      return m_iAnimWalkMale;
    case EN_SIMMOVE_STANDING:
      return m_iAnimIdleMale;
    default:
      return -1;
  }
}

float cl_DrawnWagonMoveBehavior::RunAnims(services::cl_Vector3 const& newPosition,
                                          services::cl_Vector3 const& oldPosition, float /*speed*/,
                                          float dt) {
  if (!m_pCart) return -1.0f;
  drawcore::i_AnimatedObject3D* animated = m_pCart->GetAnimatedObject3D();
  m_spDriver = SimMover(m_pCart->GetOperator());
  m_spDriverCtrl = m_spDriver ? m_spDriver->GetMoveCtrl() : nullptr;
  if (!m_spDriverCtrl) {
    if (cl_OrvelWorld::s_bVehiclesNeedDriver) {
      // Without a driver the animals stand still.
      m_SimMove = EN_SIMMOVE_STANDING;
      int const idle = GetAnimationLoopByState();
      if (animated && idle >= 0)
        animated->PlayAnimation(idle, 0, kDrawnWagonMoveBehaviorLoopMode,
                                kDrawnWagonMoveBehaviorLoopBlend);
      return -1.0f;
    }
    m_spDriver = nullptr;  // the wagon runs on its own
  }
  m_fMovedDistance = cartmove::HorizontalLength(newPosition - oldPosition);
  bool const outdoors = !cartmove::CameraIsIndoor(*m_pCart);
  if (m_fMovedDistance > cartmove::kStandingDistance) {
    bool const starting = m_SimMove == EN_SIMMOVE_STANDING;
    m_SimMove = EN_SIMMOVE_MOVING;
    if (m_spDriverCtrl) m_spDriverCtrl->SetSimMovement(EN_SIMMOVE_MOVING);
    if (starting && outdoors) cartmove::PlayCartSound(*m_pCart, kWhip, kWhipVolume);
  } else {
    // Less than a unit in an update is standing: the driver stops steering.
    m_SimMove = EN_SIMMOVE_STANDING;
    if (m_spDriverCtrl) m_spDriverCtrl->SetSimMovement(EN_SIMMOVE_STANDING);
  }
  m_fAnimalSoundTimer -= dt;
  if (m_fAnimalSoundTimer < 0.0f) {
    m_fAnimalSoundTimer = kNextAnimalSound + cartmove::LocalRandom(kNextAnimalSoundRange);
    if (outdoors)
      cartmove::PlayCartSoundVariation(*m_pCart, m_bDrawnByOxen ? kOxSound : kHorseSound,
                                       kAnimalVolume);
  }
  if (animated) {
    int const loop = m_iCustomAnimLoop != -1 ? m_iCustomAnimLoop : GetAnimationLoopByState();
    if (loop >= 0)
      animated->PlayAnimation(loop, 0, kDrawnWagonMoveBehaviorLoopMode,
                              kDrawnWagonMoveBehaviorLoopBlend);
  }
  return m_fTransitionTime;
}

}  // namespace yarvo::orvelgameobjects
