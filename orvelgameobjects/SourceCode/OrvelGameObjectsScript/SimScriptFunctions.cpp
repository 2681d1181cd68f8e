// The main binding's functions for sims: identity, family, courting, life, character, health, needs
// and behaviour. Its rows join as the functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetSimFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
