// City walls as a savegame holds them, exported or not, with their wall objects: the stream
// alone (the class version is not consulted). Any bytes must load or fail without crashing,
// hanging or allocating what the bytes cannot hold; every block's wall point is one the wall owns.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Decoration.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_AreaCityWalls& wall) {
  unsigned sum = 0;
  for (st_SideBlock const& block : wall.GetSideBlocks()) {
    if (block.wallPoint)
      sum += block.wallPoint->value;  // a dangling point is found by the sanitizer
    (void)block.occupant.Get();
  }
  for (auto const& point : wall.GetWallPoints()) sum += point->value;
  (void)sum;
  (void)wall.IsWallVisible();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_AreaCityWalls>(data, size, {},
                                              {{&cl_AreaCityWalls::m_cs, false},
                                               {&cl_Area::m_cs, false},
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
