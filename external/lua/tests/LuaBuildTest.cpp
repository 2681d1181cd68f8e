// The Lua library as the engine gets it: the interpreter with the math and string libraries,
// and nothing that reaches files, the system or loadable modules.
#include <gtest/gtest.h>

#include <dlfcn.h>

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

}  // namespace
