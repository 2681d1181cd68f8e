#include "orvelgameobjects/BattleCtrl.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_BattleCtrl, kernel::cl_CoreNode, 0)

}  // namespace yarvo::orvelgameobjects
