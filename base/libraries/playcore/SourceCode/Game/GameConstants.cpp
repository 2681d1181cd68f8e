/*
 * Reads named values from a database table and publishes them as global constants for scripts and
 * as slots that constant objects point to. Init looks up the database and script nodes, so both
 * must be registered first, and TriggerUpdate then fills the slots. Slots are emptied but not
 * removed while the manager lives, because constant objects keep raw pointers to them. Once the
 * manager is destroyed GetInstance returns null, which the constant objects check before they
 * register or unregister.
 */
#include "playcore/GameConstants.h"

#include <algorithm>
#include <cstring>

#include "TableWalk.h"
#include "kernel/Core.h"
#include "kernel/String.h"
#include "services/Database.h"
#include "services/Log.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_GameConstantMgr, cl_Root, 0)

namespace {

char const kTable[] = "GameConstants";

// The process's manager, and whether it has been destroyed (constant objects that are statics
// may outlive it at exit).
cl_GameConstantMgr* g_pInstance = nullptr;
bool g_bGone = false;

services::cl_LogSystem* GameConstantsLog() { return services::cl_LogSystem::GetInstance(); }

}  // namespace

cl_GameConstantMgr::cl_GameConstantMgr() = default;

cl_GameConstantMgr::~cl_GameConstantMgr() {
  // Objects still registered must not read freed slots nor unregister from a dead manager.
  for (cl_GameConstant* constant : m_vecConstants) {
    if (constant) constant->SetValue(nullptr);
  }
  if (g_pInstance == this) {
    g_pInstance = nullptr;
    g_bGone = true;
  }
}

cl_GameConstantMgr* cl_GameConstantMgr::GetInstance() {
  if (g_bGone) return nullptr;
  static cl_GameConstantMgr instance;
  g_pInstance = &instance;
  return g_pInstance;
}

bool cl_GameConstantMgr::Init() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* database = ::yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database"));
  auto* scripts = ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"));
  if (!database || !scripts) {
    GameConstantsLog()->LogWarning(
        "@subsystem #W cl_GameConstantMgr: no %s; the game constants are not read",
        database ? "\\ScriptMgr" : "\\Database");
    return false;
  }
  m_bInitialized = true;
  m_spDatabase = database;
  m_spScriptMgr = scripts;
  // The two node pointers must be set by now: the update reads the table through one and publishes
  // through the other.
  TriggerUpdate(nullptr);
  return true;
}

bool cl_GameConstantMgr::CleanUp() {
  m_bInitialized = false;
  for (auto& [hash, slot] : m_mapConstants) {
    slot->m_bCached = false;
    slot->m_Value = services::cl_Entry();
  }
  // The nodes go down with the game; the next Init finds them again.
  m_spDatabase = nullptr;
  m_spScriptMgr = nullptr;
  return true;
}

// A null name refreshes the whole table by calling itself once per named row; rows without a name
// are skipped. With a name it refreshes that slot, then publishes it to the scripts and to the
// objects of that name.
void cl_GameConstantMgr::TriggerUpdate(char const* name) {
  if (!name) {
    services::cl_Table const* table = m_spDatabase ? m_spDatabase->GetTable(kTable) : nullptr;
    if (!table) return;
    ForEachRecord(*table, [&](int, services::cl_Record const& record) {
      if (char const* each = record.GetString("name")) TriggerUpdate(each);
    });
    return;
  }
  st_Slot const* slot = UpdateInternalConstant(name);
  // Without a table, a row or a value nothing new is published, but objects that already point to
  // the slot see it emptied.
  if (!slot) return;
  if (m_spScriptMgr) {
    if (slot->m_Value.IsText())
      m_spScriptMgr->SetGlobalConstant(name, slot->m_Value.GetString());
    else
      m_spScriptMgr->SetGlobalConstant(name, slot->m_Value.GetFloat());
  }
  for (cl_GameConstant* constant : m_vecConstants) {
    if (constant && std::strcmp(constant->GetName(), name) == 0) constant->SetValue(slot);
  }
}

// Two names can share a hash code, so the hash only narrows the search and the stored name
// decides.
cl_GameConstantMgr::st_Slot* cl_GameConstantMgr::FindSlot(std::string_view name,
                                                          uint32_t hash) const {
  auto [first, last] = m_mapConstants.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (it->second->m_Name == name) return it->second.get();
  }
  return nullptr;
}

cl_GameConstantMgr::st_Slot const* cl_GameConstantMgr::GetInternalConstant(char const* name) const {
  return name ? FindSlot(name, kernel::cl_String::CalcHashCode(name)) : nullptr;
}

cl_GameConstantMgr::st_Slot* cl_GameConstantMgr::UpdateInternalConstant(char const* name) {
  uint32_t const hash = kernel::cl_String::CalcHashCode(name);
  st_Slot* slot = FindSlot(name, hash);
  if (!slot) {
    // Slots are allocated one by one so that their addresses hold while the map grows.
    slot = m_mapConstants.emplace(hash, std::make_unique<st_Slot>())->second.get();
    slot->m_Name = name;
  }
  // Cleared before the lookup, so a row that has gone from the table cannot leave its old value
  // behind.
  slot->m_bCached = false;
  slot->m_Value = services::cl_Entry();

  services::cl_Table const* table = m_spDatabase ? m_spDatabase->GetTable(kTable) : nullptr;
  if (!table) return nullptr;
  services::cl_Record const* record =
      table->FindRecord(table->GetRecordDesc().GetEntryID("name"), services::cl_Entry(name));
  if (!record) return nullptr;

  slot->m_bCached = true;
  // A non-empty text wins over the value column: String "abc" with value 5 stores "abc", while an
  // empty String with value 5 stores 5.
  services::cl_Entry const* text = record->GetEntry("String");
  if (text && text->IsText() && text->GetString()[0] != '\0') {
    slot->m_Value = *text;
  } else if (services::cl_Entry const* value = record->GetEntry("value")) {
    slot->m_Value = *value;
  }
  // A row with neither is known by name but has nothing to publish.
  return slot->m_Value.IsEmpty() ? nullptr : slot;
}

// A null or unknown name and an emptied slot all give 0, so the result cannot tell a missing
// constant from a stored zero.
int cl_GameConstantMgr::GetValueInt(char const* name) const {
  st_Slot const* slot = GetInternalConstant(name);
  return slot && slot->HasValue() ? slot->m_Value.GetInt() : 0;
}

float cl_GameConstantMgr::GetValueFloat(char const* name) const {
  st_Slot const* slot = GetInternalConstant(name);
  return slot && slot->HasValue() ? slot->m_Value.GetFloat() : 0.0f;
}

char const* cl_GameConstantMgr::GetValueString(char const* name) const {
  st_Slot const* slot = GetInternalConstant(name);
  return slot && slot->HasValue() ? slot->m_Value.GetString() : nullptr;
}

void cl_GameConstantMgr::RegisterConstant(cl_GameConstant& constant) {
  m_vecConstants.push_back(&constant);
}

void cl_GameConstantMgr::UnregisterConstant(cl_GameConstant& constant) {
  auto found = std::find(m_vecConstants.begin(), m_vecConstants.end(), &constant);
  // Set to null and not erased, so the other entries keep their positions; the loops skip null
  // entries.
  if (found != m_vecConstants.end()) *found = nullptr;
}

// The object gets its slot when TriggerUpdate next runs for its name, not on registration.
cl_GameConstant::cl_GameConstant(char const* name) : m_Name(name ? name : "") {
  if (cl_GameConstantMgr* manager = cl_GameConstantMgr::GetInstance())
    manager->RegisterConstant(*this);
}

// The manager tracks objects by address, so a copy registers itself even though it shares the slot
// at once.
cl_GameConstant::cl_GameConstant(cl_GameConstant const& other)
    : m_pEntry(other.m_pEntry), m_Name(other.m_Name) {
  if (cl_GameConstantMgr* manager = cl_GameConstantMgr::GetInstance())
    manager->RegisterConstant(*this);
}

// No registration here: this object was registered when it was built, and later updates match it
// by its new name.
cl_GameConstant& cl_GameConstant::operator=(cl_GameConstant const& other) {
  m_pEntry = other.m_pEntry;
  m_Name = other.m_Name;
  return *this;
}

cl_GameConstant::~cl_GameConstant() {
  m_pEntry = nullptr;
  if (cl_GameConstantMgr* manager = cl_GameConstantMgr::GetInstance())
    manager->UnregisterConstant(*this);
}

// Reads through the slot on every call, so a refreshed constant shows up without a new lookup.
int cl_GameConstant::GetValueInt() const {
  return m_pEntry && m_pEntry->HasValue() ? m_pEntry->m_Value.GetInt() : 0;
}

float cl_GameConstant::GetValueFloat() const {
  return m_pEntry && m_pEntry->HasValue() ? m_pEntry->m_Value.GetFloat() : 0.0f;
}

char const* cl_GameConstant::GetValueString() const {
  return m_pEntry && m_pEntry->HasValue() ? m_pEntry->m_Value.GetString() : nullptr;
}

}  // namespace yarvo::playcore
