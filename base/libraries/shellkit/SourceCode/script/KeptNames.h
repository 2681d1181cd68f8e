// The names the script side hands to a Lua state again and again: tolua's registry keys, the
// bound classes' type names and the names of the globals it looks up (the scripts' functions).
// Each is interned once and kept in the registry, so that handing it over is an array read where
// pushing the text hashed it and searched the string table again. The script manager opens the
// names of its state with the state and closes them with it; a state without them (one the
// manager did not make) is served by tolua and lua_getglobal as before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct lua_State;
struct lua_OrvelBoxRefs;

namespace yarvo::shellkit {

class cl_KeptNames {
 public:
  enum en_Name : uint8_t {
    EN_NAME_TOLUA_UBOX,   // tolua's table of user values by address
    EN_NAME_TOLUA_SUPER,  // tolua's table of each class's bases
    EN_NAME_COUNT
  };

  // A class bound to the state: its type name and the metatable the registry holds under it.
  // Only tolua declares classes, and it never replaces a metatable it made, so both stay what
  // they are for the life of the state.
  struct st_Type {
    std::string m_Name;
    int m_NameRef = 0;
    int m_MetatableRef = 0;
  };

  // Opened for a new state (its main thread), closed before the state is.
  static void Open(lua_State* state);
  static void Close(lua_State* state);
  // The kept names of the state `state` is a thread of, when it has them.
  static cl_KeptNames* Of(lua_State* state);

  void Push(lua_State* state, en_Name name) const;
  // The class registered under `type`; null when the registry holds no class under that name
  // (nothing is kept for it then, and the caller asks tolua as before).
  st_Type const* FindType(lua_State* state, char const* type);
  // Pushes the class's type name or its metatable.
  static void PushName(lua_State* state, st_Type const& type);
  static void PushMetatable(lua_State* state, st_Type const& type);
  // Pushes an object (not null) as a user value of the class, as tolua_pushusertype does.
  void PushObject(lua_State* state, st_Type const& type, void* object) const;
  // Sets the global named by the registry's string at `objectKeyRef` to the object pushed so,
  // and the one at `typeKeyRef` to the class's type name, each as lua_settable on the globals
  // sets it (a run's "this" and "this_type").
  void SetGlobalObject(lua_State* state, int objectKeyRef, int typeKeyRef, st_Type const& type,
                       void* object) const;

  // The registry reference of the interned global name, kept from its first ask on; 0 once
  // ms_MaxGlobalNames are kept (the caller then pushes the text as before).
  int GlobalNameRef(lua_State* state, std::string_view name);
  // The registry reference of the global name of a chunk's function, "<prefix>_<function>" as
  // scripts are named, kept by the addresses of the chunk's record and the function's text and
  // checked against both texts (an address may be reused); 0 once no more names are kept.
  int FunctionNameRef(lua_State* state, void const* chunk, std::string_view prefix,
                      char const* function);

  static constexpr std::size_t ms_MaxGlobalNames = 4096;

 private:
  lua_OrvelBoxRefs BoxRefs(st_Type const& type) const;

  lua_State* m_pState = nullptr;
  std::array<int, EN_NAME_COUNT> m_Refs{};
  // By the address of the text asked with; the text is compared too, since an address may be
  // reused for another name.
  std::unordered_map<char const*, st_Type> m_Types;
  st_Type const* m_pLastType = nullptr;
  char const* m_pLastTypeText = nullptr;
  // Global names by their text; looked up by views without making a string.
  struct st_TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };
  std::unordered_map<std::string, int, st_TextHash, std::equal_to<>> m_GlobalNames;
  // Chunks' function names by the chunk's and the function text's addresses.
  struct st_FunctionKey {
    void const* m_pChunk;
    char const* m_pFunction;
    bool operator==(st_FunctionKey const&) const = default;
  };
  struct st_FunctionKeyHash {
    std::size_t operator()(st_FunctionKey const& key) const {
      return std::hash<void const*>()(key.m_pChunk) * 31 ^
             std::hash<void const*>()(key.m_pFunction);
    }
  };
  struct st_FunctionName {
    std::string m_Name;
    int m_Ref = 0;
  };
  std::unordered_map<st_FunctionKey, st_FunctionName, st_FunctionKeyHash> m_FunctionNames;
};

}  // namespace yarvo::shellkit
