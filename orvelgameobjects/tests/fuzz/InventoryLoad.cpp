// Inventories as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the stream's classes are read as, the rest is the stream. Any bytes must
// load or fail without crashing, hanging or allocating what the bytes cannot hold; what loaded
// stands the inventory's operations and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Recipe.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

// Operations whose cost the loaded counts cannot blow up: a few pieces at a time.
void Exercise(cl_Inventory& inventory) {
  float quality = 0.0f;
  int const slots = inventory.GetSlotCnt();
  for (int index = 0; index < slots && index < 64; ++index) {
    cl_InvItem const* slot = inventory.GetSlot(index);
    if (!slot) continue;
    int const item = slot->m_ItemID;
    int holding = 0;
    int empty = 0;
    (void)inventory.GetItemCnt(item, &holding, &empty);
    (void)inventory.MaxAddItem(item);
    (void)inventory.CheckRemoveItems(item, 2);
    inventory.AddItems(item, 3, 0.5f);
    inventory.RemoveItems(item, 2, quality);
    inventory.LockItem(item);
    inventory.UnlockItem(item);
  }
  (void)inventory.GetQuote();
  (void)inventory.GetFreeSlots();
  (void)inventory.GetFullItemCnt();
  (void)inventory.GetMostValuableItemID();
  cl_Recipe goods(&inventory);
  (void)inventory.CheckRemoveRecipe(goods);
  inventory.RemoveEmptySlots();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Streams without member tables are read as the registered version says. Inventories and what
  // their core nodes carry: property maps, names and values.
  gamefuzz::LoadEachAndSave<cl_Inventory>(data + 1, size - 1, {{cl_Inventory::m_cs, data[0] % 8u}},
                                          {{&cl_Inventory::m_cs, false},
                                           {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                           {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                           {&yarvo::kernel::cl_Property::m_cs, true}},
                                          Exercise);
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
