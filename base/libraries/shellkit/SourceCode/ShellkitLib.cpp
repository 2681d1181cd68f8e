#include "shellkit/ShellkitLib.h"

#include "kernel/Core.h"
#include "services/Log.h"

namespace yarvo::shellkit {

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  // The window, input, sound and movie layers and the kernel log through the OS layer's hook:
  // from now on their lines reach the services log.
  services::AttachPlatformLog();
  return true;
}

bool ExitLib() {
  services::DetachPlatformLog();
  return true;
}

}  // namespace yarvo::shellkit
