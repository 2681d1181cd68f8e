// The world's clock for scripts: game time in hours, its conversions to simulation seconds and
// whole minutes, round, season and year, the calendar of a scenario and one game timer per
// script. Without a world the readers answer their fallbacks (0; 4 years per round).
#include "ScriptTables.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/AliasDataHolder.h"

namespace yarvo::orvelgameobjects::script {

namespace {

// One game minute lasts one simulation second.
constexpr double kHoursToSeconds = 60.0;
constexpr float kSecondsToHours = 0.016666668f;
// The world's year divides a round into 24 / years-per-round hours: more than 24 would divide
// by zero.
constexpr int kMostYearsPerRound = 24;
constexpr char kTimerEnd[] = "GameTimerEndtime";

// GetGametime()
void GetGametime(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? world->GetGametime() : 0.0f);
}

// Gametime2Realtime(float Hours)
void Gametime2Realtime(cl_Call& call) {
  call.PushNumber(call.GetWorld() ? call.GetFloat(1) * kHoursToSeconds : 0.0);
}

// Realtime2Gametime(float Seconds)
void Realtime2Gametime(cl_Call& call) {
  call.PushNumber(call.GetWorld() ? call.GetFloat(1) * kSecondsToHours : 0.0f);
}

// Gametime2Total(float Hours): whole minutes, truncated toward zero; needs no world.
void Gametime2Total(cl_Call& call) { call.PushNumber(cl_OrvelTime::Hours2Total(call.GetFloat(1))); }

// GetRound()
void GetRound(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? world->Round() : 0);
}

// GetSeason()
void GetSeason(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? static_cast<int>(world->Season()) : 0);
}

// GetYear()
void GetYear(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? world->GetExactYear() : 0);
}

// ScenarioGetYearsPerRound()
void ScenarioGetYearsPerRound(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? world->GetYearsPerRound() : 4);
}

// ScenarioSetYearsPerRound(int Years): 1 to 24.
void ScenarioSetYearsPerRound(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  int const years = call.GetInt(1);
  if (!world) return call.PushBool(false);
  if (years < 1 || years > kMostYearsPerRound) {
    call.Report("%d years per round is outside 1..%d", years, kMostYearsPerRound);
    return call.PushBool(false);
  }
  world->SetYearsPerRound(years);
  call.PushBool(true);
}

// SetTime(int Season, int StartYear, int Hour, int Minute): round 0 at that hour; the schedule
// follows the clock.
void SetTime(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  if (!world) return call.PushBool(false);
  world->SetTime(static_cast<en_Season>(call.GetInt(1)), call.GetInt(2), call.GetInt(3),
                 call.GetInt(4));
  if (cl_SimSchedule* schedule = world->GetSchedule()) schedule->UpdateTime();
  call.PushBool(true);
}

// ScenarioGetTimePlayed()
void ScenarioGetTimePlayed(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushNumber(world ? world->GetTimePlayed() : 0.0f);
}

// StartGameTimer(float Hours): the script's one timer ends at game time + Hours. Pushes nothing.
void StartGameTimer(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (world && holder) holder->SetDataFloat(kTimerEnd, world->GetGametime() + call.GetFloat(1));
}

// CheckGameTimerEnd(): the timer's end has come (equality counts); the entry stays.
void CheckGameTimerEnd(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  float end = 0.0f;
  call.PushBool(world && holder && holder->GetDataFloat(kTimerEnd, end) &&
                end <= world->GetGametime());
}

constexpr st_Function kTimeScriptFunctionsFunctions[] = {
    {"GetGametime", EN_RUN_READER, {}, {Number(0)}, GetGametime},
    {"Gametime2Realtime", EN_RUN_READER, {kFloat}, {Number(0)}, Gametime2Realtime},
    {"Realtime2Gametime", EN_RUN_READER, {kFloat}, {Number(0)}, Realtime2Gametime},
    {"Gametime2Total", EN_RUN_READER, {kFloat}, {Number(0)}, Gametime2Total},
    {"GetRound", EN_RUN_READER, {}, {Number(0)}, GetRound},
    {"GetSeason", EN_RUN_READER, {}, {Number(0)}, GetSeason},
    {"GetYear", EN_RUN_READER, {}, {Number(0)}, GetYear},
    {"ScenarioGetYearsPerRound", EN_RUN_READER, {}, {Number(4)}, ScenarioGetYearsPerRound},
    {"ScenarioSetYearsPerRound", EN_RUN_WORLD, {kInt}, {kFalse}, ScenarioSetYearsPerRound},
    {"SetTime", EN_RUN_WORLD, {kInt, kInt, kInt, kInt}, {kFalse}, SetTime},
    {"ScenarioGetTimePlayed", EN_RUN_READER, {}, {Number(0)}, ScenarioGetTimePlayed},
    // The timer lives in the script's own data, saved with the script's measure or task: it is
    // written only where every peer writes it.
    {"StartGameTimer", EN_RUN_WORLD, {kFloat}, {}, StartGameTimer},
    {"CheckGameTimerEnd", EN_RUN_READER, {}, {kFalse}, CheckGameTimerEnd},
};

}  // namespace

std::span<st_Function const> GetTimeFunctions() { return kTimeScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
