// The script manager under a simulation's load: 10,000 short scheduled scripts started and
// finished in one frame (threads come from the pool), and a savegame of 1,000 scripts asleep
// inside a nested call saved and loaded back through the serialise stream. Beside them, one
// script call through the manager (a started unscheduled script, and a kept script's call)
// against the plain Lua C API call of the same function on the same Lua state.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "AnchorRatio.h"
#include "SavegameRoot.h"
#include "kernel/SerializeStream.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace {

namespace fs = std::filesystem;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScript;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

char const* const kScriptMgrScripts = R"(
function Quick(a) return 0, a end
function Add(a) return a + 1 end
counter = 0
function Count() counter = counter + 1 return counter end
function Inner(a)
  local name = "walker" .. a
  local t = { a, a + 1, a + 2, home = "market", busy = true }
  local k = a
  local add = function(v) return v + k end
  Sleep(1)
  return add(#t) .. name
end
function Run(x)
  local r = bench_Inner(x)
  Sleep(1)
  return 0, r
end
)";

// A data folder with the benchmark's script file and a manager over it.
struct st_ScriptData {
  st_ScriptData() {
    m_Dir = fs::temp_directory_path() / ("orvelii-script-bench-" + std::to_string(getpid()));
    fs::create_directories(m_Dir / "Scripts");
    std::ofstream(m_Dir / "Scripts" / "Bench.lua") << kScriptMgrScripts;
    yarvo::services::cl_FileSystem::GetInstance()->Init(m_Dir.c_str(), m_Dir.c_str(),
                                                        m_Dir.c_str());
    m_Mgr = cl_LuaScriptMgr::GetInstance();
    m_Mgr->LoadChunk("Bench.lua");
  }
  ~st_ScriptData() {
    cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Dir);
  }
  fs::path m_Dir;
  cl_LuaScriptMgr* m_Mgr = nullptr;
};

void BM_StartAndFinish10000ScriptsPerFrame(benchmark::State& state) {
  st_ScriptData data;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i)
      data.m_Mgr->StartScript("Bench.lua", "Quick", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME,
                              "i", i);
    data.m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StartAndFinish10000ScriptsPerFrame)->Unit(benchmark::kMillisecond);

void BM_SaveAndRestore1000SuspendedScripts(benchmark::State& state) {
  st_ScriptData data;
  cl_SmartPointer<scripttest::cl_TestSavegame> game = new scripttest::cl_TestSavegame();
  for (int i = 0; i < 1000; ++i)
    game->m_Scripts.push_back(data.m_Mgr->StartScript("Bench.lua", "Run", nullptr,
                                                      i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", i));
  data.m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  // The savegame holds the originals; the manager's list is left to the loaded copies.
  data.m_Mgr->StopRunningScripts(i_Script::EN_SCHEDULE_PHYSICSFRAME);
  for (auto _ : state) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
    out.AddSerializeable(*game);
    yarvo::services::cl_MemStream memory;
    out.Save(memory);
    yarvo::services::cl_MemStream source(memory.GetData(), memory.GetSize(), false);
    yarvo::kernel::cl_SerializeStream in;
    in.Load(source);
    benchmark::DoNotOptimize(in.GetSerializeableCnt());
    data.m_Mgr->StopRunningScripts(i_Script::EN_SCHEDULE_PHYSICSFRAME);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SaveAndRestore1000SuspendedScripts)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- one call, against the C API

constexpr int kCallsPerPass = 10000;

double NanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// What a user of plain Lua writes: fetch the global, push the argument, call, take the result.
double PassCApi(lua_State* L, char const* function, bool withArgument) {
  auto const start = std::chrono::steady_clock::now();
  double sum = 0;
  for (int i = 0; i < kCallsPerPass; ++i) {
    lua_getglobal(L, function);
    if (withArgument) lua_pushnumber(L, i);
    lua_pcall(L, withArgument ? 1 : 0, 1, 0);
    sum += lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
  return NanosecondsSince(start) / kCallsPerPass;
}

// Started unscheduled scripts; the frame that detaches them belongs to the cost.
double PassStartScript(cl_LuaScriptMgr* mgr) {
  auto const start = std::chrono::steady_clock::now();
  double sum = 0;
  for (int i = 0; i < kCallsPerPass; ++i) {
    cl_LuaScript* script =
        mgr->StartScript("Bench.lua", "Add", nullptr, i_Script::EN_SCHEDULE_UNSCHEDULED, "i", i);
    float result = 0;
    script->GetResult().GetFloat(result);
    sum += result;
    if (i % 1000 == 999) mgr->Frame(i_Script::EN_SCHEDULE_IDLE, 0);
  }
  benchmark::DoNotOptimize(sum);
  return NanosecondsSince(start) / kCallsPerPass;
}

double PassKeptScript(cl_LuaScriptMgr* mgr, cl_LuaScript* kept) {
  auto const start = std::chrono::steady_clock::now();
  double sum = 0;
  for (int i = 0; i < kCallsPerPass; ++i) {
    mgr->RunScript(kept, "Count", nullptr);
    float result = 0;
    kept->GetResult().GetFloat(result);
    sum += result;
  }
  benchmark::DoNotOptimize(sum);
  return NanosecondsSince(start) / kCallsPerPass;
}

double Mean(std::vector<double> const& values) {
  return values.empty()
             ? 0
             : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Interleaved passes, so both sides see the same machine load: the times are per call, the
// ratio is the median of the passes' ratios.
void BM_ScriptCallAgainstCApi(benchmark::State& state) {
  st_ScriptData data;
  lua_State* L = data.m_Mgr->GetLuaState();
  std::vector<double> ours, anchor;
  for (auto _ : state) {
    state.counters["ratio"] = yarvo::bench::MedianRatio(
        [&] { return ours.emplace_back(PassStartScript(data.m_Mgr)); },
        [&] { return anchor.emplace_back(PassCApi(L, "bench_Add", true)); }, 15);
  }
  state.counters["ns_start_script"] = Mean(ours);
  state.counters["ns_c_api"] = Mean(anchor);
}
BENCHMARK(BM_ScriptCallAgainstCApi)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KeptScriptCallAgainstCApi(benchmark::State& state) {
  st_ScriptData data;
  lua_State* L = data.m_Mgr->GetLuaState();
  cl_SmartPointer<cl_LuaScript> kept = data.m_Mgr->CreateScript("Bench.lua");
  std::vector<double> ours, anchor;
  for (auto _ : state) {
    state.counters["ratio"] = yarvo::bench::MedianRatio(
        [&] { return ours.emplace_back(PassKeptScript(data.m_Mgr, kept)); },
        [&] { return anchor.emplace_back(PassCApi(L, "bench_Count", false)); }, 15);
  }
  state.counters["ns_kept_script"] = Mean(ours);
  state.counters["ns_c_api"] = Mean(anchor);
}
BENCHMARK(BM_KeptScriptCallAgainstCApi)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
