// The economy's tuning core over a small item table: the model town's population and goods,
// the workshop hours, the item page's fields and edits, the need overview and "market.val".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ItemTableFixture.h"
#include "NoWorldPreparer.h"
#include "orvelgameobjects/EconomyTuning.h"
#include "orvelgameobjects/Need.h"
#include "services/Log.h"

namespace worldtest {
namespace {

using services::cl_LogCapture;

// Tests the economy tuning over four items and three workshops that a fixture loads before each
// test. Opening the needs page with a need model comes first. The population and the weights then
// give the daily amounts of goods, and these give the workshop hours and the figures on the item
// page. The population belongs to the tuning object, while weights go into the need model and item
// edits into the world's item table, so a second tuning object sees those two. The later tests
// save this state as "market.val" bytes, read it back, damage it, and finally look for the page in
// the log of a world start.
constexpr int kTuningGrain = 1, kBread = 2, kAle = 3, kRing = 9;

// Two farms make grain, a bakery bread: grain stands twice in the farms' list.
std::string const kWorkshops =
    "INSERT INTO Buildings VALUES (10, 'Farm1', 2, 3, 1, 0, 1, 1);\n"
    "INSERT INTO Buildings VALUES (11, 'Farm2', 2, 3, 2, 0, 1, 1);\n"
    "INSERT INTO Buildings VALUES (12, 'Bakery1', 2, 6, 1, 0, 1, 1);\n" +
    UpgradesSql({{10, 6, kTuningGrain}, {11, 6, kTuningGrain}, {12, 6, kBread}});

// Each test gets a new fixture object, so edits to the population start afresh, and SetUp loads
// the item table again before the test body runs.
class EconomyTuningTest : public ItemTableFixture {
 public:
  // The order matters: the base fixture comes first, then the items and buildings, and last the
  // need model, which is taken from the world and bound to it.
  void SetUp() override {
    ItemTableFixture::SetUp();
    // The values are picked to tell cases apart. Bread's 2.5 hours show where a time is cut to
    // whole hours, its two pieces a run show that ingredients count per run and not per piece, and
    // the ring's category 6 has no label in the item page's box.
    Load({{.id = kTuningGrain, .name = "Grain", .buildcount = 1, .buildtime = 1.0f},
          {.id = kBread,
           .name = "Bread",
           .type = ITEM_TYPE_NEED,
           .category = ITEM_CATEGORY_FOOD,
           .datatype = NEED_FOOD,
           .substlevel = RANK_MIDDLE,
           .buildcount = 2,
           .buildtime = 2.5f,
           .components = {{kTuningGrain, 3}}},
          {.id = kAle,
           .name = "Ale",
           .type = ITEM_TYPE_NEED,
           .category = ITEM_CATEGORY_FOOD,
           .datatype = NEED_FOOD,
           .substlevel = RANK_DESTITUTE,
           .buildcount = 1,
           .buildtime = 1.0f,
           .components = {{kTuningGrain, 1}}},
          {.id = kRing,
           .name = "Ring",
           .type = ITEM_TYPE_NEED,
           .category = en_ItemCategory(6),
           .datatype = NEED_LUXORY,
           .substlevel = RANK_WEALTHY,
           .fixedprice = 50.0f}},
         kWorkshops);
    m_pNeed = m_spWorld->GetNeedClass();
    // Init gives the need model its world. A model without one still opens the needs page, but the
    // overview, the item page and saving refuse to work.
    m_pNeed->Init(m_spWorld);
  }
  // Only the middle rank: 100 citizens eat 120 bread a day.
  void OpenMiddleTown() {
    // A failed ASSERT leaves this helper only, not the test that called it; the test is marked as
    // failed but goes on with its next line.
    ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
    // The four shares are for ranks one to four. Rank five gets 100 - 100 = 0, so nobody but the
    // middle rank uses goods.
    ASSERT_TRUE(m_Tuning.SetPopulation(100, 0, 0, 100, 0));
  }
  // Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector and no
  // error, so a size check belongs before any access by offset.
  std::vector<unsigned char> UserFile(char const* name) {
    std::ifstream in(m_Root / "user" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Replaces the file's former content. The stream is a temporary, so the file is flushed and
  // closed at the end of the statement and can be loaded right after.
  void WriteUserFile(char const* name, std::vector<unsigned char> const& bytes) {
    std::ofstream(m_Root / "user" / name, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // A plain pointer that deletes nothing. It leads to the same model that m_Tuning changes, so
  // tests use it to check that a weight edit arrived, or to change a weight behind the page's
  // back.
  cl_Need* m_pNeed = nullptr;
  cl_EconomyTuning m_Tuning;
};

TEST_F(EconomyTuningTest, TheFirstOpeningShowsTheStartingPopulationAndTheModelsWeights) {
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  EXPECT_EQ(m_Tuning.GetTotal(), 100u);
  // With a total of 100 a rank's count equals its share, so one list serves for both checks.
  int const expected[] = {20, 30, 30, 15, 5};
  for (int rank = 1; rank <= 5; ++rank) {
    EXPECT_EQ(m_Tuning.GetShare(rank), expected[rank - 1]);
    EXPECT_EQ(m_Tuning.GetCount(rank), expected[rank - 1]);
  }
  EXPECT_EQ(m_Tuning.GetWeightField(NEED_FOOD, RANK_MIDDLE), "1.20");
  EXPECT_EQ(m_Tuning.GetWeightField(NEED_ARMOR, RANK_DESTITUTE), "0.03");
  EXPECT_FALSE(m_Tuning.OpenNeedsPage(nullptr));
}

// A count is (total x share + 50) / 100 in whole numbers, for example (200 x 15 + 50) / 100 = 30.
// Ranks are rounded one by one, so the counts need not add up to the total: three citizens at 20
// percent each give five ranks of one. Shares above 100 together make rank five negative, so the
// sum has to be done with signed numbers although the total is unsigned.
TEST_F(EconomyTuningTest, ThePopulationGivesRankFiveTheRestAndCountsRoundToTheNearest) {
  struct st_Case {
    unsigned total;
    int shares[4];
    int rankFive;
    int counts[5];
  } const cases[] = {
      {200, {20, 30, 30, 15}, 5, {40, 60, 60, 30, 10}},
      {3, {15, 15, 15, 15}, 40, {0, 0, 0, 0, 1}},  // (45 + 50) / 100
      {3, {20, 20, 20, 20}, 20, {1, 1, 1, 1, 1}},
      {100, {30, 30, 30, 30}, -20, {30, 30, 30, 30, -19}},  // (-2000 + 50) / 100, cut toward zero
  };
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  for (st_Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << "total " << c.total << " share " << c.shares[0]);
    ASSERT_TRUE(
        m_Tuning.SetPopulation(c.total, c.shares[0], c.shares[1], c.shares[2], c.shares[3]));
    EXPECT_EQ(m_Tuning.GetShare(5), c.rankFive);
    for (int rank = 1; rank <= 5; ++rank)
      EXPECT_EQ(m_Tuning.GetCount(rank), c.counts[rank - 1]) << rank;
  }
}

// Follows one need down the chain: 100 citizens x weight 1.20 = 120 bread, and the bread in turn
// asks for grain, which no citizen needs directly.
TEST_F(EconomyTuningTest, TheModelTownsGoodsCostHoursInTheirWorkshops) {
  OpenMiddleTown();
  auto const& used = m_Tuning.GetUsedAmounts();
  ASSERT_TRUE(used.count(kBread));
  EXPECT_FLOAT_EQ(used.at(kBread), 120.0f);
  EXPECT_FLOAT_EQ(used.at(kTuningGrain), 180.0f) << "120 / 2 runs x 3 grain";
  EXPECT_FALSE(used.count(kAle)) << "nobody of the lowest rank lives there";

  st_WorkshopList const& farms = m_Tuning.GetWorkshopList(0);
  EXPECT_STREQ(farms.title, "FARM");
  ASSERT_EQ(farms.entries.size(), 2u) << "two farms make grain";
  EXPECT_EQ(farms.entries[0].text, "Grain180.00/180.00");
  EXPECT_EQ(farms.entries[1].text, "Grain180.00/180.00");
  EXPECT_EQ(farms.entries[0].value, kTuningGrain);
  // The sum adds the entries as listed, so the same 180 counts once for each farm: 180 + 180 =
  // 360.
  EXPECT_FLOAT_EQ(farms.sum, 360.0f);
  st_WorkshopList const& bakeries = m_Tuning.GetWorkshopList(4);
  EXPECT_STREQ(bakeries.title, "BAKERY");
  ASSERT_EQ(bakeries.entries.size(), 1u);
  // The first number is pieces a day, the second hours: 120 pieces / 2 a run = 60 runs, x 2.5
  // hours = 150. For grain, with one piece and one hour a run, both numbers are 180.
  EXPECT_EQ(bakeries.entries[0].text, "Bread120.00/150.00");
  EXPECT_TRUE(m_Tuning.GetWorkshopList(1).entries.empty());

  // A weight field without a number weighs nothing: no bread, no grain.
  ASSERT_TRUE(m_Tuning.SetWeightField(NEED_FOOD, RANK_MIDDLE, "none"));
  // The edit reaches the need model itself, and the used amounts and workshop sums asked for next
  // already follow the new weight, with no separate call to recalculate.
  EXPECT_FLOAT_EQ(m_pNeed->GetWeight(NEED_FOOD, RANK_MIDDLE), 0.0f);
  EXPECT_FALSE(m_Tuning.GetUsedAmounts().count(kBread));
  EXPECT_FLOAT_EQ(m_Tuning.GetWorkshopList(0).sum, 0.0f);
  EXPECT_NE(m_Tuning.NeedsPageText().find("FARM 0.00"), std::string::npos);
}

TEST_F(EconomyTuningTest, TheItemPageShowsWholeHoursUsedAmountsAndItsUsers) {
  OpenMiddleTown();
  ASSERT_TRUE(m_Tuning.ShowItemInfo(kBread));
  // This reference is kept over the later ShowItemInfo calls and read again after each, so the
  // page must be refilled in place and not replaced by another object.
  st_ItemPage const& page = m_Tuning.GetItemPage();
  EXPECT_EQ(page.time, "2") << "2.5 hours";
  EXPECT_EQ(page.count, "2");
  EXPECT_EQ(page.used, "120.00");
  EXPECT_EQ(page.id, "2");
  EXPECT_EQ(page.chosenIngredients[0], kTuningGrain);
  EXPECT_EQ(page.ingredientCounts[0], "3");
  EXPECT_EQ(page.ingredientCounts[1], "");
  EXPECT_EQ(page.chosenType, ITEM_TYPE_NEED);
  EXPECT_EQ(page.chosenNeed, NEED_FOOD);
  EXPECT_EQ(page.chosenRank, RANK_MIDDLE);
  // The boxes leave out values without a label: category 6 and need 1.
  EXPECT_EQ(page.categories.size(), 7u);
  EXPECT_EQ(page.needs.size(), 11u);
  EXPECT_EQ(page.ingredients.front().text, " none ");

  // Any edit stores what the page shows: the half hour is gone.
  ASSERT_TRUE(m_Tuning.EditItemCount("2"));
  EXPECT_FLOAT_EQ(Item(kBread).buildtime, 2.0f);

  // Grain's users: bread, needed, with its daily share; ale, not needed, with its count alone.
  ASSERT_TRUE(m_Tuning.ShowItemInfo(kTuningGrain));
  ASSERT_EQ(page.users.size(), 2u);
  EXPECT_EQ(page.users[0].name, "Bread");
  // The count is per run, the number in brackets per day: 120 bread / 2 a run x 3 grain = 180.
  EXPECT_EQ(page.users[0].count, "3(180.00)");
  EXPECT_EQ(page.users[1].name, "Ale");
  EXPECT_EQ(page.users[1].count, "1");

  ASSERT_TRUE(m_Tuning.ShowItemInfo(kAle));
  // An unused item shows an empty field, not "0.00".
  EXPECT_EQ(page.used, "") << "the model town needs no ale";
  // A ring without a category label: nothing chosen in that box.
  ASSERT_TRUE(m_Tuning.ShowItemInfo(kRing));
  EXPECT_EQ(page.chosenCategory, -1);
}

// Ingredient rows count from 0. Ale's grain stands in row 0, so the edits of row 1 must leave it
// as it is, which the amounts read from the item table confirm.
TEST_F(EconomyTuningTest, ItemEditsGoIntoTheItemTable) {
  OpenMiddleTown();
  ASSERT_TRUE(m_Tuning.ShowItemInfo(kAle));
  // An ingredient chosen beside an empty count comes with one unit.
  ASSERT_TRUE(m_Tuning.ChooseIngredient(1, kRing));
  EXPECT_EQ(m_Tuning.GetItemPage().ingredientCounts[1], "1");
  EXPECT_EQ(Item(kAle).components.Amount(kRing), 1);
  EXPECT_EQ(Item(kAle).components.Amount(kTuningGrain), 1);
  ASSERT_TRUE(m_Tuning.EditIngredientCount(1, "4"));
  EXPECT_EQ(Item(kAle).components.Amount(kRing), 4);
  // No number: the ingredient goes.
  ASSERT_TRUE(m_Tuning.EditIngredientCount(1, "x"));
  EXPECT_EQ(Item(kAle).components.ItemsCount(), 1);
  ASSERT_TRUE(m_Tuning.EditItemTime("6"));
  EXPECT_FLOAT_EQ(Item(kAle).buildtime, 6.0f);
  ASSERT_TRUE(m_Tuning.ChooseRank(RANK_RICH));
  EXPECT_EQ(Item(kAle).substlevel, RANK_RICH);
  EXPECT_FALSE(m_Tuning.ChooseCategory(6)) << "not in the box";
  // "-->" follows the first ingredient.
  ASSERT_TRUE(m_Tuning.FollowIngredient(0));
  EXPECT_EQ(m_Tuning.GetItemPage().item, kTuningGrain);
  EXPECT_FALSE(m_Tuning.FollowIngredient(0)) << "grain has no ingredient";
}

// The lists are indexed by rank - 1: the lowest rank's ale stands in ranks[0], the middle rank's
// bread in ranks[2] and the wealthy rank's ring in ranks[4].
TEST_F(EconomyTuningTest, TheNeedOverviewListsTheGoodsOfANeedByRank) {
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  ASSERT_TRUE(m_Tuning.ShowNeedOverview(NEED_FOOD));
  st_NeedOverview const& overview = m_Tuning.GetNeedOverview();
  EXPECT_EQ(overview.title, "Feed");
  ASSERT_EQ(overview.ranks[0].size(), 1u);
  EXPECT_EQ(overview.ranks[0][0].value, kAle);
  EXPECT_NE(overview.ranks[0][0].text.find(" Ale"), std::string::npos);
  ASSERT_EQ(overview.ranks[2].size(), 1u);
  EXPECT_EQ(overview.ranks[2][0].value, kBread);
  EXPECT_TRUE(overview.ranks[4].empty());
  ASSERT_TRUE(m_Tuning.ShowNeedOverview(NEED_LUXORY));
  ASSERT_EQ(overview.ranks[4].size(), 1u);
  // The text is the price with two decimals, then the name; the ring's 50.00 is its fixed price
  // from the table.
  EXPECT_EQ(overview.ranks[4][0].text, "50.00 Ring");
  // A need without a label is no failure: the call succeeds and the title becomes question marks.
  ASSERT_TRUE(m_Tuning.ShowNeedOverview(12));
  EXPECT_EQ(overview.title, "???");

  // Without a world in the need model the pages stay shut.
  cl_SmartPointer<cl_Need> loose = new cl_Need();
  cl_EconomyTuning other;
  ASSERT_TRUE(other.OpenNeedsPage(loose));
  EXPECT_FALSE(other.ShowNeedOverview(NEED_FOOD));
  EXPECT_FALSE(other.ShowItemInfo(kBread));
  EXPECT_FALSE(other.SaveMarketDefinition(nullptr));
}

// Appends the lowest byte first, whatever the byte order of the machine: 100 becomes 0x64, 0x00,
// 0x00, 0x00.
void PutLE32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The header is 228 bytes: version, total and five shares take 28, and 50 weights of four bytes
// take 200. Each item follows as 13 fields of four bytes, 52 in all. A null path writes to
// "market.val".
TEST_F(EconomyTuningTest, MarketValHoldsTheHeaderAndEveryItemUpToTheHighestID) {
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  ASSERT_TRUE(m_Tuning.SaveMarketDefinition(nullptr));
  std::vector<unsigned char> const bytes = UserFile("market.val");
  // Four items, the highest (9) among them.
  ASSERT_EQ(bytes.size(), 228u + 4u * 52u);
  std::vector<unsigned char> header;
  PutLE32(header, 1);    // version
  PutLE32(header, 100);  // total
  for (uint32_t share : {20u, 30u, 30u, 15u, 5u}) PutLE32(header, share);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  // Food (need 4), middle (rank 3): weight 5 x (4 - 2) + (3 - 1) = 12, 1.2f.
  std::vector<unsigned char> const food = {0x9a, 0x99, 0x99, 0x3f};
  // The weights start at byte 28, five ranks for each need, and the first need stored is number 2;
  // hence the 4 - 2 in the index.
  EXPECT_TRUE(std::equal(food.begin(), food.end(), bytes.begin() + 28 + 12 * 4));
  std::vector<unsigned char> const bread = {
      0x02, 0x00, 0x00, 0x00,  // item ID
      0x02, 0x00, 0x00, 0x00,  // buildcount
      0x00, 0x00, 0x20, 0x40,  // buildtime 2.5
      0x03, 0x00, 0x00, 0x00,  // counts: 3 grain,
      0x00, 0x00, 0x00, 0x00,  //   0,
      0x00, 0x00, 0x00, 0x00,  //   0
      0x01, 0x00, 0x00, 0x00,  // ingredients: grain,
      0x00, 0x00, 0x00, 0x00,  //   none,
      0x00, 0x00, 0x00, 0x00,  //   none
      0x03, 0x00, 0x00, 0x00,  // type need
      0x02, 0x00, 0x00, 0x00,  // category food
      0x03, 0x00, 0x00, 0x00,  // substlevel middle
      0x04, 0x00, 0x00, 0x00,  // datatype food
  };
  EXPECT_TRUE(std::equal(bread.begin(), bread.end(), bytes.begin() + 228 + 52));
  // Records stand in ascending order of ID and the unused IDs 4 to 8 take no space, so ring 9 is
  // the fourth record. The byte compared is the lowest of its ID.
  EXPECT_EQ(bytes[228 + 3 * 52], kRing);
}

// The changes after the save touch the population, a weight and an item, so each part has to come
// from the file. A new tuning object does the loading, which shows that nothing is remembered from
// the one that saved.
TEST_F(EconomyTuningTest, AMarketDefinitionLoadsBackAsItWasSaved) {
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  ASSERT_TRUE(m_Tuning.SetPopulation(200, 10, 20, 30, 30));
  ASSERT_TRUE(m_Tuning.SetWeightField(NEED_FOOD, RANK_RICH, "2.5"));
  ASSERT_TRUE(m_Tuning.SaveMarketDefinition("tuning/first.val"));
  EXPECT_EQ(m_Tuning.GetPath(), "tuning/first.val");
  std::vector<unsigned char> const saved = UserFile("tuning/first.val");

  // Everything changed after the save comes back.
  ASSERT_TRUE(m_Tuning.SetPopulation(100, 20, 30, 30, 15));
  m_pNeed->SetWeight(NEED_FOOD, RANK_RICH, 9.0f);
  int const none[3] = {0, 0, 0};
  ASSERT_TRUE(cl_OrvelWorld::UpdateItem(kBread, 7.0f, 5, none, none, ITEM_TYPE_RESOURCE,
                                        ITEM_CATEGORY_RESOURCE, NEED_UNDEFINED, RANK_UNDEFINED));
  cl_EconomyTuning fresh;
  ASSERT_TRUE(fresh.OpenNeedsPage(m_pNeed));
  ASSERT_TRUE(fresh.LoadMarketDefinition("tuning/first.val"));
  EXPECT_EQ(fresh.GetTotal(), 200u);
  EXPECT_EQ(fresh.GetShare(1), 10);
  EXPECT_EQ(fresh.GetShare(5), 10);
  // 200 citizens x 30 percent = 60; the counts are worked out again from the loaded total and
  // shares.
  EXPECT_EQ(fresh.GetCount(4), 60);
  EXPECT_FLOAT_EQ(m_pNeed->GetWeight(NEED_FOOD, RANK_RICH), 2.5f);
  EXPECT_EQ(fresh.GetWeightField(NEED_FOOD, RANK_RICH), "2.50");
  EXPECT_FLOAT_EQ(Item(kBread).buildtime, 2.5f);
  EXPECT_EQ(Item(kBread).buildcount, 2);
  EXPECT_EQ(Item(kBread).components.Amount(kTuningGrain), 3);
  EXPECT_EQ(Item(kBread).type, ITEM_TYPE_NEED);
  ASSERT_TRUE(fresh.SaveMarketDefinition("tuning/second.val"));
  // Equal bytes also cover the fields that the checks above do not name.
  EXPECT_EQ(UserFile("tuning/second.val"), saved);
}

TEST_F(EconomyTuningTest, TheReaderChecksTheVersionAndTheBytesLeft) {
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  ASSERT_TRUE(m_Tuning.SaveMarketDefinition(nullptr));
  std::vector<unsigned char> const good = UserFile("market.val");
  st_MarketDefinition read;
  ASSERT_TRUE(ReadMarketDefinition(good.data(), good.size(), 100, read));
  EXPECT_EQ(read.items.size(), 4u);
  EXPECT_EQ(WriteMarketDefinition(read), good);
  // At most as many records as asked for; a partial record at the end is left out.
  ASSERT_TRUE(ReadMarketDefinition(good.data(), good.size(), 2, read));
  // The same object held four items before, so a read replaces the list instead of adding to it.
  EXPECT_EQ(read.items.size(), 2u);
  // The capture starts after the complete reads and is checked before the refused ones, so the one
  // record belongs to the shortened read. There 436 - 10 - 228 = 198 bytes are left for items:
  // three records of 52 and 42 bytes over.
  cl_LogCapture log;
  ASSERT_TRUE(ReadMarketDefinition(good.data(), good.size() - 10, 100, read));
  EXPECT_EQ(read.items.size(), 3u);
  EXPECT_EQ(log.GetRecords().size(), 1u);
  // A header cut short, or another version, reads nothing.
  EXPECT_FALSE(ReadMarketDefinition(good.data(), 227, 100, read));
  std::vector<unsigned char> other = good;
  other[0] = 2;
  EXPECT_FALSE(ReadMarketDefinition(other.data(), other.size(), 100, read));
  WriteUserFile("other.val", other);
  // The total is set to 300 because the file holds 100; a load that applied even the header before
  // refusing the version would show.
  ASSERT_TRUE(m_Tuning.SetPopulation(300, 20, 30, 30, 15));
  EXPECT_FALSE(m_Tuning.LoadMarketDefinition("other.val"));
  EXPECT_EQ(m_Tuning.GetTotal(), 300u) << "nothing applied";
  EXPECT_FALSE(m_Tuning.LoadMarketDefinition("missing.val"));
}

TEST_F(EconomyTuningTest, AnIngredientWithoutAnItemIsNoneWhateverItsCount) {
  ASSERT_TRUE(m_Tuning.OpenNeedsPage(m_pNeed));
  st_MarketDefinition definition;
  st_MarketItemRecord ale;
  ale.id = kAle;
  ale.buildcount = 1;
  ale.buildtime = 1.0f;
  ale.counts[0] = 5;  // ID 0 beside it
  ale.counts[1] = 2;
  ale.ids[1] = kRing;
  ale.type = ITEM_TYPE_NEED;
  ale.category = ITEM_CATEGORY_FOOD;
  ale.substlevel = RANK_DESTITUTE;
  ale.datatype = NEED_FOOD;
  // The copy differs from the ale in its ID and its negative build time. It stands after the ale
  // in the file, and the load still succeeds, so one unusable record does not make the whole load
  // fail.
  st_MarketItemRecord broken = ale;
  broken.id = kBread;
  broken.buildtime = -1.0f;
  definition.items = {ale, broken};
  WriteUserFile("hand.val", WriteMarketDefinition(definition));
  ASSERT_TRUE(m_Tuning.LoadMarketDefinition("hand.val"));
  EXPECT_EQ(Item(kAle).components.ItemsCount(), 1);
  EXPECT_EQ(Item(kAle).components.Amount(kRing), 2);
  EXPECT_FLOAT_EQ(Item(kBread).buildtime, 2.5f) << "a record no item can take is skipped";
}

TEST_F(EconomyTuningTest, TheWorldStartWritesTheNeedsPageOnTheEconomyChannelAndGoesOn) {
  // The setting has to be in place before GameStart runs.
  m_spGame->SetSettingInt("GAME", "ShowEconomy", 1);
  cl_LogCapture log;
  {
    // The block keeps noSetUp alive during GameStart and ends it before the log is examined.
    worldprepare_testing::cl_NoWorldPreparer const noSetUp;
    ASSERT_TRUE(m_spWorld->GameStart());
  }
  bool farms = false;
  // rfind with position 0 can match only at the start of the text, so this asks whether the line
  // begins with "FARM ".
  for (auto const& record : log.GetRecords())
    farms = farms || (record.m_Channel == "ECONOMY" && record.m_Text.rfind("FARM ", 0) == 0);
  EXPECT_TRUE(farms);
  EXPECT_TRUE(m_pNeed->GetSettlementRecords().empty())
      << "the model town's census goes with the page";
}

}  // namespace
}  // namespace worldtest
