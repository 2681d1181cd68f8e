// A town's calendar as a savegame holds it, with its events: the first byte chooses the
// calendar's class version (0 to 2) and whether the world root is older than 23, the rest is
// the stream. Any bytes must load or fail without crashing, hanging or allocating what the
// bytes cannot hold; what loaded answers its queries, drops its due events and saves again.
#include <cstddef>
#include <cstdint>

#include "CalendarFuzz.h"
#include "orvelgameobjects/OrvelWorld.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // Streams without member tables are read as the registered versions say.
  unsigned const schedule = cl_SettlementSchedule::m_cs.m_ClassVersion;
  unsigned const world = cl_OrvelWorld::m_cs.m_ClassVersion;
  cl_SettlementSchedule::m_cs.m_ClassVersion = data[0] % (schedule + 1);
  if (data[0] & 0x80) cl_OrvelWorld::m_cs.m_ClassVersion = 22;
  calendarfuzz::LoadAndSaveAgain<cl_SettlementSchedule>(data + 1, size - 1, [](cl_SettlementSchedule& calendar) {
    for (int i = -1; i <= calendar.GetNumEvents() && i < 64; ++i) {
      (void)calendar.GetEvent(i);
      (void)calendar.GetEventText(i);
    }
    (void)calendar.GetWorld();
    (void)calendar.GetTimeToNextDate(9, 8);
    calendar.Ping5Minutes();
  });
  cl_SettlementSchedule::m_cs.m_ClassVersion = schedule;
  cl_OrvelWorld::m_cs.m_ClassVersion = world;
  return 0;
}
