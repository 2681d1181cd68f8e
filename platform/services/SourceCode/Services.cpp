#include "services/Services.h"

namespace yarvo::services {

namespace {
bool g_Initialised = false;
}

bool InitLib(kernel::cl_Core&) {
  g_Initialised = true;
  return true;
}

bool ExitLib() {
  g_Initialised = false;
  return true;
}

}  // namespace yarvo::services
