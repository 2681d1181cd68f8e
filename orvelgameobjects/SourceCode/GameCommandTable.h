// The game's network command classes in the order every peer registers them, and the game's
// host dispatcher.
#pragma once

namespace yarvo::orvelgameobjects {

// Appends the thirteen classes to the framework's net class table (indices 6 to 18 after the
// framework's five) unless they are there already, and makes the framework make its hosts of
// the game's class. True.
bool RegisterGameCommands();
// The framework's own host dispatcher again.
void UnregisterGameCommands();

}  // namespace yarvo::orvelgameobjects
