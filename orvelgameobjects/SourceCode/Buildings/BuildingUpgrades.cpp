// The building's upgrades: the lookup of "BuildingUpgrades" shared by all buildings of a type,
// buying and granting upgrades, the impacts a building answers to, and the rooms upgrades add.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/Ascii.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Database.h"
#include "services/Table.h"
#include "BuildingShared.h"

namespace yarvo::orvelgameobjects {

// Maps a building type to the array of its upgrades, filled on first use. Pointers into these
// arrays are handed out, so freeing or resetting the lookup makes them invalid.
cl_Building::t_UpgradeLookup cl_Building::ms_UpgradeLookup;
bool cl_Building::ms_UpgradeLookupInitialized = false;

namespace {

constexpr char kUpgradeTable[] = "BuildingUpgrades";
constexpr char kBuildingTable[] = "Buildings";
// A main room of this scene cannot be entered by the camera.
constexpr int kSceneNoCamera = 19;
// An upgrade's impact lives as long as the building has the upgrade.
constexpr int32_t kUpgradeTimeType = 3;
constexpr char kMoneyCategory[] = "BuildingUpgrades";

// Null when there is no database; callers treat that the same as a missing table.
services::cl_Table* UpgradeTable() {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetTable(kUpgradeTable) : nullptr;
}

// Gives 0 when there is no database, and passes 0 as the default for a value that cannot be found,
// so callers cannot tell a stored 0 from a missing one.
int BuildingsInt(int proto, char const* column) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetRecordInt(kBuildingTable, proto, column, 0) : 0;
}

// Impact values name items and slot counts; every conversion cuts toward zero.
int Whole(float value) { return static_cast<int>(value); }

// A null name matches nothing, not even another null.
bool SameName(char const* a, char const* b) { return a && b && kernel::EqualsNoCase(a, b); }

}  // namespace

// ---- the lookup ----

void cl_Building::UpdateBuildingUpgradeLookup() {
  if (ms_UpgradeLookupInitialized) return;
  // Set before the filling starts, because GetBuildingTypeUpgrades below calls this method again
  // for each row and would otherwise recurse without end. If the table is missing, the lookup
  // stays empty until ResetUpgradeLookup.
  ms_UpgradeLookupInitialized = true;
  services::cl_Table const* table = UpgradeTable();
  if (!table) return;
  int const last = table->GetMaxRecordID();
  // Ids may have gaps. Going through them in rising order also orders each type's array by id, so
  // the searches that stop at the first match give the lowest id.
  for (int id = 0; id <= last; ++id) {
    services::cl_Record const* row = table->GetRecord(id);
    if (!row) continue;
    // Type, level and sublevel come from the building record the row points to; the rest comes
    // from the row itself. An upgrade is therefore filed under a type and not under one building
    // record.
    int const proto = row->GetInt("buildingid");
    int const type = BuildingsInt(proto, "type");
    st_UpgradeInfo info;
    info.ID = id;
    info.level = static_cast<uint32_t>(BuildingsInt(proto, "level"));
    info.sublevel = BuildingsInt(proto, "sublevel");
    info.impact_receiver = row->GetInt("impact_receiver");
    info.indoorscene = row->GetInt("indoorscene");
    info.standard = row->GetInt("standard") != 0;
    info.impact = row->GetInt("impact");
    info.impactvalue = row->GetFloat("impactvalue");
    info.cost = static_cast<float>(row->GetInt("cost"));
    info.room = static_cast<uint32_t>(row->GetInt("room"));
    if (char const* name = row->GetString("name")) {
      // A name too long for the field is cut. strncpy adds no terminator in that case, so the last
      // byte is set by hand.
      std::strncpy(info.name, name, sizeof(info.name) - 1);
      info.name[sizeof(info.name) - 1] = '\0';
    }
    GetBuildingTypeUpgrades(static_cast<unsigned int>(type)).Add(info);
  }
}

// Always gives an array, an empty one for a type without upgrades, so callers can loop without a
// test. The array sits behind a pointer, so adding other types to the map does not move it.
kernel::cl_Array<cl_Building::st_UpgradeInfo>& cl_Building::GetBuildingTypeUpgrades(
    unsigned int type) {
  UpdateBuildingUpgradeLookup();
  std::unique_ptr<kernel::cl_Array<st_UpgradeInfo>>& upgrades = ms_UpgradeLookup[type];
  // A type seen first, or one whose array the library's exit freed.
  if (!upgrades) upgrades = std::make_unique<kernel::cl_Array<st_UpgradeInfo>>();
  return *upgrades;
}

// Frees the arrays but leaves the filled flag set, so later queries get new empty arrays and the
// table is not read again.
void cl_Building::FreeTypeUpgradeLookup() {
  for (auto& entry : ms_UpgradeLookup) entry.second.reset();
}

// Clears the flag together with the map, so the next query reads the table again. No pointer from
// an earlier lookup may be used after this.
void cl_Building::ResetUpgradeLookup() {
  ms_UpgradeLookup.clear();
  ms_UpgradeLookupInitialized = false;
}

// Searches one type's array, so an id that belongs to another building type gives null. The result
// points into the shared lookup and is not the caller's to free.
cl_Building::st_UpgradeInfo* cl_Building::GetBuildingUpgradeByType(int type, int id) {
  for (st_UpgradeInfo& info : GetBuildingTypeUpgrades(static_cast<unsigned int>(type))) {
    if (info.ID == id) return &info;
  }
  return nullptr;
}

// Finds the upgrade that has to be bought before an item can be made; 0 when there is none. A
// value of 12.0 matches item 12, while -12.0, which stops production of the item, becomes a huge
// unsigned number and does not match item 12.
unsigned int cl_Building::UpgradeToProduce(unsigned int type, unsigned int item) {
  for (st_UpgradeInfo const& info : GetBuildingTypeUpgrades(type)) {
    if (!info.standard && info.impact == EN_UPGRADEIMPACT_PRODUCT &&
        static_cast<unsigned int>(Whole(info.impactvalue)) == item) {
      return static_cast<unsigned int>(info.ID);
    }
  }
  return 0;
}

// Searches the whole table instead of one type's array, so the name may belong to any building
// type. Case is ignored, and of equal names the lowest id wins.
int cl_Building::GetUpgradeIDFromName(kernel::cl_String const& name) {
  services::cl_Table const* table = UpgradeTable();
  if (!table || !name.GetBuffer()) return -1;
  int const last = table->GetMaxRecordID();
  for (int id = 0; id <= last; ++id) {
    services::cl_Record const* row = table->GetRecord(id);
    if (row && SameName(row->GetString("name"), name.GetBuffer())) return id;
  }
  return -1;
}

// A residence of level 3 needs title 4 and one of level 5 needs title 7, since the list skips 6.
// Other building types and levels outside 1 to 5 give 0.
en_NobilityTitle cl_Building::GetNeededTitle(en_BuildingType type, int level) {
  if (type != EN_BUILDINGTYPE_RESIDENCE) return static_cast<en_NobilityTitle>(0);
  static constexpr int kTitles[] = {2, 3, 4, 5, 7};
  if (level < 1 || level > 5) return static_cast<en_NobilityTitle>(0);
  return static_cast<en_NobilityTitle>(kTitles[level - 1]);
}

// ---- a building's upgrades ----

bool cl_Building::BuildUpgrade(int upgradeID, bool pay) {
  if (HasUpgrade(upgradeID)) return false;
  st_UpgradeInfo const* found = GetBuildingUpgradeByType(GetType(), upgradeID);
  if (!found) return false;
  // Works on a copy, so what follows does not depend on the shared lookup staying as it is while
  // impacts take effect.
  st_UpgradeInfo const info = *found;
  if (pay && !SpendMoney(info.cost, kMoneyCategory, false)) return false;
  // Must come before UpdateRooms, which goes through this set to find the rooms that are missing.
  m_Upgrades.insert(upgradeID);
  if (info.impact != 0) {
    std::vector<cl_OrvelObject*> receivers;
    // The receivers are gathered in full before the first impact is added, so an impact that
    // changes the people links cannot disturb the search.
    CollectImpactReceivers(info.impact_receiver, receivers);
    cl_GImpact impact(static_cast<uint32_t>(info.impact), info.impactvalue, kUpgradeTimeType, 0.0f);
    impact.SetSource(GetID());
    for (cl_OrvelObject* receiver : receivers) receiver->GetImpactHolder().AddImpact(impact);
  }
  if (info.indoorscene != 0) UpdateRooms();
  if (m_pWorld && cl_OrvelWorld::GetHud()) {
    cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_UPGRADE_BUILT);
    event.m_ObjectID = GetID();
    event.SendToHud();
  }
  return true;
}

// The bits can be combined, and each group is appended to the list. A building without a people
// node can still receive an impact itself, but nobody else does.
void cl_Building::CollectImpactReceivers(int receiverBits, std::vector<cl_OrvelObject*>& out) {
  if (receiverBits & EN_RECEIVER_BUILDING) out.push_back(this);
  kernel::cl_CoreNode* people = GetPeopleNode();
  if (!people) return;
  // Sims first, then ships, then land carts, each in link order.
  if (receiverBits & EN_RECEIVER_WORKERS) {
    for (int i = 0; i < people->GetLinkCnt(); ++i) {
      cl_Sim* sim = AsSim(people->GetLinkAt(i));
      cl_OrvelObject* object = SimObject(sim);
      // Members of the dynasty and sims whose dynasty differs from the building's get no worker
      // impacts.
      if (object && !SimIsDynastySim(sim) && object->GetDynasty() == GetDynasty())
        out.push_back(object);
    }
  }
  if (receiverBits & EN_RECEIVER_SHIPS) {
    for (int i = 0; i < people->GetLinkCnt(); ++i) {
      if (auto* ship = yarvo::DynamicCast<cl_Ship>(people->GetLinkAt(i))) out.push_back(ship);
    }
  }
  if (receiverBits & EN_RECEIVER_CARTS) {
    for (int i = 0; i < people->GetLinkCnt(); ++i) {
      cl_RootRef* link = people->GetLinkAt(i);
      auto* cart = yarvo::DynamicCast<cl_Cart>(link);
      // The ship test keeps a ship that also casts to cl_Cart out of this group, so with both bits
      // set it is not added twice.
      if (cart && !yarvo::DynamicCast<cl_Ship>(link)) out.push_back(cart);
    }
  }
}

// Applies the same rules as GetUpgradeList to a single id and adds the price. A change to the
// rules belongs in both.
bool cl_Building::CanUpgrade(int id) {
  if (id < 0) return false;
  st_UpgradeInfo const* info = GetBuildingUpgradeByType(GetType(), id);
  if (!info || info->standard) return false;
  // The level is stored unsigned. Widening it keeps the comparison signed; otherwise a building
  // level of -1 would turn into 4294967295 and pass every test.
  if (static_cast<int64_t>(info->level) > GetLevel()) return false;
  if (info->sublevel != 0 && info->sublevel != GetSubLevel()) return false;
  if (HasUpgrade(id)) return false;
  // The room field holds the id of another upgrade that must be owned first; 0 means that none is
  // needed.
  if (info->room != 0 && !HasUpgrade(static_cast<int>(info->room))) return false;
  // A NaN on either side counts as enough.
  return !(GetMoney() < info->cost);
}

// Appends to the list without emptying it. Money plays no part, so upgrades that cannot be paid
// for yet are listed too. The pointers lead into the shared lookup and last as long as it does.
void cl_Building::GetUpgradeList(kernel::cl_Array<st_UpgradeInfo const*>& out) const {
  int const level = GetLevel();
  int const sublevel = GetSubLevel();
  for (st_UpgradeInfo const& info : GetBuildingTypeUpgrades(static_cast<unsigned int>(GetType()))) {
    if (info.standard || static_cast<int64_t>(info.level) > level) continue;
    if (info.sublevel != 0 && info.sublevel != sublevel) continue;
    if (HasUpgrade(info.ID)) continue;
    if (info.room != 0 && !HasUpgrade(static_cast<int>(info.room))) continue;
    out.Add(&info);
  }
}

// Gives the lowest id among the upgrades on offer with this impact, or -1. The building may still
// lack the money for it.
int cl_Building::FindUpgrade(en_UpgradeImpactType impact) const {
  kernel::cl_Array<st_UpgradeInfo const*> offered;
  GetUpgradeList(offered);
  for (st_UpgradeInfo const* info : offered) {
    if (info->impact == impact) return info->ID;
  }
  return -1;
}

// Goes through the owned ids and compares their table names, so it also finds an owned upgrade
// whose name another record shares.
bool cl_Building::HasUpgrade(kernel::cl_String const& name) const {
  services::cl_Table const* table = UpgradeTable();
  if (!table) return false;
  for (int32_t id : m_Upgrades) {
    services::cl_Record const* row = table->GetRecord(id);
    if (row && SameName(row->GetString("name"), name.GetBuffer())) return true;
  }
  return false;
}

// Adds up the prices of owned upgrades. Standard ones are left out, as CreateStdUpgrades grants
// them without payment.
int cl_Building::GetUpgradesValue() const {
  int value = 0;
  for (st_UpgradeInfo const& info : GetBuildingTypeUpgrades(static_cast<unsigned int>(GetType()))) {
    if (!info.standard && HasUpgrade(info.ID)) value += Whole(info.cost);
  }
  return value;
}

void cl_Building::CreateStdUpgrades() {
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  // The first child is the place of the main room, which has room type 0. It is made only while
  // that place is empty, so repeated calls do not make a second one.
  if (rooms && !rooms->GetChildAt(0)) {
    int const scene = BuildingsInt(m_Proto, "indoorscene");
    if (scene > 0) {
      if (cl_SmartPointer<cl_Room> room =
              CreateRoom(0, cl_OrvelWorld::en_BuildingType2String(en_BuildingType(GetType())))) {
        rooms->SetChildAt(room, 0);
      }
      // Follows from the scene alone and is set even if the room could not be made.
      m_bNoCameraEntry = scene == kSceneNoCamera;
    }
  }
  int const level = GetLevel();
  // A building of sublevel 0 qualifies for the standard upgrades of every sublevel.
  int const sublevel = BuildingsInt(m_Proto, "sublevel");
  // Copied first: granting an upgrade may run scripts, never the lookup's filling.
  std::vector<int32_t> grant;
  for (st_UpgradeInfo const& info : GetBuildingTypeUpgrades(static_cast<unsigned int>(GetType()))) {
    if (!info.standard || static_cast<int64_t>(info.level) > level) continue;
    if (sublevel != 0 && info.sublevel != 0 && info.sublevel != sublevel) continue;
    // Owned upgrades are passed over, so after a rise in level a further call grants just what has
    // become available.
    if (!HasUpgrade(info.ID)) grant.push_back(info.ID);
  }
  for (int32_t id : grant) BuildUpgrade(id, false);
  // BuildUpgrade adds rooms for newly granted upgrades; this call also covers upgrades owned
  // before whose room is missing.
  UpdateRooms();
}

// Puts the values that upgrade impacts set back to their starting point, so that the impacts can
// be applied anew. Without a standard inventory the four fields are still reset and the rest is
// skipped.
void cl_Building::ResetUpgradeImpacts() {
  m_MaxWorkers = 0;
  m_fProductivity = 1.0f;
  m_Production.clear();
  m_bGathering = false;
  cl_Inventory* stock = GetInventory(INVENTORY_STD);
  if (!stock) return;
  // A market's stock keeps its empty slots; other buildings drop theirs.
  stock->SetRemoveEmptySlots(GetClass() != EN_BUILDINGCLASS_MARKET);
  // With no slots and no capacity the stock holds nothing until the impacts for slot count and
  // slot size arrive.
  stock->SetMaxSlotCnt(0);
  stock->SetSlotCapacity(stock->GetSlotType(), 0);
  stock->RemoveAllSlots();
}

// Workers, slots, slot size and productivity take the value as it is and do not add to the old
// one, so the impact processed last decides. Ids not handled here go to the base class.
void cl_Building::ProcessImpactEffect(int impactID, float value) {
  switch (impactID) {
    case EN_UPGRADEIMPACT_MAXWORKERS:
      m_MaxWorkers = Whole(value);
      return;
    case EN_UPGRADEIMPACT_SLOTS:
      if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) {
        stock->SetMaxSlotCnt(Whole(value));
        stock->RestockInventory();
      }
      return;
    case EN_UPGRADEIMPACT_SLOTSIZE:
      // The slot size applies to the sale inventory as well as the stock, while the slot count
      // above changes the stock alone.
      for (en_InventoryType kind : {INVENTORY_STD, INVENTORY_SELL}) {
        if (cl_Inventory* inventory = GetInventory(kind)) {
          inventory->SetSlotCapacity(inventory->GetSlotType(), Whole(value));
          inventory->RestockInventory();
        }
      }
      return;
    case EN_UPGRADEIMPACT_PRODUCTIVITY:
      m_fProductivity = value;
      return;
    case EN_UPGRADEIMPACT_PRODUCT: {
      // A value of 0 or below names the item that is no longer made.
      int const item = value > 0.0f ? Whole(value) : -Whole(value);
      t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
      if (!info) return;
      if (value > 0.0f) {
        m_Production.insert(static_cast<uint16_t>(item));
        // The market has to trade the ingredients as well as the product, so that materials for
        // the new item can be dealt in there.
        if (cl_Market* market = GetMarket()) {
          market->StartTradingItem(item);
          for (auto const& [ingredient, amount] : info->components.GetRecipeList()) {
            market->StartTradingItem(ingredient);
          }
        }
      } else {
        m_Production.erase(static_cast<uint16_t>(item));
      }
      // Once true it stays true, even if the gathering item is removed later; ResetUpgradeImpacts
      // clears it.
      if (!m_bGathering) m_bGathering = info->type == ITEM_TYPE_GATHERING;
      return;
    }
    case EN_UPGRADEIMPACT_VALUES:
      // The sign works as for products: 7 puts 7 into the set, and -7 takes it out again.
      if (value > 0.0f) {
        m_Impact15Values.insert(Whole(value));
      } else {
        m_Impact15Values.erase(-Whole(value));
      }
      return;
    case EN_UPGRADEIMPACT_SALEFREEZE: {
      if (GetClass() != EN_BUILDINGCLASS_MARKET) return;
      cl_Settlement* settlement = GetSettlement();
      cl_Market* market = settlement ? settlement->GetLocalMarket() : nullptr;
      if (!market) return;
      // The mark is kept on the settlement's market under a name with the sublevel, such as
      // _SALE_FREEZED_3, so market buildings of different sublevels do not overwrite each other's
      // mark.
      std::string const name = "_SALE_FREEZED_" + std::to_string(GetSubLevel());
      if (value > 0.0f) {
        market->SetValueInt(name.c_str(), 1);
      } else {
        market->RemoveProperty(name.c_str());
      }
      return;
    }
    default:
      cl_OrvelObject::ProcessImpactEffect(impactID, value);
      return;
  }
}

// ---- rooms that upgrades add ----

cl_SmartPointer<cl_Room> cl_Building::CreateRoom(int roomTypeID, char const* name) {
  if (!m_pWorld) return nullptr;
  cl_SmartPointer<cl_Room> room = new cl_Room();
  room->SetID(m_pWorld->GetNextObjectID());
  if (!room->Init(m_pWorld, roomTypeID, services::cl_Vector3(0, 0, 0), this)) return nullptr;
  // Known now; the room's physics set-up reads it again.
  room->SetSceneID(static_cast<int>(cl_Room::GetRoomSceneID(
      static_cast<unsigned int>(m_Proto), static_cast<unsigned int>(roomTypeID))));
  room->SetName(name ? name : "");
  // Before the building's physics data is set up, the room is left unattached to the world.
  if (IsPhysicsDataInit()) m_pWorld->AttachObject(*room);
  return room;
}

int cl_Building::GetRoomCnt() const {
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  return rooms ? rooms->GetChildCnt() : 0;
}

// Gives null for an index out of range and also for a child that is not a room, so callers looping
// up to GetRoomCnt must test each result.
cl_Room* cl_Building::GetRoom(int i) const {
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  return rooms && i >= 0 && i < rooms->GetChildCnt()
             ? yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(i))
             : nullptr;
}

// Adds one room for each owned upgrade with an indoor scene, using the upgrade id as the room
// type. Rooms already present are recognised by that type, so repeated calls add no doubles; rooms
// are not removed here.
void cl_Building::UpdateRooms() {
  kernel::cl_CoreNode* rooms = GetRoomsNode();
  if (!rooms) return;
  for (int32_t id : m_Upgrades) {
    st_UpgradeInfo const* info = GetBuildingUpgradeByType(GetType(), id);
    if (!info || info->indoorscene == 0) continue;
    bool present = false;
    for (int i = 0; i < rooms->GetChildCnt() && !present; ++i) {
      auto* room = yarvo::DynamicCast<cl_Room>(rooms->GetChildAt(i));
      present = room && room->GetRoomTypeID() == id;
    }
    if (present) continue;
    // Copied so that the name stays valid during CreateRoom, whatever happens to the lookup entry.
    std::string const name = info->name;
    if (cl_SmartPointer<cl_Room> room = CreateRoom(id, name.c_str())) rooms->AddChild(*room);
  }
}

}  // namespace yarvo::orvelgameobjects
