// Peer-to-peer sessions with host migration: the transport beneath the network library's
// session and peer classes. One object of i_Peernet is one player's end of a session: it hosts
// or joins one session at a time, sends to one player or to all, and reports what happened as
// events. Two back ends implement it: ENet over UDP (CreateEnet) and an in-process one for tests
// (peernet/InProcess.h).
//
// Threads: one object is used from one thread (the main thread). Events are made only inside
// Update() and inside the bounded waits (WaitForConnect, Enumerate, Ping) and are taken with
// PollEvent on the same thread, so their handlers need no lock.
//
// Time: every time-out runs on the process's one clock (os::MonotonicNs), which tests replace
// (os/Testing.h); the time-outs themselves are settable (SetTimeouts).
//
// Usage, host:
//   auto net = peernet::CreateEnet();            // or hub.CreateEndpoint("10.0.0.1")
//   peernet::st_HostSettings host;  host.port = 2801;  host.appGuid = ...;
//   if (!net->Host(host)) ...                    // the local player exists at once (event)
//   each frame: net->Update(); while (net->PollEvent(ev)) handle(ev);
// Usage, client:
//   peernet::st_ConnectSettings join;  join.hostAddress = "192.168.0.4";  join.hostPort = 2801;
//   net->Connect(join);                           // asynchronous
//   net->WaitForConnect();                        // or keep calling Update(); either way the
//                                                 // CONNECT_COMPLETE event carries the result
// Events a handler sees, in the order they happened:
//   PLAYER_CREATED   a player joined (`local` marks our own; on joining, our own comes first,
//                    then the members in join order)
//   PLAYER_DESTROYED a player left (our own player: we are out of the session)
//   RECEIVE          `data` from `player` (the sender bound to its link; `fromHost` says whether
//                    it is the current host)
//   HOST_MIGRATED    `player` is the new host (after the old host's PLAYER_DESTROYED)
//   CONNECT_COMPLETE result of Connect (`result`)
//   CONNECT_ABORTED  the session ended for us (removed by the host, `result` the reason it
//                    gave, or no link is left)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yarvo::platform::peernet {

// A player's ID: random, non-zero, 32 bits, new for every process and session.
using t_PlayerId = uint32_t;
using t_Guid = std::array<uint8_t, 16>;

constexpr int kDefaultHostPort = 2801;
constexpr int kDefaultClientPort = 2816;
// Players in one session at most (ready masks elsewhere are 32 bits wide).
constexpr int kMaxPlayers = 32;
// The session info a host publishes, at most.
constexpr int kMaxReservedData = 1024;
// One message at most (bigger sends fail, bigger receives are dropped).
constexpr size_t kMaxMessageSize = 64u * 1024u * 1024u;

// Send flags.
enum : unsigned {
  SEND_GUARANTEED = 1  // whole and, between two players, in order; else it may be lost
};

struct st_Timeouts {
  int connectMs = 25000;     // Connect gives up (CONNECT_COMPLETE with TIMED_OUT)
  int linkSilenceMs = 5000;  // a link silent this long counts as gone
  int enumerateMs = 1000;    // Enumerate waits this long for answers
  int enumerateGapMs = 100;  // between the two queries of an enumeration
  int pingMs = 2000;         // Ping waits this long, then answers kNoPing
  // A host refuses joins from an address this long after it failed kFailedJoinLimit joins in a
  // minute (refused for what the joiner sent, or removed by the host for its own failing,
  // en_Removal::FAILED).
  int joinBanMs = 30000;
};
// Failed joins from one address within a minute after which the host refuses it for a while.
constexpr int kFailedJoinLimit = 3;
constexpr int kDefaultPlayersPerAddress = 8;
constexpr int kDefaultJoinsPerAddressPerMinute = 12;

struct st_HostSettings {
  int maxPlayers = kMaxPlayers;       // 1..32
  t_Guid appGuid{};                   // only joiners and queries with the same GUID are answered
  std::vector<uint8_t> reservedData;  // the session info (<= kMaxReservedData)
  int port = kDefaultHostPort;        // 0: any free port (tests)
  bool closed = false;                // refuse every joiner
  bool noEnum = false;                // answer no enumeration query
  // What the program's build speaks (a hash of what it can read from a peer); a joiner
  // whose check differs is refused with WRONG_BUILD.
  uint64_t buildCheck = 0;
  // Joiners from one address: at most this many players of the session at once, and at most
  // this many admitted in a minute; the others are refused (BUSY) before the program hears of
  // them. Players behind one shared address count together.
  int playersPerAddress = kDefaultPlayersPerAddress;
  int joinsPerAddressPerMinute = kDefaultJoinsPerAddressPerMinute;
};

struct st_ConnectSettings {
  std::string hostAddress;  // a name or a dotted IPv4 address
  int hostPort = kDefaultHostPort;
  int localPort = kDefaultClientPort;  // 0: any free port (tests)
  std::string localAddress;            // the dotted IPv4 address to send from; empty: any
  t_Guid appGuid{};
  uint64_t buildCheck = 0;  // must equal the host's (st_HostSettings::buildCheck)
};

enum class en_ConnectResult {
  OK,
  REFUSED,      // the host turned us away (closed, full, other application, bad ticket)
  TIMED_OUT,    // no answer within the connect time-out
  CANCELLED,    // CancelConnect
  UNREACHABLE,  // no such host, or the address does not resolve
  WRONG_BUILD,  // the host runs another build: the two could not read each other's streams
  BUSY,         // the host takes no joiner from this address just now (or no joiner at all): later
  BANNED        // joins from this address failed too often: the host refuses it for a while
};
// What a connect's result tells a player: "joined", "refused", "refused: busy", "banned",
// "another build", ...
char const* ConnectResultText(en_ConnectResult result);

// Why the host removes a player: for its own failing (counts as a failed join of its address)
// or to make room for others (does not count, and its connect reports BUSY).
enum class en_Removal { FAILED, BUSY };

enum class en_EventType {
  PLAYER_CREATED,
  PLAYER_DESTROYED,
  RECEIVE,
  HOST_MIGRATED,
  CONNECT_COMPLETE,
  CONNECT_ABORTED
};

struct st_Event {
  en_EventType type = en_EventType::RECEIVE;
  t_PlayerId player = 0;
  bool local = false;                              // PLAYER_CREATED/DESTROYED: our own player
  bool fromHost = false;                           // RECEIVE: the sender is the current host
  en_ConnectResult result = en_ConnectResult::OK;  // CONNECT_COMPLETE; CONNECT_ABORTED: why
  std::vector<uint8_t> data;                       // RECEIVE
};

// One answer to an enumeration: a session found.
struct st_EnumAnswer {
  std::string address;  // the answering host (dotted IPv4, or the in-process name)
  int port = 0;
  t_Guid instanceGuid{};
  int players = 0;
  int maxPlayers = 0;
  std::vector<uint8_t> reservedData;  // untrusted: anyone on the network can answer
  int roundTripMs = 0;
};

struct st_EnumQuery {
  std::string address;  // empty or "255.255.255.255": broadcast on the local network
  int port = kDefaultHostPort;
  t_Guid appGuid{};
  // The port an end without a session queries from; 0, or one that is taken (a session on
  // this machine): any free port.
  int localPort = 0;
};

struct st_Statistics {
  int roundTripMs = 0;
  int64_t bytesRetried = 0;       // bytes of guaranteed sends that had to be sent again
  int64_t receivedPerSecond = 0;  // bytes over the last second
  int64_t sentPerSecond = 0;
};

// Counters of what the layer refused from the network.
struct st_Counters {
  int64_t malformed = 0;      // control messages that did not parse
  int64_t unknownSender = 0;  // packets from links bound to no player
  int64_t refused = 0;        // joiners turned away (for whatever reason)
  int64_t notFromHost = 0;    // host-only control messages from a player that is not the host
  int64_t oversize = 0;       // messages over kMaxMessageSize that were dropped
};

class i_Peernet {
 public:
  virtual ~i_Peernet() = default;

  virtual void SetTimeouts(st_Timeouts const& timeouts) = 0;
  virtual st_Timeouts GetTimeouts() const = 0;

  // Hosts a new session; our player is created (event) with the first join number. Ends any
  // session or connect that was running. False (and a log line) when the port cannot be bound or
  // a setting is out of range.
  virtual bool Host(st_HostSettings const& settings) = 0;
  // Replaces the published session info while hosting (<= kMaxReservedData).
  virtual bool SetReservedData(std::vector<uint8_t> const& data) = 0;
  // Closed: joiners are refused (enumeration answers go on unless noEnum).
  virtual void SetClosed(bool closed) = 0;
  virtual bool IsClosed() const = 0;

  // Starts joining; the outcome comes as CONNECT_COMPLETE. False when it cannot even start
  // (bad address, port in use).
  virtual bool Connect(st_ConnectSettings const& settings) = 0;
  // Services the layer until the running connect has completed (or the connect time-out has
  // passed); the result, also queued as CONNECT_COMPLETE. OK when no connect runs but a session
  // does.
  virtual en_ConnectResult WaitForConnect() = 0;
  virtual void CancelConnect() = 0;

  // Sessions of the same application at an address, or broadcast; waits the enumeration
  // time-out. One entry per instance GUID. False only when no query could be sent.
  virtual bool Enumerate(st_EnumQuery const& query, std::vector<st_EnumAnswer>& found) = 0;
  // Round trip in ms to a host's game port, kNoPing without an answer within the ping time-out.
  static constexpr int kNoPing = 999;
  virtual int Ping(std::string const& host, int port) = 0;
  // The application a Ping outside a session asks for (hosts answer only queries of their own
  // application); a session's own identifier stays while one runs or is being joined.
  virtual void SetPingApplication(t_Guid const&) {}

  // Services the transport and queues events. Call once per frame.
  virtual void Update() = 0;
  // The next event; false when none is queued.
  virtual bool PollEvent(st_Event& event) = 0;

  // To one other player; to our own player it is refused (never looped back). False when the
  // player is unknown, no session runs or the size is 0 or above kMaxMessageSize. Being queued
  // for sending counts as success.
  virtual bool Send(t_PlayerId to, void const* bytes, size_t size, unsigned flags) = 0;
  // To every other player of the session (never to ourselves).
  virtual bool SendToAll(void const* bytes, size_t size, unsigned flags) = 0;

  // Host only: removes a player from the session for everybody. A joiner whose connect still
  // runs ends it at once with the reason (REFUSED, or BUSY for en_Removal::BUSY).
  virtual bool Remove(t_PlayerId player, en_Removal why) = 0;
  bool Remove(t_PlayerId player) { return Remove(player, en_Removal::FAILED); }
  // Leaves the session (or stops hosting): links close, no more events of it.
  virtual void Close() = 0;

  virtual bool InSession() const = 0;
  virtual bool IsHost() const = 0;
  virtual t_PlayerId GetLocalPlayer() const = 0;  // 0 outside a session
  virtual t_PlayerId GetHostPlayer() const = 0;   // 0 outside a session
  // Every player of the session, ours included, in join order.
  virtual std::vector<t_PlayerId> GetPlayers() const = 0;
  // Join numbers grow in the order the host admitted players; the lowest remaining one becomes
  // host when the host leaves. -1 for an unknown player.
  virtual int GetJoinNumber(t_PlayerId player) const = 0;
  // The player's seat: 0..31, handed out by the host (lowest free one), kept for the whole
  // session (also by a player who becomes host). -1 for an unknown player.
  virtual int GetSeat(t_PlayerId player) const = 0;
  // The player's address as "host:port"-free parts; false for an unknown player.
  virtual bool GetAddress(t_PlayerId player, std::string& host, int& port) const = 0;
  virtual bool GetStatistics(t_PlayerId player, st_Statistics& statistics) const = 0;
  virtual st_Counters GetCounters() const = 0;
};

// The ENet back end: one UDP socket per object. Null (and a log line) when ENet cannot start.
std::unique_ptr<i_Peernet> CreateEnet();

// "x-directplay:/provider=IP;hostname=<host>;port=<port>".
std::string BuildAddressText(std::string const& host, int port);
// The host and port of such a text (keys in any order; port 1..65535; a host name of
// 1..255 characters of letters, digits, '.', '-', '_' and ':'). False for anything else.
bool ParseAddressText(std::string const& text, std::string& host, int& port);

}  // namespace yarvo::platform::peernet
