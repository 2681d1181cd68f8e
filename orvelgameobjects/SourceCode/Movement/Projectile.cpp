#include "orvelgameobjects/Projectile.h"

#include "orvelgameobjects/OrvelObject.h"
#include "playcore/SimWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_Projectile, playcore::cl_SimObject, 2)
YARVO_IMPLEMENT_CLASS(cl_Cannonball, i_Projectile, 2)
YARVO_IMPLEMENT_CLASS(cl_ThrownObject, i_Projectile, 2)

float i_Projectile::Init(cl_OrvelObject* shooter, cl_OrvelObject* target, kernel::cl_String const& model,
                         float lifetime, float arc, services::cl_Vector3 const& offset) {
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
  m_Offset.Rotate(shooter->GetRotation());
  SetPosition(shooter->GetPosition() + m_Offset);
  SetRotation(shooter->GetRotation());
  return 1.0f;
}

bool i_Projectile::ProcessPhysicsEvent(float time, float elapsed) {
  if (!m_bInitialised || !playcore::cl_SimObject::ProcessPhysicsEvent(time, elapsed) || m_bHasHit || m_bExpired) {
    return false;
  }
  m_fLifetime -= elapsed;
  if (m_fLifetime < 0.0000001f) {
    m_fLifetime = 0.0f;
    m_bExpired = true;
  }
  return true;
}

bool i_Projectile::CleanUp() {
  m_wpShooter = nullptr;
  m_wpTarget = nullptr;
  return playcore::cl_SimObject::CleanUp();
}

bool i_Projectile::IsInvalid() const { return !m_bInitialised || !m_wpShooter.Get() || !m_wpTarget.Get(); }

}  // namespace yarvo::orvelgameobjects
