// The simulation controller as the game's module "SimulationController": commands the game
// dispatches reach the world through the relay and the physics frames the event dispatcher
// delivers, and the game's simulation speed reaches the controller.
#include "playcore/SimCommand.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "GameFixture.h"

namespace gametest {

namespace {

cl_SimulationController* Controller(cl_TestGame& game) {
  return yarvo::DynamicCast<cl_SimulationController>(game.GetModuleByName("SimulationController"));
}

TEST_F(GameTest, TheGameRunsItsWorldThroughTheSimulationController) {
  g_Hooks.m_MaxTurns = 20;
  g_Hooks.m_Started = [](cl_TestGame& game) {
    game.SetValueString("SessionType", "LOCALHOST");
    game.SetValueFloat("SimulationFrameLength", 0.1f);
    game.SetIsActive(true);
    game.AttachModule("SimulationController", "cl_SimulationController");
    cl_SimulationController* controller = Controller(game);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetDispatcher(), nullptr);
    ASSERT_TRUE(controller->CreateWorld());
    controller->GetWorld()->SetRenderable(false);
    EXPECT_TRUE(game.EnableModule("SimulationController", 10));
    controller->SetValueFloat("FixedFrameRate", 20.0f);  // two turns a frame
    game.SetSimulationSpeed(1.0f);
  };
  g_Hooks.m_Turn = [](cl_TestGame& game, int turn) {
    game.SetIsActive(true);
    if (turn != 3) return;
    cl_SmartPointer<cl_SimCommand> create = new cl_SimCommand();
    create->SetValueString("Type", "CreateObj");
    create->SetValueString("ClassName", "cl_SimObject");
    create->SetValueString("Name", "made by command");
    EXPECT_TRUE(game.DispatchCommand(*create));
  };
  g_Hooks.m_Ending = [](cl_TestGame& game) {
    cl_SimulationController* controller = Controller(game);
    ASSERT_NE(controller, nullptr);
    cl_SimWorld* world = controller->GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_NE(world->GetObjectByName("made by command"), nullptr);
    EXPECT_GT(world->GetTimeIndex(), 0.5f);
    EXPECT_EQ(controller->GetPendingFrameCount(), 0);  // every frame's physics event was delivered
  };
  EXPECT_EQ(Start(), 0);
}

}  // namespace

}  // namespace gametest
