// The record of the data the game's scripts keep in globals, and its merge back into the state
// after a load has run the chunks again.
//
// Layout (little-endian): u32 table count, then each table in index order: u32 entry count and
// its entries, keys strictly ascending (booleans, then numbers by value, then strings byte by
// byte), each entry a key and a value. A key or value is a kind byte and its bytes: 1 boolean
// (u8 0/1), 2 number (the double's 64 bits), 3 string (u32 length, the bytes), 4 table (u32
// index; keys are never tables). Table 0 is the globals; the others are numbered as a walk
// meets them, breadth first over sorted keys, so a table reached twice (or from itself) is
// one index and the same state gives the same bytes on every peer.
//
// Chunk-level locals are state too, held as upvalues of the functions the chunks define and out
// of the globals' reach. While the record is written they are gathered into one global table
// (kChunkLocalsKey), keyed by the path from a global function to the upvalue ("Name/count", or
// "Name/helper/count" through a local function): so they travel as globals do, sharing tables
// with them, and the merge sets each back into the upvalue its path names.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "os/ByteOrder.h"
#include "script/LuaInternal.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::shellkit {

using services::cl_LogSystem;

namespace {

// The registry key of the table of engine globals (name → true).
char const kEngineGlobalsKey = 0;

enum en_GlobalKind : unsigned char {
  EN_GLOBAL_BOOLEAN = 1,
  EN_GLOBAL_NUMBER = 2,
  EN_GLOBAL_STRING = 3,
  EN_GLOBAL_TABLE = 4,
};

struct st_Value {
  en_GlobalKind m_Kind = EN_GLOBAL_BOOLEAN;
  bool m_Boolean = false;
  double m_Number = 0;
  std::string m_String;
  uint32_t m_Table = 0;
};

struct st_Entry {
  st_Value m_Key;
  st_Value m_Value;
};

using t_Table = std::vector<st_Entry>;

// Key order: booleans, numbers, strings. -1, 0, 1.
int CompareKeys(st_Value const& a, st_Value const& b) {
  if (a.m_Kind != b.m_Kind) return a.m_Kind < b.m_Kind ? -1 : 1;
  switch (a.m_Kind) {
    case EN_GLOBAL_BOOLEAN:
      return a.m_Boolean == b.m_Boolean ? 0 : (a.m_Boolean ? 1 : -1);
    case EN_GLOBAL_NUMBER:
      return a.m_Number < b.m_Number ? -1 : (b.m_Number < a.m_Number ? 1 : 0);
    default: {
      int const order = a.m_String.compare(b.m_String);
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
  }
}

// ---- reading

class cl_Reader {
 public:
  cl_Reader(unsigned char const* data, std::size_t size) : m_pData(data), m_Left(size) {}

  bool U8(unsigned char& out) {
    if (m_Left < 1) return false;
    out = *m_pData++;
    --m_Left;
    return true;
  }
  bool U32(uint32_t& out) {
    if (m_Left < 4) return false;
    out = platform::os::GetLE32(m_pData);
    m_pData += 4;
    m_Left -= 4;
    return true;
  }
  bool Value(st_Value& out, uint32_t tables, bool key) {
    unsigned char kind = 0;
    if (!U8(kind)) return false;
    out.m_Kind = static_cast<en_GlobalKind>(kind);
    switch (kind) {
      case EN_GLOBAL_BOOLEAN: {
        unsigned char flag = 0;
        if (!U8(flag) || flag > 1) return false;
        out.m_Boolean = flag != 0;
        return true;
      }
      case EN_GLOBAL_NUMBER: {
        if (m_Left < 8) return false;
        uint64_t const bits = platform::os::GetLE64(m_pData);
        std::memcpy(&out.m_Number, &bits, 8);
        m_pData += 8;
        m_Left -= 8;
        // Lua holds no NaN key: setting one would raise an error outside any protected call.
        return !key || !std::isnan(out.m_Number);
      }
      case EN_GLOBAL_STRING: {
        uint32_t length = 0;
        if (!U32(length) || length > m_Left) return false;
        out.m_String.assign(reinterpret_cast<char const*>(m_pData), length);
        m_pData += length;
        m_Left -= length;
        return true;
      }
      case EN_GLOBAL_TABLE:
        return !key && U32(out.m_Table) && out.m_Table < tables;
      default:
        return false;
    }
  }
  std::size_t Left() const { return m_Left; }
  void Skip(std::size_t count) {
    m_pData += count;
    m_Left -= count;
  }

 private:
  unsigned char const* m_pData;
  std::size_t m_Left;
};

// The whole record, or false; the globals' keys are strings.
bool Parse(unsigned char const* data, std::size_t size, std::vector<t_Table>& tables) {
  tables.clear();
  cl_Reader in(data, size);
  uint32_t count = 0;
  // Each table takes its entry count at least.
  if (!in.U32(count) || count == 0 || count > in.Left() / 4) return false;
  tables.resize(count);
  for (uint32_t t = 0; t < count; ++t) {
    uint32_t entries = 0;
    // Each entry takes two kind bytes and a boolean's byte at least.
    if (!in.U32(entries) || entries > in.Left() / 3) return false;
    t_Table& table = tables[t];
    table.resize(entries);
    for (uint32_t e = 0; e < entries; ++e) {
      st_Entry& entry = table[e];
      if (!in.Value(entry.m_Key, count, true) || !in.Value(entry.m_Value, count, false))
        return false;
      if (t == 0 && entry.m_Key.m_Kind != EN_GLOBAL_STRING) return false;
      if (e > 0 && CompareKeys(table[e - 1].m_Key, entry.m_Key) >= 0) return false;
    }
  }
  return in.Left() == 0;
}

// ---- writing

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  unsigned char bytes[4];
  platform::os::PutLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutValue(std::vector<unsigned char>& out, st_Value const& value) {
  out.push_back(value.m_Kind);
  switch (value.m_Kind) {
    case EN_GLOBAL_BOOLEAN:
      out.push_back(value.m_Boolean ? 1 : 0);
      break;
    case EN_GLOBAL_NUMBER: {
      uint64_t bits = 0;
      std::memcpy(&bits, &value.m_Number, 8);
      unsigned char bytes[8];
      platform::os::PutLE64(bytes, bits);
      out.insert(out.end(), bytes, bytes + 8);
      break;
    }
    case EN_GLOBAL_STRING:
      PutU32(out, static_cast<uint32_t>(value.m_String.size()));
      out.insert(out.end(), value.m_String.begin(), value.m_String.end());
      break;
    case EN_GLOBAL_TABLE:
      PutU32(out, value.m_Table);
      break;
  }
}

// A plain table: no metatable, so no engine class or proxy.
bool IsPlainTable(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TTABLE) return false;
  if (!lua_getmetatable(state, index)) return true;
  lua_pop(state, 1);
  return false;
}

// Whether the value at `index` goes into the record (as a key: no table).
bool IsRecorded(lua_State* state, int index, bool key) {
  switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
    case LUA_TSTRING:
      return true;
    case LUA_TNUMBER:
      return true;
    case LUA_TTABLE:
      return !key && IsPlainTable(state, index);
    default:
      return false;
  }
}

// A scalar at `index` as a record value (tables are numbered by the caller).
void ReadScalar(lua_State* state, int index, st_Value& out) {
  switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
      out.m_Kind = EN_GLOBAL_BOOLEAN;
      out.m_Boolean = lua_toboolean(state, index) != 0;
      break;
    case LUA_TNUMBER:
      out.m_Kind = EN_GLOBAL_NUMBER;
      out.m_Number = lua_tonumber(state, index);
      break;
    default: {
      std::size_t length = 0;
      char const* text = lua_tolstring(state, index, &length);
      out.m_Kind = EN_GLOBAL_STRING;
      out.m_String.assign(text ? text : "", text ? length : 0);
      break;
    }
  }
}

void PushScalar(lua_State* state, st_Value const& value) {
  switch (value.m_Kind) {
    case EN_GLOBAL_BOOLEAN:
      lua_pushboolean(state, value.m_Boolean ? 1 : 0);
      break;
    case EN_GLOBAL_NUMBER:
      lua_pushnumber(state, value.m_Number);
      break;
    default:
      lua_pushlstring(state, value.m_String.data(), value.m_String.size());
      break;
  }
}

// ---- chunk-level locals

constexpr char kChunkLocalsKey[] = "__ChunkLocals";
// Local functions are followed this deep from a global one.
constexpr int kMaxLocalDepth = 16;

bool IsLuaFunction(lua_State* state, int index) {
  return lua_type(state, index) == LUA_TFUNCTION && !lua_iscfunction(state, index);
}

// Enters into the table at `into` the upvalues of the Lua function at `function` that a record
// holds, under "<path>/<name>", and goes on into the local functions among them; each function
// once (`visited`: function → true).
void CollectUpvalues(lua_State* state, int function, std::string const& path, int into, int visited,
                     int depth) {
  lua_pushvalue(state, function);
  lua_rawget(state, visited);
  bool const seen = !lua_isnil(state, -1);
  lua_pop(state, 1);
  if (seen || depth > kMaxLocalDepth) return;
  lua_pushvalue(state, function);
  lua_pushboolean(state, 1);
  lua_rawset(state, visited);
  for (int i = 1;; ++i) {
    char const* name = lua_getupvalue(state, function, i);
    if (!name) break;
    std::string const key = path + "/" + name;
    if (!*name) {
      // A function without debug names: nothing to find it by again.
    } else if (IsLuaFunction(state, -1)) {
      CollectUpvalues(state, lua_gettop(state), key, into, visited, depth + 1);
    } else if (IsRecorded(state, -1, false)) {
      lua_pushlstring(state, key.data(), key.size());
      lua_pushvalue(state, -2);
      lua_rawset(state, into);
    }
    lua_pop(state, 1);
  }
}

// Sets the value at `value` into the upvalue `path` names; false when the path leads nowhere
// (the chunk changed since the record was written).
bool SetUpvalue(lua_State* state, std::string_view path, int value) {
  std::vector<std::string> steps;
  for (size_t from = 0;;) {
    size_t const slash = path.find('/', from);
    steps.emplace_back(
        path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  if (steps.size() < 2) return false;
  int const top = lua_gettop(state);
  lua_pushlstring(state, steps[0].data(), steps[0].size());
  lua_rawget(state, LUA_GLOBALSINDEX);
  for (size_t s = 1; s < steps.size(); ++s) {
    int const function = lua_gettop(state);
    if (!IsLuaFunction(state, function)) break;
    bool const last = s + 1 == steps.size();
    bool found = false;
    for (int i = 1;; ++i) {
      char const* name = lua_getupvalue(state, function, i);
      if (!name) break;
      if (steps[s] != name) {
        lua_pop(state, 1);
        continue;
      }
      found = true;
      if (last) {
        lua_pop(state, 1);
        lua_pushvalue(state, value);
        lua_setupvalue(state, function, i);
        lua_settop(state, top);
        return true;
      }
      lua_replace(state, function);
      break;
    }
    if (!found) break;
  }
  lua_settop(state, top);
  return false;
}

// Brings the chunk-level locals a merged record carried back into their upvalues, and takes
// their table off the globals.
void RestoreChunkLocals(lua_State* state) {
  int const top = lua_gettop(state);
  lua_pushstring(state, kChunkLocalsKey);
  lua_rawget(state, LUA_GLOBALSINDEX);
  if (lua_istable(state, -1)) {
    int const locals = lua_gettop(state);
    std::vector<std::string> paths;
    lua_pushnil(state);
    while (lua_next(state, locals) != 0) {
      if (lua_type(state, -2) == LUA_TSTRING) {
        std::size_t length = 0;
        char const* text = lua_tolstring(state, -2, &length);
        paths.emplace_back(text, length);
      }
      lua_pop(state, 1);
    }
    std::sort(paths.begin(), paths.end());
    for (std::string const& path : paths) {
      lua_pushlstring(state, path.data(), path.size());
      lua_rawget(state, locals);
      if (!SetUpvalue(state, path, lua_gettop(state)))
        cl_LogSystem::GetInstance()->LogWarning(
            "@Script cl_LuaScriptMgr : no chunk local %s to take the saved value", path.c_str());
      lua_pop(state, 1);
    }
  }
  lua_settop(state, top);
  lua_pushstring(state, kChunkLocalsKey);
  lua_pushnil(state);
  lua_rawset(state, LUA_GLOBALSINDEX);
}

}  // namespace

// ---------------------------------------------------------------- engine globals

void cl_LuaScriptMgr::MarkEngineGlobals() {
  lua_State* state = m_pLuaState;
  if (!state) return;
  lua_pushlightuserdata(state, const_cast<char*>(&kEngineGlobalsKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushlightuserdata(state, const_cast<char*>(&kEngineGlobalsKey));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
  }
  int const engine = lua_gettop(state);
  lua_pushnil(state);
  while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
    lua_pop(state, 1);
    if (lua_type(state, -1) != LUA_TSTRING) continue;
    lua_pushvalue(state, -1);
    lua_pushboolean(state, 1);
    lua_rawset(state, engine);
  }
  lua_settop(state, engine - 1);
}

void cl_LuaScriptMgr::MarkEngineGlobal(char const* name) {
  lua_State* state = m_pLuaState;
  if (!state || !name) return;
  lua_pushlightuserdata(state, const_cast<char*>(&kEngineGlobalsKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  if (lua_istable(state, -1)) {
    lua_pushstring(state, name);
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
  }
  lua_pop(state, 1);
}

bool cl_LuaScriptMgr::IsEngineGlobal(lua_State* state, int keyIndex) const {
  if (keyIndex < 0 && keyIndex > LUA_REGISTRYINDEX) keyIndex = lua_gettop(state) + keyIndex + 1;
  lua_pushlightuserdata(state, const_cast<char*>(&kEngineGlobalsKey));
  lua_rawget(state, LUA_REGISTRYINDEX);
  bool engine = false;
  if (lua_istable(state, -1)) {
    lua_pushvalue(state, keyIndex);
    lua_rawget(state, -2);
    engine = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  return engine;
}

// ---------------------------------------------------------------- the record

bool cl_LuaScriptMgr::StageChunkLocals() {
  lua_State* state = m_pLuaState;
  int const top = lua_gettop(state);
  // The global Lua functions by name, sorted: each local is found along the same path on every
  // peer, however its globals table was filled.
  std::vector<std::string> names;
  lua_pushnil(state);
  while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING && IsLuaFunction(state, -1) &&
        !IsEngineGlobal(state, -2)) {
      std::size_t length = 0;
      char const* text = lua_tolstring(state, -2, &length);
      std::string name(text, length);
      if (name.find('/') == std::string::npos) names.push_back(std::move(name));
    }
    lua_pop(state, 1);
  }
  std::sort(names.begin(), names.end());
  lua_newtable(state);
  int const locals = lua_gettop(state);
  lua_newtable(state);
  int const visited = lua_gettop(state);
  for (std::string const& name : names) {
    lua_pushlstring(state, name.data(), name.size());
    lua_rawget(state, LUA_GLOBALSINDEX);
    CollectUpvalues(state, lua_gettop(state), name, locals, visited, 0);
    lua_settop(state, visited);
  }
  lua_pushnil(state);
  bool const any = lua_next(state, locals) != 0;
  lua_settop(state, locals);
  if (any) {
    lua_pushstring(state, kChunkLocalsKey);
    lua_pushvalue(state, locals);
    lua_rawset(state, LUA_GLOBALSINDEX);
  }
  lua_settop(state, top);
  return any;
}

bool cl_LuaScriptMgr::WriteGlobals(std::vector<unsigned char>& bytes) {
  bytes.clear();
  lua_State* state = m_pLuaState;
  if (!state) return false;
  bool const staged = StageChunkLocals();
  int const top = lua_gettop(state);
  // The tables met so far in their numbering order, held on a Lua list so that the walk can
  // push each again; their identities (only ever compared, never ordered) give their numbers.
  lua_newtable(state);
  int const list = lua_gettop(state);
  lua_pushvalue(state, LUA_GLOBALSINDEX);
  lua_rawseti(state, list, 1);
  std::unordered_map<void const*, uint32_t> numbers;
  numbers.emplace(lua_topointer(state, LUA_GLOBALSINDEX), 0);
  std::vector<t_Table> tables;
  for (uint32_t t = 0; t < numbers.size(); ++t) {
    lua_rawgeti(state, list, static_cast<int>(t) + 1);
    int const table = lua_gettop(state);
    // Entries first, sorted; tables among the values are numbered in key order after that.
    struct st_Pending {
      st_Entry m_Entry;
      int m_ValueRef = LUA_NOREF;  // a table value, held in the registry until numbered
    };
    std::vector<st_Pending> pending;
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
      bool const keep =
          IsRecorded(state, -2, true) && IsRecorded(state, -1, false) &&
          (t != 0 || (lua_type(state, -2) == LUA_TSTRING && !IsEngineGlobal(state, -2)));
      if (keep) {
        st_Pending entry;
        ReadScalar(state, -2, entry.m_Entry.m_Key);
        if (lua_type(state, -1) == LUA_TTABLE) {
          entry.m_Entry.m_Value.m_Kind = EN_GLOBAL_TABLE;
          lua_pushvalue(state, -1);
          entry.m_ValueRef = luaL_ref(state, LUA_REGISTRYINDEX);
        } else {
          ReadScalar(state, -1, entry.m_Entry.m_Value);
        }
        pending.push_back(std::move(entry));
      }
      lua_pop(state, 1);
    }
    std::sort(pending.begin(), pending.end(), [](st_Pending const& a, st_Pending const& b) {
      return CompareKeys(a.m_Entry.m_Key, b.m_Entry.m_Key) < 0;
    });
    t_Table record;
    record.reserve(pending.size());
    for (st_Pending& entry : pending) {
      if (entry.m_ValueRef != LUA_NOREF) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, entry.m_ValueRef);
        luaL_unref(state, LUA_REGISTRYINDEX, entry.m_ValueRef);
        auto const [found, added] =
            numbers.emplace(lua_topointer(state, -1), static_cast<uint32_t>(numbers.size()));
        if (added) {
          lua_rawseti(state, list, static_cast<int>(found->second) + 1);
        } else {
          lua_pop(state, 1);
        }
        entry.m_Entry.m_Value.m_Table = found->second;
      }
      record.push_back(std::move(entry.m_Entry));
    }
    tables.push_back(std::move(record));
    lua_settop(state, list);
  }
  lua_settop(state, top);
  if (staged) {
    lua_pushstring(state, kChunkLocalsKey);
    lua_pushnil(state);
    lua_rawset(state, LUA_GLOBALSINDEX);
  }
  PutU32(bytes, static_cast<uint32_t>(tables.size()));
  for (t_Table const& table : tables) {
    PutU32(bytes, static_cast<uint32_t>(table.size()));
    for (st_Entry const& entry : table) {
      PutValue(bytes, entry.m_Key);
      PutValue(bytes, entry.m_Value);
    }
  }
  return true;
}

bool cl_LuaScriptMgr::CheckGlobals(unsigned char const* data, std::size_t size) {
  std::vector<t_Table> tables;
  return Parse(data, size, tables);
}

bool cl_LuaScriptMgr::MergeGlobals(unsigned char const* data, std::size_t size) {
  std::vector<t_Table> tables;
  if (!Parse(data, size, tables)) {
    cl_LogSystem::GetInstance()->LogError(
        "@Script cl_LuaScriptMgr : the scripts' globals record is damaged");
    return false;
  }
  lua_State* state = m_pLuaState;
  if (!state) return false;
  int const top = lua_gettop(state);
  // Table number → the Lua table it became; a table of the state is taken at most once, so
  // two numbers never share one table.
  lua_newtable(state);
  int const made = lua_gettop(state);
  lua_newtable(state);
  int const taken = lua_gettop(state);
  lua_pushvalue(state, LUA_GLOBALSINDEX);
  lua_rawseti(state, made, 1);
  lua_pushvalue(state, LUA_GLOBALSINDEX);
  lua_pushboolean(state, 1);
  lua_rawset(state, taken);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    lua_rawgeti(state, made, static_cast<int>(t) + 1);
    // A number no kept entry reaches stands for no table of this state.
    if (!lua_istable(state, -1)) {
      lua_pop(state, 1);
      continue;
    }
    int const table = lua_gettop(state);
    t_Table const& record = tables[t];
    for (st_Entry const& entry : record) {
      PushScalar(state, entry.m_Key);
      if (t == 0 && IsEngineGlobal(state, -1)) {
        lua_pop(state, 1);
        continue;
      }
      if (entry.m_Value.m_Kind != EN_GLOBAL_TABLE) {
        PushScalar(state, entry.m_Value);
        lua_rawset(state, table);
        continue;
      }
      int const number = static_cast<int>(entry.m_Value.m_Table) + 1;
      lua_rawgeti(state, made, number);
      if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        // The table the chunks rebuilt under this key, unless another number has it already.
        lua_pushvalue(state, -1);
        lua_rawget(state, table);
        bool reuse = IsPlainTable(state, -1);
        if (reuse) {
          lua_pushvalue(state, -1);
          lua_rawget(state, taken);
          reuse = lua_isnil(state, -1);
          lua_pop(state, 1);
        }
        if (!reuse) {
          lua_pop(state, 1);
          lua_newtable(state);
        }
        lua_pushvalue(state, -1);
        lua_pushboolean(state, 1);
        lua_rawset(state, taken);
        lua_pushvalue(state, -1);
        lua_rawseti(state, made, number);
      }
      lua_rawset(state, table);
    }
    // What the record lacks was not there when it was written: data the chunks set again is
    // removed; functions and engine objects stay.
    std::vector<st_Value> stale;
    lua_pushnil(state);
    while (lua_next(state, table) != 0) {
      bool const data =
          IsRecorded(state, -2, true) && IsRecorded(state, -1, false) &&
          (t != 0 || (lua_type(state, -2) == LUA_TSTRING && !IsEngineGlobal(state, -2)));
      if (data) {
        st_Value key;
        ReadScalar(state, -2, key);
        bool const recorded =
            std::binary_search(record.begin(), record.end(), key, [](auto const& a, auto const& b) {
              if constexpr (std::is_same_v<std::decay_t<decltype(a)>, st_Entry>) {
                return CompareKeys(a.m_Key, b) < 0;
              } else {
                return CompareKeys(a, b.m_Key) < 0;
              }
            });
        if (!recorded) stale.push_back(std::move(key));
      }
      lua_pop(state, 1);
    }
    for (st_Value const& key : stale) {
      PushScalar(state, key);
      lua_pushnil(state);
      lua_rawset(state, table);
    }
    lua_settop(state, taken);
  }
  lua_settop(state, top);
  RestoreChunkLocals(state);
  return true;
}

// ---------------------------------------------------------------- a joiner's start

bool cl_LuaScriptMgr::WriteJoinState(std::vector<unsigned char>& bytes) {
  bytes.clear();
  uint32_t count = 0;
  for (auto const& [key, record] : m_Chunks) count += record ? 1u : 0u;
  PutU32(bytes, count);
  for (auto const& [key, record] : m_Chunks) {
    if (!record) continue;
    std::string_view const name = TextOf(key);
    PutU32(bytes, static_cast<uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  std::vector<unsigned char> globals;
  WriteGlobals(globals);
  PutU32(bytes, static_cast<uint32_t>(globals.size()));
  bytes.insert(bytes.end(), globals.begin(), globals.end());
  return true;
}

bool cl_LuaScriptMgr::TakeJoinState(unsigned char const* data, std::size_t size) {
  cl_Reader in(data, size);
  uint32_t count = 0;
  std::vector<std::string> names;
  bool whole = in.U32(count) && count <= in.Left() / 4;
  for (uint32_t k = 0; whole && k < count; ++k) {
    uint32_t length = 0;
    whole =
        in.U32(length) && length <= in.Left() && length <= static_cast<uint32_t>(ms_MaxFileName);
    if (!whole) break;
    std::string name(reinterpret_cast<char const*>(data + (size - in.Left())), length);
    in.Skip(length);
    whole = IsConfinedName(name.c_str()) && name.find('\0') == std::string::npos;
    names.push_back(std::move(name));
  }
  uint32_t globalsSize = 0;
  whole = whole && in.U32(globalsSize) && globalsSize == in.Left();
  unsigned char const* globals = data + (size - in.Left());
  if (!whole || (globalsSize > 0 && !CheckGlobals(globals, globalsSize))) {
    cl_LogSystem::GetInstance()->LogError(
        "@Script cl_LuaScriptMgr : the host's script state is damaged; refused");
    return false;
  }
  for (std::string const& name : names) {
    if (!LoadChunk(name.c_str()))
      cl_LogSystem::GetInstance()->LogError(
          "@Script cl_LuaScriptMgr : the host's chunk %s does not load here", name.c_str());
  }
  return globalsSize == 0 || MergeGlobals(globals, globalsSize);
}

}  // namespace yarvo::shellkit
