// tolua++ runs against our Lua: a user type is registered, pushed, and checked again, and a
// value of the wrong type is refused with tolua's argument error.
#include <gtest/gtest.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "tolua++.h"

namespace {

struct Counter
{
  int value = 0;
};

int CounterAdd(lua_State *L)
{
  tolua_Error error;
  // Argument 1 is the object the method is called on, argument 2 the number to add. The test stops
  // at the first mismatch, so the error record describes exactly the argument that failed.
  if (!tolua_isusertype(L, 1, "Counter", 0, &error) || !tolua_isnumber(L, 2, 0, &error))
  {
    // The "#f" prefix makes tolua append the argument's position, its actual type and the expected
    // type to the text. The call raises a Lua error and does not come back here.
    tolua_error(L, "#ferror in function 'Add'.", &error);
    return 0;
  }
  auto *counter = static_cast<Counter *>(tolua_tousertype(L, 1, nullptr));
  counter->value += static_cast<int>(tolua_tonumber(L, 2, 0));
  tolua_pushnumber(L, counter->value);
  return 1;
}

int OpenCounter(lua_State *L)
{
  tolua_open(L);
  tolua_usertype(L, "Counter");
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "Counter", "Counter", "", nullptr);
  tolua_beginmodule(L, "Counter");
  tolua_function(L, "Add", CounterAdd);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 0;
}

TEST(Tolua, UserTypeRoundTripAndArgumentError)
{
  lua_State *L = luaL_newstate();
  lua_pushcfunction(L, OpenCounter);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);

  Counter counter;
  // Lua gets only a pointer to this local object, so the additions made by the script show up in
  // counter.value.
  tolua_pushusertype(L, &counter, "Counter");
  lua_setglobal(L, "c");
  // The calls return the running totals 2 and 5, so the sum is 7 while the counter ends at 5.
  ASSERT_EQ(luaL_dostring(L, "return c:Add(2) + c:Add(3)"), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -1), 7);
  EXPECT_EQ(counter.value, 5);
  lua_pop(L, 1);

  // With a dot instead of a colon, the number 1 lands where the Counter is expected.
  ASSERT_NE(luaL_dostring(L, "c.Add(1, 2)"), 0);
  std::string message = lua_tostring(L, -1);
  EXPECT_NE(message.find("error in function 'Add'"), std::string::npos) << message;
  EXPECT_NE(message.find("Counter"), std::string::npos) << message;
  lua_close(L);
}

}  // namespace
