// Text files come from the data folder: any bytes, plain, wide or with the cipher's header, must
// parse without a fault, and every stored key must be in lower case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/TextManager.h"
#include "playcore/TextResource.h"

using namespace yarvo::playcore;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  yarvo::cl_SmartPointer<cl_TextResource> resource = new cl_TextResource();
  resource->SetCipher(true, 12345u, false);
  yarvo::kernel::cl_String name("fuzz.txt");
  int const length = resource->MakeBuffer(bytes.data(), static_cast<int>(bytes.size()), name);
  if (length < 0 || length > static_cast<int>(size) + 2) std::abort();
  if (length == 0) return 0;
  cl_TextManager texts;
  texts.AddResourceToDataBase(*resource, "fuzz.txt");
  if (texts.GetTextCount() < 0) std::abort();
  return 0;
}
