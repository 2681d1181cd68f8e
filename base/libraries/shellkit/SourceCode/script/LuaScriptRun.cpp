// Making, starting, running, scheduling and pooling scripts.
#include <algorithm>
#include <cstdint>
#include <cfenv>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "kernel/LineMemory.h"
#include "kernel/SerializeStream.h"
#include "script/KeptNames.h"
#include "script/LuaInternal.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "shellkit/LuaDebugState.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::shellkit {

using kernel::cl_String;
using services::cl_LogSystem;

namespace {

// Script arithmetic must come out alike on every peer: round to nearest, denormals flushed.
void SetScriptArithmetic() {
  std::fesetround(FE_TONEAREST);
#if defined(__SSE2__)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

// Keeps a returned or yielded value as the script's result: numbers, booleans and strings.
void StoreResult(lua_State* state, int index, services::cl_Variant& result) {
  switch (lua_type(state, index)) {
    case LUA_TNUMBER:
      result.SetFloat(static_cast<float>(lua_tonumber(state, index)));
      break;
    case LUA_TBOOLEAN:
      result.SetBool(lua_toboolean(state, index) != 0);
      break;
    case LUA_TSTRING:
      result.SetString(lua_tostring(state, index));
      break;
    default:
      break;
  }
}

// Pushes a global's name: from its registry reference when there is one.
void PushKey(lua_State* state, int keyRef, char const* key) {
  if (keyRef > 0)
    lua_rawgeti(state, LUA_REGISTRYINDEX, keyRef);
  else
    lua_pushstring(state, key);
}

// Whether the globals "this" and "this_type" hold what a run of a script sets already: the
// object's box (its pointer and the type's metatable) and the type's name. Pushing the object
// again would give that very box (the box table finds it by the pointer while the global keeps
// it alive) and leave its metatable, so setting both again would change nothing; most runs
// follow a run of the same object (a measure's scripts one after the other).
bool ThisIsSet(lua_State* state, int thisKeyRef, int typeKeyRef, cl_Root* object, char const* type,
               cl_KeptNames::st_Type const* bound) {
  if (!object || !type) return false;
  int const top = lua_gettop(state);
  PushKey(state, thisKeyRef, "this");
  lua_rawget(state, LUA_GLOBALSINDEX);
  PushKey(state, typeKeyRef, "this_type");
  lua_rawget(state, LUA_GLOBALSINDEX);
  bool same = false;
  if (lua_type(state, top + 1) == LUA_TUSERDATA && lua_type(state, top + 2) == LUA_TSTRING &&
      lua_objlen(state, top + 1) == sizeof(void*) &&
      *static_cast<void**>(lua_touserdata(state, top + 1)) == static_cast<void*>(object) &&
      std::strcmp(lua_tostring(state, top + 2), type) == 0 && lua_getmetatable(state, top + 1)) {
    if (bound)
      cl_KeptNames::PushMetatable(state, *bound);
    else
      luaL_getmetatable(state, type);
    same = lua_rawequal(state, -1, -2) != 0;
  }
  lua_settop(state, top);
  return same;
}

}  // namespace

// ---------------------------------------------------------------- making and starting

// The kept name of the chunk's function, the one called last first (null: none kept).
cl_LuaScriptMgr::st_FunctionKey const* cl_LuaScriptMgr::KeptFunctionKey(
    cl_ScriptVersion const* version, std::string_view name) const {
  std::string_view const prefix = version ? TextOf(version->m_ShortName) : std::string_view();
  std::size_t const length = prefix.size() + 1 + name.size();
  auto const matches = [&](st_FunctionKey const& key) {
    return key.m_Ref > 0 && static_cast<std::size_t>(key.m_Name.GetLength()) == length &&
           cl_LuaScript::IsFunctionName(TextOf(key.m_Name), prefix, name);
  };
  if (m_pLastFunctionKey && matches(*m_pLastFunctionKey)) return m_pLastFunctionKey;
  for (st_FunctionKey const& key : m_FunctionKeys)
    if (matches(key)) return &key;
  return nullptr;
}

cl_LuaScript* cl_LuaScriptMgr::CreateScript(char const* file, char const* function,
                                            i_Script::en_ScheduleType type, cl_RootRef* object) {
  cl_ScriptVersion* version = LoadChunk(file);
  if (!version) {
    cl_String text;
    text.Format(1100, "[string \"Scripts/%s\"]:0 Unable to open file.", file ? file : "");
    SendDebuggerError(text);
  }
  cl_LuaScript* script = new cl_LuaScript();
  script->SetVersion(version);
  script->SetThis(object);
  // Started again and again with the same few functions: their full names are kept already,
  // with the references PushGlobal would find for them (the chunk's own first).
  std::string_view const name(function ? function : "");
  if (cl_ScriptVersion::st_KeptFunction const* kept =
          version ? KeptFunction(*version, name) : nullptr) {
    script->SetFunctionName(kept->m_Name);
    script->SetFunctionRef(kept->m_Ref, m_StateSerial);
  } else if (st_FunctionKey const* key = KeptFunctionKey(version, name)) {
    script->SetFunctionName(key->m_Name);
    script->SetFunctionRef(key->m_Ref, m_StateSerial);
    if (version) KeepFunction(*version, name, key->m_Ref);
  } else {
    script->SetFunction(function ? function : "");
  }
  script->SetScheduleType(type);
  // Steps of two keep the IDs unique and rising.
  script->SetScriptOrderID(m_NextOrderID);
  m_NextOrderID += 2;
  if (type == i_Script::EN_SCHEDULE_UNSCHEDULED) {
    script->SetLuaState(m_pLuaState);
    script->SetOwnState(false);
  } else {
    CreateScriptThreadState(*script);
  }
  List(m_Scripts.end(), *script);
  script->SetUserType(GetLuaUserType(object));
  return script;
}

cl_LuaScript* cl_LuaScriptMgr::CreateScript(char const* file) {
  cl_LuaScript* script = CreateScript(file, "", i_Script::EN_SCHEDULE_PHYSICSFRAME, nullptr);
  script->SetState(i_Script::EN_SCRIPT_STOPPED);
  return script;
}

// Pushes the script's function onto its own state; a missing one is reported at once.
void cl_LuaScriptMgr::PushFunction(cl_LuaScript& script) {
  lua_State* state = script.GetLuaState();
  if (!state) return;
  PushScriptFunction(state, script);
  if (lua_isnil(state, -1))
    cl_LogSystem::GetInstance()->LogError("cl_LuaScriptMgr : Called script function not found %s",
                                          script.GetFunction().GetBuffer());
}

cl_LuaScript* cl_LuaScriptMgr::StartScript(char const* file, char const* function,
                                           cl_RootRef* object, i_Script::en_ScheduleType type,
                                           std::vector<services::cl_Variant> const& arguments) {
  cl_LuaScript* script = CreateScript(file, function, type, object);
  BeginStart(*script);
  lua_State* state = script->GetLuaState();
  if (state) {
    PushFunction(*script);
    int count = 0;
    for (services::cl_Variant const& argument : arguments) {
      int i = 0;
      double d = 0;
      cl_String s;
      if (argument.GetInt32(i)) {
        lua_pushnumber(state, i);
      } else if ((argument.GetType() == services::EN_VT_FLOAT ||
                  argument.GetType() == services::EN_VT_DOUBLE) &&
                 argument.GetDouble(d)) {
        lua_pushnumber(state, d);
      } else if (argument.GetString(s)) {
        lua_pushlstring(state, s.GetBuffer() ? s.GetBuffer() : "",
                        static_cast<size_t>(s.GetLength()));
      } else if (bool b = false; argument.GetBool(b)) {
        // A flag stays a flag: dropped, it would move every later argument one place up.
        lua_pushboolean(state, b ? 1 : 0);
      } else {
        continue;
      }
      ++count;
    }
    script->SetArgNum(count);
  }
  if (type == i_Script::EN_SCHEDULE_UNSCHEDULED) RunScript(*script);
  return FinishStart(script);
}

cl_LuaScript* cl_LuaScriptMgr::StartScript(char const* file, char const* function,
                                           cl_RootRef* object, i_Script::en_ScheduleType type,
                                           char const* format, ...) {
  cl_LuaScript* script = CreateScript(file, function, type, object);
  BeginStart(*script);
  lua_State* state = script->GetLuaState();
  if (state) {
    PushFunction(*script);
    va_list args;
    va_start(args, format);
    script->SetArgNum(PushFormatArguments(state, format, args));
    va_end(args);
  }
  if (type == i_Script::EN_SCHEDULE_UNSCHEDULED && function && *function) RunScript(*script);
  return FinishStart(script);
}

int cl_LuaScriptMgr::PushFormatArguments(lua_State* state, char const* format, va_list args) {
  int count = 0;
  for (char const* f = format; f && *f; ++f) {
    switch (*f) {
      case 'i':
      case 'I':
        lua_pushnumber(state, va_arg(args, int));
        ++count;
        break;
      case 'f':
      case 'F':
        lua_pushnumber(state, va_arg(args, double));
        ++count;
        break;
      case 's':
      case 'S': {
        char const* text = va_arg(args, char const*);
        lua_pushstring(state, text ? text : "");
        ++count;
        break;
      }
      case 'o':
      case 'O': {
        cl_RootRef* object = va_arg(args, cl_RootRef*);
        if (!object) break;
        PushObject(state, object, GetLuaUserType(object));
        ++count;
        break;
      }
      default:
        break;
    }
  }
  return count;
}

// While a script starts, the list's reference keeps it: no reference of its own is taken for
// the start (one pair of atomic count changes less per start). When the list lets the script go
// meanwhile, its reference passes to the start (LetGo) and ends here.
void cl_LuaScriptMgr::BeginStart(cl_LuaScript& script) {
  m_Starts.emplace_back().m_pScript = &script;
}

// The script, unless the list let it go while it started and nothing else holds it.
cl_LuaScript* cl_LuaScriptMgr::FinishStart(cl_LuaScript* script) {
  st_Start& start = m_Starts.back();
  bool const gone = start.m_spDetached && start.m_spDetached->GetRefCnt() == 1;
  m_Starts.pop_back();
  return gone ? nullptr : script;
}

cl_SmartPointer<cl_LuaScript> cl_LuaScriptMgr::StartStringScript(cl_String const& code,
                                                                 char const* function,
                                                                 cl_RootRef* object, char const*,
                                                                 ...) {
  cl_SmartPointer<cl_LuaScript> script = new cl_LuaScript();
  lua_State* state = m_pLuaState;
  script->SetThis(object);
  script->SetUserType(GetLuaUserType(object));
  script->SetLuaState(state);
  if (!state) {
    script->SetState(i_Script::EN_SCRIPT_STOPPED);
    return script;
  }
  cl_LuaScript* previous = m_pRunningScript;
  m_pRunningScript = script;
  SetThisPointer(*script);
  int top = lua_gettop(state);
  char const* text = code.GetBuffer() ? code.GetBuffer() : "";
  cl_Run run(*this);
  int status = luaL_loadbuffer(state, text, static_cast<size_t>(code.GetLength()), text);
  if (status == 0) status = lua_pcall(state, 0, 0, 0);
  AfterMemoryError(status);
  if (status != 0) {
    char const* error =
        lua_isstring(state, -1) ? lua_tostring(state, -1) : "<Unknown compile error>";
    cl_LogSystem::GetInstance()->LogError("@Script cl_LuaScriptMgr : Compile error Script %s, %s",
                                          text, error);
  }
  lua_settop(state, top);
  if (function) {
    lua_getglobal(state, function);
    if (lua_isfunction(state, -1)) {
      BeginScriptCall(script);
      status = lua_pcall(state, 0, 1, 0);
      ScriptFinished(script);
      AfterMemoryError(status);
      if (status != 0) {
        cl_LogSystem::GetInstance()->LogError(
            "@Script cl_LuaScriptMgr : Error executing string script");
        if (lua_type(state, -1) == LUA_TSTRING) {
          cl_String line("@Script ");
          line += lua_tostring(state, -1);
          cl_LogSystem::GetInstance()->LogText(nullptr, services::EN_LOG_MESSAGE_ERROR, line);
        }
        script->SetError(true);
      } else {
        StoreResult(state, -1, script->GetResult());
      }
    }
    lua_settop(state, top);
  }
  script->SetState(i_Script::EN_SCRIPT_STOPPED);
  m_pRunningScript = previous;
  if (previous) SetThisPointer(*previous);
  return script;
}

// ---------------------------------------------------------------- running

bool cl_LuaScriptMgr::RunScript(cl_LuaScript* script, char const* function, cl_RootRef* object) {
  if (!script) return false;
  cl_SmartPointer<cl_LuaScript> hold = script;
  script->SetFunction(function ? function : "");
  script->SetThis(object);
  script->SetUserType(GetLuaUserType(object));
  if (lua_State* state = script->GetLuaState()) {
    // A coroutine that is suspended, failed or left values behind cannot take another call:
    // start it afresh. One that returned (or whose last call did) is at its base already.
    if (script->IsOwnState() && (lua_status(state) != 0 || lua_gettop(state) != 0))
      lua_orvel_resetthread(state);
    PushScriptFunction(state, *script);
  }
  script->SetArgNum(0);
  script->SetScheduleType(i_Script::EN_SCHEDULE_UNSCHEDULED);
  RunScript(*script);
  return true;
}

// Every caller holds the script for the call (a start through the list, see BeginStart), so that
// a script detached while it runs lives on.
bool cl_LuaScriptMgr::RunScript(cl_LuaScript& script) {
  PERFORMACELOGGER("LuaScript_RunScript");
  cl_LuaScript* previous = m_pRunningScript;
  script.SetState(i_Script::EN_SCRIPT_READY);
  SetThisPointer(script);
  m_pRunningScript = &script;
  if (script.GetScheduleType() == i_Script::EN_SCHEDULE_UNSCHEDULED)
    CallUnscheduled(script);
  else
    ResumeScript(script);
  m_pRunningScript = previous;
  if (previous) SetThisPointer(*previous);
  return true;
}

void cl_LuaScriptMgr::CallUnscheduled(cl_LuaScript& script) {
  lua_State* state = script.GetLuaState();
  int count = script.GetArgNum();
  script.SetArgNum(0);
  if (!state || count < 0 || lua_gettop(state) < count + 1) {
    m_pRunningScript = nullptr;
    script.SetError(true);
    script.SetState(i_Script::EN_SCRIPT_STOPPED);
    return;
  }
  BeginScriptCall(&script);
  int status = 0;
  {
    cl_Run run(*this);
    status = lua_pcall(state, count, 1, 0);
  }
  ScriptFinished(&script);
  m_pRunningScript = nullptr;
  if (status == 0) {
    StoreResult(state, -1, script.GetResult());
  } else {
    script.SetError(true);
    if (lua_type(state, -1) == LUA_TSTRING) {
      cl_LogSystem::GetInstance()->LogText(nullptr, services::EN_LOG_MESSAGE_ERROR,
                                           lua_tostring(state, -1));
      SendDebuggerError(lua_tostring(state, -1));
    }
  }
  lua_pop(state, 1);
  AfterMemoryError(status);
  script.SetState(i_Script::EN_SCRIPT_STOPPED);
}

void cl_LuaScriptMgr::ResumeScript(cl_LuaScript& script) {
  lua_State* co = script.GetLuaState();
  int count = script.GetArgNum();
  script.SetArgNum(0);
  char const* refusal = nullptr;
  if (!co || !script.IsOwnState()) {
    refusal = "the script has no coroutine to run on";
  } else if (lua_status(co) == 0) {
    // Not started (or ended): the function and its arguments must be there, and the function
    // must be Lua code, since a yielded C function cannot be resumed twice.
    int top = lua_gettop(co);
    if (count < 0 || count > top - 1)
      refusal = "cannot resume dead coroutine";
    else if (lua_type(co, top - count) != LUA_TFUNCTION || lua_iscfunction(co, top - count))
      refusal = "the script's function is not a Lua function";
  }
  BeginScriptCall(&script);
  // An error raised before the script first calls into the engine carries this position.
  if (m_pDebugState) m_pDebugState->SetErrorPosition(script.GetFile().GetBuffer(), -42);
  int status = LUA_ERRRUN;
  if (!refusal) {
    cl_Run run(*this);
    status = lua_resume(co, count);
  }
  m_pRunningScript = nullptr;
  if (status != 0 && status != LUA_YIELD) {
    char const* message = refusal;
    if (!message) message = lua_isstring(co, -1) ? lua_tostring(co, -1) : "<Unknown error>";
    cl_String text;
    text.Format(static_cast<int>(std::strlen(message)) + 64 + script.GetFile().GetLength() +
                    script.GetFunction().GetLength(),
                "@Script cl_LuaScript : error while running script : %s.%s : %s",
                script.GetFile().GetBuffer() ? script.GetFile().GetBuffer() : "",
                script.GetFunction().GetBuffer() ? script.GetFunction().GetBuffer() : "", message);
    cl_LogSystem::GetInstance()->LogText(nullptr, services::EN_LOG_MESSAGE_ERROR, text);
    RaiseError(message);
    if (co) lua_settop(co, 0);
    AfterMemoryError(status);
    script.SetError(true);
    script.SetState(i_Script::EN_SCRIPT_STOPPED);
    ScriptFinished(&script);
    return;
  }
  if (script.GetState() != i_Script::EN_SCRIPT_STOPPED) {
    int code = lua_isnumber(co, 1) ? static_cast<int>(lua_tonumber(co, 1)) : 0;
    // Lua 5.1 tells a finished coroutine from a suspended one: a function that returned is
    // done whatever its first value says, and is never resumed again.
    if (status == 0 || code == 0) {
      script.SetState(i_Script::EN_SCRIPT_STOPPED);
      StoreResult(co, 2, script.GetResult());
    } else if (code == 1) {
      script.SetState(i_Script::EN_SCRIPT_SLEEPING);
      if (lua_type(co, 2) == LUA_TNUMBER) script.SetSleep(static_cast<float>(lua_tonumber(co, 2)));
    } else if (code == 2) {
      script.SetState(i_Script::EN_SCRIPT_WAITING);
      if (lua_type(co, 2) == LUA_TSTRING) script.SetMessage(lua_tostring(co, 2));
    }
  }
  // The yielded values are taken off, so a resumed script receives nothing.
  lua_settop(co, 0);
  if (script.GetState() == i_Script::EN_SCRIPT_STOPPED) ScriptFinished(&script);
}

bool cl_LuaScriptMgr::Interrupt(cl_LuaScript& script, char const* function) {
  if (script.GetState() == i_Script::EN_SCRIPT_STOPPED) {
    cl_LogSystem::GetInstance()->LogWarning(
        "#W cl_LuaScript : Script no longer running on interrupt : %s", function ? function : "");
    return false;
  }
  if (m_pLuaState) {
    cl_String name;
    if (script.GetVersion()) name = script.GetVersion()->m_File;
    name += function ? function : "";
    SetThisPointer(script);
    int top = lua_gettop(m_pLuaState);
    lua_getglobal(m_pLuaState, name);
    BeginScriptCall(&script);
    int status = 0;
    {
      cl_Run run(*this);
      status = lua_pcall(m_pLuaState, 0, 0, 0);
    }
    ScriptFinished(&script);
    AfterMemoryError(status);
    if (status != 0) {
      cl_String line("@Script ");
      if (lua_type(m_pLuaState, -1) == LUA_TSTRING) line += lua_tostring(m_pLuaState, -1);
      cl_LogSystem::GetInstance()->LogText(nullptr, services::EN_LOG_MESSAGE_ERROR, line);
    }
    lua_settop(m_pLuaState, top);
  }
  script.SetState(i_Script::EN_SCRIPT_STOPPED);
  return true;
}

// Pushes the key of a global whose name the registry keeps as an interned string (`keyRef`),
// so that the value can follow it and lua_settable set the global, as lua_setglobal would.
void cl_LuaScriptMgr::PushGlobalKey(int keyRef, char const* key) {
  lua_State* state = m_pLuaState;
  if (keyRef > 0)
    lua_rawgeti(state, LUA_REGISTRYINDEX, keyRef);
  else
    lua_pushstring(state, key);
}

// The global is looked up, not kept: a chunk loaded again or a script may redefine it. Only its
// name is kept (cl_KeptNames); the names called last are found again without hashing them.
void cl_LuaScriptMgr::PushGlobal(lua_State* state, cl_String const& name) {
  std::string_view const wanted = TextOf(name);
  st_FunctionKey* key = nullptr;
  // The name called last is tried first: calls of one function come in runs.
  if (m_pLastFunctionKey && m_pLastFunctionKey->m_Ref > 0 &&
      TextOf(m_pLastFunctionKey->m_Name) == wanted)
    key = m_pLastFunctionKey;
  for (std::size_t k = 0; !key && k < m_FunctionKeys.size(); ++k)
    if (m_FunctionKeys[k].m_Ref > 0 && TextOf(m_FunctionKeys[k].m_Name) == wanted)
      key = &m_FunctionKeys[k];
  if (!key) {
    cl_KeptNames* names = cl_KeptNames::Of(state);
    int const ref = names ? names->GlobalNameRef(state, wanted) : 0;
    if (ref <= 0) {
      m_pLastFunctionKey = nullptr;
      lua_getglobal(state, wanted.data());
      return;
    }
    key = &m_FunctionKeys[m_NextFunctionKey];
    m_NextFunctionKey = (m_NextFunctionKey + 1) % m_FunctionKeys.size();
    key->m_Ref = ref;
    key->m_Name = name;
  }
  m_pLastFunctionKey = key;
  lua_orvel_pushglobal(state, key->m_Ref);
}

void cl_LuaScriptMgr::PushScriptFunction(lua_State* state, cl_LuaScript& script) {
  if (int const ref = script.GetFunctionRef(m_StateSerial); ref > 0) {
    lua_orvel_pushglobal(state, ref);
    return;
  }
  PushGlobal(state, script.GetFunction());
  // Only a name the ring kept has a reference in this manager's state.
  if (m_pLastFunctionKey) script.SetFunctionRef(m_pLastFunctionKey->m_Ref, m_StateSerial);
}

// The references die with the state.
void cl_LuaScriptMgr::ForgetFunctionKeys() {
  for (st_FunctionKey& key : m_FunctionKeys) key.m_Ref = 0;
  m_NextFunctionKey = 0;
  m_pLastFunctionKey = nullptr;
}

void cl_LuaScriptMgr::SetThisPointer(cl_LuaScript& script) {
  lua_State* state = m_pLuaState;
  if (!state) return;
  char const* type = script.GetUserType();
  cl_KeptNames* names = type ? m_pKeptNames : nullptr;
  cl_KeptNames::st_Type const* bound = names ? names->FindType(state, type) : nullptr;
  // A bound class is asked in one step, without pushing anything (most runs find it set), and
  // set in one step inside Lua.
  if (bound && script.GetThis() && m_ThisKeyRef > 0 && m_ThisTypeKeyRef > 0) {
    if (!lua_orvel_globalsholdbox(state, m_ThisKeyRef, m_ThisTypeKeyRef, script.GetThis(),
                                  bound->m_MetatableRef, bound->m_NameRef, type))
      names->SetGlobalObject(state, m_ThisKeyRef, m_ThisTypeKeyRef, *bound, script.GetThis());
    return;
  }
  if (ThisIsSet(state, m_ThisKeyRef, m_ThisTypeKeyRef, script.GetThis(), type, bound)) return;
  PushGlobalKey(m_ThisKeyRef, "this");
  if (bound && script.GetThis())
    names->PushObject(state, *bound, script.GetThis());
  else if (type)
    PushObject(state, script.GetThis(), type);
  else
    lua_pushnumber(state, 0);
  lua_settable(state, LUA_GLOBALSINDEX);
  PushGlobalKey(m_ThisTypeKeyRef, "this_type");
  if (bound) {
    // As the push of the text would, the collector is checked first.
    lua_orvel_checkgc(state);
    cl_KeptNames::PushName(state, *bound);
  } else if (type) {
    lua_pushstring(state, type);
  } else {
    lua_pushnumber(state, 0);
  }
  lua_settable(state, LUA_GLOBALSINDEX);
}

// ---------------------------------------------------------------- the scheduler

// Hints only: what they read is never kept, and a step, entry or script they find is one the
// walk reads next (a gap or an empty entry asks nothing). Inline and one ask at a time: GCC
// takes a function (or a loop) that only asks for lines for one without effects and drops it.
[[gnu::always_inline]] inline void cl_LuaScriptMgr::AskAhead(std::size_t at) const {
  std::size_t const entryAhead = at + 4;
  if (entryAhead < m_Walk.size() && !IsGap(m_Walk[entryAhead]))
    __builtin_prefetch(&*m_Walk[entryAhead].m_Entry);
  std::size_t const scriptAhead = at + 2;
  if (scriptAhead < m_Walk.size() && !IsGap(m_Walk[scriptAhead]))
    if (char const* script = reinterpret_cast<char const*>(m_Walk[scriptAhead].m_Entry->Get())) {
      __builtin_prefetch(script);
      __builtin_prefetch(script + kernel::kCacheLine);
    }
  std::size_t const threadAhead = at + 1;
  if (threadAhead < m_Walk.size() && !IsGap(m_Walk[threadAhead]))
    if (cl_LuaScript const* script = m_Walk[threadAhead].m_Entry->Get();
        script && script->IsOwnState() && script->GetLuaState())
      __builtin_prefetch(script->GetLuaState());
}

void cl_LuaScriptMgr::Frame(i_Script::en_ScheduleType type, float seconds) {
  PERFORMACELOGGER("LuaScript_Frame");
  // Before anything runs script code: a debugger request may run a chunk too (a reload).
  SetScriptArithmetic();
  if (m_pDebugState) m_pDebugState->ProcessMessages();
  // Physics-frame scripts run inside the simulation, whoever calls this frame.
  bool const simulation = type == i_Script::EN_SCHEDULE_PHYSICSFRAME;
  if (simulation) EnterSimulation();
  uint32_t const kind = ClockOf(type);
  st_FrameClock& clock = m_Clocks[kind];
  // A parked script counts frames of one length: a frame of another length visits the parked
  // scripts of its type, which take up their sleeps as the frames before left them.
  if (m_WalkDepth > 0) {
    WakeEveryone();
    m_NoParking = true;
  } else if (!(clock.m_Seconds == seconds)) {
    WakeAll(kind);
  }
  clock.m_Seconds = seconds;
  ++clock.m_Frames;
  // Those whose frames have all passed are visited again.
  WakeDue(kind);
  bool const outerWalking = clock.m_Walking;
  uint64_t const outerKey = clock.m_WalkKey;
  clock.m_Walking = true;
  clock.m_WalkKey = 0;
  ++m_WalkDepth;
  // The entries in place order, as the list holds them; an entry that comes into the walk while
  // it goes on (a script attached or woken) is visited when its place lies ahead. While no step
  // moves, the next one stands right after the one visited; else it is looked for by place.
  uint64_t place = 0;
  uint64_t moves = m_WalkMoves;
  for (std::size_t at = 0;; ++at) {
    if (moves != m_WalkMoves) {
      moves = m_WalkMoves;
      at = static_cast<std::size_t>(
          std::upper_bound(m_Walk.begin(), m_Walk.end(), place,
                           [](uint64_t p, st_Step const& step) { return p < step.m_Place; }) -
          m_Walk.begin());
    }
    while (at < m_Walk.size() && IsGap(m_Walk[at])) ++at;
    if (at >= m_Walk.size()) break;
    t_ScriptList::iterator const it = m_Walk[at].m_Entry;
    clock.m_WalkKey = m_Walk[at].m_Place;
    m_WalkHint = at;
    AskAhead(at);
    bool const finished = Visit(it, type, seconds);
    // Read again: the scripts that ran may have placed all entries anew.
    place = it->m_Parked.m_Key;
    // An entry that a script emptied meanwhile is erased with the others after the walk.
    if (finished && *it) {
      m_WalkHint = at;
      Detach(it, true);
    }
  }
  clock.m_Walking = outerWalking;
  clock.m_WalkKey = outerKey;
  if (--m_WalkDepth == 0) {
    if (!m_Emptied.empty()) Compact();
    if (m_WalkGaps > 0) DropGaps();
    m_NoParking = false;
  }
  if (simulation) LeaveSimulation();
}

bool cl_LuaScriptMgr::Visit(t_ScriptList::iterator it, i_Script::en_ScheduleType type,
                            float seconds) {
  cl_LuaScript* listed = it->Get();
  if (!listed) return false;
  // Parked through another entry of the same script: that one comes back into the walk.
  listed->Unpark();
  if (listed->GetScheduleType() == i_Script::EN_SCHEDULE_UNSCHEDULED ||
      listed->GetState() == i_Script::EN_SCRIPT_STOPPED) {
    ScriptFinished(listed);
    return true;
  }
  if (listed->GetScheduleType() != type) return false;
  // A script that sleeps through the whole frame: only its sleep shortens, by the same
  // subtraction the loop below makes, and nothing runs that could detach it.
  if (seconds > 0 && listed->GetState() == i_Script::EN_SCRIPT_SLEEPING &&
      !(seconds > listed->GetSleep())) {
    listed->SetSleep(listed->GetSleep() - seconds);
    ParkSleeping(it, seconds);
    return false;
  }
  // Held while it runs: the script may be detached from inside its own run.
  cl_SmartPointer<cl_LuaScript> script = listed;
  if (script->GetState() == i_Script::EN_SCRIPT_READY ||
      script->GetState() == i_Script::EN_SCRIPT_SIGNALED)
    RunScript(*script);
  // A script that went to sleep just now already spends this frame's time; sleeps shorter
  // than a frame resume it several times, each taking exactly its sleep.
  if (script->GetState() == i_Script::EN_SCRIPT_SLEEPING && seconds > 0) {
    float left = seconds;
    while (script->GetState() == i_Script::EN_SCRIPT_SLEEPING) {
      if (!(left > script->GetSleep())) {
        script->SetSleep(script->GetSleep() - left);
        break;
      }
      left -= script->GetSleep();
      script->SetSleep(0);
      RunScript(*script);
      if (!(left > 0)) break;
    }
    if (it->Get() == script.Get()) ParkSleeping(it, seconds);
  }
  return script->GetState() == i_Script::EN_SCRIPT_STOPPED;
}

// Parks a script that sleeps on after its visit: it leaves the walk for its type's schedule
// until the frame after the last one its sleep lasts. Frames shorter than 2^-100 s are left to
// the visits: only they could make a sleep subnormal, which the frames' arithmetic flushes to
// zero and a replay outside a frame would not.
void cl_LuaScriptMgr::ParkSleeping(t_ScriptList::iterator it, float seconds) {
  cl_LuaScript& script = **it;
  if (m_NoParking || m_KeepSleepers || script.GetState() != i_Script::EN_SCRIPT_SLEEPING ||
      !(seconds >= 0x1p-100f))
    return;
  st_ParkedSleep& slot = it->m_Parked;
  if (!script.Park(slot, seconds, ms_MaxParkedFrames)) return;
  uint32_t const kind = ClockOf(slot.m_Type);
  slot.m_pClock = &m_Clocks[kind];
  slot.m_ParkedAt = m_Clocks[kind].m_Frames;
  slot.m_Wake = slot.m_ParkedAt + slot.m_Frames + 1;
  slot.m_pOwner = this;
  RemoveStep(slot.m_Key, it);
  Schedule(kind, slot, it);
}

void cl_LuaScriptMgr::Schedule(uint32_t type, st_ParkedSleep& slot, t_ScriptList::iterator it) {
  st_Schedule& schedule = m_Schedules[type];
  if (schedule.m_Buckets.empty()) schedule.m_Buckets.assign(ms_ScheduleBuckets, ms_NoRecord);
  uint32_t record = m_FreeRecord;
  if (record != ms_NoRecord) {
    m_FreeRecord = m_SleeperRecords[record].m_Next;
  } else {
    record = static_cast<uint32_t>(m_SleeperRecords.size());
    m_SleeperRecords.emplace_back();
  }
  uint32_t& head = schedule.m_Buckets[slot.m_Wake % ms_ScheduleBuckets];
  m_SleeperRecords[record] = st_Sleeper{slot.m_Wake, it, head};
  head = record;
  ++schedule.m_Records;
  slot.m_Record = record;
}

// The record stays in its bucket, marked, until the frames come to it.
void cl_LuaScriptMgr::Unparked(st_ParkedSleep& slot) {
  if (slot.m_Wake == 0) return;
  st_Sleeper& sleeper = m_SleeperRecords[slot.m_Record];
  slot.m_Wake = 0;
  sleeper.m_Wake = 0;
  AddStep(slot.m_Key, sleeper.m_Entry);
}

void cl_LuaScriptMgr::Wake(st_Sleeper& sleeper) {
  t_ScriptList::iterator const it = sleeper.m_Entry;
  sleeper.m_Wake = 0;
  it->m_Parked.m_Wake = 0;
  // The script writes its sleep back; its entry is out of the schedule already.
  if (cl_LuaScript* script = it->Get()) script->Unpark();
  if (*it) m_Woken.push_back(st_Step{it->m_Parked.m_Key, it});
}

void cl_LuaScriptMgr::WakeDue(uint32_t type) {
  st_Schedule& schedule = m_Schedules[type];
  if (schedule.m_Records == 0) return;
  uint64_t const now = m_Clocks[type].m_Frames;
  uint32_t* link = &schedule.m_Buckets[now % ms_ScheduleBuckets];
  // A wake reads the sleeper's entry and its script, lines of objects parked for seconds. Two
  // scouts run ahead in the chain, which the loop below changes only behind them: one asks for
  // the entries four records on, the other for the scripts of the entries it asked for two
  // records before (hints only: a record that is not due, or unparked early, whose entry may be
  // gone, asks for nothing).
  uint32_t entryAhead = *link;
  uint32_t scriptAhead = *link;
  for (int k = 0; k < 4 && entryAhead != ms_NoRecord; ++k) {
    if (k == 2) scriptAhead = entryAhead;
    st_Sleeper const& ahead = m_SleeperRecords[entryAhead];
    if (ahead.m_Wake != 0 && ahead.m_Wake <= now) __builtin_prefetch(&*ahead.m_Entry);
    entryAhead = ahead.m_Next;
  }
  while (*link != ms_NoRecord) {
    uint32_t const record = *link;
    st_Sleeper& sleeper = m_SleeperRecords[record];
    if (entryAhead != ms_NoRecord) {
      st_Sleeper const& ahead = m_SleeperRecords[entryAhead];
      if (ahead.m_Wake != 0 && ahead.m_Wake <= now) __builtin_prefetch(&*ahead.m_Entry);
      entryAhead = ahead.m_Next;
    }
    if (scriptAhead != ms_NoRecord) {
      st_Sleeper const& ahead = m_SleeperRecords[scriptAhead];
      if (ahead.m_Wake != 0 && ahead.m_Wake <= now)
        if (cl_LuaScript const* script = ahead.m_Entry->Get()) __builtin_prefetch(script);
      scriptAhead = ahead.m_Next;
    }
    if (sleeper.m_Wake > now) {
      link = &sleeper.m_Next;
      continue;
    }
    if (sleeper.m_Wake != 0) Wake(sleeper);
    *link = sleeper.m_Next;
    sleeper.m_Next = m_FreeRecord;
    m_FreeRecord = record;
    --schedule.m_Records;
  }
  MergeWoken();
}

void cl_LuaScriptMgr::WakeAll(uint32_t type) {
  st_Schedule& schedule = m_Schedules[type];
  if (schedule.m_Records == 0) return;
  for (uint32_t& head : schedule.m_Buckets) {
    while (head != ms_NoRecord) {
      uint32_t const record = head;
      st_Sleeper& sleeper = m_SleeperRecords[record];
      if (sleeper.m_Wake != 0) Wake(sleeper);
      head = sleeper.m_Next;
      sleeper.m_Next = m_FreeRecord;
      m_FreeRecord = record;
    }
  }
  schedule.m_Records = 0;
  MergeWoken();
}

void cl_LuaScriptMgr::WakeEveryone() {
  for (uint32_t type = 0; type < m_Schedules.size(); ++type) WakeAll(type);
}

// Woken in the order of their schedule, they enter the walk in the order of their places.
void cl_LuaScriptMgr::MergeWoken() {
  if (m_Woken.empty()) return;
  auto const byPlace = [](st_Step const& a, st_Step const& b) { return a.m_Place < b.m_Place; };
  std::sort(m_Woken.begin(), m_Woken.end(), byPlace);
  if (m_Walk.empty() || m_Walk.back().m_Place < m_Woken.front().m_Place) {
    m_Walk.insert(m_Walk.end(), m_Woken.begin(), m_Woken.end());
  } else {
    m_MergeSpace.clear();
    m_MergeSpace.reserve(m_Walk.size() + m_Woken.size());
    auto woken = m_Woken.begin();
    for (st_Step const& step : m_Walk) {
      if (IsGap(step)) continue;
      for (; woken != m_Woken.end() && woken->m_Place < step.m_Place; ++woken)
        m_MergeSpace.push_back(*woken);
      m_MergeSpace.push_back(step);
    }
    m_MergeSpace.insert(m_MergeSpace.end(), woken, m_Woken.end());
    m_Walk.swap(m_MergeSpace);
    m_WalkGaps = 0;
    ++m_WalkMoves;
  }
  m_Woken.clear();
}

void cl_LuaScriptMgr::AddStep(uint64_t place, t_ScriptList::iterator it) {
  if (m_Walk.empty() || m_Walk.back().m_Place < place) {
    m_Walk.push_back(st_Step{place, it});
    return;
  }
  auto const at =
      std::lower_bound(m_Walk.begin(), m_Walk.end(), place,
                       [](st_Step const& step, uint64_t p) { return step.m_Place < p; });
  m_Walk.insert(at, st_Step{place, it});
  ++m_WalkMoves;
}

// An entry stands in the walk once at most, before the gaps it left at its place (a step is
// added before those).
void cl_LuaScriptMgr::RemoveStep(uint64_t place, t_ScriptList::iterator it) {
  std::size_t at = m_WalkHint;
  if (at >= m_Walk.size() || m_Walk[at].m_Entry != it) {
    at = static_cast<std::size_t>(
        std::lower_bound(m_Walk.begin(), m_Walk.end(), place,
                         [](st_Step const& step, uint64_t p) { return step.m_Place < p; }) -
        m_Walk.begin());
    if (at >= m_Walk.size() || m_Walk[at].m_Entry != it) return;
  }
  m_Walk[at].m_Entry = m_Scripts.end();
  ++m_WalkGaps;
  // Outside the walks the gaps go once they are as many as the steps.
  if (m_WalkDepth == 0 && 2 * m_WalkGaps > m_Walk.size()) DropGaps();
}

void cl_LuaScriptMgr::DropGaps() {
  m_Walk.erase(std::remove_if(m_Walk.begin(), m_Walk.end(),
                              [this](st_Step const& step) { return IsGap(step); }),
               m_Walk.end());
  m_WalkGaps = 0;
  ++m_WalkMoves;
}

cl_LuaScriptMgr::t_ScriptList::iterator cl_LuaScriptMgr::Detach(t_ScriptList::iterator it,
                                                                bool walker) {
  LetGo(it);
  // The outermost walk holds the only iterator into the list besides nested walks: its own
  // entry can go at once.
  if (m_WalkDepth > (walker ? 1 : 0)) {
    m_Emptied.push_back(it);
    return ++it;
  }
  return m_Scripts.erase(it);
}

void cl_LuaScriptMgr::LetGo(t_ScriptList::iterator it) {
  cl_SmartPointer<cl_LuaScript>& entry = *it;
  for (st_Start& start : m_Starts) {
    if (start.m_pScript == entry.Get() && !start.m_spDetached) {
      start.m_spDetached = entry;
      break;
    }
  }
  // Unlisted, the script leaves its parking, and the entry leaves the walk.
  if (entry) entry->SetListed(false);
  RemoveStep(it->m_Parked.m_Key, it);
  entry = nullptr;
}

void cl_LuaScriptMgr::Compact() {
  for (t_ScriptList::iterator it : m_Emptied) m_Scripts.erase(it);
  m_Emptied.clear();
}

void cl_LuaScriptMgr::List(t_ScriptList::iterator before, cl_LuaScript& script) {
  t_ScriptList::iterator const it = m_Scripts.emplace(before, &script);
  if (before == m_Scripts.end()) {
    if (m_LastPlace > UINT64_MAX - 2 * ms_PlaceStep) PlaceAnew();
    m_LastPlace += ms_PlaceStep;
    it->m_Parked.m_Key = m_LastPlace;
  } else {
    uint64_t const low = it == m_Scripts.begin() ? 0 : std::prev(it)->m_Parked.m_Key;
    uint64_t const high = before->m_Parked.m_Key;
    if (high - low >= 2)
      it->m_Parked.m_Key = low + (high - low) / 2;
    else
      PlaceAnew();
  }
  AddStep(it->m_Parked.m_Key, it);
  script.SetListed(true);
}

// The parked scripts come back into the walk first: their schedules and frames go by place.
// (A script parked after it in the same walk counts only later frames, which start afresh.)
// The walk keeps its order, which is the list's.
void cl_LuaScriptMgr::PlaceAnew() {
  WakeEveryone();
  uint64_t last = 0;
  for (st_ListedScript& entry : m_Scripts) entry.m_Parked.m_Key = last += ms_PlaceStep;
  m_LastPlace = last;
  DropGaps();
  for (st_Step& step : m_Walk) step.m_Place = step.m_Entry->m_Parked.m_Key;
}

void cl_LuaScriptMgr::AttachScript(cl_LuaScript& script) {
  if (script.GetScriptOrderID() == 0) {
    script.SetScriptOrderID(m_NextOrderID++);
    List(m_Scripts.end(), script);
    return;
  }
  uint32_t id = script.GetScriptOrderID();
  UpdateMaxScriptOrderID(id);
  auto it = m_Scripts.begin();
  for (; it != m_Scripts.end(); ++it) {
    if (!*it) continue;
    uint32_t listed = (*it)->GetScriptOrderID();
    if (listed > id) break;
    if (listed == id)
      cl_LogSystem::GetInstance()->LogError(
          "@network SCRIPT ERROR : Same order ID at attach. %i %i", static_cast<int>(listed),
          static_cast<int>(id));
  }
  List(it, script);
}

void cl_LuaScriptMgr::UpdateMaxScriptOrderID(uint32_t id) {
  if (id >= m_NextOrderID) m_NextOrderID = id + 1;
}

void cl_LuaScriptMgr::StopRunningScripts(i_Script::en_ScheduleType type) {
  std::vector<t_ScriptList::iterator> matching;
  for (auto it = m_Scripts.begin(); it != m_Scripts.end(); ++it)
    if (*it && (*it)->GetScheduleType() == type) matching.push_back(it);
  for (auto it = matching.rbegin(); it != matching.rend(); ++it) {
    ScriptFinished(**it);
    Detach(*it);
  }
}

void cl_LuaScriptMgr::FlushScripts() {
  for (auto it = m_Scripts.begin(); it != m_Scripts.end();) {
    if (*it && it->Get() != m_pRunningScript) {
      (*it)->Stop();
      it = Detach(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_Chunks.begin(); it != m_Chunks.end();) {
    if (!it->second || it->second->GetRefCnt() == 1)
      it = m_Chunks.erase(it);
    else
      ++it;
  }
  ForgetChunkNames();
  for (lua_State* thread : m_ThreadPool) ReleaseThread(thread);
  m_ThreadPool.clear();
}

void cl_LuaScriptMgr::CollectRunningScripts(kernel::cl_SerializeStream& stream,
                                            i_Script::en_ScheduleType type) {
  for (auto& script : m_Scripts)
    if (script && script->GetScheduleType() == type &&
        script->GetState() == i_Script::EN_SCRIPT_STOPPED)
      script->CollectObjects(stream);
}

bool cl_LuaScriptMgr::GetRunningScriptInfo(char const*& source, char const*& name, unsigned& line) {
  if (!m_pRunningScript) return false;
  return m_pRunningScript->GetRunInfo(source, name, line);
}

// ---------------------------------------------------------------- the thread pool

lua_State* cl_LuaScriptMgr::CreateScriptThreadState(cl_LuaScript& script) {
  if (!m_pLuaState) return nullptr;
  if (script.IsOwnState()) RemoveScript(script);
  lua_State* thread = nullptr;
  if (!m_ThreadPool.empty()) {
    thread = m_ThreadPool.back();
    m_ThreadPool.pop_back();
    // A hint only: the start pushes the script's function onto the thread a few hundred
    // instructions on, and a pooled thread's state was last read when its script ended.
    __builtin_prefetch(thread);
  } else {
    // Anchored in the registry under its own address, so that the collector keeps it.
    thread = lua_newthread(m_pLuaState);
    lua_pushlightuserdata(m_pLuaState, thread);
    lua_pushvalue(m_pLuaState, -2);
    lua_rawset(m_pLuaState, LUA_REGISTRYINDEX);
    lua_pop(m_pLuaState, 1);
  }
  // Pooled threads may predate the debugger.
  if (m_pDebugState) cl_LuaDebugState::InstallHooks(thread);
  script.SetLuaState(thread);
  script.SetOwnState(true);
  script.SetManager(this);
  ForgetThreadOwner(script);
  if (m_FreeOwnerSlots.empty()) {
    script.m_OwnerSlot = static_cast<uint32_t>(m_ThreadOwners.size());
    m_ThreadOwners.push_back(&script);
  } else {
    script.m_OwnerSlot = m_FreeOwnerSlots.back();
    m_FreeOwnerSlots.pop_back();
    m_ThreadOwners[script.m_OwnerSlot] = &script;
  }
  ++m_ThreadOwnerCount;
  return thread;
}

// Only a script this manager gave a thread holds a slot here.
void cl_LuaScriptMgr::ForgetThreadOwner(cl_LuaScript& script) {
  uint32_t const slot = script.m_OwnerSlot;
  if (slot >= m_ThreadOwners.size() || m_ThreadOwners[slot] != &script) return;
  m_ThreadOwners[slot] = nullptr;
  m_FreeOwnerSlots.push_back(slot);
  --m_ThreadOwnerCount;
}

void cl_LuaScriptMgr::RemoveScript(cl_LuaScript& script) {
  if (!script.IsOwnState()) return;
  lua_State* thread = script.GetLuaState();
  script.SetLuaState(nullptr);
  script.SetOwnState(false);
  script.SetManager(nullptr);
  ForgetThreadOwner(script);
  if (!thread || !m_pLuaState) return;
  // The pool grows with the threads in use: a frame in which many scripts end and as many
  // start (every idle character of a minute's tick ends one and starts one) then reuses them,
  // where a fixed pool made the surplus anew and left the old ones to the collector each time.
  size_t const keep = std::max(ms_MaxPooledThreads, m_ThreadOwnerCount);
  if (m_ThreadPool.size() >= keep || lua_orvel_resetthread(thread) != LUA_ORVEL_OK) {
    ReleaseThread(thread);
    return;
  }
  m_ThreadPool.push_back(thread);
}

// Drops the registry anchor, so that the collector reclaims the thread.
void cl_LuaScriptMgr::ReleaseThread(lua_State* thread) {
  if (!m_pLuaState) return;
  lua_pushlightuserdata(m_pLuaState, thread);
  lua_pushnil(m_pLuaState);
  lua_rawset(m_pLuaState, LUA_REGISTRYINDEX);
}

}  // namespace yarvo::shellkit
