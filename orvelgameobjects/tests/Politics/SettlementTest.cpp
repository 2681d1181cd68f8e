// A settlement: its creation, treasury, crime rate, fixed prices, pings and building queries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "PricedShop.h"
#include "WorldSavegame.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/SimObject.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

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

// A settlement that writes the record of an older class version, as builds of that version did:
// worker shortage set, 77 people at most, level 4 from version 4, initialised, its court and
// office tree, two servants and 123.5 in the treasury from version 5, its schedule from 7, crime
// rate 42 from 8, a trading post from 9.
class cl_OldSettlement : public cl_Settlement {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldSettlement"; }
  char const* NameOfBaseClass() const override { return "cl_Settlement"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    unsigned const version = ms_Version;
    if (version < 2) return yarvo::playcore::cl_MeasureSimObject::Save(stream);
    if (!cl_OrvelObject::Save(stream)) return false;
    if (version < 3) return true;
    stream << true << int32_t{77};
    if (version >= 4) stream << int32_t{4};
    stream << true;
    stream.WriteLinkID(GetCourt());
    stream.WriteLinkID(GetOfficeTree());
    if (version >= 5) {
      stream << int32_t{2};
      // Sim 17 with behaviour hash A1B2C3D4 and profession 9, then sim -1, 0, 300: raw bytes.
      unsigned char servants[] = {0x11, 0x00, 0x00, 0x00, 0xD4, 0xC3, 0xB2, 0xA1,
                                  0x09, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0x00, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00};
      stream.WriteBuffer(servants, sizeof(servants));
      stream << 123.5f;
    }
    if (version >= 8) stream << int32_t{42};
    if (version >= 9) stream << true;
    if (version < 7) return true;
    stream.WriteLinkID(GetSchedule());
    return true;
  }
  static unsigned ms_Version;
};
YARVO_IMPLEMENT_CLASS(cl_OldSettlement, cl_Settlement, 0)
unsigned cl_OldSettlement::ms_Version = 9;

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

constexpr int kTownhall1 = 1, kTownhall2 = 2, kTownhall3a = 3, kTownhall3b = 4, kBakery = 5,
              kHut = 6;
constexpr int kSettlementBread = 3;

class SettlementTest : public ObjectWorldFixture {
 protected:
  void SetUp() override {
    Open(kSql);
    cl_OrvelWorld::FillProductInfo();
    m_spTerrain = AddTerrain();
  }
  void TearDown() override {
    yarvo::services::cl_SyncLogger::GetInstance()->SetActive(false);
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    ObjectWorldFixture::TearDown();
    if (!m_Root.empty()) std::filesystem::remove_all(m_Root);
  }

  // The test's own scripts under "<folder>/scripts"; the database stays in memory.
  void UseScriptsOf(std::filesystem::path const& folder) {
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(),
                                                                    folder.c_str()));
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  }

  cl_Settlement* Town() { return Make<cl_Settlement>("cl_Settlement"); }
  // A building of the prototype (0: none) among the town's buildings.
  template <class T = cl_Building>
  T* Build(cl_Settlement& town, int proto, char const* className = "cl_Building") {
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, &properties)));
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
    if (count > 0) shelf->AddItems(kSettlementBread, count, 0.0f);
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
  std::filesystem::path m_Root =
      std::filesystem::temp_directory_path() / ("orvelii-towns-" + std::to_string(getpid()));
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
  EXPECT_EQ(town->GetCityLevel(), 1);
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
  EXPECT_EQ(town->GetFixedPriceIn(kSettlementBread), -1.0f);
  EXPECT_EQ(town->GetFixedPriceOut(kSettlementBread), -1.0f);
  town->SetItemPrice(kSettlementBread, 4.0f, 6.0f, 90);
  town->SetItemPrice(7, -1.0f, 12.0f, 0);
  town->SetItemPrice(8, 3.0f, -1.0f, -5);
  for (int ping = 1; ping <= 17; ++ping) town->Ping5Minutes();
  EXPECT_EQ(town->GetFixedPriceIn(kSettlementBread), 4.0f);
  EXPECT_EQ(town->GetFixedPriceOut(kSettlementBread), 6.0f);
  town->Ping5Minutes();
  EXPECT_EQ(town->GetFixedPriceOut(kSettlementBread), -1.0f);
  EXPECT_EQ(town->GetFixedPrices().count(kSettlementBread), 0u);

  EXPECT_EQ(town->GetFixedPriceOut(7), 12.0f);
  EXPECT_EQ(town->GetFixedPriceIn(8), 3.0f);
  town->SetItemPrice(7, -1.0f, 0.0f, 0);  // 0.0 is still a price
  town->SetItemPrice(8, -2.0f, -1.0f, 0);
  town->Ping5Minutes();
  EXPECT_EQ(town->GetFixedPrices().count(7), 1u);
  EXPECT_EQ(town->GetFixedPrices().count(8), 0u);
}

// A trading post: no court, no price countdown and no hourly processing; only its calendar is
// served (an undated event leaves it at the first five-minute ping).
TEST_F(SettlementTest, ATradingPostGetsOnlyItsCalendarServed) {
  for (bool kontor : {false, true}) {
    SCOPED_TRACE(kontor ? "trading post" : "town");
    cl_Settlement* town = Town();
    ASSERT_NE(town, nullptr);
    town->SetKontor(kontor);
    cl_SmartPointer<cl_CountingCourt> court = new cl_CountingCourt();
    town->SetCourt(court);
    town->SetItemPrice(kSettlementBread, 1.0f, 2.0f, 5);
    town->ModifyCrimeRate(10);
    cl_SmartPointer<cl_SettlementEvent> undated = new cl_SettlementEvent();
    town->GetSchedule()->AddChild(*undated);
    town->Ping5Minutes();
    town->PingHour();
    EXPECT_EQ(court->m_Checks, kontor ? 0 : 1);
    EXPECT_EQ(town->GetFixedPrices().size(), kontor ? 1u : 0u);
    EXPECT_EQ(town->GetCrimeRate(), kontor ? 10 : 9);
    EXPECT_EQ(town->GetSchedule()->GetNumEvents(), 0);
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
    EXPECT_EQ(town->GetBuildingsCount(c.buildingClass, c.type, c.level, c.sublevel, c.buyable,
                                      c.minLevel),
              c.count);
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
    EXPECT_EQ(town->GetSeller(buyer, kSettlementBread, 3, price),
              c.seller < 0 ? nullptr : shops[static_cast<size_t>(c.seller)]);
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

// Save, load into a fresh world, save: the same bytes; the loaded town answers alike, its
// calendar serves it, and the fixed prices came along.
TEST_F(SettlementTest, TheRecordRoundTripsThroughAWorld) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  // Placed on the terrain, as the world's set-up places a town (a town loaded without a move area
  // takes the terrain on load, which the next save shows).
  town->SetMoveArea(m_spTerrain, true);
  cl_SmartPointer<cl_Court> court = new cl_Court();
  town->SetCourt(court);
  town->ChangeMoney(250.5f, "Start", false);
  town->ModifyCrimeRate(17);
  town->SetKontor(true);
  town->SetItemPrice(kSettlementBread, 4.0f, 6.5f, 90);
  town->SetItemPrice(9, -1.0f, 2.0f, 0);

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  auto* copy = yarvo::DynamicCast<cl_Settlement>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(town->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMoney(), 250.5f);
  EXPECT_EQ(copy->GetCrimeRate(), 17);
  EXPECT_TRUE(copy->IsKontor());
  EXPECT_TRUE(copy->IsInitialized());
  EXPECT_NE(copy->GetCourt(), nullptr);
  EXPECT_NE(copy->GetCourt(), court.Get());
  ASSERT_NE(copy->GetSchedule(), nullptr);
  EXPECT_EQ(copy->GetSchedule()->GetSettlement(), copy);
  EXPECT_EQ(copy->GetFixedPriceOut(kSettlementBread), 6.5f);
  EXPECT_EQ(copy->GetFixedPrices().at(kSettlementBread).minutes, 90);
  EXPECT_EQ(copy->GetFixedPriceIn(9), -1.0f);
  EXPECT_EQ(copy->GetFixedPriceOut(9), 2.0f);
  ASSERT_NE(copy->GetBuildings(), nullptr);
  again->Exit();
}

// Records of the older class versions, as those builds wrote them (see cl_OldSettlement).
TEST_F(SettlementTest, OlderRecordsLoadAsTheirVersionsWrote) {
  struct st_Case {
    unsigned version;
    bool own;          // anything of its own read (version 3 on)
    int level;         // from version 4
    bool treasury;     // servants and money, from version 5
    bool oldSchedule;  // the constructor's schedule kept, before version 7
    int crime;         // from version 8
    bool kontor;       // from version 9
  };
  std::vector<st_Case> const cases = {
      {1, false, 1, false, true, 0, false}, {2, false, 1, false, true, 0, false},
      {3, true, 1, false, true, 0, false},  {4, true, 4, false, true, 0, false},
      {6, true, 4, true, true, 0, false},   {7, true, 4, true, false, 0, false},
      {8, true, 4, true, false, 42, false}, {9, true, 4, true, false, 42, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    auto* town = Make<cl_OldSettlement>("cl_OldSettlement");
    ASSERT_NE(town, nullptr);
    cl_SmartPointer<cl_Court> court = new cl_Court();
    town->SetCourt(court);
    town->GetSchedule()->SetID(4321);  // told apart from a constructor's schedule
    std::vector<unsigned char> bytes;
    cl_OldSettlement::ms_Version = c.version;
    unsigned const current = cl_Settlement::m_cs.m_ClassVersion;
    cl_Settlement::m_cs.m_ClassVersion = c.version;
    bytes = worldsave::SaveWorld(*m_spWorld);
    cl_Settlement::m_cs.m_ClassVersion = current;

    bool loaded = false;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    ASSERT_TRUE(loaded);
    auto* copy = yarvo::DynamicCast<cl_Settlement>(
        static_cast<yarvo::cl_Root*>(again->GetObjectByID(town->GetID())));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMaxPeopleCount(), c.own ? 77 : 0);
    EXPECT_EQ(copy->IsInitialized(), c.own);
    EXPECT_EQ(copy->GetCourt() != nullptr, c.own);
    EXPECT_EQ(copy->GetCityLevel(), c.level);
    EXPECT_EQ(copy->GetMoney(), c.treasury ? 123.5f : 0.0f);
    ASSERT_EQ(copy->GetServants().size(), c.treasury ? 2u : 0u);
    if (c.treasury) {
      EXPECT_EQ(copy->GetServants()[0].simID, 17);
      EXPECT_EQ(copy->GetServants()[0].behaviourHash, 0xA1B2C3D4u);
      EXPECT_EQ(copy->GetServants()[0].profession, 9u);
      EXPECT_EQ(copy->GetServants()[1].simID, -1);
      EXPECT_EQ(copy->GetServants()[1].profession, 300u);
    }
    ASSERT_NE(copy->GetSchedule(), nullptr);
    EXPECT_EQ(copy->GetSchedule()->GetSettlement(), copy);
    EXPECT_EQ(copy->GetSchedule()->GetID() == 4321, !c.oldSchedule);
    EXPECT_EQ(copy->GetCrimeRate(), c.crime);
    EXPECT_EQ(copy->IsKontor(), c.kontor);
    EXPECT_TRUE(copy->GetFixedPrices().empty());

    // Saved again, the servants keep their 12 little-endian bytes.
    if (c.version == 9) {
      std::vector<unsigned char> const plain = worldsave::SaveWorld(
          *again, yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
      std::vector<unsigned char> const servants = {
          0x02, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0xD4, 0xC3, 0xB2,
          0xA1, 0x09, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
          0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF7, 0x42};  // then 123.5f
      EXPECT_NE(std::search(plain.begin(), plain.end(), servants.begin(), servants.end()),
                plain.end());
    }
    again->Exit();
  }
  cl_OldSettlement::ms_Version = 9;
}

// A servant count that promises more records than the stream holds: the record fails whole,
// and the loaded town keeps nothing of it.
TEST_F(SettlementTest, ADamagedRecordFailsWhole) {
  auto* town = Make<cl_OldSettlement>("cl_OldSettlement");
  ASSERT_NE(town, nullptr);
  std::vector<unsigned char> const plain = worldsave::SaveWorld(
      *m_spWorld, yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  std::vector<unsigned char> const servants = {0x02, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00};
  auto const at = std::search(plain.begin(), plain.end(), servants.begin(), servants.end());
  ASSERT_NE(at, plain.end());
  std::vector<unsigned char> damaged = plain;
  damaged[static_cast<std::size_t>(at - plain.begin()) + 2] = 0x7F;
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> broken = worldsave::LoadWorld(damaged, &loaded);
  ASSERT_NE(broken, nullptr);
  auto* copy = yarvo::DynamicCast<cl_Settlement>(
      static_cast<yarvo::cl_Root*>(broken->GetObjectByID(town->GetID())));
  if (copy) {
    EXPECT_EQ(copy->GetMaxPeopleCount(), 0);
    EXPECT_FALSE(copy->IsInitialized());
    EXPECT_EQ(copy->GetCityLevel(), 1);
    EXPECT_EQ(copy->GetMoney(), 0.0f);
    EXPECT_TRUE(copy->GetServants().empty());
    EXPECT_EQ(copy->GetCrimeRate(), 0);
    EXPECT_FALSE(copy->IsKontor());
  }
  broken->Exit();
}

// Scripts for the town level that answer the same on every peer: every seventh hourly question
// moves the answer one level on, from village to imperial capital and back to village.
constexpr char kCityLevelScript[] =
    "level = 2\n"
    "asked = 0\n"
    "function CalcStartupLevel()\n  return 2\nend\n"
    "function CalcNewLevel()\n"
    "  asked = asked + 1\n"
    "  if asked == 7 then\n"
    "    asked = 0\n"
    "    level = level + 1\n"
    "    if level > 6 then level = 2 end\n"
    "  end\n"
    "  return level\n"
    "end\n"
    "function SetNewLevel(old, new)\nend\n";
constexpr char kCityPingHourScript[] = "function Run()\nend\n";

// Two game days of three towns of one world, its generator seeded with `seed`: the towns change
// level (drawing a town hall each time), scripts fix prices with and without limits, and the
// calendars take and drop events. Each hour the towns' state enters the sync log beside the
// world's draws; the whole log.
std::vector<unsigned char> RunTwoDays(unsigned seed) {
  // A fresh script state, so that the level script starts counting anew.
  yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
  world->SetRenderable(false);
  EXPECT_TRUE(world->Init());
  world->SetRandomSeed(seed);
  cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain =
      yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
          yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
  terrain->SetName("Terrain");
  terrain->SetID(world->GetNextObjectID());
  world->AddChild(*terrain);
  std::vector<cl_Settlement*> towns;
  for (int t = 0; t < 3; ++t) {
    auto* town = yarvo::DynamicCast<cl_Settlement>(
        static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
    EXPECT_NE(town, nullptr);
    if (!town) return {};
    for (int proto : {kTownhall1, kTownhall2, kTownhall3a, kHut}) {
      yarvo::kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Proto", proto);
      auto* building = yarvo::DynamicCast<cl_Building>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Building", &properties)));
      if (building) town->GetBuildings()->AddChild(*building);
    }
    town->CalcNewCityLevel(true);
    towns.push_back(town);
  }

  yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
  yarvo::services::cl_SyncLogger::SetGlobalActive(true);
  sync->Reset();
  sync->SetActive(true);
  for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
    world->SetClock(cl_OrvelTime(minute / 1440, (minute / 60) % 24, minute % 60));
    for (int tick = 0; tick < 16; ++tick) world->TimeCheck(tick);
    if (minute % 60 != 0) continue;
    int const hour = minute / 60;
    for (size_t t = 0; t < towns.size(); ++t) {
      cl_Settlement& town = *towns[t];
      if (hour % 5 == static_cast<int>(t))
        town.SetItemPrice(kSettlementBread + hour % 3, 4.0f + hour, 8.0f + hour, 35 * (hour % 4));
      if (hour % 11 == 3) town.SetItemPrice(kSettlementBread, -1.0f, -1.0f, 0);
      if (hour % 6 == static_cast<int>(t)) {
        auto* event = yarvo::DynamicCast<cl_SettlementEvent>(
            static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_SettlementEvent", nullptr)));
        if (event) {
          town.GetSchedule()->AddChild(*event);
          town.GetSchedule()->ScheduleEvent(event, 9 + static_cast<int>(t), 8);
        }
      }
      // A draw of the world's generator: the seed shows in the log.
      if (cl_Building* hall = town.GetRandomBuilding(3, 23, -1, -1, FILTER_IGNORE)) {
        sync->AddLog(105, hall->GetID(), "towns", static_cast<int>(t));
      }
      sync->AddLog(100, town.GetCityLevel(), "towns", static_cast<int>(t));
      sync->AddLog(101, static_cast<int>(town.GetFixedPrices().size()), "towns",
                   static_cast<int>(t));
      for (auto const& [item, price] : town.GetFixedPrices())
        sync->AddLog(102, item * 1000 + price.minutes, "towns", 1);
      sync->AddLog(103, town.GetSchedule()->GetNumEvents(), "towns", static_cast<int>(t));
      sync->AddLog(104, town.GetSchedule()->GetNextDate().GetTotal(), "towns", static_cast<int>(t));
    }
  }
  yarvo::services::cl_MemStream bytes;
  sync->WriteLog(bytes, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
  sync->SetActive(false);
  sync->Reset();
  world->Exit();
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

// Two worlds of one seed through two game days of level changes, fixed prices and town events
// write the same sync log.
TEST_F(SettlementTest, TwoWorldsOfOneSeedWriteEqualSyncLogsOverTwoDays) {
  std::filesystem::path const scripts = m_Root / "scripts" / "City";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts / "CityLevel.lua") << kCityLevelScript;
  std::ofstream(scripts / "CityPingHour.lua") << kCityPingHourScript;
  UseScriptsOf(m_Root);
  std::vector<unsigned char> const first = RunTwoDays(2026);
  std::vector<unsigned char> const second = RunTwoDays(2026);
  // 48 hours of 3 towns, each hour's state, and at least one draw of a town hall a level change.
  EXPECT_GT(first.size(), static_cast<size_t>(48 * 3 * 4 * 16));
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace objtest
