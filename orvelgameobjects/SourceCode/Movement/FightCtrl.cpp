/*
 * Drives one fighter through a fight as a state machine: draw a weapon, approach the target,
 * strike, recover, approach again, until the fight has a result and the machine rests in its ended
 * state. Init must succeed first, then EngageTarget takes the task and the target, and
 * ProcessUpdate, called over and over, runs the states, the behaviour and the win check in that
 * order. The states pass control on through SetState and through delayed messages the fighter
 * sends itself, while the behaviour object chooses weapons and carries out the blows. The target
 * is held by its ID and looked up anew at each use, so states must cope with its absence. The
 * result in m_eResult has to be set before the ended state is entered, as that state settles an
 * open one.
 */
#include "orvelgameobjects/FightCtrl.h"

#include <cmath>
#include <cstring>

#include "../World/RecordBounds.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/Task.h"
#include "services/MathsDeterministic.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

// The 3 matches the record layout that Save writes. Load branches on the version found in the
// stream, so a field added to the record needs a higher number here and a further branch there.
YARVO_IMPLEMENT_CLASS(cl_FightCtrl, playcore::i_StateMachine, 3)

namespace {

using playcore::SM_EVENT_ENTER;
using playcore::SM_EVENT_EXIT;
using playcore::SM_EVENT_MESSAGE;
using playcore::SM_EVENT_UPDATE;

// Waits, damages and lengths up to about this size count as zero, so that float comparisons do not
// hang on rounding.
constexpr float kFightCtrlEpsilon = 0.0000001f;
// Used in both directions by the ship's broadside check: the heading is divided by it to get
// radians, and the arc cosine multiplied by it to get degrees back.
constexpr float kRadToDegree = 57.29747f;
// What the fighter must face: within this many degrees of the strike point.
constexpr float kStrikeAngle = 20.0f;
// A ship strikes broadside: the target this far off its bow.
constexpr float kBroadsideMin = 70.0f;
constexpr float kBroadsideMax = 110.0f;
// How long state 8 lets the fighter run before it leaves the battle, and how far from its target
// a computer fighter keeps fighting there.
constexpr float kMoveAwayTime = 8.0f;
constexpr float kMoveAwayReach = 3000.0f;
// The recovery after a ranged attack without a projectile, and the fallback that ends it.
constexpr float kRangedRecovery = 2.0f;
constexpr float kRangedRecoveryLimit = 4.0f;
// A melee strike's default length and the random pause after it.
constexpr float kMeleeLength = 1.5f;
constexpr float kMeleePause = 3.0f;
// The burning torch a sim holds while it prepares a throw.
constexpr char kTorchInHand[] = "weapons/ANIM_torchparticles.nif";
// A flight goal closer than this is not worth running to.
constexpr float kMinFleeDistance = 2.0f;
constexpr char kFightScript[] = "Library/anims_fight_sim.lua";
constexpr char kXPScript[] = "library/xp.lua";

// a − b brought into (−360, 360) the way the facing checks compare headings (degrees).
float AngleDiff(float a, float b) {
  // Corrects by a single turn, which is enough for two headings that both lie in 0 to 360. With a
  // = 350 and b = 10 the second test holds and gives 350 - 360 - 10 = -20; with a = 10 and b = 350
  // the first gives 10 + 360 - 350 = 20.
  if (a + 180.0f < b) return a + 360.0f - b;
  if (a - 180.0f > b) return a - 360.0f - b;
  return a - b;
}

// x − n·y with n the quotient truncated towards zero, less one for a negative x.
float PositiveFMod(float x, float y) {
  // For x = 370 and y = 360 n is 1 and the result 10; for x = -10 the quotient truncates to 0, n
  // becomes -1 and the result is 350. The caller here passes an absolute value, so it stays on the
  // first path.
  float n = std::trunc(x / y);
  if (x < 0.0f) n -= 1.0f;
  return x - n * y;
}

bool CarriesImpact(cl_OrvelObject const& object, char const* name) {
  int const id = playcore::lookup::impact::Name2ID(name);
  // A negative ID stands for a name without an impact. It must be caught before the cast, which
  // would turn it into a huge unsigned ID.
  return id >= 0 && object.HasImpact(static_cast<uint32_t>(id));
}

bool IsPeaceful(cl_OrvelObject const& object) { return CarriesImpact(object, "Peaceful"); }

bool IsExactly(cl_Root const* object, st_ObjectCreateStruct const& cs) {
  // Compares the address of the class record, so an object of a derived class with a record of its
  // own does not match, where a DynamicCast would accept it.
  return object && object->GetCreateStruct() == &cs;
}

// A state that waits out its animation, or its step message, goes on to approach the target.
bool AwaitApproach(cl_FightCtrl& ctrl, playcore::StateMachineEvent event,
                   playcore::MSG_Name message) {
  switch (event) {
    case SM_EVENT_UPDATE: {
      float length = 0.0f;
      // An index of -1 means that no animation is running. Whichever comes first, the end of the
      // animation or the step message, moves the fighter on.
      if (ctrl.GetFightingObject()->GetCurrentRunningAnim(length) == -1) {
        ctrl.SetState(cl_FightCtrl::kStateApproach);
      }
      return true;
    }
    case SM_EVENT_MESSAGE:
      if (message != cl_FightCtrl::kMsgStep) return false;
      ctrl.SetState(cl_FightCtrl::kStateApproach);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The start position is allocated once for the life of the control. EngageTarget writes into it
// and Load reads into it, both without a null check.
cl_FightCtrl::cl_FightCtrl() : m_spStartPosition(new playcore::cl_Position()) {}

cl_FightCtrl::~cl_FightCtrl() {
  // CleanUp clears the flag itself, so a control cleaned up earlier is not wound down, or counted
  // in the statistics, a second time.
  if (m_bInitialised) CleanUp();
}

// ---- binding ----

bool cl_FightCtrl::Init(char const* behaviorClass, cl_OrvelObject* object) {
  // Binds the control once: a second call on an initialised control is refused. The behaviour is
  // created by class name, so a name that yields no i_FightBehavior also fails here.
  if (m_bInitialised || !behaviorClass || !*behaviorClass || !object) return false;
  cl_OrvelWorld* world = object->GetOrvelWorld();
  if (!world) return false;
  cl_Root* made = cl_ClassRegistrar::CreateObject(behaviorClass);
  auto* behavior = yarvo::DynamicCast<i_FightBehavior>(made);
  if (!behavior) {
    // No smart pointer holds the object yet, so it has to be deleted by hand. If nothing was
    // created, this deletes a null pointer, which does nothing.
    delete made;
    return false;
  }
  // These members must be set before the behaviour's Init, which receives this control and may ask
  // it for its object or world. If either Init fails, they are all reset, so the control is as
  // unbound as before.
  m_pFightingObject = object;
  m_wpWorld = world;
  m_spBehavior = behavior;
  m_pMovingObject = yarvo::DynamicCast<cl_MovingSimObject>(object);
  if (!m_spBehavior->Init(this) || !i_StateMachine::Init(object)) {
    m_spBehavior = nullptr;
    m_pFightingObject = nullptr;
    m_pMovingObject = nullptr;
    m_wpWorld = nullptr;
    return false;
  }
  // A ship gets chase limits of its own. Base and current value are set together, since
  // EngageTarget copies the base over the current one at the start of a fight.
  if (std::strcmp(behaviorClass, "cl_ShipFightBehavior") == 0) {
    m_bShipFight = true;
    m_fChaseTimeBase = m_fChaseTime = kShipChaseTime;
    m_fChaseDistanceBase = m_fChaseDistance = kShipChaseDistance;
  }
  SetState(kStateStart);
  m_Reserved = 0;
  m_pScriptContext = object->GetScriptContext();
  // Set last: EngageTarget, ProcessUpdate, Stop and Lose refuse to work until this flag is true.
  m_bInitialised = true;
  return true;
}

bool cl_FightCtrl::CleanUp() {
  if (!m_bInitialised) return false;
  // While the battle still has another enemy for this fighter, weapon, hand object and alignment
  // are left alone, so that the next fight can go on with the weapon in hand.
  if (m_pFightingObject && !HasNextEnemy()) {
    if (m_pMovingObject) m_pMovingObject->AlignTo(nullptr);
    if (auto* sim = yarvo::DynamicCast<cl_Sim>(m_pFightingObject)) sim->SetHandObject(false, "");
    ClearSelectedWeapon();
  }
  // A fighter that died in the fight is a unit lost to its dynasty.
  if (m_pFightingObject && m_pFightingObject->GetState(STATE_DEAD)) {
    if (cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find()) {
      statistics->Add2ValueUnitLost(m_pFightingObject->GetDynastyId());
    }
  }
  m_spBehavior = nullptr;
  m_spFightTask = nullptr;
  // With the flag cleared a repeated call returns false at the top, which keeps a dead fighter
  // from being counted as lost twice.
  m_bInitialised = false;
  return true;
}

// ---- engaging ----

bool cl_FightCtrl::EngageTarget(cl_FightTask* task) {
  if (!m_bInitialised || !task) return false;
  m_spFightTask = task;
  cl_OrvelObject* target = task->GetTarget();
  if (!target) return false;
  // Storing the ID instead of a pointer means that a target removed from the world later shows up
  // as null in GetCurrentTarget, not as a dangling pointer.
  m_iTargetID = target->GetID();
  m_iFightKind = task->GetFightType();
  m_bEngagingBuilding = yarvo::DynamicCast<cl_Building>(target) != nullptr;
  float const floor =
      m_bEngagingBuilding ? s_fForcedMinimumHealth_SUBDUE_BUILDING : s_fForcedMinimumHealth_SUBDUE;
  // The HP at which CheckWinConditions takes the target for beaten. A floor of 0.25 and 200
  // maximum HP, for example, would end an EN_FIGHTSTYLE_FIGHT at 50 HP; the other kinds run down
  // to 0.
  m_fMinimumTargetHP = m_iFightKind == EN_FIGHTSTYLE_FIGHT ? target->GetMaxHP() * floor : 0.0f;
  // StateApproach halves both values with each repeated chase and StateMovingAway overwrites the
  // time, so a new fight has to start from the bases again.
  m_fChaseDistance = m_fChaseDistanceBase;
  m_fChaseTime = m_fChaseTimeBase;
  // Remembers where the fighter stood when the fight began; StateReturn runs back to this place
  // once a chase is given up.
  m_spStartPosition->SetPosition(m_pFightingObject->GetPosition());
  m_spStartPosition->SetRotation(m_pFightingObject->GetRotation());
  m_spStartPosition->SetMoveAreaID(m_pFightingObject->GetMoveAreaID());
  if (m_pScriptContext) {
    if (playcore::cl_AliasDataHolder* holder = m_pScriptContext->GetDataHolder()) {
      // Scripts that run in this fighter's context find the target under this alias.
      holder->AddAlias("Destination", target, false);
    }
  }
  // The fight task follows this result: from here on the fight goes on until it is decided.
  m_eResult = EN_FIGHT_GOES_ON;
  // Has to follow the assignments of the task and the result: HoldBuildingTarget does nothing for
  // a fight that lacks a task or is not marked as going on.
  HoldBuildingTarget(true);
  SetState(kStateDraw);
  return true;
}

// ---- the state machine ----

bool cl_FightCtrl::States(playcore::StateMachineEvent event,
                          playcore::cl_StateMachineMsgObject* message, int state) {
  // Sends each event to the handler of the given state. Since the world, the behaviour and the
  // fighting object are checked here, the handlers use them without checks of their own.
  if (!m_wpWorld.Get() || !m_spBehavior || !m_pFightingObject) return false;
  // Leaving a state does no work in any state. Whatever has to be tidied up, such as a torch or a
  // prepared projectile, is therefore handled by the state that follows.
  if (event == SM_EVENT_EXIT) return true;
  // Events other than messages carry the name 0; the handlers test the event before they look at
  // the name.
  playcore::MSG_Name const name = event == SM_EVENT_MESSAGE && message ? message->GetMsgName() : 0;
  switch (state) {
    case kStateStart:
      if (event == SM_EVENT_UPDATE) SetState(kStateDraw);
      return event == SM_EVENT_UPDATE || event == SM_EVENT_ENTER;
    case kStateDraw:
      return StateDraw(event, name);
    case kStateWeaponDrawn:
      return StatePresent(event, name);
    case kStateWeaponStored:
      return StateStow(event, name);
    case kStateChangeWeapon:
      return StateChangeWeapon(event, name);
    case kStateRanged:
      return StateRanged(event, name);
    case kStateMelee:
      return StateMelee(event, name);
    case kStateMovingAway:
      return StateMovingAway(event, name);
    case kStateApproach:
      return StateApproach(event, name);
    case kStateReturn:
      return StateReturn(event);
    case kStateEnded:
      return StateEnded(event);
    default:
      return false;
  }
}

bool cl_FightCtrl::StateDraw(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  switch (event) {
    case SM_EVENT_ENTER: {
      int const chosen = m_spBehavior->ChooseWeapon(GetCurrentTarget());
      // If weapon 3 is in hand and 5 is chosen, the fighter first goes through kStateChangeWeapon,
      // which stows 3, clears the selection and comes back here to draw 5.
      if (m_SelectedWeapon.m_WeaponID >= 0 && m_SelectedWeapon.m_WeaponID != chosen) {
        SetState(kStateChangeWeapon);
        return true;
      }
      float delay = 0.0f;
      // Draws only with an empty hand. If the chosen weapon is already held, the delay stays 0 and
      // the step message is due at once.
      if (m_SelectedWeapon.m_WeaponID == -1)
        delay = m_spBehavior->DrawWeapon(chosen, m_SelectedWeapon);
      Schedule(kMsgStep, delay);
      return true;
    }
    default:
      return AwaitApproach(*this, event, message);
  }
}

bool cl_FightCtrl::StatePresent(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  if (event == SM_EVENT_ENTER) {
    // Shows the weapon without attacking: no step is scheduled, and the handler has no way on to
    // another state. HoldBuildingTarget puts an attacked building here and takes it out again, and
    // CheckWinConditions reports a fight that goes on for a control without a task in this state.
    m_spBehavior->DrawWeapon(m_spBehavior->ChooseWeapon(GetCurrentTarget()), m_SelectedWeapon);
    if (cl_MovementCtrl* move = GetMoveCtrl()) move->SetActivity(EN_SIMACTIVITY_NONE);
    return true;
  }
  return event == SM_EVENT_MESSAGE && message == kMsgStep;
}

bool cl_FightCtrl::StateStow(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  if (event == SM_EVENT_ENTER) {
    float delay = 0.0f;
    // With another enemy waiting, the weapon stays in hand and the delay is 0. Either way the step
    // message then leads to the ended state.
    if (!HasNextEnemy()) {
      delay = m_spBehavior->UnDrawWeapon();
      ClearSelectedWeapon();
    }
    Schedule(kMsgStep, delay);
    return true;
  }
  if (event != SM_EVENT_MESSAGE || message != kMsgStep) return false;
  SetState(kStateEnded);
  return true;
}

bool cl_FightCtrl::StateChangeWeapon(playcore::StateMachineEvent event,
                                     playcore::MSG_Name message) {
  if (event == SM_EVENT_ENTER) {
    float const delay = m_spBehavior->UnDrawWeapon();
    // StateDraw would send the fighter straight back here if the old weapon were still recorded,
    // so the selection must be cleared before the step message arrives.
    ClearSelectedWeapon();
    Schedule(kMsgStep, delay);
    return true;
  }
  if (event != SM_EVENT_MESSAGE || message != kMsgStep) return false;
  SetState(kStateDraw);
  return true;
}

bool cl_FightCtrl::StateRanged(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  switch (event) {
    case SM_EVENT_ENTER: {
      // The behaviour is still waiting out its last attack, so no new one begins. The update
      // branch still schedules the recovery message, which takes the fighter back to the approach.
      if (m_spBehavior->GetWaitTime() > kFightCtrlEpsilon) return true;
      // AttackRanged is about to fill m_wpProjectile again. A projectile left from an attack that
      // was never released must be defused first, or it would be lost from sight while still
      // armed.
      if (GetProjectile()) {
        DropProjectile(true);
        ClearTorch();
      }
      cl_OrvelObject* target = GetCurrentTarget();
      if (!target) {
        SetState(kStateEnded);
        return false;
      }
      if (playcore::i_Task* move = m_wpMoveTask.Get();
          move && yarvo::DynamicCast<cl_Building>(target)) {
        // Against a building the fighter stops its run before it shoots; against other targets the
        // move task is left as it is.
        move->Finalize(false);
      }
      int anim = -1;
      float damage = 0.0f;
      float const delay = m_spBehavior->AttackRanged(anim, damage, &m_wpProjectile);
      // The release comes after 40 percent of the time the attack takes: a delay of 2.5 seconds
      // puts the launch at 1 second.
      Schedule(kMsgStep, delay * 0.4f);
      return true;
    }
    case SM_EVENT_UPDATE:
      // Every update asks again; the router keeps one such message waiting, and the first that
      // arrives ends the recovery should the release never come.
      Schedule(kMsgRecovered, kRangedRecoveryLimit);
      return true;
    case SM_EVENT_MESSAGE:
      if (message == kMsgRecovered) {
        // Both ways out of the recovery, the message sent after the release and the fallback from
        // the updates, arrive here and lead back to the approach, which then decides about the
        // next strike.
        SetState(kStateApproach);
        return true;
      }
      if (message != kMsgStep) return false;
      {
        // Holds if there is no projectile to launch; with one, the weapon's reload time replaces
        // it below.
        float delay = kRangedRecovery;
        if (i_Projectile* projectile = GetProjectile()) {
          cl_OrvelObject* target = m_spFightTask ? m_spFightTask->GetTarget() : nullptr;
          if (!target) {
            // Nothing to launch at: the prepared projectile goes without doing harm, rather than
            // lingering unlaunched in the fighter's list.
            DropProjectile(true);
            ClearTorch();
            Schedule(kMsgRecovered, delay);
            return true;
          }
          // Half of the reload time is fixed and the other half is the range of the random part: a
          // reload of 6 waits 3 seconds plus WorldRandf(3). The number is drawn from the world's
          // own generator.
          float const half = m_SelectedWeapon.m_fReload * 0.5f;
          delay = half + m_wpWorld.Get()->WorldRandf(half, __FILE__, __LINE__);
          // Anything but a plain cl_Cannonball counts as thrown by hand. After a throw the torch
          // must leave the hand of a fighter that has a character model.
          bool const thrown = !IsExactly(projectile, cl_Cannonball::m_cs);
          projectile->LaunchFromFight(m_pFightingObject, target);
          if (thrown && m_pMovingObject && m_pMovingObject->GetCharModel()) ClearTorch();
        }
        // Lets go of the projectile without defusing it, because after a launch it is in flight
        // and still has to do its harm.
        DropProjectile(false);
        Schedule(kMsgRecovered, delay);
      }
      return true;
    default:
      return false;
  }
}

bool cl_FightCtrl::StateMelee(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  switch (event) {
    case SM_EVENT_ENTER: {
      // No blow and no step message while the behaviour still waits. The update branch brings the
      // fighter back to the approach as soon as no animation is running.
      if (m_spBehavior->GetWaitTime() > kFightCtrlEpsilon) return true;
      cl_OrvelObject* target = GetCurrentTarget();
      if (!target) {
        SetState(kStateEnded);
        return false;
      }
      ClearTorch();
      int anim = -1;
      float value = 0.0f, damage = 0.0f, length = kMeleeLength;
      float const wait = m_spBehavior->AttackMelee(anim, value, damage, length);
      // A wait of zero means that AttackMelee struck no blow, so there is neither a defence nor
      // damage. Otherwise the defender's behaviour answers first and the damage follows, because
      // the damage may already end the fight.
      if (wait > kFightCtrlEpsilon) {
        cl_FightCtrl* defender = target->GetFightCtrl();
        if (i_FightBehavior* defence = defender ? defender->GetFightingBehavior() : nullptr) {
          defence->DefendMelee(m_pFightingObject, anim, length, value, damage);
        }
        ApplyDamageToTarget(damage, anim, length);
      }
      // The step is due after the blow's own wait plus a random pause, so a wait of 1.5 gives 1.5
      // + WorldRandf(3). An animation that ends sooner lets the update branch go on before that.
      Schedule(kMsgStep, m_wpWorld.Get()->WorldRandf(kMeleePause, __FILE__, __LINE__) + wait);
      return true;
    }
    default:
      return AwaitApproach(*this, event, message);
  }
}

bool cl_FightCtrl::StateMovingAway(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  switch (event) {
    case SM_EVENT_ENTER:
      // The value outlasts this state: if the fighter turns back to the approach, StateApproach
      // uses it as the delay of its chase message, until EngageTarget restores the base.
      m_fChaseTime = kMoveAwayTime;
      Schedule(kMsgStep, kMoveAwayTime);
      return true;
    case SM_EVENT_UPDATE: {
      if (!m_pMovingObject) return false;
      playcore::cl_Measure* measure = m_pMovingObject->GetCurrentMeasure();
      // The order to attack wins over moving away, so the fighter turns back to its target.
      if (measure && measure->GetMeasureName() == "AttackEnemy") {
        SetState(kStateApproach);
        return true;
      }
      cl_MovementCtrl* move = GetMoveCtrl();
      int const status = move ? move->GetState() : cl_MovementCtrl::EN_MOVESTATUS_NONE;
      if (m_spFightTask && m_spFightTask->IsFinalized()) return true;
      int const self = m_pFightingObject->GetID();
      cl_OrvelObject* target = GetCurrentTarget();
      if (!target) {
        // Without a target there is nothing to run from. The step message is sent at once, so that
        // the battle is left now and not at the end of the eight seconds.
        SendMsg(kMsgStep, self);
        return true;
      }
      // A fighter that has begun to run gives up its prepared throw: the torch leaves its hand and
      // the projectile is let go without being defused.
      if (status == cl_MovementCtrl::EN_MOVESTATUS_MOVING && GetProjectile()) {
        ClearTorch();
        DropProjectile(false);
      }
      if (status == cl_MovementCtrl::EN_MOVESTATUS_NONE) {
        cl_Dynasty* dynasty = m_pFightingObject->GetDynasty();
        bool const player = DynastyIsPlayer(dynasty);
        playcore::i_Task* tasks = m_pMovingObject->FindTaskManager();
        // A fighter that stands still stays in the battle if it is not a player's, its target is
        // no building and is at most 3000 away, and it has a move task or can start one. The order
        // matters: Flee starts a run, so it must come last and be reached only when the other
        // conditions hold and no move task exists.
        bool const keepsFighting = !player && !yarvo::DynamicCast<cl_Building>(target) &&
                                   target->GetXZDistanceTo(m_pMovingObject) <= kMoveAwayReach &&
                                   ((tasks && tasks->GetTask("Move")) || Flee(nullptr, 0.0f));
        if (!keepsFighting) SendMsg(kMsgStep, self);
      }
      return true;
    }
    case SM_EVENT_MESSAGE:
      if (message != kMsgStep) return false;
      // This state does not choose a successor here; leaving the battle is handed to the fighting
      // object.
      m_pFightingObject->BattleAbort();
      return true;
    default:
      return false;
  }
}

bool cl_FightCtrl::StateApproach(playcore::StateMachineEvent event, playcore::MSG_Name message) {
  switch (event) {
    case SM_EVENT_ENTER: {
      if (m_bFleeFromFights) return Flee(nullptr, 0.0f);
      ClearTorch();
      // A fighter already in place starts no run; the next update lets it strike.
      if (!IsPositionedToStrike() && m_pMovingObject) {
        cl_OrvelObject* target = GetCurrentTarget();
        if (!m_spFightTask) {
          // Without a task (a weapon drawn by a battle) the fight starts anew as a subdue fight.
          cl_SmartPointer<cl_OrvelObject> const held = target;
          // Leaving the battle may drop the last reference to the target. The smart pointer above
          // keeps it alive until Fight has received it.
          m_pFightingObject->BattleAbort();
          if (target) m_pFightingObject->Fight(nullptr, target, "subdue", "", nullptr);
        } else if (m_pMovingObject->MoveTo(nullptr, nullptr, target, EN_SIMMOVESPEED_RUN, nullptr,
                                           true, static_cast<float>(m_SelectedWeapon.m_MaxRange),
                                           m_spFightTask, false, true)) {
          // Remembered so that the update branch can tell whether the run still exists and the
          // ended state can finalize it.
          m_wpMoveTask = m_spFightTask->GetTask("Move");
          m_pMovingObject->AlignTo(target);
        }
      }
      return true;
    }
    case SM_EVENT_UPDATE: {
      bool const positioned = IsPositionedToStrike();
      cl_OrvelObject* target = GetCurrentTarget();
      cl_FightCtrl* theirs = target ? target->GetFightCtrl() : nullptr;
      // The opponent is running away, so a chase message is sent after the current chase time.
      // When it arrives, the message branch decides whether to follow or to give up.
      if (theirs && theirs->GetState() == kStateMovingAway) {
        SendDelayedMsgToMe(m_fChaseTime, kMsgStep, playcore::MSG_SCOPE_ALL);
      }
      if (!positioned) {
        if (!m_pMovingObject) return true;
        cl_MovementCtrl* move = GetMoveCtrl();
        if (!m_wpMoveTask.Get() && (!move || !move->HasMoveTarget())) {
          // Nowhere to go, as it is in reach already: it only has to turn to strike.
          if (TurnToStrike()) return true;
          // Neither a run, nor a place to run to, nor a turn that would help: the fighter leaves
          // the battle instead of standing in this state without end.
          m_pFightingObject->BattleAbort();
        } else if (move && move->GetState() >= cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER) {
          SetState(kStateWeaponStored);
        } else if (move) {
          move->Continue();
        }
        return true;
      }
      // In position but not yet ready, the fighter stays in this state and asks again at the next
      // update.
      if (m_spBehavior->IsReadyToStrike())
        SetState(m_SelectedWeapon.m_bRanged ? kStateRanged : kStateMelee);
      return true;
    }
    case SM_EVENT_MESSAGE: {
      if (message != kMsgStep) return false;
      cl_OrvelObject* target = GetCurrentTarget();
      if (!target) {
        // The target is gone. If the battle has another enemy the fighter resumes there, otherwise
        // the fight ends here.
        if (m_pFightingObject->BattleGetNextEnemy(m_pFightingObject->GetBattleID())) {
          m_pFightingObject->BattleResume();
        } else {
          SetState(kStateEnded);
        }
        return true;
      }
      cl_FightCtrl* theirs = target->GetFightCtrl();
      bool const stillFighting =
          theirs && theirs->GetState() != kStateMovingAway && theirs->GetState() != kStateApproach;
      // With a chase distance of 1000 and a time of 8, the first check allows 1000, the next 500
      // with a time of 4, then 250 with 2. An opponent that is neither moving away nor approaching
      // counts as still fighting and is followed at any distance.
      if (m_pFightingObject->GetDistanceTo(target) <= m_fChaseDistance || stillFighting) {
        // Each repeated chase gets half the time and half the distance: a chase ends.
        m_fChaseTime *= 0.5f;
        m_fChaseDistance *= 0.5f;
        SetState(kStateApproach);
      } else {
        m_eResult = EN_FIGHT_BROKEN_OFF;
        SetState(kStateReturn);
      }
      return true;
    }
    default:
      return false;
  }
}

bool cl_FightCtrl::StateReturn(playcore::StateMachineEvent event) {
  if (event == SM_EVENT_ENTER) {
    // A fighter that cannot move, such as a building, has no way back. The result is set here and
    // the next update stows the weapon.
    if (!m_pMovingObject) {
      m_eResult = EN_FIGHT_BROKEN_OFF;
      return true;
    }
    // Runs to a copy, because the next EngageTarget rewrites m_spStartPosition in place and would
    // otherwise shift the goal of a run still under way.
    cl_SmartPointer<playcore::cl_Position> const back =
        new playcore::cl_Position(*m_spStartPosition);
    bool const moving = m_pMovingObject->MoveTo(nullptr, nullptr, back, EN_SIMMOVESPEED_RUN,
                                                nullptr, false, 0.0f, m_spFightTask, false, false);
    if (moving && m_spFightTask) {
      // The move task keeps the position it runs to for as long as it lives.
      m_wpMoveTask = m_spFightTask->GetTask("Move");
      if (playcore::i_Task* move = m_wpMoveTask.Get()) move->AddChild(*back);
    }
    return true;
  }
  if (event != SM_EVENT_UPDATE) return false;
  if (!m_pMovingObject) {
    SetState(kStateWeaponStored);
    return true;
  }
  cl_MovementCtrl* move = GetMoveCtrl();
  int const status = move ? move->GetState() : cl_MovementCtrl::EN_MOVESTATUS_NONE;
  // Having no movement at all counts as having arrived, so a run that could not be started also
  // ends the return.
  if (status == cl_MovementCtrl::EN_MOVESTATUS_REACHED ||
      status == cl_MovementCtrl::EN_MOVESTATUS_NONE) {
    m_eResult = EN_FIGHT_BROKEN_OFF;
    if (m_pFightingObject->BattleGetNextEnemy(m_pFightingObject->GetBattleID())) {
      m_pFightingObject->BattleResume();
    } else {
      SetState(kStateWeaponStored);
    }
  } else if (status >= cl_MovementCtrl::EN_MOVESTATUS_PATHERROR_OTHER) {
    // The way back is blocked: the fighter stows its weapon where it stands, without looking for a
    // next enemy.
    m_eResult = EN_FIGHT_NONE;
    SetState(kStateWeaponStored);
  }
  return true;
}

bool cl_FightCtrl::StateEnded(playcore::StateMachineEvent event) {
  if (event == SM_EVENT_ENTER) {
    // A beaten building was put to its end by the win; one left standing stows its weapon.
    if (m_eResult != EN_FIGHT_WON) HoldBuildingTarget(false);
    m_iTargetID = 0;
    if (GetProjectile()) DropProjectile(true);
    // A run still under way would carry the fighter on after the fight has ended.
    if (playcore::i_Task* move = m_wpMoveTask.Get()) move->Finalize(false);
    // A result that is still 0 on entry becomes undecided, which is why the winning, losing and
    // broken-off paths set theirs before they change the state.
    if (m_eResult == 0) m_eResult = EN_FIGHT_UNDECIDED;
    return true;
  }
  // Accepts updates without acting on them, so the fighter rests here until SetState is called
  // from elsewhere, for example by EngageTarget.
  return event == SM_EVENT_UPDATE;
}

// ---- helpers of the states ----

void cl_FightCtrl::ClearSelectedWeapon() { m_SelectedWeapon.Clear(); }

void cl_FightCtrl::Schedule(playcore::MSG_Name message, float delay) {
  // The waits of the states are sent with the scope of the current state. The chase message in
  // StateApproach does not go through here, as it needs MSG_SCOPE_ALL.
  SendDelayedMsgToMe(delay, message, playcore::MSG_SCOPE_STATE);
}

void cl_FightCtrl::ClearTorch() {
  auto* sim = yarvo::DynamicCast<cl_Sim>(m_pMovingObject);
  // Compares the held model first, so that a weapon or tool in the same hand is left alone.
  if (sim && sim->GetHandObject(false) == kTorchInHand) sim->SetHandObject(false, "");
}

void cl_FightCtrl::DropProjectile(bool impact) {
  i_Projectile* projectile = GetProjectile();
  // With impact set to true the projectile is defused and does no harm; with false it is merely
  // forgotten, as after a launch. In both cases this control no longer knows it afterwards.
  if (projectile && impact) projectile->Defuse();
  m_wpProjectile = nullptr;
}

void cl_FightCtrl::HoldBuildingTarget(bool hold) {
  if (!m_bEngagingBuilding) return;
  auto* building = yarvo::DynamicCast<cl_Building>(GetCurrentTarget());
  if (!building || building->GetState(STATE_DEAD)) return;
  cl_FightCtrl* theirs = building->GetFightCtrl();
  // A building with a fight task of its own is fighting for itself, and its state must not be
  // changed from outside.
  if (theirs && theirs->m_spFightTask) return;
  if (!hold) {
    // Stows the weapon only if the building is still in the state that holding it had set; any
    // other state is left as it is.
    if (theirs && theirs->GetState() == kStateWeaponDrawn) theirs->SetState(kStateWeaponStored);
    return;
  }
  if (m_eResult != EN_FIGHT_GOES_ON || !m_spFightTask) return;
  if (!theirs) theirs = building->CreateFightCtrl();
  // ProcessUpdate comes through here again and again. Without the comparison the building would
  // enter the state and draw its weapon anew each time.
  if (theirs && theirs->GetState() != kStateWeaponDrawn) theirs->SetState(kStateWeaponDrawn);
}

bool cl_FightCtrl::TurnToStrike() {
  cl_OrvelObject* target = GetCurrentTarget();
  // Ships are left out because they strike broadside, so facing the target would not bring them
  // into position. A false result makes StateApproach leave the battle.
  if (!target || !m_pMovingObject || m_bShipFight || yarvo::DynamicCast<cl_Ship>(m_pFightingObject))
    return false;
  if (m_pFightingObject->GetMoveAreaID() != target->GetMoveAreaID()) return false;
  // The same strike point and the same range limit as in IsPositionedToStrike. The two must stay
  // alike, or the fighter would turn without ever counting as in position.
  float reach = static_cast<float>(m_SelectedWeapon.m_MaxRange);
  if (cl_MovementCtrl* move = GetMoveCtrl()) reach += move->GetReachPrecision(-1);
  services::cl_Vector3 const strike = m_bEngagingBuilding
                                          ? target->GetPosition()
                                          : target->GetMoveToVector(m_pMovingObject, 5.0f, -1.0f);
  services::cl_Vector3 const d = strike - m_pFightingObject->GetPosition();
  if (d.x * d.x + d.z * d.z > 4.0f * reach * reach) return false;
  // The heading IsPositionedToStrike asks for.
  float heading = 0.0f;
  if (yarvo::DynamicCast<cl_Building>(target)) {
    heading = target->GetHorizontalAngleTo(m_pFightingObject);
  } else {
    float pitch = 0.0f, roll = 0.0f;
    d.GetEulerAngles(pitch, heading, roll);
  }
  services::cl_Vector3 rotation = m_pFightingObject->GetRotation();
  // Only the heading changes; the other two angles of the fighter's rotation stay as they were.
  rotation.y = heading;
  m_pFightingObject->SetRotation(rotation);
  return true;
}

// True while the battle offers this fighter one more enemy. CleanUp, Stop, StateStow and CanGoOOC
// use it to decide whether the weapon or the fight has to be kept.
bool cl_FightCtrl::HasNextEnemy() const {
  return m_pFightingObject && m_pFightingObject->BattleGetNextEnemy(0) != nullptr;
}

// ---- the fight ----

bool cl_FightCtrl::IsPositionedToStrike() {
  cl_OrvelObject* target = GetCurrentTarget();
  if (!target || !m_pFightingObject) return false;
  // Distances between different move areas say nothing about reach, so a fighter in another area
  // is never in position, however near the coordinates look.
  if (m_pFightingObject->GetMoveAreaID() != target->GetMoveAreaID()) return false;

  float reach = static_cast<float>(m_SelectedWeapon.m_MaxRange);
  if (cl_MovementCtrl* move = GetMoveCtrl()) reach += move->GetReachPrecision(-1);
  services::cl_Vector3 const strike = m_bEngagingBuilding
                                          ? target->GetPosition()
                                          : target->GetMoveToVector(m_pMovingObject, 5.0f, -1.0f);
  // The test below leaves out the height and compares squares. With a reach of 160 the limit is 4
  // * 160 * 160 = 102400, so an offset of x = 192 and z = 256, which is 320 long, just passes.
  services::cl_Vector3 const d = strike - m_pFightingObject->GetPosition();
  // The horizontal distance may be up to twice the reach.
  if (d.x * d.x + d.z * d.z > 4.0f * reach * reach) return false;

  float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
  d.GetEulerAngles(pitch, yaw, roll);
  float const heading = m_pFightingObject->GetRotation().y;
  // Going through AngleDiff keeps the step from 360 to 0 from looking like a wide turn: a yaw of
  // 350 and a heading of 10 are 20 apart, just within the strike angle.
  float const off = std::fabs(AngleDiff(yaw, heading));

  if (auto* ship = yarvo::DynamicCast<cl_Ship>(m_pFightingObject)) {
    // Under the player's control a ship in range may fire at any heading; the broadside rule binds
    // the others.
    if (ship->GetFightPlayerControlled()) return true;
    float const length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Avoids the division by zero below when the ship stands exactly on the strike point.
    if (length < kFightCtrlEpsilon) return false;
    float const radians = heading / kRadToDegree;
    // The bow points along (sin, cos) in x and z. With heading 0, a target at x = 100 gives a dot
    // product of 0 and an angle of 90, which is broadside; one at z = 100 gives a cosine of 1 and
    // an angle of 0, which is not.
    float const dot = d.x * services::dm::Sin(radians) + d.z * services::dm::Cos(radians);
    // Rounding can push the quotient slightly past 1 or -1, where the arc cosine has no value, so
    // it is clamped first.
    float const cosine = std::fmax(-1.0f, std::fmin(1.0f, dot / length));
    float const angle = services::dm::ACos(cosine) * kRadToDegree;
    return angle >= kBroadsideMin && angle <= kBroadsideMax;
  }
  bool const buildingFighter = IsExactly(m_pFightingObject, cl_Building::m_cs);
  if (yarvo::DynamicCast<cl_Building>(target) && !buildingFighter) {
    // For a building the heading comes from the building's own angle towards the fighter, not from
    // the yaw to its position. TurnToStrike uses the same source.
    float const a = target->GetHorizontalAngleTo(m_pFightingObject);
    return PositiveFMod(std::fabs(a - heading), 360.0f) <= kStrikeAngle;
  }
  // A building cannot turn, so being in range is enough for it.
  if (buildingFighter) return true;
  return off <= kStrikeAngle;
}

// Returns false if no hit could be dealt: no world, no damage, no target, or a target without a
// fight control. True means that the hit was handled, even if the script reduced the damage to
// nothing.
bool cl_FightCtrl::ApplyDamageToTarget(float damage, int attackAnim, float attackLength) {
  if (!m_wpWorld.Get() || damage < kFightCtrlEpsilon) return false;
  cl_OrvelObject* target = GetCurrentTarget();
  if (!target) return false;
  // The calls below may remove the target from the battle or the world; this reference keeps it
  // alive to the end of the method.
  cl_SmartPointer<cl_OrvelObject> const keep = target;

  if (!target->GetFightCtrl() || target->GetBattleID() < 0) {
    // A building or cart is struck only once it fights; anything else joins the fight, though
    // not the battle while this fighter moves away or returns.
    if (!m_bEngagingBuilding && !yarvo::DynamicCast<cl_Cart>(target)) {
      unsigned const state = GetState();
      if (state != kStateMovingAway && state != kStateReturn)
        target->BattleJoin(m_pFightingObject, true, false);
      // A target that fights already keeps its control and the fight it is in.
      if (!target->GetFightCtrl()) target->CreateFightCtrl();
    }
  }
  // Asked again, as the block above may just have created the control. A building or cart that has
  // none is not struck.
  cl_FightCtrl* theirs = target->GetFightCtrl();
  if (!theirs) return false;

  if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance()) {
    // The script runs in the target's context, not the attacker's, and leaves its answer there as
    // FCModDamage. If the script does not start or leaves no such value, the damage stays
    // unchanged.
    playcore::cl_ScriptRunContext* context = theirs->GetScriptContext();
    if (scripts->StartScript(kFightScript, "ModifyDamage", context,
                             shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, "f",
                             static_cast<double>(damage))) {
      playcore::cl_AliasDataHolder* holder = context ? context->GetDataHolder() : nullptr;
      float modified = damage;
      if (holder && holder->GetDataFloat("FCModDamage", modified)) damage = modified;
    }
  }
  if (damage <= kFightCtrlEpsilon) return true;

  // The behaviour hears of the hit before the HP change, while the target is still in the state in
  // which it was struck.
  if (i_FightBehavior* hit = theirs->GetFightingBehavior()) {
    hit->GotHit(attackAnim, m_SelectedWeapon.m_SoundType, damage, attackLength);
  }
  target->ModifyHP(-damage, true, m_fMinimumTargetHP, nullptr);
  bool const dead = target->GetState(STATE_DEAD);
  // What follows is meant for a beaten target. Unconsciousness is enough for the notification and
  // the experience, while the statistics count only a death.
  if (!dead && !target->GetState(STATE_UNCONSCIOUS)) return true;

  target->NotifyKilledFrom(m_pFightingObject);
  if (dead) {
    if (cl_StatisticsCtrl* statistics = cl_StatisticsCtrl::Find()) {
      statistics->Add2ValueUnitKilled(m_pFightingObject->GetDynastyId());
    }
  }
  // Experience for beating another sim goes to a dynasty's sim: the fighter, or its owner.
  auto* fighter = yarvo::DynamicCast<cl_Sim>(m_pFightingObject);
  auto* beaten = yarvo::DynamicCast<cl_Sim>(target);
  if (!fighter || !beaten) return true;
  cl_Sim* receiver = fighter->IsDynastySim() ? fighter : nullptr;
  if (!receiver) {
    cl_Sim* owner = fighter->GetOwnerSim();
    if (owner && owner->IsDynastySim()) receiver = owner;
  }
  playcore::cl_AliasDataHolder* holder = receiver ? receiver->GetAliasDataHolder() : nullptr;
  if (!holder) return true;
  // The script argument below is the alias name and not the sim, so the alias must be set before
  // the script runs.
  holder->AddAlias("Owner", receiver, true);
  if (fighter->GetCharacterSystem() && beaten->GetCharacterSystem()) {
    std::vector<services::cl_Variant> const arguments = {
        services::cl_Variant("Owner"),
        services::cl_Variant(static_cast<int32_t>(fighter->GetCharacterSystem()->GetLevel())),
        services::cl_Variant(static_cast<int32_t>(beaten->GetCharacterSystem()->GetLevel()))};
    receiver->RunScriptUnscheduled(kXPScript, "AttackEnemy", &arguments, nullptr);
  }
  return true;
}

en_FightResult cl_FightCtrl::CheckWinConditions() {
  if (!m_bInitialised || !m_spBehavior || !m_pFightingObject) return EN_FIGHT_NONE;
  // Without a task there is nothing to win. A weapon held ready, as by an attacked building, still
  // counts as a fight so that it is kept up.
  if (!m_spFightTask) return GetState() == kStateWeaponDrawn ? EN_FIGHT_GOES_ON : EN_FIGHT_NONE;
  cl_OrvelObject* target = GetCurrentTarget();
  if (!target || IsPeaceful(*target) || IsPeaceful(*m_pFightingObject)) {
    // The fight that went on ends undecided, and its task with it; a decided one stays decided.
    if (m_eResult == EN_FIGHT_GOES_ON) m_eResult = EN_FIGHT_UNDECIDED;
    return EN_FIGHT_UNDECIDED;
  }
  cl_FightCtrl* theirs = target->GetFightCtrl();
  // A target without a fight control falls through to the win whatever its HP. This is why a
  // building is given a control by HoldBuildingTarget before this check runs. At exactly the
  // minimum HP the target is already beaten.
  if (theirs && target->GetHP() > m_fMinimumTargetHP) return EN_FIGHT_GOES_ON;

  // Both results are set before the two SetState calls, because entering the ended state turns an
  // open result into an undecided one and releases a building unless the fight was won.
  m_eResult = EN_FIGHT_WON;
  m_spBehavior->Win();
  if (theirs) {
    if (i_FightBehavior* loser = theirs->GetFightingBehavior()) loser->Lose();
    // The beaten side's own fight is lost, not left undecided once its target is gone.
    theirs->m_eResult = EN_FIGHT_LOST;
    theirs->SetState(kStateEnded);
  }
  SetState(kStateEnded);
  return EN_FIGHT_WON;
}

en_FightResult cl_FightCtrl::ProcessUpdate(float dt) {
  if (!m_bInitialised) return EN_FIGHT_NONE;
  // The states run first, so a blow struck in this update is already in the target's HP when the
  // win check at the end reads it.
  i_StateMachine::Update();
  // Another attacker that gave up may have let the building stow: this fight holds it again.
  HoldBuildingTarget(true);
  // A behaviour that refuses its update reports no fight, and the win conditions are not looked at
  // in this round.
  if (!m_spBehavior || !m_spBehavior->Update(dt)) return EN_FIGHT_NONE;
  return CheckWinConditions();
}

bool cl_FightCtrl::Flee(playcore::cl_SimObject* from, float distance) {
  if (!m_pMovingObject) return false;
  if (from) return m_pMovingObject->StartMoveToMeasure(*from, playcore::EN_MEASURE_DRIVER_AI, true);
  // Without a given distance the fighter runs half of its base chase distance, so 1000 gives a run
  // of 500. The base is used because the current value shrinks during a chase.
  if (distance < kFightCtrlEpsilon) distance = m_fChaseDistanceBase * 0.5f;
  cl_OrvelObject* threat = m_spFightTask ? m_spFightTask->GetTarget() : nullptr;
  services::cl_Vector3 const goal =
      threat ? m_pMovingObject->GetRunawayPosition(threat, distance, 180.0f, false)
             : m_pMovingObject->GetEvadePosition(distance);
  services::cl_Vector3 const way = m_pMovingObject->GetPosition() - goal;
  // A goal this near means that there is no room to run. StateMovingAway takes the false as a
  // reason to leave the battle.
  if (std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z) < kMinFleeDistance) return false;
  return m_pMovingObject->StartMoveToMeasure(m_pMovingObject->GetMoveAreaID(), goal,
                                             playcore::EN_MEASURE_DRIVER_AI, true);
}

bool cl_FightCtrl::Stop() {
  if (!m_bInitialised || !m_pFightingObject) return false;
  // With another enemy left this changes nothing and still returns true. Otherwise the weapon is
  // stowed, except by a dead or unconscious fighter, which cannot play that out.
  if (!HasNextEnemy()) {
    if (cl_MovementCtrl* move = GetMoveCtrl()) move->SetActivity(EN_SIMACTIVITY_NONE);
    if (!m_pFightingObject->GetState(STATE_DEAD) &&
        !m_pFightingObject->GetState(STATE_UNCONSCIOUS)) {
      SetState(kStateWeaponStored);
    }
  }
  return true;
}

bool cl_FightCtrl::Lose() {
  if (!m_bInitialised || !m_spBehavior) return false;
  // Set before the state change, so that the ended state finds a decided result and leaves it
  // alone.
  m_eResult = EN_FIGHT_LOST;
  m_spBehavior->Lose();
  SetState(kStateEnded);
  return true;
}

bool cl_FightCtrl::CanGoOOC() {
  cl_OrvelObject* target = GetCurrentTarget();
  if (!target || !m_pFightingObject) return true;
  // Measures against the base distance, not the current one, which repeated chases have halved.
  // The answer is false only for a near target that is still fighting, with neither side peaceful
  // and another enemy left in the battle.
  if (m_pFightingObject->GetDistanceTo(target) > m_fChaseDistanceBase) return true;
  if (IsPeaceful(*target) || IsPeaceful(*m_pFightingObject)) return true;
  cl_FightCtrl* theirs = target->GetFightCtrl();
  if (!theirs) return true;
  unsigned const state = theirs->GetState();
  if (state == kStateMovingAway || state == kStateReturn || state == kStateEnded) return true;
  return !HasNextEnemy();
}

int cl_FightCtrl::GetSimsInView(std::vector<playcore::cl_SimObject*>& out, int range, float angle) {
  cl_OrvelWorld* world = m_wpWorld.Get();
  // A result of -1 means that the search could not run, and the caller's list is then left
  // untouched. Otherwise the list is cleared first and the number of entries is returned.
  if (!world || !m_pFightingObject) return -1;
  out.clear();
  std::vector<playcore::cl_SimObject*> near;
  world->FindNearMovingSimObjects(m_pFightingObject, &near, static_cast<float>(range),
                                  m_pFightingObject->GetDynastyId());
  for (playcore::cl_SimObject* found : near) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(found));
    if (object && object->GetHorizontalAngleTo(m_pFightingObject) * 0.5f < angle)
      out.push_back(found);
  }
  return static_cast<int>(out.size());
}

void cl_FightCtrl::InitRenderData() {
  if (m_spBehavior) m_spBehavior->InitRenderData();
}

// ---- accessors ----

i_FightBehavior* cl_FightCtrl::GetFightingBehavior() const { return m_spBehavior; }

void cl_FightCtrl::SetFightingObject(cl_OrvelObject* object) {
  // Both pointers have to change together: the second is the same object seen as a moving one, and
  // null for a fighter that cannot move.
  m_pFightingObject = object;
  m_pMovingObject = yarvo::DynamicCast<cl_MovingSimObject>(object);
}

cl_OrvelObject* cl_FightCtrl::GetCurrentTarget() const {
  cl_OrvelWorld* world = m_wpWorld.Get();
  // Both 0 and -1 mean no target. As the world is asked on each call, the answer can turn null
  // between two updates, and callers have to test it.
  if (!world || m_iTargetID == 0 || m_iTargetID == -1) return nullptr;
  return world->GetOrvelObjectByID(m_iTargetID);
}

cl_MovingSimObject* cl_FightCtrl::GetMovingCurrentTarget() const {
  return yarvo::DynamicCast<cl_MovingSimObject>(GetCurrentTarget());
}

cl_FightTask* cl_FightCtrl::GetFightTask() const {
  // Looks for the task in the fighting object's task manager instead of returning m_spFightTask,
  // so the two can differ, for example before EngageTarget has been called.
  playcore::i_Task* tasks = m_pFightingObject ? m_pFightingObject->FindTaskManager() : nullptr;
  return yarvo::DynamicCast<cl_FightTask>(tasks ? tasks->GetTask("Fight") : nullptr);
}

cl_MovementCtrl* cl_FightCtrl::GetMoveCtrl() const {
  return m_pMovingObject ? m_pMovingObject->GetMoveCtrl() : nullptr;
}

cl_OrvelWorld* cl_FightCtrl::GetOrvelWorld() const { return m_wpWorld.Get(); }

void cl_FightCtrl::SetFightParams(float chaseTime, float chaseDistance) {
  // Changes only the bases. A chase under way keeps its present limits, and the new ones apply
  // from the next EngageTarget.
  m_fChaseTimeBase = chaseTime;
  m_fChaseDistanceBase = chaseDistance;
}

i_Projectile* cl_FightCtrl::GetProjectile() const { return m_wpProjectile.Get(); }

// ---- savegame ----
// After the state machine's record: the start position's own record; initialised, reserved int,
// fight kind, minimum target HP, target ID, reserved float, chase time, engaging building,
// result; links to the fighting object, the moving object, the behaviour, the fight task, the
// move task, the world; the selected weapon's record; a link to the projectile; flee from
// fights; since version 2 the chase time (again), its base, the chase distance base and the
// chase distance; since version 3 the ship flag.

bool cl_FightCtrl::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!i_StateMachine::CollectObjects(stream)) return false;
  // The same objects whose links Save writes. A new link in Save needs its object here as well;
  // empty pointers are skipped.
  kernel::cl_Serializeable* const linked[] = {
      m_pFightingObject,  m_pMovingObject, m_spBehavior.Get(),  m_spFightTask.Get(),
      m_wpMoveTask.Get(), m_wpWorld.Get(), m_wpProjectile.Get()};
  for (kernel::cl_Serializeable* object : linked) {
    if (object) object->CollectObjects(stream);
  }
  return true;
}

bool cl_FightCtrl::Save(kernel::cl_SerializeStream& stream) {
  if (!i_StateMachine::Save(stream)) return false;
  if (!m_spStartPosition->Save(stream)) return false;
  // The order is the record format: Load reads the same fields in the same order, so nothing here
  // may be moved without a new version.
  stream << m_bInitialised << m_Reserved << m_iFightKind << m_fMinimumTargetHP << m_iTargetID
         << m_fReserved << m_fChaseTime << m_bEngagingBuilding << static_cast<int32_t>(m_eResult);
  stream.WriteLinkID(m_pFightingObject);
  stream.WriteLinkID(m_pMovingObject);
  stream.WriteLinkID(m_spBehavior.Get());
  stream.WriteLinkID(m_spFightTask.Get());
  stream.WriteLinkID(m_wpMoveTask.Get());
  stream.WriteLinkID(m_wpWorld.Get());
  if (!m_SelectedWeapon.Save(stream)) return false;
  stream.WriteLinkID(m_wpProjectile.Get());
  // The chase time is written a second time because the older layout has it further up; Load lets
  // this later value replace the first.
  stream << m_bFleeFromFights << m_fChaseTime << m_fChaseTimeBase << m_fChaseDistanceBase
         << m_fChaseDistance << m_bShipFight;
  return true;
}

bool cl_FightCtrl::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that after a failed load LinkObjects does not ask the stream for links that
  // were never read.
  m_bLinksRead = false;
  if (!i_StateMachine::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (!m_spStartPosition->Load(stream)) return false;
  // The fields are read into locals and copied to the members after the last read has succeeded. A
  // record that breaks off halfway leaves these members as they were.
  bool initialised = false, building = false, flee = false, ship = false;
  int32_t reserved = 0, kind = 0, target = 0, result = 0;
  float minimumHP = 0.0f, reservedFloat = 0.0f, chaseTime = 0.0f;
  if (!record::ReadBool(stream, initialised) || !record::ReadInt(stream, reserved) ||
      !record::ReadInt(stream, kind) || !record::ReadFloat(stream, minimumHP) ||
      !record::ReadInt(stream, target) || !record::ReadFloat(stream, reservedFloat) ||
      !record::ReadFloat(stream, chaseTime) || !record::ReadBool(stream, building) ||
      !record::ReadInt(stream, result)) {
    return false;
  }
  // These are the six links written before the weapon; the projectile's link follows after the
  // weapon's record.
  for (int link = 0; link < 6; ++link) {
    if (!record::ReadLink(stream)) return false;
  }
  st_WeaponValues weapon;
  if (!weapon.Load(stream) || !record::ReadLink(stream) || !record::ReadBool(stream, flee))
    return false;
  // Version 1 kept no chase values but the chase time (the bases and the distance stay the
  // constructor's), version 2 no ship flag.
  float chaseTimeBase = m_fChaseTimeBase, chaseDistanceBase = m_fChaseDistanceBase,
        chaseDistance = m_fChaseDistance;
  // A version 1 record ends before these four values, and a version 2 record has them but no ship
  // flag, so ship stays false for both.
  if (version > 1) {
    if (!record::ReadFloat(stream, chaseTime) || !record::ReadFloat(stream, chaseTimeBase) ||
        !record::ReadFloat(stream, chaseDistanceBase) ||
        !record::ReadFloat(stream, chaseDistance)) {
      return false;
    }
  }
  if (version > 2 && !record::ReadBool(stream, ship)) return false;

  m_bInitialised = initialised;
  m_Reserved = reserved;
  m_iFightKind = kind;
  m_fMinimumTargetHP = minimumHP;
  m_iTargetID = target;
  m_fReserved = reservedFloat;
  m_bEngagingBuilding = building;
  m_eResult = static_cast<en_FightResult>(result);
  m_SelectedWeapon = weapon;
  m_bFleeFromFights = flee;
  m_fChaseTime = chaseTime;
  m_fChaseTimeBase = chaseTimeBase;
  m_fChaseDistanceBase = chaseDistanceBase;
  m_fChaseDistance = chaseDistance;
  m_bShipFight = ship;
  m_bLinksRead = true;
  return true;
}

bool cl_FightCtrl::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_StateMachine::LinkObjects(stream)) return false;
  // No links were read, so none may be taken from the stream; that is not an error.
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  if (!m_spStartPosition->LinkObjects(stream)) return false;
  // Links come back in the order in which Save wrote them, so these seven lines must keep that
  // order. An object of an unexpected class turns into null through the cast.
  m_pFightingObject = yarvo::DynamicCast<cl_OrvelObject>(stream.LinkSerializeable());
  m_pMovingObject = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  m_spBehavior = yarvo::DynamicCast<i_FightBehavior>(stream.LinkSerializeable());
  m_spFightTask = yarvo::DynamicCast<cl_FightTask>(stream.LinkSerializeable());
  m_wpMoveTask = yarvo::DynamicCast<playcore::i_Task>(stream.LinkSerializeable());
  m_wpWorld = yarvo::DynamicCast<cl_OrvelWorld>(stream.LinkSerializeable());
  m_wpProjectile = yarvo::DynamicCast<i_Projectile>(stream.LinkSerializeable());
  // The script context is not part of the record; it is fetched again from the fighting object, as
  // Init does.
  m_pScriptContext = m_pFightingObject ? m_pFightingObject->GetScriptContext() : nullptr;
  return true;
}

}  // namespace yarvo::orvelgameobjects
