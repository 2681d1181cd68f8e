// Reading the game's records from a serialise stream with every count checked against the bytes
// left, so that a damaged record fails whole instead of being half applied.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/SerializeStream.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::orvelgameobjects::record {

// A counted text (i32 count, the bytes) of at most `maxBytes` bytes. False when the count is
// negative, above the bound or above what is left, or the text holds a zero byte.
inline bool ReadText(kernel::cl_SerializeStream& stream, kernel::cl_String& text, int maxBytes) {
  if (stream.BytesLeft() < 4) return false;
  int count = 0;
  stream >> count;
  if (count < 0 || count > maxBytes || count > stream.BytesLeft()) return false;
  std::string bytes(static_cast<size_t>(count), '\0');
  if (count > 0 &&
      stream.ReadBuffer(reinterpret_cast<unsigned char*>(bytes.data()), count) != count)
    return false;
  if (std::memchr(bytes.data(), 0, bytes.size())) return false;
  text = bytes.c_str();
  return true;
}

// A counted 16-bit text (i32 count of units, two bytes a unit, little-endian) of at most
// `maxUnits` units. False when the count is negative, above the bound or above what is left, or
// the text holds a zero unit.
inline bool ReadUnicodeText(kernel::cl_SerializeStream& stream, kernel::cl_UnicodeString& text,
                            int maxUnits) {
  if (stream.BytesLeft() < 4) return false;
  int count = 0;
  stream >> count;
  if (count < 0 || count > maxUnits || count > stream.BytesLeft() / 2) return false;
  std::u16string units(static_cast<size_t>(count), u'\0');
  for (char16_t& unit : units) {
    unsigned char bytes[2];
    if (stream.ReadBuffer(bytes, 2) != 2) return false;
    unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
    if (unit == 0) return false;
  }
  text = units.c_str();
  return true;
}

// Whether `count` values of `size` bytes are left to read; never for a negative count. The
// product is taken in 64 bits: a damaged count must not wrap round to a small one.
inline bool Holds(kernel::cl_SerializeStream& stream, int count, int size) {
  return count >= 0 && size >= 0 && static_cast<long long>(count) * size <= stream.BytesLeft();
}

// One value of a record; false (nothing read) when the bytes left cannot hold it.
inline bool ReadInt(kernel::cl_SerializeStream& stream, int32_t& value) {
  if (stream.BytesLeft() < 4) return false;
  int read = 0;
  stream >> read;
  value = read;
  return true;
}

inline bool ReadFloat(kernel::cl_SerializeStream& stream, float& value) {
  if (stream.BytesLeft() < 4) return false;
  stream >> value;
  return true;
}

inline bool ReadBool(kernel::cl_SerializeStream& stream, bool& value) {
  if (stream.BytesLeft() < 1) return false;
  stream >> value;
  return true;
}

// A link ID, queued for the object's LinkObjects.
inline bool ReadLink(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < 4) return false;
  stream.ReadLinkID();
  return true;
}

}  // namespace yarvo::orvelgameobjects::record
