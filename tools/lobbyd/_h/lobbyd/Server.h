// The lobby server's core: accounts in SQLite, gatherings in memory, and the requests of every
// connection, served by one thread's poll loop on a loopback TCP port. The program
// orvelii-lobbyd wraps it; tests run it in a thread on an ephemeral port with ":memory:".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yarvo::tools::lobbyd {

struct st_ServerConfig {
  // Handed over in HELLO by every client; the guest principal may only create accounts.
  std::string accessKey;
  std::string guestName;
  std::string guestPassword;
  // SQLite file of the accounts (made with mode 0600), or ":memory:".
  std::string database = ":memory:";
  // Only a loopback address is accepted: the protocol is not encrypted.
  std::string address = "127.0.0.1";
  // 0 takes any free port (GetPort tells which).
  std::uint16_t port = 30180;
};

class cl_Server {
 public:
  cl_Server();
  ~cl_Server();
  cl_Server(cl_Server const&) = delete;
  cl_Server& operator=(cl_Server const&) = delete;

  // Opens the accounts database and the listening socket. False with a log line on any fault
  // (missing key or guest, an address that is not loopback, a port in use, a database refused).
  bool Open(st_ServerConfig const& config);
  std::uint16_t GetPort() const;

  // Serves until Stop is called (from any thread).
  void Run();
  void Stop();

  // The e-mail kept with an account; false when there is none.
  bool GetAccountEmail(std::string const& name, std::string& email);

  // Without sockets: the database only, and connections fed by hand. For the fuzz target and
  // the tests of the request reader.
  bool OpenWithoutSocket(st_ServerConfig const& config);
  // A connection as if accepted from `ipv4` (host order); its ID.
  int AddTestConnection(std::uint32_t ipv4);
  // Bytes as if read from the connection; false once the connection is closed.
  bool ReceiveTestBytes(int connection, std::uint8_t const* bytes, std::size_t size);
  // What the server would have sent the connection so far (taken out).
  std::vector<std::uint8_t> TakeTestOutput(int connection);
  // As if the connection went away: its login, gatherings and participations end.
  void CloseTestConnection(int connection);
  // As if the connection had said HELLO and logged in as `name`, without an account (the fuzz
  // target reaches the requests of a login without hashing a password per input). False for an
  // unknown or logged-in connection or a name no account could have.
  bool LoginTestConnection(int connection, std::string const& name);

 private:
  struct st_State;
  std::unique_ptr<st_State> m_pState;
};

// Reads "key = value" lines ('#' starts a comment): access_key, guest_name, guest_password,
// database, address, port. False with a log line for an unreadable file, an unknown key or a bad
// port.
bool ReadConfigFile(std::string const& path, st_ServerConfig& config);

}  // namespace yarvo::tools::lobbyd
