// A town event as a savegame holds it: the first byte chooses the event's class version (0 to
// 3), the rest is the stream. Any bytes must load or fail without crashing, hanging or
// allocating what the bytes cannot hold; what loaded fires, lets go of its cutscene and saves
// again.
#include <cstddef>
#include <cstdint>

#include "CalendarFuzz.h"
#include "playcore/Command.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // Streams without member tables are read as the registered version says.
  unsigned const current = cl_SettlementEvent::m_cs.m_ClassVersion;
  cl_SettlementEvent::m_cs.m_ClassVersion = data[0] % (current + 1);
  calendarfuzz::LoadAndSaveAgain<cl_SettlementEvent>(data + 1, size - 1, [](cl_SettlementEvent& event) {
    (void)event.GetDate().GetTotal();
    (void)event.GetText();
    yarvo::playcore::cl_Command command;
    event.ProcessDirectCommand(command);
    event.CleanUp();
  });
  cl_SettlementEvent::m_cs.m_ClassVersion = current;
  return 0;
}
