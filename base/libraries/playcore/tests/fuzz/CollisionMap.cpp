// Bytes of a collision-map file (".cmf"): the reader checks every size against what is left
// and refuses a file that lies as a whole.
#include <cstddef>
#include <cstdint>

#include "playcore/LocatorCarrier.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  yarvo::playcore::cl_LocatorCarrier carrier;
  yarvo::playcore::cl_LocatorCarrier::ParseCMF(data, size, "fuzz.cmf", 12.5f, carrier);
  return 0;
}
