// The game's script API: the global functions through which the game's scripts (campaigns,
// measures, towns) reach the game objects. The program registers the binding with the script
// manager as "orvelgameobjects", after the framework's. So far it holds the functions world
// creation and its campaign scripts need; the script API completes it in place.
#pragma once

namespace yarvo::orvelgameobjects {

// Registers the functions on the Lua state `L`; true.
bool OrvelGameObjects_ScriptBinding(void* L);

}  // namespace yarvo::orvelgameobjects
