/*
 * Registers two sim command classes side by side; neither derives from the other.
 */
#include "orvelgameobjects/SimGameCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimGameCommand, playcore::cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SimChangeNameCommand, playcore::cl_SimCommand, 0)

}  // namespace yarvo::orvelgameobjects
