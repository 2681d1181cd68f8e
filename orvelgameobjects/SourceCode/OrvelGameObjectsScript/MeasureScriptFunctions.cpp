// The main binding's functions for measures, actions, impacts and states, the world's time,
// calendar and timers, and the scenario and campaign. Its rows join as the functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetMeasureFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
