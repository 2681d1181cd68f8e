// The goods, money and production commands: item records and their recipes, the stocks of
// buildings and markets, money booked to the selection, and the planner's production list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ConsoleSampleFixture.h"
#include "ItemTableFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Settlement.h"

namespace consoletest {
namespace {

using ConsoleGoods = ConsoleFixture;
using ConsoleGoodsOnTheSample = ConsoleSampleTest;

// Drives the console's goods commands in two settings: a small world whose item table the first
// test writes itself, so that prices and recipes are known numbers, and the sample world, where
// stocks and money are read before and after a command. Each test runs a line, then compares the
// lines written with the state of the inventory or dynasty they speak of. On the sample,
// StartWithSelection has to come first, as it makes the selection node and finds the market. Wheat
// is addressed both by name and by this number.
constexpr int kWheat = 1;

// Each case runs one line and looks for one whole line among those written, so trailing spaces
// count. A buildtime of 2.00 shows as 120.00 buildticks, sixty to one.
TEST_F(ConsoleGoods, ItemRecordsByNumberOrName) {
  // A component is an item number and a count: {10, 3} of the plank comes out as 3xWood. The
  // upgrades are written as an empty table.
  Open(simfixture::CharacterTablesSql(
      worldtest::ItemsSql({
          {.id = 10, .name = "Wood", .buildtime = 2.0f, .fixedprice = 5.0f},
          {.id = 11, .name = "Plank", .buildtime = 1.0f, .components = {{5, 2}, {10, 3}}},
          {.id = 12, .name = "Chair", .components = {{10, 1}, {11, 2}}},
      }) +
      worldtest::UpgradesSql({})));
  cl_OrvelWorld::FillProductInfo();
  struct {
    char const* m_Line;
    bool m_Result;
    char const* m_Expected;  // a line it writes
  } const cases[] = {
      {"item Wood", true, "Item Name   : Wood"},
      {"item 10", true, "ItemId      : 10"},
      {"item 10", true, "Buildtime   : 2.00"},
      {"item 10", true, "Buildticks  : 120.00"},
      {"item 10", true, "Price       : 5.00"},
      {"item Wood", true, "Recipe      : "},
      {"item Chair", true, "Recipe      : 1xWood, 2xPlank"},
      // Item 5 has no record: left out, but the separator of the next one stays.
      {"item Plank", true, "Recipe      : , 3xWood"},
      {"item Nothing", false, "Item 'Nothing' not found in game"},
      {"item 9999", true, "Item '9999' not found in game"},
  };
  // Wood has no components, so its recipe line ends right after the colon and the space.
  for (auto const& c : cases) {
    EXPECT_EQ(Run(c.m_Line), c.m_Result) << c.m_Line;
    EXPECT_TRUE(Has(c.m_Expected)) << c.m_Line << " lacks " << c.m_Expected;
  }
  // Unlike an unknown name, a number without a record still returns true; the failure shows only
  // in the level of the single line written.
  Run("item 9999");
  EXPECT_EQ(m_Lines.size(), 1u);
  EXPECT_EQ(m_Lines.at(0).m_Level, services::EN_LOG_LEVEL_ERROR);
}

// The first of the sample's buildings whose own stock takes wheat; null when there is none.
cl_Building* WheatStore(std::vector<cl_Building*> const& buildings) {
  // The order of the list decides which building is taken, so tests that pass the same list get
  // the same store.
  for (cl_Building* building : buildings) {
    // A market building is treated as having no stock of its own, as its goods are held by its
    // market.
    cl_Inventory* own = building->IsMarket() ? nullptr : building->GetInventory(INVENTORY_STD);
    // Asks for room, not for goods: an empty store that could take wheat qualifies.
    if (own && own->GetMaxItems(kWheat) > 0) return building;
  }
  return nullptr;
}

// The steps build on each other: the store gains some wheat, keeps it on a count of 0, loses one,
// is listed and is then cleared. Only after that are the unknown items tried.
TEST_F(ConsoleGoodsOnTheSample, StockAddChangesTheInventoryItIsGivenAndAMarketsOwn) {
  ASSERT_TRUE(StartWithSelection(94));
  // StartWithSelection succeeds without a market too, so its presence is checked here.
  ASSERT_NE(m_pMarket, nullptr);
  cl_Building* store = WheatStore(Objects<cl_Building>());
  ASSERT_NE(store, nullptr) << "the sample has a building that stores wheat";
  cl_Inventory* stock = store->GetInventory(INVENTORY_STD);
  std::string const id = std::to_string(store->GetID());
  int const before = stock->GetItemCnt(kWheat);

  bool done = false;
  std::vector<std::string> texts = Texts(Run("stockadd Wheat 3 0 " + id, &done));
  EXPECT_TRUE(done);
  // Measured from the stock instead of taken as 3, since a store may have room for less. With room
  // for 2, the line would have to say 2.
  int const added = stock->GetItemCnt(kWheat) - before;
  EXPECT_GT(added, 0);
  EXPECT_EQ(texts, std::vector<std::string>{std::to_string(added) + " item(s) added to " +
                                            NodeName(store) + "'s inventory"});
  // A count of 0 takes the removing road.
  texts = Texts(Run("stockadd Wheat 0 0 " + id, &done));
  EXPECT_EQ(texts,
            std::vector<std::string>{"0 item(s) removed from " + NodeName(store) + "'s inventory"});
  // A negative count removes, and the item is given by number this time. A stock that went from 4
  // to 7 must now stand at 6.
  texts = Texts(Run("stockadd 1 -1 0 " + id));
  EXPECT_EQ(stock->GetItemCnt(kWheat), before + added - 1);

  texts = Texts(Run("stock " + id));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("MaxSlots ", 0), 0u);
  // An index of at least 1 means that a slot line follows the header; -1, for none at all, fails
  // too.
  EXPECT_GE(IndexOf(texts, "Slot "), 1);

  // A market building's goods are its market's.
  cl_Market* market = m_pMarket->GetMarket();
  ASSERT_NE(market, nullptr);
  cl_Inventory* goods = market->GetInventory(INVENTORY_STD);
  ASSERT_NE(goods, nullptr);
  int const offered = goods->GetItemCnt(kWheat);
  // The ID is the building's, but the line must name the market, and the market's inventory must
  // grow.
  texts = Texts(Run("stockadd 1 2 0 " + std::to_string(m_pMarket->GetID())));
  ASSERT_EQ(texts.size(), 1u);
  // Only the end of the line is compared, as the number of items that fit is not known beforehand.
  EXPECT_NE(texts[0].find(" added to " + NodeName(market) + "'s inventory"), std::string::npos);
  EXPECT_GT(goods->GetItemCnt(kWheat), offered);

  texts = Texts(Run("stockclear " + id, &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(texts, std::vector<std::string>{NodeName(store) + "'s inventory cleared"});
  EXPECT_EQ(stock->GetItemCnt(kWheat), 0);

  // An unknown name ends the command with false, while an unknown number below is reported and
  // still returns true.
  texts = Texts(Run("stockadd Nothing 2 0 " + id, &done));
  EXPECT_FALSE(done);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Item 'Nothing' not found in game");
  texts = Texts(Run("stockadd 4242 2 0 " + id, &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(texts, std::vector<std::string>{"Invalid itemid(4242) found."});
}

// The town is linked before the store, so a command that stopped at the first target without a
// stock would never reach the store.
TEST_F(ConsoleGoodsOnTheSample, StockAndStockclearPassOverATargetWithoutAStock) {
  ASSERT_TRUE(StartWithSelection(94));
  cl_Building* store = WheatStore(Objects<cl_Building>());
  ASSERT_NE(store, nullptr) << "the sample has a building that stores wheat";
  // Puts wheat in first, so that the count of 0 at the end comes from clearing and not from a
  // store that was empty all along.
  ASSERT_TRUE(store->GetInventory(INVENTORY_STD)->AddItems(kWheat, 2, 0.0f) > 0);
  // A town is a game object without a stock of its own.
  std::vector<cl_Settlement*> const towns = Objects<cl_Settlement>();
  ASSERT_FALSE(towns.empty());
  cl_Settlement* town = towns.front();
  ASSERT_EQ(town->GetInventory(INVENTORY_STD), nullptr);
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*town);
  m_spSelection->AddLink(*store);

  bool done = false;
  std::vector<std::string> texts = Texts(Run("stock", &done));
  EXPECT_TRUE(done);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("MaxSlots ", 0), 0u);  // the store's, the town written nothing
  // With slot lines alone after the first, there can be no second header from the town.
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind("Slot ", 0), 0u) << texts[i];
  texts = Texts(Run("stock " + std::to_string(town->GetID()), &done));
  EXPECT_TRUE(done);
  EXPECT_TRUE(texts.empty());

  texts = Texts(Run("stockclear", &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(texts, std::vector<std::string>{NodeName(store) + "'s inventory cleared"});
  EXPECT_EQ(store->GetInventory(INVENTORY_STD)->GetItemCnt(kWheat), 0);
}

// A bare "money" must leave the amount alone, and "money 500" must raise it by exactly 500.
TEST_F(ConsoleGoodsOnTheSample, MoneyAndTheProductionList) {
  ASSERT_TRUE(StartWithSelection(94));
  cl_Dynasty* dynasty = m_pSim->GetDynasty();
  ASSERT_NE(dynasty, nullptr);
  float const money = dynasty->GetMoney();
  // Only the sim stays selected, so the change in its dynasty's money comes from one object.
  m_spSelection->RemoveAllLinks();
  m_spSelection->AddLink(*m_pSim);
  bool done = false;
  Run("money", &done);
  EXPECT_TRUE(done);
  EXPECT_EQ(dynasty->GetMoney(), money);
  Run("money 500", &done);
  EXPECT_TRUE(done);
  EXPECT_EQ(dynasty->GetMoney(), money + 500.0f);

  std::vector<std::string> const production =
      Texts(Run("production " + std::to_string(m_pBuilding->GetID()), &done));
  EXPECT_TRUE(done);
  // The heading and the closing empty line are two separate lines, so fewer than two cannot be
  // right.
  ASSERT_GE(production.size(), 2u);
  EXPECT_EQ(production.front(), "Production-Info for " + NodeName(m_pBuilding));
  EXPECT_EQ(production.back(), "");
}

}  // namespace
}  // namespace consoletest
