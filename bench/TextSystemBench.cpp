// The text system's start: Init over a "Text" table of 50,000 rows (three variants per key),
// beside its anchor, a loop that only reads every row's label and text as Init must. The ratio
// (ours over the anchor) shows what splitting, hashing and ordering the labels cost on top.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/UnicodeString.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"

using namespace yarvo;

namespace {

// Rows are grouped three to a key, and 50,000 is not a multiple of 3, so the last key (16666) gets
// only the variants 0 and 1.
constexpr int kTextSystemRows = 50000;

// The static initialiser fills the table on the first call, and later calls get the same pointer,
// so the benchmarks share one table and none pays for building it again. The table belongs to the
// database singleton, not to the caller.
services::cl_Table* TextTable() {
  static services::cl_Table* table = [] {
    services::cl_Database* database = services::cl_Database::GetInstance();
    if (!database) database = services::cl_Database::Create();
    services::cl_Table* made = database->GetTable("Text");
    // A "Text" table that already exists is used as it stands, whatever rows it holds; the item
    // counts below still assume kTextSystemRows.
    if (made) return made;
    made = database->CreateTable("Text");
    int const label = made->AddColumn("label", services::EN_COLUMN_TEXT, -1, 0);
    int const english = made->AddColumn("english", services::EN_COLUMN_TEXT, -1, 0);
    for (int i = 0; i < kTextSystemRows; ++i) {
      services::cl_Record* record = made->AddRecord();
      // Row 7 gets the label "_BENCH_LABEL_2_+1": key 7 / 3 = 2, variant 7 % 3 = 1.
      std::string const key =
          "_BENCH_LABEL_" + std::to_string(i / 3) + "_+" + std::to_string(i % 3);
      std::string const text = "The text of row " + std::to_string(i);
      made->SetRecordEntry(record, label, services::cl_Entry(key.c_str()));
      made->SetRecordEntry(record, english, services::cl_Entry(text.c_str()));
    }
    return made;
  }();
  return table;
}

// What Init reads, and nothing more: each row's label and its text in the language.
std::size_t ReadRows(services::cl_Table const& table) {
  std::vector<kernel::cl_UnicodeString> texts;
  // Reserving up front keeps regrowth of the vector out of the anchor's time.
  texts.reserve(static_cast<std::size_t>(table.GetRecordCount()));
  std::size_t labels = 0;
  int const labelColumn = table.GetRecordDesc().GetEntryID("label");
  int const textColumn = table.GetRecordDesc().GetEntryID("english");
  // The walk starts from -1, before the first record, and then asks for the record after the
  // current ID.
  for (services::cl_Record const* record = table.GetNextRecord(-1); record;
       record = table.GetNextRecord(record->GetID())) {
    char const* label = record->GetString(labelColumn);
    // The slot is added before the label is tested, so texts.size() counts every visited row, even
    // one without a label or text.
    texts.emplace_back();
    if (label && record->GetUnicodeString(textColumn, texts.back())) labels += label[0] != 0;
  }
  // The result depends on both reads; callers pass it to DoNotOptimize so that the loop is not
  // dropped as unused.
  return labels + texts.size();
}

// CleanUp runs before the clock starts, so each timed Init begins from an emptied system and the
// emptying is not counted.
double InitOnce(playcore::cl_TextSystem& texts) {
  texts.CleanUp();
  return bench::SecondsFor([&] { texts.Init(nullptr); }, 1);
}

}  // namespace

static void BM_TextSystemInit(benchmark::State& state) {
  // Called for its effect alone: the table has to be in the database before Init runs.
  TextTable();
  playcore::cl_TextSystem texts;
  for (auto _ : state) {
    // Pausing keeps the clean-up out of the reported time, as InitOnce does for the ratio.
    state.PauseTiming();
    texts.CleanUp();
    state.ResumeTiming();
    benchmark::DoNotOptimize(texts.Init(nullptr));
  }
  state.SetItemsProcessed(state.iterations() * kTextSystemRows);
}
BENCHMARK(BM_TextSystemInit)->Unit(benchmark::kMillisecond);

static void BM_TextRowsReadOnly(benchmark::State& state) {
  services::cl_Table const* table = TextTable();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRows(*table));
  state.SetItemsProcessed(state.iterations() * kTextSystemRows);
}
BENCHMARK(BM_TextRowsReadOnly)->Unit(benchmark::kMillisecond);

static void BM_TextSystemInitRatio(benchmark::State& state) {
  services::cl_Table const* table = TextTable();
  playcore::cl_TextSystem texts;
  double ratio = 0;
  for (auto _ : state) {
    // Each iteration overwrites the ratio, so the counter shows the median from the last of the
    // three.
    ratio = bench::MedianRatio(
        [&] { return InitOnce(texts); },
        [&] { return bench::SecondsFor([&] { benchmark::DoNotOptimize(ReadRows(*table)); }, 1); });
  }
  state.counters["init_over_reading"] = ratio;
}
BENCHMARK(BM_TextSystemInitRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
