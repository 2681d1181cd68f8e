// The tables that the dynasty unit joins into its rows (GetDynastyFunctions()).
#pragma once

#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

// Items, inventories, transfers and goods actions.
std::span<st_Function const> GetItemFunctions();

}  // namespace yarvo::orvelgameobjects::script
