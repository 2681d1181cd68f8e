// Entry of our stand-in for the outside support library: maths, values, streams, log, files,
// database and the other services every library calls.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::services {

// Registers the library's classes; a second call does nothing. Called after the kernel's
// InitLib and before shellkit's.
bool InitLib(kernel::cl_Core& core);
bool ExitLib();

}  // namespace yarvo::services
