// Loads outside bytes as a serialise stream holding core nodes and property maps: the readers of
// node slots, map entries and property values must never crash, hang or allocate what the bytes
// cannot hold.
#include <cstdint>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "NodeLoops.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::kernel;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static cl_Core* core = new cl_Core();  // the nodes a load makes take their IDs from it
  int const firstID = core->GetNextUniqueID();
  services::cl_MemStream memory(data, static_cast<int>(size), false);
  {
    cl_SerializeStream in;
    in.Load(memory);
  }
  fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}
