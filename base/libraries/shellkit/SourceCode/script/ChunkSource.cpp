/*
 * Derives a short lower-case name from a file path and puts it in front of function names in a
 * chunk of Lua-style source. RewriteFunctions is a small scanner that steps over comments,
 * strings, long brackets and numbers, so the keyword is only recognised in real code. Text is
 * copied in stretches between insertions, leaving everything else unchanged.
 */
#include "script/ChunkSource.h"

#include <cctype>

#include "kernel/Ascii.h"

namespace yarvo::shellkit::chunk {

namespace {

// The cast matters because the cctype functions are undefined for negative char values.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The level of a long bracket "[==[" starting at `at`, or -1 when there is none.
int LongBracketLevel(std::string_view s, size_t at) {
  if (at >= s.size() || s[at] != '[') return -1;
  size_t i = at + 1;
  while (i < s.size() && s[i] == '=') ++i;
  // For "[==[" at 0, i stops at 3 and the level is 2; "[[" gives 0.
  if (i < s.size() && s[i] == '[') return static_cast<int>(i - at - 1);
  return -1;
}

// The position after the closing "]==]" of the given level, searching from `from`; the end of
// the source when it is not closed.
size_t SkipLongBracket(std::string_view s, size_t from, int level) {
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] != ']') continue;
    size_t j = i + 1;
    int n = 0;
    while (j < s.size() && s[j] == '=') {
      ++j;
      ++n;
    }
    // After a mismatch the search moves on by one character only, so a bracket that ended a failed
    // match can still open the right one: at level 0, "]=]]" closes at its last two characters.
    if (n == level && j < s.size() && s[j] == ']') return j + 1;
  }
  return s.size();
}

// The start of the line that `to` lies on, when a skipped token from `from` crossed lines.
size_t LineStartAfter(std::string_view s, size_t from, size_t to, size_t lineStart) {
  for (size_t k = to; k > from; --k)
    if (s[k - 1] == '\n') return k;
  return lineStart;
}

}  // namespace

// "Scripts/Door.lua" becomes "door": the text between the last separator and the last dot, in
// lower case.
std::string ShortName(std::string_view file) {
  size_t separator = file.find_last_of("/\\");
  size_t dot = file.rfind('.');
  size_t begin = separator == std::string_view::npos ? 0 : separator + 1;
  std::string name;
  if (dot == std::string_view::npos)
    name = file.substr(begin);
  else if (separator == std::string_view::npos || dot > separator)
    name = file.substr(begin, dot - begin);
  return kernel::LowerAscii(std::move(name));
}

std::string RewriteFunctions(std::string_view s, std::string_view shortName) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  size_t copied = 0;  // source up to here is in `out`
  size_t lineStart = 0;
  size_t keywordLine = std::string_view::npos;  // the line whose function keyword was seen
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      lineStart = ++i;
      continue;
    }
    size_t skipFrom = i;
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      int level = LongBracketLevel(s, i + 2);
      if (level >= 0) {
        // Skips the two dashes plus the opening bracket, which is level + 2 characters long: five
        // in total for "--[=[".
        i = SkipLongBracket(s, i + 2 + level + 2, level);
      } else {
        while (i < s.size() && s[i] != '\n') ++i;
      }
      lineStart = LineStartAfter(s, skipFrom, i, lineStart);
      continue;
    }
    if (c == '"' || c == '\'') {
      // An escaped character is stepped over, so \" does not end the string, while a bare newline
      // ends an unclosed one.
      for (++i; i < s.size() && s[i] != c && s[i] != '\n'; ++i)
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
      if (i < s.size() && s[i] == c) ++i;
      lineStart = LineStartAfter(s, skipFrom, i, lineStart);
      continue;
    }
    if (c == '[') {
      int level = LongBracketLevel(s, i);
      i = level >= 0 ? SkipLongBracket(s, i + level + 2, level) : i + 1;
      lineStart = LineStartAfter(s, skipFrom, i, lineStart);
      continue;
    }
    // Takes letters along with the digits, so the tail of something like 0x1F is not read as a
    // name.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < s.size() && (IsNameChar(s[i]) || s[i] == '.')) ++i;
      continue;
    }
    if (!IsNameStart(c)) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < s.size() && IsNameChar(s[i])) ++i;
    if (s.substr(start, i - start) != "function") continue;
    // Only the first function keyword on a line is considered, and it uses up the line even if it
    // is then left alone.
    if (keywordLine == lineStart) continue;
    keywordLine = lineStart;
    // A keyword after a space is skipped, so "local function f" stays as it is.
    if (start > lineStart && s[start - 1] == ' ') continue;
    size_t name = i;
    while (name < s.size() && (s[name] == ' ' || s[name] == '\t')) ++name;
    // Anonymous functions have no name after the keyword and are not touched.
    if (name == i || name >= s.size() || !IsNameStart(s[name])) continue;
    // With short name "door", "function Open()" becomes "function door_Open()". The original name
    // is copied later, as copied now points at it.
    out.append(s.substr(copied, name - copied));
    out.append(shortName);
    out.push_back('_');
    copied = name;
  }
  out.append(s.substr(copied));
  return out;
}

}  // namespace yarvo::shellkit::chunk
