#include "orvelgameobjects/SimSchedule.h"

#include <cstring>
#include <iterator>

#include "../World/RecordBounds.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimObject.h"
#include "services/Log.h"
#include "services/PerfLog.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ScheduleCommand, playcore::cl_Command, 0)
YARVO_IMPLEMENT_CLASS(cl_SimSchedule, cl_RootRef, 3)

namespace {

services::cl_LogSystem& SimScheduleLog() { return *services::cl_LogSystem::GetInstance(); }

char const* TextOf(kernel::cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

// One process-wide counter: entries of one minute keep the order in which they were filed. Only
// the order matters, never the value, so two worlds of one process stay alike.
uint32_t g_NextSequence = 1;

// Worlds before version 22 kept four more values with every entry, which nothing reads.
constexpr int kOldEntryBlockBytes = 4 + 3 * 2;
// The least an entry takes: target, time, name count, type, object, param, trigger count.
constexpr int kLeastEntryBytes = 4 + 6 + 4 + 4 + 4 + 4 + 4;
// Names of entries are texts of the game's scripts and data; this bounds what a record may ask
// for before the bytes are there.
constexpr int kMaxEntryNameBytes = 4096;

bool ReadUnsigned(kernel::cl_SerializeStream& stream, uint32_t& value) {
  if (stream.BytesLeft() < 4) return false;
  stream >> value;
  return true;
}

}  // namespace

cl_SimSchedule::cl_SimSchedule() = default;
cl_SimSchedule::~cl_SimSchedule() = default;

cl_OrvelWorld* cl_SimSchedule::GetWorld() const { return m_pWorld.Get(); }

void cl_SimSchedule::Init(cl_OrvelWorld* world) {
  m_pWorld = world;
  m_Now.m_TargetID = -1;
  m_Now.m_Sequence = 0;
  UpdateTime();
}

void cl_SimSchedule::UpdateTime() {
  if (cl_OrvelWorld* world = GetWorld()) {
    cl_OrvelTime const& clock = world->GetTime();
    m_Now.m_Time.Set(clock.Round(), clock.Hour(), clock.Minute());
  }
}

void cl_SimSchedule::Insert(t_ScheduleEvent event) {
  event.m_Sequence = g_NextSequence++;
  t_Key const key = KeyOf(event);
  m_Events.emplace(key, std::move(event));
}

bool cl_SimSchedule::AddEvent(char const* name, playcore::cl_SimObject* target,
                              cl_OrvelTime const& time, en_ScheduleType type, int param,
                              i_ScheduleEvent* event, cl_OrvelTime* whenOut) {
  t_ScheduleEvent entry;
  entry.m_Time = time;
  entry.m_TargetID = target ? target->GetID() : -1;
  entry.m_ObjectID = entry.m_TargetID;
  entry.m_Type = type;
  entry.m_Name = name ? name : "";
  entry.m_Param = param;
  entry.m_spEvent = event;
  // A repeating entry starts at its next occurrence; a one-shot entry in the past stays there
  // and runs at the next minute.
  if (entry.m_Type != EN_SCHEDULE_ONCE && entry.m_Time < m_Now.m_Time) GetNextTime(entry);
  if (whenOut) *whenOut = entry.m_Time;
  Insert(std::move(entry));
  return true;
}

bool cl_SimSchedule::AddEventWithTrigger(char const* name, playcore::cl_SimObject* target,
                                         cl_OrvelTime const& time, char const* trigger,
                                         unsigned count) {
  if (!target) return false;
  t_ScheduleEvent entry;
  entry.m_Time = time;
  entry.m_TargetID = target->GetID();
  entry.m_ObjectID = entry.m_TargetID;
  entry.m_Param = -1;
  entry.m_Name = name ? name : "";
  entry.m_TriggerName = trigger ? trigger : "";
  entry.m_TriggerCount = count;
  entry.m_Type = EN_SCHEDULE_ONCE;
  Insert(std::move(entry));
  return true;
}

bool cl_SimSchedule::TriggerEvent(playcore::cl_SimObject* object, char const* trigger) {
  if (!object) return false;
  char const* wanted = trigger ? trigger : "";
  int const id = object->GetID();
  // Only entries that still wait for triggers count: one that waits for none has nothing to
  // count down.
  auto it = m_Events.begin();
  while (it != m_Events.end() && !(it->second.m_ObjectID == id && it->second.m_TriggerCount > 0 &&
                                   std::strcmp(TextOf(it->second.m_TriggerName), wanted) == 0)) {
    ++it;
  }
  if (it == m_Events.end()) return false;
  if (--it->second.m_TriggerCount > 0) return true;
  // The entry leaves the schedule before its target hears of it, whatever the target does then.
  t_ScheduleEvent const run = std::move(it->second);
  m_Events.erase(it);
  cl_OrvelWorld* world = GetWorld();
  if (playcore::cl_SimObject* target = world ? world->GetObjectByID(run.m_TargetID) : nullptr)
    Execute(target, run);
  return true;
}

void cl_SimSchedule::RemoveEventsByName(playcore::cl_SimObject* object, char const* name) {
  char const* wanted = name ? name : "";
  for (auto it = m_Events.begin(); it != m_Events.end();) {
    bool const named = std::strcmp(TextOf(it->second.m_Name), wanted) == 0;
    if (named && (!object || it->second.m_TargetID == object->GetID())) {
      it = m_Events.erase(it);
    } else {
      ++it;
    }
  }
}

void cl_SimSchedule::GetAllEventsById(int id, std::vector<t_ScheduleEvent const*>& out) const {
  for (auto const& [key, entry] : m_Events) {
    if (id == -1 || entry.m_TargetID == id) out.push_back(&entry);
  }
}

t_ScheduleEvent const* cl_SimSchedule::GetEvent(int index) const {
  if (index < 0 || index >= GetEventCount()) return nullptr;
  auto it = m_Events.begin();
  std::advance(it, index);
  return &it->second;
}

bool cl_SimSchedule::GetNextTime(t_ScheduleEvent& event) const {
  cl_OrvelTime const& now = m_Now.m_Time;
  switch (event.m_Type) {
    case EN_SCHEDULE_HOURLY:
      event.m_Time.Set(now.Round(), now.Hour(), event.m_Time.Minute());
      if (event.IsBefore(m_Now)) event.m_Time.AddHours(1);
      return true;
    case EN_SCHEDULE_ROUNDLY:
      event.m_Time.SetRound(now.Round());
      if (event.IsBefore(m_Now)) event.m_Time.AddRounds(1);
      return true;
    case EN_SCHEDULE_YEARLY:
      event.m_Time.SetRound(now.Round());
      if (event.IsBefore(m_Now)) event.m_Time.AddRounds(4);
      return true;
    default:
      // Once, and any type the game does not define: such an entry would otherwise come back
      // at the same minute for ever.
      return false;
  }
}

bool cl_SimSchedule::Execute(playcore::cl_SimObject* target, t_ScheduleEvent const& event) {
  if (target) {
    cl_SmartPointer<cl_ScheduleCommand> command = new cl_ScheduleCommand(&event);
    return target->ProcessDirectCommand(*command);
  }
  if (event.m_spEvent) {
    event.m_spEvent->Execute(GetWorld());
    return true;
  }
  return false;
}

void cl_SimSchedule::PingMinute() {
  PERFORMACELOGGER("PM_SimSchedule");
  cl_OrvelWorld* world = GetWorld();
  if (!world || m_Events.empty()) return;
  UpdateTime();
  // Due: a minute before the current one (sequence numbers start at 1, so an entry of the
  // current minute waits for the next ping). Only the first entry is looked at while none is.
  int32_t const now = m_Now.m_Time.GetTotal();
  while (!m_Events.empty()) {
    auto const first = m_Events.begin();
    if (first->first.first >= now) break;
    t_Key const key = first->first;
    // The run works on a copy: what the target or the event does may change the schedule,
    // this entry included.
    t_ScheduleEvent const run = first->second;
    playcore::cl_SimObject* target =
        run.m_TargetID != -1 ? world->GetObjectByID(run.m_TargetID) : nullptr;
    if (run.m_TargetID == -1 || target) {
      t_ScheduleEvent next = run;
      if (Execute(target, run) && GetNextTime(next)) Insert(std::move(next));
    }
    // An entry whose target is gone is dropped. The run entry goes by its key, even when the
    // run filed an earlier one before it: it must not run twice.
    m_Events.erase(key);
  }
}

// ---- the record

bool cl_SimSchedule::Save(kernel::cl_SerializeStream& stream) {
  stream << m_Flags << static_cast<int>(m_Events.size());
  for (auto const& [key, entry] : m_Events) {
    stream << static_cast<uint32_t>(entry.m_TargetID);
    entry.m_Time.Save(stream);
    stream << entry.m_Name << static_cast<int>(entry.m_Type) << static_cast<int>(entry.m_ObjectID)
           << static_cast<int>(entry.m_Param) << entry.m_TriggerCount;
    if (entry.m_TriggerCount != 0) stream << entry.m_TriggerName;
    if (entry.m_ObjectID == -1) {
      // An entry without event object names no class, and nothing follows.
      if (!entry.m_spEvent) {
        stream << "";
        continue;
      }
      stream << entry.m_spEvent->NameOfClass();
      if (!entry.m_spEvent->Save(stream)) return false;
    }
  }
  return true;
}

bool cl_SimSchedule::Load(kernel::cl_SerializeStream& stream, int worldVersion) {
  return LoadRecord(stream, worldVersion, false);
}

bool cl_SimSchedule::LoadVersion1(kernel::cl_SerializeStream& stream) {
  return LoadRecord(stream, 0, true);
}

bool cl_SimSchedule::LoadRecord(kernel::cl_SerializeStream& stream, int worldVersion,
                                bool firstLayout) {
  auto damaged = [](char const* what) {
    SimScheduleLog().LogError(
        "cl_SimSchedule: the schedule's record is damaged at its %s; it is not loaded", what);
    return false;
  };
  uint32_t flags = 0;
  int32_t count = 0;
  if (!ReadUnsigned(stream, flags) || !record::ReadInt(stream, count)) return damaged("head");
  bool const oldBlock = firstLayout || worldVersion < 22;
  if (!record::Holds(stream, count, kLeastEntryBytes + (oldBlock ? kOldEntryBlockBytes : 0))) {
    return damaged("entry count");
  }
  std::vector<t_ScheduleEvent> read(static_cast<size_t>(count));
  for (t_ScheduleEvent& entry : read) {
    uint32_t target = 0;
    if (!ReadUnsigned(stream, target)) return damaged("target");
    entry.m_TargetID = static_cast<int32_t>(target);
    // A first value of 1400 or more is a year, and a season follows (cl_OrvelTime reads both).
    if (!entry.m_Time.Load(stream)) return damaged("time");
    // A round that the current layout would write as a year cannot come back: no such record.
    if (entry.m_Time.Round() >= cl_OrvelTime::kOldLayoutYear) return damaged("time");
    if (oldBlock) {
      if (stream.BytesLeft() < kOldEntryBlockBytes) return damaged("old values");
      int32_t skipped = 0;
      short skippedShort = 0;
      stream >> skipped >> skippedShort >> skippedShort >> skippedShort;
    }
    int32_t type = 0, object = 0, param = 0;
    uint32_t triggers = 0;
    if (!record::ReadText(stream, entry.m_Name, kMaxEntryNameBytes) ||
        !record::ReadInt(stream, type) || !record::ReadInt(stream, object) ||
        !record::ReadInt(stream, param) || !ReadUnsigned(stream, triggers)) {
      return damaged("entry");
    }
    if (triggers != 0 && !record::ReadText(stream, entry.m_TriggerName, kMaxEntryNameBytes)) {
      return damaged("trigger name");
    }
    entry.m_Type = type;
    entry.m_ObjectID = object;
    entry.m_Param = param;
    entry.m_TriggerCount = triggers;
    if (object == -1) {
      kernel::cl_String className;
      if (!record::ReadText(stream, className, kMaxNameBytes)) return damaged("event class");
      if (!className.IsEmpty()) {
        // Only a schedule event is made: a savegame names the class, and nothing else may come
        // into being that way.
        st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(TextOf(className));
        if (cs && cl_Root::IsKindOf(cs, &i_ScheduleEvent::m_cs)) {
          entry.m_spEvent = yarvo::DynamicCast<i_ScheduleEvent>(
              cl_ClassRegistrar::CreateObject(TextOf(className)));
        }
        if (entry.m_spEvent) {
          if (!entry.m_spEvent->Load(stream)) return damaged("event object");
        } else {
          SimScheduleLog().LogError(
              "cl_SimSchedule: %s is no schedule event; the entry %s keeps none", TextOf(className),
              TextOf(entry.m_Name));
        }
      }
    }
    if (firstLayout) {
      // The first layout repeats these four at the end of the entry; the repeat holds.
      if (!record::ReadText(stream, entry.m_Name, kMaxEntryNameBytes) ||
          !record::ReadInt(stream, type) || !record::ReadInt(stream, object) ||
          !record::ReadInt(stream, param)) {
        return damaged("entry");
      }
      entry.m_Type = type;
      entry.m_ObjectID = object;
      entry.m_Param = param;
      entry.m_TriggerCount = 0;
      entry.m_TriggerName = "";
    }
  }
  // Everything is read: the record replaces the entries, each with a new sequence number in
  // load order.
  m_Flags = flags;
  m_Events.clear();
  for (t_ScheduleEvent& entry : read) Insert(std::move(entry));
  return true;
}

}  // namespace yarvo::orvelgameobjects
