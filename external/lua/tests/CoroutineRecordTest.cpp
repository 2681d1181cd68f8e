// Saving a suspended coroutine as a record, restoring it into another thread (of the same
// state or of a fresh one with the same chunk), and resetting threads for reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LuaFixture.h"

namespace {

using luatest::Restore;
using luatest::Resume;
using luatest::Save;
using luatest::State;
using luatest::Step;

char const *const kCoroutineRecordScripts = R"(
function t_MakeAdder(k)
  return function(v) return v + k end
end

function t_Inner(a)
  local long = string.rep("ab", 150)
  local t = { 10, 20, 30, name = "x", [7] = true }
  local add = t_MakeAdder(a)
  local fraction = a / 3
  Sleep(0.5)
  return a, #long, long:sub(299, 300), t[1] + t[2] + t[3], t.name, t[7], add(4), fraction
end

function t_Run(x)
  local a, len, tail, sum, name, seven, added, fraction = t_Inner(x * 2)
  Sleep(2)
  return 0, a, len, tail, sum, name, seven, added, fraction
end

function t_Varargs(...)
  local first, second = ...
  Sleep(1)
  return first + second, #{...}
end

function t_Tail(x)
  return Sleep(x)
end

function t_CallsTail()
  local kept = "kept"
  t_Tail(3)
  return kept
end

function t_Loop(n)
  local total = 0
  for i = 1, n do
    total = total + i
    Sleep(0.1)
  end
  return total
end

function t_Holder()
  local f = { 42, function(v) return v end }
  local g = f[2]
  Sleep()
  return g(5)
end

function t_Twice(v) return v * 2 end

function t_Fails() local x = nil; return x.field end
)";

// Runs a thread until it stops yielding; every step after the first.
std::vector<Step> Finish(lua_State *co)
{
  std::vector<Step> steps;
  do
    steps.push_back(Resume(co, 0));
  while (steps.back().status == LUA_YIELD && steps.size() < 100);
  return steps;
}

struct ContinueCase
{
  char const *name;
  char const *function;
  std::vector<double> args;
  int yieldsBeforeSave;
  std::vector<Step> expected;  // what the saved coroutine does from there on
};

class ContinueAfterRestore : public ::testing::TestWithParam<ContinueCase>
{
};

// The saved coroutine and its restored copies (in the same state and in a fresh state with
// the same chunk) go on alike, each after the call at which it was suspended.
TEST_P(ContinueAfterRestore, RestoredCopiesFinishLikeTheOriginal)
{
  ContinueCase const &c = GetParam();
  State world(kCoroutineRecordScripts);
  lua_State *original = world.Thread();
  lua_getglobal(original, c.function);
  for (double a : c.args)
    lua_pushnumber(original, a);
  Step first = Resume(original, static_cast<int>(c.args.size()));
  ASSERT_EQ(first.status, LUA_YIELD) << first;
  for (int i = 1; i < c.yieldsBeforeSave; ++i)
    ASSERT_EQ(Resume(original, 0).status, LUA_YIELD);

  std::vector<uint8_t> record = Save(original);
  ASSERT_FALSE(record.empty());

  lua_State *sameState = world.Thread();
  ASSERT_EQ(Restore(sameState, record), LUA_ORVEL_OK);
  State fresh(kCoroutineRecordScripts);
  lua_State *freshState = fresh.Thread();
  ASSERT_EQ(Restore(freshState, record), LUA_ORVEL_OK);

  std::vector<Step> fromOriginal = Finish(original);
  EXPECT_EQ(fromOriginal, c.expected);
  EXPECT_EQ(Finish(sameState), c.expected);
  lua_gc(fresh.L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(Finish(freshState), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ContinueAfterRestore,
    ::testing::Values(
        // Sleep inside a function called from the main function: two Lua levels and the C
        // level of Sleep; locals of both levels (a 300-byte string, a table with array and
        // hash parts, a closure with an upvalue) come back.
        ContinueCase{"NestedSleep", "t_Run", {5}, 1,
                     {{LUA_YIELD, {"1", "2"}},
                      {0, {"0", "10", "300", "'ab'", "60", "'x'", "true", "14", "3.3333333333333335"}}}},
        // Saved again at the second Sleep, in the main function only.
        ContinueCase{"SecondSleep", "t_Run", {5}, 2,
                     {{0, {"0", "10", "300", "'ab'", "60", "'x'", "true", "14", "3.3333333333333335"}}}},
        // A vararg main function keeps its extra arguments.
        ContinueCase{"Varargs", "t_Varargs", {4, 5, 6}, 1, {{0, {"9", "3"}}}},
        // A yield from a tail call.
        ContinueCase{"TailCall", "t_CallsTail", {}, 1, {{0, {"'kept'"}}}},
        // Inside a numeric for loop.
        ContinueCase{"ForLoop", "t_Loop", {3}, 2, {{LUA_YIELD, {"1", "0.10000000000000001"}}, {0, {"6"}}}},
        // A nested anonymous function is found again by its recorded name.
        ContinueCase{"AnonymousFunction", "t_Holder", {}, 1, {{0, {"5"}}}}),
    [](::testing::TestParamInfo<ContinueCase> const &info) { return info.param.name; });

// Reads the record's layout back for the tests: header, where each stack value starts, levels.
struct Layout
{
  int magic = 0, version = 0, stackSize = 0, top = 0, base = 0, stackEnd = 0;
  struct Level
  {
    uint32_t flags;
    int base, top, pc;
  };
  std::vector<Level> levels;
  size_t end = 0;
  bool ok = true;

  explicit Layout(std::vector<uint8_t> const &bytes) : data(bytes)
  {
    magic = I16();
    version = I16();
    stackSize = I16();
    top = I16();
    base = I16();
    stackEnd = I16();
    for (int i = 0; i < top && ok; ++i)
      SkipValue();
    int n = I16();
    for (int i = 0; i < n && ok; ++i)
    {
      Level level{};
      level.flags = static_cast<uint32_t>(U8()) | static_cast<uint32_t>(U8()) << 8 |
                    static_cast<uint32_t>(U8()) << 16 | static_cast<uint32_t>(U8()) << 24;
      level.base = I16();
      level.top = I16();
      level.pc = (level.flags & 1) ? -1 : I16();
      levels.push_back(level);
    }
    end = pos;
  }

private:
  int U8()
  {
    if (pos >= data.size())
    {
      ok = false;
      return 0;
    }
    return data[pos++];
  }
  int I16()
  {
    int v = U8();
    v |= U8() << 8;
    return v >= 0x8000 ? v - 0x10000 : v;
  }
  void Skip(size_t n) { pos += n; ok = ok && pos <= data.size(); }
  void SkipPath()
  {
    Skip(static_cast<size_t>(I16()));
    switch (U8())
    {
      case 1: SkipPath(); break;
      case 2: I16(); SkipPath(); break;
      case 3: Skip(static_cast<size_t>(I16())); break;
      default: break;
    }
  }
  void SkipValue()
  {
    switch (U8())
    {
      case 1: Skip(1); break;
      case 3: Skip(8); break;
      case 4: Skip(static_cast<size_t>(I16())); break;
      case 5:
      {
        Skip(1);
        uint32_t a = static_cast<uint32_t>(U8()) | static_cast<uint32_t>(U8()) << 8 |
                     static_cast<uint32_t>(U8()) << 16 | static_cast<uint32_t>(U8()) << 24;
        int h = U8();
        for (uint32_t i = 0; i < a && ok; ++i)
          SkipValue();
        for (int i = 0; i < 2 * (1 << h) && ok; ++i)
          SkipValue();
        break;
      }
      case 6:
        if (U8() == 0)
        {
          int u = U8();
          for (int i = 0; i < u; ++i)
            SkipValue();
          SkipPath();
        }
        break;
      default: break;
    }
  }
  std::vector<uint8_t> const &data;
  size_t pos = 0;
};

TEST(CoroutineRecord, NestedSleepRecordsTwoLuaLevelsAndTheYieldingCLevel)
{
  State world(kCoroutineRecordScripts);
  lua_State *co = world.Start("t_Run", {5});
  ASSERT_EQ(Resume(co, 1).status, LUA_YIELD);
  std::vector<uint8_t> record = Save(co);
  Layout layout(record);
  ASSERT_TRUE(layout.ok);
  EXPECT_EQ(layout.end, record.size());
  EXPECT_EQ(layout.magic, 0x0815);
  EXPECT_EQ(layout.version, 3);
  EXPECT_GE(layout.stackSize, layout.stackEnd);
  ASSERT_EQ(layout.levels.size(), 3u);
  EXPECT_EQ(layout.levels[0].flags, 0x0Cu);  // Lua, calling a Lua function
  EXPECT_EQ(layout.levels[1].flags, 0x08u);  // Lua, calling the C function
  EXPECT_EQ(layout.levels[2].flags, 0x11u);  // C, yielded
  EXPECT_GE(layout.levels[0].pc, 0);
  EXPECT_GE(layout.levels[1].pc, 0);
  EXPECT_LT(layout.levels[0].base, layout.levels[1].base);
  EXPECT_LT(layout.levels[1].base, layout.levels[2].base);
}

void Append16(std::vector<uint8_t> &out, int v)
{
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void AppendNumber(std::vector<uint8_t> &out, double d)
{
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void AppendText(std::vector<uint8_t> &out, std::string const &text)
{
  Append16(out, static_cast<int>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Every kind of value in a coroutine that has not started yet, byte by byte.
TEST(CoroutineRecord, ValueRecordsHaveTheirExactBytes)
{
  State world(kCoroutineRecordScripts);
  lua_State *co = world.Thread();
  lua_pushboolean(co, 1);
  lua_pushnumber(co, 1.5);
  lua_pushlstring(co, "ab\0cd", 5);
  lua_createtable(co, 3, 4);  // array part 3, hash part 4 nodes
  for (int i = 1; i <= 3; ++i)
  {
    lua_pushnumber(co, i * 10);
    lua_rawseti(co, -2, i);
  }
  lua_pushnumber(co, 1);
  lua_setfield(co, -2, "x");
  lua_pushnumber(co, 2);
  lua_setfield(co, -2, "y");
  lua_pushcfunction(co, luatest::Sleep);
  luatest::LightUser(co);
  luatest::NewUser(co);
  lua_getglobal(co, "t_Twice");

  std::vector<uint8_t> record = Save(co);

  std::vector<uint8_t> expected;
  Append16(expected, 0x0815);       // magic
  Append16(expected, 3);            // format version
  Append16(expected, 45);           // stack size of a new thread: 40 slots and 5 spare
  Append16(expected, 9);            // top: slot 0 and eight values
  Append16(expected, 1);            // base
  Append16(expected, 39);           // stack end
  expected.push_back(0);            // slot 0: nil
  expected.insert(expected.end(), {1, 1});  // true
  expected.push_back(3);            // 1.5
  AppendNumber(expected, 1.5);
  expected.push_back(4);            // "ab\0cd" keeps the bytes before the zero
  AppendText(expected, "ab");
  // table: flags (cleared by adding keys), a = 3, h = 2
  expected.insert(expected.end(), {5, 0, 3, 0, 0, 0, 2});
  for (int i = 1; i <= 3; ++i)
  {
    expected.push_back(3);
    AppendNumber(expected, i * 10);
  }
  size_t const nodesAt = expected.size();
  size_t const nodesSize = 2 * (1 + 2 + 1 + 1 + 8) + 2 * 2;  // two used pairs, two free
  std::vector<uint8_t> after;
  after.insert(after.end(), {6, 1});  // C function
  after.push_back(2);                 // light user value
  after.push_back(7);                 // full user value
  after.insert(after.end(), {6, 0, 0});  // Lua function without upvalues
  AppendText(after, "t_Twice");          // its path: its name,
  after.insert(after.end(), {1, 0, 0, 0});  // then the chunk's nameless main function
  Append16(after, 0);                    // no call levels

  ASSERT_EQ(record.size(), nodesAt + nodesSize + after.size());
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + nodesAt), expected);
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + nodesAt + nodesSize, record.end()), after);

  // The four nodes in node order: the two keys with their values, and two free nodes.
  std::multiset<std::vector<uint8_t>> nodes, expectedNodes;
  size_t pos = nodesAt;
  for (int i = 0; i < 4; ++i)
  {
    size_t size = record[pos] == 0 ? 2 : 13;
    nodes.insert(std::vector<uint8_t>(record.begin() + pos, record.begin() + pos + size));
    pos += size;
  }
  for (auto [key, value] : {std::pair{"x", 1.0}, std::pair{"y", 2.0}})
  {
    std::vector<uint8_t> node{4};
    AppendText(node, key);
    node.push_back(3);
    AppendNumber(node, value);
    expectedNodes.insert(node);
  }
  expectedNodes.insert({0, 0});
  expectedNodes.insert({0, 0});
  EXPECT_EQ(nodes, expectedNodes);

  // Read back: user values are nil, the C function is a function, the table has its keys.
  lua_State *copy = world.Thread();
  ASSERT_EQ(Restore(copy, record), LUA_ORVEL_OK);
  ASSERT_EQ(lua_gettop(copy), 8);
  std::vector<std::string> values;
  for (int i = 1; i <= 8; ++i)
    values.push_back(luatest::Describe(copy, i));
  EXPECT_EQ(values, (std::vector<std::string>{"true", "1.5", "'ab'", "table", "function", "nil",
                                              "nil", "function"}));
  lua_getfield(copy, 4, "y");
  lua_rawgeti(copy, 4, 3);
  EXPECT_EQ(lua_tonumber(copy, -2), 2);
  EXPECT_EQ(lua_tonumber(copy, -1), 30);
  lua_pop(copy, 2);
  lua_pushnumber(copy, 21);
  ASSERT_EQ(lua_pcall(copy, 1, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(copy, -1), 42);
}

// A record without the header: the first value is top, and a not-yet-started coroutine
// restored from it runs its function.
TEST(CoroutineRecord, OlderHeaderlessLayoutLoads)
{
  State world(kCoroutineRecordScripts);
  std::vector<uint8_t> record;
  Append16(record, 3);  // top
  record.push_back(0);  // slot 0: nil
  record.insert(record.end(), {6, 0, 0});
  AppendText(record, "t_Twice");
  record.push_back(0);  // no parent
  record.push_back(3);
  AppendNumber(record, 21);
  Append16(record, 0);  // no levels

  lua_State *co = world.Thread();
  size_t used = 0;
  ASSERT_EQ(lua_orvel_restorebuffer(co, record.data(), record.size(), &used), LUA_ORVEL_OK);
  EXPECT_EQ(used, record.size());
  ASSERT_EQ(lua_gettop(co), 2);
  ASSERT_TRUE(lua_checkstack(co, 80));
  Step done = Resume(co, 1);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.values, std::vector<std::string>{"42"});
}

TEST(CoroutineRecord, NamesOfNestedFunctionsSkipNumbersAndFormThePath)
{
  State world(kCoroutineRecordScripts);
  lua_State *co = world.Start("t_Holder", {});
  ASSERT_EQ(Resume(co, 0).status, LUA_YIELD);
  std::vector<uint8_t> record = Save(co);
  // The anonymous function after "{ 42," is named after the last name before it, "f", and
  // lies in t_Holder, which lies in the chunk's main function.
  std::vector<uint8_t> path;
  AppendText(path, "f");
  path.push_back(1);
  AppendText(path, "t_Holder");
  path.insert(path.end(), {1, 0, 0, 0});
  EXPECT_NE(std::search(record.begin(), record.end(), path.begin(), path.end()), record.end());
}

// A chunk whose global function sleeps inside a local function, which notes through another
// local function it holds as an upvalue.
char const *const kLocalChunk = R"(
local function note(text)
  trace = (trace or "") .. text .. ";"
end

local function nap(seconds)
  note("nap")
  Sleep(seconds)
  note("awake")
  return seconds * 2
end

function l_Run()
  local doubled = nap(3)
  note("end")
  return doubled
end
)";

// Loads and runs a chunk as the script manager does, registered under its file name (or not).
void RunChunk(lua_State *L, char const *chunk, bool registered)
{
  ASSERT_EQ(luaL_loadbuffer(L, chunk, std::strlen(chunk), "Measures/Local.lua"), 0);
  if (registered)
  {
    ASSERT_EQ(lua_orvel_registerchunk(L), LUA_ORVEL_OK);
  }
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
}

std::string Global(lua_State *L, char const *name)
{
  lua_getglobal(L, name);
  std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
  lua_pop(L, 1);
  return text;
}

// Local functions have no global name: in a registered chunk they are found again by their
// place in it, as a running level and as an upvalue. Records of the older form, which name
// only globals, still restore into a state whose chunk is registered.
TEST(CoroutineRecord, LocalFunctionsOfARegisteredChunkAreFoundAgain)
{
  for (bool savedRegistered : {true, false})
  {
    SCOPED_TRACE(savedRegistered);
    State saving;
    RunChunk(saving.L, kLocalChunk, savedRegistered);
    lua_State *co = saving.Start("l_Run", {});
    ASSERT_EQ(Resume(co, 0).status, LUA_YIELD);
    std::vector<uint8_t> record = Save(co);

    State fresh;
    RunChunk(fresh.L, kLocalChunk, true);
    lua_State *copy = fresh.Thread();
    if (!savedRegistered)
    {
      // The running local function cannot be named: the record does not fit.
      EXPECT_EQ(Restore(copy, record), LUA_ORVEL_EFORMAT);
      continue;
    }
    ASSERT_EQ(Restore(copy, record), LUA_ORVEL_OK);
    Step done = Resume(copy, 0);
    EXPECT_EQ(done.status, 0) << done;
    EXPECT_EQ(done.values, std::vector<std::string>{"6"});
    EXPECT_EQ(Global(fresh.L, "trace"), "awake;end;");

    // Not registered where it is restored: the local function is not found either.
    State plain;
    RunChunk(plain.L, kLocalChunk, false);
    EXPECT_EQ(Restore(plain.Thread(), record), LUA_ORVEL_EFORMAT);
  }

  // An older record of a global function restores into a registered chunk's state.
  State older(kCoroutineRecordScripts);
  lua_State *co = older.Start("t_Run", {5});
  ASSERT_EQ(Resume(co, 1).status, LUA_YIELD);
  std::vector<uint8_t> record = Save(co);
  State registered;
  ASSERT_EQ(luaL_loadstring(registered.L, kCoroutineRecordScripts), 0);
  ASSERT_EQ(lua_orvel_registerchunk(registered.L), LUA_ORVEL_OK);
  ASSERT_EQ(lua_pcall(registered.L, 0, 0, 0), 0);
  lua_State *copy = registered.Thread();
  ASSERT_EQ(Restore(copy, record), LUA_ORVEL_OK);
  EXPECT_EQ(Resume(copy, 0).status, LUA_YIELD);
  EXPECT_EQ(lua_orvel_registerchunk(registered.L), LUA_ORVEL_ESTATE);  // nothing on the stack
}

// What the record cannot carry: bytes after a zero in a string, user values, and which values
// are the same one (a closure's upvalue and the local it shares, a table holding itself).
TEST(CoroutineRecord, FormatLimitsComeBackAsDocumented)
{
  State world(kCoroutineRecordScripts);
  ASSERT_EQ(world.Run(R"(
    function t_Limits()
      local zero = "before\0after"
      local user = NewUser()
      local light = LightUser()
      local count = 0
      local function bump() count = count + 1; return count end
      local t = { n = 1 }
      t.self = t
      local function down(n) if n > 0 then return down(n - 1) end return "done" end
      Sleep()
      return zero, user, light, bump(), count, t.self, t.n, down(0)
    end)"),
            "");
  lua_State *co = world.Start("t_Limits", {});
  ASSERT_EQ(Resume(co, 0).status, LUA_YIELD);
  std::vector<uint8_t> record = Save(co);
  lua_State *copy = world.Thread();
  ASSERT_EQ(Restore(copy, record), LUA_ORVEL_OK);

  EXPECT_EQ(Resume(co, 0).values,
            (std::vector<std::string>{"'before" + std::string(1, '\0') + "after'", "userdata",
                                      "userdata", "1", "1", "table", "1", "'done'"}));
  EXPECT_EQ(Resume(copy, 0).values, (std::vector<std::string>{"'before'", "nil", "nil", "1", "0",
                                                              "nil", "1", "'done'"}));
}

TEST(CoroutineRecord, SaveRefusesWhatTheRecordCannotHold)
{
  State world(kCoroutineRecordScripts);
  // The main thread, and a thread that died of an error.
  luatest::Save(world.L, LUA_ORVEL_ESTATE);
  lua_State *dead = world.Start("t_Fails", {});
  ASSERT_EQ(Resume(dead, 0).status, LUA_ERRRUN);
  luatest::Save(dead, LUA_ORVEL_ESTATE);

  // A string too long for its 16-bit length, and values nested deeper than the reader takes.
  lua_State *co = world.Thread();
  std::string longText(40000, 'x');
  lua_pushlstring(co, longText.data(), longText.size());
  luatest::Save(co, LUA_ORVEL_ETOOBIG);
  lua_settop(co, 0);
  lua_newtable(co);
  lua_pushvalue(co, -1);
  for (int i = 0; i < 300; ++i)
  {
    lua_newtable(co);
    lua_pushvalue(co, -1);
    lua_rawseti(co, -3, 1);
    lua_remove(co, -2);
  }
  luatest::Save(co, LUA_ORVEL_ETOOBIG);

  // A writer that fails.
  lua_settop(co, 0);
  lua_pushnumber(co, 1);
  auto refuse = [](void const *, size_t, void *) { return 1; };
  EXPECT_EQ(lua_orvel_savethread(co, refuse, nullptr), LUA_ORVEL_EWRITE);
}

TEST(CoroutineRecord, ResetMakesThreadsReusable)
{
  State world(kCoroutineRecordScripts);
  ASSERT_EQ(world.Run(R"(
    function t_Capture()
      local hidden = 41
      t_Getter = function() hidden = hidden + 1; return hidden end
      Sleep()
    end)"),
            "");

  // A thread that died of an error starts another function after a reset.
  lua_State *dead = world.Start("t_Fails", {});
  ASSERT_EQ(Resume(dead, 0).status, LUA_ERRRUN);
  ASSERT_EQ(lua_orvel_resetthread(dead), LUA_ORVEL_OK);
  EXPECT_EQ(lua_status(dead), 0);
  EXPECT_EQ(lua_gettop(dead), 0);
  lua_getglobal(dead, "t_Twice");
  lua_pushnumber(dead, 4);
  EXPECT_EQ(Resume(dead, 1).values, std::vector<std::string>{"8"});

  // A suspended thread whose local is still shared with a closure: the reset closes the
  // upvalue, so the closure keeps the value when the stack is cleared.
  lua_State *suspended = world.Start("t_Capture", {});
  ASSERT_EQ(Resume(suspended, 0).status, LUA_YIELD);
  ASSERT_EQ(lua_orvel_resetthread(suspended), LUA_ORVEL_OK);
  EXPECT_EQ(lua_gettop(suspended), 0);
  lua_gc(world.L, LUA_GCCOLLECT, 0);
  lua_getglobal(world.L, "t_Getter");
  ASSERT_EQ(lua_pcall(world.L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(world.L, -1), 42);
  lua_settop(world.L, 0);
  lua_getglobal(suspended, "t_Twice");
  lua_pushnumber(suspended, 5);
  EXPECT_EQ(Resume(suspended, 1).values, std::vector<std::string>{"10"});

  EXPECT_EQ(lua_orvel_resetthread(world.L), LUA_ORVEL_ESTATE);
  EXPECT_EQ(lua_orvel_restorebuffer(world.L, "", 0, nullptr), LUA_ORVEL_ESTATE);
}

// A thread reset after a deep run (its stack grown, a deep sleep, varargs, an error, the
// collector run between) takes up any function as a thread never used does: the same steps,
// and the same record wherever it sleeps, but for the size its stack has (grown, it shrinks
// only as the collector halves it).
TEST(CoroutineRecord, AResetThreadRunsAsANewOne)
{
  auto const withoutStackSize = [](std::vector<uint8_t> record) {
    // magic, version, stack size, top, base, stack end: 16 bits each
    if (record.size() >= 12)
      record[4] = record[5] = record[10] = record[11] = 0;
    return record;
  };
  State world(kCoroutineRecordScripts);
  ASSERT_EQ(world.Run(R"(
    function t_Deep(n, ...)
      local a, b, c, d, e = n, n + 1, "d" .. n, { n }, n * 2
      if n > 0 then return t_Deep(n - 1, a, b, c, d, e, ...) end
      Sleep(#{ ... })
      return #{ ... }, a, b, c
    end
    function t_Unset(v)
      local x, y, z
      local t = {}
      Sleep(v)
      local w
      return v, x, y, z, w, #t
    end)"),
            "");
  lua_State *used = world.Start("t_Deep", {40});
  ASSERT_EQ(Resume(used, 1).status, LUA_YIELD);
  ASSERT_EQ(lua_orvel_resetthread(used), LUA_ORVEL_OK);
  lua_getglobal(used, "t_Fails");
  ASSERT_EQ(Resume(used, 0).status, LUA_ERRRUN);
  ASSERT_EQ(lua_orvel_resetthread(used), LUA_ORVEL_OK);

  struct Probe
  {
    char const *function;
    std::initializer_list<double> args;
  };
  Probe const probes[] = {
      {"t_Unset", {3}}, {"t_Deep", {2}}, {"t_Varargs", {4, 5, 6}}, {"t_Run", {1}}, {"t_Loop", {3}}};
  for (Probe const &probe : probes)
  {
    lua_gc(world.L, LUA_GCCOLLECT, 0);
    lua_State *fresh = world.Start(probe.function, probe.args);
    lua_getglobal(used, probe.function);
    for (double a : probe.args)
      lua_pushnumber(used, a);
    int count = static_cast<int>(probe.args.size());
    for (int step = 0;; ++step)
    {
      Step const expected = Resume(fresh, count);
      EXPECT_EQ(Resume(used, count), expected) << probe.function << " step " << step;
      count = 0;
      if (expected.status != LUA_YIELD)
        break;
      EXPECT_EQ(withoutStackSize(Save(used)), withoutStackSize(Save(fresh)))
          << probe.function << " step " << step;
      lua_gc(world.L, LUA_GCCOLLECT, 0);
    }
    ASSERT_EQ(lua_orvel_resetthread(used), LUA_ORVEL_OK);
  }
}

}  // namespace
