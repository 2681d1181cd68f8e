// The console's goods, money and production commands: item records, inventories, money and what
// the computer players' planner would make in a building.
#include <string>
#include <vector>

#include "ConsoleSupport.h"
#include "orvelgameobjects/AILabor.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Recipe.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

using namespace console;

namespace {

// Falls back to "(null)" for a missing record as well as for a record whose name has no buffer, so
// the result can go straight into a "%s" or be appended to a string even when the item ID is
// unknown.
char const* ItemName(t_ItemInfo const* info) {
  return info && info->name.GetBuffer() ? info->name.GetBuffer() : "(null)";
}

// The components in ascending item ID, each but the recipe's first after ", "; a component
// without a record is left out with its separator.
std::string RecipeText(cl_Recipe const& recipe) {
  std::string text;
  bool first = true;
  for (auto const& [item, amount] : recipe.GetRecipeList()) {
    bool const isFirst = first;
    first = false;
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item);
    if (!info) continue;
    if (!isFirst) text += ", ";
    text += std::to_string(amount) + "x" + ItemName(info);
  }
  return text;
}

}  // namespace

// GetItemArgument takes a number or a name and has already logged an unknown name, so -1 simply
// ends the command. A number comes back unchecked, which is why the record is looked up here: an
// ID without one gets its own error line, and the command still counts as handled.
bool cl_OrvelConsole::Item(kernel::cl_CoreNode const& args) {
  int const id = GetItemArgument(args, "0");
  if (id == -1) return false;
  services::cl_LogSystem& log = Log();
  t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(id);
  if (!info) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Item '%d' not found in game", id);
    return true;
  }
  char const* category = cl_OrvelWorld::en_ItemCategory2Label(info->category);
  char const* type = cl_OrvelWorld::en_ItemType2String(info->type);
  log.LogMessage(kChannel, "Item Name   : %s", ItemName(info));
  log.LogMessage(kChannel, "ItemId      : %d", id);
  log.LogMessage(kChannel, "Buildtime   : %.2f", static_cast<double>(info->buildtime));
  log.LogMessage(kChannel, "Buildticks  : %.2f", static_cast<double>(info->buildtimeMinutes));
  log.LogMessage(kChannel, "Price       : %.2f", static_cast<double>(info->price));
  // A null label is written as empty text, since a null pointer must not reach "%s".
  log.LogMessage(kChannel, "Category    : %s", category ? category : "");
  log.LogMessage(kChannel, "Type        : %s", type ? type : "");
  log.LogMessage(kChannel, "Recipe      : %s", RecipeText(info->components).c_str());
  return true;
}

// Reads without changing a stock, so it has no single-player guard. Targets that are no
// cl_OrvelObject or have no standard inventory are passed over without a line, and the command
// still answers true.
bool cl_OrvelConsole::Stock(kernel::cl_CoreNode const& args) {
  t_Targets targets;
  if (!TargetsOrError(*this, args, "0", "Missing or invalid orvel object", targets)) return false;
  services::cl_LogSystem& log = Log();
  for (playcore::cl_SimObject* target : targets) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(target);
    cl_Inventory const* inventory = object ? object->GetInventory(INVENTORY_STD) : nullptr;
    if (!inventory) continue;
    int const slotType = static_cast<int>(inventory->GetSlotType());
    log.LogMessage(kChannel, "MaxSlots %d / SlotType: %s / SlotSize: %d",
                   inventory->GetMaxSlotCnt(),
                   slotType == 0   ? "Count"
                   : slotType == 1 ? "Weight"
                                   : "unknown",
                   inventory->GetSlotCapacity());
    for (int i = 0; i < inventory->GetSlotCnt(); ++i) {
      cl_InvItem const* slot = inventory->GetSlot(i);
      // An empty position is skipped but keeps its number: with positions 0 and 2 filled, the
      // lines read "Slot 0" and "Slot 2".
      if (!slot) continue;
      log.LogMessage(kChannel, "Slot %d : Item: %s(%d) - %d", i,
                     ItemName(cl_OrvelWorld::GetItemInfo(slot->m_ItemID)), slot->m_ItemID,
                     slot->m_Count);
    }
  }
  return true;
}

// The arguments are settled before an inventory is touched, so a bad item, a missing count or an
// empty target list leaves the stocks as they were. The sign of the count picks the direction: 5
// adds five items, -3 asks RemoveItems for three.
bool cl_OrvelConsole::StockAdd(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("stockadd")) return false;
  int const item = GetItemArgument(args, "0");
  if (item == -1) return false;
  int count = 0;
  if (!args.GetValueInt("1", count)) return false;
  services::cl_LogSystem& log = Log();
  if (!cl_OrvelWorld::GetItemInfo(item)) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "Invalid itemid(%d) found.", item);
    return true;
  }
  int type = INVENTORY_STD;
  // The result is not checked because the argument is optional: without it the type stays
  // INVENTORY_STD.
  args.GetValueInt("2", type);
  t_Targets targets;
  if (!TargetsOrError(*this, args, "3", "Missing or invalid orvel object", targets)) return false;
  for (playcore::cl_SimObject* target : targets) {
    auto* holder = yarvo::DynamicCast<cl_OrvelObject>(target);
    if (!holder) continue;
    // A market building keeps its goods in its market.
    if (holder->IsMarket()) {
      // The switch comes before GetInventory, so the inventory type is asked of the market and the
      // log line names the market. Without a market object the building itself stays the holder.
      if (cl_Market* market = holder->GetMarket()) holder = market;
    }
    cl_Inventory* inventory = holder->GetInventory(static_cast<en_InventoryType>(type));
    if (!inventory) continue;
    if (count > 0) {
      // The logged figure is what the inventory returned, not the count that was typed.
      int const added = inventory->AddItems(item, count, 0.0f);
      log.LogMessage(kChannel, "%d item(s) added to %s's inventory", added, NameOf(holder));
    } else {
      float quality = 0.0f;
      int const removed = inventory->RemoveItems(item, -count, quality);
      log.LogMessage(kChannel, "%d item(s) removed from %s's inventory", removed, NameOf(holder));
    }
  }
  return true;
}

// Empties the standard inventory alone; goods held under another type, such as INVENTORY_SELL,
// stay.
bool cl_OrvelConsole::StockClear(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("stockclear")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, "0", "Missing or invalid orvel object", targets)) return false;
  services::cl_LogSystem& log = Log();
  for (playcore::cl_SimObject* target : targets) {
    auto* object = yarvo::DynamicCast<cl_OrvelObject>(target);
    cl_Inventory* inventory = object ? object->GetInventory(INVENTORY_STD) : nullptr;
    if (!inventory) continue;
    inventory->RemoveAllSlots();
    log.LogMessage(kChannel, "%s's inventory cleared", NameOf(object));
  }
  return true;
}

// The target comes from the selection, hence the null ID argument below: argument "0" is the
// amount here, and passing "0" would make "money 500" look for the object with ID 500. A negative
// amount is passed on with its sign.
bool cl_OrvelConsole::Money(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("money")) return false;
  int amount = 0;
  args.GetValueInt("0", amount);
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object selected", targets)) return false;
  for (playcore::cl_SimObject* target : targets) {
    if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(target))
      object->ChangeMoney(static_cast<float>(amount), "Cheat", true);
  }
  return true;
}

bool cl_OrvelConsole::Production(kernel::cl_CoreNode const& args) {
  t_Targets targets;
  if (!TargetsOrError(*this, args, "0", "Error - no object specified", targets)) return false;
  services::cl_LogSystem& log = Log();
  for (playcore::cl_SimObject* target : targets) {
    auto* building = AsBuilding(target);
    if (!building) continue;
    log.LogMessage(kChannel, "Production-Info for %s", NameOf(BuildingObject(building)));
    PrintProductionInfo(building);
    log.LogMessage(kChannel, "%s", "");
  }
  return true;
}

// Asks the planner two separate questions: LayDownProduction for the rated list, then
// SearchProduction for the single item it would pick. If the first fails, the second is not asked.
void cl_OrvelConsole::PrintProductionInfo(cl_Building* building) {
  cl_OrvelObject* object = BuildingObject(building);
  cl_OrvelWorld* world = object ? object->GetOrvelWorld() : nullptr;
  cl_AILabor* planner = world ? world->GetAILabor() : nullptr;
  // A planner can be reached only through the object and its world, so past this line both are
  // known to exist and object needs no further check.
  if (!planner) return;
  t_ProductionSet plans;
  if (!planner->LayDownProduction(building, plans)) return;
  services::cl_LogSystem& log = Log();
  for (t_ProductionList const& entry : plans) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(entry.m_Item);
    if (!info) continue;
    // Starts empty for each entry and takes in both inventories, so CanProduce reckons with
    // components lying in either of them.
    cl_Recipe stock;
    stock += object->GetInventory(INVENTORY_STD);
    stock += object->GetInventory(INVENTORY_SELL);
    log.LogMessage(kChannel, "%s : %f (%s) - CanProduce:%d", ItemName(info),
                   static_cast<double>(entry.m_fRating), info->notTraded ? "not-traded" : "market",
                   stock.ExistingCount(info->components));
  }
  int item = 0;
  int destination = -1;
  if (!planner->SearchProduction(building, nullptr, item, destination)) return;
  if (t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(item))
    log.LogMessage(kChannel, "Want to produce : %s (%d)", ItemName(info), item);
}

}  // namespace yarvo::orvelgameobjects
