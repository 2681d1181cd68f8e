// Game database reads: GetRecord + GetInt by column name over a 100,000-record table, beside the
// two things a user might pick instead: a std::unordered_map from record number to its row of
// values with the column found by name in an ordered map of column names, and a prepared SQLite
// SELECT by rowid over the same file. BM_DatabaseRatio times all three on the same numbers in one
// run, each round in another order (so no reader always comes first to a warm cache), and
// reports the ratios; allocs_per_read shows that a read allocates nothing. This file counts every
// allocation of its process, so it is a binary of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

using namespace yarvo::services;

namespace {

std::atomic<uint64_t> g_Allocations{0};

}  // namespace

// Counts every allocation of the process, so a benchmark can report allocations per read.
void* operator new(std::size_t size) {
  g_Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// The replaced new above allocates with malloc, so free is the matching release; the compiler
// cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

constexpr int kRecords = 100000;
constexpr std::size_t kProbes = 4096;

struct st_Setup {
  std::vector<unsigned char> file;
  cl_Table* table = nullptr;
  std::unordered_map<int, std::vector<int>> map;    // the integer columns of each row
  std::map<std::string, int, std::less<>> columns;  // column name to its place in a row
  sqlite3* sqlite = nullptr;
  sqlite3_stmt* select = nullptr;
  std::vector<int> probes;  // record numbers in a scattered order, the same for every reader

  st_Setup() {
    std::string const sql =
        "CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, weight REAL, "
        "label TEXT, stock INTEGER);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kRecords - 1) +
        ") INSERT INTO Items SELECT i, 'item' || i, (i * 7919) % 1000, i * 0.5, 'label', i % 13 "
        "FROM n;";
    BuildDatabaseFile({{"bench.sql", sql}}, file);

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvelii-dbbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "db");
    std::ofstream(folder / "db/tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(), folder.c_str());
    cl_Database::Create()->Import("db/tables.dbt");
    table = cl_Database::GetInstance()->GetTable("Items");
    std::filesystem::remove_all(folder);

    columns = {{"price", 0}, {"stock", 1}};
    for (int id = 0; id < kRecords; ++id)
      map.emplace(id, std::vector<int>{(id * 7919) % 1000, id % 13});

    sqlite3_open_v2(":memory:", &sqlite, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_deserialize(sqlite, "main", file.data(), static_cast<sqlite3_int64>(file.size()),
                        static_cast<sqlite3_int64>(file.size()), SQLITE_DESERIALIZE_READONLY);
    sqlite3_prepare_v3(sqlite, "SELECT price FROM Items WHERE rowid = ?", -1,
                       SQLITE_PREPARE_PERSISTENT, &select, nullptr);

    uint32_t state = 12345;
    for (std::size_t i = 0; i < kProbes; ++i) {
      state = state * 1664525u + 1013904223u;
      probes.push_back(static_cast<int>((state >> 8) % kRecords));
    }
  }
};

st_Setup& Setup() {
  static st_Setup setup;
  return setup;
}

inline int ReadOurs(st_Setup& s, int id) { return s.table->GetRecord(id)->GetInt("price"); }
inline int ReadMap(st_Setup& s, int id) {
  return s.map.find(id)
      ->second[static_cast<std::size_t>(s.columns.find(std::string_view("price"))->second)];
}
inline int ReadSqlite(st_Setup& s, int id) {
  sqlite3_bind_int(s.select, 1, id);
  sqlite3_step(s.select);
  int value = sqlite3_column_int(s.select, 0);
  sqlite3_reset(s.select);
  return value;
}

template <int (*Read)(st_Setup&, int)>
void BM_Read(benchmark::State& state) {
  st_Setup& s = Setup();
  std::size_t i = 0;
  uint64_t const before = g_Allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Read(s, s.probes[i]));
    i = (i + 1) % kProbes;
  }
  state.counters["allocs_per_read"] =
      static_cast<double>(g_Allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Read<ReadOurs>)->Name("BM_DatabaseGetRecordGetInt");
BENCHMARK(BM_Read<ReadMap>)->Name("BM_UnorderedMapRowByColumnName");
BENCHMARK(BM_Read<ReadSqlite>)->Name("BM_SqlitePreparedSelectByRowid");

// Nanoseconds per read of one pass over the probes.
template <int (*Read)(st_Setup&, int)>
double TimePass(st_Setup& s) {
  auto const start = std::chrono::steady_clock::now();
  int sum = 0;
  for (int id : s.probes) sum += Read(s, id);
  benchmark::DoNotOptimize(sum);
  std::chrono::duration<double, std::nano> const took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(kProbes);
}

void BM_DatabaseRatio(benchmark::State& state) {
  st_Setup& s = Setup();
  double ours = 0, map = 0, sqlite = 0;
  int round = 0;
  for (auto _ : state) {
    // The three passes in a rotating order.
    for (int k = 0; k < 3; ++k) {
      switch ((round + k) % 3) {
        case 0:
          ours += TimePass<ReadOurs>(s);
          break;
        case 1:
          map += TimePass<ReadMap>(s);
          break;
        default:
          sqlite += TimePass<ReadSqlite>(s);
          break;
      }
    }
    ++round;
  }
  double const passes = static_cast<double>(state.iterations());
  state.counters["ns_ours"] = ours / passes;
  state.counters["ns_unordered_map"] = map / passes;
  state.counters["ns_sqlite"] = sqlite / passes;
  state.counters["ours_over_map"] = ours / map;
  state.counters["sqlite_over_ours"] = sqlite / ours;
}
BENCHMARK(BM_DatabaseRatio);

}  // namespace
