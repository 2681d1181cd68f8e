/*
 * Flies cannonballs and thrown objects from a shooter to a target, shows their model and keeps
 * them in savegames. The shared base holds the links, lifetime and model, while each concrete
 * class adds a flight record that Launch fills and ProjectileFly advances. A subclass Init runs
 * the base Init first and then Launch; after that each physics step passes the base's checks
 * before it moves the projectile. A hit or an expired lifetime makes the base step return false,
 * which ends the movement. Saving, loading and linking run base first, and their field and link
 * orders must match one another.
 */
#include "orvelgameobjects/Projectile.h"

#include <string>

#include "../World/RecordBounds.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "playcore/PathFinder.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// The three classes register the same kRecordVersion, so raising it for a change in one record
// raises it for the other two as well, and each Load then has to cope with the new number.
YARVO_IMPLEMENT_INTERFACE(i_Projectile, playcore::cl_SimObject, i_Projectile::kRecordVersion)
YARVO_IMPLEMENT_CLASS(cl_Cannonball, i_Projectile, i_Projectile::kRecordVersion)
YARVO_IMPLEMENT_CLASS(cl_ThrownObject, i_Projectile, i_Projectile::kRecordVersion)

namespace {

constexpr char const* kProjectileSyncFile = "SourceCode\\Movement\\Projectile";
// The flight's clock runs this many times faster than the simulation.
constexpr float kClockRate = 10.0f;
// Closer than this (squared, horizontally) to its aim point a projectile has arrived.
constexpr float kArrivedSquared = 500.0f;
// Stands in for zero where rounding matters: a lifetime below it counts as used up, and a flight
// duration not above it is not divided by.
constexpr float kTiny = 0.0000001f;
// What a fight launches: a cannon shot's model and the torch, held beside the thrower's head.
constexpr char kCannonballModel[] = "particles/BoozyBreathBeer.nif";
constexpr char kTorchModel[] = "Handheld_Device/ANIM_torch.nif";
// Given in the thrower's own frame; Init turns it by the thrower's rotation before adding it to
// the position.
constexpr float kTorchOffset[3] = {-37.921f, 153.942f, 7.019f};
// The longest model name a record may hold.
constexpr int kMaxModelBytes = 1024;

services::cl_LogSystem& ProjectileLog() { return *services::cl_LogSystem::GetInstance(); }

void WriteVector(kernel::cl_SerializeStream& stream, services::cl_Vector3 const& v) {
  stream << v.x << v.y << v.z;
}

bool ProjectileReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& v) {
  return record::ReadFloat(stream, v.x) && record::ReadFloat(stream, v.y) &&
         record::ReadFloat(stream, v.z);
}

// The flight from the projectile's launch point to its target: aims at one of the target
// building's "Fire" locators (drawn from the world's generator) or at the target itself, and
// turns the projectile along its way. The flight time in seconds.
float Launch(i_Projectile& projectile, st_ProjectileFlight& flight, cl_OrvelObject& target,
             float speed, int fireLocators) {
  // With a distance of 1000, a speed of 500 and an arc of 0.5, the flight takes 2 seconds, so the
  // duration is 20 clock units and the clock runs from -10 to 10. The arc factor is 1000 * 0.5 /
  // (10 * 10) = 5. The speed must not be zero, because the flight time is a division by it.
  flight.m_fSpeed = speed;
  // Stays null when the target is not a building, which is what sends the aim to the target's own
  // position below.
  flight.m_wpTargetBuilding = yarvo::DynamicCast<cl_Building>(static_cast<cl_Root*>(&target));
  bool aimed = false;
  if (cl_Building* building = flight.m_wpTargetBuilding.Get()) {
    playcore::cl_SimWorld* world = projectile.GetWorld();
    // The draw is made before anyone knows whether the building has that locator, so each building
    // target advances the world's generator once. Adding 1 turns the zero-based draw into names
    // that start at "Fire1".
    int const number = world->WorldRand(fireLocators, kProjectileSyncFile, __LINE__) + 1;
    std::string const name = "Fire" + std::to_string(number);
    if (playcore::cl_Position* locator = building->GetLocator(name.c_str())) {
      flight.m_AimPoint = locator->GetPosition();
      aimed = true;
    }
  }
  // Also the fallback for a building whose model lacks the drawn locator. The aim point is taken
  // once, so the projectile does not follow a target that moves afterwards.
  if (!aimed) flight.m_AimPoint = target.GetPosition();
  services::cl_Vector3 const start = projectile.GetPosition();
  // Holds the whole way to the aim point for now; the rotation and the distance are taken from it
  // before the division by the flight time turns it into units per second.
  flight.m_Velocity = flight.m_AimPoint - start;
  services::cl_Vector3 rotation;
  flight.m_Velocity.GetEulerAngles(rotation.x, rotation.y, rotation.z);
  projectile.SetRotation(rotation);
  float const distance = flight.m_Velocity.Scalar();
  float const flightTime = distance / speed;
  flight.m_fStartHeight = start.y;
  flight.m_fDuration = flightTime * kClockRate;
  flight.m_fHalfDuration = flight.m_fDuration * 0.5f;
  // Starting at minus half makes the arc symmetric: half squared minus clock squared is zero at
  // launch, greatest in the middle and zero again at the end.
  flight.m_fClock = -flight.m_fHalfDuration;
  // The guard keeps a launch from on top of the aim point from dividing by zero; the velocity is
  // then left as the zero-length difference.
  if (flight.m_fDuration > kTiny) flight.m_Velocity = flight.m_Velocity / flightTime;
  flight.m_bReserved = false;
  // A zero-length flight has no arc: it arrives in its first step.
  float const halfSquared = flight.m_fHalfDuration * flight.m_fHalfDuration;
  // Scaled so that the arc term in mid-flight equals the distance times the arc: with distance
  // 1000 and arc 0.5 it peaks at 500.
  flight.m_fArcFactor = halfSquared > 0.0f ? distance * projectile.GetArc() / halfSquared : 0.0f;
  return flightTime;
}

// One step along the parabola; `spin` turns the projectile's pitch each step. Sets the hit
// through Impact once the aim point is reached horizontally or the clock has run out.
void ProjectileFly(i_Projectile& projectile, st_ProjectileFlight& flight, cl_OrvelObject& shooter,
                   float elapsed, float spin) {
  // Callers must have checked that the shooter has a world, since it is used here without a test.
  // The velocity works in seconds, while the arc works in the faster clock units.
  services::cl_Vector3 position = projectile.GetPosition();
  float const dx = flight.m_AimPoint.x - position.x;
  float const dz = flight.m_AimPoint.z - position.z;
  // Tested before moving, and without the height, so a projectile passing high above its aim point
  // also counts as arrived. The square root of 500 makes the radius about 22.4 units.
  if (dx * dx + dz * dz < kArrivedSquared) {
    projectile.Impact();
    return;
  }
  flight.m_fClock += elapsed * kClockRate;
  position = position + flight.m_Velocity * elapsed;
  float const half = flight.m_fHalfDuration;
  // Over a move area with a terrain map the height follows the straight line from the launch
  // height to the aim point; elsewhere the arc term adds to the height reached so far.
  auto* finder =
      yarvo::DynamicCast<playcore::cl_PathFinder>(shooter.GetOrvelWorld()->GetPathFinder());
  if (finder && finder->GetMap(shooter.GetMoveAreaID())) {
    // Only a flight loaded from a version 1 record still carries the marker. The height taken is
    // the one after this step's straight movement, and it then stays fixed for the rest of the
    // flight.
    if (flight.m_fStartHeight == st_ProjectileFlight::kHeightNotTaken)
      flight.m_fStartHeight = position.y;
    // The fraction runs from 0 at launch to 1 at the end. With a half of 10 and a clock of -5 it
    // is 5 / 20 = 0.25, so a flight from height 100 to 300 has a base height of 150. A half of
    // zero would divide by zero.
    if (half > 0.0f) {
      position.y = flight.m_fStartHeight + (flight.m_AimPoint.y - flight.m_fStartHeight) *
                                               (flight.m_fClock + half) / (2.0f * half);
    }
  }
  // Over a terrain map this lifts the freshly computed line; elsewhere it is added to a height
  // that already contains the terms of earlier steps. With a half of 10, a clock of -5 and a
  // factor of 5 it adds (100 - 25) * 5 = 375.
  position.y += (half * half - flight.m_fClock * flight.m_fClock) * flight.m_fArcFactor;
  projectile.SetPosition(position);
  if (spin != 0.0f) {
    services::cl_Vector3 rotation = projectile.GetRotation();
    // Added once per step and not scaled by the elapsed time, so the turning speed depends on the
    // step rate.
    rotation.x += spin;
    projectile.SetRotation(rotation);
  }
  // Ends a flight that never came within the arrival radius, for instance because one long step
  // carried it past the aim point.
  if (flight.m_fClock > half) projectile.Impact();
}

// LoadFlight reads these fields in exactly this order. The target building is left out because
// each subclass writes its link last, behind its own fields.
void SaveFlight(kernel::cl_SerializeStream& stream, st_ProjectileFlight const& flight) {
  stream << flight.m_fDuration << flight.m_fHalfDuration << flight.m_fClock;
  WriteVector(stream, flight.m_Velocity);
  stream << flight.m_fArcFactor << flight.m_fSpeed << flight.m_bReserved;
  WriteVector(stream, flight.m_AimPoint);
  stream << flight.m_fStartHeight;
}

// Everything of the flight's record up to the start height (which came with version 2); the
// target building's link follows the subclass's own fields.
bool LoadFlight(kernel::cl_SerializeStream& stream, unsigned version, st_ProjectileFlight& flight) {
  // A short record can leave the flight half filled, so callers pass a local one and copy it to
  // the member only after everything has been read.
  if (!record::ReadFloat(stream, flight.m_fDuration) ||
      !record::ReadFloat(stream, flight.m_fHalfDuration) ||
      !record::ReadFloat(stream, flight.m_fClock) ||
      !ProjectileReadVector(stream, flight.m_Velocity) ||
      !record::ReadFloat(stream, flight.m_fArcFactor) ||
      !record::ReadFloat(stream, flight.m_fSpeed) ||
      !record::ReadBool(stream, flight.m_bReserved) ||
      !ProjectileReadVector(stream, flight.m_AimPoint)) {
    return false;
  }
  // Version 1 kept no launch height: the first step over a terrain map takes it.
  flight.m_fStartHeight = st_ProjectileFlight::kHeightNotTaken;
  // A version below 2 succeeds here without reading, so the marker set above remains for
  // ProjectileFly to find.
  return version < 2 || record::ReadFloat(stream, flight.m_fStartHeight);
}

}  // namespace

// ---- i_Projectile

i_Projectile::i_Projectile() = default;
i_Projectile::~i_Projectile() = default;

// Returns 1 on success and 0 on failure; the subclasses turn that 0 into -1 and answer with the
// flight time instead, so a zero-length flight's 0 is not mistaken for a failure.
float i_Projectile::Init(cl_OrvelObject* shooter, cl_OrvelObject* target,
                         kernel::cl_String const& model, float lifetime, float arc,
                         services::cl_Vector3 const& offset) {
  if (!shooter || !target || !shooter->GetWorld()) return 0.0f;
  if (!playcore::cl_SimObject::Init(shooter->GetWorld(), nullptr)) return 0.0f;
  m_wpShooter = shooter;
  m_wpTarget = target;
  m_Model = model;
  m_bHasHit = false;
  m_bExpired = false;
  m_bInitialised = true;
  m_fLifetime = lifetime;
  m_fArc = arc;
  m_Offset = offset;
  // Turned once with the shooter's rotation at launch. The turned offset is what is kept and
  // saved, so it must not be rotated again after a load.
  m_Offset.Rotate(shooter->GetRotation());
  SetPosition(shooter->GetPosition() + m_Offset);
  SetRotation(shooter->GetRotation());
  return 1.0f;
}

// Without a target the projectile is defused and the answer is -1. A null fighter needs no test
// here, because Init refuses it.
float i_Projectile::LaunchFromFight(cl_OrvelObject* fighter, cl_OrvelObject* target) {
  if (!target) {
    Defuse();
    return -1.0f;
  }
  // Compares the class descriptor itself, so exactly cl_Cannonball gets the cannon model and arc;
  // whatever else arrives here flies as a torch.
  if (GetCreateStruct() == &cl_Cannonball::m_cs) {
    return Init(fighter, target, kCannonballModel, kFightLifetime, kCannonballArc,
                services::cl_Vector3());
  }
  return Init(fighter, target, kTorchModel, kFightLifetime, kThrownArc,
              services::cl_Vector3(kTorchOffset[0], kTorchOffset[1], kTorchOffset[2]));
}

bool i_Projectile::ProcessPhysicsEvent(float time, float elapsed) {
  // The framework's step goes first: it lets a projectile the shooter has dropped leave the
  // world, launched or not.
  if (!playcore::cl_SimObject::ProcessPhysicsEvent(time, elapsed)) return false;
  // Initialised, not yet hit and not yet expired is the condition for flying; the subclasses move
  // the projectile only when this method returns true.
  if (!m_bInitialised || m_bHasHit || m_bExpired) return false;
  m_fLifetime -= elapsed;
  // The step in which the lifetime runs out still returns true, so the projectile moves once more
  // and stops with the next step. Clamping to zero keeps a negative lifetime out of a save.
  if (m_fLifetime < kTiny) {
    m_fLifetime = 0.0f;
    m_bExpired = true;
  }
  return true;
}

bool i_Projectile::InitPhysicsData(float time) {
  playcore::cl_SimObject::InitPhysicsData(time);
  return true;
}

bool i_Projectile::CleanUp() {
  // With the shooter gone, CleanUpRenderData can no longer reach the scene, so the display has to
  // be taken down before the links are dropped.
  m_wpShooter = nullptr;
  m_wpTarget = nullptr;
  return playcore::cl_SimObject::CleanUp();
}

cl_OrvelObject* i_Projectile::GetShooter() const { return m_wpShooter.Get(); }
cl_OrvelObject* i_Projectile::GetTarget() const { return m_wpTarget.Get(); }

// The links are weak: a projectile becomes invalid as soon as its shooter or target ceases to
// exist, even in mid-flight.
bool i_Projectile::IsInvalid() const {
  return !m_bInitialised || !m_wpShooter.Get() || !m_wpTarget.Get();
}

// ---- render data

bool i_Projectile::InitRenderData() {
  if (!m_bInitialised || !playcore::cl_SimObject::InitRenderData()) return false;
  cl_OrvelObject* shooter = m_wpShooter.Get();
  cl_OrvelWorld* world = shooter ? shooter->GetOrvelWorld() : nullptr;
  drawcore::i_World3D* world3D = world ? world->GetWorld3D() : nullptr;
  // The 3D world is reached through the shooter, so a missing shooter, world or display ends here
  // and no model is made.
  if (!world3D) return false;
  kernel::cl_PropertyHolder description;
  description.SetValueString("FileName", m_Model.GetBuffer());
  m_spObject3D = world3D->CreateObject(description);
  if (!m_spObject3D) {
    ProjectileLog().LogWarning("@subsystem Projectile: no model \"%s\"", m_Model.GetBuffer());
    return false;
  }
  m_spObject3D->SetActive(1);
  if (drawcore::i_Scene3D* scene = world->GetScene3D()) scene->AddObject(m_spObject3D);
  // Places the model at once, so it has the projectile's position and rotation before the first
  // SetupRenderData.
  m_spObject3D->SetPosition(GetPosition());
  m_spObject3D->SetRotation(GetRotation());
  return true;
}

bool i_Projectile::SetupRenderData(float time, float blend) {
  if (!m_bInitialised || !playcore::cl_SimObject::SetupRenderData(time, blend)) return false;
  if (m_spObject3D) {
    m_spObject3D->SetRenderRotation(GetRotation(), blend);
    m_spObject3D->SetRenderPosition(GetPosition(), blend);
  }
  return true;
}

bool i_Projectile::CleanUpRenderData() {
  if (m_bInitialised && m_spObject3D) {
    // The model may hang on a parent object; it is detached first, then taken out of the scene,
    // and only then removed from the 3D world that created it.
    if (m_spObject3D->GetParentObject()) m_spObject3D->Detach();
    cl_OrvelObject* shooter = m_wpShooter.Get();
    cl_OrvelWorld* world = shooter ? shooter->GetOrvelWorld() : nullptr;
    if (drawcore::i_Scene3D* scene = world ? world->GetScene3D() : nullptr)
      scene->RemoveObject(m_spObject3D);
    if (drawcore::i_World3D* world3D = world ? world->GetWorld3D() : nullptr)
      world3D->RemoveObject(m_spObject3D);
    m_spObject3D = nullptr;
  }
  return playcore::cl_SimObject::CleanUpRenderData();
}

// ---- savegame

bool i_Projectile::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::CollectObjects(stream)) return false;
  // The shooter and target are written as links in Save, so both are collected along with the
  // projectile.
  if (cl_OrvelObject* shooter = m_wpShooter.Get()) shooter->CollectObjects(stream);
  if (cl_OrvelObject* target = m_wpTarget.Get()) target->CollectObjects(stream);
  return true;
}

// Load depends on this order: flags, position, rotation, payload, lifetime, three links, model
// name, arc, offset. New fields go to the end under a higher version.
bool i_Projectile::Save(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::Save(stream)) return false;
  stream << m_bInitialised << m_bHasHit << m_bExpired;
  WriteVector(stream, GetPosition());
  WriteVector(stream, GetRotation());
  stream << m_fPayload << m_fLifetime;
  stream.WriteLinkID(m_wpShooter.Get());
  stream.WriteLinkID(m_wpTarget.Get());
  // The model belongs to this process's display: a save holds none, with a display or without,
  // and a loaded projectile makes its model again.
  stream.WriteLinkID(nullptr);
  stream << m_Model << m_fArc;
  WriteVector(stream, m_Offset);
  return true;
}

bool i_Projectile::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    ProjectileLog().LogError("@subsystem Projectile: record version %u is newer than %u", version,
                             kRecordVersion);
    return false;
  }
  if (!playcore::cl_SimObject::Load(stream)) return false;
  // Values are read into locals and assigned only when the whole record has been read, so a short
  // record leaves this class's fields as they were. The arc of 0.5 is what a version 0 projectile
  // gets.
  bool initialised = false, hasHit = false, expired = false;
  services::cl_Vector3 position, rotation, offset;
  float payload = 0.0f, lifetime = 0.0f, arc = 0.5f;
  kernel::cl_String model;
  if (!record::ReadBool(stream, initialised) || !record::ReadBool(stream, hasHit) ||
      !record::ReadBool(stream, expired) || !ProjectileReadVector(stream, position) ||
      !ProjectileReadVector(stream, rotation) || !record::ReadFloat(stream, payload) ||
      !record::ReadFloat(stream, lifetime) || !record::Holds(stream, 3, 4)) {
    return false;
  }
  // Shooter, target and the empty model slot. Only their places are read here; LinkObjects
  // resolves them in the same order.
  for (int link = 0; link < 3; ++link) stream.ReadLinkID();
  if (!record::ReadText(stream, model, kMaxModelBytes)) return false;
  // Version 0 kept no arc, version 1 no launch offset.
  if (version >= 1 && !record::ReadFloat(stream, arc)) return false;
  if (version >= 2 && !ProjectileReadVector(stream, offset)) return false;
  m_bInitialised = initialised;
  m_bHasHit = hasHit;
  m_bExpired = expired;
  SetPosition(position);
  SetRotation(rotation);
  m_fPayload = payload;
  m_fLifetime = lifetime;
  m_Model = model;
  m_fArc = arc;
  m_Offset = offset;
  // Tells LinkObjects that three links are waiting. It is set last, so a failed Load leaves
  // nothing to resolve.
  m_bLinksRead = true;
  return true;
}

bool i_Projectile::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!playcore::cl_SimObject::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  // Cleared before resolving, so a second call does not take links that belong to another object.
  m_bLinksRead = false;
  m_wpShooter = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
  m_wpTarget = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
  // The result is dropped, but the call is needed: without it the subclass would receive this slot
  // in place of its target building.
  stream.LinkSerializeable();  // the model's slot
  return true;
}

// ---- cl_Cannonball

cl_Cannonball::cl_Cannonball() = default;
cl_Cannonball::~cl_Cannonball() = default;

float cl_Cannonball::Init(cl_OrvelObject* shooter, cl_OrvelObject* target,
                          kernel::cl_String const& model, float lifetime, float arc,
                          services::cl_Vector3 const& offset) {
  if (i_Projectile::Init(shooter, target, model, lifetime, arc, offset) == 0.0f) return -1.0f;
  // Replaces any earlier flight, so no clock, building or start height carries over. The target
  // may be dereferenced below because the base Init has refused a null one.
  m_Flight = st_ProjectileFlight();
  float const flightTime = Launch(*this, m_Flight, *target, kSpeed, kFireLocators);
  m_bFromShip = yarvo::DynamicCast<cl_Ship>(static_cast<cl_Root*>(shooter)) != nullptr;
  return flightTime;
}

bool cl_Cannonball::ProcessPhysicsEvent(float time, float elapsed) {
  if (!i_Projectile::ProcessPhysicsEvent(time, elapsed)) return false;
  cl_OrvelObject* shooter = m_wpShooter.Get();
  // ProjectileFly needs the shooter's world for the path finder, so once the shooter is gone the
  // cannonball stops moving, though its lifetime keeps running down.
  if (!shooter || !shooter->GetOrvelWorld()) return false;
  ProjectileFly(*this, m_Flight, *shooter, elapsed, 0.0f);
  return true;
}

bool cl_Cannonball::InitRenderData() { return i_Projectile::InitRenderData(); }

bool cl_Cannonball::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Projectile::CollectObjects(stream)) return false;
  if (cl_Building* building = m_Flight.m_wpTargetBuilding.Get()) building->CollectObjects(stream);
  return true;
}

bool cl_Cannonball::Save(kernel::cl_SerializeStream& stream) {
  if (!i_Projectile::Save(stream)) return false;
  SaveFlight(stream, m_Flight);
  // Sits between the flight and the building link, where cl_ThrownObject writes nothing, so the
  // two subclasses' records are not interchangeable.
  stream << m_bFromShip;
  stream.WriteLinkID(m_Flight.m_wpTargetBuilding.Get());
  return true;
}

bool cl_Cannonball::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion || !i_Projectile::Load(stream)) return false;
  // Filled first and copied only after the link has been read too; the base part has already been
  // taken over by then, even if this part fails.
  st_ProjectileFlight flight;
  bool fromShip = false;
  if (!LoadFlight(stream, version, flight)) return false;
  // Version 1 did not say whether a ship fired.
  if (version >= 2 && !record::ReadBool(stream, fromShip)) return false;
  if (!record::ReadLink(stream)) return false;
  m_Flight = flight;
  m_bFromShip = fromShip;
  m_bFlightLinkRead = true;
  return true;
}

bool cl_Cannonball::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Projectile::LinkObjects(stream)) return false;
  if (!m_bFlightLinkRead) return true;
  m_bFlightLinkRead = false;
  // Must follow the base's three links, since the building's link was written behind them.
  m_Flight.m_wpTargetBuilding = yarvo::DynamicCast<cl_Building>(stream.LinkSerializeable());
  return true;
}

// ---- cl_ThrownObject

cl_ThrownObject::cl_ThrownObject() = default;
cl_ThrownObject::~cl_ThrownObject() = default;

float cl_ThrownObject::Init(cl_OrvelObject* shooter, cl_OrvelObject* target,
                            kernel::cl_String const& model, float lifetime, float arc,
                            services::cl_Vector3 const& offset) {
  // Like the cannonball, it answers -1 when the base refuses and the flight time in seconds
  // otherwise.
  if (i_Projectile::Init(shooter, target, model, lifetime, arc, offset) == 0.0f) return -1.0f;
  m_Flight = st_ProjectileFlight();
  return Launch(*this, m_Flight, *target, kSpeed, kFireLocators);
}

bool cl_ThrownObject::ProcessPhysicsEvent(float time, float elapsed) {
  if (!i_Projectile::ProcessPhysicsEvent(time, elapsed)) return false;
  cl_OrvelObject* shooter = m_wpShooter.Get();
  if (!shooter || !shooter->GetOrvelWorld()) return false;
  // The spin is the one difference from the cannonball's step: the object tumbles, while a
  // cannonball keeps the rotation set at launch.
  ProjectileFly(*this, m_Flight, *shooter, elapsed, kSpin);
  return true;
}

bool cl_ThrownObject::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Projectile::CollectObjects(stream)) return false;
  if (cl_Building* building = m_Flight.m_wpTargetBuilding.Get()) building->CollectObjects(stream);
  return true;
}

bool cl_ThrownObject::Save(kernel::cl_SerializeStream& stream) {
  if (!i_Projectile::Save(stream)) return false;
  SaveFlight(stream, m_Flight);
  stream.WriteLinkID(m_Flight.m_wpTargetBuilding.Get());
  return true;
}

bool cl_ThrownObject::Load(kernel::cl_SerializeStream& stream) {
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion || !i_Projectile::Load(stream)) return false;
  st_ProjectileFlight flight;
  // The building link comes directly after the flight, and the member is replaced only when both
  // could be read.
  if (!LoadFlight(stream, version, flight) || !record::ReadLink(stream)) return false;
  m_Flight = flight;
  m_bFlightLinkRead = true;
  return true;
}

bool cl_ThrownObject::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Projectile::LinkObjects(stream)) return false;
  if (!m_bFlightLinkRead) return true;
  m_bFlightLinkRead = false;
  m_Flight.m_wpTargetBuilding = yarvo::DynamicCast<cl_Building>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
