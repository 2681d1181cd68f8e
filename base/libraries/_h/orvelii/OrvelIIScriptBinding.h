// The program's script binding "OrvelII": the HUD's functions for the game's scripts. It runs on
// every Lua state after the framework's binding and the game objects' binding.
#pragma once

namespace yarvo::orvelii {

// Registers the program's script functions on the Lua state `L`. True.
bool OrvelII_ScriptBinding(void* L);

}  // namespace yarvo::orvelii
