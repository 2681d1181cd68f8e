// The main binding's functions for the item table, the inventories of game objects, the market's
// transfer of goods, the prices of access to an inventory and the goods actions of sims. Joined
// into the dynasty unit's rows.
#include <algorithm>

#include "DynastyScriptTables.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Projectile.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Measure.h"

namespace yarvo::orvelgameobjects::script {

namespace {

t_ItemInfo const* ItemOf(cl_Call& call, int index) {
  return cl_OrvelWorld::GetItemInfo(call.GetID(index));
}

// ---- the item table

void ItemGetID(cl_Call& call) { call.PushNumber(call.GetID(1)); }

void ItemGetName(cl_Call& call) {
  t_ItemInfo const* item = ItemOf(call, 1);
  call.PushString(item ? item->name.GetBuffer() : "???");
}

// ItemGetLabel(item Item, [bool Singular = true])
void ItemGetLabel(cl_Call& call) {
  kernel::cl_String label;
  call.PushString(cl_OrvelWorld::ItemID2Label(call.GetID(1), call.GetBool(2, true), label));
}

// A field of the item's record; the row's failure value without one.
template <class Read>
void ItemField(cl_Call& call, Read read) {
  t_ItemInfo const* item = ItemOf(call, 1);
  if (!item) return call.PushFailure();
  call.PushNumber(read(*item));
}

void ItemGetType(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.type); });
}
void ItemGetCategory(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.category); });
}
void ItemGetSubstLevel(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.substlevel); });
}
void ItemGetSlot(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.slot); });
}
void ItemGetBasePrice(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.price); });
}
void ItemGetProductionTime(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.buildtime); });
}
void ItemGetProductionAmount(cl_Call& call) {
  ItemField(call, [](t_ItemInfo const& item) { return double(item.buildcount); });
}

// The market's price of one piece, a whole number.
template <bool Buy>
void ItemGetPrice(cl_Call& call) {
  auto* market = call.Get<cl_Market>(2);
  int const item = call.GetID(1);
  call.PushNumber(Buy ? market->GetPriceBuy(item, 1) : market->GetPriceSell(item, 1));
}

// ---- inventories

// The owner's inventory of the type that argument `index` gives (INVENTORY_STD when missing);
// null for a type the owner lacks or that does not exist.
cl_Inventory* InventoryOf(cl_Call& call, cl_OrvelObject* owner, int index) {
  int const type = call.GetInt(index, INVENTORY_STD);
  if (!owner || type < INVENTORY_STD || type > INVENTORY_EQUIPMENT) return nullptr;
  return owner->GetInventory(static_cast<en_InventoryType>(type));
}

// GetInventory(alias Object, [int Inventory = INVENTORY_STD], string ResultAlias)
void GetInventory(cl_Call& call) {
  call.HandBack(3, InventoryOf(call, call.Get<cl_OrvelObject>(1), 2));
}

// GetItemCount(alias Object, item Item, [int Inventory = INVENTORY_STD])
void GetItemCount(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 3);
  call.PushNumber(inventory ? inventory->GetItemCnt(call.GetID(2)) : 0);
}

// CanAddItems(alias Object, item Item, int Count, [int Inventory = INVENTORY_STD])
void CanAddItems(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 4);
  call.PushBool(inventory && inventory->MaxAddItem(call.GetID(2)) >= call.GetInt(3));
}

void GetRemainingInventorySpace(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 3);
  call.PushNumber(inventory ? inventory->MaxAddItem(call.GetID(2)) : 0);
}

// AddItems(alias Object, item Item, int Count, [int Inventory = INVENTORY_STD]): as many as fit,
// at most Count; 1 when something was added.
void AddItems(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 4);
  int const item = call.GetID(2);
  int const count = inventory ? std::min(call.GetInt(3), inventory->MaxAddItem(item)) : 0;
  if (count <= 0) return call.PushNumber(0);
  call.PushNumber(inventory->AddItems(item, count, 0.0f) > 0 ? 1 : 0);
}

// RemoveItems(alias Object, item Item, int Count, [int Inventory = INVENTORY_STD]): at most
// what the inventory holds; the number removed.
void RemoveItems(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 4);
  int const item = call.GetID(2);
  int const count = inventory ? std::min(call.GetInt(3), inventory->GetItemCnt(item)) : 0;
  if (count <= 0) return call.PushNumber(0);
  float quality = 0.0f;
  call.PushNumber(inventory->RemoveItems(item, count, quality));
}

void RemoveEmptySlots(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 2);
  call.PushNumber(inventory ? inventory->RemoveEmptySlots() : 0);
}

void InventoryGetSlotCount(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 2);
  call.PushNumber(inventory ? inventory->GetSlotCnt() : 0);
}

void InventoryGetSlotSize(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 3);
  int const item = call.GetID(2);
  if (!inventory || item < 1) return call.PushFailure();
  call.PushNumber(inventory->GetSlotSize(item));
}

// InventoryGetSlotInfo(alias Object, [int Slot = -1], [int Inventory = INVENTORY_STD]): the item
// and the count of the slot; nothing for no such slot.
void InventoryGetSlotInfo(cl_Call& call) {
  cl_Inventory* inventory = InventoryOf(call, call.Get<cl_OrvelObject>(1), 3);
  int const slot = call.GetInt(2, -1);
  cl_InvItem const* record = inventory && slot >= 0 ? inventory->GetSlot(slot) : nullptr;
  if (!record) return;
  call.PushNumber(record->m_ItemID);
  call.PushNumber(record->m_Count);
}

// TransferItems(alias From, alias To, [int FromInventory], [int ToInventory]): everything.
void TransferItems(cl_Call& call) {
  cl_Inventory* from = InventoryOf(call, call.Get<cl_OrvelObject>(1), 3);
  cl_Inventory* to = InventoryOf(call, call.Get<cl_OrvelObject>(2), 4);
  if (!from || !to) return call.PushBool(false);
  to->TakeAllItems(from, false);
  call.PushBool(true);
}

// ---- transfers and prices of access

// Transfer([alias Executer], [alias Source], [int SourceInventory], alias Destination,
// [int DestinationInventory], item Item, int Count): the market's transfer, partial allowed; its
// result and the pieces moved.
void Transfer(cl_Call& call) {
  int const sourceType = call.GetInt(3, INVENTORY_STD);
  int const destType = call.GetInt(5, INVENTORY_STD);
  auto valid = [](int type) { return type >= INVENTORY_STD && type <= INVENTORY_EQUIPMENT; };
  if (!valid(sourceType) || !valid(destType)) return call.PushFailure();
  int moved = 0;
  en_TransferResult const result = cl_Market::Transfer(
      call.Get<cl_OrvelObject>(1), call.Get<cl_OrvelObject>(4), call.Get<cl_OrvelObject>(2),
      static_cast<en_InventoryType>(sourceType), static_cast<en_InventoryType>(destType),
      call.GetID(6), call.GetInt(7), false, &moved, nullptr, true);
  call.PushNumber(result);
  call.PushNumber(moved);
}

// GetAccessPrice{Take,Give}(alias Owner, alias Other, int Item = -1, int Count = 1,
// int Inventory = 0): what the other pays the owner, a whole number.
template <bool Take>
void GetAccessPrice(cl_Call& call) {
  auto* owner = call.Get<cl_OrvelObject>(1);
  int const item = call.GetInt(3, -1);
  int const count = call.GetInt(4, 1);
  int const type = call.GetInt(5, INVENTORY_STD);
  if (item < 1 || count < 1 || type < INVENTORY_STD || type > INVENTORY_EQUIPMENT)
    return call.PushFailure();
  auto* other = call.Get<cl_OrvelObject>(2);
  auto const inventory = static_cast<en_InventoryType>(type);
  call.PushNumber(Take ? owner->GetAccessPriceTake(item, count, other, inventory)
                       : owner->GetAccessPriceGive(item, count, other, inventory));
}

// ---- goods actions

// CarryObject(alias Sim, string Model, bool Hand): the model in the first hand (true) or the
// second; "" empties it. A measure running the script gives the hand back in its clean-up.
void CarryObject(cl_Call& call) {
  cl_Sim* sim = AsSim(call.GetObject(1));
  SimSetHandObject(sim, call.GetBool(3), call.GetString(2));
  if (playcore::cl_Measure* measure = call.GetMeasure())
    measure->AddToMeasureCleanUp(SimObject(sim));
  call.PushBool(true);
}

// ThrowObject(alias Thrower, alias Target, string Model, [float Value = 0], [string ResultAlias],
// number X, number Y, number Z): the flight time; the projectile handed back when named.
void ThrowObject(cl_Call& call) {
  char const* model = call.GetString(3);
  if (!*model || !call.GetDataHolder() || (call.Has(5) && !call.GetAliasName(5)))
    return call.PushFailure();
  float flight = 0.0f;
  services::cl_Vector3 const offset(static_cast<float>(call.GetNumber(6)),
                                    static_cast<float>(call.GetNumber(7)),
                                    static_cast<float>(call.GetNumber(8)));
  i_Projectile* projectile = call.Get<cl_OrvelObject>(1)->ThrowObject(
      call.Get<cl_OrvelObject>(2), kernel::cl_String(model), flight, call.GetFloat(4, 0.0f),
      offset);
  if (!projectile) return call.PushFailure();
  if (*call.GetString(5, "")) call.StoreAlias(5, projectile);
  call.PushNumber(flight);
}

// SimConsumeGoods(alias Sim, [bool SetKind = false], [number Kind = 0])
void SimConsumeGoods(cl_Call& call) {
  call.PushBool(SimConsumeGoods(AsSim(call.GetObject(1)), call.GetBool(2, false),
                                static_cast<int>(call.GetNumber(3, 0.0))));
}

// TradeMemoryEvents(alias Sim, alias Other, [alias Third], bool Flag)
void TradeMemoryEvents(cl_Call& call) {
  call.PushNumber(SimTradeMemoryEvents(AsSim(call.GetObject(1)), AsSim(call.GetObject(2)),
                                       AsSim(call.GetObject(3)), call.GetBool(4)));
}

// Sea trade: its entry in the dynasty's totals plus today's.
void DynastyGetTotalSeaTradeValue(cl_Call& call) {
  cl_Dynasty* dynasty = call.Get<cl_OrvelObject>(1)->GetDynasty();
  if (!dynasty) return call.PushFailure();
  call.PushNumber(dynasty->GetTotalStats()[EN_BOOK_WARES_SEA_SOLD] +
                  dynasty->GetThisRoundStats()[EN_BOOK_WARES_SEA_SOLD]);
}

constexpr st_Function kItemScriptFunctionsFunctions[] = {
    // the item table
    {"ItemGetID", EN_RUN_READER, {Name(kItemName)}, {Number(-1)}, ItemGetID},
    {"ItemGetName", EN_RUN_READER, {Name(kItemName)}, {Text("???")}, ItemGetName},
    {"ItemGetLabel", EN_RUN_READER, {Name(kItemName), kOptBool}, {Text("@L???")}, ItemGetLabel},
    {"ItemGetType", EN_RUN_READER, {Name(kItemName)}, {Number(-1)}, ItemGetType},
    {"ItemGetCategory", EN_RUN_READER, {Name(kItemName)}, {Number(0)}, ItemGetCategory},
    {"ItemGetSubstLevel", EN_RUN_READER, {Name(kItemName)}, {Number(-1)}, ItemGetSubstLevel},
    {"ItemGetSlot", EN_RUN_READER, {Name(kItemName)}, {Number(-1)}, ItemGetSlot},
    {"ItemGetBasePrice", EN_RUN_READER, {Name(kItemName)}, {Number(0)}, ItemGetBasePrice},
    {"ItemGetProductionTime",
     EN_RUN_READER,
     {Name(kItemName)},
     {Number(-1)},
     ItemGetProductionTime},
    {"ItemGetProductionAmount",
     EN_RUN_READER,
     {Name(kItemName)},
     {Number(-1)},
     ItemGetProductionAmount},
    {"ItemGetPriceBuy",
     EN_RUN_READER,
     {Name(kItemName), Alias(kMarket)},
     {Number(-1)},
     ItemGetPrice<true>},
    {"ItemGetPriceSell",
     EN_RUN_READER,
     {Name(kItemName), Alias(kMarket)},
     {Number(-1)},
     ItemGetPrice<false>},
    // inventories
    {"GetInventory", EN_RUN_READER, {Alias(kObject), kOptInt, kString}, {kFalse}, GetInventory},
    {"GetItemCount",
     EN_RUN_READER,
     {Alias(kObject), Name(kItemName), kOptInt},
     {Number(0)},
     GetItemCount},
    {"CanAddItems",
     EN_RUN_READER,
     {Alias(kObject), Name(kItemName), kInt, kOptInt},
     {kFalse},
     CanAddItems},
    {"GetRemainingInventorySpace",
     EN_RUN_READER,
     {Alias(kObject), Name(kItemName), kOptInt},
     {Number(0)},
     GetRemainingInventorySpace},
    {"AddItems",
     EN_RUN_WORLD,
     {Alias(kObject), Name(kItemName), kInt, kOptInt},
     {Number(0)},
     AddItems},
    {"RemoveItems",
     EN_RUN_WORLD,
     {Alias(kObject), Name(kItemName), kInt, kOptInt},
     {Number(0)},
     RemoveItems},
    {"RemoveEmptySlots", EN_RUN_WORLD, {Alias(kObject), kOptInt}, {Number(0)}, RemoveEmptySlots},
    {"InventoryGetSlotCount",
     EN_RUN_READER,
     {Alias(kObject), kOptInt},
     {Number(0)},
     InventoryGetSlotCount},
    {"InventoryGetSlotSize",
     EN_RUN_READER,
     {Alias(kObject), Name(kItemName), kOptInt},
     {Number(-1)},
     InventoryGetSlotSize},
    {"InventoryGetSlotInfo",
     EN_RUN_READER,
     {Alias(kObject), kOptInt, kOptInt},
     {},
     InventoryGetSlotInfo},
    {"TransferItems",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kOptInt, kOptInt},
     {kFalse},
     TransferItems},
    // transfers and prices of access
    {"Transfer",
     EN_RUN_WORLD,
     {OptAlias(kObject), OptAlias(kObject), kOptInt, Alias(kObject), kOptInt, Name(kItemName),
      kInt},
     {Number(TRANSFER_ERROR_ILLEGAL), Number(0)},
     Transfer},
    {"GetAccessPriceTake",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject), kOptInt, kOptInt, kOptInt},
     {Number(-1)},
     GetAccessPrice<true>},
    {"GetAccessPriceGive",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject), kOptInt, kOptInt, kOptInt},
     {Number(-1)},
     GetAccessPrice<false>},
    // goods actions
    {"CarryObject", EN_RUN_WORLD, {Alias(kSim), kString, kBool}, {kFalse}, CarryObject},
    {"ThrowObject",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kString, kOptFloat, kOptString, kNumber, kNumber, kNumber},
     {Number(-1)},
     ThrowObject},
    {"SimConsumeGoods",
     EN_RUN_WORLD,
     {Alias(kSim), kOptBool, kOptNumber},
     {kFalse},
     SimConsumeGoods},
    {"TradeMemoryEvents",
     EN_RUN_WORLD,
     {Alias(kSim), Alias(kSim), OptAlias(kSim), kBool},
     {Number(0)},
     TradeMemoryEvents},
    {"DynastyGetTotalSeaTradeValue",
     EN_RUN_READER,
     {Alias(kObject)},
     {Number(0)},
     DynastyGetTotalSeaTradeValue},
};

}  // namespace

std::span<st_Function const> GetItemFunctions() { return kItemScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
