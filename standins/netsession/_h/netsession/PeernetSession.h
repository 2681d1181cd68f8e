// The session and peers the game's network interfaces see, over one peernet end. The peer
// table is indexed by the seat the host handed out, so every player numbers the peers alike and
// a new host keeps its number. Owned by cl_PeernetNetwork, which feeds it the layer's events on
// the main thread.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "kernel/WeakPointer.h"
#include "peernet/Peernet.h"
#include "services/Network.h"

namespace yarvo::netsession {

class cl_PeernetSession;

class cl_PeernetPeer : public services::i_Peer {
  YARVO_DECLARE_CLASS()

 public:
  cl_PeernetPeer() = default;
  cl_PeernetPeer(cl_PeernetSession* session, platform::peernet::t_PlayerId player, int id,
                 bool local);

  double GetLatency() override;
  bool IsHost() override;
  bool IsLocal() override { return m_Local; }
  int GetPeerID() override { return m_ID; }
  bool Send(services::cl_NetMessage& msg, int hint, int flags) override;
  kernel::cl_PropertyHolder* GetInfo() override { return m_spInfo; }
  bool GetAddress(kernel::cl_String& address) override;
  double GetStatistic(char const* name) override;
  void SetPeerID(int id) override { m_ID = id; }

  platform::peernet::t_PlayerId GetPlayer() const { return m_Player; }
  void SetInfo(kernel::cl_PropertyHolder* info) { m_spInfo = info; }
  // The session is gone: the peer answers as one without a network.
  void Detach() { m_pSession = nullptr; }

 private:
  cl_PeernetSession* m_pSession = nullptr;
  platform::peernet::t_PlayerId m_Player = 0;
  int m_ID = -1;
  bool m_Local = false;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spInfo;
};

class cl_PeernetSession : public services::i_Session {
  YARVO_DECLARE_CLASS()

 public:
  cl_PeernetSession() = default;
  explicit cl_PeernetSession(platform::peernet::i_Peernet* net);
  ~cl_PeernetSession() override;

  bool IsHost() override;
  bool SetPeerEventHandler(cl_RootRef* receiver, services::tf_PeerEvent handler) override;
  bool SetMessageHandler(cl_RootRef* receiver, services::tf_NetMessage handler) override;
  bool ReceiveMessage(services::i_Peer*& sender,
                      cl_SmartPointer<services::cl_NetMessage>& msg) override;
  bool SendToAll(services::cl_NetMessage& msg, int hint, int flags) override;
  bool SetSessionInfo(kernel::cl_PropertyHolder* info) override;
  bool SetLocalPeerInfo(kernel::cl_PropertyHolder* info) override;
  int GetPeerCount() override { return static_cast<int>(m_Peers.size()); }
  services::i_Peer* GetPeer(int id) override;
  services::i_Peer* GetHostPeer() override;
  services::i_Peer* GetLocalPeer() override;
  void SetSessionFlags(int flags) override;
  int GetSessionFlags() override;
  void DropPeer(services::i_Peer& peer) override;
  void TurnAwayPeer(services::i_Peer& peer) override;

  // One event of the layer: peers come and go (peer events 1 and 2), the host changes (4 when
  // it is us, 5 otherwise), messages are queued or handed to the message handler.
  void OnEvent(platform::peernet::st_Event& event);
  // The layer end the session speaks through; null once the network closed it.
  platform::peernet::i_Peernet* GetNet() const { return m_pNet; }
  void Detach();
  cl_PeernetPeer* FindPeer(platform::peernet::t_PlayerId player) const;

 private:
  void RaisePeerEvent(int event, cl_PeernetPeer& peer);
  void Remove(services::i_Peer& peer, platform::peernet::en_Removal why);

  platform::peernet::i_Peernet* m_pNet = nullptr;
  std::vector<cl_SmartPointer<cl_PeernetPeer>> m_Peers;  // by seat; empty slots stay
  cl_SmartPointer<cl_RootRef> m_spPeerReceiver;
  services::tf_PeerEvent m_PeerHandler = nullptr;
  cl_SmartPointer<cl_RootRef> m_spMessageReceiver;
  services::tf_NetMessage m_MessageHandler = nullptr;
  std::deque<std::pair<cl_SmartPointer<cl_PeernetPeer>, cl_SmartPointer<services::cl_NetMessage>>>
      m_Received;
  cl_SmartPointer<cl_PeernetPeer> m_spLastSender;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spSessionInfo;
};

}  // namespace yarvo::netsession
