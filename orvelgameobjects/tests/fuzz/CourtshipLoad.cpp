// Courtships as a savegame holds them, with the two sims and whatever else their records name,
// limited to the classes a savegame may make. Any bytes must load or fail whole without crashing
// or allocating what they cannot hold. A loaded courtship weighs its actions, performs one, lets
// it take effect and loses a step, then everything saves again. The worlds loaded go first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimCourting.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_SimCourting& courting, uint8_t choice) {
  int values[cl_SimCourting::kActionCount];
  courting.GetFavourableAction(values);
  for (int action = -1; action <= cl_SimCourting::kActionCount; ++action)
    (void)courting.CalcVariationBonus(action);
  int change = choice;
  (void)courting.DoAction(choice % (cl_SimCourting::kActionCount + 2) - 1, change, choice / 4);
  (void)courting.LetLastActionTakeEffect();
  (void)courting.SetProgress(courting.GetCurrentProgress() - 1, true);
  if (cl_Sim* courter = courting.GetCourter()) (void)courter->GetCourtProgress();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  std::vector<yarvo::cl_SmartPointer<cl_OrvelWorld>> worlds;
  // The first byte chooses the action the loaded courtships perform.
  uint8_t const choice = data[0];
  gamefuzz::LoadEachAndSave<cl_SimCourting>(
      data + 1, size - 1, {}, cl_OrvelWorld::SavegameClasses(), [&](cl_SimCourting& courting) {
        for (cl_Sim* sim : {courting.GetCourter(), courting.GetCourtedSim()}) {
          cl_OrvelWorld* world = sim ? sim->GetOrvelWorld() : nullptr;
          if (world && std::find(worlds.begin(), worlds.end(), world) == worlds.end())
            worlds.emplace_back(world);
        }
        Exercise(courting, choice);
      });
  for (auto& world : worlds) world->Exit();
  worlds.clear();
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
