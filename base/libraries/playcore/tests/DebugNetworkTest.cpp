// The debug network comes up only when DEBUG/AID asks for it, as services builds it: on the
// loopback address, behind a token, and gone again when the game ends.
#include "GameFixture.h"
#include "services/AIDNetwork.h"
#include "services/IniFile.h"

namespace gametest {

TEST_F(GameTest, TheDebugNetworkStartsOnlyWhenAskedFor) {
  for (bool enabled : {false, true}) {
    yarvo::kernel::cl_String login = yarvo::shellkit::i_Application::GetInstance()->GetNameOfUser();
    WriteUserFile(
        "config" + yarvo::services::cl_IniFile::ReduceUserName(login.GetBuffer()) + ".ini",
        std::string("[DEBUG]\nAID = ") + (enabled ? "1" : "0") + "\nAIDPort = 0\n");
    bool running = !enabled;
    int port = -1;
    g_Hooks.m_Started = [&](cl_TestGame&) {
      yarvo::services::i_AIDNetwork* network =
          yarvo::services::cl_AIDNetworkFactory::GetAIDNetwork();
      running = network != nullptr;
      if (network) port = network->GetPort();
    };
    g_Hooks.m_Turn = [](cl_TestGame& game, int) { game.SendCustomMessage("Game", "quit"); };
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(running, enabled);
    if (enabled) {
      EXPECT_GT(port, 0);
      EXPECT_TRUE(fs::exists(m_User / "aid.token"));  // a token of its own, never a built-in one
    }
    EXPECT_EQ(yarvo::services::cl_AIDNetworkFactory::GetAIDNetwork(), nullptr);
    TearDown();
    SetUp();
  }
}

}  // namespace gametest
