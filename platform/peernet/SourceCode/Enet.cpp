// The ENet back end: one ENet host (one UDP socket) per object. Channel 0 carries guaranteed
// sends (reliable, ordered), channel 1 the others (unreliable, sequenced), channel 2 the layer's
// own control messages. Enumeration datagrams share the socket through ENet's intercept hook.
//
// The mesh: a joiner says HELLO to the host, which admits it (WELCOME with the roster and one
// ticket per member) and tells every member (ADMIT with the same ticket). The joiner then says
// HELLO with its ticket to each member, which lets it in only against a ticket the host
// announced. A link's player is fixed by that handshake; nothing in a later packet names a
// sender. ENet is serviced only in Update and in the bounded waits, on the caller's thread.
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "ControlMessage.h"
#include "PeernetInternal.h"
#include "os/Clock.h"
#include "peernet/Testing.h"

namespace yarvo::platform::peernet {

namespace {

constexpr int64_t kNsPerMs = 1000000;
// How long a close waits at most for its queued messages to leave.
constexpr int kDrainMs = 1000;
constexpr enet_uint8 kGuaranteedChannel = 0;
constexpr enet_uint8 kLooseChannel = 1;
constexpr enet_uint8 kControlChannel = 2;
constexpr size_t kChannels = 3;
constexpr size_t kLinkSlots = 2 * kMaxPlayers;
// Enumeration queries answered per source address and second.
constexpr int kQueriesPerSecond = 10;
constexpr size_t kRateTableLimit = 4096;

// Not named Log: the os layer's Log would be found beside it through its level argument.
void Say(os::en_LogLevel level, char const* format, ...) __attribute__((format(printf, 2, 3)));
void Say(os::en_LogLevel level, char const* format, ...) {
  va_list args;
  va_start(args, format);
  os::LogV(level, "network", "peernet: ", format, args);
  va_end(args);
}

// ENet is started once for the process and stopped with its last user.
std::mutex g_EnetUsersLock;
int g_EnetUsers = 0;

bool AcquireEnet() {
  std::lock_guard<std::mutex> hold(g_EnetUsersLock);
  if (g_EnetUsers == 0 && enet_initialize() != 0) {
    Say(os::EN_LOG_ERROR, "ENet cannot start");
    return false;
  }
  ++g_EnetUsers;
  return true;
}

void ReleaseEnet() {
  std::lock_guard<std::mutex> hold(g_EnetUsersLock);
  if (g_EnetUsers > 0 && --g_EnetUsers == 0) enet_deinitialize();
}

std::string AddressText(ENetAddress const& address) {
  char text[64] = {};
  if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return {};
  return text;
}

std::string IPv4Text(enet_uint32 host) {
  ENetAddress address{};
  address.host = host;
  return AddressText(address);
}

// The first IPv4 address of an interface that is up and not the loopback; the loopback address
// when there is none (a machine without a network still reaches itself).
std::string InterfaceAddress() {
  std::string found;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    for (ifaddrs* it = interfaces; it && found.empty(); it = it->ifa_next) {
      if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP) ||
          (it->ifa_flags & IFF_LOOPBACK))
        continue;
      found = IPv4Text(reinterpret_cast<sockaddr_in const*>(it->ifa_addr)->sin_addr.s_addr);
    }
    freeifaddrs(interfaces);
  }
  return found.empty() ? "127.0.0.1" : found;
}

// One ENet peer: a link to another process.
struct st_Link {
  ENetPeer* peer = nullptr;
  t_PlayerId player = 0;  // the player bound at the handshake; 0 until then
  bool toHost = false;    // our link to the host we are joining
  bool accepted = false;  // a member's link of ours that it accepted (while joining)
  uint64_t ticket = 0;    // the ticket we show (joining) or keep back (a HELLO waiting for ADMIT)
  bool helloWaiting = false;
  st_Control hello;  // a joiner's HELLO that came before the host's ADMIT
  int64_t openedAt = 0;
  enet_uint32 lostSeen = 0;
  int64_t reliableBytes = 0;
  int64_t reliableCount = 0;
};

struct st_Player {
  st_Entry entry;
  st_Link* link = nullptr;  // null for our own player
  cl_ThroughputWindow in, out;
  int64_t retried = 0;
  bool muted = false;  // a test's: messages to it are dropped as if never sent
};

struct st_Admission {
  st_Entry entry;
  int64_t expires = 0;
};

struct st_Query {
  uint32_t nonce = 0;
  int64_t sentAt = 0;
};

class cl_EnetPeernet;
// The ENet hosts of the process and their ends, for the intercept hook. Each end is used by one
// thread, but different ends may live on different threads (tests do so).
std::mutex g_HostsLock;
std::vector<std::pair<ENetHost*, cl_EnetPeernet*>> g_Hosts;

class cl_EnetPeernet : public cl_PeernetEnd {
 public:
  cl_EnetPeernet() : m_Random(std::random_device{}()) {}
  ~cl_EnetPeernet() override {
    Close();
    CloseSocket();
    if (m_Started) ReleaseEnet();
  }

  bool Host(st_HostSettings const& settings) override {
    if (!CheckHostSettings(settings)) return false;
    Close();
    m_JoinFailures.Clear();
    m_JoinRate.Clear();
    if (!OpenSocket(settings.port)) return false;
    m_Settings = settings;
    m_AppGuid = settings.appGuid;
    m_BuildCheck = settings.buildCheck;
    for (auto& byte : m_Session) byte = static_cast<uint8_t>(m_Random());
    m_Local = NewPlayerId();
    m_HostId = m_Local;
    m_Epoch = 0;
    m_NextJoin = 1;
    st_Player self;
    self.entry.player = m_Local;
    m_Players.push_back(std::move(self));
    m_InSession = true;
    Queue(MakeEvent(en_EventType::PLAYER_CREATED, m_Local, true));
    Say(os::EN_LOG_INFO, "hosting on port %d", m_Port);
    return true;
  }

  bool Connect(st_ConnectSettings const& settings) override {
    Close();
    ENetAddress address{};
    if (settings.hostPort < 1 || settings.hostPort > 65535 ||
        enet_address_set_host(&address, settings.hostAddress.c_str()) != 0) {
      Say(os::EN_LOG_ERROR, "connect: no such host \"%s\" port %d", settings.hostAddress.c_str(),
          settings.hostPort);
      return false;
    }
    address.port = static_cast<enet_uint16>(settings.hostPort);
    if (!OpenSocket(settings.localPort, settings.localAddress)) return false;
    m_Settings = st_HostSettings{};
    m_AppGuid = settings.appGuid;
    m_BuildCheck = settings.buildCheck;
    m_Local = NewPlayerId();
    st_Link* link = OpenLink(address);
    if (!link) {
      Say(os::EN_LOG_ERROR, "connect: no link to the host");
      return false;
    }
    link->toHost = true;
    m_Connecting = true;
    m_RefusedWith = 0;
    m_ConnectDeadline = os::MonotonicNs() + m_Timeouts.connectMs * kNsPerMs;
    return true;
  }

  en_ConnectResult WaitForConnect() override {
    while (m_Connecting) {
      Service(10);
      CheckTimers();
    }
    return m_LastConnect;
  }

  void CancelConnect() override {
    if (!m_Connecting) return;
    FinishConnect(en_ConnectResult::CANCELLED);
  }

  bool Enumerate(st_EnumQuery const& query, std::vector<st_EnumAnswer>& found) override {
    std::vector<ENetAddress> targets;
    if (!Targets(query.address, query.port, targets)) return false;
    bool ownSocket = !m_Host;
    if (ownSocket && !OpenQuerySocket(query.localPort)) return false;
    m_AppGuid = query.appGuid;
    m_Queries.clear();
    m_Answers.clear();
    int64_t start = os::MonotonicNs();
    int64_t deadline = start + m_Timeouts.enumerateMs * kNsPerMs;
    SendQueries(targets, query.appGuid);
    bool second = false;
    while (os::MonotonicNs() < deadline) {
      if (!second && os::MonotonicNs() >= start + m_Timeouts.enumerateGapMs * kNsPerMs) {
        SendQueries(targets, query.appGuid);
        second = true;
      }
      Service(5);
    }
    for (auto& answer : m_Answers) {
      bool seen = false;
      for (auto const& earlier : found) seen = seen || earlier.instanceGuid == answer.instanceGuid;
      if (!seen) found.push_back(std::move(answer));
    }
    m_Answers.clear();
    m_Queries.clear();
    if (ownSocket) CloseSocket();
    return true;
  }

  int Ping(std::string const& host, int port) override {
    std::vector<ENetAddress> targets;
    if (host.empty() || !Targets(host, port, targets)) return kNoPing;
    bool ownSocket = !m_Host;
    if (ownSocket && !OpenSocket(0)) return kNoPing;
    m_Queries.clear();
    m_Answers.clear();
    SendQueries(targets, m_AppGuid);
    int64_t deadline = os::MonotonicNs() + m_Timeouts.pingMs * kNsPerMs;
    while (m_Answers.empty() && os::MonotonicNs() < deadline) Service(5);
    int result = m_Answers.empty() ? kNoPing : m_Answers.front().roundTripMs;
    m_Answers.clear();
    m_Queries.clear();
    if (ownSocket) CloseSocket();
    return result;
  }

  void SetPingApplication(t_Guid const& guid) override {
    if (!m_InSession && !m_Connecting) m_AppGuid = guid;
  }

  void Update() override {
    Service(0);
    CheckTimers();
  }

  bool Send(t_PlayerId to, void const* bytes, size_t size, unsigned flags) override {
    if (!CanSend(bytes, size)) return false;
    if (to == m_Local) {
      Say(os::EN_LOG_WARNING, "send: a player never sends to itself");
      return false;
    }
    st_Player* player = FindPlayer(to);
    if (!player || !player->link) {
      Say(os::EN_LOG_WARNING, "send: no player %08x in the session", to);
      return false;
    }
    ENetPacket* packet = MakePacket(bytes, size, flags);
    if (!packet) return false;
    bool sent = SendPacket(*player, packet, size, flags);
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    enet_host_flush(m_Host);
    return sent;
  }

  bool SendToAll(void const* bytes, size_t size, unsigned flags) override {
    if (!CanSend(bytes, size)) return false;
    ENetPacket* packet = MakePacket(bytes, size, flags);
    if (!packet) return false;
    bool sent = true;
    for (auto& player : m_Players)
      if (player.link) sent = SendPacket(player, packet, size, flags) && sent;
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    enet_host_flush(m_Host);
    return sent;
  }

  bool Remove(t_PlayerId id, en_Removal why) override {
    st_Player* player = FindPlayer(id);
    if (!IsHost() || id == m_Local || !player) return false;
    st_Control kick;
    kick.kind = en_Control::KICK;
    kick.player = id;
    kick.reason = why == en_Removal::BUSY ? static_cast<uint8_t>(en_RefuseReason::BUSY) : 0;
    for (auto& other : m_Players)
      if (other.link) SendControl(*other.link, kick);
    enet_host_flush(m_Host);
    st_Link* link = player->link;
    // A player turned away to make room for others has done nothing wrong.
    if (link && link->peer && why == en_Removal::FAILED) FailedJoin(link->peer->address.host);
    DropPlayer(id);
    if (link) Disconnect(*link, true);
    return true;
  }

  void Close() override {
    if (m_Connecting) FinishConnect(en_ConnectResult::CANCELLED);
    DrainLinks();
    DisconnectAll();
    m_Players.clear();
    m_Admissions.clear();
    ForgetClaim(0);
    m_InSession = false;
    m_Local = 0;
    m_HostId = 0;
    // The socket goes with the session: a later Host or Connect binds its own port.
    CloseSocket();
  }

  bool InSession() const override { return m_InSession; }
  bool IsHost() const override { return m_InSession && m_HostId == m_Local; }
  t_PlayerId GetLocalPlayer() const override { return m_InSession ? m_Local : 0; }
  t_PlayerId GetHostPlayer() const override { return m_InSession ? m_HostId : 0; }
  std::vector<t_PlayerId> GetPlayers() const override {
    std::vector<st_Player const*> sorted;
    for (auto const& player : m_Players) sorted.push_back(&player);
    std::sort(sorted.begin(), sorted.end(), [](st_Player const* a, st_Player const* b) {
      return a->entry.joinNumber < b->entry.joinNumber;
    });
    std::vector<t_PlayerId> ids;
    for (auto const* player : sorted) ids.push_back(player->entry.player);
    return ids;
  }
  int GetJoinNumber(t_PlayerId id) const override {
    st_Player const* player = FindPlayer(id);
    return player ? static_cast<int>(player->entry.joinNumber) : -1;
  }
  int GetSeat(t_PlayerId id) const override {
    st_Player const* player = FindPlayer(id);
    return player ? player->entry.seat : -1;
  }
  bool GetAddress(t_PlayerId id, std::string& host, int& port) const override {
    st_Player const* player = FindPlayer(id);
    if (!player || !m_Host) return false;
    if (!player->link) {
      // Our own: the socket's port, at the address the host saw us come from once we joined;
      // a host (or a socket bound to every address) names the interface others reach it by.
      host = player->entry.ipv4 != 0 ? IPv4Text(player->entry.ipv4) : InterfaceAddress();
      port = m_Port;
      return !host.empty();
    }
    host = AddressText(player->link->peer->address);
    port = player->link->peer->address.port;
    return !host.empty();
  }
  bool GetStatistics(t_PlayerId id, st_Statistics& statistics) const override {
    st_Player const* player = FindPlayer(id);
    if (!player) return false;
    statistics = st_Statistics{};
    if (!player->link) return true;
    int64_t now = os::MonotonicNs();
    statistics.roundTripMs = static_cast<int>(player->link->peer->roundTripTime);
    statistics.bytesRetried = player->retried;
    statistics.receivedPerSecond = player->in.PerSecond(now);
    statistics.sentPerSecond = player->out.PerSecond(now);
    return true;
  }

  // A raw datagram on the socket: enumeration queries and answers are ours, everything else is
  // ENet's. 1 when it was ours.
  int OnDatagram(uint8_t const* data, size_t size, ENetAddress const& from) {
    if (size < 4 || (std::memcmp(data, "ORVQ", 4) != 0 && std::memcmp(data, "ORVA", 4) != 0)) {
      NoteOversize(data, size, from);
      return 0;
    }
    st_EnumMessage message;
    if (!ParseEnum(data, size, message)) {
      ++m_Counters.malformed;
      return 1;
    }
    if (message.answer) {
      TakeAnswer(message, from);
      return 1;
    }
    if (!IsHost() || m_Settings.noEnum || m_Settings.closed ||
        message.version != kProtocolVersion || message.guid != m_AppGuid || !WithinRate(from.host))
      return 1;
    st_EnumMessage answer;
    answer.answer = true;
    answer.nonce = message.nonce;
    answer.guid = m_Session;
    answer.players = static_cast<uint8_t>(m_Players.size());
    answer.maxPlayers = static_cast<uint8_t>(m_Settings.maxPlayers);
    answer.reservedData = m_Settings.reservedData;
    SendDatagram(from, EncodeEnum(answer));
    return 1;
  }

  // ENet drops the pieces of a message over its limit without a word: the first piece of each
  // is told here (at most a line a second, the others counted), then ENet drops it.
  void NoteOversize(uint8_t const* data, size_t size, ENetAddress const& from) {
    if (!m_Host || size < 2) return;
    enet_uint16 peerField = 0;
    std::memcpy(&peerField, data, sizeof peerField);
    uint16_t const flags = static_cast<uint16_t>(ENET_NET_TO_HOST_16(peerField));
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return;
    size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                              : sizeof(enet_uint16);
    while (at + sizeof(ENetProtocolCommandHeader) <= size) {
      enet_uint8 const command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
      size_t const length = enet_protocol_command_size(command);
      if (length == 0 || at + length > size) return;
      ENetProtocol message;
      std::memcpy(&message, data + at, length);
      at += length;
      size_t carried = 0;
      switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
          carried = ENET_NET_TO_HOST_16(message.sendReliable.dataLength);
          break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
          carried = ENET_NET_TO_HOST_16(message.sendUnreliable.dataLength);
          break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
          carried = ENET_NET_TO_HOST_16(message.sendUnsequenced.dataLength);
          break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
          carried = ENET_NET_TO_HOST_16(message.sendFragment.dataLength);
          size_t const total = ENET_NET_TO_HOST_32(message.sendFragment.totalLength);
          if (ENET_NET_TO_HOST_32(message.sendFragment.fragmentNumber) == 0 &&
              total > m_Host->maximumPacketSize)
            TellOversize(total, from);
          break;
        }
        default:
          break;
      }
      at += carried;
    }
  }

  void TellOversize(size_t total, ENetAddress const& from) {
    ++m_Counters.oversize;
    int64_t const now = os::MonotonicNs();
    if (m_OversizeLoggedAt >= 0 && now - m_OversizeLoggedAt < 1000 * kNsPerMs) {
      ++m_OversizeUnlogged;
      return;
    }
    Say(os::EN_LOG_WARNING,
        "a message of %zu bytes from %s:%u is over the limit of %zu bytes; dropped (%lld more "
        "since the last line)",
        total, AddressText(from).c_str(), static_cast<unsigned>(from.port), kMaxMessageSize,
        static_cast<long long>(m_OversizeUnlogged));
    m_OversizeLoggedAt = now;
    m_OversizeUnlogged = 0;
  }

  // The socket closes with no goodbye: ENet's destruction of a host tells no peer.
  void CutOff() {
    for (auto& link : m_Links)
      if (link->peer) link->peer->data = nullptr;
    m_Links.clear();
    CloseSocket();
    m_Players.clear();
    m_Events.clear();
    ForgetClaim(0);
    m_InSession = false;
    m_Connecting = false;
  }

  bool Started() const { return m_Started; }
  void Start() { m_Started = AcquireEnet(); }

  bool SendRawControl(t_PlayerId to, std::vector<uint8_t> const& bytes) {
    st_Player* player = FindPlayer(to);
    if (!player || !player->link || !player->link->peer || bytes.empty()) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    if (enet_peer_send(player->link->peer, kControlChannel, packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    enet_host_flush(m_Host);
    return true;
  }

  bool MuteSends(t_PlayerId to) {
    st_Player* player = FindPlayer(to);
    if (!player || !player->link) return false;
    player->muted = true;
    return true;
  }

  bool SendOversize(t_PlayerId to, size_t size) {
    st_Player* player = FindPlayer(to);
    if (!player || !player->link || !player->link->peer) return false;
    ENetPacket* packet = enet_packet_create(nullptr, size, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (!packet) return false;
    std::memset(packet->data, 0x0A, size);
    size_t const limit = m_Host->maximumPacketSize;
    m_Host->maximumPacketSize = size;
    bool const sent = enet_peer_send(player->link->peer, kLooseChannel, packet) == 0;
    m_Host->maximumPacketSize = limit;
    if (!sent) enet_packet_destroy(packet);
    enet_host_flush(m_Host);
    return sent;
  }

 private:
  t_PlayerId NewPlayerId() {
    t_PlayerId id = 0;
    while (id == 0) id = static_cast<t_PlayerId>(m_Random());
    return id;
  }
  // Tickets must not be guessed by whoever reaches a member's port.
  uint64_t NewTicket() {
    std::random_device device;
    uint64_t ticket = 0;
    while (ticket == 0) ticket = (static_cast<uint64_t>(device()) << 32) ^ device();
    return ticket;
  }

  // ---- socket

  static int Intercept(ENetHost* host, ENetEvent*) {
    cl_EnetPeernet* end = nullptr;
    {
      std::lock_guard<std::mutex> hold(g_HostsLock);
      for (auto const& [own, object] : g_Hosts)
        if (own == host) end = object;
    }
    return end ? end->OnDatagram(host->receivedData, host->receivedDataLength,
                                 host->receivedAddress)
               : 0;
  }

  // The asked port first; a taken one gives way to a free port, with one line.
  bool OpenQuerySocket(int port) {
    if (port > 0 && port <= 65535 && OpenSocket(port, {}, true)) return true;
    if (port > 0)
      Say(os::EN_LOG_INFO, "UDP port %d is taken or out of range; querying from a free port", port);
    return OpenSocket(0);
  }

  // `quiet`: a port that cannot be bound is the caller's to tell.
  bool OpenSocket(int port, std::string const& local = {}, bool quiet = false) {
    if (m_Host) return true;
    if (!m_Started) return false;
    if (port < 0 || port > 65535) return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    if (!local.empty() && enet_address_set_host_ip(&address, local.c_str()) != 0) {
      Say(os::EN_LOG_ERROR, "no such local address \"%s\"", local.c_str());
      return false;
    }
    address.port = static_cast<enet_uint16>(port);
    m_Host = enet_host_create(&address, kLinkSlots, kChannels, 0, 0);
    if (!m_Host) {
      if (!quiet) Say(os::EN_LOG_ERROR, "cannot bind UDP port %d", port);
      return false;
    }
    m_Host->maximumPacketSize = kMaxMessageSize;
    m_Host->intercept = &Intercept;
    enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress bound{};
    m_Port = enet_socket_get_address(m_Host->socket, &bound) == 0 ? bound.port : port;
    std::lock_guard<std::mutex> hold(g_HostsLock);
    g_Hosts.emplace_back(m_Host, this);
    return true;
  }

  void CloseSocket() {
    if (!m_Host) return;
    {
      std::lock_guard<std::mutex> hold(g_HostsLock);
      std::erase_if(g_Hosts, [this](auto const& entry) { return entry.first == m_Host; });
    }
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Port = 0;
  }

  void SendDatagram(ENetAddress const& to, std::vector<uint8_t> const& bytes) {
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(m_Host->socket, &to, &buffer, 1);
  }

  // Services ENet: waits at most `waitMs` for the first event, then takes what is there.
  void Service(int waitMs) {
    if (!m_Host) {
      if (waitMs > 0) os::SleepMs(waitMs);
      return;
    }
    ENetEvent event;
    int result = enet_host_service(m_Host, &event, static_cast<enet_uint32>(waitMs));
    for (int round = 0; result > 0 && round < 100000; ++round) {
      Handle(event);
      if (!m_Host) return;
      result = enet_host_service(m_Host, &event, 0);
    }
  }

  // ---- links

  st_Link* OpenLink(ENetAddress const& address) {
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannels, 0);
    if (!peer) return nullptr;
    return Adopt(peer);
  }

  st_Link* Adopt(ENetPeer* peer) {
    auto link = std::make_unique<st_Link>();
    link->peer = peer;
    link->openedAt = os::MonotonicNs();
    peer->data = link.get();
    enet_peer_timeout(peer, 0, static_cast<enet_uint32>(m_Timeouts.linkSilenceMs),
                      static_cast<enet_uint32>(m_Timeouts.linkSilenceMs));
    m_Links.push_back(std::move(link));
    return m_Links.back().get();
  }

  // Ends a link: its player is no longer reached through it. `gently` lets queued packets go
  // first.
  void Disconnect(st_Link& link, bool gently) {
    if (!link.peer) return;
    link.peer->data = nullptr;
    if (gently)
      enet_peer_disconnect_later(link.peer, 0);
    else
      enet_peer_disconnect(link.peer, 0);
    for (auto& player : m_Players)
      if (player.link == &link) player.link = nullptr;
    link.peer = nullptr;
    std::erase_if(m_Links, [&link](auto const& own) { return own.get() == &link; });
  }

  // Lets what is still queued for each link go out before the links close: ENet's plain
  // disconnect drops queued packets, so a peer that leaves would take its last guaranteed
  // messages with it (its leave reaching the others first). A peer that does not answer holds
  // the close up for kDrainMs at most.
  void DrainLinks() {
    if (!m_Host) return;
    auto draining = [this] {
      for (auto const& link : m_Links)
        if (link->peer && link->peer->state == ENET_PEER_STATE_DISCONNECT_LATER) return true;
      return false;
    };
    for (auto& link : m_Links)
      if (link->peer) enet_peer_disconnect_later(link->peer, 0);
    int64_t const deadline =
        os::MonotonicNs() + std::min(m_Timeouts.linkSilenceMs, kDrainMs) * kNsPerMs;
    ENetEvent event;
    while (draining() && os::MonotonicNs() < deadline) {
      // Whatever arrives meanwhile is not for this end any more.
      if (enet_host_service(m_Host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event.packet);
    }
  }

  void DisconnectAll() {
    for (auto& link : m_Links) {
      if (!link->peer) continue;
      link->peer->data = nullptr;
      enet_peer_disconnect(link->peer, 0);
    }
    for (auto& player : m_Players) player.link = nullptr;
    m_Links.clear();
    if (m_Host) enet_host_flush(m_Host);
  }

  void Handle(ENetEvent& event) {
    auto* link = static_cast<st_Link*>(event.peer ? event.peer->data : nullptr);
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (!link) {
          Adopt(event.peer);
          return;
        }
        LinkUp(*link);
        return;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (link) LinkDown(*link);
        return;
      case ENET_EVENT_TYPE_RECEIVE:
        if (link) Receive(*link, event.channelID, event.packet);
        enet_packet_destroy(event.packet);
        return;
      case ENET_EVENT_TYPE_NONE:
        return;
    }
  }

  void LinkUp(st_Link& link) {
    // Our own connect went through: say who we are.
    st_Control hello;
    hello.kind = en_Control::HELLO;
    hello.session = m_Session;
    hello.application = m_AppGuid;
    hello.player = m_Local;
    hello.ticket = link.toHost ? 0 : link.ticket;
    hello.build = m_BuildCheck;
    SendControl(link, hello);
  }

  void LinkDown(st_Link& link) {
    link.peer->data = nullptr;
    link.peer = nullptr;
    t_PlayerId player = link.player;
    bool toHost = link.toHost;
    for (auto& own : m_Players)
      if (own.link == &link) own.link = nullptr;
    std::erase_if(m_Links, [&link](auto const& own) { return own.get() == &link; });
    if (m_Connecting) {
      if (toHost) {
        FinishConnect(m_RefusedWith != 0 ? ConnectResultOf(m_RefusedWith)
                                         : en_ConnectResult::UNREACHABLE);
        return;
      }
      // A member that cannot be reached while we join counts as gone.
      if (player)
        std::erase_if(m_Players, [player](auto const& p) { return p.entry.player == player; });
      CompleteIfLinked();
      return;
    }
    if (player && FindPlayer(player)) LinkLost(player);
  }

  void Receive(st_Link& link, enet_uint8 channel, ENetPacket* packet) {
    if (channel == kControlChannel) {
      st_Control message;
      if (!ParseControl(packet->data, packet->dataLength, message)) {
        // A peer that sends damaged control messages is cut off.
        ++m_Counters.malformed;
        Say(os::EN_LOG_WARNING, "a damaged control message of %zu bytes; the link is closed",
            packet->dataLength);
        st_Link* own = &link;
        t_PlayerId player = own->player;
        Disconnect(*own, false);
        if (player && FindPlayer(player) && !m_Connecting) LinkLost(player);
        return;
      }
      Control(link, message);
      return;
    }
    st_Player* sender = link.player ? FindPlayer(link.player) : nullptr;
    if (!sender || sender->link != &link) {
      ++m_Counters.unknownSender;
      return;
    }
    sender->in.Add(os::MonotonicNs(), static_cast<int64_t>(packet->dataLength));
    st_Event event = MakeEvent(en_EventType::RECEIVE, link.player);
    event.fromHost = link.player == m_HostId;
    event.data.assign(packet->data, packet->data + packet->dataLength);
    // While we still join, what the host and members send waits behind our own join events;
    // what a claimant sends waits for its claim to be settled.
    if (m_Connecting)
      m_Held.push_back(std::move(event));
    else if (PassesClaim(event))
      Queue(std::move(event));
  }

  // ---- control messages

  void SendControl(st_Link& link, st_Control const& message) {
    std::vector<uint8_t> bytes = EncodeControl(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(link.peer, kControlChannel, packet) != 0)
      enet_packet_destroy(packet);
  }

  void Refuse(st_Link& link, en_RefuseReason reason) {
    ++m_Counters.refused;
    // Only what the joiner sent counts against its address: a host that is closed, full or busy
    // turns away honest joiners too.
    bool const joinersFault = reason == en_RefuseReason::VERSION ||
                              reason == en_RefuseReason::APPLICATION ||
                              reason == en_RefuseReason::BUILD || reason == en_RefuseReason::PLAYER;
    if (IsHost() && joinersFault) FailedJoin(link.peer->address.host);
    st_Control refuse;
    refuse.kind = en_Control::REFUSE;
    refuse.reason = static_cast<uint8_t>(reason);
    SendControl(link, refuse);
    if (reason != en_RefuseReason::BUSY)
      Say(os::EN_LOG_INFO, "a joiner was refused (reason %d)", static_cast<int>(reason));
    Disconnect(link, true);
  }

  // A joiner turned away for its address's share: one line a second at most, the others counted.
  void NoteBusy(enet_uint32 address, int players) {
    int64_t const now = os::MonotonicNs();
    if (m_BusyLoggedAt >= 0 && now - m_BusyLoggedAt < 1000 * kNsPerMs) {
      ++m_BusyUnlogged;
      return;
    }
    Say(os::EN_LOG_WARNING,
        "a joiner from %s is refused: busy (%d players from there, at most %d at once and %d a "
        "minute; %lld more refused since the last line)",
        IPv4Text(address).c_str(), players, m_Settings.playersPerAddress,
        m_Settings.joinsPerAddressPerMinute, static_cast<long long>(m_BusyUnlogged));
    m_BusyLoggedAt = now;
    m_BusyUnlogged = 0;
  }

  // A join from the address failed (refused for what the joiner sent, or the joiner removed for
  // its own failing).
  void FailedJoin(enet_uint32 address) {
    if (m_JoinFailures.Note(address, os::MonotonicNs(), m_Timeouts.joinBanMs))
      Say(os::EN_LOG_WARNING, "joins from %s are refused for %d s after %d failed ones",
          IPv4Text(address).c_str(), m_Timeouts.joinBanMs / 1000, kFailedJoinLimit);
  }

  // Host-only messages from anyone else are dropped and counted.
  bool FromHost(st_Link const& link) {
    if (link.player != 0 && link.player == m_HostId) return true;
    ++m_Counters.notFromHost;
    NotePeer(link.player, os::EN_LOG_WARNING,
             "a host's control message from a player that is not the host");
    return false;
  }

  void Control(st_Link& link, st_Control& message) {
    switch (message.kind) {
      case en_Control::HELLO:
        return Hello(link, message);
      case en_Control::WELCOME:
        return Welcome(link, message);
      case en_Control::REFUSE:
        if (m_Connecting && link.toHost &&
            message.reason == static_cast<uint8_t>(en_RefuseReason::BUILD)) {
          Say(os::EN_LOG_ERROR,
              "the host runs another build of the program (its class table differs); "
              "refused");
        }
        // The reason byte is the host's to choose; an unknown one is a plain refusal.
        if (m_Connecting && link.toHost)
          m_RefusedWith = message.reason != 0 ? message.reason : 0xFF;
        else if (m_Connecting && link.player)
          return LinkDown(link);
        return;
      case en_Control::ADMIT:
        return Admit(link, message);
      case en_Control::ACCEPT:
        if (m_Connecting && link.player == message.player && !link.toHost) {
          link.accepted = true;
          CompleteIfLinked();
        }
        return;
      case en_Control::KICK: {
        if (!FromHost(link)) return;
        if (message.player == m_Local) {
          en_ConnectResult const why = ConnectResultOf(message.reason);
          Say(os::EN_LOG_INFO, "removed from the session by the host (%s)", ConnectResultText(why));
          // Removed while still joining: the connect ends now, with the host's reason.
          if (m_Connecting) return FinishConnect(why);
          Queue(MakeEvent(en_EventType::PLAYER_DESTROYED, m_Local, true));
          st_Event aborted = MakeEvent(en_EventType::CONNECT_ABORTED, m_Local, true);
          aborted.result = why;
          Queue(std::move(aborted));
          DisconnectAll();
          m_Players.clear();
          m_InSession = false;
          m_HostId = 0;
          return;
        }
        st_Player* player = FindPlayer(message.player);
        st_Link* gone = player ? player->link : nullptr;
        DropPlayer(message.player);
        if (gone) Disconnect(*gone, false);
        return;
      }
      case en_Control::HOSTCLAIM:
        if (link.player && FindPlayer(link.player))
          HostClaim(link.player, message.epoch, ChoiceWithout(m_HostId));
        return;
    }
  }

  void Hello(st_Link& link, st_Control& hello) {
    if (link.player != 0 || link.helloWaiting) return;  // a link says HELLO once
    if (hello.version != kProtocolVersion) return Refuse(link, en_RefuseReason::VERSION);
    if (hello.application != m_AppGuid) return Refuse(link, en_RefuseReason::APPLICATION);
    if (hello.build != m_BuildCheck) {
      Say(os::EN_LOG_WARNING,
          "a joiner runs another build of the program (build check %016llx, ours %016llx)",
          static_cast<unsigned long long>(hello.build),
          static_cast<unsigned long long>(m_BuildCheck));
      return Refuse(link, en_RefuseReason::BUILD);
    }
    if (!m_InSession && !m_Connecting) return Refuse(link, en_RefuseReason::CLOSED);
    if (hello.player == 0 || hello.player == m_Local || FindPlayer(hello.player))
      return Refuse(link, en_RefuseReason::PLAYER);
    if (hello.ticket != 0) {
      // A joiner the host sent to us: only against the ticket it announced. The host may admit
      // it while our own join is still linking up to the members; it is taken all the same.
      // Before the host's WELCOME the session is not known yet: the ADMIT checks it.
      bool const sessionKnown = m_HostId != 0;
      if (sessionKnown && hello.session != m_Session) return Refuse(link, en_RefuseReason::TICKET);
      for (auto it = m_Admissions.begin(); it != m_Admissions.end(); ++it) {
        if (it->entry.player == hello.player && it->entry.ticket == hello.ticket) {
          st_Entry entry = it->entry;
          m_Admissions.erase(it);
          return Bind(link, entry, true);
        }
      }
      // The host's ADMIT may still be on its way.
      link.helloWaiting = true;
      link.hello = hello;
      return;
    }
    if (m_Connecting || !IsHost()) return Refuse(link, en_RefuseReason::TICKET);
    enet_uint32 const address = link.peer->address.host;
    int64_t const now = os::MonotonicNs();
    if (m_JoinFailures.IsBanned(address, now)) return Refuse(link, en_RefuseReason::BANNED);
    if (m_Settings.closed) return Refuse(link, en_RefuseReason::CLOSED);
    if (static_cast<int>(m_Players.size()) >= m_Settings.maxPlayers)
      return Refuse(link, en_RefuseReason::FULL);
    // One address cannot fill the session, nor make the program prepare a world for joiner
    // after joiner: the rest are turned away here, before the program hears of them.
    int fromAddress = 0;
    for (auto const& player : m_Players)
      fromAddress +=
          player.link && player.link->peer && player.link->peer->address.host == address ? 1 : 0;
    if (fromAddress >= m_Settings.playersPerAddress ||
        !m_JoinRate.Admit(address, now, m_Settings.joinsPerAddressPerMinute)) {
      NoteBusy(address, fromAddress);
      return Refuse(link, en_RefuseReason::BUSY);
    }
    st_Entry joiner;
    joiner.player = hello.player;
    joiner.joinNumber = m_NextJoin++;
    joiner.seat =
        static_cast<uint8_t>(FreeSeat(m_Players, [](st_Player const& p) { return p.entry.seat; }));
    joiner.ipv4 = link.peer->address.host;
    joiner.port = link.peer->address.port;
    st_Control welcome;
    welcome.kind = en_Control::WELCOME;
    welcome.session = m_Session;
    welcome.epoch = m_Epoch;
    welcome.maxPlayers = static_cast<uint8_t>(m_Settings.maxPlayers);
    welcome.entry = joiner;
    st_Player* self = FindPlayer(m_Local);
    welcome.members.push_back(self->entry);  // the host first; the joiner knows its address
    for (auto& member : m_Players) {
      if (!member.link) continue;
      st_Control admit;
      admit.kind = en_Control::ADMIT;
      admit.entry = joiner;
      admit.entry.ticket = NewTicket();
      SendControl(*member.link, admit);
      st_Entry entry = member.entry;
      entry.ticket = admit.entry.ticket;
      welcome.members.push_back(entry);
    }
    SendControl(link, welcome);
    Bind(link, joiner, false);
  }

  // The link belongs to this player from now on. While our own join still runs, the player is
  // announced with the others when it completes.
  void Bind(st_Link& link, st_Entry const& entry, bool accept) {
    link.player = entry.player;
    link.helloWaiting = false;
    link.accepted = true;
    st_Player player;
    player.entry = entry;
    player.entry.ticket = 0;
    player.entry.ipv4 = link.peer->address.host;
    player.entry.port = link.peer->address.port;
    player.link = &link;
    m_Players.push_back(std::move(player));
    if (accept) {
      st_Control answer;
      answer.kind = en_Control::ACCEPT;
      answer.player = m_Local;
      SendControl(link, answer);
    }
    if (!m_Connecting) Queue(MakeEvent(en_EventType::PLAYER_CREATED, entry.player));
  }

  // The host admitted a newer joiner; also taken while our own join still links up to the
  // members (the host counts us as a member from its WELCOME on), or that joiner would wait for
  // us in vain.
  void Admit(st_Link& link, st_Control& admit) {
    if ((!m_InSession && !m_Connecting) || !FromHost(link)) return;
    if (admit.entry.player == m_Local || FindPlayer(admit.entry.player)) return;
    for (auto& waiting : m_Links) {
      if (waiting->helloWaiting && waiting->hello.player == admit.entry.player) {
        if (waiting->hello.ticket == admit.entry.ticket && waiting->hello.session == m_Session)
          return Bind(*waiting, admit.entry, true);
        return Refuse(*waiting, en_RefuseReason::TICKET);
      }
    }
    m_Admissions.push_back({admit.entry, os::MonotonicNs() + m_Timeouts.connectMs * kNsPerMs});
  }

  void Welcome(st_Link& link, st_Control& welcome) {
    if (!m_Connecting || !link.toHost || link.player != 0) return;
    if (welcome.version != kProtocolVersion || welcome.entry.player != m_Local ||
        welcome.members.empty()) {
      ++m_Counters.malformed;
      return;
    }
    m_Session = welcome.session;
    m_Epoch = welcome.epoch;
    m_Settings.maxPlayers = welcome.maxPlayers;
    m_Players.clear();
    st_Player self;
    self.entry = welcome.entry;
    self.entry.ticket = 0;
    m_Players.push_back(std::move(self));
    st_Entry host = welcome.members.front();
    host.ipv4 = link.peer->address.host;
    host.port = link.peer->address.port;
    st_Player hostPlayer;
    hostPlayer.entry = host;
    hostPlayer.entry.ticket = 0;
    hostPlayer.link = &link;
    link.player = host.player;
    link.accepted = true;
    m_HostId = host.player;
    m_Players.push_back(std::move(hostPlayer));
    for (size_t i = 1; i < welcome.members.size(); ++i) {
      st_Entry const& member = welcome.members[i];
      if (FindPlayer(member.player)) continue;
      ENetAddress address{};
      address.host = member.ipv4;
      address.port = member.port;
      st_Link* memberLink = OpenLink(address);
      if (!memberLink) continue;
      memberLink->player = member.player;
      memberLink->ticket = member.ticket;
      st_Player player;
      player.entry = member;
      player.entry.ticket = 0;
      player.link = memberLink;
      m_Players.push_back(std::move(player));
    }
    CompleteIfLinked();
  }

  // Connect is complete once the host's link and every member's link are up.
  void CompleteIfLinked() {
    if (!m_Connecting || m_HostId == 0) return;
    for (auto const& player : m_Players)
      if (player.entry.player != m_Local && (!player.link || !player.link->accepted)) return;
    m_InSession = true;
    FinishConnect(en_ConnectResult::OK);
    Queue(MakeEvent(en_EventType::PLAYER_CREATED, m_Local, true));
    for (t_PlayerId id : GetPlayers())
      if (id != m_Local) Queue(MakeEvent(en_EventType::PLAYER_CREATED, id));
    for (auto& held : m_Held) Queue(std::move(held));
    m_Held.clear();
  }

  void FinishConnect(en_ConnectResult result) {
    m_Connecting = false;
    m_LastConnect = result;
    st_Event event =
        MakeEvent(en_EventType::CONNECT_COMPLETE, result == en_ConnectResult::OK ? m_Local : 0);
    event.result = result;
    Queue(std::move(event));
    if (result != en_ConnectResult::OK) {
      m_Held.clear();
      DisconnectAll();
      m_Players.clear();
      m_HostId = 0;
      m_Local = 0;
      m_InSession = false;
    }
  }

  void CheckTimers() {
    int64_t now = os::MonotonicNs();
    if (m_Connecting) {
      if (now >= m_ConnectDeadline) {
        FinishConnect(en_ConnectResult::TIMED_OUT);
      } else if (m_HostId != 0) {
        // A member that stays silent while we join counts as gone.
        std::vector<st_Link*> silent;
        for (auto& link : m_Links)
          if (!link->toHost && !link->accepted &&
              now - link->openedAt >= m_Timeouts.linkSilenceMs * kNsPerMs)
            silent.push_back(link.get());
        for (st_Link* link : silent) {
          t_PlayerId player = link->player;
          Disconnect(*link, false);
          std::erase_if(m_Players, [player](auto const& p) { return p.entry.player == player; });
        }
        if (!silent.empty()) CompleteIfLinked();
      }
    }
    // Links that never said who they are, and tickets nobody came for, expire.
    std::vector<st_Link*> stale;
    for (auto& link : m_Links)
      if (link->player == 0 && !link->toHost &&
          now - link->openedAt >= m_Timeouts.linkSilenceMs * kNsPerMs)
        stale.push_back(link.get());
    for (st_Link* link : stale) Disconnect(*link, false);
    std::erase_if(m_Admissions, [now](st_Admission const& a) { return now >= a.expires; });
    ExpireClaim(now);
    // Guaranteed packets ENet had to send again, at the mean size of what we sent that way.
    for (auto& player : m_Players) {
      st_Link* link = player.link;
      if (!link || !link->peer) continue;
      enet_uint32 lost = link->peer->packetsLost;
      if (lost > link->lostSeen && link->reliableCount > 0)
        player.retried += (lost - link->lostSeen) * (link->reliableBytes / link->reliableCount);
      link->lostSeen = lost;
    }
  }

  // ---- the session's players

  st_Player* FindPlayer(t_PlayerId id) {
    for (auto& player : m_Players)
      if (player.entry.player == id) return &player;
    return nullptr;
  }
  st_Player const* FindPlayer(t_PlayerId id) const {
    for (auto const& player : m_Players)
      if (player.entry.player == id) return &player;
    return nullptr;
  }

  void DropPlayer(t_PlayerId id) {
    auto it = std::find_if(m_Players.begin(), m_Players.end(),
                           [id](st_Player const& player) { return player.entry.player == id; });
    if (it == m_Players.end()) return;
    if (it->link) it->link->player = 0;
    m_Players.erase(it);
    Queue(MakeEvent(en_EventType::PLAYER_DESTROYED, id));
  }

  t_PlayerId ChoiceWithout(t_PlayerId without) const {
    return Oldest(
        m_Players, without, [](st_Player const& p) { return p.entry.player; },
        [](st_Player const& p) { return p.entry.joinNumber; });
  }

  // A player's link is gone: the player leaves; when it was the host, every remaining player
  // elects the oldest remaining one (lowest join number), so all elect the same.
  void LinkLost(t_PlayerId id) {
    bool wasHost = id == m_HostId;
    st_Player* player = FindPlayer(id);
    if (player && player->link) Disconnect(*player->link, false);
    ForgetClaim(id);
    DropPlayer(id);
    if (!wasHost || m_Players.empty()) return;
    m_HostId = ChoiceWithout(0);
    Say(os::EN_LOG_INFO, "the host left; %08x is the new host", m_HostId);
    Queue(MakeEvent(en_EventType::HOST_MIGRATED, m_HostId, m_HostId == m_Local));
    SettleClaim(Claimant() == m_HostId);
    if (m_HostId != m_Local) return;
    ++m_Epoch;
    st_Control claim;
    claim.kind = en_Control::HOSTCLAIM;
    claim.epoch = m_Epoch;
    for (auto& other : m_Players) {
      m_NextJoin = std::max(m_NextJoin, other.entry.joinNumber + 1);
      if (other.link) SendControl(*other.link, claim);
    }
    enet_host_flush(m_Host);
  }

  // ---- sending

  bool CanSend(void const* bytes, size_t size) {
    if (!m_InSession || !m_Host) return false;
    if (!bytes || size == 0 || size > kMaxMessageSize) {
      Say(os::EN_LOG_WARNING, "send: refused a message of %zu bytes", size);
      return false;
    }
    return true;
  }

  static ENetPacket* MakePacket(void const* bytes, size_t size, unsigned flags) {
    enet_uint32 packetFlags = (flags & SEND_GUARANTEED) ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes, size, packetFlags);
    if (!packet) Say(os::EN_LOG_ERROR, "send: no memory for %zu bytes", size);
    return packet;
  }

  bool SendPacket(st_Player& player, ENetPacket* packet, size_t size, unsigned flags) {
    if (player.muted) return true;
    bool guaranteed = (flags & SEND_GUARANTEED) != 0;
    st_Link& link = *player.link;
    if (enet_peer_send(link.peer, guaranteed ? kGuaranteedChannel : kLooseChannel, packet) != 0) {
      Say(os::EN_LOG_WARNING, "send: ENet refused %zu bytes to %08x", size, player.entry.player);
      return false;
    }
    player.out.Add(os::MonotonicNs(), static_cast<int64_t>(size));
    if (guaranteed) {
      link.reliableBytes += static_cast<int64_t>(size);
      ++link.reliableCount;
    }
    return true;
  }

  // ---- enumeration

  bool Targets(std::string const& host, int port, std::vector<ENetAddress>& targets) {
    if (port < 1 || port > 65535) return false;
    if (!host.empty() && host != "255.255.255.255") {
      ENetAddress address{};
      if (enet_address_set_host(&address, host.c_str()) != 0) {
        Say(os::EN_LOG_WARNING, "enumerate: no such host \"%s\"", host.c_str());
        return false;
      }
      address.port = static_cast<enet_uint16>(port);
      targets.push_back(address);
      return true;
    }
    ENetAddress all{};
    all.host = ENET_HOST_BROADCAST;
    all.port = static_cast<enet_uint16>(port);
    targets.push_back(all);
    // The loopback network has no broadcast flag, but its broadcast address reaches every
    // program of this machine: two of them find each other with or without a network.
    ENetAddress loopback{};
    loopback.host = htonl(0x7FFFFFFFu);  // 127.255.255.255
    loopback.port = static_cast<enet_uint16>(port);
    targets.push_back(loopback);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
      for (ifaddrs* it = interfaces; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET ||
            !(it->ifa_flags & IFF_BROADCAST) || !it->ifa_broadaddr)
          continue;
        ENetAddress address{};
        address.host = reinterpret_cast<sockaddr_in const*>(it->ifa_broadaddr)->sin_addr.s_addr;
        address.port = static_cast<enet_uint16>(port);
        targets.push_back(address);
      }
      freeifaddrs(interfaces);
    }
    return true;
  }

  void SendQueries(std::vector<ENetAddress> const& targets, t_Guid const& application) {
    st_Query query;
    query.nonce = static_cast<uint32_t>(m_Random());
    query.sentAt = os::MonotonicNs();
    m_Queries.push_back(query);
    st_EnumMessage message;
    message.nonce = query.nonce;
    message.guid = application;
    std::vector<uint8_t> bytes = EncodeEnum(message);
    for (auto const& target : targets) SendDatagram(target, bytes);
  }

  void TakeAnswer(st_EnumMessage& message, ENetAddress const& from) {
    for (auto const& query : m_Queries) {
      if (query.nonce != message.nonce) continue;
      st_EnumAnswer answer;
      answer.address = AddressText(from);
      answer.port = from.port;
      answer.instanceGuid = message.guid;
      answer.players = message.players;
      answer.maxPlayers = message.maxPlayers;
      answer.reservedData = std::move(message.reservedData);
      answer.roundTripMs = static_cast<int>((os::MonotonicNs() - query.sentAt) / kNsPerMs);
      m_Answers.push_back(std::move(answer));
      return;
    }
  }

  // At most kQueriesPerSecond answers per source address and second.
  bool WithinRate(enet_uint32 source) {
    int64_t now = os::MonotonicNs();
    // A flood from many addresses cannot grow the table without bound.
    if (m_QueryRate.size() >= kRateTableLimit && !m_QueryRate.count(source)) m_QueryRate.clear();
    auto& [since, count] = m_QueryRate[source];
    if (count == 0 || now - since >= 1000 * kNsPerMs) {
      since = now;
      count = 0;
    }
    return ++count <= kQueriesPerSecond;
  }

  std::mt19937_64 m_Random;
  bool m_Started = false;
  ENetHost* m_Host = nullptr;
  int m_Port = 0;
  t_Guid m_AppGuid{};
  t_Guid m_Session{};
  bool m_InSession = false;
  bool m_Connecting = false;
  uint8_t m_RefusedWith = 0;  // the reason the host refused us with (0: none yet)
  uint64_t m_BuildCheck = 0;
  int64_t m_ConnectDeadline = 0;
  en_ConnectResult m_LastConnect = en_ConnectResult::OK;
  t_PlayerId m_Local = 0;
  t_PlayerId m_HostId = 0;
  uint32_t m_NextJoin = 1;
  std::vector<std::unique_ptr<st_Link>> m_Links;
  std::vector<st_Player> m_Players;
  std::vector<st_Admission> m_Admissions;
  std::vector<st_Query> m_Queries;
  std::vector<st_EnumAnswer> m_Answers;
  std::map<enet_uint32, std::pair<int64_t, int>> m_QueryRate;
  std::vector<st_Event> m_Held;
  cl_JoinFailures<enet_uint32> m_JoinFailures;
  cl_JoinRate<enet_uint32> m_JoinRate;
  int64_t m_OversizeLoggedAt = -1;  // the last line about a message over the limit
  int64_t m_OversizeUnlogged = 0;
  int64_t m_BusyLoggedAt = -1;  // the last line about a joiner refused for its address's share
  int64_t m_BusyUnlogged = 0;
};

}  // namespace

std::unique_ptr<i_Peernet> CreateEnet() {
  auto net = std::make_unique<cl_EnetPeernet>();
  net->Start();
  if (!net->Started()) return nullptr;
  return net;
}

}  // namespace yarvo::platform::peernet

namespace yarvo::platform::peernet::testing {

bool CutOff(i_Peernet& net) {
  auto* own = dynamic_cast<cl_EnetPeernet*>(&net);
  if (!own) return false;
  own->CutOff();
  return true;
}

bool SendControl(i_Peernet& net, t_PlayerId to, std::vector<uint8_t> const& bytes) {
  auto* own = dynamic_cast<cl_EnetPeernet*>(&net);
  return own && own->SendRawControl(to, bytes);
}

bool SendOversize(i_Peernet& net, t_PlayerId to, size_t size) {
  auto* own = dynamic_cast<cl_EnetPeernet*>(&net);
  return own && own->SendOversize(to, size);
}

bool MuteSends(i_Peernet& net, t_PlayerId to) {
  auto* own = dynamic_cast<cl_EnetPeernet*>(&net);
  return own && own->MuteSends(to);
}

}  // namespace yarvo::platform::peernet::testing
