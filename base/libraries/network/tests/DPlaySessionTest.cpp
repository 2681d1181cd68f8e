// Sessions of up to five players on the peer layer's in-process back end: peer numbers and
// their reuse, the order of a peer's number and its announcement, peer info and its relay, the
// queue of a session without a message handler, host migration, traffic figures, the closed
// session, dropping a peer, a send the layer refuses, and session messages a peer may not send.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InternalMessage.h"
#include "LogCapture.h"
#include "kernel/SmartPointer.h"
#include "network/DPlayNetwork.h"
#include "network/DPlayPeer.h"
#include "network/DPlaySession.h"
#include "os/Testing.h"
#include "peernet/InProcess.h"

namespace yarvo::network {
namespace {

namespace peernet = platform::peernet;
namespace os = platform::os;
// Nanoseconds in a millisecond, as the injected clock counts in nanoseconds.
constexpr int64_t kDPlaySessionMs = 1000000;
// Type of the tests' own messages, as against kInternalMessageType, which the session deals with
// itself.
constexpr signed char kAppMessage = 10;

// Records what a session reports, as the receiver for both peer events and messages. The handlers
// cast back to this type without a check.
struct st_DPlaySessionSeen : public cl_RootRef {
  std::vector<std::pair<int, int>> events;    // (event, peer ID)
  std::vector<std::pair<int, int>> messages;  // (sender ID, first int of the body)

  static bool OnPeer(cl_RootRef& receiver, int event, services::i_Peer& peer) {
    static_cast<st_DPlaySessionSeen&>(receiver).events.emplace_back(event, peer.GetPeerID());
    return true;
  }
  // Reads one int from the front of the body, so a message sent to it must begin with one, as
  // AppMessage writes it.
  static bool OnMessage(cl_RootRef& receiver, services::i_Peer& sender,
                        services::cl_NetMessage& msg) {
    int value = 0;
    msg >> value;
    static_cast<st_DPlaySessionSeen&>(receiver).messages.emplace_back(sender.GetPeerID(), value);
    return true;
  }
  // Counts exact pairs, so tests can tell one report of an event from a repeated one.
  int Count(int event, int peerID) const {
    int count = 0;
    for (auto const& seen : events) count += seen == std::make_pair(event, peerID) ? 1 : 0;
    return count;
  }
};

// One player of a test with its recorder. Run leaves out a player whose session is null, so
// clearing the session is how a test takes a player out of the rounds.
struct st_Player {
  cl_SmartPointer<cl_DPlayNetwork> network;
  cl_SmartPointer<cl_DPlaySession> session;
  cl_SmartPointer<st_DPlaySessionSeen> seen{new st_DPlaySessionSeen()};
  bool poll = true;  // the test takes queued messages every round

  cl_DPlayPeer* Local() const { return static_cast<cl_DPlayPeer*>(session->GetLocalPeer()); }
  // -1 while the session has no local peer. The session itself must be set, as Local goes through
  // it.
  int ID() const { return Local() ? Local()->GetPeerID() : -1; }
  // The layer's identifier for the player, a different number from the peer ID that the host gives
  // out.
  uint32_t Player() const { return network->GetEnd()->GetLocalPlayer(); }
  // Empties the queue through the same function a handler would use, so polled and directly
  // delivered messages end up in one list.
  void Poll() {
    services::i_Peer* sender = nullptr;
    cl_SmartPointer<services::cl_NetMessage> msg;
    while (session->ReceiveMessage(sender, msg))
      st_DPlaySessionSeen::OnMessage(*seen, *sender, *msg);
  }
};

// Returns the message it was given, so that it can be filled inside the call that sends it.
// Calling it twice on one message appends a second int.
services::cl_NetMessage& AppMessage(services::cl_NetMessage& msg, int value) {
  msg << value;
  return msg;
}

class DPlaySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock starts at one second and the tests move it on with Run, so timeouts and samples do
    // not depend on the speed of the machine.
    os::testing::SetClock(1000 * kDPlaySessionMs);
    unsigned char guid[16] = {4, 2};
    m_Settings.SetValueBLOB("AppGUID", guid, 16);
  }
  void TearDown() override {
    // All networks are closed before the first player is destroyed. The real clock comes back
    // last, so that later tests in the same process do not inherit the injected one.
    for (auto& player : m_Players) player->network->Close();
    m_Players.clear();
    os::testing::UseRealClock();
  }

  // Players are held by pointer, so a returned reference outlives growth of the vector. The
  // factory copies the address into a string because the caller's text may be a temporary.
  st_Player& Add(char const* address) {
    m_Players.push_back(std::make_unique<st_Player>());
    st_Player& player = *m_Players.back();
    std::string name = address;
    player.network = new cl_DPlayNetwork([this, name] { return m_Hub.CreateEndpoint(name); });
    return player;
  }
  void Watch(st_Player& player) {
    // Stops here when hosting or joining failed, before the null session would be used.
    ASSERT_NE(player.session, nullptr);
    player.session->SetPeerEventHandler(player.seen, &st_DPlaySessionSeen::OnPeer);
  }
  st_Player& Host() {
    st_Player& host = Add("10.0.0.1");
    kernel::cl_PropertyHolder settings;
    settings.CopyAllProperties(m_Settings);
    // 0 means the default port 2801, the one that the address in Join names.
    settings.SetValueInt("LocalPort", 0);
    kernel::cl_PropertyHolder info;
    info.SetValueString("S", "a game");
    host.session = static_cast<cl_DPlaySession*>(host.network->Host(settings, info));
    Watch(host);
    return host;
  }
  // Joins the first host at 10.0.0.1. A test that expects a refusal passes false, which skips
  // Watch and the settling rounds and leaves the session null.
  st_Player& Join(char const* address, bool expectJoined = true) {
    st_Player& player = Add(address);
    kernel::cl_PropertyHolder settings;
    settings.CopyAllProperties(m_Settings);
    settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=10.0.0.1;port=2801");
    player.session = static_cast<cl_DPlaySession*>(player.network->Connect(settings));
    if (expectJoined) {
      Watch(player);
      Run(50);
    }
    return player;
  }
  // Moves the clock in steps of 10 ms and serves the players after each step, in the order they
  // were added. Run(50) makes five rounds; a remainder below 10 ms is dropped.
  void Run(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      os::testing::StepClock(10 * kDPlaySessionMs);
      for (auto& player : m_Players) {
        if (!player->session) continue;
        player->network->Update();
        if (player->poll) player->Poll();
      }
    }
  }
  // Every player sees every other at the number that one sees itself at.
  void ExpectOneNumbering() {
    // Compares every pair of players still in a session, a player with itself included, which
    // covers the local peer. Those who left are passed over on both sides.
    for (auto& viewer : m_Players) {
      if (!viewer->session || !viewer->network->GetEnd()->InSession()) continue;
      for (auto& other : m_Players) {
        if (!other->session || !other->network->GetEnd()->InSession()) continue;
        auto* seen = static_cast<cl_DPlayPeer*>(viewer->session->GetPeer(other->ID()));
        ASSERT_NE(seen, nullptr) << "peer " << other->ID() << " seen by " << viewer->ID();
        EXPECT_EQ(seen->GetPlayerID(), other->Player());
        EXPECT_EQ(seen->IsLocal(), viewer == other);
        // Holds as long as the first host is there. After a migration the host has another number,
        // so this check does not fit.
        EXPECT_EQ(seen->IsHost(), other->ID() == 0);
      }
    }
  }

  // Declared before the players and so destroyed after them: their networks' factories refer to
  // it.
  peernet::cl_InProcessHub m_Hub{5};
  kernel::cl_PropertyHolder m_Settings;
  std::vector<std::unique_ptr<st_Player>> m_Players;
};

TEST_F(DPlaySessionTest, TheHostIsZeroAndALeaversNumberGoesToTheNextJoiner) {
  st_Player& host = Host();
  EXPECT_EQ(host.ID(), 0);
  EXPECT_TRUE(host.session->IsHost());
  st_Player& first = Join("10.0.0.2");
  st_Player& second = Join("10.0.0.3");
  st_Player& third = Join("10.0.0.4");
  EXPECT_EQ(first.ID(), 1);
  EXPECT_EQ(second.ID(), 2);
  EXPECT_EQ(third.ID(), 3);
  ExpectOneNumbering();
  EXPECT_EQ(second.seen->Count(cl_DPlaySession::EN_PEER_ADDED, 3), 1);

  // Closing leaves the session, and clearing the pointer keeps Run from serving this player any
  // longer.
  first.network->Close();
  first.session = nullptr;
  Run(50);
  // The count is the highest number in use plus one: 0, 2 and 3 remain, which gives 4. A loop over
  // it has to expect null for the hole at 1.
  EXPECT_EQ(host.session->GetPeerCount(), 4);  // the hole is counted
  EXPECT_EQ(host.session->GetPeer(1), nullptr);
  EXPECT_EQ(third.seen->Count(cl_DPlaySession::EN_PEER_REMOVED, 1), 1);

  st_Player& fourth = Join("10.0.0.5");
  // The freed 1 is given out again before a new number 4 would be.
  EXPECT_EQ(fourth.ID(), 1);
  ExpectOneNumbering();
}

// A joining peer's session fed by hand: the host's number for a player may come before or
// after the layer announces the player.
TEST(DPlaySessionOrder, NumberAndAnnouncementInEitherOrderMakeOnePeer) {
  constexpr uint32_t kHost = 100;
  constexpr uint32_t kPlayer = 7;
  // Four cases: both orders, each for an ordinary player and for the host.
  for (bool numberFirst : {false, true}) {
    for (bool hostFlag : {false, true}) {
      SCOPED_TRACE(std::string(numberFirst ? "number first" : "announcement first") +
                   (hostFlag ? ", host" : ""));
      // Made without a network, so that messages reach it solely through the OnReceive calls
      // below.
      cl_SmartPointer<cl_DPlaySession> session(new cl_DPlaySession(nullptr, false));
      cl_SmartPointer<cl_DPlayPeer> host(new cl_DPlayPeer(nullptr, session));
      host->SetPlayerID(kHost);
      // The host is announced first, under the same player ID that the hand-fed message later
      // names as its sender.
      session->AddPendingPeer(*host);

      st_InternalMessage identity;
      identity.subType = EN_INTMSG_IDENTITY;
      identity.peerID = 3;
      identity.player = kPlayer;
      identity.isHost = hostFlag;
      services::cl_NetMessage msg(kInternalMessageType);
      WriteInternalMessage(identity, msg);
      // Kept as a function, like the announcement below, so that both orders run exactly the same
      // two steps.
      auto const number = [&] { session->OnReceive(kHost, msg.GetData(), msg.GetSize(), true); };
      cl_SmartPointer<cl_DPlayPeer> announced(new cl_DPlayPeer(nullptr, session));
      announced->SetPlayerID(kPlayer);
      announced->SetLocal(true);
      auto const announce = [&] { session->AddPendingPeer(*announced); };

      if (numberFirst) {
        number();
        // A number alone makes no peer. The session has to remember it until the player is
        // announced.
        EXPECT_EQ(session->GetPeer(3), nullptr);
        announce();
      } else {
        announce();
        // Announced but without a number, the player waits among the pending peers and cannot be
        // found by number.
        EXPECT_EQ(session->GetPeer(3), nullptr);
        number();
      }
      auto* peer = static_cast<cl_DPlayPeer*>(session->GetPeer(3));
      ASSERT_NE(peer, nullptr);
      EXPECT_EQ(peer->GetPlayerID(), kPlayer);
      EXPECT_TRUE(peer->IsLocal());
      EXPECT_EQ(peer->IsHost(), hostFlag);
      // Once number and announcement have met, the peer has left the pending list, which the next
      // check confirms from the session's side.
      EXPECT_FALSE(peer->IsPending());
      EXPECT_EQ(session->FindPendingPeer(kPlayer), nullptr);
      // Number 3 gives a count of 4, as the empty places 0 to 2 are counted.
      EXPECT_EQ(session->GetPeerCount(), 4);
    }
  }
}

TEST_F(DPlaySessionTest, PeerInfoTravelsThroughTheHostToEverybody) {
  st_Player& host = Host();
  st_Player& first = Join("10.0.0.2");
  st_Player& second = Join("10.0.0.3");
  st_Player& third = Join("10.0.0.4");
  kernel::cl_PropertyHolder info;
  info.SetValueString("N", "Bo");
  ASSERT_TRUE(second.session->SetLocalPeerInfo(&info));
  // Kept to compare later: the relay that comes back from the host must not replace this object.
  kernel::cl_PropertyHolder* own = second.Local()->GetInfo();
  ASSERT_NE(own, nullptr);
  Run(50);
  for (st_Player* viewer : {&host, &first, &third}) {
    auto* about = viewer->session->GetPeer(2);
    ASSERT_NE(about, nullptr);
    ASSERT_NE(about->GetInfo(), nullptr);
    EXPECT_STREQ(about->GetInfo()->GetValueString("N"), "Bo");
    EXPECT_EQ(viewer->seen->Count(cl_DPlaySession::EN_PEER_INFO_CHANGED, 2), 1);
  }
  // The host's relay reaches the peer it describes too: its own info stays, the event comes.
  EXPECT_EQ(second.Local()->GetInfo(), own);
  EXPECT_EQ(second.seen->Count(cl_DPlaySession::EN_PEER_INFO_CHANGED, 2), 1);

  // The same info again: sent again, kept as it was.
  std::vector<uint8_t> const bytes = second.Local()->GetInfoBytes();
  ASSERT_TRUE(second.session->SetLocalPeerInfo(&info));
  EXPECT_EQ(second.Local()->GetInfo(), own);
  EXPECT_EQ(second.Local()->GetInfoBytes(), bytes);
  Run(50);
  // One event for each time the info was sent, even though the second brought no change.
  EXPECT_EQ(host.seen->Count(cl_DPlaySession::EN_PEER_INFO_CHANGED, 2), 2);

  // A joiner learns the info of those who came before it.
  st_Player& late = Join("10.0.0.5");
  ASSERT_NE(late.session->GetPeer(2), nullptr);
  ASSERT_NE(late.session->GetPeer(2)->GetInfo(), nullptr);
  EXPECT_STREQ(late.session->GetPeer(2)->GetInfo()->GetValueString("N"), "Bo");
}

TEST_F(DPlaySessionTest, WithoutAHandlerSessionMessagesWaitForThePoll) {
  st_Player& host = Host();
  st_Player& first = Join("10.0.0.2");
  st_Player& second = Join("10.0.0.3");
  // Run goes on updating this player's network but takes nothing from its queue, so what arrives
  // stays there.
  first.poll = false;
  kernel::cl_PropertyHolder info;
  info.SetValueString("N", "Cy");
  second.session->SetLocalPeerInfo(&info);
  Run(30);
  services::cl_NetMessage app(kAppMessage);
  // Sent after the info has been relayed, so in the queue of the first joiner it stands behind it.
  ASSERT_TRUE(host.session->SendToAll(AppMessage(app, 77), 1, 1));
  Run(30);
  // The relayed info sits in the queue, not applied yet.
  EXPECT_EQ(first.session->GetPeer(2)->GetInfo(), nullptr);
  services::i_Peer* sender = nullptr;
  cl_SmartPointer<services::cl_NetMessage> msg;
  // One call does two things: it applies the session message at the front, then returns the
  // application message behind it. The caller never sees the former.
  ASSERT_TRUE(first.session->ReceiveMessage(sender, msg));
  EXPECT_EQ(msg->GetType(), kAppMessage);
  ASSERT_NE(sender, nullptr);
  EXPECT_EQ(sender->GetPeerID(), 0);
  ASSERT_NE(first.session->GetPeer(2)->GetInfo(), nullptr);
  EXPECT_STREQ(first.session->GetPeer(2)->GetInfo()->GetValueString("N"), "Cy");
  // Nothing is left after the application message, which shows that the info was consumed and not
  // handed out.
  EXPECT_FALSE(first.session->ReceiveMessage(sender, msg));

  // With a handler, application messages go straight to it.
  second.session->SetMessageHandler(second.seen, &st_DPlaySessionSeen::OnMessage);
  // Polling is off, so the message can have reached the list through the handler alone.
  second.poll = false;
  services::cl_NetMessage again(kAppMessage);
  host.session->SendToAll(AppMessage(again, 78), 1, 1);
  Run(30);
  EXPECT_EQ(second.seen->messages.back(), std::make_pair(0, 78));
}

TEST_F(DPlaySessionTest, MigrationMakesTheOldestRemainingPeerTheHost) {
  st_Player& host = Host();
  st_Player& first = Join("10.0.0.2");
  st_Player& second = Join("10.0.0.3");
  st_Player& third = Join("10.0.0.4");
  m_Hub.Kill(*host.network->GetEnd());
  host.session = nullptr;
  // 700 rounds of 10 ms, which leaves the others time to notice the loss and settle on a new host.
  Run(7000);
  EXPECT_TRUE(first.session->IsHost());
  EXPECT_TRUE(first.Local()->IsHost());
  EXPECT_EQ(first.seen->Count(cl_DPlaySession::EN_BECAME_HOST, 1), 1);
  for (st_Player* other : {&second, &third}) {
    EXPECT_FALSE(other->session->IsHost());
    EXPECT_EQ(other->seen->Count(cl_DPlaySession::EN_OTHER_BECAME_HOST, 1), 1);
    // The same object in both places: the host peer is one of the numbered peers and not a copy.
    EXPECT_EQ(other->session->GetHostPeer(), other->session->GetPeer(1));
  }
  // The new host numbers newcomers; 0 stays the first host's.
  st_Player& late = Add("10.0.0.9");
  kernel::cl_PropertyHolder settings;
  settings.CopyAllProperties(m_Settings);
  settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=10.0.0.2;port=2816");
  late.session = static_cast<cl_DPlaySession*>(late.network->Connect(settings));
  ASSERT_NE(late.session, nullptr);
  Run(50);
  // 1, 2 and 3 are still taken and 0 is not given out again, so the next number is 4.
  EXPECT_EQ(late.ID(), 4);
  EXPECT_EQ(late.session->GetHostPeer(), late.session->GetPeer(1));
}

TEST_F(DPlaySessionTest, TrafficFiguresAverageFourSamples) {
  st_Player& host = Host();
  Join("10.0.0.2");
  Run(1100);  // a first sample of the joining traffic
  // Time for three samples of 1100 ms each. With the next one the joining traffic falls out of the
  // four that are averaged.
  Run(3300);  // and three of nothing: the figures start from 0
  services::cl_NetMessage msg(kAppMessage);
  AppMessage(msg, 5);
  ASSERT_TRUE(host.session->SendToAll(msg, 1, 1));
  Run(1100);
  services::i_Peer* peer = host.session->GetPeer(1);
  ASSERT_NE(peer, nullptr);
  // One message in four samples: its size plus 20 bytes, divided by four and rounded down. A
  // message of 8 bytes would give 28 >> 2 = 7.
  double const expected = (msg.GetSize() + 20) >> 2;
  EXPECT_EQ(peer->GetStatistic("SBPS"), expected);
  // Names are matched without regard to case. An unknown name and null both answer 0, as the next
  // two lines check.
  EXPECT_EQ(peer->GetStatistic("sbps"), expected);
  EXPECT_EQ(peer->GetStatistic("Unknown"), 0.0);
  EXPECT_EQ(peer->GetStatistic(nullptr), 0.0);
}

TEST_F(DPlaySessionTest, AClosedSessionAdmitsNobody) {
  st_Player& host = Host();
  Join("10.0.0.2");
  host.session->SetSessionFlags(1);
  EXPECT_EQ(host.session->GetSessionFlags(), 1);
  // Built by hand and offered straight to the session, so AddPeer's own refusal is tested apart
  // from the one a joining player meets. -1 says that no number was given.
  cl_SmartPointer<cl_DPlayPeer> stranger(new cl_DPlayPeer(host.network, host.session));
  stranger->SetPlayerID(4242);
  EXPECT_EQ(host.session->AddPeer(*stranger, -1, false), -1);

  testing::cl_LogCapture log;
  st_Player& refused = Join("10.0.0.3", false);
  EXPECT_EQ(refused.session, nullptr);
  Run(20);
  EXPECT_EQ(log.Count("@network indicate connect blocked : no session locked"), 1);
  // Host and first joiner. Neither the stranger nor the refused player has taken a place, which is
  // why the next one admitted gets 2.
  EXPECT_EQ(host.session->GetPeerCount(), 2);

  host.session->SetSessionFlags(0);
  st_Player& admitted = Join("10.0.0.4");
  EXPECT_EQ(admitted.ID(), 2);
}

TEST_F(DPlaySessionTest, BadSettingsAreToldAndHostingGoesOnWithoutAnIdentifier) {
  testing::cl_LogCapture log;
  st_Player& host = Add("10.0.0.1");
  kernel::cl_PropertyHolder settings;  // no "AppGUID"
  kernel::cl_PropertyHolder info;
  host.session = static_cast<cl_DPlaySession*>(host.network->Host(settings, info));
  // The missing identifier is logged as an error, yet the session is made all the same.
  EXPECT_NE(host.session, nullptr);
  EXPECT_EQ(log.Count("#E cl_DPlayNetworld : Host session, no App GUID specified. (IntProperty: "
                      "'AppGUID')"),
            1);
  int n = 2;
  for (char const* url : {"", "10.0.0.1:2801", "x-directplay:/provider=IP;hostname=;port=2801"}) {
    SCOPED_TRACE(url);
    st_Player& joiner = Add(("10.0.0." + std::to_string(n++)).c_str());
    kernel::cl_PropertyHolder join;
    if (*url) join.SetValueString("SessionURL", url);
    EXPECT_EQ(joiner.network->Connect(join), nullptr);
    EXPECT_EQ(joiner.network->GetSession(), nullptr);
    // Takes the failed joiner away again; its reference must not be used after this. The host
    // stays at the front of the list.
    m_Players.pop_back();
  }
  // One line for each of the three attempts. All fail while the address is being built, before
  // there is a host to ask.
  EXPECT_EQ(log.Count("@network Build from URLA failed"), 3);
}

TEST_F(DPlaySessionTest, TheHostDropsAPeerForEverybody) {
  st_Player& host = Host();
  st_Player& first = Join("10.0.0.2");
  st_Player& second = Join("10.0.0.3");
  second.session->DropPeer(*second.session->GetPeer(1));  // not the host: nothing happens
  Run(30);
  // Proves that the request above had no effect, and that there is still a peer for the host to
  // drop.
  ASSERT_NE(host.session->GetPeer(1), nullptr);
  host.session->DropPeer(*host.session->GetPeer(1));
  Run(30);
  EXPECT_EQ(host.session->GetPeer(1), nullptr);
  EXPECT_EQ(second.session->GetPeer(1), nullptr);
  EXPECT_EQ(second.seen->Count(cl_DPlaySession::EN_PEER_REMOVED, 1), 1);
  // The dropped player's own end has left the session as well, not just its entry with the others.
  EXPECT_FALSE(first.network->GetEnd()->InSession());
}

TEST_F(DPlaySessionTest, ASendTheLayerRefusesAnswersFalseAndStillCounts) {
  st_Player& host = Host();
  Join("10.0.0.2");
  // 4400 ms is four samples of 1100 ms, enough to replace those that hold the joining traffic.
  Run(4400);  // four samples of nothing after the joining traffic
  services::cl_NetMessage msg(kAppMessage);
  AppMessage(msg, 1);
  EXPECT_TRUE(host.session->SendToAll(msg, 1, 1));
  // The layer's end leaves the session under the session's feet.
  host.network->GetEnd()->Close();
  EXPECT_FALSE(host.session->SendToAll(msg, 1, 1));
  Run(1100);
  // Both sends are in the figure, the refused one too. They are added up before the division: for
  // a message of 8 bytes, 56 >> 2 = 14.
  EXPECT_EQ(host.session->GetPeer(1)->GetStatistic("SBPS"),
            static_cast<double>((2 * (msg.GetSize() + 20)) >> 2));
}

TEST_F(DPlaySessionTest, OnlyTheHostNumbersPeersAndPassesOnInfo) {
  st_Player& host = Host();
  st_Player& first = Join("10.0.0.2");
  st_Player& second = Join("10.0.0.3");
  // A peer that claims to number another, or to tell another's info, is not believed.
  st_InternalMessage identity;
  // The first joiner claims number 0 and the role of host for itself. The message is well formed,
  // so what must stop it is the sender and not the content.
  identity.subType = EN_INTMSG_IDENTITY;
  identity.peerID = 0;
  identity.player = first.Player();
  identity.isHost = true;
  services::cl_NetMessage forged(kInternalMessageType);
  WriteInternalMessage(identity, forged);
  st_InternalMessage other;
  // This one describes the host, but comes from a peer that is not the host.
  other.subType = EN_INTMSG_OTHER_PEERINFO;
  other.player = host.Player();
  other.info = {1, 1, 'N', 1, 1, 'X'};
  services::cl_NetMessage forgedInfo(kInternalMessageType);
  WriteInternalMessage(other, forgedInfo);
  unsigned char const damaged[] = {1, 1, 0, 0x40, 0};  // PEERINFO of 64 bytes, none there
  // Two rounds show that the first refusals do not change how the next messages are treated.
  for (int i = 0; i < 2; ++i) {
    first.network->Send(second.Player(), -1, forged, 1, 1);
    first.network->Send(second.Player(), -1, forgedInfo, 1, 1);
    // Sent through the end as raw bytes, because the network's Send takes a finished message and
    // these are cut short: five bytes that announce 64.
    first.network->GetEnd()->Send(second.Player(), damaged, sizeof damaged, 1);
  }
  Run(30);
  // Two rounds of three messages, each counted as dropped. The checks after it confirm that host,
  // numbers and info are as before.
  EXPECT_EQ(second.session->GetDroppedCount(), 6);
  EXPECT_FALSE(second.session->GetPeer(1)->IsHost());
  EXPECT_EQ(second.session->GetPeer(0)->GetInfo(), nullptr);
  EXPECT_EQ(second.session->GetHostPeer(), second.session->GetPeer(0));
}

}  // namespace
}  // namespace yarvo::network
