// The labour planner's record: the simulated object's part, then the statistics of its buildings
// (price index histories and travel samples). The first byte chooses the version the record is
// read as (1 or 2), the rest is the record. Any bytes must load whole or leave the statistics as
// they were; what loaded saves, loads again and saves to the same bytes, and answers travel times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "orvelgameobjects/AILabor.h"

using yarvo::orvelgameobjects::cl_AILabor;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  gamefuzz::StartLibraries();
  if (size < 1 || size > (1u << 16)) return 0;
  unsigned const version = 1 + data[0] % 2;
  yarvo::cl_SmartPointer<cl_AILabor> labor = new cl_AILabor();
  labor->GetStatistic(nullptr).m_PriceIndex = {0.5f};
  unsigned const kept = cl_AILabor::m_cs.m_ClassVersion;
  cl_AILabor::m_cs.m_ClassVersion = version;
  bool const loaded = gamefuzz::LoadBareRecord(data + 1, size - 1, *labor);
  cl_AILabor::m_cs.m_ClassVersion = kept;
  if (!loaded) {
    auto const& statistics = labor->GetStatistics();
    if (statistics.size() != 1 || statistics.at(0).m_PriceIndex != std::vector<float>{0.5f})
      std::abort();
    return 0;
  }
  std::vector<unsigned char> const first = gamefuzz::SavedBareRecord(*labor);
  yarvo::cl_SmartPointer<cl_AILabor> again = new cl_AILabor();
  if (!gamefuzz::LoadBareRecord(first.data(), first.size(), *again) ||
      gamefuzz::SavedBareRecord(*again) != first) {
    std::abort();
  }
  // Without a world every building's trip is the default.
  (void)labor->GetMovingTime(nullptr, nullptr, nullptr);
  return 0;
}
