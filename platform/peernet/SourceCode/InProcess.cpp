// The in-process hub and its endpoints. Control traffic is kept as records rather than bytes:
// the hub is trusted, so what this back end checks is who may say what (the host's rules), not
// the bytes themselves (the ENet back end parses those).
#include "peernet/InProcess.h"

#include <algorithm>
#include <deque>
#include <map>

#include "ControlMessage.h"
#include "PeernetInternal.h"
#include "os/Clock.h"
#include "os/Log.h"
#include "os/Testing.h"

namespace yarvo::platform::peernet {

namespace {

// Runs peer sessions between endpoints of one process over a simulated network with delay and
// loss. An endpoint turns a call such as Connect, SendToAll or Remove into st_Packet records, and
// the hub's Post stamps each with a due time and puts it in one shared queue. Nothing arrives by
// itself: the receiving endpoint's Update takes out the packets that are due, changes its own copy
// of the roster and queues events for the caller. The host decides who joins or is removed, and
// when its link goes the remaining endpoints each pick the same successor. Endpoints refer to the
// hub throughout their life, so the hub must outlive them.
constexpr int64_t kInProcessNsPerMs = 1000000;

}  // namespace

// The hub's packets and endpoints are outside the anonymous namespace: the hub holds them, and a
// type of outside linkage may not hold one of none (g++ warns about that when this file is
// compiled inside another).
enum class en_Kind {
  JOIN,       // joiner to host: app GUID, player ID
  WELCOME,    // host to joiner: the roster, the joiner's join number and seat first
  REFUSE,     // host to joiner
  ADMIT,      // host to members: one new player
  KICK,       // host to everybody: a player removed
  LEAVE,      // a player closed its end
  HOSTCLAIM,  // a new host to everybody
  DATA        // the caller's bytes
};

struct st_Member {
  t_PlayerId id = 0;
  // The host has 0 and joiners count up from 1. The lowest number left takes over when the host
  // goes.
  int joinNumber = 0;
  int seat = 0;
  int endpoint = -1;  // the hub's index of the endpoint: the link the player is bound to
};

struct st_Packet {
  // Earliest clock time in nanoseconds at which the receiver may take the packet. A sender may
  // preset a later time than the plain latency; Post raises it but does not lower it.
  int64_t due = 0;
  uint64_t order = 0;  // sending order, for equal due times
  // Index of the sending endpoint. Receivers work out which player is speaking from this link, not
  // from an ID inside the packet.
  int from = -1;
  int to = -1;
  en_Kind kind = en_Kind::DATA;
  t_PlayerId player = 0;  // JOIN: the joiner; ADMIT/KICK: the player meant
  uint32_t epoch = 0;     // HOSTCLAIM
  t_Guid guid{};          // JOIN: app GUID
  uint64_t build = 0;     // JOIN: build check
  uint8_t reason = 0;     // REFUSE, KICK: en_RefuseReason (KICK: 0 when removed for its failing)
  std::vector<st_Member> roster;  // WELCOME, ADMIT
  std::vector<uint8_t> data;      // DATA
};

class cl_Endpoint;

struct cl_InProcessHub::st_Impl {
  // State of the generator in Next. It must not be 0, because shifts and xors of 0 give 0 for
  // good.
  uint64_t random = 1;
  int roundTripMs = 0;
  double loss = 0.0;
  uint64_t nextOrder = 0;
  // Next port for endpoints that ask for port 0. The counter is shared by all addresses of the
  // hub.
  int nextPort = 40000;
  // The pointers do not own: the caller holds the endpoints. Slots are not reused, so an index
  // kept in a packet or a roster cannot come to mean another endpoint.
  std::vector<cl_Endpoint*> endpoints;  // index = endpoint number; null once destroyed
  std::deque<st_Packet> inFlight;
  // Due time of the latest guaranteed packet of each link direction: later ones never pass it.
  std::map<std::pair<int, int>, int64_t> lastGuaranteed;

  // A xorshift generator: the same seed and the same order of calls give the same IDs, GUIDs and
  // losses, so an added call shifts everything drawn after it.
  uint64_t Next() {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return random;
  }
  // Draws again on 0, since 0 stands for "no player" here. Two endpoints could still draw the same
  // ID; HandleJoin refuses a joiner whose ID is already in the session.
  t_PlayerId NewPlayerId() {
    t_PlayerId id = 0;
    while (id == 0) id = static_cast<t_PlayerId>(Next());
    return id;
  }
  void Post(st_Packet packet, bool guaranteed, bool control);
  // Clears only what is on its way to the endpoint. What it sent before stays in flight and still
  // arrives.
  void DropPacketsTo(int index) {
    std::erase_if(inFlight, [index](st_Packet const& packet) { return packet.to == index; });
  }
  cl_Endpoint* Find(std::string const& address, int port);
};

// One player's end of a session, either hosting or joined. Each end keeps its own roster, host ID
// and epoch, and these change through packets, lost links or its own calls, so two ends can differ
// until both have been pumped.
class cl_Endpoint : public cl_PeernetEnd {
 public:
  cl_Endpoint(cl_InProcessHub::st_Impl& hub, int index, std::string address)
      : m_Hub(hub), m_Index(index), m_Address(std::move(address)) {
    m_LogPrefix = "peernet (in-process): ";
  }
  ~cl_Endpoint() override {
    // Close must run while the slot still points here: Post discards packets whose sender's slot
    // is null, and the LEAVE would be lost.
    Close();
    m_Hub.endpoints[m_Index] = nullptr;
    m_Hub.DropPacketsTo(m_Index);
  }

  bool Host(st_HostSettings const& settings) override {
    if (m_Dead) return false;
    if (!CheckHostSettings(settings)) return false;
    // Ends a running session or connection attempt first, so the old members hear a LEAVE before
    // the IDs and roster are replaced.
    Close();
    m_Port = settings.port != 0 ? settings.port : m_Hub.nextPort++;
    // Finding itself is no conflict, because m_Port has already been set to the wanted port by
    // now. A killed endpoint that has not been destroyed still occupies its port.
    if (cl_Endpoint* other = m_Hub.Find(m_Address, m_Port); other && other != this) {
      Log(os::EN_LOG_ERROR, "host: port %d of %s is in use", m_Port, m_Address.c_str());
      return false;
    }
    m_Settings = settings;
    m_JoinFailures.Clear();
    m_JoinRate.Clear();
    for (auto& byte : m_InstanceGuid) byte = static_cast<uint8_t>(m_Hub.Next());
    m_Local = m_Hub.NewPlayerId();
    m_HostId = m_Local;
    m_Members.clear();
    // The host is its own first member, with join number 0, seat 0 and its own endpoint index.
    // Joiners later find the host in the roster by that index.
    m_Members.push_back({m_Local, 0, 0, m_Index});
    m_NextJoin = 1;
    m_Epoch = 0;
    m_InSession = true;
    Queue(MakeEvent(en_EventType::PLAYER_CREATED, m_Local, true));
    return true;
  }

  // Starts an attempt and returns true even when no host is found; the outcome comes as a
  // CONNECT_COMPLETE event or from WaitForConnect.
  bool Connect(st_ConnectSettings const& settings) override {
    if (m_Dead) return false;
    Close();
    m_Settings = st_HostSettings{};
    // The GUID and build check are kept beyond the JOIN because this end may become host later,
    // and HandleJoin then compares newcomers with them.
    m_Settings.appGuid = settings.appGuid;
    m_Settings.buildCheck = settings.buildCheck;
    m_Port = settings.localPort != 0 ? settings.localPort : m_Hub.nextPort++;
    // Each attempt gets a fresh ID, so a WELCOME meant for an earlier attempt does not match and
    // is ignored.
    m_Local = m_Hub.NewPlayerId();
    m_Connecting = true;
    m_ConnectDeadline = os::MonotonicNs() + m_Timeouts.connectMs * kInProcessNsPerMs;
    cl_Endpoint* host = m_Hub.Find(settings.hostAddress, settings.hostPort);
    if (!host) {
      FinishConnect(en_ConnectResult::UNREACHABLE);
      return true;
    }
    st_Packet join;
    join.from = m_Index;
    join.to = host->m_Index;
    join.kind = en_Kind::JOIN;
    join.player = m_Local;
    join.guid = settings.appGuid;
    join.build = settings.buildCheck;
    m_Hub.Post(std::move(join), true, true);
    return true;
  }

  // Returns at once with the last result if no attempt is running. The count of rounds bounds the
  // loop even if the clock does not advance.
  en_ConnectResult WaitForConnect() override {
    // The other ends live in this process: the wait pumps them all, and moves a test clock on
    // to the next packet (or the deadline) when nothing is due, so a wait never needs real time.
    for (int round = 0; round < 100000 && m_Connecting && !m_Dead; ++round) {
      int64_t before = os::MonotonicNs();
      PumpEverything();
      if (!m_Connecting) break;
      int64_t next = m_ConnectDeadline;
      // Looks at packets for every endpoint, not just this one, since the host must first receive
      // the JOIN before it can answer.
      for (auto const& packet : m_Hub.inFlight) next = std::min(next, packet.due);
      if (next > before) {
        os::testing::StepClock(next - before);
        // If the clock has not reached the target after the step, real time has to pass. The
        // division rounds down, so one millisecond is added: 2,500,000 ns gives a sleep of 3 ms.
        if (os::MonotonicNs() < next)
          os::SleepMs(static_cast<int>((next - before) / kInProcessNsPerMs) + 1);
      }
    }
    if (m_Connecting) FinishConnect(en_ConnectResult::TIMED_OUT);
    return m_LastConnect;
  }

  void CancelConnect() override {
    if (m_Connecting) FinishConnect(en_ConnectResult::CANCELLED);
  }

  // Reads the other endpoints' state directly, so answers come at once, without packets, delay or
  // loss. Results are appended to what the caller's list already holds.
  bool Enumerate(st_EnumQuery const& query, std::vector<st_EnumAnswer>& found) override {
    if (m_Dead) return false;
    bool broadcast = query.address.empty() || query.address == "255.255.255.255";
    for (cl_Endpoint* other : m_Hub.endpoints) {
      // Death is tested apart from IsHost, because Die leaves the session flag set.
      if (!other || other == this || other->m_Dead || !other->IsHost()) continue;
      if (other->m_Settings.noEnum || other->m_Settings.appGuid != query.appGuid) continue;
      if (other->m_Port != query.port || (!broadcast && other->m_Address != query.address))
        continue;
      st_EnumAnswer answer;
      answer.address = other->m_Address;
      answer.port = other->m_Port;
      answer.instanceGuid = other->m_InstanceGuid;
      answer.players = static_cast<int>(other->m_Members.size());
      answer.maxPlayers = other->m_Settings.maxPlayers;
      answer.reservedData = other->m_Settings.reservedData;
      answer.roundTripMs = m_Hub.roundTripMs;
      found.push_back(std::move(answer));
    }
    return true;
  }

  // No packet is sent: the configured round trip is the answer, and one that reaches the ping
  // timeout counts as no answer.
  int Ping(std::string const& host, int port) override {
    cl_Endpoint* other = m_Hub.Find(host, port);
    if (!other || other->m_Dead || m_Hub.roundTripMs >= m_Timeouts.pingMs) return kNoPing;
    return m_Hub.roundTripMs;
  }

  void Update() override {
    if (m_Dead) return;
    int64_t now = os::MonotonicNs();
    // Packets for this end that are due, in the order they arrive.
    std::vector<st_Packet> arrived;
    // Due packets are moved out before any is handled. Handlers post replies into this same queue,
    // which would invalidate the iterator.
    for (auto it = m_Hub.inFlight.begin(); it != m_Hub.inFlight.end();) {
      if (it->to == m_Index && it->due <= now) {
        arrived.push_back(std::move(*it));
        it = m_Hub.inFlight.erase(it);
      } else {
        ++it;
      }
    }
    // Equal due times are common, because Post lifts guaranteed packets to the due time of the one
    // before; the sending order then decides.
    std::stable_sort(arrived.begin(), arrived.end(), [](st_Packet const& a, st_Packet const& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& packet : arrived) Handle(packet);
    // Links of dead processes fall silent.
    if (m_InSession) {
      // The IDs are collected first because LinkLost erases from m_Members, which must not happen
      // while it is being walked.
      std::vector<t_PlayerId> silent;
      for (auto const& member : m_Members) {
        cl_Endpoint* other = m_Hub.endpoints[member.endpoint];
        if (member.id != m_Local &&
            (!other || (other->m_Dead &&
                        now - other->m_DiedAt >= m_Timeouts.linkSilenceMs * kInProcessNsPerMs)))
          silent.push_back(member.id);
      }
      // If the host and its successor are both silent, the role passes to the successor first and
      // moves on when that one's turn comes, with a migration event for each.
      for (t_PlayerId id : silent) LinkLost(id);
      ExpireClaim(now);
    }
    if (m_Connecting && now >= m_ConnectDeadline) FinishConnect(en_ConnectResult::TIMED_OUT);
  }

  // True means the message was accepted, not that it arrived: an unguaranteed one may be lost on
  // the way.
  bool Send(t_PlayerId to, void const* bytes, size_t size, unsigned flags) override {
    if (!CanSend(bytes, size)) return false;
    st_Member const* member = FindMember(to);
    if (!member) {
      Log(os::EN_LOG_WARNING, "send: no player %08x in the session", to);
      return false;
    }
    if (to == m_Local) {
      Log(os::EN_LOG_WARNING, "send: a player never sends to itself");
      return false;
    }
    SendData(*member, bytes, size, flags);
    return true;
  }

  // Succeeds also when this is the only player in the session, as there is then nobody to fail on.
  bool SendToAll(void const* bytes, size_t size, unsigned flags) override {
    if (!CanSend(bytes, size)) return false;
    for (auto const& member : m_Members)
      if (member.id != m_Local) SendData(member, bytes, size, flags);
    return true;
  }

  bool Remove(t_PlayerId player, en_Removal why) override {
    if (!IsHost() || player == m_Local || !FindMember(player)) return false;
    cl_Endpoint* other = m_Hub.endpoints[FindMember(player)->endpoint];
    // A player turned away to make room for others has done nothing wrong.
    if (other && why == en_Removal::FAILED) FailedJoin(other->Address());
    st_Packet kick;
    kick.kind = en_Kind::KICK;
    kick.player = player;
    kick.reason = why == en_Removal::BUSY ? static_cast<uint8_t>(en_RefuseReason::BUSY) : 0;
    // The KICK goes out before the player is dropped, because PostToMembers walks the roster and
    // the removed player must get it too.
    PostToMembers(kick);
    DropMember(player);
    return true;
  }

  // Can be called in any state. The goodbye is posted before the roster is cleared, since the
  // roster supplies its receivers; a dead endpoint sends none. Events already queued are left for
  // the caller.
  void Close() override {
    if (m_Connecting) FinishConnect(en_ConnectResult::CANCELLED);
    if (m_InSession && !m_Dead) {
      st_Packet leave;
      leave.kind = en_Kind::LEAVE;
      PostToMembers(leave);
    }
    m_InSession = false;
    m_Members.clear();
    ForgetClaim(0);
    m_HostId = 0;
    m_Local = 0;
    m_Traffic.clear();
  }

  bool InSession() const override { return m_InSession; }
  bool IsHost() const override { return m_InSession && m_HostId == m_Local; }
  t_PlayerId GetLocalPlayer() const override { return m_InSession ? m_Local : 0; }
  t_PlayerId GetHostPlayer() const override { return m_InSession ? m_HostId : 0; }
  std::vector<t_PlayerId> GetPlayers() const override {
    std::vector<t_PlayerId> players;
    for (auto const& member : m_Members) players.push_back(member.id);
    return players;
  }
  int GetJoinNumber(t_PlayerId player) const override {
    st_Member const* member = FindMember(player);
    return member ? member->joinNumber : -1;
  }
  int GetSeat(t_PlayerId player) const override {
    st_Member const* member = FindMember(player);
    return member ? member->seat : -1;
  }
  bool GetAddress(t_PlayerId player, std::string& host, int& port) const override {
    st_Member const* member = FindMember(player);
    cl_Endpoint* other = member ? m_Hub.endpoints[member->endpoint] : nullptr;
    if (!other) return false;
    host = other->m_Address;
    port = other->m_Port;
    return true;
  }
  // The local player has a round trip of 0. A player with whom no data was exchanged gets the
  // default traffic figures.
  bool GetStatistics(t_PlayerId player, st_Statistics& statistics) const override {
    if (!FindMember(player)) return false;
    statistics = st_Statistics{};
    statistics.roundTripMs = player == m_Local ? 0 : m_Hub.roundTripMs;
    auto it = m_Traffic.find(player);
    if (it != m_Traffic.end()) {
      statistics.bytesRetried = it->second.retried;
      statistics.receivedPerSecond = it->second.in.PerSecond(os::MonotonicNs());
      statistics.sentPerSecond = it->second.out.PerSecond(os::MonotonicNs());
    }
    return true;
  }

  // Imitates a crashed process: no LEAVE is sent, so the others notice through the silence
  // timeout. The session flag and roster stay as they were, which is why callers test m_Dead
  // separately.
  void Die() {
    m_Dead = true;
    m_DiedAt = os::MonotonicNs();
    m_Events.clear();
    m_Hub.DropPacketsTo(m_Index);
  }
  bool IsDead() const { return m_Dead; }
  // Sends a claim whether or not this end is host, leaving it to the receivers' rules to judge it.
  void ForgeHostClaim(uint32_t epoch) { PostHostClaim(epoch); }
  std::string const& Address() const { return m_Address; }
  int Port() const { return m_Port; }

 private:
  struct st_Traffic {
    cl_ThroughputWindow in, out;
    int64_t retried = 0;
  };

  // The function is static and has no hidden object argument, so the format is argument 2 and its
  // values start at 3 in the attribute.
  static void Log(os::en_LogLevel level, char const* format, ...)
      __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    os::LogV(level, "network", "peernet (in-process): ", format, args);
    va_end(args);
  }

  void PumpEverything() {
    for (size_t i = 0; i < m_Hub.endpoints.size(); ++i)
      if (m_Hub.endpoints[i] && !m_Hub.endpoints[i]->m_Dead) m_Hub.endpoints[i]->Update();
  }

  bool CanSend(void const* bytes, size_t size) {
    if (m_Dead || !m_InSession) return false;
    if (!bytes || size == 0 || size > kMaxMessageSize) {
      Log(os::EN_LOG_WARNING, "send: refused a message of %zu bytes", size);
      return false;
    }
    return true;
  }

  void SendData(st_Member const& member, void const* bytes, size_t size, unsigned flags) {
    st_Packet packet;
    packet.from = m_Index;
    packet.to = member.endpoint;
    packet.kind = en_Kind::DATA;
    auto const* first = static_cast<uint8_t const*>(bytes);
    packet.data.assign(first, first + size);
    bool guaranteed = (flags & SEND_GUARANTEED) != 0;
    auto& traffic = m_Traffic[member.id];
    // Counted before the loss is drawn, so the rate shows what was sent rather than what arrived.
    traffic.out.Add(os::MonotonicNs(), static_cast<int64_t>(size));
    // With a loss of 0.05 the draws 0 to 49,999 out of a million are lost. At a loss of 0 no
    // number is drawn at all. Control packets do not come through here and so are not lost.
    if (m_Hub.loss > 0.0 && (m_Hub.Next() % 1000000) < m_Hub.loss * 1000000.0) {
      if (!guaranteed) return;
      traffic.retried += static_cast<int64_t>(size);
      // With a round trip of 100 ms a lost guaranteed packet arrives after 100 ms instead of the
      // usual 50.
      packet.due =
          os::MonotonicNs() + m_Hub.roundTripMs * kInProcessNsPerMs;  // the resend's extra wait
    }
    m_Hub.Post(std::move(packet), guaranteed, false);
  }

  // The pointer leads into m_Members and is invalid once a member is added or removed; copy what
  // is needed before that.
  st_Member const* FindMember(t_PlayerId id) const {
    for (auto const& member : m_Members)
      if (member.id == id) return &member;
    return nullptr;
  }
  // Gives the player bound to a link, or null for an endpoint outside the session. The local
  // player is left out.
  st_Member const* MemberOfLink(int endpoint) const {
    for (auto const& member : m_Members)
      if (member.endpoint == endpoint && member.id != m_Local) return &member;
    return nullptr;
  }

  void FinishConnect(en_ConnectResult result) {
    // The flag is cleared for every outcome, so later answers to this attempt are ignored. On
    // failure the ID drawn for it is given up and the event carries player 0.
    m_Connecting = false;
    m_LastConnect = result;
    st_Event event = MakeEvent(en_EventType::CONNECT_COMPLETE, m_Local);
    event.result = result;
    if (result != en_ConnectResult::OK) {
      m_Local = 0;
      event.player = 0;
    }
    Queue(std::move(event));
  }

  void Handle(st_Packet& packet) {
    // These three kinds come before the membership check because they pass between ends that do
    // not share a session yet.
    switch (packet.kind) {
      case en_Kind::JOIN:
        return HandleJoin(packet);
      case en_Kind::WELCOME:
        return HandleWelcome(packet);
      case en_Kind::REFUSE:
        if (m_Connecting && packet.reason == static_cast<uint8_t>(en_RefuseReason::BUILD)) {
          Log(os::EN_LOG_ERROR,
              "the host runs another build of the program (its class table differs); refused");
        }
        if (m_Connecting) FinishConnect(ConnectResultOf(packet.reason));
        return;
      default:
        break;
    }
    if (!m_InSession) return;
    st_Member const* sender = MemberOfLink(packet.from);
    if (!sender) {
      ++m_Counters.unknownSender;
      return;
    }
    // Copied out because the handlers below may erase the member that sender points to.
    t_PlayerId senderId = sender->id;
    bool fromHost = senderId == m_HostId;
    switch (packet.kind) {
      case en_Kind::ADMIT:
        // Only the host may admit, one player at a time, and an ID already in the roster is
        // rejected so that IDs stay unique.
        if (!fromHost || packet.roster.size() != 1 || FindMember(packet.roster[0].id)) {
          ++m_Counters.malformed;
          return;
        }
        m_Members.push_back(packet.roster[0]);
        Queue(MakeEvent(en_EventType::PLAYER_CREATED, packet.roster[0].id));
        return;
      case en_Kind::KICK:
        if (!fromHost) {
          ++m_Counters.malformed;
          return;
        }
        // Being removed oneself ends the session here: the caller gets its own PLAYER_DESTROYED,
        // then CONNECT_ABORTED with the reason, but no event for each of the other players.
        if (packet.player == m_Local) {
          Queue(MakeEvent(en_EventType::PLAYER_DESTROYED, m_Local, true));
          st_Event aborted = MakeEvent(en_EventType::CONNECT_ABORTED, m_Local, true);
          aborted.result = ConnectResultOf(packet.reason);
          Queue(std::move(aborted));
          m_InSession = false;
          m_Members.clear();
          m_HostId = 0;
          return;
        }
        DropMember(packet.player);
        return;
      case en_Kind::LEAVE:
        // A goodbye takes the same path as a silent link, so a host that leaves is replaced
        // without waiting for the timeout.
        return LinkLost(senderId);
      case en_Kind::HOSTCLAIM:
        // The last argument is the player next in line after the present host. A claim can arrive
        // before this end has noticed that the host is gone.
        return HostClaim(senderId, packet.epoch, ChoiceWithout(m_HostId));
      case en_Kind::DATA: {
        m_Traffic[senderId].in.Add(os::MonotonicNs(), static_cast<int64_t>(packet.data.size()));
        st_Event event = MakeEvent(en_EventType::RECEIVE, senderId);
        event.fromHost = fromHost;
        event.data = std::move(packet.data);
        // What a claimant sends waits for its claim to be settled.
        if (PassesClaim(event)) Queue(std::move(event));
        return;
      }
      default:
        return;
    }
  }

  void FailedJoin(std::string const& address) {
    if (m_JoinFailures.Note(address, os::MonotonicNs(), m_Timeouts.joinBanMs))
      Log(os::EN_LOG_WARNING, "joins from %s are refused for %d s after %d failed ones",
          address.c_str(), m_Timeouts.joinBanMs / 1000, kFailedJoinLimit);
  }

  // Runs the checks in order and answers with the first that fails, or admits the joiner. A JOIN
  // can also reach an end that is not hosting, which refuses it.
  void HandleJoin(st_Packet& packet) {
    st_Packet answer;
    answer.from = m_Index;
    answer.to = packet.from;
    answer.kind = en_Kind::REFUSE;
    char const* why = nullptr;
    cl_Endpoint* from = m_Hub.endpoints[packet.from];
    std::string const address = from ? from->Address() : std::string();
    int64_t const now = os::MonotonicNs();
    // Counts the members who share the joiner's address, leaving out the host itself.
    int fromAddress = 0;
    for (auto const& member : m_Members) {
      cl_Endpoint const* at = member.endpoint >= 0 ? m_Hub.endpoints[member.endpoint] : nullptr;
      fromAddress += member.id != m_Local && at && at->Address() == address ? 1 : 0;
    }
    // The default reason serves both "not hosting" and "closed", which set only the log text.
    en_RefuseReason reason = en_RefuseReason::CLOSED;
    if (!IsHost())
      why = "not hosting";
    else if (m_JoinFailures.IsBanned(address, now))
      why = "too many failed joins from its address", reason = en_RefuseReason::BANNED;
    else if (packet.guid != m_Settings.appGuid)
      why = "another application", reason = en_RefuseReason::APPLICATION;
    else if (packet.build != m_Settings.buildCheck)
      why = "another build of the program", reason = en_RefuseReason::BUILD;
    else if (m_Settings.closed)
      why = "closed";
    else if (static_cast<int>(m_Members.size()) >= m_Settings.maxPlayers)
      why = "full", reason = en_RefuseReason::FULL;
    else if (FindMember(packet.player) || MemberOfLink(packet.from))
      why = "already a member", reason = en_RefuseReason::PLAYER;
    else if (fromAddress >= m_Settings.playersPerAddress ||
             !m_JoinRate.Admit(address, now, m_Settings.joinsPerAddressPerMinute))
      why = "busy: its address has its share of joiners", reason = en_RefuseReason::BUSY;
    answer.reason = static_cast<uint8_t>(reason);
    if (why) {
      ++m_Counters.refused;
      Log(os::EN_LOG_INFO, "joiner refused: %s", why);
      // Only what the joiner sent counts against its address.
      bool const joinersFault = reason == en_RefuseReason::APPLICATION ||
                                reason == en_RefuseReason::BUILD ||
                                reason == en_RefuseReason::PLAYER;
      if (IsHost() && joinersFault) FailedJoin(address);
      m_Hub.Post(std::move(answer), true, true);
      return;
    }
    st_Member joiner{packet.player, m_NextJoin++,
                     FreeSeat(m_Members, [](st_Member const& m) { return m.seat; }), packet.from};
    st_Packet admit;
    admit.kind = en_Kind::ADMIT;
    admit.roster.push_back(joiner);
    // Sent before the joiner enters m_Members, so that it goes to the earlier members only; the
    // joiner learns of itself from the WELCOME.
    PostToMembers(admit);
    answer.kind = en_Kind::WELCOME;
    answer.epoch = m_Epoch;
    // The joiner comes first so that it can recognise its own entry. When B joins a host and A,
    // the roster is B, host, A.
    answer.roster.push_back(joiner);
    answer.roster.insert(answer.roster.end(), m_Members.begin(), m_Members.end());
    m_Members.push_back(joiner);
    m_Hub.Post(std::move(answer), true, true);
    Queue(MakeEvent(en_EventType::PLAYER_CREATED, joiner.id));
  }

  void HandleWelcome(st_Packet& packet) {
    // Drops a welcome when no attempt is running or when it is addressed to another ID.
    if (!m_Connecting || packet.roster.empty() || packet.roster[0].id != m_Local) return;
    m_Members.clear();
    m_Members.push_back(packet.roster[0]);
    m_Members.back().endpoint = m_Index;
    m_HostId = 0;
    for (size_t i = 1; i < packet.roster.size(); ++i) m_Members.push_back(packet.roster[i]);
    // The host is the member whose link the welcome came over; the roster does not mark it
    // otherwise.
    for (auto const& member : m_Members)
      if (member.endpoint == packet.from) m_HostId = member.id;
    // Restores join order after the joiner was put first: B, host, A becomes host, A, B.
    std::sort(m_Members.begin(), m_Members.end(),
              [](st_Member const& a, st_Member const& b) { return a.joinNumber < b.joinNumber; });
    m_Epoch = packet.epoch;
    m_InSession = true;
    // The host's limit is not part of the welcome, so this end uses the general maximum should it
    // become host.
    m_Settings.maxPlayers = kMaxPlayers;
    // Comes before the PLAYER_CREATED events, so the caller learns that the connection stands
    // before it hears of the players.
    FinishConnect(en_ConnectResult::OK);
    Queue(MakeEvent(en_EventType::PLAYER_CREATED, m_Local, true));
    for (auto const& member : m_Members)
      if (member.id != m_Local) Queue(MakeEvent(en_EventType::PLAYER_CREATED, member.id));
  }

  // Does nothing for an unknown ID, so a player already dropped for silence causes no second
  // event. Choosing a new host is left to LinkLost.
  void DropMember(t_PlayerId id) {
    auto it = std::find_if(m_Members.begin(), m_Members.end(),
                           [id](st_Member const& member) { return member.id == id; });
    if (it == m_Members.end()) return;
    m_Members.erase(it);
    m_Traffic.erase(id);
    Queue(MakeEvent(en_EventType::PLAYER_DESTROYED, id));
  }

  // Passing 0 leaves nobody out, because no player has that ID.
  t_PlayerId ChoiceWithout(t_PlayerId without) const {
    return Oldest(
        m_Members, without, [](st_Member const& m) { return m.id; },
        [](st_Member const& m) { return m.joinNumber; });
  }

  // A link is gone: the player leaves; when it was the host, the oldest remaining player (the
  // lowest join number) is the new one, on every end alike.
  void LinkLost(t_PlayerId id) {
    bool wasHost = id == m_HostId;
    ForgetClaim(id);
    // The player must be gone from the roster before the successor is chosen, or the lost host
    // would be picked again.
    DropMember(id);
    if (!wasHost || m_Members.empty()) return;
    m_HostId = ChoiceWithout(0);
    Queue(MakeEvent(en_EventType::HOST_MIGRATED, m_HostId, m_HostId == m_Local));
    // A claim held back until now is settled by whether its sender is the player this end has
    // chosen itself.
    SettleClaim(Claimant() == m_HostId);
    if (m_HostId != m_Local) return;
    // Only the new host gets here. It raises the epoch above the one it knew and announces it to
    // the others.
    ++m_Epoch;
    // A joined end has not been counting joins. If players 2 and 5 remain, player 2 becomes host
    // and the next joiner gets 6.
    for (auto const& member : m_Members) m_NextJoin = std::max(m_NextJoin, member.joinNumber + 1);
    PostHostClaim(m_Epoch);
  }

  // A control packet like `control` to every other member, on the control channel.
  void PostToMembers(st_Packet const& control) {
    for (auto const& member : m_Members) {
      if (member.id == m_Local) continue;
      st_Packet packet = control;
      packet.from = m_Index;
      packet.to = member.endpoint;
      m_Hub.Post(std::move(packet), true, true);
    }
  }
  void PostHostClaim(uint32_t epoch) {
    st_Packet claim;
    claim.kind = en_Kind::HOSTCLAIM;
    claim.epoch = epoch;
    PostToMembers(claim);
  }

  cl_InProcessHub::st_Impl& m_Hub;
  int m_Index;
  std::string m_Address;
  int m_Port = 0;
  t_Guid m_InstanceGuid{};
  bool m_Dead = false;
  int64_t m_DiedAt = 0;
  bool m_InSession = false;
  bool m_Connecting = false;
  int64_t m_ConnectDeadline = 0;
  en_ConnectResult m_LastConnect = en_ConnectResult::OK;
  t_PlayerId m_Local = 0;
  t_PlayerId m_HostId = 0;
  int m_NextJoin = 1;
  std::vector<st_Member> m_Members;  // in join order
  std::map<t_PlayerId, st_Traffic> m_Traffic;
  cl_JoinFailures<std::string> m_JoinFailures;
  cl_JoinRate<std::string> m_JoinRate;
};

// Both ends must be alive at the time of sending; otherwise the packet vanishes without notice.
void cl_InProcessHub::st_Impl::Post(st_Packet packet, bool guaranteed, bool control) {
  cl_Endpoint* from = endpoints[packet.from];
  cl_Endpoint* to = endpoints[packet.to];
  if (!from || from->IsDead() || !to || to->IsDead()) return;
  int64_t now = os::MonotonicNs();
  // One way takes half the round trip. Multiplying first keeps odd values exact: 25 ms becomes
  // 12,500,000 ns.
  packet.due = std::max(packet.due, now + roundTripMs * kInProcessNsPerMs / 2);
  // Guaranteed data and control share one order per direction, so a LEAVE or KICK cannot overtake
  // data sent before it. If a resent packet is due at 100 ms and the next would be due at 60, that
  // one waits until 100 too. Unguaranteed data may pass both.
  if (guaranteed || control) {
    int64_t& last = lastGuaranteed[{packet.from, packet.to}];
    packet.due = std::max(packet.due, last);
    last = packet.due;
  }
  packet.order = nextOrder++;
  inFlight.push_back(std::move(packet));
}

// Killed endpoints are found too. A JOIN to one is discarded by Post, so that attempt runs into
// its timeout instead of ending as unreachable.
cl_Endpoint* cl_InProcessHub::st_Impl::Find(std::string const& address, int port) {
  for (cl_Endpoint* endpoint : endpoints)
    if (endpoint && endpoint->Address() == address && endpoint->Port() == port) return endpoint;
  return nullptr;
}

cl_InProcessHub::cl_InProcessHub(uint64_t seed) : m_Impl(std::make_unique<st_Impl>()) {
  m_Impl->random = seed != 0 ? seed : 1;
}

cl_InProcessHub::~cl_InProcessHub() = default;

std::unique_ptr<i_Peernet> cl_InProcessHub::CreateEndpoint(std::string const& address) {
  // The index is the slot the push below will fill, so nothing may be added to the list in
  // between.
  int index = static_cast<int>(m_Impl->endpoints.size());
  auto endpoint = std::make_unique<cl_Endpoint>(*m_Impl, index, address);
  m_Impl->endpoints.push_back(endpoint.get());
  return endpoint;
}

// Affects packets posted from now on; those in flight keep their due time. Negative values become
// 0.
void cl_InProcessHub::SetRoundTripMs(int milliseconds) {
  m_Impl->roundTripMs = std::max(0, milliseconds);
}

void cl_InProcessHub::SetLoss(double share) { m_Impl->loss = std::clamp(share, 0.0, 1.0); }

// An endpoint of another hub matches no slot and is left alone. The object stays valid and is
// still the caller's to destroy.
void cl_InProcessHub::Kill(i_Peernet& endpoint) {
  for (cl_Endpoint* own : m_Impl->endpoints)
    if (own == &endpoint) own->Die();
}

void cl_InProcessHub::ForgeHostClaim(i_Peernet& endpoint, uint32_t epoch) {
  for (cl_Endpoint* own : m_Impl->endpoints)
    if (own == &endpoint) own->ForgeHostClaim(epoch);
}

// Kills the first living host in order of creation and returns false if there is none. The
// successor appears only after the silence timeout and further pumping.
bool cl_InProcessHub::KillHost() {
  for (cl_Endpoint* endpoint : m_Impl->endpoints) {
    if (endpoint && !endpoint->IsDead() && endpoint->IsHost()) {
      endpoint->Die();
      return true;
    }
  }
  return false;
}

// One pass in order of creation, without moving the clock. With no delay, a later endpoint can
// receive in the same pass what an earlier one just sent, while its reply waits for the next pass.
void cl_InProcessHub::PumpAll() {
  for (size_t i = 0; i < m_Impl->endpoints.size(); ++i)
    if (m_Impl->endpoints[i] && !m_Impl->endpoints[i]->IsDead()) m_Impl->endpoints[i]->Update();
}

// Includes packets that are already due but whose receiver has not been updated yet.
int cl_InProcessHub::InFlight() const { return static_cast<int>(m_Impl->inFlight.size()); }

}  // namespace yarvo::platform::peernet
