// Moving objects as a savegame holds them, in every class version the reader knows: the first
// byte chooses the version the moving object's record is read as when the stream names none, the
// rest is the stream. Any bytes must load or fail without crashing or allocating what the bytes
// cannot hold; a record that fails leaves the object's own members as they were, and what loaded
// steps, joins a group and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AvoidanceGroup.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

// Reads the record alone into an object whose own members are set: a failed read must leave them.
void ReadAlone(uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_MovingSimObject> object = new cl_MovingSimObject();
  object->SetRadius(12.0f);
  object->SetContext("kept");
  object->SetAvoidanceRange(3.0f);
  yarvo::services::cl_MemStream bytes(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = object->Load(stream);
  stream.SetStream(nullptr);
  if (!read && (object->GetRadius() != 12.0f || std::strcmp(object->GetContext(), "kept") != 0 ||
                object->GetAvoidanceRange() != 3.0f)) {
    std::abort();
  }
}

// A loaded object steps, answers its animation events and joins a group of its own.
void Exercise(cl_MovingSimObject& object) {
  object.ProcessTasks(0.1f);
  (void)object.AnimationEventCallback(nullptr, "900", 0, 0, 0.0f);
  (void)object.GetEvadePosition(object.GetRadius());
  std::vector<cl_MovingSimObject*> members = {&object};
  object.SetAvoidanceGroup(members);
  (void)object.IsLeaderOf(object.GetAvoidanceGroup());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const current = cl_MovingSimObject::m_cs.m_ClassVersion;
    unsigned const version = data[0] % (cl_MovingSimObject::kRecordVersion + 2);
    cl_MovingSimObject::m_cs.m_ClassVersion = version;
    ReadAlone(data + 1, size - 1);
    cl_MovingSimObject::m_cs.m_ClassVersion = current;
    gamefuzz::LoadEachAndSave<cl_MovingSimObject>(data + 1, size - 1, {{cl_MovingSimObject::m_cs, version}},
                                                  {{&cl_MovingSimObject::m_cs, true},
                                                   {&cl_AvoidanceGroup::m_cs, false},
                                                   {&cl_Inventory::m_cs, false},
                                                   {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
                                                   {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
                                                   {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                                   {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                                   {&yarvo::kernel::cl_Property::m_cs, true}},
                                                  Exercise);
  }
  // Links between loaded nodes (a group and its members) close loops that counted references
  // never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
