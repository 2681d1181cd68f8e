// The simulation event manager's part of a savegame: physics receivers, timers, receivers by
// event class, pending receivers and queued events. Any bytes must end in a loaded manager or a
// load that fails with the stream's report, never in a crash, a hang, a huge allocation or a
// leak; a manager that loaded saves again and cleans up.
#include "SimFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::playcore::cl_SimEventManager>(
      data, size, [](yarvo::playcore::cl_SimEventManager& manager) { manager.CleanUp(); });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  auto world = simfuzz::MakeSeedWorld();
  simfuzz::WriteSeeds(*world->GetEventManager(), argv[1]);
  world->Exit();
  return 0;
}
#endif
