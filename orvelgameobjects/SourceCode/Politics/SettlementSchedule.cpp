#include "orvelgameobjects/SettlementSchedule.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimSchedule.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SettlementSchedule, cl_OrvelObject, 2)
YARVO_IMPLEMENT_CLASS(cl_SettlementEvent, cl_OrvelObject, 3)

namespace {

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

// Longest texts a record may hold: an event's text and its cutscene event's name.
constexpr int kMaxTextUnits = 4096;
constexpr int kMaxEventNameBytes = 255;
// The saved form of a date: round, hour and minute as i16 each.
constexpr int kDateBytes = 6;
// Events are dropped from the calendar this long before they are due.
constexpr int kDropHours = 2;

// Minutes to hours as the game computes them (a 32-bit float, not exactly 1/60).
constexpr float kHoursPerMinute = 0.016666668f;

// The first round at which the hour is free, starting from `round`: a pass that finds the round
// taken moves to the next one and looks again from the first event. False when `passes` passes
// all found their round taken.
bool FindFreeRound(cl_SettlementSchedule const& schedule, int hourOfDay, int& round, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    bool taken = false;
    for (int i = 0, n = schedule.GetNumEvents(); i < n && !taken; ++i) {
      cl_SettlementEvent const* event = schedule.GetEvent(i);
      if (!event) continue;
      cl_OrvelTime const& date = event->GetDate();
      taken = date.GetTotal() > 0 && date.Hour() == hourOfDay && date.Round() == round;
    }
    if (!taken) return true;
    ++round;
  }
  return false;
}

// Where the free-round search starts: the round `leadHours` from now, or the next one when the
// hour of day has passed by then (an equal hour keeps the round, whatever the minute).
int FirstRound(cl_OrvelTime const& now, int hourOfDay, int leadHours, cl_OrvelTime& earliest) {
  earliest = now;
  earliest.AddHours(leadHours);
  return earliest.Hour() > hourOfDay ? earliest.Round() + 1 : earliest.Round();
}

}  // namespace

// ---- event

cl_SettlementEvent::cl_SettlementEvent() = default;
cl_SettlementEvent::~cl_SettlementEvent() = default;

void cl_SettlementEvent::SetCutscene(cl_Cutscene* cutscene, kernel::cl_String const& eventName) {
  m_Cutscene = cutscene;
  m_CutsceneEvent = eventName;
}

bool cl_SettlementEvent::CleanUp() {
  cl_OrvelObject::CleanUp();
  m_Cutscene = nullptr;
  return true;
}

bool cl_SettlementEvent::ProcessDirectCommand(playcore::cl_Command& /*command*/) {
  if (cl_Cutscene* cutscene = m_Cutscene.Get()) cutscene->CallScheduled(m_CutsceneEvent);
  return true;
}

bool cl_SettlementEvent::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  if (cl_SettlementSchedule* schedule = m_Schedule.Get()) schedule->CollectObjects(stream);
  if (cl_Cutscene* cutscene = m_Cutscene.Get()) cutscene->CollectObjects(stream);
  return true;
}

bool cl_SettlementEvent::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  m_Date.Save(stream);
  stream.WriteLinkID(m_Schedule.Get());
  stream.WriteLinkID(m_Cutscene.Get());
  stream << m_CutsceneEvent << m_Text;
  for (std::vector<int32_t> const* values : {&m_Reserved1, &m_Reserved2, &m_Reserved3}) {
    stream._LocalMapSaveSize(static_cast<unsigned>(values->size()));
    for (int32_t value : *values) stream << static_cast<int>(value);
  }
  return true;
}

bool cl_SettlementEvent::Load(kernel::cl_SerializeStream& stream) {
  m_bLinksRead = false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Version 1 and older events kept nothing.
  if (version < 2) return true;
  if (!cl_OrvelObject::Load(stream)) return false;

  // Read whole into locals: a damaged record leaves the event as it was.
  cl_OrvelTime date;
  if (!record::Holds(stream, 1, kDateBytes) || !date.Load(stream) || !record::Holds(stream, 2, 4))
    return false;
  stream.ReadLinkID();
  stream.ReadLinkID();
  kernel::cl_String eventName;
  if (!record::ReadText(stream, eventName, kMaxEventNameBytes)) return false;
  kernel::cl_UnicodeString text;
  if (version >= 3) {
    if (!record::ReadUnicodeText(stream, text, kMaxTextUnits)) return false;
  } else {
    // Version 2 kept the text as 8-bit text, which the calendar no longer shows.
    kernel::cl_String dropped;
    if (!record::ReadText(stream, dropped, kMaxTextUnits)) return false;
  }
  std::vector<int32_t> reserved[3];
  for (std::vector<int32_t>& values : reserved) {
    unsigned const count = stream._LocalMapLoadSize();
    if (count > static_cast<unsigned>(stream.BytesLeft() / 4)) return false;
    values.resize(count);
    for (int32_t& value : values) {
      int read = 0;
      stream >> read;
      value = read;
    }
  }

  m_Date = date;
  m_CutsceneEvent = eventName;
  m_Text = text;
  m_Reserved1.insert(m_Reserved1.end(), reserved[0].begin(), reserved[0].end());
  m_Reserved2.insert(m_Reserved2.end(), reserved[1].begin(), reserved[1].end());
  m_Reserved3.insert(m_Reserved3.end(), reserved[2].begin(), reserved[2].end());
  m_bLinksRead = true;
  return true;
}

bool cl_SettlementEvent::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  if (m_bLinksRead) {
    m_Schedule = yarvo::DynamicCast<cl_SettlementSchedule>(stream.LinkSerializeable());
    m_Cutscene = yarvo::DynamicCast<cl_Cutscene>(stream.LinkSerializeable());
    m_bLinksRead = false;
  }
  return true;
}

// ---- schedule

cl_SettlementSchedule::cl_SettlementSchedule() = default;
cl_SettlementSchedule::~cl_SettlementSchedule() = default;

cl_OrvelWorld* cl_SettlementSchedule::GetWorld() const {
  cl_Settlement* settlement = m_Settlement.Get();
  return settlement ? settlement->GetOrvelWorld() : nullptr;
}

int cl_SettlementSchedule::GetNumEvents() const { return GetChildCnt(); }

cl_SettlementEvent* cl_SettlementSchedule::GetEvent(int index) const {
  if (index < 0 || index >= GetNumEvents()) return nullptr;
  return yarvo::DynamicCast<cl_SettlementEvent>(GetChildAt(index));
}

kernel::cl_UnicodeString cl_SettlementSchedule::GetEventText(int index) const {
  if (index < 0 || index >= GetNumEvents()) return kernel::cl_UnicodeString("invalid event index");
  cl_SettlementEvent const* event = GetEvent(index);
  return event ? event->GetText() : kernel::cl_UnicodeString();
}

bool cl_SettlementSchedule::SetNextPossibleDate(cl_SettlementEvent* event, int hourOfDay,
                                                int leadHours) {
  cl_OrvelWorld* world = GetWorld();
  if (!world || !event) return false;
  cl_OrvelTime const now = world->GetTime();
  cl_OrvelTime earliest;
  int round = FirstRound(now, hourOfDay, leadHours, earliest);
  if (!FindFreeRound(*this, hourOfDay, round, kMaxSearchPasses)) return false;
  // Instant office dates (a session value of the world) put every event two hours from now;
  // the hour is left as it is, so it may read 24 or 25 while the total is right.
  if (cl_OrvelWorld::s_bInstantOfficeDates)
    event->SetDate(cl_OrvelTime(now.Round(), now.Hour() + kDropHours, 0));
  else
    event->SetDate(cl_OrvelTime(round, hourOfDay, 0));
  RecalcNextAndLastDate();
  return true;
}

void cl_SettlementSchedule::SetNextPossibleDate(cl_SettlementEvent* event) {
  cl_OrvelWorld* world = GetWorld();
  if (!world || !event) return;
  cl_OrvelTime date = world->GetTime();
  if (cl_OrvelWorld::s_bInstantOfficeDates) {
    date.AddHours(kDropHours);
  } else {
    date.AddHours(12);
    cl_OrvelTime afterNext = m_NextDate;
    afterNext.AddHours(6);
    if (date < afterNext) date = afterNext;
    date.SetMinute(0);
    date.SetHour(date.Hour() < 8 ? 6 : date.Hour() < 16 ? 12 : 18);
  }
  event->SetDate(date);
  RecalcNextAndLastDate();
}

void cl_SettlementSchedule::ScheduleEvent(cl_SettlementEvent* event, int hourOfDay, int leadHours) {
  if (!event) return;
  if (!SetNextPossibleDate(event, hourOfDay, leadHours)) {
    Log().LogError("cl_SettlementSchedule::ScheduleEvent: unable to schedule event.");
    return;
  }
  cl_OrvelWorld* world = GetWorld();
  cl_SimSchedule* timer = world ? world->GetSchedule() : nullptr;
  if (!timer) return;
  kernel::cl_String const name(event->GetText());
  timer->AddEvent(name.GetBuffer() ? name.GetBuffer() : "", event, event->GetDate(),
                  EN_SCHEDULE_ONCE, -1, nullptr, nullptr);
}

int cl_SettlementSchedule::GetTimeToNextDate(int hourOfDay, int leadHours) const {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return 0;
  cl_OrvelTime const now = world->GetTime();
  cl_OrvelTime target;
  int round = FirstRound(now, hourOfDay, leadHours, target);
  // Once a pass finds a free round, every later pass finds the same one.
  if (FindFreeRound(*this, hourOfDay, round, kMaxSearchPasses))
    target = cl_OrvelTime(round, hourOfDay, 0);
  return static_cast<int>(static_cast<float>(target.GetTotal() - now.GetTotal()) * kHoursPerMinute);
}

void cl_SettlementSchedule::RecalcNextAndLastDate() {
  cl_OrvelWorld* world = GetWorld();
  if (!world) return;
  cl_OrvelTime const now = world->GetTime();
  m_NextDate = cl_OrvelTime();
  m_LastDate = cl_OrvelTime();
  for (int i = 0, n = GetNumEvents(); i < n; ++i) {
    cl_SettlementEvent const* event = GetEvent(i);
    if (!event) continue;
    cl_OrvelTime const& date = event->GetDate();
    if (now < date && (m_NextDate.GetTotal() == 0 || date < m_NextDate)) m_NextDate = date;
    if (m_LastDate < date) m_LastDate = date;
  }
}

void cl_SettlementSchedule::Ping5Minutes() {
  if (cl_OrvelWorld* world = GetWorld()) {
    cl_OrvelTime limit = world->GetTime();
    limit.AddHours(kDropHours);
    bool removed = false;
    for (int i = 0, n = GetNumEvents(); i < n; ++i) {
      cl_SettlementEvent* event = GetEvent(i);
      if (event && event->GetDate() < limit) {
        RemoveChild(*event);
        removed = true;
      }
    }
    if (removed) Resize();
  }
  cl_OrvelObject::Ping5Minutes();
}

bool cl_SettlementSchedule::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::CollectObjects(stream)) return false;
  if (cl_Settlement* settlement = m_Settlement.Get()) settlement->CollectObjects(stream);
  return true;
}

bool cl_SettlementSchedule::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  m_LastDate.Save(stream);
  m_NextDate.Save(stream);
  stream.WriteLinkID(m_Settlement.Get());
  return true;
}

bool cl_SettlementSchedule::Load(kernel::cl_SerializeStream& stream) {
  m_bLinkRead = false;
  // Worlds before version 23 and schedules before version 2 kept no calendar.
  if (stream.GetClassVersion(cl_OrvelWorld::m_cs) < 23 || stream.GetClassVersion(m_cs) < 2)
    return true;
  if (!cl_OrvelObject::Load(stream)) return false;
  cl_OrvelTime last;
  cl_OrvelTime next;
  if (!record::Holds(stream, 1, kDateBytes) || !last.Load(stream) ||
      !record::Holds(stream, 1, kDateBytes) || !next.Load(stream) || !record::Holds(stream, 1, 4)) {
    return false;
  }
  stream.ReadLinkID();
  m_LastDate = last;
  m_NextDate = next;
  m_bLinkRead = true;
  return true;
}

bool cl_SettlementSchedule::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::LinkObjects(stream)) return false;
  if (m_bLinkRead) {
    m_Settlement = yarvo::DynamicCast<cl_Settlement>(stream.LinkSerializeable());
    m_bLinkRead = false;
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
