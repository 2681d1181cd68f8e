// One rendered frame of the rooms of 1,000 buildings, one of them viewed with its indoor scene
// loaded through the room loading worker: each room's SetupRenderData (its parent check, the
// render clock, the timing scope, the viewed room's lighting, upgrades, sims and debug-map
// switches). The anchor is the base game object's SetupRenderData over as many plain objects,
// what every object of the world costs a frame anyway; "vs_base" is ours over it, the median of
// interleaved rounds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "AnchorRatio.h"
#include "OutdoorBenchWorld.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "playcore/LoadingScreen.h"
#include "playcore/SimObject.h"

namespace {

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

constexpr int kRoomBuildings = 1000;
constexpr char kRoomSql[] = R"(
CREATE TABLE Scenes (id INTEGER PRIMARY KEY, relativepath TEXT, name TEXT);
INSERT INTO Scenes VALUES (1, 'rooms/', 'Hall');
)";

void BM_RoomsSetupRenderData_1000Buildings(benchmark::State& state) {
  yarvo::bench::st_OutdoorBenchWorld outdoor("rooms", kRoomSql, 8);
  std::filesystem::create_directories(outdoor.folder / "rooms");
  std::ofstream(outdoor.folder / "rooms" / "Hall.scene.json")
      << R"({"objects": [{"name": "static"}]})";
  static bool const started =
      yarvo::orvelgameobjects::InitLib(*yarvo::kernel::cl_Core::GetInstance());
  (void)started;
  yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(false);
  {
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    // Each room under a rooms node of its own, as under its building.
    std::vector<cl_SmartPointer<yarvo::kernel::cl_CoreNode>> roomsNodes;
    std::vector<cl_SmartPointer<cl_Room>> rooms;
    std::vector<cl_SmartPointer<yarvo::playcore::cl_SimObject>> plain;
    for (int i = 0; i < kRoomBuildings; ++i) {
      roomsNodes.push_back(new yarvo::kernel::cl_CoreNode("Rooms"));
      cl_SmartPointer<cl_Room> room = new cl_Room();
      room->SetID(world->GetNextObjectID());
      room->Init(world, 0, yarvo::services::cl_Vector3(0, 0, 0), nullptr);
      room->SetSceneID(1);
      roomsNodes.back()->AddChild(*room);
      rooms.push_back(room);
      plain.push_back(new yarvo::playcore::cl_SimObject());
    }
    rooms[0]->SetViewed(true);
    if (!rooms[0]->GetScene()) state.SkipWithError("the viewed room has no scene");

    float clock = 0.0f;
    auto ourFrame = [&] {
      for (auto& room : rooms) benchmark::DoNotOptimize(room->SetupRenderData(clock, 0.033f));
      clock += 0.033f;
    };
    auto baseFrame = [&] {
      for (auto& object : plain) benchmark::DoNotOptimize(object->SetupRenderData(clock, 0.033f));
      clock += 0.033f;
    };
    for (auto _ : state) ourFrame();
    state.counters["vs_base"] =
        yarvo::bench::MedianRatio([&] { return yarvo::bench::CpuSecondsFor(ourFrame, 50); },
                                  [&] { return yarvo::bench::CpuSecondsFor(baseFrame, 50); });
    rooms[0]->SetViewed(false);
    for (auto& room : rooms) room->CleanUp();
    world->Exit();
  }
  cl_RoomLoadWorkerThread::Shutdown();
  yarvo::playcore::cl_LoadingScreen::EnableLoadingScreen(true);
}
BENCHMARK(BM_RoomsSetupRenderData_1000Buildings)->Unit(benchmark::kMicrosecond);

}  // namespace
