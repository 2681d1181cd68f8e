// Bytes of a locator file (".cm2"): a serialise stream that may bring only core nodes and
// vector properties to life.
#include <cstddef>
#include <cstdint>

#include "playcore/LocatorCarrier.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  yarvo::playcore::cl_LocatorCarrier carrier;
  carrier.AddLocatorsFromCM2(data, size, "fuzz.cm2");
  return 0;
}
