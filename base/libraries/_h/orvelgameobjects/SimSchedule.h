// The world's calendar of timed entries: a sim's way to work, the end of its working day, a town's
// event, a script call at an hour. The world owns one, binds it when a game starts or loads, runs
// it in the first tick of every game minute and keeps it in its record. An entry with a target is
// handed to the target as a local schedule command when it is due; an entry without target runs
// the event object it carries.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "playcore/Command.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}
namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// How an entry repeats once it has run.
enum en_ScheduleType : int32_t {
  EN_SCHEDULE_ONCE = 0,
  EN_SCHEDULE_HOURLY = 1,
  EN_SCHEDULE_ROUNDLY = 2,  // every round (the game's day)
  EN_SCHEDULE_YEARLY = 3,   // every four rounds
};

// One entry of the schedule.
struct t_ScheduleEvent {
  cl_OrvelTime m_Time;
  uint32_t m_Sequence = 0;  // insertion number: the tie-break between entries of one minute
  int32_t m_TargetID = -1;
  int32_t m_ObjectID = -1;  // -1: the entry carries an event object
  int32_t m_Param = -1;
  kernel::cl_String m_Name;
  kernel::cl_String m_TriggerName;
  uint32_t m_TriggerCount = 0;  // triggers still needed; 0 none
  int32_t m_Type = EN_SCHEDULE_ONCE;
  cl_SmartPointer<i_ScheduleEvent> m_spEvent;

  // Earlier in schedule order: fewer total minutes, or as many and a smaller sequence.
  bool IsBefore(t_ScheduleEvent const& other) const {
    return m_Time.GetTotal() < other.m_Time.GetTotal() ||
           (m_Time.GetTotal() == other.m_Time.GetTotal() && m_Sequence < other.m_Sequence);
  }
};

// The local command a due entry's target receives. Never sent: the schedule hands it over.
class cl_ScheduleCommand : public playcore::cl_Command {
  YARVO_DECLARE_CLASS()

 public:
  // As the class registry makes it: marked done, so that no target acts on it.
  cl_ScheduleCommand() = default;
  explicit cl_ScheduleCommand(t_ScheduleEvent const* event) : m_pEvent(event), m_Done(0) {}
  char const* NameOfClass() const override { return "cl_ScheduleCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Command"; }

  t_ScheduleEvent const* m_pEvent = nullptr;  // valid while the target handles the command
  int32_t m_Done = -1;                        // 0 when the schedule made the command
};

class cl_SimSchedule : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  // Longest name, trigger name and event class name of a record.
  static constexpr int kMaxNameBytes = 255;
  static constexpr uint32_t kInitialFlags = 1;

  cl_SimSchedule();
  ~cl_SimSchedule() override;
  char const* NameOfClass() const override { return "cl_SimSchedule"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Binds the schedule to `world` (may be null) and takes its clock as the current time.
  void Init(cl_OrvelWorld* world);
  // Takes the bound world's clock as the current time.
  void UpdateTime();
  cl_OrvelWorld* GetWorld() const;
  cl_OrvelTime const& GetNow() const { return m_Now.m_Time; }

  // Files an entry for `target` (null: the entry carries `event`). A repeating entry whose time
  // lies before the current time moves to its next occurrence first; a one-shot entry in the
  // past runs at the next minute. `whenOut` receives the entry's time. True.
  virtual bool AddEvent(char const* name, playcore::cl_SimObject* target, cl_OrvelTime const& time,
                        en_ScheduleType type, int param, i_ScheduleEvent* event,
                        cl_OrvelTime* whenOut);
  // A one-shot entry that runs once `count` triggers named `trigger` arrived; false without a
  // target.
  bool AddEventWithTrigger(char const* name, playcore::cl_SimObject* target,
                           cl_OrvelTime const& time, char const* trigger, unsigned count);
  // Counts one trigger for the first entry of `object` that waits for `trigger`; the last one
  // runs it and removes it. False when no entry waits for it.
  bool TriggerEvent(playcore::cl_SimObject* object, char const* trigger);
  // Removes every entry named `name` exactly, only those of `object` when it is given.
  void RemoveEventsByName(playcore::cl_SimObject* object, char const* name);
  // Appends the entries whose target is `id` (every entry for -1), in schedule order.
  void GetAllEventsById(int id, std::vector<t_ScheduleEvent const*>& out) const;
  int GetEventCount() const { return static_cast<int>(m_Events.size()); }
  // The index-th entry in schedule order; null outside 0 .. count - 1.
  t_ScheduleEvent const* GetEvent(int index) const;
  void Clear() { m_Events.clear(); }

  // Runs the due entries: those of a minute before the current one.
  void PingMinute();
  // Moves a repeating entry to its next occurrence after the current time; false for an entry
  // that does not repeat.
  bool GetNextTime(t_ScheduleEvent& event) const;
  bool CalcNextExectime(t_ScheduleEvent& event) const { return GetNextTime(event); }

  // The record inside the world's record.
  bool Save(kernel::cl_SerializeStream& stream);
  // Reads a record of the world's class version `worldVersion` (15 on); the entries take effect
  // only when the whole record was read.
  bool Load(kernel::cl_SerializeStream& stream, int worldVersion);
  // The record of worlds before version 15.
  bool LoadVersion1(kernel::cl_SerializeStream& stream);

  uint32_t GetFlags() const { return m_Flags; }

 private:
  using t_Key = std::pair<int32_t, uint32_t>;  // total minutes, sequence
  static t_Key KeyOf(t_ScheduleEvent const& event) {
    return {event.m_Time.GetTotal(), event.m_Sequence};
  }
  // Gives the entry the next sequence number and files it.
  void Insert(t_ScheduleEvent event);
  // Hands the entry to its target, or runs its event object.
  bool Execute(playcore::cl_SimObject* target, t_ScheduleEvent const& event);
  bool LoadRecord(kernel::cl_SerializeStream& stream, int worldVersion, bool firstLayout);

  std::map<t_Key, t_ScheduleEvent> m_Events;
  uint32_t m_Flags = kInitialFlags;
  cl_WeakPointer<cl_OrvelWorld> m_pWorld;
  t_ScheduleEvent m_Now;  // the world's clock at the last update; sequence 0
};

}  // namespace yarvo::orvelgameobjects
