// The building's stock as the interface and the computer players see it (what each item is to
// the building), and the first stock of a new workshop.
#include <algorithm>

#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

namespace {

// Fishing huts take their two catches both as goods and as bait.
constexpr int kCatches[] = {310, 311};
// Upgrades that make room in the stock: more slots, then bigger ones.
constexpr int kMoreSlotsImpact = 2;
constexpr int kBiggerSlotsImpact = 3;
// A new workshop's stock holds at most half a day of runs.
constexpr float kStockHours = 12.0f;
constexpr float kStockShareOfPrice = 0.333f;

// The first upgrade with the impact that the building's upgrade list offers it, in record
// order: not standard, not above its level, of its sublevel or of none, not owned, its room
// owned. -1 when none.
int OfferedUpgrade(cl_Building const& building, int impact) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable("BuildingUpgrades") : nullptr;
  if (!table) return -1;
  for (int id = 0; id <= table->GetMaxRecordID(); ++id) {
    services::cl_Record* record = table->GetRecord(id);
    if (!record || record->GetInt("impact") != impact || record->GetInt("standard") != 0) continue;
    int const proto = record->GetInt("buildingid");
    if (proto <= 0 || database->GetRecordInt("Buildings", proto, "type", 0) != building.GetType())
      continue;
    if (database->GetRecordInt("Buildings", proto, "level", 0) > building.GetLevel()) continue;
    int const sublevel = database->GetRecordInt("Buildings", proto, "sublevel", 0);
    if (sublevel != 0 && sublevel != building.GetSubLevel()) continue;
    if (building.GetUpgrades().count(id)) continue;
    int const room = record->GetInt("room");
    if (room != 0 && !building.GetUpgrades().count(room)) continue;
    return id;
  }
  return -1;
}

}  // namespace

en_ItemState cl_Building::GetItemState(int item) const {
  if (GetType() == EN_BUILDINGTYPE_FISHINGHUT &&
      std::find(std::begin(kCatches), std::end(kCatches), item) != std::end(kCatches)) {
    return en_ItemState(ITEMSTATE_MATERIAL | ITEMSTATE_PRODUCT);
  }
  int state = ITEMSTATE_NONE;
  for (uint16_t const product : m_Production) {
    if (product == item) state |= ITEMSTATE_PRODUCT;
    cl_Recipe const* recipe = cl_OrvelWorld::GetComponents(product);
    if (recipe && recipe->Amount(item) > 0) state |= ITEMSTATE_MATERIAL;
  }
  return en_ItemState(state);
}

bool cl_Building::GetItems(t_BuildingItems& out) const {
  out.m_Materials.clear();
  out.m_Intermediates.clear();
  out.m_Others.clear();
  cl_Inventory const* stock = GetInventory(INVENTORY_STD);
  if (!stock) return false;
  for (int index = 0; index < stock->GetSlotCnt(); ++index) {
    cl_InvItem const* slot = stock->GetSlot(index);
    if (!slot) continue;
    auto const entry = std::make_pair(slot->m_ItemID, std::make_pair(slot->m_Count, index));
    switch (static_cast<int>(GetItemState(slot->m_ItemID))) {
      case ITEMSTATE_MATERIAL:
        out.m_Materials.insert(entry);
        break;
      case ITEMSTATE_MATERIAL | ITEMSTATE_PRODUCT:
        out.m_Intermediates.insert(entry);
        break;
      default:
        out.m_Others.insert(entry);
        break;
    }
  }
  return true;
}

bool cl_Building::IncrementStorage() {
  int id = OfferedUpgrade(*this, kMoreSlotsImpact);
  if (id < 0) id = OfferedUpgrade(*this, kBiggerSlotsImpact);
  return id >= 0 && BuildUpgrade(id, false);
}

void cl_Building::FillStock() {
  if (m_ValueBase != 0) return;
  t_BuildingInfo const* proto = GetInfo();
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!proto || !stock) return;
  int item = 0;
  if (t_BuildingTypeInfo const* type =
          cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(GetType()))) {
    item = type->standardproduct;
  } else if (!m_Production.empty() &&
             std::all_of(m_Production.begin(), m_Production.end(), [](uint16_t product) {
               cl_Recipe const* recipe = cl_OrvelWorld::GetComponents(product);
               return recipe && !recipe->IsEmpty();
             })) {
    item = *m_Production.begin();
  }
  t_ItemInfo const* info = item >= 1 ? cl_OrvelWorld::GetItemInfo(item) : nullptr;
  if (!info) return;
  // The cost of one run: every material counts (each cut to whole money), at least 1.
  int cost = 0;
  for (auto const& [material, count] : info->components.GetRecipeList()) {
    t_ItemInfo const* made = cl_OrvelWorld::GetItemInfo(material);
    if (made) cost += static_cast<int>(static_cast<float>(count) * made->price);
  }
  cost = std::max(cost, 1);
  int const byMoney =
      static_cast<int>(static_cast<float>(proto->price) * kStockShareOfPrice) / cost;
  // An item made without work would fit any number of runs into the hours: the money decides.
  int runs = info->buildtime > 0.0f
                 ? std::min(static_cast<int>(kStockHours / info->buildtime), byMoney)
                 : byMoney;
  if (runs < 2) runs = 1;
  cl_Recipe const materials = info->components * runs;
  for (auto const& [material, count] : materials.GetRecipeList()) {
    if (count <= 0) continue;
    t_ItemInfo const* made = cl_OrvelWorld::GetItemInfo(material);
    float const price = made ? made->price : 0.0f;
    int left = count - stock->AddItems(material, count, price);
    while (left > 0 && IncrementStorage()) left -= stock->AddItems(material, left, price);
  }
  if (stock->GetFreeSlots() == 0) IncrementStorage();
}

}  // namespace yarvo::orvelgameobjects
