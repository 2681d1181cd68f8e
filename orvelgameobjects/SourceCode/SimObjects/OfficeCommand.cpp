/*
 * Registers cl_OfficeCommand with the class system as a cl_SimCommand.
 */
#include "orvelgameobjects/OfficeCommand.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OfficeCommand, playcore::cl_SimCommand, 0)

}  // namespace yarvo::orvelgameobjects
