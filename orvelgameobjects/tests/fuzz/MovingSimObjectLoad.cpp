// Moving objects as a savegame holds them, in every class version the reader knows: the first
// byte chooses the version the moving object's record is read as when the stream names none, the
// rest is the stream. Any bytes must load or fail without crashing or allocating what the bytes
// cannot hold; a record that fails leaves the object's own members as they were, and what loaded
// steps, joins a group and saves again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameFuzz.h"
#include "orvelgameobjects/AvoidanceGroup.h"
#include "orvelgameobjects/MovingSimObject.h"

using namespace yarvo::orvelgameobjects;

namespace {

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
  // Links between loaded nodes (a group and its members) close loops that the shared end breaks.
  return gamefuzz::LoadGameRecord<cl_MovingSimObject>(
      data, size, cl_MovingSimObject::m_cs, cl_MovingSimObject::kRecordVersion + 2,
      {{&cl_MovingSimObject::m_cs, true}, {&cl_AvoidanceGroup::m_cs, false}},
      [](cl_MovingSimObject& object) {
        object.SetRadius(12.0f);
        object.SetContext("kept");
        object.SetAvoidanceRange(3.0f);
      },
      [](cl_MovingSimObject& object) {
        return object.GetRadius() == 12.0f && std::strcmp(object.GetContext(), "kept") == 0 &&
               object.GetAvoidanceRange() == 3.0f;
      },
      Exercise);
}
