// The generic part of the declarative script bindings: argument checks and errors as tolua
// has them, the closures that carry a method's table entry, and the reading and pushing of
// values for the thunks.
#include "shellkit/ScriptBinding.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "script/KeptNames.h"
#include "script/LuaInternal.h"

extern "C" {
#include "tolua++.h"
}

namespace yarvo::shellkit {

namespace {

static_assert(sizeof(binding_detail::st_ArgError) == sizeof(tolua_Error) &&
                  offsetof(binding_detail::st_ArgError, m_Index) == offsetof(tolua_Error, index) &&
                  offsetof(binding_detail::st_ArgError, m_Array) == offsetof(tolua_Error, array) &&
                  offsetof(binding_detail::st_ArgError, m_Type) == offsetof(tolua_Error, type),
              "st_ArgError mirrors tolua_Error");

tolua_Error* AsTolua(binding_detail::st_ArgError& error) {
  return reinterpret_cast<tolua_Error*>(&error);
}

void RefuseUserType(int index, char const* type, tolua_Error* error) {
  error->index = index;
  error->array = 0;
  error->type = type;
}

}  // namespace

// tolua's check of a user value (not optional), call for call, with the names it would intern
// read back kept, the collector's checks of the pushes left out made where they stood. Values
// other than user values, and classes the names do not keep, go to tolua itself. A position
// counted from the top is made absolute for the reads: tolua reads it again after pushing.
int IsUserType(lua_State* state, int index, char const* type, tolua_Error* error) {
  if (lua_type(state, index) == LUA_TNIL) return 1;
  cl_KeptNames* names = lua_isuserdata(state, index) ? cl_KeptNames::Of(state) : nullptr;
  if (!names) return tolua_isusertype(state, index, type, 0, error);
  int const at = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index;
  if (!lua_getmetatable(state, at)) {
    RefuseUserType(index, type, error);
    return 0;
  }
  lua_rawget(state, LUA_REGISTRYINDEX);  // the name of the value's class
  char const* name = lua_tolstring(state, -1, nullptr);
  bool const same = name && std::strcmp(name, type) == 0;
  lua_settop(state, -2);
  if (same) return 1;
  // Is it of a class derived from the type?
  cl_KeptNames::st_Type const* bound = names->FindType(state, type);
  if (!bound) return tolua_isusertype(state, index, type, 0, error);
  lua_orvel_checkgc(state);
  names->Push(state, cl_KeptNames::EN_NAME_TOLUA_SUPER);
  lua_rawget(state, LUA_REGISTRYINDEX);
  lua_getmetatable(state, at);
  lua_rawget(state, -2);
  if (lua_type(state, -1) != LUA_TTABLE) {
    // tolua leaves the two values on the stack here.
    RefuseUserType(index, type, error);
    return 0;
  }
  lua_orvel_checkgc(state);
  cl_KeptNames::PushName(state, *bound);
  lua_rawget(state, -2);
  bool const derived = lua_toboolean(state, -1) != 0;
  lua_settop(state, -4);
  if (derived) return 1;
  RefuseUserType(index, type, error);
  return 0;
}

namespace {

bool ArgumentFits(lua_State* state, int index, st_ScriptArg const& arg, tolua_Error* error) {
  switch (arg.m_Kind) {
    case EN_ARG_STRING:
      return tolua_isstring(state, index, 0, error) != 0;
    case EN_ARG_NUMBER:
      return tolua_isnumber(state, index, 0, error) != 0;
    case EN_ARG_BOOLEAN:
      return tolua_isboolean(state, index, 0, error) != 0;
    case EN_ARG_OBJECT:
      return IsUserType(state, index, arg.m_Type, error) != 0;
    case EN_ARG_NONE:
      break;
  }
  return false;
}

}  // namespace

void OpenScriptBinding(lua_State* state) {
  tolua_open(state);
  lua_pushnil(state);
  lua_setglobal(state, "tolua");
}

void DeclareScriptClasses(lua_State* state, std::span<st_ScriptClass const> classes) {
  for (st_ScriptClass const& bound : classes) tolua_usertype(state, bound.m_Name);
  tolua_module(state, nullptr, 0);
  tolua_beginmodule(state, nullptr);
  for (st_ScriptClass const& bound : classes)
    tolua_cclass(state, bound.m_Name, bound.m_Name, bound.m_Base, nullptr);
  tolua_endmodule(state);
}

// ---- values for the thunks

char const* cl_ScriptCall::GetString(int index) const {
  return tolua_tostring(m_State, index + m_Offset, nullptr);
}

double cl_ScriptCall::GetNumber(int index) const {
  return tolua_tonumber(m_State, index + m_Offset, 0);
}

int cl_ScriptCall::GetInt(int index) const {
  double n = GetNumber(index);
  if (!(n == n)) return 0;
  if (n >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (n <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(n);
}

float cl_ScriptCall::GetFloat(int index) const { return static_cast<float>(GetNumber(index)); }

bool cl_ScriptCall::GetBoolean(int index) const {
  return tolua_toboolean(m_State, index + m_Offset, 0) != 0;
}

cl_Root* cl_ScriptCall::GetObject(int index) const {
  return static_cast<cl_Root*>(tolua_tousertype(m_State, index + m_Offset, nullptr));
}

void cl_ScriptCall::PushNumber(double value) {
  tolua_pushnumber(m_State, value);
  ++m_Results;
}

void cl_ScriptCall::PushString(char const* value) {
  tolua_pushstring(m_State, value);
  ++m_Results;
}

void cl_ScriptCall::PushBoolean(bool value) {
  lua_pushboolean(m_State, value);
  ++m_Results;
}

void cl_ScriptCall::PushObject(cl_Root* object, char const* type) {
  ::yarvo::shellkit::PushObject(m_State, object, type);
  ++m_Results;
}

void cl_ScriptCall::PushNil() {
  lua_pushnil(m_State);
  ++m_Results;
}

// ---- the wrapper's helpers

namespace binding_detail {

st_Upvalues GetUpvalues(lua_State* state) {
  return {lua_touserdata(state, lua_upvalueindex(1)),
          static_cast<int>(lua_tointeger(state, lua_upvalueindex(2))),
          lua_tostring(state, lua_upvalueindex(3))};
}

bool ArgumentsFit(lua_State* state, char const* type, st_ScriptArg const* args,
                  st_ArgError& error) {
  tolua_Error* toluaError = AsTolua(error);
  // tolua takes nil for any user type; as self it does not fit.
  if (lua_isnil(state, 1)) {
    error.m_Index = 1;
    error.m_Array = 0;
    error.m_Type = type;
    return false;
  }
  if (!IsUserType(state, 1, type, toluaError)) return false;
  int index = 2;
  for (int i = 0; i < kMaxScriptArgs && args[i].m_Kind != EN_ARG_NONE; ++i, ++index)
    if (!ArgumentFits(state, index, args[i], toluaError)) return false;
  return tolua_isnoobj(state, index, toluaError) != 0;
}

cl_Root* GetSelf(lua_State* state) {
  return static_cast<cl_Root*>(tolua_tousertype(state, 1, nullptr));
}

void RaiseArgumentError(lua_State* state, char const* method, st_ArgError& error) {
  lua_pushfstring(state, "#ferror in function '%s'.", method);
  tolua_error(state, lua_tostring(state, -1), AsTolua(error));
  for (;;) {
  }  // tolua_error does not return
}

void RaiseInvalidSelf(lua_State* state, char const* method) {
  lua_pushfstring(state, "invalid 'self' in function '%s'", method);
  tolua_error(state, lua_tostring(state, -1), nullptr);
  for (;;) {
  }  // tolua_error does not return
}

bool SameName(char const* a, char const* b) { return std::strcmp(a, b) == 0; }

void Register(lua_State* state, char const* type, char const* name, void const* table, int index,
              fn_Wrapper wrapper) {
  tolua_beginmodule(state, nullptr);
  tolua_beginmodule(state, type);
  lua_pushstring(state, name);
  lua_pushlightuserdata(state, const_cast<void*>(table));
  lua_pushinteger(state, index);
  lua_pushstring(state, type);
  lua_pushcclosure(state, wrapper, 3);
  lua_rawset(state, -3);
  tolua_endmodule(state);
  tolua_endmodule(state);
}

}  // namespace binding_detail

// ---- global functions

namespace {

bool GlobalArgumentsFit(lua_State* state, st_ScriptArg const* args, tolua_Error* error) {
  int index = 1;
  for (int i = 0; i < kMaxScriptArgs && args[i].m_Kind != EN_ARG_NONE; ++i, ++index)
    if (!ArgumentFits(state, index, args[i], error)) return false;
  return tolua_isnoobj(state, index, error) != 0;
}

// The one wrapper of every bound global; upvalues: the table and the entry's position. No
// object with a destructor lives in this frame (errors leave it by a long jump).
int CallGlobal(lua_State* state) {
  auto const* functions =
      static_cast<st_ScriptGlobal const*>(lua_touserdata(state, lua_upvalueindex(1)));
  int const called = static_cast<int>(lua_tointeger(state, lua_upvalueindex(2)));
  binding_detail::st_ArgError error;
  for (int i = called; i >= 0; --i) {
    st_ScriptGlobal const& function = functions[i];
    if (i != called && !binding_detail::SameName(function.m_Name, functions[called].m_Name))
      continue;
    if (!GlobalArgumentsFit(state, function.m_Args, AsTolua(error))) continue;
    cl_ScriptCall call(state, 1);
    function.m_Thunk(call);
    return call.GetResultCount();
  }
  binding_detail::RaiseArgumentError(state, functions[called].m_Name, error);
}

}  // namespace

void BindScriptGlobals(lua_State* state, std::span<st_ScriptGlobal const> functions) {
  for (size_t i = 0; i < functions.size(); ++i) {
    lua_pushlightuserdata(state, const_cast<st_ScriptGlobal*>(functions.data()));
    lua_pushinteger(state, static_cast<int>(i));
    lua_pushcclosure(state, &CallGlobal, 2);
    lua_setglobal(state, functions[i].m_Name);
  }
}

}  // namespace yarvo::shellkit
