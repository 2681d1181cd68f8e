// Reading a settings file of 1,000 keys (20 sections of ints, floats and texts) with cl_IniFile,
// beside the anchor a user would write by hand doing the same work: the same lines split at "=",
// section and key names folded to lower case (names are case-blind), each value parsed into an
// int, a float or an unquoted text, kept in a std::unordered_map. The counter "vs_map" is our
// time over the anchor's, the median of interleaved rounds.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "AnchorRatio.h"

#include "kernel/CoreNode.h"
#include "services/IniFile.h"

using yarvo::services::cl_IniFile;

namespace {

std::string const& SettingsText() {
  static std::string const text = [] {
    std::string out = "; generated settings\n";
    for (int section = 0; section < 20; ++section) {
      out += "[Section" + std::to_string(section) + "]\n";
      for (int key = 0; key < 50; ++key) {
        out += "Key" + std::to_string(key) + " = ";
        switch (key % 3) {
          case 0:
            out += std::to_string(key * 37);
            break;
          case 1:
            out += std::to_string(key) + ".25";
            break;
          default:
            out += "\"text value " + std::to_string(key) + "\"";
            break;
        }
        out += '\n';
      }
    }
    return out;
  }();
  return text;
}

void LoadOurs(std::string const& text) {
  cl_IniFile ini;
  ini.LoadFromMemory(reinterpret_cast<unsigned char const*>(text.data()),
                     static_cast<int>(text.size()), "bench.ini");
  benchmark::DoNotOptimize(ini.GetSectionCount());
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

using t_IniValue = std::variant<int, float, std::string>;

void AppendFolded(std::string& to, std::string_view name) {
  for (char c : name) to += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

t_IniValue Typed(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return std::string(text.substr(1, text.size() - 2));
  char const* end = text.data() + text.size();
  int whole = 0;
  if (auto [at, error] = std::from_chars(text.data(), end, whole);
      error == std::errc() && at == end)
    return whole;
  float number = 0.0f;
  if (auto [at, error] = std::from_chars(text.data(), end, number);
      error == std::errc() && at == end)
    return number;
  return std::string(text);
}

void LoadAnchor(std::string const& text) {
  std::unordered_map<std::string, t_IniValue> values;
  std::string section;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      section.clear();
      AppendFolded(section, line.substr(1, line.size() - 2));
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string key = section;
    key += '\n';
    AppendFolded(key, Trim(line.substr(0, equals)));
    values[std::move(key)] = Typed(Trim(line.substr(equals + 1)));
  }
  benchmark::DoNotOptimize(values.size());
}

void BM_IniLoad_1000Keys(benchmark::State& state) {
  std::string const& text = SettingsText();
  for (auto _ : state) LoadOurs(text);
  state.SetItemsProcessed(state.iterations() * 1000);
  int const runs = 50;
  state.counters["vs_map"] = yarvo::bench::MedianRatio(
      [&] { return yarvo::bench::SecondsFor([&] { LoadOurs(text); }, runs); },
      [&] { return yarvo::bench::SecondsFor([&] { LoadAnchor(text); }, runs); });
}
BENCHMARK(BM_IniLoad_1000Keys);

void BM_IniAnchor_UnorderedMap_1000Keys(benchmark::State& state) {
  std::string const& text = SettingsText();
  for (auto _ : state) LoadAnchor(text);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_IniAnchor_UnorderedMap_1000Keys);

// A full section (the most keys a section takes) put onto a node that holds every second key
// under another spelling: each key is looked up case-blind among the node's properties, so the
// time grows with the keys, not with their square.
std::string const& FullSectionText() {
  static std::string const text = [] {
    std::string out = "[Big]\n";
    for (int key = 0; key < cl_IniFile::ms_MaxKeysPerSection; ++key) {
      out += "Key" + std::to_string(key) + " = " + std::to_string(key) + "\n";
    }
    return out;
  }();
  return text;
}

void BM_IniMakeProperties_FullSection(benchmark::State& state) {
  std::string const& text = FullSectionText();
  cl_IniFile ini;
  ini.LoadFromMemory(reinterpret_cast<unsigned char const*>(text.data()),
                     static_cast<int>(text.size()), "bench.ini");
  for (auto _ : state) {
    state.PauseTiming();
    yarvo::kernel::cl_CoreNode node("Big");
    for (int key = 0; key < cl_IniFile::ms_MaxKeysPerSection; key += 2) {
      node.SetValueString(("KEY" + std::to_string(key)).c_str(), "old");
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(ini.MakeProperties(node, "Big"));
  }
  state.SetItemsProcessed(state.iterations() * cl_IniFile::ms_MaxKeysPerSection);
}
BENCHMARK(BM_IniMakeProperties_FullSection)->Unit(benchmark::kMillisecond);

}  // namespace
