/*
 * Client end of the lobby connection: it sends framed requests over one TCP socket and matches the
 * replies to their callers by call id. A request becomes an entry in m_Pending, and its reply
 * settles the cl_Call that the caller holds. There is no thread behind it: the socket is read
 * inside Wait and TakeNotifications, so polling GetState alone makes no progress. m_Lock guards
 * the socket, the entries, the login and the notifications; a call's own lock is taken inside it,
 * not the other way round. When the connection is lost, all pending calls fail and the login is
 * forgotten.
 */
#include "lobby/Backend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "os/Clock.h"
#include "os/Log.h"

namespace yarvo::platform::lobby {

namespace {

using os::EN_LOG_ERROR;
using os::EN_LOG_WARNING;
using os::Log;

// How long a waiting thread sleeps on the socket before it looks again whether another thread
// pumped its reply in.
constexpr int kPumpSliceMs = 5;
// Bounds the retries of one send. The backend's lock is held all that time, so other threads may
// wait as long.
constexpr int kSendTimeoutMs = 2000;

// Steps of a call that the backend follows up itself.
enum en_Kind {
  EN_KIND_PLAIN,
  EN_KIND_LOGIN,
  EN_KIND_LOGOUT,
  EN_KIND_GUEST_LOGIN,  // account creation, first step
  EN_KIND_CREATE,       // account creation, second step (the guest logs out after it)
  EN_KIND_UNTRACKED,    // nobody waits for it
};

// sodium_memzero is not optimised away as a plain memset before a release can be. The size stays
// as it is; the bytes become zero.
void Wipe(std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
}

}  // namespace

// One request that waits for its reply. The call is shared with the caller, and the two steps of
// an account creation share one call between two entries.
struct cl_Backend::st_Pending {
  std::uint32_t callId = 0;
  t_Call call;
  int kind = EN_KIND_PLAIN;
  // The creation request, kept until the guest's login answers.
  std::vector<std::uint8_t> followUp;
  // The stored request holds the new account's password and is still here if the guest's login
  // fails or the connection breaks.
  ~st_Pending() { Wipe(followUp); }
};

en_CallState cl_Call::GetState() const {
  std::lock_guard lock(m_Lock);
  return m_State;
}

// State and result are set together under the call's lock, so once GetState has left RUNNING the
// result no longer changes.
std::uint32_t cl_Call::GetResult() const {
  std::lock_guard lock(m_Lock);
  return m_Result;
}

std::vector<std::uint8_t> cl_Call::GetReply() const {
  std::lock_guard lock(m_Lock);
  return m_Reply;
}

cl_Backend::cl_Backend() {
  // A negative value is a failure; sodium_init may be called again by a further backend and then
  // returns 1.
  if (sodium_init() < 0) Log(EN_LOG_ERROR, "network", "lobby: libsodium failed to start");
}

cl_Backend::~cl_Backend() {
  std::lock_guard lock(m_Lock);
  sodium_memzero(m_Token.data(), m_Token.size());
  if (m_Fd >= 0) ::close(m_Fd);
}

bool cl_Backend::Open(std::string const& host, std::uint16_t port, std::string const& accessKey,
                      int timeoutMs) {
  std::lock_guard lock(m_Lock);
  // An open connection is kept, whatever host, port or key is passed this time.
  if (m_Fd >= 0) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string const service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    Log(EN_LOG_WARNING, "network", "lobby: cannot resolve %s", host.c_str());
    return false;
  }
  // The socket is non-blocking so that the connect can be bounded by timeoutMs; the name lookup
  // above is not covered by it. Of the addresses found, the first one is tried.
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bool connected = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  ::freeaddrinfo(found);
  if (!connected && fd >= 0 && errno == EINPROGRESS) {
    // A non-blocking connect goes on in the background. The socket turns writable when it has
    // ended, well or badly, so SO_ERROR has to tell which.
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof(error);
    connected = ::poll(&wait, 1, std::max(0, timeoutMs)) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  if (!connected) {
    Log(EN_LOG_WARNING, "network", "lobby: no server at %s:%u", host.c_str(), port);
    if (fd >= 0) ::close(fd);
    return false;
  }
  // Small requests go out at once instead of being held back to be merged with later ones.
  int const yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  m_Fd = fd;
  // A fresh reader, so that half a frame or a damaged state from an earlier connection does not
  // spoil this one.
  m_Reader = cl_FrameReader();
  cl_WireWriter hello;
  hello.Text(accessKey);
  hello.Int(kProtocolVersion);
  auto pending = std::make_unique<st_Pending>();
  pending->callId = m_NextCall++;
  pending->call = std::make_shared<cl_Call>();
  pending->kind = EN_KIND_UNTRACKED;
  std::uint32_t const callId = pending->callId;
  m_Pending.push_back(std::move(pending));
  // True means that the hello was sent, not that the server accepted it: nobody holds its call, so
  // the answer is not reported.
  return SendLocked(en_Operation::HELLO, callId, hello.Get());
}

bool cl_Backend::IsOpen() const {
  std::lock_guard lock(m_Lock);
  return m_Fd >= 0;
}

std::uint32_t cl_Backend::GetPrincipal() const {
  std::lock_guard lock(m_Lock);
  return m_Principal;
}

// Needs m_Lock held by the caller. On a send error or time-out it closes the connection and fails
// all pending calls, including the one this request belongs to, so callers queue the entry first.
bool cl_Backend::SendLocked(en_Operation operation, std::uint32_t callId,
                            std::vector<std::uint8_t>& payload) {
  if (m_Fd < 0) return false;
  auto frame = EncodeFrame(static_cast<std::uint16_t>(operation), callId, payload);
  // The request may hold a password: neither copy outlives the send.
  Wipe(payload);
  std::size_t sent = 0;
  std::int64_t const deadline = os::MonotonicNs() + std::int64_t{kSendTimeoutMs} * 1000000;
  // send may take just a part of the frame. The rest must follow before any other frame, which the
  // held lock ensures.
  while (sent < frame.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error code; otherwise SIGPIPE could end the
    // process.
    ssize_t const now =
        ::send(m_Fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (now > 0) {
      sent += static_cast<std::size_t>(now);
      continue;
    }
    // A full socket buffer or an interruption is retried until the deadline. Anything else ends
    // the connection, since after half a frame the server could not find the start of the next.
    if (now < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) &&
        os::MonotonicNs() < deadline) {
      pollfd wait{m_Fd, POLLOUT, 0};
      ::poll(&wait, 1, kPumpSliceMs);
      continue;
    }
    Wipe(frame);
    Log(EN_LOG_WARNING, "network", "lobby: the server went away");
    FailAllLocked(kTimeOut);
    return false;
  }
  Wipe(frame);
  return true;
}

// Common path of the single-step requests. Null means that there was no connection; any later
// trouble shows in the returned call.
t_Call cl_Backend::Start(en_Operation operation, cl_WireWriter& payload, int kind) {
  std::lock_guard lock(m_Lock);
  if (m_Fd < 0) {
    Wipe(payload.Get());
    return nullptr;
  }
  auto pending = std::make_unique<st_Pending>();
  pending->callId = m_NextCall++;
  pending->call = std::make_shared<cl_Call>();
  pending->kind = kind;
  // Own references are taken before the entry moves into the list, because a failed send clears
  // that list.
  t_Call call = pending->call;
  std::uint32_t const callId = pending->callId;
  m_Pending.push_back(std::move(pending));
  // A server found gone while sending has failed the call already (time-out).
  SendLocked(operation, callId, payload.Get());
  return call;
}

// Needs m_Lock held. Notifications that were already received stay available.
void cl_Backend::FailAllLocked(std::uint32_t result) {
  for (auto& pending : m_Pending) {
    std::lock_guard callLock(pending->call->m_Lock);
    pending->call->m_State = en_CallState::FAILURE;
    pending->call->m_Result = result;
  }
  // Entries are destroyed here, so no iterator into m_Pending may be used after a call that can
  // send.
  m_Pending.clear();
  if (m_Fd >= 0) ::close(m_Fd);
  m_Fd = -1;
  m_Principal = 0;
  sodium_memzero(m_Token.data(), m_Token.size());
}

// Needs m_Lock held. Takes in what has arrived, without blocking, and handles each complete frame.
void cl_Backend::PumpLocked() {
  while (m_Fd >= 0) {
    std::uint8_t buffer[16 * 1024];
    ssize_t const got = ::recv(m_Fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    // Zero bytes is the server's orderly close and is treated like an error.
    if (got <= 0) {
      Log(EN_LOG_WARNING, "network", "lobby: the server went away");
      FailAllLocked(kTimeOut);
      return;
    }
    // TCP keeps no frame boundaries: one read may bring several frames or part of one, and the
    // reader holds the rest for the next round.
    m_Reader.Feed(buffer, static_cast<std::size_t>(got));
    // The socket is checked again before each frame, because handling one may send a follow-up
    // request and lose the connection doing so.
    st_Frame frame;
    while (m_Fd >= 0 && m_Reader.Next(frame)) HandleLocked(frame);
    if (m_Reader.Broken()) {
      Log(EN_LOG_WARNING, "network", "lobby: the server sent a damaged frame");
      FailAllLocked(kTimeOut);
      return;
    }
  }
}

// Needs m_Lock held. A frame is either a notification, which is queued, or a reply, which settles
// its call or starts the next step of it; others are ignored.
void cl_Backend::HandleLocked(st_Frame& frame) {
  if (frame.operation == static_cast<std::uint16_t>(en_Operation::NOTIFY)) {
    st_Notification notification;
    // An unreadable notification is dropped and the connection goes on.
    if (!ReadNotification(frame.payload, notification)) return;
    // The queue is bounded for clients that seldom collect it: the oldest entry makes room and the
    // loss is counted.
    if (m_Notifications.size() >= kMaxUnreadNotifications) {
      m_Notifications.erase(m_Notifications.begin());
      ++m_DroppedNotifications;
    }
    m_Notifications.push_back(std::move(notification));
    return;
  }
  if (!(frame.operation & kReplyBit)) return;
  auto found = std::find_if(m_Pending.begin(), m_Pending.end(),
                            [&](auto const& pending) { return pending->callId == frame.callId; });
  if (found == m_Pending.end()) return;
  // The entry leaves the list before anything is sent, since sending may add to the list or clear
  // it and would invalidate the iterator.
  std::unique_ptr<st_Pending> pending = std::move(*found);
  m_Pending.erase(found);
  cl_WireReader reader(frame.payload.data(), frame.payload.size());
  // A reply starts with a four-byte result. One of two bytes, say, cannot give it and counts as
  // kBadArgument with an empty body.
  std::uint32_t result = kBadArgument;
  if (!reader.U32(result)) result = kBadArgument;
  std::vector<std::uint8_t> body;
  if (frame.payload.size() >= 4) body.assign(frame.payload.begin() + 4, frame.payload.end());

  if ((pending->kind == EN_KIND_LOGIN || pending->kind == EN_KIND_GUEST_LOGIN) &&
      result == kSuccess) {
    cl_WireReader login(body.data(), body.size());
    std::uint32_t principal = 0;
    std::vector<std::uint8_t> token;
    login.U32(principal);
    login.Bytes(token, kTokenSize);
    // A success reply counts as a login only if it is a principal and a token of exactly
    // kTokenSize bytes with nothing after them; otherwise the call fails.
    if (!login.AtEnd() || token.size() != kTokenSize) {
      result = kBadArgument;
    } else {
      m_Principal = principal;
      std::copy(token.begin(), token.end(), m_Token.begin());
      Wipe(token);
    }
    // Keeps the token out of GetReply: the caller finds zero bytes of the same length.
    Wipe(body);
  }
  if (pending->kind == EN_KIND_LOGOUT && result == kSuccess) {
    m_Principal = 0;
    sodium_memzero(m_Token.data(), m_Token.size());
  }
  if (pending->kind == EN_KIND_GUEST_LOGIN && result == kSuccess) {
    // The guest is in: the creation goes out under the same call.
    auto next = std::make_unique<st_Pending>();
    next->callId = m_NextCall++;
    // The same call under a new id, so the caller sees one operation that stays RUNNING over both
    // steps. Hence the return below without settling; a failed send settles it through this entry.
    next->call = pending->call;
    next->kind = EN_KIND_CREATE;
    std::uint32_t const callId = next->callId;
    m_Pending.push_back(std::move(next));
    SendLocked(en_Operation::CREATE_ACCOUNT, callId, pending->followUp);
    return;
  }
  // Runs whether the creation succeeded or not, so that the client does not stay logged in as the
  // guest.
  if (pending->kind == EN_KIND_CREATE && m_Principal != 0) {
    auto logout = std::make_unique<st_Pending>();
    logout->callId = m_NextCall++;
    // The logout gets a call of its own, so its outcome cannot overwrite that of the creation.
    logout->call = std::make_shared<cl_Call>();
    logout->kind = EN_KIND_LOGOUT;
    std::uint32_t const callId = logout->callId;
    m_Pending.push_back(std::move(logout));
    cl_WireWriter payload;
    // Copied into the request before the token is wiped below.
    payload.Bytes(m_Token.data(), m_Token.size());
    // Whether it succeeds or not, the guest is gone from this client.
    m_Principal = 0;
    sodium_memzero(m_Token.data(), m_Token.size());
    // A logout that cannot be sent closed the connection; the creation's result still holds.
    SendLocked(en_Operation::LOGOUT, callId, payload.Get());
  }
  // A failed guest login also ends here, so its error becomes the result of the whole creation.
  std::lock_guard callLock(pending->call->m_Lock);
  pending->call->m_State = result == kSuccess ? en_CallState::SUCCESS : en_CallState::FAILURE;
  pending->call->m_Result = result;
  pending->call->m_Reply = std::move(body);
}

// Pumps until the call settles or the time is up, and then returns the state, which may still be
// RUNNING. With ms of 0 or less it pumps once and does not sleep. Replies to other threads' calls
// are handled on the way.
en_CallState cl_Backend::Wait(t_Call const& call, int ms) {
  if (!call) return en_CallState::FAILURE;
  std::int64_t const deadline = os::MonotonicNs() + std::int64_t{std::max(0, ms)} * 1000000;
  while (true) {
    int fd = -1;
    {
      std::lock_guard lock(m_Lock);
      PumpLocked();
      fd = m_Fd;
    }
    en_CallState const state = call->GetState();
    if (state != en_CallState::RUNNING) return state;
    // Left is in nanoseconds, and the sleep below rounds up: with 300000 left it waits 1 ms, where
    // 0 would make the loop spin. Longer rests are cut to the 5 ms slice.
    std::int64_t const left = deadline - os::MonotonicNs();
    if (left <= 0 || fd < 0) return state;
    // Sleeps on the socket without the lock: another thread may pump meanwhile (the slice
    // bounds how late this one notices).
    pollfd wait{fd, POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(std::min<std::int64_t>(left / 1000000 + 1, kPumpSliceMs)));
  }
}

// Pumps first, so notifications that have just arrived are included and replies that came with
// them settle their calls. The queue is handed over whole and left empty.
std::vector<st_Notification> cl_Backend::TakeNotifications() {
  std::lock_guard lock(m_Lock);
  PumpLocked();
  return std::exchange(m_Notifications, {});
}

std::uint64_t cl_Backend::GetDroppedNotifications() const {
  std::lock_guard lock(m_Lock);
  return m_DroppedNotifications;
}

// The principal and token are stored when the reply is handled, so GetPrincipal does not change
// until some thread has pumped it in. The request's copy of the password is wiped; the caller's
// strings are left alone.
t_Call cl_Backend::Login(std::string const& name, std::string const& password, int gamePort) {
  cl_WireWriter payload;
  payload.Text(name);
  payload.Text(password);
  payload.Int(gamePort);
  return Start(en_Operation::LOGIN, payload, EN_KIND_LOGIN);
}

t_Call cl_Backend::Logout() {
  cl_WireWriter payload;
  {
    // The lock is released again before Start, which takes it itself.
    std::lock_guard lock(m_Lock);
    payload.Bytes(m_Token.data(), m_Token.size());
  }
  return Start(en_Operation::LOGOUT, payload, EN_KIND_LOGOUT);
}

// Creating an account takes a guest login first. Both requests are built now, and the second waits
// in the entry until the first succeeds; the guest is logged out after the creation's reply.
t_Call cl_Backend::CreateAccount(std::string const& guestName, std::string const& guestPassword,
                                 std::string const& name, std::string const& password,
                                 std::string const& email) {
  cl_WireWriter login;
  login.Text(guestName);
  login.Text(guestPassword);
  login.Int(0);
  cl_WireWriter create;
  create.Text(name);
  create.Text(password);
  create.Text(email);
  create.U32(0x20);
  std::lock_guard lock(m_Lock);
  if (m_Fd < 0) {
    Wipe(login.Get());
    Wipe(create.Get());
    return nullptr;
  }
  auto pending = std::make_unique<st_Pending>();
  pending->callId = m_NextCall++;
  pending->call = std::make_shared<cl_Call>();
  pending->kind = EN_KIND_GUEST_LOGIN;
  // Stored before the entry is queued and under the same lock. Through Start it would come too
  // late, as another thread could pump in the login's reply before it was set.
  pending->followUp = std::move(create.Get());
  t_Call call = pending->call;
  std::uint32_t const callId = pending->callId;
  m_Pending.push_back(std::move(pending));
  SendLocked(en_Operation::LOGIN, callId, login.Get());
  return call;
}

// This and the following requests work alike: the fields are written in the order of the protocol,
// so that order must not change, and the outcome is collected through Wait.
t_Call cl_Backend::Register(st_Gathering const& gathering) {
  cl_WireWriter payload;
  WriteGathering(payload, gathering);
  return Start(en_Operation::REGISTER, payload);
}

t_Call cl_Backend::Update(st_Gathering const& gathering) {
  cl_WireWriter payload;
  WriteGathering(payload, gathering);
  return Start(en_Operation::UPDATE, payload);
}

t_Call cl_Backend::Unregister(std::uint32_t gathering) {
  cl_WireWriter payload;
  payload.U32(gathering);
  return Start(en_Operation::UNREGISTER, payload);
}

t_Call cl_Backend::Participate(std::uint32_t gathering, std::string const& message) {
  cl_WireWriter payload;
  payload.U32(gathering);
  payload.Text(message);
  return Start(en_Operation::PARTICIPATE, payload);
}

t_Call cl_Backend::EndParticipation(std::uint32_t gathering, std::string const& message) {
  cl_WireWriter payload;
  payload.U32(gathering);
  payload.Text(message);
  return Start(en_Operation::END_PARTICIPATION, payload);
}

t_Call cl_Backend::Launch(std::uint32_t gathering, std::string const& hostUrl) {
  cl_WireWriter payload;
  payload.U32(gathering);
  payload.Text(hostUrl);
  return Start(en_Operation::LAUNCH, payload);
}

// Offset and count select a page of the matches. ReadGatheringList refuses a list longer than
// kMaxFindCount, so larger pages are of no use.
t_Call cl_Backend::FindByType(std::string const& type, std::uint32_t offset, std::uint32_t count) {
  cl_WireWriter payload;
  payload.Text(type);
  payload.U32(offset);
  payload.U32(count);
  return Start(en_Operation::FIND_BY_TYPE, payload);
}

t_Call cl_Backend::Participants(std::uint32_t gathering) {
  cl_WireWriter payload;
  payload.U32(gathering);
  return Start(en_Operation::PARTICIPANTS, payload);
}

t_Call cl_Backend::StationUrls(std::uint32_t principal) {
  cl_WireWriter payload;
  payload.U32(principal);
  return Start(en_Operation::STATION_URLS, payload);
}

t_Call cl_Backend::Deliver(std::uint32_t gathering, std::string const& text) {
  cl_WireWriter payload;
  payload.U32(gathering);
  payload.Text(text);
  return Start(en_Operation::DELIVER, payload);
}

void WipeText(std::string& secret) {
  // Zeroed before clear, which resets the length but leaves the characters in the buffer.
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

// The reply must be the id and nothing else; use id only when this returns true.
bool ReadRegisteredId(std::vector<std::uint8_t> const& reply, std::uint32_t& id) {
  cl_WireReader reader(reply.data(), reply.size());
  reader.U32(id);
  return reader.AtEnd();
}

bool ReadGatheringList(std::vector<std::uint8_t> const& reply, std::vector<st_Gathering>& out) {
  out.clear();
  cl_WireReader reader(reply.data(), reply.size());
  std::uint32_t count = 0;
  // The count is checked before the resize, so a damaged reply cannot ask for a huge allocation.
  if (!reader.U32(count) || count > static_cast<std::uint32_t>(kMaxFindCount)) return false;
  out.resize(count);
  for (auto& gathering : out) {
    if (!ReadGathering(reader, gathering) || gathering.sessionData.size() > kMaxSessionData) {
      // A list is taken whole or not at all: one bad entry, or bytes left over at the end, empties
      // it.
      out.clear();
      return false;
    }
  }
  if (reader.AtEnd()) return true;
  out.clear();
  return false;
}

bool ReadTextList(std::vector<std::uint8_t> const& reply, std::vector<std::string>& out) {
  out.clear();
  cl_WireReader reader(reply.data(), reply.size());
  std::uint32_t count = 0;
  // Every text takes at least its count's four bytes.
  if (!reader.U32(count) || count > reader.Left() / 4) return false;
  // The check above ties the count to the reply's size: 40 bytes after the count allow at most 10
  // texts.
  out.resize(count);
  // The single reads are not checked here; AtEnd decides about the list as a whole.
  for (auto& text : out) reader.Text(text, kMaxGatheringText);
  if (reader.AtEnd()) return true;
  out.clear();
  return false;
}

// On false, out may be partly filled; HandleLocked throws it away then.
bool ReadNotification(std::vector<std::uint8_t> const& payload, st_Notification& out) {
  cl_WireReader reader(payload.data(), payload.size());
  reader.U32(out.gathering);
  reader.Text(out.sender, kMaxGatheringText);
  reader.Text(out.text, kMaxChatText);
  return reader.AtEnd();
}

}  // namespace yarvo::platform::lobby
