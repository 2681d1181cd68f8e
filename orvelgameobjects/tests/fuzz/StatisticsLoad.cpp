// The statistics module's record as the world embeds it: the first byte chooses whether the world
// root is older than 35, the rest is the record. Any bytes must load or fail without crashing or
// allocating what the bytes cannot hold; what loaded is resampled, saved, and the saved bytes load
// again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/StatisticsCtrl.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

using t_Bytes = std::vector<unsigned char>;

bool LoadFrom(cl_StatisticsCtrl& statistics, uint8_t const* data, std::size_t size) {
  yarvo::services::cl_MemStream memory(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  bool const loaded = statistics.Load(stream);
  stream.SetStream(nullptr);
  return loaded;
}

t_Bytes Saved(cl_StatisticsCtrl& statistics) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  statistics.Save(stream);
  stream.SetStream(nullptr);
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  bool const oldWorld = (data[0] & 1) != 0;
  unsigned const current = cl_OrvelWorld::m_cs.m_ClassVersion;
  if (oldWorld) cl_OrvelWorld::m_cs.m_ClassVersion = 34;
  yarvo::cl_SmartPointer<cl_StatisticsCtrl> statistics = new cl_StatisticsCtrl();
  bool const loaded = LoadFrom(*statistics, data + 1, size - 1);
  cl_OrvelWorld::m_cs.m_ClassVersion = current;
  if (oldWorld && loaded) std::abort();
  if (!loaded) {
    if (!statistics->GetMainHistory().empty() || !statistics->GetCounters().empty()) std::abort();
    return 0;
  }
  t_Bytes const first = Saved(*statistics);
  yarvo::cl_SmartPointer<cl_StatisticsCtrl> again = new cl_StatisticsCtrl();
  if (!LoadFrom(*again, first.data(), first.size()) || Saved(*again) != first) std::abort();
  statistics->DeformEntries(cl_StatisticsCtrl::kCompactedSamples, true, false);
  statistics->DeformEntries(cl_StatisticsCtrl::kCompactedSamples, true, true);
  (void)Saved(*statistics);
  return 0;
}
