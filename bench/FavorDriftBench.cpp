// The favour drift of an even hour: 5,000 characters, each with 40 favour entries, every entry
// stepping one towards 50 and leaving at 50, beside a plain walk doing the same to a vector of
// std::map that holds the same entries. Both start each round from the same values (refilled
// outside the time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include "AnchorRatio.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "os/ByteOrder.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::orvelgameobjects;

namespace {

constexpr int kFavorDriftCharacters = 5000;
constexpr int kFavorDriftEntries = 40;

// One character's entries: keys spread like object IDs, values over the whole 0..75.
std::map<int32_t, int32_t> Entries(int character) {
  std::map<int32_t, int32_t> entries;
  for (int k = 0; k < kFavorDriftEntries; ++k) entries[1000 + k * 7] = (k * 13 + character) % 76;
  return entries;
}

// The entries as the character's record holds its favour map.
std::vector<unsigned char> MapRecord(std::map<int32_t, int32_t> const& entries) {
  std::vector<unsigned char> bytes(4 + entries.size() * 8);
  platform::os::PutLE32(bytes.data(), 0xCA000000u | static_cast<uint32_t>(entries.size()));
  size_t at = 4;
  for (auto const& [key, value] : entries) {
    platform::os::PutLE32(&bytes[at], static_cast<uint32_t>(key));
    platform::os::PutLE32(&bytes[at + 4], static_cast<uint32_t>(value));
    at += 8;
  }
  return bytes;
}

void Refill(cl_CharacterSystem& character, std::vector<unsigned char> const& record) {
  services::cl_MemStream memory(record.data(), static_cast<int>(record.size()), false);
  kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  character.LoadFavors(stream);
  stream.SetStream(nullptr);
}

// The anchor's drift: what anyone would write over a std::map.
void PlainDrift(std::map<int32_t, int32_t>& entries) {
  for (auto entry = entries.begin(); entry != entries.end();) {
    if (entry->second < 50)
      ++entry->second;
    else if (entry->second > 50)
      --entry->second;
    entry = entry->second == 50 ? entries.erase(entry) : std::next(entry);
  }
}

void BM_FavorDrift_5000x40(benchmark::State& state) {
  std::vector<std::map<int32_t, int32_t>> start;
  std::vector<std::vector<unsigned char>> records;
  std::vector<cl_SmartPointer<cl_CharacterSystem>> characters;
  for (int i = 0; i < kFavorDriftCharacters; ++i) {
    start.push_back(Entries(i));
    records.push_back(MapRecord(start.back()));
    characters.push_back(new cl_CharacterSystem());
  }
  // A character without a world drifts at every call (its hour is 0).
  auto ours = [&] {
    for (int i = 0; i < kFavorDriftCharacters; ++i)
      Refill(*characters[static_cast<size_t>(i)], records[static_cast<size_t>(i)]);
    return bench::CpuSecondsFor(
        [&] {
          for (auto& character : characters) character->PingHour();
        },
        1);
  };
  std::vector<std::map<int32_t, int32_t>> plain;
  auto anchor = [&] {
    plain = start;
    return bench::CpuSecondsFor(
        [&] {
          for (auto& entries : plain) PlainDrift(entries);
        },
        1);
  };
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kFavorDriftCharacters; ++i)
      Refill(*characters[static_cast<size_t>(i)], records[static_cast<size_t>(i)]);
    state.ResumeTiming();
    for (auto& character : characters) character->PingHour();
  }
  state.SetItemsProcessed(state.iterations() * kFavorDriftCharacters * kFavorDriftEntries);
  state.counters["vs_plain_map_walk"] = bench::MedianRatio(ours, anchor, 9);
}
BENCHMARK(BM_FavorDrift_5000x40)->Unit(benchmark::kMillisecond);

}  // namespace
