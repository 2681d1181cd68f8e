// A model's "mesh" is outside input: any bytes give a whole mesh or none, never a crash, and a
// mesh that is given never names a vertex it does not have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../SourceCode/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  yarvo::platform::glrenderer::st_MeshData mesh;
  if (yarvo::platform::glrenderer::ParseMesh("fuzz.nif", bytes, mesh)) {
    std::size_t const vertices = mesh.m_Positions.size() / 3;
    for (unsigned index : mesh.m_Indices)
      if (index >= vertices) std::abort();
  }
  return 0;
}
