#include "kernel/ClassRegistrar.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "kernel/AutoSerialize.h"
#include "os/Log.h"

namespace yarvo {

namespace {

struct st_Tables {
  std::vector<st_ObjectCreateStruct*> ids;                        // registration order
  std::unordered_map<uint32_t, st_ObjectCreateStruct*> byHandle;  // class handles
};

// Function-local statics: registrations from the static initialisers of several libraries,
// in any load order, always find constructed tables.
st_Tables& Tables() {
  static st_Tables tables;
  return tables;
}

bool LessByHash(std::pair<uint32_t, st_ObjectCreateStruct*> const& entry, uint32_t hash) {
  return entry.first < hash;
}

}  // namespace

cl_ClassRegistrar::ClassMap& cl_ClassRegistrar::GetClassMap() {
  static ClassMap map;
  return map;
}

cl_ClassRegistrar::InterfaceMap& cl_ClassRegistrar::GetInterfaceMap() {
  // The map owns its records: a process that ends without CleanUp (a test, an early exit) must
  // not lose them.
  struct st_OwningMap {
    InterfaceMap map;
    ~st_OwningMap() {
      for (auto& entry : map) delete entry.second;
    }
  };
  static st_OwningMap owner;
  return owner.map;
}

void cl_ClassRegistrar::Register(st_ObjectCreateStruct* cs) {
  if (!cs || !cs->m_ClassName) return;
  if (FindCreateStruct(cs->m_ClassName)) return;  // the first registration of a name stays

  GetInterfaceMap().emplace(cs->m_pBaseCS, new st_InterfaceStruct{cs->m_pBaseCS, cs});

  ClassMap& map = GetClassMap();
  uint32_t hash = st_ObjectCreateStruct::GetClassNameHash(cs->m_ClassName);
  // Behind every entry of an equal hash: equal keys keep their registration order.
  auto at = std::upper_bound(map.begin(), map.end(), hash,
                             [](uint32_t h, auto const& entry) { return h < entry.first; });
  map.emplace(at, hash, cs);

  st_Tables& tables = Tables();
  cs->m_RegIndex = static_cast<uint32_t>(tables.ids.size());
  tables.ids.push_back(cs);

  auto [it, fresh] = tables.byHandle.emplace(cs->GetClassHandle(), cs);
  if (!fresh) {
    // Two names with one handle would confuse every table keyed by class handle; renaming one
    // class is the only cure, so say so loudly.
    platform::os::Log(platform::os::EN_LOG_ERROR, "kernel",
                      "cl_ClassRegistrar Error: class handle %08x of \"%s\" is taken by \"%s\"",
                      cs->GetClassHandle(), cs->m_ClassName, it->second->m_ClassName);
  }
}

st_ObjectCreateStruct* cl_ClassRegistrar::FindCreateStruct(char const* name) {
  if (!name) return nullptr;
  ClassMap const& map = GetClassMap();
  uint32_t hash = st_ObjectCreateStruct::GetClassNameHash(name);
  // Entries with a higher hash can never match, since the hash follows from the name.
  for (auto it = std::lower_bound(map.begin(), map.end(), hash, LessByHash);
       it != map.end() && it->first == hash; ++it) {
    if (std::strcmp(it->second->m_ClassName, name) == 0) return it->second;
  }
  return nullptr;
}

bool cl_ClassRegistrar::IsRegistered(char const* name) { return FindCreateStruct(name) != nullptr; }

cl_Root* cl_ClassRegistrar::CreateObject(char const* name) {
  st_ObjectCreateStruct* cs = FindCreateStruct(name);
  if (!cs || !cs->m_CreateFunc) return nullptr;
  return cs->m_CreateFunc();
}

st_ObjectCreateStruct* cl_ClassRegistrar::FindInterfaceCreateStruct(char const* name) {
  st_ObjectCreateStruct* cs = FindCreateStruct(name);
  if (!cs) return nullptr;
  if (cs->m_CreateFunc) return cs;
  int depth = 0;
  return FindRecursiveImplementation(GetInterfaceMap(), cs, depth);
}

cl_Root* cl_ClassRegistrar::CreateInterface(char const* name) {
  st_ObjectCreateStruct* cs = FindInterfaceCreateStruct(name);
  return cs ? cs->m_CreateFunc() : nullptr;
}

// The deepest creatable class below `cs`; at equal depth the first met in a depth-first walk
// that visits each class's subclasses in registration order.
st_ObjectCreateStruct* cl_ClassRegistrar::FindRecursiveImplementation(InterfaceMap& map,
                                                                      st_ObjectCreateStruct* cs,
                                                                      int& depth) {
  int const entry = depth;
  st_ObjectCreateStruct* best = cs;
  auto [first, last] = map.equal_range(cs);
  for (auto it = first; it != last; ++it) {
    int level = entry + 1;
    st_ObjectCreateStruct* found =
        FindRecursiveImplementation(map, it->second->m_pDerivedCS, level);
    if (found && level > depth) {
      depth = level;
      best = found;
    }
  }
  return best->m_CreateFunc ? best : nullptr;
}

int cl_ClassRegistrar::GetClassCount() { return static_cast<int>(GetClassMap().size()); }

st_ObjectCreateStruct* cl_ClassRegistrar::GetCreateStruct(int index) {
  ClassMap const& map = GetClassMap();
  if (index < 0 || index >= static_cast<int>(map.size())) return nullptr;
  return map[static_cast<std::size_t>(index)].second;
}

st_ObjectCreateStruct* cl_ClassRegistrar::GetCreateStructByID(unsigned int id) {
  std::vector<st_ObjectCreateStruct*> const& ids = Tables().ids;
  return id < ids.size() ? ids[id] : nullptr;
}

st_ObjectCreateStruct* cl_ClassRegistrar::GetCreateStructByHandle(uint32_t handle) {
  auto const& byHandle = Tables().byHandle;
  auto it = byHandle.find(handle);
  return it == byHandle.end() ? nullptr : it->second;
}

uint64_t cl_ClassRegistrar::GetClassTableHash() {
  // FNV-1a over the classes in name-hash order, each name with its terminating zero.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
      hash = (hash ^ ((word >> shift) & 0xFF)) * 1099511628211ull;
  };
  auto mixText = [&hash](char const* text) {
    for (char const* c = text ? text : ""; *c; ++c)
      hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    hash = hash * 1099511628211ull;
  };
  for (auto const& [nameHash, cs] : GetClassMap()) {
    mix(nameHash);
    mixText(cs->m_ClassName);
    mix(cs->m_ClassVersion);
    mixText(cs->m_pBaseCS ? cs->m_pBaseCS->m_ClassName : "");
  }
  return hash;
}

std::atomic<uint32_t> cl_ClassRegistrar::ms_Generation{1};

void cl_ClassRegistrar::CleanUp() {
  ms_Generation.fetch_add(1, std::memory_order_acq_rel);
  InterfaceMap& interfaces = GetInterfaceMap();
  for (auto& entry : interfaces) delete entry.second;
  interfaces.clear();

  ClassMap& map = GetClassMap();
  for (auto& entry : map) {
    std::vector<kernel::cl_AutoSerialize*>& members = entry.second->m_AutoSerialize;
    for (kernel::cl_AutoSerialize* member : members) delete member;
    members.clear();
    members.shrink_to_fit();
  }
  map.clear();
  map.shrink_to_fit();

  st_Tables& tables = Tables();
  tables.ids.clear();
  tables.ids.shrink_to_fit();
  tables.byHandle.clear();
}

}  // namespace yarvo
