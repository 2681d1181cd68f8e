// The game's one network object ("\Network"): hosts, joins and finds sessions over one end of the
// peer layer (ENet, or a test's in-process end), keeps the session it made and feeds it the
// layer's events. Events are taken only in Update and inside the bounded waits of Connect and
// EnumHosts, so everything reaches the session and the application on the calling thread.
//
// EnumHosts waits on a peer-layer end of its own, made and closed within the call: the
// session's end is never touched, so a lobby may run the wait on a worker thread (FindHosts)
// and turn the answers into session stores on the game thread (AddSessionStores).
//
// Settings of Host: "MaxPlayers" (32), "LocalPort" (0: 2801; below 0: any free port),
// "NoEnum", "AppGUID" (16 bytes: a blob, or the game's 32 hex digits), "HostIP" (its port part
// is the local port), "ClientIP" (the address joiners are told). Connect: a cl_DPlaySessionStore,
// or "SessionURL" (an address text), "LocalPort" (2816), "LocalIP". EnumHosts: "SearchAddress"
// (none: broadcast), "SearchAddressPort" (2801), "LocalPort" (2816), "SessionTimeOut" (1000 ms).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "network/DPlaySession.h"
#include "peernet/Peernet.h"
#include "services/Network.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::network {

class cl_DPlayNetwork : public services::i_Network {
  YARVO_DECLARE_CLASS()

 public:
  // Makes the peer-layer end each time the network initialises.
  using tf_MakeEnd = std::function<std::unique_ptr<platform::peernet::i_Peernet>()>;
  // Time a Connect waits for the session, in whole seconds past which it gives up.
  static constexpr int ms_ConnectTimeoutSeconds = 25;

  // Over ENet (made by class name, as the game makes its network).
  cl_DPlayNetwork();
  explicit cl_DPlayNetwork(tf_MakeEnd makeEnd);
  ~cl_DPlayNetwork() override;
  cl_DPlayNetwork(cl_DPlayNetwork const&) = delete;
  cl_DPlayNetwork& operator=(cl_DPlayNetwork const&) = delete;

  services::i_Session* Host(kernel::cl_PropertyHolder& settings,
                            kernel::cl_PropertyHolder& sessionInfo) override;
  services::i_Session* Connect(kernel::cl_PropertyHolder& storeOrSettings) override;
  bool Init(int unused) override;
  void Close() override;
  bool EnumHosts(kernel::cl_PropertyHolder& settings,
                 std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found) override;
  bool Update() override;

  // ---- enumeration in steps ----
  // What EnumHosts asks, in plain values.
  struct st_EnumRequest {
    platform::peernet::st_EnumQuery query;
    int timeoutMs = 1000;
    int localPort = platform::peernet::kDefaultClientPort;  // of the stores made
  };
  // Reads the settings of EnumHosts.
  st_EnumRequest MakeEnumRequest(kernel::cl_PropertyHolder const& settings) const;
  // Waits for answers on an end of its own; touches nothing else of the network, so any thread
  // may call it while the network lives. False when no query went out.
  bool FindHosts(st_EnumRequest const& request,
                 std::vector<platform::peernet::st_EnumAnswer>& answers) const;
  // A session store for every answer whose instance `found` does not hold yet, appended.
  static void AddSessionStores(st_EnumRequest const& request,
                               std::vector<platform::peernet::st_EnumAnswer>& answers,
                               std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found);

  // ---- used by the session and its peers ----
  // To one player, or to all other players with player 0. False when the layer refused it.
  bool Send(uint32_t player, int peerID, services::cl_NetMessage& msg, int hint, int flags);
  // The address text joiners use: from "ClientIP" when given, else our own address. True.
  bool GetHostAddressURL(kernel::cl_String& url);
  bool RemovePlayer(uint32_t player, bool busy);
  bool PublishSessionInfo(std::vector<uint8_t> const& bytes);
  bool GetStatistics(uint32_t player, platform::peernet::st_Statistics& statistics) const;
  uint32_t GetHostPlayer() const;

  bool IsInitialised() const { return m_Initialised; }
  cl_DPlaySession* GetSession() const { return m_spSession; }
  platform::peernet::i_Peernet* GetEnd() const { return m_pEnd.get(); }
  int GetLocalPort() const { return m_LocalPort; }

 private:
  bool InitPeer();
  void ReleasePeer();
  // Takes every queued event of the layer and hands it on, under the handler lock.
  void Pump();
  void HandleEvent(platform::peernet::st_Event& event);
  void NoteRefusals();
  void ReleaseSession();

  tf_MakeEnd m_MakeEnd;
  std::unique_ptr<platform::peernet::i_Peernet> m_pEnd;
  kernel::i_SimpleSyncObject* m_pHandlerLock = nullptr;
  kernel::i_SimpleSyncObject* m_pApiLock = nullptr;
  bool m_Initialised = false;
  int m_LocalPort = platform::peernet::kDefaultHostPort;
  platform::peernet::t_Guid m_AppGuid{};
  bool m_AppGuidKnown = false;
  cl_SmartPointer<cl_DPlaySession> m_spSession;
  std::string m_HostAddress;    // "host:port" of "HostIP"
  std::string m_ClientAddress;  // "host:port" of "ClientIP"
  bool m_EnumAllowed = true;
  int64_t m_LastTrafficSampleNs = 0;
  int m_ConnectState = 0;  // 0 under way, 1 connected, 2 failed
  int64_t m_RefusedSeen = 0;
};

}  // namespace yarvo::network
