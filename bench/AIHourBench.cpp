// Game hours of the tiled sample world ("Worlds/SampleTiled.wld": 25 copies of the sample's two
// towns) with two computer dynasties per copy, one in each town, each with a purse and a home as
// the sample campaign gives them, beside the same hours of the same world with its computer
// players paused, in the same run. Both worlds are read from the built data pack, their buildings
// readied and 50 citizens a town made in the worker houses; the computer players' driver is made
// and both worlds go through a savegame, as a loaded game finds its driver. Every frame of an hour
// also resumes the waiting scripts (measures, plans, behaviours) as the game's script module does.
// Each world runs with a script manager of its own: one manager shared by the two would move one
// world's scripts on while that world stands still. The counter is the ratio of the median hours
// with the computer players and paused: what the planning, budgets, labour pass and the scripts
// they start of 50 computer dynasties add to the world's hour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "DataPackBench.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kAIHourCitizensPerTown = 50;
constexpr int kAIHourRounds = 3;
constexpr float kPurse = 15000.0f;
constexpr int kArtisan = 2;

// The world through a savegame in memory; null when it does not come back.
cl_SmartPointer<cl_OrvelWorld> ThroughSavegame(cl_OrvelWorld& world) {
  kernel::cl_SerializeStream out;
  out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(world);
  services::cl_MemStream bytes;
  if (!out.Save(bytes)) return nullptr;
  services::cl_MemStream source(bytes.GetData(), bytes.GetSize(), false);
  return cl_OrvelWorld::LoadSavegame(source);
}

// The tiled sample with its citizens and a computer dynasty in every town; `paused` pauses its
// computer players.
struct st_AIHourWorld {
  explicit st_AIHourWorld(bool paused) {
    cl_SmartPointer<cl_OrvelWorld> read = ReadPackWorld("Worlds/SampleTiled.wld");
    if (!read) return;
    read->SetRandomSeed(29);
    ForEachReadiedTown(*read, [&](cl_Settlement& town, std::vector<cl_Building*> const& huts) {
      for (int s = 0; s < kAIHourCitizensPerTown; ++s) {
        cl_Sim* sim =
            cl_Sim::Create(read, huts[static_cast<size_t>(s) % huts.size()], -1, -1, 0, 0);
        if (!sim) return false;
        sim->GetCharacterSystem()->SetAge(20 + s % 40);
        kernel::cl_CoreNode* citizens = town.GetCitizenNode();
        if (!citizens->IsLink(*sim)) citizens->AddLink(*sim);
      }
      // The town's free residence becomes the home of a new computer dynasty's head.
      kernel::cl_CoreNode* buildings = town.GetBuildings();
      for (int i = 0; buildings && i < buildings->GetChildCnt(); ++i) {
        auto* home = DynamicCast<cl_Building>(buildings->GetChildAt(i));
        if (!home || home->GetType() != EN_BUILDINGTYPE_RESIDENCE || home->GetDynasty()) continue;
        cl_Dynasty* dynasty = cl_Dynasty::Create(read, -1, false, false);
        cl_Sim* head =
            dynasty ? cl_Sim::Create(read, home, -1, en_Gender(-1), en_ProfessionType(0), kArtisan)
                    : nullptr;
        if (!head) return false;
        dynasty->AddMember(*head);
        dynasty->CreditMoney(kPurse, "IncomeOther");
        if (home->Buy(head, BM_STARTUP)) ++dynasties;
        break;
      }
      ++towns;
      return true;
    });
    if (!read->CreateNewObject("cl_AI", nullptr)) return;
    world = ThroughSavegame(*read);
    read->Exit();
    auto* driver = world ? DynamicCast<cl_AI>(world->GetAI()) : nullptr;
    if (!driver) {
      world = nullptr;
      return;
    }
    if (paused) driver->TogglePause();
  }
  ~st_AIHourWorld() {
    if (world && world->IsInitialized()) world->Exit();
  }

  double Hour() { return CpuSecondsForGameHour(*world, time, true); }

  cl_SmartPointer<cl_OrvelWorld> world;
  int towns = 0;
  int dynasties = 0;
  float time = 0.0f;
};

// A new script manager with the game's functions, the one before it ended with its scripts.
void FreshScriptManager() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
  shellkit::cl_LuaScriptMgr::DestroyInstance();
  shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::GetInstance();
  manager->RegisterBinding("playcore", &playcore::RegisterPlaycoreBinding);
  manager->RegisterBinding("orvelgameobjects", &OrvelGameObjects_ScriptBinding);
  core->RegisterNode(*manager, "\\ScriptMgr");
}

double Median(std::vector<double> seconds) {
  std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
  return seconds[seconds.size() / 2];
}

void BM_AIHour_50ComputerDynasties(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("aihour", true);
  if (!pack.Ready(state)) return;
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  // The paused world plays the same hours of the day as the other one below: two before the
  // timed ones (the first starts the behaviours' scripts).
  std::vector<double> pausedHours;
  {
    FreshScriptManager();
    st_AIHourWorld paused(true);
    if (paused.world && paused.towns == 50 && paused.dynasties == 50) {
      paused.Hour();
      paused.Hour();
      for (int round = 0; round < kAIHourRounds; ++round) pausedHours.push_back(paused.Hour());
    }
  }
  FreshScriptManager();
  {
    st_AIHourWorld playing(false);
    if (pausedHours.empty() || !playing.world || playing.towns != 50 || playing.dynasties != 50) {
      state.SkipWithError("the tiled sample could not be read and given its computer dynasties");
    } else {
      playing.Hour();
      for (auto _ : state) playing.Hour();
      std::vector<double> playingHours;
      for (int round = 0; round < kAIHourRounds; ++round) playingHours.push_back(playing.Hour());
      int workshops = 0;
      for (int t = 0; t < playing.world->GetSettlementCount(); ++t) {
        cl_Settlement* town = playing.world->GetSettlement(t);
        workshops += town ? town->GetBuildingsCount(EN_BUILDINGCLASS_WORKSHOP, 0, -1, -1,
                                                    FILTER_HAS_DYNASTY, false)
                          : 0;
      }
      state.counters["dynasties"] = playing.dynasties;
      state.counters["owned_workshops"] = workshops;
      double const pausedHour = Median(pausedHours);
      state.counters["vs_paused_hour"] = pausedHour > 0 ? Median(playingHours) / pausedHour : 0;
    }
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_AIHour_50ComputerDynasties)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
