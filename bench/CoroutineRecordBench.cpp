// Saving and restoring the suspended coroutines of a savegame: 1,000 scripts asleep inside a
// nested call, each with a few locals (a string, a table, a closure). Restoring 200,000 records
// in a loop reports the interpreter's heap, which must stay bounded while the collector runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "LuaWorld.h"
#include "lua_orvel.h"

namespace {

char const* const kCoroutineRecordScripts = R"(
function b_MakeAdder(k) return function(v) return v + k end end
function b_Inner(a)
  local name = "walker" .. a
  local t = { a, a + 1, a + 2, home = "market", busy = true }
  local add = b_MakeAdder(a)
  Sleep(1)
  return add(#t) .. name
end
function b_Run(x)
  local r = b_Inner(x)
  Sleep(1)
  return 0, r
end
)";

int Append(void const* p, size_t size, void* ud) {
  auto* out = static_cast<std::vector<uint8_t>*>(ud);
  out->insert(out->end(), static_cast<uint8_t const*>(p), static_cast<uint8_t const*>(p) + size);
  return 0;
}

constexpr int kScriptsPerSave = 1000;

struct CoroutineRecordWorld {
  CoroutineRecordWorld() {
    L = luatest::OpenScriptState(kCoroutineRecordScripts);
    for (int i = 0; i < kScriptsPerSave; ++i) {
      lua_State* co = lua_newthread(L);
      luaL_ref(L, LUA_REGISTRYINDEX);
      threads.push_back(co);
    }
  }
  // Every script started and asleep inside its nested call.
  void SuspendAll() {
    for (size_t i = 0; i < threads.size(); ++i) {
      lua_getglobal(threads[i], "b_Run");
      lua_pushnumber(threads[i], static_cast<double>(i));
      lua_resume(threads[i], 1);
      lua_settop(threads[i], 0);
    }
  }
  ~CoroutineRecordWorld() { lua_close(L); }
  lua_State* L;
  std::vector<lua_State*> threads;
};

void BM_SaveSuspendedCoroutines(benchmark::State& state) {
  CoroutineRecordWorld world;
  world.SuspendAll();
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    bytes.clear();
    for (lua_State* co : world.threads) lua_orvel_savethread(co, Append, &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveSuspendedCoroutines)->Unit(benchmark::kMillisecond);

void BM_RestoreSuspendedCoroutines(benchmark::State& state) {
  CoroutineRecordWorld world;
  world.SuspendAll();
  std::vector<std::vector<uint8_t>> records(world.threads.size());
  for (size_t i = 0; i < world.threads.size(); ++i)
    lua_orvel_savethread(world.threads[i], Append, &records[i]);
  for (auto _ : state) {
    for (size_t i = 0; i < world.threads.size(); ++i)
      lua_orvel_restorebuffer(world.threads[i], records[i].data(), records[i].size(), nullptr);
  }
}
BENCHMARK(BM_RestoreSuspendedCoroutines)->Unit(benchmark::kMillisecond);

// Every restore replaces the thread's values, so the earlier ones are garbage at once; the
// heap the collector keeps must not grow with the number of restores.
void BM_Restore200000RecordsHeap(benchmark::State& state) {
  CoroutineRecordWorld world;
  world.SuspendAll();
  std::vector<std::vector<uint8_t>> records(world.threads.size());
  for (size_t i = 0; i < world.threads.size(); ++i)
    lua_orvel_savethread(world.threads[i], Append, &records[i]);
  lua_gc(world.L, LUA_GCCOLLECT, 0);
  int const before = lua_gc(world.L, LUA_GCCOUNT, 0);
  int peak = before, after = before;
  for (auto _ : state) {
    for (int round = 0; round < 200; ++round) {
      for (size_t i = 0; i < world.threads.size(); ++i)
        lua_orvel_restorebuffer(world.threads[i], records[i].data(), records[i].size(), nullptr);
      int const now = lua_gc(world.L, LUA_GCCOUNT, 0);
      if (now > peak) peak = now;
    }
    after = lua_gc(world.L, LUA_GCCOUNT, 0);
  }
  state.counters["heap_kb_before"] = before;
  state.counters["heap_kb_peak"] = peak;
  state.counters["heap_kb_after"] = after;
  state.counters["peak_over_before"] = static_cast<double>(peak) / before;
}
BENCHMARK(BM_Restore200000RecordsHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
