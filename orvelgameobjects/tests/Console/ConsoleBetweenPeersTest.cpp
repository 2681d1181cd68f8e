// The console changes only the world of the peer it is typed on, outside the lockstep stream: in
// a game of two peers a changing command typed on the client changes nothing, and both worlds run
// on and save alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "LockstepFixture.h"
#include "NetFixture.h"
#include "orvelgameobjects/Dynasty.h"
#include "playcore/CommandServer.h"

namespace consoletest {
namespace {

using ConsoleBetweenPeers = ConsoleFixture;

TEST_F(ConsoleBetweenPeers, MoneyTypedOnAClientChangesNothingAndBothWorldsSaveAlike) {
  // The fixture's own world gives up its commands and its node: the peers' worlds take them.
  cl_OrvelConsole::OfWorld(m_spWorld).RemoveConsoleCommands();
  lockstep::cl_LoopHub hub;
  hub.Join();
  hub.Join();
  lockstep::cl_LoopHub::ReleaseWorldNode();
  ASSERT_NE(hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
  auto worldOf = [&hub](int id) {
    return yarvo::DynamicCast<cl_OrvelWorld>(hub.Controller(id).GetWorld());
  };
  cl_OrvelWorld& host = *worldOf(0);
  host.SetSinglePlayer(false);
  cl_Dynasty* dynasty = cl_Dynasty::Create(&host, -1, true, false);
  ASSERT_NE(dynasty, nullptr);
  auto* sim =
      yarvo::DynamicCast<cl_Sim>(static_cast<cl_Root*>(host.CreateNewObject("cl_Sim", nullptr)));
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(dynasty->AddMember(*sim));
  dynasty->ChangeMoney(1000.0f, "IncomeOther", false);

  ASSERT_NE(hub.Start(1, "CLIENT", false), nullptr);
  ASSERT_TRUE(hub.Server(0)->AddClient(hub.PeerOf(0, 1)));
  ASSERT_TRUE(hub.Server(0)->SendWorld(hub.PeerOf(0, 1)));
  hub.Pump();
  cl_OrvelWorld* client = worldOf(1);
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->IsSinglePlayer());
  for (int turn = 0; turn < 5; ++turn) hub.Turn(0.1f);

  // The client's developer selects its copy of the sim and books money to it.
  cl_OrvelConsole::OfWorld(client).RegisterConsoleCommands(client);
  auto* copy = yarvo::DynamicCast<cl_Sim>(client->GetObjectByID(sim->GetID()));
  ASSERT_NE(copy, nullptr);
  Select({copy});
  float const money = copy->GetDynasty()->GetMoney();
  EXPECT_FALSE(Run("money 500"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"money: not available in a multiplayer game"});
  EXPECT_EQ(copy->GetDynasty()->GetMoney(), money);
  Select({});

  for (int turn = 0; turn < 10; ++turn) hub.Turn(0.1f);
  std::vector<unsigned char> const hostSave = lockstep::WorldBytes(host);
  std::vector<unsigned char> const clientSave = lockstep::WorldBytes(*client);
  ASSERT_FALSE(hostSave.empty());
  EXPECT_TRUE(hostSave == clientSave) << "the saves differ";
  cl_OrvelConsole::OfWorld(client).RemoveConsoleCommands();
  hub.TearDown();
}

}  // namespace
}  // namespace consoletest
