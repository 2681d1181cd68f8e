#include "orvelgameobjects/FightCtrl.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FightCtrl, playcore::i_StateMachine, 3)

en_FightResult cl_FightCtrl::ProcessUpdate(float /*elapsed*/) { return EN_FIGHT_NONE; }

bool cl_FightCtrl::ApplyDamageToTarget(float /*damage*/, int /*attackAnim*/, float /*attackLength*/) { return false; }

void cl_FightCtrl::Lose() {}

}  // namespace yarvo::orvelgameobjects
