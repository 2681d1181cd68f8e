// Filter searches and game constant reads beside what a user would write instead.
// - A cached Find of "Type AND DistanceTo" over 1,000 and 10,000 candidates against a
//   hand-written loop making the same two tests; the ratio shows what the filter's candidate
//   lists cost (they must stay linear: no search of the list per candidate).
// - One million reads of game constants by name against a plain ordered map lookup.
// - A cached Find of the game's "IsDynastySim AND MinAge AND HasDifferentSex" over 500 and
//   5,000 of the sample world's people (scaled to 5,000) against a hand-written loop making the
//   same three tests; the time per candidate stays the same (linear in the candidates).
// - The three searches of the world that scripts start from (around 100 centres, in a town, over
//   the whole world) for people on the sample world scaled to 5,000 people and 1,000 buildings,
//   each beside the direct loop over the world's index or lists that makes the same search.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AnchorRatio.h"
#include "DataPackBench.h"
#include "kernel/Core.h"
#include "kernel/String.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/GameConstants.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "shellkit/LuaScriptMgr.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;

namespace yarvo::playcore {
class cl_BenchPeasant : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_BenchPeasant"; }
};
YARVO_IMPLEMENT_CLASS(cl_BenchPeasant, cl_SimObject, 0)
}  // namespace yarvo::playcore

namespace {

char const kFilter[] = "__F((Object.Type == BenchPeasant) AND (Object.DistanceTo(Owner) < 500.0]))";

// Every other candidate a peasant; positions on a line, so about a tenth lie within range.
struct st_Candidates {
  explicit st_Candidates(int count) {
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < count; ++i) {
      cl_SmartPointer<cl_SimObject> sim = i % 2 ? new cl_SimObject() : new cl_BenchPeasant();
      sim->SetPosition({static_cast<float>((i * 37) % 5000), 0.0f, 0.0f});
      world->AddChild(*sim);
      source->AddLink(*sim);
      sims.push_back(sim);
    }
    holder->AddAlias("Owner", sims[0], true);
  }
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  cl_SmartPointer<cl_CoreNode> source = new cl_CoreNode();
  cl_SmartPointer<cl_AliasDataHolder> holder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_FilterManager> manager = new cl_FilterManager();
  std::vector<cl_SmartPointer<cl_SimObject>> sims;
};

int FilterFindOurs(st_Candidates& c) {
  cl_SmartPointer<cl_CoreNode> result = new cl_CoreNode();
  return c.manager->Find(c.world, c.source, kFilter, result, c.holder, -1);
}

// The anchor: the same candidates, tested by class and distance, kept in a vector.
int FilterFindAnchor(st_Candidates& c) {
  std::vector<cl_SimObject*> kept;
  auto const centre = c.sims[0]->GetPosition();
  for (int i = 0; i < c.source->GetLinkCnt(); ++i) {
    auto* sim = yarvo::DynamicCast<cl_SimObject>(c.source->GetLinkAt(i));
    if (sim && sim->GetCreateStruct() == &cl_BenchPeasant::m_cs &&
        (sim->GetPosition() - centre).Scalar() < 500.0f)
      kept.push_back(sim);
  }
  return static_cast<int>(kept.size());
}

void BM_FilterFind_TypeAndDistance(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  st_Candidates candidates(count);
  if (FilterFindOurs(candidates) != FilterFindAnchor(candidates))
    state.SkipWithError("the filter and the loop disagree");
  for (auto _ : state) benchmark::DoNotOptimize(FilterFindOurs(candidates));
  state.SetItemsProcessed(state.iterations() * count);
  int const reps = count >= 10000 ? 5 : 50;
  state.counters["vs_plain_loop"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::CpuSecondsFor(
            [&] { benchmark::DoNotOptimize(FilterFindOurs(candidates)); }, reps);
      },
      [&] {
        return yarvo::bench::CpuSecondsFor(
            [&] { benchmark::DoNotOptimize(FilterFindAnchor(candidates)); }, reps);
      });
}
BENCHMARK(BM_FilterFind_TypeAndDistance)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

constexpr int kConstants = 200;
constexpr int kReads = 1000000;

// The constants in a run-time table of a database at "\Database", read by the manager's Init.
struct st_Constants {
  st_Constants() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    database = yarvo::services::cl_Database::Create();
    yarvo::services::cl_Table* table = database->CreateTable("GameConstants");
    int const name = table->AddColumn("name", yarvo::services::EN_COLUMN_TEXT, -1, 0);
    int const value = table->AddColumn("value", yarvo::services::EN_COLUMN_FLOAT, -1, 0);
    for (int i = 0; i < kConstants; ++i) {
      names.push_back("GL_BENCH_CONSTANT_" + std::to_string(i));
      yarvo::services::cl_Record* record = table->AddRecord();
      table->SetRecordEntry(record, name, names.back().c_str());
      table->SetRecordEntry(record, value, static_cast<float>(i));
      anchor.emplace(names.back(), i);
    }
    core->RegisterNode(*database, "\\Database", true);
    core->RegisterNode(*yarvo::shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr", true);
    cl_GameConstantMgr::GetInstance()->Init();
  }
  ~st_Constants() {
    cl_GameConstantMgr::GetInstance()->CleanUp();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->UnregisterNode("\\ScriptMgr");
    core->UnregisterNode("\\Database");
    yarvo::services::cl_Database::DestroyInstance();
  }
  yarvo::services::cl_Database* database = nullptr;
  std::vector<std::string> names;
  std::map<std::string, int, std::less<>> anchor;
};

long ReadOurs(st_Constants& c) {
  cl_GameConstantMgr const& manager = *cl_GameConstantMgr::GetInstance();
  long sum = 0;
  for (int i = 0; i < kReads; ++i)
    sum += manager.GetValueInt(c.names[static_cast<std::size_t>(i % kConstants)].c_str());
  return sum;
}

long ReadAnchor(st_Constants& c) {
  long sum = 0;
  for (int i = 0; i < kReads; ++i) {
    auto const found =
        c.anchor.find(std::string_view(c.names[static_cast<std::size_t>(i % kConstants)]));
    sum += found == c.anchor.end() ? 0 : found->second;
  }
  return sum;
}

void BM_GameConstantReads_1M(benchmark::State& state) {
  st_Constants constants;
  if (ReadOurs(constants) != ReadAnchor(constants))
    state.SkipWithError("the manager and the map disagree");
  for (auto _ : state) benchmark::DoNotOptimize(ReadOurs(constants));
  state.SetItemsProcessed(state.iterations() * kReads);
  state.counters["vs_std_map"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::SecondsFor([&] { benchmark::DoNotOptimize(ReadOurs(constants)); }, 1);
      },
      [&] {
        return yarvo::bench::SecondsFor([&] { benchmark::DoNotOptimize(ReadAnchor(constants)); },
                                        1);
      });
}
BENCHMARK(BM_GameConstantReads_1M)->Unit(benchmark::kMillisecond);

constexpr int kSamplePeople = 5000;
constexpr int kSampleBuildings = 1000;
char const kGameFilter[] =
    "__F((Object.IsDynastySim) AND (Object.MinAge(16)) AND (Object.HasDifferentSex))";

// The sample world with 5,000 people: one in three a member of one of ten houses, ages 0 to 79,
// either sex; the first `count` are the candidates, the acting sim the sixth of them.
struct st_SamplePeople {
  st_SamplePeople(benchmark::State& state, int count) : pack("gamefilter", false) {
    using namespace yarvo::orvelgameobjects;
    using yarvo::orvelgameobjects::InitLib;
    if (!pack.Ready(state)) return;
    // The game library lets a world file's classes into the stream.
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
    world = ReadPackWorld("Worlds/Sample.wld");
    if (!world) {
      state.SkipWithError("the sample world could not be read");
      return;
    }
    cl_Dynasty* houses[10] = {};
    for (cl_Dynasty*& house : houses) house = cl_Dynasty::Create(world, -1, false, false);
    for (int i = 0; i < kSamplePeople; ++i) {
      cl_Sim* sim = cl_Sim::Create(world, nullptr, -1, i % 2, 0, 0);
      if (!sim) continue;
      cl_CharacterSystem* character = sim->MakeCharacterSystem();
      character->SetGender(i % 2);
      character->SetYearOfBirth(world->GetExactYear() - (i * 7) % 80);
      if (i % 3 == 0) houses[(i / 3) % 10]->AddMember(*sim);
      if (i < count) source->AddLink(*sim);
      if (i == 5) holder->AddAlias("Owner", sim, true);
    }
    holder->AddAlias("Dynasty", houses[0], true);
    owner = yarvo::DynamicCast<cl_Sim>(holder->GetAlias("Owner"));
    ok = owner != nullptr;
  }
  ~st_SamplePeople() {
    if (world && world->IsInitialized()) world->Exit();
    yarvo::playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    yarvo::orvelgameobjects::cl_Sim::FreeStatics();
    yarvo::orvelgameobjects::cl_CharacterSystem::ClearLookupTables();
  }
  int FindOurs() {
    cl_SmartPointer<cl_CoreNode> result = new cl_CoreNode();
    return manager->Find(world, source, kGameFilter, result, holder, -1);
  }
  // The anchor: the same three tests on the same candidates, kept in a vector.
  int FindAnchor() {
    using namespace yarvo::orvelgameobjects;
    std::vector<cl_Sim*> kept;
    int const gender = owner->GetCharacterSystem()->GetGender();
    for (int i = 0; i < source->GetLinkCnt(); ++i) {
      auto* sim = yarvo::DynamicCast<cl_Sim>(source->GetLinkAt(i));
      cl_CharacterSystem const* character = sim ? sim->GetCharacterSystem() : nullptr;
      if (character && sim->IsDynastySim() && character->GetAge() >= 16 &&
          character->GetGender() != gender)
        kept.push_back(sim);
    }
    return static_cast<int>(kept.size());
  }

  st_DataPack pack;
  cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> world;
  cl_SmartPointer<cl_CoreNode> source = new cl_CoreNode();
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> holder =
      new yarvo::playcore::cl_AliasDataHolder();
  cl_SmartPointer<cl_FilterManager> manager = new cl_FilterManager();
  yarvo::orvelgameobjects::cl_Sim* owner = nullptr;
  bool ok = false;
};

void BM_GameFilterFind_DynastyAgeSex(benchmark::State& state) {
  int const count = static_cast<int>(state.range(0));
  st_SamplePeople people(state, count);
  if (!people.ok) {
    if (!state.error_occurred()) state.SkipWithError("the sample's people could not be made");
    return;
  }
  int const found = people.FindOurs();
  if (found != people.FindAnchor() || found == 0)
    state.SkipWithError("the filter and the loop disagree");
  for (auto _ : state) benchmark::DoNotOptimize(people.FindOurs());
  state.SetItemsProcessed(state.iterations() * count);
  int const reps = count >= 5000 ? 5 : 50;
  state.counters["vs_plain_loop"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(people.FindOurs()); },
                                           reps);
      },
      [&] {
        return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(people.FindAnchor()); },
                                           reps);
      });
}
BENCHMARK(BM_GameFilterFind_DynastyAgeSex)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The world's searches on the same 5,000 people, spread over the map outdoors and living by
// halves in the sample's first two towns, among the sample's buildings and their copies (1,000 in
// all, in the same index): around 100 of them, in a town, over the whole world; each beside the
// direct loop over the world's index or lists that makes the same search.
struct st_WorldSearches : st_SamplePeople {
  explicit st_WorldSearches(benchmark::State& state) : st_SamplePeople(state, 0) {
    using namespace yarvo::orvelgameobjects;
    if (!ok) return;
    std::vector<cl_Settlement*> towns;
    cl_CoreNode* terrain = world->GetTerrain();
    for (int i = 0; terrain && i < terrain->GetChildCnt() && towns.size() < 2; ++i)
      if (auto* town = yarvo::DynamicCast<cl_Settlement>(terrain->GetChildAt(i)))
        towns.push_back(town);
    auto* people = world->GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs));
    ok = people && towns.size() == 2 && ScaleBuildings(*world, kSampleBuildings);
    if (!ok) return;
    int i = 0;
    for (cl_OrvelObject* object : *people) {
      auto* sim = static_cast<cl_Sim*>(object);
      sim->SetMoveArea(world->GetTerrain(), false);
      sim->SetPosition({static_cast<float>((i * 37) % 7000 - 3500), 120.0f,
                        static_cast<float>((i * 53) % 7000 - 3500)});
      sim->SetSettlement(towns[static_cast<std::size_t>(i % 2)]);
      if (i % 50 == 0) centres->AddLink(*sim);
      ++i;
    }
    town = static_cast<int>(towns[0]->GetID());
    first->AddLink(*centres->GetLinkAt(0));
  }
  int Find(cl_CoreNode* from, char const* text) {
    cl_SmartPointer<cl_CoreNode> result = new cl_CoreNode();
    return manager->Find(world, from, text, result, holder, -1);
  }
  int AroundAnchor() {
    std::set<int> skip;
    std::vector<SimObjectPtr> found;
    for (int i = 0; i < centres->GetLinkCnt(); ++i)
      skip.insert(
          static_cast<cl_SimObject*>(yarvo::DynamicCast<cl_SimObject>(centres->GetLinkAt(i)))
              ->GetID());
    for (int i = 0; i < centres->GetLinkCnt(); ++i)
      world->Find(&found, *yarvo::DynamicCast<cl_CoreNode>(centres->GetLinkAt(i)), -1, kRadius, -1,
                  0, static_cast<int>(yarvo::orvelgameobjects::cl_Sim::m_cs));
    int count = 0;
    for (cl_SimObject* object : found) count += skip.count(object->GetID()) == 0;
    return count;
  }
  // The loops keep what they find, as the search does.
  int TownAnchor() {
    std::vector<cl_SimObject*> kept;
    for (auto* object :
         *world->GetOrvelObjectsExact(static_cast<int>(yarvo::orvelgameobjects::cl_Sim::m_cs)))
      if (object->GetSettlementId() == town) kept.push_back(object);
    return static_cast<int>(kept.size());
  }
  int WorldAnchor() {
    std::vector<cl_SimObject*> kept;
    for (auto* object :
         *world->GetOrvelObjectsExact(static_cast<int>(yarvo::orvelgameobjects::cl_Sim::m_cs)))
      kept.push_back(object);
    return static_cast<int>(kept.size());
  }

  using SimObjectPtr = cl_SimObject*;
  static constexpr int kRadius = 300;
  cl_SmartPointer<cl_CoreNode> centres = new cl_CoreNode();
  cl_SmartPointer<cl_CoreNode> first = new cl_CoreNode();
  int town = -1;
};

char const kAround[] = "__F((Object.GetObjectsByRadius(Sim) == 300))";
char const kInTown[] = "__F((Object.GetObjectsFromCity(Sim)))";
char const kInWorld[] = "__F((Object.GetObjectsOfWorld(Sim)))";

// Which search: 0 around the centres, 1 in the first centre's town, 2 over the world.
void BM_GameFilterGenerators(benchmark::State& state) {
  st_WorldSearches searches(state);
  if (!searches.ok) {
    if (!state.error_occurred())
      state.SkipWithError("the sample's people or buildings could not be placed");
    return;
  }
  int const which = static_cast<int>(state.range(0));
  cl_CoreNode* from = which == 0 ? searches.centres.Get() : searches.first.Get();
  char const* text = which == 0 ? kAround : which == 1 ? kInTown : kInWorld;
  auto anchor = [&] {
    return which == 0   ? searches.AroundAnchor()
           : which == 1 ? searches.TownAnchor()
                        : searches.WorldAnchor();
  };
  int const found = searches.Find(from, text);
  if (found != anchor() || found == 0) state.SkipWithError("the search and the loop disagree");
  for (auto _ : state) benchmark::DoNotOptimize(searches.Find(from, text));
  state.counters["vs_plain_loop"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::CpuSecondsFor(
            [&] { benchmark::DoNotOptimize(searches.Find(from, text)); }, 5);
      },
      [&] { return yarvo::bench::CpuSecondsFor([&] { benchmark::DoNotOptimize(anchor()); }, 5); });
}
BENCHMARK(BM_GameFilterGenerators)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
