// The network library's entry. Its classes announce themselves to the registry as the library
// loads; the start only takes the core, and the end has nothing process-wide to close (the
// peer layer's ends belong to the objects that made them).
#include "network/NetworkLib.h"

#include "kernel/Core.h"

namespace yarvo::network {

namespace {

bool g_Initialised = false;

}  // namespace

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  g_Initialised = true;
  return true;
}

bool ExitLib() {
  g_Initialised = false;
  return true;
}

bool IsInitialised() { return g_Initialised; }

}  // namespace yarvo::network
