/*
 * Gives fixed answers about work: it is never working time, and no production measure is stopped.
 */
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

bool cl_Sim::IsWorkingTime() { return false; }

void cl_Sim::WorkingTime(bool /*start*/, bool /*hurry*/) {}

bool cl_Sim::StopProductionMeasures() { return false; }

}  // namespace yarvo::orvelgameobjects
