/*
 * Both idle hooks are empty here, so calling them changes nothing.
 */
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

void cl_Sim::CheckIdle() {}

void cl_Sim::StartIdleMeasure() {}

}  // namespace yarvo::orvelgameobjects
