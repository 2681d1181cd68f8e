// Several peers of a networked game in one test process, over a session of our own that the
// test pumps by hand: every send is queued and delivered, in order, by Pump; the round trip is
// settable and a peer can be killed (the oldest remaining peer becomes host). Each peer is a
// controller on its own bare game; its dispatcher finds its own session at "\Network\Session"
// while it is made.
#pragma once

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LockstepFixture.h"
#include "kernel/ClassRegistrar.h"
#include "playcore/CommandClient.h"
#include "playcore/CommandServer.h"
#include "playcore/DispatcherMessages.h"
#include "services/Network.h"

namespace lockstep {

using yarvo::services::cl_NetMessage;
using yarvo::services::i_Peer;
using yarvo::services::i_Session;

class cl_LoopHub;

// Peer `m_ID` as the session of peer `m_Owner` sees it.
class cl_LoopPeer : public i_Peer {
 public:
  cl_LoopPeer(cl_LoopHub* hub, int owner, int id) : m_pHub(hub), m_Owner(owner), m_ID(id) {}
  char const* NameOfClass() const override { return "cl_LoopPeer"; }
  double GetLatency() override;
  bool IsHost() override;
  bool IsLocal() override { return m_ID == m_Owner; }
  int GetPeerID() override { return m_ID; }
  bool Send(cl_NetMessage& msg, int hint, int flags) override;
  yarvo::kernel::cl_PropertyHolder* GetInfo() override { return nullptr; }
  bool GetAddress(yarvo::kernel::cl_String&) override { return false; }
  double GetStatistic(char const*) override { return 0.0; }
  void SetPeerID(int) override {}

  cl_LoopHub* m_pHub;
  int m_Owner;
  int m_ID;
};

class cl_LoopSession : public i_Session {
 public:
  cl_LoopSession(cl_LoopHub* hub, int owner) : m_pHub(hub), m_Owner(owner) {}
  char const* NameOfClass() const override { return "cl_LoopSession"; }
  bool IsHost() override;
  bool SetPeerEventHandler(yarvo::cl_RootRef*, yarvo::services::tf_PeerEvent) override {
    return true;
  }
  bool SetMessageHandler(yarvo::cl_RootRef*, yarvo::services::tf_NetMessage) override {
    return true;
  }
  bool ReceiveMessage(i_Peer*&, cl_SmartPointer<cl_NetMessage>&) override { return false; }
  bool SendToAll(cl_NetMessage& msg, int hint, int flags) override;
  bool SetSessionInfo(yarvo::kernel::cl_PropertyHolder*) override { return true; }
  bool SetLocalPeerInfo(yarvo::kernel::cl_PropertyHolder*) override { return true; }
  int GetPeerCount() override;
  i_Peer* GetPeer(int id) override;
  i_Peer* GetHostPeer() override;
  i_Peer* GetLocalPeer() override { return GetPeer(m_Owner); }
  void SetSessionFlags(int flags) override { m_Flags = flags; }
  int GetSessionFlags() override { return m_Flags; }
  void DropPeer(i_Peer& peer) override;
  bool GetPeerHost(i_Peer& peer, yarvo::kernel::cl_String& host) override {
    auto found = m_Hosts.find(peer.GetPeerID());
    if (found == m_Hosts.end()) return false;
    host = found->second.c_str();
    return true;
  }

  cl_LoopHub* m_pHub;
  int m_Owner;
  int m_Flags = 0;
  std::map<int, std::string> m_Hosts;  // where the peers' links come from, by peer ID
  std::vector<cl_SmartPointer<cl_LoopPeer>> m_Peers;
};

class cl_LoopNetwork : public yarvo::services::i_Network {
 public:
  char const* NameOfClass() const override { return "cl_LoopNetwork"; }
  i_Session* Host(yarvo::kernel::cl_PropertyHolder&, yarvo::kernel::cl_PropertyHolder&) override {
    return nullptr;
  }
  i_Session* Connect(yarvo::kernel::cl_PropertyHolder&) override { return nullptr; }
  bool Init(int) override { return true; }
  void Close() override {}
  bool EnumHosts(yarvo::kernel::cl_PropertyHolder&,
                 std::vector<cl_SmartPointer<yarvo::kernel::cl_PropertyHolder>>&) override {
    return false;
  }
  bool Update() override { return true; }
};

class cl_LoopHub {
 public:
  struct st_Member {
    bool m_Alive = true;
    cl_SmartPointer<cl_LoopNetwork> m_spNetwork;
    cl_SmartPointer<cl_LoopSession> m_spSession;
    // Held by count: a test may file it in the core's node tree, which counts its holders.
    cl_SmartPointer<cl_BareGame> m_pGame;
    cl_SmartPointer<cl_SimulationController> m_spController;
    int m_Received = 0;  // dispatcher messages handed to it
    // A hash of the world after each frame it ran, by frame number (frame time / 0.1).
    std::map<int, uint64_t> m_FrameHashes;
    std::vector<cl_SmartPointer<i_GameEvent>> m_OtherEvents;  // delivered events but frames
    std::vector<float> m_OtherEventTimes;                     // the world's time at each
  };
  struct st_Packet {
    int m_From;
    int m_To;
    std::vector<unsigned char> m_Bytes;
  };

  // A new member; its ID is its position.
  int Join() {
    auto member = std::make_unique<st_Member>();
    int const id = static_cast<int>(m_Members.size());
    member->m_spNetwork = new cl_LoopNetwork();
    member->m_spSession = new cl_LoopSession(this, id);
    member->m_pGame = new cl_BareGame();
    m_Members.push_back(std::move(member));
    for (int owner = 0; owner <= id; ++owner) {
      auto& peers = m_Members[owner]->m_spSession->m_Peers;
      while (static_cast<int>(peers.size()) <= id) {
        peers.emplace_back(new cl_LoopPeer(this, owner, static_cast<int>(peers.size())));
      }
    }
    return id;
  }
  bool IsAlive(int id) const {
    return id >= 0 && id < static_cast<int>(m_Members.size()) && m_Members[id]->m_Alive;
  }
  st_Member& operator[](int id) { return *m_Members[id]; }
  int Size() const { return static_cast<int>(m_Members.size()); }

  // Makes the member's controller of the session type; its dispatcher finds the member's
  // session while it is made. Without `withSession` no session node exists. The world is of
  // the class registered under `worldClass` (a game's world), else the framework's own.
  cl_SimulationController* Start(int id, char const* type, bool withWorld = true,
                                 bool withSession = true, char const* worldClass = nullptr) {
    Enter(id);
    st_Member& member = *m_Members[id];
    cl_BareGame& game = *member.m_pGame;
    game.SetValueString("SessionType", type);
    game.SetValueFloat("SimulationFrameLength", 0.1f);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (withSession) {
      core->RegisterNode(*member.m_spNetwork, "\\Network");
      core->RegisterNode(*member.m_spSession, "\\Network\\Session");
    }
    member.m_spController = new cl_SimulationController();
    member.m_spController->SetName("SimulationController");
    bool const started = member.m_spController->Init(&game);
    if (withSession) {
      core->UnregisterNode(*member.m_spSession);
      core->UnregisterNode(*member.m_spNetwork);
    }
    if (!started) return nullptr;
    if (withWorld) {
      cl_SmartPointer<cl_SimWorld> world = MakeWorld(worldClass);
      if (!world) return nullptr;
      world->SetRenderable(false);
      world->Init();
      world->SetRandomSeed(77);
      member.m_spController->AttachWorld(*world);
      ReleaseWorldNode();
    }
    member.m_spController->Enable(0);
    return member.m_spController;
  }
  cl_SimulationController& Controller(int id) { return *m_Members[id]->m_spController; }
  cl_CommandServer* Server(int id) {
    return yarvo::DynamicCast<cl_CommandServer>(m_Members[id]->m_spController->GetDispatcher());
  }
  cl_CommandClient* Client(int id) {
    return yarvo::DynamicCast<cl_CommandClient>(m_Members[id]->m_spController->GetDispatcher());
  }
  i_Peer& PeerOf(int owner, int id) { return *m_Members[owner]->m_spSession->m_Peers[id]; }

  static cl_SmartPointer<cl_SimWorld> MakeWorld(char const* worldClass) {
    if (!worldClass) return new cl_SimWorld();
    yarvo::st_ObjectCreateStruct* cs = yarvo::cl_ClassRegistrar::FindCreateStruct(worldClass);
    yarvo::cl_Root* made = cs && cs->m_CreateFunc ? cs->m_CreateFunc() : nullptr;
    cl_SmartPointer<cl_SimWorld> world = yarvo::DynamicCast<cl_SimWorld>(made);
    if (!world) delete made;
    return world;
  }
  // Before a member acts (its start, its turn, a delivery to it): for tests whose peers each
  // keep something the process holds once, such as the game at "\Application\Game".
  void Enter(int id) {
    if (m_OnEnter) m_OnEnter(id);
  }

  // Several worlds live in one process here: none keeps the core node "\World" (a second one
  // would be filed below the first).
  static void ReleaseWorldNode() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
  }

  void Post(int from, int to, cl_NetMessage& msg) {
    if (!IsAlive(from) || !IsAlive(to) || from == to) return;
    m_Queue.push_back({from, to, {msg.GetData(), msg.GetData() + msg.GetSize()}});
    if (msg.GetSize() >= 5) {
      int32_t type = 0;
      std::memcpy(&type, msg.GetData() + 1, 4);
      ++m_SentByType[type];
    }
  }
  // Delivers what is queued, and what that makes the peers send, up to `rounds` times over.
  void Pump(int rounds = 8) {
    for (int round = 0; round < rounds && !m_Queue.empty(); ++round) {
      std::deque<st_Packet> now;
      now.swap(m_Queue);
      for (st_Packet& packet : now) {
        if (!IsAlive(packet.m_To) || !IsAlive(packet.m_From)) continue;
        if (m_Holds && m_Holds(packet)) {
          m_Held.push_back(std::move(packet));
          continue;
        }
        st_Member& member = *m_Members[packet.m_To];
        Enter(packet.m_To);
        cl_NetMessage msg(packet.m_Bytes.data(), static_cast<int>(packet.m_Bytes.size()), true);
        if (msg.GetType() != yarvo::playcore::kDispatcherNetMessage || !member.m_spController)
          continue;
        ++member.m_Received;
        member.m_spController->GetDispatcher()->ProcessNetMessage(
            PeerOf(packet.m_To, packet.m_From), msg);
        ReleaseWorldNode();
      }
    }
  }
  // One turn on every living member (the idle event, then the events it raised, noting the
  // world after every frame), then delivery.
  void Turn(float elapsed) {
    for (int id = 0; id < Size(); ++id) {
      st_Member* member = m_Members[id].get();
      if (!member->m_Alive || !member->m_spController) continue;
      Enter(id);
      cl_SimulationController& controller = *member->m_spController;
      cl_BareGame& game = *member->m_pGame;
      controller.Idle(elapsed);
      while (!game.m_Events.empty()) {
        cl_SmartPointer<i_GameEvent> event = game.m_Events.front();
        game.m_Events.pop_front();
        controller.ProcessEvent(*event);
        auto* frame = yarvo::DynamicCast<cl_PhysicsFrameEvent>(event.Get());
        if (frame && m_HashFrames && controller.GetWorld()) {
          member->m_FrameHashes[static_cast<int>(std::lround(frame->m_Time / 0.1f))] =
              Hash(WorldBytes(*controller.GetWorld()));
        } else if (!frame) {
          member->m_OtherEvents.push_back(event);
          member->m_OtherEventTimes.push_back(
              controller.GetWorld() ? controller.GetWorld()->GetTimeIndex() : -1.0f);
        }
      }
    }
    Pump();
  }
  static uint64_t Hash(std::vector<unsigned char> const& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
  }
  // The member leaves at once, with what it had not yet delivered; the oldest remaining member
  // becomes host when it was the host.
  void Kill(int id) {
    m_Members[id]->m_Alive = false;
    std::deque<st_Packet> kept;
    for (st_Packet& packet : m_Queue) {
      if (packet.m_From != id && packet.m_To != id) kept.push_back(std::move(packet));
    }
    m_Queue.swap(kept);
    if (m_Host == id) {
      m_Host = -1;
      for (int other = 0; other < Size() && m_Host < 0; ++other) {
        if (IsAlive(other)) m_Host = other;
      }
    }
  }
  void TearDown() {
    for (auto& member : m_Members) {
      if (member->m_spController) member->m_spController->Exit();
      member->m_spController = nullptr;
    }
  }

  std::function<void(int)> m_OnEnter;
  int m_Host = 0;
  float m_RoundTrip = 0.0f;
  bool m_HashFrames = false;
  std::map<int, int> m_SentByType;  // dispatcher messages sent, by dispatcher message type
  std::vector<int> m_Dropped;       // members the host dropped from the session
  std::deque<st_Packet> m_Queue;
  // Packets the test holds back (a late link) until it releases them, in order, ahead of the rest.
  std::function<bool(st_Packet const&)> m_Holds;
  std::deque<st_Packet> m_Held;
  void ReleaseHeld() {
    m_Holds = nullptr;
    m_Queue.insert(m_Queue.begin(), std::make_move_iterator(m_Held.begin()),
                   std::make_move_iterator(m_Held.end()));
    m_Held.clear();
  }
  std::vector<std::unique_ptr<st_Member>> m_Members;
};

inline double cl_LoopPeer::GetLatency() { return m_pHub->m_RoundTrip; }
inline bool cl_LoopPeer::IsHost() { return m_pHub->m_Host == m_ID; }
inline bool cl_LoopPeer::Send(cl_NetMessage& msg, int, int) {
  m_pHub->Post(m_Owner, m_ID, msg);
  return true;
}
inline bool cl_LoopSession::IsHost() { return m_pHub->m_Host == m_Owner; }
inline bool cl_LoopSession::SendToAll(cl_NetMessage& msg, int, int) {
  for (int id = 0; id < m_pHub->Size(); ++id) m_pHub->Post(m_Owner, id, msg);
  return true;
}
inline int cl_LoopSession::GetPeerCount() { return static_cast<int>(m_Peers.size()); }
inline i_Peer* cl_LoopSession::GetPeer(int id) {
  if (id < 0 || id >= static_cast<int>(m_Peers.size()) || !m_pHub->IsAlive(id)) return nullptr;
  return m_Peers[id];
}
inline i_Peer* cl_LoopSession::GetHostPeer() { return GetPeer(m_pHub->m_Host); }
inline void cl_LoopSession::DropPeer(i_Peer& peer) {
  m_pHub->m_Dropped.push_back(peer.GetPeerID());
  m_pHub->Kill(peer.GetPeerID());
}

}  // namespace lockstep
