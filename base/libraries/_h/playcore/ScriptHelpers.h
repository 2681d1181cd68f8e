// The conventions every native script function of the framework (and of the libraries above it)
// follows: the call context read from the running script's run context, argument readers with
// their defaults and messages, and script errors that are reported without ending the script.
// Functions are published as one table per library, registered in a loop by one wrapper that
// opens the call context and gives the caller's context back when the function returns.
#pragma once

#include <span>

#include "kernel/RootRef.h"

struct lua_State;

namespace yarvo::shellkit {
class cl_LuaScript;
}

namespace yarvo::playcore {

class cl_AliasDataHolder;
class cl_Measure;
class cl_ScriptRunContext;

// The five values a script function works with; valid for the duration of one call.
struct st_ScriptCallContext {
  cl_ScriptRunContext* m_pRunContext = nullptr;
  shellkit::cl_LuaScript* m_pScript = nullptr;
  cl_RootRef* m_pContextObject = nullptr;
  cl_AliasDataHolder* m_pDataHolder = nullptr;
  cl_Measure* m_pMeasure = nullptr;
};

// Opens a script function call: tells the script manager (and its debugger) and takes the call
// context from the running script's this-object. The place and the flag are not evaluated.
void _Prolog(lua_State* state, char const* file, unsigned int line, bool flag);
// Reports a script error: the text goes to the debugger, else once to the log as a warning.
// Only `format` is a format: names from scripts go in as its arguments.
void ScriptError(lua_State* state, char const* format, ...) __attribute__((format(printf, 2, 3)));

// Argument readers: index from 1; the default is returned for a missing or mistyped argument,
// which is reported when `mandatory`.
double GetParamNumber(lua_State* state, unsigned int index, double def, bool mandatory);
int GetParamInt(lua_State* state, unsigned int index, int def, bool mandatory);
float GetParamFloat(lua_State* state, unsigned int index, float def, bool mandatory);
bool GetParamBool(lua_State* state, unsigned int index, bool def, bool mandatory);
char const* GetParamString(lua_State* state, unsigned int index, char const* def, bool mandatory);
// An object named by an alias of the call context's holder; the empty name is the context object.
cl_RootRef* GetParamAlias(lua_State* state, unsigned int index, cl_RootRef* def, bool mandatory);

cl_ScriptRunContext* GetScriptRunContext();
shellkit::cl_LuaScript* GetRunningScript();
cl_RootRef* GetContextObject();
cl_AliasDataHolder* GetDataHolder();
cl_Measure* GetMeasure();
// The running script's this-object, whatever its kind; null when no script runs.
cl_RootRef* GetThis();

// Keeps the caller's call context and gives it back when the function returns, so that a
// function that runs another script at once does not return with that script's context.
class cl_ScriptFunctionScope {
 public:
  cl_ScriptFunctionScope(lua_State* state, char const* file, unsigned int line);
  ~cl_ScriptFunctionScope();
  cl_ScriptFunctionScope(cl_ScriptFunctionScope const&) = delete;
  cl_ScriptFunctionScope& operator=(cl_ScriptFunctionScope const&) = delete;

 private:
  st_ScriptCallContext m_Saved;
};

// One global script function: its name and its body, which reads the arguments and pushes its
// results (their number is returned, or a yield).
struct st_ScriptFunction {
  char const* m_Name;
  int (*m_Function)(lua_State* state);
};

// Sets each function as a global of the state, in table order, behind the one wrapper that
// opens and restores the call context. The table must have static storage.
void RegisterScriptFunctions(lua_State* state, std::span<st_ScriptFunction const> functions);

}  // namespace yarvo::playcore
