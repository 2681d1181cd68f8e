// The inventory's rules over the sample world's goods: slots under the count and the weight rule,
// where goods go and come from, locks, qualities, the filter, worth and the owner's prices,
// recipes, moving goods between inventories, and the savegame record with its older layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ItemTableFixture.h"
#include "ObjectWorldFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Recipe.h"
#include "services/Log.h"

namespace objtest {

// A game object whose record carries its standard inventory, as the game object's own record
// will.
class cl_StockCarrier : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_StockCarrier"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  bool CollectObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::CollectObjects(stream)) return false;
    if (cl_Inventory* stock = GetInventory(INVENTORY_STD)) stock->CollectObjects(stream);
    return true;
  }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Save(stream)) return false;
    return stream.WriteLinkID(GetInventory(INVENTORY_STD));
  }
  bool Load(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Load(stream)) return false;
    stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::LinkObjects(stream)) return false;
    if (auto* stock = yarvo::DynamicCast<cl_Inventory>(stream.LinkSerializeable())) {
      PutInventory(INVENTORY_STD, stock);
    }
    return true;
  }
};
YARVO_IMPLEMENT_CLASS(cl_StockCarrier, cl_OrvelObject, 0)

// An inventory that writes the record of an older class version, as builds of that version did.
class cl_OldInventory : public cl_Inventory {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldInventory"; }
  char const* NameOfBaseClass() const override { return "cl_Inventory"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_CoreNode::Save(stream)) return false;
    unsigned const version = ms_Version;
    if (version < 1) return true;
    stream << false << false << int32_t{12};  // changed, remove empty slots, slot capacity
    if (version < 5) stream << int32_t{77};   // the field nothing reads any more
    stream << int32_t{50};                    // slots
    if (version >= 4) stream << int32_t{EN_CAPACITY_WEIGHT} << int32_t{INVENTORY_SELL};
    if (version > 5) stream << true;  // hidden
    stream._LocalMapSaveSize(2);
    stream << int32_t{4} << static_cast<unsigned char>(0);  // index 4, no record
    stream << int32_t{7} << static_cast<unsigned char>(1) << int32_t{8} << int32_t{5} << true;
    if (version >= 7) stream << 0.5f;
    if (version >= 3) stream.WriteLinkID(m_pOwner);
    return true;
  }
  static unsigned ms_Version;
};
YARVO_IMPLEMENT_CLASS(cl_OldInventory, cl_Inventory, 0)
unsigned cl_OldInventory::ms_Version = 7;

// An owner that names its price by the inventory's type, to show the inventory asks it.
class cl_PricedOwner : public cl_OrvelObject {
 public:
  int GetAccessPriceTake(int item, int count, cl_OrvelObject*,
                         en_InventoryType type) const override {
    return 1000 * type + 10 * item + count;
  }
  int GetAccessPriceGive(int item, int count, cl_OrvelObject* actor,
                         en_InventoryType type) const override {
    return -GetAccessPriceTake(item, count, actor, type);
  }
};

// An object of a dynasty, as the game-object base compares them.
class cl_DynastyObject : public cl_OrvelObject {
 public:
  explicit cl_DynastyObject(int dynasty) { m_iDynastyID = dynasty; }
};

// An inventory whose usable slot count a test sets without dropping its records.
class cl_OpenInventory : public cl_Inventory {
 public:
  void ForceMaxSlotCnt(int count) { m_MaxSlotCnt = count; }
};

namespace {

// The sample world's goods (weights, base prices, recipes), as data/db/Items.sql holds them.
enum : int {
  kWheat = 1,     // weight 1, price 4
  kIronOre = 8,   // weight 3, price 8
  kCharcoal = 9,  // weight 1, price 3
  kIron = 10,
  kSword = 11,      // equipment slot 1; its recipe: 2 iron, 1 charcoal
  kChainmail = 12,  // equipment slot 2
  kGranite = 13,    // weight 8: the heavy one, price 5
  kSpices = 20,     // price 40
  kUnlisted = 900,
};

std::string SampleItemsSql() {
  std::ifstream file(std::string(ORVELII_SOURCE_DATA_DIR) + "/db/Items.sql");
  std::stringstream text;
  text << file.rdbuf();
  // The loader reads the building tables first; one plain building lets it reach the items.
  return worldtest::kPlainBuildingTablesSql + text.str();
}

// The map's entries in index order: "index:item*count", "L" when locked, "q" and the quality when
// it is not 0; "index:-" for an index without record.
std::string Slots(cl_Inventory const& inventory) {
  std::string text;
  for (int index = 0; index < inventory.GetSlotCnt(); ++index) {
    cl_InvItem const* slot = inventory.GetSlot(index);
    if (!slot) continue;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%d:%d*%d%s", text.empty() ? "" : " ", index,
                  slot->m_ItemID, slot->m_Count, slot->m_Locked ? "L" : "");
    text += buffer;
    if (slot->m_Quality != 0.0f) {
      std::snprintf(buffer, sizeof buffer, "q%.3g", static_cast<double>(slot->m_Quality));
      text += buffer;
    }
  }
  return text;
}

class InventoryTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(SampleItemsSql());
    cl_OrvelWorld::FillProductInfo();
    ASSERT_NE(cl_OrvelWorld::GetItemInfo(kGranite), nullptr);
  }
  // An inventory held by a game object of the world, so that it has worth.
  cl_Inventory* Owned() {
    cl_OrvelObject* owner = Make();
    cl_SmartPointer<cl_Inventory> inventory = new cl_Inventory();
    owner->AddInventory(inventory, INVENTORY_STD);
    return inventory;
  }
};

TEST_F(InventoryTest, ANewInventory) {
  cl_Inventory inventory;
  EXPECT_EQ(inventory.GetSlotType(), EN_CAPACITY_COUNT);
  EXPECT_EQ(inventory.GetSlotCapacity(), 6);
  EXPECT_EQ(inventory.GetMaxSlotCnt(), 1000);
  EXPECT_EQ(inventory.GetOwner(), nullptr);
  EXPECT_EQ(inventory.GetType(), INVENTORY_STD);
  EXPECT_TRUE(inventory.GetChanged());
  EXPECT_TRUE(inventory.GetRemoveEmptySlots());
  EXPECT_FALSE(inventory.IsHidden());
  EXPECT_EQ(inventory.GetSlotCnt(), 0);
  EXPECT_EQ(inventory.GetFreeSlots(), 1000);
  EXPECT_EQ(inventory.GetQuote(), 0.0f);
  EXPECT_STREQ(cl_Inventory::CapacityType2String(EN_CAPACITY_WEIGHT), "Weight");
  EXPECT_STREQ(cl_Inventory::CapacityType2String(7), "unknown");
}

// The slot's one rule for counts in place; a count below zero (a loaded or hand-set record) is
// never a weight, so no change divides by zero.
TEST(InvItem, AddMixesQualitiesByCountAndNeverDividesByZero) {
  struct {
    char const* what;
    int32_t count;
    float quality;
    int32_t change;
    float with;
    int32_t expectedCount;
    float expectedQuality;
  } const cases[] = {
      {"an empty slot takes the quality", 0, 0.2f, 3, 0.9f, 3, 0.9f},
      {"an empty slot takes it on a removal too", 0, 0.2f, -2, 0.0f, -2, 0.0f},
      {"two and two mix by count", 2, 0.5f, 2, 1.0f, 4, 0.75f},
      {"a removal keeps the quality", 4, 0.75f, -3, 0.0f, 1, 0.75f},
      {"a quality of no more than 0.0001 keeps it", 2, 0.5f, 2, 0.0001f, 4, 0.5f},
      {"below zero back to zero keeps it", -3, 0.5f, 3, 1.0f, 0, 0.5f},
      {"below zero to above takes the new quality", -3, 0.5f, 5, 1.0f, 2, 1.0f},
      {"below zero and still below keeps it", -5, 0.5f, 3, 1.0f, -2, 0.5f},
  };
  for (auto const& c : cases) {
    cl_InvItem slot;
    slot.m_Count = c.count;
    slot.m_Quality = c.quality;
    slot.Add(c.change, c.with);
    EXPECT_EQ(slot.m_Count, c.expectedCount) << c.what;
    EXPECT_FLOAT_EQ(slot.m_Quality, c.expectedQuality) << c.what;
  }
}

// Where goods go and from where they come, under the count rule of 6 a slot.
TEST_F(InventoryTest, SlotsFillTopUpEmptyAndAreReusedByTheirRules) {
  struct st_Case {
    char const* what;
    std::function<void(cl_Inventory&)> act;
    char const* expected;
  };
  float quality = 0.0f;
  std::vector<st_Case> const cases = {
      {"10 pieces fill 6 + 4; 3 more top up and open a slot",
       [](cl_Inventory& inv) {
         EXPECT_EQ(inv.AddItems(kWheat, 10, 0.0f), 10);
         EXPECT_EQ(inv.AddItems(kWheat, 3, 0.0f), 3);
       },
       "0:1*6 1:1*6 2:1*1"},
      {"7 taken from 6 + 6: 6 from index 1, then 1 from index 0",
       [&](cl_Inventory& inv) {
         inv.AddItems(kWheat, 12, 0.0f);
         EXPECT_EQ(inv.RemoveItems(kWheat, 7, quality), 7);
         EXPECT_EQ(inv.GetUsedSlotCnt(), 2) << "index 1 stays without record";
       },
       "0:1*5"},
      {"a new slot takes the lowest unused index before an emptied record below it",
       [&](cl_Inventory& inv) {
         inv.SetRemoveEmptySlots(false);
         inv.AddItems(kWheat, 6, 0.0f);
         inv.AddItems(kIronOre, 6, 0.0f);
         inv.RemoveItems(kWheat, 6, quality);
         ASSERT_NE(inv.CreateSlot(kCharcoal), nullptr);
       },
       "0:1*0 1:8*6 2:9*0"},
      {"with no unused index the highest emptied record is reused",
       [&](cl_Inventory& inv) {
         inv.SetMaxSlotCnt(3);
         inv.SetRemoveEmptySlots(false);
         for (int item : {kWheat, kIronOre, kCharcoal}) inv.AddItems(item, 6, 0.0f);
         inv.RemoveItems(kWheat, 6, quality);
         inv.RemoveItems(kIronOre, 6, quality);
         cl_InvItem* granite = inv.CreateSlot(kGranite);
         ASSERT_EQ(granite, inv.GetSlot(1));
         granite->m_Count = 2;
         cl_InvItem* spices = inv.CreateSlot(kSpices);
         ASSERT_EQ(spices, inv.GetSlot(0));
         spices->m_Count = 1;
         EXPECT_EQ(inv.CreateSlot(kSpices), nullptr) << "no index and no emptied record";
       },
       "0:20*1 1:13*2 2:9*6"},
      {"qualities mix by count; a partial removal and additions of 0.0001 or less keep them",
       [&](cl_Inventory& inv) {
         inv.AddItems(kWheat, 4, 1.0f);
         inv.AddItems(kWheat, 2, 0.4f);
         EXPECT_EQ(inv.RemoveItems(kWheat, 3, quality), 3);
         EXPECT_FLOAT_EQ(quality, 0.8f);
         inv.AddItems(kWheat, 1, 0.0001f);
         inv.AddItems(kWheat, 1, 0.0f);
       },
       "0:1*5q0.8"},
      {"an emptied locked slot keeps its record and its lock; locks do not stop a top-up",
       [&](cl_Inventory& inv) {
         EXPECT_TRUE(inv.LockItem(kWheat));
         EXPECT_EQ(inv.AddItems(kWheat, 4, 0.0f), 4);
         EXPECT_EQ(inv.RemoveItems(kWheat, 4, quality), 4);
       },
       "0:1*0L"},
      {"unlocking an empty slot deletes it; a lock goes to a slot with room",
       [](cl_Inventory& inv) {
         inv.AddItems(kWheat, 8, 0.0f);
         EXPECT_TRUE(inv.LockItem(kWheat));
         EXPECT_TRUE(inv.LockItem(kIron));
         EXPECT_TRUE(inv.UnlockItem(kIron));
         EXPECT_FALSE(inv.UnlockItem(kIron));
       },
       "0:1*6 1:1*2L"},
      {"with empty-slot removal off an emptied record stays",
       [&](cl_Inventory& inv) {
         inv.SetRemoveEmptySlots(false);
         inv.AddItems(kWheat, 2, 0.0f);
         inv.RemoveItems(kWheat, 2, quality);
         EXPECT_EQ(Slots(inv), "0:1*0");
         EXPECT_EQ(inv.GetFreeSlots(), 1000);
         EXPECT_EQ(inv.RemoveEmptySlots(), 1);
       },
       ""},
      {"a restock packs anew in ascending item order with quality 0",
       [](cl_Inventory& inv) {
         inv.AddItems(kCharcoal, 6, 0.5f);
         inv.AddItems(kWheat, 6, 0.5f);
         inv.AddItems(kCharcoal, 4, 0.5f);
         inv.SetSlotCapacity(EN_CAPACITY_COUNT, 10);
         inv.RestockInventory();
       },
       "0:1*6 1:9*10"},
      {"fewer usable slots drop the records beyond them",
       [](cl_Inventory& inv) {
         inv.AddItems(kWheat, 20, 0.0f);
         inv.SetMaxSlotCnt(2);
         EXPECT_EQ(inv.GetUsedSlotCnt(), 2);
         EXPECT_EQ(inv.AddItems(kWheat, 1, 0.0f), 0);
       },
       "0:1*6 1:1*6"},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Inventory inventory;
    c.act(inventory);
    EXPECT_EQ(Slots(inventory), c.expected);
  }
}

TEST_F(InventoryTest, CountsFreeSlotsQuoteAndChecks) {
  cl_Inventory inventory;
  inventory.SetMaxSlotCnt(4);
  inventory.AddItems(kWheat, 8, 0.0f);
  inventory.LockItem(kIron);
  int holding = -1;
  int empty = -1;
  EXPECT_EQ(inventory.GetItemCnt(kWheat, &holding, &empty), 8);
  EXPECT_EQ(holding, 2);
  EXPECT_EQ(empty, 1) << "the locked empty slot of iron is not free for wheat";
  EXPECT_EQ(inventory.MaxAddItem(kWheat), 3 * 6 - 8);
  EXPECT_TRUE(inventory.CheckAddItems(kWheat, 10));
  EXPECT_FALSE(inventory.CheckAddItems(kWheat, 11));
  EXPECT_TRUE(inventory.CheckRemoveItems(kWheat, 8));
  EXPECT_FALSE(inventory.CheckRemoveItems(kWheat, 9));
  EXPECT_EQ(inventory.GetFreeSlots(), 1);
  EXPECT_EQ(inventory.GetFullItemCnt(), 8);
  EXPECT_EQ(inventory.GetMaxItems(kWheat), 24);
  EXPECT_FLOAT_EQ(inventory.GetQuote(), (6.0f / 6 + 2.0f / 6) / 4);
}

// Items -1 and 1260 are refused with a log line; 1259 is the last accepted.
TEST_F(InventoryTest, ItemsOutsideTheTableRangeAreRefused) {
  cl_Inventory inventory;
  for (int item : {-1, 1260}) {
    yarvo::services::cl_LogCapture log;
    EXPECT_EQ(inventory.CreateSlot(item), nullptr) << item;
    EXPECT_EQ(inventory.AddItems(item, 3, 0.0f), 0) << item;
    bool found = false;
    for (auto const& record : log.GetRecords()) {
      found = found || (record.m_Channel == "Subsystem" &&
                        record.m_Level == yarvo::services::EN_LOG_LEVEL_ERROR &&
                        record.m_Text == "Invalid Item added: " + std::to_string(item));
    }
    EXPECT_TRUE(found) << item;
  }
  EXPECT_NE(inventory.CreateSlot(1259), nullptr);
}

// The weight rule: a slot holds its budget over the item's weight, cut toward zero.
TEST_F(InventoryTest, TheWeightRuleDividesTheBudgetByTheWeight) {
  cl_Inventory inventory;
  inventory.AddItems(kUnlisted, 5, 0.0f);  // the count rule takes any item of the range
  inventory.SetSlotCapacity(EN_CAPACITY_WEIGHT, 20);
  EXPECT_EQ(inventory.GetSlotSize(kWheat), 20);
  EXPECT_EQ(inventory.GetSlotSize(kIronOre), 6);
  EXPECT_EQ(inventory.GetSlotSize(kGranite), 2);
  EXPECT_EQ(inventory.GetSlotSize(kUnlisted), 0);
  EXPECT_EQ(inventory.MaxAddItem(kUnlisted), -5);
  EXPECT_FALSE(inventory.IsValidItem(kUnlisted));
  EXPECT_EQ(inventory.AddItems(kUnlisted, 1, 0.0f), 0);
  EXPECT_EQ(inventory.AddItems(kGranite, 5, 0.0f), 5);
  EXPECT_EQ(Slots(inventory), "0:900*5 1:13*2 2:13*2 3:13*1");
  EXPECT_FLOAT_EQ(inventory.GetQuote(), (1.0f + 1.0f + 0.5f) / 1000)
      << "the unlisted record counts nothing";

  // Granite outweighs the default budget of 6: it fits no slot at all.
  cl_Inventory light;
  light.SetSlotCapacity(EN_CAPACITY_WEIGHT, 6);
  EXPECT_FALSE(light.IsValidItem(kGranite));
  EXPECT_TRUE(light.IsValidItem(kIronOre));
  EXPECT_EQ(light.AddItems(kGranite, 1, 0.0f), 0);
  EXPECT_EQ(light.MaxAddItem(kGranite), 0);
  light.SetSlotCapacity(static_cast<en_CapacityType>(5), 6);
  EXPECT_EQ(light.GetSlotSize(kWheat), 0);
}

// An item weighing nothing or less fits nowhere, as an unlisted one: the budget is never divided
// by it.
TEST_F(InventoryTest, AWeightOfZeroOrLessGivesSlotSizeZero) {
  DropDatabase();
  MakeDatabase(
      SampleItemsSql() +
      "INSERT INTO Items (id, name, type, category, weight) VALUES (901, 'Feather', 1, 1, 0.0);\n"
      "INSERT INTO Items (id, name, type, category, weight) VALUES (902, 'Balloon', 1, 1, "
      "-2.0);\n");
  cl_OrvelWorld::FillProductInfo();
  ASSERT_NE(cl_OrvelWorld::GetItemInfo(901), nullptr);
  cl_Inventory inventory;
  inventory.SetSlotCapacity(EN_CAPACITY_WEIGHT, 10);
  for (int item : {901, 902}) {
    EXPECT_EQ(inventory.GetSlotSize(item), 0) << item;
    EXPECT_EQ(inventory.GetMaxItems(item), 0) << item;
    EXPECT_EQ(inventory.AddItems(item, 3, 0.0f), 0) << item;
  }
}

// The filter counts only where the Part's index walks run: creating, counting, checking; the
// record walks (top-up, removal, totals, free slots) pass it by.
TEST_F(InventoryTest, TheFilterOnlyBindsIndexWalks) {
  cl_Inventory inventory;
  inventory.SetMaxSlotCnt(4);
  inventory.AddItems(kSword, 1, 0.0f);  // index 0, before any filter
  inventory.CreateSlot(kWheat);         // index 1
  inventory.GetSlot(1)->m_Count = 1;
  inventory.CreateSlot(kSword);  // index 2
  inventory.GetSlot(2)->m_Count = 1;
  // Equipment: an item stands only in the slot its table row names.
  inventory.ApplySlotFilter(
      [](int index, t_ItemInfo const* item) { return item && item->slot == index + 1; });
  int holding = 0;
  int empty = 0;
  EXPECT_EQ(inventory.GetItemCnt(kSword, &holding, &empty), 1) << "index 2 is not the sword's";
  EXPECT_EQ(holding, 1);
  EXPECT_EQ(inventory.GetItemCnt(kChainmail, &holding, &empty), 0);
  EXPECT_EQ(empty, 0) << "the chainmail's index 1 holds wheat";
  EXPECT_FALSE(inventory.CheckRemoveItems(kSword, 2));
  EXPECT_EQ(inventory.GetFullItemCnt(), 3);
  EXPECT_EQ(inventory.GetFreeSlots(), 1);
  EXPECT_TRUE(inventory.IsValidItem(kSword));
  EXPECT_FALSE(inventory.IsValidItem(kWheat));
  EXPECT_FALSE(inventory.IsValidItem(kUnlisted));
  EXPECT_EQ(inventory.CreateSlot(kChainmail), nullptr);
  float quality = 0.0f;
  EXPECT_EQ(inventory.RemoveItems(kSword, 2, quality), 2) << "removal walks every record";
  EXPECT_EQ(inventory.AddItems(kWheat, 3, 0.0f), 3) << "the top-up of index 1 walks the records";
  EXPECT_EQ(inventory.AddItems(kWheat, 10, 0.0f), 2) << "and no new slot is the wheat's";
}

TEST_F(InventoryTest, WorthNeedsAnOwnerInAWorld) {
  cl_Inventory loose;
  loose.AddItems(kSpices, 2, 0.0f);
  loose.AddItems(kWheat, 3, 0.0f);
  EXPECT_EQ(loose.GetValue(), 0.0f);
  EXPECT_EQ(loose.GetValueByItemID(kSpices), 0.0f);
  EXPECT_EQ(loose.GetMostValuableItemID(), kSpices) << "every value is 0.0: the first record wins";

  cl_Inventory* owned = Owned();
  owned->AddItems(kWheat, 3, 0.0f);
  owned->AddItems(kSpices, 2, 0.0f);
  owned->AddItems(kUnlisted, 9, 0.0f);
  EXPECT_FLOAT_EQ(owned->GetValue(), 3 * 4.0f + 2 * 40.0f);
  EXPECT_FLOAT_EQ(owned->GetValueByItemID(kSpices), 80.0f);
  EXPECT_EQ(owned->GetValueByItemID(kUnlisted), 0.0f);
  EXPECT_EQ(owned->GetMostValuableItemID(), kSpices);
}

// -1 without owner; otherwise the owner answers for the inventory's type. The game-object base
// refuses a missing actor and another dynasty's.
TEST_F(InventoryTest, AccessPricesAreTheOwners) {
  cl_Inventory loose;
  EXPECT_EQ(loose.GetAccessPriceTake(kWheat, 1, nullptr), -1);
  EXPECT_EQ(loose.GetAccessPriceGive(kWheat, 1, nullptr), -1);

  cl_SmartPointer<cl_PricedOwner> market = new cl_PricedOwner();
  cl_SmartPointer<cl_Inventory> sell = new cl_Inventory();
  market->AddInventory(sell, INVENTORY_SELL);
  EXPECT_EQ(sell->GetAccessPriceTake(kWheat, 3, nullptr), 1013);
  EXPECT_EQ(sell->GetAccessPriceGive(kWheat, 3, nullptr), -1013);

  cl_SmartPointer<cl_DynastyObject> house = new cl_DynastyObject(4);
  cl_SmartPointer<cl_DynastyObject> kin = new cl_DynastyObject(4);
  cl_SmartPointer<cl_DynastyObject> stranger = new cl_DynastyObject(5);
  cl_SmartPointer<cl_Inventory> stock = new cl_Inventory();
  house->AddInventory(stock, INVENTORY_STD);
  EXPECT_EQ(stock->GetAccessPriceTake(kWheat, 1, kin), 0);
  EXPECT_EQ(stock->GetAccessPriceGive(kWheat, 1, kin), 0);
  EXPECT_EQ(stock->GetAccessPriceTake(kWheat, 1, stranger), -1);
  EXPECT_EQ(stock->GetAccessPriceTake(kWheat, 1, nullptr), -1);
}

// The sword's recipe from the sample item table: 2 iron and 1 charcoal.
TEST_F(InventoryTest, RecipesGoInAndComeOutWhole) {
  cl_Recipe const* sword = cl_OrvelWorld::GetComponents(kSword);
  ASSERT_NE(sword, nullptr);
  ASSERT_EQ(sword->ItemsCount(), 2);
  cl_Inventory inventory;
  EXPECT_TRUE(inventory.CheckRemoveRecipe(cl_Recipe()));
  EXPECT_FALSE(inventory.CheckRemoveRecipe(*sword));
  inventory.AddItems(kIron, 2, 0.5f);
  inventory.AddItems(kCharcoal, 1, 1.0f);
  EXPECT_TRUE(inventory.CheckRemoveRecipe(*sword));
  EXPECT_EQ(cl_Recipe(&inventory), *sword);

  float quality = -1.0f;
  ASSERT_TRUE(inventory.RemoveRecipe(*sword, quality));
  EXPECT_FLOAT_EQ(quality, 2 * 0.5f + 1 * 1.0f) << "a sum of amount x mean quality";
  EXPECT_EQ(inventory.GetFullItemCnt(), 0);

  // A failed check changes nothing, the quality included.
  inventory.AddItems(kIron, 2, 0.5f);
  quality = -1.0f;
  EXPECT_FALSE(inventory.RemoveRecipe(*sword, quality));
  EXPECT_EQ(quality, -1.0f);
  EXPECT_EQ(inventory.GetItemCnt(kIron), 2);

  // Added whatever fits: one slot only.
  cl_Inventory small;
  small.SetMaxSlotCnt(1);
  EXPECT_TRUE(small.AddRecipe(*sword));
  EXPECT_EQ(Slots(small), "0:9*1");
}

TEST_F(InventoryTest, TakingAllAndTakingByValue) {
  cl_Inventory target;
  EXPECT_FALSE(target.TakeAllItems(nullptr, false));
  cl_Inventory source;
  source.AddItems(kWheat, 8, 0.5f);
  source.AddItems(kIronOre, 2, 0.0f);
  target.SetMaxSlotCnt(2);
  EXPECT_TRUE(target.TakeAllItems(&source, false));
  // Each removal takes from the source's highest index: the wheat of index 1 goes first.
  EXPECT_EQ(Slots(target), "0:1*6q0.5 1:8*2");
  EXPECT_EQ(Slots(source), "0:1*2q0.5");
  EXPECT_TRUE(target.TakeAllItems(&source, true));
  EXPECT_EQ(source.GetFullItemCnt(), 2);

  EXPECT_EQ(target.TakeAllItemsByValue(nullptr, 0, false), -2);
  cl_Inventory none;
  EXPECT_EQ(target.TakeAllItemsByValue(&none, 0, false), 0);
  EXPECT_EQ(target.TakeAllItemsByValue(&source, 0, false), -1) << "nothing fits in the first pass";

  // In order of value: spices (2 x 40), wheat (6 x 4), granite (1 x 5). Each pass adds the worth
  // of all that the taker holds of the item, what it held before included.
  cl_Inventory* plundered = Owned();
  plundered->AddItems(kGranite, 1, 0.0f);
  plundered->AddItems(kWheat, 6, 0.0f);
  plundered->AddItems(kSpices, 2, 0.0f);
  cl_Inventory* loot = Owned();
  EXPECT_EQ(loot->TakeAllItemsByValue(plundered, 1, true), 80);
  EXPECT_EQ(plundered->GetFullItemCnt(), 9) << "the source was kept";
  EXPECT_EQ(loot->TakeAllItemsByValue(plundered, 2, false), 4 * 40 + 24);
  EXPECT_EQ(Slots(*plundered), "0:13*1");
  EXPECT_EQ(loot->TakeAllItemsByValue(plundered, 0, false), 5);
  EXPECT_EQ(plundered->GetFullItemCnt(), 0);
}

// One item above 32,767 pieces survives a restock: the tally does not wrap at 16 bits.
TEST_F(InventoryTest, ARestockKeepsMoreThanSixteenBitsOfOneItem) {
  cl_Inventory inventory;
  inventory.SetSlotCapacity(EN_CAPACITY_COUNT, 100);
  ASSERT_EQ(inventory.AddItems(kWheat, 40000, 0.0f), 40000);
  inventory.SetSlotCapacity(EN_CAPACITY_COUNT, 200);
  inventory.RestockInventory();
  EXPECT_EQ(inventory.GetItemCnt(kWheat), 40000);
  ASSERT_NE(inventory.GetSlot(199), nullptr);
  EXPECT_EQ(inventory.GetSlot(199)->m_Count, 200);
  EXPECT_EQ(inventory.GetSlot(200), nullptr) << "the emptied indices stay without record";
}

// No usable slot: the fill ratio is 0.0, not a division by zero.
TEST_F(InventoryTest, TheQuoteOfNoUsableSlotIsZero) {
  cl_OpenInventory inventory;
  inventory.AddItems(kWheat, 3, 0.0f);
  inventory.ForceMaxSlotCnt(0);
  EXPECT_EQ(inventory.GetQuote(), 0.0f);
}

// Save, load into a fresh world, save: the same bytes, and the loaded inventory answers alike.
TEST_F(InventoryTest, TheRecordRoundTripsThroughAWorld) {
  auto* carrier = Make<cl_StockCarrier>("cl_StockCarrier");
  ASSERT_NE(carrier, nullptr);
  cl_SmartPointer<cl_Inventory> stock = new cl_Inventory();
  carrier->AddInventory(stock, INVENTORY_STD);
  stock->SetSlotCapacity(EN_CAPACITY_WEIGHT, 30);
  stock->SetMaxSlotCnt(40);
  stock->SetRemoveEmptySlots(false);
  stock->SetHidden(true);
  stock->AddItems(kIronOre, 12, 0.75f);
  stock->LockItem(kIron);
  float quality = 0.0f;
  stock->RemoveItems(kIronOre, 10, quality);
  stock->SetChanged(false);

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  auto* copy = yarvo::DynamicCast<cl_StockCarrier>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(carrier->GetID())));
  ASSERT_NE(copy, nullptr);
  cl_Inventory* read = copy->GetInventory(INVENTORY_STD);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetOwner(), copy);
  EXPECT_EQ(Slots(*read), Slots(*stock));
  EXPECT_EQ(read->GetSlotType(), EN_CAPACITY_WEIGHT);
  EXPECT_EQ(read->GetSlotCapacity(), 30);
  EXPECT_EQ(read->GetMaxSlotCnt(), 40);
  EXPECT_FALSE(read->GetRemoveEmptySlots());
  EXPECT_TRUE(read->IsHidden());
  EXPECT_FALSE(read->GetChanged());
  again->Exit();

  // The slot map promising more entries than the stream holds: the record fails whole, and the
  // carrier is left without it.
  std::vector<unsigned char> const plain = worldsave::SaveWorld(
      *m_spWorld, yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  std::vector<unsigned char> const slots = {0x03, 0x00, 0x00, 0xCA, 0x00,
                                            0x00, 0x00, 0x00, 0x01, kIronOre};
  auto const at = std::search(plain.begin(), plain.end(), slots.begin(), slots.end());
  ASSERT_NE(at, plain.end());
  std::vector<unsigned char> damaged = plain;
  std::size_t const count = static_cast<std::size_t>(at - plain.begin());
  damaged[count] = damaged[count + 1] = 0xFF;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> broken = worldsave::LoadWorld(damaged, &loaded);
  ASSERT_NE(broken, nullptr);
  auto* bare = yarvo::DynamicCast<cl_StockCarrier>(
      static_cast<yarvo::cl_Root*>(broken->GetObjectByID(carrier->GetID())));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetInventory(INVENTORY_STD), nullptr);
  broken->Exit();
}

// Records of the older class versions, as those builds wrote them (changed and empty-slot removal
// off, capacity 12, a dropped field 77 before version 5, 50 slots, the weight rule and the sell
// type from version 4, hidden from version 6; index 4 without record, index 7 holding 5 of item 8,
// locked, quality 0.5 from version 7; the owner link from version 3).
TEST_F(InventoryTest, OlderRecordsLoadAsTheirVersionsWrote) {
  struct st_Case {
    unsigned version;
    int capacity;
    en_CapacityType capacityType;
    en_InventoryType type;
    bool hidden;
    float quality;
    bool owner;
    int slots;
  };
  std::vector<st_Case> const cases = {
      {0, 6, EN_CAPACITY_COUNT, INVENTORY_STD, false, 0.0f, false, 1000},
      {2, 0, EN_CAPACITY_COUNT, INVENTORY_STD, false, 0.0f, false, 50},
      {3, 0, EN_CAPACITY_COUNT, INVENTORY_STD, false, 0.0f, true, 50},
      {4, 12, EN_CAPACITY_WEIGHT, INVENTORY_SELL, false, 0.0f, true, 50},
      {5, 12, EN_CAPACITY_WEIGHT, INVENTORY_SELL, false, 0.0f, true, 50},
      {6, 12, EN_CAPACITY_WEIGHT, INVENTORY_SELL, true, 0.0f, true, 50},
      {7, 12, EN_CAPACITY_WEIGHT, INVENTORY_SELL, true, 0.5f, true, 50},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    auto* carrier = Make<cl_StockCarrier>("cl_StockCarrier");
    ASSERT_NE(carrier, nullptr);
    cl_SmartPointer<cl_Inventory> old = new cl_OldInventory();
    carrier->AddInventory(old, INVENTORY_STD);
    std::vector<unsigned char> bytes;
    cl_OldInventory::ms_Version = c.version;
    unsigned const current = cl_Inventory::m_cs.m_ClassVersion;
    cl_Inventory::m_cs.m_ClassVersion = c.version;
    bytes = worldsave::SaveWorld(*m_spWorld);
    cl_Inventory::m_cs.m_ClassVersion = current;

    bool loaded = false;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_TRUE(loaded);
    auto* copy = yarvo::DynamicCast<cl_StockCarrier>(
        static_cast<yarvo::cl_Root*>(again->GetObjectByID(carrier->GetID())));
    ASSERT_NE(copy, nullptr);
    cl_Inventory* read = copy->GetInventory(INVENTORY_STD);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSlotCapacity(), c.capacity);
    EXPECT_EQ(read->GetSlotType(), c.capacityType);
    EXPECT_EQ(read->GetType(), c.type);
    EXPECT_EQ(read->IsHidden(), c.hidden);
    EXPECT_EQ(read->GetMaxSlotCnt(), c.slots);
    EXPECT_EQ(read->GetOwner() == copy, c.owner);
    if (c.version == 0) {
      EXPECT_TRUE(read->GetChanged());
      EXPECT_EQ(read->GetUsedSlotCnt(), 0);
    } else {
      EXPECT_FALSE(read->GetChanged());
      EXPECT_FALSE(read->GetRemoveEmptySlots());
      EXPECT_EQ(read->GetUsedSlotCnt(), 2);
      EXPECT_EQ(read->GetSlot(4), nullptr);
      cl_InvItem const* slot = read->GetSlot(7);
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(slot->m_ItemID, 8);
      EXPECT_EQ(slot->m_Count, 5);
      EXPECT_TRUE(slot->m_Locked);
      EXPECT_EQ(slot->m_Quality, c.quality);
    }
    again->Exit();
  }
  cl_OldInventory::ms_Version = 7;
}

}  // namespace
}  // namespace objtest
