// A projectile of a ranged attack: a simulated object of its own, made through the world by its
// shooter, that flies from near the shooter to an aim point on or in its target along a
// parabola and tells when it has hit or when its lifetime has run out. It carries the damage
// (its payload) and applies none itself: the shooter, which holds it in its list of projectiles,
// has its fight control apply the payload on a hit and destroys it.
#pragma once

#include <cstdint>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_OrvelObject;

// The kinds of projectile a game object can launch.
enum en_ProjectileType : int32_t {
  EN_PROJECTILE_CANNONBALL = 2,
  EN_PROJECTILE_THROWN_OBJECT = 4,
};

class i_Projectile : public playcore::cl_SimObject {
  YARVO_DECLARE_INTERFACE()

 public:
  // The newest layout of the record: the class version of the projectile classes.
  static constexpr unsigned kRecordVersion = 2;
  // What a fight launches with: a cannon shot flies flat, a thrown torch high, both live 10 s.
  static constexpr float kFightLifetime = 10.0f;
  static constexpr float kCannonballArc = 0.1f;
  static constexpr float kThrownArc = 0.5f;

  i_Projectile();
  ~i_Projectile() override;
  char const* NameOfClass() const override { return "i_Projectile"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Takes the shooter and target, the model and the flight's lifetime and arc; the offset turns
  // with the shooter and places the launch point beside it. 1.0, or 0.0 (nothing changes) without
  // shooter, target or the shooter's world.
  virtual float Init(cl_OrvelObject* shooter, cl_OrvelObject* target,
                     kernel::cl_String const& model, float lifetime, float arc,
                     services::cl_Vector3 const& offset);
  using playcore::cl_SimObject::Init;
  // Lets shooter and target go.
  bool CleanUp() override;
  // Counts the lifetime down; false before Init, once it has hit or expired.
  bool ProcessPhysicsEvent(float time, float elapsed) override;
  bool InitPhysicsData(float time) override;
  // The model follows the flight; a world without display shows none.
  bool SetupRenderData(float time, float blend) override;
  bool InitRenderData() override;
  bool CleanUpRenderData() override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged or newer record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  void SetPayload(float payload) { m_fPayload = payload; }
  float GetPayload() const { return m_fPayload; }
  bool Impact() {
    m_bHasHit = true;
    return true;
  }
  bool HasHit() const { return m_bHasHit; }
  // Its flight is over: it has hit or its lifetime ran out. (The framework's destroyed flag is
  // another matter: the shooter sets that when it lets the projectile go.)
  bool IsDestroyed() const { return m_bHasHit || m_bExpired; }
  // Not launched, or its shooter or target is gone.
  bool IsInvalid() const;

  // A projectile the fight gives up before its launch: it goes with the shooter's next step and
  // carries nothing.
  void Defuse() {
    m_fPayload = 0.0f;
    Impact();
  }
  // The fight's launch at `target` with the parameters of its kind (cannon shot or torch); the
  // flight time. Without a target there is nothing to aim at: the projectile is defused and -1.0.
  float LaunchFromFight(cl_OrvelObject* fighter, cl_OrvelObject* target);

  bool IsInitialised() const { return m_bInitialised; }
  bool IsExpired() const { return m_bExpired; }
  cl_OrvelObject* GetShooter() const;
  cl_OrvelObject* GetTarget() const;
  float GetLifetime() const { return m_fLifetime; }
  float GetArc() const { return m_fArc; }
  kernel::cl_String const& GetModelName() const { return m_Model; }
  services::cl_Vector3 const& GetOffset() const { return m_Offset; }
  drawcore::i_Object3D* GetObject3D() const { return m_spObject3D.Get(); }

 protected:
  bool m_bInitialised = false;
  bool m_bHasHit = false;
  bool m_bExpired = false;
  cl_WeakPointer<cl_OrvelObject> m_wpShooter;
  cl_WeakPointer<cl_OrvelObject> m_wpTarget;
  cl_SmartPointer<drawcore::i_Object3D> m_spObject3D;
  // Position and rotation are the simulated object's own.
  services::cl_Vector3 m_Offset;
  float m_fPayload = 0.0f;
  float m_fLifetime = 0.0f;
  kernel::cl_String m_Model;
  float m_fArc = 0.5f;

 private:
  bool m_bLinksRead = false;  // Load read the links; LinkObjects binds them
};

// The flight of a projectile along its parabola, shared by the cannon shot and the thrown
// object. The clock runs ten times faster than the simulation, from minus to plus half the
// duration; the arc adds (half² − clock²) × arc factor to the straight line, dist × arc at its
// highest.
struct st_ProjectileFlight {
  static constexpr float kHeightNotTaken = -99999.0f;

  float m_fDuration = 0.0f;
  float m_fHalfDuration = 0.0f;
  float m_fClock = 0.0f;
  services::cl_Vector3 m_Velocity;
  float m_fArcFactor = 0.0f;
  float m_fSpeed = 0.0f;
  bool m_bReserved = false;
  float m_fStartHeight = kHeightNotTaken;
  cl_WeakPointer<cl_Building> m_wpTargetBuilding;
  services::cl_Vector3 m_AimPoint;
};

// A cannon shot of a ship or a building; 1800 units a second, aimed at one of five locators of
// a building target.
class cl_Cannonball : public i_Projectile {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kSpeed = 1800.0f;
  static constexpr int kFireLocators = 5;

  cl_Cannonball();
  ~cl_Cannonball() override;
  char const* NameOfClass() const override { return "cl_Cannonball"; }
  char const* NameOfBaseClass() const override { return "i_Projectile"; }

  // The base's launch, then the flight towards the target; the flight time in seconds, or -1.0
  // when the base refuses.
  float Init(cl_OrvelObject* shooter, cl_OrvelObject* target, kernel::cl_String const& model,
             float lifetime, float arc, services::cl_Vector3 const& offset) override;
  using i_Projectile::Init;
  bool ProcessPhysicsEvent(float time, float elapsed) override;
  bool InitRenderData() override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  st_ProjectileFlight const& GetFlight() const { return m_Flight; }
  bool IsFromShip() const { return m_bFromShip; }

 private:
  st_ProjectileFlight m_Flight;
  bool m_bFromShip = false;
  bool m_bFlightLinkRead = false;  // Load read the target building's link
};

// A torch thrown by a character; 600 units a second, spinning as it flies, aimed at one of four
// locators of a building target.
class cl_ThrownObject : public i_Projectile {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr float kSpeed = 600.0f;
  static constexpr int kFireLocators = 4;
  // Degrees of pitch the object turns by each step.
  static constexpr float kSpin = 30.0f;

  cl_ThrownObject();
  ~cl_ThrownObject() override;
  char const* NameOfClass() const override { return "cl_ThrownObject"; }
  char const* NameOfBaseClass() const override { return "i_Projectile"; }

  float Init(cl_OrvelObject* shooter, cl_OrvelObject* target, kernel::cl_String const& model,
             float lifetime, float arc, services::cl_Vector3 const& offset) override;
  using i_Projectile::Init;
  bool ProcessPhysicsEvent(float time, float elapsed) override;

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  st_ProjectileFlight const& GetFlight() const { return m_Flight; }

 private:
  st_ProjectileFlight m_Flight;
  bool m_bFlightLinkRead = false;  // Load read the target building's link
};

}  // namespace yarvo::orvelgameobjects
