// Areas as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the area's class is read as, the rest is the stream. Any bytes must load or
// fail without crashing, hanging or allocating what the bytes cannot hold; what loaded answers
// its queries and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/Area.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_Area>(
      data + 1, size - 1, {{cl_Area::m_cs, data[0] % (cl_Area::m_cs.m_ClassVersion + 1)}},
      {{&cl_Area::m_cs, false},
       {&yarvo::playcore::cl_SimObject::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      [](cl_Area& area) {
        // No world: no markers; the points answer alone.
        (void)area.PointInArea(yarvo::services::cl_Vector3(1, 0, 1));
        (void)area.GetPosition();
        (void)area.Update();
      });
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
