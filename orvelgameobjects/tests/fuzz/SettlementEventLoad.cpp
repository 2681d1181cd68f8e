// A town event as a savegame holds it: the first byte chooses the event's class version (0 to
// 3), the rest is the stream. Any bytes must load or fail without crashing, hanging or
// allocating what the bytes cannot hold; what loaded fires, lets go of its cutscene and saves
// again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "CalendarClasses.h"
#include "GameFuzz.h"
#include "playcore/Command.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_SettlementEvent>(
      data + 1, size - 1,
      {{cl_SettlementEvent::m_cs, data[0] % (cl_SettlementEvent::m_cs.m_ClassVersion + 1)}},
      calendarfuzz::Classes(), [](cl_SettlementEvent& event) {
        (void)event.GetDate().GetTotal();
        (void)event.GetText();
        yarvo::playcore::cl_Command command;
        event.ProcessDirectCommand(command);
        event.CleanUp();
      });
  // Links between loaded nodes may close loops that counted references never free. A town holds
  // its schedule outside its children, and a loaded schedule may name the town as its own.
  int const end = core.GetNextUniqueID();
  for (int id = firstID; id < end; ++id) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(core.GetNodeByID(id));
    if (cl_SettlementSchedule* schedule = town ? town->GetSchedule() : nullptr)
      schedule->SetSettlement(nullptr);
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
