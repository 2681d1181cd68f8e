// Entry of the network library: the lobby, session and peer classes that the program makes by
// class name. The program calls InitLib once after the game-object library is started and
// ExitLib once before that library is ended.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::network {

// Makes `core` the library's core. True.
bool InitLib(kernel::cl_Core& core);
// Ends what the library keeps between sessions; safe to call again. True.
bool ExitLib();
// Whether InitLib ran and ExitLib has not run since.
bool IsInitialised();

}  // namespace yarvo::network
