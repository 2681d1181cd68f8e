// Animals as a savegame holds them: the first byte chooses the version the moving object's part
// is read as when the stream names none, the rest is the stream. Any bytes must load or fail
// without crashing or allocating what the bytes cannot hold; a record that fails leaves the
// animal's own members as they were, and what loaded answers, follows nobody and saves again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameFuzz.h"
#include "orvelgameobjects/Animal.h"
#include "orvelgameobjects/AnimalBehavior.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/MovementCtrl.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_Animal& animal) {
  (void)animal.GetAnimalName();
  (void)animal.GetModel();
  (void)animal.GetAnimatedObject3D();
  animal.UpdateDynastyColor();
  animal.ProcessCompanion(0.1f);
  animal.ProcessPhysicsEvent(0.0f, 0.1f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_Animal>(
      data, size, cl_MovingSimObject::m_cs, cl_MovingSimObject::kRecordVersion + 2,
      {{&cl_Animal::m_cs, true},
       {&cl_AnimalBehavior::m_cs, false},
       {&cl_MovementCtrl::m_cs, false},
       {&cl_AvoidanceCtrl::m_cs, false}},
      [&](cl_Animal& animal) { animal.SetColorPart("kept"); },
      [&](cl_Animal& animal) {
        return std::strcmp(animal.GetColorPart().GetBuffer(), "kept") == 0;
      },
      Exercise);
}
