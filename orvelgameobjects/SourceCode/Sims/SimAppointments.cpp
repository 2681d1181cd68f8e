// A sim's appointments: the daily way to work that the world's schedule hands back as local
// commands. Six hours before an appointment the sim starts to look at the clock; it sets off
// once less than half an hour would be left after the estimated walk, and hurries when it is
// late or the walk is long.
#include <cstring>

#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PathtimeCalculator.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr int32_t kLeadMinutes = 360;
constexpr int kLeadHours = 6;
constexpr float kTravelMargin = 0.4f;  // hours added to every estimate
constexpr int kSlackToSetOff = 30;     // minutes
constexpr float kLongWalk = 1.0f;      // hours
constexpr int32_t kWalk = 1;
constexpr int32_t kHurry = 2;

bool Named(kernel::cl_String const& name, char const* wanted) {
  return name.GetBuffer() && std::strcmp(name.GetBuffer(), wanted) == 0;
}

}  // namespace

bool cl_Sim::AddDate(cl_Building* target, char const* name, cl_OrvelTime const& time,
                     en_ScheduleType type, int spare, int measureID) {
  int32_t const id = m_NextDateID++;
  t_SimDate& date = m_Dates[id];
  date = t_SimDate{kLeadMinutes, 0, -1, target ? BuildingObject(target)->GetID() : -1, measureID};
  cl_OrvelWorld* world = GetOrvelWorld();
  cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr;
  if (!schedule) {
    m_Dates.erase(id);
    return false;
  }
  cl_OrvelTime start = time;
  start.AddHours(-kLeadHours);
  cl_OrvelTime const& now = world->GetTime();
  bool const within = start < now && now <= time;
  // Inside the lead time today's appointment runs once, and the repeating one starts with the
  // next round.
  if (within && type != EN_SCHEDULE_ONCE) {
    cl_OrvelTime next = time;
    next.AddRounds(1);
    AddDate(target, name, next, type, spare, measureID);
    type = EN_SCHEDULE_ONCE;
  }
  if (within) {
    date.m_LeadTime = time.GetTotal() - now.GetTotal();
    start = now;
  }
  if (!schedule->AddEvent("GOTO_WORK", this, start, type, id, nullptr, nullptr)) {
    m_Dates.erase(id);
    return false;
  }
  return true;
}

bool cl_Sim::ScheduleExecute(t_ScheduleEvent const& event) {
  if (Named(event.m_Name, "CLOSING_TIME")) {
    WorkingTime(false, false);
    return true;
  }
  if (!Named(event.m_Name, "GOTO_WORK")) return false;
  auto const found = m_Dates.find(event.m_Param);
  if (found == m_Dates.end()) return false;
  t_SimDate& date = found->second;
  if (date.m_MeasureID == -1 && (IsDynastySim() || GetState(STATE_WORKING))) {
    date.m_ArrivalTime = -1;
    return true;
  }
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) {
    date.m_ArrivalTime = -1;
    return false;
  }
  int32_t const now = world->GetTime().GetTotal();
  if (date.m_ArrivalTime == -1) {
    date.m_ArrivalTime = now + date.m_LeadTime;
    date.m_LeadTime = kLeadMinutes;
    date.m_TravelMode = kWalk;
  }
  playcore::cl_SimObject* target = world->GetOrvelObjectByID(date.m_BuildingID);
  if (!target) {
    date.m_ArrivalTime = -1;
    return false;
  }
  cl_PathtimeCalculator* calculator = world->GetPathtimeCalculator();
  float hours = 0.0f;
  int slack = 0;
  auto const estimate = [&] {
    hours = calculator->EstimateTravelTime(this, target, date.m_TravelMode) + kTravelMargin;
    slack = static_cast<int>(static_cast<float>(date.m_ArrivalTime - now) - 60.0f * hours);
  };
  estimate();
  if (date.m_TravelMode == kWalk && slack < kSlackToSetOff && (slack < 0 || hours > kLongWalk)) {
    date.m_TravelMode = kHurry;
    estimate();
  }
  if (slack < kSlackToSetOff) {
    date.m_ArrivalTime = -1;
    // Other appointments play out in a cutscene of their measure, which needs the world's
    // cutscene manager; the worlds of this build have none.
    if (date.m_MeasureID == -1) WorkingTime(true, date.m_TravelMode == kHurry);
    return true;
  }
  // Looked at again halfway through the slack, once: the repeating entry keeps its own time.
  cl_OrvelTime again;
  again = now + slack / 2;
  if (cl_SimSchedule* schedule = world->GetSchedule()) {
    schedule->AddEvent("GOTO_WORK", this, again, EN_SCHEDULE_ONCE, event.m_Param, nullptr, nullptr);
  }
  return true;
}

bool cl_Sim::ProcessDirectCommand(playcore::cl_Command& command) {
  auto* scheduled = yarvo::DynamicCast<cl_ScheduleCommand>(static_cast<cl_Root*>(&command));
  if (!scheduled || scheduled->GetCreateStruct() != &cl_ScheduleCommand::m_cs) return true;
  if (scheduled->m_Done != 0 || !scheduled->m_pEvent) return false;
  return ScheduleExecute(*scheduled->m_pEvent);
}

}  // namespace yarvo::orvelgameobjects
