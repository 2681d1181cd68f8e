// The bytes the lobby client and the lobby server speak over TCP. A frame is a u32 length (of
// what follows it, at most 64 KiB), a u16 operation, a u32 call ID and a payload. Payloads use
// the byte encoding of the game's streams: little-endian ints, and texts and byte blocks as an
// int count followed by the bytes. A reply carries the request's operation with the reply bit
// set, the same call ID, and a u32 result before its own payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yarvo::platform::lobby {

enum class en_Operation : std::uint16_t {
  HELLO = 1,              // access key, program version
  LOGIN = 2,              // name, password, game port → principal ID, session token
  LOGOUT = 3,             // session token
  CREATE_ACCOUNT = 4,     // name, password, e-mail, flags (the guest principal only)
  REGISTER = 5,           // gathering → gathering ID
  UPDATE = 6,             // gathering (the owner only)
  UNREGISTER = 7,         // gathering ID (the owner only)
  PARTICIPATE = 8,        // gathering ID, message
  END_PARTICIPATION = 9,  // gathering ID, message
  LAUNCH = 10,            // gathering ID, host URL (the owner only)
  FIND_BY_TYPE = 11,      // type, offset, count → gatherings
  PARTICIPANTS = 12,      // gathering ID → names
  STATION_URLS = 13,      // principal ID → URL texts
  DELIVER = 14,           // gathering ID, text → pushed NOTIFY to its participants
  NOTIFY = 15,            // pushed by the server: gathering ID, sender's name, text
};

// Set on the operation of a reply.
constexpr std::uint16_t kReplyBit = 0x8000;
constexpr std::size_t kMaxFrame = 64 * 1024;
// Operation, call ID.
constexpr std::size_t kFrameHeader = 6;
constexpr std::size_t kMaxSessionData = 1024;
constexpr std::size_t kMaxChatText = 512;
constexpr int kMaxFindCount = 20;
constexpr std::size_t kTokenSize = 32;
constexpr int kProtocolVersion = 1;
constexpr std::uint16_t kDefaultPort = 30180;

// Results: facility in bits 16 to 30, code in bits 0 to 15; 0 is success.
constexpr std::uint32_t MakeResult(std::uint32_t facility, std::uint32_t code) {
  return 0x80000000u | (facility << 16) | code;
}
constexpr std::uint32_t ResultFacility(std::uint32_t result) { return (result >> 16) & 0x7fff; }
constexpr std::uint32_t ResultCode(std::uint32_t result) { return result & 0xffff; }

constexpr std::uint32_t kSuccess = 0;
constexpr std::uint32_t kBadArgument = MakeResult(1, 10);
constexpr std::uint32_t kBufferTooLarge = MakeResult(1, 15);
constexpr std::uint32_t kNoConnection = MakeResult(3, 1);
constexpr std::uint32_t kNotAuthenticated = MakeResult(3, 2);
constexpr std::uint32_t kUnknownUser = MakeResult(3, 100);
constexpr std::uint32_t kWrongPassword = MakeResult(3, 101);
constexpr std::uint32_t kNameTaken = MakeResult(3, 102);
constexpr std::uint32_t kTooManyConnections = MakeResult(3, 108);
constexpr std::uint32_t kConnectFailed = MakeResult(5, 2);
constexpr std::uint32_t kTimeOut = MakeResult(5, 8);

// Appends values in the stream encoding.
class cl_WireWriter {
 public:
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void Int(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void Text(std::string const& value);
  void Bytes(void const* bytes, std::size_t size);
  void Bytes(std::vector<std::uint8_t> const& bytes) { Bytes(bytes.data(), bytes.size()); }

  std::vector<std::uint8_t> const& Get() const { return m_Bytes; }
  std::vector<std::uint8_t>& Get() { return m_Bytes; }

 private:
  std::vector<std::uint8_t> m_Bytes;
};

// Reads values from outside bytes. Every count is checked against the bytes left (and against
// the caller's limit) before anything is taken; a read that cannot be satisfied zeroes its target
// and fails the reader, and every later read fails too.
class cl_WireReader {
 public:
  cl_WireReader(std::uint8_t const* bytes, std::size_t size) : m_pBytes(bytes), m_Size(size) {}

  bool U16(std::uint16_t& value);
  bool U32(std::uint32_t& value);
  bool Int(std::int32_t& value);
  bool Text(std::string& value, std::size_t maxBytes);
  bool Bytes(std::vector<std::uint8_t>& value, std::size_t maxBytes);

  bool Failed() const { return m_Failed; }
  std::size_t Left() const { return m_Size - m_Position; }
  // True when every byte was read and nothing failed.
  bool AtEnd() const { return !m_Failed && m_Position == m_Size; }

 private:
  bool Take(void* out, std::size_t count);
  bool Count(std::size_t maxBytes, std::size_t& count);

  std::uint8_t const* m_pBytes;
  std::size_t m_Size;
  std::size_t m_Position = 0;
  bool m_Failed = false;
};

struct st_Frame {
  std::uint16_t operation = 0;
  std::uint32_t callId = 0;
  std::vector<std::uint8_t> payload;
};

std::vector<std::uint8_t> EncodeFrame(std::uint16_t operation, std::uint32_t callId,
                                      std::vector<std::uint8_t> const& payload);

// Splits a byte stream into frames. Feed what arrives; Next hands out whole frames in order.
// A frame longer than kMaxFrame or shorter than its header breaks the stream for good.
class cl_FrameReader {
 public:
  void Feed(std::uint8_t const* bytes, std::size_t size);
  // True with a frame; false when none is complete yet or the stream is broken.
  bool Next(st_Frame& frame);
  bool Broken() const { return m_Broken; }

 private:
  std::vector<std::uint8_t> m_Buffer;
  std::size_t m_Start = 0;
  bool m_Broken = false;
};

// One gathering as the matchmaking service keeps it: the service's own fields, then the game's
// host URL and session data (the hosted session's info, at most kMaxSessionData bytes).
struct st_Gathering {
  std::uint32_t id = 0;
  std::uint32_t owner = 0;
  std::uint32_t host = 0;
  std::uint16_t minParticipants = 0;
  std::uint16_t maxParticipants = 0;
  std::uint32_t policy = 0;
  std::uint32_t flags = 0;
  std::uint32_t state = 0;
  std::string description;
  std::string type;
  std::string hostUrl;
  std::vector<std::uint8_t> sessionData;

  bool operator==(st_Gathering const&) const = default;
};

constexpr std::size_t kMaxGatheringText = 1024;

void WriteGathering(cl_WireWriter& writer, st_Gathering const& gathering);
// False (and the reader failed) for a damaged record. Session data is read up to a frame's size;
// whoever takes the record checks it against kMaxSessionData.
bool ReadGathering(cl_WireReader& reader, st_Gathering& gathering);

}  // namespace yarvo::platform::lobby
