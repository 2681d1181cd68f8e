// The world comes back from savegames: any bytes must end in a loaded world or a load that fails
// with the stream's report (the world's own reader logs what it refuses), never in a crash, a
// hang, a huge allocation or a leak. A world that loaded is whole enough to be saved again and
// shut down.
#include <cstddef>
#include <cstdint>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "NodeLoops.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

using yarvo::kernel::cl_SerializeStream;
using yarvo::playcore::cl_SimWorld;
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
      auto* world = yarvo::DynamicCast<cl_SimWorld>(in.GetSerializeable(i));
      if (!world) continue;
      if (loaded) {
        cl_SerializeStream out;
        out.AddSerializeable(*world);
        cl_MemStream again;
        out.Save(again);
      }
      world->Exit();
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
  simfuzz::WriteSeeds(*world, argv[1]);
  world->Exit();
  return 0;
}
#endif
