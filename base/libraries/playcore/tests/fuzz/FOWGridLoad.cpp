// A fog of war's savegame record: its rectangle and cell counts, then the records of its grids
// (explored and buffer behind flags). Any bytes must end in a loaded fog whose grids all have its
// cell counts, or a refused one; a fog that loaded saves again and answers questions.
#include "SimFuzz.h"
#include "playcore/FOWGrid.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::playcore::cl_FOWGrid>(
      data, size, [](yarvo::playcore::cl_FOWGrid& fog) {
        yarvo::services::cl_Vector3 const position(3.0f, 0.0f, 7.0f);
        fog.ResetDynamicView();
        fog.AddToDynamicView(position, 25.0f);
        fog.FlushBuffer();
        fog.UpdateExploredArea();
        (void)fog.IsVisible(position, 12.0f);
        (void)fog.IsExplored(position);
      });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  yarvo::cl_SmartPointer<yarvo::playcore::cl_FOWGrid> fog = new yarvo::playcore::cl_FOWGrid();
  fog->Init({0.0f, 0.0f}, {100.0f, 60.0f}, 10.0f);
  fog->TrackExploration(true);
  fog->UseBuffering(true);
  fog->AddToStaticView({5.0f, 0.0f, 5.0f}, 10.0f);
  fog->ResetDynamicView();
  fog->AddToDynamicView({50.0f, 0.0f, 30.0f}, 20.0f);
  fog->FlushBuffer();
  fog->UpdateExploredArea();
  simfuzz::WriteSeeds(*fog, argv[1]);
  return 0;
}
#endif
