// One player's program of a networked game over the peer session layer: its network, game and
// controller. It does the program's share: dispatcher messages go to the dispatcher, a joiner
// gets the world, the controller hears of a new host. Several players may live in one process
// (in-process back end) or one per process (ENet).
#pragma once

#include <cmath>
#include <map>

#include "../LockstepFixture.h"
#include "network/DPlayNetwork.h"
#include "playcore/CommandClient.h"
#include "playcore/CommandServer.h"
#include "playcore/DispatcherMessages.h"
#include "services/SyncLogger.h"

namespace lockstep {

inline uint64_t Hash(std::vector<unsigned char> const& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

struct st_Player : public yarvo::cl_RootRef {
  using i_Peer = yarvo::services::i_Peer;
  using i_Session = yarvo::services::i_Session;
  using cl_NetMessage = yarvo::services::cl_NetMessage;

  cl_SmartPointer<yarvo::network::cl_DPlayNetwork> m_spNetwork;
  i_Session* m_pSession = nullptr;
  cl_BareGame m_Game;
  cl_SmartPointer<cl_SimulationController> m_spController;
  std::map<int, uint64_t> m_FrameHashes;  // the world after each frame, by frame number
  // The world's bytes after each frame from the frame given on; -1 keeps none.
  int m_KeepWorldsFrom = -1;
  std::map<int, std::vector<unsigned char>> m_Worlds;
  std::map<int, int> m_ReceivedByType;  // dispatcher messages received, by dispatcher type
  std::vector<cl_SmartPointer<i_GameEvent>> m_OtherEvents;  // delivered events but frames
  std::vector<float> m_OtherEventTimes;                     // the world's time at each
  bool m_Alive = true;
  int m_ExtraDraws = 0;  // draws inside the next frames beyond what the world does
  // The synchronisation log records the frames delivered while the world holds the object with
  // this ID (-1: every frame). The log IDs of peers that joined at different times agree only
  // when their logs start in the same frame; the frame after the one whose command made the
  // object is such a frame on every peer, however late each of them runs it.
  int m_SyncWhileObject = -1;

  static bool OnMessage(yarvo::cl_RootRef& receiver, i_Peer& sender, cl_NetMessage& msg) {
    auto& player = static_cast<st_Player&>(receiver);
    if (msg.GetType() == yarvo::playcore::kDispatcherNetMessage && player.m_spController &&
        player.m_spController->GetDispatcher()) {
      if (msg.GetSize() >= 2) ++player.m_ReceivedByType[msg.GetData()[1]];
      player.m_spController->GetDispatcher()->ProcessNetMessage(sender, msg);
    }
    return true;
  }
  static bool OnPeer(yarvo::cl_RootRef& receiver, int event, i_Peer& peer) {
    auto& player = static_cast<st_Player&>(receiver);
    if (!player.m_spController) return true;
    auto* server = yarvo::DynamicCast<cl_CommandServer>(player.m_spController->GetDispatcher());
    if (event == 1 && server && !peer.IsLocal()) {
      // A joiner turned away (the loading slots are busy) gets no world.
      if (server->AddClient(peer)) server->SendWorld(peer);
    }
    if (event == 2 && server) server->RemoveClient(peer);
    if (event == 4 || event == 5) player.m_spController->ChangeSimulationHost(peer);
    return true;
  }

  // The controller of the session type; its dispatcher finds this player's session.
  bool Start(char const* type, bool withWorld) {
    m_Game.SetValueString("SessionType", type);
    m_Game.SetValueFloat("SimulationFrameLength", 0.1f);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->RegisterNode(*m_spNetwork, "\\Network");
    bool const ownSession = core->FindNode("\\Network\\Session") != m_pSession;
    if (ownSession) core->RegisterNode(*m_pSession, "\\Network\\Session");
    m_spController = new cl_SimulationController();
    bool const started = m_spController->Init(&m_Game);
    if (ownSession) core->UnregisterNode(*m_pSession);
    core->UnregisterNode(*m_spNetwork);
    if (!started) return false;
    if (withWorld) {
      cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
      world->SetRenderable(false);
      world->Init();
      world->SetRandomSeed(5);
      m_spController->AttachWorld(*world);
    }
    ReleaseWorldNode();
    m_spController->Enable(0);
    m_pSession->SetMessageHandler(this, &OnMessage);
    m_pSession->SetPeerEventHandler(this, &OnPeer);
    // What arrived while joining (over sockets the host's world may come before the join
    // completes) waits in the session's queue.
    i_Peer* sender = nullptr;
    cl_SmartPointer<cl_NetMessage> msg;
    while (m_pSession->ReceiveMessage(sender, msg)) OnMessage(*this, *sender, *msg);
    return true;
  }
  // Several worlds live in one process here: none keeps the core node "\World".
  static void ReleaseWorldNode() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    while (core->FindNode("\\World")) core->UnregisterNode("\\World");
  }
  // The network's events only (messages reach the dispatcher; its clock stands).
  void Listen() {
    m_spNetwork->Update();
    ReleaseWorldNode();
  }
  // One turn of the program: the network's events, then the idle event and what it raised.
  void Turn(float elapsed) {
    if (!m_Alive) return;
    Listen();
    if (!m_spController) return;
    m_spController->Idle(elapsed);
    while (!m_Game.m_Events.empty()) {
      cl_SmartPointer<i_GameEvent> event = m_Game.m_Events.front();
      m_Game.m_Events.pop_front();
      auto* frame = yarvo::DynamicCast<cl_PhysicsFrameEvent>(event.Get());
      // As the game's event dispatcher does: draws record while a physics frame is delivered.
      auto* sync = yarvo::services::cl_SyncLogger::GetInstance();
      int const number = frame ? static_cast<int>(std::lround(frame->m_Time / 0.1f)) : -1;
      if (frame && Records()) sync->SetActive(yarvo::services::cl_SyncLogger::IsGlobalActive());
      m_spController->ProcessEvent(*event);
      if (frame && m_ExtraDraws > 0 && m_spController->GetWorld()) {
        m_spController->GetWorld()->WorldRand(1000, "extra", 1);
        --m_ExtraDraws;
      }
      sync->SetActive(false);
      if (frame && m_spController->GetWorld()) {
        std::vector<unsigned char> bytes = WorldBytes(*m_spController->GetWorld());
        m_FrameHashes[number] = Hash(bytes);
        if (m_KeepWorldsFrom >= 0 && number >= m_KeepWorldsFrom)
          m_Worlds[number] = std::move(bytes);
      } else if (!frame) {
        m_OtherEvents.push_back(event);
        m_OtherEventTimes.push_back(
            m_spController->GetWorld() ? m_spController->GetWorld()->GetTimeIndex() : -1.0f);
      }
    }
  }
  // Whether the next frame enters the synchronisation log: a question of the world's state
  // between frames, which is the same on every peer.
  bool Records() const {
    if (m_SyncWhileObject < 0) return true;
    cl_SimWorld* world = m_spController->GetWorld();
    return world && world->GetObjectByID(m_SyncWhileObject);
  }
  // The program ends: the session lets go of the handlers (which hold this player), the
  // controller and the network close.
  void Stop() {
    if (m_pSession) {
      m_pSession->SetMessageHandler(nullptr, nullptr);
      m_pSession->SetPeerEventHandler(nullptr, nullptr);
    }
    if (m_spController) m_spController->Exit();
    m_spController = nullptr;
    if (m_spNetwork) m_spNetwork->Close();
    m_pSession = nullptr;
  }
};

}  // namespace lockstep
