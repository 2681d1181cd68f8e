// Records from a savegame are outside input: truncated, corrupted or lying records are refused
// without reading past their bytes, the thread is left reset, and a record that is accepted
// can be resumed without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LuaFixture.h"

namespace {

using luatest::Restore;
using luatest::Resume;
using luatest::State;

char const *const kMalformedRecordScripts = R"(
function m_Inner(a)
  local t = { 1, 2, 3, k = "v" }
  local s = string.rep("z", 300)
  Sleep(1)
  return a + #t + #s
end
function m_Run(x)
  local r = m_Inner(x)
  Sleep(2)
  return r
end
)";

std::vector<uint8_t> SuspendedRecord(State &world)
{
  lua_State *co = world.Start("m_Run", {4});
  EXPECT_EQ(Resume(co, 1).status, LUA_YIELD);
  return luatest::Save(co);
}

void ExpectReset(lua_State *co)
{
  EXPECT_EQ(lua_status(co), 0);
  EXPECT_EQ(lua_gettop(co), 0);
}

// Stops a restored coroutine that runs away, as a corrupted program counter could make it.
void StopAfterManyInstructions(lua_State *L, lua_Debug *)
{
  luaL_error(L, "too many instructions");
}

void ResumeBounded(lua_State *co)
{
  lua_sethook(co, StopAfterManyInstructions, LUA_MASKCOUNT, 100000);
  for (int i = 0; i < 4 && Resume(co, 0).status == LUA_YIELD; ++i)
  {
  }
}

TEST(MalformedRecord, EveryTruncationIsRefusedAndLeavesTheThreadReset)
{
  State world(kMalformedRecordScripts);
  std::vector<uint8_t> record = SuspendedRecord(world);
  lua_State *co = world.Thread();
  for (size_t size = 0; size < record.size(); ++size)
  {
    std::vector<uint8_t> part(record.begin(), record.begin() + static_cast<long>(size));
    int status = Restore(co, part);
    ASSERT_TRUE(status == LUA_ORVEL_ETRUNCATED || status == LUA_ORVEL_EFORMAT)
        << "size " << size << ": " << status;
    ExpectReset(co);
  }
  ASSERT_EQ(Restore(co, record), LUA_ORVEL_OK);
  EXPECT_EQ(Resume(co, 0).status, LUA_YIELD);
}

TEST(MalformedRecord, CorruptedBytesNeverBreakTheInterpreter)
{
  State world(kMalformedRecordScripts);
  std::vector<uint8_t> record = SuspendedRecord(world);
  for (size_t at = 0; at < record.size(); ++at)
    for (uint8_t mask : {0x01, 0x10, 0x80, 0xff})
    {
      std::vector<uint8_t> bad = record;
      bad[at] ^= mask;
      lua_State *co = world.Thread();
      if (Restore(co, bad) == LUA_ORVEL_OK)
        ResumeBounded(co);
      else
        ExpectReset(co);
      lua_settop(world.L, 0);
    }
  lua_gc(world.L, LUA_GCCOLLECT, 0);
}

void Put16(std::vector<uint8_t> &out, int v)
{
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

// A record with the header, slot 0 and the given bytes as the one value of slot 1.
std::vector<uint8_t> WithValue(std::vector<uint8_t> const &value, int levels = 0)
{
  std::vector<uint8_t> out;
  for (int v : {0x0815, 2, 45, 2, 1, 39})
    Put16(out, v);
  out.push_back(0);
  out.insert(out.end(), value.begin(), value.end());
  Put16(out, levels);
  return out;
}

std::vector<uint8_t> Nested(int depth)
{
  std::vector<uint8_t> out;
  for (int i = 0; i < depth; ++i)
    out.insert(out.end(), {5, 0, 1, 0, 0, 0, 0});  // a table whose one array slot is the next
  out.push_back(0);
  for (int i = 0; i < depth; ++i)
    out.insert(out.end(), {0, 0});  // the one free node
  return out;
}

struct BadCase
{
  char const *name;
  std::vector<uint8_t> bytes;
  int expected;
};

TEST(MalformedRecord, LyingFieldsAreRefused)
{
  std::vector<uint8_t> header;
  for (int v : {0x0815, 2, 45})
    Put16(header, v);
  std::vector<BadCase> cases = {
      {"string longer than the record", WithValue({4, 0x30, 0x75, 'a', 'b', 'c'}),
       LUA_ORVEL_ETRUNCATED},
      {"negative string length", WithValue({4, 0xff, 0xff}), LUA_ORVEL_EFORMAT},
      {"array part of four billion", WithValue({5, 0, 0xff, 0xff, 0xff, 0xff, 0}),
       LUA_ORVEL_EFORMAT},
      {"hash part of 2^40 nodes", WithValue({5, 0, 0, 0, 0, 0, 40}), LUA_ORVEL_EFORMAT},
      {"array part larger than its values", WithValue({5, 0, 0, 0, 0, 1, 0, 3}),
       LUA_ORVEL_ETRUNCATED},
      {"unknown tag", WithValue({9}), LUA_ORVEL_EFORMAT},
      {"unknown function kind", WithValue({6, 2}), LUA_ORVEL_EFORMAT},
      {"unknown path kind", WithValue({6, 0, 0, 1, 0, 'x', 4}), LUA_ORVEL_EFORMAT},
      {"chunk name longer than the record", WithValue({6, 0, 0, 0, 0, 3, 0x30, 0x75, 'a'}),
       LUA_ORVEL_ETRUNCATED},
      {"negative chunk name length", WithValue({6, 0, 0, 0, 0, 3, 0xff, 0xff}), LUA_ORVEL_EFORMAT},
      {"nesting deeper than any saved one", WithValue(Nested(5000)), LUA_ORVEL_EFORMAT},
      {"one level only", WithValue({0}, 1), LUA_ORVEL_EFORMAT},
      {"levels beyond the interpreter's limit", WithValue({0}, 30000), LUA_ORVEL_EFORMAT},
      {"many levels and no bytes for them", WithValue({0}, 1000), LUA_ORVEL_ETRUNCATED},
      {"negative top", [&] {
         auto b = header;
         Put16(b, -5);
         return b;
       }(),
       LUA_ORVEL_EFORMAT},
      {"base above top", [&] {
         auto b = header;
         Put16(b, 1);  // top
         Put16(b, 4);  // base
         Put16(b, 39);
         return b;
       }(),
       LUA_ORVEL_EFORMAT},
      {"empty", {}, LUA_ORVEL_ETRUNCATED},
  };
  State world(kMalformedRecordScripts);
  for (auto const &c : cases)
  {
    lua_State *co = world.Thread();
    EXPECT_EQ(Restore(co, c.bytes), c.expected) << c.name;
    ExpectReset(co);
  }
}

// An empty text may be the first one a record holds, before the scratch buffer for texts
// exists; it is restored like any other. The first record is ten bytes of the older layout: top
// 1, one Lua function without upvalues whose prototype has no name and no parent, no levels.
TEST(MalformedRecord, EmptyFirstTextsAreRestored)
{
  State world(kMalformedRecordScripts);
  lua_State *co = world.Thread();
  EXPECT_EQ(Restore(co, {1, 0, 6, 0, 0, 0, 0, 0, 0, 0}), LUA_ORVEL_OK);
  EXPECT_EQ(lua_gettop(co), 0);  // the nameless prototype is no global: the slot is nil

  co = world.Thread();
  ASSERT_EQ(Restore(co, WithValue({4, 0, 0})), LUA_ORVEL_OK);
  ASSERT_EQ(lua_gettop(co), 1);
  EXPECT_EQ(lua_type(co, 1), LUA_TSTRING);
  EXPECT_STREQ(lua_tostring(co, 1), "");
}

// A table key may be any number, however far outside the integers the table's array part
// uses; it is kept as a hash key like any other.
TEST(MalformedRecord, HugeNumberKeysAreRestored)
{
  std::vector<uint8_t> table = {5, 0, 0, 0, 0, 0, 0, 3};  // no array part, one node, a number key
  double const key = -3.1e145;
  uint8_t bits[8];
  std::memcpy(bits, &key, sizeof bits);
  table.insert(table.end(), bits, bits + 8);
  table.insert(table.end(), {1, 1});  // the value true
  State world(kMalformedRecordScripts);
  lua_State *co = world.Thread();
  ASSERT_EQ(Restore(co, WithValue(table)), LUA_ORVEL_OK);
  ASSERT_EQ(lua_type(co, 1), LUA_TTABLE);
  lua_pushnumber(co, key);
  lua_rawget(co, 1);
  EXPECT_TRUE(lua_toboolean(co, -1));
}

// A record whose functions are not defined in the state it is read into: the values become
// nil, and since the suspended levels cannot run without their functions, the record is refused.
TEST(MalformedRecord, LevelsWhoseFunctionsAreMissingAreRefused)
{
  State world(kMalformedRecordScripts);
  std::vector<uint8_t> record = SuspendedRecord(world);
  State empty;
  lua_State *co = empty.Thread();
  EXPECT_EQ(Restore(co, record), LUA_ORVEL_EFORMAT);
  ExpectReset(co);

  // A renamed function is not found either.
  State renamed(R"(
    function m_Other(a) Sleep(1) return a end
    function m_Run(x) local r = m_Other(x) Sleep(2) return r end)");
  co = renamed.Thread();
  EXPECT_EQ(Restore(co, record), LUA_ORVEL_EFORMAT);
}

}  // namespace
