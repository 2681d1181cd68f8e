// A running multiplayer session over the network's peer-layer end. On top of the layer's player
// IDs it keeps small peer IDs that the host hands out (0 the first host), a table of peers by
// peer ID, the peers announced but not yet numbered, and the session's own messages (net
// message type 1) by which peers learn each other's number and peer info. Every other message is
// the application's: handed to the message handler, or queued for ReceiveMessage.
//
// cl_DPlayNetwork makes it (Host, Connect) and feeds it the layer's events on the calling
// thread, under its handler lock; the session holds a plain pointer back, cleared by Detach when
// the network closes.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "kernel/SmartPointer.h"
#include "network/DPlayPeer.h"
#include "services/Network.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::network {

class cl_DPlayNetwork;
struct st_InternalMessage;

class cl_DPlaySession : public services::i_Session {
  YARVO_DECLARE_CLASS()

 public:
  enum en_PeerEvent {
    EN_PEER_ADDED = 1,
    EN_PEER_REMOVED = 2,
    EN_PEER_INFO_CHANGED = 3,
    EN_BECAME_HOST = 4,
    EN_OTHER_BECAME_HOST = 5
  };
  // Peer IDs stay below this (ready masks elsewhere are 32 bits wide).
  static constexpr int ms_MaxPeers = 32;

  cl_DPlaySession();
  cl_DPlaySession(cl_DPlayNetwork* network, bool isHost);
  ~cl_DPlaySession() override;
  cl_DPlaySession(cl_DPlaySession const&) = delete;
  cl_DPlaySession& operator=(cl_DPlaySession const&) = delete;

  bool IsHost() override { return m_IsHost; }
  bool SetPeerEventHandler(cl_RootRef* receiver, services::tf_PeerEvent handler) override;
  bool SetMessageHandler(cl_RootRef* receiver, services::tf_NetMessage handler) override;
  bool ReceiveMessage(services::i_Peer*& sender,
                      cl_SmartPointer<services::cl_NetMessage>& msg) override;
  // False without a network or when the layer refused the send; the bytes count either way.
  bool SendToAll(services::cl_NetMessage& msg, int hint, int flags) override;
  bool SetSessionInfo(kernel::cl_PropertyHolder* info) override;
  bool SetLocalPeerInfo(kernel::cl_PropertyHolder* info) override;
  int GetPeerCount() override { return static_cast<int>(m_Peers.size()); }
  services::i_Peer* GetPeer(int id) override;
  services::i_Peer* GetHostPeer() override;
  services::i_Peer* GetLocalPeer() override;
  void SetSessionFlags(int flags) override;
  int GetSessionFlags() override { return m_Flags; }
  void DropPeer(services::i_Peer& peer) override;
  void TurnAwayPeer(services::i_Peer& peer) override;
  // The remote end of a joiner's link as the peer layer sees it; false off the host, for the
  // local peer and for a peer of another session.
  bool GetPeerHost(services::i_Peer& peer, kernel::cl_String& host) override;

  // ---- fed by the network ----
  // Numbers `peer` (peerID -1: the host hands out the lowest free one) and enters it in the
  // table; the peer ID, or -1 while the session is closed or the ID is out of range.
  int AddPeer(cl_DPlayPeer& peer, int peerID, bool isLocal);
  // A peer the layer announced before the host numbered it (or the other way round).
  void AddPendingPeer(cl_DPlayPeer& peer);
  // The layer's player left: its table entry empties (peer event 2).
  void RemovePeer(uint32_t player);
  // Bytes from a player; `fromHost` as the layer tells it.
  void OnReceive(uint32_t player, uint8_t const* data, int size, bool fromHost);
  // The layer's new host (peer event 4 here, 5 elsewhere).
  void HostMigration(uint32_t player);
  // True when `msg` is the session's own (type 1), which is then used up.
  bool HandleInternalMessage(cl_DPlayPeer* sender, services::cl_NetMessage& msg, bool fromHost);
  void SampleTraffic();
  // The network is gone.
  void Detach();

  cl_DPlayNetwork* GetNetwork() const { return m_pNetwork; }
  cl_DPlayPeer* FindPeer(uint32_t player) const;
  cl_DPlayPeer* FindPendingPeer(uint32_t player) const;
  std::vector<uint8_t> const& GetSessionInfoBytes() const { return m_SessionInfo; }
  int GetMaxPlayers() const { return m_MaxPlayers; }
  void SetMaxPlayers(int maxPlayers) { m_MaxPlayers = maxPlayers; }
  // Session messages dropped whole: damaged, or claiming what only the host may say.
  int64_t GetDroppedCount() const { return m_Dropped; }

 private:
  struct st_Received {
    cl_SmartPointer<cl_DPlayPeer> sender;  // kept: a peer ID may be handed out again meanwhile
    cl_SmartPointer<services::cl_NetMessage> msg;
    bool fromHost = false;
  };

  void RaisePeerEvent(int event, cl_DPlayPeer& peer);
  void Drop(cl_DPlayPeer* sender, char const* why);
  void OnPeerInfo(cl_DPlayPeer* sender, st_InternalMessage const& message);
  void OnIdentity(st_InternalMessage const& message);
  void OnOtherPeerInfo(st_InternalMessage const& message);
  // To one player, or to all with `to` null.
  void SendPeerInfo(cl_DPlayPeer& about, cl_DPlayPeer* to);
  void SendOtherPeerInfo(cl_DPlayPeer& about, cl_DPlayPeer* to);
  void SendIdentity(cl_DPlayPeer& about, cl_DPlayPeer* to);
  // `whose`: "own" or "other", as the log line says it.
  void SendInfo(st_InternalMessage const& message, cl_DPlayPeer* to, char const* whose);
  bool SendTo(cl_DPlayPeer* to, services::cl_NetMessage& msg);
  // Where a peer that is not the host sends its own info.
  void SendOwnInfoToHost(cl_DPlayPeer& local);
  void RemoveFromSession(services::i_Peer& peer, bool busy);

  cl_DPlayNetwork* m_pNetwork = nullptr;
  bool m_IsHost = false;
  std::vector<cl_SmartPointer<cl_DPlayPeer>> m_Peers;  // by peer ID; empty entries stay
  std::vector<cl_SmartPointer<cl_DPlayPeer>> m_Pending;
  cl_SmartPointer<cl_RootRef> m_spPeerReceiver;
  services::tf_PeerEvent m_PeerHandler = nullptr;
  cl_SmartPointer<cl_RootRef> m_spMessageReceiver;
  services::tf_NetMessage m_MessageHandler = nullptr;
  std::deque<st_Received> m_Queue;
  kernel::i_SimpleSyncObject* m_pQueueLock = nullptr;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spLocalInfo;
  int m_Flags = 0;
  std::vector<uint8_t> m_SessionInfo;
  int m_MaxPlayers = 32;
  cl_SmartPointer<cl_DPlayPeer> m_spLastSender;  // the sender ReceiveMessage handed out last
  int64_t m_Dropped = 0;
};

}  // namespace yarvo::network
