// The core script functions every script may call: loading other files, suspending the
// script (sleep, wait for a message, stop), reaching engine objects, logging and typing.
// A call with unfitting arguments returns nothing and the script goes on.
#include <cstring>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "kernel/PropertyID.h"
#include "script/KeptNames.h"
#include "script/LuaInternal.h"
#include "services/Log.h"
#include "shellkit/LuaDebugState.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "tolua++.h"
}

namespace yarvo::shellkit {

using services::cl_LogSystem;

namespace {

// The running script when it is a scheduled one running on this very coroutine: only such a
// script may be suspended.
cl_LuaScript* SuspendableScript(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  cl_LuaScript* script = manager ? manager->GetRunningScript() : nullptr;
  // A coroutine that the script made for itself has another lua_State; a yield there would go to
  // the script's own resume call and not to the scheduler, so it counts as not suspendable.
  if (!script || script->GetScheduleType() == i_Script::EN_SCHEDULE_UNSCHEDULED ||
      script->GetLuaState() != state)
    return nullptr;
  return script;
}

int Include(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  bool loaded = false;
  // The count is tested first because index -1 names no value on an empty stack. Unfitting
  // arguments answer false here, so a script can always test the result.
  if (manager && lua_gettop(state) > 0 && lua_type(state, -1) == LUA_TSTRING &&
      lua_type(state, 1) == LUA_TSTRING)
    loaded = manager->LoadChunk(lua_tostring(state, 1)) != nullptr;
  lua_pushboolean(state, loaded);
  return 1;
}

int Sleep(lua_State* state) {
  if (!SuspendableScript(state)) return 0;
  double seconds = 0.1;
  // The last argument counts, and lua_isnumber also accepts text such as "2". A missing,
  // unreadable or too small time falls back to 0.1: Sleep(0) waits 0.1, Sleep(0.001) stays 0.001.
  if (lua_gettop(state) > 0 && lua_isnumber(state, -1)) {
    seconds = lua_tonumber(state, -1);
    if (seconds < 0.001) seconds = 0.1;
  }
  // Each suspending function yields a pair to whoever resumes the coroutine: a code (0 stop, 1
  // sleep, 2 wait for a message), then its operand. A new code must be known to the resuming side
  // too.
  lua_pushnumber(state, 1);
  lua_pushnumber(state, seconds);
  return lua_yield(state, 2);
}

int WaitForMessage(lua_State* state) {
  if (!SuspendableScript(state) || lua_gettop(state) == 0 || lua_type(state, -1) != LUA_TSTRING)
    return 0;
  lua_pushnumber(state, 2);
  // With the code pushed, the message name lies at -2. It is copied to the top so that the two
  // yielded values are the code and then the name.
  lua_pushvalue(state, -2);
  return lua_yield(state, 2);
}

int CoreFunctionsStop(lua_State* state) {
  if (!SuspendableScript(state)) return 0;
  lua_pushnumber(state, 0);
  // The operand means nothing for a stop; it only keeps the yielded pair complete.
  lua_pushnumber(state, 0);
  return lua_yield(state, 2);
}

// The engine object of a user value of the bound classes, or null.
cl_Root* ObjectArgument(lua_State* state, int index) {
  tolua_Error error;
  // The user value holds a bare address, so its bound type has to be checked before the cast gives
  // that address a class.
  if (!IsUserType(state, index, "cl_Root", &error)) return nullptr;
  return static_cast<cl_Root*>(tolua_tousertype(state, index, nullptr));
}

int FindNode(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  if (!manager || !core || lua_gettop(state) == 0 || lua_type(state, -1) != LUA_TSTRING) return 0;
  kernel::cl_CoreNode* node = core->FindNode(lua_tostring(state, -1), false);
  char const* type = manager->GetLuaUserType(node);
  // A node for which no script type is known is answered like a missing one: no result, which the
  // script reads as nil.
  if (!node || !type) return 0;
  PushObject(state, node, type);
  return 1;
}

// The holder and the property name of the three getters; null when they do not fit.
kernel::cl_PropertyHolder* HolderArgument(lua_State* state, char const*& name) {
  // The name sent back points into Lua's own string and stays valid only while that argument is on
  // the stack. It is not set when the arguments do not fit, so callers test the holder first.
  if (lua_type(state, 2) != LUA_TSTRING) return nullptr;
  tolua_Error error;
  if (!IsUserType(state, 1, "cl_PropertyHolder", &error)) return nullptr;
  name = lua_tostring(state, 2);
  // Two checks in a row: the bound type name from tolua, then the kernel's own class of the
  // object.
  return DynamicCast<kernel::cl_PropertyHolder>(
      static_cast<cl_Root*>(tolua_tousertype(state, 1, nullptr)));
}

// The holder's number property of that name, when it has one.
template <class T, bool (kernel::cl_PropertyHolder::*Get)(char const*, T&) const>
int CoreFunctionsGetNumber(lua_State* state) {
  char const* name = nullptr;
  kernel::cl_PropertyHolder* holder = HolderArgument(state, name);
  T value = 0;
  // The Get parameter's type picks the overload that tells by its bool whether the property
  // exists, so a missing one gives no result instead of a misleading 0.
  if (!holder || !(holder->*Get)(name, value)) return 0;
  lua_pushnumber(state, value);
  return 1;
}

int GetValueString(lua_State* state) {
  char const* name = nullptr;
  kernel::cl_PropertyHolder* holder = HolderArgument(state, name);
  kernel::cl_String value;
  // An empty string is treated like a missing property.
  if (!holder || !holder->GetValueString(name, value) || value.IsEmpty()) return 0;
  lua_pushstring(state, value);
  return 1;
}

int Cast(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  if (!manager || lua_gettop(state) == 0) return 0;
  // The first argument may be nil or an engine object, while the last one is the object returned.
  // With a single argument both are the same value.
  if (!lua_isnil(state, 1) && !ObjectArgument(state, 1)) return 0;
  auto* object = yarvo::DynamicCast<cl_RootRef>(ObjectArgument(state, -1));
  char const* type = manager->GetLuaUserType(object);
  if (!object || !type) return 0;
  // The object goes back under the type name the manager gives for it, not under the one it came
  // in with, so the script gains the methods of that class.
  PushObject(state, object, type);
  return 1;
}

// Script text is logged as it stands, never as a format.
void LogScriptText(lua_State* state, char const* tag, uint32_t colour) {
  if (lua_gettop(state) == 0 || lua_type(state, -1) != LUA_TSTRING) return;
  std::string line(tag);
  // The tag goes in front of the text: LogError("x") writes "@Script x". Numbers are not
  // converted; only a real string is logged.
  line += lua_tostring(state, -1);
  cl_LogSystem::GetInstance()->LogText(nullptr, colour, line.c_str());
}

int LogWarningFn(lua_State* state) {
  LogScriptText(state, "", services::EN_LOG_MESSAGE_WARNING);
  return 0;
}

int LogErrorFn(lua_State* state) {
  LogScriptText(state, "@Script ", services::EN_LOG_MESSAGE_ERROR);
  return 0;
}

int LogMessageFn(lua_State* state) {
  LogScriptText(state, "@Script ", 0);
  return 0;
}

// Reports only to an attached debugger, which then stops at the script's next line.
int Assert(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  // Only the boolean true passes. False, nil, a missing argument and even the number 1 are
  // reported; a second argument that is no string is handed on as null.
  if (manager && manager->GetDebugState() &&
      !(lua_type(state, 1) == LUA_TBOOLEAN && lua_toboolean(state, 1)))
    manager->GetDebugState()->Assert(lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2)
                                                                       : nullptr);
  return 0;
}

int LuaType(lua_State* state) {
  char const* name = "none";
  switch (lua_type(state, 1)) {
    case LUA_TNUMBER:
      name = "number";
      break;
    case LUA_TSTRING:
      // Text that reads as a number is called one: LuaType("12") gives "number", LuaType("a")
      // gives "string".
      name = lua_isnumber(state, 1) ? "number" : "string";
      break;
    case LUA_TFUNCTION:
      name = "function";
      break;
    case LUA_TBOOLEAN:
      name = "boolean";
      break;
    case LUA_TNIL:
      name = "nil";
      break;
    // Tables, user values, threads and a missing argument keep "none"; an explicit nil has its own
    // case above.
    default:
      break;
  }
  lua_pushstring(state, name);
  return 1;
}

struct st_CoreFunction {
  char const* m_Name;
  lua_CFunction m_Function;
};

// RegisterCoreFunctions walks this table, so a new row is enough to make a function global.
constexpr st_CoreFunction kCoreFunctions[] = {
    {"Include", Include},
    {"Sleep", Sleep},
    {"WaitForMessage", WaitForMessage},
    {"Stop", CoreFunctionsStop},
    {"FindNode", FindNode},
    {"Cast", Cast},
    {"GetValueInt", CoreFunctionsGetNumber<int, &kernel::cl_PropertyHolder::GetValueInt>},
    {"GetValueFloat", CoreFunctionsGetNumber<float, &kernel::cl_PropertyHolder::GetValueFloat>},
    {"GetValueString", GetValueString},
    {"LogWarning", LogWarningFn},
    {"LogError", LogErrorFn},
    {"LogMessage", LogMessageFn},
    {"Assert", Assert},
    {"LuaType", LuaType},
};

// A custom script command: the closure carries the command ID and its context.
int CustomCommand(lua_State* state) {
  cl_LuaScriptMgr* manager = cl_LuaScriptMgr::FromLuaState(state);
  cl_LuaScript* script = manager ? manager->GetRunningScript() : nullptr;
  auto* node = script ? DynamicCast<kernel::cl_CoreNode>(script->GetThis()) : nullptr;
  if (!node) return 0;
  // The smart pointer keeps the holder alive for the length of the call; the node is handed only
  // the raw pointer.
  cl_SmartPointer<kernel::cl_PropertyHolder> holder = new kernel::cl_PropertyHolder();
  if (lua_type(state, lua_upvalueindex(2)) == LUA_TSTRING)
    holder->SetValueString("Context", lua_tostring(state, lua_upvalueindex(2)));
  kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
  int count = lua_gettop(state);
  for (int i = 1; i <= count; ++i) {
    // Lua counts arguments from 1, property IDs here from 0. An argument of another type is
    // skipped but keeps its place: (1, nil, "a") fills IDs 0 and 2.
    kernel::cl_PropertyID const* id = ids->GetPropertyID(i - 1);
    if (lua_type(state, i) == LUA_TNUMBER) {
      double value = lua_tonumber(state, i);
      // The range is tested before the cast, since casting a double that does not fit an int is
      // undefined. So 3.0 is stored as the int 3, while 2.5 and 3e9 become floats.
      bool whole = value >= -2147483648.0 && value <= 2147483647.0 &&
                   value == static_cast<double>(static_cast<int>(value));
      if (whole)
        holder->SetValueInt(id, static_cast<int>(value));
      else
        holder->SetValueFloat(id, static_cast<float>(value));
    } else if (lua_type(state, i) == LUA_TSTRING) {
      holder->SetValueString(id, lua_tostring(state, i));
    }
  }
  double command = lua_tonumber(state, lua_upvalueindex(1));
  // The step through int keeps negative IDs defined: -1 wraps to the largest unsigned value, where
  // a direct cast from a negative double would be undefined.
  node->ProcessCustomCommand(static_cast<unsigned>(static_cast<int>(command)), holder.Get());
  return 0;
}

}  // namespace

void PushCustomCommand(lua_State* state, int commandID, char const* context) {
  lua_pushnumber(state, commandID);
  // The closure needs both upvalues in this order, the ID first. Nil stands for a missing context,
  // and CustomCommand then leaves the "Context" property out.
  if (context)
    lua_pushstring(state, context);
  else
    lua_pushnil(state);
  lua_pushcclosure(state, CustomCommand, 2);
}

void RegisterCoreFunctions(lua_State* state) {
  for (st_CoreFunction const& entry : kCoreFunctions) {
    lua_pushcfunction(state, entry.m_Function);
    lua_setglobal(state, entry.m_Name);
  }
}

void PushObject(lua_State* state, cl_Root* object, char const* type) {
  // One value is pushed on every path, nil included, so callers can count on the stack growing by
  // one.
  if (!object || !type) {
    lua_pushnil(state);
    return;
  }
  // The kept names save interning the type's text again; a state or a type without them goes
  // through tolua itself.
  cl_KeptNames* names = cl_KeptNames::Of(state);
  if (cl_KeptNames::st_Type const* bound = names ? names->FindType(state, type) : nullptr)
    names->PushObject(state, *bound, object);
  else
    tolua_pushusertype(state, object, type);
}

}  // namespace yarvo::shellkit
