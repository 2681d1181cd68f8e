// Settlements as a savegame holds them, with their court, office tree and calendar, in every
// class version the reader knows: the first byte chooses the version the settlement's class is
// read as, the rest is the stream. Any bytes must load or fail without crashing, hanging or
// allocating what the bytes cannot hold; what loaded answers its queries and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_Settlement& town) {
  if (town.GetCrimeRate() < 0 || town.GetCrimeRate() > 100) std::abort();
  std::vector<cl_Building*> buildings;
  (void)town.GetBuildings(0, 0, -1, -1, FILTER_IGNORE, buildings);
  (void)town.GetBuildingsCount(3, 23, 2, -1, FILTER_IS_BUYABLE, true);
  (void)town.GetFirstBuildingOf(0, 0, -1, -1, true);
  int price = 0;
  (void)town.GetSeller(nullptr, 1, 1, price);
  (void)town.GetAreaBuildingsCount();
  for (auto const& [item, fixed] : town.GetFixedPrices()) (void)town.GetFixedPriceOut(item);
  town.ChangeMoney(-1.0f, "Fuzz", false);
  town.ModifyCrimeRate(7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Streams without member tables are read as the registered version says. Settlements with
  // what they hold and link, and what their core nodes carry.
  gamefuzz::LoadEachAndSave<cl_Settlement>(
      data + 1, size - 1,
      {{cl_Settlement::m_cs, data[0] % (cl_Settlement::m_cs.m_ClassVersion + 1)}},
      {{&cl_Settlement::m_cs, false},
       {&cl_Court::m_cs, false},
       {&cl_OfficeTree::m_cs, false},
       {&cl_SettlementSchedule::m_cs, false},
       {&cl_SettlementEvent::m_cs, false},
       {&cl_Building::m_cs, false},
       {&cl_Inventory::m_cs, false},
       {&yarvo::playcore::cl_SimObject::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
