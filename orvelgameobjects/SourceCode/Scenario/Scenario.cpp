/*
 * Registers cl_Scenario with the class system and defines its defaulted destructor.
 */
#include "orvelgameobjects/Scenario.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Scenario, playcore::cl_SimObject, 0)

cl_Scenario::~cl_Scenario() = default;

}  // namespace yarvo::orvelgameobjects
