#include "orvelgameobjects/OrvelGameObjectsLib.h"

#include "GameCommandTable.h"
#include "kernel/Core.h"

namespace yarvo::orvelgameobjects {

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  RegisterGameCommands();
  return true;
}

bool ExitLib() { return true; }

}  // namespace yarvo::orvelgameobjects
