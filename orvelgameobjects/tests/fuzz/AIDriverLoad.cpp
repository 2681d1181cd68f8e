// The computer players' driver as a savegame holds it, in every class version the reader knows:
// the first byte chooses the version the driver's record is read as when the stream names none,
// the rest is the stream. Any bytes must load or fail without crashing or allocating what the
// bytes cannot hold; a record that fails leaves the driver's own members as they were, and what
// loaded answers and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/String.h"
#include "orvelgameobjects/AI.h"

using namespace yarvo::orvelgameobjects;

namespace {

// A loaded driver without a world plans nothing and answers.
void Exercise(cl_AI& driver) {
  (void)driver.IsPaused();
  (void)driver.GetPlanCounter();
  (void)driver.Run(1);
  (void)driver.GetPlanningTree(yarvo::kernel::cl_String("BaseTree"));
  int count = 0;
  (void)driver.GetCharacter(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_AI>(
      data, size, cl_AI::m_cs, cl_AI::m_cs.m_ClassVersion + 1, {{&cl_AI::m_cs, false}},
      [](cl_AI& /*driver*/) {},
      [](cl_AI& driver) { return !driver.IsPaused() && driver.GetPlanCounter() == 0; }, Exercise);
}
