// The fight control of one game object: a state machine, messaged through the world's router,
// that draws and stows weapons, approaches one target at a time, strikes or shoots, applies the
// hits, chases a fleeing target for a bounded time and distance, returns to where the fight began
// and reports how the fight stands. The object owns it (counted) and steps it every physics
// frame; the controller owns the fight behaviour that does what differs between kinds of fighter.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/FightBehavior.h"
#include "playcore/Position.h"

// The state machine's router header uses the world whole.
#include "playcore/SimWorld.h"
#include "playcore/StateMachine.h"

namespace yarvo::playcore {
class cl_ScriptRunContext;
class i_Task;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_FightTask;
class cl_MovementCtrl;
class cl_MovingSimObject;
class cl_OrvelObject;
class cl_OrvelWorld;
class i_FightBehavior;
class i_Projectile;

enum en_FightResult : int32_t {
  EN_FIGHT_GOES_ON = 1,
  EN_FIGHT_LOST = 2,
  EN_FIGHT_BROKEN_OFF = 3,  // the target got away, or the fighter went back to where it began
  EN_FIGHT_UNDECIDED = 4,   // no target, or one side is peaceful
  EN_FIGHT_WON = 5,
  EN_FIGHT_NONE = 6,  // not initialised, or nothing to fight with
};

class cl_FightCtrl : public playcore::i_StateMachine {
  YARVO_DECLARE_CLASS()

 public:
  // The states (what GetState returns).
  static constexpr unsigned kStateStart = 0;         // the first update moves on to 1
  static constexpr unsigned kStateDraw = 1;          // choose the weapon for the target and draw it
  static constexpr unsigned kStateWeaponDrawn = 2;   // weapon presented, no target
  static constexpr unsigned kStateWeaponStored = 3;  // stow the weapon, then finish
  static constexpr unsigned kStateChangeWeapon = 4;  // stow to draw another, then choose again
  static constexpr unsigned kStateRanged = 5;
  static constexpr unsigned kStateMelee = 6;
  static constexpr unsigned kStateMovingAway = 8;  // leaving the fight at the owner's order
  static constexpr unsigned kStateApproach = 9;    // until positioned to strike
  static constexpr unsigned kStateReturn = 10;     // back to where the fight began
  static constexpr unsigned kStateEnded = 11;
  // The messages: the step timer of every state, and the end of a ranged attack's recovery.
  static constexpr playcore::MSG_Name kMsgStep = 3;
  static constexpr playcore::MSG_Name kMsgRecovered = 4;

  // The share of its maximum hit points a subdue fight leaves a target (buildings keep more).
  static constexpr float s_fForcedMinimumHealth_SUBDUE = 0.098f;
  static constexpr float s_fForcedMinimumHealth_SUBDUE_BUILDING = 0.298f;
  // Chase limits of a new controller, and of one that fights with a ship.
  static constexpr float kChaseTime = 10.0f;
  static constexpr float kChaseDistance = 5000.0f;
  static constexpr float kShipChaseTime = 16.0f;
  static constexpr float kShipChaseDistance = 15000.0f;

  cl_FightCtrl();
  ~cl_FightCtrl() override;
  char const* NameOfClass() const override { return "cl_FightCtrl"; }
  char const* NameOfBaseClass() const override { return "i_StateMachine"; }

  // ---- the state machine ----
  // False (not handled) for every event without world, behaviour or fighting object.
  bool States(playcore::StateMachineEvent event, playcore::cl_StateMachineMsgObject* message,
              int state) override;
  // The fight task's target becomes the current target and the fight starts (state 1); false
  // when not initialised, without a task or without its target.
  virtual bool EngageTarget(cl_FightTask* task);
  // Runs from `from` (a move measure) or, without it, `distance` away from the task's target
  // (half the chase distance base for a distance of 0); false without a moving object or a
  // spot worth running to.
  virtual bool Flee(playcore::cl_SimObject* from, float distance);
  // Same move area, within twice the weapon's reach and facing the strike point (a ship
  // broadside, a building always).
  virtual bool IsPositionedToStrike();

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads class versions 1 to 3; false for a record the bytes left cannot hold.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // ---- binding to a fighter ----
  // Makes the behaviour of the class (cl_SimFightBehavior for a character ...) and binds the
  // controller and the behaviour to the object; state 0. False when already bound, without a
  // class name, object or world, for a class that is no fight behaviour, or when the behaviour
  // or the state machine refuses the object.
  bool Init(char const* behaviorClass, cl_OrvelObject* object);
  // The state machine's own binding, without a behaviour.
  using playcore::i_StateMachine::Init;
  // Stows what the fighter holds when it has no next enemy, counts a dead fighter's unit as
  // lost, lets the behaviour go and unbinds; false when not bound.
  bool CleanUp();
  bool IsInitialised() const { return m_bInitialised; }

  // ---- the fight ----
  // (The step, the hit, Stop and Lose are virtual so that the game object's tests can watch them.)
  // One simulation step of `dt` seconds; how the fight stands afterwards.
  virtual en_FightResult ProcessUpdate(float dt);
  // Whether the fight is decided; a decided fight puts both controllers into state 11.
  en_FightResult CheckWinConditions();
  // Applies one hit of `damage` to the current target; false without one, for damage too small
  // to count, or for a building or cart target that has no fight control yet.
  virtual bool ApplyDamageToTarget(float damage, int attackAnim, float attackLength);
  // The fight is broken off (state 3) unless a next enemy waits; false when not bound.
  virtual bool Stop();
  // The fighter gives up: the fight is lost (state 11); false when not bound.
  virtual bool Lose();
  // Whether the fighter may leave the fight.
  bool CanGoOOC();
  // The moving objects near the fighter that it sees within `angle`; -1 without a world.
  int GetSimsInView(std::vector<playcore::cl_SimObject*>& out, int range, float angle);
  void InitRenderData();
  // The weapon's row of "Weapons"; false for -1, without the table or without the row. A row
  // without a model leaves `out`'s model as it was.
  static bool GetWeaponData(int weaponID, st_WeaponValues& out);

  // ---- accessors ----
  en_FightResult GetStatus() const { return m_eResult; }
  en_FightResult GetResult() const { return m_eResult; }
  cl_OrvelObject* GetFightingObject() const { return m_pFightingObject; }
  void SetFightingObject(cl_OrvelObject* object);
  i_FightBehavior* GetFightingBehavior() const;
  st_WeaponValues* GetSelectedWeapon() { return &m_SelectedWeapon; }
  st_WeaponValues const* GetSelectedWeapon() const { return &m_SelectedWeapon; }
  int GetCurrentTargetID() const { return m_iTargetID; }
  // The world's object of the target ID; null without world, for ID 0 or -1 or when it is gone.
  cl_OrvelObject* GetCurrentTarget() const;
  cl_MovingSimObject* GetMovingCurrentTarget() const;
  // The fighting object's task "Fight", or null.
  cl_FightTask* GetFightTask() const;
  // Whether `task` engaged this controller and its fight still goes on.
  bool IsFightingFor(cl_FightTask const* task) const {
    return task && m_spFightTask.Get() == task && m_eResult == EN_FIGHT_GOES_ON;
  }
  cl_MovementCtrl* GetMoveCtrl() const;
  cl_OrvelWorld* GetOrvelWorld() const;
  // The fighter's script run context: the fight scripts run with it and report through its
  // alias data holder.
  playcore::cl_ScriptRunContext* GetScriptContext() const { return m_pScriptContext; }
  bool IsEngagingBuilding() const { return m_bEngagingBuilding; }
  // Sets the two base values only: the working copies follow at the next engagement.
  void SetFightParams(float chaseTime, float chaseDistance);
  bool GetFleeFromFights() const { return m_bFleeFromFights; }
  void SetFleeFromFights(bool flee) { m_bFleeFromFights = flee; }
  int GetFightKind() const { return m_iFightKind; }
  float GetMinimumTargetHP() const { return m_fMinimumTargetHP; }
  float GetChaseTime() const { return m_fChaseTime; }
  float GetChaseTimeBase() const { return m_fChaseTimeBase; }
  float GetChaseDistance() const { return m_fChaseDistance; }
  float GetChaseDistanceBase() const { return m_fChaseDistanceBase; }
  bool IsShipFight() const { return m_bShipFight; }
  playcore::cl_Position const& GetStartPosition() const { return *m_spStartPosition; }
  // The projectile the last ranged attack prepared, until it is launched.
  i_Projectile* GetProjectile() const;

 private:
  void ClearSelectedWeapon();
  // The step timer (or another message) to this controller, only in the state it is sent from.
  void Schedule(playcore::MSG_Name message, float delay);
  // When the fighter is a sim holding the burning torch, it lets go of it.
  void ClearTorch();
  // The prepared projectile goes without harm.
  void DropProjectile(bool impact);
  bool HasNextEnemy() const;
  // While this fight against a building goes on, the building holds a control with its weapon
  // presented (unless it fights with a task of its own): without one it could take no hit and
  // would count as beaten at once. `hold` false lets it stow and go once this fight ends undecided.
  void HoldBuildingTarget(bool hold);
  // A moving fighter in reach of its target but turned away from it (a thrower at a door) turns
  // to face it; false when the target is out of reach or elsewhere, or the fighter is a ship.
  bool TurnToStrike();
  // Each state's handler; false when the event is not handled there.
  bool StateDraw(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StatePresent(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateStow(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateChangeWeapon(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateRanged(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateMelee(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateMovingAway(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateApproach(playcore::StateMachineEvent event, playcore::MSG_Name message);
  bool StateReturn(playcore::StateMachineEvent event);
  bool StateEnded(playcore::StateMachineEvent event);

 protected:
  playcore::cl_ScriptRunContext* m_pScriptContext =
      nullptr;  // the fighter's: refreshed by Init and Load
  bool m_bInitialised = false;
  cl_OrvelObject* m_pFightingObject = nullptr;  // not counted: the object owns the controller
  cl_MovingSimObject* m_pMovingObject =
      nullptr;  // the same object when it moves; null for buildings
  cl_SmartPointer<i_FightBehavior> m_spBehavior;
  int32_t m_Reserved = 6;  // kept in the savegame only
  st_WeaponValues m_SelectedWeapon;
  cl_SmartPointer<cl_FightTask> m_spFightTask;
  int32_t m_iFightKind = 0;
  float m_fMinimumTargetHP = 0.0f;
  int32_t m_iTargetID = -1;
  float m_fReserved = 0.0f;  // kept in the savegame only
  float m_fChaseTimeBase = kChaseTime;
  float m_fChaseTime = kChaseTime;
  float m_fChaseDistanceBase = kChaseDistance;
  float m_fChaseDistance = kChaseDistance;
  cl_SmartPointer<playcore::cl_Position> m_spStartPosition;
  bool m_bEngagingBuilding = false;
  cl_WeakPointer<playcore::i_Task> m_wpMoveTask;
  cl_WeakPointer<cl_OrvelWorld> m_wpWorld;
  en_FightResult m_eResult = EN_FIGHT_NONE;
  cl_WeakPointer<i_Projectile> m_wpProjectile;
  bool m_bFleeFromFights = false;
  bool m_bShipFight = false;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::orvelgameobjects
