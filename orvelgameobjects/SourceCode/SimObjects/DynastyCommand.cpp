/*
 * Supplies the class data of cl_DynastyCommand, a kind of playcore::cl_SimResultCommand.
 */
#include "orvelgameobjects/DynastyCommand.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_DynastyCommand, playcore::cl_SimResultCommand, 2)

}  // namespace yarvo::orvelgameobjects
