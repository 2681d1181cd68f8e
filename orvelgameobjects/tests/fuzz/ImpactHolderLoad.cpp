// An object's impacts as its savegame record holds them: value records, then entries, each a
// tagged count and raw records. Any bytes must end in a holder that loaded whole or one left
// empty, never in an allocation the counts size beyond what the bytes hold; what loaded saves to
// the same bytes and stands every operation on its entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::i_GLImpactHolder;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  i_GLImpactHolder holder;
  bool const loaded = holder.Load(in);
  in.SetStream(nullptr);
  if (!loaded) {
    if (!holder.GetImpactValues().empty() || !holder.GetImpactVector().empty()) std::abort();
    return 0;
  }
  std::size_t const used = static_cast<std::size_t>(source.Tell());
  std::vector<unsigned char> const saved = gamefuzz::SavedRecord(holder);
  if (saved.size() != used || !std::equal(saved.begin(), saved.end(), data)) std::abort();
  // The loaded entries are run through every operation that applies or undoes them.
  std::vector<uint32_t> ids;
  for (auto const& impact : holder.GetImpactVector()) ids.push_back(impact.GetID());
  holder.ProcessTemporaryImpacts(1.0f);
  for (uint32_t id : ids) {
    holder.GetImpactValue(id);
    holder.GetMaxTimeleft(id);
    holder.RemoveAllImpactDependendImpacts(id);
    holder.RemoveImpact(id, 0);
  }
  holder.RemoveAllObjectDependendImpacts(0);
  return 0;
}
