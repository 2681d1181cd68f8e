// Three dynasties (a player's with members, a building, a credit and taxes owed; a homeless
// computer house that dies out; a shadow house kept alive) run three game days in two worlds of one
// seed: their day settlements, credits, deaths and sales write the same sync log.
#include <vector>

#include "GameLockstepFixture.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"
#include "services/MemStream.h"

namespace gamelockstep {
namespace {

using yarvo::orvelgameobjects::cl_Building;
using yarvo::orvelgameobjects::cl_Credit;
using yarvo::orvelgameobjects::cl_Dynasty;
using yarvo::orvelgameobjects::cl_Sim;
using yarvo::orvelgameobjects::NOBILITY_BUERGER;
using yarvo::orvelgameobjects::NOBILITY_PATRIZIER;

constexpr int kTurns = 3 * 24 * 60 * 10;  // three game days of 0.1 s frames

cl_Sim* NewSim(cl_OrvelWorld& world) {
  return yarvo::DynamicCast<cl_Sim>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Sim", nullptr)));
}

cl_Building* NewBuilding(cl_OrvelWorld& world, cl_Dynasty& owner) {
  auto* building = yarvo::DynamicCast<cl_Building>(
      static_cast<yarvo::cl_Root*>(world.CreateNewObject("cl_Building", nullptr)));
  owner.AddBuilding(*building);
  return building;
}

struct st_Run {
  std::vector<unsigned char> log;
  std::vector<float> money;
  std::vector<bool> dead;
  int moneyEntries = 0;  // sync-log entries of money changes
};

st_Run RunGame(GameLockstepTest& test) {
  cl_BareGame& game = test.MakeGame();
  auto controller = test.StartGame(game, 4321);
  cl_OrvelWorld& world = GameLockstepTest::WorldOf(*controller);
  std::vector<cl_Dynasty*> dynasties = {cl_Dynasty::Create(&world, -1, true, false),
                                        cl_Dynasty::Create(&world, -1, false, false),
                                        cl_Dynasty::Create(&world, -1, false, true)};
  cl_Dynasty& player = *dynasties[0];
  player.AddMember(*NewSim(world));
  player.AddMember(*NewSim(world));
  NewBuilding(world, player);
  player.ChangeMoney(1000.0f, "IncomeOther", false);
  player.AddTax(17, 120);
  player.AcceptNobilityTitle(NOBILITY_BUERGER);
  player.CreditStart(new cl_Credit(500, 10, 2));
  player.SetNobilityTitle(NOBILITY_PATRIZIER, false, -1);
  dynasties[1]->AddMember(*NewSim(world));
  dynasties[1]->ChangeMoney(300.0f, "WaresSold", false);
  dynasties[2]->AddMember(*NewSim(world));
  dynasties[2]->SetValueInt("NoDeath", 1);
  NewBuilding(world, *dynasties[2]);

  GameLockstepTest::StartSyncLog();
  for (int turn = 0; turn < kTurns; ++turn) game.Turn(*controller, 0.1f);
  EXPECT_GE(world.GetTime().GetTotal(), 3 * 1440 - 1);
  st_Run run;
  auto* log = yarvo::services::cl_SyncLogger::GetInstance();
  yarvo::services::cl_MemStream bytes;
  log->WriteLog(bytes, log->GetFirstHeldID(), log->GetLastID() - log->GetFirstHeldID() + 1);
  run.log.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  for (int id = log->GetFirstHeldID(); id <= log->GetLastID(); ++id) {
    int type = 0, value = 0, line = 0;
    char const* file = nullptr;
    if (log->GetLog(id, type, value, file, line) && type == 4564) ++run.moneyEntries;
  }
  for (cl_Dynasty* dynasty : dynasties) {
    run.money.push_back(dynasty->GetMoney());
    run.dead.push_back(dynasty->IsDead());
  }
  GameLockstepTest::StopSyncLog();
  controller->Exit();
  return run;
}

TEST_F(GameLockstepTest, ThreeDynastiesOverThreeGameDaysWriteEqualSyncLogsInTwoWorldsOfOneSeed) {
  st_Run const first = RunGame(*this);
  st_Run const second = RunGame(*this);
  EXPECT_EQ(first.log, second.log);
  EXPECT_EQ(first.money, second.money);
  EXPECT_EQ(first.dead, second.dead);
  // The taxes paid, the credit's interest and its payback are in the log.
  EXPECT_GE(first.moneyEntries, 3);
  // The homeless computer house died out on the way; the others live.
  EXPECT_EQ(first.dead, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace gamelockstep
