// What the script manager's own files share: the Lua headers, the core script functions and
// the kernel binding, and the rule of what a script may name.
#pragma once

#include <cstddef>
#include <string_view>

#include "kernel/Root.h"
#include "kernel/String.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lua_orvel.h"
#include "lualib.h"
}

struct tolua_Error;

namespace yarvo::shellkit {

class cl_LuaScriptMgr;

// Opens the deterministic "math" library on a new state and routes its `^` operator through
// the same maths.
void OpenScriptMaths(lua_State* state);

// Sets the core script functions as globals of the main state, in their fixed order.
void RegisterCoreFunctions(lua_State* state);

// Pushes the C closure of a custom script command.
void PushCustomCommand(lua_State* state, int commandID, char const* context);

// The kernel's binding "Base": the classes from cl_Root to cl_CoreNode with their methods.
bool KernelBinding(void* state);

// Pushes an engine object as a user value of the given script type (nil for a null object), as
// tolua_pushusertype does.
void PushObject(lua_State* state, ::yarvo::cl_Root* object, char const* type);

// Whether the value at `index` is nil or a user value of the script type or one derived from
// it, as tolua_isusertype (not optional) tells; fills `error` when not.
int IsUserType(lua_State* state, int index, char const* type, tolua_Error* error);

// A string's text as a view (empty for a string without buffer).
inline std::string_view TextOf(kernel::cl_String const& text) {
  return {text.GetBuffer() ? text.GetBuffer() : "", static_cast<std::size_t>(text.GetLength())};
}

}  // namespace yarvo::shellkit
