// Entry of the game framework library. The game object calls InitLib after drawcore's and
// before the renderer's, and ExitLib after the renderer's and before drawcore's.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::playcore {

// Makes `core` the library's core; a second call does nothing. True.
bool InitLib(kernel::cl_Core& core);
// Frees the library's tables; safe to call again. True.
bool ExitLib();

}  // namespace yarvo::playcore
