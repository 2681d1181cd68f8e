// Markets as a savegame holds them, in every layout the reader knows: the first byte chooses the
// market's class version (4 to 8) and whether the world root is older than 23, the rest is the
// stream. Any bytes must load or fail without crashing, hanging or allocating what the bytes
// cannot hold; what loaded stands the market's prices and updates and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

// Operations over every loaded record whose cost the loaded values cannot blow up: a few units.
void Exercise(cl_Market& market) {
  int checked = 0;
  for (auto const& [item, record] : market.GetItems()) {
    if (++checked > 64) break;
    (void)market.GetPriceBuy(item, 3);
    (void)market.GetPriceSell(item, 3);
    (void)market.GetNeedCapacity(item);
    (void)market.GetEstimatedDelivery(item);
    (void)market.GetDefaultDemand(item);
    market.StartTradingItem(item);
  }
  market.CalcPrices(5);
  for (int i = 0; i < market.GetMarketBuildingCnt(); ++i) (void)market.GetMarketBuilding(i);
  (void)market.GetFirstMarketBuilding(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Streams without member tables are read as the registered versions say. Markets, their
  // stands and stock, and what their core nodes carry.
  uint32_t const world = (data[0] & 0x80) ? 22u : cl_OrvelWorld::m_cs.m_ClassVersion;
  gamefuzz::LoadEachAndSave<cl_Market>(
      data + 1, size - 1, {{cl_Market::m_cs, 4u + data[0] % 5u}, {cl_OrvelWorld::m_cs, world}},
      {{&cl_Market::m_cs, false},
       {&cl_Building::m_cs, false},
       {&cl_Inventory::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
