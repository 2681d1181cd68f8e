/*
 * Flies a projectile from its muzzle to an aim point or a moving target along a raised arc, and
 * ends it with an effect and a sound. Launch fixes start, arc height and flight time once; each
 * physics step then runs Fly, which works out the position afresh from the elapsed time instead of
 * adding up steps. Leave takes the shot out of the world, and m_bLeft keeps that from happening
 * twice and stops flight and drawing afterwards. Target and shooter may both be missing; after a
 * load they are known by ID until the first step in a world looks them up.
 */
#include "orvelgameobjects/Shot.h"

#include <cmath>

#include "../World/RecordBounds.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/SoundEngine.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Shot, playcore::cl_SimObject, cl_Shot::kRecordVersion)

namespace {

services::cl_LogSystem& ShotLog() { return *services::cl_LogSystem::GetInstance(); }

constexpr char kModel[] = "spot.nif";
constexpr float kModelScale = 100.0f;
constexpr char kHitParticle[] = "particles/ship_hit.nif";
constexpr char kSplashParticle[] = "particles/water_splash.nif";
constexpr char kHitSound[] = "fire/Explosion_s_01.wav";
constexpr char kSplashSound[] = "effects/watersplash+0.wav";
// Effects start this far above the point where the shot ended.
constexpr float kEffectLift = 100.0f;
// The arc: a tenth of the way high, within these bounds; the flight: this many seconds a unit.
constexpr float kArcShare = 0.1f;
constexpr float kLowestArc = 300.0f;
// Shots under 3000 units get the lowest arc and shots over 10000 the highest; one of 5000 units
// rises by 500.
constexpr float kHighestArc = 1000.0f;
// A shot over 4000 units takes one second, unless kLongestFlight is shorter.
constexpr float kSecondsPerUnit = 0.00025f;

void ShotWriteVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}

bool ShotReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  return record::ReadFloat(stream, v.x) && record::ReadFloat(stream, v.y) &&
         record::ReadFloat(stream, v.z);
}

// ID 0 stands for no object. An ID that names something other than a cl_OrvelObject gives null
// through the cast.
cl_OrvelObject* ObjectByID(playcore::cl_SimWorld* world, int id) {
  if (!world || id == 0) return nullptr;
  return yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(world->GetObjectByID(id)));
}

}  // namespace

cl_Shot::cl_Shot() = default;
cl_Shot::~cl_Shot() = default;

cl_OrvelObject* cl_Shot::GetTargetObject() const { return m_wpTarget.Get(); }
cl_OrvelObject* cl_Shot::GetShooter() const { return m_wpShooter.Get(); }

void cl_Shot::Launch(services::cl_Vector3 const& muzzle, services::cl_Vector3 const& direction,
                     cl_OrvelObject* target, services::cl_Vector3 const& aim,
                     cl_OrvelObject* shooter) {
  SetPosition(muzzle);
  m_Direction = direction;
  // The flight is measured to this point, but the end point below starts as the aim even when
  // there is a target; Fly moves it onto the target after the first step.
  m_TargetPoint = target ? target->GetPosition() : aim;
  m_wpTarget = target;
  m_wpShooter = shooter;
  // An ID left over from a loaded record would otherwise bring back the old target in Fly as soon
  // as the new one is null.
  m_LoadedTargetID = 0;
  m_LoadedShooterID = 0;
  m_fElapsed = 0.0f;
  float const length = (m_TargetPoint - muzzle).Scalar();
  float arc = kArcShare * length;
  if (arc < kLowestArc) arc = kLowestArc;
  if (arc > kHighestArc) arc = kHighestArc;
  m_fArcHeight = arc;
  float const flight = kSecondsPerUnit * length;
  m_fFlightTime = flight < kLongestFlight ? flight : kLongestFlight;
  m_StartPoint = muzzle;
  m_EndPoint = aim;
  m_fStartHeight = muzzle.y;
  m_bLeft = false;
}

bool cl_Shot::ProcessPhysicsEvent(float time, float dt) {
  // The result is dropped: the base step runs even when the shot has just left.
  Fly(dt);
  return playcore::cl_SimObject::ProcessPhysicsEvent(time, dt);
}

void cl_Shot::Leave(services::cl_Vector3 const& where, char const* particle, float size,
                    char const* sound) {
  // A hit on the target and the ground test after it can both call this in one step; only the
  // first call plays its effect and sound.
  if (m_bLeft) return;
  m_bLeft = true;
  if (m_pWorld) m_pWorld->DetachObject(*this);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  services::cl_Vector3 at = where + services::cl_Vector3(0.0f, kEffectLift, 0.0f);
  if (drawcore::i_Scene3D* scene = world ? world->GetScene3D() : nullptr) {
    scene->StartParticle(particle, at, size, -1.0f, 1, true);
  }
  if (drawcore::cl_SoundEngine* sounds = drawcore::cl_SoundEngine::GetInstance()) {
    sounds->DoSingleShot3DSampleCSPos(sound, 1.0f, 1, at, "");
  }
}

bool cl_Shot::Fly(float dt) {
  if (m_bLeft) return false;
  m_fElapsed += dt;
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (!world) return false;
  // The loaded ID is tried once and then cleared. If no object answers to it, the shot flies on as
  // one without a target.
  if (!m_wpTarget.Get() && m_LoadedTargetID != 0) {
    m_wpTarget = ObjectByID(world, m_LoadedTargetID);
    m_LoadedTargetID = 0;
  }
  if (!m_wpShooter.Get() && m_LoadedShooterID != 0) {
    m_wpShooter = ObjectByID(world, m_LoadedShooterID);
    m_LoadedShooterID = 0;
  }
  // A flight time of 0 counts as finished, which also avoids the division. Without a target t may
  // pass 1: the line runs on beyond the end point while the arc drops below it, at t = 1.25 by
  // 1.25 times the arc height, until ground or water stops the shot.
  float t = m_fFlightTime > 0.0f ? m_fElapsed / m_fFlightTime : 1.0f;
  // A shot at an object ends its flight on it: with the simulation's steps of a tenth of a second
  // a short flight would otherwise be past its end, far below its target, when first looked at.
  if (m_wpTarget.Get() && t > 1.0f) t = 1.0f;
  services::cl_Vector3 p = m_StartPoint + (m_EndPoint - m_StartPoint) * t;
  float const h = m_fArcHeight;
  // Runs from -4 to 4 over the flight; 0.0625 is one sixteenth, so the square scales to 1 at both
  // ends. At t = 0.25 this is -2 and the shot is at three quarters of the arc height.
  float const rise = 8.0f * t - 4.0f;
  // h above the straight line halfway, 0 at both ends.
  p.y += h - rise * rise * h * 0.0625f;
  SetPosition(p);
  if (cl_OrvelObject* target = m_wpTarget.Get()) {
    // Only the height is compared, because with t held at 1 the shot is already at the end point
    // in x and z. If the target is kHitHeight or more away in height, the end point moves to it
    // and the next step tries again.
    if (m_fElapsed > m_fFlightTime && std::fabs(target->GetPosition().y - p.y) < kHitHeight) {
      cl_OrvelObject* shooter = m_wpShooter.Get();
      // The damage goes through the shooter's fight control, so without a shooter or a control the
      // shot still bursts but deals none here.
      if (cl_FightCtrl* fight = shooter ? shooter->GetFightCtrl() : nullptr)
        fight->ApplyDamageToTarget(kDamage, -1, 0.0f);
      Leave(p, kHitParticle, 3.0f, kHitSound);
    } else {
      m_EndPoint = target->GetPosition();
    }
  }
  drawcore::i_Terrain3D* terrain = world->GetTerrain3D();
  if (!terrain) {
    // Without a terrain nothing stops a shot that has missed: it ends where it was aimed.
    if (m_fElapsed > m_fFlightTime && !m_wpTarget.Get())
      Leave(p, kSplashParticle, 3.0f, kSplashSound);
    return !m_bLeft;
  }
  // Ground is tested before water, so a shot that is below both counts as a hit on land.
  if (terrain->GetHeightAt(p.x, p.z) > p.y) {
    Leave(p, kHitParticle, 2.0f, kHitSound);
  } else if (terrain->GetWaterHeight(p.x, p.z) > p.y) {
    Leave(p, kSplashParticle, 3.0f, kSplashSound);
  }
  return !m_bLeft;
}

bool cl_Shot::SetupRenderData(float time, float dt) {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
  if (!world || m_bLeft) return false;
  // The model is made at the first drawing and not in Launch, so a loaded shot gets one too. A
  // failed creation is tried again at the next call.
  if (!m_spObject) {
    drawcore::i_World3D* world3D = world->GetWorld3D();
    if (!world3D) return false;
    kernel::cl_PropertyHolder description;
    description.SetValueString("FileName", kModel);
    m_spObject = world3D->CreateObject(description);
    if (!m_spObject) {
      ShotLog().LogWarning("@subsystem cl_Shot: no model \"%s\"", kModel);
      return false;
    }
    m_spObject->SetScale(kModelScale);
    m_spObject->SetActive(1);
    if (drawcore::i_Scene3D* scene = world->GetScene3D()) scene->AddObject(m_spObject);
  }
  m_spObject->SetPosition(GetPosition());
  return playcore::cl_SimObject::SetupRenderData(time, dt);
}

bool cl_Shot::CleanUpRenderData() {
  if (m_spObject) {
    if (m_spObject->GetParentObject()) m_spObject->Detach();
    auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pWorld);
    if (drawcore::i_Scene3D* scene = world ? world->GetScene3D() : nullptr)
      scene->RemoveObject(m_spObject);
    if (drawcore::i_World3D* world3D = world ? world->GetWorld3D() : nullptr)
      world3D->RemoveObject(m_spObject);
    // Cleared so that a later SetupRenderData builds a new model.
    m_spObject = nullptr;
  }
  return playcore::cl_SimObject::CleanUpRenderData();
}

// ---- savegame ----

bool cl_Shot::Save(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::Save(stream)) return false;
  cl_OrvelObject const* target = m_wpTarget.Get();
  cl_OrvelObject const* shooter = m_wpShooter.Get();
  // Between a load and the next step the references are still empty, so a save made then passes
  // the loaded IDs on.
  int32_t const targetID = target ? target->GetID() : m_LoadedTargetID;
  int32_t const shooterID = shooter ? shooter->GetID() : m_LoadedShooterID;
  ShotWriteVector(stream, m_Direction);
  ShotWriteVector(stream, m_TargetPoint);
  stream << targetID << shooterID << m_fElapsed << m_fArcHeight << m_fFlightTime;
  ShotWriteVector(stream, m_StartPoint);
  ShotWriteVector(stream, m_EndPoint);
  stream << m_fStartHeight << m_bLeft;
  return true;
}

bool cl_Shot::Load(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    ShotLog().LogError("#E cl_Shot::Load : record version %u is newer than this game's %u", version,
                       kRecordVersion);
    return false;
  }
  // Version 0 kept no flight: such a shot has nowhere to go and leaves at its first step.
  if (version < 1) {
    m_bLeft = false;
    m_fFlightTime = 0.0f;
    return true;
  }
  // Everything is read into locals first, so a short record returns false with none of the shot's
  // own fields changed. The order must match Save.
  services::cl_Vector3 direction, targetPoint, start, end;
  int32_t targetID = 0, shooterID = 0;
  float elapsed = 0.0f, arc = 0.0f, flight = 0.0f, startHeight = 0.0f;
  bool left = false;
  if (!ShotReadVector(stream, direction) || !ShotReadVector(stream, targetPoint) ||
      !record::ReadInt(stream, targetID) || !record::ReadInt(stream, shooterID) ||
      !record::ReadFloat(stream, elapsed) || !record::ReadFloat(stream, arc) ||
      !record::ReadFloat(stream, flight) || !ShotReadVector(stream, start) ||
      !ShotReadVector(stream, end) || !record::ReadFloat(stream, startHeight) ||
      !record::ReadBool(stream, left)) {
    return false;
  }
  m_Direction = direction;
  m_TargetPoint = targetPoint;
  // The old references have to go, or Fly would keep them and not look at the loaded IDs.
  m_wpTarget = nullptr;
  m_wpShooter = nullptr;
  m_LoadedTargetID = targetID;
  m_LoadedShooterID = shooterID;
  m_fElapsed = elapsed;
  m_fArcHeight = arc;
  m_fFlightTime = flight;
  m_StartPoint = start;
  m_EndPoint = end;
  m_fStartHeight = startHeight;
  m_bLeft = left;
  return true;
}

bool cl_Shot::LinkObjects(kernel::cl_SerializeStream& stream) {
  // Target and shooter are world objects named by ID: the first step after the load finds them.
  return playcore::cl_SimObject::LinkObjects(stream);
}

}  // namespace yarvo::orvelgameobjects
