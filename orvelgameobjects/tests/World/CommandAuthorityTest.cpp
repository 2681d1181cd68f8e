// Who may issue each command, one row per command class: the command acts on or through the
// player's own object, another dynasty's object, or no object at all. The host drops what its
// sender may not issue, so every class must refuse another dynasty's object, and each class says
// for itself whether a command that names no object may still act.
#include <gtest/gtest.h>

#include <functional>

#include "DynastyFixture.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/Court.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/PollController.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/ShipCommand.h"
#include "orvelgameobjects/SimGameCommands.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/MeasureCommands.h"
#include "playcore/SimCommands.h"

namespace dynastytest {
namespace {

using playcore::cl_SimCommand;
using t_Command = cl_SmartPointer<cl_SimCommand>;

constexpr int kBread = 3;
constexpr uint32_t kSpeed = 296;

// Accepts a raw pointer so that rows can pass either a fresh command or a smart pointer that
// converts to one. The returned t_Command takes its own reference before a row's local pointer
// lets go, so the command outlives the lambda that made it.
t_Command Targeting(cl_SimCommand* command, int target) {
  command->SetTarget(target);
  return command;
}

// Supplies the two sides of each comparison: the ID of m_pMine is the player the server is asked
// about, and m_pTheirs owns the objects that this player must not command.
class CommandAuthority : public DynastyFixture {
 protected:
  void SetUp() override {
    DynastyFixture::SetUp();
    m_pMine = NewDynasty(true);
    m_pTheirs = NewDynasty(false);
    // A fatal failure in SetUp makes gtest skip the test body, so the rows never run with a null
    // dynasty.
    ASSERT_TRUE(m_pMine && m_pTheirs);
  }

  // Creates the object by its registered name and casts it to T, which may be a base of the named
  // class, as with the poll made from "cl_ElectionController". A failed creation or cast only
  // records a test failure and still returns null.
  template <class T>
  T* Make(char const* className) {
    auto* object =
        DynamicCast<T>(static_cast<cl_Root*>(m_spWorld->CreateNewObject(className, nullptr)));
    EXPECT_NE(object, nullptr) << className;
    return object;
  }
  // The object of each kind a row needs: the player's, another dynasty's, or none.
  struct st_Subjects {
    // Either all three are set and belong to one dynasty, or all three are null.
    cl_Dynasty* dynasty;
    cl_Sim* sim;
    cl_Ship* ship;
  };
  // Ties the sim to the owner by membership and the ship by its dynasty, so rows reach the owner
  // by different routes. A null owner creates nothing, and IdOf then turns each member into 0.
  // Every call with an owner makes a new sim and a new ship.
  st_Subjects Of(cl_Dynasty* owner) {
    if (!owner) return {nullptr, nullptr, nullptr};
    cl_Sim* sim = NewSim();
    EXPECT_TRUE(owner->AddMember(*sim));
    auto* ship = Make<cl_Ship>("cl_Ship");
    ship->SetDynasty(owner);
    return {owner, sim, ship};
  }

  cl_Dynasty* m_pMine = nullptr;
  cl_Dynasty* m_pTheirs = nullptr;
};

// 0 stands for "no object", so the same row code builds the command for the none case without a
// branch of its own.
int IdOf(playcore::cl_SimObject* object) { return object ? object->GetID() : 0; }

TEST_F(CommandAuthority, EveryCommandClassRefusesAnotherDynastysObject) {
  // A stall of nobody's that sells to and buys from anyone.
  auto* stall = Make<cl_OrvelObject>("cl_OrvelObject");
  auto* inventory = new cl_Inventory();
  inventory->SetMaxSlotCnt(4);
  stall->AddInventory(inventory, INVENTORY_STD);
  auto* poll = Make<cl_PollController>("cl_ElectionController");
  auto* court = Make<cl_Court>("cl_Court");
  cl_CutsceneMgr* cutscenes = m_spWorld->GetCutsceneMgr();
  ASSERT_TRUE(stall && poll && court && cutscenes);
  poll->AddResult(0);

  using t_Make = std::function<t_Command(st_Subjects const&)>;
  auto building = [](int code, int param = 0) {
    // Captures by value because the returned lambda is stored in the table and runs long after the
    // call to building has ended.
    return [code, param](st_Subjects const& s) {
      cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
      // The ship takes the place of the building here: the rows need an object with an owner, and
      // st_Subjects holds no building.
      command->SetTarget(IdOf(s.ship));
      command->m_Code = code;
      command->m_Param = static_cast<uint32_t>(param);
      return t_Command(command);
    };
  };
  struct st_Row {
    // The three flags are the expected answers for the player's own object, the other dynasty's
    // and none. make runs anew for each check, four times per row, so whatever it adds to the
    // shared poll or the cutscene manager stays there for later calls.
    char const* what;
    t_Make make;
    bool own, theirs, none;
  } const rows[] = {
      {"dynasty command",
       [](st_Subjects const& s) { return Targeting(new cl_DynastyCommand(), IdOf(s.dynasty)); },
       true, false, false},
      {"trade",
       [stall](st_Subjects const& s) {
         // The stall is both ends of the trade, so the target dynasty is all that changes between
         // the three cases.
         return Targeting(new cl_SimTradeCommand(kBread, 1, stall->GetID(), INVENTORY_STD,
                                                 stall->GetID(), INVENTORY_STD, true),
                          IdOf(s.dynasty));
       },
       true, false, false},
      {"answer to a cutscene",
       [cutscenes](st_Subjects const& s) {
         cl_Cutscene* cutscene = cutscenes->CreateCutscene("Trial");
         EXPECT_NE(cutscene, nullptr);
         // The target is the cutscene and not the sim, so the answer depends on who takes part. In
         // the none case the cutscene exists but has no sim added, and the command is still
         // refused although its target is real.
         if (s.sim) {
           EXPECT_TRUE(cutscene->AddSim(s.sim));
         }
         return Targeting(new playcore::cl_SimUserInputCommand(), IdOf(cutscene));
       },
       true, false, false},
      {"application for an office",
       [](st_Subjects const& s) {
         cl_SmartPointer<cl_OfficeCommand> command = new cl_OfficeCommand();
         command->m_iType = cl_OfficeCommand::EN_APPLY;
         // The applicant is named in a field and no target is set, so a check of the target alone
         // could not tell the three cases apart.
         command->m_iSimID = IdOf(s.sim);
         return t_Command(command);
       },
       true, false, false},
      {"bribe in a poll",
       [poll](st_Subjects const& s) {
         cl_SmartPointer<cl_EventCommand> command = new cl_EventCommand();
         command->SetType(cl_EventCommand::EN_BRIBE);
         // The poll is the target in all three cases; only the initiator, carried as a property,
         // differs.
         command->SetValueInt("InitiatorID", IdOf(s.sim));
         return Targeting(command, poll->GetID());
       },
       true, false, false},
      {"fixed vote in a poll",
       [poll](st_Subjects const& s) {
         // The voter must be added before the count is read: the command names a voter by
         // position, not by sim ID, so with one voter in the poll the count of 1 gives index 0.
         poll->AddVoter(IdOf(s.sim), 1);
         cl_SmartPointer<cl_EventCommand> command = new cl_EventCommand();
         command->SetType(cl_EventCommand::EN_FIX_VOTE);
         command->SetValueInt("VoterID", poll->GetVoterCnt() - 1);
         return Targeting(command, poll->GetID());
       },
       true, false, false},
      {"accusation",
       [court](st_Subjects const& s) {
         cl_SmartPointer<cl_CourtCommand> command = new cl_CourtCommand();
         command->m_iType = cl_CourtCommand::EN_ACCUSE;
         // As with the polls, the court is a shared target, and the accuser decides whether the
         // command may pass.
         command->m_iAccuserID = IdOf(s.sim);
         return Targeting(command, court->GetID());
       },
       true, false, false},
      {"production",
       [](st_Subjects const& s) {
         return Targeting(new cl_SimProductionCommand(kBread, 1), IdOf(s.sim));
       },
       true, false, false},
      {"removal of items",
       [](st_Subjects const& s) {
         return Targeting(new cl_SimInventoryRemoveItemCommand(kBread, 1, INVENTORY_STD),
                          IdOf(s.ship));
       },
       true, false, false},
      {"sim's game command",
       [](st_Subjects const& s) {
         cl_SmartPointer<cl_SimGameCommand> command = new cl_SimGameCommand();
         command->m_Code = cl_SimGameCommand::EN_CODE_INCREMENT_SKILL;
         command->m_Parameter = 1;
         return Targeting(command, IdOf(s.sim));
       },
       true, false, false},
      {"renaming",
       [](st_Subjects const& s) {
         cl_SmartPointer<cl_SimChangeNameCommand> command = new cl_SimChangeNameCommand();
         command->SetNewName(u"Kunz");
         return Targeting(command, IdOf(s.sim));
       },
       true, false, false},
      {"building: looking in", building(cl_BuildingCommand::EN_CODE_VIEW_OPEN), true, false, true},
      {"building: computer player's setting",
       building(cl_BuildingCommand::EN_CODE_AI_SETTING, 0x0E05), true, false, false},
      {"building: escort", building(cl_BuildingCommand::EN_CODE_ESCORT_SIZE, 1), true, false,
       false},
      {"building: credit for a sim",
       [stall](st_Subjects const& s) {
         cl_SmartPointer<cl_BuildingCommand> command = new cl_BuildingCommand();
         command->m_Code = cl_BuildingCommand::EN_CODE_TAKE_CREDIT;
         // The target is the stall, which was given no dynasty, so the sim in this property is
         // what links the command to a player.
         command->SetValueInt(cl_BuildingCommand::kSimID, IdOf(s.sim));
         command->SetValueInt(cl_BuildingCommand::kCreditNumber, 1);
         return Targeting(command, stall->GetID());
       },
       true, false, false},
      {"upgrade",
       [](st_Subjects const& s) {
         return Targeting(new cl_SetImpactCommand(kSpeed, 1.5f, 100.0f, 1), IdOf(s.ship));
       },
       true, false, false},
      {"ship's crew",
       [](st_Subjects const& s) { return t_Command(cl_ShipCommand::MakeCrew(IdOf(s.ship), 3)); },
       true, false, false},
      // Commands that no class of their own restricts: only whose object they touch counts.
      {"building a building",
       [](st_Subjects const& s) {
         cl_SmartPointer<cl_BuildBuildingCommand> command = new cl_BuildBuildingCommand();
         // Only the owner ID is filled in. An owner of 0 names nobody, and the row expects that
         // order to be allowed.
         command->SetOwnerID(IdOf(s.sim));
         return t_Command(command);
       },
       true, false, true},
      {"remote key",
       [](st_Subjects const& s) { return Targeting(new cl_RemoteKeyCommand(), IdOf(s.ship)); },
       true, false, true},
      {"move",
       [](st_Subjects const& s) {
         return Targeting(new playcore::cl_SimMoveCommand(), IdOf(s.sim));
       },
       true, false, true},
  };
  int const me = m_pMine->GetID();
  // Made once, before the loop, so all rows are judged against the same sims and ships.
  st_Subjects const own = Of(m_pMine);
  st_Subjects const theirs = Of(m_pTheirs);
  st_Subjects const none = Of(nullptr);
  for (st_Row const& row : rows) {
    // All rows fail on the same source lines, so the trace is what tells which command class
    // broke.
    SCOPED_TRACE(row.what);
    // The temporary smart pointer from make lives until the whole expression ends, which keeps the
    // command alive during the call. The test only asks for permission and never executes the
    // command itself.
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, me, *row.make(own)), row.own)
        << "own";
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, me, *row.make(theirs)), row.theirs)
        << "another dynasty's";
    EXPECT_EQ(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, me, *row.make(none)), row.none)
        << "none";
    // A client that plays no dynasty owns nothing.
    EXPECT_FALSE(cl_OrvelCommandServer::MayPlayerActFor(*m_spWorld, 999, *row.make(own)))
        << "unbound";
  }
}

}  // namespace
}  // namespace dynastytest
