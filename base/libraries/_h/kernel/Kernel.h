// Entry of the kernel library. The application frame calls InitLib first of all libraries and
// ExitLib last, after the other libraries have ended.
#pragma once

namespace yarvo::kernel {

class cl_Core;

// Makes `core` the process's core and names the crash report "Callstack.log" (with its
// global-variables section). True.
bool InitLib(cl_Core& core);
// Removes the handler InitLib made (the crash report itself stays active until the process
// ends) and empties the class registry. True.
bool ExitLib();

}  // namespace yarvo::kernel
