// The messages the command dispatchers of a networked game exchange. Each travels as a network
// message of type byte 10 whose body starts with a signed 32-bit dispatcher message type; the
// fields that follow are those noted beside each type. Every send asks for guaranteed delivery.
#pragma once

#include <cstdint>

namespace yarvo::playcore {

// The network message type byte of every dispatcher message.
constexpr signed char kDispatcherNetMessage = 10;

enum en_DispatcherMessage : int32_t {
  // host to one client: float host simulation time, int32 the host's last sync log ID (0 while
  // sync logging is off), the world (serialised)
  EN_DMSG_WORLD = 1,
  // client to host: nothing
  EN_DMSG_WORLD_RECEIVED = 2,
  // client to host: one simulation command in its network form
  EN_DMSG_COMMAND = 3,
  // host to all: float host dispatcher time, float due time, float due step, byte bundle, frame
  EN_DMSG_FRAME = 4,
  // client to host: nothing
  EN_DMSG_DISCONNECT = 6,
  // host to a new client: int32 major, int32 minor session ID
  EN_DMSG_SESSION_ID = 7,
  // client to host: float world time, int32 sync ID, the 32-byte checksum block
  EN_DMSG_FRAME_REPLY = 8,
  // host to one client: the host's sync log entries of the range that differed
  EN_DMSG_OUT_OF_SYNC = 9,
  // client to host: int32 log ID, the client's sync log entry with that ID
  EN_DMSG_CLIENT_LOG = 10,
  // client to host: the event (serialised); host to all: float due time, int32 sender peer,
  // the event (serialised)
  EN_DMSG_NET_EVENT = 11,
  // new host to all: int32 the last frame ID it has (run or queued; 0 if none), float latest
  // queued frame time
  EN_DMSG_HOST_MIGRATION = 12,
  // client to the new host: int32 the last frame ID it has (run or queued; -1 if none)
  EN_DMSG_MIGRATION_ACK = 13,
  // host to all: nothing
  EN_DMSG_STOP_TEST = 14,
  // client to host while it loads the world: nothing (it is still there; the host frees the
  // loading slot of a joiner that stays silent)
  EN_DMSG_LOADING = 15,
};

}  // namespace yarvo::playcore
