// The registry of create structs: finds classes by name and creates objects and interface
// implementations from a class name. Filled by static initialisers while the libraries load,
// read only afterwards until CleanUp at shut-down.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kernel/Root.h"

namespace yarvo {

class cl_ClassRegistrar {
  friend struct st_ObjectCreateStruct;

 public:
  // One record per registered class, filed under the create struct of its base.
  struct st_InterfaceStruct {
    st_ObjectCreateStruct* m_pBaseCS;
    st_ObjectCreateStruct* m_pDerivedCS;
  };
  // Keyed by the base struct's address; only equal ranges are ever walked.
  using InterfaceMap = std::multimap<st_ObjectCreateStruct const*, st_InterfaceStruct*>;
  // Sorted by name hash (unsigned), equal hashes in registration order: the class map.
  using ClassMap = std::vector<std::pair<uint32_t, st_ObjectCreateStruct*>>;

  static st_ObjectCreateStruct* FindCreateStruct(char const* name);
  static bool IsRegistered(char const* name);
  static cl_Root* CreateObject(char const* name);
  static cl_Root* CreateInterface(char const* name);
  static st_ObjectCreateStruct* FindInterfaceCreateStruct(char const* name);

  static int GetClassCount();
  static st_ObjectCreateStruct* GetCreateStruct(int index);
  static st_ObjectCreateStruct* GetCreateStructByID(unsigned int id);
  // The registered struct whose class handle (operator int) is `handle`, or null.
  static st_ObjectCreateStruct* GetCreateStructByHandle(uint32_t handle);
  // A hash of the registered class table (every class's name, version and base), whatever the
  // order of registration: two processes of one build agree on it, and a build whose classes
  // differ is told apart before it exchanges a stream.
  static uint64_t GetClassTableHash();

  static void CleanUp();
  // Counts registry lives, from 1: CleanUp starts the next. Lists filled lazily per class (the
  // saved-member lists) remember the life they were filled in.
  static uint32_t GetGeneration() { return ms_Generation.load(std::memory_order_acquire); }

 protected:
  static std::atomic<uint32_t> ms_Generation;
  static void Register(st_ObjectCreateStruct* cs);
  static st_ObjectCreateStruct* FindRecursiveImplementation(InterfaceMap& map,
                                                            st_ObjectCreateStruct* cs, int& depth);
  static ClassMap& GetClassMap();
  static InterfaceMap& GetInterfaceMap();
};

}  // namespace yarvo
