// The networked lockstep over the peer session layer's in-process back end and the game's
// network interfaces over it: the test game does the program's share (dispatcher messages to the
// dispatcher, a joiner gets the world, the controller hears of a new host). Host and clients run
// the same frames; when the host's process dies the oldest client takes over.
#include "NetPlayer.h"
#include "os/Testing.h"
#include "peernet/InProcess.h"
#include "playcore/SimFrameCommand.h"
#include "services/Log.h"

namespace lockstep {

YARVO_IMPLEMENT_CLASS(cl_WalkerSim, cl_SimObject, 0)

class cl_NetPlayEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()
 public:
  char const* NameOfClass() const override { return "cl_NetPlayEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_NetPlayEvent, i_GameEvent, 0)

namespace {

namespace peernet = yarvo::platform::peernet;
namespace os = yarvo::platform::os;
using yarvo::network::cl_DPlayNetwork;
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
  st_Player& Host(char const* address = "10.0.0.1") {
    m_Players.push_back(cl_SmartPointer<st_Player>(new st_Player()));
    st_Player& player = *m_Players.back();
    player.m_spNetwork = new cl_DPlayNetwork(
        [this, name = std::string(address)] { return m_Hub.CreateEndpoint(name); });
    yarvo::kernel::cl_PropertyHolder info;
    player.m_pSession = player.m_spNetwork->Host(m_Settings, info);
    EXPECT_NE(player.m_pSession, nullptr);
    EXPECT_TRUE(player.Start("HOST", true));
    return player;
  }
  st_Player& Join(char const* address) {
    m_Players.push_back(cl_SmartPointer<st_Player>(new st_Player()));
    st_Player& player = *m_Players.back();
    player.m_spNetwork = new cl_DPlayNetwork(
        [this, name = std::string(address)] { return m_Hub.CreateEndpoint(name); });
    yarvo::kernel::cl_PropertyHolder settings;
    settings.CopyAllProperties(m_Settings);
    settings.SetValueString("SessionURL", "x-directplay:/provider=IP;hostname=10.0.0.1;port=2801");
    player.m_pSession = player.m_spNetwork->Connect(settings);
    EXPECT_NE(player.m_pSession, nullptr);
    EXPECT_TRUE(player.Start("CLIENT", false));
    return player;
  }
  // Turns of `ms` on the process clock for every living player.
  void Run(int turns, int ms = 50) {
    for (int turn = 0; turn < turns; ++turn) {
      os::testing::StepClock(ms * kMs);
      for (auto& player : m_Players) player->Turn(ms / 1000.0f);
    }
  }
  // The network's events only, for every living player, after `ms` on the process clock.
  void Listen(int ms) {
    os::testing::StepClock(ms * kMs);
    for (auto& player : m_Players)
      if (player->m_Alive) player->Listen();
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
  m_Hub.Kill(*host.m_spNetwork->GetEnd());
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

// ---- the dispatchers' rules with the session layer between them

// A frame message as the host writes it, carrying an empty frame.
cl_SmartPointer<cl_NetMessage> FrameMessage(float hostTime, float due, int id) {
  cl_SmartPointer<cl_NetMessage> message =
      new cl_NetMessage(yarvo::playcore::kDispatcherNetMessage);
  *message << static_cast<int>(yarvo::playcore::EN_DMSG_FRAME) << hostTime << due << 0.1f
           << static_cast<unsigned char>(1);
  cl_SimFrameCommand(id, id * 0.1f, 0.1f).NetSave(*message);
  return message;
}

TEST_F(NetPlay, TheClientsClockFollowsTheHostByTheSessionsRoundTripWithinItsLimit) {
  m_Hub.SetRoundTripMs(200);  // half of it is added to the host's time
  st_Player& host = Host();
  st_Player& one = Join("10.0.0.2");
  for (int i = 0; i < 4; ++i) Listen(50);  // the world comes; the host closes no frame
  auto* client = yarvo::DynamicCast<cl_CommandClient>(one.m_spController->GetDispatcher());
  ASSERT_TRUE(client && client->HasWorldReceived());
  EXPECT_DOUBLE_EQ(one.m_pSession->GetHostPeer()->GetLatency(), 0.2);

  float const now = client->GetDispatcherTime();
  host.m_pSession->SendToAll(*FrameMessage(now + 0.1f, now + 0.5f, 100), 1, 1);  // 0.2 away: kept
  Listen(100);
  EXPECT_FLOAT_EQ(client->GetDispatcherTime(), now);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  EXPECT_EQ(client->GetNextFrameID(), 101);
  EXPECT_NEAR(client->GetTimeLimit(), now + 0.61f, 1e-5);
  host.m_pSession->SendToAll(*FrameMessage(now + 0.2f, now + 0.6f, 101), 1, 1);  // 0.3 away: jumps
  Listen(100);
  EXPECT_NEAR(client->GetDispatcherTime(), now + 0.3f, 1e-5);

  // With frames stopping, the clock halts at the limit and the status turns 2 after 1.5 s;
  // the first frame reply reaches the host after more than a second.
  float const limit = client->GetTimeLimit();
  for (int turn = 0; turn < 8; ++turn) client->Frame(0.125f, 0.125f);
  Listen(100);
  EXPECT_EQ(host.m_ReceivedByType[yarvo::playcore::EN_DMSG_FRAME_REPLY], 0);
  for (int turn = 0; turn < 4; ++turn) client->Frame(0.125f, 0.125f);
  Listen(100);
  EXPECT_EQ(host.m_ReceivedByType[yarvo::playcore::EN_DMSG_FRAME_REPLY], 1);
  EXPECT_FLOAT_EQ(client->GetDispatcherTime(), limit);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  client->Frame(0.125f, 0.125f);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_WAITING);
}

TEST_F(NetPlay, ABundleOfTwoTravelsAsOneFrameMessageForTwoFrames) {
  st_Player& host = Host();
  host.m_Game.m_Settings["NETWORK/CommandBundle"] = 2;
  st_Player& one = Join("10.0.0.2");
  Run(2, 100);
  int const before = one.m_ReceivedByType[yarvo::playcore::EN_DMSG_FRAME];
  int const next = host.m_spController->GetDispatcher()->GetNextFrameID();
  Run(20, 100);
  EXPECT_EQ(one.m_ReceivedByType[yarvo::playcore::EN_DMSG_FRAME] - before, 10);
  EXPECT_EQ(host.m_spController->GetDispatcher()->GetNextFrameID() - next, 20);
  // The client ran the empty frames of each bundle too.
  EXPECT_NEAR(one.m_spController->GetWorld()->GetTimeIndex(),
              host.m_spController->GetWorld()->GetTimeIndex(), 0.35f);
}

TEST_F(NetPlay, NetEventsRunOnEveryPeerAtTheSameWorldTime) {
  m_Hub.SetRoundTripMs(40);
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_NetPlayEvent::m_cs));
  st_Player& host = Host();
  st_Player& one = Join("10.0.0.2");
  st_Player& two = Join("10.0.0.3");
  Run(5);
  EXPECT_TRUE(two.m_spController->DispatchNetEvent(*new cl_NetPlayEvent()));
  Run(1);
  EXPECT_TRUE(host.m_spController->DispatchNetEvent(*new cl_NetPlayEvent()));
  Run(40);
  int const senders[] = {two.m_pSession->GetLocalPeer()->GetPeerID(), 0};
  for (st_Player* player : {&host, &one, &two}) {
    ASSERT_EQ(player->m_OtherEvents.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(player->m_OtherEvents[i]->GetNetSender(), senders[i]);
      EXPECT_EQ(player->m_OtherEventTimes[i], host.m_OtherEventTimes[i]);
    }
  }
  EXPECT_GT(host.m_OtherEventTimes[0], 0.0f);
}

TEST_F(NetPlay, AClientLaggingPastTheTimeOutLeavesTheSessionAndTheOthersGoOn) {
  st_Player& host = Host();
  host.m_Game.m_FloatSettings["NETWORK/ClientLagTimeOut"] = 5.0f;
  st_Player& one = Join("10.0.0.2");
  st_Player& two = Join("10.0.0.3");
  Run(10);
  // The second client's program stalls (its link stays up): more than 10 s behind, frames stop
  // for everybody, and after the time-out it is removed.
  two.m_Alive = false;
  yarvo::services::cl_LogCapture log;
  auto* server = yarvo::DynamicCast<cl_CommandServer>(host.m_spController->GetDispatcher());
  ASSERT_NE(server, nullptr);
  Run(230);  // 11.5 s
  EXPECT_EQ(server->GetStatus(), cl_CommandDispatcher::EN_STATUS_WAITING);
  EXPECT_EQ(server->GetClientCount(), 2);
  float const stalled = one.m_spController->GetWorld()->GetTimeIndex();
  Run(120);  // 6 s more
  EXPECT_EQ(server->GetClientCount(), 1);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "NETWORK/ClientLagTimeOut"));
  EXPECT_EQ(server->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  EXPECT_GT(one.m_spController->GetWorld()->GetTimeIndex(), stalled);
  EXPECT_EQ(host.m_pSession->GetPeer(2), nullptr);
  EXPECT_EQ(one.m_pSession->GetPeer(2), nullptr);
  // The stalled program, going on, finds itself out of the session.
  two.m_Alive = true;
  two.Listen();
  EXPECT_FALSE(two.m_spNetwork->GetEnd()->InSession());
}

// The host's frame closing over a real session: the budget at speed 2.0 closes three frames of
// 0.1 s in one call, and each frame falls due by its pre-time.
TEST_F(NetPlay, TheHostClosesFramesByBudgetAndSpeed) {
  st_Player& host = Host();
  Join("10.0.0.2");
  for (int i = 0; i < 4; ++i) Listen(50);
  auto* server = yarvo::DynamicCast<cl_CommandServer>(host.m_spController->GetDispatcher());
  ASSERT_NE(server, nullptr);
  host.m_spController->SetSimulationSpeed(2.0f);
  float const start = server->GetFrameBudget();
  ASSERT_GE(start, 0.05f);
  server->Frame(start - 0.05f, (start - 0.05f) / 2);
  ASSERT_NEAR(server->GetFrameBudget(), 0.05f, 1e-5);
  float const t0 = server->GetDispatcherTime();
  int const id0 = server->GetNextFrameID();
  size_t const queued = server->GetQueue().size();
  server->Frame(0.3f, 0.15f);  // -0.25 -> -0.15 -> -0.05 -> 0.05
  EXPECT_EQ(server->GetNextFrameID(), id0 + 3);
  EXPECT_NEAR(server->GetFrameBudget(), 0.05f, 1e-5);
  ASSERT_EQ(server->GetQueue().size(), queued + 3);
  std::vector<float> dues;
  for (auto const& entry : server->GetQueue()) dues.push_back(entry->m_DueTime);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(dues[queued + i], t0 + 0.025f + 0.2f + 0.05f * i, 1e-5) << i;
}

// A client exactly 10 s behind the host's world does not hold frames back; 10.01 s does.
TEST_F(NetPlay, TenSecondsBehindDoesNotStallTheHostButMoreDoes) {
  st_Player& host = Host();
  st_Player& one = Join("10.0.0.2");
  Run(10);
  one.m_Alive = false;  // no more reports: the host goes by what it set below
  auto* server = yarvo::DynamicCast<cl_CommandServer>(host.m_spController->GetDispatcher());
  ASSERT_NE(server, nullptr);
  auto* client = server->GetClientByID(one.m_pSession->GetLocalPeer()->GetPeerID());
  ASSERT_NE(client, nullptr);
  host.m_spController->GetWorld()->SetTimeIndex(20.0f);
  for (auto [behind, closes] : {std::pair{10.0f, true}, {10.01f, false}}) {
    client->m_WorldTime = 20.0f - behind;
    int const next = server->GetNextFrameID();
    server->Frame(server->GetFrameBudget() + 0.05f, 0.1f);
    EXPECT_EQ(server->GetNextFrameID() > next, closes) << behind;
  }
}

// Bundle and pre-time settings out of range are brought into it before the first frame.
TEST_F(NetPlay, BundleAndPreTimeSettingsAreBounded) {
  struct {
    int bundle;
    float preTime;
    int wantBundle;
    float wantPreTime;
  } const cases[] = {
      {0, 0.2f, 1, 0.2f}, {-4, -1.0f, 1, 0.0f}, {3, 0.5f, 3, 0.5f}, {1000, 0.2f, 255, 0.2f}};
  int address = 10;
  for (auto const& c : cases) {
    std::string const where = "10.0.1." + std::to_string(address++);
    st_Player& host = Host(where.c_str());
    host.m_Game.m_Settings["NETWORK/CommandBundle"] = c.bundle;
    host.m_Game.m_FloatSettings["NETWORK/CommandPreTime"] = c.preTime;
    auto* server = yarvo::DynamicCast<cl_CommandServer>(host.m_spController->GetDispatcher());
    ASSERT_NE(server, nullptr);
    server->Frame(0.15f, 0.15f);
    EXPECT_EQ(server->GetBundle(), c.wantBundle) << c.bundle;
    EXPECT_FLOAT_EQ(server->GetPreTime(), c.wantPreTime) << c.preTime;
    EXPECT_EQ(server->GetNextFrameID(), c.wantBundle) << c.bundle;
    host.Stop();
  }
}

}  // namespace
}  // namespace lockstep
