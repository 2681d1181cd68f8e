// Vehicles as a savegame holds them: the first byte chooses the version the moving object's part
// is read as when the stream names none, the rest is the stream. Any bytes must load or fail
// without crashing or allocating what the bytes cannot hold; a record that fails leaves the
// vehicle's own members as they were, and what loaded answers and saves again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameFuzz.h"
#include "orvelgameobjects/Vehicle.h"

using namespace yarvo::orvelgameobjects;

namespace {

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
  yarvo::services::cl_Vector3 const attach(1.0f, 2.0f, 3.0f);
  return gamefuzz::LoadGameRecord<cl_Vehicle>(
      data, size, cl_MovingSimObject::m_cs, cl_MovingSimObject::kRecordVersion + 2,
      {{&cl_Vehicle::m_cs, true}},
      [&](cl_Vehicle& vehicle) {
        vehicle.SetModelName("kept");
        vehicle.SetAttachedPosition(attach);
      },
      [&](cl_Vehicle& vehicle) {
        return std::strcmp(vehicle.GetModelName().GetBuffer(), "kept") == 0 &&
               vehicle.GetAttachedPosition() == attach;
      },
      Exercise);
}
