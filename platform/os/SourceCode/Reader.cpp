/*
 * Serves reads from borrowed or owned memory through one position, which Read advances and Seek
 * sets, neither ever past the size.
 */
#include "os/Reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace yarvo::platform::os {

cl_MemoryReader::cl_MemoryReader(void const* bytes, std::size_t size)
    : m_pBytes(static_cast<std::uint8_t const*>(bytes)), m_Size(bytes ? size : 0) {}

// m_Own is declared before m_pBytes, so it already holds the bytes when data() is taken.
cl_MemoryReader::cl_MemoryReader(std::vector<std::uint8_t> bytes)
    : m_Own(std::move(bytes)), m_pBytes(m_Own.data()), m_Size(m_Own.size()) {}

std::size_t cl_MemoryReader::Read(void* out, std::size_t size) {
  // Cannot wrap: 10 bytes at position 8 leave 2.
  std::uint64_t const left = m_Size - m_Position;
  std::size_t const count = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
  if (count) std::memcpy(out, m_pBytes + m_Position, count);
  m_Position += count;
  return count;
}

bool cl_MemoryReader::Seek(std::uint64_t position) {
  if (position > m_Size) return false;
  m_Position = position;
  return true;
}

}  // namespace yarvo::platform::os
