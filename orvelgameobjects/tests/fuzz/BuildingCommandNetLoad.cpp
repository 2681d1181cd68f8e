// The network forms of the building's orders and of the build order as a peer may send them:
// reading any bytes must never crash or hang, and an order that was read whole travels again in
// the bytes it came in (the result as 1 or 0, code 6's two properties behind it). The first byte
// chooses the class.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;
using yarvo::playcore::cl_SimCommand;
using yarvo::services::cl_MemStream;

namespace {

std::vector<unsigned char> Sent(cl_SimCommand& command) {
  cl_MemStream out;
  // A code read from one byte fits one byte again.
  if (!command.NetSave(out)) std::abort();
  return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  gamefuzz::StartLibraries();
  cl_SmartPointer<cl_SimCommand> command;
  if (data[0] % 2 == 0) {
    command = new cl_BuildingCommand();
  } else {
    command = new cl_BuildBuildingCommand();
  }
  cl_MemStream in(data + 1, static_cast<int>(size - 1), false);
  if (!command->NetLoad(in)) return 0;
  std::vector<unsigned char> const first = Sent(*command);
  cl_MemStream again(first.data(), static_cast<int>(first.size()), false);
  cl_SmartPointer<cl_SimCommand> copy = cl_SimCommand::NetLoadObject(again);
  if (!copy || again.Tell() != again.GetSize() || Sent(*copy) != first) std::abort();
  return 0;
}
