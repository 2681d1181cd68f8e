/*
 * Installs the shared core when the library starts and empties the call record at exit.
 */
#include "kernel/Core.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"

namespace yarvo::platform::renderer {

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  return true;
}

bool ExitLib() {
  testing::ClearCalls();
  return true;
}

}  // namespace yarvo::platform::renderer
