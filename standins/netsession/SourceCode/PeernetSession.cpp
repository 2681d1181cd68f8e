/*
 * Presents one peernet end to the game as a session with numbered peers. OnEvent turns layer
 * events into changes of the seat table, peer events and incoming messages; sends, statistics and
 * host queries go the other way, through a raw net pointer the session does not own. Peers reach
 * that pointer only through their session, so one Detach cuts off the session and the peers in its
 * table, and it has to run before the net is destroyed. Messages that arrive while no handler is
 * set wait in a queue for ReceiveMessage.
 */
#include "netsession/PeernetSession.h"

#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "services/Log.h"

namespace yarvo::netsession {

namespace peernet = platform::peernet;

YARVO_IMPLEMENT_CLASS(cl_PeernetPeer, services::i_Peer, 0)
YARVO_IMPLEMENT_CLASS(cl_PeernetSession, services::i_Session, 0)

namespace {

// Message type 1 belongs to the session itself; the program never sees it.
constexpr signed char kSessionMessage = 1;

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

// The result tells only whether there is a net: an unusable message or a failed delivery is logged
// and still gives true. Player 0 stands for everyone and selects SendToAll.
bool SendBytes(peernet::i_Peernet* net, peernet::t_PlayerId to, services::cl_NetMessage& msg,
               int flags) {
  if (!net) return false;
  if (!msg.IsValid() || msg.GetSize() < 1) {
    Log()->LogWarning("@network #W cl_PeernetSession: an unusable message is not sent");
    return true;
  }
  // Only bit 0 of the flags counts: 1 and 3 ask for guaranteed delivery, 2 does not.
  unsigned sendFlags = (flags & 1) ? peernet::SEND_GUARANTEED : 0u;
  bool sent = to ? net->Send(to, msg.GetData(), static_cast<size_t>(msg.GetSize()), sendFlags)
                 : net->SendToAll(msg.GetData(), static_cast<size_t>(msg.GetSize()), sendFlags);
  // Messages that cannot be delivered are only logged: false means no network.
  if (!sent)
    Log()->LogWarning("@network #W cl_PeernetSession: a message of type %i was not sent",
                      static_cast<int>(msg.GetType()));
  return true;
}

}  // namespace

cl_PeernetPeer::cl_PeernetPeer(cl_PeernetSession* session, peernet::t_PlayerId player, int id,
                               bool local)
    : m_pSession(session), m_Player(player), m_ID(id), m_Local(local) {}

// Converts the layer's milliseconds to seconds, so a round trip of 50 ms gives 0.05. A result of
// 0.0 can also mean that there is no network or no statistics for the player.
double cl_PeernetPeer::GetLatency() {
  peernet::st_Statistics statistics;
  peernet::i_Peernet* net = m_pSession ? m_pSession->GetNet() : nullptr;
  if (!net || !net->GetStatistics(m_Player, statistics)) return 0.0;
  return statistics.roundTripMs / 1000.0;
}

// Asks the layer on every call instead of keeping a flag, so the answer follows a host migration
// by itself.
bool cl_PeernetPeer::IsHost() {
  peernet::i_Peernet* net = m_pSession ? m_pSession->GetNet() : nullptr;
  return net && net->GetHostPlayer() == m_Player;
}

// The hint is ignored. The network test comes before the local test, so even the local peer
// answers false once its session is detached.
bool cl_PeernetPeer::Send(services::cl_NetMessage& msg, int, int flags) {
  peernet::i_Peernet* net = m_pSession ? m_pSession->GetNet() : nullptr;
  if (!net) return false;
  if (m_Local) {
    Log()->LogWarning("@network #W cl_PeernetPeer: a message to the local peer is not sent");
    return true;
  }
  return SendBytes(net, m_Player, msg, flags);
}

// The caller's string is written only on success; after false it still holds its old text.
bool cl_PeernetPeer::GetAddress(kernel::cl_String& address) {
  peernet::i_Peernet* net = m_pSession ? m_pSession->GetNet() : nullptr;
  std::string host;
  int port = 0;
  if (!net || !net->GetAddress(m_Player, host, port)) return false;
  address = peernet::BuildAddressText(host, port).c_str();
  return true;
}

// Names are matched without regard to case. "BPS" adds both directions: 300 received and 200 sent
// per second give 500. An unknown name gives 0.0, the same as missing statistics.
double cl_PeernetPeer::GetStatistic(char const* name) {
  peernet::i_Peernet* net = m_pSession ? m_pSession->GetNet() : nullptr;
  peernet::st_Statistics statistics;
  if (!name || !net || !net->GetStatistics(m_Player, statistics)) return 0.0;
  if (kernel::EqualsNoCase(name, "RBPS")) return static_cast<double>(statistics.receivedPerSecond);
  if (kernel::EqualsNoCase(name, "SBPS")) return static_cast<double>(statistics.sentPerSecond);
  if (kernel::EqualsNoCase(name, "BPS"))
    return static_cast<double>(statistics.receivedPerSecond + statistics.sentPerSecond);
  if (kernel::EqualsNoCase(name, "BytesRetried"))
    return static_cast<double>(statistics.bytesRetried);
  return 0.0;
}

cl_PeernetSession::cl_PeernetSession(peernet::i_Peernet* net) : m_pNet(net) {}

cl_PeernetSession::~cl_PeernetSession() { Detach(); }

// Peers are shared through smart pointers and may outlive the session, so their back pointers are
// cleared here. The table itself stays filled, and a second call does no harm, which matters
// because the destructor calls this again.
void cl_PeernetSession::Detach() {
  for (auto& peer : m_Peers)
    if (peer) peer->Detach();
  m_pNet = nullptr;
}

bool cl_PeernetSession::IsHost() { return m_pNet && m_pNet->IsHost(); }

// The session holds a counted reference to the receiver. A receiver that in turn owns the network
// forms a cycle, which lasts until the session is let go. A second call replaces the first
// receiver and handler.
bool cl_PeernetSession::SetPeerEventHandler(cl_RootRef* receiver, services::tf_PeerEvent handler) {
  m_spPeerReceiver = receiver;
  m_PeerHandler = handler;
  return true;
}

// Affects later messages only; those already queued still have to be fetched with ReceiveMessage.
bool cl_PeernetSession::SetMessageHandler(cl_RootRef* receiver, services::tf_NetMessage handler) {
  m_spMessageReceiver = receiver;
  m_MessageHandler = handler;
  return true;
}

// Takes messages in order of arrival. The sender comes back as a raw pointer, so callers must not
// keep it past the next successful call. With an empty queue neither argument is changed.
bool cl_PeernetSession::ReceiveMessage(services::i_Peer*& sender,
                                       cl_SmartPointer<services::cl_NetMessage>& msg) {
  if (m_Received.empty()) return false;
  // A sender that has left meanwhile stays alive until the next message is taken.
  m_spLastSender = m_Received.front().first;
  sender = m_spLastSender;
  msg = m_Received.front().second;
  m_Received.pop_front();
  return true;
}

bool cl_PeernetSession::SendToAll(services::cl_NetMessage& msg, int, int flags) {
  return SendBytes(m_pNet, 0, msg, flags);
}

namespace {

// Callers hand in holders of their own, often on the stack: the session keeps a copy.
cl_SmartPointer<kernel::cl_PropertyHolder> CopyOf(kernel::cl_PropertyHolder* info) {
  // Null stays null, so handing in null clears the stored info.
  return info ? new kernel::cl_PropertyHolder(*info) : nullptr;
}

}  // namespace

bool cl_PeernetSession::SetSessionInfo(kernel::cl_PropertyHolder* info) {
  m_spSessionInfo = CopyOf(info);
  return true;
}

bool cl_PeernetSession::SetLocalPeerInfo(kernel::cl_PropertyHolder* info) {
  // The temporary copy lives until the end of this statement, long enough for SetInfo to take its
  // own reference. Without a local peer in the table the info is not kept.
  if (auto* local = static_cast<cl_PeernetPeer*>(GetLocalPeer())) local->SetInfo(CopyOf(info));
  return true;
}

// An id in range can still name an empty slot, so a loop up to GetPeerCount must test each result
// for null.
services::i_Peer* cl_PeernetSession::GetPeer(int id) {
  if (id < 0 || id >= static_cast<int>(m_Peers.size())) return nullptr;
  return m_Peers[id];
}

services::i_Peer* cl_PeernetSession::GetHostPeer() {
  return m_pNet ? FindPeer(m_pNet->GetHostPlayer()) : nullptr;
}

services::i_Peer* cl_PeernetSession::GetLocalPeer() {
  return m_pNet ? FindPeer(m_pNet->GetLocalPlayer()) : nullptr;
}

void cl_PeernetSession::SetSessionFlags(int flags) {
  if (m_pNet) m_pNet->SetClosed((flags & 1) != 0);
}

int cl_PeernetSession::GetSessionFlags() { return m_pNet && m_pNet->IsClosed() ? 1 : 0; }

void cl_PeernetSession::DropPeer(services::i_Peer& peer) {
  Remove(peer, peernet::en_Removal::FAILED);
}

void cl_PeernetSession::TurnAwayPeer(services::i_Peer& peer) {
  Remove(peer, peernet::en_Removal::BUSY);
}

// A peer is accepted only if it is the very object the table holds for its player, which rules out
// peers that have left or belong to another session. The slot is not emptied here; that happens
// when the layer reports PLAYER_DESTROYED.
void cl_PeernetSession::Remove(services::i_Peer& peer, peernet::en_Removal why) {
  auto* own = yarvo::DynamicCast<cl_PeernetPeer>(&peer);
  if (!m_pNet || !own || FindPeer(own->GetPlayer()) != own ||
      !m_pNet->Remove(own->GetPlayer(), why))
    Log()->LogWarning("@network #W cl_PeernetSession: peer %i cannot be dropped", peer.GetPeerID());
}

cl_PeernetPeer* cl_PeernetSession::FindPeer(peernet::t_PlayerId player) const {
  if (player == 0) return nullptr;
  for (auto const& peer : m_Peers)
    if (peer && peer->GetPlayer() == player) return peer;
  return nullptr;
}

void cl_PeernetSession::RaisePeerEvent(int event, cl_PeernetPeer& peer) {
  // Events are not stored: a handler set later never hears of peers that came before.
  if (m_PeerHandler && m_spPeerReceiver) m_PeerHandler(*m_spPeerReceiver, event, peer);
}

void cl_PeernetSession::OnEvent(peernet::st_Event& event) {
  using peernet::en_EventType;
  switch (event.type) {
    case en_EventType::PLAYER_CREATED: {
      int seat = m_pNet ? m_pNet->GetSeat(event.player) : -1;
      // A player already in the table is ignored, so a repeated announcement raises no second
      // event 1.
      if (seat < 0 || seat >= peernet::kMaxPlayers || FindPeer(event.player)) return;
      // Seat 2 arriving at an empty table makes three slots, with 0 and 1 null until their players
      // are announced.
      if (seat >= static_cast<int>(m_Peers.size())) m_Peers.resize(seat + 1);
      cl_SmartPointer<cl_PeernetPeer> peer(
          new cl_PeernetPeer(this, event.player, seat, event.local));
      if (m_Peers[seat]) m_Peers[seat]->Detach();
      m_Peers[seat] = peer;
      Log()->LogInfo("@network Add peer : ID: %i", seat);
      RaisePeerEvent(1, *peer);
      return;
    }
    case en_EventType::PLAYER_DESTROYED: {
      // Holds a reference of its own, because clearing the slot may release the last other one
      // while the peer is still needed below.
      cl_SmartPointer<cl_PeernetPeer> peer(FindPeer(event.player));
      if (!peer) return;
      m_Peers[peer->GetPeerID()] = nullptr;
      Log()->LogInfo("@network Remove peer : ID: %i", peer->GetPeerID());
      // The slot is already empty, so a handler that looks the player up finds nothing, but the
      // peer it is handed keeps its session until Detach below.
      RaisePeerEvent(2, *peer);
      peer->Detach();
      return;
    }
    case en_EventType::HOST_MIGRATED: {
      cl_PeernetPeer* peer = FindPeer(event.player);
      if (!peer) return;
      Log()->LogInfo("@network Host migrated to peer %i", peer->GetPeerID());
      RaisePeerEvent(peer->IsLocal() ? 4 : 5, *peer);
      return;
    }
    case en_EventType::CONNECT_ABORTED:
      Log()->LogWarning("@network #W cl_PeernetSession: the session ended for this peer (%s)",
                        peernet::ConnectResultText(event.result));
      return;
    case en_EventType::RECEIVE: {
      cl_SmartPointer<cl_PeernetPeer> sender(FindPeer(event.player));
      // The size is checked before it is narrowed to int for the message constructor.
      if (!sender || event.data.empty() ||
          event.data.size() > static_cast<size_t>(services::cl_NetMessage::ms_MaxMessageSize))
        return;
      cl_SmartPointer<services::cl_NetMessage> msg(new services::cl_NetMessage(
          event.data.data(), static_cast<int>(event.data.size()), true));
      if (!msg->IsValid() || msg->GetType() == kSessionMessage) return;
      if (m_MessageHandler && m_spMessageReceiver) {
        // The handler may close the network and release this session, so nothing of the session is
        // touched after the call. Sender and message survive it through the local smart pointers.
        m_MessageHandler(*m_spMessageReceiver, *sender, *msg);
        return;
      }
      m_Received.emplace_back(sender, msg);
      return;
    }
    case en_EventType::CONNECT_COMPLETE:
      return;
  }
}

}  // namespace yarvo::netsession
