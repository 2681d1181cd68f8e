// The world comes back from savegames: any bytes must end in a loaded world or a load that fails
// with the stream's report (the world's own reader logs what it refuses), never in a crash, a
// hang, a huge allocation or a leak. A world that loaded is whole enough to be saved again and
// shut down.
#include "SimFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::playcore::cl_SimWorld>(
      data, size, [](yarvo::playcore::cl_SimWorld& world) { world.Exit(); });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  auto world = simfuzz::MakeSeedWorld();
  simfuzz::WriteSeeds(*world, argv[1]);
  world->Exit();
  return 0;
}
#endif
