// The script manager under a simulation's load: 10,000 short scheduled scripts started and
// finished in one frame (threads come from the pool), and a savegame of 1,000 scripts asleep
// inside a nested call saved and loaded back through the serialise stream.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SavegameRoot.h"
#include "kernel/SerializeStream.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

namespace {

namespace fs = std::filesystem;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

char const* const kScripts = R"(
function Quick(a) return 0, a end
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
    std::ofstream(m_Dir / "Scripts" / "Bench.lua") << kScripts;
    yarvo::services::cl_FileSystem::GetInstance()->Init(m_Dir.c_str(), m_Dir.c_str(), m_Dir.c_str());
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
      data.m_Mgr->StartScript("Bench.lua", "Quick", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", i);
    data.m_Mgr->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StartAndFinish10000ScriptsPerFrame)->Unit(benchmark::kMillisecond);

void BM_SaveAndRestore1000SuspendedScripts(benchmark::State& state) {
  st_ScriptData data;
  cl_SmartPointer<scripttest::cl_TestSavegame> game = new scripttest::cl_TestSavegame();
  for (int i = 0; i < 1000; ++i)
    game->m_Scripts.push_back(
        data.m_Mgr->StartScript("Bench.lua", "Run", nullptr, i_Script::EN_SCHEDULE_PHYSICSFRAME, "i", i));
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

}  // namespace
