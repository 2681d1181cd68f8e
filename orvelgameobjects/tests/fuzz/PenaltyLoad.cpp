// Penalties as a savegame holds them: the town's node of penalties, each kind with the town it
// names. Any bytes must load or fail without crashing, hanging or allocating what the bytes
// cannot hold; what loaded is merged, executed, checked and saved again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "CalendarClasses.h"
#include "GameFuzz.h"
#include "orvelgameobjects/Penalty.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> classes = calendarfuzz::Classes();
  for (yarvo::st_ObjectCreateStruct* penalty :
       {&cl_PenaltyPrison::m_cs, &cl_PenaltyMoney::m_cs, &cl_PenaltyDeath::m_cs,
        &cl_PenaltyTitle::m_cs, &cl_PenaltyFugitive::m_cs})
    classes.push_back({penalty, false});
  gamefuzz::LoadEachAndSave<cl_Penalty>(data, size, {}, classes, [](cl_Penalty& penalty) {
    (void)penalty.GetOffenderID();
    (void)penalty.IsWanted();
    (void)penalty.Check();
    penalty.Add(&penalty);
    if (cl_Settlement* town = penalty.GetSettlement()) {
      (void)town->IsWanted(penalty.GetOffender());
      (void)town->GuardScan(town);
      town->PenaltyCheck();
    }
    penalty.Execute();
    penalty.Finish();
  });
  int const end = core.GetNextUniqueID();
  for (int id = firstID; id < end; ++id) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(core.GetNodeByID(id));
    if (cl_SettlementSchedule* schedule = town ? town->GetSchedule() : nullptr)
      schedule->SetSettlement(nullptr);
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
