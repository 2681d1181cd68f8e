// Two game worlds of one seed fed two game days of the economy's commands through the real local
// relay (each command written into its network form and read back, then run in its frame):
// trades accepted and refused between two towns' markets, three dynasties' shops, carts and
// ships, production orders, removals, members hired and let go, a credit paid back and ship
// upgrades paid or refused. Both write the same sync log and end with the same save; a changed
// command shows first in the frame that runs it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "EconomyWorld.h"
#include "GameLockstepFixture.h"
#include "PricedShop.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/GameModule.h"
#include "playcore/SimFrameCommand.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace gamelockstep {
namespace {

using namespace yarvo::orvelgameobjects;
using objtest::cl_PricedShop;
using yarvo::services::cl_SyncLogger;

using economytest::kGrain;
using economytest::kTool;
constexpr uint32_t kUpgrade = 296;

constexpr int kTurnsPerHour = 600;  // frames of 0.1 s; a game minute lasts a second
constexpr int kEconomyTurns = 2 * 24 * kTurnsPerHour;
constexpr int kChangedHour = 20;

// The trade sheet of a peer: hears the result of every trade it issued, in the frame that ran it,
// and writes it into the sync log with what the trade asked for.
class cl_TradeLedger : public cl_GameModule {
 public:
  CommandReturnType ProcessCommand(cl_Command& command) override {
    if (auto* trade = yarvo::DynamicCast<cl_SimTradeCommand>(&command)) {
      cl_SyncLogger::GetInstance()->AddLog(120, trade->GetResult() * 1000 + trade->GetItemCnt(),
                                           "ledger", trade->GetDestID());
      m_Results.push_back(trade->GetResult());
    }
    return COMMAND_CONSUMED;
  }
  std::vector<int> m_Results;  // in the order the trades ran
};

struct st_Trader {
  cl_Dynasty* dynasty = nullptr;
  cl_PricedShop* shop = nullptr;
  cl_PricedShop* farm = nullptr;  // sells grain to the market every hour
  cl_Sim* worker = nullptr;
  cl_OrvelObject* cart = nullptr;
  cl_Ship* ship = nullptr;
};

struct st_EconomyRun {
  std::vector<unsigned char> syncLog;
  std::vector<unsigned char> save;
  int accepted = 0, refused = 0;
  int changedResult = -1;  // what the changed trade gave
  int changedFrame = -1;   // the frame the relay put the changed trade in
  int changedTurn = -1;    // the turn that ran that frame
  int firstDiffers = 0;    // first sync entry that differs from the reference (0: none)
  int entriesBefore = 0, entriesAfter = 0;  // the last sync entry before and after the changed turn
  std::vector<size_t> windowSaves;          // save hashes of the turns around the changed hour
};

class EconomyDeterminismTest : public GameLockstepTest {
 protected:
  void SetUp() override {
    GameLockstepTest::SetUp();
    InstallDatabase("economy.sql", economytest::EconomyTablesSql());
    if (HasFatalFailure()) return;
    cl_OrvelWorld::FillProductInfo();
  }
  void TearDown() override {
    GameLockstepTest::TearDown();
    RemoveDatabase();
  }

  // Two game days of commands on a fresh world of `seed`. With `changed` the first purchase of
  // kChangedHour asks for one unit more; the sync log is compared with `reference` when given.
  // With `keepWindow` the saves of the turns around the changed one are kept.
  st_EconomyRun RunTwoDays(unsigned seed, bool changed, bool keepWindow,
                           std::vector<unsigned char> const* reference = nullptr) {
    st_EconomyRun run;
    cl_BareGame& game = MakeGame();
    auto controller = StartGame(game, seed);
    cl_OrvelWorld& world = WorldOf(*controller);
    cl_SmartPointer<cl_TradeLedger> ledger = new cl_TradeLedger();
    game.AttachModule("TradeLedger", *ledger);

    auto make = [&world](char const* className) {
      return yarvo::DynamicCast<cl_OrvelObject>(
          static_cast<yarvo::cl_Root*>(world.CreateNewObject(className, nullptr)));
    };
    EXPECT_NE(economytest::AddTerrain(world), nullptr);
    economytest::st_TwoTowns const place = economytest::AddTwoTowns(world);
    EXPECT_EQ(place.m_Markets.size(), 2u);
    if (place.m_Markets.size() != 2) return run;
    std::vector<cl_Market*> const& markets = place.m_Markets;
    std::vector<cl_Settlement*> const& towns = place.m_Towns;
    std::vector<st_Trader> traders;
    for (int d = 0; d < 3; ++d) {
      st_Trader trader;
      trader.dynasty = yarvo::DynamicCast<cl_Dynasty>(make("cl_Dynasty"));
      trader.dynasty->SetPlayer(d != 2);  // the third is run by the computer
      trader.dynasty->ChangeMoney(3000.0f + 1000.0f * static_cast<float>(d), "Start", true);
      cl_Settlement* town = towns[static_cast<size_t>(d % 2)];
      trader.shop = yarvo::DynamicCast<cl_PricedShop>(make("cl_PricedShop"));
      trader.dynasty->AddBuilding(*trader.shop);
      trader.shop->SetSettlement(town);
      trader.shop->m_Price = 6 + 3 * d;
      trader.farm = yarvo::DynamicCast<cl_PricedShop>(make("cl_PricedShop"));
      trader.dynasty->AddBuilding(*trader.farm);
      trader.farm->SetSettlement(town);
      trader.farm->GetInventory(INVENTORY_STD)->AddItems(kGrain, 400, 0.0f);
      auto* owner = yarvo::DynamicCast<cl_Sim>(make("cl_Sim"));
      owner->MakeCharacterSystem()->SetSkillValue(cl_CharacterSystem::kSkillBargaining, 2 + 3 * d);
      trader.shop->SetOwnerSim(owner);
      trader.dynasty->AddMember(*owner);
      trader.dynasty->AcceptNobilityTitle(NOBILITY_PATRIZIER);
      trader.dynasty->CreditStart(new cl_Credit(400 + 100 * d, 10, 2));
      trader.worker = yarvo::DynamicCast<cl_Sim>(make("cl_Sim"));
      trader.cart = make("cl_Cart");
      trader.ship = yarvo::DynamicCast<cl_Ship>(make("cl_Ship"));
      for (cl_OrvelObject* vehicle : {trader.cart, static_cast<cl_OrvelObject*>(trader.ship)}) {
        vehicle->SetDynasty(trader.dynasty);
        vehicle->SetSettlement(town);
      }
      // A cart pays through the building it belongs to: a depot of the dynasty, which no sale of
      // its shops takes with it.
      auto* depot = yarvo::DynamicCast<cl_Building>(make("cl_PricedShop"));
      depot->SetDynasty(trader.dynasty);
      trader.cart->SetHome(depot);
      traders.push_back(trader);
    }

    cl_SyncLogger* sync = cl_SyncLogger::GetInstance();
    StartSyncLog();
    auto send = [&controller](cl_SimCommand* command, int target) {
      cl_SmartPointer<cl_SimCommand> held = command;
      held->SetTarget(target);
      EXPECT_EQ(controller->ProcessCommand(static_cast<cl_Command&>(*held)), COMMAND_CONSUMED)
          << command->NameOfClass();
    };
    int trades = 0;
    int changedTrade = -1;
    auto trade = [&](st_Trader const& trader, cl_OrvelObject* buyer, cl_OrvelObject* seller,
                     int item, int count, bool checkRange) {
      ++trades;
      auto* command = new cl_SimTradeCommand(item, count, seller->GetID(), INVENTORY_STD,
                                             buyer->GetID(), INVENTORY_STD, checkRange);
      command->SetSourceCoreID(ledger->GetUniqueID());
      send(command, trader.dynasty->GetID());
    };
    auto hash = [](std::vector<unsigned char> const& bytes) {
      return std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
    };

    for (int turn = 0; turn < kEconomyTurns; ++turn) {
      int const hour = turn / kTurnsPerHour;
      bool const changedTurn = changed && turn == kChangedHour * kTurnsPerHour + kTurnsPerHour / 2;
      if (turn % kTurnsPerHour == kTurnsPerHour / 2) {
        for (size_t d = 0; d < traders.size(); ++d) {
          st_Trader const& trader = traders[d];
          st_Trader const& next = traders[(d + 1) % traders.size()];
          cl_Market* market = markets[d % 2];
          int const extra = changedTurn && d == 0 ? 1 : 0;
          trade(trader, market, trader.farm, kGrain, 3, false);
          trade(trader, trader.cart, market, kGrain, 1 + (hour + static_cast<int>(d)) % 4 + extra,
                false);
          if (extra) {
            changedTrade = trades - 1;
            if (yarvo::playcore::cl_SimFrameCommand* open =
                    controller->GetDispatcher()->GetOpenFrame())
              run.changedFrame = open->GetFrameID();
          }
          if (hour % 6 == static_cast<int>(d))
            trade(trader, trader.ship, market, kTool, 1 + hour % 3, false);
          // The shop takes what the cart brought and sells some to the market; buying from the
          // next dynasty's shop is refused; now and then a count of 0 is accepted, moving nothing.
          trade(trader, trader.shop, trader.cart, kGrain, 4, false);
          trade(trader, market, trader.shop, kGrain, 2, false);
          trade(trader, trader.cart, next.shop, kGrain, 1, false);
          trade(trader, trader.cart, trader.ship, kTool, hour % 5 == 0 ? 0 : 1, true);
          if (hour % 4 == static_cast<int>(d)) {
            send(new cl_SimProductionCommand(hour % 8 < 4 ? kGrain : kTool, trader.shop->GetID()),
                 trader.worker->GetID());
            send(new cl_SimInventoryRemoveItemCommand(kGrain, 1, INVENTORY_STD),
                 trader.cart->GetID());
          }
          if (hour % 12 == 3 + static_cast<int>(d)) {
            auto* member = new cl_DynastyCommand();
            member->m_eAction = hour % 24 < 12 ? cl_DynastyCommand::EN_ACTION_ADD_MEMBER
                                               : cl_DynastyCommand::EN_ACTION_REMOVE_MEMBER;
            member->m_iParam = trader.worker->GetID();
            send(member, trader.dynasty->GetID());
          }
          if (hour == 30 + static_cast<int>(d)) {
            auto* payBack = new cl_DynastyCommand();
            payBack->m_eAction = cl_DynastyCommand::EN_ACTION_CREDIT_STOP;
            send(payBack, trader.dynasty->GetID());
          }
          if (hour % 8 == static_cast<int>(d)) {
            // Every third one is dearer than the dynasty can pay: refused, nothing applied.
            float const price = hour % 3 == 0 ? 1.0e6f : 40.0f;
            send(new cl_SetImpactCommand(kUpgrade, 1.0f + 0.1f * static_cast<float>(hour), price,
                                         hour % 3),
                 trader.ship->GetID());
          }
        }
      }
      if (changedTurn) run.entriesBefore = sync->GetLastID();
      game.Turn(*controller, 0.1f);
      if (changedTurn) {
        run.entriesAfter = sync->GetLastID();
        run.changedTurn = turn;
        EXPECT_EQ(controller->GetDispatcher()->GetLastFrameID(), run.changedFrame);
      }
      int const sinceChange = turn - (kChangedHour * kTurnsPerHour + kTurnsPerHour / 2);
      if (keepWindow && sinceChange >= -3 && sinceChange <= 3)
        run.windowSaves.push_back(hash(WorldBytes(world)));
    }
    EXPECT_NEAR(world.GetTime().GetTotal(), 2 * 24 * 60, 1);
    EXPECT_EQ(static_cast<int>(ledger->m_Results.size()), trades);
    for (int result : ledger->m_Results)
      ++(result == TRANSFER_SUCCESS ? run.accepted : run.refused);
    if (changedTrade >= 0 && changedTrade < static_cast<int>(ledger->m_Results.size()))
      run.changedResult = ledger->m_Results[static_cast<size_t>(changedTrade)];
    yarvo::services::cl_MemStream bytes;
    sync->WriteLog(bytes, sync->GetFirstHeldID(), sync->GetLastID() - sync->GetFirstHeldID() + 1);
    run.syncLog.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    if (reference) {
      yarvo::services::cl_MemStream other(reference->data(), static_cast<int>(reference->size()),
                                          false);
      run.firstDiffers = sync->CompareLog(other);
    }
    StopSyncLog();
    run.save = WorldBytes(world);
    controller->Exit();
    return run;
  }
};

TEST_F(EconomyDeterminismTest, TwoWorldsFedTheSameCommandsAgreeAndAChangedTradeShowsFromItsFrame) {
  yarvo::services::cl_LogCapture log;
  st_EconomyRun const first = RunTwoDays(2026, false, true);
  // The towns' terrain has no ground, hence no outdoor map: no frame asks for one.
  EXPECT_FALSE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "cl_PathFinder"));
  st_EconomyRun const second = RunTwoDays(2026, false, false, &first.syncLog);
  // Every frame logs its length twice, every trade its result.
  EXPECT_GT(first.syncLog.size(),
            static_cast<size_t>(kEconomyTurns * 2 + first.accepted + first.refused) * 16);
  EXPECT_GT(first.accepted, 48 * 3 * 3);
  EXPECT_GT(first.refused, 48 * 3);
  EXPECT_EQ(first.syncLog, second.syncLog);
  EXPECT_EQ(second.firstDiffers, 0);
  EXPECT_EQ(first.save, second.save);

  st_EconomyRun const changed = RunTwoDays(2026, true, true, &first.syncLog);
  ASSERT_NE(changed.changedFrame, -1);
  EXPECT_EQ(changed.changedResult, TRANSFER_SUCCESS);  // one unit more did move
  // The logs agree up to the frame that runs the changed trade and part within it.
  EXPECT_GT(changed.firstDiffers, changed.entriesBefore);
  EXPECT_LE(changed.firstDiffers, changed.entriesAfter);
  // So do the saves: equal after every turn before that frame, different from it on.
  ASSERT_EQ(changed.windowSaves.size(), 7u);
  ASSERT_EQ(first.windowSaves.size(), 7u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(changed.windowSaves[i], first.windowSaves[i]) << i;
  for (size_t i = 3; i < 7; ++i) EXPECT_NE(changed.windowSaves[i], first.windowSaves[i]) << i;
  EXPECT_NE(changed.save, first.save);
}

}  // namespace
}  // namespace gamelockstep
