// The main binding's functions for movement, positions and locators, avoidance, fights and battles,
// resources, carts and vehicles, squads and plans. Its rows join as the functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetMovementFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
