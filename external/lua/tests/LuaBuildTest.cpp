// The Lua library as the engine gets it: the interpreter with the math and string libraries,
// and nothing that reaches files, the system or loadable modules.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

TEST(LuaBuild, RunsWithMathAndString)
{
  lua_State *L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  lua_pushcfunction(L, luaopen_math);
  lua_call(L, 0, 0);
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  ASSERT_EQ(luaL_loadstring(L, "return math.floor(2.5) .. string.rep('a', 2) .. ('%d'):format(7)"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "2aa7");
  lua_close(L);
}

TEST(LuaBuild, ExportsNoOtherStandardLibrary)
{
  void *self = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  for (char const *name : {"luaopen_base", "luaopen_io", "luaopen_os", "luaopen_package",
                           "luaopen_debug", "luaopen_table", "luaL_openlibs"})
    EXPECT_EQ(dlsym(self, name), nullptr) << name;
  EXPECT_NE(dlsym(self, "luaopen_math"), nullptr);
  dlclose(self);
}

int AppendChunk(lua_State *, void const *p, size_t size, void *ud)
{
  auto *out = static_cast<std::vector<char> *>(ud);
  out->insert(out->end(), static_cast<char const *>(p), static_cast<char const *>(p) + size);
  return 0;
}

// Chunk text may come from a savegame or a peer; precompiled chunks are never loaded.
TEST(LuaBuild, RefusesPrecompiledChunks)
{
  lua_State *L = luaL_newstate();
  ASSERT_EQ(luaL_loadstring(L, "return 42"), 0);
  std::vector<char> bytecode;
  ASSERT_EQ(lua_dump(L, AppendChunk, &bytecode), 0);
  ASSERT_FALSE(bytecode.empty());
  EXPECT_EQ(bytecode[0], LUA_SIGNATURE[0]);
  lua_settop(L, 0);

  EXPECT_EQ(luaL_loadbuffer(L, bytecode.data(), bytecode.size(), "=saved"), LUA_ERRSYNTAX);
  EXPECT_EQ(std::string(lua_tostring(L, -1)), "=saved: precompiled chunks are not accepted");
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadbuffer(L, "\x1bLua", 4, "=short"), LUA_ERRSYNTAX);
  lua_close(L);
}

}  // namespace
