/*
 * Turns control and enumeration messages into bytes and back. The encoders append fields in a
 * fixed order, with numbers little-endian except for the IPv4 address, and the parsers read the
 * same order through cl_Reader, whose failure sticks so that several reads can share one check.
 * Each parser fills a local message and moves it to the caller only when the input was valid and
 * used to its last byte, so a failed parse leaves the caller's message unchanged. A field added to
 * an encoder needs the same place in its parser.
 */
#include "ControlMessage.h"

#include <cstring>

#include "os/ByteOrder.h"

namespace yarvo::platform::peernet {

namespace {

// Bytes of one entry on the wire: player, join number, seat, address, port and ticket, 23 in all.
// It must follow PutEntry and ReadEntry, because ParseControl measures the roster with it.
constexpr size_t kEntrySize = 4 + 4 + 1 + 4 + 2 + 8;

// Reads from a byte range; every read fails once the range is short, and stays failed.
class cl_Reader {
 public:
  // A null pointer counts as an empty range, whatever size says.
  cl_Reader(uint8_t const* data, size_t size) : m_Data(data), m_Left(data ? size : 0) {}
  bool Take(void* out, size_t count) {
    // Comparing count with what is left avoids adding to a position, which could overflow. A
    // failed read leaves out untouched and consumes nothing.
    if (!m_Ok || count > m_Left) return m_Ok = false;
    std::memcpy(out, m_Data, count);
    m_Data += count;
    m_Left -= count;
    return true;
  }
  // size must be 1 to 8, the room in bytes. A failed read gives 0, which looks like a real zero,
  // so callers have to ask Ok or Whole before trusting a value.
  uint64_t Number(int size) {
    uint8_t bytes[8] = {};
    return Take(bytes, static_cast<size_t>(size)) ? os::GetLE(bytes, size) : 0;
  }
  uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
  uint64_t U64() { return Number(8); }
  void Guid(t_Guid& guid) { Take(guid.data(), guid.size()); }
  size_t Left() const { return m_Left; }
  // Every read succeeded and nothing is left over.
  bool Whole() const { return m_Ok && m_Left == 0; }
  bool Ok() const { return m_Ok; }

 private:
  uint8_t const* m_Data;
  size_t m_Left;
  bool m_Ok = true;
};

void PutGuid(std::vector<uint8_t>& out, t_Guid const& guid) {
  out.insert(out.end(), guid.begin(), guid.end());
}

void PutEntry(std::vector<uint8_t>& out, st_Entry const& entry) {
  os::AppendLE32(out, entry.player);
  os::AppendLE32(out, entry.joinNumber);
  out.push_back(entry.seat);
  // The address stays in the byte order ENet keeps it in: it is only handed back to ENet.
  uint8_t address[4];
  std::memcpy(address, &entry.ipv4, 4);
  out.insert(out.end(), address, address + 4);
  os::AppendLE16(out, entry.port);
  os::AppendLE64(out, entry.ticket);
}

// Reads all the fields first and judges them once at the end. On false the entry may be partly
// filled, so callers read into a message they then drop.
bool ReadEntry(cl_Reader& in, st_Entry& entry) {
  entry.player = in.U32();
  entry.joinNumber = in.U32();
  entry.seat = in.U8();
  // Zeroed so that a failed Take leaves defined bytes to copy.
  uint8_t address[4] = {};
  in.Take(address, 4);
  std::memcpy(&entry.ipv4, address, 4);
  entry.port = in.U16();
  entry.ticket = in.U64();
  return in.Ok() && entry.player != 0 && entry.seat < kMaxPlayers;
}

// Four bytes with no terminating zero, so they must be compared by length and not as strings.
constexpr char kQuery[4] = {'O', 'R', 'V', 'Q'};
constexpr char kAnswer[4] = {'O', 'R', 'V', 'A'};

}  // namespace

std::vector<uint8_t> EncodeControl(st_Control const& message) {
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(message.kind));
  switch (message.kind) {
    case en_Control::HELLO:
      out.push_back(message.version);
      PutGuid(out, message.session);
      PutGuid(out, message.application);
      os::AppendLE32(out, message.player);
      os::AppendLE64(out, message.ticket);
      os::AppendLE64(out, message.build);
      break;
    case en_Control::WELCOME:
      out.push_back(message.version);
      PutGuid(out, message.session);
      os::AppendLE32(out, message.epoch);
      out.push_back(message.maxPlayers);
      PutEntry(out, message.entry);
      // The count travels in one byte and leaves out message.entry, sent just before it.
      // ParseControl accepts only counts below kMaxPlayers.
      out.push_back(static_cast<uint8_t>(message.members.size()));
      for (auto const& member : message.members) PutEntry(out, member);
      break;
    case en_Control::REFUSE:
      out.push_back(message.reason);
      break;
    case en_Control::ADMIT:
      PutEntry(out, message.entry);
      break;
    case en_Control::ACCEPT:
      os::AppendLE32(out, message.player);
      break;
    case en_Control::KICK:
      os::AppendLE32(out, message.player);
      out.push_back(message.reason);
      break;
    case en_Control::HOSTCLAIM:
      os::AppendLE32(out, message.epoch);
      break;
  }
  return out;
}

bool ParseControl(uint8_t const* data, size_t size, st_Control& message) {
  cl_Reader in(data, size);
  st_Control parsed;
  uint8_t kind = in.U8();
  // HOSTCLAIM is the highest kind accepted; a kind numbered after it would be refused until this
  // limit is raised.
  if (!in.Ok() || kind < 1 || kind > static_cast<uint8_t>(en_Control::HOSTCLAIM)) return false;
  parsed.kind = static_cast<en_Control>(kind);
  switch (parsed.kind) {
    case en_Control::HELLO:
      parsed.version = in.U8();
      in.Guid(parsed.session);
      in.Guid(parsed.application);
      parsed.player = in.U32();
      parsed.ticket = in.U64();
      parsed.build = in.U64();
      break;
    case en_Control::WELCOME: {
      parsed.version = in.U8();
      in.Guid(parsed.session);
      parsed.epoch = in.U32();
      parsed.maxPlayers = in.U8();
      if (!ReadEntry(in, parsed.entry)) return false;
      // Two members, for example, need exactly 2 * 23 = 46 bytes after the count, so the resize
      // below never exceeds what the input really holds.
      uint8_t count = in.U8();
      // The roster is checked against the bytes that are there before anything is made.
      if (!in.Ok() || count >= kMaxPlayers || in.Left() != count * kEntrySize) return false;
      parsed.members.resize(count);
      for (auto& member : parsed.members)
        if (!ReadEntry(in, member)) return false;
      if (parsed.maxPlayers < 1 || parsed.maxPlayers > kMaxPlayers) return false;
      break;
    }
    case en_Control::REFUSE:
      parsed.reason = in.U8();
      break;
    case en_Control::ADMIT:
      if (!ReadEntry(in, parsed.entry)) return false;
      break;
    // Both start with the player, where 0 is refused; only KICK has a reason byte after it.
    case en_Control::ACCEPT:
    case en_Control::KICK:
      parsed.player = in.U32();
      if (parsed.player == 0) return false;
      if (parsed.kind == en_Control::KICK) parsed.reason = in.U8();
      break;
    case en_Control::HOSTCLAIM:
      parsed.epoch = in.U32();
      break;
  }
  // Catches short input, whose failed reads gave zeros, as well as extra bytes. A HOSTCLAIM is 1 +
  // 4 = 5 bytes, so 4 or 6 are refused here.
  if (!in.Whole()) return false;
  message = std::move(parsed);
  return true;
}

// The magic tells two layouts apart: only a query carries a version, and only an answer carries
// player counts and reserved data.
std::vector<uint8_t> EncodeEnum(st_EnumMessage const& message) {
  char const* magic = message.answer ? kAnswer : kQuery;
  std::vector<uint8_t> out(magic, magic + 4);
  if (!message.answer) {
    out.push_back(message.version);
    os::AppendLE32(out, message.nonce);
    PutGuid(out, message.guid);
    return out;
  }
  os::AppendLE32(out, message.nonce);
  PutGuid(out, message.guid);
  out.push_back(message.players);
  out.push_back(message.maxPlayers);
  // Longer data is cut without notice, which keeps the length within the limit ParseEnum enforces.
  size_t length = std::min(message.reservedData.size(), static_cast<size_t>(kMaxReservedData));
  os::AppendLE16(out, static_cast<uint16_t>(length));
  out.insert(out.end(), message.reservedData.begin(), message.reservedData.begin() + length);
  return out;
}

bool ParseEnum(uint8_t const* data, size_t size, st_EnumMessage& message) {
  cl_Reader in(data, size);
  char magic[4] = {};
  if (!in.Take(magic, 4)) return false;
  st_EnumMessage parsed;
  if (std::memcmp(magic, kQuery, 4) == 0) {
    parsed.version = in.U8();
    parsed.nonce = in.U32();
    in.Guid(parsed.guid);
  } else if (std::memcmp(magic, kAnswer, 4) == 0) {
    parsed.answer = true;
    parsed.nonce = in.U32();
    in.Guid(parsed.guid);
    parsed.players = in.U8();
    parsed.maxPlayers = in.U8();
    uint16_t length = in.U16();
    // The stated length must equal the bytes that remain, so a large number without data behind it
    // causes no allocation.
    if (!in.Ok() || length > kMaxReservedData || length != in.Left()) return false;
    parsed.reservedData.resize(length);
    // An empty vector may return a null data(), which must not reach memcpy.
    if (length) in.Take(parsed.reservedData.data(), length);
  } else {
    return false;
  }
  if (!in.Whole()) return false;
  message = std::move(parsed);
  return true;
}

// Takes the raw byte from a message: a reason with no case of its own becomes plain REFUSED.
en_ConnectResult ConnectResultOf(uint8_t reason) {
  switch (static_cast<en_RefuseReason>(reason)) {
    case en_RefuseReason::BUILD:
      return en_ConnectResult::WRONG_BUILD;
    case en_RefuseReason::BANNED:
      return en_ConnectResult::BANNED;
    case en_RefuseReason::BUSY:
      return en_ConnectResult::BUSY;
    default:
      return en_ConnectResult::REFUSED;
  }
}

}  // namespace yarvo::platform::peernet
