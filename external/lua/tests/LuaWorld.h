// The smallest Lua world the interpreter's tests, fuzz target and benchmarks run scripts in:
// a state with the math and string libraries and "Sleep", which yields 1 and its seconds the
// way the script manager's does.
#pragma once

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace luatest {

inline int Sleep(lua_State *L)
{
  double seconds = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.1;
  lua_pushnumber(L, 1);
  lua_pushnumber(L, seconds);
  return lua_yield(L, 2);
}

// A new state with the chunk run in it (when given); null when the chunk fails.
inline lua_State *OpenScriptState(char const *chunk)
{
  lua_State *L = luaL_newstate();
  lua_pushcfunction(L, luaopen_math);
  lua_call(L, 0, 0);
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  lua_register(L, "Sleep", Sleep);
  lua_settop(L, 0);
  if (chunk && luaL_dostring(L, chunk) != 0)
  {
    lua_close(L);
    return nullptr;
  }
  return L;
}

}  // namespace luatest
