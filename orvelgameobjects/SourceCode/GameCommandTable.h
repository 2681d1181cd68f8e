// The game's network command classes in the order every peer registers them, the game's host
// dispatcher, and the classes a game world sent to a joiner may hold.
#pragma once

namespace yarvo::orvelgameobjects {

// Appends the thirteen classes to the framework's net class table (indices 6 to 18 after the
// framework's five) unless they are there already, and makes the framework make its hosts of
// the game's class; adds the parts of a game world that are no simulated objects to what a
// joiner takes. True.
bool RegisterGameCommands();
// The framework's own host dispatcher again.
void UnregisterGameCommands();

}  // namespace yarvo::orvelgameobjects
