// UTF-8 helpers shared by the value types and the database: checking stored text and widening
// it to the 16-bit strings of the GUI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/UnicodeString.h"

namespace yarvo::services {

// Decodes one sequence at `bytes[i]`: the code point and its length, or length 0 for a byte
// that starts no valid sequence, an overlong form, a surrogate or a value above U+10FFFF.
inline int DecodeUtf8(unsigned char const* bytes, std::size_t length, std::size_t i,
                      uint32_t& code) {
  unsigned char lead = bytes[i];
  int extra = lead < 0x80             ? 0
              : (lead & 0xE0) == 0xC0 ? 1
              : (lead & 0xF0) == 0xE0 ? 2
              : (lead & 0xF8) == 0xF0 ? 3
                                      : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= length) return 0;
  code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
  for (int k = 1; k <= extra; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (bytes[i + k] & 0x3F);
  }
  static uint32_t const kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return extra + 1;
}

inline bool IsValidUtf8(char const* text, std::size_t length) {
  auto const* bytes = reinterpret_cast<unsigned char const*>(text);
  uint32_t code = 0;
  for (std::size_t i = 0; i < length;) {
    int step = DecodeUtf8(bytes, length, i, code);
    if (step == 0) return false;
    i += static_cast<std::size_t>(step);
  }
  return true;
}

// UTF-8 to UTF-16; every byte that starts no valid sequence becomes U+FFFD.
inline kernel::cl_UnicodeString WidenUtf8(char const* text, std::size_t length) {
  std::u16string units;
  auto const* bytes = reinterpret_cast<unsigned char const*>(text);
  for (std::size_t i = 0; i < length;) {
    uint32_t code = 0;
    int step = DecodeUtf8(bytes, length, i, code);
    if (step == 0) {
      units += u'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      units += static_cast<char16_t>(0xD800 + (code >> 10));
      units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      units += static_cast<char16_t>(code);
    }
    i += static_cast<std::size_t>(step);
  }
  return kernel::cl_UnicodeString(units.c_str());
}

}  // namespace yarvo::services
