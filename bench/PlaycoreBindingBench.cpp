// The framework's script functions from a script's point of view: a Lua loop of 100,000 rounds of
// SetProperty, GetProperty and Rand on the script's own object, against the same loop calling an
// empty registered C function as often, on the same Lua state in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "AnchorRatio.h"
#include "kernel/SmartPointer.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace {

namespace fs = std::filesystem;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;
using yarvo::shellkit::i_Script;

// Each round makes three calls, so one timed loop crosses from Lua into C++ 300,000 times.
constexpr int kPlaycoreBindingRounds = 100000;

// Both functions pass the same arguments and fill the same locals, so the loop and call overhead
// cancels out and the ratio shows the work inside the bound functions.
char const* const kPlaycoreBindingScript = R"(
function Framework(n)
  for i = 1, n do
    SetProperty("", "Gold", i)
    local gold = GetProperty("", "Gold")
    local draw = Rand(10)
  end
end
function Empty(n)
  for i = 1, n do
    BenchEmpty("", "Gold", i)
    local gold = BenchEmpty("", "Gold")
    local draw = BenchEmpty(10)
  end
end
)";

// A script folder, the script manager with the binding, and a world object whose run context the
// framework loop runs for.
struct st_BindingData {
  // The order matters: the script file must be on disk and the file system pointed at its folder
  // before LoadChunk can read it by name, and the world must be initialised before it creates the
  // object that the run context is built on.
  st_BindingData() {
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // folders.
    m_Dir = fs::temp_directory_path() / ("orvelii-binding-bench-" + std::to_string(getpid()));
    fs::create_directories(m_Dir / "Scripts");
    std::ofstream(m_Dir / "Scripts" / "BindingBench.lua") << kPlaycoreBindingScript;
    yarvo::services::cl_FileSystem::GetInstance()->Init(m_Dir.c_str(), m_Dir.c_str(),
                                                        m_Dir.c_str());
    m_Mgr = cl_LuaScriptMgr::GetInstance();
    m_Mgr->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
    lua_register(m_Mgr->GetLuaState(), "BenchEmpty", yarvo::bench::EmptyLuaFunction);
    m_Mgr->LoadChunk("BindingBench.lua");
    m_spWorld = new yarvo::playcore::cl_SimWorld();
    m_spWorld->SetRenderable(false);
    m_spWorld->Init();
    m_spWorld->SetRandomSeed(7);
    m_spObject = m_spWorld->CreateNewObject("cl_SimObject", nullptr);
    m_spHolder = new yarvo::playcore::cl_AliasDataHolder();
    m_spContext = new yarvo::playcore::cl_ScriptRunContext(m_spObject, m_spHolder, nullptr);
  }
  // Tears down in reverse: the context goes before the holder and object it was built from, the
  // object before its world exits, and the folder last, once the file system over it is gone.
  ~st_BindingData() {
    m_spContext = nullptr;
    m_spHolder = nullptr;
    m_spObject = nullptr;
    m_spWorld->Exit();
    m_spWorld = nullptr;
    cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Dir);
  }

  // Times the whole StartScript call, so the cost of starting the script counts in both loops,
  // spread over all rounds. The round count arrives in Lua as n.
  double Seconds(char const* function, yarvo::cl_RootRef* object) {
    auto const start = std::chrono::steady_clock::now();
    m_Mgr->StartScript("BindingBench.lua", function, object, i_Script::EN_SCHEDULE_UNSCHEDULED, "i",
                       kPlaycoreBindingRounds);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  fs::path m_Dir;
  // Not owned through this pointer; the destructor ends the singleton with DestroyInstance.
  cl_LuaScriptMgr* m_Mgr = nullptr;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> m_spWorld;
  cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spObject;
  cl_SmartPointer<yarvo::playcore::cl_AliasDataHolder> m_spHolder;
  cl_SmartPointer<yarvo::playcore::cl_ScriptRunContext> m_spContext;
};

void BM_FrameworkFunctionsAgainstEmptyFunction(benchmark::State& state) {
  st_BindingData data;
  double ours = 0, anchor = 0;
  for (auto _ : state) {
    // Each lambda also stores its time, so the millisecond counters below show the last run of
    // each loop, not the median: 0.25 seconds is reported as 250.
    state.counters["ratio"] = yarvo::bench::MedianRatio(
        [&] { return ours = data.Seconds("Framework", data.m_spContext); },
        [&] { return anchor = data.Seconds("Empty", nullptr); }, 5);
  }
  state.counters["ms_framework_loop"] = ours * 1000.0;
  state.counters["ms_empty_loop"] = anchor * 1000.0;
}
// One iteration is enough, since MedianRatio does the repeating; a further one would only
// overwrite the ratio.
BENCHMARK(BM_FrameworkFunctionsAgainstEmptyFunction)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
