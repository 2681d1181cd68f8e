// Declarative script bindings: a library publishes a class to scripts as one table of methods
// (script name, argument kinds, thunk) instead of one hand-written C function per method. One
// generic wrapper per class checks self and the arguments the way tolua does, raises tolua's
// errors ("#ferror in function '%s'." and "invalid 'self' in function '%s'"), hands unfitting
// calls of an overloaded name on to its earlier form, and calls the thunk with a typed self.
//
// A binding function (what the script manager's RegisterBinding takes) then reads:
//
//   void GetChildCnt(cl_CoreNode& self, cl_ScriptCall& call) { call.PushNumber(self.GetChildCnt());
//   } void FindChild(cl_CoreNode& self, cl_ScriptCall& call) {
//     call.PushObject(self.FindChild(call.GetString(1)), "cl_CoreNode");
//   }
//   constexpr tc_ScriptMethod<cl_CoreNode> kNodeMethods[] = {
//       {"GetChildCnt", {}, GetChildCnt},
//       {"FindChild", {kScriptString}, FindChild},
//   };
//   bool MyBinding(void* state) {
//     auto* L = static_cast<lua_State*>(state);
//     OpenScriptBinding(L);
//     DeclareScriptClasses(L, kMyClasses);
//     BindScriptMethods(L, "cl_CoreNode", kNodeMethods);
//     return true;
//   }
//
// Tables must have static storage: the registered functions keep pointers into them for the
// life of the Lua state. Scripts never own engine objects, so no class gets a collector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel/Root.h"

struct lua_State;

namespace yarvo::shellkit {

// The kind a script argument after self must have. Checks follow tolua: a number fits
// EN_ARG_NUMBER, a string or a number fits EN_ARG_STRING, a boolean fits EN_ARG_BOOLEAN, and
// nil or a user value of the named type (or one derived from it) fits EN_ARG_OBJECT.
enum en_ScriptArg : uint8_t {
  EN_ARG_NONE = 0,  // ends the argument list: nothing may follow the arguments before it
  EN_ARG_STRING,
  EN_ARG_NUMBER,
  EN_ARG_BOOLEAN,
  EN_ARG_OBJECT,
};

struct st_ScriptArg {
  en_ScriptArg m_Kind = EN_ARG_NONE;
  char const* m_Type = nullptr;  // EN_ARG_OBJECT: the script type the object must have
};

inline constexpr st_ScriptArg kScriptString{EN_ARG_STRING};
inline constexpr st_ScriptArg kScriptNumber{EN_ARG_NUMBER};
inline constexpr st_ScriptArg kScriptBoolean{EN_ARG_BOOLEAN};
constexpr st_ScriptArg ScriptObject(char const* type) { return {EN_ARG_OBJECT, type}; }

// Most arguments a bound method takes after self.
inline constexpr int kMaxScriptArgs = 8;

// One call of a bound method or global function as its thunk sees it: the arguments (after
// self, for a method), already checked against the table entry, and the results it pushes,
// counted for Lua.
class cl_ScriptCall {
 public:
  // `firstArgument`: the stack slot of argument 1 (2 after a method's self, 1 for a global).
  explicit cl_ScriptCall(lua_State* state, int firstArgument = 2)
      : m_State(state), m_Offset(firstArgument - 1) {}

  lua_State* GetState() const { return m_State; }

  // Arguments after self, counted from 1, in the kinds the table declared.
  char const* GetString(int index) const;
  double GetNumber(int index) const;
  int GetInt(int index) const;  // truncated toward zero, held within int's range; NaN gives 0
  float GetFloat(int index) const;
  bool GetBoolean(int index) const;
  cl_Root* GetObject(int index) const;  // null for nil

  // Results, in the order the script receives them.
  void PushNumber(double value);
  void PushString(char const* value);  // nil for a null text
  void PushBoolean(bool value);
  void PushObject(cl_Root* object, char const* type);  // nil for a null object
  void PushNil();
  int GetResultCount() const { return m_Results; }

 private:
  lua_State* m_State;
  int m_Offset;
  int m_Results = 0;
};

// One script method of a bound class T: its script name, its arguments after self (ended by
// the first EN_ARG_NONE), and the thunk that calls the engine. A name listed twice is an
// overload: the later entry takes the name, and a call whose arguments do not fit it is handed
// to the earlier one, which raises the argument error when they do not fit it either.
template <class T>
struct tc_ScriptMethod {
  char const* m_Name;
  st_ScriptArg m_Args[kMaxScriptArgs];
  void (*m_Thunk)(T& self, cl_ScriptCall& call);
};

// A class declared to scripts: its script name and its base's (empty for none).
struct st_ScriptClass {
  char const* m_Name;
  char const* m_Base;
};

// Opens tolua on the state (again harmlessly) and removes tolua's own script table, through
// which a script could hand an engine object to the collector.
void OpenScriptBinding(lua_State* state);

// Declares the classes as user types and as classes of the global table, in the given order,
// each with its base and without collector; a base must be declared before its classes.
void DeclareScriptClasses(lua_State* state, std::span<st_ScriptClass const> classes);

namespace binding_detail {

// tolua's record of the argument that did not fit (same layout as tolua_Error).
struct st_ArgError {
  int m_Index = 0;
  int m_Array = 0;
  char const* m_Type = nullptr;
};

// What a registered method's closure carries: its table, its position and its class's type.
struct st_Upvalues {
  void const* m_Table;
  int m_Index;
  char const* m_Type;
};

st_Upvalues GetUpvalues(lua_State* state);
bool ArgumentsFit(lua_State* state, char const* type, st_ScriptArg const* args, st_ArgError& error);
cl_Root* GetSelf(lua_State* state);
[[noreturn]] void RaiseArgumentError(lua_State* state, char const* method, st_ArgError& error);
[[noreturn]] void RaiseInvalidSelf(lua_State* state, char const* method);
bool SameName(char const* a, char const* b);
using fn_Wrapper = int (*)(lua_State*);
void Register(lua_State* state, char const* type, char const* name, void const* table, int index,
              fn_Wrapper wrapper);

// The one wrapper of class T: picks the fitting entry of the name (the called one or an earlier
// overload), checks self's engine class, and runs the thunk. No object with a destructor lives
// in this frame: the Lua errors raised here leave it by a long jump.
template <class T>
int Call(lua_State* state) {
  st_Upvalues const up = GetUpvalues(state);
  auto const* methods = static_cast<tc_ScriptMethod<T> const*>(up.m_Table);
  st_ArgError error;
  for (int i = up.m_Index; i >= 0; --i) {
    tc_ScriptMethod<T> const& method = methods[i];
    if (i != up.m_Index && !SameName(method.m_Name, methods[up.m_Index].m_Name)) continue;
    if (!ArgumentsFit(state, up.m_Type, method.m_Args, error)) continue;
    T* self = DynamicCast<T>(GetSelf(state));
    if (!self) RaiseInvalidSelf(state, method.m_Name);
    cl_ScriptCall call(state);
    method.m_Thunk(*self, call);
    return call.GetResultCount();
  }
  RaiseArgumentError(state, methods[up.m_Index].m_Name, error);
}

}  // namespace binding_detail

// Registers the methods in the table of the declared class `type` (its script name), in table
// order. Self must be a user value of that type and an engine object of class T.
template <class T>
void BindScriptMethods(lua_State* state, char const* type,
                       std::span<tc_ScriptMethod<T> const> methods) {
  for (size_t i = 0; i < methods.size(); ++i)
    binding_detail::Register(state, type, methods[i].m_Name, methods.data(), static_cast<int>(i),
                             &binding_detail::Call<T>);
}

template <class T, size_t N>
void BindScriptMethods(lua_State* state, char const* type, tc_ScriptMethod<T> const (&methods)[N]) {
  BindScriptMethods<T>(state, type, std::span<tc_ScriptMethod<T> const>(methods));
}

// One global script function of a binding, read like a method without self: its name, its
// arguments (ended by the first EN_ARG_NONE) and its thunk. A name listed twice is an overload
// as with methods: the later entry takes the name, a call that does not fit it goes to the
// earlier ones, and the earliest raises the argument error. An optional last argument is
// written as two entries, without it and with it.
struct st_ScriptGlobal {
  char const* m_Name;
  st_ScriptArg m_Args[kMaxScriptArgs];
  void (*m_Thunk)(cl_ScriptCall& call);
};

// Sets the functions as globals of the state, in table order, behind one checking wrapper.
void BindScriptGlobals(lua_State* state, std::span<st_ScriptGlobal const> functions);

template <size_t N>
void BindScriptGlobals(lua_State* state, st_ScriptGlobal const (&functions)[N]) {
  BindScriptGlobals(state, std::span<st_ScriptGlobal const>(functions));
}

}  // namespace yarvo::shellkit
