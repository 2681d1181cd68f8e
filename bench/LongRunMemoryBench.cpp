// Thirty game days of the data pack's sample world (two towns, 100 citizens a town made in the
// towns' worker houses, its buildings readied as a new game readies them), read from the built
// data pack as the game reads a world file and shown through the stand-in renderer's 3D world, so
// that the models are placed every frame as on a player's machine; headless frames of 0.1 s as the
// simulation controller runs them (the world's update inside the simulation step, with the game's
// script binding), each followed by the script manager's frame as the game's script module runs it
// (waiting scripts resume, finished ones are let go) and by the world's render set-up. What a long
// game holds on to shows as resident memory that keeps growing once the world has settled:
// - rss_day2_mb, rss_day30_mb: the process's resident memory after day 2 and after day 30;
// - growth_after_day2_pct: the growth from day 2 to day 30 over day 2's, in percent (a game that
//   runs for weeks wants it well below 10);
// - heap_day2_mb, heap_day30_mb: the bytes the allocator has handed out and not had back, the part
//   of the resident memory that the game's own containers hold;
// - render_calls_recorded: the drawing operations the stand-in renderer's record holds at the end.
#include <benchmark/benchmark.h>

#include <vector>

#include "DataPackBench.h"
#include "ProcessMemory.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/Camera3D.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/TextSystem.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kLongRunMemoryCitizensPerTown = 100;
constexpr int kDays = 30;
constexpr float kLongRunMemoryFrame = 0.1f;
constexpr int kLongRunMemoryFramesPerDay = 24 * 60 * 10;

// The stand-in renderer at "\Renderer" with its main camera, as the game's renderer set-up
// makes them: a world set up for play makes its 3D world through it.
struct st_Display {
  st_Display() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    platform::renderer::InitLib(*core);
    renderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    if (!renderer || !renderer->Init(1024, 768, 2, false, "1", 0) ||
        !core->RegisterNode(*renderer, "\\Renderer")) {
      renderer = nullptr;
      return;
    }
    camera = renderer->CreateCamera();
    if (camera) core->RegisterNode(*camera, "\\Renderer\\MainCam");
  }
  ~st_Display() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (camera) core->UnregisterNode(*camera);
    camera = nullptr;
    if (core->FindNode("\\World3D")) core->UnregisterNode("\\World3D");
    if (renderer) core->UnregisterNode(*renderer);
    renderer = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
  }
  st_Display(st_Display const&) = delete;
  st_Display& operator=(st_Display const&) = delete;

  cl_SmartPointer<drawcore::i_Renderer3D> renderer;
  cl_SmartPointer<drawcore::i_Camera3D> camera;
};

void BM_SampleWorld_30Days_ResidentMemory(benchmark::State& state) {
  services::cl_LogCapture quiet;
  st_DataPack pack("longrun", true);
  if (!pack.Ready(state)) return;
  // The game library lets a world file's classes into the stream.
  orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  scripts->RegisterBinding("orvelgameobjects", &OrvelGameObjects_ScriptBinding);
  {
    st_Display display;
    cl_SmartPointer<cl_OrvelWorld> world =
        display.renderer ? ReadPackWorld("Worlds/Sample.wld") : nullptr;
    int sims = 0;
    if (world) {
      // Set up as a world attached to the game is: its ground, path maps and 3D world.
      world->InitPhysicsData();
      world->SetRandomSeed(29);
      ForEachReadiedTown(*world, [&](cl_Settlement& town, std::vector<cl_Building*> const& huts) {
        for (int s = 0; s < kLongRunMemoryCitizensPerTown; ++s) {
          cl_Sim* sim =
              cl_Sim::Create(world, huts[static_cast<size_t>(s) % huts.size()], -1, -1, 0, 0);
          if (!sim) return false;
          sim->GetCharacterSystem()->SetAge(20 + s % 40);
          kernel::cl_CoreNode* citizens = town.GetCitizenNode();
          if (!citizens->IsLink(*sim)) citizens->AddLink(*sim);
          ++sims;
        }
        return true;
      });
    }
    if (!world || sims == 0) {
      state.SkipWithError("the sample world could not be read and set up from the data pack");
    } else if (!kernel::cl_Core::GetInstance()->FindNode("\\World3D")) {
      state.SkipWithError("the sample world could not be shown through the stand-in renderer");
    } else {
      float time = 0.0f;
      double day2 = 0.0;
      double day30 = 0.0;
      double heap2 = 0.0;
      double heap30 = 0.0;
      for (auto _ : state) {
        for (int day = 1; day <= kDays; ++day) {
          for (int frame = 0; frame < kLongRunMemoryFramesPerDay; ++frame) {
            scripts->EnterSimulation();
            world->ProcessUpdate(time, kLongRunMemoryFrame);
            scripts->LeaveSimulation();
            scripts->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kLongRunMemoryFrame);
            world->SetupRenderData(time, kLongRunMemoryFrame);
            time += kLongRunMemoryFrame;
          }
          // The log capture is not what a game keeps: what it gathered goes each day.
          quiet.Clear();
          if (day == 2) {
            day2 = bench::ResidentMb();
            heap2 = bench::HeapInUseMb();
          }
        }
        day30 = bench::ResidentMb();
        heap30 = bench::HeapInUseMb();
      }
      state.counters["sims"] = sims;
      state.counters["rss_day2_mb"] = day2;
      state.counters["rss_day30_mb"] = day30;
      state.counters["growth_after_day2_pct"] = day2 > 0.0 ? (day30 - day2) * 100.0 / day2 : 0.0;
      state.counters["heap_day2_mb"] = heap2;
      state.counters["heap_day30_mb"] = heap30;
      // What the stand-in renderer's record of drawing operations holds at the end.
      state.counters["render_calls_recorded"] =
          static_cast<double>(platform::renderer::testing::Calls().size());
    }
    if (world && world->IsInitialized()) world->Exit();
  }
  playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_SampleWorld_30Days_ResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
