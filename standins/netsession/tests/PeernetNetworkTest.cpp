// The game's network interfaces over peernet's in-process back end: peers numbered by seat,
// peer events, messages by handler or queue, host migration and dropping a peer.
#include <gtest/gtest.h>

#include "netsession/PeernetNetwork.h"
#include "os/Testing.h"
#include "peernet/InProcess.h"

namespace yarvo::netsession {
namespace {

namespace peernet = platform::peernet;
namespace os = platform::os;
constexpr int64_t kMs = 1000000;

// Receiver that records what the session reports. The handlers are static and get the receiver as
// a plain cl_RootRef, so they may only be registered together with an st_Seen or a type derived
// from it.
struct st_Seen : public cl_RootRef {
  std::vector<std::pair<int, int>> events;            // (event, peer ID)
  std::vector<std::pair<int, std::string>> messages;  // (sender ID, body text)

  static bool OnPeer(cl_RootRef& receiver, int event, services::i_Peer& peer) {
    static_cast<st_Seen&>(receiver).events.emplace_back(event, peer.GetPeerID());
    return true;
  }
  static bool OnMessage(cl_RootRef& receiver, services::i_Peer& sender,
                        services::cl_NetMessage& msg) {
    kernel::cl_String text;
    msg >> text;
    // A null buffer is recorded as an empty text, since a std::string must not be built from a
    // null pointer.
    static_cast<st_Seen&>(receiver).messages.emplace_back(sender.GetPeerID(),
                                                          text.GetBuffer() ? text.GetBuffer() : "");
    return true;
  }
};

// Gives each test its own hub and a clock that the test moves by hand. The networks are locals of
// the tests, so they are gone before the hub that made their endpoints.
class PeernetNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    os::testing::SetClock(1000 * kMs);
    m_Settings.SetValueBLOB("AppGUID", m_Guid, 16);
  }
  // Without this, tests that run later in the same process would be left with the stopped clock.
  void TearDown() override { os::testing::UseRealClock(); }

  cl_SmartPointer<cl_PeernetNetwork> Make(char const* address) {
    return new cl_PeernetNetwork(m_Hub.CreateEndpoint(address));
  }
  // Works on a copy of the shared settings, so "SessionURL" never gets into the ones used for
  // hosting. The address is fixed: a test that wants the join to succeed must host at 10.0.0.1.
  services::i_Session* Join(cl_PeernetNetwork& network) {
    kernel::cl_PropertyHolder settings;
    settings.CopyAllProperties(m_Settings);
    settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=10.0.0.1;port=2801");
    return network.Connect(settings);
  }
  // Moves time in steps of 10 ms and updates each listed network once a step, in the given order.
  // Run(20, ...) makes two steps and Run(5100, ...) makes 510; a remainder below 10 ms is dropped.
  // Networks left out of the list get no turn.
  void Run(int ms, std::vector<cl_PeernetNetwork*> networks) {
    for (int i = 0; i < ms / 10; ++i) {
      os::testing::StepClock(10 * kMs);
      for (auto* network : networks) network->Update();
    }
  }

  peernet::cl_InProcessHub m_Hub{3};
  unsigned char m_Guid[16] = {7, 7, 7};
  kernel::cl_PropertyHolder m_Settings;
};

// One host and two joiners take seats 0, 1 and 2 in the order they join. A receives through a
// handler, while B and the host use the queue, so both ways of delivery are covered.
TEST_F(PeernetNetwork, PeersAreNumberedAlikeAndMessagesArriveByHandlerOrQueue) {
  auto host = Make("10.0.0.1");
  kernel::cl_PropertyHolder info;
  services::i_Session* hosted = host->Host(m_Settings, info);
  ASSERT_NE(hosted, nullptr);
  EXPECT_EQ(host->GetHostAddressText(), "x-directplay:/provider=IP;hostname=10.0.0.1;port=2801");
  cl_SmartPointer<st_Seen> seenAtHost(new st_Seen);
  // Set after Host has returned, so the host's own arrival is not in the list; only {1, 1} and {1,
  // 2} are expected below.
  hosted->SetPeerEventHandler(seenAtHost, &st_Seen::OnPeer);

  auto a = Make("10.0.0.2");
  auto b = Make("10.0.0.3");
  services::i_Session* atA = Join(*a);
  services::i_Session* atB = Join(*b);
  ASSERT_TRUE(atA && atB);
  Run(20, {host, a, b});

  for (services::i_Session* session : {hosted, atA, atB}) {
    ASSERT_EQ(session->GetPeerCount(), 3);
    EXPECT_TRUE(session->GetPeer(0)->IsHost());
    EXPECT_EQ(session->GetHostPeer(), session->GetPeer(0));
    // The table has three slots, so 3 is the first id past its end and -1 tests the lower bound.
    EXPECT_EQ(session->GetPeer(3), nullptr);
    EXPECT_EQ(session->GetPeer(-1), nullptr);
  }
  EXPECT_EQ(atA->GetLocalPeer()->GetPeerID(), 1);
  EXPECT_TRUE(atA->GetLocalPeer()->IsLocal());
  EXPECT_EQ(atB->GetLocalPeer()->GetPeerID(), 2);
  EXPECT_TRUE(hosted->IsHost());
  EXPECT_FALSE(atB->IsHost());
  EXPECT_EQ(seenAtHost->events, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));

  cl_SmartPointer<st_Seen> seenAtA(new st_Seen);
  atA->SetMessageHandler(seenAtA, &st_Seen::OnMessage);
  services::cl_NetMessage frame(10);
  frame << "frame";
  EXPECT_TRUE(hosted->SendToAll(frame, 1, 1));
  // Type 1 does travel through the layer, but OnEvent drops it at the receiver. That is why A
  // records only "frame" and B's second ReceiveMessage fails.
  services::cl_NetMessage internal(1);
  internal << "own";
  EXPECT_TRUE(hosted->SendToAll(internal, 1, 1));
  services::cl_NetMessage reply(10);
  reply << "reply";
  EXPECT_TRUE(atB->GetPeer(0)->Send(reply, 100, 1));
  Run(20, {host, a, b});

  EXPECT_EQ(seenAtA->messages, (std::vector<std::pair<int, std::string>>{{0, "frame"}}));
  services::i_Peer* sender = nullptr;
  cl_SmartPointer<services::cl_NetMessage> msg;
  ASSERT_TRUE(atB->ReceiveMessage(sender, msg));
  EXPECT_EQ(sender->GetPeerID(), 0);
  EXPECT_EQ(msg->GetType(), 10);
  EXPECT_FALSE(atB->ReceiveMessage(sender, msg)) << "type 1 stays inside the session";
  ASSERT_TRUE(hosted->ReceiveMessage(sender, msg));
  EXPECT_EQ(sender->GetPeerID(), 2);
  kernel::cl_String text;
  *msg >> text;
  EXPECT_STREQ(text.GetBuffer(), "reply");
  EXPECT_FALSE(hosted->ReceiveMessage(sender, msg)) << "never looped back";
}

// Ends the host of three players and checks that the table keeps its numbering: peer 1 takes over
// without changing its ID.
TEST_F(PeernetNetwork, NewHostKeepsItsNumberAndPeersHearEvents4And5) {
  auto host = Make("10.0.0.1");
  kernel::cl_PropertyHolder info;
  ASSERT_TRUE(host->Host(m_Settings, info));
  auto a = Make("10.0.0.2");
  auto b = Make("10.0.0.3");
  services::i_Session* atA = Join(*a);
  services::i_Session* atB = Join(*b);
  ASSERT_TRUE(atA && atB);
  cl_SmartPointer<st_Seen> seenA(new st_Seen), seenB(new st_Seen);
  atA->SetPeerEventHandler(seenA, &st_Seen::OnPeer);
  atB->SetPeerEventHandler(seenB, &st_Seen::OnPeer);
  Run(20, {host, a, b});
  // Forgets the arrivals, so that the lists compared below hold only what the migration raised.
  seenA->events.clear();
  seenB->events.clear();

  m_Hub.Kill(*host->GetNet());
  // The host is left out, and the 510 steps give the other two time to notice that it is gone.
  Run(5100, {a, b});
  // The order is part of the check: first peer 0 leaves (2), then peer 1 becomes host, which is 4
  // at A itself and 5 at B.
  EXPECT_EQ(seenA->events, (std::vector<std::pair<int, int>>{{2, 0}, {4, 1}}));
  EXPECT_EQ(seenB->events, (std::vector<std::pair<int, int>>{{2, 0}, {5, 1}}));
  EXPECT_TRUE(atA->IsHost());
  EXPECT_EQ(atB->GetHostPeer()->GetPeerID(), 1);
  EXPECT_EQ(atB->GetPeer(0), nullptr);
  EXPECT_EQ(atB->GetPeerCount(), 3) << "empty slots are counted";

  // The new host drops the other client; it leaves every table.
  atA->DropPeer(*atA->GetPeer(2));
  // DropPeer only asks the layer; the slot empties when the resulting event is pumped, hence the
  // run before the checks.
  Run(20, {a, b});
  EXPECT_EQ(atA->GetPeer(2), nullptr);
  EXPECT_EQ(b->GetNet()->InSession(), false);
}

// A handler's receiver that owns the network: the program's usual shape, and a cycle that
// closing breaks.
struct st_Owner : public st_Seen {
  cl_SmartPointer<cl_PeernetNetwork> network;
  bool dropOnMessage = false;

  static bool OnMessage(cl_RootRef& receiver, services::i_Peer& sender,
                        services::cl_NetMessage& msg) {
    auto& owner = static_cast<st_Owner&>(receiver);
    // Records first, so the message is kept even when the network is closed right after it.
    st_Seen::OnMessage(receiver, sender, msg);
    if (owner.dropOnMessage) {
      // Closing releases the session and with it the session's reference to this owner. The test's
      // own pointer must therefore keep the owner alive for the next line.
      owner.network->Close();
      owner.network = nullptr;
    }
    return true;
  }
};

// Covers two ways a network can lose its last holder: inside Close, and inside a message handler
// during Update.
TEST_F(PeernetNetwork, ANetworkThatOnlyItsHandlerHoldsClosesCleanly) {
  auto host = Make("10.0.0.1");
  kernel::cl_PropertyHolder info;
  ASSERT_TRUE(host->Host(m_Settings, info));

  // Close on a network whose last holder is its session's handler: letting go of the session
  // deletes the network, which Close then touches no more.
  cl_SmartPointer<st_Owner> owner(new st_Owner);
  owner->network = Make("10.0.0.2");
  services::i_Session* session = Join(*owner->network);
  ASSERT_NE(session, nullptr);
  session->SetPeerEventHandler(owner, &st_Seen::OnPeer);
  // A raw pointer on purpose: a counted one would keep the network alive and spoil the case. After
  // the next line only the ring of network, session and owner holds it.
  cl_PeernetNetwork* network = owner->network;
  owner = nullptr;
  network->Close();

  // A handler that drops the network while it takes a message: the rest of the turn's events
  // go nowhere.
  owner = new st_Owner;
  owner->network = Make("10.0.0.3");
  session = Join(*owner->network);
  ASSERT_NE(session, nullptr);
  session->SetMessageHandler(owner, &st_Owner::OnMessage);
  owner->dropOnMessage = true;
  network = owner->network;
  services::cl_NetMessage first(10), second(10);
  first << "first";
  second << "second";
  // Both messages are sent before the joiner updates, so they wait for the same turn. The handler
  // closes the network on the first, and "second" must not be recorded.
  EXPECT_TRUE(host->GetSession()->SendToAll(first, 1, 1));
  EXPECT_TRUE(host->GetSession()->SendToAll(second, 1, 1));
  network->Update();
  EXPECT_EQ(owner->network, nullptr);
  EXPECT_EQ(owner->messages, (std::vector<std::pair<int, std::string>>{{0, "first"}}));

  // The test has not updated the host until now; these two steps let it take in both departures.
  Run(20, {host});
  EXPECT_EQ(host->GetSession()->GetPeer(1), nullptr);
  EXPECT_EQ(host->GetSession()->GetPeer(2), nullptr);
}

// A joiner the host does not take learns why, in words a player reads: refused as busy when its
// address has its share of players (the host's "PlayersPerAddress"), and when the host turns it
// away to make room for others.
TEST_F(PeernetNetwork, AJoinerTurnedAwayLearnsThatTheHostIsBusy) {
  auto host = Make("10.0.0.1");
  kernel::cl_PropertyHolder settings, info;
  settings.CopyAllProperties(m_Settings);
  settings.SetValueInt("PlayersPerAddress", 1);
  services::i_Session* hosted = host->Host(settings, info);
  ASSERT_NE(hosted, nullptr);
  auto first = Make("10.0.0.2");
  auto second = Make("10.0.0.2");
  ASSERT_NE(Join(*first), nullptr);
  EXPECT_TRUE(first->GetLeaveReason().empty());
  EXPECT_EQ(Join(*second), nullptr);
  EXPECT_EQ(second->GetLeaveReason(), "refused: busy");
  Run(20, {host, first});
  services::i_Peer* joiner = nullptr;
  for (int id = 0; id < hosted->GetPeerCount(); ++id) {
    services::i_Peer* peer = hosted->GetPeer(id);
    // The count includes empty slots, so null is skipped; leaving out the local peer too leaves
    // the one joiner.
    if (peer && !peer->IsLocal()) joiner = peer;
  }
  ASSERT_NE(joiner, nullptr);
  // TurnAwayPeer removes with BUSY where DropPeer uses FAILED, so the joiner reads the same reason
  // as one refused at the door.
  hosted->TurnAwayPeer(*joiner);
  Run(20, {host, first});
  EXPECT_EQ(first->GetLeaveReason(), "refused: busy");
}

// Three failures in turn on one network: no "SessionURL" at all, a host name that is not accepted,
// and a well-formed address where nobody hosts. None may leave a session behind.
TEST_F(PeernetNetwork, ConnectFailsWithoutAUsableAddressOrHost) {
  auto a = Make("10.0.0.2");
  kernel::cl_PropertyHolder settings;
  EXPECT_EQ(a->Connect(settings), nullptr);
  settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=../x;port=2801");
  EXPECT_EQ(a->Connect(settings), nullptr);
  EXPECT_EQ(Join(*a), nullptr) << "nobody hosts at 10.0.0.1";
  EXPECT_EQ(a->GetSession(), nullptr);
}

}  // namespace
}  // namespace yarvo::netsession
