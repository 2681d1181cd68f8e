/*
 * Stands for one player of a session: it sends to that player through the network, counts the
 * bytes and keeps the player's info both as properties and as the bytes they travel in. The
 * session creates it, sets its numbers and calls SampleTraffic at intervals, on which the rates
 * depend. Its pointers to network and session are plain ones; Detach clears them, after which
 * sends fail and the figures asked of the layer read 0.
 */
#include "network/DPlayPeer.h"

#include "InternalMessage.h"
#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "network/DPlayNetwork.h"
#include "network/DPlaySession.h"
#include "network/NetworkHelper.h"
#include "services/MemStream.h"

namespace yarvo::network {

YARVO_IMPLEMENT_CLASS(cl_DPlayPeer, services::i_Peer, 0)

namespace {}  // namespace

cl_DPlayPeer::cl_DPlayPeer(cl_DPlayNetwork* network, cl_DPlaySession* session)
    : m_pNetwork(network), m_pSession(session) {}

// The layer counts in milliseconds, callers get seconds: 80 becomes 0.08. 0.0 also stands for a
// player without statistics.
double cl_DPlayPeer::GetLatency() {
  platform::peernet::st_Statistics statistics;
  if (!m_pNetwork || !m_pNetwork->GetStatistics(m_PlayerID, statistics)) return 0.0;
  return statistics.roundTripMs * 0.001;
}

bool cl_DPlayPeer::Send(services::cl_NetMessage& msg, int hint, int flags) {
  if (!m_pNetwork) return false;
  // A refused send is logged by the network; to the caller the peer took it.
  m_pNetwork->Send(m_PlayerID, m_PeerID, msg, hint, flags);
  CountSent(static_cast<uint32_t>(msg.GetSize()) + kMessageOverhead);
  return true;
}

bool cl_DPlayPeer::GetAddress(kernel::cl_String& address) {
  address = "";
  // Only the local host knows the address others can join at. The string is emptied first, so a
  // refused call leaves no old address in it.
  if (!m_IsLocal || !m_IsHost || !m_pNetwork) return false;
  return m_pNetwork->GetHostAddressURL(address);
}

double cl_DPlayPeer::GetStatistic(char const* name) {
  if (!name) return 0.0;
  // Four samples are added and shifted right by 2, which is a division by 4: 400, 0, 800 and 400
  // give 400. The rate takes four samples to settle.
  if (kernel::EqualsNoCase(name, "RBPS"))
    return static_cast<double>((m_Traffic[4] + m_Traffic[5] + m_Traffic[6] + m_Traffic[7]) >> 2);
  if (kernel::EqualsNoCase(name, "SBPS"))
    return static_cast<double>((m_Traffic[0] + m_Traffic[1] + m_Traffic[2] + m_Traffic[3]) >> 2);
  bool const retried = kernel::EqualsNoCase(name, "BytesRetried");
  if (!retried && !kernel::EqualsNoCase(name, "BPS")) return 0.0;
  platform::peernet::st_Statistics statistics;
  if (!m_pNetwork || !m_pNetwork->GetStatistics(m_PlayerID, statistics)) return 0.0;
  int64_t const value =
      retried ? statistics.bytesRetried : statistics.receivedPerSecond + statistics.sentPerSecond;
  return static_cast<double>(static_cast<uint32_t>(value));
}

// The written bytes are compared, since they show any change in the properties. The result tells
// whether the info was new. A copy is stored, so later changes to the caller's object do not show
// here.
bool cl_DPlayPeer::GiveInfo(kernel::cl_PropertyHolder const& info) {
  services::cl_MemStream stream;
  cl_NetworkHelper::WritePropertyStream(info, stream);
  std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
  if (!m_InfoBytes.empty() && bytes == m_InfoBytes) return false;
  m_InfoBytes = std::move(bytes);
  m_spInfo = CopyInfo(info);
  return true;
}

bool cl_DPlayPeer::TakeInfo(std::vector<uint8_t> const& bytes) {
  // No bytes: the peer has no info.
  cl_SmartPointer<kernel::cl_PropertyHolder> info;
  if (!bytes.empty()) {
    info = new kernel::cl_PropertyHolder();
    services::cl_MemStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    // Everything is read into a local object first, and bytes left over count as damage. On
    // failure the peer keeps its former info whole.
    if (!cl_NetworkHelper::ReadPropertyStream(stream, *info) || stream.GetBytesLeft() != 0)
      return false;
  }
  m_InfoBytes = bytes;
  m_spInfo = info;
  return true;
}

// Two rings share one array: slots 0 to 3 hold bytes sent, 4 to 7 bytes received. The mask brings
// index 3 back to 0, so the oldest sample is overwritten.
void cl_DPlayPeer::SampleTraffic() {
  m_Traffic[m_SentIndex] = m_BytesSent;
  m_SentIndex = (m_SentIndex + 1) & 3;
  m_BytesSent = 0;
  m_Traffic[4 + m_ReceivedIndex] = m_BytesReceived;
  m_ReceivedIndex = (m_ReceivedIndex + 1) & 3;
  m_BytesReceived = 0;
}

void cl_DPlayPeer::Detach() {
  m_pNetwork = nullptr;
  m_pSession = nullptr;
}

}  // namespace yarvo::network
