// The item table: loading "Items" and "BuildingUpgrades", and the static look-ups on it.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ItemTableFixture.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace worldtest {
namespace {

using services::cl_LogCapture;
using services::EN_LOG_LEVEL_INFO;
using services::EN_LOG_LEVEL_WARNING;

// Checks how rows of the two tables become item records and what the static look-ups answer for
// known, unknown and out-of-range input. The fixture tests write their own rows, let cl_OrvelWorld
// read them and then query the result, often with a log capture opened first so that messages from
// loading are caught. The records sit behind static functions, so a test depends on what was
// loaded last and loads its own table before asking. The closing test works without the fixture:
// it sets up the file system and database itself, reads the sample data and takes both down again.
class ItemTableTest : public ItemTableFixture {};

TEST_F(ItemTableTest, RowsBecomeRecordsWithDerivedFields) {
  // The capture has to be open before Load, because the warning about the nameless row is logged
  // while the table is read.
  cl_LogCapture log;
  Load({{.id = 3, .name = "Wheat", .fixedprice = 4.0f, .weight = 1.5f},
        {.id = 5,
         .name = "Bread",
         .type = ITEM_TYPE_NEED,
         .category = ITEM_CATEGORY_FOOD,
         .datatype = NEED_FOOD,
         .substlevel = RANK_POOR,
         .buildcount = 4,
         .buildtime = 1.5f,
         .components = {{3, 2}},
         .slot = 2},
        {.id = 7, .name = "", .type = ITEM_TYPE_NEED, .category = ITEM_CATEGORY_NOT_TRADED},
        {.id = 9, .name = "Nothing", .type = ITEM_TYPE_PRODBYMEASURE, .buildcount = 0}});
  ASSERT_TRUE(cl_OrvelWorld::IsItemDataInitialized());
  ASSERT_EQ(cl_OrvelWorld::GetItemIdCount(), 4);

  t_ItemInfo const& bread = Item(5);
  EXPECT_EQ(bread.id, 5);
  EXPECT_STREQ(bread.name.GetBuffer(), "Bread");
  EXPECT_EQ(bread.buildcount, 4);
  EXPECT_EQ(bread.slot, 2);
  EXPECT_EQ(bread.min_stock, 10);
  EXPECT_EQ(bread.max_stock, 40);
  // The row gives hours and the record keeps minutes as well: 1.5 x 60 = 90.
  EXPECT_FLOAT_EQ(bread.buildtimeMinutes, 90.0f);
  EXPECT_EQ(bread.category, ITEM_CATEGORY_FOOD);
  EXPECT_EQ(bread.datatype, NEED_FOOD);
  EXPECT_EQ(bread.substlevel, RANK_POOR);
  // Bread has the same type as item 7 below but a real category, so the category alone decides
  // between traded and not traded here.
  EXPECT_EQ(bread.notTraded, 0);
  EXPECT_FALSE(bread.hasFixedPrice);
  EXPECT_EQ(bread.components.Amount(3), 2);
  EXPECT_EQ(bread.components.ItemsCount(), 1);
  // No upgrade names bread as its product, so all six producer places hold 0, which marks a free
  // place.
  EXPECT_EQ(std::count(std::begin(bread.producerIds), std::end(bread.producerIds), 0), 6);

  t_ItemInfo const& wheat = Item(3);
  EXPECT_TRUE(wheat.hasFixedPrice);
  EXPECT_FLOAT_EQ(wheat.price, 4.0f);
  EXPECT_FLOAT_EQ(wheat.weight, 1.5f);

  // A need of category 0 is not traded; a nameless row gets a name and a warning.
  t_ItemInfo const& nameless = Item(7);
  EXPECT_EQ(nameless.notTraded, 1);
  EXPECT_STREQ(nameless.name.GetBuffer(), "missing name");
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "Datenbank-error : Product 7 without a name"));

  // No fixed price, no run size: a computed price of at least 1.0 without labour.
  t_ItemInfo const& nothing = Item(9);
  EXPECT_FLOAT_EQ(nothing.price, 1.0f);
  EXPECT_FLOAT_EQ(nothing.labourPrice, 0.0f);
}

TEST_F(ItemTableTest, MarketsTradeOnlySomeTypes) {
  // One row per type, with the ID one above the type so that the IDs start at 1.
  std::vector<st_ItemRow> rows;
  for (int type = ITEM_TYPE_NOT_TRADED; type <= ITEM_TYPE_GATHERING; ++type)
    rows.push_back({.id = type + 1, .name = "Good", .type = type});
  Load(rows);
  std::string traded;
  for (int type = ITEM_TYPE_NOT_TRADED; type <= ITEM_TYPE_GATHERING; ++type)
    traded += std::to_string(Item(type + 1).notTraded);
  // Each digit is the notTraded flag of one type, counted from 0: types 0, 2, 6 and 7 are kept off
  // the markets, the other five are traded.
  EXPECT_EQ(traded, "101000110");
}

TEST_F(ItemTableTest, LookupsAnswerDefaultsOutsideTheTable) {
  Load({{.id = 4, .name = "Wool", .category = ITEM_CATEGORY_TEXTILE, .buildtime = 2.5f},
        {.id = 2, .name = "Flax", .category = ITEM_CATEGORY_TEXTILE, .components = {{4, 1}}},
        {.id = 11, .name = "Silk", .category = ITEM_CATEGORY_TEXTILE}});
  // Numbers follow ascending IDs and not the order of the rows: 4, 2, 11 were loaded, yet number 0
  // is item 2 and number 2 is item 11.
  EXPECT_EQ(cl_OrvelWorld::GetItemIdByNumber(0), 2);
  EXPECT_EQ(cl_OrvelWorld::GetItemIdByNumber(2), 11);
  EXPECT_EQ(cl_OrvelWorld::GetItemIdByNumber(cl_OrvelWorld::GetItemIdCount()), -1);
  EXPECT_EQ(cl_OrvelWorld::GetItemIdByNumber(-1), -1);
  EXPECT_EQ(cl_OrvelWorld::GetMaxItemId(), 11);
  EXPECT_EQ(cl_OrvelWorld::Item2Category(4), ITEM_CATEGORY_TEXTILE);
  // Item 5 does not exist. The category look-up answers with a real category, so a caller cannot
  // tell an unknown item from a resource by it; the production time of -1.0 and the null recipe
  // are unambiguous.
  EXPECT_EQ(cl_OrvelWorld::Item2Category(5), ITEM_CATEGORY_RESOURCE);
  EXPECT_FLOAT_EQ(cl_OrvelWorld::GetProductionTime(4), 2.5f);
  EXPECT_FLOAT_EQ(cl_OrvelWorld::GetProductionTime(5), -1.0f);
  ASSERT_TRUE(cl_OrvelWorld::GetComponents(2));
  EXPECT_EQ(cl_OrvelWorld::GetComponents(2)->Amount(4), 1);
  EXPECT_FALSE(cl_OrvelWorld::GetComponents(5));
  // An ID beyond 16 bits is no item, though its low bits name one.
  EXPECT_FALSE(cl_OrvelWorld::GetItemInfo(65536 + 4));
  // -65532 also has 4 in its low 16 bits, so the range has to be checked before the ID is
  // narrowed, on the negative side too.
  EXPECT_FALSE(cl_OrvelWorld::GetItemInfo(-65536 + 4));
  // Still three entries: asking for unknown IDs must not insert empty records.
  EXPECT_EQ(cl_OrvelWorld::GetItenInfoList().size(), 3u);

  // A table without rows.
  DropDatabase();
  // The reload has to clear the earlier records; otherwise 11 would remain the highest ID.
  Load({});
  EXPECT_EQ(cl_OrvelWorld::GetMaxItemId(), -1);
  EXPECT_EQ(cl_OrvelWorld::GetItemIdByNumber(0), -1);
}

TEST_F(ItemTableTest, LabelsJoinNameAndNumber) {
  Load({{.id = 1, .name = "Wheat"}});
  cl_LogCapture log;
  kernel::cl_String out;
  // The flag selects only the ending, +0 for true and +1 for false. The text is both returned and
  // stored in `out`.
  EXPECT_STREQ(cl_OrvelWorld::ItemID2Label(1, true, out), "_ITEM_Wheat_NAME_+0");
  EXPECT_STREQ(out.GetBuffer(), "_ITEM_Wheat_NAME_+0");
  EXPECT_STREQ(cl_OrvelWorld::ItemID2Label(1, false, out), "_ITEM_Wheat_NAME_+1");
  // An unknown item leaves `out` as it was.
  EXPECT_STREQ(cl_OrvelWorld::ItemID2Label(99, true, out), "@L???");
  // The value is the one from the call before, so a caller has to use the returned text and not
  // `out` when the item may be unknown.
  EXPECT_STREQ(out.GetBuffer(), "_ITEM_Wheat_NAME_+1");
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_INFO, "No Info for item id 99"));
}

TEST_F(ItemTableTest, EnumerationNamesAndLabels) {
  struct st_Case {
    char const* got;
    char const* expected;
  };
  // All results are collected before the first comparison, so the returned pointers have to stay
  // valid across later calls; one shared buffer would make the entries equal. Numbers without a
  // name answer with a placeholder, not null.
  st_Case const cases[] = {
      {cl_OrvelWorld::en_ItemType2String(ITEM_TYPE_NOT_TRADED), "ITEM_TYPE_NOT_TRADED"},
      {cl_OrvelWorld::en_ItemType2String(ITEM_TYPE_GATHERING), "ITEM_TYPE_GATHERING"},
      {cl_OrvelWorld::en_ItemType2String(en_ItemType(9)), "@L???"},
      {cl_OrvelWorld::en_ItemType2String(en_ItemType(-1)), "@L???"},
      {cl_OrvelWorld::en_ItemCategory2Label(ITEM_CATEGORY_NOT_TRADED), "@LNot Traded"},
      {cl_OrvelWorld::en_ItemCategory2Label(ITEM_CATEGORY_HANDICRAFT), "@LHandicraft"},
      {cl_OrvelWorld::en_ItemCategory2Label(en_ItemCategory(6)), "@L???"},
      {cl_OrvelWorld::en_ItemCategory2Label(en_ItemCategory(8)), "@L???"},
      {cl_OrvelWorld::en_Need2Label(NEED_UNDEFINED), "@LNEED_UNDEFINED"},
      {cl_OrvelWorld::en_Need2Label(en_Need(1)), "@L???"},
      {cl_OrvelWorld::en_Need2Label(NEED_LUXORY), "@LNEED_LUXORY"},
      {cl_OrvelWorld::en_Need2Label(en_Need(12)), "@L???"},
      {cl_OrvelWorld::en_Rank2Label(RANK_WEALTHY), "@LRANK_WEALTHY"},
      {cl_OrvelWorld::en_Rank2Label(en_Rank(6)), "@L???"},
  };
  for (st_Case const& c : cases) EXPECT_STREQ(c.got, c.expected);
}

TEST_F(ItemTableTest, UpgradesNameAtMostSixProducers) {
  // Seven upgrades make item 2; one of another impact and one naming no item change nothing.
  Load({{.id = 2, .name = "Flour", .type = ITEM_TYPE_INTERSTAGEPRODUCT, .buildtime = 1.0f}},
       UpgradesSql({{11, 6, 2},
                    {12, 6, 2},
                    {13, 5, 2},
                    {14, 6, 2},
                    {15, 6, 2},
                    {16, 6, 2},
                    {17, 6, 2},
                    {18, 6, 2},
                    {19, 6, 77}}));
  // Upgrade 13 drops out through its second value, 5 instead of 6. The matches 11, 12, 14, 15 and
  // 16 fill five places; the sixth ends up with 18, the last match, and 17 is lost.
  t_ItemInfo const& flour = Item(2);
  EXPECT_EQ(std::vector<int16_t>(std::begin(flour.producerIds), std::end(flour.producerIds)),
            (std::vector<int16_t>{11, 12, 14, 15, 16, 18}));
}

TEST_F(ItemTableTest, WithoutUpgradesThePricesStayUncomputed) {
  // Only the items table is created. The rows are still loaded, but the price keeps its marker
  // value although the build time of 2.0 would give it labour.
  MakeDatabase(ItemsSql({{.id = 1, .name = "Wheat", .buildtime = 2.0f}}));
  cl_OrvelWorld::FillProductInfo();
  EXPECT_FLOAT_EQ(Item(1).price, t_ItemInfo::kPriceNotComputed);
}

TEST_F(ItemTableTest, RowsBeyondSixteenBitsAreSkipped) {
  cl_LogCapture log;
  // 65540 cut to 16 bits is 4, so without the range check the second row would overwrite Wool.
  Load({{.id = 4, .name = "Wool"}, {.id = 65536 + 4, .name = "Alias"}});
  EXPECT_EQ(cl_OrvelWorld::GetItemIdCount(), 1);
  EXPECT_STREQ(Item(4).name.GetBuffer(), "Wool");
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "Product 65540 beyond the item IDs"));
}

// The sample world's goods load without a complaint, every ingredient is a good of the table, and
// the goods the other parts of the game are tested with are there.
TEST(SampleWorld, ItemsAreOneCoherentEconomy) {
  // The process ID in the folder name keeps test runs at the same time from sharing, and deleting,
  // one folder.
  std::filesystem::path const user =
      std::filesystem::temp_directory_path() / ("orvelii-items-pack-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  auto* files = services::cl_FileSystem::GetInstance();
  ASSERT_TRUE(files->Init(ORVELII_DATA_PACK_DIR, user.c_str(), ORVELII_DATA_PACK_DIR));
  // The file system has to be initialised first, since the import names its file by a relative
  // path.
  services::cl_Database* database = services::cl_Database::Create();
  ASSERT_TRUE(database->Import("db/tables.dbt"));
  // Opened after the import, so that only messages from loading and pricing the items are
  // examined.
  cl_LogCapture log;
  cl_OrvelWorld::FillProductInfo();
  // Passing the factor makes the prices independent of any world's difficulty.
  cl_OrvelWorld::RecalcItemPrices(cl_OrvelWorld::kStandardLabourFactor);
  for (auto const& record : log.GetRecords()) {
    EXPECT_FALSE(record.m_Channel == "economy" && record.m_Level != EN_LOG_LEVEL_INFO)
        << record.m_Text;
  }

  int luxuries = 0, twoComponents = 0, heavy = 0;
  for (auto const& [id, item] : cl_OrvelWorld::GetItenInfoList()) {
    // The floor of computed prices is demanded of fixed prices as well.
    EXPECT_GE(item.price, 1.0f) << id;
    for (auto const& [ingredient, count] : item.components.GetRecipeList()) {
      EXPECT_TRUE(cl_OrvelWorld::GetItemInfo(ingredient)) << id << " needs " << ingredient;
      EXPECT_GT(count, 0) << id;
    }
    // The comparisons add 0 or 1, so each sum counts the items that fit.
    luxuries += item.datatype == NEED_LUXORY;
    twoComponents += item.components.ItemsCount() == 2;
    heavy += item.weight > 6.0f;
  }
  // These are lower bounds, so goods can be added to the sample data without touching the test.
  EXPECT_GE(cl_OrvelWorld::GetItemIdCount(), 20);
  EXPECT_GE(luxuries, 3);
  EXPECT_GE(twoComponents, 1);
  EXPECT_GE(heavy, 1);
  // The texts and the item measure know bread by its name.
  EXPECT_STREQ(cl_OrvelWorld::GetItemInfo(3)->name.GetBuffer(), "Bread");

  // Taken down in reverse order of creation; the folder is removed last, once the file system that
  // was given it is gone.
  services::cl_Database::DestroyInstance();
  services::cl_FileSystem::DestroyInstance();
  std::filesystem::remove_all(user);
}

}  // namespace
}  // namespace worldtest
