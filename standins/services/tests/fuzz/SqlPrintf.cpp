// Our printf against SQLite's own over any format and arguments: where ours makes a text it is
// SQLite's text byte for byte (or SQLite's NULL), and where ours refuses a value as too big,
// SQLite's gives NULL for it too. Input: the format, then up to eight arguments, each after a
// zero byte and led by its kind ('i' whole number, 'f' real, 'n' NULL, 'b' blob, else text).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../SqlPrintfPair.h"

using namespace yarvo::services::testing;

namespace {

// Small enough that SQLite's own printf, run beside ours, finishes every input quickly.
constexpr int kLimit = 1 << 16;

constexpr long long kQuickNumber = 1000000;

// Whether an argument may stand for a large width or precision. SQLite's printf reads a number
// from an argument of any kind, a blob or a text by its characters, so each is read both as a
// whole number and as a real ("1e9" is 1 to the one and large to the other).
bool MayBeLarge(std::string const& text) {
  long long const whole = std::atoll(text.c_str());
  double const real = std::strtod(text.c_str(), nullptr);
  return whole > kQuickNumber || whole < -kQuickNumber ||
         !(std::fabs(real) <= static_cast<double>(kQuickNumber));
}

// Whether SQLite's own printf may be run on a call ours refused: it spends time on every
// repeated character it cannot store, so only where every number is small.
bool TheirsIsQuick(std::string const& format, std::vector<std::string> const& args) {
  int digits = 0;
  for (char c : format) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 6) return false;
  }
  for (std::string const& arg : args) {
    if (!arg.empty() && arg[0] != 'n' && MayBeLarge(arg.substr(1))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static cl_SqlPrintfPair pair(kLimit);
  if (!pair.Replaced()) __builtin_trap();
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (parts.size() == 9) break;
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  std::string const format = parts[0];
  std::vector<std::string> const args(parts.begin() + 1, parts.end());
  std::string sql = "SELECT printf(?1";
  for (size_t i = 0; i < args.size(); ++i) sql += ", ?" + std::to_string(i + 2);
  sql += ")";
  auto bind = [&](sqlite3_stmt* statement) {
    sqlite3_bind_text(statement, 1, format.data(), static_cast<int>(format.size()),
                      SQLITE_TRANSIENT);
    for (size_t i = 0; i < args.size(); ++i) {
      int const at = static_cast<int>(i) + 2;
      std::string const& arg = args[i];
      char const kind = arg.empty() ? 't' : arg[0];
      std::string const rest = arg.empty() ? "" : arg.substr(1);
      if (kind == 'i') {
        sqlite3_bind_int64(statement, at, std::strtoll(rest.c_str(), nullptr, 10));
      } else if (kind == 'f') {
        sqlite3_bind_double(statement, at, std::strtod(rest.c_str(), nullptr));
      } else if (kind == 'n') {
        sqlite3_bind_null(statement, at);
      } else if (kind == 'b') {
        sqlite3_bind_blob(statement, at, rest.data(), static_cast<int>(rest.size()),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(statement, at, rest.data(), static_cast<int>(rest.size()),
                          SQLITE_TRANSIENT);
      }
    }
  };
  st_SqlValue const ours = pair.Ours(sql, bind);
  if (ours.m_Code == SQLITE_OK) {
    if (!(pair.Theirs(sql, bind) == ours)) __builtin_trap();
  } else if (ours.m_Code == SQLITE_TOOBIG) {
    if (TheirsIsQuick(format, args)) {
      st_SqlValue const theirs = pair.Theirs(sql, bind);
      if (theirs.m_Code != SQLITE_OK || theirs.m_Type != SQLITE_NULL) __builtin_trap();
    }
  } else {
    __builtin_trap();  // ours fails only on a value too big
  }
  return 0;
}
