// Game worlds on the lockstep road: the framework's lockstep fixture (a bare game, a controller
// with its dispatcher, turns of the main loop) with a cl_OrvelWorld in place of the framework's
// world, the game library started, and the bare game at "\Application\Game" so that the world
// finds the game's modules.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "StandInGameNode.h"
#include "kernel/Core.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "SyncLogSwitch.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/SyncLogger.h"

namespace gamelockstep {

using namespace lockstep;
using yarvo::orvelgameobjects::cl_OrvelWorld;

struct GameLockstepTest : LockstepTest {
  void SetUp() override;
  void TearDown() override;

  // The tables of `sql` as the game's database at "\\Database", built into the user folder's
  // "db/tables.dbt" as the game keeps it; impacts are looked up afresh in it.
  void InstallDatabase(char const* name, std::string const& sql);
  void RemoveDatabase();

  // A bare game of this test (the core's node tree counts references to it, so it lives on the
  // heap and outlives the controllers).
  cl_BareGame& MakeGame();

  // A local game of `game` on a fresh game world with the seed; the game is the one at
  // "\Application\Game" from now on.
  cl_SmartPointer<cl_SimulationController> StartGame(cl_BareGame& game, unsigned seed = 42);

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
