// The main binding's functions for dynasties, money, credits, favour and diplomacy, items,
// inventories and transfers. Its rows join as the functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetDynastyFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
