// What a sim wears and holds: armour and weapons of its equipment, the objects in its hands.
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "services/Database.h"

namespace yarvo::orvelgameobjects {

namespace {
// The hand slots of the character's description.
constexpr int kLeftHand = 0;
constexpr int kRightHand = 1;
// "weapontype" of the table "Weapons".
constexpr int kMeleeWeapon = 1;
constexpr int kRangedWeapon = 2;
}  // namespace

// Each filled armour slot adds its item's datavalue once, whatever the count: slots worth 10 and 5
// give 15, even if one holds two pieces.
float cl_Sim::GetArmorValue() {
  cl_Inventory const* equipment = GetInventory(INVENTORY_EQUIPMENT);
  if (!equipment) return 0.0f;
  float sum = 0.0f;
  equipment->VisitRecords([&sum](int, cl_InvItem const& slot) {
    if (slot.m_Count < 1) return;
    t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(slot.m_ItemID);
    if (item && item->datatype == NEED_ARMOR) sum += static_cast<float>(item->datavalue);
  });
  return sum;
}

// An itemID of 0 means no such weapon; it is set first, so every early return reports that.
void cl_Sim::GetWeapon(bool ranged, int& itemID) {
  itemID = 0;
  cl_Inventory const* equipment = GetInventory(INVENTORY_EQUIPMENT);
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (!equipment || !database) return;
  int const kind = ranged ? kRangedWeapon : kMeleeWeapon;
  equipment->VisitRecords([&](int, cl_InvItem const& slot) {
    // The visit runs over all records, so once an item is found the later ones are skipped here
    // and the first match stays.
    if (itemID != 0 || slot.m_Count < 1) return;
    t_ItemInfo const* item = cl_OrvelWorld::GetItemInfo(slot.m_ItemID);
    if (item && item->datatype == NEED_WEAPON &&
        database->GetRecordInt("Weapons", slot.m_ItemID, "weapontype") == kind) {
      itemID = slot.m_ItemID;
    }
  });
}

// A null model empties the hand. m_Changed has to be set along with the description, as SetDynasty
// also does for the cloth colour.
void cl_Sim::SetHandObject(bool right, char const* model) {
  if (!m_CharModel) return;
  cl_CharacterDesc& desc = m_CharModel->GetDesc();
  desc.m_HandModel[right ? kRightHand : kLeftHand] = model ? model : "";
  desc.m_Changed = true;
}

kernel::cl_String cl_Sim::GetHandObject(bool right) {
  // Without a character model the answer is the text "empty", while a hand emptied by
  // SetHandObject gives an empty string; callers must tell the two apart.
  if (!m_CharModel) return "empty";
  return m_CharModel->GetDesc().m_HandModel[right ? kRightHand : kLeftHand];
}

}  // namespace yarvo::orvelgameobjects
