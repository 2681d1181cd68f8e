// The main binding's functions for buildings, workers, homes and production. Its rows join as the
// functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetWorkplaceFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
