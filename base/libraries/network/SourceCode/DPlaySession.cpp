/*
 * Keeps the members of a session: a table in which a peer's number is its index, and a list of
 * pending peers that lack either a number from the host or the layer's report of them. The host
 * numbers joiners and tells everybody through internal messages; the other ends fill their tables
 * from those. Incoming data enters at OnReceive and goes straight to the message handler, or into
 * a queue that ReceiveMessage empties; internal messages are consumed on both ways. The network is
 * a plain pointer that Detach clears, and each use has to allow for null.
 */
#include "network/DPlaySession.h"

#include "InternalMessage.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SyncObjects.h"
#include "network/DPlayNetwork.h"
#include "network/NetworkHelper.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace yarvo::network {

YARVO_IMPLEMENT_CLASS(cl_DPlaySession, services::i_Session, 0)

namespace {

services::cl_LogSystem* DPlaySessionLog() { return services::cl_LogSystem::GetInstance(); }

// The session's own messages are guaranteed; the hint says they are urgent.
constexpr int kInternalHint = 1;
// This is the bit cl_DPlayNetwork::Send tests to ask for guaranteed delivery.
constexpr int kGuaranteed = 1;

}  // namespace

cl_DPlaySession::cl_DPlaySession() {
  m_pQueueLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  DPlaySessionLog()->LogWarning("#W cl_DPlayNetwork : Init Session");
}

cl_DPlaySession::cl_DPlaySession(cl_DPlayNetwork* network, bool isHost)
    : m_pNetwork(network), m_IsHost(isHost) {
  m_pQueueLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  DPlaySessionLog()->LogWarning("#W cl_DPlayNetwork : Init Session Host: %i", isHost ? 1 : 0);
}

cl_DPlaySession::~cl_DPlaySession() {
  // Peers can be held by others and outlive the session, so their plain pointers to it are cleared
  // before it goes.
  Detach();
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pQueueLock);
}

// Pending peers carry the same pointers as numbered ones, so both lists are walked. The peers stay
// in the table and can still be looked up.
void cl_DPlaySession::Detach() {
  for (auto& peer : m_Peers)
    if (peer) peer->Detach();
  for (auto& peer : m_Pending)
    if (peer) peer->Detach();
  m_pNetwork = nullptr;
}

bool cl_DPlaySession::SetPeerEventHandler(cl_RootRef* receiver, services::tf_PeerEvent handler) {
  m_spPeerReceiver = receiver;
  m_PeerHandler = handler;
  return true;
}

// Setting a handler and a receiver switches delivery over to OnReceive. Messages queued before
// that stay in the queue until ReceiveMessage takes them.
bool cl_DPlaySession::SetMessageHandler(cl_RootRef* receiver, services::tf_NetMessage handler) {
  m_spMessageReceiver = receiver;
  m_MessageHandler = handler;
  return true;
}

// The lock covers only the taking of a record. Internal messages can send and raise events, and
// that runs without the lock. In a session without a message handler, internal messages of
// numbered peers are acted on only here, so it has to be called regularly even if no data is
// expected.
bool cl_DPlaySession::ReceiveMessage(services::i_Peer*& sender,
                                     cl_SmartPointer<services::cl_NetMessage>& msg) {
  for (;;) {
    st_Received record;
    {
      kernel::cl_SingleLock lock(m_pQueueLock, true);
      if (m_Queue.empty()) return false;
      record = std::move(m_Queue.front());
      m_Queue.pop_front();
    }
    if (HandleInternalMessage(record.sender, *record.msg, record.fromHost)) continue;
    // The sender stays alive until the next message is taken, even when it has left.
    m_spLastSender = record.sender;
    sender = m_spLastSender;
    msg = record.msg;
    return true;
  }
}

bool cl_DPlaySession::SendToAll(services::cl_NetMessage& msg, int hint, int flags) {
  if (!m_pNetwork) return false;
  bool const sent = m_pNetwork->Send(0, -1, msg, hint, flags);
  uint32_t const bytes = static_cast<uint32_t>(msg.GetSize()) + kMessageOverhead;
  // Counted for each remote peer in the table, whether or not the layer took the message.
  for (auto& peer : m_Peers)
    if (peer && !peer->IsLocal()) peer->CountSent(bytes);
  return sent;
}

// Null is written as an empty set of properties, so there is always a stream to publish. Info that
// gives the same bytes as before is not published again.
bool cl_DPlaySession::SetSessionInfo(kernel::cl_PropertyHolder* info) {
  services::cl_MemStream stream;
  if (info) {
    cl_NetworkHelper::WritePropertyStream(*info, stream);
  } else {
    cl_NetworkHelper::WritePropertyStream(kernel::cl_PropertyHolder(), stream);
  }
  std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
  if (!m_SessionInfo.empty() && bytes == m_SessionInfo) return true;
  m_SessionInfo = std::move(bytes);
  // Before hosting the layer has no session to publish it in; Host passes it itself.
  if (m_pNetwork && m_IsHost) m_pNetwork->PublishSessionInfo(m_SessionInfo);
  return true;
}

bool cl_DPlaySession::SetLocalPeerInfo(kernel::cl_PropertyHolder* info) {
  // Kept even when no local peer is numbered yet: AddPeer then hands it over and sends it once the
  // number is known.
  m_spLocalInfo = info
                      ? CopyInfo(*info)
                      : cl_SmartPointer<kernel::cl_PropertyHolder>(new kernel::cl_PropertyHolder());
  auto* local = static_cast<cl_DPlayPeer*>(GetLocalPeer());
  if (!local) return true;
  local->GiveInfo(*m_spLocalInfo);
  // Sent every time, changed or not: a peer that missed it gets it again.
  if (m_IsHost) {
    SendPeerInfo(*local, nullptr);
  } else {
    SendOwnInfoToHost(*local);
  }
  return true;
}

// Null is also a normal answer inside the range, because peers that left leave holes in the table.
services::i_Peer* cl_DPlaySession::GetPeer(int id) {
  if (id < 0 || id >= static_cast<int>(m_Peers.size())) return nullptr;
  return m_Peers[static_cast<size_t>(id)];
}

services::i_Peer* cl_DPlaySession::GetHostPeer() {
  for (auto& peer : m_Peers)
    if (peer && peer->IsHost()) return peer;
  return nullptr;
}

services::i_Peer* cl_DPlaySession::GetLocalPeer() {
  for (auto& peer : m_Peers)
    if (peer && peer->IsLocal()) return peer;
  return nullptr;
}

// The flags are kept with or without a network, since AddPeer reads them here. The layer is told
// only by the host, and only of bit 0.
void cl_DPlaySession::SetSessionFlags(int flags) {
  m_Flags = flags;
  if (m_pNetwork && m_pNetwork->GetEnd() && m_IsHost) m_pNetwork->GetEnd()->SetClosed(flags & 1);
}

void cl_DPlaySession::DropPeer(services::i_Peer& peer) { RemoveFromSession(peer, false); }

void cl_DPlaySession::TurnAwayPeer(services::i_Peer& peer) { RemoveFromSession(peer, true); }

bool cl_DPlaySession::GetPeerHost(services::i_Peer& peer, kernel::cl_String& host) {
  host = "";
  auto* own = yarvo::DynamicCast<cl_DPlayPeer>(&peer);
  platform::peernet::i_Peernet* end = m_pNetwork ? m_pNetwork->GetEnd() : nullptr;
  // The last test asks whether the peer still sits in the table: a caller may hold one that has
  // left, and its player ID would no longer be good for a lookup.
  if (!m_IsHost || !own || own->IsLocal() || !end || FindPeer(own->GetPlayerID()) != own)
    return false;
  std::string text;
  int port = 0;
  if (!end->GetAddress(own->GetPlayerID(), text, port) || text.empty()) return false;
  host = text.c_str();
  return true;
}

void cl_DPlaySession::RemoveFromSession(services::i_Peer& peer, bool busy) {
  auto* own = yarvo::DynamicCast<cl_DPlayPeer>(&peer);
  if (!m_IsHost || !own || !m_pNetwork) return;
  if (!m_pNetwork->RemovePlayer(own->GetPlayerID(), busy))
    DPlaySessionLog()->LogWarning("@network #W cl_DPlaySession : peer %i could not be removed",
                                  own->GetPeerID());
}

// The table keeps the reference. Callers that go on to raise events wrap the result, because a
// handler may cause the peer to be removed.
cl_DPlayPeer* cl_DPlaySession::FindPeer(uint32_t player) const {
  for (auto const& peer : m_Peers)
    if (peer && peer->GetPlayerID() == player) return peer;
  return nullptr;
}

cl_DPlayPeer* cl_DPlaySession::FindPendingPeer(uint32_t player) const {
  for (auto const& peer : m_Pending)
    if (peer && peer->GetPlayerID() == player) return peer;
  return nullptr;
}

void cl_DPlaySession::RaisePeerEvent(int event, cl_DPlayPeer& peer) {
  // The handler may let go of the session or the peer: both live until it returns.
  cl_SmartPointer<cl_DPlaySession> self(GetRefCnt() > 0 ? this : nullptr);
  cl_SmartPointer<cl_DPlayPeer> held(&peer);
  cl_SmartPointer<cl_RootRef> receiver(m_spPeerReceiver);
  if (m_PeerHandler && receiver) m_PeerHandler(*receiver, event, peer);
}

// With -1 the host picks the number and announces it; any other value is a number the host has
// already given out. Returns the number used, or -1 when the session is locked or the number is
// out of range.
int cl_DPlaySession::AddPeer(cl_DPlayPeer& peer, int peerID, bool isLocal) {
  if (m_Flags & 1) return -1;
  cl_SmartPointer<cl_DPlayPeer> held(&peer);
  bool const assigned = peerID == -1;
  if (assigned) {
    // Peer ID 0 names the first host only: once the table holds anybody, a hole at 0 is the
    // host that left, and a joiner numbered 0 would pass for the host everywhere.
    size_t index = m_Peers.empty() ? 0 : 1;
    while (index < m_Peers.size() && m_Peers[index]) ++index;
    // An empty table gives 0. With 0 and 2 taken the joiner gets 1. When the host at 0 has left
    // and 1 is taken, it gets 2.
    peerID = static_cast<int>(index);
  }
  // The number may come from a message, so it is checked before it sizes the table.
  if (peerID < 0 || peerID >= ms_MaxPeers) {
    DPlaySessionLog()->LogWarning("@network #W cl_DPlaySession : no room for DPID:%u (peer ID %i)",
                                  peer.GetPlayerID(), peerID);
    return -1;
  }
  // Numbers can arrive in any order: 3 coming first makes a table of four with three empty
  // entries, which is why the loops here test for null.
  if (static_cast<size_t>(peerID) >= m_Peers.size())
    m_Peers.resize(static_cast<size_t>(peerID) + 1);
  peer.SetPending(false);
  if (m_Peers[peerID] && m_Peers[peerID] != &peer) m_Peers[peerID]->Detach();
  m_Peers[peerID] = &peer;
  peer.SetPeerID(peerID);
  peer.SetLocal(isLocal);
  if (peerID == 0) peer.SetHost(true);

  // If 0 and 1 are present and 2 joins, 2 is sent the identities of 0 and 1, and then the identity
  // of 2 goes to everybody. A joiner's own end needs that one too, to move its local peer from
  // pending into the table.
  if (assigned) {
    // The newcomer learns everybody's number, then everybody learns the newcomer's.
    for (auto& other : m_Peers)
      if (other && other != &peer) SendIdentity(*other, &peer);
    SendIdentity(peer, nullptr);
  }
  if (isLocal) {
    if (m_spLocalInfo) {
      peer.GiveInfo(*m_spLocalInfo);
      if (m_IsHost) {
        SendPeerInfo(peer, nullptr);
      } else {
        SendOwnInfoToHost(peer);
      }
    }
  } else if (m_IsHost) {
    // Infos were sent around when they changed, which the newcomer missed, so the host repeats
    // those it holds, pending peers included.
    for (auto& other : m_Peers)
      if (other && other != &peer && other->HasInfo()) SendOtherPeerInfo(*other, &peer);
    for (auto& other : m_Pending)
      if (other && other != &peer && other->HasInfo()) SendOtherPeerInfo(*other, &peer);
  }
  // Raised last, when the peer can be found by its number and the identities are on their way, so
  // that a handler can use it at once.
  RaisePeerEvent(EN_PEER_ADDED, peer);
  DPlaySessionLog()->LogInfo("@network Add peer : DPID:%i ID: %i",
                             static_cast<int>(peer.GetPlayerID()), peerID);
  return peerID;
}

// The layer's report of a player and the host's identity message can come in either order.
// Whichever is first leaves a pending object, and the second one completes it and moves it into
// the table.
void cl_DPlaySession::AddPendingPeer(cl_DPlayPeer& peer) {
  cl_SmartPointer<cl_DPlayPeer> held(&peer);
  DPlaySessionLog()->LogInfo("@network Add pending peer : DPID:%i",
                             static_cast<int>(peer.GetPlayerID()));
  for (size_t i = 0; i < m_Pending.size(); ++i) {
    cl_SmartPointer<cl_DPlayPeer> older(m_Pending[i]);
    if (!older || older->GetPlayerID() != peer.GetPlayerID()) continue;
    // The host numbered it first: the older object stays, with the layer's local flag.
    m_Pending[i] = m_Pending.back();
    m_Pending.pop_back();
    AddPeer(*older, older->GetPeerID(), peer.IsLocal());
    peer.Detach();
    return;
  }
  peer.SetPending(true);
  m_Pending.push_back(&peer);
}

// The entry is emptied and not erased, since erasing would shift the others and change their
// numbers. The loop must end after the event: its handler may have changed the table being walked.
void cl_DPlaySession::RemovePeer(uint32_t player) {
  for (auto& entry : m_Peers) {
    if (!entry || entry->GetPlayerID() != player) continue;
    cl_SmartPointer<cl_DPlayPeer> peer(entry);
    entry = nullptr;
    DPlaySessionLog()->LogInfo("@network Remove peer : DPID:%i ID: %i", static_cast<int>(player),
                               peer->GetPeerID());
    RaisePeerEvent(EN_PEER_REMOVED, *peer);
    return;
  }
}

void cl_DPlaySession::OnReceive(uint32_t player, uint8_t const* data, int size, bool fromHost) {
  if (!data || size < 1) return;
  // Incoming bytes are counted for the local peer as the one receiving, not for the sender.
  if (auto* local = static_cast<cl_DPlayPeer*>(GetLocalPeer()))
    local->CountReceived(static_cast<uint32_t>(size) + kMessageOverhead);
  cl_SmartPointer<cl_DPlayPeer> sender(FindPeer(player));
  if (sender) {
    if (m_MessageHandler && m_spMessageReceiver) {
      services::cl_NetMessage msg(data, size, false);
      if (!msg.IsValid()) return;
      if (HandleInternalMessage(sender, msg, fromHost)) return;
      cl_SmartPointer<cl_RootRef> receiver(m_spMessageReceiver);
      m_MessageHandler(*receiver, *sender, msg);
      return;
    }
    // A queued message outlives this call while the data belongs to the event, so it needs bytes
    // of its own.
    cl_SmartPointer<services::cl_NetMessage> copy(new services::cl_NetMessage(data, size, true));
    if (!copy->IsValid()) return;
    kernel::cl_SingleLock lock(m_pQueueLock, true);
    // Whether the sender was host is stored as it was on arrival, because the host may change
    // before the message is taken.
    m_Queue.push_back({sender, copy, fromHost});
    return;
  }
  sender = FindPendingPeer(player);
  if (sender) {
    // A peer not numbered yet may only speak the session's own messages.
    services::cl_NetMessage msg(data, size, false);
    if (msg.IsValid()) HandleInternalMessage(sender, msg, fromHost);
    return;
  }
  DPlaySessionLog()->LogError("#E cl_DPlayNetwork : peer for received message not found.");
}

// The old mark is removed first, because GetHostPeer returns the first peer that carries one. If
// the local peer takes over, m_IsHost makes this end number joiners and relay infos from now on.
void cl_DPlaySession::HostMigration(uint32_t player) {
  cl_SmartPointer<cl_DPlayPeer> host(FindPeer(player));
  if (!host) return;
  if (auto* old = static_cast<cl_DPlayPeer*>(GetHostPeer())) old->SetHost(false);
  host->SetHost(true);
  if (host->IsLocal()) {
    m_IsHost = true;
    RaisePeerEvent(EN_BECAME_HOST, *host);
  } else {
    RaisePeerEvent(EN_OTHER_BECAME_HOST, *host);
  }
}

void cl_DPlaySession::SampleTraffic() {
  for (auto& peer : m_Peers)
    if (peer) peer->SampleTraffic();
}

void cl_DPlaySession::Drop(cl_DPlayPeer* sender, char const* why) {
  ++m_Dropped;
  DPlaySessionLog()->LogWarning(
      "@network #W cl_DPlaySession : a session message from DPID:%u dropped (%s)",
      sender ? sender->GetPlayerID() : 0u, why);
}

// True means the message was consumed. Damaged ones and unknown kinds are consumed as well, so the
// application never sees this message type. Numbers and other peers' infos are taken only when the
// layer, not the message itself, says that the host sent them.
bool cl_DPlaySession::HandleInternalMessage(cl_DPlayPeer* sender, services::cl_NetMessage& msg,
                                            bool fromHost) {
  if (msg.GetType() != kInternalMessageType) return false;
  cl_SmartPointer<cl_DPlayPeer> held(sender);
  st_InternalMessage message;
  if (!ReadInternalMessage(msg, message)) {
    Drop(sender, "damaged");
    return true;
  }
  switch (message.subType) {
    case EN_INTMSG_PEERINFO:
      OnPeerInfo(sender, message);
      break;
    case EN_INTMSG_IDENTITY:
      if (!fromHost) {
        Drop(sender, "a peer's number from a peer that is not the host");
        break;
      }
      OnIdentity(message);
      break;
    case EN_INTMSG_OTHER_PEERINFO:
      if (!fromHost) {
        Drop(sender, "another peer's info from a peer that is not the host");
        break;
      }
      OnOtherPeerInfo(message);
      break;
    default:
      break;
  }
  return true;
}

void cl_DPlaySession::OnPeerInfo(cl_DPlayPeer* sender, st_InternalMessage const& message) {
  DPlaySessionLog()->LogInfo("@network INTMSG : PEERINFO %i ID: %i, Pending: %i",
                             sender ? static_cast<int>(sender->GetPlayerID()) : 0,
                             sender ? sender->GetPeerID() : -1,
                             sender && sender->IsPending() ? 1 : 0);
  // Our own info coming back must not replace what we hold.
  if (!sender || sender->IsLocal()) return;
  if (!sender->TakeInfo(message.info)) {
    Drop(sender, "info that is no property stream");
    return;
  }
  // A pending peer has not been announced to the handler yet, so a change to it is not either;
  // EN_PEER_ADDED follows once it is numbered.
  if (!sender->IsPending()) RaisePeerEvent(EN_PEER_INFO_CHANGED, *sender);
  // Peers send their info to the host alone, and the host passes it on to everybody as another
  // peer's info.
  if (m_IsHost) SendOtherPeerInfo(*sender, nullptr);
}

// If the layer has already reported the player, it gets its number and moves into the table. If
// not, a pending object keeps number and host mark until AddPendingPeer finds it.
void cl_DPlaySession::OnIdentity(st_InternalMessage const& message) {
  if (cl_SmartPointer<cl_DPlayPeer> pending = FindPendingPeer(message.player)) {
    pending->SetHost(message.isHost);
    DPlaySessionLog()->LogInfo("@network Pending Peer : PeerID: %i, DPID:%i, Host: %i",
                               message.peerID, static_cast<int>(message.player),
                               message.isHost ? 1 : 0);
    for (size_t i = 0; i < m_Pending.size(); ++i) {
      if (m_Pending[i] != pending) continue;
      m_Pending[i] = m_Pending.back();
      m_Pending.pop_back();
      break;
    }
    AddPeer(*pending, message.peerID, pending->IsLocal());
    return;
  }
  // Numbered already: a repeated identity changes nothing (a peer's number never changes).
  if (FindPeer(message.player)) return;
  cl_SmartPointer<cl_DPlayPeer> peer(new cl_DPlayPeer(m_pNetwork, this));
  peer->SetPlayerID(message.player);
  peer->SetPeerID(message.peerID);
  peer->SetHost(message.isHost);
  DPlaySessionLog()->LogInfo("@network New Peer : PeerID: %i, DPID:%i, Host: %i", message.peerID,
                             static_cast<int>(message.player), message.isHost ? 1 : 0);
  peer->SetPending(true);
  m_Pending.push_back(peer);
}

void cl_DPlaySession::OnOtherPeerInfo(st_InternalMessage const& message) {
  cl_SmartPointer<cl_DPlayPeer> peer(FindPeer(message.player));
  if (!peer) peer = FindPendingPeer(message.player);
  if (!peer) return;
  // Our own info is ours: the host's copy of it changes nothing here.
  if (!peer->IsLocal() && !peer->TakeInfo(message.info)) {
    Drop(nullptr, "info that is no property stream");
    return;
  }
  if (!peer->IsPending()) RaisePeerEvent(EN_PEER_INFO_CHANGED, *peer);
  DPlaySessionLog()->LogInfo("@network INTMSG : OTHER PEERINFO %i ID: %i, Pending: %i",
                             static_cast<int>(message.player), peer->GetPeerID(),
                             peer->IsPending() ? 1 : 0);
}

// No peer given means everybody.
bool cl_DPlaySession::SendTo(cl_DPlayPeer* to, services::cl_NetMessage& msg) {
  if (!to) return SendToAll(msg, kInternalHint, kGuaranteed);
  return to->Send(msg, kInternalHint, kGuaranteed);
}

void cl_DPlaySession::SendPeerInfo(cl_DPlayPeer& about, cl_DPlayPeer* to) {
  st_InternalMessage message;
  message.subType = EN_INTMSG_PEERINFO;
  message.info = about.GetInfoBytes();
  SendInfo(message, to, "own");
}

void cl_DPlaySession::SendOtherPeerInfo(cl_DPlayPeer& about, cl_DPlayPeer* to) {
  st_InternalMessage message;
  message.subType = EN_INTMSG_OTHER_PEERINFO;
  message.player = about.GetPlayerID();
  message.info = about.GetInfoBytes();
  SendInfo(message, to, "other");
}

void cl_DPlaySession::SendInfo(st_InternalMessage const& message, cl_DPlayPeer* to,
                               char const* whose) {
  services::cl_NetMessage msg(kInternalMessageType);
  WriteInternalMessage(message, msg);
  if (to) {
    SendTo(to, msg);
    DPlaySessionLog()->LogInfo("@network send %s peer info to DPID:%i ID: %i", whose,
                               static_cast<int>(to->GetPlayerID()), to->GetPeerID());
  } else {
    DPlaySessionLog()->LogInfo("@network send %s peer info to all", whose);
    SendTo(nullptr, msg);
  }
}

void cl_DPlaySession::SendIdentity(cl_DPlayPeer& about, cl_DPlayPeer* to) {
  st_InternalMessage message;
  message.subType = EN_INTMSG_IDENTITY;
  message.peerID = about.GetPeerID();
  message.player = about.GetPlayerID();
  message.isHost = about.IsHost();
  services::cl_NetMessage msg(kInternalMessageType);
  WriteInternalMessage(message, msg);
  SendTo(to, msg);
}

void cl_DPlaySession::SendOwnInfoToHost(cl_DPlayPeer& local) {
  if (auto* host = static_cast<cl_DPlayPeer*>(GetHostPeer())) {
    // When the local peer is the host there is nobody to send to.
    if (host != &local) SendPeerInfo(local, host);
    return;
  }
  // The host's own number has not arrived yet: its player is known to the layer all the same.
  if (!m_pNetwork || m_pNetwork->GetHostPlayer() == 0) return;
  st_InternalMessage message;
  message.subType = EN_INTMSG_PEERINFO;
  message.info = local.GetInfoBytes();
  services::cl_NetMessage msg(kInternalMessageType);
  WriteInternalMessage(message, msg);
  // -1 stands for the peer number that is not known yet; the player ID alone directs the message.
  m_pNetwork->Send(m_pNetwork->GetHostPlayer(), -1, msg, kInternalHint, kGuaranteed);
  DPlaySessionLog()->LogInfo("@network send own peer info to DPID:%i ID: %i",
                             static_cast<int>(m_pNetwork->GetHostPlayer()), -1);
}

}  // namespace yarvo::network
