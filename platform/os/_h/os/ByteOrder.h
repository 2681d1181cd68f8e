// Little-endian packing: every file and message the program writes keeps its integers low byte
// first, whatever the machine's own order. The one home of these helpers; the layers and
// libraries use them instead of shifting bytes by hand.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace yarvo::platform::os {

// The low `size` bytes (1 to 8) of `value`, low byte first. On a little-endian machine those
// are the value's first bytes in memory: one copy, which a known size makes a single store.
inline void PutLE(void* out, uint64_t value, int size) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, static_cast<std::size_t>(size));
  } else {
    auto* bytes = static_cast<unsigned char*>(out);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

// `size` bytes (1 to 8), low byte first, as an unsigned number.
inline uint64_t GetLE(void const* in, int size) {
  uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, in, static_cast<std::size_t>(size));
  } else {
    auto const* bytes = static_cast<unsigned char const*>(in);
    for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  }
  return value;
}

inline void PutLE16(void* out, uint16_t value) { PutLE(out, value, 2); }
inline void PutLE32(void* out, uint32_t value) { PutLE(out, value, 4); }
inline void PutLE64(void* out, uint64_t value) { PutLE(out, value, 8); }

inline uint16_t GetLE16(void const* in) { return static_cast<uint16_t>(GetLE(in, 2)); }
inline uint32_t GetLE32(void const* in) { return static_cast<uint32_t>(GetLE(in, 4)); }
inline uint64_t GetLE64(void const* in) { return GetLE(in, 8); }

// Appends the low `size` bytes of `value` to a byte container (std::string, std::vector of
// char, unsigned char or uint8_t), low byte first.
template <class Bytes>
void AppendLE(Bytes& out, uint64_t value, int size) {
  using Byte = typename Bytes::value_type;
  for (int i = 0; i < size; ++i)
    out.push_back(static_cast<Byte>(static_cast<unsigned char>(value >> (8 * i))));
}
template <class Bytes>
void AppendLE16(Bytes& out, uint16_t value) {
  AppendLE(out, value, 2);
}
template <class Bytes>
void AppendLE32(Bytes& out, uint32_t value) {
  AppendLE(out, value, 4);
}
template <class Bytes>
void AppendLE64(Bytes& out, uint64_t value) {
  AppendLE(out, value, 8);
}

}  // namespace yarvo::platform::os
