// A game day of the sample world on the lockstep road. Two worlds of one seed are built from the
// data pack (its database, prototypes, professions, measures and scripts): two towns with their
// markets, three dynasties with a residence and a workshop each, workers of the workshops'
// professions, a watchman of the 24-hour profession at the town hall and a mine for sale. Both
// are fed the same orders from one table (orders to buildings, build orders, production orders,
// trades with the markets, hires, a new member, a purchase), the commands through the real local
// relay, and run one game day on the clock with the scheduled scripts resumed every frame. They
// write the same sync log and end in byte-identical saves; a changed order changes the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DataPackDayFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/ItemInfo.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/PlaycoreBinding.h"
#include "kernel/SerializeStream.h"
#include "services/Database.h"
#include "services/MemStream.h"
#include "services/SyncLogger.h"
#include "shellkit/LuaScriptMgr.h"

namespace gamedaytest {
namespace {

using namespace gamelockstep;
using namespace datapackday;
using namespace yarvo::orvelgameobjects;
namespace fs = std::filesystem;
using yarvo::services::cl_Vector3;

// Rows of the data pack.
enum : int {
  kResidence = 2,  // "Residence1"
  kBakery = 9,     // "Bakery1": bakers make bread
  kSmithy = 13,    // "Smithy1": blacksmiths make swords
  kMine = 17,      // "Mine1": miners dig ore; its script counts the hours in "PingHour"
  kTownhall = 22,  // the town's own building
  kHut = 1,        // a cheap house to order
  kWheat = 1,
  kFlour = 2,  // made of wheat at the bakery's millstone, and bread is made of it
  kBread = 3,
  kIronOre = 8,
  kSword = 11,
  kBaker = 4,
  kBlacksmith = 5,
  kMiner = 13,
  kWatchman = 61,  // works 24 hours
  kBaseProduce = 290,
  kMillstone = 5,  // the bakery's upgrades that make flour and bread
  kOven = 6,
  kShelves = 42,  // the bakery's four slots hold 20 pieces each
};

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s; a game minute lasts a second
constexpr int kHours = 24;

// The sample world: the towns of the data pack's world file, and what stands in them.
struct st_Workshop {
  int town;
  int proto;
  int profession;
  int product;
};
cl_Vector3 const kTowns[] = {{0, 0, 0}, {6000, 0, 0}};
constexpr st_Workshop kWorkshops[] = {
    {0, kBakery, kBaker, kBread},
    {1, kSmithy, kBlacksmith, kSword},
    {1, kMine, kMiner, kIronOre},
};
constexpr int kWorkersPerShop = 2;

// One order of the day. Buildings are counted as made: the workshops 0 to 2, the residences 3 to
// 5, the town hall 6, a mine for sale 7 (in the first town, owned by nobody); sims: the
// dynasties' heads 0 to 2, the workers 3 to 8 (two a workshop, in its order), the watchman 9.
enum class en_Order {
  BUILDING,    // a cl_BuildingCommand: building `target`, code `a`, param `b`
  BUILD,       // a cl_BuildBuildingCommand: head `target` orders prototype `a` at town `b`
  PRODUCE,     // a cl_SimProductionCommand: sim `target` makes item `a` at its workplace
  HIRE,        // sim `target` is hired by building `a`
  ADD_MEMBER,  // a cl_DynastyCommand: dynasty `a` takes sim `target`
  SELL,        // a cl_SimTradeCommand: workshop `target` sells `b` pieces of item `a` to its town's
               // market
  BUY,  // a cl_SimTradeCommand: workshop `target` buys `b` pieces of item `a` from its town's
        // market
  BUY_BUILDING,  // head `target` buys building `a` for its dynasty
  WORK,          // sim `target` starts producing at its workplace
};
struct st_Order {
  int hour, minute;
  en_Order kind;
  int target, a;
  uint32_t b;
};

// Hires come first (in the first working hour), then each worker's production; the orders to
// buildings cover every code the data pack can carry out, a room view opened once and closed
// twice, and an AI setting index out of range.
std::vector<st_Order> DayOrders() {
  std::vector<st_Order> orders;
  for (int shop = 0; shop < 3; ++shop) {
    for (int w = 0; w < kWorkersPerShop; ++w) {
      int const worker = 3 + shop * kWorkersPerShop + w;
      orders.push_back({1, 10 + w, en_Order::HIRE, worker, shop, 0});
      orders.push_back({2, 5 + w, en_Order::PRODUCE, worker, kWorkshops[shop].product, 0});
    }
  }
  orders.push_back({1, 20, en_Order::HIRE, 9, 6, 0});
  orders.push_back({3, 0, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_AI_SETTING, 0x0305});
  orders.push_back({3, 0, en_Order::BUILDING, 1, cl_BuildingCommand::EN_CODE_AI_SETTING, 0x0E02});
  orders.push_back({3, 30, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_VIEW_OPEN, 0});
  orders.push_back({4, 0, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_VIEW_CLOSE, 0});
  orders.push_back({4, 1, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_VIEW_CLOSE, 0});
  orders.push_back({5, 0, en_Order::BUILDING, 2, cl_BuildingCommand::EN_CODE_NONE, 0});
  orders.push_back({5, 15, en_Order::BUILDING, 2, cl_BuildingCommand::EN_CODE_BUY_CART, 0});
  orders.push_back({6, 0, en_Order::BUILD, 0, kHut, 0});
  orders.push_back({6, 0, en_Order::BUILD, 1, kResidence, 1});
  orders.push_back({9, 0, en_Order::PRODUCE, 3, -kBaseProduce, 0});
  orders.push_back({12, 0, en_Order::ADD_MEMBER, 4, 0, 0});
  orders.push_back({18, 0, en_Order::BUILDING, 2, cl_BuildingCommand::EN_CODE_AI_SETTING, 0x0F01});
  orders.push_back({20, 45, en_Order::PRODUCE, 5, kBread, 0});
  return orders;
}

// The trade of a day: the bakery buys wheat at the market, builds its millstone, oven and shelves,
// grinds the wheat to flour and bakes the flour to bread (a product whose material is itself made),
// and sells bread all afternoon; the mine sells its ore in the other town, the smithy buys some;
// the first dynasty's head buys the mine that stands for sale.
std::vector<st_Order> TradeOrders() {
  std::vector<st_Order> orders;
  for (int shop = 0; shop < 3; ++shop) {
    for (int w = 0; w < kWorkersPerShop; ++w)
      orders.push_back({1, 10 + w, en_Order::HIRE, 3 + shop * kWorkersPerShop + w, shop, 0});
  }
  orders.push_back(
      {1, 30, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_BUILD_UPGRADE, kMillstone});
  orders.push_back(
      {1, 31, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_BUILD_UPGRADE, kOven});
  orders.push_back(
      {1, 32, en_Order::BUILDING, 0, cl_BuildingCommand::EN_CODE_BUILD_UPGRADE, kShelves});
  orders.push_back({2, 0, en_Order::BUY, 0, kWheat, 16});
  constexpr st_Order kProduce[] = {{2, 5, en_Order::PRODUCE, 3, kFlour, 0},
                                   {2, 6, en_Order::PRODUCE, 4, kBread, 0},
                                   {2, 7, en_Order::PRODUCE, 7, kIronOre, 0},
                                   {2, 8, en_Order::PRODUCE, 8, kIronOre, 0}};
  for (st_Order const& order : kProduce) {
    orders.push_back(order);
    orders.push_back({order.hour, order.minute + 5, en_Order::WORK, order.target, 0, 0});
  }
  orders.push_back({6, 0, en_Order::BUY, 0, kWheat, 12});
  orders.push_back({10, 0, en_Order::BUY_BUILDING, 0, 7, 0});
  for (int hour = 12; hour < 23; hour += 2) {
    orders.push_back({hour, 0, en_Order::SELL, 0, kBread, 4});
    orders.push_back({hour, 1, en_Order::SELL, 2, kIronOre, 2});
  }
  orders.push_back({16, 30, en_Order::BUY, 1, kIronOre, 3});
  return orders;
}

struct st_Day {
  t_Bytes save;
  t_Bytes syncLog;
  std::vector<int> ai;  // AI setting bytes 3 and 14 of each workshop
  int mineHours = 0;    // what the mine's "PingHour" counted
  int members = 0;      // members of the first dynasty at the end
  // Goods: the bakery's flour as the day starts (its first stock); at the end wheat and flour
  // at the bakery, bread and ore at the markets.
  int flourAtStart = 0, bakeryWheat = 0, bakeryFlour = 0, breadSold = 0, oreSold = 0;
  int minesOfFirstDynasty = 0;  // the mine for sale, bought by the first dynasty
  int minePurchases = 0;        // what the bought mine's "Run" counted
};

class GameDay : public DataPackDayTest {
 protected:
  // The day on a fresh world of the seed with the orders; the world's save and what shows the
  // orders' effects.
  st_Day RunDay(unsigned seed, std::vector<st_Order> const& orders) {
    st_Day day;
    FreshScripts();
    cl_BareGame& game = MakeGame();
    auto controller = StartGame(game, seed);
    cl_OrvelWorld& world = WorldOf(*controller);
    EXPECT_TRUE(yarvo::kernel::cl_Core::GetInstance()->RegisterNode(world, "\\World"));

    yarvo::kernel::cl_PropertyHolder terrainProperties;
    terrainProperties.SetValueString("Name", "Terrain");
    auto* terrain = Make<yarvo::playcore::cl_SimObject>(world, "cl_Terrain", &terrainProperties);
    EXPECT_NE(terrain, nullptr);
    std::vector<cl_Settlement*> towns;
    std::vector<cl_Market*> markets;
    for (cl_Vector3 const& place : kTowns) {
      auto* town = Make<cl_Settlement>(world, "cl_Settlement");
      EXPECT_NE(town, nullptr);
      if (!town) return day;
      town->SetPosition(place);
      town->SetMoveArea(terrain, true);
      towns.push_back(town);
      // The town's market, as the world file brings it, with wheat and ore to sell.
      yarvo::kernel::cl_PropertyHolder marketProperties;
      marketProperties.SetValueString("Name", "Market");
      auto* market = Make<cl_Market>(world, "cl_Market", &marketProperties);
      EXPECT_NE(market, nullptr);
      if (!market) return day;
      town->AddChild(*market);
      market->SetSettlement(town);
      market->GameStart();
      market->AddGood(kWheat, 60);
      market->AddGood(kIronOre, 20);
      markets.push_back(market);
    }

    std::vector<cl_Dynasty*> dynasties;
    std::vector<cl_Building*> buildings;
    std::vector<cl_Sim*> sims;
    for (int d = 0; d < 3; ++d) {
      cl_Dynasty* dynasty = cl_Dynasty::Create(&world, -1, d != 2, false);
      EXPECT_NE(dynasty, nullptr);
      if (!dynasty) return day;
      dynasty->ChangeMoney(8000.0f, "IncomeOther", false);
      dynasties.push_back(dynasty);
    }
    auto building = [&](int proto, int town, float x) {
      cl_Vector3 const at = kTowns[town] + cl_Vector3(x, 0, 300);
      cl_Building* made =
          cl_Building::Create(at, {0, 0, 0}, &world, towns[static_cast<size_t>(town)], proto);
      EXPECT_NE(made, nullptr) << proto;
      buildings.push_back(made);
    };
    for (int shop = 0; shop < 3; ++shop)
      building(kWorkshops[shop].proto, kWorkshops[shop].town, -600.0f + 400.0f * shop);
    for (int d = 0; d < 3; ++d) building(kResidence, d % 2, 600.0f + 300.0f * d);
    building(kTownhall, 0, 0.0f);
    building(kMine, 0, -1000.0f);
    for (cl_Building* made : buildings) {
      if (!made) return day;
    }

    auto sim = [&](cl_Building* home, int profession) {
      cl_Sim* made = cl_Sim::Create(&world, home, -1, -1, profession, 0);
      EXPECT_NE(made, nullptr);
      sims.push_back(made);
      return made;
    };
    for (int d = 0; d < 3; ++d) {
      cl_Sim* head = sim(buildings[static_cast<size_t>(3 + d)], 0);
      if (!head) return day;
      EXPECT_TRUE(dynasties[static_cast<size_t>(d)]->AddMember(*head));
      // Each dynasty starts with its workshop and residence, handed over as at the game's start
      // (which sets their working hours).
      for (size_t index : {static_cast<size_t>(d), static_cast<size_t>(3 + d)})
        EXPECT_TRUE(buildings[index]->Buy(head, BM_STARTUP)) << index;
    }
    for (int shop = 0; shop < 3; ++shop)
      for (int w = 0; w < kWorkersPerShop; ++w)
        if (!sim(buildings[static_cast<size_t>(3 + shop)], kWorkshops[shop].profession)) return day;
    if (!sim(buildings[6], kWatchman)) return day;

    day.flourAtStart = buildings[0]->GetInventory(INVENTORY_STD)->GetItemCnt(kFlour);
    StartSyncLog();
    auto send = [&controller](yarvo::playcore::cl_SimCommand* command, int target) {
      cl_SmartPointer<yarvo::playcore::cl_SimCommand> held = command;
      held->SetTarget(target);
      EXPECT_EQ(controller->ProcessCommand(static_cast<yarvo::playcore::cl_Command&>(*held)),
                yarvo::playcore::COMMAND_CONSUMED)
          << command->NameOfClass();
    };
    auto give = [&](st_Order const& order) {
      cl_Sim* who =
          order.kind == en_Order::BUILDING ? nullptr : sims[static_cast<size_t>(order.target)];
      switch (order.kind) {
        case en_Order::BUILDING: {
          auto* command = new cl_BuildingCommand();
          command->m_Code = order.a;
          command->m_Param = order.b;
          send(command, buildings[static_cast<size_t>(order.target)]->GetID());
          break;
        }
        case en_Order::BUILD: {
          auto* command = new cl_BuildBuildingCommand();
          command->SetOwnerID(who->GetID());
          command->SetProto(static_cast<int16_t>(order.a));
          command->SetPosition(kTowns[order.b] + cl_Vector3(0, 0, -400));
          send(command, 0);
          break;
        }
        case en_Order::PRODUCE: {
          int const workplace = who->GetWorkingPlaceId();
          send(new cl_SimProductionCommand(order.a, workplace), who->GetID());
          break;
        }
        case en_Order::HIRE:
          // Hiring is an order of the HUD's hire tree that the sim commands carry; it runs at the
          // same turn in every world.
          who->SetWorkingPlace(buildings[static_cast<size_t>(order.a)]);
          break;
        case en_Order::ADD_MEMBER: {
          auto* command = new cl_DynastyCommand();
          command->m_eAction = cl_DynastyCommand::EN_ACTION_ADD_MEMBER;
          command->m_iParam = who->GetID();
          send(command, dynasties[static_cast<size_t>(order.a)]->GetID());
          break;
        }
        case en_Order::SELL:
        case en_Order::BUY: {
          cl_Building* shop = buildings[static_cast<size_t>(order.target)];
          cl_Market* market = markets[static_cast<size_t>(kWorkshops[order.target].town)];
          bool const sell = order.kind == en_Order::SELL;
          cl_OrvelObject* source = sell ? static_cast<cl_OrvelObject*>(shop) : market;
          cl_OrvelObject* dest = sell ? static_cast<cl_OrvelObject*>(market) : shop;
          send(new cl_SimTradeCommand(order.a, static_cast<int>(order.b), source->GetID(),
                                      INVENTORY_STD, dest->GetID(), INVENTORY_STD, false),
               shop->GetDynastyId());
          break;
        }
        case en_Order::WORK:
          // What the production measure's script does ("StartProduction"), at a fixed turn.
          who->ScriptOnly_StartProduction(who->GetWorkingPlace());
          break;
        case en_Order::BUY_BUILDING:
          // A purchase is the deed of the head's buying measure, which runs at the same turn in
          // every world.
          EXPECT_TRUE(buildings[static_cast<size_t>(order.a)]->Buy(who, BM_NORMAL));
          break;
      }
    };

    for (int turn = 0; turn < kHours * kTurnsPerHour; ++turn) {
      // A game minute lasts ten turns; orders go out at the first turn of their minute.
      if (turn % 10 == 0) {
        int const minute = turn / 10;
        for (st_Order const& order : orders)
          if (order.hour * 60 + order.minute == minute) give(order);
      }
      game.Turn(*controller, 0.1f);
      // The game's script module resumes the scheduled scripts (the measures', a purchase's
      // "Run") once a simulation frame.
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->Frame(
          yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 0.1f);
    }
    EXPECT_NEAR(world.GetTime().GetTotal(), kHours * 60, 1);

    yarvo::services::cl_SyncLogger* sync = yarvo::services::cl_SyncLogger::GetInstance();
    yarvo::services::cl_MemStream log;
    sync->WriteLog(log, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
    day.syncLog.assign(log.GetData(), log.GetData() + log.GetSize());
    StopSyncLog();
    for (int shop = 0; shop < 3; ++shop) {
      t_AISettings const& ai = buildings[static_cast<size_t>(shop)]->GetAISettings();
      day.ai.push_back(ai[3]);
      day.ai.push_back(ai[14]);
    }
    buildings[2]->GetValueInt("HoursSeen", day.mineHours);
    day.members = dynasties[0]->GetMemberCount();
    cl_Inventory* bakery = buildings[0]->GetInventory(INVENTORY_STD);
    day.bakeryWheat = bakery->GetItemCnt(kWheat);
    day.bakeryFlour = bakery->GetItemCnt(kFlour);
    day.breadSold = markets[0]->GetItemCount(kBread);
    day.oreSold = markets[1]->GetItemCount(kIronOre);
    day.minesOfFirstDynasty = buildings[7]->GetDynastyId() == dynasties[0]->GetID() ? 1 : 0;
    buildings[7]->GetValueInt("TimesBought", day.minePurchases);
    day.save = Uncompressed(world);
    controller->Exit();
    yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\World");
    return day;
  }
};

TEST_F(GameDay, TwoWorldsFedTheSameOrdersEndTheDayInTheSameSave) {
  std::vector<st_Order> const orders = DayOrders();
  st_Day const first = RunDay(61, orders);
  ASSERT_FALSE(first.save.empty());
  // The orders took effect: the AI settings by code 9 (index 15 changes nothing), the mine's
  // hourly script ran each hour it stood ready, the new member joined.
  EXPECT_EQ(first.ai, (std::vector<int>{5, 2, 1, 2, 1, 2}));
  EXPECT_GE(first.mineHours, kHours - 1);
  EXPECT_EQ(first.members, 2);

  st_Day const second = RunDay(61, orders);
  EXPECT_EQ(second.syncLog, first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "saves of " << first.save.size() << " and " << second.save.size()
      << " bytes differ first at " << FirstDifference(first.save, second.save);

  // One order to a building changed late in the table: another save.
  std::vector<st_Order> changed = orders;
  for (st_Order& order : changed)
    if (order.kind == en_Order::BUILDING && order.b == 0x0305) order.b = 0x0307;
  EXPECT_FALSE(RunDay(61, changed).save == first.save);
}

// A day of production and trade: the same sync log and save in two worlds, the goods where the
// orders sent them, and a trade changed in the morning changes the save.
TEST_F(GameDay, TwoWorldsFedTheSameTradeEndTheDayInTheSameSave) {
  std::vector<st_Order> const orders = TradeOrders();
  st_Day const first = RunDay(62, orders);
  ASSERT_FALSE(first.save.empty());
  // Flour was ground (more is left than the first stock, though bread was baked of it), bread
  // reached the market; the mine's ore too.
  EXPECT_GT(first.bakeryFlour, first.flourAtStart);
  EXPECT_GT(first.breadSold, 0);
  EXPECT_GT(first.oreSold, 0);
  EXPECT_EQ(first.minesOfFirstDynasty, 1);
  EXPECT_EQ(first.minePurchases, 1);

  st_Day const second = RunDay(62, orders);
  EXPECT_EQ(second.syncLog, first.syncLog);
  EXPECT_TRUE(second.save == first.save)
      << "saves of " << first.save.size() << " and " << second.save.size()
      << " bytes differ first at " << FirstDifference(first.save, second.save);

  // One piece of wheat less bought in the morning: another save, and the piece is missing.
  std::vector<st_Order> changed = orders;
  for (st_Order& order : changed)
    if (order.kind == en_Order::BUY && order.hour == 6) --order.b;
  st_Day const other = RunDay(62, changed);
  EXPECT_FALSE(other.save == first.save);
  EXPECT_EQ(other.bakeryWheat, first.bakeryWheat - 1);
}

// The goods the trade runs on: bread is baked of flour, which is ground of wheat, both at the
// bakery (a product whose material is itself made); herbs are gathered (type 8) where the
// buildable resource stands, the reliquary is of type 9; the workshops' types name the people
// who work there and what they make first; nobody works faster than their level lets them.
TEST_F(GameDay, TheDataPackHasTheGoodsAndWorkshopsOfTheTrade) {
  struct st_Good {
    int item, type, material, amount, producer;  // material 0: none
  } const goods[] = {
      {kBread, ITEM_TYPE_NEED, kFlour, 1, kBakery},
      {kFlour, ITEM_TYPE_INTERSTAGEPRODUCT, kWheat, 2, kBakery},
      {kWheat, ITEM_TYPE_RESOURCE, 0, 0, 5},  // at the farm
      {17, ITEM_TYPE_GATHERING, 0, 0, 0},
      {71, 9, 19, 1, 0},
  };
  for (st_Good const& good : goods) {
    t_ItemInfo const* info = cl_OrvelWorld::GetItemInfo(good.item);
    ASSERT_NE(info, nullptr) << good.item;
    EXPECT_EQ(info->type, good.type) << good.item;
    if (good.material) {
      EXPECT_EQ(info->components.Amount(good.material), good.amount) << good.item;
    }
    if (good.producer) {
      EXPECT_NE(
          std::count(std::begin(info->producerIds), std::end(info->producerIds), good.producer), 0)
          << good.item;
    }
  }
  struct st_Type {
    en_BuildingType type;
    int profession, product;
  } const types[] = {
      {EN_BUILDINGTYPE_BAKERY, kBaker, kBread},
      {EN_BUILDINGTYPE_SMITHY, kBlacksmith, kSword},
      {EN_BUILDINGTYPE_MINE, kMiner, kIronOre},
      {EN_BUILDINGTYPE_BUILDABLERESOURCE, 0, 17},  // the herb patch
  };
  for (st_Type const& type : types) {
    t_BuildingTypeInfo const* info = cl_OrvelWorld::GetBuildingTypeInfo(type.type);
    ASSERT_NE(info, nullptr) << type.type;
    EXPECT_EQ(info->professionid, type.profession) << type.type;
    EXPECT_EQ(info->standardproduct, type.product) << type.type;
  }
  // Workers work at their own pace: the productivity factor (impact 4) starts at 1.0.
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(4), 1.0f);
}

// What the day runs on: the behaviours (type 13) every sim and a party member run when idle, the
// production measure, the call to the workers and the building's repair, each with a script that
// runs; a profession of 24 hours; the mine's hourly script.
TEST_F(GameDay, TheDataPackHasTheMeasuresProfessionsAndScriptsOfTheClock) {
  FreshScripts();
  struct st_Case {
    char const* name;
    int id, type;
  } const measures[] = {
      {"Idle", 0, 13},           {"DoNothing", 5, 13},        {"BaseProduce", kBaseProduce, 14},
      {"RallyWorkers", 291, 14}, {"RepairBuilding", 740, 14},
  };
  yarvo::shellkit::cl_LuaScriptMgr* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  for (st_Case const& c : measures) {
    EXPECT_EQ(yarvo::playcore::lookup::measure::Name2ID(c.name), c.id) << c.name;
    cl_SmartPointer<yarvo::playcore::cl_Measure> measure = new yarvo::playcore::cl_Measure();
    ASSERT_TRUE(measure->InitByDatabaseID(c.id)) << c.name;
    EXPECT_EQ(measure->Type(), c.type) << c.name;
    EXPECT_TRUE(scripts->FunctionExists(measure->GetScriptName().GetBuffer(), "Run")) << c.name;
  }
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetWorkingTime(kWatchman), 24);
  EXPECT_EQ(cl_OrvelWorld::ProfessionGetWorkingTime(kBaker), 9);
  EXPECT_TRUE(scripts->FunctionExists("Buildings/Mine.lua", "PingHour"));
}

// Each kind of object is of its own row of "MeasureObjects", below the last row, which stands for
// any object: an object of a type without a row would get no offers at all.
TEST_F(GameDay, EveryKindOfObjectHasItsRowOfTheMeasureObjects) {
  yarvo::services::cl_Table const* objects =
      yarvo::services::cl_Database::GetInstance()->GetTable("MeasureObjects");
  ASSERT_NE(objects, nullptr);
  int const any = objects->GetMaxRecordID();
  ASSERT_NE(objects->GetRecord(any), nullptr);
  EXPECT_STREQ(objects->GetRecord(any)->GetString("name"), "AnyObject");
  struct st_Kind {
    cl_SmartPointer<yarvo::playcore::cl_MeasureSimObject> object;
    char const* row;
  } const kinds[] = {
      {new cl_Sim(), "Sim"},
      {new cl_OrvelResource(), "Resource"},
      {new cl_Office(), "Office"},
  };
  for (st_Kind const& kind : kinds) {
    int const type = kind.object->GetMeasureObjectDBID();
    ASSERT_TRUE(type >= 0 && type < any) << kind.row;
    EXPECT_STREQ(objects->GetRecord(type)->GetString("name"), kind.row);
  }
  // The family switches a sim that joins a dynasty to type 6 (MakeDynastySim).
  EXPECT_STREQ(objects->GetRecord(6)->GetString("name"), "DynastySim");
}

}  // namespace
}  // namespace gamedaytest
