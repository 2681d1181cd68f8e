// The layer's own messages: the mesh handshake and host changes on the control channel, and the
// enumeration datagrams beside ENet's traffic. Every reader checks each length against the
// bytes it has and refuses trailing bytes, so a damaged or hostile message is refused whole.
//
// Layout (little-endian): one kind byte, then
//   HELLO      version u8, session GUID 16, application GUID 16, player u32, ticket u64,
//              build check u64
//   WELCOME    version u8, session GUID 16, epoch u32, maximum players u8, the joiner's entry,
//              member count u8 (<= 31), member entries (each with the ticket for its link)
//   REFUSE     reason u8
//   ADMIT      one entry (the joiner's, with the ticket it will show this member)
//   ACCEPT     player u32 (the member that took the joiner's link)
//   KICK       player u32, reason u8 (0: removed; else why the joiner was turned away)
//   HOSTCLAIM  epoch u32
// An entry: player u32 (non-zero), join number u32, seat u8 (< 32), IPv4 u32, port u16,
// ticket u64.
// Enumeration: query "ORVQ", version u8, nonce u32, application GUID 16; answer "ORVA", nonce
// u32, instance GUID 16, players u8, maximum u8, session info length u16 (<= 1024), its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peernet/Peernet.h"

namespace yarvo::platform::peernet {

constexpr uint8_t kProtocolVersion = 3;

enum class en_Control : uint8_t {
  HELLO = 1,     // a joiner to the host (ticket 0) or to a member (the host's ticket)
  WELCOME = 2,   // the host to an admitted joiner: the roster
  REFUSE = 3,    // the host or a member turns a joiner away
  ADMIT = 4,     // the host tells a member whom to let in
  ACCEPT = 5,    // a member took the joiner's link
  KICK = 6,      // the host removed a player
  HOSTCLAIM = 7  // a new host announces itself
};

enum class en_RefuseReason : uint8_t {
  VERSION = 1,
  APPLICATION = 2,
  CLOSED = 3,
  FULL = 4,
  TICKET = 5,  // no ticket, or one the host did not announce
  PLAYER = 6,  // a player ID of 0 or one already in the session
  BUILD = 7,   // another build check: the joiner runs another build
  BANNED = 8,  // joins from this address failed too often; later
  BUSY = 9     // the host takes no more joiners from this address (or none at all) just now
};

// What a joiner turned away with `reason` learns from its connect.
en_ConnectResult ConnectResultOf(uint8_t reason);

struct st_Entry {
  t_PlayerId player = 0;
  uint32_t joinNumber = 0;
  uint8_t seat = 0;
  uint32_t ipv4 = 0;  // as ENet keeps it (network order in memory)
  uint16_t port = 0;
  uint64_t ticket = 0;
};

struct st_Control {
  en_Control kind = en_Control::HELLO;
  uint8_t version = kProtocolVersion;
  t_Guid session{};
  t_Guid application{};
  t_PlayerId player = 0;          // HELLO, ACCEPT, KICK
  uint64_t ticket = 0;            // HELLO
  uint64_t build = 0;             // HELLO: the sender's build check
  uint32_t epoch = 0;             // WELCOME, HOSTCLAIM
  uint8_t maxPlayers = 0;         // WELCOME
  uint8_t reason = 0;             // REFUSE, KICK
  st_Entry entry;                 // WELCOME (the joiner), ADMIT
  std::vector<st_Entry> members;  // WELCOME
};

std::vector<uint8_t> EncodeControl(st_Control const& message);
// False for anything but one whole, well-formed message.
bool ParseControl(uint8_t const* data, size_t size, st_Control& message);

struct st_EnumMessage {
  bool answer = false;
  uint8_t version = kProtocolVersion;  // query
  uint32_t nonce = 0;
  t_Guid guid{};  // query: the application; answer: the session instance
  uint8_t players = 0;
  uint8_t maxPlayers = 0;
  std::vector<uint8_t> reservedData;
};

std::vector<uint8_t> EncodeEnum(st_EnumMessage const& message);
// False for anything but one whole query or answer.
bool ParseEnum(uint8_t const* data, size_t size, st_EnumMessage& message);

}  // namespace yarvo::platform::peernet
