// Bytes of a locator file (".cm2"): a serialise stream that may bring only core nodes and
// vector properties to life.
#include <cstddef>
#include <cstdint>

#include "NodeLoops.h"
#include "kernel/Core.h"
#include "playcore/LocatorCarrier.h"

// Core nodes hold their children and links by counted references, so a damaged stream can build
// a loop of nodes that keep each other alive, as any node graph can. The loop is broken after each
// input, as the savegame targets do, so that the leak check sees only what the reader itself lost.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static yarvo::kernel::cl_Core* core = new yarvo::kernel::cl_Core();  // numbers the core nodes
  int const firstID = core->GetNextUniqueID();
  {
    yarvo::playcore::cl_LocatorCarrier carrier;
    carrier.AddLocatorsFromCM2(data, size, "fuzz.cm2");
  }
  yarvo::kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}
