/*
 * Runs this machine's end of the peer layer and turns what the layer reports into calls on the
 * current session. Host and Connect make the session, start the end and deliver the first events;
 * after that the caller has to keep calling Update, which lets the end work and then hands its
 * events through Pump to HandleEvent. The end and the session are shared by nearly all of these
 * methods, and either may be gone after an event has been delivered, so both are tested again
 * before use. The search for hosts goes another way: it asks through an end of its own and gives
 * back session stores, one of which can be passed to Connect.
 */
#include "network/DPlayNetwork.h"

#include <algorithm>
#include <cstdlib>

#include "AppGuid.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/SyncObjects.h"
#include "network/DPlaySessionStore.h"
#include "network/NetworkHelper.h"
#include "os/Clock.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace yarvo::network {

namespace peernet = platform::peernet;

YARVO_IMPLEMENT_CLASS(cl_DPlayNetwork, services::i_Network, 0)

namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000 * kNsPerMs;
constexpr int kDefaultEnumTimeoutMs = 1000;

services::cl_LogSystem* DPlayNetworkLog() { return services::cl_LogSystem::GetInstance(); }

// The cast keeps 32 bits, so the value wraps after about 24 days of clock time. That is good
// enough for the log lines that print it, but not for measuring time.
int NowMs() { return static_cast<int>(platform::os::MonotonicNs() / kNsPerMs); }

// A missing property reads as null and becomes an empty string here, because a std::string must
// not be built from null.
std::string StringSetting(kernel::cl_PropertyHolder const& settings, char const* name) {
  char const* value = settings.GetValueString(name);
  return value ? value : "";
}

// A port setting: missing or 0 gives the default; below 0 asks the layer for any free port.
int PortSetting(kernel::cl_PropertyHolder const& settings, char const* name, int fallback) {
  int port = 0;
  if (!settings.GetValueInt(name, port) || port == 0) return fallback;
  // For example, with a fallback of 5000 a setting of 0 gives 5000, 7000 gives 7000 and -1 gives
  // 0, which the layer takes as any free port.
  return port < 0 ? 0 : port;
}

}  // namespace

cl_DPlayNetwork::cl_DPlayNetwork() : cl_DPlayNetwork([] { return peernet::CreateEnet(); }) {}

// The factory is kept, not just called once: InitPeer needs it again after ReleasePeer, and
// FindHosts makes an end with it for each query. Both locks must exist before InitPeer, which
// takes the API lock. If no end can be made the object still stands, with m_Initialised false, and
// Host, Connect and Send try again.
cl_DPlayNetwork::cl_DPlayNetwork(tf_MakeEnd makeEnd) : m_MakeEnd(std::move(makeEnd)) {
  m_pHandlerLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  m_pApiLock = kernel::cl_KernelObjectsFactory::CreateCriticalSection();
  m_LocalPort = peernet::kDefaultHostPort;
  m_EnumAllowed = true;
  InitPeer();
}

// The session may outlive the network when somebody else holds a reference, so Detach has to cut
// its plain pointer back to here. The locks go last because ReleasePeer still takes one of them.
cl_DPlayNetwork::~cl_DPlayNetwork() {
  if (m_spSession) {
    m_spSession->Remove();
    m_spSession->Detach();
  }
  m_spSession = nullptr;
  ReleasePeer();
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pApiLock);
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pHandlerLock);
}

bool cl_DPlayNetwork::InitPeer() {
  kernel::cl_SingleLock lock(m_pApiLock, true);
  // Calling this twice is harmless: a working end is kept, along with any session running on it.
  if (m_Initialised && m_pEnd) return true;
  m_pEnd = m_MakeEnd ? m_MakeEnd() : nullptr;
  if (!m_pEnd) {
    DPlayNetworkLog()->LogError("Network error: %s", "no peer-layer end");
    DPlayNetworkLog()->LogError("#E cl_DPlayNetwork : DPlay Peer create failed");
    m_Initialised = false;
    return false;
  }
  // Refusals are counted by the end, so the mark starts over with a new one.
  m_RefusedSeen = 0;
  m_Initialised = true;
  return true;
}

// After this m_pEnd is null until InitPeer runs again. It can happen inside an event handler,
// through Close, so code that delivers events must not keep a pointer to the end across the
// delivery.
void cl_DPlayNetwork::ReleasePeer() {
  kernel::cl_SingleLock lock(m_pApiLock, true);
  if (m_pEnd) {
    m_pEnd->Close();
    m_pEnd.reset();
  }
  m_Initialised = false;
}

// The member is cleared before the session is told, so whatever runs during Remove or Detach finds
// no current session here. The local reference keeps the object alive until both calls are done.
void cl_DPlayNetwork::ReleaseSession() {
  cl_SmartPointer<cl_DPlaySession> session(m_spSession);
  m_spSession = nullptr;
  if (!session) return;
  session->Remove();
  session->Detach();
}

// A failed start is logged by InitPeer but not returned here. Host, Connect and Send make their
// own attempt; EnumHosts returns false until one has worked.
bool cl_DPlayNetwork::Init(int) {
  if (!m_Initialised) InitPeer();
  return true;
}

void cl_DPlayNetwork::Close() {
  // A handler's receiver may hold the last reference to this network: it lives until the end.
  cl_SmartPointer<cl_DPlayNetwork> self(GetRefCnt() > 0 ? this : nullptr);
  ReleaseSession();
  ReleasePeer();
}

// The order matters: the settings are read first, then the session is made and filled, because its
// player limit, flags and info bytes go into the host settings. The returned pointer is a plain
// one; the network holds the reference, and the next Host, Connect or Close lets go of it.
services::i_Session* cl_DPlayNetwork::Host(kernel::cl_PropertyHolder& settings,
                                           kernel::cl_PropertyHolder& sessionInfo) {
  int maxPlayers = peernet::kMaxPlayers;
  settings.GetValueInt("MaxPlayers", maxPlayers);
  m_LocalPort = PortSetting(settings, "LocalPort", peernet::kDefaultHostPort);
  // The setting is a negative one: a value other than 0 forbids enumeration. It is turned round
  // again for the layer below.
  m_EnumAllowed = settings.GetValueInt("NoEnum") == 0;
  if (ReadAppGuid(settings, m_AppGuid)) {
    // Without a GUID hosting still goes on. The flag is not cleared in that case, so a GUID
    // learned by an earlier Host or Connect stays in use.
    m_AppGuidKnown = true;
  } else {
    DPlayNetworkLog()->LogError(
        "#E cl_DPlayNetworld : Host session, no App GUID specified. (IntProperty: 'AppGUID')");
  }
  // Only the local network and direct addresses are served: the values stay unread, so that
  // no password reaches a log.
  if (settings.GetProperty("NAT") || settings.GetProperty("NATPWD"))
    DPlayNetworkLog()->LogWarning(
        "@network #W cl_DPlayNetwork : no NAT traversal; \"NAT\" and \"NATPWD\" ignored");
  // Both addresses are kept between calls: settings that don't name them leave the earlier ones in
  // force. The client address is not used for hosting; it is what GetHostAddressURL gives out
  // instead of the layer's own address.
  if (settings.GetProperty("HostIP")) m_HostAddress = StringSetting(settings, "HostIP");
  if (settings.GetProperty("ClientIP")) m_ClientAddress = StringSetting(settings, "ClientIP");
  if (!m_HostAddress.empty()) {
    // The layer listens on every local address; the host address gives the port.
    int port = cl_NetworkHelper::GetPortFromAddress(m_HostAddress.c_str());
    // A port in the host address wins over "LocalPort": with 5000 there and 6000 in the address,
    // the session is hosted on 6000. An address without a port leaves "LocalPort" in force.
    if (port > 0) m_LocalPort = port;
  }
  if (!m_Initialised && !InitPeer()) return nullptr;

  ReleaseSession();
  m_spSession = new cl_DPlaySession(this, true);
  // A limit of 0 or less becomes 1, which leaves room for the host itself; one above the layer's
  // maximum is cut to that maximum.
  m_spSession->SetMaxPlayers(std::clamp(maxPlayers, 1, peernet::kMaxPlayers));
  m_spSession->SetSessionInfo(&sessionInfo);

  peernet::st_HostSettings host;
  host.maxPlayers = m_spSession->GetMaxPlayers();
  if (m_AppGuidKnown) host.appGuid = m_AppGuid;
  host.reservedData = m_spSession->GetSessionInfoBytes();
  host.port = m_LocalPort;
  // Bit 0 of the flags means locked. The same bit makes HandleEvent and AddPeer turn down new
  // players, so the layer and the session have to agree on it.
  host.closed = (m_spSession->GetSessionFlags() & 1) != 0;
  host.noEnum = !m_EnumAllowed;
  host.buildCheck = cl_ClassRegistrar::GetClassTableHash();
  // Checked before the layer is asked, so that the log can name the size as the reason.
  if (host.reservedData.size() > static_cast<size_t>(peernet::kMaxReservedData)) {
    DPlayNetworkLog()->LogError("Network error: %s", "the session info is too large");
    DPlayNetworkLog()->LogError("DPNERR_DATATOOLARGE.");
    DPlayNetworkLog()->LogError("#E cl_DPlayNetwork : Hosting session failed");
    return nullptr;
  }
  if (!m_pEnd->Host(host)) {
    DPlayNetworkLog()->LogError("Network error: %s", "the peer layer could not host");
    DPlayNetworkLog()->LogError("#E cl_DPlayNetwork : Hosting session failed");
    return nullptr;
  }
  // Refusals counted up to now are taken as told, so NoteRefusals speaks only of joiners turned
  // away from this hosting onwards.
  m_RefusedSeen = m_pEnd->GetCounters().refused;
  // Our own player is announced at once: it becomes peer 0 here.
  Pump();
  if (!m_spSession) return nullptr;
  kernel::cl_String url;
  GetHostAddressURL(url);
  // The address may be unknown, which leaves the string unset, and a null must not reach %s.
  DPlayNetworkLog()->LogInfo("@network HostULRA:%s", url.GetBuffer() ? url.GetBuffer() : "");
  return m_spSession;
}

// Takes either a session store, as EnumHosts gives them, or plain settings with a "SessionURL",
// from which a store is built. The call blocks in WaitForConnect until the layer has a result. It
// returns the new session, still without numbered peers until the host's identities arrive, or
// null.
services::i_Session* cl_DPlayNetwork::Connect(kernel::cl_PropertyHolder& storeOrSettings) {
  m_LocalPort = PortSetting(storeOrSettings, "LocalPort", peernet::kDefaultClientPort);
  if (ReadAppGuid(storeOrSettings, m_AppGuid)) m_AppGuidKnown = true;
  if (!m_Initialised && !InitPeer()) return nullptr;

  cl_SmartPointer<cl_DPlaySessionStore> store(
      yarvo::DynamicCast<cl_DPlaySessionStore>(&storeOrSettings));
  if (!store) {
    std::string host;
    int port = 0;
    std::string url = StringSetting(storeOrSettings, "SessionURL");
    if (!peernet::ParseAddressText(url, host, port)) {
      DPlayNetworkLog()->LogError("@network Build from URLA failed");
      return nullptr;
    }
    store = new cl_DPlaySessionStore(host, port, StringSetting(storeOrSettings, "LocalIP"),
                                     m_LocalPort);
  }
  peernet::t_Guid found{};
  // A GUID in the properties wins. Failing that, the one the store carries replaces what the
  // network knew from earlier calls, so that a session found by a search is joined with the GUID
  // it was searched with.
  if (!ReadAppGuid(storeOrSettings, m_AppGuid) && store->GetAppGuid(found)) {
    m_AppGuid = found;
    m_AppGuidKnown = true;
  }
  if (!store->HasAddress()) {
    DPlayNetworkLog()->LogError("@network create adress failed");
    return nullptr;
  }

  // The old session is given up only here, once there is an address to go to: the failures above
  // leave it in place.
  ReleaseSession();
  m_spSession = new cl_DPlaySession(this, false);
  // 0 means undecided, 1 connected and 2 failed. It must be reset before the attempt, because the
  // state of the last one would otherwise decide this one.
  m_ConnectState = 0;
  DPlayNetworkLog()->LogInfo("@network DPlay Lobby connect.");

  peernet::st_ConnectSettings join;
  join.hostAddress = store->GetHost();
  join.hostPort = store->GetHostPort();
  join.localPort = store->GetLocalPort();
  join.localAddress = store->GetLocalHost();
  if (m_AppGuidKnown) join.appGuid = m_AppGuid;
  join.buildCheck = cl_ClassRegistrar::GetClassTableHash();
  // The layer waits a second past our limit, so that ours decides.
  peernet::st_Timeouts timeouts = m_pEnd->GetTimeouts();
  timeouts.connectMs = (ms_ConnectTimeoutSeconds + 1) * 1000;
  m_pEnd->SetTimeouts(timeouts);

  int64_t const start = platform::os::MonotonicNs();
  peernet::en_ConnectResult result = peernet::en_ConnectResult::UNREACHABLE;
  bool started = m_pEnd->Connect(join);
  // With a local port of 0 the first try already asked for any free port, so a second one would
  // change nothing.
  if (!started && join.localPort != 0) {
    // Another program of this machine may hold the joining port: a free one serves as well.
    DPlayNetworkLog()->LogWarning("@network #W cl_DPlayNetwork : joining from a free port, not %i",
                                  join.localPort);
    join.localPort = 0;
    started = m_pEnd->Connect(join);
  }
  if (started) {
    result = m_pEnd->WaitForConnect();
  } else {
    DPlayNetworkLog()->LogError("Network error: %s", "the connect could not start");
    DPlayNetworkLog()->LogError("@network MSG Connection failed");
  }
  // Whole seconds, rounded down. If the limit were 10, the layer would get 11000 ms, and a timeout
  // after 11.2 seconds counts as 11, which is above 10. One that came after 10.9 seconds would
  // count as 10 and be handled as an ordinary failure further down.
  int64_t const elapsedSeconds = (platform::os::MonotonicNs() - start) / kNsPerSecond;
  if (result == peernet::en_ConnectResult::TIMED_OUT && elapsedSeconds > ms_ConnectTimeoutSeconds) {
    DPlayNetworkLog()->LogError("@network Connection timed out %i", NowMs());
    m_ConnectState = 2;
    ReleaseSession();
    // The end is cancelled, released and made anew, so that no late event of the abandoned attempt
    // can reach the next session.
    m_pEnd->CancelConnect();
    ReleasePeer();
    InitPeer();
    return nullptr;
  }
  Pump();
  // Pump has normally set the state from the CONNECT_COMPLETE event. If no such event came, as
  // when the connect never started, the result of the wait decides: UNREACHABLE gives 2.
  if (m_ConnectState == 0) m_ConnectState = result == peernet::en_ConnectResult::OK ? 1 : 2;
  if (m_ConnectState == 1 && m_spSession) return m_spSession;
  ReleaseSession();
  return nullptr;
}

// Works in three steps: MakeEnumRequest reads the settings, FindHosts asks the network, and
// AddSessionStores turns the answers into stores. The list is added to and not cleared, so a
// caller can repeat the search and collect sessions in it.
bool cl_DPlayNetwork::EnumHosts(kernel::cl_PropertyHolder& settings,
                                std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found) {
  if (!m_Initialised) return false;
  st_EnumRequest const request = MakeEnumRequest(settings);
  std::vector<peernet::st_EnumAnswer> answers;
  bool const asked = FindHosts(request, answers);
  AddSessionStores(request, answers, found);
  if (asked) return true;
  DPlayNetworkLog()->LogError("#E cl_DPlayNetwork : Enumhosts error %s",
                              "The specified remote address is invalid. ");
  DPlayNetworkLog()->LogError("#E cl_DPlayNetworld : enum hosts failed");
  return false;
}

cl_DPlayNetwork::st_EnumRequest cl_DPlayNetwork::MakeEnumRequest(
    kernel::cl_PropertyHolder const& settings) const {
  st_EnumRequest request;
  request.query.address = StringSetting(settings, "SearchAddress");
  request.query.port = PortSetting(settings, "SearchAddressPort", peernet::kDefaultHostPort);
  request.localPort = PortSetting(settings, "LocalPort", peernet::kDefaultClientPort);
  // The query goes out from that port too, unless a session of this machine holds it.
  request.query.localPort = request.localPort;
  // Missing, 0 and negative values all give the default: -5 waits 1000 ms, 250 waits 250 ms.
  if (!settings.GetValueInt("SessionTimeOut", request.timeoutMs) || request.timeoutMs <= 0)
    request.timeoutMs = kDefaultEnumTimeoutMs;
  // The GUID is looked for in order: in these settings, in what the network learned from Host or
  // Connect, and in the game's node. If none of them has one, the query keeps the default it was
  // built with.
  peernet::t_Guid guid = m_AppGuid;
  if (ReadAppGuid(settings, guid) || m_AppGuidKnown) {
    request.query.appGuid = guid;
  } else if (kernel::cl_CoreNode* game =
                 kernel::cl_Core::GetInstance()->FindNode("\\Application\\Game")) {
    // Before this network hosted or joined, hosts of the game's own application are asked.
    if (ReadAppGuid(*game, guid)) request.query.appGuid = guid;
  }
  return request;
}

// The session's end belongs to the thread that runs the session; a query waits on an end of its
// own instead, so it may run on a worker while the game goes on.
bool cl_DPlayNetwork::FindHosts(st_EnumRequest const& request,
                                std::vector<peernet::st_EnumAnswer>& answers) const {
  // The factory is the one thing used from the network here. The method must stay clear of m_pEnd
  // and m_spSession, or it could no longer run beside the thread that owns them.
  std::unique_ptr<peernet::i_Peernet> end = m_MakeEnd ? m_MakeEnd() : nullptr;
  if (!end) return false;
  peernet::st_Timeouts timeouts = end->GetTimeouts();
  timeouts.enumerateMs = request.timeoutMs;
  end->SetTimeouts(timeouts);
  bool const asked = end->Enumerate(request.query, answers);
  end->Close();
  return asked;
}

void cl_DPlayNetwork::AddSessionStores(
    st_EnumRequest const& request, std::vector<peernet::st_EnumAnswer>& answers,
    std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found) {
  for (auto const& answer : answers) {
    // Sessions are told apart by their instance GUID. New stores join the same list at once, so
    // two answers from one session within a batch also give one entry. An entry already there is
    // left alone, with the ping of its first answer. Holders in the list that are no session
    // stores are passed over.
    bool known = false;
    for (auto const& entry : found) {
      auto* store = yarvo::DynamicCast<cl_DPlaySessionStore>(static_cast<cl_Root*>(entry));
      known = known || (store && store->GetInstanceGuid() == answer.instanceGuid);
    }
    if (known) continue;
    cl_SmartPointer<cl_DPlaySessionStore> store(
        new cl_DPlaySessionStore(answer.address, answer.port, "", request.localPort));
    store->SetInstanceGuid(answer.instanceGuid);
    // This is the GUID that was asked for; nothing from the answer is used.
    store->SetAppGuid(request.query.appGuid);
    // Anybody on the network can answer: the info is read as untrusted bytes, and what the
    // store says of itself ("URL", "Ping") is ours, never the answer's.
    if (!answer.reservedData.empty()) {
      kernel::cl_PropertyHolder info;
      services::cl_MemStream stream(answer.reservedData.data(),
                                    static_cast<int>(answer.reservedData.size()), false);
      if (cl_NetworkHelper::ReadPropertyStream(stream, info)) {
        // These must go before the copy: CopyAllProperties would carry the sender's values into
        // the store.
        info.RemoveProperty("URL");
        info.RemoveProperty("Ping");
        store->CopyAllProperties(info);
      } else {
        DPlayNetworkLog()->LogWarning(
            "@network #W cl_DPlayNetwork : a session's info from %s is damaged",
            answer.address.c_str());
      }
    }
    // Set last, from the layer's own measurement. A session whose info was damaged gets here too
    // and is listed without its info.
    store->SetValueInt("Ping", answer.roundTripMs);
    found.push_back(cl_SmartPointer<kernel::cl_PropertyHolder>(store));
  }
}

// The end works first, so that events it produces now are delivered in the same call. The
// reference to itself is needed because a handler may let go of the network, while the traffic
// sample below still uses members.
bool cl_DPlayNetwork::Update() {
  cl_SmartPointer<cl_DPlayNetwork> self(GetRefCnt() > 0 ? this : nullptr);
  if (m_pEnd) m_pEnd->Update();
  Pump();
  int64_t const now = platform::os::MonotonicNs();
  // A call that comes late takes one sample, not several: after a gap of 5 seconds, one sample
  // holds the traffic of all 5. The rates of the peers are therefore right only while Update runs
  // at least about once a second.
  if (std::llabs(now - m_LastTrafficSampleNs) > kNsPerSecond) {
    if (m_spSession) m_spSession->SampleTraffic();
    m_LastTrafficSampleNs = now;
  }
  return true;
}

// Player 0 means everybody. The peer number and the hint are not used, and of the flags only bit 0
// counts, which asks for guaranteed delivery. An empty message is refused before it gets to the
// layer.
bool cl_DPlayNetwork::Send(uint32_t player, int, services::cl_NetMessage& msg, int, int flags) {
  if (!m_Initialised && !InitPeer()) return false;
  if (!m_pEnd || !msg.IsValid() || msg.GetSize() < 1) {
    DPlayNetworkLog()->LogError(
        "#E cl_DPlayNetworkd : send failed. One or more of the parameters passed to "
        "the method are invalid.  ");
    return false;
  }
  unsigned const sendFlags = (flags & 1) ? peernet::SEND_GUARANTEED : 0u;
  size_t const size = static_cast<size_t>(msg.GetSize());
  bool const sent = player ? m_pEnd->Send(player, msg.GetData(), size, sendFlags)
                           : m_pEnd->SendToAll(msg.GetData(), size, sendFlags);
  if (!sent) {
    // The layer gives one answer for all refusals. A negative seat shows that the player is
    // unknown, which gets its own log line.
    if (player && m_pEnd->GetSeat(player) < 0) {
      DPlayNetworkLog()->LogError(
          "#E cl_DPlayNetworkd : send failed. The player ID is not recognized as a "
          "valid player ID for this game session.  ");
    } else {
      DPlayNetworkLog()->LogError("Network error: %s", "the peer layer refused the send");
    }
  }
  return sent;
}

// Returns true even when no address is known and the string was left as it came, so callers have
// to look at the string itself. A client address set in Host takes precedence: host H with port
// 6000 is written as provider=IP;hostname=H;port=6000 behind the scheme.
bool cl_DPlayNetwork::GetHostAddressURL(kernel::cl_String& url) {
  if (!m_ClientAddress.empty()) {
    kernel::cl_String host;
    cl_NetworkHelper::GetHostFromAddress(m_ClientAddress.c_str(), host);
    url = "x-directplay:/";
    url += "provider";
    url += "=";
    url += "IP";
    url += ";";
    url += "hostname";
    url += "=";
    url += host;
    url += ";";
    url += "port";
    url += "=";
    url += cl_NetworkHelper::GetPortFromAddress(m_ClientAddress.c_str());
    return true;
  }
  if (!m_pEnd) return true;
  std::string host;
  int port = 0;
  if (m_pEnd->GetAddress(m_pEnd->GetLocalPlayer(), host, port))
    url = peernet::BuildAddressText(host, port).c_str();
  return true;
}

// Only the layer is asked here. The session's table changes later, when a PLAYER_DESTROYED event
// reaches HandleEvent.
bool cl_DPlayNetwork::RemovePlayer(uint32_t player, bool busy) {
  return m_pEnd &&
         m_pEnd->Remove(player, busy ? peernet::en_Removal::BUSY : peernet::en_Removal::FAILED);
}

// False, with nothing published, unless this end is in a session and is its host. That lets a
// session set its info before hosting has begun.
bool cl_DPlayNetwork::PublishSessionInfo(std::vector<uint8_t> const& bytes) {
  return m_pEnd && m_pEnd->InSession() && m_pEnd->IsHost() && m_pEnd->SetReservedData(bytes);
}

bool cl_DPlayNetwork::GetStatistics(uint32_t player, peernet::st_Statistics& statistics) const {
  return m_pEnd && m_pEnd->GetStatistics(player, statistics);
}

// 0 means that no host is known. Send takes 0 as everybody, so a caller must test for it before
// sending to this player.
uint32_t cl_DPlayNetwork::GetHostPlayer() const { return m_pEnd ? m_pEnd->GetHostPlayer() : 0; }

// Delivers events until none is left. A handler may close the network, which destroys the end, so
// the end is tested before every poll. The handler lock is taken for each event separately and is
// free between two of them.
void cl_DPlayNetwork::Pump() {
  cl_SmartPointer<cl_DPlayNetwork> self(GetRefCnt() > 0 ? this : nullptr);
  peernet::st_Event event;
  while (m_pEnd && m_pEnd->PollEvent(event)) {
    kernel::cl_SingleLock lock(m_pHandlerLock, true);
    HandleEvent(event);
  }
  NoteRefusals();
}

void cl_DPlayNetwork::HandleEvent(peernet::st_Event& event) {
  using peernet::en_EventType;
  // Held for the whole event, because a handler called from the session may make the network drop
  // it.
  cl_SmartPointer<cl_DPlaySession> session(m_spSession);
  switch (event.type) {
    case en_EventType::CONNECT_COMPLETE:
      if (event.result == peernet::en_ConnectResult::OK) {
        m_ConnectState = 1;
        DPlayNetworkLog()->LogInfo("@network MSG Connection complete %i", NowMs());
      } else {
        m_ConnectState = 2;
        DPlayNetworkLog()->LogError("Network error: %s", peernet::ConnectResultText(event.result));
        DPlayNetworkLog()->LogError("@network MSG Connection failed");
      }
      return;
    case en_EventType::PLAYER_CREATED: {
      if (!session) {
        DPlayNetworkLog()->LogWarning("@network Createplayer blocked : no session");
        return;
      }
      // AddPeer makes the same test, but AddPendingPeer does not, so a locked session has to be
      // caught here for both ways.
      if (session->GetSessionFlags() & 1) {
        DPlayNetworkLog()->LogWarning("@network Createplayer blocked : no session locked");
        return;
      }
      if (session->FindPeer(event.player)) return;
      cl_SmartPointer<cl_DPlayPeer> peer(new cl_DPlayPeer(this, session));
      peer->SetPlayerID(event.player);
      peer->SetLocal(event.local);
      // The host chooses the number itself, which is what -1 asks for. Anybody else keeps the
      // player pending until the host's identity message brings its number.
      if (session->IsHost()) {
        session->AddPeer(*peer, -1, event.local);
      } else {
        session->AddPendingPeer(*peer);
      }
      return;
    }
    case en_EventType::PLAYER_DESTROYED:
      if (session) session->RemovePeer(event.player);
      return;
    case en_EventType::RECEIVE:
      // Empty and oversized messages are dropped without a word. The upper limit also ensures that
      // the size fits the int it is cast to.
      if (session && !event.data.empty() &&
          event.data.size() <= static_cast<size_t>(services::cl_NetMessage::ms_MaxMessageSize))
        session->OnReceive(event.player, event.data.data(), static_cast<int>(event.data.size()),
                           event.fromHost);
      return;
    case en_EventType::HOST_MIGRATED:
      if (session) session->HostMigration(event.player);
      return;
    case en_EventType::CONNECT_ABORTED:
      // This is only logged: the session object stays in place until the caller closes it or
      // starts another.
      DPlayNetworkLog()->LogWarning(
          "@network #W cl_DPlayNetwork : the session ended for this peer (%s)",
          peernet::ConnectResultText(event.result));
      return;
  }
}

// Tells of a change in the count, not of each refusal: a step from 3 to 5 gives one line. The mark
// moves before the host test, so refusals counted while this end was no host are not reported
// after it becomes one.
void cl_DPlayNetwork::NoteRefusals() {
  if (!m_pEnd) return;
  int64_t const refused = m_pEnd->GetCounters().refused;
  if (refused == m_RefusedSeen) return;
  m_RefusedSeen = refused;
  // The layer turns joiners away before they reach the session; the reasons the session knows
  // are told as they always were.
  if (!m_spSession || !m_spSession->IsHost()) return;
  if (m_spSession->GetSessionFlags() & 1) {
    DPlayNetworkLog()->LogInfo("@network indicate connect blocked : no session locked");
  } else if (static_cast<int>(m_pEnd->GetPlayers().size()) >= m_spSession->GetMaxPlayers()) {
    DPlayNetworkLog()->LogInfo("@network indicate connect blocked : maxplayer");
  }
}

}  // namespace yarvo::network
