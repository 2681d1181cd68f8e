// Entry of the render, image, movie and sound library. The game calls InitLib during its
// initialisation and ExitLib when it ends the libraries.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::drawcore {

// Hands the library the one core of the process; true.
bool InitLib(kernel::cl_Core& core);
// True: the library keeps no lookup tables or singletons that need freeing here (the renderer
// is destroyed by its own call, the spline factory's splines when the library unloads).
bool ExitLib();

}  // namespace yarvo::drawcore
