// The effect-file reader on arbitrary bytes: one record, then the sub-effect count and records.
#include <cstddef>
#include <cstdint>

#include "services/MemStream.h"
#include "shellkit/input/FFEffect.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 20)) return 0;
  yarvo::services::cl_MemStream stream(data, static_cast<int>(size), true);
  yarvo::shellkit::cl_FFEffect effect;
  if (!effect.Load(&stream)) return 0;
  int count = 0;
  stream >> count;
  for (int i = 0; i < count && i < 64; ++i) {
    yarvo::shellkit::cl_FFEffect sub;
    if (!sub.Load(&stream)) break;
  }
  return 0;
}
