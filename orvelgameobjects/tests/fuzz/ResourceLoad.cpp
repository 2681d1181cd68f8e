// Resources as a savegame holds them, in every layout the reader knows: the first byte chooses the
// resource's class version (1 to 8, where 8 is newer than the reader and refused), the rest is the
// stream, which may carry the resource's flock and stock. Any bytes must load or fail without
// crashing, hanging or allocating what the bytes cannot hold; what loaded answers its level,
// types and flock and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelResource.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_OrvelResource& resource) {
  (void)resource.GetLevel();
  (void)resource.GetItemCount();
  (void)resource.GetItemID();
  (void)resource.GetScriptFunction();
  (void)resource.GetTypeItem(resource.GetSelectedType());
  (void)resource.IsKnownBy(nullptr);
  (void)resource.IsModelHidden();
  (void)resource.ShowInMinimap();
  (void)resource.GetFlock();
  (void)resource.GetGrowRate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_OrvelResource>(
      data + 1, size - 1, {{cl_OrvelResource::m_cs, 1u + data[0] % (cl_OrvelResource::kRecordVersion + 1u)}},
      {{&cl_OrvelResource::m_cs, false},
       {&cl_GroundAnimalFlock::m_cs, false},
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
