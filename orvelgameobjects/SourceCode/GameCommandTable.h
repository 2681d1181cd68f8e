// The game's network command classes in the order every peer registers them.
#pragma once

namespace yarvo::orvelgameobjects {

// Appends the thirteen classes to the framework's net class table (indices 6 to 18 after the
// framework's five) unless they are there already. True.
bool RegisterGameCommands();

}  // namespace yarvo::orvelgameobjects
