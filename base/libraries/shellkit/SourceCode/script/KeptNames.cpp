#include "script/KeptNames.h"

#include <cstring>
#include <memory>
#include <vector>

#include "script/LuaInternal.h"
#include "shellkit/LuaScript.h"

namespace yarvo::shellkit {

namespace {

constexpr char const* kNames[cl_KeptNames::EN_NAME_COUNT] = {"tolua_ubox", "tolua_super"};

// The open states' names: one state mostly, two while a test makes a second manager. Never
// destroyed, since managers close their states from the singletons' destruction at exit.
std::vector<std::unique_ptr<cl_KeptNames>>& OpenNames() {
  static auto* names = new std::vector<std::unique_ptr<cl_KeptNames>>();
  return *names;
}

}  // namespace

void cl_KeptNames::Open(lua_State* state) {
  Close(state);
  auto names = std::make_unique<cl_KeptNames>();
  names->m_pState = state;
  for (int k = 0; k < EN_NAME_COUNT; ++k) {
    lua_pushstring(state, kNames[k]);
    names->m_Refs[k] = luaL_ref(state, LUA_REGISTRYINDEX);
  }
  OpenNames().push_back(std::move(names));
}

// The references die with the state.
void cl_KeptNames::Close(lua_State* state) {
  auto& open = OpenNames();
  std::erase_if(open, [state](auto const& names) { return names->m_pState == state; });
}

cl_KeptNames* cl_KeptNames::Of(lua_State* state) {
  auto const& open = OpenNames();
  if (open.empty()) return nullptr;
  lua_State* const main = lua_orvel_mainthread(state);
  for (auto const& names : open)
    if (names->m_pState == main) return names.get();
  return nullptr;
}

void cl_KeptNames::Push(lua_State* state, en_Name name) const {
  lua_rawgeti(state, LUA_REGISTRYINDEX, m_Refs[name]);
}

void cl_KeptNames::PushName(lua_State* state, st_Type const& type) {
  lua_rawgeti(state, LUA_REGISTRYINDEX, type.m_NameRef);
}

void cl_KeptNames::PushMetatable(lua_State* state, st_Type const& type) {
  lua_rawgeti(state, LUA_REGISTRYINDEX, type.m_MetatableRef);
}

cl_KeptNames::st_Type const* cl_KeptNames::FindType(lua_State* state, char const* type) {
  if (!type) return nullptr;
  // Calls for one class come in runs: the class asked last is tried first.
  if (type == m_pLastTypeText && m_pLastType && std::strcmp(m_pLastType->m_Name.c_str(), type) == 0)
    return m_pLastType;
  auto found = m_Types.find(type);
  if (found != m_Types.end() && std::strcmp(found->second.m_Name.c_str(), type) == 0) {
    m_pLastTypeText = type;
    return m_pLastType = &found->second;
  }
  if (found != m_Types.end()) {
    // Another name at an address asked before.
    luaL_unref(state, LUA_REGISTRYINDEX, found->second.m_NameRef);
    luaL_unref(state, LUA_REGISTRYINDEX, found->second.m_MetatableRef);
    m_Types.erase(found);
    m_pLastType = nullptr;
  }
  // Only a class: the registry holds its metatable under the name, and the name under the
  // metatable, which gives the interned name without interning it once more.
  int const top = lua_gettop(state);
  lua_getfield(state, LUA_REGISTRYINDEX, type);
  if (!lua_istable(state, -1)) {
    lua_settop(state, top);
    return nullptr;
  }
  lua_pushvalue(state, -1);
  lua_rawget(state, LUA_REGISTRYINDEX);
  if (lua_type(state, -1) != LUA_TSTRING || std::strcmp(lua_tostring(state, -1), type) != 0) {
    lua_settop(state, top);
    return nullptr;
  }
  st_Type kept;
  kept.m_Name = type;
  kept.m_NameRef = luaL_ref(state, LUA_REGISTRYINDEX);
  kept.m_MetatableRef = luaL_ref(state, LUA_REGISTRYINDEX);
  lua_settop(state, top);
  if (kept.m_NameRef <= 0 || kept.m_MetatableRef <= 0) {
    luaL_unref(state, LUA_REGISTRYINDEX, kept.m_NameRef);
    luaL_unref(state, LUA_REGISTRYINDEX, kept.m_MetatableRef);
    return nullptr;
  }
  m_pLastTypeText = type;
  return m_pLastType = &(m_Types[type] = std::move(kept));
}

int cl_KeptNames::GlobalNameRef(lua_State* state, std::string_view name) {
  if (auto found = m_GlobalNames.find(name); found != m_GlobalNames.end()) return found->second;
  if (m_GlobalNames.size() >= ms_MaxGlobalNames) return 0;
  lua_pushlstring(state, name.data(), name.size());
  int const ref = luaL_ref(state, LUA_REGISTRYINDEX);
  if (ref <= 0) return 0;
  m_GlobalNames.emplace(name, ref);
  return ref;
}

int cl_KeptNames::FunctionNameRef(lua_State* state, void const* chunk, std::string_view prefix,
                                  char const* function) {
  st_FunctionKey const key{chunk, function};
  auto found = m_FunctionNames.find(key);
  if (found != m_FunctionNames.end() &&
      cl_LuaScript::IsFunctionName(found->second.m_Name, prefix, function))
    return found->second.m_Ref;
  if (found == m_FunctionNames.end() && m_FunctionNames.size() >= ms_MaxGlobalNames) return 0;
  std::string name;
  name.reserve(prefix.size() + 1 + std::strlen(function));
  name.append(prefix).append(1, '_').append(function);
  int const ref = GlobalNameRef(state, name);
  if (ref <= 0) return 0;
  m_FunctionNames[key] = {std::move(name), ref};
  return ref;
}

lua_OrvelBoxRefs cl_KeptNames::BoxRefs(st_Type const& type) const {
  return {type.m_MetatableRef, type.m_NameRef, m_Refs[EN_NAME_TOLUA_UBOX],
          m_Refs[EN_NAME_TOLUA_SUPER]};
}

// tolua's push of a user value, made inside Lua with the names it would intern read back kept
// (lua_orvel_pushbox): the same box is found or made, with the same metatable and the same
// environment, and the collector is checked where tolua's pushes of those names checked it.
void cl_KeptNames::PushObject(lua_State* state, st_Type const& type, void* object) const {
  lua_OrvelBoxRefs const refs = BoxRefs(type);
  lua_orvel_pushbox(state, object, &refs);
}

void cl_KeptNames::SetGlobalObject(lua_State* state, int objectKeyRef, int typeKeyRef,
                                   st_Type const& type, void* object) const {
  lua_OrvelBoxRefs const refs = BoxRefs(type);
  lua_orvel_setbox(state, objectKeyRef, typeKeyRef, object, &refs);
}

}  // namespace yarvo::shellkit
