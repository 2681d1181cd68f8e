#include "drawcore/DrawCore.h"

#include "kernel/Core.h"

namespace yarvo::drawcore {

// The game's core becomes the one this library's kernel calls use.
bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  return true;
}

bool ExitLib() { return true; }

}  // namespace yarvo::drawcore
