// Goods against money: every result of the market's transfer, the lowering of a count to what
// the buyer can pay, the bargaining bonus between owners with its bookings and amounts shown, the
// market's counters, and the bargaining discount of a home's owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldSavegame.h"

#include "EconomyWorld.h"

#include "HudDouble.h"
#include "ItemTableFixture.h"
#include "OrvelWorldFixture.h"
#include "PricedShop.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/TextSystem.h"
#include "services/MemStream.h"
#include "services/Random.h"
#include "services/SyncLogger.h"

namespace worldtest {

using objtest::cl_PricedShop;

// The market's bargaining over a home owner's price, reached as its subclasses reach it.
class cl_BargainingMarket : public cl_Market {
 public:
  using cl_Market::CalcBargainingDiscount;
};

namespace {

using huddouble::cl_HudDouble;

using economytest::kCow;
using economytest::kGrain;
using economytest::kTool;

// One transfer's arguments.
struct st_Call {
  cl_OrvelObject* actor = nullptr;
  cl_OrvelObject* buyer = nullptr;
  cl_OrvelObject* seller = nullptr;
  en_InventoryType source = INVENTORY_STD;
  en_InventoryType dest = INVENTORY_STD;
  int item = kGrain;
  int count = 1;
  bool allOrNothing = false;
  bool checkRange = false;
};

class TransferTest : public OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    MakeDatabase(economytest::EconomyTablesSql());
    i_GLImpactHolder::ResetDefaultLookup();
    cl_OrvelWorld::FillProductInfo();
    ASSERT_TRUE(kernel::cl_Core::GetInstance()->RegisterNode(*m_spWorld, "\\World"));
    m_Hud = cl_HudDouble::Attach(*m_spGame);
    playcore::cl_TextSystem::GetInstance()->SetParser(new cl_OrvelTextParser());
    m_spTerrain = economytest::AddTerrain(*m_spWorld);
    ASSERT_NE(m_spTerrain, nullptr);
    m_pTown = Make<cl_Settlement>("cl_Settlement");
    ASSERT_NE(m_pTown, nullptr);
    m_pMarket = AddMarket(*m_pTown);
    ASSERT_NE(m_pMarket, nullptr);
    m_pMarket->AddGood(kGrain, 50);
    m_pMarket->AddGood(kTool, 40);
    m_pPlayer = NewDynasty(1000.0f);
    m_spWorld->SetLocalPlayerDynastyId(m_pPlayer->GetID());
    m_pRival = NewDynasty(1000.0f);
  }
  void TearDown() override {
    i_GLImpactHolder::ResetDefaultLookup();
    playcore::cl_TextSystem::GetInstance()->SetParser(nullptr);
    kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    m_Hud = nullptr;
    m_spTerrain = nullptr;
    services::cl_SyncLogger::GetInstance()->SetActive(false);
    services::cl_SyncLogger::SetGlobalActive(false);
    OrvelWorldFixture::TearDown();
  }

  template <class T>
  T* Make(char const* className) {
    return yarvo::DynamicCast<T>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
  }
  cl_Market* AddMarket(cl_Settlement& town, bool records = true) {
    return economytest::AddMarket(*m_spWorld, town, records);
  }
  cl_Dynasty* NewDynasty(float money) {
    auto* dynasty = Make<cl_Dynasty>("cl_Dynasty");
    EXPECT_NE(dynasty, nullptr);
    dynasty->SetPlayer(true);
    dynasty->ChangeMoney(money, "Start", true);
    return dynasty;
  }
  // A building of the dynasty outside its list of buildings, where its carts belong.
  cl_Building* Depot(cl_Dynasty* dynasty) {
    auto* depot = Make<cl_Building>("cl_Building");
    EXPECT_NE(depot, nullptr);
    if (depot) depot->SetDynasty(dynasty);
    return depot;
  }
  // A party of the dynasty in the town; a building joins the dynasty's buildings.
  template <class T = cl_Building>
  T* Party(cl_Dynasty* dynasty, char const* className = "cl_Building") {
    T* party = Make<T>(className);
    EXPECT_NE(party, nullptr);
    if (!party) return nullptr;
    if (auto* building = yarvo::DynamicCast<cl_Building>(static_cast<cl_Root*>(party))) {
      dynasty->AddBuilding(*building);
    } else {
      party->SetDynasty(dynasty);
    }
    // A cart pays through the building it belongs to.
    if (auto* cart = yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(party)))
      cart->SetHome(Depot(dynasty));
    party->SetSettlement(m_pTown);
    return party;
  }
  // A shop of the dynasty asking `price` for whatever it sells, holding `grain`, owned by a sim
  // whose bargaining is `skill`.
  cl_PricedShop* Shop(cl_Dynasty* dynasty, int price, int grain, int skill) {
    auto* shop = Party<cl_PricedShop>(dynasty, "cl_PricedShop");
    shop->m_Price = price;
    shop->GetInventory(INVENTORY_STD)->AddItems(kGrain, grain, 0.0f);
    Owner(shop, skill);
    return shop;
  }
  // A sim whose bargaining is `skill`, owning the building.
  cl_Sim* Owner(cl_Building* building, int skill) {
    auto* sim = Make<cl_Sim>("cl_Sim");
    EXPECT_NE(sim, nullptr);
    sim->MakeCharacterSystem()->SetSkillValue(cl_CharacterSystem::kSkillBargaining, skill);
    building->SetOwnerSim(sim);
    return sim;
  }
  // A seed under which the world's next draw below 100 is (or is not) below 10.
  void SeedFirstDraw(bool below10) {
    for (unsigned seed = 1;; ++seed) {
      services::cl_Random peek(seed);
      if ((peek.Rand(100) < 10) == below10) {
        m_spWorld->SetRandomSeed(seed);
        return;
      }
    }
  }
  static en_TransferResult Run(st_Call const& c, int* moved = nullptr, int* paid = nullptr) {
    return cl_Market::Transfer(c.actor, c.buyer, c.seller, c.source, c.dest, c.item, c.count,
                               c.allOrNothing, moved, paid, c.checkRange);
  }
  static float Money(cl_Dynasty* dynasty) { return dynasty->GetMoney(); }
  static float Booked(cl_Dynasty* dynasty, char const* name) {
    float value = 0.0f;
    dynasty->GetValueFloat(name, value);
    return value;
  }
  // The messages of the type shown, as "object ID: text with its whole-number arguments".
  std::vector<std::string> Shown(int type = cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL) const {
    std::vector<std::string> shown;
    for (auto const& event : m_Hud->m_Events) {
      if (event->m_Type != type) continue;
      auto* text = yarvo::DynamicCast<playcore::i_TextObject>(event->m_spObject.Get());
      std::string line = std::to_string(event->GetValueInt("ObjectID")) + ": ";
      if (!text) {
        shown.push_back(line + "(none)");
        continue;
      }
      line += text->GetLocalizedText().ToUtf8().GetBuffer();
      for (services::cl_Variant const& param : text->GetParams()) {
        int value = 0;
        if (param.GetInt32(value)) line += " " + std::to_string(value);
      }
      shown.push_back(line);
    }
    return shown;
  }

  cl_SmartPointer<cl_HudDouble> m_Hud;
  cl_SmartPointer<playcore::cl_SimObject> m_spTerrain;
  cl_Settlement* m_pTown = nullptr;
  cl_Market* m_pMarket = nullptr;
  cl_Dynasty* m_pPlayer = nullptr;
  cl_Dynasty* m_pRival = nullptr;
};

// One case per result code; a refusal leaves both outputs at 0 and changes no money, stock or
// counter.
TEST_F(TransferTest, EveryResultCode) {
  auto* home = Party(m_pPlayer);
  auto* foreign = Party(m_pRival);
  auto* stranger = Party(m_pPlayer);  // without settlement below
  stranger->SetSettlement(nullptr);
  auto* lonely = Party<cl_Cart>(m_pPlayer, "cl_Cart");
  lonely->SetSettlement(nullptr);
  auto* worldless = new cl_Building();
  cl_SmartPointer<cl_Building> keepWorldless = worldless;
  auto* full = Party(m_pPlayer);
  full->GetInventory(INVENTORY_STD)->SetMaxSlotCnt(1);
  full->GetInventory(INVENTORY_STD)->AddItems(kTool, 6, 0.0f);
  auto* picky = Party(m_pPlayer);
  picky->GetInventory(INVENTORY_STD)->SetSlotCapacity(EN_CAPACITY_WEIGHT, 0);
  auto* holder = Party(m_pPlayer);
  holder->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);
  auto* empty = Party(m_pPlayer);
  foreign->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);
  auto* poor = Party(NewDynasty(0.0f));
  auto* almostPoor = Party(NewDynasty(100.0f));  // the price, without the bonus
  auto* bargainer = Shop(m_pRival, 100, 5, 5);
  bargainer->GetOwnerSim()->GetImpactHolder().AddImpact(
      cl_GImpact(46, 200.0f, 0.0f));  // a bonus every time
  Owner(almostPoor, 2);
  cl_Settlement* marketless = Make<cl_Settlement>("cl_Settlement");
  auto* outskirts = Party(m_pPlayer);
  outskirts->SetSettlement(marketless);
  auto* market = m_pMarket;
  // A town whose market has no records yet.
  cl_Settlement* village = Make<cl_Settlement>("cl_Settlement");
  ASSERT_NE(AddMarket(*village, false), nullptr);
  auto* villager = Party(m_pPlayer);
  villager->SetSettlement(village);
  villager->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);

  struct st_Case {
    char const* what;
    st_Call call;
    en_TransferResult result;
  } const cases[] = {
      {"bought", {home, home, market, INVENTORY_STD, INVENTORY_STD, kGrain, 2}, TRANSFER_SUCCESS},
      {"a party without world", {home, home, worldless}, TRANSFER_ERROR_ILLEGAL},
      {"no settlement", {lonely, lonely, stranger}, TRANSFER_ERROR_NO_MARKET},
      {"a settlement without market",
       {outskirts, outskirts, nullptr, INVENTORY_STD, INVENTORY_STD, kGrain, 0},
       TRANSFER_ERROR_NO_MARKET},
      {"the market has no record", {villager, nullptr, villager}, TRANSFER_ERROR_ILLEGAL_ITEM},
      {"out of range",
       {home, home, holder, INVENTORY_STD, INVENTORY_STD, kGrain, 1, false, true},
       TRANSFER_ERROR_OUT_OF_RANGE},
      {"the seller holds none", {home, holder, empty}, TRANSFER_ERROR_NO_ITEM_AT_SOURCE},
      {"the seller has no such inventory",
       {home, home, holder, INVENTORY_SELL, INVENTORY_STD},
       TRANSFER_ERROR_NO_ITEM_AT_SOURCE},
      {"the buyer has no room",
       {full, full, market, INVENTORY_STD, INVENTORY_STD, kGrain, 1},
       TRANSFER_ERROR_NO_SPACE_AT_DEST},
      {"the buyer has no such inventory",
       {home, home, holder, INVENTORY_STD, INVENTORY_EQUIPMENT},
       TRANSFER_ERROR_NO_SPACE_AT_DEST},
      {"another dynasty's goods", {home, home, foreign}, TRANSFER_ERROR_ACCESS_DENIED},
      {"not all of it",
       {home, home, holder, INVENTORY_STD, INVENTORY_STD, kGrain, 5, true},
       TRANSFER_ERROR_NOT_COMPLETE_TRANSFER},
      {"no money", {poor, poor, market}, TRANSFER_ERROR_NOT_ENOUGH_MONEY},
      {"the bonus makes it too dear",
       {almostPoor, almostPoor, bargainer},
       TRANSFER_ERROR_NOT_ENOUGH_MONEY},
      {"the buyer does not take it", {picky, picky, market}, TRANSFER_ERROR_INVALID_ITEM},
      {"a negative count",
       {home, home, market, INVENTORY_STD, INVENTORY_STD, kGrain, -3},
       TRANSFER_ERROR_ILLEGAL},
  };
  for (st_Case const& c : cases) {
    float const buyerMoney = c.call.buyer ? c.call.buyer->GetMoney() : 0.0f;
    float const sellerMoney = c.call.seller ? c.call.seller->GetMoney() : 0.0f;
    cl_Market::t_Item const grain = *m_pMarket->GetItemInfo(kGrain);
    int const stock = m_pMarket->GetItemCount(kGrain);
    int moved = -1, paid = -1;
    EXPECT_EQ(Run(c.call, &moved, &paid), c.result) << c.what;
    if (c.result == TRANSFER_SUCCESS) continue;
    EXPECT_EQ(moved, 0) << c.what;
    EXPECT_EQ(paid, 0) << c.what;
    if (c.call.buyer) {
      EXPECT_EQ(c.call.buyer->GetMoney(), buyerMoney) << c.what;
    }
    if (c.call.seller) {
      EXPECT_EQ(c.call.seller->GetMoney(), sellerMoney) << c.what;
    }
    EXPECT_EQ(m_pMarket->GetItemCount(kGrain), stock) << c.what;
    EXPECT_EQ(m_pMarket->GetItemInfo(kGrain)->in, grain.in) << c.what;
    EXPECT_EQ(m_pMarket->GetItemInfo(kGrain)->out, grain.out) << c.what;
    EXPECT_EQ(m_pMarket->GetItemInfo(kGrain)->dynamic, grain.dynamic) << c.what;
  }
  EXPECT_EQ(holder->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 3);
  EXPECT_EQ(home->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 2);

  // Buyer and seller of different worlds.
  cl_SmartPointer<cl_OrvelWorld> other = new cl_OrvelWorld();
  other->SetRenderable(false);
  ASSERT_TRUE(other->Init());
  auto* abroad = yarvo::DynamicCast<cl_Building>(
      static_cast<cl_Root*>(other->CreateNewObject("cl_Building", nullptr)));
  ASSERT_NE(abroad, nullptr);
  EXPECT_EQ(Run({home, home, abroad}), TRANSFER_ERROR_ILLEGAL);
  other->Exit();
}

// The count comes down to what the seller holds and what the buyer can pay; all-or-nothing
// refuses instead.
TEST_F(TransferTest, TheCountComesDownToStockAndMoney) {
  auto* seller = Party(m_pPlayer);
  seller->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);
  auto* buyer = Party(m_pPlayer);
  int moved = 0;
  EXPECT_EQ(Run({buyer, buyer, seller, INVENTORY_STD, INVENTORY_STD, kGrain, 5}, &moved),
            TRANSFER_SUCCESS);
  EXPECT_EQ(moved, 3);
  EXPECT_EQ(buyer->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 3);
  EXPECT_EQ(seller->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 0);

  // Ten tools wanted, money for seven at the market's rising prices.
  cl_Dynasty* thrifty = NewDynasty(0.0f);
  auto* shop = Party(thrifty);
  thrifty->ChangeMoney(static_cast<float>(m_pMarket->GetPriceBuy(kTool, 7)), "Start", true);
  ASSERT_LT(thrifty->GetMoney(), m_pMarket->GetPriceBuy(kTool, 8));
  int paid = 0;
  EXPECT_EQ(
      Run({shop, shop, m_pMarket, INVENTORY_STD, INVENTORY_STD, kTool, 10, true}, &moved, &paid),
      TRANSFER_ERROR_NOT_ENOUGH_MONEY);
  int const price7 = m_pMarket->GetPriceBuy(kTool, 7);
  EXPECT_EQ(Run({shop, shop, m_pMarket, INVENTORY_STD, INVENTORY_STD, kTool, 10}, &moved, &paid),
            TRANSFER_SUCCESS);
  EXPECT_EQ(moved, 7);
  EXPECT_EQ(paid, price7);
  EXPECT_EQ(thrifty->GetMoney(), 0.0f);
  EXPECT_EQ(shop->GetInventory(INVENTORY_STD)->GetItemCnt(kTool), 7);
  EXPECT_EQ(m_pMarket->GetItemCount(kTool), 33);
  // What the market sold is worth its price, unit by unit.
  std::vector<float> values;
  shop->GetInventory(INVENTORY_STD)->VisitRecords([&](int, cl_InvItem const& slot) {
    values.push_back(slot.m_Quality);
  });
  EXPECT_EQ(values, std::vector<float>(2, static_cast<float>(price7) / 7.0f));
}

// Lowering a large purchase lands on the count that lowering one unit at a time reaches.
TEST_F(TransferTest, ALargePurchaseMovesWhatLoweringUnitByUnitMoves) {
  constexpr int kWanted = 10000;
  m_pMarket->AddGood(kTool, kWanted);
  cl_Dynasty* thrifty = NewDynasty(0.0f);
  auto* shop = Party(thrifty);
  thrifty->ChangeMoney(static_cast<float>(m_pMarket->GetPriceBuy(kTool, 100)) + 3.0f, "Start",
                       true);
  float const money = thrifty->GetMoney();
  int expected = kWanted;
  while (expected > 1 && static_cast<float>(m_pMarket->GetPriceBuy(kTool, expected)) > money)
    --expected;
  int moved = 0;
  ASSERT_EQ(Run({shop, shop, m_pMarket, INVENTORY_STD, INVENTORY_STD, kTool, kWanted}, &moved),
            TRANSFER_SUCCESS);
  EXPECT_EQ(moved, expected);
  EXPECT_GE(moved, 100);
}

// The bonus: a better seller's owner gets price x difference % at a draw below ten; both book it
// apart, both see it; a ship books at sea, a cart on land.
TEST_F(TransferTest, BargainingBonusIsPaidAndShown) {
  auto* seller = Shop(m_pRival, 200, 4, 5);
  auto* buyer = Party(m_pPlayer);
  Owner(buyer, 2);

  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  SeedFirstDraw(true);
  int const since = sync->GetLastID();
  int moved = 0, paid = 0;
  ASSERT_EQ(Run({buyer, buyer, seller}, &moved, &paid), TRANSFER_SUCCESS);
  EXPECT_EQ(paid, 206);
  EXPECT_EQ(Money(m_pPlayer), 1000.0f - 206.0f);
  EXPECT_EQ(Money(m_pRival), 1000.0f + 206.0f);
  EXPECT_EQ(Booked(m_pPlayer, "SpendForWaresBought"), -206.0f);
  EXPECT_EQ(Booked(m_pRival, "GotForWaresSold"), 206.0f);
  std::vector<int> lines;
  for (int id = since + 1; id <= sync->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (sync->GetLog(id, type, value, file, line) && type == 1) lines.push_back(line);
  }
  EXPECT_EQ(lines, std::vector<int>{589});
  // Only the player's side is shown to the player.
  // The money is followed by the money symbol (2002, "\xDF\x92" in UTF-8).
  EXPECT_EQ(Shown(),
            std::vector<std::string>{std::to_string(buyer->GetID()) + ": -206\xDF\x92(-6) 206 6"});

  // No bonus at a draw of ten or more.
  SeedFirstDraw(false);
  ASSERT_EQ(Run({buyer, buyer, seller}, &moved, &paid), TRANSFER_SUCCESS);
  EXPECT_EQ(paid, 200);

  // The worse seller: the buyer gets the bonus off.
  m_Hud->m_Events.clear();
  auto* shop = Shop(m_pPlayer, 200, 1, 2);
  auto* rivalBuyer = Party(m_pRival);
  Owner(rivalBuyer, 5);
  SeedFirstDraw(true);
  ASSERT_EQ(Run({rivalBuyer, rivalBuyer, shop}, &moved, &paid), TRANSFER_SUCCESS);
  EXPECT_EQ(paid, 194);
  EXPECT_EQ(Shown(),
            std::vector<std::string>{std::to_string(shop->GetID()) + ": 194\xDF\x92(-6) 194 6"});

  // Ship and cart buy from the market.
  for (char const* vehicle : {"cl_Ship", "cl_Cart"}) {
    auto* party = Party<cl_OrvelObject>(m_pPlayer, vehicle);
    ASSERT_NE(party, nullptr) << vehicle;
    float const before =
        Booked(m_pPlayer, "SpendForWaresSeaBought") + Booked(m_pPlayer, "SpendForWaresBought");
    float const sea = Booked(m_pPlayer, "SpendForWaresSeaBought");
    ASSERT_EQ(Run({party, party, m_pMarket}, &moved, &paid), TRANSFER_SUCCESS) << vehicle;
    EXPECT_EQ(
        Booked(m_pPlayer, "SpendForWaresSeaBought") + Booked(m_pPlayer, "SpendForWaresBought"),
        before - static_cast<float>(paid))
        << vehicle;
    EXPECT_EQ(Booked(m_pPlayer, "SpendForWaresSeaBought") != sea, std::string(vehicle) == "cl_Ship")
        << vehicle;
  }
}

// Counters and dynamic pricing follow the trade of markets and buildings only; a party trading
// with itself books both ways and counts nothing; goods the market does not trade pay half and
// vanish; nothing moves for nothing.
TEST_F(TransferTest, CountersBookingsAndGoodsThatVanish) {
  auto* building = Party(m_pPlayer);
  ASSERT_EQ(Run({building, building, m_pMarket, INVENTORY_STD, INVENTORY_STD, kGrain, 2}),
            TRANSFER_SUCCESS);
  cl_Market::t_Item const& grain = *m_pMarket->GetItemInfo(kGrain);
  EXPECT_EQ(grain.in, 2.0f);
  EXPECT_EQ(grain.out, 2.0f);
  EXPECT_TRUE(grain.dynamic);

  auto* cart = Party<cl_Cart>(m_pPlayer, "cl_Cart");
  auto* cartSeller = Party<cl_Cart>(m_pPlayer, "cl_Cart");
  cartSeller->GetInventory(INVENTORY_STD)->AddItems(kTool, 2, 0.0f);
  auto* priced = Party<cl_PricedShop>(m_pPlayer, "cl_PricedShop");
  priced->m_Price = 9;
  priced->GetInventory(INVENTORY_STD)->AddItems(kTool, 1, 0.0f);
  cl_Market::t_Item const tool = *m_pMarket->GetItemInfo(kTool);
  ASSERT_EQ(Run({cart, cart, priced, INVENTORY_STD, INVENTORY_STD, kTool, 1}), TRANSFER_SUCCESS);
  EXPECT_EQ(m_pMarket->GetItemInfo(kTool)->out, tool.out + 1.0f) << "a building sold";
  EXPECT_EQ(m_pMarket->GetItemInfo(kTool)->in, tool.in) << "a cart bought";

  // One object on both sides: the money goes out and comes back, nothing counted.
  priced->GetInventory(INVENTORY_STD)->AddItems(kTool, 1, 0.0f);
  float const money = Money(m_pPlayer);
  float const spent = Booked(m_pPlayer, "SpendForWaresBought");
  float const got = Booked(m_pPlayer, "GotForWaresSold");
  cl_Market::t_Item const before = *m_pMarket->GetItemInfo(kTool);
  int paid = 0;
  ASSERT_EQ(Run({priced, priced, priced, INVENTORY_STD, INVENTORY_STD, kTool, 1}, nullptr, &paid),
            TRANSFER_SUCCESS);
  EXPECT_EQ(paid, 9);
  EXPECT_EQ(Money(m_pPlayer), money);
  EXPECT_EQ(Booked(m_pPlayer, "SpendForWaresBought"), spent - 9.0f);
  EXPECT_EQ(Booked(m_pPlayer, "GotForWaresSold"), got + 9.0f);
  EXPECT_EQ(m_pMarket->GetItemInfo(kTool)->in, before.in);
  EXPECT_EQ(m_pMarket->GetItemInfo(kTool)->out, before.out);

  // A cow sold to the market: half its base price, and no cow in the stock.
  auto* farm = Party(m_pPlayer);
  farm->GetInventory(INVENTORY_STD)->AddItems(kCow, 2, 0.0f);
  float const farmMoney = Money(m_pPlayer);
  ASSERT_EQ(Run({farm, m_pMarket, farm, INVENTORY_STD, INVENTORY_STD, kCow, 2}, nullptr, &paid),
            TRANSFER_SUCCESS);
  EXPECT_EQ(paid, 50);
  EXPECT_EQ(Money(m_pPlayer), farmMoney + 50.0f);
  EXPECT_EQ(farm->GetInventory(INVENTORY_STD)->GetItemCnt(kCow), 0);
  EXPECT_EQ(m_pMarket->GetItemCount(kCow), 0);

  // A count of 0 at a price of 0: success, nothing moves; from the market too, whose value per
  // unit would divide by the count.
  int moved = -1;
  ASSERT_EQ(
      Run({building, building, m_pMarket, INVENTORY_STD, INVENTORY_STD, kGrain, 0}, &moved, &paid),
      TRANSFER_SUCCESS);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(building->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 2);
  ASSERT_EQ(Run({cart, cart, cartSeller, INVENTORY_STD, INVENTORY_STD, kTool, 0}, &moved, &paid),
            TRANSFER_SUCCESS);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(cartSeller->GetInventory(INVENTORY_STD)->GetItemCnt(kTool), 2);
}

// The home owner's bargaining: 10 % off for a buyer's home, on for a seller's, taken when the
// skill check passes; only the local player's dynasty hears of it.
TEST_F(TransferTest, BargainingDiscountOfAHomesOwner) {
  auto* house = Party(m_pPlayer);
  cl_Sim* owner = Owner(house, 10);
  owner->SetDynasty(m_pPlayer);
  auto* customer = Make<cl_OrvelObject>("cl_OrvelObject");
  customer->SetHome(house);
  EXPECT_EQ(customer->GetHome(), house);
  EXPECT_EQ(customer->GetSettlement(), m_pTown);
  auto* trader = Make<cl_OrvelObject>("cl_OrvelObject");

  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  services::cl_SyncLogger::SetGlobalActive(true);
  sync->SetActive(true);
  int const since = sync->GetLastID();
  int price = 105;
  // Skill 10 passes every draw: (10 + r + 10) x 5 >= 99.
  cl_BargainingMarket::CalcBargainingDiscount(trader, customer, m_pPlayer, price, 3);
  EXPECT_EQ(price, 94);
  std::vector<int> lines;
  for (int id = since + 1; id <= sync->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (sync->GetLog(id, type, value, file, line) && type == 1) lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<int>{1242, 358}));
  // 10 % of 105 cut is 94: 11 off each of three.
  EXPECT_EQ(Shown(cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE),
            std::vector<std::string>{"0: You received a bargaining bonus of 33 Taler 33"});

  m_Hud->m_Events.clear();
  price = 105;
  cl_BargainingMarket::CalcBargainingDiscount(customer, trader, m_pRival, price, 3);
  EXPECT_EQ(price, 115);
  EXPECT_TRUE(m_Hud->m_Events.empty()) << "not the local player's";

  // A failed check keeps the price: skill 1 passes only draws up to 55 - 5r.
  owner->GetCharacterSystem()->SetSkillValue(cl_CharacterSystem::kSkillBargaining, -50);
  int kept = 0;
  for (int i = 0; i < 40; ++i) {
    price = 100;
    cl_BargainingMarket::CalcBargainingDiscount(trader, customer, m_pPlayer, price, 1);
    EXPECT_TRUE(price == 100 || price == 90);
    kept += price == 100;
  }
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 40);

  // Without a home owner nothing is drawn and nothing changes.
  int const last = sync->GetLastID();
  price = 100;
  cl_BargainingMarket::CalcBargainingDiscount(trader, trader, m_pPlayer, price, 1);
  EXPECT_EQ(price, 100);
  EXPECT_EQ(sync->GetLastID(), last);
}

// A trade command runs the transfer for its dynasty against the town's real market: its count
// goes through unchanged, so a count of 0 gives 1 at a price of 0 and moves nothing, and a
// purchase moves goods and money.
TEST_F(TransferTest, ATradeCommandTradesWithTheTownsMarketOnItsCount) {
  auto* cart = Party<cl_Cart>(m_pPlayer, "cl_Cart");
  auto trade = [&](int count) {
    cl_SmartPointer<cl_SimTradeCommand> command = new cl_SimTradeCommand(
        kGrain, count, m_pMarket->GetID(), INVENTORY_STD, cart->GetID(), INVENTORY_STD, false);
    command->SetTarget(m_pPlayer->GetID());
    EXPECT_TRUE(m_pPlayer->ProcessCommand(*command));
    return command;
  };
  float const money = Money(m_pPlayer);
  int const stock = m_pMarket->GetItemCount(kGrain);
  cl_Market::t_Item const grain = *m_pMarket->GetItemInfo(kGrain);
  auto const none = trade(0);
  EXPECT_EQ(none->GetResult(), TRANSFER_SUCCESS);
  EXPECT_EQ(none->GetItemCnt(), 0);
  EXPECT_EQ(Money(m_pPlayer), money);
  EXPECT_EQ(m_pMarket->GetItemCount(kGrain), stock);
  EXPECT_EQ(m_pMarket->GetItemInfo(kGrain)->out, grain.out);
  EXPECT_EQ(cart->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 0);

  auto const two = trade(2);
  EXPECT_EQ(two->GetResult(), TRANSFER_SUCCESS);
  EXPECT_EQ(cart->GetInventory(INVENTORY_STD)->GetItemCnt(kGrain), 2);
  EXPECT_EQ(m_pMarket->GetItemCount(kGrain), stock - 2);
  EXPECT_FLOAT_EQ(Money(m_pPlayer), money - 2 * 4.0f);  // grain's fixed price
}

// Two game days of trade in a world of two towns with markets, two player dynasties and a
// computer-run one, their shops, carts and ships: every hour purchases and sales at the markets
// and between dynasties (some refused: no money, another dynasty's goods, out of reach), with the
// bargaining draws and the markets' own updates. What each transfer gave enters the sync log.
struct st_TradeRun {
  std::vector<unsigned char> syncLog;
  std::vector<unsigned char> save;
  int changedID = 0;     // the log entry of the changed purchase
  int firstDiffers = 0;  // the first entry that differs from the reference log (0: none)
};

class TransferDeterminismTest : public TransferTest {
 protected:
  // `changedHour`: the hour whose first purchase asks for one unit more; -1 for none. The log is
  // compared with `reference` when one is given.
  st_TradeRun RunTwoDays(unsigned seed, int changedHour,
                         std::vector<unsigned char> const* reference = nullptr) {
    st_TradeRun run;
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    EXPECT_TRUE(world->Init());
    world->SetRandomSeed(seed);
    auto make = [&](char const* className) {
      return yarvo::DynamicCast<cl_OrvelObject>(
          static_cast<cl_Root*>(world->CreateNewObject(className, nullptr)));
    };
    EXPECT_NE(economytest::AddTerrain(*world), nullptr);
    economytest::st_TwoTowns const place = economytest::AddTwoTowns(*world);
    EXPECT_EQ(place.m_Markets.size(), 2u);
    std::vector<cl_Market*> const& markets = place.m_Markets;
    std::vector<cl_Settlement*> const& towns = place.m_Towns;
    struct st_Trader {
      cl_Dynasty* dynasty;
      cl_PricedShop* shop;
      cl_OrvelObject* cart;
      cl_OrvelObject* ship;
    };
    std::vector<st_Trader> traders;
    for (int d = 0; d < 3; ++d) {
      auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(make("cl_Dynasty"));
      dynasty->SetPlayer(d != 2);  // the third is run by the computer
      dynasty->ChangeMoney(3000.0f + 1000.0f * static_cast<float>(d), "Start", true);
      cl_Settlement* town = towns[static_cast<size_t>(d % 2)];
      auto* shop = yarvo::DynamicCast<cl_PricedShop>(make("cl_PricedShop"));
      dynasty->AddBuilding(*shop);
      shop->SetSettlement(town);
      shop->m_Price = 6 + 3 * d;
      auto* owner = yarvo::DynamicCast<cl_Sim>(make("cl_Sim"));
      owner->MakeCharacterSystem()->SetSkillValue(cl_CharacterSystem::kSkillBargaining, 2 + 3 * d);
      shop->SetOwnerSim(owner);
      // A member keeps the dynasty alive.
      dynasty->AddMember(*owner);
      cl_OrvelObject* cart = make("cl_Cart");
      cl_OrvelObject* ship = make("cl_Ship");
      for (cl_OrvelObject* vehicle : {cart, ship}) {
        vehicle->SetDynasty(dynasty);
        vehicle->SetSettlement(town);
      }
      // A cart pays through the building it belongs to: a depot of the dynasty.
      auto* depot = yarvo::DynamicCast<cl_Building>(make("cl_Building"));
      depot->SetDynasty(dynasty);
      cart->SetHome(depot);
      traders.push_back({dynasty, shop, cart, ship});
    }

    services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
    services::cl_SyncLogger::SetGlobalActive(true);
    sync->Reset();
    sync->SetActive(true);
    auto trade = [&](cl_OrvelObject* buyer, cl_OrvelObject* seller, int item, int count,
                     bool checkRange) {
      int moved = 0, paid = 0;
      en_TransferResult const result =
          cl_Market::Transfer(buyer, buyer, seller, INVENTORY_STD, INVENTORY_STD, item, count,
                              false, &moved, &paid, checkRange);
      sync->AddLog(110, result * 100000 + moved, "trade", paid);
    };
    for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
      world->SetClock(cl_OrvelTime(minute / 1440, (minute / 60) % 24, minute % 60));
      for (int tick = 0; tick < 16; ++tick) world->TimeCheck(tick);
      if (minute % 60 != 30) continue;
      int const hour = minute / 60;
      // The farmers around the towns deliver.
      for (cl_Market* market : markets) market->AddGood(kGrain, 6);
      for (size_t d = 0; d < traders.size(); ++d) {
        st_Trader const& trader = traders[d];
        st_Trader const& next = traders[(d + 1) % traders.size()];
        cl_Market* market = markets[d % 2];
        int const extra = hour == changedHour && d == 0 ? 1 : 0;
        if (extra) run.changedID = sync->GetLastID() + 1;
        trade(trader.cart, market, kGrain, 1 + (hour + static_cast<int>(d)) % 4 + extra, false);
        if (hour % 6 == static_cast<int>(d)) trade(trader.ship, market, kTool, 1 + hour % 3, false);
        // The shop takes what the cart brought and sells some to the market; buying from the next
        // dynasty's shop is refused (another dynasty's goods), and so is a load out of reach.
        trade(trader.shop, trader.cart, kGrain, 4, false);
        trade(market, trader.shop, kGrain, 2, false);
        trade(trader.cart, next.shop, kGrain, 1, false);
        trade(trader.cart, trader.ship, kTool, 1, true);
        sync->AddLog(111, static_cast<int>(trader.dynasty->GetMoney()), "trade",
                     static_cast<int>(d));
      }
    }
    services::cl_MemStream bytes;
    sync->WriteLog(bytes, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
    run.syncLog.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    if (reference) {
      services::cl_MemStream other(reference->data(), static_cast<int>(reference->size()), false);
      run.firstDiffers = sync->CompareLog(other);
    }
    sync->SetActive(false);
    sync->Reset();
    run.save = worldsave::SaveWorld(*world);
    world->Exit();
    return run;
  }
};

TEST_F(TransferDeterminismTest, TwoWorldsOfOneSeedTradeAlikeAndAChangedPurchaseShowsFromItsHour) {
  st_TradeRun const first = RunTwoDays(2026, -1);
  st_TradeRun const second = RunTwoDays(2026, -1);
  ASSERT_GT(first.syncLog.size(), static_cast<size_t>(48 * 3 * 7 * 16));
  EXPECT_EQ(first.syncLog, second.syncLog);
  EXPECT_EQ(first.save, second.save);

  EXPECT_EQ(RunTwoDays(2026, -1, &first.syncLog).firstDiffers, 0);

  // One unit more in hour 20: the logs agree up to that purchase and differ from it on.
  st_TradeRun const changed = RunTwoDays(2026, 20, &first.syncLog);
  ASSERT_GT(changed.changedID, 0);
  EXPECT_EQ(changed.firstDiffers, changed.changedID);
  EXPECT_NE(changed.save, first.save);
}

}  // namespace
}  // namespace worldtest
