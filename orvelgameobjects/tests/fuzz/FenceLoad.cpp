// Fences as a savegame holds them: the fence with its handles and elements. Any bytes must load or
// fail without crashing, hanging or allocating what the bytes cannot hold (the element count is
// checked against the bytes left); what loaded answers its elements and handles and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/Fence.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_Fence& fence) {
  for (int i = 0; i < fence.GetElementCount() && i < 64; ++i) (void)fence.GetElement(i);
  if (cl_FenceHandle* handle = fence.GetStartHandle()) (void)handle->GetRole();
  if (cl_FenceHandle* handle = fence.GetEndHandle()) (void)handle->GetFence();
  (void)fence.GetElementModelName();
  (void)fence.GetYRotation(fence.GetEnd() - fence.GetStart());
  // No world: laying the fence again does nothing.
  fence.Rebuild();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_Fence>(data, size, {},
                                      {{&cl_Fence::m_cs, false},
                                       {&cl_FenceHandle::m_cs, false},
                                       {&cl_SimDecorator::m_cs, false},
                                       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                       {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                       {&yarvo::kernel::cl_Property::m_cs, true}},
                                      Exercise);
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
