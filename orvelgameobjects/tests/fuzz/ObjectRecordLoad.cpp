// Game objects as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the object's record is read as when the stream names none, the rest is the
// stream. Any bytes must load or fail without crashing, hanging or allocating what the bytes
// cannot hold; a record that fails leaves the object's own members as they were, and what loaded
// stands the object's pings and saves again.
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
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

// Reads the record alone into an object whose own members are set: a failed read must leave them.
void ReadAlone(uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_OrvelObject> object = new cl_OrvelObject();
  object->SetRepeatTimer("kept", 40);
  object->SetMeasureIcon("Kept");
  object->SetProcessProgress(3.0f);
  yarvo::services::cl_MemStream bytes(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = object->Load(stream);
  stream.SetStream(nullptr);
  if (!read && (object->GetRepeatTimer("kept") != 40 || object->GetMeasureIcon() != "Kept" ||
                object->GetProcessProgress() != 3.0f || object->GetRepeatTimers().size() != 1)) {
    std::abort();
  }
}

// A loaded object's timers run down, its physics frames run and it saves again.
void Exercise(cl_OrvelObject& object) {
  for (int i = 0; i < 3; ++i) object.Ping5Minutes();
  for (int i = 0; i < 2; ++i) object.ProcessPhysicsEvent(0.1f * static_cast<float>(i), 0.1f);
  (void)object.InventoryGetSlotCount();
  (void)object.InventoryGetItemCount(1);
  (void)object.GetStateImpact("no_idle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const current = cl_OrvelObject::m_cs.m_ClassVersion;
    unsigned const version = data[0] % (cl_OrvelObject::kRecordVersion + 2);
    cl_OrvelObject::m_cs.m_ClassVersion = version;
    ReadAlone(data + 1, size - 1);
    cl_OrvelObject::m_cs.m_ClassVersion = current;
    // Game objects and what their records link to and carry.
    gamefuzz::LoadEachAndSave<cl_OrvelObject>(data + 1, size - 1, {{cl_OrvelObject::m_cs, version}},
                                              {{&cl_OrvelObject::m_cs, true},
                                               {&cl_Inventory::m_cs, false},
                                               {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
                                               {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
                                               {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                               {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                               {&yarvo::kernel::cl_Property::m_cs, true}},
                                              Exercise);
  }
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
