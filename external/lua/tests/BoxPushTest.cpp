// tolua's push of a user value and the setting of "this" and "this_type", made inside Lua in one
// call each, must leave the state as the same steps through the API leave it: the same box
// (found again, made anew after a collection, given a derived class or keeping its own), the
// same globals, and the collector's steps at the same points with the same values on the stack,
// which shows in what it frees and keeps. Two states, one driven each way, go through the same
// long sequence with a collector that steps often, and are compared after every step.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "LuaFixture.h"

namespace {

using luatest::State;

struct World {
  lua_OrvelBoxRefs refs[3];  // cl_Base, cl_Mid (a cl_Base), cl_Leaf (a cl_Mid)
  int thisKey, typeKey;
};

// A class as tolua declares one: its metatable under its name, its name under the metatable.
int DeclareClass(lua_State* L, char const* name, lua_OrvelBoxRefs& refs) {
  lua_newtable(L);
  lua_pushstring(L, name);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, -1);
  lua_pushstring(L, name);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, -1);
  refs.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, name);
  refs.name = luaL_ref(L, LUA_REGISTRYINDEX);
  return lua_gettop(L);
}

// tolua's registry: the weak box table, each class's bases (the base class has none, an empty
// table) and the kept names.
World Declare(lua_State* L) {
  World w{};
  lua_pushliteral(L, "tolua_ubox");
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "v");
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  char const* const names[3] = {"cl_Base", "cl_Mid", "cl_Leaf"};
  int mts[3];
  for (int c = 0; c < 3; ++c) mts[c] = DeclareClass(L, names[c], w.refs[c]);
  lua_pushliteral(L, "tolua_super");
  lua_newtable(L);
  for (int c = 0; c < 3; ++c) {
    lua_pushvalue(L, mts[c]);
    lua_newtable(L);
    for (int b = 0; b < c; ++b) {
      lua_pushstring(L, names[b]);
      lua_pushboolean(L, 1);
      lua_rawset(L, -3);
    }
    lua_rawset(L, -3);
  }
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_settop(L, 0);
  int textRefs[4];
  char const* const texts[4] = {"tolua_ubox", "tolua_super", "this", "this_type"};
  for (int t = 0; t < 4; ++t) {
    lua_pushstring(L, texts[t]);
    textRefs[t] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  for (lua_OrvelBoxRefs& refs : w.refs) {
    refs.ubox = textRefs[0];
    refs.super = textRefs[1];
  }
  w.thisKey = textRefs[2];
  w.typeKey = textRefs[3];
  return w;
}

// The push through the API, call for call as tolua makes it, the collector checked where its
// pushes of its texts check it.
void PushThroughTheApi(lua_State* L, lua_OrvelBoxRefs const& refs, void* object) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.metatable);
  lua_orvel_checkgc(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.ubox);
  lua_rawget(L, -2);
  if (lua_type(L, -1) == LUA_TNIL) {
    lua_settop(L, -2);
    lua_orvel_checkgc(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.ubox);
    lua_rawget(L, LUA_REGISTRYINDEX);
  }
  lua_pushlightuserdata(L, object);
  lua_rawget(L, -2);
  if (lua_type(L, -1) == LUA_TNIL) {
    lua_settop(L, -2);
    lua_pushlightuserdata(L, object);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = object;
    lua_pushvalue(L, -1);
    lua_insert(L, -4);
    lua_rawset(L, -3);
    lua_settop(L, -2);
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
  } else {
    lua_insert(L, -2);
    lua_settop(L, -2);
    lua_orvel_checkgc(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.super);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_getmetatable(L, -2)) lua_pushnil(L);
    lua_rawget(L, -2);
    bool derived = false;
    ASSERT_EQ(lua_type(L, -1), LUA_TTABLE);  // every class here has its table of bases
    lua_orvel_checkgc(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.name);
    lua_rawget(L, -2);
    derived = lua_toboolean(L, -1) == 1;
    if (!derived) {
      lua_pushvalue(L, -5);
      lua_setmetatable(L, -5);
    }
    lua_settop(L, -4);
  }
  lua_remove(L, -2);
}

void SetThroughTheApi(lua_State* L, World const& w, lua_OrvelBoxRefs const& refs, void* object) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, w.thisKey);
  PushThroughTheApi(L, refs, object);
  lua_settable(L, LUA_GLOBALSINDEX);
  lua_rawgeti(L, LUA_REGISTRYINDEX, w.typeKey);
  lua_orvel_checkgc(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.name);
  lua_settable(L, LUA_GLOBALSINDEX);
}

// What a step left: the collector's count, this's class and type name, and whether "this" is
// the box kept from the step before (the registry's slot 'kept').
std::string Describe(lua_State* L, int kept) {
  std::string text = std::to_string(lua_gc(L, LUA_GCCOUNT, 0) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0));
  lua_getglobal(L, "this");
  if (lua_getmetatable(L, -1)) {
    lua_rawget(L, LUA_REGISTRYINDEX);
    text += std::string(" ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, kept);
  text += lua_rawequal(L, -1, -2) ? " same" : " other";
  lua_pop(L, 2);
  lua_getglobal(L, "this_type");
  text += std::string(" ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
  lua_pop(L, 1);
  return text;
}

// The long sequence, through the API or inside Lua, on a state made and declared beforehand;
// what every step left, one line each.
std::string Sequence(lua_State* L, World const& w, bool inside) {
  static int objects[7];
  lua_pushnil(L);
  int const kept = luaL_ref(L, LUA_REGISTRYINDEX);
  std::string lines;
  for (int step = 0; step < 3000; ++step) {
    void* object = &objects[(step * 5 + step / 11) % 7];
    int const cls = (step * 2 + step / 5) % 3;
    if (inside)
      lua_orvel_setbox(L, w.thisKey, w.typeKey, object, &w.refs[cls]);
    else
      SetThroughTheApi(L, w, w.refs[cls], object);
    if (lua_gettop(L) != 0) return lines + "the stack moved";
    // Garbage between the runs, and now and then a pushed box kept, so that what the stack
    // and the registry hold when the collector steps matters.
    lua_pushfstring(L, "garbage %d", step);
    lua_newtable(L);
    lua_settop(L, 0);
    if (step % 13 == 0) {
      void* other = &objects[step % 7];
      if (inside)
        lua_orvel_pushbox(L, other, &w.refs[(cls + 1) % 3]);
      else
        PushThroughTheApi(L, w.refs[(cls + 1) % 3], other);
      if (lua_gettop(L) != 1) return lines + "the push moved the stack";
      lua_rawseti(L, LUA_REGISTRYINDEX, kept);
    }
    lines += Describe(L, kept) + "\n";
  }
  return lines;
}

// Runs the sequence in a copy of this process made after the state was, so that both ways
// start from the same memory at the same addresses: the tables keyed by metatables lie as the
// addresses fall, and an incremental collector's steps mark in the order the tables lie.
std::string SequenceInACopy(lua_State* L, World const& w, bool inside) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  pid_t const child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string const lines = Sequence(L, w, inside);
    for (std::size_t done = 0; done < lines.size();) {
      ssize_t const n = write(pipeEnds[1], lines.data() + done, lines.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    lines.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return child > 0 && WIFEXITED(status) ? lines : "the copy failed";
}

TEST(BoxPush, SetsThisAsTheApiStepsDoWithTheCollectorsStepsInPlace) {
  State world;
  World const w = Declare(world.L);
  // A collector that steps often and a little at a time.
  lua_gc(world.L, LUA_GCCOLLECT, 0);
  lua_gc(world.L, LUA_GCSETPAUSE, 100);
  lua_gc(world.L, LUA_GCSETSTEPMUL, 20);
  std::string const api = SequenceInACopy(world.L, w, false);
  std::string const inside = SequenceInACopy(world.L, w, true);
  ASSERT_EQ(std::count(api.begin(), api.end(), '\n'), 3000) << api.substr(api.size() - 200);
  std::size_t at = 0;
  while (at < api.size() && at < inside.size() && api[at] == inside[at]) ++at;
  std::size_t const line =
      static_cast<std::size_t>(std::count(api.begin(), api.begin() + at, '\n'));
  EXPECT_EQ(at, api.size()) << "step " << line << ": " << api.substr(api.rfind('\n', at) + 1, 60)
                            << " against " << inside.substr(inside.rfind('\n', at) + 1, 60);
  EXPECT_EQ(inside.size(), api.size());
}

// A box whose metatable names no bases in tolua's table takes the class pushed, with the stack
// as a push leaves it (tolua's own steps read past the class's metatable there).
TEST(BoxPush, ABoxWithoutBasesTakesTheClass) {
  State world;
  lua_State* L = world.L;
  World const w = Declare(L);
  static int object;
  lua_orvel_pushbox(L, &object, &w.refs[2]);
  lua_pop(L, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, w.refs[2].super);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_rawgeti(L, LUA_REGISTRYINDEX, w.refs[2].metatable);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_settop(L, 0);
  lua_orvel_pushbox(L, &object, &w.refs[0]);
  ASSERT_EQ(lua_gettop(L), 1);
  ASSERT_TRUE(lua_getmetatable(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, w.refs[0].metatable);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, 1)), &object);
  lua_settop(L, 0);
}

}  // namespace
