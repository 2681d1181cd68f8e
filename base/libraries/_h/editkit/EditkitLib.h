// Entry of the editor tool library. An editor program calls InitLib once after the framework's
// libraries are started and ExitLib before they end; the tool itself is made by class name.
#pragma once

namespace yarvo::kernel {
class cl_Core;
}

namespace yarvo::editkit {

// Makes `core` the library's core. True.
bool InitLib(kernel::cl_Core& core);
// Nothing to free. True.
bool ExitLib();

}  // namespace yarvo::editkit
