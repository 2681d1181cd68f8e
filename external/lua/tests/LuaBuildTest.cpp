// The Lua library as the engine gets it: the interpreter with the math and string libraries,
// and nothing that reaches files, the system or loadable modules.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <limits>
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

// A number's text is the "%.14g" text, whether the interpreter joins it into a string or the API
// reads it as one: scripts build alias names and messages from counters and identifiers, and a
// saved name must read the same on every peer. Whole numbers near the bound of 10^14, the zeros,
// fractions, huge, infinite and undefined values each take their own path.
TEST(LuaBuild, WritesNumbersAsTheFormatDoes)
{
  double const infinity = std::numeric_limits<double>::infinity();
  double const values[] = {0.0, -0.0, 1.0, -1.0, 7.0, 10.0, 99.0, -100.0, 12345.0, 2147483647.0,
                           2147483648.0, -2147483648.0, 4294967296.0, 99999999999999.0,
                           -99999999999999.0, 1e14, -1e14, 123456789012345.0, 9007199254740992.0,
                           1e300, 0.5, -0.5, 1.25, 3.0000000000001, 99999999999999.5, 1e-5,
                           -1e-300, infinity, -infinity, std::nan("")};
  lua_State *L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(luaL_loadstring(L, "local x = ... return '' .. x, 'n' .. x .. 'e'"), 0);
  int const joined = lua_gettop(L);
  for (double const value : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.14g", value);
    lua_pushnumber(L, value);
    size_t length = 0;
    char const *text = lua_tolstring(L, -1, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, length), expected) << value;
    lua_pop(L, 1);

    lua_pushvalue(L, joined);
    lua_pushnumber(L, value);
    ASSERT_EQ(lua_pcall(L, 1, 2, 0), 0);
    EXPECT_EQ(std::string(lua_tostring(L, -2)), expected) << value;
    EXPECT_EQ(lua_objlen(L, -2), std::string(expected).size()) << value;
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "n" + std::string(expected) + "e") << value;
    lua_pop(L, 2);
  }
  lua_close(L);
}

}  // namespace
