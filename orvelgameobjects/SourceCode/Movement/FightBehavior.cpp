#include "orvelgameobjects/FightBehavior.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_FightBehavior, kernel::cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_SimFightBehavior, i_FightBehavior, 0)
YARVO_IMPLEMENT_CLASS(cl_CartFightBehavior, i_FightBehavior, 0)
YARVO_IMPLEMENT_CLASS(cl_BuildingFightBehavior, i_FightBehavior, 0)
YARVO_IMPLEMENT_CLASS(cl_ShipFightBehavior, i_FightBehavior, 0)

// ---- the base ----

i_FightBehavior::i_FightBehavior() = default;
i_FightBehavior::~i_FightBehavior() = default;

float i_FightBehavior::DrawWeapon(int, st_WeaponValues&) { return 0.0f; }
float i_FightBehavior::UnDrawWeapon() { return 0.0f; }
float i_FightBehavior::AttackMelee(int&, float&, float&, float&) { return 0.0f; }
float i_FightBehavior::AttackRanged(int&, float&, cl_WeakPointer<i_Projectile>*) { return 0.0f; }
float i_FightBehavior::DefendMelee(cl_OrvelObject*, int, float, float, float&) { return 0.0f; }
bool i_FightBehavior::IsReadyToStrike() { return false; }
int i_FightBehavior::ChooseWeapon(cl_OrvelObject*) { return -1; }
void i_FightBehavior::InitRenderData() {}
int i_FightBehavior::GetAnimationByState() { return 0; }

cl_OrvelWorld* i_FightBehavior::GetOrvelWorld() const {
  cl_OrvelObject* fighter = m_pFightCtrl ? m_pFightCtrl->GetFightingObject() : nullptr;
  return fighter ? fighter->GetOrvelWorld() : nullptr;
}

float i_FightBehavior::GunDelay(st_WeaponValues const&) const { return 0.0f; }
float i_FightBehavior::DrawGun(cl_OrvelObject*, int, st_WeaponValues&, char const*) { return -1.0f; }
float i_FightBehavior::UnDrawGun(cl_OrvelObject*, char const*) { return -1.0f; }
void i_FightBehavior::StartVisual(char const*, char const*, int, char const*, ...) {}

bool i_FightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) { return kernel::cl_Serializeable::CollectObjects(stream); }
bool i_FightBehavior::Save(kernel::cl_SerializeStream& stream) { return kernel::cl_Serializeable::Save(stream); }
bool i_FightBehavior::Load(kernel::cl_SerializeStream& stream) { return kernel::cl_Serializeable::Load(stream); }
bool i_FightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) { return kernel::cl_Serializeable::LinkObjects(stream); }

// ---- characters ----

cl_SimFightBehavior::cl_SimFightBehavior() = default;
cl_SimFightBehavior::~cl_SimFightBehavior() = default;

bool cl_SimFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_Reserved = 0;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_pSim = yarvo::DynamicCast<cl_Sim>(m_pFightingObject);
  if (!m_pFightingObject || !m_pSim) return false;
  m_spMoveCtrl = m_pSim->GetMoveCtrl();
  if (!m_spMoveCtrl) return false;
  m_bInitialised = true;
  return true;
}

float cl_SimFightBehavior::DrawWeapon(int, st_WeaponValues&) { return -1.0f; }
float cl_SimFightBehavior::UnDrawWeapon() { return -1.0f; }
float cl_SimFightBehavior::AttackMelee(int&, float&, float&, float&) { return 0.0f; }
float cl_SimFightBehavior::AttackRanged(int&, float&, cl_WeakPointer<i_Projectile>*) { return 0.0f; }
float cl_SimFightBehavior::DefendMelee(cl_OrvelObject*, int, float, float, float&) { return -1.0f; }
bool cl_SimFightBehavior::IsReadyToStrike() { return false; }
float cl_SimFightBehavior::GotHit(int, int, float, float) { return m_fWaitTime; }
void cl_SimFightBehavior::Win() { m_fFightExperience = 0.0f; }
void cl_SimFightBehavior::Lose() {}
int cl_SimFightBehavior::ChooseWeapon(cl_OrvelObject*) { return -1; }
bool cl_SimFightBehavior::Update(float) { return m_bInitialised; }
void cl_SimFightBehavior::InitRenderData() {}
int cl_SimFightBehavior::GetAnimationByState() { return -1; }
int cl_SimFightBehavior::SimChooseWeapon(int, int, int) { return -1; }
bool cl_SimFightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) { return i_FightBehavior::CollectObjects(stream); }
bool cl_SimFightBehavior::Save(kernel::cl_SerializeStream& stream) { return i_FightBehavior::Save(stream); }
bool cl_SimFightBehavior::Load(kernel::cl_SerializeStream& stream) { return i_FightBehavior::Load(stream); }
bool cl_SimFightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) { return i_FightBehavior::LinkObjects(stream); }

// ---- carts, buildings, ships ----

#define YARVO_FIGHT_STUBS(cls)                                                                                   \
  cls::cls() = default;                                                                                          \
  cls::~cls() = default;                                                                                         \
  float cls::GotHit(int, int, float, float) { return 0.0f; }                                                     \
  void cls::Win() {}                                                                                             \
  void cls::Lose() {}                                                                                            \
  bool cls::Update(float) { return m_bInitialised; }                                                             \
  bool cls::CollectObjects(kernel::cl_SerializeStream& stream) { return i_FightBehavior::CollectObjects(stream); } \
  bool cls::Save(kernel::cl_SerializeStream& stream) { return i_FightBehavior::Save(stream); }                   \
  bool cls::Load(kernel::cl_SerializeStream& stream) { return i_FightBehavior::Load(stream); }                   \
  bool cls::LinkObjects(kernel::cl_SerializeStream& stream) { return i_FightBehavior::LinkObjects(stream); }
YARVO_FIGHT_STUBS(cl_CartFightBehavior)
YARVO_FIGHT_STUBS(cl_BuildingFightBehavior)
YARVO_FIGHT_STUBS(cl_ShipFightBehavior)
#undef YARVO_FIGHT_STUBS

bool cl_CartFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_bInitialised = true;
  return true;
}
bool cl_BuildingFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_bInitialised = m_pFightingObject != nullptr;
  return m_bInitialised;
}
int cl_BuildingFightBehavior::ChooseWeapon(cl_OrvelObject*) { return EN_WEAPON_BUILDING; }
float cl_BuildingFightBehavior::DrawWeapon(int, st_WeaponValues&) { return -1.0f; }
float cl_BuildingFightBehavior::UnDrawWeapon() { return -1.0f; }
float cl_BuildingFightBehavior::AttackRanged(int&, float&, cl_WeakPointer<i_Projectile>*) { return 0.0f; }
bool cl_BuildingFightBehavior::IsReadyToStrike() { return m_bInitialised; }
bool cl_ShipFightBehavior::Init(cl_FightCtrl*) { return false; }
int cl_ShipFightBehavior::ChooseWeapon(cl_OrvelObject*) { return EN_WEAPON_SHIP_CANNONS; }
float cl_ShipFightBehavior::DrawWeapon(int, st_WeaponValues&) { return -1.0f; }
float cl_ShipFightBehavior::UnDrawWeapon() { return -1.0f; }
float cl_ShipFightBehavior::AttackRanged(int&, float&, cl_WeakPointer<i_Projectile>*) { return 0.0f; }
bool cl_ShipFightBehavior::IsReadyToStrike() { return m_bInitialised; }

}  // namespace yarvo::orvelgameobjects
