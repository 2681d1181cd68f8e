#include "shellkit/LuaScriptMgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel/FileName.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "kernel/SingletonManager.h"
#include "script/ChunkSource.h"
#include "script/KeptNames.h"
#include "script/LuaInternal.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "shellkit/LuaDebugState.h"

namespace yarvo::shellkit {

using kernel::cl_SerializeStream;
using kernel::cl_String;
using services::cl_LogSystem;

YARVO_IMPLEMENT_CLASS(cl_LuaScriptMgr, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_ScriptVersion, kernel::cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_LuaScriptRepository, kernel::cl_Serializeable, 0)

cl_LuaScriptMgr* cl_LuaScriptMgr::ms_pInstance = nullptr;
bool cl_LuaScriptMgr::ms_ChunkLoading = false;

namespace {

// The registry key under which a state keeps its manager.
char const kManagerKey = 0;

// The memory limit in MiB from the settings, when they give one.
bool SettingMemoryLimit(std::size_t& bytes) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  kernel::cl_CoreNode* settings = core ? core->FindNode("\\Settings", false) : nullptr;
  kernel::cl_CoreNode* section = settings ? settings->FindChild("SCRIPT") : nullptr;
  int megabytes = 0;
  if (!section || !section->GetValueInt("MemoryLimitMB", megabytes) || megabytes <= 0) return false;
  bytes = static_cast<std::size_t>(megabytes) << 20;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

cl_LuaScriptMgr::cl_LuaScriptMgr() : kernel::cl_CoreNode("ScriptMgr"), m_MountPoint("scripts/") {}

cl_LuaScriptMgr::~cl_LuaScriptMgr() {
  if (m_Initialised) Exit();
  for (auto& script : m_Scripts)
    if (script) script->SetListed(false);
  m_Walk.clear();
  m_Scripts.clear();
  m_Emptied.clear();
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

cl_LuaScriptMgr* cl_LuaScriptMgr::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_LuaScriptMgr();
    kernel::cl_SingletonManager::GetInstance().RegisterSingleton(ms_pInstance);
    ms_pInstance->Init();
  }
  return ms_pInstance;
}

void cl_LuaScriptMgr::DestroyInstance() {
  if (ms_pInstance) kernel::cl_SingletonManager::GetInstance().ShutdownSingleton(ms_pInstance);
}

cl_LuaScriptMgr* cl_LuaScriptMgr::FromLuaState(lua_State* state) {
  if (!state) return nullptr;
  // The instance's own state, or one of its threads, holds the instance: it set the key when
  // it made the state, and nothing sets it again.
  if (ms_pInstance && ms_pInstance->m_pLuaState &&
      lua_orvel_mainthread(state) == ms_pInstance->m_pLuaState)
    return ms_pInstance;
  lua_pushlightuserdata(state, const_cast<char*>(&kManagerKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  auto* manager = static_cast<cl_LuaScriptMgr*>(lua_touserdata(state, -1));
  lua_pop(state, 1);
  return manager;
}

bool cl_LuaScriptMgr::Init() {
  if (!m_Initialised) {
    CreateLuaState();
    m_Initialised = true;
  }
  return true;
}

bool cl_LuaScriptMgr::Exit() {
  if (!m_Initialised) return false;
  DetachDebugger();
  FlushScripts();
  ReleaseLuaState();
  // Init after Exit makes a new state; bindings, chunks and limits stay for it.
  m_Initialised = false;
  return true;
}

void cl_LuaScriptMgr::CreateLuaState() {
  if (m_pLuaState) return;
  SettingMemoryLimit(m_MemoryLimit);
  lua_State* state = lua_newstate(Allocate, this);
  if (!state) {
    cl_LogSystem::GetInstance()->LogError(
        "@Script #E cl_LuaScriptMgr : cannot create the Lua state");
    return;
  }
  m_pLuaState = state;
  static uint64_t s_LastStateSerial = 0;
  m_StateSerial = ++s_LastStateSerial;
  lua_atpanic(state, Panic);
  // Threads made from the main state take its hook with them.
  lua_sethook(state, CountHook, LUA_MASKCOUNT, ms_BudgetStep);
  // Only these two libraries: scripts get no file, process, module or debug access. The math
  // library is our own, the same bits on every peer; so is the `^` operator.
  OpenScriptMaths(state);
  lua_pushcfunction(state, luaopen_string);
  lua_call(state, 0, 0);
  lua_pushlightuserdata(state, const_cast<char*>(&kManagerKey));
  lua_pushlightuserdata(state, this);
  lua_rawset(state, LUA_REGISTRYINDEX);
  lua_pushliteral(state, "this");
  m_ThisKeyRef = luaL_ref(state, LUA_REGISTRYINDEX);
  lua_pushliteral(state, "this_type");
  m_ThisTypeKeyRef = luaL_ref(state, LUA_REGISTRYINDEX);
  cl_KeptNames::Open(state);
  m_pKeptNames = cl_KeptNames::Of(state);
  lua_settop(state, 0);

  // A state made again after Exit finds the base binding kept with the others.
  if (std::find(m_Bindings.begin(), m_Bindings.end(), &KernelBinding) == m_Bindings.end())
    RegisterBinding("Base", KernelBinding);
  RegisterCoreFunctions(state);
  for (fn_Binding binding : m_Bindings) binding(state);
  lua_settop(state, 0);
  ForgetUserTypes();
  // What the state holds before any script runs is the engine's, never a script's data; so
  // are "this" and "this_type", which every script start sets.
  MarkEngineGlobals();
  MarkEngineGlobal("this");
  MarkEngineGlobal("this_type");
  RunStoredChunks();
}

// Threads die with the state: scripts still holding one are told first.
void cl_LuaScriptMgr::ReleaseLuaState() {
  if (!m_pLuaState) return;
  for (cl_LuaScript* script : m_ThreadOwners) {
    if (!script) continue;
    script->SetLuaState(nullptr);
    script->SetOwnState(false);
    script->SetManager(nullptr);
  }
  m_ThreadOwners.clear();
  m_FreeOwnerSlots.clear();
  m_ThreadOwnerCount = 0;
  m_ThreadPool.clear();
  m_pKeptNames = nullptr;
  cl_KeptNames::Close(m_pLuaState);
  lua_close(m_pLuaState);
  m_pLuaState = nullptr;
  m_ThisKeyRef = m_ThisTypeKeyRef = 0;
  m_StateSerial = 0;
  ForgetUserTypes();
  ForgetFunctionKeys();
}

// ---------------------------------------------------------------- limits

cl_LuaScriptMgr::cl_Run::cl_Run(cl_LuaScriptMgr& manager) : m_Manager(manager) {
  if (m_Manager.m_RunDepth++ == 0) m_Manager.m_BudgetLeft = m_Manager.m_InstructionBudget;
}

cl_LuaScriptMgr::cl_Run::~cl_Run() {
  if (--m_Manager.m_RunDepth != 0) return;
  int64_t const used = m_Manager.m_InstructionBudget - m_Manager.m_BudgetLeft;
  if (used > m_Manager.m_PeakInstructions) m_Manager.m_PeakInstructions = used;
}

// Counts instructions of the run that is open; Lua run by anything else (the debugger's
// evaluations, a binding's own set-up code) is not counted.
void cl_LuaScriptMgr::CountHook(lua_State* state, lua_Debug* record) {
  if (record->event != LUA_HOOKCOUNT) return;
  cl_LuaScriptMgr* manager = FromLuaState(state);
  if (!manager || manager->m_RunDepth == 0) return;
  manager->m_BudgetLeft -= ms_BudgetStep;
  if (manager->m_BudgetLeft >= 0) return;
  // The error names the script and the line it ran at; the error line of the run adds the rest.
  lua_getinfo(state, "Sl", record);
  lua_pushfstring(state, "%s:%d: script ran over its budget of %d instructions", record->short_src,
                  record->currentline, static_cast<int>(manager->m_InstructionBudget));
  lua_error(state);
}

// The limit holds while script code runs; the manager's own calls between runs (threads,
// registry entries, "this") are never refused, since no error handler would catch the failure.
void* cl_LuaScriptMgr::Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* manager = static_cast<cl_LuaScriptMgr*>(ud);
  if (!block) oldSize = 0;
  if (newSize == 0) {
    std::free(block);
    manager->m_MemoryUsed -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && manager->m_RunDepth > 0 &&
      manager->m_MemoryUsed - oldSize + newSize > manager->m_MemoryLimit)
    return nullptr;
  void* moved = std::realloc(block, newSize);
  if (!moved) return nullptr;
  manager->m_MemoryUsed = manager->m_MemoryUsed - oldSize + newSize;
  return moved;
}

int cl_LuaScriptMgr::Panic(lua_State* state) {
  char const* text = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "?";
  cl_LogSystem::GetInstance()->LogError("@Script #E cl_LuaScriptMgr : unprotected Lua error: %s",
                                        text);
  return 0;
}

// The script that failed is gone, but what it built is garbage until the collector runs: the
// next script would meet the limit at once.
void cl_LuaScriptMgr::AfterMemoryError(int status) {
  if (status == LUA_ERRMEM && m_pLuaState) lua_gc(m_pLuaState, LUA_GCCOLLECT, 0);
}

void cl_LuaScriptMgr::SetPatternSteps(unsigned long steps) {
  if (m_pLuaState) lua_orvel_setpatternsteps(m_pLuaState, steps);
}

void cl_LuaScriptMgr::RunStoredChunks() {
  for (auto it = m_Chunks.begin(); it != m_Chunks.end();) {
    cl_SmartPointer<cl_ScriptVersion> record = it->second;
    ++it;
    cl_String error;
    if (record && !SyntaxCheck(record->m_File, record->m_Source, error)) {
      cl_LogSystem::GetInstance()->LogInfo("Error checking loaded script: %s (%s)",
                                           record->m_File.GetBuffer(), error.GetBuffer());
      UnloadChunk(record->m_File);
    }
  }
}

// ---------------------------------------------------------------- bindings and globals

bool cl_LuaScriptMgr::RegisterBinding(char const*, fn_Binding binding) {
  if (!binding) return false;
  if (lua_State* state = m_pLuaState) {
    // The globals the binding adds are the engine's: the names there were before are kept
    // aside (in the registry: a binding may empty the stack) to tell them.
    lua_newtable(state);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
      lua_pop(state, 1);
      lua_pushvalue(state, -1);
      lua_pushboolean(state, 1);
      lua_rawset(state, -4);
    }
    int const before = luaL_ref(state, LUA_REGISTRYINDEX);
    binding(state);
    ForgetUserTypes();  // it may declare classes
    lua_settop(state, 0);
    lua_rawgeti(state, LUA_REGISTRYINDEX, before);
    luaL_unref(state, LUA_REGISTRYINDEX, before);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
      lua_pop(state, 1);
      if (lua_type(state, -1) != LUA_TSTRING) continue;
      lua_pushvalue(state, -1);
      lua_rawget(state, 1);
      bool const known = lua_toboolean(state, -1) != 0;
      lua_pop(state, 1);
      if (!known) MarkEngineGlobal(lua_tostring(state, -1));
    }
    lua_settop(state, 0);
  }
  m_Bindings.push_back(binding);
  return false;
}

void cl_LuaScriptMgr::AddConstant(char const* name, float value) {
  if (m_pLuaState && name) SetGlobalConstant(name, value);
}

void cl_LuaScriptMgr::SetGlobalConstant(char const* name, float value) {
  if (!m_pLuaState || !name) return;
  lua_pushnumber(m_pLuaState, value);
  lua_setglobal(m_pLuaState, name);
  MarkEngineGlobal(name);
}

void cl_LuaScriptMgr::SetGlobalConstant(char const* name, char const* value) {
  if (!m_pLuaState || !name) return;
  lua_pushstring(m_pLuaState, value ? value : "");
  lua_setglobal(m_pLuaState, name);
  MarkEngineGlobal(name);
}

bool cl_LuaScriptMgr::BindCustomScriptCommand(char const* name, int commandID,
                                              char const* context) {
  if (!m_pLuaState || !name) return true;
  PushCustomCommand(m_pLuaState, commandID, context);
  lua_setglobal(m_pLuaState, name);
  MarkEngineGlobal(name);
  return true;
}

char const* cl_LuaScriptMgr::GetLuaUserType(cl_RootRef* object) const {
  if (!object || !m_pLuaState) return nullptr;
  st_ObjectCreateStruct const* const asked = object->GetCreateStruct();
  if (asked == m_pLastUserClass) return m_pLastUserType;
  auto [known, added] = m_UserTypes.try_emplace(asked, nullptr);
  if (added) {
    for (st_ObjectCreateStruct const* cs = asked; cs; cs = cs->m_pBaseCS) {
      lua_getfield(m_pLuaState, LUA_REGISTRYINDEX, cs->m_ClassName);
      bool bound = !lua_isnil(m_pLuaState, -1);
      lua_pop(m_pLuaState, 1);
      if (bound) {
        known->second = cs->m_ClassName;
        break;
      }
    }
  }
  m_pLastUserClass = asked;
  m_pLastUserType = known->second;
  return known->second;
}

void cl_LuaScriptMgr::ForgetUserTypes() {
  m_UserTypes.clear();
  m_pLastUserClass = nullptr;
  m_pLastUserType = nullptr;
}

// ---------------------------------------------------------------- chunks

void cl_LuaScriptMgr::UnifyFilename(char const* file, cl_String const& prefix, cl_String& out) {
  std::string name;
  std::size_t prefixLength = static_cast<std::size_t>(prefix.GetLength());
  if (!file) file = "";
  if (std::strncmp(file, prefix.GetBuffer() ? prefix.GetBuffer() : "", prefixLength) != 0)
    name = prefix.GetBuffer() ? prefix.GetBuffer() : "";
  name += file;
  for (char& c : name) c = c == '\\' ? '/' : kernel::AsciiLower(c);
  if (name.size() > static_cast<std::size_t>(ms_MaxFileName)) name.resize(ms_MaxFileName);
  out = name.c_str();
}

bool cl_LuaScriptMgr::IsConfinedName(char const* file) {
  return file && kernel::IsConfinedPath(file);
}

void cl_LuaScriptMgr::ForgetChunkNames() {
  m_ChunksByName.clear();
  for (st_KnownChunk& known : m_KnownChunks) known.m_pChunk = nullptr;
}

// The chunk a name gave before, from the names found last or the table of names. Each entry
// is a copy of the table's and goes with it (ForgetChunkNames). The callers measure the name
// once for their own checks and this.
cl_ScriptVersion* cl_LuaScriptMgr::FindKnownChunk(std::string_view name) {
  for (st_KnownChunk const& known : m_KnownChunks)
    if (known.m_pChunk && known.m_Name == name) return known.m_pChunk;
  m_NameScratch.assign(name);
  auto const found = m_ChunksByName.find(m_NameScratch);
  if (found == m_ChunksByName.end()) return nullptr;
  st_KnownChunk& entry = m_KnownChunks[m_NextKnownChunk];
  m_NextKnownChunk = (m_NextKnownChunk + 1) % m_KnownChunks.size();
  entry.m_Name = found->first;
  entry.m_pChunk = found->second;
  return found->second;
}

cl_ScriptVersion* cl_LuaScriptMgr::LoadChunk(char const* file) {
  if (ms_ChunkLoading) {
    cl_String name(file ? file : "");
    bool queued = false;
    for (cl_String const& pending : m_PendingIncludes) queued = queued || pending == name;
    if (!queued) m_PendingIncludes.push_back(name);
    return nullptr;
  }
  // A name that gave a loaded chunk before gives it again: the record is still in the table
  // (the cache is emptied when that changes), and with no parent to set nothing else happens.
  if (file) {
    if (cl_ScriptVersion* known = FindKnownChunk(std::string_view(file))) return known;
  }
  ms_ChunkLoading = true;
  cl_ScriptVersion* result = _LoadChunk(file, nullptr, false);
  // Includes queued while a chunk ran; more may be queued while these run.
  for (std::size_t k = 0; k < m_PendingIncludes.size(); ++k) {
    cl_String include = m_PendingIncludes[k];
    if (!_LoadChunk(include, result, false)) result = nullptr;
  }
  m_PendingIncludes.clear();
  ms_ChunkLoading = false;
  if (result && file) m_ChunksByName.emplace(file, result);
  return result;
}

cl_ScriptVersion* cl_LuaScriptMgr::_LoadChunk(char const* file, cl_ScriptVersion* parent,
                                              bool silent) {
  if (!IsConfinedName(file) ||
      std::strlen(file) + static_cast<std::size_t>(m_MountPoint.GetLength()) >
          static_cast<std::size_t>(ms_MaxFileName)) {
    cl_LogSystem::GetInstance()->LogError("@Script cl_LuaScriptMgr : Script name refused %s",
                                          file ? file : "(null)");
    return nullptr;
  }
  cl_String key;
  UnifyFilename(file, m_MountPoint, key);
  auto found = m_Chunks.find(key);
  if (found != m_Chunks.end() && found->second) {
    cl_ScriptVersion* record = found->second;
    // A parent that leads back to the record would make a loop of references.
    bool loops = false;
    for (cl_ScriptVersion* p = parent; p && !loops; p = p->m_spParent) loops = p == record;
    if (!record->m_spParent && !loops) record->m_spParent = parent;
    return record;
  }
  if (!m_pLuaState) return nullptr;

  // A file that cannot be read leaves no record, so a later load tries the file again.
  std::vector<unsigned char> bytes;
  if (!services::cl_FileSystem::GetInstance()->ReadFile(key, bytes)) {
    if (!silent)
      cl_LogSystem::GetInstance()->LogError("@Script cl_LuaScriptMgr : Load script file failed %s",
                                            file);
    return nullptr;
  }
  cl_SmartPointer<cl_ScriptVersion> record = new cl_ScriptVersion();
  record->m_File = key;
  std::string shortName = chunk::ShortName(file);
  record->m_ShortName = shortName.c_str();
  record->m_spParent = parent;
  std::string source = chunk::RewriteFunctions(
      std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()), shortName);
  record->m_Source = source.c_str();
  m_Chunks[key] = record;

  cl_String error;
  if (!SyntaxCheck(record->m_File, record->m_Source, error)) {
    UnloadChunk(file);
    return nullptr;
  }
  if (m_LoadingIncludeFile) m_Includes[cl_String(file)] = record;
  return record;
}

bool cl_LuaScriptMgr::AddStdafx(char const* file) {
  m_LoadingIncludeFile = true;
  bool loaded = LoadChunk(file) != nullptr;
  // Cleared on failure too: otherwise every later chunk would count as an include file.
  m_LoadingIncludeFile = false;
  return loaded;
}

bool cl_LuaScriptMgr::SyntaxCheck(char const* file, cl_String const& source, cl_String& error) {
  if (!m_pLuaState) return false;
  lua_State* state = m_pLuaState;
  int top = lua_gettop(state);
  cl_Run run(*this);
  ++m_ChunkDepth;
  // The loader refuses precompiled chunks: saved and received chunks must be source text.
  int status = luaL_loadbuffer(state, source.GetBuffer() ? source.GetBuffer() : "",
                               static_cast<std::size_t>(source.GetLength()), file ? file : "?");
  // Registered under its file name, the chunk lets saved coroutines find its local functions
  // again when a savegame is loaded, in this process or another.
  if (status == 0) lua_orvel_registerchunk(state);
  if (status == 0) status = lua_pcall(state, 0, 0, 0);
  --m_ChunkDepth;
  if (status != 0) {
    char const* text = lua_isstring(state, -1) ? lua_tostring(state, -1) : nullptr;
    error = text ? text : "<Unknown compile error>";
    lua_settop(state, top);
    cl_LogSystem::GetInstance()->LogError("@Script cl_LuaScriptMgr : Compile error File %s, %s",
                                          file ? file : "?", error.GetBuffer());
    SendDebuggerError(error);
    AfterMemoryError(status);
    return false;
  }
  lua_settop(state, top);
  return true;
}

bool cl_LuaScriptMgr::UnloadChunk(char const* file) {
  cl_String key;
  UnifyFilename(file, m_MountPoint, key);
  m_Chunks.erase(key);
  ForgetChunkNames();
  return true;
}

cl_ScriptVersion* cl_LuaScriptMgr::GetScriptVersion(char const* file, bool create) {
  cl_String key(file ? file : "");
  auto found = m_Chunks.find(key);
  if (found != m_Chunks.end()) return found->second;
  if (!create) return nullptr;
  cl_ScriptVersion* record = new cl_ScriptVersion();
  m_Chunks[key] = record;
  ForgetChunkNames();
  return record;
}

cl_ScriptVersion* cl_LuaScriptMgr::GetScriptVersion(char const* file) const {
  auto found = m_Chunks.find(cl_String(file ? file : ""));
  return found != m_Chunks.end() ? found->second.Get() : nullptr;
}

bool cl_LuaScriptMgr::FunctionExists(char const* file, char const* function) {
  if (!file || !function) return false;
  std::string_view const name(file);
  if (name.size() < 2) return false;
  // A name a script was made from gives the same record as a load would (the names are
  // forgotten whenever the table changes), without making its table key again: a measure asks
  // this six times each time it is made.
  cl_ScriptVersion* record = FindKnownChunk(name);
  if (!record) record = _LoadChunk(file, nullptr, true);
  if (!record || !m_pLuaState) return false;
  return ChunkFunctionExists(*record, function);
}

bool cl_LuaScriptMgr::FunctionsExistInKnownChunk(char const* file, char const* const* functions,
                                                 int count, bool* exists) {
  if (!file || !m_pLuaState) return false;
  std::string_view const name(file);
  if (name.size() < 2) return false;
  cl_ScriptVersion* record = FindKnownChunk(name);
  if (!record) return false;
  for (int i = 0; i < count; ++i)
    exists[i] = functions[i] && ChunkFunctionExists(*record, functions[i]);
  return true;
}

cl_ScriptVersion::st_KeptFunction const* cl_LuaScriptMgr::KeptFunction(
    cl_ScriptVersion const& record, std::string_view function) const {
  if (m_StateSerial == 0) return nullptr;
  std::string_view const prefix = TextOf(record.m_ShortName);
  std::size_t const length = prefix.size() + 1 + function.size();
  for (cl_ScriptVersion::st_KeptFunction const& kept : record.m_KeptFunctions)
    if (kept.m_Ref > 0 && kept.m_StateSerial == m_StateSerial && kept.m_Name.size() == length &&
        cl_LuaScript::IsFunctionName(kept.m_Name, prefix, function))
      return &kept;
  return nullptr;
}

// Keeps a reference found for the record's function (one this state's kept names hold).
void cl_LuaScriptMgr::KeepFunction(cl_ScriptVersion& record, std::string_view function, int ref) {
  if (ref <= 0 || m_StateSerial == 0) return;
  std::string_view const prefix = TextOf(record.m_ShortName);
  cl_ScriptVersion::st_KeptFunction& kept = record.m_KeptFunctions[record.m_NextKeptFunction];
  record.m_NextKeptFunction = (record.m_NextKeptFunction + 1) % record.m_KeptFunctions.size();
  kept.m_Name.assign(prefix).append(1, '_').append(function);
  kept.m_Ref = ref;
  kept.m_StateSerial = m_StateSerial;
}

bool cl_LuaScriptMgr::ChunkFunctionExists(cl_ScriptVersion& record, char const* function) {
  // The global's name as cl_LuaScript::GetFunctionName makes it: kept with the record, kept for
  // the chunk and the function, or put together in the scratch (free again once the chunk is
  // found).
  if (cl_ScriptVersion::st_KeptFunction const* kept = KeptFunction(record, function))
    return lua_orvel_globalisluafunction(m_pLuaState, kept->m_Ref) != 0;
  cl_String const& prefix = record.m_ShortName;
  cl_KeptNames* names = m_pKeptNames;
  if (int const ref =
          names ? names->FunctionNameRef(m_pLuaState, &record, TextOf(prefix), function) : 0;
      ref > 0) {
    KeepFunction(record, function, ref);
    return lua_orvel_globalisluafunction(m_pLuaState, ref) != 0;
  }
  m_NameScratch.assign(TextOf(prefix));
  m_NameScratch += '_';
  m_NameScratch += function;
  lua_getglobal(m_pLuaState, m_NameScratch.c_str());
  bool exists = lua_isfunction(m_pLuaState, -1) && !lua_iscfunction(m_pLuaState, -1);
  lua_pop(m_pLuaState, 1);
  return exists;
}

// ---------------------------------------------------------------- debugger hooks

// Attaching hooks the main state; script threads made later are hooked as they are made. A
// second attach keeps the debugger there is and answers false.
bool cl_LuaScriptMgr::AttachDebugger() {
  if (m_pDebugState) return false;
  m_pDebugState = new cl_LuaDebugState(this);
  cl_LuaDebugState::InstallHooks(m_pLuaState);
  return true;
}

// The hooks stay installed and return at once without a debugger.
bool cl_LuaScriptMgr::DetachDebugger() {
  if (!m_pDebugState) return false;
  delete m_pDebugState;
  m_pDebugState = nullptr;
  return true;
}

bool cl_LuaScriptMgr::IsDebuggerConnected() const {
  return m_pDebugState && m_pDebugState->IsConnected();
}

void cl_LuaScriptMgr::BeginScriptCall(cl_LuaScript* script) {
  if (m_pDebugState) m_pDebugState->BeginScriptCall(script);
}

void cl_LuaScriptMgr::ScriptFinished(cl_LuaScript* script) {
  if (m_pDebugState) m_pDebugState->ScriptFinished(script);
}

void cl_LuaScriptMgr::BeginCFunctionCall() {
  if (m_pDebugState) m_pDebugState->BeginCFunctionCall();
}

bool cl_LuaScriptMgr::RaiseError(char const* text) {
  return m_pDebugState ? m_pDebugState->RaiseError(text) : false;
}

void cl_LuaScriptMgr::SendDebuggerError(char const* text) {
  if (m_pDebugState) cl_LuaDebugState::SendError(text);
}

// ---------------------------------------------------------------- savegame: the chunk table

bool cl_LuaScriptMgr::CollectObjects(cl_SerializeStream& stream) {
  for (auto& [key, record] : m_Chunks)
    if (record) record->CollectObjects(stream);
  return true;
}

namespace {
// The chunk table's count is tagged like any container count (0xCA in the top byte); 0xCB
// tags a table followed by the manager's next script order ID.
constexpr unsigned kTableTag = 0xCA000000u;
constexpr unsigned kTableWithOrderTag = 0xCB000000u;
// 0xCC: the order ID, then the scripts' globals record (u32 size, the bytes).
constexpr unsigned kTableWithGlobalsTag = 0xCC000000u;
constexpr unsigned kTableCountMask = 0x00FFFFFFu;
}  // namespace

bool cl_LuaScriptMgr::Save(cl_SerializeStream& stream) {
  unsigned count = 0;
  for (auto& entry : m_Chunks) count += entry.second ? 1 : 0;
  stream << ((count & kTableCountMask) | kTableWithGlobalsTag);
  for (auto& [key, record] : m_Chunks) {
    if (!record) continue;
    stream << key;
    stream.WriteLinkID(record);
  }
  // Scripts that ended took order IDs too: a loaded game must number its next scripts as the
  // game never saved would, or scripts started later would run in another order.
  stream << m_NextOrderID;
  std::vector<unsigned char> globals;
  WriteGlobals(globals);
  stream << static_cast<uint32_t>(globals.size());
  if (!globals.empty()) stream.WriteBuffer(globals.data(), static_cast<int>(globals.size()));
  return true;
}

// The records are bound in LinkObjects, when every object of the stream is loaded.
bool cl_LuaScriptMgr::Load(cl_SerializeStream& stream) {
  m_LoadedKeys.clear();
  m_LoadedGlobals.clear();
  m_HasLoadedGlobals = false;
  m_HasLoadedNextOrderID = false;
  m_TableRefused = false;
  unsigned word = 0;
  stream >> word;
  unsigned const tag = word & ~kTableCountMask;
  unsigned const count = word & kTableCountMask;
  // Each entry takes at least a string length and a link ID.
  if ((tag != kTableTag && tag != kTableWithOrderTag && tag != kTableWithGlobalsTag) ||
      count > static_cast<unsigned>(stream.BytesLeft()) / 8) {
    cl_LogSystem::GetInstance()->LogError("@Script cl_LuaScriptMgr : bad chunk table count %u",
                                          word);
    return false;
  }
  for (unsigned k = 0; k < count; ++k) {
    cl_String key;
    stream >> key;
    stream.ReadLinkID();
    m_LoadedKeys.push_back(key);
  }
  if (tag == kTableWithOrderTag || tag == kTableWithGlobalsTag) {
    if (stream.BytesLeft() < 4) return false;
    uint32_t next = 0;
    stream >> next;
    // Taken once the whole savegame has loaded; its scripts raise it further as they attach.
    m_LoadedNextOrderID = next;
    m_HasLoadedNextOrderID = true;
  }
  if (tag == kTableWithGlobalsTag) {
    uint32_t size = 0;
    if (stream.BytesLeft() < 4) return false;
    stream >> size;
    if (size > static_cast<uint32_t>(stream.BytesLeft())) {
      cl_LogSystem::GetInstance()->LogError(
          "@Script cl_LuaScriptMgr : the scripts' globals record is cut short");
      return false;
    }
    m_LoadedGlobals.resize(size);
    if (size > 0 &&
        stream.ReadBuffer(m_LoadedGlobals.data(), static_cast<int>(size)) != static_cast<int>(size))
      return false;
    // Checked whole here, so that a damaged record fails the load before anything is merged.
    if (size > 0 && !CheckGlobals(m_LoadedGlobals.data(), m_LoadedGlobals.size())) {
      cl_LogSystem::GetInstance()->LogError(
          "@Script cl_LuaScriptMgr : the scripts' globals record is damaged");
      m_LoadedGlobals.clear();
      return false;
    }
    // An empty record: the saving process had no state, so there is nothing to bring back.
    m_HasLoadedGlobals = size > 0;
  }
  return true;
}

bool cl_LuaScriptMgr::LinkObjects(cl_SerializeStream& stream) {
  std::vector<cl_String> keys = std::move(m_LoadedKeys);
  m_LoadedKeys.clear();
  if (m_HasLoadedNextOrderID) m_NextOrderID = m_LoadedNextOrderID;
  m_HasLoadedNextOrderID = false;
  for (cl_String const& key : keys) {
    auto* record = yarvo::DynamicCast<cl_ScriptVersion>(stream.LinkSerializeable());
    // A key that would leave the scripts folder is dropped with its record.
    if (!record || !IsConfinedName(key)) {
      cl_LogSystem::GetInstance()->LogWarning(
          "@Script #W cl_LuaScriptMgr : saved chunk dropped: %s", key.GetBuffer());
      continue;
    }
    m_Chunks[key] = record;
  }
  ForgetChunkNames();
  // Every chunk of the table runs again, in table order, those loaded before this game included:
  // where two chunks define the same global, the later one in the table wins on every peer,
  // whatever each had loaded before. Running a chunk may load others (Include), so the records
  // are taken first.
  std::vector<cl_SmartPointer<cl_ScriptVersion>> records;
  for (auto& [key, record] : m_Chunks)
    if (record) records.push_back(record);
  for (cl_ScriptVersion* record : records) {
    cl_String error;
    if (!SyntaxCheck(record->m_File, record->m_Source, error)) {
      cl_LogSystem::GetInstance()->LogInfo("Error checking loaded script: %s (%s)",
                                           record->m_File.GetBuffer(), error.GetBuffer());
      UnloadChunk(record->m_File);
      // Nothing more of this savegame runs: its other chunks leave the table unrun, so that
      // none of its scripts is given a thread and resumed (they load stopped).
      for (cl_String const& key : keys) m_Chunks.erase(key);
      ForgetChunkNames();
      m_TableRefused = true;
      m_LoadedGlobals.clear();
      m_HasLoadedGlobals = false;
      return false;
    }
  }
  // The chunks set their globals to where they started; the savegame's scripts had moved on.
  std::vector<unsigned char> globals = std::move(m_LoadedGlobals);
  m_LoadedGlobals.clear();
  bool const hadGlobals = m_HasLoadedGlobals;
  m_HasLoadedGlobals = false;
  if (hadGlobals && !MergeGlobals(globals.data(), globals.size())) return false;
  return true;
}

// ---------------------------------------------------------------- cl_ScriptVersion

bool cl_ScriptVersion::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (m_spParent) m_spParent->CollectObjects(stream);
  return true;
}

bool cl_ScriptVersion::Save(cl_SerializeStream& stream) {
  cl_Serializeable::Save(stream);
  stream << m_File << m_ShortName << m_Source << m_Reserved;
  stream.WriteLinkID(m_spParent);
  return true;
}

bool cl_ScriptVersion::Load(cl_SerializeStream& stream) {
  cl_Serializeable::Load(stream);
  stream >> m_File >> m_ShortName >> m_Source >> m_Reserved;
  stream.ReadLinkID();
  return true;
}

bool cl_ScriptVersion::LinkObjects(cl_SerializeStream& stream) {
  cl_Serializeable::LinkObjects(stream);
  cl_ScriptVersion* parent = yarvo::DynamicCast<cl_ScriptVersion>(stream.LinkSerializeable());
  // A chain that leads back here would hold itself.
  bool loops = false;
  for (cl_ScriptVersion* p = parent; p && !loops; p = p->m_spParent) loops = p == this;
  m_spParent = loops ? nullptr : parent;
  return true;
}

}  // namespace yarvo::shellkit
