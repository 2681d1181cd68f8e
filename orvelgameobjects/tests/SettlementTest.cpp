// A settlement: its creation, treasury, crime rate, fixed prices, pings and building queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/SimObject.h"
#include "services/Random.h"
#include "services/SyncLogger.h"

namespace objtest {

// A court that counts its five-minute checks.
class cl_CountingCourt : public cl_Court {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CountingCourt"; }
  char const* NameOfBaseClass() const override { return "cl_Court"; }
  void ProcessCases() override { ++m_Checks; }
  int m_Checks = 0;
};
YARVO_IMPLEMENT_CLASS(cl_CountingCourt, cl_Court, 0)

// A shop that names its own price for whatever a buyer takes from its shelf.
class cl_PricedShop : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PricedShop"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  int GetAccessPriceTake(int, int, cl_OrvelObject*, en_InventoryType) const override { return m_Price; }
  int m_Price = 0;
};
YARVO_IMPLEMENT_CLASS(cl_PricedShop, cl_Building, 0)

namespace {

// Dead and dying states, the sale impact, and prototypes: town halls of levels 1 to 3 (level 3
// in two variants), a bakery workshop, a worker house.
constexpr char kSql[] = R"sql(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (5, 'dying', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER, defaultvalue REAL,
                      effecttype INTEGER);
INSERT INTO Impacts VALUES (296, 'ForSale', 1, 1, 0.0, 0);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
                            standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (1, 'worker_housing', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (23, 'townhall', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
                        sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER,
                        price INTEGER, basehp INTEGER, buildmode INTEGER, buildtime INTEGER,
                        isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (1, 'Townhall1', 3, 23, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (2, 'Townhall2', 3, 23, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (3, 'Townhall3a', 3, 23, 3, 1, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (4, 'Townhall3b', 3, 23, 3, 2, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (5, 'Bakery', 2, 6, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (6, 'Hut', 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
)sql";

constexpr int kTownhall1 = 1, kTownhall2 = 2, kTownhall3a = 3, kTownhall3b = 4, kBakery = 5, kHut = 6;
constexpr int kBread = 3;

class SettlementTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(kSql);
    cl_OrvelWorld::FillProductInfo();
    AddTerrain();
  }
  void TearDown() override {
    yarvo::services::cl_SyncLogger::GetInstance()->SetActive(false);
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    ObjectWorldFixture::TearDown();
  }

  // The outdoor world under "Terrain", of the class the terrain's part will bring.
  void AddTerrain() {
    m_spTerrain = yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_NE(m_spTerrain, nullptr);
    m_spTerrain->SetName("Terrain");
    m_spTerrain->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddChild(*m_spTerrain);
  }
  cl_Settlement* Town() { return Make<cl_Settlement>("cl_Settlement"); }
  // A building of the prototype (0: none) among the town's buildings.
  template <class T = cl_Building>
  T* Build(cl_Settlement& town, int proto, char const* className = "cl_Building") {
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = yarvo::DynamicCast<T>(static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, &properties)));
    EXPECT_NE(building, nullptr);
    if (building) town.GetBuildings()->AddChild(*building);
    return building;
  }
  // A shop of the prototype with `count` pieces of bread on its shelf at `price`.
  cl_PricedShop* Shop(cl_Settlement& town, int proto, int count, int price) {
    auto* shop = Build<cl_PricedShop>(town, proto, "cl_PricedShop");
    shop->m_Price = price;
    cl_SmartPointer<cl_Inventory> shelf = new cl_Inventory();
    shop->AddInventory(shelf, INVENTORY_SELL);
    if (count > 0) shelf->AddItems(kBread, count, 0.0f);
    return shop;
  }
  // Starts the sync log; the ID of its last entry.
  static int StartSyncLog() {
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_SyncLogger::SetGlobalActive(true);
    sync->SetActive(true);
    return sync->GetLastID();
  }

  cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spTerrain;
};

// A town needs the terrain; it is named "City", hangs under the terrain with its node
// "Buildings", and is initialised once. Its clean-up is the script object's, once.
TEST_F(SettlementTest, InitNeedsTheTerrainAndHappensOnce) {
  m_spTerrain->SetName("Elsewhere");
  EXPECT_EQ(Town(), nullptr);
  m_spTerrain->SetName("Terrain");

  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  EXPECT_STREQ(town->GetName(), "City");
  EXPECT_EQ(town->GetParent(), m_spTerrain.Get());
  EXPECT_EQ(town->GetTerrain(), m_spTerrain.Get());
  ASSERT_NE(town->GetBuildings(), nullptr);
  EXPECT_EQ(town->GetBuildings()->GetChildCnt(), 0);
  EXPECT_TRUE(town->IsInitialized());
  EXPECT_FALSE(town->Init(m_spWorld, nullptr));
  EXPECT_EQ(town->GetSettlement(), town);
  EXPECT_EQ(static_cast<cl_Settlement const*>(town)->GetSettlement(), town);
  EXPECT_EQ(town->GetMaxWorkerhutLevel(), 1);

  EXPECT_TRUE(town->CleanUp());
  EXPECT_FALSE(town->IsInitialized());
  EXPECT_FALSE(town->CleanUp());
}

TEST_F(SettlementTest, TreasuryRefusesDebtUnlessForced) {
  struct st_Case {
    float start;
    float amount;
    bool force;
    bool booked;
    float after;
  };
  std::vector<st_Case> const cases = {
      {5.0f, -10.0f, false, false, 5.0f},  // would go below zero
      {5.0f, -10.0f, true, true, -5.0f},   // forced
      {0.0f, 0.0f, false, true, 0.0f},     // nothing on nothing
      {5.0f, -5.0f, false, true, 0.0f},    // down to zero exactly
      {-5.0f, 3.0f, false, true, -2.0f},   // income is always booked
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
    cl_Settlement* town = Town();
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(town->ChangeMoney(c.start, "Start", true));
    EXPECT_EQ(town->ChangeMoney(c.amount, "Test", c.force), c.booked);
    EXPECT_EQ(town->GetMoney(), c.after);
  }
}

// The rate stays within 0 to 100 and falls by one an hour, never below 0.
TEST_F(SettlementTest, CrimeRateIsHeldAndFallsHourly) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  town->ModifyCrimeRate(250);
  EXPECT_EQ(town->GetCrimeRate(), 100);
  town->PingHour();
  EXPECT_EQ(town->GetCrimeRate(), 99);
  town->ModifyCrimeRate(-500);
  EXPECT_EQ(town->GetCrimeRate(), 0);
  town->PingHour();
  EXPECT_EQ(town->GetCrimeRate(), 0);
}

// A limited price counts down by five minutes a ping and goes when less than a minute is left;
// an unlimited one goes once both its prices are negative.
TEST_F(SettlementTest, FixedPricesExpire) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetFixedPriceIn(kBread), -1.0f);
  EXPECT_EQ(town->GetFixedPriceOut(kBread), -1.0f);
  town->SetItemPrice(kBread, 4.0f, 6.0f, 90);
  town->SetItemPrice(7, -1.0f, 12.0f, 0);
  town->SetItemPrice(8, 3.0f, -1.0f, -5);
  for (int ping = 1; ping <= 17; ++ping) town->Ping5Minutes();
  EXPECT_EQ(town->GetFixedPriceIn(kBread), 4.0f);
  EXPECT_EQ(town->GetFixedPriceOut(kBread), 6.0f);
  town->Ping5Minutes();
  EXPECT_EQ(town->GetFixedPriceOut(kBread), -1.0f);
  EXPECT_EQ(town->GetFixedPrices().count(kBread), 0u);

  EXPECT_EQ(town->GetFixedPriceOut(7), 12.0f);
  EXPECT_EQ(town->GetFixedPriceIn(8), 3.0f);
  town->SetItemPrice(7, -1.0f, 0.0f, 0);  // 0.0 is still a price
  town->SetItemPrice(8, -2.0f, -1.0f, 0);
  town->Ping5Minutes();
  EXPECT_EQ(town->GetFixedPrices().count(7), 1u);
  EXPECT_EQ(town->GetFixedPrices().count(8), 0u);
}

// A trading post: no court, no price countdown and no hourly processing.
TEST_F(SettlementTest, ATradingPostIsLeftAlone) {
  for (bool kontor : {false, true}) {
    SCOPED_TRACE(kontor ? "trading post" : "town");
    cl_Settlement* town = Town();
    ASSERT_NE(town, nullptr);
    town->SetKontor(kontor);
    cl_SmartPointer<cl_CountingCourt> court = new cl_CountingCourt();
    town->SetCourt(court);
    town->SetItemPrice(kBread, 1.0f, 2.0f, 5);
    town->ModifyCrimeRate(10);
    town->Ping5Minutes();
    town->PingHour();
    EXPECT_EQ(court->m_Checks, kontor ? 0 : 1);
    EXPECT_EQ(town->GetFixedPrices().size(), kontor ? 1u : 0u);
    EXPECT_EQ(town->GetCrimeRate(), kontor ? 10 : 9);
  }
}

// The filters of the building queries, on one town: town halls of levels 1, 2, 2 (for sale), 3a
// and 3b, a dead and a dying level-2 town hall, a bakery of dynasty 4, and a building without
// prototype.
TEST_F(SettlementTest, BuildingFilters) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  Build(*town, kTownhall1);
  Build(*town, kTownhall2);
  cl_Building* forSale = Build(*town, kTownhall2);
  forSale->SetForSale(true);
  Build(*town, kTownhall3a);
  Build(*town, kTownhall3b);
  Build(*town, kTownhall2)->SetState(STATE_DEAD, true);
  cl_Building* dying = Build(*town, kTownhall2);
  dying->SetForSale(true);
  dying->SetState(STATE_DYING, true);
  cl_Building* bakery = Build(*town, kBakery);
  cl_SmartPointer<cl_Dynasty> dynasty = new cl_Dynasty();
  dynasty->SetID(4);
  bakery->SetDynasty(dynasty);
  cl_Building* bare = Build(*town, 0);
  ASSERT_TRUE(forSale->IsBuyable());
  EXPECT_EQ(bare->GetClass(), 0);
  EXPECT_EQ(bare->GetType(), 0);
  EXPECT_EQ(bare->GetLevel(), 1);
  EXPECT_EQ(bare->GetSubLevel(), 0);

  struct st_Case {
    char const* what;
    int buildingClass, type, level, sublevel;
    en_BuyableFlags buyable;
    bool minLevel;
    int count;
  };
  std::vector<st_Case> const cases = {
      {"everything alive", 0, 0, -1, -1, FILTER_IGNORE, false, 7},
      {"town halls of level 2 and up", 0, 23, 2, -1, FILTER_IGNORE, true, 4},
      {"town halls of level 2", 0, 23, 2, -1, FILTER_IGNORE, false, 2},
      {"public buildings", 3, 0, -1, -1, FILTER_IGNORE, false, 5},
      {"sublevel 2", 0, 0, -1, 2, FILTER_IGNORE, false, 1},
      {"level 1 sublevel 0: the bare one counts", 0, 0, 1, 0, FILTER_IGNORE, false, 3},
      {"class 0 type 0 matches any", 0, 0, -1, -1, FILTER_IGNORE, true, 7},
      {"for sale", 0, 0, -1, -1, FILTER_IS_BUYABLE, false, 1},
      {"not for sale", 0, 0, -1, -1, FILTER_ISNOT_BUYABLE, false, 6},
      {"nobody's", 0, 0, -1, -1, FILTER_NO_DYNASTY, false, 6},
      {"a dynasty's", 0, 0, -1, -1, FILTER_HAS_DYNASTY, false, 1},
      {"no such type", 0, 6, -1, -1, FILTER_IGNORE, false, 1},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(town->GetBuildingsCount(c.buildingClass, c.type, c.level, c.sublevel, c.buyable, c.minLevel), c.count);
    if (c.minLevel) continue;
    std::vector<cl_Building*> out = {nullptr};
    ASSERT_TRUE(town->GetBuildings(c.buildingClass, c.type, c.level, c.sublevel, c.buyable, out));
    EXPECT_EQ(out.size(), static_cast<size_t>(c.count) + 1);  // appended, not emptied
  }
  EXPECT_EQ(town->GetFirstBuildingOf(0, 23, 2, -1, true), forSale);
  EXPECT_EQ(town->GetFirstBuildingOf(2, 0, -1, -1, false), bakery);
  EXPECT_EQ(town->GetFirstBuildingOf(2, 0, -1, -1, true), nullptr);
}

// The pick is the world's draw over the matches, logged with its line; no match, no draw.
TEST_F(SettlementTest, RandomBuildingIsTheWorldsDraw) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  std::vector<cl_Building*> halls;
  for (int proto : {kTownhall1, kTownhall2, kTownhall3a}) halls.push_back(Build(*town, proto));
  Build(*town, kHut);
  m_spWorld->SetRandomSeed(31);
  cl_SmartPointer<cl_OrvelWorld> twin = new cl_OrvelWorld();
  twin->SetRandomSeed(31);
  int const before = StartSyncLog();
  yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();

  EXPECT_EQ(town->GetRandomBuilding(2, 0, -1, -1, FILTER_IGNORE), nullptr);
  EXPECT_EQ(sync->GetLastID(), before);

  cl_Building* drawn = town->GetRandomBuilding(3, 23, -1, -1, FILTER_IGNORE);
  EXPECT_EQ(drawn, halls[static_cast<size_t>(twin->GetRandom().Rand(3))]);
  ASSERT_EQ(sync->GetLastID(), before + 1);
  int type = 0, value = -1, line = 0;
  char const* file = nullptr;
  ASSERT_TRUE(sync->GetLog(sync->GetLastID(), type, value, file, line));
  EXPECT_EQ(line, 780);
  EXPECT_EQ(halls[static_cast<size_t>(value)], drawn);
}

// The cheapest shop that holds enough sells, the earlier of two at one price; a shop that
// refuses the buyer (-1) is passed over however cheap that reads.
TEST_F(SettlementTest, SellerIsTheCheapestShopThatSells) {
  struct st_Case {
    char const* what;
    std::vector<std::vector<int>> shops;  // proto, pieces on the shelf, price
    int seller;                           // index into shops, -1 for none
    int price;
  };
  std::vector<st_Case> const cases = {
      {"cheaper later", {{kBakery, 5, 9}, {kHut, 5, 7}}, 1, 7},
      {"a tie: the earlier", {{kBakery, 5, 7}, {kHut, 5, 7}}, 0, 7},
      {"too few pieces", {{kBakery, 2, 1}, {kHut, 5, 7}}, 1, 7},
      {"no shop class", {{kTownhall1, 5, 1}, {kBakery, 5, 4}}, 1, 4},
      {"a refusal is no price", {{kBakery, 5, -1}, {kHut, 5, 8}}, 1, 8},
      {"nobody", {{kBakery, 1, 3}, {kHut, 5, -1}}, -1, 0},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_Settlement* town = Town();
    ASSERT_NE(town, nullptr);
    std::vector<cl_OrvelObject*> shops;
    for (auto const& shop : c.shops) shops.push_back(Shop(*town, shop[0], shop[1], shop[2]));
    cl_OrvelObject* buyer = Make();
    int price = -99;
    EXPECT_EQ(town->GetSeller(buyer, kBread, 3, price), c.seller < 0 ? nullptr : shops[static_cast<size_t>(c.seller)]);
    EXPECT_EQ(price, c.price);
  }
}

// Names match exactly; the building areas are counted and handed out only as areas.
TEST_F(SettlementTest, BuildingsByNameAndBuildingAreas) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  cl_Building* hut = Build(*town, kHut);
  hut->SetName("Hut");
  EXPECT_EQ(town->GetBuildingByName("Hut"), hut);
  EXPECT_EQ(town->GetBuildingByName("hut"), nullptr);

  EXPECT_EQ(town->GetAreaBuildingsCount(), -1);
  EXPECT_EQ(town->GetAreaBuildings(0), nullptr);
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> areas = new yarvo::kernel::cl_CoreNode("BuildAreas");
  town->AddChild(*areas);
  cl_SmartPointer<yarvo::kernel::cl_CoreNode> plain = new yarvo::kernel::cl_CoreNode("Plot");
  areas->AddChild(*plain);
  EXPECT_EQ(town->GetAreaBuildingsNode(), areas.Get());
  EXPECT_EQ(town->GetAreaBuildingsCount(), 1);
  EXPECT_EQ(town->GetAreaBuildings(0), nullptr);  // no building area
  EXPECT_EQ(town->GetAreaBuildings(1), nullptr);
}

}  // namespace
}  // namespace objtest
