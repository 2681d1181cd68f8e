// ASCII case folding for every name the system compares without regard to case (file names,
// node and object names, channels, commands). Only the letters A to Z and a to z fold, so every
// machine and locale folds alike and the bytes of UTF-8 or 16-bit text pass unchanged; the C
// library's tolower and strcasecmp follow the locale and are not used for such names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace yarvo::kernel {

// One unit (char, char16_t, ...) folded; everything but A to Z passes unchanged.
template <class Unit>
constexpr Unit AsciiLower(Unit unit) {
  return (unit >= 'A' && unit <= 'Z') ? static_cast<Unit>(unit + ('a' - 'A')) : unit;
}
template <class Unit>
constexpr Unit AsciiUpper(Unit unit) {
  return (unit >= 'a' && unit <= 'z') ? static_cast<Unit>(unit - ('a' - 'A')) : unit;
}

inline std::string LowerAscii(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}
inline std::string UpperAscii(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// Like strcasecmp, but by the ASCII rule: below, equal to or above 0 as `a` sorts before, with
// or after `b` once both are folded to lower case; bytes compare unsigned.
inline int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t const common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    int const x = static_cast<unsigned char>(AsciiLower(a[i]));
    int const y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x - y;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// A hash that ignores ASCII case (FNV-1a over the folded bytes): names that are EqualsNoCase
// hash alike.
inline uint32_t HashNoCase(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(AsciiLower(c));
    hash *= 16777619u;
  }
  return hash;
}

// Null-safe forms for C strings: a null text equals nothing, not even another null.
inline bool EqualsNoCase(char const* a, char const* b) {
  return a && b && EqualsNoCase(std::string_view(a), std::string_view(b));
}

}  // namespace yarvo::kernel
