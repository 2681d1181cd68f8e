// The economy's commands on the lockstep road: each class goes through the real local relay (its
// network form written and read back) and is executed in its frame, and a trade's result reaches
// the module that issued it.
#include <vector>

#include "GameLockstepFixture.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/GameModule.h"

namespace gamelockstep {
namespace {

using namespace yarvo::orvelgameobjects;

constexpr int kBread = 3;

// The trade sheet as far as the simulation sees it: notes the result of every trade it hears of.
class cl_TradeSheet : public cl_GameModule {
 public:
  CommandReturnType ProcessCommand(cl_Command& command) override {
    if (auto* trade = yarvo::DynamicCast<cl_SimTradeCommand>(&command))
      m_Results.push_back(trade->GetResult());
    return COMMAND_CONSUMED;
  }
  std::vector<int> m_Results;
};

template <class T>
T* Make(cl_OrvelWorld& world, char const* className) {
  return yarvo::DynamicCast<T>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject(className, nullptr)));
}

TEST_F(GameLockstepTest, EachEconomyCommandTravelsThroughTheRelayAndRunsInItsFrame) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_OrvelWorld& world = WorldOf(*controller);
  cl_SmartPointer<cl_TradeSheet> sheet = new cl_TradeSheet();
  game.AttachModule("TradeSheet", *sheet);

  cl_Dynasty* dynasty = cl_Dynasty::Create(&world, -1, true, false);
  ASSERT_NE(dynasty, nullptr);
  cl_Sim* head = Make<cl_Sim>(world, "cl_Sim");
  cl_Sim* worker = Make<cl_Sim>(world, "cl_Sim");
  ASSERT_TRUE(dynasty->AddMember(*head));
  dynasty->AcceptNobilityTitle(NOBILITY_PATRIZIER);
  ASSERT_TRUE(dynasty->CreditStart(new cl_Credit(500, 10, 2)));
  ASSERT_TRUE(dynasty->CreditStart(new cl_Credit(300, 10, 2)));
  auto* cart = Make<cl_OrvelObject>(world, "cl_OrvelObject");
  cl_Inventory* load = new cl_Inventory();
  load->SetMaxSlotCnt(2);
  load->SetSlotCapacity(EN_CAPACITY_COUNT, 20);
  cart->AddInventory(load, INVENTORY_SELL);
  ASSERT_EQ(load->AddItems(kBread, 6, 1.0f), 6);

  auto dispatch = [&controller](cl_SimCommand* command) {
    cl_SmartPointer<cl_SimCommand> held = command;
    EXPECT_EQ(controller->ProcessCommand(static_cast<cl_Command&>(*held)), COMMAND_CONSUMED)
        << command->NameOfClass();
  };
  cl_SmartPointer<cl_SimTradeCommand> trade =
      new cl_SimTradeCommand(kBread, 2, 4711, INVENTORY_STD, cart->GetID(), INVENTORY_SELL, true);
  trade->SetTarget(dynasty->GetID());
  trade->SetSourceCoreID(sheet->GetUniqueID());
  dispatch(trade);
  cl_SmartPointer<cl_SimProductionCommand> production =
      new cl_SimProductionCommand(kBread, cart->GetID());
  production->SetTarget(worker->GetID());
  dispatch(production);
  cl_SmartPointer<cl_SimInventoryRemoveItemCommand> removal =
      new cl_SimInventoryRemoveItemCommand(kBread, 4, INVENTORY_SELL);
  removal->SetTarget(cart->GetID());
  dispatch(removal);
  cl_SmartPointer<cl_DynastyCommand> payBack = new cl_DynastyCommand();
  payBack->SetTarget(dynasty->GetID());
  payBack->m_eAction = cl_DynastyCommand::EN_ACTION_CREDIT_STOP;
  payBack->SetValueInt("CreditNumber",
                       1);  // a property: it reaches the frame only in the parameter
  dispatch(payBack);
  cl_SmartPointer<cl_DynastyCommand> hire = new cl_DynastyCommand();
  hire->SetTarget(dynasty->GetID());
  hire->m_eAction = cl_DynastyCommand::EN_ACTION_ADD_MEMBER;
  hire->m_iParam = worker->GetID();
  dispatch(hire);
  auto* ship = Make<cl_Ship>(world, "cl_Ship");
  ship->SetDynasty(dynasty);
  dynasty->ChangeMoney(250.0f, "IncomeOther", false);
  cl_SmartPointer<cl_SetImpactCommand> upgrade = new cl_SetImpactCommand(296, 1.5f, 40.0f, 1);
  upgrade->SetTarget(ship->GetID());
  dispatch(upgrade);
  cl_SmartPointer<cl_SetImpactCommand> toCart = new cl_SetImpactCommand(296, 1.0f, 0.0f, 1);
  toCart->SetTarget(cart->GetID());
  dispatch(toCart);
  // Nothing runs before its frame; the sender's own command is never the one executed.
  EXPECT_EQ(load->GetItemCnt(kBread), 6);
  EXPECT_EQ(worker->GetProduceItemID(), 0);

  game.Turn(*controller, 0.1f);
  game.Turn(*controller, 0.1f);
  EXPECT_EQ(sheet->m_Results, std::vector<int>{TRANSFER_ERROR_ILLEGAL});
  EXPECT_EQ(trade->GetResult(), TRANSFER_RESULT_UNKNOWN);
  EXPECT_EQ(worker->GetProduceItemID(), kBread);
  EXPECT_EQ(worker->GetCurrentWorkingPlaceId(), cart->GetID());
  EXPECT_EQ(load->GetItemCnt(kBread), 2);
  EXPECT_NE(dynasty->CreditGet(0), nullptr);
  EXPECT_EQ(dynasty->CreditGet(1), nullptr);
  EXPECT_EQ(dynasty->GetMemberCount(), 2);
  ASSERT_EQ(ship->GetImpactHolder().GetImpactCount(296), 1);
  EXPECT_FLOAT_EQ(ship->GetImpactHolder().GetImpactVector().front().GetValue(), 1.5f);
  EXPECT_EQ(ship->GetImpactHolder().GetImpactVector().front().GetSource(), 1);
  // A game object that is no ship takes no upgrade.
  EXPECT_EQ(cart->GetImpactHolder().GetImpactCount(296), 0);
}

}  // namespace
}  // namespace gamelockstep
