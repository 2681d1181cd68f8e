// The building binding: the functions that animate a building's rooms. Its rows join as the
// building functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetBuildingFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
