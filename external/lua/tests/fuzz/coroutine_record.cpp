// Fuzz target: a coroutine record read into a thread of a state whose chunk defines the
// functions the seeds refer to. An accepted record is resumed (bounded by an instruction
// count) and saved again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../LuaWorld.h"
#include "lua_orvel.h"

namespace {

char const *const kScripts = R"(
function f_MakeAdder(k) return function(v) return v + k end end
function f_Inner(a)
  local t = { 1, 2, 3, k = "v", [10] = true }
  local add = f_MakeAdder(a)
  local s = string.rep("z", 300)
  Sleep(1)
  return add(#t) + #s
end
function f_Run(x)
  local r = f_Inner(x)
  for i = 1, 3 do Sleep(0.1) end
  return 0, r
end
function f_Varargs(...) local a, b = ... Sleep() return a, b, #{...} end
function f_Tail(x) return Sleep(x) end
)";

void Stop(lua_State *L, lua_Debug *)
{
  luaL_error(L, "instruction limit");
}

int Discard(void const *, size_t, void *)
{
  return 0;
}

lua_State *World()
{
  static lua_State *L = luatest::OpenScriptState(kScripts);
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
  lua_State *L = World();
  lua_State *co = lua_newthread(L);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  if (lua_orvel_restorebuffer(co, data, size, nullptr) == LUA_ORVEL_OK)
  {
    lua_orvel_savethread(co, Discard, nullptr);
    lua_sethook(co, Stop, LUA_MASKCOUNT, 20000);
    for (int i = 0; i < 6; ++i)
    {
      int nargs = i == 0 && lua_status(co) == 0 ? lua_gettop(co) - 1 : 0;
      if (nargs < 0 || lua_resume(co, nargs) != LUA_YIELD)
        break;
      lua_settop(co, 0);
      lua_orvel_savethread(co, Discard, nullptr);
    }
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  lua_gc(L, LUA_GCSTEP, 10);
  return 0;
}
