// The networked lockstep over the peer session layer's in-process back end and the game's
// network interfaces over it: the test game does the program's share (dispatcher messages to the
// dispatcher, a joiner gets the world, the controller hears of a new host). Host and clients run
// the same frames; when the host's process dies the oldest client takes over.
#include "NetPlayer.h"
#include "os/Testing.h"
#include "peernet/InProcess.h"

namespace lockstep {

YARVO_IMPLEMENT_CLASS(cl_WalkerSim, cl_SimObject, 0)

namespace {

namespace peernet = yarvo::platform::peernet;
namespace os = yarvo::platform::os;
using yarvo::netsession::cl_PeernetNetwork;
using yarvo::services::cl_NetMessage;
using yarvo::services::i_Peer;
using yarvo::services::i_Session;
constexpr int64_t kMs = 1000000;

struct NetPlay : LockstepTest {
  void SetUp() override {
    LockstepTest::SetUp();
    os::testing::SetClock(1000 * kMs);
    m_Settings.SetValueBLOB("AppGUID", m_Guid, 16);
  }
  void TearDown() override {
    for (auto& player : m_Players) player->Stop();
    m_Players.clear();
    os::testing::UseRealClock();
    LockstepTest::TearDown();
  }
  st_Player& Host() {
    m_Players.push_back(cl_SmartPointer<st_Player>(new st_Player()));
    st_Player& player = *m_Players.back();
    player.m_spNetwork = new cl_PeernetNetwork(m_Hub.CreateEndpoint("10.0.0.1"));
    yarvo::kernel::cl_PropertyHolder info;
    player.m_pSession = player.m_spNetwork->Host(m_Settings, info);
    EXPECT_NE(player.m_pSession, nullptr);
    EXPECT_TRUE(player.Start("HOST", true));
    return player;
  }
  st_Player& Join(char const* address) {
    m_Players.push_back(cl_SmartPointer<st_Player>(new st_Player()));
    st_Player& player = *m_Players.back();
    player.m_spNetwork = new cl_PeernetNetwork(m_Hub.CreateEndpoint(address));
    yarvo::kernel::cl_PropertyHolder settings;
    settings.CopyAllProperties(m_Settings);
    settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=10.0.0.1;port=2801");
    player.m_pSession = player.m_spNetwork->Connect(settings);
    EXPECT_NE(player.m_pSession, nullptr);
    EXPECT_TRUE(player.Start("CLIENT", false));
    return player;
  }
  // Turns of 50 ms on the process clock for every living player.
  void Run(int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      os::testing::StepClock(50 * kMs);
      for (auto& player : m_Players) player->Turn(0.05f);
    }
  }
  // Every frame two players both ran left the same world behind; the count of common frames.
  int CompareFrames(st_Player& a, st_Player& b) {
    int common = 0;
    for (auto const& [frame, hash] : b.m_FrameHashes) {
      auto found = a.m_FrameHashes.find(frame);
      if (found == a.m_FrameHashes.end()) continue;
      ++common;
      EXPECT_EQ(found->second, hash) << "frame " << frame;
    }
    return common;
  }

  peernet::cl_InProcessHub m_Hub{5};
  unsigned char m_Guid[16] = {4, 2};
  yarvo::kernel::cl_PropertyHolder m_Settings;
  std::vector<cl_SmartPointer<st_Player>> m_Players;  // the sessions' handlers hold them too
};

TEST_F(NetPlay, PlayersRunTheSameFramesAndTheOldestClientTakesOverFromADeadHost) {
  m_Hub.SetRoundTripMs(40);
  st_Player& host = Host();
  st_Player& one = Join("10.0.0.2");
  st_Player& two = Join("10.0.0.3");
  Run(10);
  auto* first = yarvo::DynamicCast<cl_CommandClient>(one.m_spController->GetDispatcher());
  auto* second = yarvo::DynamicCast<cl_CommandClient>(two.m_spController->GetDispatcher());
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->HasWorldReceived());
  EXPECT_TRUE(second->HasWorldReceived());
  unsigned major = 0, minor = 0, theirs = 1, theirMinor = 1;
  host.m_spController->GetSessionID(major, minor);
  two.m_spController->GetSessionID(theirs, theirMinor);
  EXPECT_EQ(theirs, major);
  EXPECT_EQ(theirMinor, minor);

  host.m_spController->ProcessCommand(*CreateWalker("host", 1.0f));
  Run(10);
  one.m_spController->ProcessCommand(*CreateWalker("one", -3.0f));
  Run(10);
  two.m_spController->ProcessCommand(*Move(1, 12.0f, 4.0f));
  one.m_spController->ProcessCommand(*Move(2, -7.0f, 2.0f));
  Run(30);
  ASSERT_GT(CompareFrames(host, one), 20);
  ASSERT_GT(CompareFrames(host, two), 20);
  ASSERT_EQ(host.m_spController->GetWorld()->GetObjectCount(), 2);

  // The host's process dies; the oldest client becomes host, the other learns it (12, 7) and
  // frames go on without a gap.
  int const lastBefore = two.m_FrameHashes.rbegin()->first;
  m_Hub.Kill(*host.m_spNetwork->GetNet());
  host.m_Alive = false;
  Run(160);
  auto* server = yarvo::DynamicCast<cl_CommandServer>(one.m_spController->GetDispatcher());
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->GetClientCount(), 1);
  second = yarvo::DynamicCast<cl_CommandClient>(two.m_spController->GetDispatcher());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetServerPeerID(), one.m_pSession->GetLocalPeer()->GetPeerID());
  two.m_spController->ProcessCommand(*Move(1, 0.0f, 0.0f));
  Run(20);
  EXPECT_GT(two.m_FrameHashes.rbegin()->first, lastBefore + 20);
  EXPECT_EQ(two.m_FrameHashes.rbegin()->first - two.m_FrameHashes.begin()->first + 1,
            static_cast<int>(two.m_FrameHashes.size()));
  EXPECT_EQ(CompareFrames(one, two), static_cast<int>(two.m_FrameHashes.size()));
  EXPECT_FLOAT_EQ(one.m_spController->GetWorld()->GetObjectByID(1)->GetValueFloat("DestX"), 0.0f);
  EXPECT_FLOAT_EQ(two.m_spController->GetWorld()->GetObjectByID(1)->GetValueFloat("DestX"), 0.0f);
}

TEST_F(NetPlay, AJoinerLaterInTheGameGetsTheWorldAndTheSession) {
  st_Player& host = Host();
  st_Player& one = Join("10.0.0.2");
  Run(10);
  host.m_spController->ProcessCommand(*CreateWalker("host", 1.0f));
  one.m_spController->ProcessCommand(*Move(1, 5.0f, 5.0f));
  Run(40);
  st_Player& late = Join("10.0.0.4");
  Run(5);
  auto* client = yarvo::DynamicCast<cl_CommandClient>(late.m_spController->GetDispatcher());
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->HasWorldReceived());
  late.m_spController->ProcessCommand(*Move(1, -5.0f, 0.0f));
  Run(40);
  unsigned major = 0, minor = 0, theirs = 1, theirMinor = 1;
  host.m_spController->GetSessionID(major, minor);
  late.m_spController->GetSessionID(theirs, theirMinor);
  EXPECT_EQ(theirs, major);
  EXPECT_EQ(theirMinor, minor);
  EXPECT_GT(CompareFrames(host, late), 15);
  EXPECT_GT(CompareFrames(host, one), 35);
  EXPECT_FLOAT_EQ(late.m_spController->GetWorld()->GetObjectByID(1)->GetValueFloat("DestX"), -5.0f);
}

}  // namespace
}  // namespace lockstep
