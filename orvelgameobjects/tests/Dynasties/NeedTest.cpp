// The citizens' need model: the weights by need and rank and the goods of each pair, the census of
// the towns by rank with the homeless spread over them, the hourly purchases from shops and
// market with their synchronised draws, the goods a town needs a day and their ingredients, and
// the world's list of scarce goods handed to the trading posts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EconomyWorld.h"
#include "ItemTableFixture.h"
#include "OrvelWorldFixture.h"
#include "WorldSavegame.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace needtest {
namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_LogCapture;
using services::EN_LOG_LEVEL_ERROR;
using worldtest::st_ItemRow;

enum : int {
  kGrain = 1,   // resource
  kCake = 2,    // made two a run of three grain
  kBread = 3,   // food of the middle rank, made by the bakery
  kBeer = 4,    // food of the middle rank
  kLute = 5,    // amusement of the poor
  kBroken = 6,  // has an ingredient but makes nothing a run
  kLoop = 7,    // made of itself
  kRing = 9,    // luxury of the wealthy, the highest ID
};
constexpr int kBakeryProto = 2, kHutProto = 3, kStoreProto = 4;

std::string NeedSql() {
  st_ItemRow grain{kGrain, "Grain"};
  grain.fixedprice = 4.0f;
  st_ItemRow cake{kCake, "Cake", ITEM_TYPE_INTERSTAGEPRODUCT, ITEM_CATEGORY_FOOD};
  cake.buildcount = 2;
  cake.buildtime = 1.0f;
  cake.components = {{kGrain, 3}};
  st_ItemRow bread{kBread, "Bread", ITEM_TYPE_NEED, ITEM_CATEGORY_FOOD, NEED_FOOD, RANK_MIDDLE};
  bread.fixedprice = 10.0f;
  st_ItemRow beer{kBeer, "Beer", ITEM_TYPE_NEED, ITEM_CATEGORY_FOOD, NEED_FOOD, RANK_MIDDLE};
  beer.fixedprice = 8.0f;
  st_ItemRow lute{kLute,          "Lute",   ITEM_TYPE_NEED, ITEM_CATEGORY_HANDICRAFT,
                  NEED_AMUSEMENT, RANK_POOR};
  lute.fixedprice = 20.0f;
  st_ItemRow broken{kBroken, "Broken", ITEM_TYPE_INTERSTAGEPRODUCT, ITEM_CATEGORY_FOOD};
  broken.buildcount = 0;
  broken.components = {{kGrain, 1}};
  st_ItemRow loop{kLoop, "Loop", ITEM_TYPE_INTERSTAGEPRODUCT, ITEM_CATEGORY_FOOD};
  loop.components = {{kLoop, 1}};
  st_ItemRow ring{kRing,       "Ring",      ITEM_TYPE_NEED, ITEM_CATEGORY_ALCHEMIST,
                  NEED_LUXORY, RANK_WEALTHY};
  ring.fixedprice = 50.0f;
  return worldtest::ItemsSql({grain, cake, bread, beer, lute, broken, loop, ring}) +
         worldtest::UpgradesSql({{kBakeryProto, 6, kBread}}) + R"sql(
INSERT INTO BuildingTypes VALUES (2, 'residence', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (14, 'market', 0, 0, 0);
INSERT INTO Buildings VALUES (2, 'Bakery', 2, 6, 1, 0, 1, 1);
INSERT INTO Buildings VALUES (3, 'Hut', 1, 2, 1, 0, 1, 1);
INSERT INTO Buildings VALUES (4, 'Store', 5, 14, 1, 0, 1, 1);
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
                      defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (46, 'Bargaining', 1, 1, 0.0, 0);
)sql";
}

// The lines of one log channel.
class cl_ChannelLines : public services::i_LogModule {
 public:
  explicit cl_ChannelLines(char const* channel) : m_Channel(channel) {
    services::cl_LogSystem::GetInstance()->Attach(this);
  }
  ~cl_ChannelLines() override { services::cl_LogSystem::GetInstance()->Detach(this); }
  void Write(services::st_LogRecord const& record) override {
    if (record.m_Channel == m_Channel) m_Lines.push_back(record.m_Text);
  }
  std::string m_Channel;
  std::vector<std::string> m_Lines;
};

class NeedTest : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    MakeDatabase(NeedSql());
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelWorld::FillProductInfo();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_spTerrain = economytest::AddTerrain(*m_spWorld);
    ASSERT_NE(m_spTerrain, nullptr);
    m_pNeed = m_spWorld->GetNeedClass();
    ASSERT_NE(m_pNeed, nullptr);
    m_pNeed->Init(m_spWorld);
  }
  void TearDown() override {
    services::cl_SyncLogger::GetInstance()->SetActive(false);
    services::cl_SyncLogger::SetGlobalActive(false);
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_spTerrain = nullptr;
    OrvelWorldFixture::TearDown();
  }

  template <class T>
  T* Make(char const* className) {
    return yarvo::DynamicCast<T>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }
  cl_Settlement* Town(bool withMarket = true) {
    auto* town = Make<cl_Settlement>("cl_Settlement");
    EXPECT_NE(town, nullptr);
    if (town && withMarket) {
      EXPECT_NE(economytest::AddMarket(*m_spWorld, *town), nullptr);
    }
    return town;
  }
  cl_Building* Building(cl_Settlement& town, int proto) {
    cl_Building* building = cl_Building::Create({0, 0, 0}, {0, 0, 0}, m_spWorld, &town, proto);
    EXPECT_NE(building, nullptr);
    return building;
  }
  // A bakery of a dynasty holding `count` units of the item for sale.
  cl_Building* Shop(cl_Settlement& town, int item, int count) {
    if (!m_pDynasty) m_pDynasty = Make<cl_Dynasty>("cl_Dynasty");
    cl_Building* shop = Building(town, kBakeryProto);
    if (!shop || !m_pDynasty) return nullptr;
    m_pDynasty->AddBuilding(*shop);
    if (count > 0) {
      EXPECT_EQ(shop->GetInventory(INVENTORY_SELL)->AddItems(item, count, 0.0f), count);
    }
    return shop;
  }
  cl_Sim* Citizen(int rank, cl_Building* home) {
    auto* sim = Make<cl_Sim>("cl_Sim");
    EXPECT_NE(sim, nullptr);
    if (!sim) return nullptr;
    sim->SetRank(rank);
    if (home) sim->SetHome(home);
    return sim;
  }
  static int Held(cl_Building* shop, int item) {
    return shop->GetInventory(INVENTORY_SELL)->GetItemCnt(item);
  }
  static int StartSyncLog() {
    services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
    services::cl_SyncLogger::SetGlobalActive(true);
    sync->SetActive(true);
    return sync->GetLastID();
  }
  // The source lines of the draws logged after `since`.
  static std::vector<int> DrawLines(int since) {
    services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
    std::vector<int> lines;
    for (int id = since + 1; id <= sync->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (sync->GetLog(id, type, value, file, line) && type == 1) lines.push_back(line);
    }
    return lines;
  }

  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;
  cl_Need* m_pNeed = nullptr;
  cl_Dynasty* m_pDynasty = nullptr;
};

// The weights the model starts with; pairs without entry give -1.0; a set weight makes the entry.
TEST_F(NeedTest, TheWeightsByNeedAndRank) {
  float const expected[10][5] = {
      {0.1f, 0.1f, 0.1f, 0.15f, 0.2f},     {0.03f, 0.06f, 0.09f, 0.12f, 0.15f},
      {1.0f, 1.1f, 1.2f, 1.3f, 1.4f},      {0.2f, 0.4f, 0.6f, 0.8f, 1.0f},
      {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},      {0.05f, 0.1f, 0.15f, 0.2f, 0.25f},
      {0.05f, 0.05f, 0.05f, 0.05f, 0.05f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.6f},
      {0.0f, 0.1f, 0.2f, 0.4f, 0.6f},      {0.0f, 0.0f, 0.4f, 0.75f, 1.0f},
  };
  for (int need = NEED_WEAPON; need <= NEED_LUXORY; ++need) {
    for (int rank = RANK_DESTITUTE; rank <= RANK_WEALTHY; ++rank) {
      EXPECT_EQ(m_pNeed->GetWeight(en_Need(need), en_Rank(rank)), expected[need - 2][rank - 1])
          << need << "/" << rank;
    }
    EXPECT_EQ(m_pNeed->GetWeight(en_Need(need), RANK_UNDEFINED), -1.0f) << "rank 0 has no entry";
  }
  EXPECT_EQ(m_pNeed->GetWeight(NEED_UNDEFINED, RANK_MIDDLE), -1.0f);
  EXPECT_EQ(m_pNeed->GetWeight(en_Need(1), RANK_MIDDLE), -1.0f);
  EXPECT_TRUE(m_pNeed->SetWeight(en_Need(1), RANK_POOR, 0.5f));
  EXPECT_EQ(m_pNeed->GetWeight(en_Need(1), RANK_POOR), 0.5f);
  EXPECT_FALSE(m_pNeed->SetWeight(en_Need(12), RANK_POOR, 0.5f)) << "beyond the census' needs";
  // A new world load starts from the table again.
  m_pNeed->Init(m_spWorld);
  EXPECT_EQ(m_pNeed->GetWeight(en_Need(1), RANK_POOR), -1.0f);
}

// The goods of each pair in ascending ID, the highest item ID among them; other types none.
TEST_F(NeedTest, TheGoodsOfEachNeedAndRankIncludeTheHighestItem) {
  ASSERT_EQ(cl_OrvelWorld::GetMaxItemId(), kRing);
  auto items = [&](en_Need need, en_Rank rank) {
    std::vector<int> const* list = m_pNeed->GetItems(need, rank);
    return list ? *list : std::vector<int>{-1};
  };
  EXPECT_EQ(items(NEED_FOOD, RANK_MIDDLE), (std::vector<int>{kBread, kBeer}));
  EXPECT_EQ(items(NEED_AMUSEMENT, RANK_POOR), std::vector<int>{kLute});
  EXPECT_EQ(items(NEED_AMUSEMENT, RANK_DESTITUTE), std::vector<int>{});
  EXPECT_EQ(items(NEED_LUXORY, RANK_WEALTHY), std::vector<int>{kRing});
  EXPECT_EQ(m_pNeed->GetItems(NEED_UNDEFINED, RANK_UNDEFINED), nullptr)
      << "only need goods are listed";
}

// 48 middle-rank characters, food 1.2: 2.4 units an hour; two, two, then three are bought, the
// fractions 0.4, 0.8 and 0.2 staying in the record.
TEST_F(NeedTest, AnHourOfDemandBuysItsWholeUnitsAndKeepsTheFraction) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  cl_Market* market = town->GetLocalMarket();
  market->AddGood(kBread, 50);
  market->AddGood(kBeer, 50);
  m_pNeed->SetCitizens(town, 0, 0, 48, 0, 0);
  int const expected[] = {2, 2, 3};
  float const fraction[] = {0.4f, 0.8f, 0.2f};
  for (int hour = 0; hour < 3; ++hour) {
    int const before = market->GetItemCount(kBread) + market->GetItemCount(kBeer);
    m_pNeed->BuyNeededGoods();
    EXPECT_EQ(before - market->GetItemCount(kBread) - market->GetItemCount(kBeer), expected[hour])
        << hour;
    cl_Need::t_SettlementRecord const* record = m_pNeed->GetSettlementRecord(town->GetID());
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->demand[NEED_FOOD][RANK_MIDDLE], fraction[hour], 1e-5f) << hour;
  }
}

// The draws in their order: one for each unit's good, then one for each unit's seller.
TEST_F(NeedTest, TheGoodsAreDrawnBeforeTheirSellers) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  town->GetLocalMarket()->AddGood(kBread, 50);
  town->GetLocalMarket()->AddGood(kBeer, 50);
  m_pNeed->SetCitizens(town, 0, 0, 48, 0, 0);
  int const since = StartSyncLog();
  m_pNeed->BuyNeededGoods();
  std::vector<int> const lines = DrawLines(since);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], 435);
  EXPECT_EQ(lines[1], 435);
  for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], 120) << i;
}

// A rank whose goods are missing passes its units to the next rank of the same need; a good with
// one unit in all is no candidate (one is kept back); a town without market buys nothing.
TEST_F(NeedTest, UnitsPassToTheNextRankAndOnlyTownsWithAMarketBuy) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  cl_Market* market = town->GetLocalMarket();
  market->AddGood(kLute, 20);
  // 120 destitute at 0.2 amusement a day: one unit an hour, with no goods of their own.
  m_pNeed->SetCitizens(town, 120, 0, 0, 0, 0);
  m_pNeed->BuyNeededGoods();
  EXPECT_EQ(market->GetItemCount(kLute), 19);

  cl_Settlement* lonely = Town();
  ASSERT_NE(lonely, nullptr);
  lonely->GetLocalMarket()->AddGood(kLute, 1);
  m_pNeed->SetCitizens(lonely, 120, 0, 0, 0, 0);
  m_pNeed->BuyNeededGoods();
  EXPECT_EQ(lonely->GetLocalMarket()->GetItemCount(kLute), 1);

  cl_Settlement* village = Town(false);
  ASSERT_NE(village, nullptr);
  m_pNeed->SetCitizens(village, 120, 0, 0, 0, 0);
  m_pNeed->BuyNeededGoods();
  EXPECT_EQ(m_pNeed->GetSettlementRecord(village->GetID())->demand[NEED_AMUSEMENT][RANK_DESTITUTE],
            0.0f)
      << "a town without market is passed by";
}

// Sellers: shops of a dynasty with the good; a market whose sale is frozen is none. A shop drawn
// for a unit it no longer has fails, leaves the choice, and the unit goes to another seller or,
// with none left, stays unbought.
TEST_F(NeedTest, AFrozenMarketSellsNothingAndAnEmptiedShopLeavesTheChoice) {
  struct st_Case {
    char const* what;
    int first, second;  // the two shops' stock of bread
    int sold;           // units the two shops sell together
  };
  for (st_Case const c :
       {st_Case{"one shop with one unit", 1, 0, 1}, st_Case{"a second shop", 1, 5, 2}}) {
    SCOPED_TRACE(c.what);
    cl_Settlement* town = Town();
    ASSERT_NE(town, nullptr);
    cl_Market* market = town->GetLocalMarket();
    market->AddGood(kBread, 4);
    market->SetValueInt("_SALE_FREEZED_2", 1);  // food
    cl_Building* first = Shop(*town, kBread, c.first);
    cl_Building* second = Shop(*town, kBread, c.second);
    ASSERT_TRUE(first && second);
    // 40 middle-rank at 1.2 food a day: two units this hour, both bread (no beer in town).
    m_pNeed->SetCitizens(town, 0, 0, 40, 0, 0);
    m_pNeed->BuyNeededGoods();
    EXPECT_EQ(market->GetItemCount(kBread), 4) << "the frozen market sold";
    EXPECT_EQ(c.first + c.second - Held(first, kBread) - Held(second, kBread), c.sold);
    EXPECT_EQ(Held(first, kBread), 0);
    m_pNeed->ClearSettlements();
  }
}

// The census: every character by its home's town and its rank; the homeless spread evenly over
// the towns in whole characters.
TEST_F(NeedTest, TheCensusCountsByTownAndRankAndSpreadsTheHomeless) {
  std::vector<cl_Settlement*> towns = {Town(), Town(), Town()};
  for (cl_Settlement* town : towns) ASSERT_NE(town, nullptr);
  cl_Building* hut = Building(*towns[0], kHutProto);
  ASSERT_NE(hut, nullptr);
  for (cl_Settlement* town : towns) m_pNeed->SetCitizens(town, 9, 9, 9, 9, 9);
  Citizen(3, hut);
  Citizen(3, hut);
  Citizen(1, nullptr);
  Citizen(1, nullptr);
  m_pNeed->CountCitizens();
  EXPECT_EQ(m_pNeed->GetSettlementRecord(-1), nullptr);
  auto counts = [&](cl_Settlement* town) {
    cl_Need::t_SettlementRecord const* record = m_pNeed->GetSettlementRecord(town->GetID());
    return record ? std::vector<int>(record->citizens, record->citizens + 6) : std::vector<int>{};
  };
  EXPECT_EQ(counts(towns[0]), (std::vector<int>{0, 0, 0, 2, 0, 0}))
      << "two homeless over three towns add 0";
  EXPECT_EQ(counts(towns[1]), (std::vector<int>{0, 0, 0, 0, 0, 0}));

  for (int i = 0; i < 5; ++i) Citizen(5, nullptr);
  m_pNeed->CountCitizens();
  EXPECT_EQ(counts(towns[0]), (std::vector<int>{0, 0, 0, 2, 0, 1}))
      << "7 homeless: 2 of rank 1, 5 of rank 5";
  EXPECT_EQ(counts(towns[2]), (std::vector<int>{0, 0, 0, 0, 0, 1}));

  // Without any town, the homeless are counted nowhere.
  m_pNeed->ClearSettlements();
  m_spWorld->GetNeedClass()->Init(nullptr);
  m_pNeed->CountCitizens();
  EXPECT_TRUE(m_pNeed->GetSettlementRecords().empty()) << "nothing before the world is known";
}

// A town's census and the fractions of demand its citizens have not yet bought go into the
// savegame: the loaded world's towns hold the same values, and its markets see the same needs
// before the next hourly count.
TEST_F(NeedTest, TheCensusAndTheDemandTravelWithTheWorld) {
  cl_Settlement* first = Town();
  cl_Settlement* second = Town();
  ASSERT_TRUE(first && second);
  cl_Building* hut = Building(*first, kHutProto);
  ASSERT_NE(hut, nullptr);
  for (int i = 0; i < 5; ++i) Citizen(RANK_MIDDLE, hut);
  Citizen(RANK_POOR, hut);
  Citizen(RANK_WEALTHY, nullptr);  // homeless: spread over the towns
  m_pNeed->CountCitizens();
  m_pNeed->SetCitizens(second, 4, 0, 48, 0, 2);
  // An hour of demand with nothing to buy leaves the fractions in the records.
  m_pNeed->BuyNeededGoods();
  cl_Need::t_SettlementRecord const* before = m_pNeed->GetSettlementRecord(second->GetID());
  ASSERT_NE(before, nullptr);
  ASSERT_GT(before->demand[NEED_FOOD][RANK_MIDDLE], 0.0f) << "the hour left a demand to carry";
  cl_Need::t_Goods neededBefore;
  ASSERT_TRUE(m_pNeed->CollectNeededItems(second, neededBefore, false));

  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
  ASSERT_TRUE(loaded);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(again.Get());
  ASSERT_NE(world, nullptr);
  cl_Need* need = world->GetNeedClass();
  ASSERT_NE(need, nullptr);
  ASSERT_EQ(need->GetSettlementRecords().size(), m_pNeed->GetSettlementRecords().size());
  for (auto const& [id, saved] : m_pNeed->GetSettlementRecords()) {
    SCOPED_TRACE(testing::Message() << "town " << id);
    cl_Need::t_SettlementRecord const* copy = need->GetSettlementRecord(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<int32_t>(copy->citizens, copy->citizens + cl_Need::kRankCount),
              std::vector<int32_t>(saved.citizens, saved.citizens + cl_Need::kRankCount));
    for (int n = 0; n < cl_Need::kNeedCount; ++n) {
      EXPECT_EQ(std::vector<float>(copy->demand[n], copy->demand[n] + cl_Need::kRankCount),
                std::vector<float>(saved.demand[n], saved.demand[n] + cl_Need::kRankCount))
          << "need " << n;
    }
  }
  auto* town = yarvo::DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(world->GetObjectByID(second->GetID())));
  ASSERT_NE(town, nullptr);
  cl_Need::t_Goods neededAfter;
  ASSERT_TRUE(need->CollectNeededItems(town, neededAfter, false));
  EXPECT_EQ(neededAfter, neededBefore);
  EXPECT_EQ(worldsave::SaveWorld(*world, plain), bytes);
  world->Exit();
}

// The goods a town needs a day: each need's amount split over the rank's goods, carried to the
// next rank when a rank has none; with `localOnly`, only goods the town's workshops make.
TEST_F(NeedTest, TheGoodsATownNeedsADay) {
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  cl_Need::t_Goods needed{{99, 1.0f}};
  EXPECT_FALSE(m_pNeed->CollectNeededItems(town, needed, false)) << "no census yet";
  EXPECT_TRUE(needed.empty());
  EXPECT_FALSE(m_pNeed->CollectNeededItems(nullptr, needed, false));

  m_pNeed->SetCitizens(town, 5, 0, 10, 0, 0);
  ASSERT_TRUE(m_pNeed->CollectNeededItems(town, needed, false));
  // Food: 5 x 1.0 carried from rank 1, 10 x 1.2 at rank 3, split over bread and beer. Amusement:
  // 5 x 0.2 carried to the lute. Luxury: 10 x 0.4 carried up to the ring.
  ASSERT_EQ(needed.size(), 4u);
  EXPECT_FLOAT_EQ(needed[kBread], 8.5f);
  EXPECT_FLOAT_EQ(needed[kBeer], 8.5f);
  EXPECT_FLOAT_EQ(needed[kLute], 1.0f);
  EXPECT_FLOAT_EQ(needed[kRing], 4.0f);

  EXPECT_TRUE(m_pNeed->CollectNeededItems(town, needed, true));
  EXPECT_TRUE(needed.empty()) << "no workshop makes anything";
  ASSERT_NE(Building(*town, kBakeryProto), nullptr);
  EXPECT_TRUE(m_pNeed->CollectNeededItems(town, needed, true));
  ASSERT_EQ(needed.size(), 1u) << "the bakery makes bread, nobody beer";
  EXPECT_FLOAT_EQ(needed[kBread], 17.0f);
}

// Ingredients down the recipes: a product of two a run with three grain each; a product that
// makes nothing a run expands none (logged); a recipe of itself ends after ten levels (logged).
TEST_F(NeedTest, SolveDependencies) {
  cl_Need::t_Goods total;
  EXPECT_TRUE(cl_Need::SolveDependencies({{kCake, 4.0f}}, 1.0f, 100, total, 0));
  EXPECT_EQ(total, (cl_Need::t_Goods{{kCake, 4.0f}, {kGrain, 6.0f}}));
  total.clear();
  EXPECT_TRUE(cl_Need::SolveDependencies({{kCake, 4.0f}}, 1.0f, 50, total, 0));
  EXPECT_EQ(total, (cl_Need::t_Goods{{kCake, 4.0f}, {kGrain, 3.0f}}));

  EXPECT_FALSE(cl_Need::SolveDependencies({{kCake, 4.0f}}, 0.0f, 100, total, 0));
  EXPECT_FALSE(cl_Need::SolveDependencies({}, 1.0f, 100, total, 0));

  cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  total.clear();
  EXPECT_TRUE(cl_Need::SolveDependencies({{kBroken, 2.0f}}, 1.0f, 100, total, 0));
  EXPECT_EQ(total, (cl_Need::t_Goods{{kBroken, 2.0f}}));
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_ERROR), 1);

  log.Clear();
  total.clear();
  EXPECT_TRUE(cl_Need::SolveDependencies({{kLoop, 1.0f}}, 1.0f, 100, total, 0));
  EXPECT_FLOAT_EQ(total[kLoop], 11.0f) << "levels 0 to 10";
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_ERROR), 1);
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR, "cl_Need::SolveDependencies:Recursiv dependency found"));
  EXPECT_FALSE(cl_Need::SolveDependencies({{kGrain, 1.0f}}, 1.0f, 100, total, 11));
  services::cl_LogSystem::GetInstance()->Detach(&log);
}

// Two scarce goods and one trading post: both go to it, in records 0 and 1, with the log of the
// list and of the distribution; a good no longer scarce leaves its record.
TEST_F(NeedTest, TheScarceGoodsGoToTheTradingPost) {
  cl_Settlement* town = Town();
  cl_Settlement* post = Town();
  ASSERT_TRUE(town && post);
  post->SetKontor(true);
  cl_Market* market = town->GetLocalMarket();
  market->AddGood(kBread, 1);
  market->AddGood(kBeer, 4);
  market->AddGood(kGrain, 500);
  market->SetDefaultDemand(kBread, 400);
  market->SetDefaultDemand(kBeer, 400);
  // A shop's bread counts to the stock; the market's own stands do not.
  cl_Building* shop = Shop(*town, kBread, 1);
  ASSERT_NE(shop, nullptr);
  cl_Building* stand = Building(*town, kStoreProto);
  ASSERT_NE(stand, nullptr);
  stand->GetInventory(INVENTORY_SELL)->AddItems(kBeer, 100, 0.0f);

  float const breadDemand = market->GetNeedCapacity(kBread);
  float const beerDemand = market->GetNeedCapacity(kBeer);
  ASSERT_GT(breadDemand, 30.0f);
  cl_ChannelLines lines("NeedList");
  m_spWorld->CalcNeedList();
  t_KontorGoodInfo const& first = *m_spWorld->GetKontorGoodInfo(0);
  t_KontorGoodInfo const& second = *m_spWorld->GetKontorGoodInfo(1);
  // Bread: stock 2 (market and shop), beer 4: bread is the scarcer.
  int const value = static_cast<int>(breadDemand * 100.0f / 2.0f);
  EXPECT_EQ(first.item, kBread);
  EXPECT_EQ(first.stock, 2);
  EXPECT_EQ(first.value, value);
  EXPECT_EQ(first.settlement, post->GetID());
  EXPECT_EQ(second.item, kBeer);
  EXPECT_EQ(second.settlement, post->GetID());
  EXPECT_FLOAT_EQ(second.demand, beerDemand);
  EXPECT_EQ(m_spWorld->GetKontorGoodInfo(2)->item, -1);
  // The dashes, the ten items 0 to 9, three lines of heading, the two goods assigned.
  ASSERT_EQ(lines.m_Lines.size(), 1u + 10u + 3u + 2u);
  EXPECT_EQ(lines.m_Lines[0], "-----------------------");
  char expected[128];
  std::snprintf(expected, sizeof expected, "Bread : Value=%d / Demand=%.2f / Stock=2", value,
                static_cast<double>(breadDemand));
  EXPECT_EQ(lines.m_Lines[1], expected);
  EXPECT_EQ(lines.m_Lines[12], "* Kontorverteilung");
  EXPECT_EQ(lines.m_Lines[14].rfind("Bread --> ", 0), 0u) << lines.m_Lines[14];
  EXPECT_EQ(lines.m_Lines[15].rfind("Beer --> ", 0), 0u) << lines.m_Lines[15];

  // Plenty of beer: it leaves its record; bread stays where it was.
  market->AddGood(kBeer, 1000);
  m_spWorld->CalcNeedList();
  EXPECT_EQ(m_spWorld->GetKontorGoodInfo(0)->item, kBread);
  EXPECT_EQ(m_spWorld->GetKontorGoodInfo(1)->item, -1);
}

// An item in a shop beyond the item table is logged and skipped; without towns nothing happens.
TEST_F(NeedTest, TheNeedListLogsItemsBeyondTheTable) {
  cl_ChannelLines lines("NeedList");
  m_spWorld->CalcNeedList();
  EXPECT_TRUE(lines.m_Lines.empty()) << "no towns";
  cl_Settlement* town = Town();
  ASSERT_NE(town, nullptr);
  cl_Building* shop = Shop(*town, kBread, 0);
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->GetInventory(INVENTORY_SELL)->AddItems(500, 3, 0.0f), 3);
  cl_LogCapture log;
  services::cl_LogSystem::GetInstance()->Attach(&log);
  m_spWorld->CalcNeedList();
  services::cl_LogSystem::GetInstance()->Detach(&log);
  char expected[96];
  std::snprintf(expected, sizeof expected, "(Item:500  Id:%d)", shop->GetID());
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, expected));
}

}  // namespace
}  // namespace needtest
