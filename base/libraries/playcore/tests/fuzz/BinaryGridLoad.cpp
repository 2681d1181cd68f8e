// A bit grid's savegame record: width, height, words per row and word count, then the words.
// Any bytes must end in a loaded grid or a refused one, never in an allocation the record's
// numbers size beyond what it holds; a grid that loaded saves again.
#include "SimFuzz.h"
#include "playcore/BinaryGrid.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::playcore::cl_BinaryGrid>(
      data, size, [](yarvo::playcore::cl_BinaryGrid& grid) {
        if (grid.GetData()) grid.FillCircle({grid.GetDim().x / 2, grid.GetDim().y / 2}, 5);
      });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  yarvo::cl_SmartPointer<yarvo::playcore::cl_BinaryGrid> grid =
      new yarvo::playcore::cl_BinaryGrid();
  grid->Init({40, 3});
  grid->FillCircle({20, 1}, 2);
  simfuzz::WriteSeeds(*grid, argv[1]);
  return 0;
}
#endif
