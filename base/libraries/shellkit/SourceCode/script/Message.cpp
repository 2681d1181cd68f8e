/*
 * Packs ints, floats and strings into one byte buffer and reads them back, writes appending at the
 * end and reads advancing m_ReadPos. No type tags are stored, so values must be read in the order
 * they were written.
 */
#include "shellkit/Message.h"

#include <cstring>

#include "os/ByteOrder.h"

namespace yarvo::shellkit {

CMessage::CMessage(int size) { Resize(size); }

// Writes append after the sized bytes: size 8, then WriteInt, gives 12.
void CMessage::Resize(int size) { m_Bytes.resize(size > 0 ? static_cast<size_t>(size) : 0); }

void CMessage::WriteInt(int value) {
  platform::os::AppendLE32(m_Bytes, static_cast<uint32_t>(value));
}

void CMessage::WriteFloat(float value) {
  uint32_t word = 0;
  std::memcpy(&word, &value, sizeof(word));
  WriteInt(static_cast<int>(word));
}

void CMessage::WriteString(char const* text) {
  // Null is written like an empty string, as the terminator alone.
  if (text != nullptr) m_Bytes.insert(m_Bytes.end(), text, text + std::strlen(text));
  m_Bytes.push_back(0);
}

bool CMessage::ReadWord(uint32_t& word) {
  // A short read leaves the cursor in place: position 4 of 6 bytes fails, since 8 are needed.
  if (m_ReadPos < 0 || m_Bytes.size() < static_cast<size_t>(m_ReadPos) + 4) return false;
  uint8_t const* at = m_Bytes.data() + m_ReadPos;
  word = platform::os::GetLE32(at);
  m_ReadPos += 4;
  return true;
}

int CMessage::ReadInt() {
  uint32_t word = 0;
  return ReadWord(word) ? static_cast<int>(word) : 0;
}

float CMessage::ReadFloat() {
  uint32_t word = 0;
  if (!ReadWord(word)) return 0.0f;
  float value;
  std::memcpy(&value, &word, sizeof(value));
  return value;
}

char const* CMessage::ReadString() {
  size_t const size = m_Bytes.size();
  size_t at = m_ReadPos < 0 ? size : static_cast<size_t>(m_ReadPos);
  size_t const start = at;
  while (at < size && m_Bytes[at] != 0) ++at;
  // Without a terminator the rest of the buffer is consumed.
  if (at >= size) {
    m_ReadPos = static_cast<int32_t>(size);
    return nullptr;
  }
  m_ReadPos = static_cast<int32_t>(at + 1);
  // Points into m_Bytes, so a later write or resize can invalidate it.
  return reinterpret_cast<char const*>(m_Bytes.data() + start);
}

}  // namespace yarvo::shellkit
