// Memory events as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the stream's events are read as, the rest is the stream. Any bytes must
// load or fail whole without crashing or allocating what they cannot hold; what loaded answers
// its questions and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/SimMemoryEvent.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  unsigned const version = data[0] % (cl_SimMemoryEvent::m_cs.m_ClassVersion + 1);
  gamefuzz::LoadEachAndSave<cl_SimMemoryEvent>(data + 1, size - 1,
                                               {{cl_SimMemoryEvent::m_cs, version}},
                                               {{&cl_SimMemoryEvent::m_cs, false},
                                                {&yarvo::kernel::cl_CoreNode::m_cs, false},
                                                {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                                {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                                {&yarvo::kernel::cl_Property::m_cs, true}},
                                               [](cl_SimMemoryEvent& event) {
                                                 // An event of a stream that failed to link never
                                                 // had its post-load step, so it is not made; it
                                                 // must still answer and save.
                                                 (void)event.IsInitialized();
                                                 (void)event.GetEvidenceValue();
                                                 (void)event.m_Name.GetLength();
                                                 (void)event.m_LocationName.GetLength();
                                                 long long sum = 0;
                                                 for (int owner : event.GetOwners()) sum += owner;
                                                 (void)sum;
                                                 event.AddOwner(1);
                                               });
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
