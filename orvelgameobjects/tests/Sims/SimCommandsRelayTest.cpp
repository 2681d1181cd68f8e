// A sim's two commands on the lockstep road: each travels through the real local relay (its
// network form written and read back) and reaches the sim it names in its frame, whole.
#include <string>
#include <vector>

#include "GameLockstepFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimGameCommands.h"

namespace yarvo::orvelgameobjects {

// A sim that notes each sim command it is given before it runs it.
class cl_CommandedSim : public cl_Sim {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CommandedSim"; }
  char const* NameOfBaseClass() const override { return "cl_Sim"; }
  bool ProcessCommand(playcore::cl_SimCommand& command) override {
    if (auto* order = yarvo::DynamicCast<cl_SimGameCommand>(&command)) {
      m_Seen.push_back("code " + std::to_string(order->m_Code) + " parameter " +
                       std::to_string(order->m_Parameter));
    } else if (auto* rename = yarvo::DynamicCast<cl_SimChangeNameCommand>(&command)) {
      m_Seen.push_back(std::string("rename ") + rename->GetNewName().ToUtf8().GetBuffer());
    }
    return cl_Sim::ProcessCommand(command);
  }
  std::vector<std::string> m_Seen;
};
YARVO_IMPLEMENT_CLASS(cl_CommandedSim, cl_Sim, 0)

}  // namespace yarvo::orvelgameobjects

namespace gamelockstep {
namespace {

using namespace yarvo::orvelgameobjects;

TEST_F(GameLockstepTest, ASimsGameCommandAndRenameTravelThroughTheRelayAndRunInTheirFrame) {
  cl_BareGame& game = MakeGame();
  auto controller = StartGame(game);
  cl_OrvelWorld& world = WorldOf(*controller);
  cl_Dynasty* dynasty = cl_Dynasty::Create(&world, -1, true, false);
  ASSERT_NE(dynasty, nullptr);
  auto* sim = yarvo::DynamicCast<cl_CommandedSim>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_CommandedSim", nullptr)));
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  sim->SetFirstName(yarvo::kernel::cl_UnicodeString(u"Ansgar"));

  cl_SmartPointer<cl_SimGameCommand> order = new cl_SimGameCommand();
  order->SetTarget(sim->GetID());
  order->m_Code = cl_SimGameCommand::EN_CODE_BUY_ABILITY;
  order->m_Parameter = 12;
  cl_SmartPointer<cl_SimChangeNameCommand> rename = new cl_SimChangeNameCommand();
  rename->SetTarget(sim->GetID());
  rename->SetNewName(u"Walburga");
  for (cl_SimCommand* command :
       {static_cast<cl_SimCommand*>(order), static_cast<cl_SimCommand*>(rename)}) {
    EXPECT_EQ(controller->ProcessCommand(static_cast<cl_Command&>(*command)), COMMAND_CONSUMED)
        << command->NameOfClass();
  }
  // Nothing runs before its frame.
  EXPECT_TRUE(sim->m_Seen.empty());

  game.Turn(*controller, 0.1f);
  game.Turn(*controller, 0.1f);
  EXPECT_EQ(sim->m_Seen, (std::vector<std::string>{"code 4 parameter 12", "rename Walburga"}));
  EXPECT_TRUE(sim->GetFirstName() == yarvo::kernel::cl_UnicodeString(u"Walburga"));
}

}  // namespace
}  // namespace gamelockstep
