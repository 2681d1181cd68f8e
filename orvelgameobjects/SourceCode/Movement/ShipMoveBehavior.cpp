#include "orvelgameobjects/ShipMoveBehavior.h"

#include <cmath>

#include "CartMoveShared.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "playcore/SimObject.h"
#include "services/MathsDeterministic.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects {

// Version 1 keeps the rocking phases, so that a reloaded ship rocks on as it did.
YARVO_IMPLEMENT_CLASS(cl_ShipMoveBehavior, i_MovementBehavior, 1)

int cl_ShipMoveBehavior::s_iFisherboatPatternID = -1;
int cl_ShipMoveBehavior::s_iCogPatternID = -1;
int cl_ShipMoveBehavior::s_iCogBigPatternID = -1;
int cl_ShipMoveBehavior::s_iHulkPatternID = -1;
int cl_ShipMoveBehavior::s_iCarrackPatternID = -1;
bool cl_ShipMoveBehavior::s_bUsePseudoWind = false;
bool cl_ShipMoveBehavior::s_bUseArcadeBattle = false;

namespace {

constexpr unsigned kVersionPhases = 1;  // the rocking phases joined the record
constexpr int kShipMoveBehaviorLinkBytes = 4;

// The world's generator is drawn under these tags, in this order, on every peer.
constexpr char kShipMoveBehaviorSyncFile[] = "SourceCode\\Movement\\ShipMoveBehavior";
constexpr unsigned kTagSailRoll = 4383;
constexpr unsigned kTagSailPitch = 4384;
constexpr unsigned kTagRestRoll = 4342;
constexpr unsigned kTagRestPitch = 4343;

// Rocking: the phases advance by a random share of these per second; the amplitudes in degrees.
constexpr float kSailRollRate = 0.99f;
constexpr float kSailPitchRate = 1.22f;
constexpr float kSailPitch = 2.0f;
constexpr float kSailRoll = 3.0f;
constexpr float kRestRollRate = 0.66f;
constexpr float kRestPitchRate = 0.8f;
constexpr float kRestPitch = 3.0f;
constexpr float kRestRoll = 4.0f;

// A ship sails while more than this is left (squared) ...
constexpr float kSailDistanceSquared = 10.0f;
// ... and crawls in a hard turn closer than this (also squared).
constexpr float kNearTargetSquared = 150.0f;
// A broadside turn has ended within this many degrees.
constexpr float kBroadsideReached = 5.0f;

constexpr float kWindFactors[cl_ShipMoveBehavior::kWindSteps] = {0.85f, 1.1f, 0.7f, 0.5f, 0.4f};

// The next sail sound comes 2 to 5 seconds later.
constexpr float kSoundPause = 2.0f;
constexpr float kSoundPauseRange = 3.0f;
constexpr float kSoundVolume = 1.0f;
// Map 4 of the path finder tells reefs (0) and sandbanks (1) from open water.
constexpr int kReefMap = 4;

struct st_SailSounds {
  int const* m_Patterns[2];
  char const* m_Medium;
  char const* m_Strong;
  char const* m_Still;
};

st_SailSounds const kSailSounds[] = {
    {{&cl_ShipMoveBehavior::s_iFisherboatPatternID, nullptr},
     "Ship/SailsSmallShipMediumWind_loop.ogg",
     "Ship/SailsSmallShipStrongWind_loop.ogg",
     "Ship/SailsSmallShipNoWind_loop.ogg"},
    {{&cl_ShipMoveBehavior::s_iCogPatternID, &cl_ShipMoveBehavior::s_iCarrackPatternID},
     "Ship/SailsMediumShipMediumWind_loop.ogg",
     "Ship/SailsMediumShipStrongWind_loop.ogg",
     "Ship/SailsMediumShipNoWind_loop.ogg"},
    {{&cl_ShipMoveBehavior::s_iCogBigPatternID, &cl_ShipMoveBehavior::s_iHulkPatternID},
     "Ship/SailsBigShipMediumWind_loop.ogg",
     "Ship/SailsBigShipStrongWind_loop.ogg",
     "Ship/SailsBigShipNoWind_loop.ogg"},
};

}  // namespace

cl_ShipMoveBehavior::cl_ShipMoveBehavior() = default;
cl_ShipMoveBehavior::~cl_ShipMoveBehavior() = default;

// ---- savegame ----

bool cl_ShipMoveBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  return i_MovementBehavior::CollectObjects(stream);
}

bool cl_ShipMoveBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::Save(stream)) return false;
  stream.WriteLinkID(m_pShip);
  stream << static_cast<int>(m_iPatternID) << m_fPitchPhase << m_fRollPhase;
  return true;
}

bool cl_ShipMoveBehavior::Load(kernel::cl_SerializeStream& stream) {
  // The whole record is checked before the base reads, so that a short one changes nothing.
  unsigned const baseVersion = stream.GetClassVersion(i_MovementBehavior::m_cs);
  unsigned const version = stream.GetClassVersion(m_cs);
  int const ownBytes = kShipMoveBehaviorLinkBytes + 4 + (version >= kVersionPhases ? 8 : 0);
  if (stream.BytesLeft() < RecordBytes(baseVersion) + ownBytes) return false;
  if (!i_MovementBehavior::Load(stream)) return false;
  stream.ReadLinkID();
  int pattern = -1;
  stream >> pattern;
  // Version 0 kept no phases: such a ship starts rocking from rest.
  float pitch = 0.0f, roll = 0.0f;
  if (version >= kVersionPhases) stream >> pitch >> roll;
  // The base part is taken by now: a phase that is no number reads as the rest position rather
  // than failing half-read.
  if (!std::isfinite(pitch)) pitch = 0.0f;
  if (!std::isfinite(roll)) roll = 0.0f;
  m_iPatternID = pattern;
  m_fPitchPhase = pitch;
  m_fRollPhase = roll;
  m_fSoundTimer = 0.0f;
  return true;
}

bool cl_ShipMoveBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_MovementBehavior::LinkObjects(stream)) return false;
  m_pShip = yarvo::DynamicCast<cl_Ship>(stream.LinkSerializeable());
  return true;
}

// ---- set-up ----

bool cl_ShipMoveBehavior::Init(cl_MovementCtrl* controller) {
  if (!i_MovementBehavior::Init(controller)) return false;
  m_pShip = yarvo::DynamicCast<cl_Ship>(m_pOwner);
  if (!m_pShip) return false;
  StartStanding();
  m_fPitchPhase = 0.0f;
  m_fRollPhase = 90.0f;
  controller->SetBroadsideAngle(0.0f);
  return true;
}

int cl_ShipMoveBehavior::GetActualPathPrefID(int /*area*/, bool pathSearch) {
  return pathSearch ? s_iFisherboatPatternID : m_iPatternID;
}

float cl_ShipMoveBehavior::WindFactor(float heading) {
  float angle = std::fabs(kWindHeading - heading);
  if (angle > 180.0f) angle = std::fabs(angle - 360.0f);
  // Turning keeps headings within [0, 360); one outside that range still reads a factor.
  int step = static_cast<int>((angle + 25.0f) / 45.0f);
  if (step < 0) step = 0;
  if (step >= kWindSteps) step = kWindSteps - 1;
  return kWindFactors[step];
}

char const* cl_ShipMoveBehavior::SoundFor(int patternID, bool sailing, bool onReef, bool coin) {
  if (onReef) return coin ? "Ship/ShipOnReef.ogg" : "Ship/ShipOnSandbank.ogg";
  for (st_SailSounds const& sounds : kSailSounds) {
    for (int const* pattern : sounds.m_Patterns) {
      if (pattern && *pattern == patternID) {
        if (!sailing) return sounds.m_Still;
        return coin ? sounds.m_Medium : sounds.m_Strong;
      }
    }
  }
  return nullptr;
}

// ---- the step ----

float cl_ShipMoveBehavior::Move(float dt, services::cl_Vector3 const& target, float speed,
                                float /*endDistance*/, services::cl_Vector3& position,
                                services::cl_Vector3& rotation, services::cl_Vector3& turnLimits) {
  if (!m_bReady) return -1.0f;
  if (s_bUsePseudoWind && m_pShip) {
    // A damaged ship sails slower, and a slow ship turns slower.
    speed = speed * (m_pShip->GetHPRelative() + 1.0f) * 0.5f * WindFactor(rotation.y);
    turnLimits *= speed * 0.001f + 0.1f;
  }
  services::cl_Vector3 toTarget = target - position;
  toTarget.y = 0.0f;
  float const distanceSquared = toTarget.ScalarSquared();
  if (m_pMovementCtrl) {
    m_fHeightOffset = m_pMovementCtrl->GetTerrainHeight(position, true, false) -
                      m_pMovementCtrl->GetTerrainHeight(position, false, false);
  }
  m_bSailing = m_pShip && distanceSquared > kSailDistanceSquared && m_pShip->IsAllowedToMove();
  float result = distanceSquared;
  if (m_bSailing) {
    float const wanted = services::dm::Fmod(toTarget.GetEulerAngleY(), 360.0f);
    // The hard-turn crawl looks at the squared distance here, unlike the other movers.
    m_fSpeedFactor = 1.0f;
    if (std::fabs(cartmove::WrapTurn(rotation.y - wanted)) > cartmove::kHardTurn) {
      speed *= cartmove::kHardTurnSpeed;
      if (distanceSquared < kNearTargetSquared) m_fSpeedFactor = cartmove::kNearTargetFactor;
    }
    speed *= m_fSpeedFactor;
    playcore::cl_SimWorld* world = m_pShip->GetWorld();
    m_fRollPhase +=
        world ? world->WorldRandf(kSailRollRate * dt, kShipMoveBehaviorSyncFile, kTagSailRoll)
              : 0.0f;
    m_fPitchPhase +=
        world ? world->WorldRandf(kSailPitchRate * dt, kShipMoveBehaviorSyncFile, kTagSailPitch)
              : 0.0f;
    services::cl_Vector3 const wantedRotation(kSailPitch * services::dm::Sin(m_fPitchPhase), wanted,
                                              kSailRoll * services::dm::Sin(m_fRollPhase));
    Rotate(dt, rotation, wantedRotation, turnLimits);
    // Along the heading, not at the target: the ship curves in.
    cartmove::StepAlong(position, rotation.y, dt * speed);
    result = std::sqrt(distanceSquared);
  } else {
    LieStill(dt, position, rotation, turnLimits);
  }
  PlaySounds(dt, position);
  return result;
}

void cl_ShipMoveBehavior::LieStill(float dt, services::cl_Vector3 const& position,
                                   services::cl_Vector3& rotation,
                                   services::cl_Vector3& turnLimits) {
  m_fMovedDistance = 0.0f;
  bool force = false;
  kernel::cl_CoreNode* node = m_pMovementCtrl ? m_pMovementCtrl->GetRotationTarget(force) : nullptr;
  auto* target = yarvo::DynamicCast<playcore::cl_SimObject>(static_cast<cl_Root*>(node));
  if (target) {
    // A broadside turn only when ordered; the ship does not rock meanwhile.
    if (!force) return;
    services::cl_Vector3 toTarget = target->GetPosition() - position;
    services::cl_Vector3 wanted(
        0.0f, toTarget.GetEulerAngleY() + m_pMovementCtrl->GetBroadsideAngle(), 0.0f);
    Rotate(dt, rotation, wanted, turnLimits);
    if (wanted.y - rotation.y > 180.0f) {
      wanted.y -= 360.0f;
    } else if (wanted.y - rotation.y < -180.0f) {
      wanted.y += 360.0f;
    }
    m_bRotationTargetReached = std::fabs(rotation.y - wanted.y) < kBroadsideReached;
    return;
  }
  playcore::cl_SimWorld* world = m_pOwner ? m_pOwner->GetWorld() : nullptr;
  m_fRollPhase +=
      world ? world->WorldRandf(kRestRollRate * dt, kShipMoveBehaviorSyncFile, kTagRestRoll) : 0.0f;
  m_fPitchPhase +=
      world ? world->WorldRandf(kRestPitchRate * dt, kShipMoveBehaviorSyncFile, kTagRestPitch)
            : 0.0f;
  services::cl_Vector3 const wanted(kRestPitch * services::dm::Sin(m_fPitchPhase), rotation.y,
                                    kRestRoll * services::dm::Sin(m_fRollPhase));
  Rotate(dt, rotation, wanted, turnLimits);
  m_bRotationTargetReached = true;
}

void cl_ShipMoveBehavior::PlaySounds(float dt, services::cl_Vector3 const& position) {
  // Presentation only: the local generator, never the world's.
  m_fSoundTimer -= dt;
  if (m_fSoundTimer >= 0.0f) return;
  m_fSoundTimer = kSoundPause + cartmove::LocalRandom(kSoundPauseRange);
  if (!m_pShip || !m_pShip->GetOrvelWorld() || cartmove::CameraIsIndoor(*m_pShip)) return;
  bool const coin = (services::cl_LocalRand::Rand() & 1) != 0;
  bool onReef = false;
  if (m_pMovementCtrl) {
    playcore::en_PosType const type = m_pMovementCtrl->GetPositionType(position, kReefMap);
    onReef = type == 0 || type == 1;
  }
  if (char const* sound = SoundFor(m_iPatternID, m_bSailing, onReef, coin))
    cartmove::PlayCartSound(*m_pShip, sound, kSoundVolume);
}

}  // namespace yarvo::orvelgameobjects
