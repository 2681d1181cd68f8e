// Building-plot areas as a savegame holds them, with the buildings and decorations they link, in
// every class version the reader knows: the first byte chooses the version the plot's class is
// read as, the rest is the stream. Any bytes must load or fail without crashing, hanging or
// allocating what the bytes cannot hold; every block's wall point is one the area owns.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Decoration.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_AreaBuildings& area) {
  unsigned sum = 0;
  for (st_SideBlock const& block : area.GetSideBlocks()) {
    if (block.wallPoint)
      sum += block.wallPoint->value;  // a dangling point is found by the sanitizer
    (void)block.occupant.Get();
  }
  (void)sum;
  // A building the stream alone held is gone by now: its entry stays until the next Update.
  (void)area.GetBuildings();
  int32_t a = 0, b = 0, c = 0;
  area.GetMinCityLevels(a, b, c);
  (void)area.GetPosition();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_AreaBuildings>(
      data + 1, size - 1,
      {{cl_AreaBuildings::m_cs, data[0] % (cl_AreaBuildings::m_cs.m_ClassVersion + 1)}},
      {{&cl_AreaBuildings::m_cs, false},
       {&cl_Area::m_cs, false},
       {&cl_Building::m_cs, false},
       {&cl_SimDecorator::m_cs, false},
       {&yarvo::playcore::cl_SimObject::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
