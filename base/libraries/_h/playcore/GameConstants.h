// The game constants: the named tuning values of the table "GameConstants", read once at the
// game's start-up, kept in a cache, published to scripts as globals of the same name and read
// by name from code. cl_GameConstant is the lighter way: a member object that the manager points
// at its constant's cached value whenever it reads that constant. One manager per process.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "services/Entry.h"

namespace yarvo::services {
class cl_Database;
}
namespace yarvo::shellkit {
class cl_LuaScriptMgr;
}

namespace yarvo::playcore {

class cl_GameConstant;

class cl_GameConstantMgr : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // One constant's place in the cache. The manager keeps every slot it has made until it is
  // destroyed, so a constant object may hold one: reading the constant again replaces the value
  // in place, CleanUp empties it.
  struct st_Slot {
    std::string m_Name;
    bool m_bCached = false;      // the table had the name when it was last read
    services::cl_Entry m_Value;  // empty for a row with neither text nor number
    bool HasValue() const { return m_bCached && !m_Value.IsEmpty(); }
  };

  cl_GameConstantMgr();
  ~cl_GameConstantMgr() override;
  cl_GameConstantMgr(cl_GameConstantMgr const&) = delete;
  cl_GameConstantMgr& operator=(cl_GameConstantMgr const&) = delete;
  char const* NameOfClass() const override { return "cl_GameConstantMgr"; }

  // Made on the first call and destroyed at process exit; null once destroyed.
  static cl_GameConstantMgr* GetInstance();

  // Holds "\Database" and "\ScriptMgr" and reads the whole table. Without either node: one
  // warning, nothing read, false.
  bool Init();
  // Empties every cached value and lets both nodes go; true.
  bool CleanUp();
  bool IsInitialized() const { return m_bInitialized; }
  // Null: reads every constant of the table. A name: reads that one again, publishes it to the
  // scripts and points the constant objects of that name at it.
  void TriggerUpdate(char const* name);

  // From the cache only; 0, 0.0 or null when the name is unknown or has no value. A text stays
  // valid until the constant is read again or CleanUp runs.
  int GetValueInt(char const* name) const;
  float GetValueFloat(char const* name) const;
  char const* GetValueString(char const* name) const;

  void RegisterConstant(cl_GameConstant& constant);
  void UnregisterConstant(cl_GameConstant& constant);

 protected:
  // The cached slot of that name; null when the name has never been read. Reads no table.
  st_Slot const* GetInternalConstant(char const* name) const;
  // Reads one constant from the table into its slot; null when the table or the name is
  // missing or the row holds no value.
  st_Slot* UpdateInternalConstant(char const* name);

 private:
  st_Slot* FindSlot(std::string_view name, uint32_t hash) const;

  bool m_bInitialized = false;
  std::vector<cl_GameConstant*> m_vecConstants;  // unregistered objects leave null places
  // Keyed by the kernel's hash of the name; names sharing a hash stay apart (compared whole).
  std::multimap<uint32_t, std::unique_ptr<st_Slot>> m_mapConstants;
  cl_SmartPointer<services::cl_Database> m_spDatabase;
  cl_SmartPointer<shellkit::cl_LuaScriptMgr> m_spScriptMgr;
};

class cl_GameConstant {
 public:
  // Copies the name and registers with the manager; no value until the manager reads it.
  explicit cl_GameConstant(char const* name);
  // A copy has the same name and value and is registered of its own.
  cl_GameConstant(cl_GameConstant const& other);
  // Takes the other's name and value and stays registered.
  cl_GameConstant& operator=(cl_GameConstant const& other);
  // Unregisters, unless the manager is gone already (statics at exit).
  ~cl_GameConstant();

  char const* GetName() const { return m_Name.c_str(); }
  int GetValueInt() const;
  float GetValueFloat() const;
  char const* GetValueString() const;
  void SetValue(cl_GameConstantMgr::st_Slot const* slot) { m_pEntry = slot; }

 private:
  cl_GameConstantMgr::st_Slot const* m_pEntry = nullptr;  // the manager's; null until read
  std::string m_Name;
};

}  // namespace yarvo::playcore
