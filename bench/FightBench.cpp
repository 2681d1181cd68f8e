// Fights on the data pack's sample world: 200 duels of two people standing close (they fight hand
// to hand) and 100 throwers, in pairs 500 apart that shoot their bows at each other, all
// outdoors in the sample towns, Ashford and Brookby. The world is read from the built data pack
// as the game reads a world file; the people, of two houses, are made as the game makes them and
// set out on open ground, and fight through the pack's fight scripts. Then frames of 0.1 s,
// headless, as the simulation controller runs them: the world's step (fight controllers,
// behaviours, projectiles, movement, the router's messages) and the scripts' physics frame.
// No library fights for a user: the counter is the baseline to raise, not a ratio.
// - frames_per_s: simulation frames over the processor seconds they took;
// - fighting: the fighters whose fight still goes on after the timed frames; throwing and
//   striking: those in their ranged and their melee attack then.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "BenchMoveBehavior.h"
#include "DataPackBench.h"
#include "SampleTownGround.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/TextSystem.h"
#include "renderer/Renderer.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

namespace {

constexpr int kDuels = 200;
constexpr int kThrowers = 100;
constexpr int kLongbow = 1000;  // the item, and the weapon it is
constexpr int kFightMap = 4;    // the sample world's terrain and outdoor path map
constexpr float kFightFrame = 0.1f;
constexpr float kDuelGap = 80.0f;    // inside the torch's least range: fists
constexpr float kThrowGap = 500.0f;  // within the bow's reach, beyond its least range
constexpr int kSetUpFrames = 20;     // untimed: weapons drawn, first approaches under way
constexpr int kFightTimedFrames = 50;

struct st_Fights {
  st_Fights() {
    if (!pack.ok) return;
    // The repository's character animations, whose lengths the fighters wait for.
    std::error_code failed;
    std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "characters",
                          pack.user / "characters", std::filesystem::copy_options::recursive,
                          failed);
    if (failed) return;
    shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("orvelgameobjects",
                                                              &OrvelGameObjects_ScriptBinding);
    // The game library lets a world file's classes into the stream; the stand-in renderer makes
    // the ground, unshown.
    orvelgameobjects::InitLib(*kernel::cl_Core::GetInstance());
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    cl_OrvelObject::InitState();
    cl_OrvelWorld::FillProductInfo();
    playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser());
    world = ReadPackWorld("Worlds/Sample.wld");
    if (!world) return;
    world->SetRandomSeed(73);
    world->InitPhysicsData();
    terrain = world->GetTerrain();
    auto* finder = DynamicCast<playcore::cl_PathFinder>(world->GetPathFinder());
    map = finder ? finder->GetMap(kFightMap) : nullptr;
    playcore::cl_PathTerrainTypeInfo* info =
        finder ? finder->GetTerrainTypeInfo(kFightMap) : nullptr;
    if (!terrain || terrain->GetID() != kFightMap || !map || !info) return;
    open = sampletowns::FindOpenGround(*map, *info, benchmove::kBenchMovePattern);

    // The people, of two houses, made as the game makes them: the first of each pair of the
    // first house, the second of the other.
    cl_Dynasty* houses[2] = {cl_Dynasty::Create(world, -1, false, false),
                             cl_Dynasty::Create(world, -1, false, false)};
    if (!houses[0] || !houses[1]) return;
    auto person = [&](int house) {
      cl_Sim* sim = cl_Sim::Create(world, nullptr, -1, -1, 0, 0);
      if (sim) sim->SetDynasty(houses[house]);
      return sim;
    };

    // Each duel on open ground of its town, the second `kDuelGap` east of the first (else west,
    // south or north, whichever is open). A side without a fight of its own would count as
    // beaten at the first look: each fights the other.
    for (int duel = 0; duel < kDuels; ++duel) {
      cl_Sim* first = person(0);
      cl_Sim* second = person(1);
      if (!first || !second) return;
      cl_Vector3 const at = sampletowns::TownSpot(*map, open, duel % 2, duel, 0);
      Place(*first, at);
      Place(*second, OpenBeside(at, kDuelGap));
      if (!first->Fight(nullptr, second, "fight", "", nullptr)) return;
      if (!second->Fight(nullptr, first, "fight", "", nullptr)) return;
      fighters.push_back(first);
      fighters.push_back(second);
    }
    // The throwers in pairs `kThrowGap` apart, each with a longbow, shooting at each other from
    // where they stand.
    for (int pair = 0; pair < kThrowers / 2; ++pair) {
      cl_Sim* first = person(0);
      cl_Sim* second = person(1);
      if (!first || !second) return;
      for (cl_Sim* thrower : {first, second}) {
        if (thrower->GetInventory(INVENTORY_EQUIPMENT)->AddItems(kLongbow, 1, 0.0f) != 1) return;
      }
      cl_Vector3 const at = sampletowns::TownSpot(*map, open, pair % 2, kDuels + pair, 0);
      Place(*first, at);
      Place(*second, OpenBeside(at, kThrowGap));
      if (!first->Fight(nullptr, second, "fight", "", nullptr)) return;
      if (!second->Fight(nullptr, first, "fight", "", nullptr)) return;
      fighters.push_back(first);
      fighters.push_back(second);
    }
    for (int frame = 0; frame < kSetUpFrames; ++frame) Frame();
    ok = true;
  }
  ~st_Fights() {
    fighters.clear();
    terrain = nullptr;
    if (world && world->IsInitialized()) world->Exit();
    world = nullptr;
    playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    cl_Sim::FreeStatics();
    cl_CharacterSystem::ClearLookupTables();
  }

  bool Open(cl_Vector3 const& spot) const {
    sampletowns::Cell const cell = map->Convert3DTo2D(spot);
    if (cell.x < 0 || cell.y < 0 || cell.x >= map->GetWidth() || cell.y >= map->GetHeight())
      return false;
    return open[static_cast<size_t>(cell.y) * map->GetWidth() + cell.x] != 0;
  }
  // An open spot `gap` east of `at`, else west, south or north; `at` when none is open.
  cl_Vector3 OpenBeside(cl_Vector3 const& at, float gap) const {
    for (cl_Vector3 const offset : {cl_Vector3(gap, 0, 0), cl_Vector3(-gap, 0, 0),
                                    cl_Vector3(0, 0, gap), cl_Vector3(0, 0, -gap)}) {
      if (Open(at + offset)) return at + offset;
    }
    return at;
  }
  void Place(cl_Sim& sim, cl_Vector3 const& spot) {
    sim.SetMoveArea(terrain, true);
    sim.SetAssignedArea(terrain);
    sim.SetPosition(map->Convert2DTo3D(map->Convert3DTo2D(spot)));
  }
  void Frame() {
    world->ProcessUpdate(time, kFightFrame);
    shellkit::cl_LuaScriptMgr::GetInstance()->Frame(shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                                    kFightFrame);
    time += kFightFrame;
  }
  // How many controllers stand in `state`.
  int InState(unsigned state) const {
    int count = 0;
    for (cl_Sim* fighter : fighters) {
      cl_FightCtrl* control = fighter->GetFightCtrl();
      count += control && control->GetState() == state ? 1 : 0;
    }
    return count;
  }
  int Fighting() const {
    int fighting = 0;
    for (cl_Sim* fighter : fighters) {
      cl_FightCtrl* control = fighter->GetFightCtrl();
      fighting += control && control->GetStatus() == EN_FIGHT_GOES_ON ? 1 : 0;
    }
    return fighting;
  }

  services::cl_LogCapture quiet;  // hundreds of fights log their course
  st_DataPack pack{"fight", true};
  cl_SmartPointer<cl_OrvelWorld> world;
  cl_SmartPointer<playcore::cl_SimObject> terrain;
  playcore::cl_PathTerrainTypeMap* map = nullptr;
  std::vector<unsigned char> open;
  std::vector<cl_Sim*> fighters;  // held by the world
  float time = 0.0f;
  bool ok = false;
};

void BM_Fights200DuelsAnd100Throwers(benchmark::State& state) {
  st_Fights fights;
  if (!fights.ok) {
    state.SkipWithError(fights.pack.ok
                            ? "the sample world's fights could not be set up from the data pack"
                            : "the built data pack could not be mounted");
    return;
  }
  double seconds = 0.0;
  int frames = 0;
  for (auto _ : state) {
    seconds += bench::CpuSecondsFor([&] { fights.Frame(); }, kFightTimedFrames);
    frames += kFightTimedFrames;
  }
  state.counters["frames_per_s"] = seconds > 0.0 ? frames / seconds : 0.0;
  state.counters["duels"] = kDuels;
  state.counters["throwers"] = kThrowers;
  state.counters["fighting"] = fights.Fighting();
  state.counters["throwing"] = fights.InState(cl_FightCtrl::kStateRanged);
  state.counters["striking"] = fights.InState(cl_FightCtrl::kStateMelee);
}
BENCHMARK(BM_Fights200DuelsAnd100Throwers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
