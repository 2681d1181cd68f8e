// Entry of the shellkit library: the application frame calls InitLib after the kernel's and
// services' entries; the game's exit calls ExitLib.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::shellkit {

// Makes `core` this library's core. True.
bool InitLib(kernel::cl_Core& core);
// True.
bool ExitLib();

}  // namespace yarvo::shellkit
