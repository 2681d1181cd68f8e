#include "drawcore/DrawCore.h"

namespace yarvo::drawcore {

namespace {
// The core this library's kernel calls use. The kernel's core node tree will take it over
// (cl_Core::SetInstance) once it exists; until then the library only keeps it.
kernel::cl_Core* g_pCore = nullptr;
}  // namespace

bool InitLib(kernel::cl_Core& core) {
  g_pCore = &core;
  return true;
}

bool ExitLib() { return true; }

}  // namespace yarvo::drawcore
