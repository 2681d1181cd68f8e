// Who may issue what: the game's host refuses a client that acts for another dynasty's objects,
// through the command's target, the sim or dynasty a game command names, or the object a world
// command deletes.
#include <gtest/gtest.h>

#include "ObjectWorldFixture.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/SimCommands.h"

namespace objtest {
namespace {

using yarvo::playcore::cl_SimCommand;

// Builds a world with two dynasties and three plain objects, one for each dynasty and one without,
// then asks the host's check about a table of commands. Small lambdas make the commands, each
// naming its object by a different route: the target, an owner ID, or a stored value. A row pairs
// a command with a player number and the expected verdict. The commands are only judged, never
// executed, so the rows do not influence each other through the world.
struct Ownership : ObjectWorldFixture {
  void SetUp() override {
    // The base comes first because the world used below belongs to it, and the table is created
    // before any object is made. It gets no rows.
    ObjectWorldFixture::SetUp();
    Open("CREATE TABLE State (id INTEGER PRIMARY KEY, name TEXT, script TEXT);");
    m_pMine = Make<cl_Dynasty>("cl_Dynasty");
    m_pTheirs = Make<cl_Dynasty>("cl_Dynasty");
    m_pMyObject = Make();
    m_pTheirObject = Make();
    m_pFree = Make();
    m_pMyObject->SetDynasty(m_pMine);
    m_pTheirObject->SetDynasty(m_pTheirs);
  }
  cl_Dynasty* m_pMine = nullptr;
  cl_Dynasty* m_pTheirs = nullptr;
  cl_OrvelObject* m_pMyObject = nullptr;
  cl_OrvelObject* m_pTheirObject = nullptr;
  // Never given a dynasty, so it stands for nobody's object in the cases.
  cl_OrvelObject* m_pFree = nullptr;
};

// Takes a freshly allocated command and hands it back in a smart pointer, so callers can create,
// aim and return it in one expression.
cl_SmartPointer<cl_SimCommand> Targeting(cl_SimCommand* command, int target) {
  command->SetTarget(target);
  return command;
}

TEST_F(Ownership, AClientActsOnlyForItsOwnDynastysObjectsAndForNobodysObjects) {
  auto move = [](int target) {
    return Targeting(new yarvo::playcore::cl_SimMoveCommand(), target);
  };
  auto dynastyCommand = [](int target) { return Targeting(new cl_DynastyCommand(), target); };
  // Sets no target: the sim given as owner is the only thing that can tell whose building this
  // would be.
  auto build = [](int sim) {
    cl_SmartPointer<cl_BuildBuildingCommand> command = new cl_BuildBuildingCommand();
    command->SetOwnerID(sim);
    return cl_SmartPointer<cl_SimCommand>(command);
  };
  // Names two objects, the building as target and the sim as a value, so the cases can vary their
  // owners separately. A sim of 0 leaves the value out altogether, which is a different command
  // from one carrying a sim ID of 0.
  auto credit = [](int building, int sim) {
    cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
    command->SetTarget(building);
    command->m_Code = cl_BuildingCommand::EN_CODE_TAKE_CREDIT;
    if (sim != 0) command->SetValueInt(cl_BuildingCommand::kSimID, sim);
    command->SetValueInt(cl_BuildingCommand::kCreditNumber, 1);
    return cl_SmartPointer<cl_SimCommand>(command);
  };
  auto setting = [](int building) {
    cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
    command->SetTarget(building);
    command->m_Code = cl_BuildingCommand::EN_CODE_AI_SETTING;
    command->m_Param = 0x0E05;
    return cl_SmartPointer<cl_SimCommand>(command);
  };
  // Unlike a plain target, nobody's cart is refused here, and so is an own object that is not a
  // cart.
  auto escort = [](int cart) {
    cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
    command->SetTarget(cart);
    command->m_Code = cl_BuildingCommand::EN_CODE_ESCORT_SIZE;
    command->m_Param = 1;
    return cl_SmartPointer<cl_SimCommand>(command);
  };
  auto* myCart = Make<cl_Cart>("cl_Cart");
  auto* theirCart = Make<cl_Cart>("cl_Cart");
  auto* freeCart = Make<cl_Cart>("cl_Cart");
  // Stops the test before a failed creation is dereferenced below.
  ASSERT_TRUE(myCart && theirCart && freeCart);
  myCart->SetDynasty(m_pMine);
  theirCart->SetDynasty(m_pTheirs);
  // A plain command whose object is named by the ID value and not by the target, so a check of the
  // target alone would let the deletion of another's object through.
  auto deleting = [](int id) {
    cl_SmartPointer<cl_SimCommand> command = new cl_SimCommand();
    command->SetValueString("Type", "DelObj");
    command->SetValueInt("ID", id);
    return command;
  };
  // A player number is the ID of the dynasty the client plays.
  int const mine = m_pMine->GetID();
  int const unbound = 999;  // a client the game has not bound to a dynasty
  // Nobody's object is open to a plain move, yet a credit needs an own sim when it names one, even
  // at an own building. The unbound rows matter because neither player 999 nor a free object has a
  // dynasty: that must not count as a match for credits and escorts, while a plain move of the
  // free object stays allowed.
  struct st_Case {
    char const* what;
    int player;
    cl_SmartPointer<cl_SimCommand> command;
    bool allowed;
  } const cases[] = {
      {"own object", mine, move(m_pMyObject->GetID()), true},
      {"another dynasty's object", mine, move(m_pTheirObject->GetID()), false},
      {"nobody's object", mine, move(m_pFree->GetID()), true},
      {"the world", mine, move(0), true},
      {"an unknown object", mine, move(4711), true},
      {"own dynasty", mine, dynastyCommand(mine), true},
      {"another dynasty", mine, dynastyCommand(m_pTheirs->GetID()), false},
      {"building through own sim", mine, build(m_pMyObject->GetID()), true},
      {"building through another's sim", mine, build(m_pTheirObject->GetID()), false},
      {"setting of an own building", mine, setting(m_pMyObject->GetID()), true},
      {"setting of another's building", mine, setting(m_pTheirObject->GetID()), false},
      {"credit for an own sim", mine, credit(m_pMyObject->GetID(), m_pMyObject->GetID()), true},
      {"credit for another's sim", mine, credit(m_pMyObject->GetID(), m_pTheirObject->GetID()),
       false},
      {"credit for nobody's sim", mine, credit(m_pMyObject->GetID(), m_pFree->GetID()), false},
      {"credit at nobody's bank for an own sim", mine,
       credit(m_pFree->GetID(), m_pMyObject->GetID()), true},
      {"credit without a sim", mine, credit(m_pMyObject->GetID(), 0), true},
      {"unbound: credit for nobody's sim", unbound, credit(m_pFree->GetID(), m_pFree->GetID()),
       false},
      {"escort of an own cart", mine, escort(myCart->GetID()), true},
      {"escort of another's cart", mine, escort(theirCart->GetID()), false},
      {"escort of nobody's cart", mine, escort(freeCart->GetID()), false},
      {"escort of an own object that is no cart", mine, escort(m_pMyObject->GetID()), false},
      {"unbound: escort of nobody's cart", unbound, escort(freeCart->GetID()), false},
      {"deleting another's object", mine, deleting(m_pTheirObject->GetID()), false},
      {"deleting nobody's object", mine, deleting(m_pFree->GetID()), true},
      {"unbound: an owned object", unbound, move(m_pMyObject->GetID()), false},
      {"unbound: nobody's object", unbound, move(m_pFree->GetID()), true},
      {"unbound: a key command", unbound, Targeting(new cl_RemoteKeyCommand(), 0), true},
  };
  for (auto const& c : cases) {
    // A failed row does not end the loop, and its text tells which one it was.
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, c.player, *c.command), c.allowed)
        << c.what;
  }
}

}  // namespace
}  // namespace objtest
