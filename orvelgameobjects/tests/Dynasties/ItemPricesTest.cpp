// The world's item prices, the run-time edit of an item and the trading posts' goods.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NoWorldPreparer.h"
#include "ItemTableFixture.h"
#include "orvelgameobjects/Settlement.h"
#include "services/Log.h"

namespace worldtest {
namespace {

using services::cl_LogCapture;
using services::EN_LOG_LEVEL_ERROR;
using services::EN_LOG_LEVEL_WARNING;

// Checks how item rows turn into prices, how an edit of one item feeds back into its price, and
// which goods the trading posts receive. The tests fill a small table through the fixture, drive
// cl_OrvelWorld and read its records back. A computed price is the cost of the ingredients per
// unit made, plus build hours x 8.333333 / run size x labour factor, with a floor of 1.0. The item
// table is reached through static calls, while difficulty and trading goods are set on the world
// object, so the order of loading, setting and recalculating decides what a test sees.
class ItemPricesTest : public ItemTableFixture {
 public:
  // The lines logged on a channel, in order.
  static std::vector<std::string> Lines(cl_LogCapture const& log, char const* channel) {
    std::vector<std::string> out;
    // Only the channel is compared, so records of every level are returned together.
    for (auto const& record : log.GetRecords())
      if (record.m_Channel == channel) out.push_back(record.m_Text);
    return out;
  }
  std::string ReadUserFile(char const* path) {
    // A file that cannot be opened yields an empty string, just like an empty file, so a
    // comparison with expected text fails without an exception.
    std::ifstream in(m_Root / "user" / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ItemPricesTest, PriceIsMaterialPerUnitPlusLabour) {
  Load({{.id = 1, .name = "Ore", .fixedprice = 10.0f},
        {.id = 2, .name = "Ingot", .buildcount = 2, .buildtime = 3.0f, .components = {{1, 4}}},
        {.id = 3, .name = "Trinket", .buildcount = 1, .buildtime = 0.0f}});
  t_ItemInfo const& ingot = Item(2);
  // The run size of 2 divides both shares: 4 x 10.0 / 2 = 20.0 for material and 3 h x 8.333333 / 2
  // x 7.0 = 87.5 for labour.
  EXPECT_FLOAT_EQ(ingot.materialPrice, 20.0f);
  EXPECT_FLOAT_EQ(ingot.labourPrice, 87.5f);
  EXPECT_FLOAT_EQ(ingot.price, 107.5f);
  // Nothing to pay for: the floor of 1.0, the shares as computed.
  EXPECT_FLOAT_EQ(Item(3).price, 1.0f);
  // The floor is not spread over the shares, so the price need not equal their sum: here 1.0
  // against 0.0.
  EXPECT_FLOAT_EQ(Item(3).materialPrice, 0.0f);
  EXPECT_FLOAT_EQ(Item(3).labourPrice, 0.0f);
  // A fixed price stays, without shares.
  EXPECT_FLOAT_EQ(Item(1).price, 10.0f);
  EXPECT_FLOAT_EQ(Item(1).materialPrice, 0.0f);
  EXPECT_FLOAT_EQ(Item(1).labourPrice, 0.0f);
}

TEST_F(ItemPricesTest, ACycleIsBrokenOnceAndBothArePriced) {
  cl_LogCapture log;
  Load({{.id = 1, .name = "Hen", .components = {{2, 2}}},
        {.id = 2, .name = "Egg", .components = {{1, 3}}}});
  // Pricing the hen asks for the egg, which asks for the hen while that one is still being
  // computed. The error is logged at this point and the descent stops there.
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_ERROR), 1);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR,
                           "ItemTable - Recipe with cycle-material found (ItemId:2 / ItemId:1)"));
  // The egg counts the hen at 1.0; the hen's own computation then overwrites that.
  EXPECT_FLOAT_EQ(Item(2).price, 3.0f);
  // 2 eggs x 3.0 = 6.0. The egg is not priced again afterwards; with the finished hen it would
  // cost 3 x 6.0 = 18.0.
  EXPECT_FLOAT_EQ(Item(1).price, 6.0f);
}

TEST_F(ItemPricesTest, AnUnknownIngredientIsSkipped) {
  cl_LogCapture log;
  // Item 99 has no row, so its five units add nothing to the material, and with no build time only
  // the floor is left.
  Load({{.id = 1, .name = "Stew", .buildtime = 0.0f, .components = {{99, 5}}}});
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "Unknown material (99) for building Stew"));
  EXPECT_FLOAT_EQ(Item(1).price, 1.0f);
}

TEST_F(ItemPricesTest, DifficultyChoosesTheLabourFactor) {
  struct st_Case {
    int difficulty;
    float factor;
  };
  // The values -1 and 7 lie outside the range and take the factor of the nearest end, 10.0 and
  // 3.0.
  for (st_Case c :
       {st_Case{-1, 10.0f}, {0, 10.0f}, {1, 8.0f}, {2, 7.0f}, {3, 5.0f}, {4, 3.0f}, {7, 3.0f}})
    EXPECT_FLOAT_EQ(cl_OrvelWorld::DifficultyLabourFactor(en_Difficulty(c.difficulty)), c.factor)
        << c.difficulty;

  // One hour of work costs 8.333333 times the factor.
  Load({{.id = 1, .name = "Chair", .buildtime = 1.2f}});
  // 1.2 h x 8.333333 = 10.0, so the price is ten times the factor and shows directly which factor
  // was used.
  m_spWorld->SetDifficulty(en_Difficulty(7));
  EXPECT_NEAR(Item(1).price, 70.0f, 1e-3f);  // SetDifficulty recomputes with the standard factor
  // Without an argument the factor comes from the world's difficulty, so a new difficulty shows in
  // the prices only after this call.
  m_spWorld->RecalcItemPrices();
  EXPECT_NEAR(Item(1).price, 30.0f, 1e-3f);
  m_spWorld->SetDifficulty(en_Difficulty(-1));
  m_spWorld->RecalcItemPrices();
  EXPECT_NEAR(Item(1).price, 100.0f, 1e-3f);
}

TEST_F(ItemPricesTest, UpdateItemLogsEachChangeAndReplacesTheRecipe) {
  Load({{.id = 1, .name = "Grain", .fixedprice = 2.0f},
        {.id = 2, .name = "Water", .fixedprice = 1.0f},
        {.id = 3, .name = "Salt", .fixedprice = 3.0f},
        {.id = 4,
         .name = "Bread",
         .type = ITEM_TYPE_NEED,
         .category = ITEM_CATEGORY_FOOD,
         .buildtime = 1.0f,
         .components = {{1, 2}, {2, 1}}}});
  // The arrays run in parallel: counts[i] units of ids[i], where 0 means that the ingredient is
  // not wanted. Against the old recipe of 2 Grain and 1 Water this raises Grain, drops Water and
  // adds Salt.
  int counts[3] = {4, 0, 1};
  int ids[3] = {1, 2, 3};
  cl_LogCapture log;
  // The capture is already open here, so the exact list below also proves that an unknown item
  // logs nothing on that channel.
  EXPECT_FALSE(cl_OrvelWorld::UpdateItem(9, 1.0f, 1, counts, ids, ITEM_TYPE_NEED,
                                         ITEM_CATEGORY_FOOD, NEED_FOOD, RANK_POOR));
  ASSERT_TRUE(cl_OrvelWorld::UpdateItem(4, 2.0f, 2, counts, ids, ITEM_TYPE_SUPPLY,
                                        ITEM_CATEGORY_SMITHY, NEED_FOOD, RANK_POOR));
  // The order is part of the check: the item's own fields, then the ingredients in array order,
  // and the removals last.
  EXPECT_EQ(Lines(log, "ECONOMY"), (std::vector<std::string>{
                                       "Bread(4): set type to ITEM_TYPE_SUPPLY",
                                       "Bread(4): set category to @LSmithy",
                                       "Bread(4): set datatype to @LNEED_FOOD",
                                       "Bread(4): set substlevel to @LRANK_POOR",
                                       "Bread(4): set buildtime to 2.00",
                                       "Bread(4): set count to 2",
                                       "Bread(4): set ingredient Grain(1) count to 4",
                                       "Bread(4): add new ingredient Salt(3) with count 1",
                                       "Bread(4): remove ingredient Water(2)",
                                   }));
  t_ItemInfo const& bread = Item(4);
  // The build time is passed in hours, and the derived minutes have to follow the edit.
  EXPECT_FLOAT_EQ(bread.buildtimeMinutes, 120.0f);
  EXPECT_EQ(bread.components.ItemsCount(), 2);
  EXPECT_EQ(bread.components.Amount(1), 4);
  EXPECT_EQ(bread.components.Amount(3), 1);
  // Recomputed: (4 x 2.0 + 3.0) / 2 + 2 h x 8.333333 / 2 x 7.0.
  EXPECT_NEAR(bread.price, 5.5f + 58.333333f, 1e-3f);

  // No amounts: every ingredient goes, one line each.
  log.Clear();
  int none[3] = {0, 0, 0};
  // Type, category and the other fields repeat the stored values and log nothing, since only
  // changes are reported.
  ASSERT_TRUE(cl_OrvelWorld::UpdateItem(4, 2.0f, 2, none, ids, ITEM_TYPE_SUPPLY,
                                        ITEM_CATEGORY_SMITHY, NEED_FOOD, RANK_POOR));
  EXPECT_EQ(Lines(log, "ECONOMY"),
            (std::vector<std::string>{"Bread(4): remove ingredient Grain(1)",
                                      "Bread(4): remove ingredient Salt(3)"}));
  EXPECT_EQ(Item(4).components.ItemsCount(), 0);
}

TEST_F(ItemPricesTest, TradingPostsOfferTheLuxuriesInTurn) {
  std::vector<st_ItemRow> rows;
  // Even IDs from 2 to 16 differ from the positions in the table, so a mix-up of the two would
  // show.
  for (int id = 1; id <= 8; ++id) {
    rows.push_back({.id = id * 2,
                    .name = "Good",
                    .type = ITEM_TYPE_SUPPLY,
                    .datatype = id == 3 ? NEED_FOOD : NEED_LUXORY,
                    .fixedprice = 10.0f});
  }
  Load(rows);
  EXPECT_EQ(cl_OrvelWorld::GetKontorGoodCount(), 15);
  // Valid indices are 0 to 14; the first one past the end and a negative one both answer null.
  EXPECT_FALSE(m_spWorld->GetKontorGoodInfo(15));
  EXPECT_FALSE(m_spWorld->GetKontorGoodInfo(-1));

  // Without trading posts the goods come from settlement 0.
  m_spWorld->InitKontorGoods();
  EXPECT_EQ(m_spWorld->GetKontorGoodInfo(10)->settlement, 0);

  auto settlement = [&](int id, bool kontor) {
    cl_SmartPointer<cl_Settlement> town = new cl_Settlement();
    town->SetKontor(kontor);
    Enter(town, id);
  };
  // Only 41, 42 and 44 are trading posts; 40 and 43 have to be passed over.
  settlement(40, false);
  settlement(41, true);
  settlement(42, true);
  settlement(43, false);
  settlement(44, true);
  // This second run replaces the assignment to settlement 0 made above.
  m_spWorld->InitKontorGoods();
  std::vector<std::vector<int>> got;
  // The luxuries fill the last five of the 15 records. With three posts the fourth good starts
  // again at the first post.
  for (int i = 10; i < 15; ++i) {
    t_KontorGoodInfo const* good = m_spWorld->GetKontorGoodInfo(i);
    got.push_back(
        {good->item, good->settlement, good->stock, good->value, static_cast<int>(good->demand)});
  }
  // Items 2, 4, 8, 10, 12 (6 is food; 14 and 16 come too late).
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{2, 41, 0, 400, 5},
                                                {4, 42, 0, 400, 5},
                                                {8, 44, 0, 400, 5},
                                                {10, 41, 0, 400, 5},
                                                {12, 42, 0, 400, 5}}));
  // The need list's records stay cleared.
  t_KontorGoodInfo const* first = m_spWorld->GetKontorGoodInfo(0);
  EXPECT_EQ(first->item, -1);
  EXPECT_EQ(first->settlement, -1);
}

TEST_F(ItemPricesTest, GameStartPricesWithTheStandardFactorAndStocksTheTradingPosts) {
  Load({{.id = 1, .name = "Chair", .buildtime = 1.2f},
        {.id = 2,
         .name = "Silk",
         .type = ITEM_TYPE_SUPPLY,
         .datatype = NEED_LUXORY,
         .fixedprice = 60.0f}});
  cl_SmartPointer<cl_Settlement> post = new cl_Settlement();
  post->SetKontor(true);
  Enter(post, 30);
  // Difficulty 4 has the factor 3.0, and the next line prices the chair at 30.0 with it. The 70.0
  // expected below can therefore come only from a recalculation with 7.0 during GameStart.
  m_spGame->SetSettingInt("OPTIONS", "OpponentDifficulty", 4);
  cl_OrvelWorld::RecalcItemPrices(3.0f);
  {
    // The object has to exist while GameStart runs; the block limits it to that call.
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    ASSERT_TRUE(m_spWorld->GameStart());
  }
  EXPECT_NEAR(Item(1).price, 70.0f, 1e-3f);
  EXPECT_EQ(m_spWorld->GetKontorGoodInfo(10)->item, 2);
  EXPECT_EQ(m_spWorld->GetKontorGoodInfo(10)->settlement, 30);
}

TEST_F(ItemPricesTest, PriceLogGoesToTheLogFolderOnly) {
  // The upgrades table is created even though it has no rows, because FillProductInfo leaves the
  // prices uncomputed without it.
  MakeDatabase(ItemsSql({{.id = 1, .name = "Wheat", .fixedprice = 4.0f},
                         {.id = 12,
                          .name = "Flour",
                          .buildcount = 2,
                          .buildtime = 3.0f,
                          .components = {{1, 5}}}}) +
               UpgradesSql({}));
  // The file name has to be set before FillProductInfo, whose pricing step writes the log.
  m_spGame->SetSettingString("GAME", "LogItemPrices", "prices.txt");
  cl_OrvelWorld::FillProductInfo();
  // Flour costs 5 x 4.0 / 2 + 3 h x 8.333333 / 2 x 7.0 = 10.0 + 87.5. The padding of the name and
  // the three-digit ID belong to the expected format.
  EXPECT_EQ(ReadUserFile("logs/prices.txt"),
            "Item: Wheat                (id:001): 4.00\n"
            "Item: Flour                (id:012): 97.50\n");

  // Names that would leave the folder are refused, and nothing is written.
  for (char const* name :
       {"../escape.txt", "/tmp/orvelii-prices.txt", "sub/prices.txt", "..", "C:prices.txt"}) {
    // A new capture for each name keeps an earlier warning from satisfying the check for a later
    // name.
    cl_LogCapture log;
    m_spGame->SetSettingString("GAME", "LogItemPrices", name);
    cl_OrvelWorld::RecalcItemPrices(7.0f);
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "LogItemPrices")) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(m_Root / "user" / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/orvelii-prices.txt"));
  // The refusal comes before any folder is made for the name.
  EXPECT_FALSE(std::filesystem::exists(m_Root / "user" / "logs" / "sub"));
}

}  // namespace
}  // namespace worldtest
