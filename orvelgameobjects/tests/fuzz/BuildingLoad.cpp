// Buildings as a savegame holds them, in every layout the reader knows: the first byte chooses the
// building's class version (1 to 24, where 24 is newer than the reader and refused), the rest is
// the stream. Any bytes must load or fail without crashing, hanging or allocating what the bytes
// cannot hold; what loaded answers its locators, productions and positions and saves again.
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
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Inventory.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_Building& building) {
  (void)building.GetLocator("Entry1");
  (void)building.GetFreeLocatorByName("Flag", 1, 3);
  (void)building.IsLocatorFree("Smoke1");
  int checked = 0;
  for (auto const& [item, production] : building.GetProductions()) {
    if (++checked > 64) break;
    (void)production.m_fRemaining;
  }
  (void)building.HasWaterPosition(true);
  (void)building.HasBudget();
  (void)building.GetAISettings();
  (void)building.GetPlacementMatrix();
  (void)building.ShowInMinimap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Streams without member tables read the building as the first byte's version; its stock and
  // what its core nodes carry may come with it.
  gamefuzz::LoadEachAndSave<cl_Building>(
      data + 1, size - 1, {{cl_Building::m_cs, 1u + data[0] % (cl_Building::kRecordVersion + 1u)}},
      {{&cl_Building::m_cs, false},
       {&cl_Cutscene::m_cs, false},
       {&cl_Inventory::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
