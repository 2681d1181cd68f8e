// The one-step question whether two globals hold an object's box and its class name must answer
// as the same question asked through the API does (raw reads, the length and pointer of the box,
// the C text of the name, the metatable), for every kind of value a script may have put there.
#include <gtest/gtest.h>

#include <cstring>

#include "LuaFixture.h"

namespace {

using luatest::State;

int g_Object = 0;
int g_Other = 0;

struct Refs
{
  int boxKey, nameKey, metatable, name;
};

// The question asked with the API, read by read.
bool AskedThroughTheApi(lua_State *L, Refs const &refs, void const *object, char const *name)
{
  int const top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.boxKey);
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.nameKey);
  lua_rawget(L, LUA_GLOBALSINDEX);
  bool same = false;
  if (lua_type(L, top + 1) == LUA_TUSERDATA && lua_type(L, top + 2) == LUA_TSTRING &&
      lua_objlen(L, top + 1) == sizeof(void *) &&
      *static_cast<void **>(lua_touserdata(L, top + 1)) == object &&
      std::strcmp(lua_tostring(L, top + 2), name) == 0 && lua_getmetatable(L, top + 1))
  {
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.metatable);
    same = lua_rawequal(L, -1, -2) != 0;
  }
  lua_settop(L, top);
  return same;
}

// Sets the global `this` to a box of `object` (of `size` bytes) with the metatable at the
// registry's `metatable` reference (0: none).
void SetBox(lua_State *L, void *object, size_t size, int metatable)
{
  lua_pushliteral(L, "this");
  void *box = lua_newuserdata(L, size);
  std::memset(box, 0, size);
  std::memcpy(box, &object, sizeof(object));
  if (metatable)
  {
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
    lua_setmetatable(L, -2);
  }
  lua_rawset(L, LUA_GLOBALSINDEX);
}

TEST(GlobalsHoldBox, AnswersAsTheQuestionThroughTheApi)
{
  struct Case
  {
    char const *name;
    void *object;
    size_t size;
    int metatable;    // 1: the kept one, 2: another table, 0: none
    char const *set;  // a chunk run after the box is set
    bool holds;
  };
  Case const cases[] = {
      {"the box and the name", &g_Object, sizeof(void *), 1, "this_type = 'cl_Thing'", true},
      {"another object", &g_Other, sizeof(void *), 1, "this_type = 'cl_Thing'", false},
      {"a longer box", &g_Object, 16, 1, "this_type = 'cl_Thing'", false},
      {"no metatable", &g_Object, sizeof(void *), 0, "this_type = 'cl_Thing'", false},
      {"another metatable", &g_Object, sizeof(void *), 2, "this_type = 'cl_Thing'", false},
      {"another name", &g_Object, sizeof(void *), 1, "this_type = 'cl_Other'", false},
      {"the name and more after a zero", &g_Object, sizeof(void *), 1,
       "this_type = 'cl_Thing\\0more'", true},
      {"a number for the name", &g_Object, sizeof(void *), 1, "this_type = 0", false},
      {"a light user value", &g_Object, sizeof(void *), 1,
       "this = LightUser() this_type = 'cl_Thing'", false},
      {"nothing", &g_Object, sizeof(void *), 1, "this = nil this_type = nil", false},
  };
  for (Case const &c : cases)
  {
    State world;
    lua_State *L = world.L;
    Refs refs{};
    lua_pushliteral(L, "this");
    refs.boxKey = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "this_type");
    refs.nameKey = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    refs.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    int const other = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "cl_Thing");
    refs.name = luaL_ref(L, LUA_REGISTRYINDEX);
    SetBox(L, c.object, c.size, c.metatable == 1 ? refs.metatable : c.metatable == 2 ? other : 0);
    ASSERT_EQ(world.Run(c.set), "") << c.name;
    int const top = lua_gettop(L);
    bool const asked = AskedThroughTheApi(L, refs, &g_Object, "cl_Thing");
    EXPECT_EQ(asked, c.holds) << c.name;
    EXPECT_EQ(lua_orvel_globalsholdbox(L, refs.boxKey, refs.nameKey, &g_Object, refs.metatable,
                                       refs.name, "cl_Thing") != 0,
              asked)
        << c.name;
    EXPECT_EQ(lua_gettop(L), top) << c.name;
  }
}

// A global read in one step is the value the API's two calls read: through the globals' own
// lookup, which a metatable on the globals may answer for a missing name.
TEST(GlobalsHoldBox, AGlobalReadInOneStepIsTheOneTheApiReads)
{
  struct Case
  {
    char const *name;
    char const *chunk;
    int type;
    bool luaFunction;
    bool made;  // made anew at each read: not the same value twice
  };
  Case const cases[] = {
      {"a Lua function", "function f() end", LUA_TFUNCTION, true, false},
      {"a C function", "f = string.len", LUA_TFUNCTION, false, false},
      {"a number", "f = 3", LUA_TNUMBER, false, false},
      {"nothing", "f = nil", LUA_TNIL, false, false},
      {"given by the globals' metatable", "meta.__index = function(t, k) return function() end end",
       LUA_TFUNCTION, true, true},
  };
  for (Case const &c : cases)
  {
    State world;
    lua_State *L = world.L;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "meta");
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    ASSERT_EQ(world.Run(c.chunk), "") << c.name;
    lua_pushliteral(L, "f");
    int const key = luaL_ref(L, LUA_REGISTRYINDEX);
    int const top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_orvel_pushglobal(L, key);
    ASSERT_EQ(lua_gettop(L), top + 2) << c.name;
    EXPECT_EQ(lua_type(L, -1), c.type) << c.name;
    EXPECT_EQ(lua_rawequal(L, -1, -2) != 0, !c.made) << c.name;
    lua_settop(L, top);
    EXPECT_EQ(lua_orvel_globalisluafunction(L, key) != 0, c.luaFunction) << c.name;
    EXPECT_EQ(lua_gettop(L), top) << c.name;
  }
}

}  // namespace
