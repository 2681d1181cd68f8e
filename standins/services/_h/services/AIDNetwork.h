// The debug network: a local TCP channel over which developer tools (the remote script
// debugger, the console, the log) talk to the running game. One tool at a time; it must
// present the shared token before anything reaches a handler. Main thread only: handlers run
// inside ServeMessages on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace yarvo::services {

// One message delivered to a channel handler. Kinds 0 (tool left) and 1 (tool arrived) are
// made by the game for every handler; kind 2 carries a data frame's body.
struct cl_Message {
  unsigned short kind = 0;
  unsigned int size = 0;
  const unsigned char* body = nullptr;
};

typedef bool (*tf_AIDHandler)(void* context, const cl_Message& msg);
// Runs once per ServeMessages, after the incoming frames and before the sends are flushed: for
// modules that gather data on other threads and send it from the serving thread.
typedef void (*tf_AIDServeHook)(void* context);

class i_AIDNetwork {
 public:
  virtual ~i_AIDNetwork() = default;

  // Listens on the configured address; false (logged) when it cannot.
  virtual bool Start() = 0;
  // Closes the tool's connection and the listener.
  virtual void Shutdown() = 0;
  // Non-blocking: accepts, reads what has arrived, runs handlers for complete frames on the
  // calling thread and flushes queued sends. False when the network is not started.
  virtual bool ServeMessages() = 0;
  // One handler per channel name; registering a name again replaces the earlier handler.
  virtual bool AddCommandHandler(const char* command, tf_AIDHandler handler, void* context) = 0;
  // Removes the handler of `command` when it was registered with `context`.
  virtual bool RemoveCommandHandler(const char* command, void* context) = 0;
  // Hooks run in the order added; the same hook and context are added once.
  virtual bool AddServeHook(tf_AIDServeHook hook, void* context) = 0;
  virtual bool RemoveServeHook(tf_AIDServeHook hook, void* context) = 0;
  // Queues a data frame on channel `command`; false when no tool is connected. `target` and
  // the two ints are accepted for the callers' sake and carry nothing on our wire.
  virtual bool Send(int kind, const char* command, const char* target, int, int,
                    const unsigned char* body, int size) = 0;
  // A tool passed the handshake.
  virtual bool IsConnected() = 0;
  // The port actually listened on (useful with port 0, which picks a free one).
  virtual int GetPort() const = 0;
  // Whether the settings let it listen beyond this machine (DEBUG/AIDAllowRemote): channels that
  // run what they are sent, such as the console's, stay off then.
  virtual bool AllowsRemote() const { return false; }
};

// What the debug network is started with. The defaults are the safe ones: off, loopback only.
struct st_AIDSettings {
  bool m_Enabled = false;                 // DEBUG/AID
  int m_Port = 28411;                     // DEBUG/AIDPort; 0 picks a free port
  std::string m_Bind = "127.0.0.1";       // DEBUG/AIDBind
  bool m_AllowRemote = false;             // DEBUG/AIDAllowRemote: needed for any other address
  std::string m_Token;                    // DEBUG/AIDToken; empty: made at start, see below
  std::string m_ProgramName = "OrvelII";  // sent to the tool in the handshake reply
};

class cl_AIDNetworkFactory {
 public:
  // Makes the process's debug network when the settings enable it; false otherwise or when it
  // exists already. An empty token is replaced by a random one written to "aid.token" in the
  // write root (mode 0600); its path is logged, the token never.
  static bool Create(const st_AIDSettings& settings);
  static bool Create();  // with the default settings: stays off
  static i_AIDNetwork* GetAIDNetwork();
  static void Destroy();
};

// The tool's side of the wire, for tests and small tools: connects, presents the token and
// exchanges frames with a bounded wait.
class cl_AIDClient {
 public:
  cl_AIDClient() = default;
  ~cl_AIDClient();
  cl_AIDClient(const cl_AIDClient&) = delete;
  cl_AIDClient& operator=(const cl_AIDClient&) = delete;

  bool Connect(const char* address, int port);
  // Sends the handshake frame (kind 3, version, token); does not wait for the answer.
  bool SendHandshake(const char* token, unsigned version = 1);
  bool SendFrame(unsigned kind, const char* channel, const void* body, size_t size);
  bool SendRaw(const void* bytes, size_t size);
  // Waits up to `timeoutMs` for the next whole frame. False on timeout or a closed connection.
  bool ReceiveFrame(int timeoutMs, unsigned& kind, std::string& channel, std::string& body);
  // True when the game closed the connection within `timeoutMs`.
  bool WaitClosed(int timeoutMs);
  void Close();

 private:
  int m_Socket = -1;
  std::string m_Pending;
};

// Frame layout on the wire, little-endian: u16 kind, u8 channel length (0..64), the channel
// name, u32 body size (at most ms_MaxBody), the body.
struct st_AIDFrame {
  static constexpr size_t ms_MaxChannel = 64;
  static constexpr uint32_t ms_MaxBody = 16u * 1024u * 1024u;
  unsigned short kind = 0;
  std::string channel;
  const unsigned char* body = nullptr;
  uint32_t size = 0;
};

// Reads one frame from the start of `data`. Returns the bytes it took, 0 when the frame is not
// complete yet, -1 when the bytes can never form a valid frame.
long ReadAIDFrame(const unsigned char* data, size_t size, st_AIDFrame& out);
// Appends one frame to `out`; false when the channel or body is over the limits.
bool WriteAIDFrame(std::string& out, unsigned kind, const char* channel, const void* body,
                   size_t size);

}  // namespace yarvo::services
