// The building's economy: purchase and sale between dynasties, the sale countdown, who may own
// what, prices and value, access prices, budget and money, wages, carts and ships, and a bank's
// credit holder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "WorldSavegame.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/CreditHolder.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/Ship.h"

namespace buildingtest {
namespace {

// Prototypes beside the fixture's.
constexpr int kBakery2 = 20;     // the bakery's second level: the bakery can still level up
constexpr int kBank = 21;        // public building, bank (type 26)
constexpr int kWarehouse = 22;   // workshop, warehouse (type 38)
constexpr int kPirates = 23;     // workshop, pirates' nest (type 36)
constexpr int kFishing = 24;     // workshop, fishing hut (type 35)
constexpr int kResidence3 = 25;  // residence of level 3

// The single row of the Items table below, at a fixed price of 10; the access prices in the tests
// are multiples of it.
constexpr int kGrain = 1;
// Must match the id of the 'CommandStructure' row inserted below, whose default is 0.
constexpr int kCommandStructure = 500;

std::string EconomySql() {
  std::string const level = std::to_string(static_cast<int>(EN_CITYLEVEL_KONTOR));
  // Adds rows to the fixture's tables, but drops Items and makes it anew with grain alone. The raw
  // literal ends inside the Offices row, before its last column; the level and the closing bracket
  // are appended behind it, so that row has to stay last.
  return R"(
INSERT INTO Impacts VALUES (39, 'WageLevel', 1, 1, 100.0, 0);
INSERT INTO Impacts VALUES (283, 'MoveSpeed', 2, 1, 1.0, 0);
INSERT INTO Impacts VALUES (352, 'FishingBoats', 1, 1, 0.0, 0);
INSERT INTO Impacts VALUES (500, 'CommandStructure', 1, 1, 0.0, 0);
INSERT INTO BuildingTypes VALUES (22, 'thief', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (26, 'bank', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (33, 'buildableresource', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (35, 'fishinghut', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (36, 'piratesnest', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (38, 'warehouse', 0, 0, 0);
INSERT INTO BuildingTypes VALUES (9, 'tailoring', 0, 3, 0);
INSERT INTO Buildings VALUES (20, 'Bakery2', 2, 6, 2, 0, 3, 0, 2, 2000, 400, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (21, 'Bank', 3, 26, 1, 0, 0, 0, 0, 4000, 500, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (22, 'Warehouse', 2, 38, 1, 0, 0, 0, 0, 1200, 300, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (23, 'Pirates', 2, 36, 1, 0, 0, 0, 0, 1200, 300, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (24, 'Fishing', 2, 35, 1, 0, 0, 0, 0, 600, 300, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (25, 'Residence3', 1, 2, 3, 0, 2, 0, 1, 6000, 300, 1, 10, 1, NULL);
DROP TABLE Items;
CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT, type INTEGER, category INTEGER, datatype INTEGER,
  substlevel INTEGER, buildcount INTEGER, buildtime REAL, fixedprice REAL, weight REAL, slot INTEGER,
  min_stock INTEGER, max_stock INTEGER, costmodifier REAL, datavalue INTEGER, prod1 INTEGER, nr1 INTEGER,
  prod2 INTEGER, nr2 INTEGER, prod3 INTEGER, nr3 INTEGER);
INSERT INTO Items VALUES (1, 'Grain', 1, 1, 0, 1, 1, 1.0, 10.0, 1.0, 0, 10, 40, 1.0, 0, 0, 0, 0, 0, 0, 0);
CREATE TABLE Offices (id INTEGER PRIMARY KEY, officetype INTEGER, title TEXT, script TEXT, level INTEGER,
  income INTEGER, voters TEXT, settlementlevel INTEGER);
INSERT INTO Offices VALUES (1, 9, 'Chancellor', '', 0, 10, '', )" +
         level + ");\n";
}

class BuildingEconomyTest : public BuildingFixture {
 protected:
  std::string MoreSql() const override { return EconomySql(); }
  // The name look-ups keep the tables they read first: this fixture's impacts are its own.
  void SetUp() override {
    // The look-ups are cleared after the base's set-up, so that names read during it are dropped
    // as well.
    BuildingFixture::SetUp();
    playcore::lookup::ClearGameLookups();
  }
  void TearDown() override {
    // The switch is static and outlives the world. Resetting it here also covers a test that an
    // ASSERT ends before its own reset.
    cl_OrvelWorld::s_bPlayerHasTotalControl = false;
    playcore::lookup::ClearGameLookups();
    BuildingFixture::TearDown();
  }

  cl_Dynasty* Rich(float money, bool shadow = false) {
    // A human dynasty: a computer one gives every building it buys a budget of its own.
    cl_Dynasty* dynasty = cl_Dynasty::Create(m_spWorld, -1, true, shadow);
    // EXPECT and not ASSERT, because a function that returns a value cannot use gtest's fatal
    // checks; callers get the pointer even after a failure.
    EXPECT_NE(dynasty, nullptr);
    if (dynasty && money != 0.0f) dynasty->ChangeMoney(money, "Start", true);
    return dynasty;
  }
  // A member of the dynasty.
  cl_Sim* Member(cl_Dynasty* dynasty) {
    // The character system is made before the sim joins, as tests set its level through it or let
    // the sim buy buildings.
    cl_Sim* sim = NewSim();
    sim->MakeCharacterSystem();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    return sim;
  }
  // A building owned by a member of the dynasty, handed over for nothing.
  cl_Building* Owned(int proto, cl_Dynasty* dynasty, cl_Settlement* town = nullptr) {
    cl_Building* building = Build(proto, {0, 0, 0}, {0, 0, 0}, town);
    EXPECT_NE(building, nullptr);
    // One owner for all of a dynasty's buildings: a family has room for few members.
    cl_Sim* owner = dynasty->GetMemberCount() > 0 ? dynasty->GetMember(0) : Member(dynasty);
    if (building) {
      // BM_NOPAY leaves the dynasty's money alone, so tests can count from the sum given to Rich.
      // The purchase still runs the building's set-up, which gives a bakery, for one, a first
      // cart.
      EXPECT_TRUE(building->Buy(owner, BM_NOPAY));
    }
    return building;
  }
  // The dynasty keeps a running total per booking name as a property: spending is negative, income
  // positive. A name with no booking leaves the 0 set here, so "nothing booked" reads as 0.
  static float Booked(cl_Dynasty* dynasty, std::string const& name) {
    float value = 0.0f;
    dynasty->GetValueFloat(name.c_str(), value);
    return value;
  }
  // The land carts and ships at the building, as the people node links them.
  static std::vector<cl_Cart*> Carts(cl_Building& building) {
    // Relies on GetCart returning null behind the last cart.
    std::vector<cl_Cart*> carts;
    for (int i = 0; cl_Cart* cart = building.GetCart(i); ++i) carts.push_back(cart);
    return carts;
  }
  // Removes the first cart the building's set-up gave it.
  static void NoCarts(cl_Building& building) {
    // Walks a collected list and not the live index: each sale unlinks a cart and moves the later
    // ones down, so counting up over GetCart would skip some. The false means that no price is
    // paid out.
    for (cl_Cart* cart : Carts(building)) building.SellCart(cart, false);
  }
};

TEST_F(BuildingEconomyTest, PricesFollowHitPointsAndTheAdditions) {
  cl_Building* bakery = Build(kBakery);
  ASSERT_NE(bakery, nullptr);
  // Stock is put in so that the buying price has something to add to the base price. Its value is
  // read back rather than written as a number, which keeps the sums below free of the inventory's
  // own pricing.
  bakery->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);
  int const stock = static_cast<int>(bakery->GetInventory(INVENTORY_STD)->GetValue());
  ASSERT_GT(stock, 0);
  EXPECT_EQ(bakery->GetBuildingBasePrice(), 1000);
  EXPECT_EQ(bakery->BuildingGetBuyPrice(), 1000 + stock);
  EXPECT_EQ(bakery->GetRepairPrice(), 0);
  // Unowned, the value counts the carts too; it has none.
  EXPECT_EQ(bakery->GetBuildingValue(), bakery->GetValueBase() + stock);

  // Takes all hit points at once. The base price falls from 1,000 to 0 while the stock keeps its
  // worth, so the buying price is the stock alone, and the repair price goes from 0 to 250.
  bakery->ModifyHP(-bakery->GetMaxHP(), false, 0.0f, nullptr);
  ASSERT_EQ(bakery->GetHPRelative(), 0.0f);
  EXPECT_EQ(bakery->GetBuildingBasePrice(), 0);
  EXPECT_EQ(bakery->BuildingGetBuyPrice(), stock);
  EXPECT_EQ(bakery->GetRepairPrice(), 250);

  // A resource's stock does not count.
  cl_Building* quarry = Build(kQuarry);
  ASSERT_NE(quarry, nullptr);
  quarry->GetInventory(INVENTORY_STD)->AddItems(kGrain, 3, 0.0f);
  EXPECT_EQ(quarry->GetBuildingPriceAdds(true), 0);

  struct st_Case {
    int type, level, price;
  };
  for (st_Case const c : {st_Case{1, 1, 168}, st_Case{4, 3, 336}, st_Case{9, 2, 48},
                          st_Case{12, 5, 192}, st_Case{6, 1, 0}}) {
    EXPECT_EQ(cl_Building::GetAIPrice(c.type, c.level), c.price) << c.type << "/" << c.level;
  }
}

TEST_F(BuildingEconomyTest, BuyingAtThePricePaysTheOfficeHolderATenthAndTheFormerOwnerTheValue) {
  cl_Settlement* town = NewSettlement({0, 0, 0});
  // The office tree is told its settlement through the properties given at creation, so they have
  // to be filled before CreateNewObject.
  kernel::cl_PropertyHolder properties;
  properties.SetValueInt("Settlement", town->GetID());
  town->SetOfficeTree(yarvo::DynamicCast<cl_OfficeTree>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OfficeTree", &properties))));
  ASSERT_NE(town->GetOfficeTree(), nullptr);
  cl_Dynasty* officials = Rich(0.0f);
  cl_Sim* chancellor = Member(officials);
  chancellor->SetSettlement(town);
  ASSERT_NE(town->GetOfficeTree()->GetOfficeByOfficeType(9), nullptr);
  // Type 9 is the one office in EconomySql's table. With its holder in a dynasty of his own, the
  // office's share can be told apart from the seller's money.
  chancellor->SetOffice(town->GetOfficeTree()->GetOfficeByOfficeType(9), false);

  cl_Dynasty* seller = Rich(0.0f);
  // The seller is made the local player, as the news of the sale is looked for in this peer's HUD.
  m_spWorld->SetLocalPlayerDynastyId(seller->GetID());
  cl_Building* bakery = Owned(kBakery, seller, town);
  ASSERT_NE(bakery, nullptr);
  NoCarts(*bakery);
  // Taken while the seller still owns the bakery. This value, and not the 1,000 the buyer pays, is
  // what the seller is credited with.
  int const value = bakery->GetBuildingValue();
  ASSERT_GT(value, 0);

  cl_Dynasty* buyer = Rich(5000.0f);
  cl_Sim* customer = Member(buyer);
  // Handing the bakery to the seller was a purchase too; its events must not be counted with those
  // of the sale below.
  m_Hud->m_Events.clear();
  ASSERT_TRUE(bakery->Buy(customer, BM_NORMAL));
  // The buyer pays the base price of 1,000, and a tenth of it, 100, goes to the office holder's
  // dynasty.
  EXPECT_FLOAT_EQ(Booked(buyer, "SpendForBuildingBought"), -1000.0f);
  EXPECT_FLOAT_EQ(Booked(officials, "GotForOfficeIncome"), 100.0f);
  EXPECT_FLOAT_EQ(Booked(seller, "GotForBuildingSold"), static_cast<float>(value));
  EXPECT_EQ(bakery->GetDynastyId(), buyer->GetID());
  EXPECT_EQ(bakery->GetOwnerSimID(), customer->GetID());
  EXPECT_FALSE(bakery->GetForSale());
  // The former owner is told, then the HUD learns of the change twice (sale and purchase).
  bool news = false;
  int changed = 0;
  for (auto const& event : m_Hud->m_Events) {
    if (auto* message = yarvo::DynamicCast<cl_HUDNewsEvent>(event.Get())) {
      char const* kind = message->m_String1.GetBuffer();
      // Once found, the news stays found: later events cannot unset it. The kind is checked for
      // null before a string is made of it, as std::string must not be built from a null pointer.
      news =
          news || (kind && std::string(kind) == "building" && message->m_spSubject.Get() == bakery);
    } else if (event->m_Type == cl_HUDGameEvent::EN_TYPE_BUILDING_CHANGED &&
               event->m_ObjectID == bakery->GetID()) {
      ++changed;
    }
  }
  EXPECT_TRUE(news);
  EXPECT_EQ(changed, 2);

  // At no price nothing is booked, and a buyer without the money gets nothing.
  cl_Building* ruin = Build(kBakery, {500, 0, 0}, {0, 0, 0}, town);
  ASSERT_NE(ruin, nullptr);
  // Without hit points and without stock the price is 0, so a dynasty with no money can still buy
  // the ruin, and no spending is booked.
  ruin->ModifyHP(-ruin->GetMaxHP(), false, 0.0f, nullptr);
  cl_Dynasty* poor = Rich(0.0f);
  cl_Sim* pauper = Member(poor);
  EXPECT_TRUE(ruin->Buy(pauper, BM_NORMAL));
  EXPECT_FLOAT_EQ(Booked(poor, "SpendForBuildingBought"), 0.0f);
  cl_Building* shop = Build(kBakery, {900, 0, 0}, {0, 0, 0}, town);
  ASSERT_NE(shop, nullptr);
  // The shop is whole and costs 1,000. The refusal must leave no trace: still no dynasty, still
  // for sale.
  EXPECT_FALSE(shop->Buy(pauper, BM_NORMAL));
  EXPECT_EQ(shop->GetDynastyId(), -1);
  EXPECT_TRUE(shop->GetForSale());
  // Nobody outside a dynasty buys.
  EXPECT_FALSE(shop->Buy(NewSim(), BM_NOPAY));
}

TEST_F(BuildingEconomyTest, ASaleLetsGoOfThePeopleAndCartsButTheBuyersOwn) {
  cl_Dynasty* seller = Rich(0.0f);
  cl_Dynasty* buyer = Rich(5000.0f);
  cl_Building* bakery = Owned(kBakery, seller);
  ASSERT_NE(bakery, nullptr);
  cl_Cart* cart = bakery->GetCart(0);
  ASSERT_NE(cart, nullptr);
  // A counted reference keeps the cart object alive past the sale, so that the people node can
  // still be asked about it afterwards.
  cl_SmartPointer<cl_Cart> watched = cart;
  cl_Sim* lodger = Member(seller);
  lodger->SetHome(bakery);
  cl_Sim* guest = Member(buyer);
  // The guest is linked to the building without having his home there. As a member of the buying
  // dynasty he stays, while the seller's lodger loses both home and link.
  bakery->GetPeopleNode()->AddLink(*guest);
  cl_Sim* customer = Member(buyer);
  ASSERT_TRUE(bakery->Buy(customer, BM_NORMAL));
  // The seller's cart went with the sale; the buyer's set-up gave a first cart of its own.
  EXPECT_FALSE(bakery->GetPeopleNode()->IsLink(*watched));
  // One cart again, but another one: the seller's is gone, as checked above, and this one belongs
  // to the buyer.
  ASSERT_EQ(bakery->GetCartCount(VT_ALL), 1);
  EXPECT_EQ(bakery->GetCart(0)->GetDynastyId(), buyer->GetID());
  EXPECT_EQ(lodger->GetHomeId(), -1);
  EXPECT_TRUE(bakery->GetPeopleNode()->IsLink(*guest));
  EXPECT_FALSE(bakery->GetPeopleNode()->IsLink(*lodger));
}

TEST_F(BuildingEconomyTest, TheSaleCountdownGrowsWhereManyBuildingsOfTheKindStand) {
  struct st_Case {
    int alike;
    // Hours added to the random part would be a guess; as numbers, 4 alike give 144 and 5 give
    // 180, which is 36 for each, while 3 give nothing. The -1 of the shadow case is not used in
    // the sum.
    int extra;
    bool shadow;
  };
  int x = 0;
  for (st_Case const c : {st_Case{5, 180, false}, st_Case{3, 0, false}, st_Case{4, 144, false},
                          st_Case{5, -1, true}}) {
    // A town of its own for each case, 5,000 further along, keeps the buildings of earlier cases
    // out of the count.
    cl_Settlement* town = NewSettlement({static_cast<float>(x), 0, 5000});
    cl_Dynasty* owner = Rich(0.0f, c.shadow);
    cl_Building* building = nullptr;
    for (int i = 0; i < c.alike; ++i) {
      cl_Building* bakery =
          Build(kBakery, {static_cast<float>(x + 300 * i), 0, 5000}, {0, 0, 0}, town);
      ASSERT_NE(bakery, nullptr);
      if (i == 0) building = bakery;
    }
    x += 5000;
    // A dead one does not count.
    cl_Building* dead = Build(kBakery, {static_cast<float>(x - 1000), 0, 5000}, {0, 0, 0}, town);
    ASSERT_NE(dead, nullptr);
    // If the dead bakery counted, the case of three would have four and get 144 more instead of 0.
    dead->SetState(STATE_DEAD, true);
    // Just the first bakery gets an owner; the others stay without one and are counted all the
    // same.
    owner->AddBuilding(*building);
    // A building without an owner starts out for sale, so the sale is ended first and the switch
    // to true below is a real change.
    building->SetForSale(false);
    EXPECT_EQ(building->GetSaleCountdown(), -1);
    m_spWorld->SetRandomSeed(4711);
    building->SetForSale(true);
    EXPECT_TRUE(building->GetForSale());
    // The same seed repeats the draw that SetForSale made, so the expected countdown can be
    // computed. This holds as long as the countdown is the first random number SetForSale takes.
    m_spWorld->SetRandomSeed(4711);
    int const drawn = m_spWorld->WorldRand(12, 48, __FILE__, __LINE__);
    // A shadow dynasty's building is for sale like the others, but its countdown stays at -1.
    EXPECT_EQ(building->GetSaleCountdown(), c.shadow ? -1 : drawn + c.extra) << c.alike;
    building->SetForSale(false);
    EXPECT_FALSE(building->GetForSale());
    EXPECT_EQ(building->GetSaleCountdown(), -1);
  }
}

TEST_F(BuildingEconomyTest, WhoMayOwnWhat) {
  cl_Dynasty* dynasty = Rich(0.0f);
  cl_Sim* sim = Member(dynasty);
  auto level = [&](int value) { sim->GetCharacterSystem()->SetLevel(value); };
  struct st_Case {
    char const* what;
    // The building's class, type and level, then the sim's level and title. For workshops the rows
    // place the needed sim level at 1, 3 and 5 for building levels 1, 2 and 3: sim level 2 is
    // refused level 2, and sim level 4 is refused level 3.
    int cls, type, level, simLevel, title;
    bool total, may;
  } const cases[] = {
      // A character's level only grows: the cases climb.
      {"buildable resource", 6, 33, 3, 1, 0, false, true},
      {"workshop level 1", 2, 6, 1, 1, 0, false, true},
      {"residence 3 without title", 1, 2, 3, 1, 3, false, false},
      {"residence 3 with title 4", 1, 2, 3, 1, 4, false, true},
      {"residence 1 with title 2", 1, 2, 1, 1, 2, false, true},
      {"workshop level 2, sim level 2", 2, 6, 2, 2, 0, false, false},
      {"workshop level 2, sim level 3", 2, 6, 2, 3, 0, false, true},
      {"workshop level 3, sim level 4", 2, 6, 3, 4, 0, false, false},
      {"workshop level 3, sim level 5", 2, 6, 3, 5, 0, false, true},
      {"public building", 3, 23, 1, 5, 0, false, false},
      {"public building, total control", 3, 23, 1, 5, 0, true, true},
      {"worker housing", 1, 1, 1, 5, 0, false, false},
      {"market stand", 5, 14, 1, 5, 0, false, false},
      {"meadow", 6, 3, 1, 5, 0, false, false},
      {"type without record", 2, 7, 1, 5, 0, false, false},
      {"tailoring asks class 3", 2, 9, 1, 5, 0, false, false},
  };
  for (auto const& c : cases) {
    // Set anew for every row, so the total control granted in one row does not reach the next.
    cl_OrvelWorld::s_bPlayerHasTotalControl = c.total;
    level(c.simLevel);
    dynasty->SetNobilityTitle(static_cast<en_NobilityTitle>(c.title), true, -1);
    EXPECT_EQ(cl_Building::CanBeOwnedBy(sim, c.cls, c.type, c.level), c.may) << c.what;
  }
  cl_OrvelWorld::s_bPlayerHasTotalControl = false;
  EXPECT_FALSE(cl_Building::CanBeOwnedBy(nullptr, 2, 6, 1));
  // The same tailoring workshop was refused in the last row; the sim's class is the one thing
  // changed, which shows that the class asked for in BuildingTypes decides.
  sim->SetCharacterClass(3);
  EXPECT_TRUE(cl_Building::CanBeOwnedBy(sim, 2, 9, 1));
}

TEST_F(BuildingEconomyTest, AccessPricesByDynastyDiplomacyAndSellFactor) {
  cl_Dynasty* owner = Rich(0.0f);
  cl_Dynasty* friendly = Rich(0.0f);
  cl_Dynasty* foe = Rich(0.0f);
  cl_Building* bakery = Owned(kBakery, owner);
  ASSERT_NE(bakery, nullptr);
  cl_Sim* kin = Member(owner);
  cl_Sim* guest = Member(friendly);
  cl_Sim* enemy = Member(foe);
  // The state is set from the owner's side, towards the dynasty whose sim will ask for the price.
  owner->SetDiplomaticState(foe, DIP_FOE);
  cl_Building* unowned = Build(kBakery, {900, 0, 0});
  ASSERT_NE(unowned, nullptr);

  auto setting = [&](int index, int value) {
    cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
    order->m_Code = cl_BuildingCommand::EN_CODE_AI_SETTING;
    // Index in the high byte, value in the low one: index 6 with value 3 gives 0x0603. A value
    // above 255 would spill into the index. The order is handed straight to the building, without
    // relay or dispatcher.
    order->m_Param = static_cast<uint32_t>(index << 8 | value);
    bakery->ProcessCommand(*order);
  };
  struct st_Case {
    char const* what;
    cl_Building* building;
    cl_OrvelObject* taker;
    en_InventoryType inventory;
    // Expected prices for taking and giving: -1 means refused, 0 means free. The shelf's prices
    // follow from grain at 10: three cost 30, two cost 20.
    int item, count, take, give;
  } const cases[] = {
      {"own dynasty", bakery, kin, INVENTORY_STD, kGrain, 3, 0, 0},
      {"another's stock", bakery, guest, INVENTORY_STD, kGrain, 3, -1, -1},
      {"another's shelf at the base price", bakery, guest, INVENTORY_SELL, kGrain, 3, 30, -1},
      {"nobody takes from the shelf", bakery, nullptr, INVENTORY_SELL, kGrain, 2, 20, -1},
      {"a foe", bakery, enemy, INVENTORY_SELL, kGrain, 3, -1, -1},
      {"unknown item", bakery, guest, INVENTORY_SELL, 99, 1, -1, -1},
      {"no dynasty", unowned, guest, INVENTORY_SELL, kGrain, 1, -1, -1},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.building->GetAccessPriceTake(c.item, c.count, c.taker, c.inventory), c.take)
        << c.what;
    EXPECT_EQ(c.building->GetAccessPriceGive(c.item, c.count, c.taker, c.inventory), c.give)
        << c.what;
  }
  // The owner's sell factor: bytes 0 and 4 set, byte 6 picks the band.
  setting(0, 1);
  setting(4, 1);
  // Bytes 0 and 4 were both set to 1 first. Three grain cost 30 at the base price, so the bands 0
  // to 4 come to factors of 0.5, 0.7, 1, 1.2 and 1.5, and band 5 gives the goods away for 0, which
  // is not the -1 of a refusal.
  for (auto [band, price] : {std::pair{0, 15}, std::pair{1, 21}, std::pair{2, 30}, std::pair{3, 36},
                             std::pair{4, 45}, std::pair{5, 0}}) {
    setting(6, band);
    EXPECT_EQ(bakery->GetAccessPriceTake(kGrain, 3, guest, INVENTORY_SELL), price)
        << "band " << band;
  }
}

TEST_F(BuildingEconomyTest, TheBudgetMovesMoneyBetweenDynastyAndBuilding) {
  cl_Dynasty* dynasty = Rich(1000.0f);
  cl_Building* house = Owned(kHouse, dynasty);
  ASSERT_NE(house, nullptr);
  // A name that looks like a format stays a name.
  house->SetName("House %s %n");
  // The booking name is made from the building's name, so a name used as a format would show up
  // here as a different key.
  std::string const budget = "SpendForBudget_House %s %n";

  // -1 is the value for "no budget" and is accepted even when there is none to remove; another
  // negative sum, such as -1.5, is refused.
  EXPECT_TRUE(house->SetBudget(-1.0f, true)) << "nothing to hand back";
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 1000.0f);
  EXPECT_FALSE(house->SetBudget(-1.5f, true));
  EXPECT_FALSE(house->HasBudget());

  ASSERT_TRUE(house->SetBudget(50.0f, true));
  // Raising the budget costs the dynasty just the difference: 50 first, then 150, which leaves 800
  // of its 1,000.
  ASSERT_TRUE(house->SetBudget(200.0f, true));
  EXPECT_FLOAT_EQ(house->GetMoney(), 200.0f);
  EXPECT_FLOAT_EQ(house->GetBudgetMoney(), 200.0f);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 800.0f);
  EXPECT_FLOAT_EQ(Booked(dynasty, budget), -200.0f);  // -50, then -150
  // With a budget the building pays for itself; once the budget is removed further down, the
  // dynasty is named instead.
  EXPECT_EQ(house->WhoMustPayForMe(), house);

  // Spending beyond the budget is refused; forced, the dynasty settles the overdraft.
  EXPECT_FALSE(house->SpendMoney(250.0f, "Repairs", false));
  EXPECT_FLOAT_EQ(house->GetMoney(), 200.0f);
  // 200 less 250 leaves the building 50 short. The dynasty covers that, falling from 800 to 750,
  // and the building ends at 0 instead of in debt.
  EXPECT_TRUE(house->SpendMoney(250.0f, "Repairs", true));
  EXPECT_FLOAT_EQ(house->GetMoney(), 0.0f);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 750.0f);
  EXPECT_FLOAT_EQ(Booked(dynasty, "SpendForBudgetBalancing_House %s %n"), -50.0f);

  // A budget set without pay costs the dynasty nothing; removing it hands the money back.
  ASSERT_TRUE(house->SetBudget(100.0f, false));
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 750.0f);
  // The 100 go to the dynasty although it did not pay for them and although the flag is false here
  // too: the flag governs the charge, not the handing back.
  ASSERT_TRUE(house->SetBudget(-1.0f, false));
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 850.0f);
  EXPECT_EQ(house->WhoMustPayForMe(), dynasty);
  // Without a budget the building reports the dynasty's money as its own.
  EXPECT_FLOAT_EQ(house->GetMoney(), 850.0f);

  // A dynasty that cannot pay the raise keeps the building's money as it was.
  cl_Dynasty* poor = Rich(10.0f);
  cl_Building* shed = Owned(kHouse, poor);
  ASSERT_NE(shed, nullptr);
  // 10 does not cover 200, so neither side may change: the check has to come before money moves.
  EXPECT_FALSE(shed->SetBudget(200.0f, true));
  EXPECT_FLOAT_EQ(shed->GetBudgetMoney(), 0.0f);
  EXPECT_FLOAT_EQ(poor->GetMoney(), 10.0f);
  EXPECT_FALSE(Build(kHouse, {900, 0, 0})->SetBudget(10.0f, true)) << "no dynasty";
}

TEST_F(BuildingEconomyTest, UnownedBuildingsMoneyByClass) {
  cl_Building* stand = Build(kStand);
  cl_Building* hall = Build(kTownHall, {900, 0, 0});
  cl_Building* bakery = Build(kBakery, {1800, 0, 0});
  ASSERT_TRUE(stand && hall && bakery);
  EXPECT_FLOAT_EQ(stand->GetMoney(), 1000000000.0f);
  EXPECT_FLOAT_EQ(hall->GetMoney(), 1000000000.0f);
  EXPECT_FLOAT_EQ(bakery->GetMoney(), 0.0f);
  EXPECT_TRUE(stand->SpendMoney(500.0f, "WaresBought", false));
  // Floats near a billion lie 64 apart and the comparison allows four such steps, 256, so a real
  // loss of 500 would be noticed here.
  EXPECT_FLOAT_EQ(stand->GetMoney(), 1000000000.0f);
  // A workshop without an owner has no money and takes none in either; the credit is refused, not
  // lost.
  EXPECT_FALSE(bakery->CreditMoney(5.0f, "WaresSold"));
}

TEST_F(BuildingEconomyTest, WagesByTheHourAndByTheDay) {
  cl_Dynasty* dynasty = Rich(0.0f);
  cl_Building* bakery = Owned(kBakery, dynasty);
  cl_Building* warehouse = Owned(kWarehouse, dynasty);
  ASSERT_TRUE(bakery && warehouse);
  // No profession gives the bakery hours: every hour lies outside them.
  EXPECT_EQ(bakery->GetWorkingStart(), bakery->GetWorkingEnd());
  auto* ship = yarvo::DynamicCast<cl_Ship>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  ASSERT_NE(ship, nullptr);
  // Both ships get the same crew of 7, so the difference between the two buildings' wages does not
  // come from the men.
  ship->SetValueInt("ShipMenCnt", 7);
  ship->SetHome(warehouse);
  auto* bakersShip = yarvo::DynamicCast<cl_Ship>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  bakersShip->SetValueInt("ShipMenCnt", 7);
  bakersShip->SetHome(bakery);
  EXPECT_FLOAT_EQ(bakery->CalcWages(), 0.0f);
  // 7 men at 2 each make 14. The bakery, which has an equal crew, pays 0.
  EXPECT_FLOAT_EQ(warehouse->CalcWages(), 14.0f) << "two an hour per man";

  // A hired worker's daily wage at the wage level of impact 39 (100 percent by default).
  cl_Sim* worker = NewSim();
  worker->MakeCharacterSystem()->SetLevel(2);
  worker->SetDynasty(dynasty);
  bakery->GetPeopleNode()->AddLink(*worker);
  cl_Sim* stranger = NewSim();
  // Neither the stranger, who has no dynasty, nor the family member who lives here is paid: the
  // total below is the wage of the one hired worker.
  bakery->GetPeopleNode()->AddLink(*stranger);
  Member(dynasty)->SetHome(bakery);
  float const wage = cl_Sim::GetWage(2, m_spWorld->Round());
  EXPECT_FLOAT_EQ(bakery->GetWagesTotal(), wage);
  // Impact 39 starts at 100 by its row in Impacts. The 50 added here make 150, read as percent, so
  // the wages grow by half.
  bakery->GetImpactHolder().AddImpact(cl_GImpact(39, 50.0f, 1, -1.0f));
  EXPECT_FLOAT_EQ(bakery->GetImpact(39), 150.0f);
  EXPECT_FLOAT_EQ(bakery->GetWagesTotal(), wage * 1.5f);
  // Running costs: wages, two handsels of the third level and 500.
  EXPECT_FLOAT_EQ(bakery->GetFixedCosts(), wage * 1.5f + 2.0f * 160.0f * 2.0f + 500.0f);
  // A town hall without an owner has no running costs at all, not even the fixed 500.
  EXPECT_FLOAT_EQ(Build(kTownHall, {900, 0, 0})->GetFixedCosts(), 0.0f);
}

TEST_F(BuildingEconomyTest, BuyingAndSellingCarts) {
  cl_Dynasty* dynasty = Rich(2000.0f);
  cl_Building* bakery = Owned(kBakery, dynasty);
  ASSERT_NE(bakery, nullptr);
  // The set-up gave it a first cart for nothing.
  ASSERT_EQ(bakery->GetCartCount(VT_CART), 1);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 2000.0f);

  cl_Cart* cart = bakery->BuyCart(EN_CT_OX, true);
  ASSERT_NE(cart, nullptr);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 1250.0f);
  EXPECT_FLOAT_EQ(Booked(dynasty, "SpendForCartBought"), -750.0f);
  EXPECT_EQ(cart->GetType(), EN_CT_OX);
  EXPECT_EQ(cart->GetHomeId(), bakery->GetID());
  EXPECT_EQ(cart->GetDynastyId(), dynasty->GetID());
  EXPECT_EQ(cart->GetInventory(INVENTORY_STD)->GetMaxSlotCnt(), 3);
  // The cart stores its driver as a sim ID in a property, so the sim has to be looked up in the
  // world before it can be checked.
  int driver = 0;
  EXPECT_TRUE(cart->GetValueInt("AIDriver", driver));
  auto* sim =
      yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(m_spWorld->GetSimByID(driver, true)));
  ASSERT_NE(sim, nullptr);
  EXPECT_TRUE(sim->IsCartDriver());
  EXPECT_EQ(sim->GetDynastyId(), dynasty->GetID());
  EXPECT_EQ(bakery->GetCartCount(VT_CART), 2);
  // Index 0 is the cart from the set-up, 1 the new one; the null behind them is what ends the loop
  // in Carts.
  EXPECT_EQ(bakery->GetCart(1), cart);
  EXPECT_EQ(bakery->GetCart(2), nullptr);

  // Types outside the table are refused before anything is paid.
  for (int type : {-1, 9, 1 << 20}) EXPECT_EQ(bakery->BuyCart(type, true), nullptr) << type;
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 1250.0f);
  // Too little money, and a building that keeps no carts.
  EXPECT_EQ(bakery->BuyCart(EN_CT_WARSHIP, true), nullptr);
  // Asked for without payment, so the refusal is due to the building and not to missing money.
  EXPECT_EQ(Build(kTownHall, {900, 0, 0})->BuyCart(EN_CT_SMALL, false), nullptr);
  EXPECT_EQ(bakery->GetCartCount(VT_ALL), 2);

  // Another building's cart: only its impacts change.
  cl_Building* other = Owned(kBakery, dynasty);
  ASSERT_NE(other, nullptr);
  cl_Cart* foreign = other->GetCart(0);
  ASSERT_NE(foreign, nullptr);
  cl_GImpact bound(283, 2.0f, 1, -1.0f);
  // The impact names the bakery as its source though the cart belongs to the other building.
  // SellCart refuses the foreign cart, yet takes this impact off it, so the value goes back to its
  // default of 1.
  bound.SetSource(bakery->GetID());
  foreign->GetImpactHolder().AddImpact(bound);
  EXPECT_FALSE(bakery->SellCart(foreign, true));
  EXPECT_FLOAT_EQ(foreign->GetImpact(283), 1.0f);
  EXPECT_EQ(other->GetCartCount(VT_CART), 1);
  EXPECT_FALSE(bakery->SellCart(nullptr, true));

  // Selling pays the cart's price; removing pays nothing.
  int const price = cart->GetPriceSell();
  // Three quarters of the 750 paid would be 562.5; the price is a whole number, 562.
  EXPECT_EQ(price, 562);
  EXPECT_TRUE(bakery->SellCart(cart, true));
  EXPECT_FLOAT_EQ(Booked(dynasty, "GotForCartSold"), 562.0f);
  EXPECT_EQ(bakery->GetCartCount(VT_CART), 1);
  EXPECT_TRUE(bakery->SellCart(bakery->GetCart(0), false));
  // The total is still that of the first sale: removing a cart with false books nothing.
  EXPECT_FLOAT_EQ(Booked(dynasty, "GotForCartSold"), 562.0f);
  EXPECT_EQ(bakery->GetCartCount(VT_ALL), 0);
}

TEST_F(BuildingEconomyTest, ACommandedWarehouseShipSailsFasterUntilTheOwnerGoes) {
  cl_Dynasty* dynasty = Rich(5000.0f);
  cl_Building* warehouse = Owned(kWarehouse, dynasty);
  ASSERT_NE(warehouse, nullptr);
  EXPECT_EQ(warehouse->GetCartCount(VT_ALL), 0) << "a warehouse starts without a cart";
  // The ship's bonus hangs on this sim, so he is kept at hand: after SetOwnerSim(nullptr) the
  // building can no longer name him.
  cl_Sim* owner = warehouse->GetOwnerSim();
  ASSERT_NE(owner, nullptr);
  cl_Cart* plain = warehouse->BuyCart(EN_CT_MERCHANTMAN_SMALL, true);
  ASSERT_NE(plain, nullptr);
  // Bought before the owner has the command impact, this ship sails at the default speed of 1 and
  // serves as the measure for the next one.
  EXPECT_FLOAT_EQ(plain->GetImpact(283), 1.0f);
  owner->GetImpactHolder().AddImpact(cl_GImpact(kCommandStructure, 1.0f, 1, -1.0f));
  cl_Cart* ship = warehouse->BuyCart(EN_CT_MERCHANTMAN_BIG, true);
  ASSERT_NE(ship, nullptr);
  EXPECT_NE(yarvo::DynamicCast<cl_Ship>(ship), nullptr);
  EXPECT_EQ(ship->GetType(), EN_CT_MERCHANTMAN_BIG);
  // With the owner's impact in place at the purchase, the new ship starts at 2.25 instead of 1.
  EXPECT_FLOAT_EQ(ship->GetImpact(283), 2.25f);
  EXPECT_FLOAT_EQ(dynasty->GetMoney(), 5000.0f - 1500.0f - 1750.0f);
  EXPECT_EQ(warehouse->GetCartCount(VT_SHIP), 2);
  EXPECT_EQ(warehouse->GetCartCount(VT_CART), 0);
  // The owner's dependent impacts go with the owner.
  warehouse->SetOwnerSim(nullptr);
  // The speed impact is tied to the owner's ID, so removing what depends on that ID brings the
  // ship back to the default.
  ship->GetImpactHolder().RemoveAllObjectDependendImpacts(owner->GetID());
  EXPECT_FLOAT_EQ(ship->GetImpact(283), 1.0f);
}

TEST_F(BuildingEconomyTest, TheCartTypesABuildingMayBuy) {
  cl_Dynasty* dynasty = Rich(0.0f);
  cl_Building* bakery = Owned(kBakery, dynasty);    // level 1, can level up
  cl_Building* thieves = Owned(kThieves, dynasty);  // level 1, no level above
  cl_Building* bakery2 = Owned(kBakery2, dynasty);  // level 2
  cl_Building* warehouse = Owned(kWarehouse, dynasty);
  cl_Building* pirates = Owned(kPirates, dynasty);
  cl_Building* fishing = Owned(kFishing, dynasty);
  ASSERT_TRUE(bakery && thieves && bakery2 && warehouse && pirates && fishing);
  NoCarts(*bakery);
  NoCarts(*bakery2);
  NoCarts(*fishing);
  // Impact 352 has a default of 0, so the fishing hut's limit of 2 comes from this alone.
  fishing->GetImpactHolder().AddImpact(cl_GImpact(352, 2.0f, 1, -1.0f));
  using t_Types = std::vector<int>;
  struct st_Case {
    char const* what;
    cl_Building* building;
    int vehicle;
    t_Types types;
    // The limit is the return value of the call, while the types come back through its list. Both
    // are checked, since a full building offers no types but still reports its limit.
    int limit;
  };
  auto check = [](st_Case const& c) {
    // The list starts with a stray 99, so a call that appends without clearing fails.
    std::vector<int> out = {99};
    EXPECT_EQ(c.building->GetAvaiableCartTypes(c.vehicle, out), c.limit) << c.what;
    EXPECT_EQ(out, c.types) << c.what;
  };
  for (st_Case const& c : {
           // Level 1 is held to the two smallest types only where a higher level exists; the
           // thieves, who have no level above, get all four.
           st_Case{"level 1 that levels up", bakery, VT_CART, {0, 1}, 3},
           st_Case{"level 1 without a level above", thieves, VT_CART, {0, 1, 2, 3}, 3},
           st_Case{"level 2", bakery2, VT_CART, {0, 1, 2, 3}, 4},
           st_Case{"warehouse carts", warehouse, VT_CART, {2, 3}, 3},
           st_Case{"warehouse ships", warehouse, VT_SHIP, {5, 6, 7}, 2},
           st_Case{"pirates", pirates, VT_SHIP, {8}, 1},
           st_Case{"fishing hut", fishing, VT_SHIP, {4}, 2},
           st_Case{"no harbour", bakery, VT_SHIP, {}, 0},
           st_Case{"other vehicles", bakery, 3, {}, 0},
       }) {
    check(c);
  }
  // At the limit nothing more is offered.
  for (int i = 0; i < 3; ++i) ASSERT_NE(bakery->BuyCart(EN_CT_SMALL, false), nullptr);
  // The first cart was removed at the start, so the three small ones just bought fill the limit of
  // 3 exactly.
  check({"bakery full", bakery, VT_CART, {}, 3});
  ASSERT_NE(pirates->BuyCart(EN_CT_CORSAIR, false), nullptr);
  check({"pirates with a ship", pirates, VT_SHIP, {}, 1});
  ASSERT_NE(fishing->BuyCart(EN_CT_FISHERBOOT, false), nullptr);
  ASSERT_NE(fishing->BuyCart(EN_CT_FISHERBOOT, false), nullptr);
  check({"fishing hut full", fishing, VT_SHIP, {}, 2});
  cl_OrvelWorld::s_bPlayerHasTotalControl = true;
  // The bakery is full at this point and had no ships on offer before. Under total control it is
  // offered carts and ships alike, and -1 stands for no limit.
  check({"total control carts", bakery, VT_CART, {0, 1, 2, 3}, -1});
  check({"total control ships", bakery, VT_SHIP, {5, 6, 7, 8}, -1});
}

TEST_F(BuildingEconomyTest, OnlyABankHoldsCreditsAndASimTakesOne) {
  cl_Dynasty* dynasty = Rich(1000.0f);
  // This title allows one running credit, which the refusal after the credit is taken depends on.
  dynasty->SetNobilityTitle(static_cast<en_NobilityTitle>(2), true, -1);
  cl_Sim* sim = Member(dynasty);
  cl_Building* bakery = Build(kBakery);
  cl_Building* bank = Build(kBank, {900, 0, 0});
  ASSERT_TRUE(bakery && bank);
  EXPECT_EQ(bakery->GetCreditHolder(), nullptr);
  EXPECT_FALSE(bakery->CreditGenerateOffer(sim->GetID()));
  cl_CreditHolder* holder = bank->GetCreditHolder();
  ASSERT_NE(holder, nullptr);
  // The holder is kept as a child of the bank: asking again returns the same object and does not
  // make a second one.
  EXPECT_EQ(bank->GetCreditHolder(), holder);
  EXPECT_EQ(bank->FindChild("CreditHolder"), holder);

  EXPECT_FALSE(bank->CreditGenerateOffer(-5)) << "no such sim";
  // The offers are cut from the capital the dynasty computed last.
  dynasty->Ping5Minutes();
  ASSERT_TRUE(bank->CreditGenerateOffer(sim->GetID()));
  // The offers of a sim hang under a node named after his ID, "CO_" and the number, inside the
  // holder.
  kernel::cl_CoreNode* offers = holder->FindChild(("CO_" + std::to_string(sim->GetID())).c_str());
  ASSERT_NE(offers, nullptr);
  for (int slot = 0; slot < 3; ++slot)
    EXPECT_NE(holder->GetCreditOffers(*sim, slot), nullptr) << slot;
  // Kept as a pointer, so that the check after the second request proves the offer itself still
  // stands and was not replaced by an equal one.
  cl_Credit* first = holder->GetCreditOffers(*sim, 0);
  // Asking again keeps the offers that stand.
  ASSERT_TRUE(bank->CreditGenerateOffer(sim->GetID()));
  EXPECT_EQ(holder->GetCreditOffers(*sim, 0), first);

  // Offers fill the slots 0 to 2, so slot 5 has none to take; the failed attempt must not use up
  // the one credit allowed.
  EXPECT_FALSE(bank->CreditTake(sim->GetID(), 5));
  EXPECT_TRUE(bank->CreditTake(sim->GetID(), 1));
  EXPECT_EQ(dynasty->CreditGetRunningCount(), 1);
  EXPECT_EQ(holder->GetCreditOffers(*sim, 1), nullptr) << "a taken credit leaves the bank";
  // Title 2 allows one credit: no more offers.
  EXPECT_FALSE(bank->CreditGenerateOffer(sim->GetID()));

  // The bank's holder and the offers that stand come back from a savegame, byte for byte.
  dynasty->Ping5Minutes();
  // The usual savegame flags without compression, so the two saves are compared by their plain
  // content.
  unsigned const plain = kernel::EN_SERIALIZE_SAVEGAME & ~kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const saved = worldsave::SaveWorld(*m_spWorld, plain);
  bool loaded = false;
  cl_SmartPointer<playcore::cl_SimWorld> again = worldsave::LoadWorld(saved, &loaded);
  ASSERT_TRUE(loaded);
  // Saving the loaded world again must give the same bytes. It is compared before the bank is
  // looked up, and the counted reference keeps the copied world alive for that look-up.
  EXPECT_EQ(worldsave::SaveWorld(*again, plain), saved);
  auto* bankCopy =
      yarvo::DynamicCast<cl_Building>(static_cast<cl_Root*>(again->GetObjectByID(bank->GetID())));
  ASSERT_NE(bankCopy, nullptr);
  ASSERT_NE(bankCopy->FindChild("CreditHolder"), nullptr);
}

TEST_F(BuildingEconomyTest, APiratesNestWithoutShipPutsTheDataPacksCorsairPriceAside) {
  // The data pack's formulas, as the game reads them.
  std::filesystem::path const library = m_Root / "data" / "scripts" / "Library";
  // The script has to lie in the test's own data folder before UseScripts is called. An older copy
  // there is overwritten, so the formulas are those of the source data.
  std::filesystem::create_directories(library);
  std::filesystem::copy_file(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts" /
                                 "Library" / "GamePlayFormulas.lua",
                             library / "GamePlayFormulas.lua",
                             std::filesystem::copy_options::overwrite_existing);
  UseScripts();
  cl_Dynasty* dynasty = Rich(5000.0f);
  cl_Building* pirates = Owned(kPirates, dynasty);
  ASSERT_NE(pirates, nullptr);
  EXPECT_EQ(cl_Cart::GetBuyPrice(EN_CT_CORSAIR, *pirates), 2250);
  // The same fixed part as in the wages test, 2 × 160 × 2 + 500 = 1,140, here without wages.
  float const plain = 2.0f * 160.0f * 2.0f + 500.0f;
  // While the nest has no ship, 1.1 times the corsair's price is added: 2,475, for 3,615 in all.
  // Buying the corsair fulfils the purpose, and the costs fall back to 1,140.
  EXPECT_FLOAT_EQ(pirates->GetFixedCosts(), plain + 1.1f * 2250.0f);
  ASSERT_NE(pirates->BuyCart(EN_CT_CORSAIR, true), nullptr);
  EXPECT_FLOAT_EQ(pirates->GetFixedCosts(), plain);
}

}  // namespace
}  // namespace buildingtest
