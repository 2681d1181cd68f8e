/*
 * Turns the session's own messages into st_InternalMessage values and back again. The reader
 * checks sizes and ranges before it reports success, and the writer emits the same fields in the
 * same order, so a change of layout has to be made on both sides. Property info travels as plain
 * bytes behind a 16-bit length, which the two local helpers handle for both sub-types that carry
 * it.
 */
#include "InternalMessage.h"

#include "kernel/PropertyHolder.h"
#include "network/DPlaySession.h"

namespace yarvo::network {

namespace {

bool ReadInfo(services::cl_NetMessage& msg, std::vector<uint8_t>& info) {
  if (msg.GetBytesLeft() < 2) return false;
  short length = 0;
  msg >> length;
  // The length is unsigned on the wire: 40000 arrives in the short as -25536 and the cast makes it
  // 40000 again.
  int const count = static_cast<uint16_t>(length);
  if (msg.HasFailed() || count > msg.GetBytesLeft()) return false;
  info.assign(static_cast<size_t>(count), 0);
  return count == 0 || (msg.ReadBuffer(info.data(), count) == count && !msg.HasFailed());
}

void WriteInfo(services::cl_NetMessage& msg, std::vector<uint8_t> const& info) {
  if (info.empty() || info.size() > 0xFFFF) {
    msg << static_cast<short>(0);
    return;
  }
  msg << static_cast<short>(static_cast<uint16_t>(info.size()));
  msg.WriteBuffer(const_cast<unsigned char*>(info.data()), static_cast<int>(info.size()));
}

}  // namespace

bool ReadInternalMessage(services::cl_NetMessage& msg, st_InternalMessage& out) {
  // Cleared first, so that a reused `out` keeps nothing of an earlier message, not even when false
  // is returned.
  out = st_InternalMessage{};
  if (!msg.IsValid() || msg.GetType() != kInternalMessageType || msg.GetBytesLeft() < 2)
    return false;
  msg >> out.subType;
  switch (out.subType) {
    case EN_INTMSG_PEERINFO:
      if (!ReadInfo(msg, out.info)) return false;
      break;
    case EN_INTMSG_IDENTITY: {
      // Seven bytes are the fixed fields together: 2 for the peer ID, 4 for the player ID and 1
      // for the host flag.
      if (msg.GetBytesLeft() < 7) return false;
      short peerID = 0;
      int player = 0;
      msg >> peerID >> player >> out.isHost;
      out.peerID = peerID;
      out.player = static_cast<uint32_t>(player);
      if (out.peerID < 0 || out.peerID >= cl_DPlaySession::ms_MaxPeers || out.player == 0)
        return false;
      break;
    }
    case EN_INTMSG_OTHER_PEERINFO: {
      if (msg.GetBytesLeft() < 4) return false;
      int player = 0;
      msg >> player;
      out.player = static_cast<uint32_t>(player);
      if (out.player == 0 || !ReadInfo(msg, out.info)) return false;
      break;
    }
    default:
      // Unknown sub-types are used up without effect, whatever follows them.
      return msg.IsValid();
  }
  return msg.IsValid() && msg.GetBytesLeft() == 0;
}

void WriteInternalMessage(st_InternalMessage const& message, services::cl_NetMessage& msg) {
  msg << message.subType;
  switch (message.subType) {
    case EN_INTMSG_PEERINFO:
      WriteInfo(msg, message.info);
      break;
    case EN_INTMSG_IDENTITY:
      msg << static_cast<short>(message.peerID) << static_cast<int>(message.player)
          << message.isHost;
      break;
    case EN_INTMSG_OTHER_PEERINFO:
      msg << static_cast<int>(message.player);
      WriteInfo(msg, message.info);
      break;
    // Any other sub-type leaves as its two bytes alone, which ReadInternalMessage accepts.
    default:
      break;
  }
}

cl_SmartPointer<kernel::cl_PropertyHolder> CopyInfo(kernel::cl_PropertyHolder const& info) {
  cl_SmartPointer<kernel::cl_PropertyHolder> copy(new kernel::cl_PropertyHolder());
  copy->CopyAllProperties(info);
  return copy;
}

}  // namespace yarvo::network
