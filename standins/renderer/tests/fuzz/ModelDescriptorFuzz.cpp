// Model descriptors are outside input: any bytes give a model or null, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../SourceCode/Model.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  yarvo::platform::renderer::ParseModel("fuzz.nif", bytes);
  return 0;
}
