/*
 * InitLib publishes the caller's core as the kernel instance; ExitLib only clears the initialised
 * flag.
 */
#include "services/Services.h"

#include "kernel/Core.h"

namespace yarvo::services {

namespace {
bool g_Initialised = false;
}

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  g_Initialised = true;
  return true;
}

bool ExitLib() {
  g_Initialised = false;
  return true;
}

}  // namespace yarvo::services
