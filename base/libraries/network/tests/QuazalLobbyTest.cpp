// The online lobby against the lobby server's core served from a thread of the test: accounts
// and login with their labels, the refusals of a logged-out lobby, hosting and finding a game,
// and a server that stops answering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "LogCapture.h"
#include "QuazalLobbyFixture.h"
#include "kernel/Core.h"
#include "network/DPlayNetwork.h"
#include "network/QuazalLobby.h"
#include "services/NetMessage.h"

namespace yarvo::network {
namespace {

using namespace std::chrono_literals;
using t_QuazalLobbySessions = std::vector<cl_SmartPointer<services::i_LobbySession>>;

// Adds a game node and a network to the lobby server that the base fixture runs, and registers
// both in the process-wide core. Hosting finds its network there under "\Network", so a test
// changes who hosts or joins by changing that registration. The lobbies talk to the server, while
// the games themselves run over the network object, which moves on when a test calls its Update or
// that of its end.
class QuazalLobbyTest : public testing::cl_QuazalLobbyServerTest {
 protected:
  void SetUp() override {
    cl_QuazalLobbyServerTest::SetUp();
    std::random_device random;
    // A new random AppGUID for each test keeps its game apart from others on the machine, since a
    // host with a different GUID does not answer a ping. The cast keeps the low 8 bits of each
    // random number.
    for (auto& byte : m_Guid) byte = static_cast<unsigned char>(random());
    m_spGame = new kernel::cl_CoreNode();
    m_spGame->SetValueBLOB("AppGUID", m_Guid, 16);
    m_spNetwork = new cl_DPlayNetwork();
    Core()->RegisterNode(*m_spGame, "\\Application\\Game");
    Core()->RegisterNode(*m_spNetwork, "\\Network");
  }
  void TearDown() override {
    // The lobbies go first, while the network and the server still exist. The base clears the same
    // list again, which is then empty.
    m_Lobbies.clear();
    // The core outlives the test, so what is left registered would reach the next one. The loops
    // below run until a path finds nothing: they also remove a network that a test put in place of
    // this one, and do nothing where a test has already unregistered it.
    m_spNetwork->Close();
    while (Core()->FindNode("\\Network")) Core()->UnregisterNode("\\Network");
    while (Core()->FindNode("\\Application\\Game")) Core()->UnregisterNode("\\Application\\Game");
    cl_QuazalLobbyServerTest::TearDown();
  }
  static kernel::cl_Core* Core() { return kernel::cl_Core::GetInstance(); }

  unsigned char m_Guid[16] = {};
  cl_SmartPointer<kernel::cl_CoreNode> m_spGame;
  // Keeps the network alive when a test takes it off "\Network", so a game hosted on it can go on.
  cl_SmartPointer<cl_DPlayNetwork> m_spNetwork;
};

TEST_F(QuazalLobbyTest, AccountsAndLoginsGiveTheirLabels) {
  testing::cl_LogCapture log;
  cl_QuazalLobby& lobby = Lobby();
  kernel::cl_PropertyHolder account;
  account.SetValueString("EMail", "player@example.org");
  ASSERT_TRUE(lobby.CreateAccount("Anna_1", "annas-password", &account));
  std::string email;
  ASSERT_TRUE(m_pServer->GetAccountEmail("Anna_1", email));
  EXPECT_EQ(email, "player@example.org");

  // Account names are compared without regard to case: ANNA_1 is taken once Anna_1 exists,
  // whatever the password.
  EXPECT_FALSE(lobby.CreateAccount("ANNA_1", "other-password", &account));
  EXPECT_STREQ(lobby.GetLastError(),
               "@L_NETWORK_ERROR_QUAZAL43@TThe provided user name already exists in the database. "
               "All usernames must be unique.");
  // A refusal is written to the log as well as kept for GetLastError, and just once.
  EXPECT_EQ(log.Count("@network quazal error: @L_NETWORK_ERROR_QUAZAL43@T"), 1);

  EXPECT_FALSE(lobby.Login("Nobody_1", "annas-password"));
  EXPECT_STREQ(lobby.GetLastError(),
               "@L_NETWORK_ERROR_QUAZAL40@TThe Principal tried to log in with an invalid user "
               "name, i.e. the user name does not exist in the database.");
  EXPECT_FALSE(lobby.Login("Anna_1", "not-annas-password"));
  EXPECT_STRNE(lobby.GetLastError(), nullptr);
  // rfind with position 0 can match only at the start, so this tests the label as a prefix and
  // leaves the text after it open.
  EXPECT_EQ(std::string(lobby.GetLastError()).rfind("@L_NETWORK_ERROR_QUAZAL38@T", 0), 0u);
  // Neither failed attempt leaves a login or a user name behind.
  EXPECT_FALSE(lobby.IsLoggedIn());
  EXPECT_EQ(lobby.GetUserName(), nullptr);

  ASSERT_TRUE(lobby.Login("Anna_1", "annas-password"));
  EXPECT_STREQ(lobby.GetUserName(), "Anna_1");
  EXPECT_TRUE(lobby.Logout());
  EXPECT_EQ(lobby.GetUserName(), nullptr);
}

TEST_F(QuazalLobbyTest, ALoggedOutLobbyRefusesWithItsLabels) {
  cl_QuazalLobby& lobby = Lobby();
  EXPECT_FALSE(lobby.Logout());
  EXPECT_STREQ(lobby.GetLastError(), "@L_NETWORK_ERROR_QUAZAL3@T Nicht eingeloggt.");
  t_QuazalLobbySessions out;
  EXPECT_FALSE(lobby.QuerySessions(nullptr, out, true));
  EXPECT_STREQ(lobby.GetLastError(),
               "@L_NETWORK_ERROR_QUAZAL8@TQuerySession fehlgeschlagen. Nicht eingeloggt");
  // A session of the right class that holds no gathering. The logged-out lobby refuses it with
  // label 9 and the logged-in player below with label 11, which shows that the login is checked
  // before the session.
  cl_SmartPointer<cl_QuazalLobbySession> none(new cl_QuazalLobbySession(&lobby, nullptr, false));
  EXPECT_FALSE(lobby.JoinSession(nullptr, none));
  EXPECT_STREQ(lobby.GetLastError(),
               "@L_NETWORK_ERROR_QUAZAL9@TJoinSession fehlgeschlagen. Nicht eingeloggt");

  cl_QuazalLobby& player = Player("Berta_1");
  // A session of the local network's class, which an online lobby cannot join and refuses by its
  // type.
  cl_SmartPointer<cl_DPlayLobbySession> local(new cl_DPlayLobbySession());
  EXPECT_FALSE(player.JoinSession(nullptr, local));
  EXPECT_STREQ(player.GetLastError(), "@L_NETWORK_ERROR_QUAZAL10@TFalscher Sitzungstyp");
  EXPECT_FALSE(player.JoinSession(nullptr, none));
  EXPECT_STREQ(player.GetLastError(), "@L_NETWORK_ERROR_QUAZAL11@TSitzung hat kein Match.");
  // The fixed answers of an online lobby session.
  EXPECT_EQ(none->Reserved1(), -1);
  EXPECT_EQ(none->Reserved2(3), 0);
  EXPECT_EQ(none->Reserved3(), -1);
  EXPECT_EQ(none->Reserved4(), -1);
  EXPECT_FALSE(none->SetLocalPlayerInfo(nullptr));
  EXPECT_EQ(none->GetLastError(), nullptr);
  EXPECT_EQ(none->GetPing(), 0);
}

TEST_F(QuazalLobbyTest, AHostedGameIsFoundUntilItStarts) {
  cl_QuazalLobby& host = Player("Host_1");
  cl_QuazalLobby& client = Player("Client_1");
  kernel::cl_PropertyHolder settings;
  settings.SetValueBLOB("AppGUID", m_Guid, 16);
  settings.SetValueInt("LocalPort", 0);
  settings.SetValueInt("MaxPlayers", 4);
  kernel::cl_PropertyHolder info;
  info.SetValueString("S", "online game");
  info.SetValueInt("V", 773);
  cl_SmartPointer<services::i_LobbySession> hosted = host.CreateSession(&settings, &info);
  if (!hosted) GTEST_SKIP() << "the game port is taken on this machine: " << host.GetLastError();
  EXPECT_EQ(hosted->GetState(), services::i_LobbySession::EN_HOSTED);
  auto* online = yarvo::DynamicCast<cl_QuazalLobbySession>(static_cast<cl_Root*>(hosted));
  ASSERT_NE(online, nullptr);
  ASSERT_NE(online->GetGathering(), nullptr);
  EXPECT_FALSE(online->GetGathering()->hostUrl.empty());
  EXPECT_TRUE(online->IsLaunched());

  // The asynchronous query answers false while its worker asks, then true once.
  t_QuazalLobbySessions out;
  // This first call starts the query. The same call is then repeated until it returns true, and it
  // is that call which delivers the sessions.
  EXPECT_FALSE(client.QuerySessions(nullptr, out, false));
  bool done = false;
  // Up to 2000 rounds of 2 ms, so at least 4 seconds pass before the query counts as lost.
  for (int i = 0; i < 2000 && !done; ++i) {
    done = client.QuerySessions(nullptr, out, false);
    if (!done) std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(done);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetState(), services::i_LobbySession::EN_FOUND);
  EXPECT_STREQ(out[0]->GetValueString("S"), "online game");
  EXPECT_EQ(out[0]->GetValueInt("V"), 773);
  // The test's info has no MP entry: the 4 comes from MaxPlayers in the host's settings and is
  // published with the info.
  EXPECT_EQ(out[0]->GetValueInt("MP"), 4);

  // The ping: 0 until the station lookup answers, then the ping list's time (-1 unmeasured).
  int ping = out[0]->GetPing();
  EXPECT_EQ(ping, 0) << "the station lookup never answers at once";
  // GetPing does not block, so its value is polled through its stages: 0, then -1, then the time.
  // This loop ends at the first change from 0.
  for (int i = 0; i < 2000 && ping == 0; ++i) {
    std::this_thread::sleep_for(2ms);
    ping = out[0]->GetPing();
  }
  EXPECT_EQ(ping, -1) << "known, not measured yet";
  for (int i = 0; i < 3000 && ping < 0; ++i) {
    // The host lives in this process and answers a probe when its end is updated. Without this
    // call the ping would not be answered, as no other thread pumps it.
    if (m_spNetwork->GetEnd()) m_spNetwork->GetEnd()->Update();
    std::this_thread::sleep_for(1ms);
    ping = out[0]->GetPing();
  }
  EXPECT_GE(ping, 0) << "the host answered the probe";

  // Starting the game withdraws it.
  EXPECT_TRUE(hosted->StartGame());
  // The host's session drops its gathering, and the client's query, which waits for the answer
  // this time, no longer finds the game.
  EXPECT_EQ(online->GetGathering(), nullptr);
  t_QuazalLobbySessions again;
  ASSERT_TRUE(client.QuerySessions(nullptr, again, true));
  EXPECT_TRUE(again.empty());
}

TEST_F(QuazalLobbyTest, AFoundGameIsJoinedLeftAndWithdrawnWhenItsHostGoes) {
  cl_QuazalLobby& host = Player("Host_2");
  cl_QuazalLobby& client = Player("Client_2");
  kernel::cl_PropertyHolder settings;
  settings.SetValueBLOB("AppGUID", m_Guid, 16);
  settings.SetValueInt("LocalPort", 0);
  kernel::cl_PropertyHolder info;
  info.SetValueString("S", "to join");
  cl_SmartPointer<services::i_LobbySession> hosted = host.CreateSession(&settings, &info);
  if (!hosted) GTEST_SKIP() << "the game port is taken on this machine: " << host.GetLastError();
  // The ID is kept as a number because the participant list is later asked from the server by it.
  std::uint32_t const id =
      yarvo::DynamicCast<cl_QuazalLobbySession>(static_cast<cl_Root*>(hosted))->GetGathering()->id;

  // The joiner is another program: "\Network" is its own network from here on.
  cl_SmartPointer<cl_DPlayNetwork> joiner(new cl_DPlayNetwork());
  // Swaps just the registration. The hosted game stays on m_spNetwork, which the test goes on
  // updating directly.
  Core()->UnregisterNode("\\Network");
  Core()->RegisterNode(*joiner, "\\Network");
  t_QuazalLobbySessions out;
  ASSERT_TRUE(client.QuerySessions(nullptr, out, true));
  ASSERT_EQ(out.size(), 1u);

  std::atomic<bool> done{false};
  bool joined = false;
  kernel::cl_PropertyHolder joinSettings;
  joinSettings.SetValueBLOB("AppGUID", m_Guid, 16);
  joinSettings.SetValueInt("LocalPort", -1);
  // JoinSession blocks until the host has answered, and the host answers when it is updated.
  // Calling it on this thread would leave nobody to pump the host, so it gets a thread of its own.
  std::thread join([&] {
    joined = client.JoinSession(&joinSettings, out[0]);
    // Set after joined, which is a plain bool and is read once the thread has been joined.
    done = true;
  });
  // The limit ends the pumping, not the join: join() still waits until JoinSession returns.
  auto const until = std::chrono::steady_clock::now() + 30s;
  while (!done && std::chrono::steady_clock::now() < until) {
    if (m_spNetwork->GetEnd()) m_spNetwork->GetEnd()->Update();
    std::this_thread::sleep_for(1ms);
  }
  join.join();
  // A failure with no end means that the joiner could not open its port, which is the machine's
  // state and skips the test. A failure with an end open goes on to the assertion. The skip
  // returns at once, so the joiner is closed before it.
  if (!joined && joiner->GetEnd() == nullptr) {
    joiner->Close();
    GTEST_SKIP() << "the joining port is taken on this machine";
  }
  ASSERT_TRUE(joined) << client.GetLastError();
  EXPECT_EQ(out[0]->GetState(), services::i_LobbySession::EN_JOINED);
  // Both sides need updates for the news of peer 1 to be sent and taken in, so the two are pumped
  // in turn.
  for (int i = 0; i < 300 && !m_spNetwork->GetSession()->GetPeer(1); ++i) {
    m_spNetwork->Update();
    joiner->Update();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_NE(m_spNetwork->GetSession()->GetPeer(1), nullptr) << "the host hears of the joiner";

  // The game runs over the joined session: a message of the host reaches the joiner.
  services::cl_NetMessage message(10);
  message << 77;
  ASSERT_TRUE(m_spNetwork->GetSession()->SendToAll(message, 1, 1));
  ASSERT_NE(out[0]->GetSession(), nullptr);
  int received = 0;
  // Each round updates both networks and then empties the joiner's queue. Messages of other types
  // are taken out and dropped, and the 77 can arrive in any round.
  for (int i = 0; i < 1000 && received == 0; ++i) {
    m_spNetwork->Update();
    joiner->Update();
    services::i_Peer* sender = nullptr;
    cl_SmartPointer<services::cl_NetMessage> got;
    while (out[0]->GetSession()->ReceiveMessage(sender, got))
      if (got->GetType() == 10) *got >> received;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(received, 77);

  // Asks the server rather than either game, so it shows who takes part in the gathering and not
  // who is connected. The host counts as a participant and comes first.
  auto participants = [&] {
    auto call = host.GetBackend()->Participants(id);
    host.GetBackend()->Wait(call, 6000);
    std::vector<std::string> names;
    platform::lobby::ReadTextList(call->GetReply(), names);
    return names;
  };
  EXPECT_EQ(participants(), (std::vector<std::string>{"Host_2", "Client_2"}));
  EXPECT_TRUE(out[0]->Leave());
  // The end of the participation is not waited for: the host sees it shortly after.
  std::vector<std::string> left = participants();
  // Asks again up to 200 times, 5 ms apart, and stops as soon as one name is left.
  for (int i = 0; i < 200 && left.size() > 1; ++i) {
    std::this_thread::sleep_for(5ms);
    left = participants();
  }
  EXPECT_EQ(left, (std::vector<std::string>{"Host_2"}));
  joiner->Close();

  // A hosted lobby session that goes while it holds its gathering withdraws it.
  hosted = nullptr;
  t_QuazalLobbySessions again;
  // Neither StartGame nor Leave was called on the hosted session: dropping the reference to it was
  // enough to withdraw the game.
  ASSERT_TRUE(client.QuerySessions(nullptr, again, true));
  EXPECT_TRUE(again.empty());
}

TEST_F(QuazalLobbyTest, TooLargeInfoFailsVisiblyAndAFailedHostPublishesNothing) {
  cl_QuazalLobby& host = Player("Host_3");
  cl_QuazalLobby& client = Player("Client_3");
  kernel::cl_PropertyHolder settings;
  settings.SetValueBLOB("AppGUID", m_Guid, 16);
  settings.SetValueInt("LocalPort", 0);
  kernel::cl_PropertyHolder info;
  info.SetValueString("S", "small");
  cl_SmartPointer<services::i_LobbySession> hosted = host.CreateSession(&settings, &info);
  if (!hosted) GTEST_SKIP() << "the game port is taken on this machine: " << host.GetLastError();

  // An info whose stream is over 1024 bytes is refused, not cut: the published one stays.
  std::string const text(200, 'x');
  // With one byte each for name length, name, type and text length, an entry takes 204 bytes. Six
  // of them make 1224, over the limit even without the count and the S entry.
  for (char key : std::string("ABCDEF"))
    info.SetValueString(std::string(1, key).c_str(), text.c_str());
  EXPECT_FALSE(hosted->SetSessionInfo(&info));
  // The session reports the failure through the lobby that made it.
  EXPECT_STREQ(host.GetLastError(),
               "@L_NETWORK_ERROR_QUAZAL18@TThe buffer is too large to be sent.");
  t_QuazalLobbySessions out;
  ASSERT_TRUE(client.QuerySessions(nullptr, out, true));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_STREQ(out[0]->GetValueString("S"), "small");
  // No part of the refused info got through, not even its first entry, which would have fitted.
  EXPECT_EQ(out[0]->GetValueString("A"), nullptr);
  EXPECT_TRUE(hosted->Leave());

  // Publishing that fails after hosting closes the hosted game again.
  cl_QuazalLobby& offline = Lobby();
  // This lobby is not logged in, so the game is hosted first and its publishing then fails. The
  // missing session below shows that the hosting was undone.
  EXPECT_EQ(offline.CreateSession(&settings, nullptr), nullptr);
  EXPECT_STREQ(offline.GetLastError(), "@L_NETWORK_ERROR_QUAZAL4@TKann Session nicht anmelden");
  EXPECT_EQ(m_spNetwork->GetSession(), nullptr);

  // Without a network to host with, nothing is registered.
  Core()->UnregisterNode("\\Network");
  // Here the login is good and the network is missing, so the error is the network's own label and
  // the server is left without an entry.
  EXPECT_EQ(host.CreateSession(&settings, nullptr), nullptr);
  EXPECT_STREQ(host.GetLastError(), "@L_NETWORK_ERROR_DPLAY1@TSession Erzeugung fehlgeschlagen.");
  out.clear();
  ASSERT_TRUE(client.QuerySessions(nullptr, out, true));
  EXPECT_TRUE(out.empty());
}

TEST_F(QuazalLobbyTest, AServerThatStopsAnsweringEndsInTheTimeOutLabel) {
  cl_QuazalLobby& lobby = Player("Lonely_1");
  // Short waits, set after the login so that the account is made with the usual ones, let the
  // missing answer show quickly.
  lobby.SetWaits({200, 200, 200});
  StopServer();
  EXPECT_FALSE(lobby.Logout());
  EXPECT_STREQ(lobby.GetLastError(),
               "@L_NETWORK_ERROR_QUAZAL53@TThe operation did not complete within the specified "
               "timeout for that operation.");
  // The lobby counts as logged out although Logout returned false: the local login ends even if
  // the server does not confirm it, so false does not mean that the player is still logged in.
  EXPECT_FALSE(lobby.IsLoggedIn());
}

}  // namespace
}  // namespace yarvo::network
