// The call context and argument rules shared by every native script function.
#include "playcore/ScriptHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include "PlaycoreScript.h"
#include "kernel/Core.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::playcore {

namespace {

// Main thread only: rewritten by every call, given back by the function scope when it returns.
st_ScriptCallContext g_Context;

// An index above int's range would turn negative in the cast, and Lua reads negative indices from
// the top of the stack or as pseudo-indices. Such an index counts as a missing argument instead.
int ArgType(lua_State* state, unsigned int index) {
  return index > static_cast<unsigned int>(std::numeric_limits<int>::max())
             ? LUA_TNONE
             : lua_type(state, static_cast<int>(index));
}

bool IsNumber(lua_State* state, unsigned int index) {
  // ArgType runs first, so lua_isnumber never sees an index that does not fit an int. Strings pass
  // if Lua can convert them: "12" is a number here, "abc" is not.
  int const type = ArgType(state, index);
  return (type == LUA_TNUMBER || type == LUA_TSTRING) &&
         lua_isnumber(state, static_cast<int>(index));
}

// Truncated toward zero and held within int's range; NaN gives 0.
int ToInt(double value) {
  // Only NaN differs from itself. This and the two range tests must come before the cast, because
  // converting a double that int cannot hold is undefined behaviour; 3e9 gives 2147483647.
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

shellkit::cl_LuaScriptMgr* Manager(lua_State* state) {
  // The manager tied to the state comes first; the node lookup is the fallback, also for GetThis,
  // which has no state to pass.
  if (shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::FromLuaState(state))
    return manager;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr")) : nullptr;
}

// Lua enters every registered function here. The closure's one upvalue points to the table entry,
// which tells which native function to run.
int CallFunction(lua_State* state) {
  auto const* function =
      static_cast<st_ScriptFunction const*>(lua_touserdata(state, lua_upvalueindex(1)));
  // The scope must exist before the native function runs, as the argument readers and getters use
  // the context it fills in. It ends after that function has returned.
  cl_ScriptFunctionScope scope(state, __FILE__, __LINE__);
  return function->m_Function(state);
}

}  // namespace

void _Prolog(lua_State* state, char const*, unsigned int, bool) {
  shellkit::cl_LuaScriptMgr* manager = Manager(state);
  if (manager) manager->BeginCFunctionCall();
  shellkit::cl_LuaScript* script = manager ? manager->GetRunningScript() : nullptr;
  cl_ScriptRunContext* context =
      script ? DynamicCast<cl_ScriptRunContext>(script->GetThis()) : nullptr;
  if (!context) {
    // Clears every field. Otherwise a script without a run context would work with the object and
    // aliases of the call around it.
    g_Context = st_ScriptCallContext();
    return;
  }
  // The pointers are copied once per call; GetParamAlias uses this copy, so a holder changed on
  // the run context during the call is not seen until the next one.
  g_Context.m_pRunContext = context;
  g_Context.m_pScript = script;
  g_Context.m_pContextObject = context->GetObject();
  g_Context.m_pDataHolder = context->GetDataHolder();
  g_Context.m_pMeasure = context->GetMeasure();
}

void ScriptError(lua_State* state, char const* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting uses up a va_list, so the measuring pass works on a copy and the original is left
  // for the pass that writes.
  va_list copy;
  va_copy(copy, args);
  int const length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra byte is for the terminating zero, which falls on the string's own terminator: a text
  // of 5 characters passes a size of 6. A negative length, a format error, leaves the text empty.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  shellkit::cl_LuaScriptMgr* manager = Manager(state);
  if (manager && manager->RaiseError(text.c_str())) return;
  // Reached when there is no manager or it does not take the error, so the message is not lost.
  // The "%s" keeps percent signs in the text from being read as a format.
  services::cl_LogSystem::GetInstance()->LogWarning("%s", text.c_str());
}

double GetParamNumber(lua_State* state, unsigned int index, double def, bool mandatory) {
  if (IsNumber(state, index)) return lua_tonumber(state, static_cast<int>(index));
  if (mandatory) ScriptError(state, "wrong parameter %u - 'number' expected.", index);
  return def;
}

int GetParamInt(lua_State* state, unsigned int index, int def, bool mandatory) {
  if (IsNumber(state, index)) return ToInt(lua_tonumber(state, static_cast<int>(index)));
  if (mandatory) ScriptError(state, "wrong parameter %u - 'integer' expected.", index);
  return def;
}

float GetParamFloat(lua_State* state, unsigned int index, float def, bool mandatory) {
  if (IsNumber(state, index))
    return static_cast<float>(lua_tonumber(state, static_cast<int>(index)));
  if (mandatory) ScriptError(state, "wrong parameter %u - 'float' expected.", index);
  return def;
}

bool GetParamBool(lua_State* state, unsigned int index, bool def, bool mandatory) {
  // Lua's own truth rules are not applied: numbers, strings and nil give the default, not true or
  // false by their value.
  if (ArgType(state, index) == LUA_TBOOLEAN)
    return lua_toboolean(state, static_cast<int>(index)) != 0;
  if (mandatory) ScriptError(state, "wrong parameter %u - 'boolean' expected.", index);
  return def;
}

char const* GetParamString(lua_State* state, unsigned int index, char const* def, bool mandatory) {
  int const type = ArgType(state, index);
  // The text belongs to the Lua state and is valid only while the value stays on the stack. For a
  // number, lua_tostring also changes the stack slot itself to a string.
  if (type == LUA_TSTRING || type == LUA_TNUMBER)
    return lua_tostring(state, static_cast<int>(index));
  if (mandatory) ScriptError(state, "wrong parameter %u - 'string' expected.", index);
  return def;
}

cl_RootRef* GetParamAlias(lua_State* state, unsigned int index, cl_RootRef* def, bool mandatory) {
  int const type = ArgType(state, index);
  // Numbers are accepted as names: 5 is looked up as "5".
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    if (mandatory) ScriptError(state, "wrong parameter %u - 'alias' expected.", index);
    return def;
  }
  char const* name = lua_tostring(state, static_cast<int>(index));
  // An empty name stands for the context object. A name that is not found never falls back to it,
  // but goes on to the error and the default.
  if (*name) {
    if (g_Context.m_pDataHolder)
      if (cl_RootRef* object = g_Context.m_pDataHolder->GetAlias(name)) return object;
  } else if (g_Context.m_pContextObject) {
    return g_Context.m_pContextObject;
  }
  if (mandatory) ScriptError(state, "no alias object with the name %s found", name);
  return def;
}

cl_ScriptRunContext* GetScriptRunContext() { return g_Context.m_pRunContext; }
shellkit::cl_LuaScript* GetRunningScript() { return g_Context.m_pScript; }
cl_RootRef* GetContextObject() { return g_Context.m_pContextObject; }
cl_AliasDataHolder* GetDataHolder() { return g_Context.m_pDataHolder; }
cl_Measure* GetMeasure() { return g_Context.m_pMeasure; }

// Asks the manager for the script running now instead of reading g_Context, so it also works where
// _Prolog cleared the context because the script's object is no run context.
cl_RootRef* GetThis() {
  shellkit::cl_LuaScriptMgr* manager = Manager(nullptr);
  shellkit::cl_LuaScript* script = manager ? manager->GetRunningScript() : nullptr;
  return script ? script->GetThis() : nullptr;
}

// The old context is copied in the initializer list, before _Prolog overwrites it.
cl_ScriptFunctionScope::cl_ScriptFunctionScope(lua_State* state, char const* file,
                                               unsigned int line)
    : m_Saved(g_Context) {
  _Prolog(state, file, line, false);
}

// Makes nested calls work: if a native function starts another script, that script's calls replace
// the context, and the outer function finds its own again afterwards.
cl_ScriptFunctionScope::~cl_ScriptFunctionScope() { g_Context = m_Saved; }

void RegisterScriptFunctions(lua_State* state, std::span<st_ScriptFunction const> functions) {
  for (st_ScriptFunction const& function : functions) {
    // Only the entry's address is stored, so the table behind `functions` must outlive the Lua
    // state.
    lua_pushlightuserdata(state, const_cast<st_ScriptFunction*>(&function));
    lua_pushcclosure(state, &CallFunction, 1);
    // Takes the closure off the stack, which ends each round as it began. A name registered twice
    // keeps the later function.
    lua_setglobal(state, function.m_Name);
  }
}

namespace script {

// Cuts and limits like GetParamInt, but is always mandatory, and its error asks for a 'number'.
int GetParamTruncated(lua_State* state, unsigned int index, int def) {
  return ToInt(GetParamNumber(state, index, def, true));
}

}  // namespace script

}  // namespace yarvo::playcore
