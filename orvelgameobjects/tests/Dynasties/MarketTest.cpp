// A town's market: its records, the price rules, the five-minute and hourly updates, its stands
// and reach, the market's place in the town's search for a seller, and its savegame record with
// the older layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ObjectWorldFixture.h"
#include "PricedShop.h"
#include "WorldSavegame.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/Need.h"
#include "orvelgameobjects/Settlement.h"
#include "os/ByteOrder.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "services/Variant.h"
#include "shellkit/LuaScriptMgr.h"

namespace objtest {

// A stand that says where a moving object would stop in front of it.
class cl_MarketStand : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_MarketStand"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  yarvo::services::cl_Vector3 GetMoveToVector(cl_MovingSimObject*, float, float) override {
    return m_Stop;
  }
  yarvo::services::cl_Vector3 m_Stop;
};
YARVO_IMPLEMENT_CLASS(cl_MarketStand, cl_Building, 0)

// A market that writes the record of an older class version (or of a world before 23) behind
// the game object's own record, as builds of that version did.
class cl_OldMarket : public cl_Market {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldMarket"; }
  char const* NameOfBaseClass() const override { return "cl_Market"; }
  bool Save(yarvo::kernel::cl_SerializeStream& stream) override {
    if (!cl_OrvelObject::Save(stream)) return false;
    if (ms_Version < 5) return true;
    stream._LocalMapSaveSize(1);
    Raw(stream, {7});  // the item ID
    if (ms_OldestWorld) {
      Raw(stream, std::vector<uint32_t>(7, 0xDEADBEEF));  // the block nothing reads
      stream << 12.0f << 4.0f << int32_t{0};              // base price, demand, not traded
      stream._LocalMapSaveSize(2);
      Raw(stream, std::vector<uint32_t>(14, 0x3F800000));  // two entries dropped
      stream._LocalMapSaveSize(0);
      return true;
    }
    if (ms_Version < 6) {
      // labour base, reserved, labour, material, target, buy-in, price, two dropped, stock,
      // nominal stock
      Raw(stream,
          Floats({10.0f, 0.5f, 11.0f, 5.0f, 10.5f, 14.0f, 16.0f, 99.0f, 98.0f, 30.0f, 40.0f}));
      stream << 12.0f << 4.0f << int32_t{0};
      stream._LocalMapSaveSize(2);
      for (float at : {1.0f, 3.0f}) {
        std::vector<float> entry(11, 77.0f);
        entry[7] = at;         // byte 28: out
        entry[8] = at + 1.0f;  // byte 32: in
        Raw(stream, Floats(entry));
      }
      stream._LocalMapSaveSize(0);
      return true;
    }
    Raw(stream, Floats({2.0f, 3.0f}));  // out, in
    stream << 12.0f << 4.0f << int32_t{0};
    for (float value : {10.0f, 0.5f, 11.0f, 5.0f, 10.5f, 14.0f, 16.0f, 13.0f, 15.0f, 30.0f, 40.0f})
      stream << value;
    if (ms_Version >= 7) stream << true << int32_t{600};
    stream._LocalMapSaveSize(1);
    Raw(stream, Floats({1.0f, 2.0f}));
    stream._LocalMapSaveSize(0);
    return true;
  }

  static std::vector<uint32_t> Floats(std::vector<float> const& values) {
    std::vector<uint32_t> words;
    for (float value : values) words.push_back(std::bit_cast<uint32_t>(value));
    return words;
  }
  static void Raw(yarvo::kernel::cl_SerializeStream& stream, std::vector<uint32_t> const& words) {
    for (uint32_t word : words) {
      unsigned char bytes[4];
      yarvo::platform::os::PutLE32(bytes, word);
      stream.WriteBuffer(bytes, 4);
    }
  }
  static unsigned ms_Version;
  static bool ms_OldestWorld;
};
YARVO_IMPLEMENT_CLASS(cl_OldMarket, cl_Market, 0)
unsigned cl_OldMarket::ms_Version = 8;
bool cl_OldMarket::ms_OldestWorld = false;

namespace {

// Goods of every grounding kind, and the good every town needs at least five of a day, the
// highest ID.
enum : int {
  kGrain = 1,  // resource, fixed price 4
  kTool = 2,   // intermediate product, food category (2)
  kBread = 3,  // need, food
  kNails = 4,  // supply, smithy category (3)
  kRing = 5,   // artifact
  kHerbs = 6,  // gathered
  kCow = 7,    // animal, not traded, fixed price 50
  kSalt = 61,  // resource, fixed price 3
};

constexpr char kSql[] = R"sql(
CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (5, 'dying', NULL);
CREATE TABLE BuildingTypes (id INTEGER PRIMARY KEY, name TEXT, professionid INTEGER, charclassid INTEGER,
                            standardproduct INTEGER);
INSERT INTO BuildingTypes VALUES (6, 'bakery', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (13, 'harbor', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (14, 'market', 0, 0, 0);
CREATE TABLE Models (id INTEGER PRIMARY KEY, path TEXT, name TEXT);
CREATE TABLE Buildings (id INTEGER PRIMARY KEY, name TEXT, class INTEGER, type INTEGER, level INTEGER,
                        sublevel INTEGER, basepopulation INTEGER, indoorscene INTEGER, model INTEGER,
                        price INTEGER, basehp INTEGER, buildmode INTEGER, buildtime INTEGER,
                        isbuildable INTEGER, script TEXT);
INSERT INTO Buildings VALUES (1, 'Bakery', 2, 6, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (2, 'Harbour', 5, 13, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
INSERT INTO Buildings VALUES (3, 'Stand', 5, 14, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, NULL);
CREATE TABLE BuildingUpgrades (id INTEGER PRIMARY KEY, buildingid INTEGER, impact INTEGER, impactvalue INTEGER);
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, datatype INTEGER,
                    substlevel INTEGER, buildcount INTEGER, buildtime REAL, fixedprice REAL, weight REAL,
                    slot INTEGER, min_stock INTEGER, max_stock INTEGER, costmodifier REAL, datavalue INTEGER,
                    prod1 INTEGER, nr1 INTEGER, prod2 INTEGER, nr2 INTEGER, prod3 INTEGER, nr3 INTEGER);
INSERT INTO Items VALUES (1, 'Grain', 1, 1, 0, 0, 2, 1.0, 4.0, 1.0, 0, 20, 70, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (2, 'Tool', 2, 2, 0, 0, 1, 1.0, 0.0, 1.0, 0, 10, 10, 1.0, 0, 1, 2, 0, 0, 0, 0);
INSERT INTO Items VALUES (3, 'Bread', 3, 2, 4, 1, 2, 1.0, 0.0, 1.0, 0, 0, 0, 1.0, 0, 1, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES (4, 'Nails', 4, 3, 0, 0, 1, 1.0, 0.0, 1.0, 0, 0, 0, 1.0, 0, 1, 1, 0, 0, 0, 0);
INSERT INTO Items VALUES (5, 'Ring', 5, 5, 0, 0, 1, 1.0, 0.0, 1.0, 0, 0, 0, 1.0, 0, 1, 3, 0, 0, 0, 0);
INSERT INTO Items VALUES (6, 'Herbs', 8, 1, 0, 0, 1, 1.0, 2.0, 1.0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (7, 'Cow', 6, 0, 0, 0, 1, 0.0, 50.0, 1.0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO Items VALUES (61, 'Salt', 1, 1, 0, 0, 1, 1.0, 3.0, 1.0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 0, 0);
)sql";

constexpr int kHarbourProto = 2, kStandProto = 3, kBakeryProto = 1;

class MarketTest : public ObjectWorldFixture {
 protected:
  // The data the world is opened on.
  virtual std::string Sql() const { return kSql; }
  void SetUp() override {
    Open(Sql());
    cl_OrvelWorld::FillProductInfo();
    m_spTerrain = yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
        yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
    ASSERT_NE(m_spTerrain, nullptr);
    m_spTerrain->SetName("Terrain");
    m_spTerrain->SetID(m_spWorld->GetNextObjectID());
    m_spWorld->AddChild(*m_spTerrain);
    ASSERT_TRUE(m_spTerrain->Init(m_spWorld, nullptr));  // as the world sets up its terrain
  }
  void TearDown() override {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    yarvo::services::cl_SyncLogger::GetInstance()->SetActive(false);
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    // The terrain points at the world it was made in: it goes before the world does.
    m_spTerrain = nullptr;
    ObjectWorldFixture::TearDown();
  }

  // The data pack's scripts, run by the script manager at "\ScriptMgr".
  void UseScripts() {
    UseDataPackScripts();
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    core->RegisterNode(*yarvo::shellkit::cl_LuaScriptMgr::GetInstance(), "\\ScriptMgr");
  }
  // A town with its market, whose records the game start made.
  cl_Market* TownMarket() {
    m_pTown = Make<cl_Settlement>("cl_Settlement");
    EXPECT_NE(m_pTown, nullptr);
    if (!m_pTown) return nullptr;
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueString("Name", "Market");
    auto* market = yarvo::DynamicCast<cl_Market>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_Market", &properties)));
    EXPECT_NE(market, nullptr);
    if (!market) return nullptr;
    m_pTown->AddChild(*market);
    market->SetSettlement(m_pTown);
    market->GameStart();
    return market;
  }
  // The record as the price rules' example has it: labour 10, material 5, nominal stock 10,
  // grounding 1 (an intermediate product, which this market trades).
  static cl_Market::t_Item& Example(cl_Market& market) {
    cl_Market::t_Item& record = *market.GetItemInfo(kTool);
    record.notTraded = 0;
    record.labourBase = record.labour = 10.0f;
    record.material = 5.0f;
    record.price = 15.0f;
    record.minStock = record.maxStock = 10;
    return record;
  }
  template <class T = cl_Building>
  T* Stand(int proto, char const* className = "cl_Building") {
    yarvo::kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    return yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject(className, &properties)));
  }
  // Starts the sync log; the ID of its last entry.
  static int StartSyncLog() {
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_SyncLogger::SetGlobalActive(true);
    sync->SetActive(true);
    return sync->GetLastID();
  }
  // The source lines of the draws logged after `since`.
  static std::vector<int> DrawLines(int since) {
    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    std::vector<int> lines;
    for (int id = since + 1; id <= sync->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      if (sync->GetLog(id, type, value, file, line) && type == 1) lines.push_back(line);
    }
    return lines;
  }

  cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spTerrain;
  cl_Settlement* m_pTown = nullptr;
};

// The records the game start makes: every described item, the highest ID included; the labour
// share spread by market and item; fixed-price items without shares.
TEST_F(MarketTest, TheGameStartMakesARecordForEveryItem) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  ASSERT_EQ(cl_OrvelWorld::GetMaxItemId(), kSalt);
  for (int item = kGrain; item <= kCow; ++item)
    EXPECT_NE(market->GetItemInfo(item), nullptr) << item;
  EXPECT_NE(market->GetItemInfo(kSalt), nullptr) << "the highest ID is traded too";
  EXPECT_EQ(market->GetItemInfo(0), nullptr);
  EXPECT_EQ(market->GetItemInfo(8), nullptr);
  EXPECT_TRUE(market->IsTradedable(kBread));
  EXPECT_FALSE(market->IsTradedable(kCow));

  cl_Market::t_Item const& grain = *market->GetItemInfo(kGrain);
  EXPECT_EQ(grain.basePrice, 4.0f);
  EXPECT_EQ(grain.price, 4.0f);
  EXPECT_EQ(grain.labourBase, 0.0f);
  EXPECT_EQ(grain.labour, 0.0f);
  EXPECT_EQ(grain.material, 0.0f);
  EXPECT_EQ(grain.nominalStock, 1.0f);
  EXPECT_EQ(grain.minStock, 20);
  EXPECT_EQ(grain.maxStock, 70);
  EXPECT_EQ(grain.type, ITEM_TYPE_RESOURCE);

  // Market 1000 and item 5: 1005 mod 15 = 0, so 110 % of the base labour.
  t_ItemInfo const& ring = *cl_OrvelWorld::GetItemInfo(kRing);
  ASSERT_GT(ring.labourPrice, 0.0f);
  market->SetID(1000);
  market->CreateItemInfo(&ring);
  cl_Market::t_Item const& record = *market->GetItemInfo(kRing);
  EXPECT_EQ(record.labourBase, ring.labourPrice);
  EXPECT_EQ(record.material, ring.materialPrice);
  EXPECT_EQ(record.labour, 110.0f * ring.labourPrice * 0.01f);
  EXPECT_EQ(record.price, record.labour + record.material);
  market->SetID(1001);
  market->CreateItemInfo(&ring);
  EXPECT_EQ(market->GetItemInfo(kRing)->labour, 111.0f * ring.labourPrice * 0.01f);
}

TEST_F(MarketTest, GroundingByTypeOfGoods) {
  struct st_Case {
    en_ItemType type;
    float grounding;
  };
  for (st_Case const c : std::vector<st_Case>{{ITEM_TYPE_RESOURCE, 20.0f},
                                              {ITEM_TYPE_GATHERING, 20.0f},
                                              {ITEM_TYPE_NEED, 10.0f},
                                              {ITEM_TYPE_SUPPLY, 5.0f},
                                              {ITEM_TYPE_ARTIFACT, 5.0f},
                                              {ITEM_TYPE_INTERSTAGEPRODUCT, 1.0f},
                                              {ITEM_TYPE_ANIMAL, 1.0f},
                                              {ITEM_TYPE_NOT_TRADED, 1.0f}}) {
    cl_Market::t_Item record;
    record.type = c.type;
    EXPECT_EQ(cl_Market::GetGroundingValue(record), c.grounding) << c.type;
  }
}

// The price rules, one case each.
TEST_F(MarketTest, PriceRules) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Market::t_Item& tool = Example(*market);

  // Stock 0 against nominal 10: (11 / 1 - 1) x 0.5 is held at 1.0, so 2 x 10 + 5.
  EXPECT_EQ(market->GetPriceSell(kTool, 1), 25);
  market->AddGood(kTool, 10);
  EXPECT_EQ(market->GetPriceSell(kTool, 1), 15) << "at nominal stock the ratio is 1.0";
  // Three units in: 15, then 11 / 12 and 11 / 13 of the way (14.58, 14.23), each cut.
  EXPECT_EQ(market->GetPriceSell(kTool, 3), 15 + 14 + 14);
  // Three units out: 15, 15.5, 16.1 cut to 46; 1.15 x 46 + 0.5 = 53.4 beats 3 x 15.
  EXPECT_EQ(market->GetPriceBuy(kTool, 3), 53);
  tool.price = 40.0f;
  EXPECT_EQ(market->GetPriceBuy(kTool, 3), 120) << "never below count x price";

  // A unit never costs less than 1.
  tool.labourBase = 0.2f;
  tool.material = 0.0f;
  EXPECT_EQ(market->GetPriceSell(kTool, 4), 4);

  // Fixed prices: the base price, cut, times the count.
  cl_Market::t_Item& grain = *market->GetItemInfo(kGrain);
  grain.basePrice = 7.9f;
  EXPECT_EQ(market->GetPriceSell(kGrain, 3), 21);

  // Not traded: half the base price, cut, each; no tax.
  m_pTown->SetValueInt("TurnoverTax", 10);
  EXPECT_EQ(market->GetPriceSell(kCow, 3), 75);
  EXPECT_EQ(market->GetPriceBuy(kCow, 3), 75);

  // A turnover tax of 10 %: a buy of 100 pays 110, a sale of 100 receives 90.
  grain.basePrice = grain.price = 100.0f;
  EXPECT_EQ(market->GetPriceBuy(kGrain, 1), 110);
  EXPECT_EQ(market->GetPriceSell(kGrain, 1), 90);
  m_pTown->SetValueInt("TurnoverTax", 0);

  // No record: refused.
  EXPECT_EQ(market->GetPriceBuy(99, 1), -1);
  EXPECT_EQ(market->GetPriceSell(99, 1), -1);

  // A frozen category (2: food) refuses both ways; other categories trade on.
  market->SetValueInt("_SALE_FREEZED_2", 1);
  EXPECT_EQ(market->GetPriceBuy(kTool, 1), -1);
  EXPECT_EQ(market->GetPriceSell(kBread, 1), -1);
  EXPECT_EQ(market->GetPriceSell(kGrain, 1), 100);

  // The town's fixed prices: 0.0 gives the goods away, -1.0 is none.
  m_pTown->SetItemPrice(kGrain, 0.0f, 0.0f, 0);
  EXPECT_EQ(market->GetPriceBuy(kGrain, 5), 0);
  EXPECT_EQ(market->GetPriceSell(kGrain, 5), 0);
  m_pTown->SetItemPrice(kGrain, -1.0f, 12.5f, 0);
  EXPECT_EQ(market->GetPriceBuy(kGrain, 2), 24);
  EXPECT_EQ(market->GetPriceSell(kGrain, 2), 200);
}

// Runs of units priced at the stock each meets, coming in (a sale) and going out (a purchase):
// short and very long runs, runs that meet the clamp at either end, the floor of 1, and
// purchases of more than the stock (the units beyond it meet none and then less than none).
TEST_F(MarketTest, RunsOfUnitsArePricedAtTheStockEachMeets) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  struct st_Case {
    int item;  // its grounding: tool 1, nails 5, bread 10, grain 20
    float labour;
    float material;
    int stock;
    int nominal;  // the record's stock bounds
    int count;
    bool sell;
    int price;
  };
  std::vector<st_Case> const cases{
      {kTool, 10.0f, 5.0f, 0, 10, 1, true, 25},
      {kTool, 10.0f, 5.0f, 0, 10, 50, true, 671},
      {kTool, 10.0f, 5.0f, 10, 10, 3, false, 53},
      {kTool, 10.0f, 5.0f, 3, 10, 10, false, 170},
      {kTool, 10.0f, 5.0f, 0, 10, 5, false, 75},
      {kTool, 0.2f, 0.0f, 0, 10, 1000, true, 1000},
      {kTool, 0.2f, 0.0f, 2, 10, 1000, false, 1150},
      {kTool, 8.0f, 1.0f, 0, 10, 1000000, true, 5000132},
      {kTool, 10.0f, 5.0f, 7, 10, 20000000, true, 200000091},
      {kBread, 37.3f, 2.5f, 17, 40, 5000, true, 108196},
      {kBread, 37.3f, 2.5f, 170, 40, 180, false, 7876},
      {kNails, 250.0f, 12.0f, 400, 20, 300, false, 51932},
      {kNails, 250.0f, 12.0f, 4, 60, 70, false, 6716},
      {kGrain, 1000.0f, 3.0f, 5, 70, 2000, true, 1202810},
      {kGrain, 1000.0f, 3.0f, 500, 70, 2000, false, 1159782},
      {kGrain, 2.0e4f, 0.5f, 0, 70, 40000, true, 406791558},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.item << " x" << c.count << (c.sell ? " in" : " out") << " at " << c.stock);
    cl_Market::t_Item& record = *market->GetItemInfo(c.item);
    record.notTraded = 0;
    record.labourBase = record.labour = c.labour;
    record.material = c.material;
    record.price = 0.0f;  // a purchase pays its run, not count x price
    record.minStock = record.maxStock = c.nominal;
    cl_Inventory* stock = market->GetInventory(INVENTORY_STD);
    ASSERT_NE(stock, nullptr);
    float quality = 0.0f;
    stock->RemoveItems(c.item, market->GetItemCount(c.item), quality);
    ASSERT_EQ(market->AddGood(c.item, c.stock), c.stock);
    int const price =
        c.sell ? market->GetPriceSell(c.item, c.count) : market->GetPriceBuy(c.item, c.count);
    EXPECT_EQ(price, c.price);
  }
}

// A cut of a price the count makes huge stays the largest whole number instead of wrapping.
TEST_F(MarketTest, HugePricesSaturate) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Market::t_Item& grain = *market->GetItemInfo(kGrain);
  grain.basePrice = grain.price = 3.0e9f;
  EXPECT_EQ(market->GetPriceSell(kGrain, 1), INT32_MAX);
  EXPECT_EQ(market->GetPriceBuy(kGrain, 1), INT32_MAX);
  grain.basePrice = grain.price = 1.0e6f;
  EXPECT_EQ(market->GetPriceSell(kGrain, 5000), INT32_MAX);
  m_pTown->SetItemPrice(kGrain, 1.0e6f, 1.0e6f, 0);
  EXPECT_EQ(market->GetPriceBuy(kGrain, 5000), INT32_MAX);
}

// The nominal stock: a day of history (missing updates estimated from the default demand), at
// least 3.0 and half the demand, raised to the stock of the record's bounds.
TEST_F(MarketTest, NominalStock) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Market::t_Item record;
  EXPECT_EQ(market->CalcNominalStock(99, record), 3.0f) << "no bounds of an unknown item";
  record.defaultDemand = 40.0f;
  EXPECT_EQ(market->CalcNominalStock(99, record), 40.0f) << "no history: a day of demand";
  record.history.assign(144, {0.5f, 2.0f});
  EXPECT_EQ(market->CalcNominalStock(99, record), 72.0f + 20.0f);
  std::vector<cl_Market::t_HistoryEntry> entries(300, {0.0f, 2.0f});
  entries.back().first = 1.0f;
  record.history.assign(entries);
  EXPECT_EQ(market->CalcNominalStock(99, record), 20.0f) << "half the demand";
  entries.front().first = 50.0f;
  record.history.assign(entries);
  EXPECT_EQ(market->CalcNominalStock(99, record), 20.0f) << "only the last day counts";

  float in = 0.0f, out = 0.0f;
  EXPECT_EQ(cl_Market::GetInOut(record, in, out), 0.0f);
  EXPECT_EQ(in, 576.0f);
  EXPECT_EQ(out, 1.0f);
  cl_Market::t_Item& bread = *market->GetItemInfo(kBread);
  bread.defaultDemand = 144.0f;
  bread.history.assign(144, {0.0f, 1.5f});
  EXPECT_EQ(market->GetEstimatedDelivery(kBread), 216 + 72);
  EXPECT_EQ(market->GetEstimatedDelivery(99), 0);

  // The record's bounds, else the item table's (grain: 20 to 70) at the lowest town level.
  cl_Market::t_Item& grain = *market->GetItemInfo(kGrain);
  EXPECT_EQ(market->GetNeedCapacity(kGrain), 20.0f);
  grain.minStock = 30;
  grain.maxStock = 80;
  EXPECT_EQ(market->GetNeedCapacity(kGrain), 30.0f);
  grain.minStock = -1;
  EXPECT_EQ(market->GetNeedCapacity(kGrain), 20.0f) << "minStock -1 takes both of the table";
  // The town's level raises it: (level - 1) x (upper - lower) x 0.2 + lower.
  for (auto const& [level, stock] : std::vector<std::pair<en_CityLevel, float>>{
           {EN_CITYLEVEL_SMALLTOWN, 40.0f}, {EN_CITYLEVEL_IMPERIALCAPITAL, 70.0f}}) {
    m_pTown->SetCityLevel(level);  // its script is not there; the level is set all the same
    ASSERT_EQ(m_pTown->GetCityLevel(), level);
    EXPECT_EQ(market->GetNeedCapacity(kGrain), stock) << level;
  }
  EXPECT_EQ(market->GetNeedCapacity(99), 0.0f);
}

// A history's day sums are the float sums of its newest day in order, bit for bit, whatever
// comes and goes: whole numbers, fractions and values too large to add exactly (which leave the
// kept sums aside until they leave the day), negative ones and zeros of either sign, infinities
// and NaN, through additions, a day's trimming, a shorter trimming, assignments and clearing.
TEST(MarketHistory, TheDaySumsAreTheFloatSumsOfTheNewestDayInOrder) {
  auto plain = [](cl_Market::t_History const& history, bool in) {
    std::size_t const size = history.size();
    std::size_t const first = size > cl_Market::kDayOfUpdates ? size - cl_Market::kDayOfUpdates : 0;
    float sum = 0.0f;
    for (std::size_t i = first; i < size; ++i) sum += in ? history[i].second : history[i].first;
    return sum;
  };
  float const values[] = {0.0f,
                          1.0f,
                          3.0f,
                          -2.0f,
                          -0.0f,
                          0.5f,
                          0.1f,
                          16777216.0f,
                          16777218.0f,
                          1e30f,
                          -16777216.0f,
                          4096.0f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  std::minstd_rand random(2026);
  cl_Market::t_History history;
  for (int step = 0; step < 6000; ++step) {
    uint32_t const kind = static_cast<uint32_t>(random() % 1000);
    // Small whole units, as trade gives them, and in stretches of the run now and then (or
    // often) one from the table.
    uint32_t const odds = std::array<uint32_t, 3>{0, 300, 20}[(step / 700) % 3];
    auto pick = [&] {
      return odds == 0 || random() % odds != 0 ? static_cast<float>(random() % 5)
                                               : values[random() % std::size(values)];
    };
    if (kind < 960) {
      history.emplace_back(pick(), pick());
      if (history.size() > static_cast<std::size_t>(cl_Market::kMaxHistory))
        history.KeepNewest(cl_Market::kDayOfUpdates + 1);
    } else if (kind < 975) {
      history.KeepNewest(static_cast<std::size_t>(random() % 400));
    } else if (kind < 995) {
      std::vector<cl_Market::t_HistoryEntry> entries(random() % 600);
      for (auto& entry : entries) entry = {pick(), pick()};
      history.assign(entries);
    } else {
      history.clear();
    }
    for (bool in : {false, true}) {
      ASSERT_EQ(std::bit_cast<uint32_t>(history.DaySum(in)),
                std::bit_cast<uint32_t>(plain(history, in)))
          << "step " << step << (in ? " in" : " out") << ", " << history.size() << " entries";
    }
  }
  // Whole numbers whose float sum rounds: 2^24 + 1 + 1 stays 2^24 in floats.
  history.assign({{16777216.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}});
  EXPECT_EQ(history.DaySum(false), 16777216.0f);
}

TEST_F(MarketTest, DemandAndDynamicPricing) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  market->SetDefaultDemand(kBread, 17);
  EXPECT_EQ(market->GetDefaultDemand(kBread), 17);
  EXPECT_EQ(market->GetDefaultDemand(99), 0);

  EXPECT_FALSE(market->StartTradingItem(99));
  EXPECT_TRUE(market->StartTradingItem(kBread));
  cl_Market::t_Item const& bread = *market->GetItemInfo(kBread);
  EXPECT_TRUE(bread.dynamic);
  EXPECT_EQ(bread.dynamicMinutes, 1440);
  market->CalcPrices(5);
  EXPECT_TRUE(market->StartTradingItem(kBread));
  EXPECT_EQ(bread.dynamicMinutes, 1435) << "trading while it runs does not extend it";
  for (int update = 0; update < 287; ++update) market->CalcPrices(5);
  EXPECT_TRUE(bread.dynamic);
  EXPECT_EQ(bread.dynamicMinutes, 0);
  market->CalcPrices(5);
  EXPECT_FALSE(bread.dynamic) << "1440 minutes after it started";
}

// The five-minute update: history, the labour share moving a 144th of the gap toward its target,
// the markers and the cleared counters.
TEST_F(MarketTest, FiveMinuteUpdateMovesTheLabourShare) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Market::t_Item& tool = Example(*market);
  tool.labour = 13.0f;
  tool.out = 2.0f;
  tool.in = 1.0f;
  market->CalcPrices(5);
  ASSERT_EQ(tool.history.size(), 1u);
  EXPECT_EQ(tool.history[0], cl_Market::t_HistoryEntry(2.0f, 1.0f));
  EXPECT_EQ(tool.labourTarget, 10.0f) << "not dynamic: the base";
  EXPECT_EQ(tool.labour, 13.0f + (10.0f - 13.0f) * 0.0069444445f);
  EXPECT_EQ(tool.price, tool.labour + 5.0f);
  EXPECT_EQ(tool.lastPrice, 15.0f);
  EXPECT_EQ(tool.buyInPrice, 25.0f) << "one unit in at stock 0";
  EXPECT_EQ(tool.out, 0.0f);
  EXPECT_EQ(tool.in, 0.0f);
  EXPECT_EQ(tool.stock, 0.0f);
  EXPECT_EQ(tool.nominalStock, 0.0f);

  // Dynamic: the stock ratio (1 + 10) / (1 + 0) is held at 2.0.
  market->StartTradingItem(kTool);
  market->CalcPrices(5);
  EXPECT_EQ(tool.labourTarget, 20.0f);
  // A tiny base labour: the target is never below 1.0.
  tool.labourBase = 0.1f;
  market->CalcPrices(5);
  EXPECT_EQ(tool.labourTarget, 1.0f);
  // Stock far above nominal (the ratio held at 0.5).
  tool.labourBase = 10.0f;
  market->AddGood(kTool, 40);
  market->CalcPrices(5);
  EXPECT_EQ(tool.labourTarget, 5.0f);

  // Not-traded records are left alone.
  cl_Market::t_Item const& cow = *market->GetItemInfo(kCow);
  EXPECT_TRUE(cow.history.empty());
  EXPECT_EQ(cow.lastPrice, 0.0f);
}

TEST_F(MarketTest, TheHistoryIsTrimmedToADayAndOneUpdate) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Market::t_Item const& bread = *market->GetItemInfo(kBread);
  for (int update = 0; update < 576; ++update) market->CalcPrices(5);
  EXPECT_EQ(bread.history.size(), 576u);
  market->CalcPrices(5);
  EXPECT_EQ(bread.history.size(), 289u);
}

// Spoilage only above 1.3 x the greater of 5 and the nominal stock, drawn at its two lines.
TEST_F(MarketTest, StockFarAboveNominalSpoils) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  Example(*market);  // nominal 10: the limit is 13
  market->AddGood(kTool, 13);
  int const before = StartSyncLog();
  market->CalcPrices(5);
  EXPECT_EQ(DrawLines(before), std::vector<int>{}) << "at the limit nothing spoils";

  // 1,000 pieces: (1000 - 13) / 1000 is 98 %: a draw below 98 takes a unit, then the second draw.
  market->AddGood(kTool, 987);
  int total = 0;
  for (int update = 0; update < 20; ++update) {
    int const since = StartSyncLog();
    int const stock = market->GetItemCount(kTool);
    market->CalcPrices(5);
    std::vector<int> const lines = DrawLines(since);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], 1109);
    if (lines.size() == 2) {
      EXPECT_EQ(lines[1], 1116);
      EXPECT_EQ(market->GetItemCount(kTool), stock - 1);
    } else {
      EXPECT_EQ(market->GetItemCount(kTool), stock);
    }
    total += stock - market->GetItemCount(kTool);
  }
  EXPECT_GT(total, 15);
}

// The unit coming in is priced at the stock the update leaves, after any spoilage: with a large
// labour share every unit of stock moves the price.
TEST_F(MarketTest, TheBuyInPriceMeetsTheStockLeftAfterSpoilage) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Market::t_Item& tool = Example(*market);  // nominal 10: the limit is 13
  tool.labourBase = 1000.0f;
  market->AddGood(kTool, 20);
  int spoiled = 0;
  for (int update = 0; update < 40; ++update) {
    int const stock = market->GetItemCount(kTool);
    market->CalcPrices(5);
    spoiled += stock - market->GetItemCount(kTool);
    EXPECT_EQ(tool.buyInPrice, static_cast<float>(market->GetPriceSell(kTool, 1))) << update;
  }
  EXPECT_GT(spoiled, 0);
}

// The demand from the town's needs: the goods and what they are made of, smithy goods at least
// 3.0, doubled, the special good at least 5.0; a first demand fills the stock by the kind of
// goods, drawn at its line; the demand is the amount rounded.
TEST_F(MarketTest, HourlyDemandFromTheTownsNeeds) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Need* need = m_spWorld->GetNeedClass();
  ASSERT_NE(need, nullptr);
  // Bread takes one grain a loaf in runs of two, nails one grain, a ring three grains: 9 grain.
  need->SetNeededItems(
      m_pTown->GetID(),
      {{kBread, 4.0f}, {kNails, 1.0f}, {kRing, 2.0f}, {kHerbs, 0.5f}, {kSalt, 1.0f}});
  market->AddGood(kBread, 2);
  int const before = StartSyncLog();
  market->UpdateNeeds();
  EXPECT_EQ(DrawLines(before), std::vector<int>(5, 868)) << "grain, bread, ring, herbs, salt";
  struct st_Case {
    int item;
    int demand;
    int lowest, highest;  // the stock the fill leaves
  };
  for (st_Case const c : std::vector<st_Case>{{kGrain, 18, 27, 44},
                                              {kBread, 8, 5, 7},
                                              {kNails, 6, 0, 0},
                                              {kRing, 4, 0, 1},
                                              {kHerbs, 1, 1, 2},
                                              {kSalt, 5, 7, 12}}) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(market->GetDefaultDemand(c.item), c.demand);
    EXPECT_GE(market->GetItemCount(c.item), c.lowest);
    EXPECT_LE(market->GetItemCount(c.item), c.highest);
  }
  // Later demands fill nothing.
  int const grain = market->GetItemCount(kGrain);
  int const again = StartSyncLog();
  market->UpdateNeeds();
  EXPECT_EQ(DrawLines(again), std::vector<int>{});
  EXPECT_EQ(market->GetItemCount(kGrain), grain);

  // A fill too large for an int is held at the largest, and the stock fills up.
  market->SetDefaultDemand(kHerbs, 0);
  need->SetNeededItems(m_pTown->GetID(), {{kHerbs, 1.0e9f}});
  market->UpdateNeeds();
  EXPECT_GT(market->GetItemCount(kHerbs), 1000000);

  // A trading post has no citizens' demand.
  m_pTown->SetKontor(true);
  need->SetNeededItems(m_pTown->GetID(), {{kBread, 50.0f}});
  market->UpdateNeeds();
  EXPECT_EQ(market->GetDefaultDemand(kBread), 8);
}

// A good whose ID no inventory slot takes (1260 and above) is demanded like any other: its first
// fill is drawn at its line and refused by the stock with a log line.
class MarketBeyondTheSlots : public MarketTest {
 protected:
  static constexpr int kPearl = 1300;  // need, food of the destitute
  std::string Sql() const override {
    return std::string(kSql) +
           "INSERT INTO Items VALUES (1300, 'Pearl', 3, 2, 4, 1, 1, 1.0, 9.0, 1.0, 0, 0, 0, 1.0, "
           "0, 0, 0, 0, 0, 0, 0);\n";
  }
};

TEST_F(MarketBeyondTheSlots, AGoodNoSlotTakesIsDemandedAndItsFillLogged) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  ASSERT_NE(market->GetItemInfo(kPearl), nullptr);
  m_spWorld->GetNeedClass()->SetNeededItems(m_pTown->GetID(), {{kPearl, 3.0f}});
  yarvo::services::cl_LogCapture log;
  int const before = StartSyncLog();
  market->UpdateNeeds();
  EXPECT_EQ(DrawLines(before), std::vector<int>{868});
  EXPECT_EQ(market->GetDefaultDemand(kPearl), 6);
  EXPECT_EQ(market->GetItemCount(kPearl), 0);
  bool logged = false;
  for (auto const& record : log.GetRecords())
    logged = logged || record.m_Text == "Invalid Item added: 1300";
  EXPECT_TRUE(logged);
}

// The hour runs the market script, "GameStart" in the game's first hour and "PingHour" later,
// then the demand update.
TEST_F(MarketTest, TheHourRunsTheMarketScript) {
  UseScripts();
  std::filesystem::path const script = m_User / "scripts" / "City" / "MarketPingHour.lua";
  std::filesystem::create_directories(script.parent_path());
  std::ofstream(script)
      << "function GameStart() markettrace = (markettrace or '') .. 'GameStart;' end\n"
         "function PingHour() markettrace = (markettrace or '') .. 'PingHour;' end\n";
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  m_spWorld->GetNeedClass()->SetNeededItems(m_pTown->GetID(), {{kBread, 4.0f}});
  m_spWorld->SetStarttime(m_spWorld->GetGametime() - 0.5f);
  market->PingHour();
  m_spWorld->SetStarttime(m_spWorld->GetGametime() - 1.0f);
  market->FillStock();
  auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  auto probe = mgr->StartStringScript("function probe_market() return markettrace or '' end",
                                      "probe_market", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  yarvo::kernel::cl_String text;
  ASSERT_TRUE(probe && probe->GetReturnValue(value) && value.GetString(text) && text.GetBuffer());
  EXPECT_STREQ(text.GetBuffer(), "GameStart;PingHour;");
  EXPECT_EQ(market->GetDefaultDemand(kBread), 8);
}

// The sample world's market script has both functions, and they run without error.
TEST_F(MarketTest, TheSampleMarketScriptRuns) {
  UseScripts();
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  yarvo::kernel::cl_String const file = "City/MarketPingHour.lua";
  EXPECT_TRUE(market->RunScriptUnscheduled(file, "GameStart", nullptr, nullptr));
  EXPECT_TRUE(market->RunScriptUnscheduled(file, "PingHour", nullptr, nullptr));
}

TEST_F(MarketTest, Stands) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  cl_Building* plain = Stand(0);
  cl_Building* harbour = Stand(kHarbourProto);
  cl_Building* stand = Stand(kStandProto);
  ASSERT_TRUE(plain && harbour && stand);
  EXPECT_EQ(market->GetRandomMarketBuilding(), nullptr);
  EXPECT_EQ(market->GetFirstMarketBuilding(true), nullptr);
  EXPECT_EQ(market->GetFirstMarketBuilding(false), nullptr);

  market->AddMarketBuilding(harbour);
  market->AddMarketBuilding(stand);
  market->AddMarketBuilding(harbour);
  market->AddMarketBuilding(plain);
  ASSERT_EQ(market->GetMarketBuildingCnt(), 3);
  EXPECT_EQ(market->GetMarketBuilding(0), harbour);
  EXPECT_EQ(market->GetMarketBuilding(2), plain);
  EXPECT_EQ(market->GetMarketBuilding(3), nullptr);
  EXPECT_EQ(market->GetMarketBuilding(-1), nullptr);
  EXPECT_EQ(market->GetFirstMarketBuilding(true), harbour);
  EXPECT_EQ(market->GetFirstMarketBuilding(false), stand);
  market->RemoveMarketBuilding(stand);
  EXPECT_EQ(market->GetFirstMarketBuilding(false), plain)
      << "a building without record is no harbour";

  int const before = StartSyncLog();
  cl_Building* drawn = market->GetRandomMarketBuilding();
  EXPECT_EQ(DrawLines(before), std::vector<int>{885});
  EXPECT_TRUE(drawn == harbour || drawn == plain);
}

// A moving object whose loading distance the cases choose.
class cl_MoverDouble : public cl_MovingSimObject {
 public:
  yarvo::st_ObjectCreateStruct* GetCreateStruct() const override;
  float GetLoadingDistance() const override { return m_Reach; }
  float m_Reach = 200.0f;
};
yarvo::cl_Root* MakeMover() { return new cl_MoverDouble(); }
yarvo::st_ObjectCreateStruct g_MoverCS("cl_MarketTestMover", &MakeMover, &cl_MovingSimObject::m_cs,
                                       0);
yarvo::st_ObjectCreateStruct* cl_MoverDouble::GetCreateStruct() const { return &g_MoverCS; }

// In reach: outdoors, 800 from where a moving object stops before a stand, or within the
// object's own loading distance of a stand.
TEST_F(MarketTest, LoadingDistance) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  EXPECT_TRUE(market->IsInLoadingDistance(nullptr));
  auto* stand = Stand<cl_MarketStand>(kStandProto, "cl_MarketStand");
  ASSERT_NE(stand, nullptr);
  stand->SetPosition({0.0f, 0.0f, 0.0f});
  stand->m_Stop = {1000.0f, 0.0f, 0.0f};
  market->AddMarketBuilding(stand);

  auto* cart = Make<cl_MoverDouble>("cl_MarketTestMover");
  auto* crate = Make();
  ASSERT_TRUE(cart && crate);
  cart->SetMoveArea(m_spTerrain, false);
  crate->SetMoveArea(m_spTerrain, false);
  struct st_Case {
    cl_OrvelObject* object;
    float x;
    float reach;
    bool in;
  };
  for (st_Case const c :
       std::vector<st_Case>{{cart, 1799.0f, 200.0f, true},    // near the stop
                            {cart, 1800.0f, 200.0f, false},   // 800 away
                            {cart, -199.0f, 200.0f, true},    // near the stand
                            {cart, -300.0f, 400.0f, true},    // its own reach
                            {crate, 1500.0f, 200.0f, false},  // no stop of its own
                            {crate, 150.0f, 200.0f, true}}) {
    c.object->SetPosition({c.x, 0.0f, 0.0f});
    if (c.object == cart) cart->m_Reach = c.reach;
    EXPECT_EQ(market->IsInLoadingDistance(c.object), c.in) << c.x;
  }
  crate->SetMoveArea(stand, false);
  crate->SetPosition({0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(market->IsInLoadingDistance(crate)) << "indoors";
}

// The town's search for the cheapest seller: a shop at the market's price keeps the sale, a
// cheaper market takes it, a market that refuses the goods or lacks them takes none.
TEST_F(MarketTest, TheMarketCompetesWithTheTownsShops) {
  cl_Market* market = TownMarket();
  ASSERT_NE(market, nullptr);
  Example(*market);
  market->AddGood(kTool, 10);
  int const marketPrice = market->GetPriceBuy(kTool, 3);
  ASSERT_EQ(marketPrice, 53);
  yarvo::kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Proto", kBakeryProto);
  auto* shop = yarvo::DynamicCast<cl_PricedShop>(
      static_cast<yarvo::cl_Root*>(m_spWorld->CreateNewObject("cl_PricedShop", &properties)));
  ASSERT_NE(shop, nullptr);
  m_pTown->GetBuildings()->AddChild(*shop);
  cl_SmartPointer<cl_Inventory> shelf = new cl_Inventory();
  shop->AddInventory(shelf, INVENTORY_SELL);
  shelf->AddItems(kTool, 5, 0.0f);
  cl_OrvelObject* buyer = Make();

  struct st_Case {
    int shopPrice;
    bool frozen;
    int count;
    cl_OrvelObject* seller;
    int price;
  };
  for (st_Case const c :
       std::vector<st_Case>{{53, false, 3, shop, 53},
                            {54, false, 3, market, 53},
                            {54, true, 3, shop, 54},
                            {100, false, 5, market, market->GetPriceBuy(kTool, 5)},
                            {100, false, 11, nullptr, 0}}) {
    shop->m_Price = c.shopPrice;
    if (c.frozen) {
      market->SetValueInt("_SALE_FREEZED_2", 1);
    } else {
      market->RemoveProperty("_SALE_FREEZED_2");
    }
    int price = -99;
    EXPECT_EQ(m_pTown->GetSeller(buyer, kTool, c.count, price), c.seller)
        << c.shopPrice << " " << c.count;
    EXPECT_EQ(price, c.price);
  }
}

// Save, load into a fresh world, save: the same bytes, and the loaded market prices alike.
TEST_F(MarketTest, TheRecordRoundTripsThroughAWorld) {
  auto* market = Make<cl_Market>("cl_Market");
  ASSERT_NE(market, nullptr);
  market->GameStart();
  Example(*market);
  market->AddGood(kTool, 4);
  market->StartTradingItem(kTool);
  market->SetDefaultDemand(kBread, 12);
  for (int update = 0; update < 3; ++update) market->CalcPrices(5);
  market->GetItemInfo(kTool)->out = 2.5f;
  market->GetItemInfo(kTool)->reserved = 0.25f;
  cl_Building* harbour = Stand(kHarbourProto);
  cl_Building* stand = Stand(kStandProto);
  market->AddMarketBuilding(harbour);
  market->AddMarketBuilding(stand);

  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  auto* copy = yarvo::DynamicCast<cl_Market>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(market->GetID())));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetItems().size(), market->GetItems().size());
  cl_Market::t_Item const& tool = *copy->GetItemInfo(kTool);
  cl_Market::t_Item const& was = *market->GetItemInfo(kTool);
  EXPECT_EQ(tool.history, was.history);
  EXPECT_EQ(tool.labour, was.labour);
  EXPECT_EQ(tool.out, 2.5f);
  EXPECT_EQ(tool.reserved, 0.25f);
  EXPECT_TRUE(tool.dynamic);
  EXPECT_EQ(tool.dynamicMinutes, 1425);
  EXPECT_EQ(tool.minStock, 10);
  EXPECT_EQ(tool.type, ITEM_TYPE_INTERSTAGEPRODUCT) << "from the item table";
  EXPECT_EQ(copy->GetDefaultDemand(kBread), 12);
  ASSERT_EQ(copy->GetMarketBuildingCnt(), 2);
  EXPECT_EQ(copy->GetMarketBuilding(0)->GetID(), harbour->GetID());
  again->Exit();
}

// Records of the older layouts, written behind the game object's own record as those builds did.
TEST_F(MarketTest, OlderRecordsLoadAsTheirVersionsWrote) {
  struct st_Case {
    unsigned version;
    bool oldestWorld;
  };
  for (st_Case const c :
       std::vector<st_Case>{{4, false}, {5, false}, {6, false}, {7, false}, {8, true}}) {
    SCOPED_TRACE("version " + std::to_string(c.version) +
                 (c.oldestWorld ? " of a world before 23" : ""));
    auto* old = Make<cl_OldMarket>("cl_OldMarket");
    ASSERT_NE(old, nullptr);
    cl_OldMarket::ms_Version = c.version;
    cl_OldMarket::ms_OldestWorld = c.oldestWorld;
    unsigned const marketVersion = cl_Market::m_cs.m_ClassVersion;
    unsigned const worldVersion = cl_OrvelWorld::m_cs.m_ClassVersion;
    cl_Market::m_cs.m_ClassVersion = c.version;
    if (c.oldestWorld) cl_OrvelWorld::m_cs.m_ClassVersion = 22;
    std::vector<unsigned char> const bytes = worldsave::SaveWorld(*m_spWorld);
    cl_Market::m_cs.m_ClassVersion = marketVersion;
    cl_OrvelWorld::m_cs.m_ClassVersion = worldVersion;

    bool loaded = false;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(bytes, &loaded);
    if (c.oldestWorld) {
      // A world before version 29 keeps its action's data in place, which this build cannot read
      // until the action comes: the load fails whole instead of reading on behind a misread world.
      EXPECT_FALSE(loaded);
      if (again) again->Exit();
      continue;
    }
    ASSERT_TRUE(loaded);
    auto* market = yarvo::DynamicCast<cl_Market>(
        static_cast<yarvo::cl_Root*>(again->GetObjectByID(old->GetID())));
    ASSERT_NE(market, nullptr);
    cl_Market::t_Item const* record = market->GetItemInfo(kCow);
    if (c.version == 4) {
      EXPECT_TRUE(market->GetItems().empty()) << "nothing read";
      again->Exit();
      continue;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(market->GetItems().size(), 1u);
    EXPECT_EQ(record->basePrice, 12.0f);
    EXPECT_EQ(record->defaultDemand, 4.0f);
    EXPECT_EQ(record->notTraded, 0);
    EXPECT_EQ(record->type, ITEM_TYPE_ANIMAL);
    EXPECT_EQ(record->minStock, -1);
    EXPECT_EQ(record->maxStock, -1);
    EXPECT_EQ(record->dynamic, c.version == 7);
    EXPECT_EQ(record->dynamicMinutes, c.version == 7 ? 600 : 0);
    if (c.oldestWorld) {
      EXPECT_TRUE(record->history.empty());
      EXPECT_EQ(record->labour, 0.0f);
      EXPECT_EQ(record->price, 0.0f);
    } else {
      EXPECT_EQ(record->labourBase, 10.0f);
      EXPECT_EQ(record->reserved, 0.5f);
      EXPECT_EQ(record->labour, 11.0f);
      EXPECT_EQ(record->material, 5.0f);
      EXPECT_EQ(record->labourTarget, 10.5f);
      EXPECT_EQ(record->buyInPrice, 14.0f);
      EXPECT_EQ(record->price, 16.0f);
      EXPECT_EQ(record->stock, 30.0f);
      EXPECT_EQ(record->nominalStock, 40.0f);
    }
    if (c.version == 5) {
      EXPECT_EQ(record->out, 0.0f);
      EXPECT_EQ(record->lastBuyInPrice, 14.0f);
      EXPECT_EQ(record->lastPrice, 16.0f);
      EXPECT_EQ(record->history,
                (std::vector<cl_Market::t_HistoryEntry>{{1.0f, 2.0f}, {3.0f, 4.0f}}));
    } else if (!c.oldestWorld) {
      EXPECT_EQ(record->out, 2.0f);
      EXPECT_EQ(record->in, 3.0f);
      EXPECT_EQ(record->lastBuyInPrice, 13.0f);
      EXPECT_EQ(record->lastPrice, 15.0f);
      EXPECT_EQ(record->history, (std::vector<cl_Market::t_HistoryEntry>{{1.0f, 2.0f}}));
    }
    again->Exit();
  }
  cl_OldMarket::ms_Version = 8;
  cl_OldMarket::ms_OldestWorld = false;
}

// A damaged record fails whole: a negative (untagged) count of records, history pairs or stands,
// or a count the bytes cannot hold, leaves the market without any of it.
TEST_F(MarketTest, ADamagedRecordFailsWhole) {
  auto* market = Make<cl_Market>("cl_Market");
  ASSERT_NE(market, nullptr);
  // Without history: a negative count there, if taken for none, would read on in step.
  market->CreateItemInfo(cl_OrvelWorld::GetItemInfo(kSalt));
  std::vector<unsigned char> const plain = worldsave::SaveWorld(
      *m_spWorld, yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  // One record of item 61.
  std::vector<unsigned char> const start = {0x01, 0x00, 0x00, 0xCA, kSalt, 0x00, 0x00, 0x00};
  auto const at = std::search(plain.begin(), plain.end(), start.begin(), start.end());
  ASSERT_NE(at, plain.end());
  std::size_t const records = static_cast<std::size_t>(at - plain.begin());
  std::size_t const history = records + 4 + 4 + 77;
  std::size_t const stands = history + 4;
  ASSERT_EQ(yarvo::platform::os::GetLE32(plain.data() + history), 0xCA000000u);
  ASSERT_EQ(yarvo::platform::os::GetLE32(plain.data() + stands), 0xCA000000u);
  struct st_Case {
    char const* what;
    std::size_t at;
    uint32_t count;
  };
  for (st_Case const c : std::vector<st_Case>{{"records negative", records, 0xFFFFFFFFu},
                                              {"records beyond the bytes", records, 0xCA0FFFFFu},
                                              {"history negative", history, 0xFFFFFFFFu},
                                              {"history beyond the bytes", history, 0xCA0FFFFFu},
                                              {"stands negative", stands, 0xFFFFFFFFu},
                                              {"stands beyond the bytes", stands, 0xCA0FFFFFu}}) {
    std::vector<unsigned char> damaged = plain;
    yarvo::platform::os::PutLE32(damaged.data() + c.at, c.count);
    bool loaded = false;
    cl_SmartPointer<yarvo::playcore::cl_SimWorld> broken = worldsave::LoadWorld(damaged, &loaded);
    ASSERT_NE(broken, nullptr) << c.what;
    auto* copy = yarvo::DynamicCast<cl_Market>(
        static_cast<yarvo::cl_Root*>(broken->GetObjectByID(market->GetID())));
    EXPECT_FALSE(loaded) << c.what;
    if (copy) {
      EXPECT_TRUE(copy->GetItems().empty()) << c.what;
    }
    broken->Exit();
  }
}

// Two worlds of one seed run two game days of a town's market: spoilage of stock far above
// nominal, the first demands filling the stock, dynamic pricing. Their sync logs are equal, and
// every kind of draw is in them.
TEST_F(MarketTest, TwoWorldsOfOneSeedKeepTheirMarketsInStep) {
  auto run = [&](std::vector<std::unique_ptr<int[]>>& ballast) {
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    EXPECT_TRUE(world->Init());
    world->SetRandomSeed(4711);
    cl_SmartPointer<yarvo::playcore::cl_SimObject> terrain =
        yarvo::DynamicCast<yarvo::playcore::cl_SimObject>(
            yarvo::cl_ClassRegistrar::CreateObject("cl_Terrain"));
    terrain->SetName("Terrain");
    terrain->SetID(world->GetNextObjectID());
    world->AddChild(*terrain);
    std::vector<cl_Market*> markets;
    for (int town = 0; town < 3; ++town) {
      // Other allocations between the objects, so that the two worlds' objects lie elsewhere.
      ballast.emplace_back(new int[static_cast<std::size_t>(1 + town * 577)]);
      auto* settlement = yarvo::DynamicCast<cl_Settlement>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Settlement", nullptr)));
      yarvo::kernel::cl_PropertyHolder properties;
      properties.SetValueString("Name", "Market");
      auto* market = yarvo::DynamicCast<cl_Market>(
          static_cast<yarvo::cl_Root*>(world->CreateNewObject("cl_Market", &properties)));
      EXPECT_TRUE(settlement && market);
      if (!settlement || !market) return std::vector<unsigned char>{};
      settlement->AddChild(*market);
      market->SetSettlement(settlement);
      market->GameStart();
      market->AddGood(kGrain, 400 + 50 * town);
      market->AddGood(kHerbs, 300);
      market->StartTradingItem(kBread);
      market->StartTradingItem(kRing);
      world->GetNeedClass()->SetNeededItems(
          settlement->GetID(),
          {{kBread, 3.0f + town}, {kRing, 1.0f}, {kNails, 2.0f}, {kSalt, 1.0f}});
      markets.push_back(market);
    }
    yarvo::services::cl_SyncLogger::GetInstance()->Reset();
    int const since = StartSyncLog();
    for (int minute = 0; minute < 2 * 1440; ++minute) world->ProcessUpdate(0.0f, 1.0f);
    EXPECT_EQ(world->GetTime().GetTotal(), 2 * 1440);
    std::vector<int> const lines = DrawLines(since);
    for (int line : {868, 1109, 1116})
      EXPECT_NE(std::count(lines.begin(), lines.end(), line), 0) << line;
    EXPECT_LT(markets[0]->GetItemCount(kGrain), 400) << "spoiled";
    auto* log = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream bytes;
    log->WriteLog(bytes, since + 1, log->GetLastID() - since);
    world->Exit();
    return std::vector<unsigned char>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  };
  std::vector<std::unique_ptr<int[]>> ballast;
  std::vector<unsigned char> const first = run(ballast);
  std::vector<unsigned char> const second = run(ballast);
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace objtest
