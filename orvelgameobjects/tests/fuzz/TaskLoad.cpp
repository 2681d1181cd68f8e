// The records of the four task classes (move, fight, stroll, script) as a savegame holds them:
// tasks of any of the four classes and the sub-tasks they file. Any bytes must load or fail
// without crashing (a script file that leaves the scripts folder is refused); what loaded answers
// its state and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/FightTask.h"
#include "orvelgameobjects/MoveTask.h"
#include "orvelgameobjects/ScriptTask.h"
#include "orvelgameobjects/StrollTask.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> const allowed = {
        {&cl_MoveTask::m_cs, false},
        {&cl_FightTask::m_cs, false},
        {&cl_StrollTask::m_cs, false},
        {&cl_ScriptTask::m_cs, false}};
    gamefuzz::LoadEachAndSave<yarvo::playcore::i_Task>(data, size, {}, allowed,
                                                       [](yarvo::playcore::i_Task& task) {
                                                         (void)task.GetState();
                                                         (void)task.IsFinalized();
                                                       });
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
