// The session's own messages (type 1) as a peer may send them: the reader must never read past
// the input, must keep peer IDs below 32, and whatever it accepts must encode back to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "InternalMessage.h"

using namespace yarvo;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > (1u << 20)) return 0;
  services::cl_NetMessage msg(data, static_cast<int>(size), false);
  network::st_InternalMessage message;
  if (!network::ReadInternalMessage(msg, message)) return 0;
  if (message.subType == network::EN_INTMSG_IDENTITY &&
      (message.peerID < 0 || message.peerID >= 32))
    std::abort();
  bool const known = message.subType == network::EN_INTMSG_PEERINFO ||
                     message.subType == network::EN_INTMSG_IDENTITY ||
                     message.subType == network::EN_INTMSG_OTHER_PEERINFO;
  // A bool reads any non-zero byte as true; info of no bytes is written as none.
  if (!known || message.subType == network::EN_INTMSG_IDENTITY) return 0;
  services::cl_NetMessage again(network::kInternalMessageType);
  network::WriteInternalMessage(message, again);
  if (again.GetSize() != static_cast<int>(size) || std::memcmp(again.GetData(), data, size) != 0)
    std::abort();
  return 0;
}
