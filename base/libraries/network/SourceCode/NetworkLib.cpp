// The network library's entry. The library holds no sessions yet: its start only takes the core,
// and its end has nothing open to close.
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
