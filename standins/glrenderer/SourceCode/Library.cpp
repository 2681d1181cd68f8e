/*
 * Hands the given core to cl_Core on start-up; leaving needs no work.
 */
#include "glrenderer/GLRenderer.h"
#include "kernel/Core.h"

namespace yarvo::platform::glrenderer {

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  return true;
}

bool ExitLib() { return true; }

}  // namespace yarvo::platform::glrenderer
