// The network forms of the economy's commands, the orders to buildings and the build order as a
// peer may send them: reading any bytes must never crash or hang, and a command that was read
// whole travels again in the bytes it came in (the range check and the flag as 1 or 0; a code read
// from one byte fits one byte again). The first byte chooses the class.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_SimCommand;

namespace {

void Start() {
  static bool const started = [] {
    yarvo::playcore::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
    return true;
  }();
  (void)started;
}

cl_SmartPointer<cl_SimCommand> Make(unsigned char choice) {
  switch (choice % 7) {
    case 0:
      return new cl_SimTradeCommand();
    case 1:
      return new cl_SimInventoryRemoveItemCommand();
    case 2:
      return new cl_DynastyCommand();
    case 3:
      return new cl_SimProductionCommand();
    case 5:
      return new cl_BuildBuildingCommand();
    case 6:
      return new cl_BuildingCommand();
    default:
      return new cl_SetImpactCommand();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  Start();
  cl_SmartPointer<cl_SimCommand> command = Make(data[0]);
  // Whatever was read from one byte fits one byte again; the index byte, then the record, read
  // back by class, must say the same.
  gamefuzz::NetRoundTrip(*command, data + 1, size - 1);
  return 0;
}
