// The console changes only the world of the peer it is typed on, outside the lockstep stream, so
// in a multiplayer game every command that would change the world refuses and the showing forms
// run: in a game of two peers a changing command typed on the client changes nothing, and both
// worlds run on and save alike.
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

std::string const kRefusal = ": not available in a multiplayer game";

TEST_F(ConsoleBetweenPeers, TheWorldChangingFormsRefuseInAMultiplayerGame) {
  cl_Sim* anna = Named("Anna");
  ASSERT_NE(anna, nullptr);
  anna->GetCharacterSystem()->SetAge(30);
  float const hp = anna->GetHP();
  Select({anna});
  m_spWorld->SetSinglePlayer(false);
  std::string const id = std::to_string(anna->GetID());
  struct {
    char const* m_Line;
    char const* m_Name;
  } const refused[] = {
      {"stockadd 1 5", "stockadd"},
      {"stockclear", "stockclear"},
      {"money 500", "money"},
      {"hp 0", "hp"},
      {"setprogress 50", "setprogress"},
      {"title 3", "title"},
      {"behavior Idle", "behavior"},
      {"setability 1", "setability"},
      {"setage", "setage"},
      {"xp 100", "xp"},
      {"marry", "marry"},
      {"getchild", "getchild"},
      {"state dead 1", "state"},
      {"impact 1 2 3", "impact"},
      {"dynimpact 1 2 3", "dynimpact"},
      {"penalty 2", "penalty"},
      {"evadd", "evadd"},
      {"beam 10 20", "beam"},
      {"seed 1", "seed"},
      {"updateseg", "updateseg"},
      {"max", "max"},
      {"offtake 1 0", "offtake"},
      {"savecheck cl_ConsoleProbe", "savecheck"},
      {"sizeof cl_ConsoleProbe", "sizeof"},
  };
  for (auto const& c : refused) {
    EXPECT_FALSE(Run(c.m_Line)) << c.m_Line;
    // One error line; the console adds the command's usage to a command that fails.
    ASSERT_FALSE(m_Lines.empty()) << c.m_Line;
    EXPECT_EQ(m_Lines[0].m_Text, c.m_Name + kRefusal) << c.m_Line;
    EXPECT_EQ(m_Lines[0].m_Level, services::EN_LOG_LEVEL_ERROR) << c.m_Line;
    for (size_t i = 1; i < m_Lines.size(); ++i)
      EXPECT_NE(m_Lines[i].m_Level, services::EN_LOG_LEVEL_ERROR) << c.m_Line;
  }
  EXPECT_EQ(anna->GetHP(), hp);
  EXPECT_EQ(anna->GetCharacterSystem()->GetAge(), 30);

  // What only shows runs everywhere.
  std::vector<std::string> const shows = {
      "hp",     "setprogress", "title",          "behavior",
      "impact", "schedule",    "schedule " + id, "stock " + id,
      "item 1", "campos 1 2",  "camrot 90",      "penalty nothing"};
  for (std::string const& line : shows) {
    Run(line);
    for (st_Line const& written : m_Lines)
      EXPECT_EQ(written.m_Text.find(kRefusal), std::string::npos) << line;
  }
  EXPECT_TRUE(Run("hp"));
  ASSERT_EQ(m_Lines.size(), 1u);
  EXPECT_EQ(m_Lines[0].m_Text.rfind("Anna: ", 0), 0u);
}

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
  // The joiner's world is the host's, byte for byte, before and after the refused command.
  std::vector<unsigned char> const hostSave = lockstep::WorldBytes(host);
  ASSERT_FALSE(hostSave.empty());
  EXPECT_TRUE(lockstep::WorldBytes(*client) == hostSave) << "the joined world differs";

  // The client's developer selects its copy of the sim and books money to it.
  cl_OrvelConsole::OfWorld(client).RegisterConsoleCommands(client);
  auto* copy = yarvo::DynamicCast<cl_Sim>(client->GetObjectByID(sim->GetID()));
  ASSERT_NE(copy, nullptr);
  Select({copy});
  float const money = copy->GetDynasty()->GetMoney();
  EXPECT_FALSE(Run("money 500"));
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().front(), "money: not available in a multiplayer game");
  EXPECT_EQ(copy->GetDynasty()->GetMoney(), money);
  Select({});
  EXPECT_TRUE(lockstep::WorldBytes(*client) == hostSave)
      << "the refused command changed the client";
  EXPECT_TRUE(lockstep::WorldBytes(host) == hostSave) << "the refused command changed the host";

  // Nothing travelled: the game goes on with the same money on both peers.
  for (int turn = 0; turn < 10; ++turn) hub.Turn(0.1f);
  EXPECT_EQ(copy->GetDynasty()->GetMoney(), money);
  EXPECT_EQ(sim->GetDynasty()->GetMoney(), money);
  cl_OrvelConsole::OfWorld(client).RemoveConsoleCommands();
  hub.TearDown();
}

}  // namespace
}  // namespace consoletest
