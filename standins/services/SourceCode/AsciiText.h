// Case folding for the names the services compare without regard to case (file names, log
// channels, resource and command names): ASCII letters only, so that every machine and locale
// folds alike and bytes of UTF-8 text pass unchanged.
#pragma once

#include <string>

namespace yarvo::services {

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// <0, 0 or >0 as the ASCII-folded texts order, bytes compared unsigned; no copy is made.
inline int CompareNoCaseAscii(char const* a, char const* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(LowerAscii(*a));
    unsigned char y = static_cast<unsigned char>(LowerAscii(*b));
    if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
  }
}

inline std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

}  // namespace yarvo::services
