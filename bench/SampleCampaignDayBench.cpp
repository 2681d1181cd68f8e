// One game day of the sample campaign played as the whole-game tests play it: the campaign's own
// world (argument 1), or the sample tiled by the world tool 5 or 25 times with eleven more worker
// houses a town ("Worlds/SampleTiled5.wld", "Worlds/SampleTiled.wld") in its place; the campaign's
// start (markets, courts, the player, two computer dynasties and a shadow dynasty per office in
// every town) from seed 77, then 14,400 frames of 0.1 s on a bare game's simulation controller,
// headless, each followed by the script manager's frame. Counters:
// - times_real_time: the day's 1,440 s of game time over its processor seconds (one thread);
// - per_sim_hour_vs_1x: processor time per sim-hour (the sims counted each game hour) over that of
//   argument 1 in the same run; 1 at argument 1, and near 1 when the day grows with the world and
//   no faster;
// - sims, buildings: at the end of the day; sim_hours: the sims of each hour, summed (the measure
//   of per_sim_hour_vs_1x, and of a profile's figures per sim-hour);
// - resident_mb: the process's resident memory after the day;
// - bytes_per_sim, bytes_per_building: the heap the world holds after the day (from the start of
//   the campaign on) over its sims, over its buildings.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cstdint>

#include "AnchorRatio.h"
#include "BareGame.h"
#include "DataPackBench.h"
#include "ProcessMemory.h"
#include "StandInGameNode.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/Lookup.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/SimulationController.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr float kSampleCampaignDayFrame = 0.1f;
constexpr int kFramesPerHour = 60 * 10;
constexpr int kHoursPerDay = 24;
constexpr double kGameSecondsPerDay = 24.0 * 60.0;
constexpr unsigned kSeed = 77;

struct st_CampaignDay {
  bool started = false;
  double seconds = 0.0;   // processor seconds of the day's frames
  double simHours = 0.0;  // the sims of each hour, summed
  int sims = 0;
  int buildings = 0;
  double residentMb = 0.0;
  double worldBytes = 0.0;
};

// A script manager of the day's own with the framework's and the game's bindings, as the program
// registers them.
void FreshGameScripts() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  scripts->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
  core->RegisterNode(*scripts, "\\ScriptMgr");
  scripts->RegisterBinding("orvelgameobjects", &OrvelGameObjects_ScriptBinding);
}

int SimCount(cl_OrvelWorld const& world) {
  return world.CountOrvelObjects(static_cast<int>(cl_Sim::m_cs));
}

// The campaign's day in `worldFile` (the campaign's own world when null).
st_CampaignDay PlayCampaignDay(char const* worldFile) {
  st_CampaignDay day;
  // The simulation's frames leave their float mode on; the benchmarks after this one run without.
  unsigned const floatMode = _mm_getcsr();
  FreshGameScripts();
  i_GLImpactHolder::ResetDefaultLookup();
  playcore::lookup::measure::Clear();
  cl_CharacterModelFactory::DestroyInstance();
  double const heapBefore = bench::HeapInUseBytes();

  cl_SmartPointer<lockstep::cl_BareGame> game = new lockstep::cl_BareGame();
  gametest_support::cl_StandInGameNode gameNode;
  gameNode.Register(*game);
  game->SetValueString("SessionType", "LOCALHOST");
  game->SetValueFloat("SimulationFrameLength", kSampleCampaignDayFrame);
  cl_SmartPointer<playcore::cl_SimulationController> controller =
      new playcore::cl_SimulationController();
  game->AttachModule("SimulationController", *controller);
  controller->Enable(0);
  game->m_Settings["OPTIONS/PlayerCount"] = 3;
  // The description character creation leaves for the local player.
  cl_SmartPointer<cl_PlayerCharacterDesc> desc = new cl_PlayerCharacterDesc();
  desc->SetName("PlayerDesc0");
  desc->m_Desc.m_Class = 2;
  desc->m_FirstName = "Ada";
  desc->m_LastName = "Lindqvist";
  game->AddChild(*desc);

  cl_OrvelWorld* world = cl_WorldPrepare::InitCampaign("Sample");
  if (world && worldFile) {
    kernel::cl_String error;
    world = cl_WorldPrepare::LoadWorld(worldFile, error);
    if (world) world->SetCampaign("Sample", "Campaign/Sample/");
  }
  if (world) {
    world->SetValueInt("PlayerCnt", 1);
    world->SetValueString("PlayerName0", "Ada");
    world->SetRandomSeed(kSeed);
    day.started = world->GameStart();
  }
  if (day.started) {
    shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
    int sims = SimCount(*world);
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
      day.seconds += bench::CpuSecondsFor(
          [&] {
            for (int frame = 0; frame < kFramesPerHour; ++frame) {
              game->Turn(*controller, kSampleCampaignDayFrame);
              scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kSampleCampaignDayFrame);
            }
          },
          1);
      int const now = SimCount(*world);
      day.simHours += 0.5 * (sims + now);
      sims = now;
    }
    day.sims = sims;
    day.buildings = world->CountOrvelObjects(static_cast<int>(cl_Building::m_cs));
    day.residentMb = bench::ResidentMb();
    day.worldBytes = bench::HeapInUseBytes() - heapBefore;
  }
  controller->Exit();
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  if (core->FindNode("\\World")) core->UnregisterNode("\\World");
  gameNode.Unregister();
  _mm_setcsr(floatMode);
  return day;
}

double PerSimHour(st_CampaignDay const& day) {
  return day.simHours > 0.0 ? day.seconds / day.simHours : 0.0;
}

void BM_SampleCampaignDay(benchmark::State& state) {
  // Argument 1's cost per sim-hour in this run, the measure of the larger worlds.
  static double plainPerSimHour = 0.0;
  services::cl_LogCapture quiet;
  st_DataPack pack("campaignday", true);
  if (!pack.Ready(state)) return;
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  char const* const file = state.range(0) == 25  ? "Worlds/SampleTiled.wld"
                           : state.range(0) == 5 ? "Worlds/SampleTiled5.wld"
                                                 : nullptr;
  if (plainPerSimHour == 0.0 && file) plainPerSimHour = PerSimHour(PlayCampaignDay(nullptr));
  st_CampaignDay day;
  for (auto _ : state) day = PlayCampaignDay(file);
  if (!day.started || day.seconds <= 0.0) {
    state.SkipWithError("the sample campaign could not be started on its world");
  } else {
    if (!file) plainPerSimHour = PerSimHour(day);
    state.counters["times_real_time"] = kGameSecondsPerDay / day.seconds;
    state.counters["per_sim_hour_vs_1x"] =
        plainPerSimHour > 0.0 ? PerSimHour(day) / plainPerSimHour : 0.0;
    state.counters["sims"] = day.sims;
    state.counters["sim_hours"] = day.simHours;
    state.counters["buildings"] = day.buildings;
    state.counters["resident_mb"] = day.residentMb;
    state.counters["bytes_per_sim"] = day.sims > 0 ? day.worldBytes / day.sims : 0.0;
    state.counters["bytes_per_building"] = day.buildings > 0 ? day.worldBytes / day.buildings : 0.0;
  }
  cl_CharacterModelFactory::DestroyInstance();
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
  playcore::lookup::measure::Clear();
}
BENCHMARK(BM_SampleCampaignDay)->Arg(1)->Arg(5)->Arg(25)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
