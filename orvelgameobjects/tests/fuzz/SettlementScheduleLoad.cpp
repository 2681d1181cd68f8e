// A town's calendar as a savegame holds it, with its events: the first byte chooses the
// calendar's class version (0 to 2) and whether the world root is older than 23, the rest is
// the stream. Any bytes must load or fail without crashing, hanging or allocating what the
// bytes cannot hold; what loaded answers its queries, drops its due events and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "CalendarClasses.h"
#include "GameFuzz.h"
#include "orvelgameobjects/OrvelWorld.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  std::vector<gamefuzz::ReadAs> versions = {
      {cl_SettlementSchedule::m_cs, data[0] % (cl_SettlementSchedule::m_cs.m_ClassVersion + 1)}};
  if (data[0] & 0x80) versions.push_back({cl_OrvelWorld::m_cs, 22});
  gamefuzz::LoadEachAndSave<cl_SettlementSchedule>(
      data + 1, size - 1, versions, calendarfuzz::Classes(), [](cl_SettlementSchedule& calendar) {
        for (int i = -1; i <= calendar.GetNumEvents() && i < 64; ++i) {
          (void)calendar.GetEvent(i);
          (void)calendar.GetEventText(i);
        }
        (void)calendar.GetWorld();
        (void)calendar.GetTimeToNextDate(9, 8);
        calendar.Ping5Minutes();
      });
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
