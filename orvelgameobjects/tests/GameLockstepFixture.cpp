// The game-world lockstep fixture's set-up and helpers, compiled once.
#include "GameLockstepFixture.h"

namespace gamelockstep {

void GameLockstepTest::SetUp() {
  LockstepTest::SetUp();
  ASSERT_TRUE(yarvo::orvelgameobjects::InitLib(*yarvo::kernel::cl_Core::GetInstance()));
}

// Undoes the set-up from the outside in: the node lets go of its game first, the games are dropped
// only after the base tear-down because they must outlive the controllers, and the library closes
// last.
void GameLockstepTest::TearDown() {
  m_GameNode.Unregister();
  StopSyncLog();
  LockstepTest::TearDown();
  m_Games.clear();
  yarvo::orvelgameobjects::ExitLib();
}

// A failed ASSERT returns from this helper only, so the calling test runs on unless it checks
// HasFatalFailure.
void GameLockstepTest::InstallDatabase(char const* name, std::string const& sql) {
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(yarvo::services::BuildDatabaseFile({{name, sql}}, bytes));
  std::filesystem::create_directories(m_User / "db");
  // The unnamed stream closes at the end of this statement, so the file is fully written before
  // Import reads it.
  std::ofstream(m_User / "db" / "tables.dbt", std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  yarvo::services::cl_Database* database = yarvo::services::cl_Database::Create();
  ASSERT_TRUE(database->Import("db/tables.dbt"));
  yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
  yarvo::orvelgameobjects::i_GLImpactHolder::ResetDefaultLookup();
}

// The node leaves the core's tree before the instance is destroyed; the FindNode check allows a
// call with nothing registered.
void GameLockstepTest::RemoveDatabase() {
  yarvo::orvelgameobjects::i_GLImpactHolder::ResetDefaultLookup();
  yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
  if (core->FindNode("\\Database")) core->UnregisterNode("\\Database");
  yarvo::services::cl_Database::DestroyInstance();
}

// The list holds pointers, so the returned reference survives later calls that grow it, until
// TearDown clears it.
cl_BareGame& GameLockstepTest::MakeGame() {
  m_Games.push_back(new cl_BareGame());
  return *m_Games.back();
}

cl_SmartPointer<cl_SimulationController> GameLockstepTest::StartGame(cl_BareGame& game,
                                                                     unsigned seed) {
  // Only one game can hold the node, so an earlier one gives way; this precedes the world's Init,
  // as the world finds the game's modules through it.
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
  // Seeded after Init, so later draws start from the seed whatever Init did.
  world->SetRandomSeed(seed);
  controller->AttachWorld(*world);
  controller->Enable(0);
  m_Controllers.push_back(controller);
  return controller;
}

}  // namespace gamelockstep
