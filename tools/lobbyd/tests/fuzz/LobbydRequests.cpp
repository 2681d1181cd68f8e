// Requests as a client may send them: whatever the bytes, the server answers or closes the
// connection, and never reads past them. The fuzzer's bytes follow a valid HELLO, so the
// requests behind the access key are reached too.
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
  wire::cl_WireWriter hello;
  hello.Text("fuzz");
  hello.Int(wire::kProtocolVersion);
  auto const frame = wire::EncodeFrame(1, 1, hello.Get());
  server->ReceiveTestBytes(connection, frame.data(), frame.size());
  server->ReceiveTestBytes(connection, data, size);
  server->TakeTestOutput(connection);
  server->CloseTestConnection(connection);
  return 0;
}
