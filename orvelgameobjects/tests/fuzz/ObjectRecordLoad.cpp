// Game objects as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the object's record is read as when the stream names none, the rest is the
// stream. Any bytes must load or fail without crashing, hanging or allocating what the bytes
// cannot hold; a record that fails leaves the object's own members as they were, and what loaded
// stands the object's pings and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "orvelgameobjects/OrvelObject.h"

using namespace yarvo::orvelgameobjects;

namespace {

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
  // Game objects and what their records link to and carry.
  return gamefuzz::LoadGameRecord<cl_OrvelObject>(
      data, size, cl_OrvelObject::m_cs, cl_OrvelObject::kRecordVersion + 2,
      {{&cl_OrvelObject::m_cs, true}},
      [](cl_OrvelObject& object) {
        object.SetRepeatTimer("kept", 40);
        object.SetMeasureIcon("Kept");
        object.SetProcessProgress(3.0f);
      },
      [](cl_OrvelObject& object) {
        return object.GetRepeatTimer("kept") == 40 && object.GetMeasureIcon() == "Kept" &&
               object.GetProcessProgress() == 3.0f && object.GetRepeatTimers().size() == 1;
      },
      Exercise);
}
