/*
 * Encodes and decodes the lobby's byte stream. A sender fills a cl_WireWriter and passes its bytes
 * to EncodeFrame; a receiver feeds socket bytes to cl_FrameReader, takes whole frames from Next
 * and reads each payload through a cl_WireReader. The reader's failure flag stays set, so a run of
 * reads can go unchecked and be judged once at the end. Writing and reading must keep the same
 * field order, since the bytes carry no names or types.
 */
#include "lobby/Wire.h"

#include <cstring>

#include "os/ByteOrder.h"

namespace yarvo::platform::lobby {

void cl_WireWriter::U16(std::uint16_t value) { os::AppendLE16(m_Bytes, value); }

void cl_WireWriter::U32(std::uint32_t value) { os::AppendLE32(m_Bytes, value); }

void cl_WireWriter::Text(std::string const& value) { Bytes(value.data(), value.size()); }

// The count goes first, so "abc" takes seven bytes: 3 0 0 0, then the letters. An empty block
// still writes its four zero bytes.
void cl_WireWriter::Bytes(void const* bytes, std::size_t size) {
  U32(static_cast<std::uint32_t>(size));
  auto const* begin = static_cast<std::uint8_t const*>(bytes);
  m_Bytes.insert(m_Bytes.end(), begin, begin + size);
}

bool cl_WireReader::Take(void* out, std::size_t count) {
  if (m_Failed || count > Left()) {
    m_Failed = true;
    // U16 and U32 decode their local array without looking at the return value, so it must hold
    // zeros rather than stack leftovers.
    std::memset(out, 0, count);
    return false;
  }
  std::memcpy(out, m_pBytes + m_Position, count);
  m_Position += count;
  return true;
}

bool cl_WireReader::U16(std::uint16_t& value) {
  std::uint8_t bytes[2];
  Take(bytes, 2);
  value = os::GetLE16(bytes);
  return !m_Failed;
}

bool cl_WireReader::U32(std::uint32_t& value) {
  std::uint8_t bytes[4];
  Take(bytes, 4);
  value = os::GetLE32(bytes);
  return !m_Failed;
}

bool cl_WireReader::Int(std::int32_t& value) {
  std::uint32_t raw = 0;
  U32(raw);
  value = static_cast<std::int32_t>(raw);
  return !m_Failed;
}

// On success m_Position stands at the block's first byte, past the four count bytes; the caller
// copies the block and then advances by count.
bool cl_WireReader::Count(std::size_t maxBytes, std::size_t& count) {
  std::uint32_t raw = 0;
  count = 0;
  if (!U32(raw)) return false;
  if (raw > maxBytes || raw > Left()) {
    m_Failed = true;
    return false;
  }
  count = raw;
  return true;
}

bool cl_WireReader::Text(std::string& value, std::size_t maxBytes) {
  value.clear();
  std::size_t count = 0;
  if (!Count(maxBytes, count)) return false;
  value.assign(reinterpret_cast<char const*>(m_pBytes + m_Position), count);
  m_Position += count;
  return true;
}

bool cl_WireReader::Bytes(std::vector<std::uint8_t>& value, std::size_t maxBytes) {
  value.clear();
  std::size_t count = 0;
  if (!Count(maxBytes, count)) return false;
  value.assign(m_pBytes + m_Position, m_pBytes + m_Position + count);
  m_Position += count;
  return true;
}

std::vector<std::uint8_t> EncodeFrame(std::uint16_t operation, std::uint32_t callId,
                                      std::vector<std::uint8_t> const& payload) {
  std::vector<std::uint8_t> frame;
  frame.reserve(4 + kFrameHeader + payload.size());
  // The length leaves out its own four bytes: a 10-byte payload gives 16, in a frame of 20 bytes.
  os::AppendLE32(frame, static_cast<std::uint32_t>(kFrameHeader + payload.size()));
  os::AppendLE16(frame, operation);
  os::AppendLE32(frame, callId);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

void cl_FrameReader::Feed(std::uint8_t const* bytes, std::size_t size) {
  if (m_Broken) return;
  // Drop what was handed out before the buffer grows again.
  if (m_Start > 0 && m_Start == m_Buffer.size()) {
    m_Buffer.clear();
    m_Start = 0;
  } else if (m_Start > kMaxFrame) {
    // Erasing moves the unread tail, so it waits until more than kMaxFrame consumed bytes have
    // piled up.
    m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(m_Start));
    m_Start = 0;
  }
  m_Buffer.insert(m_Buffer.end(), bytes, bytes + size);
}

bool cl_FrameReader::Next(st_Frame& frame) {
  if (m_Broken) return false;
  std::size_t const left = m_Buffer.size() - m_Start;
  if (left < 4) return false;
  std::uint8_t const* at = m_Buffer.data() + m_Start;
  std::uint32_t const length = os::GetLE32(at);
  // Tested before the payload has arrived, so a bad length stops the stream at once. A length
  // under 6 would make the payload range below end before it starts.
  if (length < kFrameHeader || length > kMaxFrame) {
    m_Broken = true;
    return false;
  }
  // At least 4 bytes are left here, so the subtraction cannot wrap. Nothing is consumed: a later
  // Next reads the same length again.
  if (left - 4 < length) return false;
  frame.operation = os::GetLE16(at + 4);
  frame.callId = os::GetLE32(at + 6);
  frame.payload.assign(at + 4 + kFrameHeader, at + 4 + length);
  m_Start += 4 + length;
  return true;
}

void WriteGathering(cl_WireWriter& writer, st_Gathering const& gathering) {
  writer.U32(gathering.id);
  writer.U32(gathering.owner);
  writer.U32(gathering.host);
  writer.U16(gathering.minParticipants);
  writer.U16(gathering.maxParticipants);
  writer.U32(gathering.policy);
  writer.U32(gathering.flags);
  writer.U32(gathering.state);
  writer.Text(gathering.description);
  writer.Text(gathering.type);
  writer.Text(gathering.hostUrl);
  writer.Bytes(gathering.sessionData);
}

bool ReadGathering(cl_WireReader& reader, st_Gathering& gathering) {
  reader.U32(gathering.id);
  reader.U32(gathering.owner);
  reader.U32(gathering.host);
  reader.U16(gathering.minParticipants);
  reader.U16(gathering.maxParticipants);
  reader.U32(gathering.policy);
  reader.U32(gathering.flags);
  reader.U32(gathering.state);
  reader.Text(gathering.description, kMaxGatheringText);
  reader.Text(gathering.type, kMaxGatheringText);
  reader.Text(gathering.hostUrl, kMaxGatheringText);
  reader.Bytes(gathering.sessionData, kMaxFrame);
  // Bytes left over are no failure here, so several records can be read in a row from one reader.
  return !reader.Failed();
}

}  // namespace yarvo::platform::lobby
