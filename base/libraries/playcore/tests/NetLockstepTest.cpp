// The networked lockstep over a hand-pumped session in one process: host and clients running
// the same frames, a joiner receiving the world and the session, the host's frame closing and
// the client's clock, the desynchronisation protocol, lag removal, host migration, who may send
// what, and damaged messages.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "NetFixture.h"
#include "os/Testing.h"
#include "playcore/MeasureCommands.h"
#include "playcore/SimFrameCommand.h"
#include "playcore/GameState.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace lockstep {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::cl_SyncLogger;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;

class cl_NetTestEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()
 public:
  char const* NameOfClass() const override { return "cl_NetTestEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_NetTestEvent, i_GameEvent, 0)

// A net event that counts how many of it were ever made.
class cl_CountedNetEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()
 public:
  cl_CountedNetEvent() { ++ms_Made; }
  char const* NameOfClass() const override { return "cl_CountedNetEvent"; }
  static inline int ms_Made = 0;
};
YARVO_IMPLEMENT_CLASS(cl_CountedNetEvent, i_GameEvent, 0)

// A dispatcher message of the type with the fields the writer adds.
cl_SmartPointer<cl_NetMessage> Message(int type,
                                       std::function<void(cl_NetMessage&)> const& fields = {}) {
  cl_SmartPointer<cl_NetMessage> message = new cl_NetMessage(kDispatcherNetMessage);
  *message << type;
  if (fields) fields(*message);
  return message;
}

// Hands the message to member `to` as coming from member `from`; the first `size` bytes only
// when size is not negative.
void Feed(cl_LoopHub& hub, int to, int from, cl_NetMessage& message, int size = -1) {
  int const bytes = size < 0 ? message.GetSize() : size;
  cl_NetMessage in(message.GetData(), bytes, true);
  hub.Controller(to).GetDispatcher()->ProcessNetMessage(hub.PeerOf(to, from), in);
}

// The last queued message from one member to another of a dispatcher message type.
cl_SmartPointer<cl_NetMessage> Sent(cl_LoopHub& hub, int from, int to, int type) {
  cl_SmartPointer<cl_NetMessage> found;
  for (auto const& packet : hub.m_Queue) {
    if (packet.m_From != from || packet.m_To != to || packet.m_Bytes.size() < 5) continue;
    int32_t sent = 0;
    std::memcpy(&sent, packet.m_Bytes.data() + 1, 4);
    if (sent == type)
      found =
          new cl_NetMessage(packet.m_Bytes.data(), static_cast<int>(packet.m_Bytes.size()), true);
  }
  return found;
}

struct NetLockstep : LockstepTest {
  void TearDown() override {
    yarvo::platform::os::testing::UseRealClock();
    m_Hub.TearDown();
    cl_SyncLogger::SetGlobalActive(false);
    cl_SyncLogger::GetInstance()->SetActive(false);
    cl_SyncLogger::GetInstance()->Reset();
    LockstepTest::TearDown();
  }
  // A host (member 0) and `clients` clients; each client joins without a world and receives
  // the host's.
  void StartSession(int clients) {
    for (int i = 0; i <= clients; ++i) m_Hub.Join();
    ASSERT_NE(m_Hub.Start(0, "HOST"), nullptr);
    for (int i = 1; i <= clients; ++i) {
      ASSERT_NE(m_Hub.Start(i, "CLIENT", false), nullptr);
      ASSERT_TRUE(m_Hub.Server(0)->AddClient(m_Hub.PeerOf(0, i)));
      ASSERT_TRUE(m_Hub.Server(0)->SendWorld(m_Hub.PeerOf(0, i)));
    }
    m_Hub.Pump();
  }
  // A fresh session of a host and two clients with a walker; the host's last frame carries a
  // move to (6, 6), reaches client `reaches` only, and the host dies. The frame's ID.
  int HalfSendAndDie(int reaches) {
    m_Hub.TearDown();
    m_Hub = cl_LoopHub();
    m_Hub.m_HashFrames = true;
    StartSession(2);
    m_Hub.Controller(1).ProcessCommand(*CreateWalker("one", 1.0f));
    for (int turn = 0; turn < 20; ++turn) m_Hub.Turn(0.05f);
    m_Hub.Controller(0).ProcessCommand(*Move(1, 6.0f, 6.0f));
    int const last = m_Hub.Server(0)->GetNextFrameID();
    m_Hub.Controller(0).Idle(0.1f);
    EXPECT_GT(m_Hub.Server(0)->GetNextFrameID(), last);
    std::erase_if(m_Hub.m_Queue, [reaches](auto const& packet) {
      return packet.m_From == 0 && packet.m_To != reaches;
    });
    m_Hub.Pump();
    m_Hub.Kill(0);
    return last;
  }
  cl_LoopHub m_Hub;
};

// ---- the whole road

TEST_F(NetLockstep, HostAndClientsRunTheSameFramesAndEndWithTheSameWorld) {
  m_Hub.m_HashFrames = true;
  StartSession(2);
  cl_CommandServer* server = m_Hub.Server(0);
  unsigned major = 0, minor = 0, clientMajor = 1, clientMinor = 1;
  m_Hub.Controller(0).GetSessionID(major, minor);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(m_Hub.Client(i)->HasWorldReceived());
    EXPECT_EQ(m_Hub.Client(i)->GetServerPeerID(), 0);
    EXPECT_EQ(server->GetClientByID(i)->m_State, 3);  // the world was confirmed
  }
  // A joiner later in the game gets the world as it stands and the session IDs.
  m_Hub.Controller(0).ProcessCommand(*CreateWalker("host", 1.0f));
  for (int turn = 0; turn < 40; ++turn) {
    if (turn == 5) {
      EXPECT_TRUE(m_Hub.Controller(1).ProcessCommand(*CreateWalker("one", -2.0f)));
    }
    if (turn == 9) {
      EXPECT_TRUE(m_Hub.Controller(2).ProcessCommand(*Move(1, 20.0f, 3.0f)));
    }
    if (turn == 12) {
      EXPECT_TRUE(m_Hub.Controller(1).ProcessCommand(*Move(2, -9.0f, 1.0f)));
    }
    m_Hub.Turn(0.05f);
  }
  int const late = m_Hub.Join();
  ASSERT_NE(m_Hub.Start(late, "CLIENT", false), nullptr);
  server->AddClient(m_Hub.PeerOf(0, late));
  server->SendWorld(m_Hub.PeerOf(0, late));
  m_Hub.Pump();
  EXPECT_TRUE(m_Hub.Client(late)->HasWorldReceived());
  for (int turn = 0; turn < 40; ++turn) {
    if (turn == 3) {
      EXPECT_TRUE(m_Hub.Controller(late).ProcessCommand(*Move(1, -5.0f, -5.0f)));
    }
    m_Hub.Turn(0.05f);
  }
  for (int i = 1; i <= late; ++i) {
    m_Hub.Controller(i).GetSessionID(clientMajor, clientMinor);
    EXPECT_EQ(clientMajor, major);
    EXPECT_EQ(clientMinor, minor);
  }
  // Every frame two peers both ran left the same world behind.
  auto const& host = m_Hub[0].m_FrameHashes;
  ASSERT_GT(host.size(), 30u);
  for (int i = 1; i <= late; ++i) {
    int common = 0;
    for (auto const& [frame, hash] : m_Hub[i].m_FrameHashes) {
      auto found = host.find(frame);
      if (found == host.end()) continue;
      ++common;
      EXPECT_EQ(found->second, hash) << "peer " << i << " frame " << frame;
    }
    EXPECT_GT(common, i == late ? 15 : 30) << "peer " << i;
  }
  // The commands ran with the peer that sent them as their sender.
  cl_SimObject* walker = m_Hub.Controller(2).GetWorld()->GetObjectByID(2);
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(walker->GetValueInt("Sender"), 1);
  EXPECT_EQ(m_Hub.Controller(0).GetWorld()->GetObjectByID(1)->GetValueInt("Sender"), late);
}

TEST_F(NetLockstep, ABundleOfTwoSendsOneFrameMessageForTwoFrames) {
  StartSession(1);
  m_Hub[0].m_pGame->m_Settings["NETWORK/CommandBundle"] = 2;
  int const before = m_Hub.m_SentByType[EN_DMSG_FRAME];
  for (int turn = 0; turn < 20; ++turn) m_Hub.Turn(0.1f);
  EXPECT_EQ(m_Hub.m_SentByType[EN_DMSG_FRAME] - before, 10);
  EXPECT_EQ(m_Hub.Controller(0).GetDispatcher()->GetNextFrameID(), 20);
  // The client ran the empty frames of each bundle too.
  EXPECT_NEAR(m_Hub.Controller(1).GetWorld()->GetTimeIndex(),
              m_Hub.Controller(0).GetWorld()->GetTimeIndex(), 0.35f);
  EXPECT_GT(m_Hub.Controller(1).GetWorld()->GetTimeIndex(), 1.5f);
}

TEST_F(NetLockstep, SessionValuesOfTheHostReplaceTheJoinersOwn) {
  m_Hub.Join();
  m_Hub.Join();
  m_Hub[0].m_pGame->m_Settings["GUI/UseMeasureRequirements"] = 0;
  m_Hub[1].m_pGame->m_Settings["GUI/UseMeasureRequirements"] = 1;
  m_Hub[1].m_pGame->m_Settings["GAME/UseBehaviors"] = 0;
  m_Hub.Start(0, "HOST");
  m_Hub.Start(1, "CLIENT", false);
  m_Hub.Server(0)->AddClient(m_Hub.PeerOf(0, 1));
  m_Hub.Server(0)->SendWorld(m_Hub.PeerOf(0, 1));
  m_Hub.Pump();
  cl_SimWorld* world = m_Hub.Controller(1).GetWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GUI", "UseMeasureRequirements", 7), 0);
  EXPECT_EQ(cl_SimulationController::GetSessionValue(world, "GAME", "UseBehaviors", 7), 1);
}

TEST_F(NetLockstep, NetEventsRunOnEveryPeerBetweenTheSameFramesWithTheirSender) {
  StartSession(2);
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_NetTestEvent::m_cs));
  for (int turn = 0; turn < 5; ++turn) m_Hub.Turn(0.1f);
  EXPECT_TRUE(m_Hub.Controller(2).DispatchNetEvent(*new cl_NetTestEvent()));
  m_Hub.Pump();
  EXPECT_TRUE(m_Hub.Controller(0).DispatchNetEvent(*new cl_NetTestEvent()));
  for (int turn = 0; turn < 40; ++turn) m_Hub.Turn(0.05f);
  int const senders[] = {2, 0};
  for (int id = 0; id <= 2; ++id) {
    ASSERT_EQ(m_Hub[id].m_OtherEvents.size(), 2u) << "peer " << id;
    for (int i = 0; i < 2; ++i) {
      auto* event = yarvo::DynamicCast<i_GameEvent>(m_Hub[id].m_OtherEvents[i].Get());
      EXPECT_EQ(event->GetNetSender(), senders[i]) << "peer " << id;
      // The world stood at the same time on every peer when the event came.
      EXPECT_EQ(m_Hub[id].m_OtherEventTimes[i], m_Hub[0].m_OtherEventTimes[i]) << "peer " << id;
    }
  }
  EXPECT_GT(m_Hub[0].m_OtherEventTimes[0], 0.0f);
  // The save-game event never travels, from a client nor from the host.
  EXPECT_FALSE(m_Hub.Controller(1).DispatchNetEvent(*new cl_SaveGameEvent()));
  EXPECT_FALSE(m_Hub.Controller(0).DispatchNetEvent(*new cl_SaveGameEvent()));
}

// ---- the host's frame closing

TEST_F(NetLockstep, TheHostClosesFramesByBudgetAndSpeed) {
  m_Hub.Join();
  m_Hub.Start(0, "HOST");
  cl_CommandServer* server = m_Hub.Server(0);
  m_Hub.Controller(0).SetSimulationSpeed(2.0f);
  server->Frame(0.05f, 0.025f);  // budget 0.1 -> 0.05
  ASSERT_NEAR(server->GetFrameBudget(), 0.05f, 1e-6);
  float const t0 = server->GetDispatcherTime();
  int const id0 = server->GetNextFrameID();
  server->Frame(0.3f, 0.15f);  // -0.25 -> -0.15 -> -0.05 -> 0.05
  EXPECT_EQ(server->GetNextFrameID(), id0 + 3);
  EXPECT_NEAR(server->GetFrameBudget(), 0.05f, 1e-5);
  std::vector<float> dues;
  for (auto const& entry : server->GetQueue()) dues.push_back(entry->m_DueTime);
  ASSERT_EQ(dues.size(), 3u);
  float const dueBase = t0 + 0.025f;  // 0.05 of budget at speed 2
  for (size_t i = 0; i < dues.size(); ++i)
    EXPECT_NEAR(dues[i], dueBase + 0.2f + 0.05f * i, 1e-5) << i;
}

TEST_F(NetLockstep, BundleAndPreTimeSettingsAreBounded) {
  struct {
    int bundle;
    float preTime;
    int wantBundle;
    float wantPreTime;
  } const cases[] = {
      {0, 0.2f, 1, 0.2f}, {-4, -1.0f, 1, 0.0f}, {3, 0.5f, 3, 0.5f}, {1000, 0.2f, 255, 0.2f}};
  for (auto const& c : cases) {
    cl_LoopHub hub;
    hub.Join();
    hub.Start(0, "HOST");
    hub[0].m_pGame->m_Settings["NETWORK/CommandBundle"] = c.bundle;
    hub[0].m_pGame->m_FloatSettings["NETWORK/CommandPreTime"] = c.preTime;
    hub.Server(0)->Frame(0.15f, 0.15f);
    EXPECT_EQ(hub.Server(0)->GetBundle(), c.wantBundle) << c.bundle;
    EXPECT_FLOAT_EQ(hub.Server(0)->GetPreTime(), c.wantPreTime) << c.preTime;
    EXPECT_EQ(hub.Server(0)->GetNextFrameID(), c.wantBundle);
    hub.TearDown();
  }
}

TEST_F(NetLockstep, ALaggingClientHoldsFramesUntilItCatchesUpOrTimesOut) {
  StartSession(2);
  m_Hub[0].m_pGame->m_FloatSettings["NETWORK/ClientLagTimeOut"] = 5.0f;
  cl_CommandServer* server = m_Hub.Server(0);
  cl_SimulationController& host = m_Hub.Controller(0);
  // Exactly 10.0 s behind does not stop frame closing; 10.01 s does.
  host.GetWorld()->SetTimeIndex(20.0f);
  server->GetClientByID(1)->m_WorldTime = 10.0f;
  server->GetClientByID(2)->m_WorldTime = 20.0f;
  int next = server->GetNextFrameID();
  server->Frame(0.15f, 0.1f);  // budget 0.1 -> -0.05: one frame
  EXPECT_EQ(server->GetNextFrameID(), next + 1);
  EXPECT_EQ(server->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  server->GetClientByID(2)->m_WorldTime = 9.99f;
  server->GetClientByID(1)->m_WorldTime = 20.0f;
  next = server->GetNextFrameID();
  host.ProcessCommand(*CreateWalker("a", 0.0f));
  server->Frame(0.1f, 0.1f);
  host.ProcessCommand(*CreateWalker("b", 0.0f));
  server->Frame(0.1f, 0.1f);
  EXPECT_EQ(server->GetNextFrameID(), next);
  EXPECT_EQ(server->GetStatus(), cl_CommandDispatcher::EN_STATUS_WAITING);
  EXPECT_EQ(host.GetWaitingForPeerID(), 1);  // the slot of the lagging client
  ASSERT_NE(server->GetOpenFrame(), nullptr);
  EXPECT_EQ(server->GetOpenFrame()->GetCommands().GetSize(), 2);  // both wait in one frame
  // A reply with an older time changes nothing; a newer one lets frames go on.
  Feed(m_Hub, 0, 2, *Message(EN_DMSG_FRAME_REPLY, [](cl_NetMessage& m) { m << 5.0f << 0; }));
  EXPECT_FLOAT_EQ(server->GetClientByID(2)->m_WorldTime, 9.99f);
  Feed(m_Hub, 0, 2, *Message(EN_DMSG_FRAME_REPLY, [](cl_NetMessage& m) { m << 15.0f << 0; }));
  server->Frame(0.1f, 0.1f);
  EXPECT_EQ(server->GetNextFrameID(), next + 1);
  // Lagging longer than the time-out: removed and dropped from the session with a log line;
  // the others go on.
  server->GetClientByID(2)->m_WorldTime = 1.0f;
  server->GetClientByID(1)->m_WorldTime = 20.0f;
  cl_LogCapture log;
  next = server->GetNextFrameID();
  for (int turn = 0; turn < 50; ++turn) server->Frame(0.1f, 0.1f);  // 5 s: not yet
  EXPECT_EQ(server->GetClientCount(), 2);
  EXPECT_EQ(server->GetNextFrameID(), next);
  for (int turn = 0; turn < 3; ++turn) server->Frame(0.1f, 0.1f);
  EXPECT_EQ(server->GetClientCount(), 1);
  EXPECT_EQ(server->GetClientByID(2), nullptr);
  EXPECT_EQ(m_Hub.m_Dropped, std::vector<int>{2});
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "NETWORK/ClientLagTimeOut"));
  EXPECT_GT(server->GetNextFrameID(), next);
  EXPECT_EQ(server->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
}

// ---- the client's clock

TEST_F(NetLockstep, TheClientFollowsTheHostsClockWithinItsTimeLimit) {
  StartSession(1);
  cl_CommandClient* client = m_Hub.Client(1);
  auto frame = [&](float hostTime, float due, int id) {
    return Message(EN_DMSG_FRAME, [=](cl_NetMessage& m) {
      m << hostTime << due << 0.1f << static_cast<unsigned char>(1);
      cl_SimFrameCommand(id, id * 0.1f, 0.1f).NetSave(m);
    });
  };
  m_Hub.m_RoundTrip = 0.2f;  // half of it is added to the host's time
  float const now = client->GetDispatcherTime();
  Feed(m_Hub, 1, 0, *frame(now + 0.1f, now + 0.5f, 100));  // estimate 0.2 away: kept
  EXPECT_FLOAT_EQ(client->GetDispatcherTime(), now);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  EXPECT_EQ(client->GetNextFrameID(), 101);
  EXPECT_NEAR(client->GetTimeLimit(), now + 0.61f, 1e-5);
  Feed(m_Hub, 1, 0, *frame(now + 0.2f, now + 0.6f, 101));  // 0.3 away: jumps
  EXPECT_NEAR(client->GetDispatcherTime(), now + 0.3f, 1e-5);
  // With frames stopping, the clock halts at the limit and the status turns 2 after 1.5 s.
  float const limit = client->GetTimeLimit();
  for (int turn = 0; turn < 12; ++turn) client->Frame(0.125f, 0.125f);  // 1.5 s: not more than 1.5
  EXPECT_FLOAT_EQ(client->GetDispatcherTime(), limit);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  client->Frame(0.125f, 0.125f);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_WAITING);
  Feed(m_Hub, 1, 0, *frame(limit, limit + 0.2f, 102));
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
}

TEST_F(NetLockstep, TheFirstFrameReplyGoesOutAfterASecondAndNeverWithoutAWorld) {
  m_Hub.Join();
  m_Hub.Join();
  m_Hub.Start(0, "HOST");
  m_Hub.Start(1, "CLIENT", false);
  cl_CommandClient* client = m_Hub.Client(1);
  for (int turn = 0; turn < 30; ++turn) client->Frame(0.1f, 0.1f);
  EXPECT_EQ(m_Hub.m_SentByType[EN_DMSG_FRAME_REPLY], 0);  // no world yet
  m_Hub.Server(0)->AddClient(m_Hub.PeerOf(0, 1));
  m_Hub.Server(0)->SendWorld(m_Hub.PeerOf(0, 1));
  m_Hub.Pump();
  client->Frame(0.1f, 0.1f);
  EXPECT_EQ(m_Hub.m_SentByType[EN_DMSG_FRAME_REPLY], 1);
  for (int turn = 0; turn < 8; ++turn) client->Frame(0.125f, 0.125f);  // 1.0 s: not more than 1.0
  EXPECT_EQ(m_Hub.m_SentByType[EN_DMSG_FRAME_REPLY], 1);
  client->Frame(0.01f, 0.01f);
  EXPECT_EQ(m_Hub.m_SentByType[EN_DMSG_FRAME_REPLY], 2);
  // A host without a world closes no frame.
  cl_LoopHub bare;
  bare.Join();
  bare.Start(0, "HOST", false);
  for (int turn = 0; turn < 5; ++turn) bare.Server(0)->Frame(0.1f, 0.1f);
  EXPECT_EQ(bare.Server(0)->GetNextFrameID(), 0);
  bare.TearDown();
}

TEST_F(NetLockstep, AHostOrClientWithoutANetworkSessionFailsInit) {
  for (char const* type : {"HOST", "CLIENT"}) {
    cl_LoopHub hub;
    hub.Join();
    cl_LogCapture log;
    EXPECT_EQ(hub.Start(0, type, true, false), nullptr) << type;
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "no network session")) << type;
    EXPECT_EQ(hub[0].m_spController->GetDispatcher(), nullptr);
    EXPECT_EQ(hub[0].m_spController->Idle(0.1f), EVENT_NOT_HANDLED);
    hub.TearDown();
  }
}

// ---- who may send what

TEST_F(NetLockstep, MessagesFromPeersThatMayNotSendThemAreDroppedAndLogged) {
  StartSession(2);
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_NetTestEvent::m_cs));
  // A second apart each: every drop here gets its line.
  yarvo::platform::os::testing::SetClock(1000 * 1000000ll);
  auto feed = [this](int to, int from, cl_NetMessage& message) {
    yarvo::platform::os::testing::StepClock(1100 * 1000000ll);
    Feed(m_Hub, to, from, message);
  };
  cl_CommandServer* server = m_Hub.Server(0);
  cl_CommandClient* client = m_Hub.Client(1);
  int const stranger = m_Hub.Join();  // in the session, but never added as a client
  m_Hub.Pump();
  m_Hub.m_Queue.clear();
  auto frame = Message(EN_DMSG_FRAME, [](cl_NetMessage& m) {
    m << 0.0f << 0.3f << 0.1f << static_cast<unsigned char>(1);
    cl_SimFrameCommand(500, 50.0f, 0.1f).NetSave(m);
  });
  auto event = Message(EN_DMSG_NET_EVENT, [](cl_NetMessage& m) {
    m << 1.0f << 0;
    cl_SmartPointer<cl_NetTestEvent> e = new cl_NetTestEvent();
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
    out.AddSerializeable(*e);
    out.Save(m);
  });
  unsigned major = 0, minor = 0;
  m_Hub.Controller(1).GetSessionID(major, minor);
  int const queued = client->GetQueueSize();
  // Host-only messages from the other client reach client 1.
  struct {
    char const* what;
    cl_SmartPointer<cl_NetMessage> message;
  } const hostOnly[] = {
      {"world", Message(EN_DMSG_WORLD, [](cl_NetMessage& m) { m << 0.0f; })},
      {"frame", frame},
      {"session ID", Message(EN_DMSG_SESSION_ID, [](cl_NetMessage& m) { m << 1 << 2; })},
      {"out of sync", Message(EN_DMSG_OUT_OF_SYNC, [](cl_NetMessage& m) { m << 0; })},
      {"net event", event},
      {"host migration", Message(EN_DMSG_HOST_MIGRATION, [](cl_NetMessage& m) { m << 9 << 0.0f; })},
      {"stop test", Message(EN_DMSG_STOP_TEST)},
  };
  for (auto const& row : hostOnly) {
    cl_LogCapture log;
    feed(1, 2, *row.message);
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "not the session's host")) << row.what;
  }
  EXPECT_EQ(client->GetQueueSize(), queued);
  EXPECT_EQ(client->GetServerPeerID(), 0);
  unsigned nowMajor = 0, nowMinor = 0;
  m_Hub.Controller(1).GetSessionID(nowMajor, nowMinor);
  EXPECT_EQ(nowMajor, major);
  EXPECT_TRUE(m_Hub[1].m_pGame->m_Commands.empty());
  EXPECT_TRUE(m_Hub.m_Queue.empty());  // nothing answered

  // Commands, replies, logs and events from a peer that is no client reach the host.
  auto command =
      Message(EN_DMSG_COMMAND, [](cl_NetMessage& m) { CreateWalker("x", 0.0f)->NetSave(m); });
  struct {
    char const* what;
    cl_SmartPointer<cl_NetMessage> message;
    char const* line;
  } const clientOnly[] = {
      {"command", command, "which is no client"},
      {"frame reply", Message(EN_DMSG_FRAME_REPLY, [](cl_NetMessage& m) { m << 99.0f << 0; }),
       "Client not found"},
      {"client log", Message(EN_DMSG_CLIENT_LOG, [](cl_NetMessage& m) { m << 1 << 0; }),
       "which is no client"},
      {"event",
       Message(EN_DMSG_NET_EVENT,
               [](cl_NetMessage& m) {
                 cl_SmartPointer<cl_NetTestEvent> e = new cl_NetTestEvent();
                 yarvo::kernel::cl_SerializeStream out;
                 out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
                 out.AddSerializeable(*e);
                 out.Save(m);
               }),
       "which is no client"},
      {"world received", Message(EN_DMSG_WORLD_RECEIVED), "Client not found"},
      {"disconnect", Message(EN_DMSG_DISCONNECT), "Client not found"},
      // a client may not send what only a host sends
      {"frame from a client", frame, "reached the host"},
  };
  for (auto const& row : clientOnly) {
    cl_LogCapture log;
    feed(0, row.what == std::string("frame from a client") ? 1 : stranger, *row.message);
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, row.line)) << row.what;
  }
  EXPECT_EQ(server->GetOpenFrame(), nullptr);
  EXPECT_EQ(server->GetQueueSize(), 0);

  // A command acting for another player: client 1 plays player 1 and may not start a measure
  // for player 2; for itself it may.
  auto measure = [](int hostID) {
    return Message(EN_DMSG_COMMAND, [=](cl_NetMessage& m) {
      cl_SmartPointer<cl_SimCreateMeasureCommand> c = new cl_SimCreateMeasureCommand(7);
      c->SetHostID(hostID);
      c->NetSave(m);
    });
  };
  {
    cl_LogCapture log;
    feed(0, 1, *measure(2));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "acting for another player"));
    EXPECT_EQ(server->GetOpenFrame(), nullptr);
  }
  // Nor one for no player at all.
  {
    cl_LogCapture log;
    feed(0, 1, *measure(-1));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "acting for another player"));
    EXPECT_EQ(server->GetOpenFrame(), nullptr);
  }
  feed(0, 1, *measure(1));
  ASSERT_NE(server->GetOpenFrame(), nullptr);
  ASSERT_EQ(server->GetOpenFrame()->GetCommands().GetSize(), 1);
  // The stamp is the transport's sender; the validity check is not taken from the wire.
  auto* taken = yarvo::DynamicCast<cl_SimCreateMeasureCommand>(
      server->GetOpenFrame()->GetCommands()[0].Get());
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->GetSenderPeer(), 1);
  EXPECT_TRUE(taken->UseValidCheck());
  // The game binds the client to another player.
  EXPECT_TRUE(server->BindClient(m_Hub.PeerOf(0, 1), 2));
  feed(0, 1, *measure(2));
  EXPECT_EQ(server->GetOpenFrame()->GetCommands().GetSize(), 2);

  // An event off the whitelist (the save-game event) from a client is dropped.
  {
    cl_LogCapture log;
    feed(0, 1, *Message(EN_DMSG_NET_EVENT, [](cl_NetMessage& m) {
           cl_SmartPointer<cl_SaveGameEvent> e = new cl_SaveGameEvent();
           yarvo::kernel::cl_SerializeStream out;
           out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
           out.AddSerializeable(*e);
           out.Save(m);
         }));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "may not travel"));
    EXPECT_EQ(server->GetQueueSize(), 0);
  }
  // A world stream holding a class outside the world's set is refused whole.
  {
    cl_LogCapture log;
    feed(1, 0, *Message(EN_DMSG_WORLD, [](cl_NetMessage& m) {
           m << 0.0f;
           cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
           world->SetRenderable(false);
           world->Init();
           world->AddChild(*new cl_SimulationController());  // no world part
           yarvo::kernel::cl_SerializeStream out;
           out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
           out.AddSerializeable(*world);
           out.Save(m);
           world->Exit();
         }));
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "load world on sendworld failed"));
  }
}

// ---- one client's share of the frames

// Commands of the peer in the host's open frame.
int InOpenFrame(cl_CommandServer& server, int peer) {
  int count = 0;
  if (cl_SimFrameCommand* frame = server.GetOpenFrame()) {
    for (auto const& command : frame->GetCommands()) count += command->GetSenderPeer() == peer;
  }
  return count;
}

int LinesWith(cl_LogCapture const& log, char const* text) {
  int lines = 0;
  for (auto const& record : log.GetRecords())
    lines += record.m_Text.find(text) != std::string::npos;
  return lines;
}

TEST_F(NetLockstep, AFloodingClientIsHeldToItsShareAndTheOthersKeepTheirLatency) {
  auto move = Message(EN_DMSG_COMMAND, [](cl_NetMessage& m) { Move(1, 4.0f, 2.0f)->NetSave(m); });
  int const bytes = move->GetSize() - 5;  // behind the type byte and the dispatcher type
  struct {
    char const* what;
    int perFrame;  // 0: the default
    int queuedBytes;
    int taken;  // of the flood, each frame
  } const cases[] = {
      {"the default share", 0, 0, cl_CommandServer::kDefaultClientCommandsPerFrame},
      {"a byte bound below the count", 1000, 10 * bytes, 10},
  };
  for (auto const& c : cases) {
    cl_LoopHub hub;
    for (int i = 0; i <= 2; ++i) hub.Join();
    if (c.perFrame) hub[0].m_pGame->m_Settings["NETWORK/ClientCommandsPerFrame"] = c.perFrame;
    if (c.queuedBytes) hub[0].m_pGame->m_Settings["NETWORK/ClientCommandBytes"] = c.queuedBytes;
    ASSERT_NE(hub.Start(0, "HOST"), nullptr);
    for (int i = 1; i <= 2; ++i) {
      ASSERT_NE(hub.Start(i, "CLIENT", false), nullptr);
      hub.Server(0)->AddClient(hub.PeerOf(0, i));
      hub.Server(0)->SendWorld(hub.PeerOf(0, i));
    }
    hub.Pump();
    hub.Turn(0.2f);  // the first frame goes out; each later turn closes one frame
    cl_CommandServer& server = *hub.Server(0);
    for (int frame = 0; frame < 3; ++frame) {
      cl_LogCapture log;
      // Client 2 floods; client 1 sends one command after it.
      for (int i = 0; i < 2000; ++i) Feed(hub, 0, 2, *move);
      Feed(hub, 0, 1, *move);
      // The honest command goes out with the next frame, beside the flooder's share.
      EXPECT_EQ(server.GetWaitingCommandCount(), 0) << c.what;
      EXPECT_EQ(InOpenFrame(server, 1), 1) << c.what;
      EXPECT_EQ(InOpenFrame(server, 2), c.taken) << c.what;
      hub.Turn(0.1f);
      EXPECT_EQ(server.GetOpenFrame(), nullptr) << c.what;
      EXPECT_EQ(LinesWith(log, "past its share"), 1) << c.what << " frame " << frame;
      EXPECT_EQ(LinesWith(log, ("client 2 sent " + std::to_string(2000 - c.taken)).c_str()), 1)
          << c.what;
      EXPECT_EQ(LinesWith(log, "client 1 sent"), 0) << c.what;
    }
    hub.TearDown();
  }
}

// ---- streams from peers

// A net event message from a client: the event serialised with `flags`, carrying `blob` bytes of
// zeros in a property.
cl_SmartPointer<cl_NetMessage> EventFromClient(unsigned flags, int blob = 0) {
  return Message(EN_DMSG_NET_EVENT, [=](cl_NetMessage& m) {
    cl_SmartPointer<cl_NetTestEvent> e = new cl_NetTestEvent();
    if (blob > 0) {
      std::vector<unsigned char> zeros(static_cast<size_t>(blob), 0);
      e->SetValueBLOB("Payload", zeros.data(), blob);
    }
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(flags);
    out.AddSerializeable(*e);
    out.Save(m);
  });
}

TEST_F(NetLockstep, PeerStreamsNameClassesByHandleAndInflateOnlyAsFarAsTheirLimit) {
  StartSession(1);
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_NetTestEvent::m_cs));
  cl_CommandServer* server = m_Hub.Server(0);
  using yarvo::kernel::EN_SERIALIZE_COMPRESS;
  using yarvo::kernel::EN_SERIALIZE_WIRE;
  struct {
    char const* what;
    cl_SmartPointer<cl_NetMessage> message;
    char const* line;  // null: taken
  } const cases[] = {
      {"the wire form", EventFromClient(EN_SERIALIZE_WIRE), nullptr},
      {"compressed, small", EventFromClient(EN_SERIALIZE_WIRE | EN_SERIALIZE_COMPRESS, 4096),
       nullptr},
      // A registration index names another class in a peer built otherwise.
      {"classes by registration index", EventFromClient(yarvo::kernel::EN_SERIALIZE_CLONE),
       "registration index"},
      // 6 MiB of zeros deflate to a few kilobytes; the host stops inflating at its small limit.
      {"a compressed bomb", EventFromClient(EN_SERIALIZE_WIRE | EN_SERIALIZE_COMPRESS, 6 << 20),
       "inflates beyond"},
  };
  for (auto const& c : cases) {
    int const queued = server->GetQueueSize();
    cl_LogCapture log;
    Feed(m_Hub, 0, 1, *c.message);
    if (!c.line) {
      EXPECT_EQ(server->GetQueueSize(), queued + 1) << c.what;
      continue;
    }
    EXPECT_EQ(server->GetQueueSize(), queued) << c.what;
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, c.line)) << c.what;
    EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "may not travel or cannot be read")) << c.what;
  }
  // What the host relays names the event's class by its handle.
  auto const* sent = &m_Hub.m_Queue.back();
  ASSERT_EQ(sent->m_From, 0);
  uint32_t const handle = cl_NetTestEvent::m_cs.GetClassHandle();
  unsigned char le[4] = {
      static_cast<unsigned char>(handle), static_cast<unsigned char>(handle >> 8),
      static_cast<unsigned char>(handle >> 16), static_cast<unsigned char>(handle >> 24)};
  EXPECT_NE(std::search(sent->m_Bytes.begin(), sent->m_Bytes.end(), le, le + 4),
            sent->m_Bytes.end());
}

// A stream from a peer is checked on its class table: a class outside its set refuses the whole
// stream before any object of it is made, even those of allowed classes.
TEST_F(NetLockstep, APeerStreamWithADisallowedClassMakesNothing) {
  StartSession(1);
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_CountedNetEvent::m_cs));
  // The first root may travel; the save-game event behind it may not.
  auto message = Message(EN_DMSG_NET_EVENT, [](cl_NetMessage& m) {
    cl_SmartPointer<cl_CountedNetEvent> e = new cl_CountedNetEvent();
    cl_SmartPointer<cl_SaveGameEvent> passenger = new cl_SaveGameEvent();
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
    out.AddSerializeable(*e);
    out.AddSerializeable(*passenger);
    out.Save(m);
  });
  cl_LogCapture log;
  cl_CountedNetEvent::ms_Made = 0;
  Feed(m_Hub, 0, 1, *message);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "class 'cl_SaveGameEvent' is not allowed"));
  EXPECT_EQ(cl_CountedNetEvent::ms_Made, 0);
  EXPECT_EQ(m_Hub.Server(0)->GetQueueSize(), 0);
}

// A node a game keeps in its world that is no simulated object.
class cl_GameWorldPart : public yarvo::kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
 public:
  char const* NameOfClass() const override { return "cl_GameWorldPart"; }
};
YARVO_IMPLEMENT_CLASS(cl_GameWorldPart, yarvo::kernel::cl_CoreNode, 0)

// A joiner takes a world holding a class beyond the framework's only once a library added it,
// and no longer after the libraries were started anew.
TEST_F(NetLockstep, AJoinerTakesTheWorldsOwnClassesOnlyOnceTheyWereAdded) {
  auto joinWith = [this](bool added) {
    cl_LoopHub hub;
    hub.Join();
    hub.Join();
    EXPECT_NE(hub.Start(0, "HOST"), nullptr);
    EXPECT_NE(hub.Start(1, "CLIENT", false), nullptr);
    cl_SmartPointer<cl_GameWorldPart> part = new cl_GameWorldPart();
    part->SetName("Part");
    hub.Controller(0).GetWorld()->AddChild(*part);
    if (added) {
      EXPECT_TRUE(cl_CommandDispatcher::AddWorldClass(cl_GameWorldPart::m_cs, false));
    }
    cl_LogCapture log;
    EXPECT_TRUE(hub.Server(0)->AddClient(hub.PeerOf(0, 1)));
    EXPECT_TRUE(hub.Server(0)->SendWorld(hub.PeerOf(0, 1)));
    hub.Pump();
    bool const taken = hub.Client(1)->HasWorldReceived();
    EXPECT_EQ(log.Contains(EN_LOG_LEVEL_WARNING, "class 'cl_GameWorldPart' is not allowed"),
              !taken);
    hub.TearDown();
    return taken;
  };
  EXPECT_FALSE(joinWith(false));
  EXPECT_TRUE(joinWith(true));
  // Only what a stream can carry may be added.
  EXPECT_FALSE(cl_CommandDispatcher::AddWorldClass(yarvo::cl_RootRef::m_cs, false));
  ExitLib();
  InitLib(*yarvo::kernel::cl_Core::GetInstance());
  EXPECT_TRUE(cl_CommandDispatcher::GetWorldClassList().empty());
  EXPECT_FALSE(joinWith(false));
}

// ---- desynchronisation

// Fills the process's sync log with `count` entries; entry `differ` gets another value.
void FillSyncLog(cl_SyncLogger& log, int count, int differ = 0) {
  log.Reset();
  log.SetActive(true);
  for (int id = 1; id <= count; ++id) log.AddLog(1, id == differ ? -id : id, "SimWorld", 100 + id);
  log.SetActive(false);
}

int CountLines(fs::path const& file) {
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
  yarvo::platform::os::testing::UseRealClock();
}

TEST_F(NetLockstep, AChecksumMismatchRunsTheOutOfSyncExchangeOnBothSides) {
  StartSession(2);
  cl_SyncLogger::SetGlobalActive(true);
  cl_SyncLogger& log = *cl_SyncLogger::GetInstance();
  cl_CommandServer* server = m_Hub.Server(0);
  cl_CommandClient* client = m_Hub.Client(1);
  m_Hub[0].m_pGame->m_Settings["NETWORK/MPTest"] = 1;
  m_Hub.m_Queue.clear();
  // The client drew once more than the host: its checksum over 400 entries differs from entry 50.
  cl_SyncLogger other(12);
  FillSyncLog(other, 400, 50);
  FillSyncLog(log, 400);
  auto reply = Message(EN_DMSG_FRAME_REPLY, [&](cl_NetMessage& m) {
    m << 0.0f << 399;
    other.WriteCheckSum(m, 0);
  });
  Feed(m_Hub, 0, 1, *reply);
  // A matching checksum from client 2 is only noted.
  auto good = Message(EN_DMSG_FRAME_REPLY, [&](cl_NetMessage& m) {
    m << 0.0f << 399;
    log.WriteCheckSum(m, 0);
  });
  Feed(m_Hub, 0, 2, *good);
  {
    cl_LogCapture capture;
    server->Frame(0.2f, 0.1f);
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "Client out of sync 1"));
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "@SyncLogger CS : 2 Processed"));
  }
  EXPECT_TRUE(server->GetClientByID(1)->m_OutOfSync);
  EXPECT_FALSE(server->GetClientByID(2)->m_OutOfSync);
  cl_SmartPointer<cl_NetMessage> outOfSync = Sent(m_Hub, 0, 1, EN_DMSG_OUT_OF_SYNC);
  ASSERT_NE(outOfSync, nullptr);
  EXPECT_EQ(Sent(m_Hub, 0, 2, EN_DMSG_OUT_OF_SYNC), nullptr);

  // The client, holding its own log, answers with its entry and writes 300 entries.
  FillSyncLog(log, 400, 50);
  m_Hub.m_Queue.clear();
  {
    cl_LogCapture capture;
    Feed(m_Hub, 1, 0, *outOfSync);
    EXPECT_TRUE(
        capture.Contains(EN_LOG_LEVEL_ERROR, "Out of sync ID: 50, File: SimWorld Line: 150"));
  }
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);  // AsyncFatal by default
  EXPECT_EQ(CountLines(m_User / "logs" / "Async_Client.log"), 300);
  cl_SmartPointer<cl_NetMessage> clientLog = Sent(m_Hub, 1, 0, EN_DMSG_CLIENT_LOG);
  ASSERT_NE(clientLog, nullptr);
  // Stopped, a second one is only compared: nothing is sent or written.
  m_Hub.m_Queue.clear();
  Feed(m_Hub, 1, 0, *outOfSync);
  EXPECT_TRUE(m_Hub.m_Queue.empty());
  EXPECT_EQ(CountLines(m_User / "logs" / "Async_Client.log"), 300);
  // A stopped client sends no replies and runs no frames.
  for (int turn = 0; turn < 30; ++turn) client->Frame(0.1f, 0.1f);
  EXPECT_TRUE(m_Hub.m_Queue.empty());

  // The host writes its side, removes the client and, in a test run, stops every peer.
  FillSyncLog(log, 400);
  {
    cl_LogCapture capture;
    Feed(m_Hub, 0, 1, *clientLog);
    EXPECT_TRUE(
        capture.Contains(EN_LOG_LEVEL_ERROR, "Out of sync ID: 50, File: SimWorld Line: 150"));
  }
  EXPECT_EQ(CountLines(m_User / "logs" / "Async_Host.log"), 300);
  EXPECT_EQ(server->GetClientByID(1), nullptr);
  ASSERT_EQ(m_Hub[0].m_pGame->m_Commands.size(), 1u);
  auto* change =
      yarvo::DynamicCast<cl_ChangeGameStateCommand>(m_Hub[0].m_pGame->m_Commands[0].Get());
  ASSERT_NE(change, nullptr);
  EXPECT_STREQ(change->m_StateName.GetBuffer(), "StartMenu");
  m_Hub.Pump();  // the stop test reaches the clients
  for (int id = 1; id <= 2; ++id) {
    ASSERT_EQ(m_Hub[id].m_pGame->m_Commands.size(), 1u) << id;
    change = yarvo::DynamicCast<cl_ChangeGameStateCommand>(m_Hub[id].m_pGame->m_Commands[0].Get());
    ASSERT_NE(change, nullptr);
    EXPECT_STREQ(change->m_StateName.GetBuffer(), "StartMenu");
  }
}

TEST_F(NetLockstep, AClientWhoseOnlyDifferenceIsTheLastCheckedEntryFindsIt) {
  StartSession(1);
  cl_SyncLogger::SetGlobalActive(true);
  cl_SyncLogger& log = *cl_SyncLogger::GetInstance();
  cl_SyncLogger other(12);
  FillSyncLog(other, 400, 400);
  FillSyncLog(log, 401);  // the host compares once it logged past the client
  Feed(m_Hub, 0, 1, *Message(EN_DMSG_FRAME_REPLY, [&](cl_NetMessage& m) {
         m << 0.0f << 400;
         other.WriteCheckSum(m, 0);
       }));
  m_Hub.m_Queue.clear();
  m_Hub.Server(0)->Frame(0.2f, 0.1f);
  cl_SmartPointer<cl_NetMessage> outOfSync = Sent(m_Hub, 0, 1, EN_DMSG_OUT_OF_SYNC);
  ASSERT_NE(outOfSync, nullptr);
  FillSyncLog(log, 400, 400);  // the client's own log
  m_Hub.m_Queue.clear();
  cl_LogCapture capture;
  Feed(m_Hub, 1, 0, *outOfSync);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "Out of sync ID: 400"));
  EXPECT_NE(Sent(m_Hub, 1, 0, EN_DMSG_CLIENT_LOG), nullptr);
  EXPECT_EQ(m_Hub.Client(1)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
}

TEST_F(NetLockstep, TheOutOfSyncLogNameIsABareFileNameUnderLogs) {
  m_Hub.Join();
  m_Hub[0].m_pGame->m_StringSettings["NETWORK/AsyncName"] = "../../escape.log";
  cl_LogCapture capture;
  m_Hub.Start(0, "HOST");
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_WARNING, "no bare file name"));
  EXPECT_TRUE(fs::exists(m_User / "logs" / "Async_Host.log"));
  EXPECT_FALSE(fs::exists(m_User.parent_path() / "escape.log"));
}

// ---- host migration

TEST_F(NetLockstep, WhenTheHostDiesTheOldestClientTakesOverWithoutAGap) {
  m_Hub.m_HashFrames = true;
  StartSession(2);
  m_Hub.Controller(1).ProcessCommand(*CreateWalker("one", 1.0f));
  for (int turn = 0; turn < 20; ++turn) {
    if (turn == 4) m_Hub.Controller(2).ProcessCommand(*Move(1, 9.0f, 9.0f));
    m_Hub.Turn(0.05f);
  }
  int const lastBefore = m_Hub[2].m_FrameHashes.rbegin()->first;
  m_Hub.Kill(0);
  ASSERT_EQ(m_Hub.m_Host, 1);
  // The program's share: every survivor hears of the new host.
  {
    cl_LogCapture capture;
    EXPECT_TRUE(m_Hub.Controller(1).ChangeSimulationHost(m_Hub.PeerOf(1, 1)));
    EXPECT_TRUE(m_Hub.Controller(2).ChangeSimulationHost(m_Hub.PeerOf(2, 1)));
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_WARNING, "Host Migration max command ID"));
    m_Hub.Pump();
    EXPECT_FALSE(capture.Contains(EN_LOG_LEVEL_ERROR, "FrameCommandID Diff"));
  }
  cl_CommandServer* server = m_Hub.Server(1);
  ASSERT_NE(server, nullptr);
  EXPECT_STREQ(server->GetName(), "Dispatcher");
  ASSERT_NE(m_Hub.Client(2), nullptr);
  EXPECT_EQ(m_Hub.Client(2)->GetServerPeerID(), 1);
  ASSERT_NE(server->GetClientByID(2), nullptr);
  EXPECT_EQ(server->GetClientByID(2)->m_State, 3);  // the migration was acknowledged
  EXPECT_EQ(server->GetClientCount(), 1);
  EXPECT_EQ(m_Hub.m_SentByType[EN_DMSG_HOST_MIGRATION], 1);
  for (int turn = 0; turn < 30; ++turn) {
    if (turn == 2) m_Hub.Controller(2).ProcessCommand(*Move(1, -3.0f, 0.0f));
    m_Hub.Turn(0.05f);
  }
  // The frames went on without a gap and both survivors ran the same ones.
  auto const& one = m_Hub[1].m_FrameHashes;
  auto const& two = m_Hub[2].m_FrameHashes;
  ASSERT_GT(two.rbegin()->first, lastBefore + 10);
  EXPECT_EQ(two.rbegin()->first - two.begin()->first + 1, static_cast<int>(two.size()));
  int common = 0;
  for (auto const& [frame, hash] : two) {
    auto found = one.find(frame);
    if (found == one.end()) continue;
    ++common;
    EXPECT_EQ(found->second, hash) << frame;
  }
  EXPECT_EQ(common, static_cast<int>(two.size()));
  EXPECT_FLOAT_EQ(m_Hub.Controller(1).GetWorld()->GetObjectByID(1)->GetValueFloat("DestX"), -3.0f);
  // A client that ran frames the new host never had says so and stops.
  cl_LogCapture capture;
  Feed(m_Hub, 2, 1, *Message(EN_DMSG_HOST_MIGRATION, [](cl_NetMessage& m) { m << 3 << 0.0f; }));
  EXPECT_TRUE(
      capture.Contains(EN_LOG_LEVEL_ERROR, "FrameCommandID Diff on Host Migration HostFrameID: 3"));
  EXPECT_EQ(m_Hub.Client(2)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
  // On a host, or for another peer, nothing changes.
  EXPECT_TRUE(m_Hub.Controller(1).ChangeSimulationHost(m_Hub.PeerOf(1, 1)));
  EXPECT_EQ(m_Hub.Server(1), server);
  EXPECT_TRUE(m_Hub.Controller(2).ChangeSimulationHost(m_Hub.PeerOf(2, 1)));
  EXPECT_NE(m_Hub.Client(2), nullptr);
}

// The host closes a frame that reaches only one client and dies. Ran the first client: the new
// host sends it on to the second. Ran the second: the new host has nothing to number it by, and
// both stop with the difference logged instead of running on apart.
TEST_F(NetLockstep, AFrameTheDeadHostSentToOneSurvivorOnlyReachesTheOtherOrStopsTheSession) {
  for (int reaches : {1, 2}) {
    SCOPED_TRACE(reaches);
    int const last = HalfSendAndDie(reaches);
    cl_LogCapture capture;
    EXPECT_TRUE(m_Hub.Controller(1).ChangeSimulationHost(m_Hub.PeerOf(1, 1)));
    m_Hub.Pump();
    for (int turn = 0; turn < 40; ++turn) m_Hub.Turn(0.05f);
    auto const& one = m_Hub[1].m_FrameHashes;
    auto const& two = m_Hub[2].m_FrameHashes;
    if (reaches == 1) {
      EXPECT_FALSE(capture.Contains(EN_LOG_LEVEL_ERROR, "FrameCommandID Diff"));
      EXPECT_GT(two.rbegin()->first, last + 10);
      EXPECT_EQ(two.rbegin()->first - two.begin()->first + 1, static_cast<int>(two.size()))
          << "a frame is missing";
      for (auto const& [frame, hash] : two) {
        if (one.count(frame)) {
          EXPECT_EQ(one.at(frame), hash) << frame;
        }
      }
      EXPECT_FLOAT_EQ(m_Hub.Controller(2).GetWorld()->GetObjectByID(1)->GetValueFloat("DestX"),
                      6.0f);
    } else {
      EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "FrameCommandID Diff on Host Migration"));
      EXPECT_EQ(m_Hub.Server(1)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
      EXPECT_EQ(m_Hub.Client(2)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
      // Neither runs a frame the other ran differently.
      for (auto const& [frame, hash] : two) {
        if (one.count(frame)) {
          EXPECT_EQ(one.at(frame), hash) << frame;
        }
      }
      EXPECT_LE(one.rbegin()->first, last + 1);
    }
  }
}

// The second survivor sees the old host go long after the new host does (its own link time-out
// runs later): the new host stops waiting for it and closes frames, but holds them back from it
// until it tells its last frame. Lacked it the dead host's last frame: it gets that and the held
// ones, in order. Ran it a frame the new host never had: both stop, though the new host has
// numbered frames past it since.
TEST_F(NetLockstep, ASurvivorThatTellsItsLastFrameLateGetsEveryFrameInOrderOrStopsTheSession) {
  for (int reaches : {1, 2}) {
    SCOPED_TRACE(reaches);
    int const last = HalfSendAndDie(reaches);
    // Everything the new host sends the second survivor waits, as behind a held host claim.
    m_Hub.m_Holds = [](cl_LoopHub::st_Packet const& packet) {
      return packet.m_From == 1 && packet.m_To == 2;
    };
    cl_LogCapture capture;
    EXPECT_TRUE(m_Hub.Controller(1).ChangeSimulationHost(m_Hub.PeerOf(1, 1)));
    m_Hub.Pump();
    // Its two seconds of waiting, and more than ten frames closed after them.
    for (int turn = 0; turn < 100; ++turn) m_Hub.Turn(0.05f);
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_WARNING,
                                 "client 2 did not tell its last frame after the host migration"));
    EXPECT_GT(m_Hub[1].m_FrameHashes.rbegin()->first, last + 10)
        << "the new host went on without the late survivor";
    m_Hub.ReleaseHeld();
    m_Hub.Pump();
    for (int turn = 0; turn < 40; ++turn) m_Hub.Turn(0.05f);
    auto const& one = m_Hub[1].m_FrameHashes;
    auto const& two = m_Hub[2].m_FrameHashes;
    ASSERT_FALSE(two.empty());
    // The same frames ran alike; in the second case only those before the dead host's last,
    // which the new host never had and numbered over before it heard of it.
    for (auto const& [frame, hash] : two) {
      if (one.count(frame) && (reaches == 1 || frame < last)) {
        EXPECT_EQ(one.at(frame), hash) << frame;
      }
    }
    if (reaches == 1) {
      EXPECT_FALSE(capture.Contains(EN_LOG_LEVEL_ERROR, "FrameCommandID Diff"));
      EXPECT_GT(two.rbegin()->first, last + 10);
      EXPECT_EQ(two.rbegin()->first - two.begin()->first + 1, static_cast<int>(two.size()))
          << "a frame is missing";
      EXPECT_FLOAT_EQ(m_Hub.Controller(2).GetWorld()->GetObjectByID(1)->GetValueFloat("DestX"),
                      6.0f);
    } else {
      EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "FrameCommandID Diff on Host Migration"));
      EXPECT_EQ(m_Hub.Server(1)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
      EXPECT_EQ(m_Hub.Client(2)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
      EXPECT_FALSE(capture.Contains(EN_LOG_LEVEL_WARNING, "sent on to client 2"));
    }
  }
}

// Joiners still loading the world hold nobody up; one that does not finish within the bound
// leaves, and no more than a few load at once.
TEST_F(NetLockstep, JoinersThatNeverLoadHoldNobodyUpAndLeaveAfterTheBound) {
  StartSession(1);
  m_Hub[0].m_pGame->m_FloatSettings["NETWORK/JoinLoadTimeOut"] = 20.0f;
  // These joiners say nothing at all: here only the load bound turns them out.
  m_Hub[0].m_pGame->m_FloatSettings["NETWORK/JoinSilenceTimeOut"] = 100.0f;
  cl_CommandServer* server = m_Hub.Server(0);
  for (int i = 0; i < cl_CommandServer::kMaxLoadingJoiners + 2; ++i) m_Hub.Join();
  cl_LogCapture log;
  for (int id = 2; id < m_Hub.Size(); ++id) {
    bool const added = server->AddClient(m_Hub.PeerOf(0, id));
    EXPECT_EQ(added, id < 2 + cl_CommandServer::kMaxLoadingJoiners) << id;
    if (added) {
      EXPECT_TRUE(server->SendWorld(m_Hub.PeerOf(0, id)));
    }
  }
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "joiners are still loading"));
  EXPECT_EQ(m_Hub.m_Dropped.size(), 2u);
  // 15 s of play: the loading joiners report nothing, the frames go on.
  int const next = server->GetNextFrameID();
  for (int turn = 0; turn < 150; ++turn) m_Hub.Turn(0.1f);
  EXPECT_GE(server->GetNextFrameID(), next + 140);
  EXPECT_EQ(server->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  EXPECT_EQ(server->GetClientCount(), 1 + cl_CommandServer::kMaxLoadingJoiners);
  for (int turn = 0; turn < 60; ++turn) m_Hub.Turn(0.1f);
  EXPECT_EQ(server->GetClientCount(), 1);
  EXPECT_NE(server->GetClientByID(1), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "did not finish loading"));
}

// A joiner that says it loads keeps its slot; one that says nothing gives it up after
// NETWORK/JoinSilenceTimeOut, as a failed join (dropped, not turned away).
TEST_F(NetLockstep, ASilentJoinerGivesItsLoadingSlotUp) {
  StartSession(1);
  m_Hub[0].m_pGame->m_FloatSettings["NETWORK/JoinSilenceTimeOut"] = 3.0f;
  cl_CommandServer* server = m_Hub.Server(0);
  int const talking = m_Hub.Join();
  int const silent = m_Hub.Join();
  ASSERT_TRUE(server->AddClient(m_Hub.PeerOf(0, talking)));
  ASSERT_TRUE(server->AddClient(m_Hub.PeerOf(0, silent)));
  cl_LogCapture log;
  for (int turn = 0; turn < 80; ++turn) {
    if (turn % 10 == 0) Feed(m_Hub, 0, talking, *Message(EN_DMSG_LOADING, [](cl_NetMessage&) {}));
    m_Hub.Turn(0.1f);
  }
  EXPECT_NE(server->GetClientByID(talking), nullptr);
  EXPECT_EQ(server->GetClientByID(silent), nullptr);
  EXPECT_EQ(m_Hub.m_Dropped, std::vector<int>{silent});
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "said nothing while loading"));
}

// The session tells where each joiner comes from: one address holds NETWORK/JoinSlotsPerAddress
// loading slots and leaves the rest to the others; joiners whose address nobody knows share
// nothing.
TEST_F(NetLockstep, JoinersBehindOneAddressShareItsLoadingSlots) {
  StartSession(1);
  cl_CommandServer* server = m_Hub.Server(0);
  auto& hosts = m_Hub[0].m_spSession->m_Hosts;
  struct st_Joiner {
    char const* from;  // null: the session cannot tell
    bool added;
  };
  for (int perAddress : {1, 2}) {
    SCOPED_TRACE(perAddress);
    m_Hub[0].m_pGame->m_Settings["NETWORK/JoinSlotsPerAddress"] = perAddress;
    std::vector<st_Joiner> const joiners{{"10.0.0.1", true},
                                         {"10.0.0.1", perAddress > 1},
                                         {"10.0.0.2", true},
                                         {nullptr, perAddress == 1}};
    cl_LogCapture log;
    std::vector<int> ids;
    for (st_Joiner const& joiner : joiners) {
      int const id = m_Hub.Join();
      ids.push_back(id);
      if (joiner.from) hosts[id] = joiner.from;
      EXPECT_EQ(server->AddClient(m_Hub.PeerOf(0, id)), joiner.added) << id;
    }
    EXPECT_EQ(log.Contains(EN_LOG_LEVEL_ERROR, "(1 from its address, at most 1)"), perAddress == 1);
    // Those turned away leave; the others free their slots for the next round.
    for (int id : ids) server->RemoveClient(m_Hub.PeerOf(0, id));
  }
}

// Lines about bad messages: a few a peer and second, then one line with the count of the rest.
TEST_F(NetLockstep, BadMessagesAreLoggedAFewASecondAndThenCounted) {
  StartSession(1);
  yarvo::platform::os::testing::SetClock(1000 * 1000000ll);
  cl_LogCapture log;
  for (int i = 0; i < 500; ++i)
    Feed(m_Hub, 0, 1, *Message(EN_DMSG_COMMAND, [](cl_NetMessage& m) { m << 77; }));
  int lines = 0;
  for (auto const& record : log.GetRecords())
    lines += record.m_Text.find("an unreadable command from client 1") != std::string::npos;
  EXPECT_EQ(lines, cl_CommandDispatcher::kDroppedLinesPerSecond);
  EXPECT_FALSE(log.Contains(EN_LOG_LEVEL_ERROR, "more bad messages"));
  yarvo::platform::os::testing::StepClock(1100 * 1000000ll);
  m_Hub.Turn(0.1f);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "497 more bad messages from peer 1 were dropped"));
  yarvo::platform::os::testing::UseRealClock();
}

// A client stopped after a fatal difference leaves the session at the host, and a stopped
// client that is elected all the same does not take over.
TEST_F(NetLockstep, AClientStoppedAfterAFatalDifferenceNeverBecomesHost) {
  StartSession(2);
  m_Hub.m_Queue.clear();
  cl_SyncLogger::SetGlobalActive(true);
  FillSyncLog(*cl_SyncLogger::GetInstance(), 3);
  cl_SyncLogger other(12);
  FillSyncLog(other, 3, 2);
  Feed(m_Hub, 1, 0,
       *Message(EN_DMSG_OUT_OF_SYNC, [&](cl_NetMessage& m) { other.WriteLog(m, 1, 3); }));
  ASSERT_EQ(m_Hub.Client(1)->GetStatus(), cl_CommandDispatcher::EN_STATUS_STOPPED);
  cl_LogCapture log;
  m_Hub.Pump();
  EXPECT_TRUE(m_Hub.m_Dropped.empty()) << "what the host sent it arrives first";
  for (int turn = 0; turn < 12; ++turn) m_Hub.Turn(0.1f);
  EXPECT_EQ(m_Hub.m_Dropped, std::vector<int>{1});
  EXPECT_EQ(m_Hub.Server(0)->GetClientByID(1), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "stopped after a fatal difference"));
  EXPECT_TRUE(m_Hub.Controller(1).ChangeSimulationHost(m_Hub.PeerOf(1, 1)));
  EXPECT_NE(m_Hub.Client(1), nullptr);
  EXPECT_EQ(m_Hub.Server(1), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "does not take over as host"));
}

// ---- damaged messages

TEST_F(NetLockstep, TruncatedMessagesOfEveryTypeNeverCrashNorHalfApply) {
  StartSession(2);
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_NetTestEvent::m_cs));
  cl_SyncLogger::SetGlobalActive(true);
  FillSyncLog(*cl_SyncLogger::GetInstance(), 20, 3);
  cl_CommandServer* server = m_Hub.Server(0);
  cl_CommandClient* client = m_Hub.Client(1);
  for (int turn = 0; turn < 4; ++turn) m_Hub.Turn(0.1f);
  m_Hub.m_Queue.clear();
  auto event = [](cl_NetMessage& m) {
    cl_SmartPointer<cl_NetTestEvent> e = new cl_NetTestEvent();
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
    out.AddSerializeable(*e);
    out.Save(m);
  };
  cl_SyncLogger other(12);
  FillSyncLog(other, 20);
  std::vector<cl_SmartPointer<cl_NetMessage>> const toClient = {
      Message(EN_DMSG_WORLD,
              [&](cl_NetMessage& m) {
                m << 1.0f << 0 << 1
                  << 0;  // time, sync log ID, next script order ID, no script state
                yarvo::kernel::cl_SerializeStream out;
                out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE);
                out.AddSerializeable(*m_Hub.Controller(0).GetWorld());
                out.Save(m);
              }),
      Message(EN_DMSG_FRAME,
              [](cl_NetMessage& m) {
                m << 9.0f << 9.5f << 0.1f << static_cast<unsigned char>(2);
                cl_SmartPointer<cl_SimFrameCommand> frame =
                    new cl_SimFrameCommand(900, 90.0f, 0.1f);
                frame->GetCommands().Add(CreateWalker("w", 1.0f));
                frame->GetCommands().Add(Move(1, 2.0f, 3.0f));
                frame->NetSave(m);
              }),
      Message(EN_DMSG_SESSION_ID, [](cl_NetMessage& m) { m << 11 << 12; }),
      Message(EN_DMSG_OUT_OF_SYNC, [&](cl_NetMessage& m) { other.WriteLog(m, 1, 20); }),
      Message(EN_DMSG_NET_EVENT,
              [&](cl_NetMessage& m) {
                m << 5.0f << 0;
                event(m);
              }),
      Message(EN_DMSG_HOST_MIGRATION, [](cl_NetMessage& m) { m << 3 << 0.3f; }),
  };
  std::vector<cl_SmartPointer<cl_NetMessage>> const toHost = {
      Message(EN_DMSG_COMMAND, [](cl_NetMessage& m) { Move(1, 2.0f, 3.0f)->NetSave(m); }),
      Message(EN_DMSG_FRAME_REPLY,
              [&](cl_NetMessage& m) {
                m << 55.0f << 20;
                other.WriteCheckSum(m, 0);
              }),
      Message(EN_DMSG_CLIENT_LOG,
              [&](cl_NetMessage& m) {
                m << 3;
                other.WriteLog(m, 3, 1);
              }),
      Message(EN_DMSG_NET_EVENT, event),
  };
  unsigned major = 0, minor = 0;
  m_Hub.Controller(1).GetSessionID(major, minor);
  cl_SimWorld* world = m_Hub.Controller(1).GetWorld();
  int const clientQueue = client->GetQueueSize();
  float const clientTime = client->GetDispatcherTime();
  int const hostQueue = server->GetQueueSize();
  float const hostTime = server->GetDispatcherTime();
  float const reported = server->GetClientByID(1)->m_WorldTime;
  for (auto const& message : toClient) {
    // Every cut but the whole message; the type alone and nothing at all included.
    for (int size = 1; size < message->GetSize(); ++size) Feed(m_Hub, 1, 0, *message, size);
  }
  for (auto const& message : toHost) {
    // A reply is whole once it holds the sync ID: the checksum is read as far as it goes.
    int const whole = message == toHost[1] ? 13 : message->GetSize();
    for (int size = 1; size < whole; ++size) Feed(m_Hub, 0, 1, *message, size);
  }
  unsigned nowMajor = 0, nowMinor = 0;
  m_Hub.Controller(1).GetSessionID(nowMajor, nowMinor);
  EXPECT_EQ(nowMajor, major);
  EXPECT_EQ(nowMinor, minor);
  EXPECT_EQ(m_Hub.Controller(1).GetWorld(), world);
  EXPECT_EQ(client->GetQueueSize(), clientQueue);
  EXPECT_FLOAT_EQ(client->GetDispatcherTime(), clientTime);
  EXPECT_EQ(client->GetStatus(), cl_CommandDispatcher::EN_STATUS_RUNNING);
  EXPECT_EQ(server->GetQueueSize(), hostQueue);
  EXPECT_FLOAT_EQ(server->GetDispatcherTime(), hostTime);
  EXPECT_EQ(server->GetOpenFrame(), nullptr);
  EXPECT_FLOAT_EQ(server->GetClientByID(1)->m_WorldTime, reported);
  EXPECT_FALSE(server->GetClientByID(1)->m_OutOfSync);
  EXPECT_EQ(server->GetClientCount(), 2);
  EXPECT_TRUE(cl_CommandServer::GetPendingCheckSums().empty());
  EXPECT_TRUE(m_Hub.m_Queue.empty());  // nothing was answered
  // Whole, each is taken.
  Feed(m_Hub, 1, 0, *toClient[2]);
  m_Hub.Controller(1).GetSessionID(nowMajor, nowMinor);
  EXPECT_EQ(nowMajor, 11u);
  Feed(m_Hub, 0, 1, *toHost[0]);
  EXPECT_NE(server->GetOpenFrame(), nullptr);
}

// A frame's bundle follows its ID; an ID with no room for the bundle within int is damaged.
TEST_F(NetLockstep, AFrameWithoutRoomForItsBundleIsDropped) {
  StartSession(2);
  cl_CommandClient* client = m_Hub.Client(1);
  for (int turn = 0; turn < 2; ++turn) m_Hub.Turn(0.1f);
  m_Hub.m_Queue.clear();
  int const kMax = std::numeric_limits<int>::max();
  struct st_Case {
    int id;
    unsigned char bundle;
    int queued;  // frames the client adds
  } const cases[] = {{kMax, 1, 0}, {kMax, 0, 0}, {kMax - 1, 2, 0}, {kMax - 3, 3, 3}};
  for (st_Case const& c : cases) {
    int const before = client->GetQueueSize();
    Feed(m_Hub, 1, 0, *Message(EN_DMSG_FRAME, [&](cl_NetMessage& m) {
           m << 9.0f << 9.5f << 0.1f << c.bundle;
           cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand(c.id, 90.0f, 0.1f);
           frame->NetSave(m);
         }));
    EXPECT_EQ(client->GetQueueSize() - before, c.queued) << c.id << " bundle " << int(c.bundle);
  }
}

}  // namespace
}  // namespace lockstep
