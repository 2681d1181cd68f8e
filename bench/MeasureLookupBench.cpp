// The measure offers for a selection of 20 objects over 500 offers, beside a plain hand-written
// loop over the same data (the anchor): once without filter requirements, once with an object
// filter on every offer (the filter language then runs once per object and offer). The plain loop
// reads the filtered property straight instead of running the filter language, so with filters it
// is a floor, not the same work ("floor_plain_loop").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Core.h"
#include "playcore/FilterManager.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;

namespace {

constexpr int kOffers = 500;
constexpr int kMeasureLookupObjects = 20;

class cl_BenchRunner : public cl_MeasureSimObject {
 public:
  cl_BenchRunner() { m_iMeasureObjectDBID = 1; }
};

// One offer as a user would keep it in a plain vector.
struct st_PlainOffer {
  int m_MeasureID;
  int m_GuiOrder;
  int m_InstantUse;
  bool m_NeedsAlive;
};

// 500 offers of 500 measures for type 1 without a target; every fifth for instant use only (left
// out), with or without the object filter "alive".
std::string OffersSql(bool filtered) {
  std::string sql =
      "CREATE TABLE Measures (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, runtype INTEGER, "
      "interruptvalue INTEGER, guiorder INTEGER);\n"
      "CREATE TABLE MeasureObjects (id INTEGER PRIMARY KEY, name TEXT);\n"
      "INSERT INTO MeasureObjects VALUES (0, 'Dynasty'), (1, 'Sim'), (2, 'Any');\n"
      "CREATE TABLE MeasureToObjects (id INTEGER PRIMARY KEY, object INTEGER, measureid INTEGER, "
      "objectfilter INTEGER, targetfilter INTEGER, instantmeasurefilter INTEGER, useinstantmeasure "
      "INTEGER, "
      "selectionmode INTEGER, targets LIST);\n"
      "CREATE TABLE Filter (id INTEGER PRIMARY KEY, name TEXT, filter TEXT);\n"
      "INSERT INTO Filter VALUES (1, 'IsAlive', '__F((Object.Property.Health > 0))');\n";
  for (int i = 0; i < kOffers; ++i) {
    std::string const id = std::to_string(i);
    sql += "INSERT INTO Measures VALUES (" + id + ", 'M" + id + "', 1, 0, 0, " +
           std::to_string(i % 17) + ");\n";
    sql += "INSERT INTO MeasureToObjects VALUES (" + id + ", 1, " + id + ", " +
           (filtered ? "1" : "0") + ", 0, 0, " + (i % 5 == 0 ? "1" : "0") + ", 0, '[]');\n";
  }
  return sql;
}

struct st_Selection {
  explicit st_Selection(bool filtered) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / ("orvelii-measure-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "db");
    std::vector<unsigned char> bytes;
    yarvo::services::BuildDatabaseFile({{"bench.sql", OffersSql(filtered)}}, bytes);
    std::ofstream(folder / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    yarvo::services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(),
                                                        folder.c_str());
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    auto* database = yarvo::services::cl_Database::Create();
    database->Import("db/tables.dbt");
    core->RegisterNode(*database, "\\Database", true);
    filters->Init();
    core->RegisterNode(*filters, "\\FilterManager", true);
    cl_MeasureSimObject::ClearMeasureLookup();
    world->SetRenderable(false);
    world->Init();
    for (int i = 0; i < kMeasureLookupObjects; ++i) {
      cl_SmartPointer<cl_BenchRunner> runner = new cl_BenchRunner();
      runner->SetValueInt("Health", 10);
      world->AddChild(*runner);
      runner->Init(world, nullptr);
      actors->AddLink(*runner);
      runners.push_back(runner);
    }
    // The anchor's copy of the same offers, sorted as the lookup sorts them.
    for (int i = 0; i < kOffers; ++i) plain.push_back({i, i % 17, i % 5 == 0 ? 1 : 0, filtered});
    std::stable_sort(
        plain.begin(), plain.end(),
        [](st_PlainOffer const& a, st_PlainOffer const& b) { return a.m_GuiOrder < b.m_GuiOrder; });
  }
  ~st_Selection() {
    world->Exit();
    cl_MeasureSimObject::ClearMeasureLookup();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->UnregisterNode("\\FilterManager");
    core->UnregisterNode("\\Database");
    yarvo::services::cl_Database::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder;
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  cl_SmartPointer<cl_FilterManager> filters = new cl_FilterManager();
  cl_SmartPointer<cl_CoreNode> actors = new cl_CoreNode();
  std::vector<cl_SmartPointer<cl_BenchRunner>> runners;
  std::vector<st_PlainOffer> plain;
  std::map<int, int> disabled;  // the anchor's permission list, empty like the objects'
};

int MeasureLookupFindOurs(st_Selection& s) {
  std::vector<st_MeasureLookup*> out;
  return cl_MeasureSimObject::FindValidMeasures(out, s.actors, nullptr, 0, 0, false, false, -1,
                                                nullptr, true);
}

// The anchor: per object the offers it may use, intersected by measure, then each object's
// requirement read straight from its property.
int MeasureLookupFindAnchor(st_Selection& s) {
  std::vector<st_PlainOffer const*> out;
  std::vector<st_PlainOffer const*> own;
  bool first = true;
  for (auto const& runner : s.runners) {
    own.clear();
    for (st_PlainOffer const& offer : s.plain) {
      if (offer.m_InstantUse == 1) continue;
      if (s.disabled.count(offer.m_MeasureID)) continue;
      own.push_back(&offer);
    }
    if (first) {
      out = own;
      first = false;
      continue;
    }
    std::erase_if(out, [&own](st_PlainOffer const* entry) {
      return std::none_of(own.begin(), own.end(), [entry](st_PlainOffer const* mine) {
        return mine->m_MeasureID == entry->m_MeasureID;
      });
    });
    (void)runner;
  }
  std::erase_if(out, [&s](st_PlainOffer const* entry) {
    return entry->m_NeedsAlive &&
           std::any_of(s.runners.begin(), s.runners.end(),
                       [](auto const& runner) { return runner->GetValueInt("Health") <= 0; });
  });
  return static_cast<int>(out.size());
}

void BM_FindValidMeasures_20Objects500Offers(benchmark::State& state) {
  bool const filtered = state.range(0) != 0;
  st_Selection selection(filtered);
  if (MeasureLookupFindOurs(selection) != MeasureLookupFindAnchor(selection) ||
      MeasureLookupFindOurs(selection) != kOffers * 4 / 5)
    state.SkipWithError("the lookup and the plain loop disagree");
  for (auto _ : state) benchmark::DoNotOptimize(MeasureLookupFindOurs(selection));
  state.SetItemsProcessed(state.iterations() * kMeasureLookupObjects * kOffers);
  int const reps = filtered ? 2 : 20;
  state.counters[filtered ? "floor_plain_loop" : "vs_plain_loop"] = yarvo::bench::MedianRatio(
      [&] {
        return yarvo::bench::SecondsFor(
            [&] { benchmark::DoNotOptimize(MeasureLookupFindOurs(selection)); }, reps);
      },
      [&] {
        return yarvo::bench::SecondsFor(
            [&] { benchmark::DoNotOptimize(MeasureLookupFindAnchor(selection)); }, reps);
      });
}
BENCHMARK(BM_FindValidMeasures_20Objects500Offers)
    ->ArgName("filters")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
