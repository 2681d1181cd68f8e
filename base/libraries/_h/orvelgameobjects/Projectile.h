// A projectile of a ranged attack: a simulated object of its own that flies from its shooter to
// its target and tells when it has hit or when its lifetime has run out. It carries the damage
// (its payload) and applies none itself: the shooter, which holds it in its list of projectiles,
// has its fight control apply the payload on a hit and destroys it. So far the base holds what
// the shooter asks of it; the flights come with the cannonball and the thrown object.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

// The kinds of projectile a game object can launch.
enum en_ProjectileType : int32_t {
  EN_PROJECTILE_CANNONBALL = 2,
  EN_PROJECTILE_THROWN_OBJECT = 4,
};

class i_Projectile : public playcore::cl_SimObject {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "i_Projectile"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Launches the projectile from the shooter (offset turned by its rotation) towards the target
  // for `lifetime` seconds: 1.0, or 0.0 (nothing changes) without shooter, target or world.
  virtual float Init(cl_OrvelObject* shooter, cl_OrvelObject* target, kernel::cl_String const& model, float lifetime,
                     float arc, services::cl_Vector3 const& offset);
  using playcore::cl_SimObject::Init;
  // Counts the lifetime down; false once it has hit or expired, or before Init.
  bool ProcessPhysicsEvent(float time, float elapsed) override;
  bool CleanUp() override;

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

 protected:
  bool m_bInitialised = false;
  bool m_bHasHit = false;
  bool m_bExpired = false;
  cl_WeakPointer<cl_OrvelObject> m_wpShooter;
  cl_WeakPointer<cl_OrvelObject> m_wpTarget;
  services::cl_Vector3 m_Offset;
  float m_fPayload = 0.0f;
  float m_fLifetime = 0.0f;
  kernel::cl_String m_Model;
  float m_fArc = 0.5f;
};

// A ship's cannon shot; its hit lands as a cannon's.
class cl_Cannonball : public i_Projectile {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Cannonball"; }
  char const* NameOfBaseClass() const override { return "i_Projectile"; }
};

// Anything else thrown or shot at a target.
class cl_ThrownObject : public i_Projectile {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ThrownObject"; }
  char const* NameOfBaseClass() const override { return "i_Projectile"; }
};

}  // namespace yarvo::orvelgameobjects
