/*
 * Takes part in the schedule from both ends: simulation commands file, trigger or remove entries
 * with this object as their target, and the direct commands that carry an entry are logged here.
 * Each entry heard goes into a list in memory and is folded into one integer property, so two runs
 * can be compared by that number alone.
 */
#include "ScheduleRecorder.h"

#include <cstdint>

#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimCommand.h"

namespace scheduletest {

using namespace yarvo::orvelgameobjects;

YARVO_IMPLEMENT_CLASS(cl_ScheduleRecorder, cl_OrvelObject, 0)

namespace {
cl_OrvelWorld* OrvelWorldOf(cl_OrvelObject const& object) {
  return yarvo::DynamicCast<cl_OrvelWorld>(object.GetWorld());
}

// A null buffer becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string Text(yarvo::kernel::cl_PropertyHolder const& holder, char const* name) {
  yarvo::kernel::cl_String value;
  holder.GetValueString(name, value);
  return value.GetBuffer() ? value.GetBuffer() : "";
}
}  // namespace

bool cl_ScheduleRecorder::ProcessDirectCommand(yarvo::playcore::cl_Command& command) {
  auto* schedule = yarvo::DynamicCast<cl_ScheduleCommand>(&command);
  // Other commands, finished ones and those without an event return true whatever m_bAnswer says,
  // and leave no record.
  if (!schedule || schedule->m_Done != 0 || !schedule->m_pEvent) return true;
  cl_OrvelWorld* world = OrvelWorldOf(*this);
  t_ScheduleEvent const& entry = *schedule->m_pEvent;
  m_Heard.push_back({entry.m_Name.GetBuffer() ? entry.m_Name.GetBuffer() : "", entry.m_Param,
                     world ? world->GetTime().GetTotal() : -1});
  // What the world saves shows every entry heard, and when.
  uint32_t const heard = static_cast<uint32_t>(GetValueInt("Heard")) * 31u +
                         static_cast<uint32_t>(world ? world->GetTime().GetTotal() : 0) +
                         static_cast<uint32_t>(entry.m_Param);
  // The sum depends on order and wraps harmlessly because it is unsigned: from 0, param 5 at
  // minute 60 gives 65, then param 0 at minute 61 gives 65 * 31 + 61 = 2076.
  SetValueInt("Heard", static_cast<int>(heard));
  return m_bAnswer;
}

bool cl_ScheduleRecorder::ProcessCommand(yarvo::playcore::cl_SimCommand& command) {
  cl_OrvelWorld* world = OrvelWorldOf(*this);
  std::string const type = Text(command, "Action");
  // Must come before the schedule is fetched through world.
  if (!world || type.empty()) return cl_OrvelObject::ProcessCommand(command);
  cl_SimSchedule& schedule = *world->GetSchedule();
  std::string const name = Text(command, "EntryName");
  if (type == "Schedule") {
    cl_OrvelTime const time(command.GetValueInt("Round"), command.GetValueInt("Hour"),
                            command.GetValueInt("Minute"));
    int const triggers = command.GetValueInt("Triggers");
    // With a positive count, Kind and Param are ignored.
    if (triggers > 0) {
      return schedule.AddEventWithTrigger(name.c_str(), this, time,
                                          Text(command, "Trigger").c_str(),
                                          static_cast<unsigned>(triggers));
    }
    return schedule.AddEvent(name.c_str(), this, time,
                             static_cast<en_ScheduleType>(command.GetValueInt("Kind")),
                             command.GetValueInt("Param"), nullptr, nullptr);
  }
  if (type == "Trigger") return schedule.TriggerEvent(this, Text(command, "Trigger").c_str());
  if (type == "Unschedule") {
    schedule.RemoveEventsByName(this, name.c_str());
    return true;
  }
  return cl_OrvelObject::ProcessCommand(command);
}

}  // namespace scheduletest
