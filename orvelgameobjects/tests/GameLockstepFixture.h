// Game worlds on the lockstep road: the framework's lockstep fixture (a bare game, a controller
// with its dispatcher, turns of the main loop) with a cl_OrvelWorld in place of the framework's
// world, the game library started, and the bare game at "\Application\Game" so that the world
// finds the game's modules.
#pragma once

#include "LockstepFixture.h"
#include "StandInGameNode.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "SyncLogSwitch.h"
#include "services/SyncLogger.h"

namespace gamelockstep {

using namespace lockstep;
using yarvo::orvelgameobjects::cl_OrvelWorld;

struct GameLockstepTest : LockstepTest {
  void SetUp() override {
    LockstepTest::SetUp();
    ASSERT_TRUE(yarvo::orvelgameobjects::InitLib(*yarvo::kernel::cl_Core::GetInstance()));
  }
  void TearDown() override {
    m_GameNode.Unregister();
    StopSyncLog();
    LockstepTest::TearDown();
    m_Games.clear();
    yarvo::orvelgameobjects::ExitLib();
  }

  // A bare game of this test (the core's node tree counts references to it, so it lives on the
  // heap and outlives the controllers).
  cl_BareGame& MakeGame() {
    m_Games.push_back(new cl_BareGame());
    return *m_Games.back();
  }

  // A local game of `game` on a fresh game world with the seed; the game is the one at
  // "\Application\Game" from now on.
  cl_SmartPointer<cl_SimulationController> StartGame(cl_BareGame& game, unsigned seed = 42) {
    m_GameNode.Unregister();
    EXPECT_TRUE(m_GameNode.Register(game));
    game.SetValueString("SessionType", "LOCALHOST");
    game.SetValueFloat("SimulationFrameLength", 0.1f);
    cl_SmartPointer<cl_SimulationController> controller = new cl_SimulationController();
    controller->SetName("SimulationController");
    EXPECT_TRUE(controller->Init(&game));
    cl_SmartPointer<cl_OrvelWorld> world = new cl_OrvelWorld();
    world->SetRenderable(false);
    world->Init();
    world->SetRandomSeed(seed);
    controller->AttachWorld(*world);
    controller->Enable(0);
    m_Controllers.push_back(controller);
    return controller;
  }
  static cl_OrvelWorld& WorldOf(cl_SimulationController& controller) {
    return *yarvo::DynamicCast<cl_OrvelWorld>(controller.GetWorld());
  }

  // The sync log records from now on, from an empty log (a local game keeps it off, and the
  // bare game delivers its frames without the event dispatcher that switches it on for them).
  static void StartSyncLog() { synclogtest::Start(); }
  static void StopSyncLog() { synclogtest::Stop(); }

  gametest_support::cl_StandInGameNode m_GameNode;
  std::vector<cl_SmartPointer<cl_BareGame>> m_Games;
};

}  // namespace gamelockstep
