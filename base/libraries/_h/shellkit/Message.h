// The byte buffer of the remote script debugger's messages: numbers and zero-terminated strings
// appended in order and read back in the same order. No tags, no lengths: writer and reader
// agree on the fields. Reading past the end gives 0 or null, never an error.
#pragma once

#include <cstdint>
#include <vector>

namespace yarvo::shellkit {

class CMessage {
 public:
  CMessage() = default;
  explicit CMessage(int size);
  CMessage(CMessage const& other) = default;
  CMessage& operator=(CMessage const& other) = default;
  ~CMessage() = default;

  int GetSize() const { return static_cast<int>(m_Bytes.size()); }
  // Null while the buffer has never held a byte.
  void* GetBuffer() { return m_Bytes.capacity() ? m_Bytes.data() : nullptr; }
  void const* GetBuffer() const { return m_Bytes.capacity() ? m_Bytes.data() : nullptr; }
  // Grows with zero bytes or cuts; the read position stays.
  void Resize(int size);

  void WriteInt(int value);
  void WriteFloat(float value);
  // A null string is written as the zero byte alone.
  void WriteString(char const* text);

  int ReadInt();
  float ReadFloat();
  // Points into the buffer until it is next changed; null when no zero byte ends the string.
  char const* ReadString();

 private:
  bool ReadWord(uint32_t& word);

  std::vector<uint8_t> m_Bytes;
  int32_t m_ReadPos = 0;
};

}  // namespace yarvo::shellkit
