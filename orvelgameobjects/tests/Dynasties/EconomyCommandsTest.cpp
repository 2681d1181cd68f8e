// What the economy's commands do where they are executed: the dynasty's actions and trades, the
// worker's production, the removal of goods, the ship upgrade that is paid before it applies;
// and what the host lets a client issue of them.
#include <cmath>
#include <limits>

#include "DynastyFixture.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/TradeCommands.h"

namespace dynastytest {
namespace {

using playcore::cl_SimCommand;

constexpr int kBread = 3;
constexpr uint32_t kSpeed = 296;  // an impact of the fixture's table

// The tests here hand each command straight to the object or function that executes it, with no
// relay and no frame between, so its effect can be checked on the very next line.
class EconomyCommands : public DynastyFixture {
 protected:
  // A game object of the world with an inventory of `type` holding `count` units of bread.
  cl_OrvelObject* Holder(en_InventoryType type, int count, cl_Dynasty* owner = nullptr) {
    // The new object is first cast to cl_Root and then narrowed by DynamicCast, which gives null
    // if the class does not match. The check below reports that.
    auto* object = DynamicCast<cl_OrvelObject>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_OrvelObject", nullptr)));
    EXPECT_NE(object, nullptr);
    cl_Inventory* inventory = new cl_Inventory();
    // Four slots of 100 units leave ample room for the 5 units the tests put in, so a failed
    // AddItems check points at the inventory and not at its size.
    inventory->SetMaxSlotCnt(4);
    inventory->SetSlotCapacity(EN_CAPACITY_COUNT, 100);
    object->AddInventory(inventory, type);
    // With a count of 0 the object still gets its inventory, only an empty one. It can therefore
    // be the buyer in a trade, which is a different case from an object that lacks an inventory of
    // that type.
    if (count > 0) {
      EXPECT_EQ(inventory->AddItems(kBread, count, 1.0f), count);
    }
    // Without an owner the object belongs to no dynasty. The upgrade test needs that for a missing
    // payer, the permission test for nobody's stall.
    if (owner) object->SetDynasty(owner);
    return object;
  }
  // The command comes back in a smart pointer, so in a call such as ProcessCommand(*Order(...))
  // the temporary keeps it alive until the whole expression has ended.
  cl_SmartPointer<cl_DynastyCommand> Order(cl_Dynasty& dynasty, int action, int param = 0) {
    cl_SmartPointer<cl_DynastyCommand> command = new cl_DynastyCommand();
    command->SetTarget(dynasty.GetID());
    command->m_eAction = action;
    command->m_iParam = param;
    return command;
  }
};

TEST_F(EconomyCommands, TheDynastyPaysBackTheCreditOfTheSlotItIsTold) {
  cl_Dynasty* dynasty = NewDynasty(true);
  ASSERT_TRUE(dynasty->AddMember(*NewSim()));
  dynasty->AcceptNobilityTitle(NOBILITY_PATRIZIER);
  // Two credits must be able to run side by side. With a single slot, paying back slot 1 could not
  // be told from paying back slot 0.
  ASSERT_GE(dynasty->GetMaxCredits(), 2);
  ASSERT_TRUE(dynasty->CreditStart(new cl_Credit(500, 10, 2)));
  ASSERT_TRUE(dynasty->CreditStart(new cl_Credit(300, 10, 2)));

  auto second = Order(*dynasty, cl_DynastyCommand::EN_ACTION_CREDIT_STOP);
  // The slot is passed as a named value, not in m_iParam, which Order leaves at 0 here.
  second->SetValueInt("CreditNumber", 1);
  EXPECT_TRUE(dynasty->ProcessCommand(*second));
  EXPECT_NE(dynasty->CreditGet(0), nullptr);
  EXPECT_EQ(dynasty->CreditGet(1), nullptr);
  // An empty slot changes nothing and is still handled.
  EXPECT_TRUE(dynasty->ProcessCommand(*second));
  EXPECT_NE(dynasty->CreditGet(0), nullptr);
  // Without "CreditNumber": slot 0.
  EXPECT_TRUE(dynasty->ProcessCommand(*Order(*dynasty, cl_DynastyCommand::EN_ACTION_CREDIT_STOP)));
  EXPECT_EQ(dynasty->CreditGet(0), nullptr);
}

TEST_F(EconomyCommands, MembersComeAndGoOnlyForSimsAndOtherActionsDoNothing) {
  cl_Dynasty* dynasty = NewDynasty(true);
  cl_Sim* head = NewSim();
  cl_Sim* newcomer = NewSim();
  ASSERT_TRUE(dynasty->AddMember(*head));
  cl_Building* building = NewBuilding(kBakery, dynasty);

  EXPECT_TRUE(dynasty->ProcessCommand(
      *Order(*dynasty, cl_DynastyCommand::EN_ACTION_ADD_MEMBER, newcomer->GetID())));
  EXPECT_EQ(dynasty->GetMemberCount(), 2);
  EXPECT_EQ(dynasty->GetMember(1), newcomer);
  // Removal closes the gap in the list: the newcomer stood at index 1 behind the head and stands
  // at index 0 once the head is gone.
  EXPECT_TRUE(dynasty->ProcessCommand(
      *Order(*dynasty, cl_DynastyCommand::EN_ACTION_REMOVE_MEMBER, head->GetID())));
  EXPECT_EQ(dynasty->GetMemberCount(), 1);
  EXPECT_EQ(dynasty->GetMember(0), newcomer);

  // Each case names an ID or an action that must have no effect. The building exists and even
  // belongs to the dynasty, so it is refused for not being a sim. The head was let go above, so an
  // unknown action mistaken for an addition would raise the count to 2. The value -56 is the byte
  // 200 read as signed: 200 - 256.
  struct st_Case {
    char const* what;
    int action;
    int param;
  } const idle[] = {
      {"a building to add", cl_DynastyCommand::EN_ACTION_ADD_MEMBER, building->GetID()},
      {"no object to add", cl_DynastyCommand::EN_ACTION_ADD_MEMBER, 4711},
      {"a building to remove", cl_DynastyCommand::EN_ACTION_REMOVE_MEMBER, building->GetID()},
      {"action 0", 0, head->GetID()},
      {"action 4", 4, head->GetID()},
      {"action -56 (200 on the wire)", -56, head->GetID()},
  };
  // All cases run on the same dynasty, so a change left behind by one would also fail the ones
  // after it.
  for (auto const& c : idle) {
    EXPECT_TRUE(dynasty->ProcessCommand(*Order(*dynasty, c.action, c.param))) << c.what;
    EXPECT_EQ(dynasty->GetMemberCount(), 1) << c.what;
    EXPECT_EQ(dynasty->GetMember(0), newcomer) << c.what;
  }
  // Any other command is handled and changes nothing.
  cl_SmartPointer<cl_SimProductionCommand> foreign = new cl_SimProductionCommand(kBread, 1);
  EXPECT_TRUE(dynasty->ProcessCommand(*foreign));
}

TEST_F(EconomyCommands, ATradeWithAMissingPartyReportsIllegalAndOtherwiseTheTransfersResult) {
  cl_Dynasty* dynasty = NewDynasty(true);
  cl_OrvelObject* seller = Holder(INVENTORY_STD, 5, dynasty);
  cl_OrvelObject* buyer = Holder(INVENTORY_STD, 0, dynasty);
  // Here the buyer is the missing party, in noSeller below it is the seller. Both end in the same
  // result code.
  cl_SmartPointer<cl_SimTradeCommand> missing =
      new cl_SimTradeCommand(kBread, 2, seller->GetID(), INVENTORY_STD, 4711, INVENTORY_STD, false);
  missing->SetTarget(dynasty->GetID());
  // ProcessTrade answers false when a party is missing, while ProcessCommand answers true for the
  // same kind of failure. A caller of ProcessCommand has to read GetResult to learn how the trade
  // went.
  EXPECT_FALSE(dynasty->ProcessTrade(missing));
  EXPECT_EQ(missing->GetResult(), TRANSFER_ERROR_ILLEGAL);
  cl_SmartPointer<cl_SimTradeCommand> noSeller =
      new cl_SimTradeCommand(kBread, 2, 4711, INVENTORY_STD, buyer->GetID(), INVENTORY_STD, false);
  EXPECT_TRUE(dynasty->ProcessCommand(*noSeller));  // handled all the same
  EXPECT_EQ(noSeller->GetResult(), TRANSFER_ERROR_ILLEGAL);
  EXPECT_FALSE(dynasty->ProcessTrade(nullptr));

  // With both parties found ProcessTrade answers true even though the transfer fails, so true does
  // not mean that goods moved.
  cl_SmartPointer<cl_SimTradeCommand> both = new cl_SimTradeCommand(
      kBread, 2, seller->GetID(), INVENTORY_STD, buyer->GetID(), INVENTORY_STD, false);
  // Parties in no town: the transfer finds no market, and says so through the command, for a
  // count of 0 too.
  EXPECT_TRUE(dynasty->ProcessTrade(both));
  EXPECT_EQ(both->GetResult(), TRANSFER_ERROR_NO_MARKET);
  cl_SmartPointer<cl_SimTradeCommand> none = new cl_SimTradeCommand(
      kBread, 0, seller->GetID(), INVENTORY_STD, buyer->GetID(), INVENTORY_STD, false);
  EXPECT_TRUE(dynasty->ProcessTrade(none));
  EXPECT_EQ(none->GetResult(), TRANSFER_ERROR_NO_MARKET);
}

TEST_F(EconomyCommands, AWorkerTakesOverTheProductionItIsTold) {
  cl_Sim* worker = NewSim();
  cl_Building* bakery = NewBuilding(kBakery);
  cl_SmartPointer<cl_SimProductionCommand> command =
      new cl_SimProductionCommand(kBread, bakery->GetID());
  command->SetTarget(worker->GetID());
  EXPECT_TRUE(worker->ProcessCommand(*command));
  EXPECT_EQ(worker->GetProduceItemID(), kBread);
  EXPECT_EQ(worker->GetCurrentWorkingPlaceId(), bakery->GetID());
  // The order names an item and a working place but no target, and the worker's target reads -1
  // afterwards.
  EXPECT_EQ(worker->GetProduceTargetID(), -1);
  // The same item at another working place: the sim moves there.
  cl_Building* other = NewBuilding(kBakery);
  // No target is set on this command: the sim it is handed to carries it out without one.
  cl_SmartPointer<cl_SimProductionCommand> again =
      new cl_SimProductionCommand(kBread, other->GetID());
  EXPECT_TRUE(worker->ProcessCommand(*again));
  EXPECT_EQ(worker->GetCurrentWorkingPlaceId(), other->GetID());
  // A sim outside any world produces nothing: the command goes on as for every game object.
  cl_SmartPointer<cl_Sim> outside = new cl_Sim();
  // The qualified call skips the override in cl_Sim and asks the base class directly, so the two
  // answers match when the sim passes the command on.
  EXPECT_EQ(outside->ProcessCommand(*command),
            outside->cl_MovingSimObject::ProcessCommand(*command));
  EXPECT_EQ(outside->GetProduceItemID(), 0);
}

// The cases share one cart and run in order, so `left` is a running stock: 5 - 2 = 3, then twice
// unchanged, then 10 asked of the remaining 3 leaves 0. Reordering them changes the expected
// numbers.
TEST_F(EconomyCommands, GoodsAreRemovedFromTheInventoryOfTheType) {
  cl_OrvelObject* cart = Holder(INVENTORY_SELL, 5);
  struct st_Case {
    char const* what;
    int count;
    en_InventoryType type;
    int left;
  } const cases[] = {
      {"two of the selling inventory", 2, INVENTORY_SELL, 3},
      {"an inventory the object lacks", 2, INVENTORY_EQUIPMENT, 3},
      {"a negative count", -4, INVENTORY_SELL, 3},
      {"more than there are", 10, INVENTORY_SELL, 0},
  };
  for (auto const& c : cases) {
    cl_SmartPointer<cl_SimInventoryRemoveItemCommand> command =
        new cl_SimInventoryRemoveItemCommand(kBread, c.count, c.type);
    command->SetTarget(cart->GetID());
    cart->ProcessCommand(*command);
    // The selling inventory is counted in every case, also when the command names the equipment
    // inventory: a missing inventory must not be replaced by another one.
    EXPECT_EQ(cart->GetInventory(INVENTORY_SELL)->GetItemCnt(kBread), c.left) << c.what;
  }
}

TEST_F(EconomyCommands, AShipUpgradeIsPaidFirstAndReplacesOnlyItsOwnSlot) {
  cl_Dynasty* owner = NewDynasty(true);
  // ChangeMoney adds a difference, so this brings the purse to exactly 1000 whatever a new dynasty
  // starts with.
  owner->ChangeMoney(1000.0f - owner->GetMoney(), "IncomeOther", false);
  auto* ship =
      DynamicCast<cl_Ship>(static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
  ASSERT_NE(ship, nullptr);
  ship->SetDynasty(owner);
  i_GLImpactHolder& holder = ship->GetImpactHolder();
  // Collects the values of the speed impacts in one slot, the slot being the impact's source. It
  // reads the holder anew at each call, so it shows the state after the latest upgrade.
  auto entries = [&holder](int source) {
    std::vector<float> values;
    for (cl_GImpact const& impact : holder.GetImpactVector()) {
      if (impact.GetID() == kSpeed && impact.GetSource() == source)
        values.push_back(impact.GetValue());
    }
    return values;
  };

  cl_SmartPointer<cl_SetImpactCommand> lasting = new cl_SetImpactCommand(kSpeed, 1.0f, 100.0f, 0);
  lasting->SetTarget(ship->GetID());
  EXPECT_TRUE(ship->ProcessCommand(*lasting));
  ASSERT_EQ(entries(0).size(), 1u);
  // The command's 100 is a price and not a duration: the impact itself carries a duration of -1.
  EXPECT_FLOAT_EQ(holder.GetImpactVector().back().GetDuration(), -1.0f);
  EXPECT_TRUE(ApplyShipUpgrade(*ship, cl_SetImpactCommand(kSpeed, 2.0f, 100.0f, 2)));
  EXPECT_TRUE(ApplyShipUpgrade(*ship, cl_SetImpactCommand(kSpeed, 3.0f, 100.0f, 3)));
  // Slot 2 held 2.0 and now holds just 4.0, while slots 3 and 0 keep their entries. An upgrade
  // replaces what has the same impact and the same slot, not every impact of that ID.
  EXPECT_TRUE(ApplyShipUpgrade(*ship, cl_SetImpactCommand(kSpeed, 4.0f, 100.0f, 2)));
  EXPECT_EQ(entries(2), std::vector<float>{4.0f});
  EXPECT_EQ(entries(3), std::vector<float>{3.0f});
  EXPECT_EQ(entries(0).size(), 1u);
  EXPECT_EQ(holder.GetImpactVector().back().GetTimeType(), 3);
  // Four upgrades at 100 each were paid: 1000 - 400 = 600. The replaced one in slot 2 gives no
  // money back.
  EXPECT_FLOAT_EQ(owner->GetMoney(), 600.0f);

  // More than the owner has: nothing is paid, and the slot keeps its upgrade.
  cl_SmartPointer<cl_SetImpactCommand> dear = new cl_SetImpactCommand(kSpeed, 9.0f, 601.0f, 2);
  EXPECT_TRUE(ship->ProcessCommand(*dear));  // handled all the same
  EXPECT_EQ(entries(2), std::vector<float>{4.0f});
  EXPECT_FLOAT_EQ(owner->GetMoney(), 600.0f);
  // A free upgrade needs no payer.
  cl_OrvelObject* unowned = Holder(INVENTORY_STD, 0);
  // ApplyShipUpgrade takes a plain game object as well. At price 0 the missing owner does not
  // matter, at price 5 there is nobody to pay and it returns false.
  EXPECT_TRUE(ApplyShipUpgrade(*unowned, cl_SetImpactCommand(kSpeed, 1.0f, 0.0f, 2)));
  EXPECT_EQ(unowned->GetImpactHolder().GetImpactCount(kSpeed), 1);
  EXPECT_FALSE(ApplyShipUpgrade(*unowned, cl_SetImpactCommand(kSpeed, 1.0f, 5.0f, 3)));
}

// The cases ask for permission and execute nothing, so goods, money and members stay as they are
// and the order of the cases does not matter.
TEST_F(EconomyCommands, AClientIssuesTheseCommandsOnlyForItsOwnDynasty) {
  cl_Dynasty* mine = NewDynasty(true);
  cl_Dynasty* theirs = NewDynasty(false);
  cl_Sim* myWorker = NewSim();
  cl_Sim* theirWorker = NewSim();
  cl_Sim* freeWorker = NewSim();
  ASSERT_TRUE(mine->AddMember(*myWorker));
  ASSERT_TRUE(theirs->AddMember(*theirWorker));
  // The two owned holders have a selling inventory and the free stall a standard one. The cases
  // about a lacking inventory rely on this difference.
  cl_OrvelObject* myCart = Holder(INVENTORY_SELL, 5, mine);
  cl_OrvelObject* theirStall = Holder(INVENTORY_SELL, 5, theirs);
  cl_OrvelObject* freeStall = Holder(INVENTORY_STD, 5);
  int const me = mine->GetID();

  auto trade = [](int target, int source, en_InventoryType sourceType, int dest,
                  en_InventoryType destType, int count) {
    cl_SmartPointer<cl_SimCommand> command =
        new cl_SimTradeCommand(kBread, count, source, sourceType, dest, destType, true);
    command->SetTarget(target);
    return command;
  };
  // Sets the target and then wraps the new command in a smart pointer, which the case table holds
  // until the test ends.
  auto targeting = [](cl_SimCommand* command, int target) {
    command->SetTarget(target);
    return cl_SmartPointer<cl_SimCommand>(command);
  };
  auto dynastyCommand = [&targeting](int target) {
    return targeting(new cl_DynastyCommand(), target);
  };
  auto production = [&targeting](int target) {
    return targeting(new cl_SimProductionCommand(kBread, 1), target);
  };
  auto removal = [&targeting](int target) {
    return targeting(new cl_SimInventoryRemoveItemCommand(kBread, 1, INVENTORY_SELL), target);
  };
  auto upgrade = [&targeting](int target, float value, float price) {
    return targeting(new cl_SetImpactCommand(kSpeed, value, price, 1), target);
  };
  // Every ordered comparison with NaN is false, so a test such as `price < 0` would let it
  // through. Price and value therefore need a check of their own for numbers that are not finite.
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const inf = std::numeric_limits<float>::infinity();
  int const myCartID = myCart->GetID();
  int const freeID = freeStall->GetID();
  // A trade is judged by the dynasty it targets, which must be the player's own, while the seller
  // may belong to another. Both parties and their named inventories must exist, and the count may
  // be 0 but not negative. Production, removal and upgrade are judged by who owns the target, and
  // nobody's objects are refused too. The "own ship" is in fact the plain cart: permission looks
  // at ownership and not at the class.
  struct st_Case {
    char const* what;
    int player;
    cl_SmartPointer<cl_SimCommand> command;
    bool allowed;
  } const cases[] = {
      {"trade for own dynasty", me, trade(me, freeID, INVENTORY_STD, myCartID, INVENTORY_SELL, 2),
       true},
      {"trade buying from another's stall", me,
       trade(me, theirStall->GetID(), INVENTORY_SELL, myCartID, INVENTORY_SELL, 2), true},
      {"trade of count 0", me, trade(me, freeID, INVENTORY_STD, myCartID, INVENTORY_SELL, 0), true},
      {"trade for another dynasty", me,
       trade(theirs->GetID(), freeID, INVENTORY_STD, myCartID, INVENTORY_SELL, 2), false},
      {"trade for nobody", me, trade(0, freeID, INVENTORY_STD, myCartID, INVENTORY_SELL, 2), false},
      {"trade with a missing seller", me,
       trade(me, 4711, INVENTORY_STD, myCartID, INVENTORY_SELL, 2), false},
      {"trade with a missing buyer", me, trade(me, freeID, INVENTORY_STD, 4711, INVENTORY_SELL, 2),
       false},
      {"trade from an inventory the seller lacks", me,
       trade(me, freeID, INVENTORY_SELL, myCartID, INVENTORY_SELL, 2), false},
      {"trade into an inventory the buyer lacks", me,
       trade(me, freeID, INVENTORY_STD, myCartID, INVENTORY_EQUIPMENT, 2), false},
      {"trade of a negative count", me,
       trade(me, freeID, INVENTORY_STD, myCartID, INVENTORY_SELL, -1), false},
      {"dynasty command for own dynasty", me, dynastyCommand(me), true},
      {"dynasty command for nobody", me, dynastyCommand(4711), false},
      {"unbound client: dynasty command", 999, dynastyCommand(me), false},
      {"production of own worker", me, production(myWorker->GetID()), true},
      {"production of another's worker", me, production(theirWorker->GetID()), false},
      {"production of nobody's worker", me, production(freeWorker->GetID()), false},
      {"removal from own cart", me, removal(myCartID), true},
      {"removal from nobody's stall", me, removal(freeID), false},
      {"removal from another's stall", me, removal(theirStall->GetID()), false},
      {"upgrade of own ship", me, upgrade(myCartID, 1.5f, 100.0f), true},
      {"upgrade of another's ship", me, upgrade(theirStall->GetID(), 1.5f, 100.0f), false},
      {"upgrade at a negative price", me, upgrade(myCartID, 1.5f, -100.0f), false},
      {"upgrade at no price", me, upgrade(myCartID, 1.5f, nan), false},
      {"upgrade of an endless value", me, upgrade(myCartID, inf, 100.0f), false},
      {"upgrade of a negative value", me, upgrade(myCartID, -1.0f, 100.0f), false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, c.player, *c.command), c.allowed)
        << c.what;
  }
}

}  // namespace
}  // namespace dynastytest
