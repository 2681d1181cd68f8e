// Small helpers of the path-finding files: bounded little-endian reading of outside bytes,
// little-endian writing, names as std::string, and the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/String.h"
#include "os/ByteOrder.h"
#include "services/Log.h"

namespace yarvo::playcore::pathio {

inline services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

inline std::string Str(kernel::cl_String const& text) {
  char const* buffer = text.GetBuffer();
  return buffer ? std::string(buffer, static_cast<size_t>(text.GetLength())) : std::string();
}

// The name without its extension (the part before the last "." of the last component).
inline std::string WithoutExtension(std::string const& name) {
  size_t const dot = name.find_last_of('.');
  size_t const slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

inline std::string Extension(std::string const& name) {
  size_t const dot = name.find_last_of('.');
  size_t const slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

// Reads values from a span of bytes; a read past the end fails and moves nothing.
class cl_Cursor {
 public:
  cl_Cursor(unsigned char const* bytes, size_t size) : m_pBytes(bytes), m_Left(bytes ? size : 0) {}
  bool Int(int32_t& value) {
    if (m_Left < 4) return false;
    value = static_cast<int32_t>(platform::os::GetLE32(m_pBytes));
    Skip(4);
    return true;
  }
  bool Float(float& value) {
    int32_t bits = 0;
    if (!Int(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
  }
  size_t Left() const { return m_Left; }
  unsigned char const* Here() const { return m_pBytes; }
  void Skip(size_t count) {
    if (count > m_Left) count = m_Left;
    m_pBytes += count;
    m_Left -= count;
  }

 private:
  unsigned char const* m_pBytes;
  size_t m_Left;
};

inline void PutInt(std::vector<unsigned char>& out, int32_t value) {
  platform::os::AppendLE(out, static_cast<uint32_t>(value), 4);
}
inline void PutFloat(std::vector<unsigned char>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  platform::os::AppendLE(out, bits, 4);
}

}  // namespace yarvo::playcore::pathio
