// The session's own messages (net message type 1), as they travel, little-endian:
//   i16 sub-type, then
//   1 PEERINFO        u16 length n, n bytes: the sender's own info as a property stream
//   2 peer identity   i16 peer ID (0..31), u32 player ID, u8 bool: the peer is the host
//   4 OTHER PEERINFO  u32 player ID of the peer described, u16 length n, n bytes of its info
// Sub-type 3 is not used; other sub-types are read as themselves and have no effect.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/SmartPointer.h"
#include "services/NetMessage.h"

namespace yarvo::kernel {
class cl_PropertyHolder;
}

namespace yarvo::network {

constexpr signed char kInternalMessageType = 1;
// What a message costs on the wire beyond its own bytes, as the traffic figures count it.
constexpr uint32_t kMessageOverhead = 20;

enum en_InternalMessage : short {
  EN_INTMSG_PEERINFO = 1,        // a peer's own info: the host's to all, another's to the host
  EN_INTMSG_IDENTITY = 2,        // the host numbers a peer
  EN_INTMSG_OTHER_PEERINFO = 4,  // the host passes on another peer's info
};

struct st_InternalMessage {
  short subType = 0;
  int peerID = -1;
  uint32_t player = 0;
  bool isHost = false;
  std::vector<uint8_t> info;
};

// Reads the body of a type-1 message from behind its type byte. False for a damaged message
// (a length beyond the bytes left, a peer ID out of range, bytes left over): drop it whole.
bool ReadInternalMessage(services::cl_NetMessage& msg, st_InternalMessage& out);
// A type-1 message of `message`; info longer than 65535 bytes travels as none.
void WriteInternalMessage(st_InternalMessage const& message, services::cl_NetMessage& msg);

// A holder of its own with the properties of `info`: callers hand in holders they keep changing,
// and a plain copy of a holder would share their map.
cl_SmartPointer<kernel::cl_PropertyHolder> CopyInfo(kernel::cl_PropertyHolder const& info);

}  // namespace yarvo::network
