// Texts made through the text system with the game's parser installed: 100,000 labels with
// substitutions (numbers with separators, money, strings), speech quotes, a format and a direct
// command; beside its anchor, the same labels made with no parser installed, which hands the raw
// text back. The ratio (ours over the anchor) is what parsing the command language costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "playcore/TextSystem.h"
#include "services/Variant.h"

using namespace yarvo;

namespace {

constexpr int kLabels = 100000;

// Texts that name no label of the table stand for themselves: the text system hands them to the
// parser as they are, so the benchmark needs no table of its own.
std::vector<std::string> const& Sources() {
  static std::vector<std::string> const sources = [] {
    std::vector<std::string> made;
    for (int i = 0; i < 64; ++i) {
      made.push_back(">The baker " + std::to_string(i) +
                     " sells %1i loaves for %2t to %3s.<$Z#E[nod]");
    }
    return made;
  }();
  return sources;
}

std::size_t MakeAll(playcore::cl_TextSystem& texts) {
  std::vector<services::cl_Variant> params{services::cl_Variant(int32_t{1234567}),
                                           services::cl_Variant(int32_t{-4500}),
                                           services::cl_Variant("the miller")};
  std::vector<std::string> const& sources = Sources();
  std::size_t length = 0;
  kernel::cl_UnicodeString text;
  for (int i = 0; i < kLabels; ++i) {
    texts.MakeText(text, sources[static_cast<std::size_t>(i) % sources.size()].c_str(), nullptr,
                   params);
    length += static_cast<std::size_t>(text.GetLength());
  }
  return length;
}

playcore::cl_TextSystem& Texts(bool withParser) {
  playcore::cl_TextSystem* texts = playcore::cl_TextSystem::GetInstance();
  if (withParser && !texts->GetParser())
    texts->SetParser(new orvelgameobjects::cl_OrvelTextParser());
  if (!withParser) texts->SetParser(nullptr);
  return *texts;
}

}  // namespace

static void BM_TextLabelsGameParser(benchmark::State& state) {
  playcore::cl_TextSystem& texts = Texts(true);
  for (auto _ : state) benchmark::DoNotOptimize(MakeAll(texts));
  state.SetItemsProcessed(state.iterations() * kLabels);
  texts.SetParser(nullptr);
}
BENCHMARK(BM_TextLabelsGameParser)->Unit(benchmark::kMillisecond);

static void BM_TextLabelsNoParser(benchmark::State& state) {
  playcore::cl_TextSystem& texts = Texts(false);
  for (auto _ : state) benchmark::DoNotOptimize(MakeAll(texts));
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_TextLabelsNoParser)->Unit(benchmark::kMillisecond);

static void BM_TextLabelsParserRatio(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    ratio = bench::MedianRatio(
        [] {
          playcore::cl_TextSystem& texts = Texts(true);
          return bench::SecondsFor([&] { benchmark::DoNotOptimize(MakeAll(texts)); }, 1);
        },
        [] {
          playcore::cl_TextSystem& texts = Texts(false);
          return bench::SecondsFor([&] { benchmark::DoNotOptimize(MakeAll(texts)); }, 1);
        },
        3);
  }
  Texts(false);
  state.counters["parser_over_none"] = ratio;
}
BENCHMARK(BM_TextLabelsParserRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
