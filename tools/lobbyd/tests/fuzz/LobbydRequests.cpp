// Requests as a client may send them: whatever the bytes, the server answers or closes the
// connection, and never reads past them. Half of the inputs follow a valid HELLO, so the
// requests behind the access key are reached; the other half come from a logged-in player whom
// a second player shares the first chat channel with, so chat lines and their pushes to others
// are reached too.
#include <cstdint>
#include <cstdlib>

#include "lobby/Wire.h"
#include "lobbyd/Server.h"

using namespace yarvo::tools::lobbyd;
namespace wire = yarvo::platform::lobby;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static cl_Server* server = [] {
    auto* made = new cl_Server;
    st_ServerConfig config;
    config.accessKey = "fuzz";
    config.guestName = "guest";
    config.guestPassword = "guest-pw";
    if (!made->OpenWithoutSocket(config)) std::abort();
    return made;
  }();
  int const connection = server->AddTestConnection(0x7f000001);
  int other = 0;
  if (size > 0 && (data[0] & 1)) {
    other = server->AddTestConnection(0x7f000002);
    server->LoginTestConnection(connection, "fuzz_player");
    server->LoginTestConnection(other, "other_player");
    // Both take part in the first channel (the server's "English").
    wire::cl_WireWriter participate;
    participate.U32(1);
    participate.Text("");
    auto const join = wire::EncodeFrame(8, 1, participate.Get());
    server->ReceiveTestBytes(connection, join.data(), join.size());
    server->ReceiveTestBytes(other, join.data(), join.size());
  } else {
    wire::cl_WireWriter hello;
    hello.Text("fuzz");
    hello.Int(wire::kProtocolVersion);
    auto const frame = wire::EncodeFrame(1, 1, hello.Get());
    server->ReceiveTestBytes(connection, frame.data(), frame.size());
  }
  server->ReceiveTestBytes(connection, data, size);
  server->TakeTestOutput(connection);
  server->CloseTestConnection(connection);
  if (other) {
    server->TakeTestOutput(other);
    server->CloseTestConnection(other);
  }
  return 0;
}
