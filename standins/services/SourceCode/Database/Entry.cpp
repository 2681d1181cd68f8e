/*
 * Holds single values that are an int, a float, a text or nothing, converts between them, and
 * parses JSON arrays into lists of them. An entry's type tag decides which member is read, and
 * text lives in a buffer the entry owns, so copying an entry duplicates its text. The getters fall
 * back to zero or false where no number can be read. ParseListCell drives st_ListReader, whose
 * methods move one shared cursor forward and leave their reason in the caller's error string when
 * they fail.
 */
#include "services/Entry.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "Utf8Text.h"

namespace yarvo::services {

namespace {

// The added terminator is what lets strlen and strcmp work on the copy later. A length of zero
// still gives a one-byte buffer, so an empty text differs from no text.
std::unique_ptr<char[]> CopyText(char const* text, std::size_t length) {
  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), text, length);
  copy[length] = '\0';
  return copy;
}

// The whole text as a decimal number ("12", "-0.5", "1e3"); false for anything else.
bool TextNumber(char const* text, double& value) {
  std::size_t length = std::strlen(text);
  if (length == 0) return false;
  std::from_chars_result result = std::from_chars(text, text + length, value);
  // from_chars stops at the first character it cannot use, so "12abc" succeeds with 12 and is
  // refused here by the end check. A leading space or '+' fails too, and "1e999" fails as out of
  // range.
  return result.ec == std::errc() && result.ptr == text + length;
}

int ClampToInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast because casting a double outside int's range is
  // undefined. 3e9 becomes 2147483647 instead.
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);  // truncates toward zero
}

}  // namespace

cl_Entry::cl_Entry(char const* text) {
  if (!text) return;
  m_Type = EN_ENTRY_TEXT;
  m_pText = CopyText(text, std::strlen(text));
}

// The length allows text without a terminator. The bytes must hold no NUL, since copying the entry
// and Matches both stop at the first one.
cl_Entry::cl_Entry(char const* text, std::size_t length) {
  if (!text) return;
  m_Type = EN_ENTRY_TEXT;
  m_pText = CopyText(text, length);
}

cl_Entry::cl_Entry(cl_Entry const& other) : m_Type(other.m_Type) {
  if (m_Type == EN_ENTRY_FLOAT)
    m_Float = other.m_Float;
  else
    m_Int = other.m_Int;
  if (other.m_pText) m_pText = CopyText(other.m_pText.get(), std::strlen(other.m_pText.get()));
}

cl_Entry& cl_Entry::operator=(cl_Entry const& other) {
  if (this != &other) {
    // The copy is complete before this entry changes, so a failed allocation leaves the old value
    // intact. The move is essential: assigning `copy` without it would call this operator again
    // without end.
    cl_Entry copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Text goes through double, so "12.9" gives 12 and "1e3" gives 1000, while "abc" and "" give 0.
int cl_Entry::GetInt() const {
  switch (m_Type) {
    case EN_ENTRY_INT:
      return m_Int;
    case EN_ENTRY_FLOAT:
      return ClampToInt(m_Float);
    case EN_ENTRY_TEXT: {
      double value = 0;
      return TextNumber(m_pText.get(), value) ? ClampToInt(value) : 0;
    }
    default:
      return 0;
  }
}

float cl_Entry::GetFloat() const {
  switch (m_Type) {
    case EN_ENTRY_INT:
      return static_cast<float>(m_Int);
    case EN_ENTRY_FLOAT:
      return m_Float;
    case EN_ENTRY_TEXT: {
      double value = 0;
      return TextNumber(m_pText.get(), value) ? static_cast<float>(value) : 0.0f;
    }
    default:
      return 0.0f;
  }
}

// Text counts by its numeric value and not by its presence: "2" is true, but "0.0", "" and even
// "true" are false.
bool cl_Entry::GetBool() const {
  switch (m_Type) {
    case EN_ENTRY_INT:
      return m_Int != 0;
    case EN_ENTRY_FLOAT:
      return m_Float != 0.0f;
    case EN_ENTRY_TEXT: {
      double value = 0;
      return TextNumber(m_pText.get(), value) && value != 0.0;
    }
    default:
      return false;
  }
}

bool cl_Entry::Matches(cl_Entry const& other) const {
  // Two empty entries do not match each other either, much as NULL behaves in SQL.
  if (m_Type == EN_ENTRY_NONE || other.m_Type == EN_ENTRY_NONE) return false;
  if (m_Type == EN_ENTRY_TEXT || other.m_Type == EN_ENTRY_TEXT) {
    // Text matches text byte for byte, with case. Text "1" does not match the int 1, although
    // GetInt gives 1 for both.
    return m_Type == other.m_Type && std::strcmp(m_pText.get(), other.m_pText.get()) == 0;
  }
  if (m_Type == EN_ENTRY_INT && other.m_Type == EN_ENTRY_INT) return m_Int == other.m_Int;
  // Mixed numbers are compared as double, which holds each int exactly. As float, 16777217 would
  // round to 16777216 and match it wrongly.
  double a = m_Type == EN_ENTRY_INT ? m_Int : static_cast<double>(m_Float);
  double b = other.m_Type == EN_ENTRY_INT ? other.m_Int : static_cast<double>(other.m_Float);
  return a == b;  // NaN is never equal, -0 equals +0
}

// ---- list cells ----

namespace {

// A cursor over [p, end) that relies on no terminator, so each read is preceded by a bounds check.
// It borrows both the text and the error string, which must outlive it.
struct st_ListReader {
  char const* p;
  char const* end;
  std::string& error;

  void SkipSpace() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  bool Fail(char const* why) {
    error = why;
    return false;
  }
  // Moves on only after a full match, so callers can try one word after another from the same
  // place.
  bool Literal(char const* word) {
    std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(end - p) < length || std::memcmp(p, word, length) != 0)
      return false;
    p += length;
    return true;
  }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Takes exactly four digits and leaves p where it was on failure.
  bool Hex4(uint32_t& unit) {
    if (end - p < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = HexDigit(p[i]);
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<uint32_t>(digit);
    }
    p += 4;
    return true;
  }
  // Picks the shortest UTF-8 form by range. 0xE9 lies below 0x800 and becomes C3 A9. Surrogates
  // must be joined or refused beforehand, as String does.
  static void PutUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // After the opening quote.
  bool String(std::string& out) {
    while (p < end && *p != '"') {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++p;
        continue;
      }
      // A backslash as the last character leaves p at the end, which is reported below as an
      // unterminated string.
      if (++p == end) break;
      char escape = *p++;
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code = 0;
          if (!Hex4(code)) return Fail("bad \\u escape");
          if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
              return Fail("unpaired surrogate");
            }
            // Joins the two halves: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return Fail("unpaired surrogate");
          }
          // A NUL would end the text early wherever it is read as a C string.
          if (code == 0) return Fail("NUL in a string");
          PutUtf8(out, code);
          break;
        }
        default:
          return Fail("bad escape");
      }
    }
    if (p == end) return Fail("unterminated string");
    ++p;
    // Raw bytes from 0x80 up were copied unchecked, so the whole result is validated once here.
    if (!IsValidUtf8(out.data(), out.size())) return Fail("string is not valid UTF-8");
    return true;
  }

  // JSON number grammar; an integer literal must fit 32 bits, a fraction or exponent makes a
  // float that must fit the float range.
  bool Number(cl_Entry& entry) {
    char const* start = p;
    if (p < end && *p == '-') ++p;
    if (p == end || *p < '0' || *p > '9') return Fail("bad value");
    // A leading zero stands alone: for "01" the number ends after 0, and the caller then fails on
    // the 1.
    if (*p == '0') {
      ++p;
    } else {
      while (p < end && *p >= '0' && *p <= '9') ++p;
    }
    bool isFloat = false;
    if (p < end && *p == '.') {
      isFloat = true;
      ++p;
      if (p == end || *p < '0' || *p > '9') return Fail("bad number");
      while (p < end && *p >= '0' && *p <= '9') ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      isFloat = true;
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (p == end || *p < '0' || *p > '9') return Fail("bad number");
      while (p < end && *p >= '0' && *p <= '9') ++p;
    }
    if (!isFloat) {
      int32_t value = 0;
      // Parsing straight into 32 bits makes from_chars report the overflow: 2147483647 passes and
      // 2147483648 fails.
      std::from_chars_result result = std::from_chars(start, p, value);
      if (result.ec != std::errc() || result.ptr != p) return Fail("integer outside 32 bits");
      entry = cl_Entry(static_cast<int>(value));
      return true;
    }
    double value = 0;
    std::from_chars_result result = std::from_chars(start, p, value);
    // A value can fit double but not float, such as 1e39, so the range is tested before narrowing.
    if (result.ec != std::errc() || result.ptr != p || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max()) {
      return Fail("number outside the float range");
    }
    entry = cl_Entry(static_cast<float>(value));
    return true;
  }

  bool Value(cl_Entry& entry) {
    if (p == end) return Fail("missing value");
    if (*p == '"') {
      ++p;
      std::string text;
      if (!String(text)) return false;
      entry = cl_Entry(text.c_str(), text.size());
      return true;
    }
    // A prefix match is enough: for "nullx" the caller finds 'x' where it needs ',' or ']'.
    if (Literal("null")) {
      entry = cl_Entry();
      return true;
    }
    if (*p == '[' || *p == '{') return Fail("nested arrays and objects are not allowed");
    if (*p == 't' || *p == 'f') return Fail("booleans are not allowed");
    return Number(entry);
  }
};

}  // namespace

bool ParseListCell(char const* text, std::size_t length, std::vector<cl_Entry>& out,
                   std::string& error) {
  if (!text) return false;
  std::vector<cl_Entry> entries;
  st_ListReader reader{text, text + length, error};
  reader.SkipSpace();
  if (!reader.Literal("[")) return reader.Fail("not a JSON array");
  reader.SkipSpace();
  if (!reader.Literal("]")) {
    for (;;) {
      // Tested before an entry is read, so a list of exactly the maximum passes and the next one
      // fails.
      if (entries.size() == kMaxListEntries) return reader.Fail("more than 4096 entries");
      reader.SkipSpace();
      cl_Entry entry;
      if (!reader.Value(entry)) return false;
      entries.push_back(std::move(entry));
      reader.SkipSpace();
      // A value must follow the comma, so "[1,]" fails in Number on the ']'.
      if (reader.Literal(",")) continue;
      if (reader.Literal("]")) break;
      return reader.Fail("expected ',' or ']'");
    }
  }
  reader.SkipSpace();
  if (reader.p != reader.end) return reader.Fail("text after the array");
  // Reached only after the whole text is accepted, so a failed parse leaves `out` as it was.
  out = std::move(entries);
  return true;
}

}  // namespace yarvo::services
