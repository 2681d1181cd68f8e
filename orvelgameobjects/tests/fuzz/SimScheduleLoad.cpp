// The world's schedule as the world's record holds it: the first byte chooses the first layout
// (odd) or the world version the record is read by (the byte halved), the rest is the record. Any
// bytes must load or fail whole without crashing or allocating what they cannot hold, and make
// no object but a schedule event; what loaded saves, and its save loads again to the same bytes.
// Then its queries, triggers, removals and next times run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

bool LoadFrom(cl_SimSchedule& schedule, uint8_t const* data, std::size_t size, bool firstLayout,
              int version) {
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = firstLayout ? schedule.LoadVersion1(in) : schedule.Load(in, version);
  in.SetStream(nullptr);
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  bool const firstLayout = (data[0] & 1) != 0;
  int const version = data[0] >> 1;
  yarvo::cl_SmartPointer<cl_SimSchedule> schedule = new cl_SimSchedule();
  if (!LoadFrom(*schedule, data + 1, size - 1, firstLayout, version)) {
    if (schedule->GetEventCount() != 0) __builtin_trap();  // a failed record files nothing
    return 0;
  }
  // Our own save is of the current layout and must come back as it was.
  std::vector<unsigned char> const saved = gamefuzz::SavedRecord(*schedule);
  yarvo::cl_SmartPointer<cl_SimSchedule> again = new cl_SimSchedule();
  if (!LoadFrom(*again, saved.data(), saved.size(), false, 42)) __builtin_trap();
  if (gamefuzz::SavedRecord(*again) != saved) __builtin_trap();

  int const count = schedule->GetEventCount();
  for (int i = -1; i <= count && i < 64; ++i) {
    t_ScheduleEvent const* entry = schedule->GetEvent(i);
    if (!entry) continue;
    t_ScheduleEvent next = *entry;
    (void)schedule->GetNextTime(next);
  }
  std::vector<t_ScheduleEvent const*> all;
  schedule->GetAllEventsById(-1, all);
  if (static_cast<int>(all.size()) != count) __builtin_trap();
  for (int i = 0; i < 8 && schedule->GetEventCount() > 0; ++i) {
    t_ScheduleEvent const entry = *schedule->GetEvent(0);
    yarvo::cl_SmartPointer<yarvo::playcore::cl_SimObject> object =
        new yarvo::playcore::cl_SimObject();
    object->SetID(entry.m_ObjectID);
    (void)schedule->TriggerEvent(object, entry.m_TriggerName.GetBuffer());
    schedule->RemoveEventsByName(i % 2 ? object.Get() : nullptr, entry.m_Name.GetBuffer());
  }
  schedule->Clear();
  return 0;
}
