// The fight control of one game object: a state machine that fights one target at a time and
// reports how the fight stands. The object owns it (counted) and steps it every physics frame.
// So far it holds what the game-object base asks of it; the fighting itself comes with the fight
// behaviours.
#pragma once

#include <cstdint>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/FightBehavior.h"

// The state machine's router header uses the world whole.
#include "playcore/SimWorld.h"
#include "playcore/StateMachine.h"

namespace yarvo::orvelgameobjects {

class cl_FightTask;
class cl_OrvelObject;
class i_FightBehavior;

enum en_FightResult : int32_t {
  EN_FIGHT_GOES_ON = 1,
  EN_FIGHT_LOST = 2,
  EN_FIGHT_BROKEN_OFF = 3,  // the target got away, or the fighter went back to where it began
  EN_FIGHT_UNDECIDED = 4,   // no target, or one side is peaceful
  EN_FIGHT_WON = 5,
  EN_FIGHT_NONE = 6,        // not initialised, or nothing to fight with
};

class cl_FightCtrl : public playcore::i_StateMachine {
  YARVO_DECLARE_CLASS()

 public:
  // The two states in which a fight has ended.
  static constexpr unsigned kStateEnded = 11;
  static constexpr unsigned kStateGivenUp = 12;
  // The weapon drawn, the weapon put away, and a fighter that no longer counts as a threat.
  static constexpr unsigned kStateWeaponDrawn = 2;
  static constexpr unsigned kStateWeaponStored = 3;
  static constexpr unsigned kStateHarmless = 8;

  char const* NameOfClass() const override { return "cl_FightCtrl"; }
  char const* NameOfBaseClass() const override { return "i_StateMachine"; }

  bool States(playcore::StateMachineEvent, playcore::cl_StateMachineMsgObject*, int) override { return false; }

  // One simulation step of `elapsed` seconds; how the fight stands afterwards.
  virtual en_FightResult ProcessUpdate(float elapsed);
  // Applies one hit of `damage` to the current target; false without one.
  virtual bool ApplyDamageToTarget(float damage, int attackAnim, float attackLength);
  // The fighter gives up: the fight is lost.
  virtual void Lose();
  // The fight is broken off where it stands.
  virtual void Stop();
  // How the fight stood at the last update.
  en_FightResult GetResult() const { return m_eResult; }
  en_FightResult GetStatus() const { return m_eResult; }
  st_WeaponValues* GetSelectedWeapon() { return &m_SelectedWeapon; }
  // The weapon's row of "Weapons"; false for -1, without the table or without the row. A row
  // without a model leaves `out`'s model as it was.
  static bool GetWeaponData(int weaponID, st_WeaponValues& out);
  st_WeaponValues const* GetSelectedWeapon() const { return &m_SelectedWeapon; }

  // ---- binding to a fighter ----
  cl_FightCtrl();
  ~cl_FightCtrl() override;
  // Makes the behaviour of the class (cl_SimFightBehavior for a character ...) and binds the
  // controller and the behaviour to the object; state 0. False when already bound, without a
  // class name, object or world, for a class that is no fight behaviour, or when the behaviour
  // or the state machine refuses the object.
  bool Init(char const* behaviorClass, cl_OrvelObject* object);
  // The state machine's own binding, without a behaviour.
  using playcore::i_StateMachine::Init;
  // Lets the behaviour go and unbinds; false when not bound.
  bool CleanUp();
  bool IsInitialised() const { return m_bInitialised; }
  cl_OrvelObject* GetFightingObject() const { return m_pFightingObject; }
  i_FightBehavior* GetFightingBehavior() const;
  // Whether the fighter flees instead of approaching its target.
  bool GetFleeFromFights() const { return m_bFleeFromFights; }
  void SetFleeFromFights(bool flee) { m_bFleeFromFights = flee; }

  // ---- engaging a target (the fight task's side) ----
  // The share of its maximum hit points a subdue fight leaves a target (buildings keep more).
  static constexpr float s_fForcedMinimumHealth_SUBDUE = 0.098f;
  static constexpr float s_fForcedMinimumHealth_SUBDUE_BUILDING = 0.298f;
  // The fight task's target becomes the current target and the fight starts (state 1); false
  // when not initialised, without a task or without its target.
  virtual bool EngageTarget(cl_FightTask* task);
  // The fighting object's task "Fight", or null.
  cl_FightTask* GetFightTask() const;
  int GetCurrentTargetID() const { return m_iTargetID; }
  int GetFightKind() const { return m_iFightKind; }
  bool IsEngagingBuilding() const { return m_bEngagingBuilding; }
  float GetMinimumTargetHP() const { return m_fMinimumTargetHP; }

 protected:
  bool m_bInitialised = false;
  cl_OrvelObject* m_pFightingObject = nullptr;  // not counted: the object owns the controller
  cl_SmartPointer<i_FightBehavior> m_spBehavior;
  int32_t m_Reserved = 6;
  bool m_bFleeFromFights = false;

  en_FightResult m_eResult = EN_FIGHT_NONE;
  st_WeaponValues m_SelectedWeapon;
  cl_SmartPointer<cl_FightTask> m_spFightTask;
  int32_t m_iTargetID = 0;
  int32_t m_iFightKind = 0;
  bool m_bEngagingBuilding = false;
  float m_fMinimumTargetHP = 0.0f;
};

}  // namespace yarvo::orvelgameobjects
