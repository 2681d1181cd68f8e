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

  // The tables of `sql` as the game's database at "\\Database", built into the user folder's
  // "db/tables.dbt" as the game keeps it; impacts are looked up afresh in it.
  void InstallDatabase(char const* name, std::string const& sql) {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(yarvo::services::BuildDatabaseFile({{name, sql}}, bytes));
    std::filesystem::create_directories(m_User / "db");
    std::ofstream(m_User / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    yarvo::services::cl_Database* database = yarvo::services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    yarvo::orvelgameobjects::i_GLImpactHolder::ResetDefaultLookup();
  }
  void RemoveDatabase() {
    yarvo::orvelgameobjects::i_GLImpactHolder::ResetDefaultLookup();
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
    yarvo::services::cl_Database::DestroyInstance();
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
