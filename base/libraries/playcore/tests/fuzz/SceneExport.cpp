// Text of a scene export (".ASE"): lines of any length, numbers read with end pointers.
#include <cstddef>
#include <cstdint>

#include "playcore/LocatorCarrier.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  yarvo::playcore::cl_LocatorCarrier carrier;
  yarvo::playcore::cl_LocatorCarrier::ParseASE(reinterpret_cast<char const*>(data), size, carrier);
  return 0;
}
