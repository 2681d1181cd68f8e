/*
 * Supplies the class data of cl_CourtCommand, a kind of playcore::cl_SimCommand.
 */
#include "orvelgameobjects/CourtCommand.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CourtCommand, playcore::cl_SimCommand, 0)

}  // namespace yarvo::orvelgameobjects
