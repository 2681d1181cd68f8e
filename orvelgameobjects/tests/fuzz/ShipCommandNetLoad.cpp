// The ship command's network form as a peer may send it (the bytes after the class index):
// reading any bytes must never crash, and a command that was read whole travels again in the
// bytes it came in.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/ShipCommand.h"
#include "playcore/PlaycoreLib.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Start() {
  static bool const started = [] {
    yarvo::playcore::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
    return true;
  }();
  (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  Start();
  yarvo::cl_SmartPointer<cl_ShipCommand> command = new cl_ShipCommand();
  gamefuzz::NetRoundTrip(*command, data, size);
  return 0;
}
