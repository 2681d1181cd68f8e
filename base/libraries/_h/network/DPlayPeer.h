// One player of a session, the local one included: its peer-layer player ID, the small peer ID
// the host handed out, its flags, its peer info (as the bytes that travel and as a holder) and
// its traffic over the last four samples. Made and kept by cl_DPlaySession; the application
// reaches it through i_Peer.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/SmartPointer.h"
#include "services/Network.h"

namespace yarvo::network {

class cl_DPlayNetwork;
class cl_DPlaySession;

class cl_DPlayPeer : public services::i_Peer {
  YARVO_DECLARE_CLASS()

 public:
  cl_DPlayPeer() = default;
  cl_DPlayPeer(cl_DPlayNetwork* network, cl_DPlaySession* session);

  // Seconds.
  double GetLatency() override;
  bool IsHost() override { return m_IsHost; }
  bool IsLocal() override { return m_IsLocal; }
  int GetPeerID() override { return m_PeerID; }
  // Flags bit 0: guaranteed. False only without a network (a refused send is logged).
  bool Send(services::cl_NetMessage& msg, int hint, int flags) override;
  kernel::cl_PropertyHolder* GetInfo() override { return m_spInfo; }
  // Only the local peer of the host has one: the host's address text.
  bool GetAddress(kernel::cl_String& address) override;
  double GetStatistic(char const* name) override;
  void SetPeerID(int id) override { m_PeerID = id; }

  uint32_t GetPlayerID() const { return m_PlayerID; }
  void SetPlayerID(uint32_t player) { m_PlayerID = player; }
  void SetHost(bool host) { m_IsHost = host; }
  void SetLocal(bool local) { m_IsLocal = local; }
  bool IsPending() const { return m_Pending; }
  void SetPending(bool pending) { m_Pending = pending; }

  // The local side's own info: its bytes replace the old ones only when they differ (true then),
  // and the holder becomes a copy of `info`.
  bool GiveInfo(kernel::cl_PropertyHolder const& info);
  // Info bytes from a message: they become the info and a holder decoded from them. False, with
  // nothing changed, when they are no property stream.
  bool TakeInfo(std::vector<uint8_t> const& bytes);
  bool HasInfo() const { return !m_InfoBytes.empty(); }
  std::vector<uint8_t> const& GetInfoBytes() const { return m_InfoBytes; }

  void CountSent(uint32_t bytes) { m_BytesSent += bytes; }
  void CountReceived(uint32_t bytes) { m_BytesReceived += bytes; }
  // Stores the counters of the period that ends in the rings and starts a new period.
  void SampleTraffic();
  // The session or its network is gone: the peer answers as one without a network.
  void Detach();

 private:
  cl_DPlayNetwork* m_pNetwork = nullptr;
  cl_DPlaySession* m_pSession = nullptr;
  bool m_IsHost = false;
  bool m_IsLocal = false;
  uint32_t m_PlayerID = 0;
  int m_PeerID = -1;
  bool m_Pending = true;
  std::vector<uint8_t> m_InfoBytes;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spInfo;
  uint32_t m_Traffic[8] = {};  // four samples sent, then four received
  int m_SentIndex = 0;
  int m_ReceivedIndex = 0;
  uint32_t m_BytesSent = 0;
  uint32_t m_BytesReceived = 0;
};

}  // namespace yarvo::network
