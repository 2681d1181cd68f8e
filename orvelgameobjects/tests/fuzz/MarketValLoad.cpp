// A market definition ("market.val"): a header and item records to the end. Any bytes must end
// in a definition read whole or in none, never in a read beyond the bytes; what was read writes
// back to the bytes of its header and whole records, and reads again to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvelgameobjects/EconomyTuning.h"

using yarvo::orvelgameobjects::st_MarketDefinition;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  // The copy ends where the bytes end, so that a read beyond them is caught.
  std::vector<unsigned char> const bytes(data, data + size);
  std::size_t const maxRecords = size > 0 ? data[size - 1] : 0;
  st_MarketDefinition read;
  if (!yarvo::orvelgameobjects::ReadMarketDefinition(bytes.data(), bytes.size(), maxRecords, read))
    return 0;
  if (read.items.size() > maxRecords) std::abort();
  std::vector<unsigned char> const written = yarvo::orvelgameobjects::WriteMarketDefinition(read);
  if (written.size() != st_MarketDefinition::kHeaderBytes +
                            read.items.size() * st_MarketDefinition::kRecordBytes ||
      written.size() > size || std::memcmp(written.data(), data, written.size()) != 0)
    std::abort();
  st_MarketDefinition again;
  if (!yarvo::orvelgameobjects::ReadMarketDefinition(written.data(), written.size(), maxRecords,
                                                     again) ||
      again.items.size() != read.items.size())
    std::abort();
  return 0;
}
