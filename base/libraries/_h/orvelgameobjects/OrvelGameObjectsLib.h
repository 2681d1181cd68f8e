// Entry of the game-object library. The program calls InitLib once after the framework library
// is initialised, and ExitLib once before the framework library is ended; everything else in
// the library is made by class name.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::orvelgameobjects {

// Makes `core` the library's core and registers the game's network command classes after the
// framework's own. True.
bool InitLib(kernel::cl_Core& core);
// Frees the library's static tables and singletons. True.
bool ExitLib();

}  // namespace yarvo::orvelgameobjects
