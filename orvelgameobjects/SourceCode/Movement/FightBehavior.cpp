/*
 * Decides how characters, carts, buildings and ships behave in a fight, through a shared base and
 * a subclass for each kind of fighter. Init takes a cl_FightCtrl, finds the fighting object
 * through it and marks the behaviour ready. Choosing a weapon gives an ID, drawing it fills in its
 * values, and an attack then runs a fight script or spawns a projectile that carries the damage.
 * Characters hold a wait time taken from their animations, which Update counts down before the
 * next strike; guns hand a delay back to the caller instead. Load restores the plain values and
 * LinkObjects the pointers.
 */
#include "orvelgameobjects/FightBehavior.h"

#include <cmath>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "drawcore/AnimatedObject3D.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_FightBehavior, kernel::cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_SimFightBehavior, i_FightBehavior, 0)
YARVO_IMPLEMENT_CLASS(cl_CartFightBehavior, i_FightBehavior, 0)
YARVO_IMPLEMENT_CLASS(cl_BuildingFightBehavior, i_FightBehavior, 0)
YARVO_IMPLEMENT_CLASS(cl_ShipFightBehavior, i_FightBehavior, 0)

namespace {

// Handed to the world with the random draws made here, as the name of the place that asked.
constexpr char const* kFightBehaviorSyncFile = "SourceCode\\Movement\\FightBehavior";
constexpr char const* kSimScript = "Library/anims_fight_sim.lua";
constexpr char const* kBuildingScript = "Library/anims_fight_building.lua";
constexpr char const* kShipScript = "Library/anims_fight_ship.lua";
// Wait times and script results at or below this count as zero, so leftovers of float subtraction
// do not hold a fighter back.
constexpr float kEpsilon = 1e-7f;
// Size of one link ID in a saved record; the Load methods use it to work out how many bytes must
// still be there.
constexpr int kFightBehaviorLinkBytes = 4;
constexpr int kSkillFighting = 4;

using FightBehaviorSchedule = shellkit::i_Script::en_ScheduleType;

// Looked up by node path on each call instead of being kept, so a missing core or manager simply
// gives null and the callers fall back.
shellkit::cl_LuaScriptMgr* ScriptManager() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
              : nullptr;
}

// Runs a function of a fight script with the fighter's script context as its this object; the
// script, or null when it did not come back (no manager, no fighter, or it ended at once).
template <class... Args>
shellkit::cl_LuaScript* RunFightScript(cl_OrvelObject* fighter, char const* file,
                                       char const* function, FightBehaviorSchedule schedule,
                                       char const* format, Args... args) {
  shellkit::cl_LuaScriptMgr* scripts = ScriptManager();
  playcore::cl_ScriptRunContext* context = fighter ? fighter->GetScriptContext() : nullptr;
  if (!scripts || !context) return nullptr;
  return scripts->StartScript(file, function, context, schedule, format, args...);
}

// The fight scripts leave their numbers here under names such as FCAttackValue. A caller reads
// them straight after the script has run, before another script on the same fighter can write over
// them.
playcore::cl_AliasDataHolder* Results(cl_OrvelObject* fighter) {
  playcore::cl_ScriptRunContext* context = fighter ? fighter->GetScriptContext() : nullptr;
  return context ? context->GetDataHolder() : nullptr;
}

// Death always counts; STATE_UNCONSCIOUS counts only when the caller asks for it. The object is
// used unchecked, so callers test the pointer first.
bool Disabled(cl_OrvelObject const* object, bool orUnconscious) {
  return object->GetState(STATE_DEAD) || (orUnconscious && object->GetState(STATE_UNCONSCIOUS));
}

// A hit's damage as the hit effects take it: rounded to a whole number.
int Truncated(float damage) { return static_cast<int>(damage + 0.5f); }

// Takes the number from the world's own generator rather than a local one. Without a fighter or a
// world the result is 0, so a formula that adds a draw falls back to its fixed part. The source
// position passed along is that of this call, the same for all callers.
float Draw(cl_OrvelObject* fighter, float max) {
  auto* world =
      fighter ? yarvo::DynamicCast<playcore::cl_SimWorld>(fighter->GetOrvelWorld()) : nullptr;
  return world ? world->WorldRandf(max, kFightBehaviorSyncFile, __LINE__) : 0.0f;
}

}  // namespace

// ---- the base ----

i_FightBehavior::i_FightBehavior() = default;
i_FightBehavior::~i_FightBehavior() = default;

// The defaults suit a fighter without weapons: it never reports itself ready, chooses -1 for no
// weapon and takes no time over anything. They leave the reference arguments untouched, so a
// caller must set those beforehand.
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

// Resolves the controller's target ID afresh on each call, so a change of target takes effect at
// once. Both 0 and -1 stand for no target. This is not m_TargetID, which is only saved and loaded
// here.
cl_OrvelObject* i_FightBehavior::CurrentTarget() const {
  cl_OrvelWorld* world = GetOrvelWorld();
  int const id = m_pFightCtrl ? m_pFightCtrl->GetCurrentTargetID() : 0;
  if (!world || id == 0 || id == -1) return nullptr;
  return yarvo::DynamicCast<cl_OrvelObject>(world->GetObjectByID(id));
}

// The time comes back through the reference argument, and -1 as the animation means that nothing
// is running. The character methods call this right after a script has started an animation, to
// turn its length into their wait.
float i_FightBehavior::AnimationLength() const {
  if (!m_pFightingObject) return 0.0f;
  float left = 0.0f;
  return m_pFightingObject->GetCurrentRunningAnim(left) == -1 ? 0.0f : left;
}

// Half the reload time is fixed and the other half is the most the draw may add: a reload of 4
// gives 2 plus a draw with a maximum of 2. This keeps guns with equal reload times from firing in
// step.
float i_FightBehavior::GunDelay(st_WeaponValues const& weapon) const {
  return weapon.m_fReload * 0.5f + Draw(m_pFightingObject, weapon.m_fReload * 0.5f);
}

// Shared by buildings and ships, which pass their own fitness as able. A refusal is -1, which a
// caller can tell from a real delay; a second draw without an undraw in between is refused too.
// The weapon is looked up before the drawn flag is set, so an unknown ID changes no state.
float i_FightBehavior::DrawGun(bool able, int weaponID, st_WeaponValues& out,
                               char const* scriptFile) {
  if (!m_bInitialised || m_bWeaponDrawn || !m_pFightingObject || !able) return -1.0f;
  if (!cl_FightCtrl::GetWeaponData(weaponID, out)) return -1.0f;
  m_bWeaponDrawn = true;
  RunFightScript(m_pFightingObject, scriptFile, "DrawWeaponVisual",
                 FightBehaviorSchedule::EN_SCHEDULE_PHYSICSFRAME, "");
  return GunDelay(out);
}

// Only a drawn gun can be put away. The delay comes from the controller's selected weapon, as no
// weapon values are passed in, so the selection should still be in place when this is called.
float i_FightBehavior::UnDrawGun(bool able, char const* scriptFile) {
  if (!m_bInitialised || !m_pFightingObject || !m_bWeaponDrawn || !able) return -1.0f;
  RunFightScript(m_pFightingObject, scriptFile, "UndrawWeaponVisual",
                 FightBehaviorSchedule::EN_SCHEDULE_PHYSICSFRAME, "");
  m_bWeaponDrawn = false;
  return m_pFightCtrl ? GunDelay(*m_pFightCtrl->GetSelectedWeapon()) : 0.0f;
}

// Passes the walk on to the objects this behaviour points to. The subclasses call this first and
// then add their own pointers.
bool i_FightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::CollectObjects(stream)) return false;
  if (m_pFightCtrl) m_pFightCtrl->CollectObjects(stream);
  if (m_pFightingObject) m_pFightingObject->CollectObjects(stream);
  return true;
}

// The order of the values is the record's format: Load must read them in the same order, and
// LinkObjects must take up the links in the order written here, controller first, then fighter.
// Subclasses append their own data after this part.
bool i_FightBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Save(stream)) return false;
  // The experience stands twice; a reader takes the second.
  stream << m_fFightExperience << m_fWaitTime << m_TargetID << m_Reserved << m_fFightExperience
         << m_bWeaponDrawn << m_bInitialised;
  stream.WriteLinkID(m_pFightCtrl);
  stream.WriteLinkID(m_pFightingObject);
  return true;
}

// Everything is read into locals and copied to the members only after the checks, so a rejected
// record leaves the behaviour as it was, though the stream has moved on by then. The two link IDs
// are read here to keep the stream in place; the pointers themselves are set in LinkObjects.
bool i_FightBehavior::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Load(stream)) return false;
  if (stream.BytesLeft() < kRecordBytes) return false;
  float experience = 0.0f, wait = 0.0f;
  int32_t target = -1, reserved = 0;
  bool drawn = false, initialised = false;
  // The extractions run from left to right, so the second experience value overwrites the first in
  // the same local.
  stream >> experience >> wait >> target >> reserved >> experience >> drawn >> initialised;
  stream.ReadLinkID();
  stream.ReadLinkID();
  // A wait that is not a number would never run out.
  if (!std::isfinite(experience) || !std::isfinite(wait)) return false;
  m_fFightExperience = experience;
  m_fWaitTime = wait;
  m_TargetID = target;
  m_Reserved = reserved;
  m_bWeaponDrawn = drawn;
  m_bInitialised = initialised;
  return true;
}

// Links come back in the order in which Save wrote them. An object of an unexpected type turns
// into null through the cast, which is why the methods test these pointers even when
// m_bInitialised was loaded as true.
bool i_FightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::LinkObjects(stream)) return false;
  m_pFightCtrl = yarvo::DynamicCast<cl_FightCtrl>(stream.LinkSerializeable());
  m_pFightingObject = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
  return true;
}

// ---- characters ----

cl_SimFightBehavior::cl_SimFightBehavior() = default;

cl_SimFightBehavior::~cl_SimFightBehavior() {
  // A character that can still move leaves its fighting stance with its fight.
  if (m_pFightingObject && !Disabled(m_pFightingObject, true) && m_spMoveCtrl)
    m_spMoveCtrl->SetActivity(EN_SIMACTIVITY_NONE);
  m_spMoveCtrl = nullptr;
}

// Character effects run only where the character is drawn.
template <class... Args>
void cl_SimFightBehavior::RunVisual(char const* function, char const* format, Args... args) {
  // Returns quietly when there is no model or no 3D object. What the fight's outcome depends on
  // must therefore not go through here, but through the scripts whose results are read back.
  cl_CharacterModel* model = m_pSim ? m_pSim->GetCharModel() : nullptr;
  if (!model || !model->GetObject3D()) return;
  RunFightScript(m_pFightingObject, kSimScript, function,
                 FightBehaviorSchedule::EN_SCHEDULE_RENDERFRAME, format, args...);
}

// The ready flag is set last, after the character and its movement controller have both been
// found. A false return can leave some pointers filled in, so callers should go by the result or
// the flag and not by the pointers.
bool cl_SimFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_Reserved = 0;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_pSim = yarvo::DynamicCast<cl_Sim>(m_pFightingObject);
  if (!m_pFightingObject || !m_pSim) return false;
  m_spMoveCtrl = m_pSim->GetMoveCtrl();
  if (!m_spMoveCtrl) return false;
  InitRenderData();
  m_bInitialised = true;
  return true;
}

// Without an animated object the IDs keep their former values, and AttackRanged tries again as
// long as the throw animation is still below 0.
void cl_SimFightBehavior::InitRenderData() {
  drawcore::i_AnimatedObject3D* animated = m_pSim ? m_pSim->GetAnimatedObject3D() : nullptr;
  if (!animated) return;
  m_AttackTopAnim = animated->GetAnimationID("attack_top");
  m_ThrowAnim = animated->GetAnimationID("throw");
}

// The larger preference decides the kind of weapon, and its size how to fall back. At 2 the kind
// is kept: (2, 0, 0) gives the carried ranged weapon, else the torch; (0, 2, 0) gives the carried
// melee weapon, else the fists. At 1 the other kind is tried: (1, 0, 0) looks for a ranged weapon,
// then goes on as (0, 2, 0), and so ends with the fists if nothing is carried. The result is a
// weapon ID, or -1 for a request that makes no sense.
int cl_SimFightBehavior::SimChooseWeapon(int rangedPreference, int meleePreference, int mode) {
  int const r = rangedPreference, m = meleePreference;
  // Two equal wishes other than 0 have no winner. Two zeros mean no preference and are handled at
  // the end.
  if (r == m && r != 0) return -1;
  int const ranged = r > m ? r : 0;
  int const melee = m > r ? m : 0;
  // Mode 2 is the last resort and looks at nothing the character carries. It always returns a
  // weapon, which is what ends the recursion.
  if (mode == 2) return ranged >= 1 ? EN_WEAPON_TORCH : EN_WEAPON_FISTS;
  // What the character carries of a kind; 0 for nothing.
  auto carried = [this](bool ofRange) {
    int id = 0;
    if (m_pSim) m_pSim->GetWeapon(ofRange, id);
    return id;
  };
  if (ranged == 2) {
    int const id = carried(true);
    return id != 0 ? id : SimChooseWeapon(2, 0, 2);
  }
  if (melee == 2) {
    int const id = carried(false);
    return id != 0 ? id : SimChooseWeapon(0, 2, 2);
  }
  if (ranged == 1) {
    int const id = carried(true);
    return id != 0 ? id : SimChooseWeapon(0, 2, 0);
  }
  if (melee == 1) {
    int const id = carried(false);
    return id != 0 ? id : SimChooseWeapon(1, 0, 0);
  }
  // A preference outside 0 to 2, such as 3, matches no case above and is refused.
  if (ranged != 0 || melee != 0) return -1;
  return SimChooseWeapon(1, 0, 0);
}

// The range test uses the controller's current target, not the argument. With a minimum range of
// 300 and a target 200 away, the ranged choice is replaced by the carried melee weapon or the
// fists. Without a target the first choice stands. An ID without weapon data gives -1.
int cl_SimFightBehavior::ChooseWeapon(cl_OrvelObject* /*target*/) {
  if (!m_bInitialised || !m_pSim) return -1;
  // Against a building a character throws: what it carries, else the torch.
  bool const building = m_pFightCtrl && m_pFightCtrl->IsEngagingBuilding();
  int const chosen = building ? SimChooseWeapon(2, 0, 0) : SimChooseWeapon(1, 0, 0);
  st_WeaponValues weapon;
  if (!cl_FightCtrl::GetWeaponData(chosen, weapon)) return -1;
  if (!weapon.m_bRanged) return chosen;
  // Too close for the ranged weapon: hand to hand.
  cl_OrvelObject* target = CurrentTarget();
  if (target &&
      m_pFightingObject->GetXZDistanceTo(target) < static_cast<float>(weapon.m_MinRange)) {
    int const close = SimChooseWeapon(0, 2, 0);
    st_WeaponValues closeWeapon;
    return cl_FightCtrl::GetWeaponData(close, closeWeapon) ? close : -1;
  }
  return chosen;
}

// Sets the stance that later picks between the armed and unarmed scripts, and takes the wait from
// the draw animation. If the script does not come back, the weapon still counts as drawn and the
// earlier wait is returned. A refusal is -1.
float cl_SimFightBehavior::DrawWeapon(int weaponID, st_WeaponValues& out) {
  if (!m_bInitialised || m_bWeaponDrawn || !m_pSim || Disabled(m_pFightingObject, true))
    return -1.0f;
  if (!cl_FightCtrl::GetWeaponData(weaponID, out)) return -1.0f;
  // The torch counts as unarmed along with the fists, so a character holding it uses the unarmed
  // scripts and can throw in AttackRanged.
  m_bUnarmed = weaponID == EN_WEAPON_FISTS || weaponID == EN_WEAPON_TORCH;
  if (m_spMoveCtrl)
    m_spMoveCtrl->SetActivity(m_bUnarmed ? EN_SIMACTIVITY_FIGHTING_UNARMED
                                         : EN_SIMACTIVITY_FIGHTING);
  m_bWeaponDrawn = true;
  int const unarmed = m_bUnarmed ? 1 : 0;
  if (RunFightScript(m_pFightingObject, kSimScript, "DrawWeapon",
                     FightBehaviorSchedule::EN_SCHEDULE_UNSCHEDULED, "i", unarmed)) {
    m_fWaitTime = AnimationLength();
    RunVisual("DrawWeaponVisual", "i", unarmed);
  }
  return m_fWaitTime;
}

// The fighting activity ends before the other checks, so a character leaves its stance even when
// no weapon was drawn or it is disabled and the method returns -1.
float cl_SimFightBehavior::UnDrawWeapon() {
  if (!m_bInitialised || !m_pSim) return -1.0f;
  if (m_spMoveCtrl) m_spMoveCtrl->SetActivity(EN_SIMACTIVITY_NONE);
  if (!m_bWeaponDrawn || Disabled(m_pFightingObject, true)) return -1.0f;
  int const unarmed = m_bUnarmed ? 1 : 0;
  if (RunFightScript(m_pFightingObject, kSimScript, "UndrawWeapon",
                     FightBehaviorSchedule::EN_SCHEDULE_UNSCHEDULED, "i", unarmed)) {
    m_fWaitTime = AnimationLength();
    RunVisual("UndrawWeaponVisual", "i", unarmed);
  }
  m_bWeaponDrawn = false;
  return m_fWaitTime;
}

// The script decides the attack and leaves animation, strength, damage and length in the data
// holder. They are copied only if an animation is really running; otherwise value stays 0 and the
// other three keep what the caller put in.
float cl_SimFightBehavior::AttackMelee(int& anim, float& value, float& damage, float& length) {
  value = 0.0f;
  if (!m_bInitialised) return 0.0f;
  if (!ScriptManager()) return m_fWaitTime;
  double const weaponDamage = m_pFightCtrl ? m_pFightCtrl->GetSelectedWeapon()->m_fDamage : 0.0f;
  char const* function = m_bUnarmed ? "AttackUnarmed" : "AttackArmed";
  if (RunFightScript(m_pFightingObject, kSimScript, function,
                     FightBehaviorSchedule::EN_SCHEDULE_UNSCHEDULED, "f", weaponDamage) &&
      m_pFightingObject->GetScriptContext()) {
    m_fWaitTime = AnimationLength();
    playcore::cl_AliasDataHolder* results = Results(m_pFightingObject);
    if (results && m_fWaitTime > kEpsilon) {
      anim = static_cast<int>(results->GetDataFloat("FCAttackAnim"));
      value = results->GetDataFloat("FCAttackValue");
      damage = results->GetDataFloat("FCAttackDamage");
      length = results->GetDataFloat("FCAttackLenght");
    }
  }
  return m_fWaitTime;
}

// The script gets the incoming blow and may change its damage, which goes back through the
// reference. A refusal is -1 and leaves the damage alone. If the current target is missing or is
// no cl_MovingSimObject, the attacker is not compared with it and the parry goes ahead.
float cl_SimFightBehavior::DefendMelee(cl_OrvelObject* attacker, int anim, float length,
                                       float value, float& damage) {
  if (!m_bInitialised || !attacker) return -1.0f;
  // Only the one it fights is parried.
  auto* target = yarvo::DynamicCast<cl_MovingSimObject>(CurrentTarget());
  if (target && target != attacker) return -1.0f;
  if (!ScriptManager()) return m_fWaitTime;
  char const* function = m_bUnarmed ? "BlockUnarmed" : "BlockArmed";
  if (RunFightScript(m_pFightingObject, kSimScript, function,
                     FightBehaviorSchedule::EN_SCHEDULE_UNSCHEDULED, "ifff", anim,
                     static_cast<double>(value), static_cast<double>(damage),
                     static_cast<double>(length)) &&
      m_pFightingObject->GetScriptContext()) {
    m_fWaitTime = AnimationLength();
    playcore::cl_AliasDataHolder* results = Results(m_pFightingObject);
    if (results && m_fWaitTime > kEpsilon) {
      float const result = results->GetDataFloat("FCDefenseResult");
      damage = results->GetDataFloat("FCDefenseDamage");
      // Only a positive result shows the parry. The effect's name is built from the script's own,
      // so BlockArmed needs a BlockArmedVisual beside it in the script file.
      if (result > kEpsilon) {
        kernel::cl_String const visual = kernel::cl_String(function) + "Visual";
        int const sound = m_pFightCtrl ? m_pFightCtrl->GetSelectedWeapon()->m_SoundType : -1;
        RunVisual(visual.GetBuffer(), "ii", anim, sound);
      }
    }
  }
  return m_fWaitTime;
}

// The damage returned is 0 because the projectile carries it as payload; counting both would hurt
// the target twice. The weapon's damage is the floor and the skill widens the draw: damage 10 and
// skill 3 give 10 plus a draw with a maximum of 30. Without a character system the skill counts as
// 1.
float cl_SimFightBehavior::AttackRanged(int& anim, float& damage,
                                        cl_WeakPointer<i_Projectile>* projectile) {
  if (!m_bInitialised) return 0.0f;
  damage = 0.0f;
  anim = 3;
  // A loaded behaviour finds its animations when it first needs them.
  if (m_ThrowAnim < 0) InitRenderData();
  m_fWaitTime = m_pSim ? m_pSim->PlayAnimation(m_ThrowAnim, 0, 1.0f) : 0.0f;
  cl_CharacterSystem* character = m_pSim ? m_pSim->GetCharacterSystem() : nullptr;
  float const skill = static_cast<float>(character ? character->GetSkillValue(kSkillFighting) : 1);
  st_WeaponValues const* weapon = m_pFightCtrl ? m_pFightCtrl->GetSelectedWeapon() : nullptr;
  float const base = weapon ? weapon->m_fDamage : 0.0f;
  float const payload = base + Draw(m_pFightingObject, base * skill);
  // Only the unarmed stance throws an object here, but the random draw above is made either way.
  // The caller's pointer is set even when the spawn gave null, so it does not keep an earlier
  // projectile.
  if (m_bUnarmed && m_pFightingObject) {
    i_Projectile* thrown = m_pFightingObject->SpawnProjectile(EN_PROJECTILE_THROWN_OBJECT);
    if (thrown) thrown->SetPayload(payload);
    if (projectile) *projectile = thrown;
    if (m_pSim && weapon) m_pSim->SetHandObject(false, weapon->m_Model.GetBuffer());
  }
  return m_fWaitTime;
}

// The -1 that Update leaves behind also passes this test, so a character can strike again before
// GetAnimationByState has picked it up.
bool cl_SimFightBehavior::IsReadyToStrike() {
  return m_bInitialised && m_pFightCtrl && m_fWaitTime <= kEpsilon;
}

// A running animation is not interrupted: while a wait is left, the hit plays nothing and the
// remaining time is returned. The damage is used only for the visual effect and is not taken from
// the character here.
float cl_SimFightBehavior::GotHit(int attackAnim, int soundType, float damage, float length) {
  if (m_fWaitTime > kEpsilon || !ScriptManager()) return m_fWaitTime;
  char const* function = m_bUnarmed ? "HitUnarmed" : "HitArmed";
  if (RunFightScript(m_pFightingObject, kSimScript, function,
                     FightBehaviorSchedule::EN_SCHEDULE_UNSCHEDULED, "if", attackAnim,
                     static_cast<double>(length))) {
    m_fWaitTime = AnimationLength();
    kernel::cl_String const visual = kernel::cl_String(function) + "Visual";
    RunVisual(visual.GetBuffer(), "ii", soundType, Truncated(damage));
  }
  return m_fWaitTime;
}

// Shows and awards the same whole number: 12.7 gathered points give 12. The store is then emptied,
// so the fraction is not carried into the next fight and a second call awards nothing.
void cl_SimFightBehavior::Win() {
  if (m_fFightExperience > 0.9f && m_pSim) {
    int const experience = static_cast<int>(m_fFightExperience);
    cl_OrvelWorld::t_Argument const none{};
    cl_OrvelWorld::ShowOverheadSymbol(nullptr, m_pSim, 0, "@L%1n$S[2003]", false, true, false,
                                      cl_OrvelWorld::t_Argument(experience), none, none, none,
                                      none);
    if (cl_CharacterSystem* character = m_pSim->GetCharacterSystem())
      character->IncrementXP(static_cast<float>(experience));
  }
  m_fFightExperience = 0.0f;
}

void cl_SimFightBehavior::Lose() {}

// With 0.05 left and a step of 0.1 the wait falls to -0.05 and is set to -1. Later updates leave
// that alone, so the mark lasts until GetAnimationByState reads it or a new animation sets another
// wait.
bool cl_SimFightBehavior::Update(float dt) {
  if (!m_bInitialised) return false;
  if (m_fWaitTime > kEpsilon) {
    m_fWaitTime -= dt;
    // -1 marks the wait that has just run out, for GetAnimationByState.
    if (m_fWaitTime < kEpsilon) m_fWaitTime = -1.0f;
  }
  return true;
}

// Reading has an effect: the first call after a wait has run out returns 1 and clears the mark,
// and the next returns -1. A second reader would therefore miss the event.
int cl_SimFightBehavior::GetAnimationByState() {
  if (m_fWaitTime < 0.0f) {
    m_fWaitTime = 0.0f;
    return 1;
  }
  return -1;
}

// After Init the character is the same object as the base's fighting object, so it receives this
// call twice.
bool cl_SimFightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::CollectObjects(stream)) return false;
  if (m_pSim) m_pSim->CollectObjects(stream);
  if (m_spMoveCtrl) m_spMoveCtrl->CollectObjects(stream);
  return true;
}

bool cl_SimFightBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::Save(stream)) return false;
  stream << m_bUnarmed;
  stream.WriteLinkID(m_pSim);
  stream.WriteLinkID(m_spMoveCtrl.Get());
  return true;
}

// Beyond the base record there must be one byte for the unarmed flag and two link IDs. A field
// added to Save has to be counted here as well.
bool cl_SimFightBehavior::Load(kernel::cl_SerializeStream& stream) {
  // The whole record is checked before the base reads, so that a short one changes nothing.
  if (stream.BytesLeft() < kRecordBytes + 1 + 2 * kFightBehaviorLinkBytes) return false;
  if (!i_FightBehavior::Load(stream)) return false;
  stream >> m_bUnarmed;
  stream.ReadLinkID();
  stream.ReadLinkID();
  return true;
}

// The base takes its two links first, then come the character and its movement controller, in the
// order of Save.
bool cl_SimFightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::LinkObjects(stream)) return false;
  m_pSim = yarvo::DynamicCast<cl_Sim>(stream.LinkSerializeable());
  m_spMoveCtrl = yarvo::DynamicCast<cl_MovementCtrl>(stream.LinkSerializeable());
  return true;
}

// ---- carts ----

cl_CartFightBehavior::cl_CartFightBehavior() = default;
cl_CartFightBehavior::~cl_CartFightBehavior() = default;

// Succeeds even if the fighter is no cart; the other cart methods therefore test m_pCart
// themselves.
bool cl_CartFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_Reserved = 0;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_pCart = yarvo::DynamicCast<cl_Cart>(m_pFightingObject);
  m_bInitialised = true;
  return true;
}

float cl_CartFightBehavior::GotHit(int, int, float, float) { return 0.0f; }
void cl_CartFightBehavior::Win() {}

// The battle is called off on the cart itself, while the driver, if there is one, is marked as
// attacked so that the event is known beyond the fight.
void cl_CartFightBehavior::Lose() {
  if (!m_pCart) return;
  m_pCart->BattleAbort();
  if (cl_Sim* driver = m_pCart->GetOperator()) driver->SetState(STATE_DRIVERATTACKED, true);
}

// The elapsed time is ignored, as a cart has no wait to count down; its escort is checked on every
// update instead.
bool cl_CartFightBehavior::Update(float) {
  if (!m_bInitialised) return false;
  if (m_pCart) m_pCart->CheckEscort();
  return true;
}

bool cl_CartFightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::CollectObjects(stream)) return false;
  if (m_pCart) m_pCart->CollectObjects(stream);
  return true;
}

bool cl_CartFightBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::Save(stream)) return false;
  stream.WriteLinkID(m_pCart);
  return true;
}

bool cl_CartFightBehavior::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < kRecordBytes + kFightBehaviorLinkBytes) return false;
  if (!i_FightBehavior::Load(stream)) return false;
  stream.ReadLinkID();
  return true;
}

bool cl_CartFightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::LinkObjects(stream)) return false;
  m_pCart = yarvo::DynamicCast<cl_Cart>(stream.LinkSerializeable());
  return true;
}

// ---- buildings ----

cl_BuildingFightBehavior::cl_BuildingFightBehavior() = default;
cl_BuildingFightBehavior::~cl_BuildingFightBehavior() = default;

// AsBuilding gives a building handle of its own type, and BuildingObject turns it back wherever
// the plain object is needed, as for states and saving.
bool cl_BuildingFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_Reserved = 0;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_pBuilding = AsBuilding(m_pFightingObject);
  if (!m_pBuilding) return false;
  m_bInitialised = true;
  return true;
}

// Goes by the target passed in, unlike the characters, so the caller must hand over the object it
// means to fire at.
int cl_BuildingFightBehavior::ChooseWeapon(cl_OrvelObject* target) {
  return yarvo::DynamicCast<cl_Ship>(target) ? EN_WEAPON_BUILDING_VS_SHIP : EN_WEAPON_BUILDING;
}

float cl_BuildingFightBehavior::DrawWeapon(int weaponID, st_WeaponValues& out) {
  return DrawGun(m_pBuilding && !Disabled(BuildingObject(m_pBuilding), false), weaponID, out,
                 kBuildingScript);
}

float cl_BuildingFightBehavior::UnDrawWeapon() {
  return UnDrawGun(m_pBuilding && !Disabled(BuildingObject(m_pBuilding), true), kBuildingScript);
}

// The whole payload is random, with building level times weapon damage as its maximum: level 3 and
// damage 20 give a draw up to 60. The ball carries the damage, so the reference is set to 0. A
// building that is not military returns before touching the arguments.
float cl_BuildingFightBehavior::AttackRanged(int& anim, float& damage,
                                             cl_WeakPointer<i_Projectile>* projectile) {
  // Only military buildings have guns.
  if (!m_bInitialised || !m_pBuilding || BuildingClass(m_pBuilding) != EN_BUILDINGCLASS_MILITARY)
    return 0.0f;
  damage = 0.0f;
  anim = 4;
  float const weaponDamage = m_pFightCtrl ? m_pFightCtrl->GetSelectedWeapon()->m_fDamage : 0.0f;
  float const payload =
      Draw(m_pFightingObject, static_cast<float>(BuildingLevel(m_pBuilding)) * weaponDamage);
  if (m_pFightingObject) {
    i_Projectile* ball = m_pFightingObject->SpawnProjectile(EN_PROJECTILE_CANNONBALL);
    if (ball) ball->SetPayload(payload);
    if (projectile) *projectile = ball;
  }
  RunFightScript(m_pFightingObject, kBuildingScript, "AttackRangedVisual",
                 FightBehaviorSchedule::EN_SCHEDULE_PHYSICSFRAME, "f",
                 static_cast<double>(payload));
  return 0.0f;
}

// No reload is tracked here. The caller has to space the shots, using the delay returned by
// DrawWeapon.
bool cl_BuildingFightBehavior::IsReadyToStrike() { return m_bInitialised; }

// Animation 4 is the number that buildings and ships report for their own shots, while a
// character's throw reports 3 and so has no effect here. The result is a fixed 2, not a length
// measured from an animation.
float cl_BuildingFightBehavior::GotHit(int attackAnim, int soundType, float damage, float) {
  // Walls shake only under cannonballs.
  if (attackAnim != 4) return 0.0f;
  RunFightScript(m_pFightingObject, kBuildingScript, "HitArmedVisual",
                 FightBehaviorSchedule::EN_SCHEDULE_PHYSICSFRAME, "ii", soundType,
                 Truncated(damage));
  return 2.0f;
}

void cl_BuildingFightBehavior::Win() {}
void cl_BuildingFightBehavior::Lose() {
  if (m_pBuilding) BuildingObject(m_pBuilding)->BattleAbort();
}
bool cl_BuildingFightBehavior::Update(float) { return m_bInitialised; }

bool cl_BuildingFightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::CollectObjects(stream)) return false;
  if (m_pBuilding) BuildingObject(m_pBuilding)->CollectObjects(stream);
  return true;
}

bool cl_BuildingFightBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::Save(stream)) return false;
  stream.WriteLinkID(BuildingObject(m_pBuilding));
  return true;
}

bool cl_BuildingFightBehavior::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < kRecordBytes + kFightBehaviorLinkBytes) return false;
  if (!i_FightBehavior::Load(stream)) return false;
  stream.ReadLinkID();
  return true;
}

bool cl_BuildingFightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::LinkObjects(stream)) return false;
  m_pBuilding = AsBuilding(stream.LinkSerializeable());
  return true;
}

// ---- ships ----

cl_ShipFightBehavior::cl_ShipFightBehavior() = default;
cl_ShipFightBehavior::~cl_ShipFightBehavior() = default;

// A ship without a movement controller is turned down, and the ready flag stays unset.
bool cl_ShipFightBehavior::Init(cl_FightCtrl* controller) {
  m_pFightCtrl = controller;
  m_Reserved = 0;
  m_pFightingObject = controller ? controller->GetFightingObject() : nullptr;
  m_pShip = yarvo::DynamicCast<cl_Ship>(m_pFightingObject);
  if (!m_pShip) return false;
  m_spMoveCtrl = m_pShip->GetMoveCtrl();
  if (!m_spMoveCtrl) return false;
  m_bInitialised = true;
  return true;
}

int cl_ShipFightBehavior::ChooseWeapon(cl_OrvelObject*) { return EN_WEAPON_SHIP_CANNONS; }

float cl_ShipFightBehavior::DrawWeapon(int weaponID, st_WeaponValues& out) {
  return DrawGun(m_pShip && !Disabled(m_pShip, true), weaponID, out, kShipScript);
}

float cl_ShipFightBehavior::UnDrawWeapon() {
  return UnDrawGun(m_pShip && !Disabled(m_pShip, true), kShipScript);
}

// Weapon damage times the number of cannons is the most a broadside can draw. With damage 10 and 6
// cannons that is 60; a modifier of 1.25 then adds a fixed 15, so the payload lies between 15 and
// 75. The ball carries it, and damage is returned as 0.
float cl_ShipFightBehavior::AttackRanged(int& anim, float& damage,
                                         cl_WeakPointer<i_Projectile>* projectile) {
  if (!m_bInitialised) return 0.0f;
  damage = 0.0f;
  anim = 4;
  float const weaponDamage = m_pFightCtrl ? m_pFightCtrl->GetSelectedWeapon()->m_fDamage : 0.0f;
  float const cannons = m_pShip ? m_pShip->GetValueFloat("ShipCannonCntBase") : 0.0f;
  float const base = weaponDamage * cannons;
  float payload = Draw(m_pFightingObject, base);
  // Better guns add their share of the broadside's most.
  int const modID = playcore::lookup::impact::Name2ID("ShipCannonMod");
  // The ID is tested before the cast to unsigned, since a negative one would turn into a huge
  // index. Without a usable ID the modifier is 0, and anything up to 1 adds nothing, so it can
  // raise the payload but not lower it.
  float const mod = m_pShip && modID >= 0 ? m_pShip->GetImpact(static_cast<uint32_t>(modID)) : 0.0f;
  if (mod > 1.0f) payload += (mod - 1.0f) * base;
  if (m_pFightingObject) {
    i_Projectile* ball = m_pFightingObject->SpawnProjectile(EN_PROJECTILE_CANNONBALL);
    if (ball) ball->SetPayload(payload);
    if (projectile) *projectile = ball;
  }
  RunFightScript(m_pFightingObject, kShipScript, "AttackRangedVisual",
                 FightBehaviorSchedule::EN_SCHEDULE_PHYSICSFRAME, "f",
                 static_cast<double>(payload));
  return 0.0f;
}

bool cl_ShipFightBehavior::IsReadyToStrike() { return m_bInitialised; }

// Unlike a building, a ship reacts to a hit of any kind; the attack animation is ignored.
float cl_ShipFightBehavior::GotHit(int, int soundType, float damage, float) {
  RunFightScript(m_pFightingObject, kShipScript, "HitArmedVisual",
                 FightBehaviorSchedule::EN_SCHEDULE_PHYSICSFRAME, "ii", soundType,
                 Truncated(damage));
  return 2.0f;
}

void cl_ShipFightBehavior::Win() {}
void cl_ShipFightBehavior::Lose() {
  if (m_pShip) m_pShip->BattleAbort();
}
bool cl_ShipFightBehavior::Update(float) { return m_bInitialised; }

bool cl_ShipFightBehavior::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::CollectObjects(stream)) return false;
  if (m_pShip) m_pShip->CollectObjects(stream);
  return true;
}

bool cl_ShipFightBehavior::Save(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::Save(stream)) return false;
  stream.WriteLinkID(m_pShip);
  return true;
}

// The length is checked for the base part and the ship's link together before anything is read, so
// a record cut off in the link does not leave half of it loaded.
bool cl_ShipFightBehavior::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < kRecordBytes + kFightBehaviorLinkBytes) return false;
  if (!i_FightBehavior::Load(stream)) return false;
  stream.ReadLinkID();
  return true;
}

bool cl_ShipFightBehavior::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_FightBehavior::LinkObjects(stream)) return false;
  m_pShip = yarvo::DynamicCast<cl_Ship>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
