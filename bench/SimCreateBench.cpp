// Making sims: 5,000 sims created as the game creates them (the moving object, needs, character
// with age and lifetime, the base template, rank, names) in a world with the data pack's character
// tables, beside 5,000 bare moving objects made through the world's CreateNewObject, the least a
// world does for any object.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AnchorRatio.h"
#include "ItemTablesDatabase.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/TextSystem.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kSims = 5000;

std::string DataPackSql() {
  std::string sql;
  for (char const* table : {"State", "Impacts", "Professions", "Needs", "Properties", "CharPropertyTemplates",
                            "CharPatterns", "CharLevels", "SkillXpCost", "Skills", "Classes", "abilities",
                            "abilitypoints", "Text"}) {
    std::ifstream in(std::string(ORVELII_SOURCE_DATA_DIR) + "/db/" + table + ".sql");
    std::stringstream text;
    text << in.rdbuf();
    sql += text.str() + "\n";
  }
  return sql;
}

cl_SmartPointer<cl_OrvelWorld> NewWorld() {
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  world->Init();
  world->SetRandomSeed(17);
  return world;
}

// Seconds of one round: a fresh world, `make` called kSims times; the world's end is not timed.
template <class Make>
double Round(Make make) {
  cl_SmartPointer<cl_OrvelWorld> world = NewWorld();
  double const seconds = bench::CpuSecondsFor([&] { make(*world); }, kSims);
  world->Exit();
  return seconds;
}

void BM_CreateSims_5000(benchmark::State& state) {
  bench::st_ItemTablesDatabase database{"sims", DataPackSql()};
  cl_OrvelObject::InitState();
  playcore::cl_TextSystem::GetInstance()->Init(new cl_OrvelTextParser());
  auto sim = [](cl_OrvelWorld& world) { benchmark::DoNotOptimize(cl_Sim::Create(&world, nullptr, -1, -1, 0, 0)); };
  auto bare = [](cl_OrvelWorld& world) {
    benchmark::DoNotOptimize(world.CreateNewObject("cl_MovingSimObject", nullptr));
  };
  for (auto _ : state) Round(sim);
  state.SetItemsProcessed(state.iterations() * kSims);
  state.counters["vs_bare_moving_objects"] = bench::MedianRatio([&] { return Round(sim); }, [&] { return Round(bare); }, 5);
  playcore::cl_TextSystem::ReleaseInstance();
  cl_Sim::FreeStatics();
  cl_CharacterSystem::ClearLookupTables();
}
BENCHMARK(BM_CreateSims_5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
