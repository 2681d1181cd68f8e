// Vehicles as a savegame holds them: the first byte chooses the version the moving object's part
// is read as when the stream names none, the rest is the stream. Any bytes must load or fail
// without crashing or allocating what the bytes cannot hold; a record that fails leaves the
// vehicle's own members as they were, and what loaded answers and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Vehicle.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

// Reads the record alone into a vehicle whose own members are set: a failed read must leave them.
void ReadAlone(uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_Vehicle> vehicle = new cl_Vehicle();
  vehicle->SetModelName("kept");
  vehicle->SetAttachedPosition({1.0f, 2.0f, 3.0f});
  yarvo::services::cl_MemStream bytes(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = vehicle->Load(stream);
  stream.SetStream(nullptr);
  if (!read && (std::strcmp(vehicle->GetModelName().GetBuffer(), "kept") != 0 ||
                !(vehicle->GetAttachedPosition() == yarvo::services::cl_Vector3(1.0f, 2.0f, 3.0f)))) {
    std::abort();
  }
}

// A loaded vehicle answers who drives it and whether it may move, and steps.
void Exercise(cl_Vehicle& vehicle) {
  (void)vehicle.GetOperator();
  (void)vehicle.IsAllowedToMove();
  (void)vehicle.GetModel();
  (void)vehicle.GetAttachModel();
  vehicle.UpdateDynastyColor();
  vehicle.ProcessTasks(0.1f);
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
    gamefuzz::LoadEachAndSave<cl_Vehicle>(data + 1, size - 1, {{cl_MovingSimObject::m_cs, version}},
                                          {{&cl_Vehicle::m_cs, true},
                                           {&cl_Inventory::m_cs, false},
                                           {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
                                           {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
                                           {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                           {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                           {&yarvo::kernel::cl_Property::m_cs, true}},
                                          Exercise);
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
