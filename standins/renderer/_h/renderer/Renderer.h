// Entry of the stand-in renderer library. Its classes register themselves while the library
// loads; the game calls InitLib beside drawcore's (which also makes sure the library is loaded)
// and ExitLib after it has destroyed the renderer.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::platform::renderer {

// Hands the library the one core of the process; true.
bool InitLib(kernel::cl_Core& core);
// Forgets the record of drawing calls; true.
bool ExitLib();

}  // namespace yarvo::platform::renderer
