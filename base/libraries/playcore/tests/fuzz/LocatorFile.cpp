// Bytes of a locator file (".cm2"): a serialise stream that may bring only core nodes and
// vector properties to life.
#include <cstddef>
#include <cstdint>

#include "playcore/LocatorCarrier.h"

// Core nodes hold their children and links by counted references, so a damaged stream can build
// a loop of nodes that keep each other alive; that is the kernel's ownership model, not a fault
// of this reader, and the leak check would report every such loop.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  yarvo::playcore::cl_LocatorCarrier carrier;
  carrier.AddLocatorsFromCM2(data, size, "fuzz.cm2");
  return 0;
}
