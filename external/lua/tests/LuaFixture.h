// The interpreter tests' Lua world (LuaWorld.h) with two functions that make user values, and
// helpers to start, resume, save and describe coroutines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "LuaWorld.h"
#include "lua_orvel.h"

namespace luatest {

inline int NewUser(lua_State *L)
{
  lua_newuserdata(L, 8);
  return 1;
}

inline int LightUser(lua_State *L)
{
  static int anchor;
  lua_pushlightuserdata(L, &anchor);
  return 1;
}

inline int AppendBytes(void const *p, size_t size, void *ud)
{
  auto *out = static_cast<std::vector<uint8_t> *>(ud);
  auto const *bytes = static_cast<uint8_t const *>(p);
  out->insert(out->end(), bytes, bytes + size);
  return 0;
}

class State
{
public:
  explicit State(char const *chunk = nullptr)
  {
    L = OpenScriptState(nullptr);
    lua_register(L, "NewUser", NewUser);
    lua_register(L, "LightUser", LightUser);
    if (chunk)
    {
      std::string error = Run(chunk);
      if (!error.empty())
        ADD_FAILURE() << error;
    }
  }
  ~State() { lua_close(L); }
  State(State const &) = delete;
  State &operator=(State const &) = delete;

  // Runs a chunk on the main state; the error text, or empty.
  std::string Run(char const *chunk)
  {
    std::string error;
    if (luaL_dostring(L, chunk) != 0)
      error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  }

  // A new thread, anchored in the registry so that the collector keeps it.
  lua_State *Thread()
  {
    lua_State *co = lua_newthread(L);
    luaL_ref(L, LUA_REGISTRYINDEX);
    return co;
  }

  // A thread holding the global function and its arguments, not yet started.
  lua_State *Start(char const *function, std::initializer_list<double> args)
  {
    lua_State *co = Thread();
    lua_getglobal(co, function);
    for (double a : args)
      lua_pushnumber(co, a);
    return co;
  }

  lua_State *L = nullptr;
};

// Resumes and, for a yield, takes the yielded values off the thread as the manager does.
// Returns the status and the yielded or returned values described.
struct Step
{
  int status = -1;
  std::vector<std::string> values;
};

inline bool operator==(Step const &a, Step const &b)
{
  return a.status == b.status && a.values == b.values;
}

inline std::ostream &operator<<(std::ostream &out, Step const &step)
{
  out << "status " << step.status << ":";
  for (auto const &v : step.values)
    out << " " << v;
  return out;
}

inline std::string Describe(lua_State *co, int index)
{
  switch (lua_type(co, index))
  {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(co, index) ? "true" : "false";
    case LUA_TNUMBER:
    {
      char text[64];
      snprintf(text, sizeof(text), "%.17g", lua_tonumber(co, index));
      return text;
    }
    case LUA_TSTRING:
    {
      size_t size = 0;
      char const *s = lua_tolstring(co, index, &size);
      return "'" + std::string(s, size) + "'";
    }
    default: return lua_typename(co, lua_type(co, index));
  }
}

inline Step Resume(lua_State *co, int nargs)
{
  Step step;
  step.status = lua_resume(co, nargs);
  int top = lua_gettop(co);
  for (int i = 1; i <= top; ++i)
    step.values.push_back(Describe(co, i));
  if (step.status == LUA_YIELD)
    lua_settop(co, 0);
  return step;
}

inline std::vector<uint8_t> Save(lua_State *co, int expect = LUA_ORVEL_OK)
{
  std::vector<uint8_t> bytes;
  int status = lua_orvel_savethread(co, AppendBytes, &bytes);
  if (status != expect)
    ADD_FAILURE() << "save gave " << status << ": " << lua_orvel_errortext(status);
  return bytes;
}

inline int Restore(lua_State *co, std::vector<uint8_t> const &bytes)
{
  return lua_orvel_restorebuffer(co, bytes.data(), bytes.size(), nullptr);
}

}  // namespace luatest
