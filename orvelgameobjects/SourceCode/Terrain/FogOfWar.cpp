/*
 * Supplies the class macro's definitions for cl_FogOfWar, based on kernel::cl_CoreNode.
 */
#include "orvelgameobjects/FogOfWar.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FogOfWar, kernel::cl_CoreNode, 1)

}  // namespace yarvo::orvelgameobjects
