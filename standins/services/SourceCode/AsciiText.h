// Case folding for the names the services compare without regard to case (file names, log
// channels, resource and command names): ASCII letters only, so that every machine and locale
// folds alike and bytes of UTF-8 text pass unchanged.
#pragma once

#include <string>

namespace yarvo::services {

inline std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

}  // namespace yarvo::services
