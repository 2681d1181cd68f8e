// The local lobby over ENet on this machine: its fixed answers, the query by broadcast
// (asynchronous on its worker and synchronous), hosting and joining through lobby sessions with
// their errors, and leaving. Hosts of the queries listen on 2801 under an application identifier
// of this run, so that no other program's sessions answer; a blocking join or synchronous query
// runs on a thread of its own while this thread serves the host (Serving.h).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "Serving.h"
#include "kernel/Core.h"
#include "kernel/SmartPointer.h"
#include "network/DPlayLobby.h"
#include "network/DPlayNetwork.h"
#include "network/DPlaySessionStore.h"

namespace yarvo::network {
namespace {

using namespace std::chrono_literals;
using t_DPlayLobbySessions = std::vector<cl_SmartPointer<services::i_LobbySession>>;

// Collects what a lobby session reports about its peers, so that a test can compare the whole
// sequence, order and repeats included.
struct st_DPlayLobbyEvents : public cl_RootRef {
  std::vector<std::pair<int, int>> seen;  // (event, peer ID)
  // Static, so that its address can go to SetEventHandler together with the object that receives
  // the events. The cast is unchecked: the receiver registered with it must be a
  // st_DPlayLobbyEvents. Only the peer's number is kept, so the record does not depend on how long
  // the peer lives.
  static bool OnPeer(cl_RootRef& receiver, int event, services::i_Peer& peer) {
    static_cast<st_DPlayLobbyEvents&>(receiver).seen.emplace_back(event, peer.GetPeerID());
    return true;
  }
};

// A lobby session of some other lobby.
class cl_OtherLobbySession : public services::i_LobbySession {
 public:
  char const* NameOfClass() const override { return "cl_OtherLobbySession"; }
  bool StartGame() override { return false; }
  bool CloseSessionEntry() override { return false; }
  bool SetSessionInfo(kernel::cl_PropertyHolder*) override { return true; }
  // A lobby session is a property holder itself, so it can stand in as its own info and this is
  // never null.
  kernel::cl_PropertyHolder* GetSessionInfo() override { return this; }
  bool IsStarted() override { return false; }
  bool Leave() override { return true; }
  bool SetEventHandler(cl_RootRef*, services::tf_PeerEvent) override { return true; }
  bool SetLocalPlayerInfo(kernel::cl_PropertyHolder*) override { return true; }
  char const* GetLastError() override { return ""; }
  int GetState() override { return 0; }
  services::i_Session* GetSession() override { return nullptr; }
  int GetPing() override { return 0; }
};

// Each test gets its own game node, network and lobby, but the core they are registered with is
// one instance for the whole process. What SetUp registers there, TearDown has to take out again,
// or the next test would find it.
class DPlayLobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // SetUp runs before each test, so the identifier is new for each one, not just for each run: a
    // host left over from one test does not match the queries of the next.
    for (auto& byte : m_Guid) byte = static_cast<unsigned char>(random());
    m_spGame = new kernel::cl_CoreNode();
    m_spGame->SetValueBLOB("AppGUID", m_Guid, 16);
    m_spNetwork = new cl_DPlayNetwork();
    // The lobby is created by class name alone and is handed neither node, so both are registered
    // under their paths before it is made.
    Core()->RegisterNode(*m_spGame, "\\Application\\Game");
    Core()->RegisterNode(*m_spNetwork, "\\Network");
    m_spLobby = services::i_Lobby::CreateLobby("cl_DPlayLobby");
    ASSERT_NE(m_spLobby, nullptr);
    // The tests also need calls that i_Lobby does not offer, such as IsQueryRunning. A failed
    // assertion here skips the test body, but TearDown still runs, and the nodes registered above
    // are removed.
    m_pLobby = yarvo::DynamicCast<cl_DPlayLobby>(static_cast<cl_Root*>(m_spLobby));
    ASSERT_NE(m_pLobby, nullptr);
  }
  void TearDown() override {
    // The lobby goes first, while the network is still open and registered, because a test may end
    // with a query running. From here on m_pLobby dangles.
    m_spLobby = nullptr;
    for (auto& network : m_Others) network->Close();
    m_spNetwork->Close();
    while (Core()->FindNode("\\Network")) Core()->UnregisterNode("\\Network");
    while (Core()->FindNode("\\Application\\Game")) Core()->UnregisterNode("\\Application\\Game");
  }
  static kernel::cl_Core* Core() { return kernel::cl_Core::GetInstance(); }

  // The port goes in unchanged. With 0 the tests expect the host on 2801, where queries look for
  // it; with -1 they read the port back through PortOf, and two such hosts can be open at once.
  kernel::cl_PropertyHolder Settings(int localPort) {
    kernel::cl_PropertyHolder settings;
    settings.SetValueBLOB("AppGUID", m_Guid, 16);
    settings.SetValueInt("LocalPort", localPort);
    return settings;
  }
  static kernel::cl_PropertyHolder Info(char const* name) {
    kernel::cl_PropertyHolder info;
    info.SetValueString("S", name);
    info.SetValueInt("V", 773);
    return info;
  }
  // A network of another program; null when it cannot host on that port.
  cl_DPlayNetwork* Host(int localPort, char const* name = "game") {
    // Stored before hosting is tried, so a network that fails to host is owned and closed in
    // TearDown as well. The pointer returned does not own it.
    m_Others.push_back(new cl_DPlayNetwork());
    kernel::cl_PropertyHolder settings = Settings(localPort);
    kernel::cl_PropertyHolder info = Info(name);
    return m_Others.back()->Host(settings, info) ? m_Others.back().Get() : nullptr;
  }
  // Only for a network that is open, since GetEnd is used without a check. The result stays 0 when
  // GetAddress fills in no port.
  static int PortOf(cl_DPlayNetwork& network) {
    std::string host;
    int port = 0;
    network.GetEnd()->GetAddress(network.GetEnd()->GetLocalPlayer(), host, port);
    return port;
  }
  static void Frame(cl_DPlayNetwork& network) { testing::Frame(network); }
  // For calls that block until a host answers. That host lives in this same process, so without
  // someone updating it meanwhile the call could only run into its timeout.
  static void WhileServing(std::function<void()> const& work, std::vector<cl_DPlayNetwork*> serve) {
    testing::WhileServing(work, std::move(serve), 30s);
  }
  // Runs for the full time and checks no condition, so the caller asserts afterwards. Each round
  // sleeps at least 1 ms: 300 ms gives at most about 300 rounds, fewer on a loaded machine.
  static void Serve(std::vector<cl_DPlayNetwork*> networks, std::chrono::milliseconds time) {
    auto const until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      for (auto* network : networks) Frame(*network);
      std::this_thread::sleep_for(1ms);
    }
  }
  // Asks asynchronously until the answer is true, serving `serve` meanwhile; the number of
  // false answers, -1 when no true one came within 10 s.
  int QueryUntilDone(t_DPlayLobbySessions& out, std::vector<cl_DPlayNetwork*> serve) {
    int falseAnswers = 0;
    auto const until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      // The call that answers true is also the one that delivers the results, so it must not be
      // repeated to check: another call would start a new query.
      if (m_spLobby->QuerySessions(nullptr, out, false)) return falseAnswers;
      ++falseAnswers;
      // The host can only answer the broadcast when it is updated. With an empty `serve` the query
      // runs out with nothing found, which still ends in true.
      for (auto* network : serve) network->Update();
      std::this_thread::sleep_for(2ms);
    }
    return -1;
  }

  unsigned char m_Guid[16] = {};
  cl_SmartPointer<kernel::cl_CoreNode> m_spGame;
  cl_SmartPointer<cl_DPlayNetwork> m_spNetwork;
  // Owns the networks that play other programs; the raw pointers the tests hold point into it and
  // stay good until the fixture is destroyed.
  std::vector<cl_SmartPointer<cl_DPlayNetwork>> m_Others;
  cl_SmartPointer<services::i_Lobby> m_spLobby;
  // The same object as m_spLobby, not owned here.
  cl_DPlayLobby* m_pLobby = nullptr;
};

TEST_F(DPlayLobbyTest, TheLocalLobbyAnswersAsItHasNoBackEnd) {
  services::i_Lobby& lobby = *m_spLobby;
  EXPECT_TRUE(lobby.CreateAccount("anna", "secret", nullptr));
  EXPECT_TRUE(lobby.Reserved1(0, 0));
  // The order of these calls matters. An empty name is refused as a parameter; "anna" fails too,
  // yet her name is kept. The first Logout then succeeds and the second finds nothing to end.
  EXPECT_FALSE(lobby.Login("", "secret"));
  EXPECT_STREQ(lobby.GetLastError(), "@L_NETWORK_ERROR_DPLAY4@TFalsche Parameter");
  EXPECT_FALSE(lobby.Login("anna", "secret")) << "nothing to log in to";
  EXPECT_STREQ(lobby.GetUserName(), "anna");
  EXPECT_TRUE(lobby.Logout());
  EXPECT_FALSE(lobby.Logout());
  EXPECT_STREQ(lobby.GetLastError(), "@L_NETWORK_ERROR_QUAZAL3_+0");
  services::cl_MemStream stream;
  EXPECT_FALSE(lobby.SendNetMessage(stream, 0));
  EXPECT_FALSE(lobby.Reserved2(0, 0));
  std::vector<kernel::cl_String> players;
  EXPECT_FALSE(lobby.GetChannelPlayers(players));
  EXPECT_TRUE(players.empty());
  lobby.JoinMessageChannel(nullptr);
  EXPECT_TRUE(lobby.GetChatMessages().empty());

  // Built directly, without query or network, to show what a lobby session answers before it has a
  // store, info or session.
  cl_SmartPointer<cl_DPlayLobbySession> session(new cl_DPlayLobbySession(m_pLobby));
  EXPECT_EQ(session->Reserved1(), 0);
  EXPECT_EQ(session->Reserved2(7), 0);
  EXPECT_EQ(session->Reserved3(), 0);
  EXPECT_EQ(session->Reserved4(), 0);
  EXPECT_TRUE(session->CloseSessionEntry());
  EXPECT_FALSE(session->IsStarted());
  EXPECT_TRUE(session->StartGame());
  EXPECT_TRUE(session->IsStarted());
  EXPECT_EQ(session->GetPing(), 0) << "no store";
  cl_SmartPointer<cl_DPlaySessionStore> store(new cl_DPlaySessionStore());
  session->SetSessionStore(store);
  EXPECT_EQ(session->GetPing(), 0) << "a store without \"Ping\"";
  // Set after the store was handed over and still seen by GetPing: the session reads its store at
  // each call and keeps no copy of the ping.
  store->SetValueInt("Ping", 42);
  EXPECT_EQ(session->GetPing(), 42);
  // Session info and local player info are copies, empty for none.
  kernel::cl_PropertyHolder info = Info("copy");
  session->SetSessionInfo(&info);
  info.SetValueString("S", "changed");
  EXPECT_STREQ(session->GetSessionInfo()->GetValueString("S"), "copy");
  session->SetSessionInfo(nullptr);
  ASSERT_NE(session->GetSessionInfo(), nullptr);
  // Null empties the info but leaves a holder in place, so callers may use GetSessionInfo without
  // a check and the old "copy" is gone.
  EXPECT_EQ(session->GetSessionInfo()->GetValueString("S"), nullptr);
}

TEST_F(DPlayLobbyTest, AnAsynchronousQueryAnswersOnceWhenItsWorkerIsDone) {
  cl_DPlayNetwork* host = Host(0);
  if (!host) GTEST_SKIP() << "port 2801 is taken on this machine";
  t_DPlayLobbySessions out;
  EXPECT_FALSE(m_spLobby->QuerySessions(nullptr, out, false)) << "a query starts";
  EXPECT_TRUE(m_pLobby->IsQueryRunning());
  EXPECT_FALSE(m_spLobby->QuerySessions(nullptr, out, false)) << "while it runs";
  int const waited = QueryUntilDone(out, {host});
  ASSERT_GE(waited, 0);
  // Several calls were made with the same list, but only the one that answered true added to it,
  // so the one host appears once.
  ASSERT_EQ(out.size(), 1u);
  auto* found = yarvo::DynamicCast<cl_DPlayLobbySession>(static_cast<cl_Root*>(out[0]));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetState(), services::i_LobbySession::EN_FOUND);
  ASSERT_NE(found->GetSessionStore(), nullptr);
  EXPECT_EQ(found->GetSessionStore()->GetHostPort(), 2801);
  EXPECT_STREQ(found->GetValueString("S"), "game");
  EXPECT_EQ(found->GetValueInt("V"), 773);
  EXPECT_NE(found->GetValueString("URL"), nullptr);
  int ping = -1;
  // The form with an output tells a missing value from a ping of 0, which a host on the same
  // machine may well have; hence no lower limit is tested.
  EXPECT_TRUE(found->GetValueInt("Ping", ping));
  EXPECT_EQ(found->GetPing(), ping);
  ASSERT_NE(found->GetSessionInfo(), nullptr);
  EXPECT_STREQ(found->GetSessionInfo()->GetValueString("S"), "game");

  // The next call asks again; with the host gone it finds nothing: true, the list as it was.
  host->Close();
  EXPECT_FALSE(m_spLobby->QuerySessions(nullptr, out, false));
  EXPECT_GE(QueryUntilDone(out, {}), 0);
  // The entry is the one from the first query. Results are added to the caller's list and old ones
  // are not cleared, so a caller who wants a fresh list must empty it.
  EXPECT_EQ(out.size(), 1u);
  // A query may start again right away, and the lobby may go while it runs.
  EXPECT_FALSE(m_spLobby->QuerySessions(nullptr, out, false));
}

TEST_F(DPlayLobbyTest, ASynchronousQueryFillsTheListInOneCall) {
  cl_DPlayNetwork* host = Host(0, "at once");
  if (!host) GTEST_SKIP() << "port 2801 is taken on this machine";
  t_DPlayLobbySessions out;
  bool answered = false;
  WhileServing([&] { answered = m_spLobby->QuerySessions(nullptr, out, true); }, {host});
  EXPECT_TRUE(answered);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetState(), services::i_LobbySession::EN_FOUND);
  EXPECT_STREQ(out[0]->GetValueString("S"), "at once");
  // The synchronous call leaves no result waiting and no worker behind; otherwise the next
  // asynchronous call could answer with this query's sessions.
  EXPECT_FALSE(m_pLobby->AreResultsReady());
  EXPECT_FALSE(m_pLobby->IsQueryRunning());
}

TEST_F(DPlayLobbyTest, AHostedSessionForwardsPeerEventsAndAFailedHostSaysSo) {
  kernel::cl_PropertyHolder settings = Settings(-1);
  kernel::cl_PropertyHolder info = Info("hosted");
  cl_SmartPointer<services::i_LobbySession> hosted = m_spLobby->CreateSession(&settings, &info);
  ASSERT_NE(hosted, nullptr);
  EXPECT_EQ(hosted->GetState(), services::i_LobbySession::EN_HOSTED);
  ASSERT_NE(hosted->GetSession(), nullptr);
  // No error is a null pointer here, not an empty string, so it must be checked before it is
  // printed or compared.
  EXPECT_EQ(hosted->GetLastError(), nullptr);
  cl_SmartPointer<st_DPlayLobbyEvents> events(new st_DPlayLobbyEvents());
  hosted->SetEventHandler(events, &st_DPlayLobbyEvents::OnPeer);

  // Somebody joins by address: the lobby session's handler hears of it.
  m_Others.push_back(new cl_DPlayNetwork());
  cl_DPlayNetwork& joiner = *m_Others.back();
  kernel::cl_PropertyHolder join = Settings(-1);
  // CreateSession hosted on the fixture's own network, so the address to join is the port that
  // network got.
  std::string const url =
      "x-directplay:/provider=IP;hostname=127.0.0.1;port=" + std::to_string(PortOf(*m_spNetwork));
  join.SetValueString("SessionURL", url.c_str());
  services::i_Session* joined = nullptr;
  WhileServing([&] { joined = joiner.Connect(join); }, {m_spNetwork});
  ASSERT_NE(joined, nullptr);
  Serve({m_spNetwork, &joiner}, 300ms);
  // Exactly one event: the host holds number 0, so the first joiner is peer 1. The host's own
  // entry is not reported.
  EXPECT_EQ(events->seen, (std::vector<std::pair<int, int>>{{1, 1}}));

  // Hosting again on a port another program holds: no session, the label, and still a lobby
  // session.
  cl_DPlayNetwork* blocker = Host(-1);
  ASSERT_NE(blocker, nullptr);
  // The blocker is still open on this port, so hosting there must fail.
  kernel::cl_PropertyHolder clash = Settings(PortOf(*blocker));
  testing::cl_LogCapture log;
  cl_SmartPointer<services::i_LobbySession> failed = m_spLobby->CreateSession(&clash, &info);
  ASSERT_NE(failed, nullptr);
  // The pointer is valid even though hosting failed. Callers have to look at GetSession or the
  // state, not at the pointer, to learn whether there is a game.
  EXPECT_EQ(failed->GetState(), 0);
  EXPECT_EQ(failed->GetSession(), nullptr);
  EXPECT_STREQ(failed->GetLastError(),
               "@L_NETWORK_ERROR_DPLAY1@TSession Erzeugung fehlgeschlagen.");
  EXPECT_GE(log.Count("Hosting session failed"), 1);
}

TEST_F(DPlayLobbyTest, AJoinFailsBeforeTheNetworkWhenTheLobbySessionCannotBeJoined) {
  testing::cl_LogCapture log;
  // Implements the interface but is not a cl_DPlayLobbySession, so the lobby has to refuse it by
  // its class.
  cl_SmartPointer<cl_OtherLobbySession> foreign(new cl_OtherLobbySession());
  EXPECT_FALSE(m_spLobby->JoinSession(nullptr, foreign));
  EXPECT_STREQ(m_spLobby->GetLastError(), "@L_NETWORK_ERROR_DPLAY6@TFalscher Parameter");
  EXPECT_FALSE(m_spLobby->JoinSession(nullptr, nullptr));
  // The right class this time, but with neither store nor info: it passes the first check and
  // stops at the second, which has its own label.
  cl_SmartPointer<cl_DPlayLobbySession> bare(new cl_DPlayLobbySession(m_pLobby));
  EXPECT_FALSE(m_spLobby->JoinSession(nullptr, bare));
  EXPECT_STREQ(m_spLobby->GetLastError(),
               "@L_NETWORK_ERROR_DPLAY7@TSitzung hat keine korrekte Information.");
  EXPECT_EQ(log.Count("connect"), 0) << "the network was not asked";
  EXPECT_EQ(m_spNetwork->GetSession(), nullptr);

  // Nothing to join with at all, from the lobby session itself.
  EXPECT_FALSE(bare->JoinSession(nullptr));
  EXPECT_STREQ(bare->GetLastError(),
               "@L_NETWORK_ERROR_DPLAY2@TSession joinen fehlgeschlagen. No Join Info.");
  // Session info that names no host: the connect fails, and the lobby says so too.
  kernel::cl_PropertyHolder info = Info("nowhere");
  // With info set, the second check passes and the attempt gets as far as the connect, which has
  // no address to go to.
  bare->SetSessionInfo(&info);
  EXPECT_FALSE(m_spLobby->JoinSession(nullptr, bare));
  EXPECT_STREQ(bare->GetLastError(), "@L_NETWORK_ERROR_DPLAY3@TSession joinen fehlgeschlagen.");
  EXPECT_STREQ(m_spLobby->GetLastError(), bare->GetLastError());
  EXPECT_NE(bare->GetState(), services::i_LobbySession::EN_JOINED);
}

TEST_F(DPlayLobbyTest, AFoundSessionIsJoinedWithThePlayersInfoAndLeft) {
  cl_DPlayNetwork* host = Host(0, "to join");
  if (!host) GTEST_SKIP() << "port 2801 is taken on this machine";
  t_DPlayLobbySessions out;
  WhileServing([&] { m_spLobby->QuerySessions(nullptr, out, true); }, {host});
  ASSERT_EQ(out.size(), 1u);
  kernel::cl_PropertyHolder me;
  me.SetValueString("N", "Berta");
  // Info and handler are set before the join: the info is what the host learns about this player,
  // and the handler must be there for the first events.
  out[0]->SetLocalPlayerInfo(&me);
  cl_SmartPointer<st_DPlayLobbyEvents> events(new st_DPlayLobbyEvents());
  out[0]->SetEventHandler(events, &st_DPlayLobbyEvents::OnPeer);

  bool joined = false;
  kernel::cl_PropertyHolder settings = Settings(-1);
  WhileServing([&] { joined = m_spLobby->JoinSession(&settings, out[0]); }, {host});
  // Without an end the network never opened its port, which is the machine's doing and no failure
  // of the join. A join that fails with the end open still fails the test below.
  if (!joined && out[0]->GetLastError() && m_spNetwork->GetEnd() == nullptr)
    GTEST_SKIP() << "port 2816 is taken on this machine";
  ASSERT_TRUE(joined) << (m_spLobby->GetLastError() ? m_spLobby->GetLastError() : "");
  EXPECT_EQ(out[0]->GetState(), services::i_LobbySession::EN_JOINED);
  EXPECT_EQ(out[0]->GetSession(), m_spNetwork->GetSession());
  EXPECT_FALSE(m_pLobby->AreResultsReady());
  Serve({host, m_spNetwork}, 300ms);
  // The host knows the joiner by the info handed on, and the joiner hears of the host.
  services::i_Peer* seen = host->GetSession()->GetPeer(1);
  ASSERT_NE(seen, nullptr);
  ASSERT_NE(seen->GetInfo(), nullptr);
  EXPECT_STREQ(seen->GetInfo()->GetValueString("N"), "Berta");
  // Only that something arrived is checked; which events and how many is left open.
  EXPECT_FALSE(events->seen.empty());

  EXPECT_TRUE(out[0]->Leave());
  EXPECT_EQ(out[0]->GetState(), services::i_LobbySession::EN_LEFT);
  // Leave ends more than the lobby session: the network gives up its session and is shut down, so
  // it must be set up anew before the next game.
  EXPECT_EQ(m_spNetwork->GetSession(), nullptr);
  EXPECT_FALSE(m_spNetwork->IsInitialised());
  EXPECT_EQ(out[0]->GetPing(), 0) << "the store went";
}

}  // namespace
}  // namespace yarvo::network
