// The simulation event manager's part of a savegame: physics receivers, timers, receivers by
// event class, pending receivers and queued events. Any bytes must end in a loaded manager or a
// load that fails with the stream's report, never in a crash, a hang, a huge allocation or a
// leak; a manager that loaded saves again and cleans up.
#include <cstddef>
#include <cstdint>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "NodeLoops.h"
#include "playcore/SimEvent.h"
#include "services/MemStream.h"

using yarvo::kernel::cl_SerializeStream;
using yarvo::playcore::cl_SimEventManager;
using yarvo::services::cl_MemStream;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  static yarvo::kernel::cl_Core* core = new yarvo::kernel::cl_Core();  // numbers the core nodes
  int const firstID = core->GetNextUniqueID();
  {
    cl_MemStream memory(data, static_cast<int>(size), false);
    cl_SerializeStream in;
    bool const loaded = in.Load(memory);
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      auto* manager = yarvo::DynamicCast<cl_SimEventManager>(in.GetSerializeable(i));
      if (!manager) continue;
      if (loaded) {
        cl_SerializeStream out;
        out.AddSerializeable(*manager);
        cl_MemStream again;
        out.Save(again);
      }
      manager->CleanUp();
    }
  }
  yarvo::kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include "SimSeeds.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  auto world = simfuzz::MakeSeedWorld();
  simfuzz::WriteSeeds(*world->GetEventManager(), argv[1]);
  world->Exit();
  return 0;
}
#endif
