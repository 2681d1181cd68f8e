#include "orvelgameobjects/OrvelResource.h"

#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

// The record is the building's until the resource's own fields join it.
YARVO_IMPLEMENT_CLASS(cl_OrvelResource, cl_Building, 0)

namespace {

// "entries" holds nine values per type: item, capacity, four growth rates per game hour (spring
// to winter), building prototype, script function, animal prototype.
constexpr size_t kEntryValues = 9;
// Growth per game hour into growth per five game minutes.
constexpr float kHourToFiveMinutes = 0.083333336f;
constexpr float kFiveMinutesPerHour = 12.0f;
// Marks the type as unknown, so that the next SetType acts whatever it selects.
constexpr int kNoTypeYet = -999;

int EntryInt(std::vector<services::cl_Entry> const& list, size_t index) {
  return index < list.size() ? list[index].GetInt() : 0;
}

float EntryFloat(std::vector<services::cl_Entry> const& list, size_t index) {
  return index < list.size() ? list[index].GetFloat() : 0.0f;
}

// The resources' row of "MeasureObjects".
constexpr int kResourceMeasureObject = 8;

}  // namespace

// Resources have a measure-object type of their own, which selects the measures that apply to
// them.
cl_OrvelResource::cl_OrvelResource() { m_iMeasureObjectDBID = kResourceMeasureObject; }
cl_OrvelResource::~cl_OrvelResource() = default;

bool cl_OrvelResource::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  int proto = -1;
  if (properties) properties->GetValueInt("Proto", proto);
  m_iResourceProto = proto;
  InitByDatabase(proto);
  kernel::cl_PropertyHolder building;
  if (properties) building = *properties;
  building.SetValueInt("Proto", GetProto());
  if (!cl_Building::Init(world, &building)) return false;
  if (!playcore::cl_SimWorld::IsEditor()) {
    if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) stock->SetMaxSlotCnt(1);
  }
  return true;
}

bool cl_OrvelResource::InitTypes(int proto) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("OrvelResource") : nullptr;
  services::cl_Record const* row = table ? table->GetRecord(proto) : nullptr;
  if (!row) return false;
  if (std::vector<services::cl_Entry> const* list = row->GetList("entries")) {
    // An incomplete last group still counts as a type; its missing values are 0.
    m_Types.assign((list->size() + kEntryValues - 1) / kEntryValues, t_ResourceEntry());
    for (size_t type = 0; type < m_Types.size(); ++type) {
      size_t const at = type * kEntryValues;
      t_ResourceEntry& entry = m_Types[type];
      entry.m_iItemID = EntryInt(*list, at);
      entry.m_iCapacity = EntryInt(*list, at + 1);
      for (size_t season = 0; season < entry.m_afGrowRate.size(); ++season) {
        entry.m_afGrowRate[season] = EntryFloat(*list, at + 2 + season) * kHourToFiveMinutes;
      }
      entry.m_iProto = EntryInt(*list, at + 6);
      char const* function = at + 7 < list->size() ? (*list)[at + 7].GetString() : nullptr;
      entry.m_ScriptFunction = function ? function : "";
      entry.m_iAnimalProto = EntryInt(*list, at + 8);
    }
  }
  m_iDefaultProto = row->GetInt("default_proto");
  m_bResetOnWinter = row->GetInt("resetonwinter") != 0;
  m_bNeedOwnership = row->GetInt("needownership") != 0;
  m_iCanChange = row->GetInt("can_change");
  m_bHidden = row->GetInt("hidden") != 0;
  return true;
}

bool cl_OrvelResource::InitByDatabase(int proto) {
  InitTypes(proto);
  m_iType = kNoTypeYet;
  SetType(GetTypeCount() == 1 ? 0 : -1);
  return true;
}

bool cl_OrvelResource::SetType(int index) {
  if (index == m_iType) return false;
  if (index < 0 || index >= GetTypeCount()) index = -1;
  m_iType = index;
  t_ResourceEntry const* type = index >= 0 ? &m_Types[static_cast<size_t>(index)] : nullptr;
  SetProto(type ? type->m_iProto : m_iDefaultProto);
  m_fGrowth = 0.0f;
  m_iShownLevel = 0;
  if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) {
    stock->RemoveAllSlots();
    if (type) {
      stock->SetSlotCapacity(EN_CAPACITY_COUNT, type->m_iCapacity);
      // The slot keeps the item even while it is empty.
      if (type->m_iItemID > 0) stock->LockItem(type->m_iItemID);
    }
  }
  return true;
}

int cl_OrvelResource::FindType(int item) const {
  for (int type = 0; type < GetTypeCount(); ++type) {
    if (m_Types[static_cast<size_t>(type)].m_iItemID == item) return type;
  }
  return -1;
}

int cl_OrvelResource::GetTypeItem(int index) const {
  return index >= 0 && index < GetTypeCount() ? m_Types[static_cast<size_t>(index)].m_iItemID : -1;
}

int cl_OrvelResource::GetItemID() const { return GetTypeItem(m_iType); }

int cl_OrvelResource::GetItemCount() const {
  cl_Inventory const* stock = GetInventory(INVENTORY_STD);
  return stock ? stock->GetFullItemCnt() : 0;
}

float cl_OrvelResource::GetGrowRate() const {
  if (m_iType < 0 || m_iType >= GetTypeCount() || !m_pWorld) return 0.0f;
  size_t const season = static_cast<size_t>(m_pWorld->Season());
  std::array<float, 4> const& rates = m_Types[static_cast<size_t>(m_iType)].m_afGrowRate;
  return season < rates.size() ? rates[season] * kFiveMinutesPerHour : 0.0f;
}

}  // namespace yarvo::orvelgameobjects
