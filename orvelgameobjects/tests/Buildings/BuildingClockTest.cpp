// The building on the lockstep: each order code, the room view that never counts below 0, the
// minute's expulsions, the five-minute production groups, sale countdown and shadow buyer, the
// hourly state check, the working hours and the repair translator's switches. The workers,
// production, carts and credits are the later parts': a recording building stands in for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BuildingFixture.h"
#include "SyncLogSwitch.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/BuildingRepairTranslator.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "services/SyncLogger.h"

namespace buildingtest {

// A building whose workers, carts, upgrades and credits are the test's: it notes each call.
class cl_ClockBuilding : public cl_Building {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ClockBuilding"; }
  char const* NameOfBaseClass() const override { return "cl_Building"; }
  // The returned pointer decides the outcome of a purchase order: with m_bCartMade set the caller
  // gets the cart in m_pMadeCart, otherwise null. The order table flips the flag per row to reach
  // both ends.
  cl_Cart* BuyCart(int type, bool pay) override {
    Note("BuyCart", type, pay);
    return m_bCartMade ? m_pMadeCart : nullptr;
  }
  // The comma operator notes the sale and then yields true. The cart's ID is read without a null
  // check, so the caller must have resolved the cart first; the row with a sim's ID expects no
  // call at all.
  bool SellCart(cl_Cart* cart, bool pay) override {
    return Note("SellCart", cart->GetID(), pay), true;
  }
  bool BuildUpgrade(int id, bool pay) override { return Note("BuildUpgrade", id, pay), true; }
  bool CreditGenerateOffer(int sim) override {
    return Note("CreditGenerateOffer", sim, true), true;
  }
  // Note() has room for one number and a flag, so the credit number is appended to the entry
  // afterwards: sim 4711 with number 2 becomes "CreditTake 4711 true 2". The return value is set
  // by the test, which lets it follow that value up to ProcessCommand.
  bool CreditTake(int sim, int number) override {
    Note("CreditTake", sim, number != 0);
    m_Calls.back() += " " + std::to_string(number);
    return m_bCreditTaken;
  }
  bool CanStay(cl_Sim* sim) override { return m_Unwelcome.count(sim) == 0; }
  // Assigns rather than appends, so anything already in the caller's vector is dropped.
  void GetAllWorkers(std::vector<cl_Sim*>& workers) override { workers = m_Workers; }
  // Keeps the workers as IDs, in the order they were handed over. Each call adds one entry, so a
  // comparison of m_Steps checks the order of the items as well as the order of the workers within
  // an item.
  bool NotifyProductionStep(int item, std::vector<cl_Sim*> const& workers) override {
    std::vector<int> ids;
    for (cl_Sim* sim : workers) ids.push_back(sim->GetID());
    m_Steps.emplace_back(item, ids);
    return true;
  }

  // Entries read "name value flag", for example "BuyCart 1 true"; the order table compares these
  // strings literally, so a change of format here has to be made there too.
  void Note(char const* what, int value, bool flag) {
    m_Calls.push_back(std::string(what) + " " + std::to_string(value) +
                      (flag ? " true" : " false"));
  }
  std::vector<std::string> m_Calls;
  bool m_bCartMade = true;
  cl_Cart* m_pMadeCart = nullptr;  // what a bought cart is; the world holds it
  bool m_bCreditTaken = true;
  // Sims listed here fail CanStay(); with the set empty everyone may stay.
  std::set<cl_Sim*> m_Unwelcome;
  std::vector<cl_Sim*> m_Workers;
  std::vector<std::pair<int, std::vector<int>>> m_Steps;
};
YARVO_IMPLEMENT_CLASS(cl_ClockBuilding, cl_Building, 0)

// An order class of its own, derived from the building's: the building leaves it to the base.
class cl_DerivedOrder : public cl_BuildingCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DerivedOrder"; }
  char const* NameOfBaseClass() const override { return "cl_BuildingCommand"; }
};
YARVO_IMPLEMENT_CLASS(cl_DerivedOrder, cl_BuildingCommand, 0)

// The world preparer of a build that has one: only the shadow buyer is asked of it here.
class cl_PreparerDouble : public cl_WorldPrepare {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PreparerDouble"; }
  char const* NameOfBaseClass() const override { return "cl_WorldPrepare"; }
  bool Init(cl_OrvelWorld*) override { return true; }
  bool Prepare(cl_OrvelWorld*) override { return true; }
  bool RunScript(char const*, std::vector<services::cl_Variant> const&, char const*) override {
    return true;
  }
  // The campaign's buyer, as the default campaign makes it: a new shadow dynasty whose one
  // member takes the building for nothing.
  bool CreateShadowDynasty(cl_Settlement* settlement, cl_Building* building) override {
    // A null building or a world of another class gives a null world, that gives a null dynasty,
    // and the next line answers false before anything is bought.
    auto* world = building ? yarvo::DynamicCast<cl_OrvelWorld>(building->GetWorld()) : nullptr;
    cl_Dynasty* dynasty = world ? cl_Dynasty::Create(world, -1, false, true) : nullptr;
    if (!dynasty) return false;
    auto* owner = yarvo::DynamicCast<cl_Sim>(
        static_cast<cl_Root*>(world->CreateNewObject("cl_Sim", nullptr)));
    // The sim joins the dynasty before it buys, so the building's new owner already belongs to it;
    // the sale test expects the building and its owner to name the same dynasty.
    if (!owner || !dynasty->AddMember(*owner)) return false;
    if (settlement) owner->SetSettlement(settlement);
    return building->Buy(owner, BM_NOPAY);
  }
};
YARVO_IMPLEMENT_CLASS(cl_PreparerDouble, cl_WorldPrepare, 0)
cl_Root* MakePreparerDouble() { return new cl_PreparerDouble(); }

namespace {

constexpr int kInn = 20;    // workshop whose profession works 24 hours
constexpr int kWatch = 21;  // workshop whose profession works from 0 to 2
// These two repeat the first Professions row below, 10 hours from 8, and have to change together
// with it. The working day therefore ends at 18.
constexpr int kThiefWorkingStart = 8;
constexpr int kThiefWorkingHours = 10;

class BuildingClock : public BuildingFixture {
 protected:
  // The rows chain together: a building's fourth value is its type, and a type's third value is
  // its profession. Building 20 is of type 40, which has profession 2 with 24 hours from 5;
  // building 21 leads through type 41 to profession 3 with 2 hours from 0. The thief type 22 gets
  // profession 1.
  std::string MoreSql() const override {
    return R"(
INSERT INTO State VALUES (11, 'expel', NULL);
INSERT INTO State VALUES (12, 'repairing', NULL);
INSERT INTO State VALUES (13, 'levelingup', NULL);
INSERT INTO State VALUES (14, 'burning', NULL);
INSERT INTO State VALUES (15, 'fighting', NULL);
INSERT INTO State VALUES (16, 'building', NULL);
INSERT INTO BuildingTypes VALUES (22, 'thief', 1, 0, 0);
INSERT INTO BuildingTypes VALUES (40, 'inn', 2, 0, 0);
INSERT INTO BuildingTypes VALUES (41, 'nightwatch', 3, 0, 0);
INSERT INTO Buildings VALUES (20, 'Inn', 2, 40, 1, 0, 0, 0, 0, 800, 200, 1, 10, 1, NULL);
INSERT INTO Buildings VALUES (21, 'Watch', 2, 41, 1, 0, 0, 0, 0, 800, 200, 1, 10, 1, NULL);
CREATE TABLE Professions (id INTEGER PRIMARY KEY, classid INTEGER, working_time INTEGER, working_start INTEGER);
INSERT INTO Professions VALUES (1, 0, 10, 8);
INSERT INTO Professions VALUES (2, 0, 24, 5);
INSERT INTO Professions VALUES (3, 0, 2, 0);
)";
  }
  // Creates the recording building through the world, by class name, with its prototype passed as
  // the "Proto" property, and marks it ready. A failure is only recorded here and null is
  // returned, so callers assert on the result before using it.
  cl_ClockBuilding* Clocked(int proto) {
    kernel::cl_PropertyHolder properties;
    properties.SetValueInt("Proto", proto);
    auto* building = yarvo::DynamicCast<cl_ClockBuilding>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_ClockBuilding", &properties)));
    EXPECT_NE(building, nullptr);
    if (building) building->SetReady();
    return building;
  }
  // A sim of a new dynasty that owns the building.
  cl_Sim* Owner(cl_Building& building) {
    // A fresh dynasty for each call, so two buildings given owners this way belong to different
    // houses. The sim is made a member before the purchase, as the building is to have a dynasty
    // and not just an owner.
    cl_Dynasty* dynasty = NewDynasty();
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(dynasty->AddMember(*sim));
    EXPECT_TRUE(building.Buy(sim, BM_NOPAY));
    return sim;
  }
  cl_SmartPointer<cl_BuildingCommand> Order(int code, uint32_t param) {
    cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
    order->m_Code = code;
    order->m_Param = param;
    return order;
  }
};

// All rows run on one building and check three separate things: the call that reached it, the
// result left in the order, and the value ProcessCommand returned. Only the cart orders set the
// result; only a credit taken changes the returned value.
TEST_F(BuildingClock, EachOrderCodeActsAsItsTableSays) {
  cl_ClockBuilding* bank = Clocked(kTownHall);
  ASSERT_NE(bank, nullptr);
  auto* cart = yarvo::DynamicCast<cl_OrvelObject>(
      static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Cart", nullptr)));
  ASSERT_NE(cart, nullptr);
  // A sim's ID does exist in the world but is no cart, so the row using it shows that the object's
  // class is checked and not merely its presence.
  cl_Sim* stranger = NewSim();
  // What the game-object base answers for an order it does not know.
  cl_SmartPointer<cl_BuildingCommand> unknown = Order(0, 0);
  bank->m_pMadeCart = yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(cart));
  // The qualified call skips the building's own override and asks the base directly. The answer is
  // measured, not assumed, so the table holds whichever value the base gives.
  bool const base = bank->cl_OrvelObject::ProcessCommand(*unknown);
  // Made the opposite of the base's answer, so the credit row can pass only if the value returned
  // by CreditTake is what ProcessCommand hands back.
  bank->m_bCreditTaken = !base;
  // Needs to be a named string that lives as long as the table, since a row keeps the pointer from
  // its c_str().
  std::string const sold = "SellCart " + std::to_string(cart->GetID()) + " true";

  struct st_Case {
    char const* what;
    int code;
    uint32_t param;
    int simID, creditNumber;  // -1: property not set
    bool cartMade;
    char const* call;  // "" for none
    bool result;
    bool answer;
  } const cases[] = {
      {"upgrade with payment", 1, 17, -1, -1, true, "BuildUpgrade 17 true", false, base},
      {"a cart is bought", 2, 1, -1, -1, true, "BuyCart 1 true", true, base},
      {"no cart made", 2, 2, -1, -1, false, "BuyCart 2 true", false, base},
      {"a cart sold", 3, static_cast<uint32_t>(cart->GetID()), -1, -1, true, sold.c_str(), true,
       base},
      {"no cart of that ID", 3, static_cast<uint32_t>(stranger->GetID()), -1, -1, true, "", false,
       base},
      {"nothing", 4, 3, -1, -1, true, "", false, base},
      {"offers", 5, 4711, -1, -1, true, "CreditGenerateOffer 4711 true", false, base},
      {"credit taken", 6, 0, 4711, 2, true, "CreditTake 4711 true 2", false, !base},
      {"credit without number", 6, 0, 4711, -1, true, "", false, base},
      {"credit without sim", 6, 0, -1, 1, true, "", false, base},
      {"outside the codes", 10, 0x0E05, -1, -1, true, "", false, base},
  };
  for (auto const& c : cases) {
    // The log is emptied for each row, because the comparison below expects exactly one call or
    // none.
    bank->m_Calls.clear();
    bank->m_bCartMade = c.cartMade;
    cl_SmartPointer<cl_BuildingCommand> order = Order(c.code, c.param);
    // A value of -1 leaves the property off the order altogether, which is how the rows without a
    // sim or without a number are made; in both, CreditTake must not be called.
    if (c.simID != -1) order->SetValueInt(cl_BuildingCommand::kSimID, c.simID);
    if (c.creditNumber != -1) order->SetValueInt(cl_BuildingCommand::kCreditNumber, c.creditNumber);
    EXPECT_EQ(bank->ProcessCommand(*order), c.answer) << c.what;
    EXPECT_EQ(bank->m_Calls,
              *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(order->m_bResult, c.result) << c.what;
  }
  // Under code 9 the same parameter, 0x0E05, would have put 5 at index 14.
  EXPECT_EQ(bank->GetAISettings()[14], 2);  // code 10 set nothing
}

TEST_F(BuildingClock, AnAISettingIsSetByIndexAndValueBelowIndex15Only) {
  cl_ClockBuilding* shop = Clocked(kBakery);
  ASSERT_NE(shop, nullptr);
  t_AISettings const before = shop->GetAISettings();
  // The parameter packs the index above the low byte and the value in it: 0x0E05 is index 14,
  // value 5. Comparing the whole array afterwards also shows that no other setting moved.
  cl_SmartPointer<cl_BuildingCommand> set = Order(9, 0x0E05);
  shop->ProcessCommand(*set);
  t_AISettings expected = before;
  expected[14] = 5;
  EXPECT_EQ(shop->GetAISettings(), expected);
  // 0x0F00 is index 15, the first one past the end. 0xFFFFFF01 has its index bits all set, so it
  // lies out of range whether one byte or all the upper bits are read as the index.
  for (uint32_t param : {0x0F00u, 0xFFFFFF01u}) {
    cl_SmartPointer<cl_BuildingCommand> beyond = Order(9, param);
    shop->ProcessCommand(*beyond);
    EXPECT_EQ(shop->GetAISettings(), expected) << param;
  }
  // A class derived from the order is not the order.
  cl_SmartPointer<cl_DerivedOrder> derived = new cl_DerivedOrder();
  derived->m_Code = 9;
  // Index 0, value 3: valid as a setting, so only the class of the order can be the reason that
  // nothing changes.
  derived->m_Param = 0x0003;
  shop->ProcessCommand(*derived);
  EXPECT_EQ(shop->GetAISettings(), expected);
}

TEST_F(BuildingClock, TheRoomViewCountNeverDropsBelowZero) {
  cl_ClockBuilding* house = Clocked(kHouse);
  ASSERT_NE(house, nullptr);
  std::vector<cl_Room*> rooms;
  for (int i = 0; i < 2; ++i) {
    auto* room = yarvo::DynamicCast<cl_Room>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Room", nullptr)));
    ASSERT_NE(room, nullptr);
    // The rooms have to hang under the house's rooms node; created in the world alone, nothing
    // would tie them to this house.
    house->GetRoomsNode()->AddChild(*room);
    rooms.push_back(room);
  }
  auto viewed = [&rooms] { return rooms[0]->GetPhysicViewed() && rooms[1]->GetPhysicViewed(); };
  // Not the negation of the check above: with one room viewed and the other not, both are false,
  // so a half-switched house fails either way.
  auto none = [&rooms] { return !rooms[0]->GetPhysicViewed() && !rooms[1]->GetPhysicViewed(); };
  // Code 7 opens a view and code 8 closes one, and each row names the count expected afterwards:
  // 1, 2, 1, 0, 0, 1, 0. The rooms stay viewed while the count is above 0. Were the second close
  // to reach -1, the next open would only bring it back to 0.
  struct st_Step {
    int code;
    int count;
    bool on;
  } const steps[] = {
      {7, 1, true},  {7, 2, true},  {8, 1, true},
      {8, 0, false}, {8, 0, false},  // a second close changes nothing
      {7, 1, true},  {8, 0, false},  // so the next view opens and closes the rooms again
  };
  for (auto const& step : steps) {
    cl_SmartPointer<cl_BuildingCommand> order = Order(step.code, 0);
    house->ProcessCommand(*order);
    EXPECT_EQ(house->GetPhysicsViewCount(), step.count);
    EXPECT_TRUE(step.on ? viewed() : none()) << step.code << " to " << step.count;
  }
}

TEST_F(BuildingClock, AnOwnedBuildingExpelsEachMinuteTheSimsThatMayNotStay) {
  cl_ClockBuilding* house = Clocked(kHouse);
  ASSERT_NE(house, nullptr);
  cl_Sim* guest = NewSim();
  cl_Sim* intruder = NewSim();
  house->GetSimsNode()->AddLink(*guest);
  house->GetSimsNode()->AddLink(*intruder);
  house->m_Unwelcome.insert(intruder);
  // The ping without an owner comes first, with the intruder already inside, so the purchase is
  // the only difference between the two pings.
  house->PingMinute();
  EXPECT_FALSE(intruder->GetState(STATE_EXPEL));  // nobody's house expels nobody
  Owner(*house);
  house->PingMinute();
  EXPECT_TRUE(intruder->GetState(STATE_EXPEL));
  EXPECT_FALSE(guest->GetState(STATE_EXPEL));
}

TEST_F(BuildingClock, AWorkshopAt3ProducesOnlyWithItsProducingDynastyMembersByAscendingItem) {
  cl_ClockBuilding* shop = Clocked(kThieves);
  ASSERT_NE(shop, nullptr);
  cl_Sim* owner = Owner(*shop);
  EXPECT_EQ(shop->GetWorkingStart(), kThiefWorkingStart);
  EXPECT_EQ(shop->GetWorkingEnd(), kThiefWorkingStart + kThiefWorkingHours);
  cl_Dynasty* dynasty = owner->GetDynasty();
  // Makes a sim, gives it a place and an item, and puts it on the shop's worker list even when its
  // place is another building, so that the shop itself has to filter. The ID is returned for
  // comparison with m_Steps.
  auto worker = [&](bool member, int item, bool producing, cl_Building* place) {
    cl_Sim* sim = NewSim();
    if (member) {
      EXPECT_TRUE(dynasty->AddMember(*sim));
    }
    sim->SetWorkingPlace(place);
    sim->SetProduceItemID(place ? place->GetID() : -1, item, -1);
    sim->SetProducing(producing);
    shop->m_Workers.push_back(sim);
    return sim->GetID();
  };
  cl_Building* elsewhere = Build(kBakery);
  // The item 5 worker is made before those for item 2, so groups in order of creation would come
  // out as 5, 2 and fail. Within item 2 the hired sim precedes the dynasty member, the order
  // expected at 10 o'clock.
  int const bread = worker(true, 5, true, shop);
  int const hired = worker(false, 2, true, shop);
  int const second = worker(true, 2, true, shop);
  worker(false, 5, false, shop);      // not producing
  worker(false, 2, true, elsewhere);  // working in another building
  worker(false, 0, true, shop);       // no item
  ASSERT_TRUE(m_spWorld->GetObjectByID(bread) && m_spWorld->GetObjectByID(second));
  ASSERT_TRUE(yarvo::DynamicCast<cl_Sim>(m_spWorld->GetObjectByID(bread))->IsDynastySim());

  using t_Steps = std::vector<std::pair<int, std::vector<int>>>;
  // 3 o'clock lies outside the hours 8 to 18, so the hired sim drops out and item 2 is left with
  // the dynasty member alone.
  m_spWorld->SetTime(m_spWorld->Season(), m_spWorld->Year(), 3, 0);
  shop->Ping5Minutes();
  EXPECT_EQ(shop->m_Steps, (t_Steps{{2, {second}}, {5, {bread}}}));
  shop->m_Steps.clear();
  // 10 o'clock is within the hours, so the hired sim joins the item 2 group; the three workers
  // made last stay out at both times.
  m_spWorld->SetTime(m_spWorld->Season(), m_spWorld->Year(), 10, 0);
  shop->Ping5Minutes();
  EXPECT_EQ(shop->m_Steps, (t_Steps{{2, {hired, second}}, {5, {bread}}}));
}

TEST_F(BuildingClock, WithoutDynastyTheSaleCountsDownAndAtZeroAShadowDynastyBuys) {
  cl_ClockBuilding* shop = Clocked(kBakery);
  ASSERT_NE(shop, nullptr);
  shop->m_Workers.push_back(NewSim());
  // Two pings are needed: the first takes the count from 2 to 1 with no buyer, the second reaches
  // 0 and triggers the purchase.
  shop->SetSaleCountdown(2);
  shop->Ping5Minutes();
  EXPECT_EQ(shop->GetSaleCountdown(), 1);
  EXPECT_TRUE(shop->m_Steps.empty());

  // The creation function is static state shared with every other test, so it is swapped for one
  // ping only. It is put back before the assertions below, as a failed ASSERT leaves the test at
  // once.
  yarvo::fn_CreateInstance const saved = cl_WorldPrepare::m_cs.m_CreateFunc;
  cl_WorldPrepare::m_cs.m_CreateFunc = &MakePreparerDouble;
  shop->Ping5Minutes();
  cl_WorldPrepare::m_cs.m_CreateFunc = saved;
  // The purchase withdrew the building from sale, which ends the countdown.
  EXPECT_EQ(shop->GetSaleCountdown(), -1);
  cl_Dynasty* buyer = shop->GetDynasty();
  ASSERT_NE(buyer, nullptr);
  EXPECT_TRUE(buyer->IsShadowDynasty());
  ASSERT_NE(shop->GetOwnerSim(), nullptr);
  EXPECT_EQ(shop->GetOwnerSim()->GetDynasty(), buyer);
  EXPECT_FALSE(shop->GetForSale());

  // A countdown at 0 stays there: no second buyer.
  shop->Ping5Minutes();
  EXPECT_EQ(shop->GetDynasty(), buyer);
}

TEST_F(BuildingClock, ABuildWithoutWorldPreparerLeavesTheBuildingForSale) {
  cl_ClockBuilding* shop = Clocked(kBakery);
  ASSERT_NE(shop, nullptr);
  // Starting at 1 makes a single ping reach the moment of purchase, here with the creation
  // function left as it is.
  shop->SetSaleCountdown(1);
  shop->Ping5Minutes();
  EXPECT_EQ(shop->GetDynasty(), nullptr);
  EXPECT_TRUE(shop->GetForSale());
}

TEST_F(BuildingClock, TheHourlyCheckRepairsDamagedPublicBuildingsAndKillsThoseWithoutHitPoints) {
  struct st_Case {
    char const* what;
    int proto;
    float hp;         // relative
    // A pointer, so that null can mean that no state is set beforehand.
    uint64_t* state;  // already set, or null
    bool waiting;     // measure 740 waits to repeat
    bool repairing;
  } const cases[] = {
      {"public, damaged", kTownHall, 0.89f, nullptr, false, true},
      {"public, nearly whole", kTownHall, 0.95f, nullptr, false, false},
      {"repair waits to repeat", kTownHall, 0.5f, nullptr, true, false},
      {"levelling up", kTownHall, 0.5f, &STATE_LEVELINGUP, false, false},
      {"burning", kTownHall, 0.5f, &STATE_BURNING, false, false},
      {"fighting", kTownHall, 0.5f, &STATE_FIGHTING, false, false},
      {"a living room", kHouse, 0.5f, nullptr, false, false},
      {"a workshop", kBakery, 0.5f, nullptr, false, false},
      {"a buildable resource", kQuarry, 0.5f, nullptr, false, false},
      {"a stand", kStand, 0.5f, nullptr, false, true},
  };
  for (auto const& c : cases) {
    cl_Building* building = Build(c.proto);
    ASSERT_NE(building, nullptr) << c.what;
    // Turns the relative target into a loss: for 0.89 the building loses 11 percent of its
    // maximum, for 0.5 half of it.
    building->ModifyHP(-building->GetMaxHP() * (1.0f - c.hp), false, 0.0f, nullptr);
    if (c.state) building->SetState(*c.state, true);
    // The timer's name carries the measure's number, 740. While it runs, a public building at half
    // its hit points is not put under repair.
    if (c.waiting) building->SetRepeatTimer("_MRT_740", 30);
    building->PingHour();
    EXPECT_EQ(building->GetState(STATE_REPAIRING), c.repairing) << c.what;
    EXPECT_FALSE(building->GetState(STATE_DEAD)) << c.what;
  }

  cl_Building* ruin = Build(kTownHall);
  ASSERT_NE(ruin, nullptr);
  ruin->ModifyHP(-ruin->GetMaxHP(), false, 0.0f, nullptr);
  // Losing all hit points may already have set the state, so it is cleared; if it is set at the
  // end, ProcessStatus did it.
  ruin->SetState(STATE_DEAD, false);
  synclogtest::Start();
  ruin->ProcessStatus();
  services::cl_SyncLogger const* sync = services::cl_SyncLogger::GetInstance();
  bool logged = false;
  // Walks the entries still held, both ends included, for one of type 1 that carries the ruin's ID
  // and the file name "Building". Other entries may lie around it, so neither position nor number
  // is checked.
  for (int id = sync->GetFirstHeldID(); id <= sync->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (sync->GetLog(id, type, value, file, line) && type == 1 && value == ruin->GetID() &&
        std::string(file ? file : "") == "Building") {
      logged = true;
    }
  }
  synclogtest::Stop();
  EXPECT_TRUE(ruin->GetState(STATE_DEAD));
  EXPECT_TRUE(logged);
}

TEST_F(BuildingClock, WorkingHoursComeFromTheProfessionOfTheBuildingsType) {
  cl_ClockBuilding* thieves = Clocked(kThieves);
  cl_ClockBuilding* inn = Clocked(kInn);
  cl_ClockBuilding* watch = Clocked(kWatch);
  cl_ClockBuilding* bakery = Clocked(kBakery);  // a type without profession
  ASSERT_TRUE(thieves && inn && watch && bakery);
  for (cl_ClockBuilding* building : {thieves, inn, watch, bakery})
    building->CreateWorkingtimeEvents();
  EXPECT_EQ(thieves->GetWorkingStart(), 8);
  EXPECT_EQ(thieves->GetWorkingEnd(), 18);
  // The inn's row says 24 hours from 5, yet the start is not used: a round-the-clock profession
  // gets 0 to 25, which puts each hour of the day below the end.
  EXPECT_EQ(inn->GetWorkingStart(), 0);
  EXPECT_EQ(inn->GetWorkingEnd(), 25);
  EXPECT_EQ(bakery->GetWorkingStart(), 0);
  EXPECT_EQ(bakery->GetWorkingEnd(), 0);

  // The start counts as working time and the end does not: 8 is in, 18 is out. Hours beyond a day
  // are wrapped by 24, so 33 is 9 and -16 is 8, both within the thieves' hours, while 25 is 1 and
  // 26 is 2, the last open hour and the closing hour of the watch.
  struct st_Case {
    int hour;
    bool thieves, watch;
  } const cases[] = {{7, false, false}, {8, true, false},  {17, true, false},  {18, false, false},
                     {1, false, true},  {25, false, true}, {26, false, false}, {24, false, true},
                     {33, true, false}, {-16, true, false}};
  for (auto const& c : cases) {
    EXPECT_EQ(thieves->IsWorkingTime(c.hour), c.thieves) << c.hour;
    EXPECT_EQ(watch->IsWorkingTime(c.hour), c.watch) << c.hour;
  }
  for (int hour = 0; hour < 24; ++hour) EXPECT_TRUE(inn->IsWorkingTime(hour)) << hour;
  m_spWorld->SetTime(m_spWorld->Season(), m_spWorld->Year(), 9, 30);
  // -1 asks for the world's current time and is not wrapped to 23, an hour at which the thieves do
  // not work; at 9:30 the answer is true.
  EXPECT_TRUE(thieves->IsWorkingTime(-1));
  m_spWorld->SetTime(m_spWorld->Season(), m_spWorld->Year(), 20, 0);
  EXPECT_FALSE(thieves->IsWorkingTime(-1));
}

TEST_F(BuildingClock, AReadyBuildingRunsItsPrototypesPingHour) {
  UseScripts();
  // The script has to be on disk before the bakery is built. The stream is a temporary, so the
  // file is flushed and closed at the end of this statement. The added function appends to the
  // global trail, and `or ''` covers a trail that is still nil.
  std::ofstream(m_Root / "data" / "scripts" / "Buildings" / "Bakery.lua")
      << kBakeryScript << "function PingHour() trail = (trail or '') .. 'PingHour ' end\n";
  cl_Building* bakery = Build(kBakery);
  ASSERT_NE(bakery, nullptr);
  bakery->PingHour();
  bakery->PingHour();
  // The first two entries come from building the bakery, the other two from the two pings.
  EXPECT_EQ(Trail(*bakery), "OnLevelUp Setup PingHour PingHour ");
}

// A material as the translator sees it: its name and the switches it was given, in order.
class cl_NotedMaterial : public drawcore::i_TranslatedMaterial {
 public:
  explicit cl_NotedMaterial(char const* name) : m_Name(name) {}
  char const* GetMaterialName() override { return m_Name; }
  // Each setter logs its own number followed by the value, so "11 " is switch 1 given 1 and "30 "
  // is switch 3 given 0. Repeated or reordered calls therefore show up in the string.
  void SetFeature1(int on) override { m_Set += "1" + std::to_string(on) + " "; }
  void SetFeature2(int on) override { m_Set += "2" + std::to_string(on) + " "; }
  void SetFeature3(int on) override { m_Set += "3" + std::to_string(on) + " "; }
  int GetFeature1() override { return 0; }
  int GetFeature2() override { return 0; }
  int GetFeature3() override { return 0; }
  void SetAlpha(float) override {}
  float GetAlpha() override { return 1.0f; }
  void SetNamedValue(char const*, int) override {}
  bool GetNamedValue(char const*, int&) override { return false; }
  char const* m_Name;
  std::string m_Set;
};

TEST(BuildingRepairTranslator, TheBuildingsMaterialsGetTheirAlphaSwitchesAndAnswerFalse) {
  // The plain materials get switches 1 and 2 on and 3 off; BUILDING_ALPHA differs only in having 3
  // on. Names must match exactly: lower case, a trailing space, an unknown name or a null name
  // leaves the material untouched.
  struct st_Case {
    char const* name;
    char const* set;
  } const cases[] = {
      {"BUILDING_COLOR", "11 21 30 "},
      {"BUILDING_LIGHT", "11 21 30 "},
      {"BUILDING_LIGHT2", "11 21 30 "},
      {"BUILDING_COLOR2", "11 21 30 "},
      {"BUILDING_STD", "11 21 30 "},
      {"BUILDING_SPECULAR", "11 21 30 "},
      {"BUILDING_NOSNOW", "11 21 30 "},
      {"BUILDING_ALPHA", "11 21 31 "},
      {"building_color", ""},
      {"BUILDING_COLOR ", ""},
      {"ROOF", ""},
      {nullptr, ""},
  };
  cl_SmartPointer<cl_BuildingRepairTranslator> translator =
      yarvo::DynamicCast<cl_BuildingRepairTranslator>(
          cl_ClassRegistrar::CreateObject("cl_BuildingRepairTranslator"));
  ASSERT_NE(translator, nullptr);
  for (auto const& c : cases) {
    // A new material for each row, since m_Set only grows.
    cl_NotedMaterial material(c.name);
    EXPECT_FALSE(translator->Translate(&material)) << (c.name ? c.name : "no name");
    EXPECT_EQ(material.m_Set, c.set) << (c.name ? c.name : "no name");
  }
}

}  // namespace
}  // namespace buildingtest
