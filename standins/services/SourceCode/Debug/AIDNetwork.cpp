// The debug network over POSIX TCP sockets and poll. Everything here runs on the thread that
// serves messages; the sockets are non-blocking so a silent or slow tool never stalls a frame.
#include "services/AIDNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "os/ByteOrder.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::services {

namespace {

constexpr unsigned ms_KindDisconnected = 0;
constexpr unsigned ms_KindConnected = 1;
constexpr unsigned ms_KindData = 2;
constexpr unsigned ms_KindHandshake = 3;
constexpr unsigned ms_ProtocolVersion = 1;
constexpr int ms_HandshakeTimeoutMs = 2000;
// Connections that have not shown the token yet wait beside the tool's slot, never in it; when
// more arrive, the oldest waiting one is closed, so strangers cannot keep the tool out.
constexpr size_t ms_MaxWaiting = 8;
// Before the handshake only a frame of the handshake's size is taken: the version and a token
// of this length (or of the configured token's, when longer).
constexpr size_t ms_MaxHandshakeToken = 256;
constexpr size_t ms_FrameHeader = 7;  // u16 kind, u8 channel length 0, u32 body size
// What one ServeMessages reads from the tool; a larger frame arrives over several calls.
constexpr size_t ms_MaxReadPerServe = 1024 * 1024;
// Bodies above this are handed over in the receive buffer itself rather than copied out.
constexpr size_t ms_MaxCopiedBody = 64 * 1024;
// A tool that stops reading must not let queued sends grow without end.
constexpr size_t ms_MaxQueuedSend = 64u * 1024u * 1024u;
constexpr char const* ms_Channel = "AID";

void LogAIDError(char const* text) {
  cl_LogSystem::GetInstance()->LogMessage(ms_Channel, EN_LOG_MESSAGE_ERROR, "%s", text);
}

void LogAIDWarning(char const* text) {
  cl_LogSystem::GetInstance()->LogMessage(ms_Channel, EN_LOG_MESSAGE_WARNING, "%s", text);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetNonBlocking(int fd) {
  int const flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Compares without leaving the position of the first difference in the timing.
bool SameSecret(std::string const& a, std::string const& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  size_t const n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool MakeToken(std::string& token) {
  static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[32];
  if (getrandom(raw, sizeof(raw), 0) != static_cast<ssize_t>(sizeof(raw))) return false;
  token.clear();
  for (unsigned char byte : raw) token.push_back(alphabet[byte % 62]);
  return true;
}

// Writes the made token where only the user can read it; logs the path, never the token.
bool StoreToken(std::string const& token) {
  cl_FileSystem* files = cl_FileSystem::GetInstance(true);
  if (!files->IsInitialised()) {
    LogAIDError("No write root for the debug network's token; not started");
    return false;
  }
  std::string path = std::string(files->GetWriteRootPath()) + "/aid.token";
  if (!files->WriteFile("aid.token", token.data(), token.size(),
                        cl_FileSystem::EN_WRITE_OWNER_ONLY)) {
    cl_LogSystem::GetInstance()->LogMessage(ms_Channel, EN_LOG_MESSAGE_ERROR,
                                            "Cannot write the debug token to '%s'", path.c_str());
    return false;
  }
  cl_LogSystem::GetInstance()->LogMessage(ms_Channel, "Debug network token written to '%s'",
                                          path.c_str());
  return true;
}

// Bytes of the frame at the start of `data` (header and body), 0 while its header is not
// complete, -1 when the header can never start a valid frame.
long AIDFrameLength(const unsigned char* data, size_t size) {
  if (size < 3) return 0;
  size_t const nameLength = data[2];
  if (nameLength > st_AIDFrame::ms_MaxChannel) return -1;
  if (size < 3 + nameLength + 4) return 0;
  unsigned char const* sizeBytes = data + 3 + nameLength;
  uint32_t const bodySize = platform::os::GetLE32(sizeBytes);
  if (bodySize > st_AIDFrame::ms_MaxBody) return -1;
  return static_cast<long>(3 + nameLength + 4 + bodySize);
}

// A connection that has not passed the handshake yet: it holds nothing but its own bytes, at
// most one handshake frame.
struct st_Waiting {
  int m_Fd = -1;
  int64_t m_AcceptedAt = 0;
  std::string m_In;
};

struct st_Handler {
  tf_AIDHandler m_Handler = nullptr;
  void* m_Context = nullptr;
};

struct st_ServeHook {
  tf_AIDServeHook m_Hook = nullptr;
  void* m_Context = nullptr;
  bool operator==(st_ServeHook const& other) const {
    return m_Hook == other.m_Hook && m_Context == other.m_Context;
  }
};

class cl_TcpAIDNetwork final : public i_AIDNetwork {
 public:
  explicit cl_TcpAIDNetwork(st_AIDSettings const& settings) : m_Settings(settings) {}
  ~cl_TcpAIDNetwork() override { Shutdown(); }

  bool Start() override;
  void Shutdown() override;
  bool ServeMessages() override;
  bool AddCommandHandler(const char* command, tf_AIDHandler handler, void* context) override;
  bool RemoveCommandHandler(const char* command, void* context) override;
  bool AddServeHook(tf_AIDServeHook hook, void* context) override;
  bool RemoveServeHook(tf_AIDServeHook hook, void* context) override;
  bool Send(int kind, const char* command, const char* target, int, int, const unsigned char* body,
            int size) override;
  bool IsConnected() override { return m_Client >= 0; }
  int GetPort() const override { return m_Port; }
  bool AllowsRemote() const override { return m_Settings.m_AllowRemote; }

 private:
  void Accept();
  // Reads what a waiting connection sent; false when it is to be closed. Reads no byte past
  // the handshake frame: what follows belongs to the tool's connection.
  bool ReadWaiting(st_Waiting& waiting);
  // Checks the handshake frame; on the right token and version the connection becomes the tool.
  bool Handshake(st_Waiting& waiting);
  void ServeWaiting();
  void CloseWaiting();
  // Reads and handles what has arrived; false when the connection is to be closed.
  bool ReadClient();
  bool HandleFrame(st_AIDFrame const& frame);
  void Flush();
  void DropClient(char const* why);
  void Notify(unsigned kind);
  void RunServeHooks();

  st_AIDSettings m_Settings;
  int m_Listener = -1;
  int m_Port = 0;
  int m_Client = -1;  // the tool: a connection that passed the handshake
  std::vector<st_Waiting> m_Waiting;
  std::string m_In;
  size_t m_InOffset = 0;  // bytes of m_In already handled
  int m_Depth = 0;        // nesting of ReadClient through handlers
  std::string m_Out;
  // Ordered by channel name so tools see kinds 0 and 1 in a stable order.
  std::map<std::string, st_Handler> m_Handlers;
  std::vector<st_ServeHook> m_ServeHooks;
};

bool cl_TcpAIDNetwork::Start() {
  if (m_Listener >= 0) return true;
  in_addr address{};
  if (inet_pton(AF_INET, m_Settings.m_Bind.c_str(), &address) != 1) {
    cl_LogSystem::GetInstance()->LogMessage(ms_Channel, EN_LOG_MESSAGE_ERROR,
                                            "Debug network: bad bind address '%s'",
                                            m_Settings.m_Bind.c_str());
    return false;
  }
  bool const loopback = (ntohl(address.s_addr) >> 24) == 127;
  if (!loopback) {
    if (!m_Settings.m_AllowRemote) {
      LogAIDError("Debug network: a non-loopback address needs DEBUG/AIDAllowRemote; not started");
      return false;
    }
    LogAIDWarning("Debug network listens beyond this machine: anyone with the token may run code");
  }
  if (m_Settings.m_Token.empty()) {
    std::string token;
    if (!MakeToken(token) || !StoreToken(token)) return false;
    m_Settings.m_Token = token;
  }
  int const fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    LogAIDError("Debug network: no socket");
    return false;
  }
  int const yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr = address;
  where.sin_port = htons(static_cast<uint16_t>(m_Settings.m_Port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      listen(fd, static_cast<int>(ms_MaxWaiting)) != 0) {
    cl_LogSystem::GetInstance()->LogMessage(
        ms_Channel, EN_LOG_MESSAGE_ERROR, "Debug network: cannot listen on %s:%d (%s)",
        m_Settings.m_Bind.c_str(), m_Settings.m_Port, strerror(errno));
    close(fd);
    return false;
  }
  socklen_t length = sizeof(where);
  getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
  m_Port = ntohs(where.sin_port);
  SetNonBlocking(fd);
  m_Listener = fd;
  return true;
}

void cl_TcpAIDNetwork::Shutdown() {
  CloseWaiting();
  if (m_Client >= 0) DropClient(nullptr);
  if (m_Listener >= 0) close(m_Listener);
  m_Listener = -1;
}

void cl_TcpAIDNetwork::DropClient(char const* why) {
  if (m_Client < 0) return;
  if (why != nullptr) LogAIDWarning(why);
  close(m_Client);
  m_Client = -1;
  m_In.clear();
  m_InOffset = 0;
  m_Out.clear();
  Notify(ms_KindDisconnected);
}

void cl_TcpAIDNetwork::CloseWaiting() {
  for (st_Waiting const& waiting : m_Waiting) {
    if (waiting.m_Fd >= 0) close(waiting.m_Fd);
  }
  m_Waiting.clear();
}

void cl_TcpAIDNetwork::Notify(unsigned kind) {
  cl_Message message;
  message.kind = static_cast<unsigned short>(kind);
  // Copied: a handler may add or remove handlers while it runs.
  std::vector<std::pair<std::string, st_Handler>> const handlers(m_Handlers.begin(),
                                                                 m_Handlers.end());
  for (auto const& [name, handler] : handlers) {
    auto const found = m_Handlers.find(name);
    if (found == m_Handlers.end() || found->second.m_Context != handler.m_Context ||
        found->second.m_Handler != handler.m_Handler) {
      continue;
    }
    handler.m_Handler(handler.m_Context, message);
  }
}

void cl_TcpAIDNetwork::Accept() {
  for (;;) {
    int const fd = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (m_Client >= 0) {  // one tool at a time
      close(fd);
      continue;
    }
    int const yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    if (m_Waiting.size() >= ms_MaxWaiting) {
      close(m_Waiting.front().m_Fd);
      m_Waiting.erase(m_Waiting.begin());
    }
    m_Waiting.push_back(st_Waiting{fd, NowMs(), std::string()});
    // A tool sends its handshake with the connection: take it now, before later arrivals
    // could push this one out.
    if (!ReadWaiting(m_Waiting.back())) {
      close(fd);
      m_Waiting.pop_back();
    } else if (m_Client >= 0) {
      CloseWaiting();
    }
  }
}

bool cl_TcpAIDNetwork::ReadWaiting(st_Waiting& waiting) {
  size_t const maxFrame =
      ms_FrameHeader + 2 + std::max<size_t>(ms_MaxHandshakeToken, m_Settings.m_Token.size());
  for (;;) {
    size_t want = ms_FrameHeader;
    if (waiting.m_In.size() >= ms_FrameHeader) {
      auto const* header = reinterpret_cast<unsigned char const*>(waiting.m_In.data());
      long const length = AIDFrameLength(header, waiting.m_In.size());
      unsigned const kind = platform::os::GetLE16(header);
      if (kind != ms_KindHandshake || header[2] != 0 || length < 0 ||
          static_cast<size_t>(length) > maxFrame) {
        LogAIDWarning("Debug network: a connection sent something other than a handshake; closed");
        return false;
      }
      want = static_cast<size_t>(length);
      if (waiting.m_In.size() == want) return Handshake(waiting);
    }
    char chunk[512];
    ssize_t const got =
        recv(waiting.m_Fd, chunk, std::min(sizeof(chunk), want - waiting.m_In.size()), 0);
    if (got > 0) {
      waiting.m_In.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    return false;
  }
}

bool cl_TcpAIDNetwork::Handshake(st_Waiting& waiting) {
  auto const* body = reinterpret_cast<unsigned char const*>(waiting.m_In.data()) + ms_FrameHeader;
  size_t const size = waiting.m_In.size() - ms_FrameHeader;
  unsigned const version = size >= 2 ? platform::os::GetLE16(body) : 0;
  std::string const token(reinterpret_cast<char const*>(body) + (size >= 2 ? 2 : size),
                          size >= 2 ? size - 2 : 0);
  if (version != ms_ProtocolVersion || !SameSecret(token, m_Settings.m_Token)) {
    LogAIDWarning("Debug network: a tool presented a wrong token or version; closed");
    return false;
  }
  m_Client = waiting.m_Fd;
  waiting.m_Fd = -1;
  m_In.clear();
  m_InOffset = 0;
  m_Out.clear();
  WriteAIDFrame(m_Out, ms_KindHandshake, "", m_Settings.m_ProgramName.data(),
                m_Settings.m_ProgramName.size());
  Notify(ms_KindConnected);
  return true;
}

void cl_TcpAIDNetwork::ServeWaiting() {
  int64_t const now = NowMs();
  for (size_t i = 0; i < m_Waiting.size() && m_Client < 0;) {
    st_Waiting& waiting = m_Waiting[i];
    bool keep = ReadWaiting(waiting);
    if (keep && m_Client < 0 && now - waiting.m_AcceptedAt > ms_HandshakeTimeoutMs) {
      LogAIDWarning("Debug network: no handshake in time; connection closed");
      keep = false;
    }
    if (!keep && waiting.m_Fd >= 0) close(waiting.m_Fd);
    if (!keep || waiting.m_Fd < 0) {
      m_Waiting.erase(m_Waiting.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // One tool at a time: the rest wait no longer once it is in.
  if (m_Client >= 0) CloseWaiting();
}

bool cl_TcpAIDNetwork::HandleFrame(st_AIDFrame const& frame) {
  if (frame.kind != ms_KindData) return false;
  auto const found = m_Handlers.find(frame.channel);
  if (found == m_Handlers.end()) return true;
  cl_Message message;
  message.kind = ms_KindData;
  message.size = frame.size;
  message.body = frame.body;
  st_Handler const handler = found->second;
  handler.m_Handler(handler.m_Context, message);
  return true;
}

bool cl_TcpAIDNetwork::ReadClient() {
  int const client = m_Client;
  size_t total = 0;
  char chunk[16384];
  bool closed = false;
  while (total < ms_MaxReadPerServe) {
    ssize_t const got = recv(m_Client, chunk, sizeof(chunk), 0);
    if (got > 0) {
      m_In.append(chunk, static_cast<size_t>(got));
      total += static_cast<size_t>(got);
      continue;
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed = true;
    break;
  }
  // A handler may start work that serves messages again (a script stopping in the debugger
  // while a console command runs it): the nested call goes on from the same shared position,
  // and each frame is copied out first, since the buffer may grow under it.
  ++m_Depth;
  while (m_Client >= 0) {
    st_AIDFrame frame;
    auto const* at = reinterpret_cast<unsigned char const*>(m_In.data()) + m_InOffset;
    size_t const available = m_In.size() - m_InOffset;
    long const used = ReadAIDFrame(at, available, frame);
    if (used == 0) {
      // Room for the whole frame now, so that its later parts are appended without the
      // buffer being copied again on each serve.
      long const length = AIDFrameLength(at, available);
      if (length > 0) m_In.reserve(m_InOffset + static_cast<size_t>(length));
      break;
    }
    if (used < 0) {
      DropClient("Debug network: a bad frame; connection closed");
      break;
    }
    std::string body;
    if (frame.size > ms_MaxCopiedBody) {
      // A large body stays where it is: the buffer itself is handed over, and only what came
      // after the frame (at most one serve's reading) moves to a fresh one.
      size_t const bodyAt = m_InOffset + static_cast<size_t>(used) - frame.size;
      body.swap(m_In);
      m_In.assign(body, m_InOffset + static_cast<size_t>(used), std::string::npos);
      m_InOffset = 0;
      frame.body = reinterpret_cast<unsigned char const*>(body.data()) + bodyAt;
    } else {
      body.assign(reinterpret_cast<char const*>(frame.body), frame.size);
      frame.body = reinterpret_cast<unsigned char const*>(body.data());
      m_InOffset += static_cast<size_t>(used);
    }
    if (!HandleFrame(frame)) {
      DropClient("Debug network: an unexpected frame; connection closed");
      break;
    }
  }
  --m_Depth;
  if (m_Client != client) return false;
  if (m_Depth == 0) {
    m_In.erase(0, m_InOffset);
    m_InOffset = 0;
  }
  if (closed) {
    DropClient(nullptr);
    return false;
  }
  return true;
}

void cl_TcpAIDNetwork::Flush() {
  while (m_Client >= 0 && !m_Out.empty()) {
    ssize_t const sent = send(m_Client, m_Out.data(), m_Out.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      m_Out.erase(0, static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    DropClient(nullptr);
  }
}

bool cl_TcpAIDNetwork::ServeMessages() {
  if (m_Listener < 0) return false;
  Accept();
  ServeWaiting();
  if (m_Client >= 0) ReadClient();
  RunServeHooks();
  Flush();
  return true;
}

void cl_TcpAIDNetwork::RunServeHooks() {
  // Copied: a hook may add or remove hooks while it runs; a removed one is not called.
  std::vector<st_ServeHook> const hooks = m_ServeHooks;
  for (st_ServeHook const& hook : hooks) {
    if (std::find(m_ServeHooks.begin(), m_ServeHooks.end(), hook) == m_ServeHooks.end()) continue;
    hook.m_Hook(hook.m_Context);
  }
}

bool cl_TcpAIDNetwork::AddServeHook(tf_AIDServeHook hook, void* context) {
  st_ServeHook const entry{hook, context};
  if (hook == nullptr) return false;
  if (std::find(m_ServeHooks.begin(), m_ServeHooks.end(), entry) == m_ServeHooks.end()) {
    m_ServeHooks.push_back(entry);
  }
  return true;
}

bool cl_TcpAIDNetwork::RemoveServeHook(tf_AIDServeHook hook, void* context) {
  auto const found =
      std::find(m_ServeHooks.begin(), m_ServeHooks.end(), st_ServeHook{hook, context});
  if (found == m_ServeHooks.end()) return false;
  m_ServeHooks.erase(found);
  return true;
}

bool cl_TcpAIDNetwork::AddCommandHandler(const char* command, tf_AIDHandler handler,
                                         void* context) {
  if (command == nullptr || handler == nullptr || strlen(command) > st_AIDFrame::ms_MaxChannel) {
    return false;
  }
  m_Handlers[command] = st_Handler{handler, context};
  return true;
}

bool cl_TcpAIDNetwork::RemoveCommandHandler(const char* command, void* context) {
  if (command == nullptr) return false;
  auto const found = m_Handlers.find(command);
  if (found == m_Handlers.end() || found->second.m_Context != context) return false;
  m_Handlers.erase(found);
  return true;
}

bool cl_TcpAIDNetwork::Send(int kind, const char* command, const char*, int, int,
                            const unsigned char* body, int size) {
  if (!IsConnected() || kind != static_cast<int>(ms_KindData) || command == nullptr || size < 0 ||
      (size > 0 && body == nullptr)) {
    return false;
  }
  if (m_Out.size() + static_cast<size_t>(size) > ms_MaxQueuedSend) {
    DropClient("Debug network: the tool does not read; connection closed");
    return false;
  }
  if (!WriteAIDFrame(m_Out, ms_KindData, command, body, static_cast<size_t>(size))) return false;
  Flush();
  return true;
}

std::unique_ptr<cl_TcpAIDNetwork> s_Network;

}  // namespace

long ReadAIDFrame(const unsigned char* data, size_t size, st_AIDFrame& out) {
  long const whole = AIDFrameLength(data, size);
  if (whole <= 0 || size < static_cast<size_t>(whole)) return whole < 0 ? -1 : 0;
  size_t const nameLength = data[2];
  out.kind = static_cast<unsigned short>(platform::os::GetLE16(data));
  out.channel.assign(reinterpret_cast<char const*>(data) + 3, nameLength);
  out.size = static_cast<uint32_t>(static_cast<size_t>(whole) - 3 - nameLength - 4);
  out.body = data + 3 + nameLength + 4;
  return whole;
}

bool WriteAIDFrame(std::string& out, unsigned kind, const char* channel, const void* body,
                   size_t size) {
  size_t const nameLength = channel ? strlen(channel) : 0;
  if (nameLength > st_AIDFrame::ms_MaxChannel || size > st_AIDFrame::ms_MaxBody) return false;
  platform::os::AppendLE16(out, static_cast<uint16_t>(kind));
  out.push_back(static_cast<char>(nameLength));
  out.append(channel ? channel : "", nameLength);
  platform::os::AppendLE32(out, static_cast<uint32_t>(size));
  if (size > 0) out.append(static_cast<char const*>(body), size);
  return true;
}

bool cl_AIDNetworkFactory::Create(const st_AIDSettings& settings) {
  if (!settings.m_Enabled || s_Network) return false;
  s_Network = std::make_unique<cl_TcpAIDNetwork>(settings);
  return true;
}

bool cl_AIDNetworkFactory::Create() { return Create(st_AIDSettings{}); }

i_AIDNetwork* cl_AIDNetworkFactory::GetAIDNetwork() { return s_Network.get(); }

void cl_AIDNetworkFactory::Destroy() { s_Network.reset(); }

// ---- the tool's side ----

cl_AIDClient::~cl_AIDClient() { Close(); }

void cl_AIDClient::Close() {
  if (m_Socket >= 0) close(m_Socket);
  m_Socket = -1;
  m_Pending.clear();
}

bool cl_AIDClient::Connect(const char* address, int port) {
  Close();
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address, &where.sin_addr) != 1) return false;
  int const fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0) {
    close(fd);
    return false;
  }
  int const yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  m_Socket = fd;
  return true;
}

bool cl_AIDClient::SendRaw(const void* bytes, size_t size) {
  char const* at = static_cast<char const*>(bytes);
  while (m_Socket >= 0 && size > 0) {
    ssize_t const sent = send(m_Socket, at, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += sent;
    size -= static_cast<size_t>(sent);
  }
  return m_Socket >= 0;
}

bool cl_AIDClient::SendFrame(unsigned kind, const char* channel, const void* body, size_t size) {
  std::string frame;
  return WriteAIDFrame(frame, kind, channel, body, size) && SendRaw(frame.data(), frame.size());
}

bool cl_AIDClient::SendHandshake(const char* token, unsigned version) {
  std::string body;
  platform::os::AppendLE16(body, static_cast<uint16_t>(version));
  body += token ? token : "";
  return SendFrame(ms_KindHandshake, "", body.data(), body.size());
}

bool cl_AIDClient::ReceiveFrame(int timeoutMs, unsigned& kind, std::string& channel,
                                std::string& body) {
  int64_t const until = NowMs() + timeoutMs;
  for (;;) {
    st_AIDFrame frame;
    long const used = ReadAIDFrame(reinterpret_cast<unsigned char const*>(m_Pending.data()),
                                   m_Pending.size(), frame);
    if (used < 0) return false;
    if (used > 0) {
      kind = frame.kind;
      channel = frame.channel;
      body.assign(reinterpret_cast<char const*>(frame.body), frame.size);
      m_Pending.erase(0, static_cast<size_t>(used));
      return true;
    }
    int64_t const left = until - NowMs();
    if (m_Socket < 0 || left <= 0) return false;
    pollfd waiting{m_Socket, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left)) <= 0) return false;
    char chunk[16384];
    ssize_t const got = recv(m_Socket, chunk, sizeof(chunk), 0);
    if (got <= 0) return false;
    m_Pending.append(chunk, static_cast<size_t>(got));
  }
}

bool cl_AIDClient::WaitClosed(int timeoutMs) {
  int64_t const until = NowMs() + timeoutMs;
  while (m_Socket >= 0) {
    int64_t const left = until - NowMs();
    if (left <= 0) return false;
    pollfd waiting{m_Socket, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left)) <= 0) return false;
    char chunk[4096];
    ssize_t const got = recv(m_Socket, chunk, sizeof(chunk), 0);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
  return true;
}

}  // namespace yarvo::services
