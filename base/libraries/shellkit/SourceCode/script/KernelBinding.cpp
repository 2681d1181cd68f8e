// The kernel's binding "Base": the classes from cl_Root down to cl_CoreNode declared to tolua,
// with the property access of holders and the navigation of the node tree, so that scripts
// reach kernel objects and every other library's binding can derive its classes from these.
// Scripts never own engine objects: no class gets a collector.
#include <initializer_list>
#include <limits>

#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "script/LuaInternal.h"

extern "C" {
#include "tolua++.h"
}

namespace yarvo::shellkit {

using kernel::cl_CoreNode;
using kernel::cl_PropertyHolder;

namespace {

// A Lua number as an integer, truncated toward zero and kept in range.
int ToInt(lua_Number n) {
  if (!(n == n)) return 0;
  if (n >= static_cast<lua_Number>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (n <= static_cast<lua_Number>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(n);
}

enum en_Arg { ARG_STRING, ARG_NUMBER };

// Checks self and the further arguments of a method; raises the tolua argument error for it.
bool Fits(lua_State* state, char const* type, std::initializer_list<en_Arg> args, tolua_Error* error) {
  // tolua takes nil for any user type; as self it is an unfitting argument.
  if (lua_isnil(state, 1)) {
    error->index = 1;
    error->array = 0;
    error->type = type;
    return false;
  }
  if (!tolua_isusertype(state, 1, type, 0, error)) return false;
  int index = 2;
  for (en_Arg arg : args) {
    bool ok = arg == ARG_STRING ? tolua_isstring(state, index, 0, error) : tolua_isnumber(state, index, 0, error);
    if (!ok) return false;
    ++index;
  }
  return tolua_isnoobj(state, index, error) != 0;
}

template <class T>
T* Self(lua_State* state, char const* method) {
  auto* root = static_cast<cl_Root*>(tolua_tousertype(state, 1, nullptr));
  T* self = DynamicCast<T>(root);
  if (!self) {
    lua_pushfstring(state, "invalid 'self' in function '%s'", method);
    tolua_error(state, lua_tostring(state, -1), nullptr);
  }
  return self;
}

[[noreturn]] void ArgumentError(lua_State* state, char const* method, tolua_Error* error) {
  lua_pushfstring(state, "#ferror in function '%s'.", method);
  tolua_error(state, lua_tostring(state, -1), error);
  for (;;) {}  // tolua_error does not return
}

// ---- cl_PropertyHolder

int GetValueIntDefault(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING, ARG_NUMBER}, &error)) ArgumentError(state, "GetValueInt", &error);
  auto* self = Self<cl_PropertyHolder>(state, "GetValueInt");
  int value = ToInt(tolua_tonumber(state, 3, 0));
  bool found = self->GetValueInt(tolua_tostring(state, 2, nullptr), value);
  lua_pushboolean(state, found);
  tolua_pushnumber(state, value);
  return 2;
}

int GetValueInt(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING}, &error)) return GetValueIntDefault(state);
  auto* self = Self<cl_PropertyHolder>(state, "GetValueInt");
  tolua_pushnumber(state, self->GetValueInt(tolua_tostring(state, 2, nullptr)));
  return 1;
}

int GetValueFloatDefault(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING, ARG_NUMBER}, &error)) ArgumentError(state, "GetValueFloat", &error);
  auto* self = Self<cl_PropertyHolder>(state, "GetValueFloat");
  float value = static_cast<float>(tolua_tonumber(state, 3, 0));
  bool found = self->GetValueFloat(tolua_tostring(state, 2, nullptr), value);
  lua_pushboolean(state, found);
  tolua_pushnumber(state, value);
  return 2;
}

int GetValueFloat(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING}, &error)) return GetValueFloatDefault(state);
  auto* self = Self<cl_PropertyHolder>(state, "GetValueFloat");
  tolua_pushnumber(state, self->GetValueFloat(tolua_tostring(state, 2, nullptr)));
  return 1;
}

int GetValueString(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING}, &error)) ArgumentError(state, "GetValueString", &error);
  auto* self = Self<cl_PropertyHolder>(state, "GetValueString");
  tolua_pushstring(state, self->GetValueString(tolua_tostring(state, 2, nullptr)));
  return 1;
}

int SetValueInt(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING, ARG_NUMBER}, &error)) ArgumentError(state, "SetValueInt", &error);
  auto* self = Self<cl_PropertyHolder>(state, "SetValueInt");
  self->SetValueInt(tolua_tostring(state, 2, nullptr), ToInt(tolua_tonumber(state, 3, 0)));
  return 0;
}

int SetValueFloat(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING, ARG_NUMBER}, &error)) ArgumentError(state, "SetValueFloat", &error);
  auto* self = Self<cl_PropertyHolder>(state, "SetValueFloat");
  self->SetValueFloat(tolua_tostring(state, 2, nullptr), static_cast<float>(tolua_tonumber(state, 3, 0)));
  return 0;
}

int SetValueString(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_PropertyHolder", {ARG_STRING, ARG_STRING}, &error)) ArgumentError(state, "SetValueString", &error);
  auto* self = Self<cl_PropertyHolder>(state, "SetValueString");
  self->SetValueString(tolua_tostring(state, 2, nullptr), tolua_tostring(state, 3, nullptr));
  return 0;
}

// ---- cl_CoreNode

int GetParent(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {}, &error)) ArgumentError(state, "GetParent", &error);
  PushObject(state, Self<cl_CoreNode>(state, "GetParent")->GetParent(), "cl_CoreNode");
  return 1;
}

int GetChildCnt(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {}, &error)) ArgumentError(state, "GetChildCnt", &error);
  tolua_pushnumber(state, Self<cl_CoreNode>(state, "GetChildCnt")->GetChildCnt());
  return 1;
}

int GetChildAt(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {ARG_NUMBER}, &error)) ArgumentError(state, "GetChildAt", &error);
  auto* self = Self<cl_CoreNode>(state, "GetChildAt");
  PushObject(state, self->GetChildAt(ToInt(tolua_tonumber(state, 2, 0))), "cl_CoreNode");
  return 1;
}

int FindChild(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {ARG_STRING}, &error)) ArgumentError(state, "FindChild", &error);
  auto* self = Self<cl_CoreNode>(state, "FindChild");
  PushObject(state, self->FindChild(tolua_tostring(state, 2, nullptr)), "cl_CoreNode");
  return 1;
}

int FindChildDepth(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {ARG_STRING}, &error)) ArgumentError(state, "FindChildDepth", &error);
  auto* self = Self<cl_CoreNode>(state, "FindChildDepth");
  PushObject(state, self->FindChildDepth(tolua_tostring(state, 2, nullptr)), "cl_CoreNode");
  return 1;
}

int GetLinkCnt(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {}, &error)) ArgumentError(state, "GetLinkCnt", &error);
  tolua_pushnumber(state, Self<cl_CoreNode>(state, "GetLinkCnt")->GetLinkCnt());
  return 1;
}

int GetLinkAt(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {ARG_NUMBER}, &error)) ArgumentError(state, "GetLinkAt", &error);
  auto* self = Self<cl_CoreNode>(state, "GetLinkAt");
  PushObject(state, self->GetLinkAt(ToInt(tolua_tonumber(state, 2, 0))), "cl_RootRef");
  return 1;
}

int GetName(lua_State* state) {
  tolua_Error error;
  if (!Fits(state, "cl_CoreNode", {}, &error)) ArgumentError(state, "GetName", &error);
  tolua_pushstring(state, Self<cl_CoreNode>(state, "GetName")->GetName(false));
  return 1;
}

struct st_Method {
  char const* m_Name;
  lua_CFunction m_Function;
};

// The two-argument getters first: the one-argument forms registered after them take their
// place in the class table and hand unfitting calls on to them.
constexpr st_Method kHolderMethods[] = {
    {"GetValueInt", GetValueIntDefault}, {"GetValueFloat", GetValueFloatDefault},
    {"GetValueString", GetValueString},  {"GetValueInt", GetValueInt},
    {"GetValueFloat", GetValueFloat},    {"SetValueInt", SetValueInt},
    {"SetValueFloat", SetValueFloat},    {"SetValueString", SetValueString},
};

constexpr st_Method kNodeMethods[] = {
    {"GetParent", GetParent},   {"GetChildCnt", GetChildCnt},       {"GetChildAt", GetChildAt},
    {"FindChild", FindChild},   {"FindChildDepth", FindChildDepth}, {"GetLinkCnt", GetLinkCnt},
    {"GetLinkAt", GetLinkAt},   {"GetName", GetName},
};

struct st_BoundClass {
  char const* m_Name;
  char const* m_Base;
};

// Script-side names; the serialisable class is "cl_Serializable" to scripts.
constexpr st_BoundClass kClasses[] = {
    {"cl_Root", ""},
    {"cl_RootRef", "cl_Root"},
    {"cl_Serializable", "cl_RootRef"},
    {"cl_PropertyHolder", "cl_Serializable"},
    {"cl_CoreNode", "cl_PropertyHolder"},
};

template <size_t N>
void Methods(lua_State* state, char const* className, st_Method const (&methods)[N]) {
  tolua_beginmodule(state, className);
  for (st_Method const& method : methods) tolua_function(state, method.m_Name, method.m_Function);
  tolua_endmodule(state);
}

}  // namespace

bool KernelBinding(void* opaque) {
  auto* state = static_cast<lua_State*>(opaque);
  tolua_open(state);
  // tolua's own script table could hand an engine object to the collector, which would free
  // it: scripts do without it.
  lua_pushnil(state);
  lua_setglobal(state, "tolua");
  for (char const* type : {"cl_PropertyHolder", "cl_Serializable", "cl_Root", "cl_CoreNode", "cl_RootRef"})
    tolua_usertype(state, type);
  tolua_module(state, nullptr, 0);
  tolua_beginmodule(state, nullptr);
  for (st_BoundClass const& bound : kClasses)
    tolua_cclass(state, bound.m_Name, bound.m_Name, bound.m_Base, nullptr);
  Methods(state, "cl_PropertyHolder", kHolderMethods);
  Methods(state, "cl_CoreNode", kNodeMethods);
  tolua_endmodule(state);
  return true;
}

}  // namespace yarvo::shellkit
