/*
 * Registers the ship command class as a kind of sim command.
 */
#include "orvelgameobjects/ShipCommand.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ShipCommand, playcore::cl_SimCommand, 0)

}  // namespace yarvo::orvelgameobjects
