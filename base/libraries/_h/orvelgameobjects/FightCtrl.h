// The fight control of one game object: a state machine that fights one target at a time and
// reports how the fight stands. The object owns it (counted) and steps it every physics frame.
// So far it holds what the game-object base asks of it; the fighting itself comes with the fight
// behaviours.
#pragma once

#include <cstdint>

// The state machine's router header uses the world whole.
#include "playcore/SimWorld.h"
#include "playcore/StateMachine.h"

namespace yarvo::orvelgameobjects {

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

  char const* NameOfClass() const override { return "cl_FightCtrl"; }
  char const* NameOfBaseClass() const override { return "i_StateMachine"; }

  bool States(playcore::StateMachineEvent, playcore::cl_StateMachineMsgObject*, int) override { return false; }

  // One simulation step of `elapsed` seconds; how the fight stands afterwards.
  virtual en_FightResult ProcessUpdate(float elapsed);
  // Applies one hit of `damage` to the current target; false without one.
  virtual bool ApplyDamageToTarget(float damage, int attackAnim, float attackLength);
  // The fighter gives up: the fight is lost.
  virtual void Lose();
};

}  // namespace yarvo::orvelgameobjects
