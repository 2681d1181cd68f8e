/*
 * Keeps the table of items and works out their prices. Loading reads the "Items" rows into one
 * ordered map, builds an index of pointers into that map, adds the producing buildings from
 * "BuildingUpgrades" and then computes prices from materials and labour. Look-ups by non-negative
 * ID go through the index, so it has to be rebuilt whenever the map is. Changing an item or the
 * difficulty starts a new price pass over the whole table. The trading post goods are picked from
 * the same map and need it filled first.
 */
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>

#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/Game.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// Owns the item records, ordered by ID; the highest ID and the n-th ID are read straight from that
// order.
cl_OrvelWorld::t_ItemInfoList cl_OrvelWorld::m_Recipe;
// Points into m_Recipe by ID and owns nothing; IDs without an item hold null. Erasing a record
// from the map would leave a dangling pointer here.
std::vector<t_ItemInfo*> cl_OrvelWorld::m_ItemIndex;
bool cl_OrvelWorld::m_ItemDataInitialized = false;

namespace {

constexpr char const* kMissingName = "missing name";
// The labour share of one production hour before the labour factor.
constexpr float kLabourPerHour = 8.333333f;
// "BuildingUpgrades" rows of this impact name, in "impactvalue", an item their building makes.
constexpr int kImpactProducesItem = 6;
// The number of prodN and nrN column pairs of an "Items" row, and also the length UpdateItem
// expects of its two ingredient arrays.
constexpr int kIngredientColumns = 3;
constexpr char const* kPriceLogFolder = "logs";
// The log channel of changes to the item table.
constexpr char const* kEconomy = "ECONOMY";

services::cl_LogSystem& OrvelWorldItemsLog() { return *services::cl_LogSystem::GetInstance(); }

playcore::i_Game* OrvelWorldItemsGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

services::cl_Table* FindTable(char const* name) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  return database ? database->GetTable(name) : nullptr;
}

// Has to be asked before an int is narrowed to the 16-bit key: 70000 would wrap to 4464 and -40000
// to 25536, both possible IDs of other items.
bool FitsItemId(int id) {
  return id >= std::numeric_limits<int16_t>::min() && id <= std::numeric_limits<int16_t>::max();
}

// Markets trade resources, needs, supplies, artifacts and gathered goods, unless the item's
// category says it is not traded.
int32_t NotTraded(en_ItemType type, en_ItemCategory category) {
  // The category is tested first and overrules the type: a resource whose category is not traded
  // gives 1. The result is inverted, so 0 means that markets trade the item.
  if (category == ITEM_CATEGORY_NOT_TRADED) return 1;
  switch (type) {
    case ITEM_TYPE_RESOURCE:
    case ITEM_TYPE_NEED:
    case ITEM_TYPE_SUPPLY:
    case ITEM_TYPE_ARTIFACT:
    case ITEM_TYPE_GATHERING:
      return 0;
    default:
      return 1;
  }
}

template <std::size_t N>
char const* OrvelWorldItemsNameOf(std::array<char const*, N> const& names, int value) {
  // Values outside the table and null entries inside it both give the shared fallback; category 6,
  // for example, is such a gap.
  if (value < 0 || value >= static_cast<int>(N) || !names[static_cast<std::size_t>(value)])
    return cl_OrvelWorld::UnknownLabel();
  return names[static_cast<std::size_t>(value)];
}

// In this table and the two below, the position is the enumeration's number. A value without a
// name needs a null entry to keep the later ones in place.
constexpr std::array<char const*, 9> kItemTypeNames = {
    "ITEM_TYPE_NOT_TRADED", "ITEM_TYPE_RESOURCE",      "ITEM_TYPE_INTERSTAGEPRODUCT",
    "ITEM_TYPE_NEED",       "ITEM_TYPE_SUPPLY",        "ITEM_TYPE_ARTIFACT",
    "ITEM_TYPE_ANIMAL",     "ITEM_TYPE_PRODBYMEASURE", "ITEM_TYPE_GATHERING"};
constexpr std::array<char const*, 8> kCategoryLabels = {
    "@LNot Traded", "@LResource",  "@LFood", "@LSmithy",
    "@LTextile",    "@LAlchemist", nullptr,  "@LHandicraft"};
constexpr std::array<char const*, 12> kNeedLabels = {
    "@LNEED_UNDEFINED",      nullptr,          "@LNEED_WEAPON",
    "@LNEED_ARMOR",          "@LNEED_FOOD",    "@LNEED_AMUSEMENT",
    "@LNEED_REPAIRBUILDING", "@LNEED_CLOTHES", "@LNEED_SOCIALSTANDING",
    "@LNEED_PREVENTILLNESS", "@LNEED_SPECIAL", "@LNEED_LUXORY"};
constexpr std::array<char const*, 6> kRankLabels = {"@LRANK_UNDEFINED", "@LRANK_DESTITUTE",
                                                    "@LRANK_POOR",      "@LRANK_MIDDLE",
                                                    "@LRANK_RICH",      "@LRANK_WEALTHY"};

// Gives an empty string, never null, so the result can go straight into a %s format.
char const* NameOrMissing(t_ItemInfo const* item) {
  return item && item->name.GetBuffer() ? item->name.GetBuffer() : "";
}

}  // namespace

// ---- loading

void cl_OrvelWorld::FillProductInfo(cl_OrvelWorld* session) {
  m_ItemDataInitialized = true;
  // The upgrade lookup holds levels read from "Buildings" and the impact defaults come from
  // "Impacts": both are read again with the tables, so that nothing of an earlier database
  // (another world of the same process) scales this world's values.
  ResetBuildingUpgrades();
  i_GLImpactHolder::ResetDefaultLookup();
  // The steps build on each other: producers are attached to items found through the index that
  // LoadItemTable fills, and prices need the finished recipes. A missing table ends the loading at
  // that point.
  if (!LoadBuildingTables(session)) return;
  if (!LoadItemTable()) return;
  // Without upgrades the prices stay uncomputed.
  if (!LoadItemProducers()) return;
  RecalcItemPrices(kStandardLabourFactor);
}

bool cl_OrvelWorld::LoadItemTable() {
  // The table is looked up before anything is cleared, so without it the items of an earlier load
  // stay in place.
  services::cl_Table const* table = FindTable("Items");
  if (!table) return false;
  // The index goes first because its pointers aim into the map that is cleared next.
  m_ItemIndex.clear();
  m_Recipe.clear();
  for (services::cl_Record const* row = table->GetNextRecord(-1); row;
       row = table->GetNextRecord(row->GetID())) {
    int const id = row->GetID();
    // The table is keyed by 16 bits: a row beyond would stand for another item.
    if (!FitsItemId(id)) {
      OrvelWorldItemsLog().LogWarning(
          "@economy Datenbank-error : Product %d beyond the item IDs; skipped", id);
      continue;
    }
    t_ItemInfo& item = m_Recipe[static_cast<int16_t>(id)];
    // Starts from a fresh record, so no value or ingredient of an earlier row with the same ID is
    // carried over.
    item = t_ItemInfo();
    item.id = static_cast<int16_t>(id);
    item.buildcount = static_cast<int16_t>(row->GetInt("buildcount"));
    item.slot = static_cast<int16_t>(row->GetInt("slot"));
    item.min_stock = static_cast<int16_t>(row->GetInt("min_stock"));
    item.max_stock = static_cast<int16_t>(row->GetInt("max_stock"));
    item.buildtime = row->GetFloat("buildtime");
    // The build time is in hours; UpdateItem keeps this copy in minutes in step with it.
    item.buildtimeMinutes = item.buildtime * 60.0f;
    item.costmodifier = row->GetFloat("costmodifier");
    float const fixedPrice = row->GetFloat("fixedprice");
    // Only a price above zero counts as fixed. Such an item is skipped by the reset in
    // RecalcItemPrices and keeps this price through each recalculation.
    item.hasFixedPrice = fixedPrice > 0.0f;
    item.price = item.hasFixedPrice ? fixedPrice : t_ItemInfo::kPriceNotComputed;
    item.weight = row->GetFloat("weight");
    item.category = en_ItemCategory(row->GetInt("category"));
    item.type = en_ItemType(row->GetInt("type"));
    item.datatype = en_Need(row->GetInt("datatype"));
    item.substlevel = en_Rank(row->GetInt("substlevel"));
    item.notTraded = NotTraded(item.type, item.category);
    item.datavalue = row->GetInt("datavalue");
    char const* name = row->GetString("name");
    if (!name || !*name) {
      OrvelWorldItemsLog().LogWarning("@economy Datenbank-error : Product %d without a name", id);
      name = kMissingName;
    }
    item.name = name;
    for (int i = 1; i <= kIngredientColumns; ++i) {
      std::string const prod = "prod" + std::to_string(i);
      std::string const nr = "nr" + std::to_string(i);
      // An ingredient of 0 marks an unused column pair, so the three pairs may have gaps between
      // them.
      if (int const ingredient = row->GetInt(prod.c_str()))
        item.components.Modify(ingredient, row->GetInt(nr.c_str()), false);
    }
  }
  // Every look-up of an item goes through this index; the map's records stay where they are
  // until the next load.
  if (!m_Recipe.empty() && m_Recipe.rbegin()->first >= 0)
    m_ItemIndex.resize(static_cast<std::size_t>(m_Recipe.rbegin()->first) + 1);
  // The vector was sized to the highest ID plus one: with the items 3 and 7 it has eight places,
  // of which six stay null. Negative IDs have no place in it, and FindItem looks for them in the
  // map.
  for (auto& [id, item] : m_Recipe) {
    if (id >= 0) m_ItemIndex[static_cast<std::size_t>(id)] = &item;
  }
  return true;
}

// Turns the upgrade rows around: each row says which item a building makes, and the item collects
// the building IDs. The items must be loaded first, as rows for an unknown item are passed over.
bool cl_OrvelWorld::LoadItemProducers() {
  services::cl_Table const* table = FindTable("BuildingUpgrades");
  if (!table) return false;
  for (services::cl_Record const* row = table->GetNextRecord(-1); row;
       row = table->GetNextRecord(row->GetID())) {
    if (row->GetInt("impact") != kImpactProducesItem) continue;
    t_ItemInfo* item = FindItem(row->GetInt("impactvalue"));
    if (!item) continue;
    // A 0 marks a free place in the producer list, which is filled from the front in row order.
    int16_t* free =
        std::find(std::begin(item->producerIds), std::end(item->producerIds), int16_t{0});
    // Six producers at most: a seventh takes the place of the sixth.
    if (free == std::end(item->producerIds)) free = std::prev(free);
    *free = static_cast<int16_t>(row->GetInt("buildingid"));
  }
  return true;
}

// ---- look-ups

t_ItemInfo* cl_OrvelWorld::FindItem(int id) {
  // Non-negative IDs take the direct way through the index, where an ID past its end and an unused
  // one both give null. Negative IDs are searched in the map, after a range check that keeps the
  // cast from wrapping onto another item.
  if (id >= 0)
    return static_cast<std::size_t>(id) < m_ItemIndex.size()
               ? m_ItemIndex[static_cast<std::size_t>(id)]
               : nullptr;
  if (!FitsItemId(id)) return nullptr;
  auto found = m_Recipe.find(static_cast<int16_t>(id));
  return found == m_Recipe.end() ? nullptr : &found->second;
}

t_ItemInfo const* cl_OrvelWorld::GetItemInfo(int id) { return FindItem(id); }

int cl_OrvelWorld::GetItemIdCount() { return static_cast<int>(m_Recipe.size()); }

// Counts through the items in ascending ID order, negative ones included. It walks the map from
// the start on each call, so a loop over all numbers costs quadratic time.
int cl_OrvelWorld::GetItemIdByNumber(int n) {
  if (n < 0 || n >= GetItemIdCount()) return -1;
  return std::next(m_Recipe.begin(), n)->first;
}

// An empty table gives -1.
int cl_OrvelWorld::GetMaxItemId() { return m_Recipe.empty() ? -1 : m_Recipe.rbegin()->first; }

// An unknown item is answered as a resource, so the result does not show whether the item exists.
en_ItemCategory cl_OrvelWorld::Item2Category(int id) {
  t_ItemInfo const* item = GetItemInfo(id);
  return item ? item->category : ITEM_CATEGORY_RESOURCE;
}

// The time is in hours; -1 stands for an unknown item.
float cl_OrvelWorld::GetProductionTime(int id) {
  t_ItemInfo const* item = GetItemInfo(id);
  return item ? item->buildtime : -1.0f;
}

// The pointer leads into the item's own record: UpdateItem changes what it shows, and the next
// load of the table ends its life.
cl_Recipe const* cl_OrvelWorld::GetComponents(int id) {
  t_ItemInfo const* item = GetItemInfo(id);
  return item ? &item->components : nullptr;
}

// Builds a text label from the item's name: "Bread" in the singular becomes "_ITEM_Bread_NAME_+0",
// in the plural it ends in "+1". The result points into out and lasts only as long as out is
// unchanged. For an unknown item the shared fallback is returned and out is not touched, so
// callers must use the returned pointer.
char const* cl_OrvelWorld::ItemID2Label(int id, bool singular, kernel::cl_String& out) {
  t_ItemInfo const* item = GetItemInfo(id);
  if (!item) {
    OrvelWorldItemsLog().LogInfo("@economy No Info for item id %d", id);
    return cl_OrvelWorld::UnknownLabel();
  }
  char const* name = item->name.GetBuffer();
  if (!name || !*name) {
    OrvelWorldItemsLog().LogInfo("@economy No Name for item id %d", id);
    name = UnknownLabel();
  }
  out = "_ITEM_";
  out += name;
  out += singular ? "_NAME_+0" : "_NAME_+1";
  return out.GetBuffer();
}

char const* cl_OrvelWorld::en_ItemType2String(en_ItemType type) {
  return OrvelWorldItemsNameOf(kItemTypeNames, type);
}
char const* cl_OrvelWorld::en_ItemCategory2Label(en_ItemCategory category) {
  return OrvelWorldItemsNameOf(kCategoryLabels, category);
}
char const* cl_OrvelWorld::en_Need2Label(en_Need need) {
  return OrvelWorldItemsNameOf(kNeedLabels, need);
}
char const* cl_OrvelWorld::en_Rank2Label(en_Rank rank) {
  return OrvelWorldItemsNameOf(kRankLabels, rank);
}

// ---- prices

float cl_OrvelWorld::_CalcPrice(t_ItemInfo* info, float factor) {
  // Computes the price depth first, pricing ingredients before the item itself. Finished and fixed
  // prices are returned at once, so each item is worked out once per pass. This relies on both
  // marks, not computed and computing, being negative.
  if (info->price >= 0.0f) return info->price;
  // The mark must be set before the ingredients are visited; without it a recipe that leads back
  // to this item would recurse without end.
  info->price = t_ItemInfo::kPriceComputing;
  float material = 0.0f;
  for (auto const& [ingredientId, count] : info->components.GetRecipeList()) {
    t_ItemInfo* ingredient = FindItem(ingredientId);
    if (!ingredient) {
      OrvelWorldItemsLog().LogWarning("@economy Unknown material (%d) for building %s",
                                      ingredientId, NameOrMissing(info));
      // An unknown ingredient adds nothing to the material cost, and the rest of the recipe still
      // counts.
      continue;
    }
    if (ingredient->price == t_ItemInfo::kPriceNotComputed) {
      _CalcPrice(ingredient, factor);
    } else if (ingredient->price == t_ItemInfo::kPriceComputing) {
      // The recipes form a cycle: the ingredient that closes it counts 1.0 here; its own
      // computation overwrites that when it returns.
      OrvelWorldItemsLog().LogError(
          "@economy ItemTable - Recipe with cycle-material found (ItemId:%d / ItemId:%d)", info->id,
          ingredient->id);
      // Example: A needs B and B needs A. Pricing A starts B, which meets A still computing and
      // reckons with 1.0 for it; A then gets its own price from B's. The numbers thus depend on
      // which item of the cycle is priced first.
      ingredient->price = 1.0f;
    }
    material += static_cast<float>(count) * ingredient->price;
  }
  float labour = 0.0f;
  // The recipe and the build time are for one run, and buildcount pieces share them. With material
  // worth 12, 2 hours, 4 pieces and factor 1 a piece costs 3 + 2 * 8.333333 / 4, about 7.17. A
  // count of 0 leaves the material undivided and the labour at 0.
  if (info->buildcount != 0) {
    float const runSize = static_cast<float>(info->buildcount);
    material /= runSize;
    labour = info->buildtime * kLabourPerHour / runSize;
  }
  labour *= factor;
  info->materialPrice = material;
  info->labourPrice = labour;
  info->price = material + labour;
  // The floor of 1.0 applies to the total only; materialPrice and labourPrice keep their values
  // and may add up to less.
  if (info->price < 1.0f) info->price = 1.0f;
  return info->price;
}

void cl_OrvelWorld::RecalcItemPrices(float factor) {
  // The log goes only into the write root's "logs" folder under a plain file name, so that no
  // setting can make the game overwrite another file.
  char const* logName = nullptr;
  if (playcore::i_Game* game = OrvelWorldItemsGame())
    logName = game->GetSettingString("GAME", "LogItemPrices", nullptr);
  bool logPrices = logName && *logName;
  if (logPrices && !kernel::IsPlainFileName(logName)) {
    OrvelWorldItemsLog().LogWarning(
        "@economy GAME/LogItemPrices \"%s\" is no plain file name; the prices are not logged",
        logName);
    logPrices = false;
  }
  // All computed prices are reset before the first is worked out. Resetting and computing in one
  // loop would let an item use the old price of an ingredient with a higher ID.
  for (auto& [id, item] : m_Recipe) {
    if (!item.hasFixedPrice) item.price = t_ItemInfo::kPriceNotComputed;
  }
  std::string lines;
  for (auto& [id, item] : m_Recipe) {
    // Ingredients are priced on the way, so many items are already finished when the loop reaches
    // them and return at once.
    _CalcPrice(&item, factor);
    if (!logPrices) continue;
    kernel::cl_String line;
    line.Format(256, "Item: %-20s (id:%03d): %.2lf\n", NameOrMissing(&item), static_cast<int>(id),
                static_cast<double>(item.price));
    lines += line.GetBuffer();
  }
  if (!logPrices) return;
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance(false);
  std::string const path = std::string(kPriceLogFolder) + "/" + logName;
  // An unwritable log leaves the prices as computed, silently.
  if (files && files->CreateDirectory(kPriceLogFolder))
    files->WriteFile(path.c_str(), lines.data(), lines.size());
}

// The labour factor falls as the difficulty rises, and values outside the table take the nearest
// end. Two hours for a single piece cost about 133.33 in labour at difficulty 1 and 50 at
// difficulty 4.
float cl_OrvelWorld::DifficultyLabourFactor(en_Difficulty difficulty) {
  constexpr std::array<float, 5> kFactors = {10.0f, 8.0f, 7.0f, 5.0f, 3.0f};
  if (difficulty < 0) return kFactors.front();
  if (difficulty >= static_cast<int>(kFactors.size())) return kFactors.back();
  return kFactors[static_cast<std::size_t>(difficulty)];
}

void cl_OrvelWorld::RecalcItemPrices() { RecalcItemPrices(DifficultyLabourFactor(m_eDifficulty)); }

void cl_OrvelWorld::SetDifficulty(en_Difficulty difficulty) {
  m_eDifficulty = difficulty;
  RecalcItemPrices(kStandardLabourFactor);
}

bool cl_OrvelWorld::UpdateItem(int id, float buildtime, int count, int const* counts,
                               int const* ids, en_ItemType type, en_ItemCategory category,
                               en_Need need, en_Rank rank) {
  // Changes an existing item in place and logs only the fields that differ; an unknown ID changes
  // nothing and returns false.
  t_ItemInfo* item = FindItem(id);
  if (!item) return false;
  char const* name = NameOrMissing(item);
  services::cl_LogSystem& log = OrvelWorldItemsLog();
  if (item->type != type) {
    log.LogMessage(kEconomy, 0u, "%s(%d): set type to %s", name, id, en_ItemType2String(type));
    item->type = type;
  }
  if (item->category != category) {
    log.LogMessage(kEconomy, 0u, "%s(%d): set category to %s", name, id,
                   en_ItemCategory2Label(category));
    item->category = category;
  }
  if (item->datatype != need) {
    log.LogMessage(kEconomy, 0u, "%s(%d): set datatype to %s", name, id, en_Need2Label(need));
    item->datatype = need;
  }
  if (item->substlevel != rank) {
    log.LogMessage(kEconomy, 0u, "%s(%d): set substlevel to %s", name, id, en_Rank2Label(rank));
    item->substlevel = rank;
  }
  if (item->buildtime != buildtime) {
    log.LogMessage(kEconomy, 0u, "%s(%d): set buildtime to %.2f", name, id,
                   static_cast<double>(buildtime));
    item->buildtime = buildtime;
    item->buildtimeMinutes = buildtime * 60.0f;
  }
  if (item->buildcount != count) {
    log.LogMessage(kEconomy, 0u, "%s(%d): set count to %d", name, id, count);
    item->buildcount = static_cast<int16_t>(count);
  }

  // The new recipe is built beside the old one, because the log lines come from comparing the two.
  // Pairs with a count of 0 or an unknown ingredient are left out, and null arrays give an empty
  // recipe.
  cl_Recipe recipe;
  for (int i = 0; i < kIngredientColumns; ++i) {
    t_ItemInfo const* ingredient = counts && ids && counts[i] != 0 ? GetItemInfo(ids[i]) : nullptr;
    if (!ingredient) continue;
    int const held = item->components.Amount(ids[i]);
    if (item->components.GetRecipeList().count(ingredient->id) == 0) {
      log.LogMessage(kEconomy, 0u, "%s(%d): add new ingredient %s(%d) with count %d", name, id,
                     NameOrMissing(ingredient), ids[i], counts[i]);
    } else if (held != counts[i]) {
      log.LogMessage(kEconomy, 0u, "%s(%d): set ingredient %s(%d) count to %d", name, id,
                     NameOrMissing(ingredient), ids[i], counts[i]);
    }
    recipe.Modify(ids[i], counts[i], false);
  }
  // Goes through the old recipe to report the ingredients that the new one no longer has; the
  // removal itself happens with the assignment below.
  for (auto const& [ingredientId, amount] : item->components.GetRecipeList()) {
    bool kept = false;
    for (int i = 0; i < kIngredientColumns && counts && ids; ++i)
      kept = kept || (ids[i] == ingredientId && counts[i] > 0);
    t_ItemInfo const* ingredient = GetItemInfo(ingredientId);
    if (!kept && ingredient) {
      log.LogMessage(kEconomy, 0u, "%s(%d): remove ingredient %s(%d)", name, id,
                     NameOrMissing(ingredient), static_cast<int>(ingredientId));
    }
  }
  item->components = recipe;
  // A new price here also changes the items made from this one, so the whole table is priced
  // again.
  RecalcItemPrices(kStandardLabourFactor);
  return true;
}

// ---- trading posts and transfers

t_KontorGoodInfo* cl_OrvelWorld::GetKontorGoodInfo(int index) {
  // The pointer leads into the world's own array, so changes made through it take effect directly.
  if (index < 0 || index >= kKontorGoodCount) return nullptr;
  return &m_KontorGoods[index];
}

// Gives the luxury items, in ascending ID order, one record each and spreads them in turn over the
// first five trading posts at most. With two posts the first and third goods go to the first post,
// the second to the other. Settlements and items must be loaded before.
void cl_OrvelWorld::InitKontorGoods() {
  constexpr int kMaxKontors = 5;
  std::vector<int> kontors;
  for (int i = 0; i < GetSettlementCount() && static_cast<int>(kontors.size()) < kMaxKontors; ++i) {
    cl_Settlement const* settlement = GetSettlement(i);
    if (settlement && settlement->IsKontor()) kontors.push_back(settlement->GetID());
  }
  int record = kFirstKontorGood;
  for (auto const& [id, item] : m_Recipe) {
    // Luxury items beyond the last record are left out.
    if (record >= kKontorGoodCount) break;
    if (item.datatype != NEED_LUXORY) continue;
    std::size_t const turn = static_cast<std::size_t>(record - kFirstKontorGood);
    // Without a trading post the record gets settlement ID 0, which also avoids a division by zero
    // in the modulo.
    m_KontorGoods[record] = {id, 5.0f, 0, 400,
                             kontors.empty() ? 0 : kontors[turn % kontors.size()]};
    ++record;
  }
}

en_TransferResult cl_OrvelWorld::Transfer(cl_OrvelObject* actor, cl_OrvelObject* buyer,
                                          cl_OrvelObject* seller, en_InventoryType sourceType,
                                          en_InventoryType destType, int item, int count,
                                          bool allOrNothing, bool checkRange) {
  return cl_Market::Transfer(actor, buyer, seller, sourceType, destType, item, count, allOrNothing,
                             nullptr, nullptr, checkRange);
}

}  // namespace yarvo::orvelgameobjects
