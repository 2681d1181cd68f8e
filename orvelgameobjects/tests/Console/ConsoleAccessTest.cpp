// Console lines reach the world's commands only from this machine: through the program itself,
// or through the debug network while it listens on loopback and the tool presented the token.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ConsoleFixture.h"
#include "services/AIDNetwork.h"

namespace consoletest {
namespace {

constexpr char const* kToken = "console-token";

class ConsoleAccessTest : public ConsoleFixture {
 protected:
  void TearDown() override {
    m_Client.Close();
    services::cl_AIDNetworkFactory::Destroy();
    ConsoleFixture::TearDown();
  }
  // A started network on loopback; the console takes it up at its next Init.
  void StartNetwork(bool allowRemote) {
    services::st_AIDSettings settings;
    settings.m_Enabled = true;
    settings.m_Port = 0;
    settings.m_AllowRemote = allowRemote;
    settings.m_Token = kToken;
    settings.m_ProgramName = "ConsoleTest";
    ASSERT_TRUE(services::cl_AIDNetworkFactory::Create(settings));
    m_pNetwork = services::cl_AIDNetworkFactory::GetAIDNetwork();
    ASSERT_TRUE(m_pNetwork->Start());
  }
  void Serve(int times) {
    for (int i = 0; i < times; ++i) {
      m_pNetwork->ServeMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Connects with the token and waits for the handshake's answer.
  bool Connect() {
    if (!m_Client.Connect("127.0.0.1", m_pNetwork->GetPort()) || !m_Client.SendHandshake(kToken))
      return false;
    unsigned kind = 0;
    std::string channel, body;
    for (int i = 0; i < 200; ++i) {
      m_pNetwork->ServeMessages();
      if (m_Client.ReceiveFrame(10, kind, channel, body)) return kind == 3;
    }
    return false;
  }
  // Sends the line on the console's channel, serves, and runs the console's frame.
  void SendLine(std::string const& line) {
    ASSERT_TRUE(m_Client.SendFrame(2, "Console", line.data(), line.size()));
    Serve(20);
    m_Log.Clear();
    m_spConsole->Frame();
    m_Lines = ConsoleLines(m_Log);
  }

  services::i_AIDNetwork* m_pNetwork = nullptr;
  services::cl_AIDClient m_Client;
};

TEST_F(ConsoleAccessTest, ALoopbackToolWithTheTokenIsAnsweredAtTheConsolesFrame) {
  cl_Sim* anna = Named("Anna");
  ASSERT_TRUE(anna);
  StartNetwork(false);
  m_spConsole->Init();
  ASSERT_TRUE(Connect());
  SendLine("info " + std::to_string(anna->GetID()));
  EXPECT_EQ(IndexOf(Texts(), "Name: Anna"), 0);
}

TEST_F(ConsoleAccessTest, ANetworkOpenToOtherMachinesGetsNoConsoleChannel) {
  cl_Sim* anna = Named("Anna");
  ASSERT_TRUE(anna);
  StartNetwork(true);
  m_Log.Clear();
  m_spConsole->Init();
  std::vector<st_Line> const told = ConsoleLines(m_Log);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].m_Text.find("AIDAllowRemote"), std::string::npos);

  ASSERT_TRUE(Connect());
  SendLine("info " + std::to_string(anna->GetID()));
  EXPECT_TRUE(m_Lines.empty()) << "the line never reached a command";

  // The program's own console still works.
  ASSERT_TRUE(Run("info " + std::to_string(anna->GetID())));
  EXPECT_EQ(IndexOf(Texts(), "Name: Anna"), 0);
}

}  // namespace
}  // namespace consoletest
