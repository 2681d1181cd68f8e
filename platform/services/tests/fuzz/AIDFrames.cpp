// Bytes from a debugging tool: the debug network's frame reader, frame after frame.
#include <cstddef>
#include <cstdint>

#include "services/AIDNetwork.h"

using namespace yarvo::services;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  size_t offset = 0;
  while (offset < size) {
    st_AIDFrame frame;
    long const used = ReadAIDFrame(data + offset, size - offset, frame);
    if (used <= 0) break;
    if (frame.size > 0) {
      volatile uint8_t last = frame.body[frame.size - 1];  // the body lies within the input
      (void)last;
    }
    offset += static_cast<size_t>(used);
  }
  return 0;
}
