/*
 * Implements the 16-bit string class on the same template base as the 8-bit one, with overloads
 * that accept 8-bit text. Such text is widened byte by byte, either into the buffer through
 * AppendBytes or into a temporary string for searches. FormatV parses printf formats itself,
 * places text directly and sends each number through the C library. The end of the code converts
 * to and from an escaped ini form and to UTF-8, working from the raw 16-bit units.
 */
#include "kernel/UnicodeString.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StringBase.inl"

namespace yarvo::kernel {

// Emits the template's members, defined in the .inl, for 16-bit units.
template class cl_StringBase<char16_t, cl_UnicodeString>;

namespace {

// Formats one argument with the C library (8-bit; numbers and pointers only), bounded.
template <class T>
bool FormatOne(std::string& text, std::string const& spec, T value) {
  char small[128];
  int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return false;
  // A result of up to 127 characters fits with its terminator; a longer one is formatted again at
  // its exact size.
  if (static_cast<std::size_t>(n) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(n));
    return true;
  }
  // The extra place is for the terminator that snprintf writes; the last resize removes it again.
  text.resize(static_cast<std::size_t>(n) + 1);
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
  text.resize(static_cast<std::size_t>(n));
  return true;
}

// Reads one integer conversion's argument, of the type its size modifier names.
template <class Signed, class Unsigned>
bool FormatInteger(std::string& text, std::string spec, char const* modifier, char conversion,
                   va_list& args) {
  // The argument list comes in by reference, so reading here also advances the caller's position.
  // The type read must match what was passed, or later arguments would be misread.
  spec += modifier;
  spec += conversion;
  if (conversion == 'd' || conversion == 'i') return FormatOne(text, spec, va_arg(args, Signed));
  return FormatOne(text, spec, va_arg(args, Unsigned));
}

// Largest width or precision a conversion may ask for.
constexpr int kMaxField = 1 << 20;

// A decimal field of a conversion; anything above kMaxField reads as kMaxField + 1.
int UnicodeStringReadField(char const*& p) {
  int value = 0;
  // Clamping at every digit keeps the product far below the int limit: 1048577 * 10 + 9 still
  // fits, however many digits follow. A field without digits reads as 0.
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), kMaxField + 1);
  return value;
}

// The first units of a text in 8 bits, for the C library's number parsers.
void NarrowPrefix(char16_t const* units, int length, char* out, int room) {
  int n = 0;
  // One place is kept for the terminator, so a room of 20 takes at most 19 units.
  for (; n < length && n + 1 < room && units[n]; ++n) {
    // A unit outside 8 bits becomes '?', which ends the number for the parser instead of turning
    // into a digit by truncation.
    out[n] = units[n] < 256 ? static_cast<char>(units[n]) : '?';
  }
  out[n] = 0;
}

enum class en_Size { Default, Char, Short, Long, LongLong, LongDouble, SizeT, IntMax, PtrDiff };

}  // namespace

// ---- construction and assignment ----

cl_UnicodeString::cl_UnicodeString(char const* text) { AssignBytes(text); }

cl_UnicodeString::cl_UnicodeString(char16_t const* text) { AssignUnits(text, ms_MaxLength); }

cl_UnicodeString::cl_UnicodeString(cl_String const& other) { AssignBytes(other.GetBuffer()); }

cl_UnicodeString::cl_UnicodeString(char16_t const* text, int count) {
  // A count of zero or less reads nothing from the text.
  if (count > 0) AssignUnits(text, static_cast<uint32_t>(count));
}

cl_UnicodeString& cl_UnicodeString::operator=(cl_UnicodeString const& other) {
  if (this != &other) AssignUnits(other.m_pBuffer, other.m_Length);
  return *this;
}

cl_UnicodeString& cl_UnicodeString::operator=(cl_UnicodeString&& other) noexcept {
  TakeBuffer(other);
  return *this;
}

cl_UnicodeString& cl_UnicodeString::operator=(cl_String const& other) {
  AssignBytes(other.GetBuffer());
  return *this;
}

cl_UnicodeString& cl_UnicodeString::operator=(char const* text) {
  AssignBytes(text);
  return *this;
}

cl_UnicodeString& cl_UnicodeString::operator=(char16_t const* text) {
  AssignUnits(text, ms_MaxLength);
  return *this;
}

cl_UnicodeString& cl_UnicodeString::operator=(cl_String const* other) {
  // A null pointer is treated as an empty text.
  AssignBytes(other ? other->GetBuffer() : nullptr);
  return *this;
}

// Every byte becomes the unit of its own (unsigned) value, as the C library's conversion does
// in its default locale.
void cl_UnicodeString::AssignBytes(char const* text) {
  Empty();
  if (text) AppendBytes(text, cl_String::TextLength(text));
}

// Appends at most count bytes and stops early at a zero byte, so a count of ms_MaxLength means "up
// to the terminator". A null text adds nothing.
void cl_UnicodeString::AppendBytes(char const* text, uint32_t count) {
  uint32_t n = 0;
  if (text) {
    while (n < count && text[n]) ++n;
  }
  // Compared by subtraction so that the sum cannot wrap. A text that would pass the limit is left
  // out entirely, not cut.
  if (n == 0 || n > ms_MaxLength - m_Length) return;
  uint32_t old = m_Length;
  m_Length = old + n;
  // AllocBuffer reads the new length from m_Length; true asks it to keep the old text, since only
  // the units after it are written below.
  if (!AllocBuffer(true)) return;
  for (uint32_t i = 0; i < n; ++i) {
    // Without the step through unsigned char, a byte such as 0xE9 would be sign-extended to 0xFFE9
    // where char is signed, instead of becoming 0x00E9.
    m_pBuffer[old + i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
  m_pBuffer[m_Length] = 0;
}

char16_t cl_UnicodeString::GetAt(int index) const { return (*this)[index]; }

// ---- 8-bit comparisons and searches: the text is widened first ----

int cl_UnicodeString::CompareBytes(char const* text) const {
  uint32_t i = 0;
  for (; i < m_Length && text && text[i]; ++i) {
    uint32_t a = m_pBuffer[i];
    uint32_t b = static_cast<unsigned char>(text[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (i < m_Length) return 1;
  return (text && text[i]) ? -1 : 0;
}

bool cl_UnicodeString::operator==(char const* text) const { return CompareBytes(text) == 0; }
bool cl_UnicodeString::operator!=(char const* text) const { return CompareBytes(text) != 0; }
bool cl_UnicodeString::operator<(char const* text) const { return CompareBytes(text) < 0; }
bool cl_UnicodeString::operator>(char const* text) const { return CompareBytes(text) > 0; }
bool cl_UnicodeString::operator<=(char const* text) const { return CompareBytes(text) <= 0; }
bool cl_UnicodeString::operator>=(char const* text) const { return CompareBytes(text) >= 0; }

int cl_UnicodeString::Find(char c) const {
  return Base::Find(0, static_cast<char16_t>(static_cast<unsigned char>(c)));
}

int cl_UnicodeString::Find(char const* text) const { return Find(0, text); }

int cl_UnicodeString::Find(int start, char const* text) const {
  if (!text) return -1;
  // The temporary wide string lives until the end of the full expression, so its buffer stays
  // valid during the search.
  return Base::Find(start, cl_UnicodeString(text).GetBuffer());
}

int cl_UnicodeString::FindOneOf(char const* set) const { return FindOneOf(0, set); }

int cl_UnicodeString::FindOneOf(int start, char const* set) const {
  if (!set) return -1;
  return Base::FindOneOf(start, cl_UnicodeString(set).GetBuffer());
}

int cl_UnicodeString::FindNoCase(char const* text) const {
  if (!text) return -1;
  return Base::FindNoCase(cl_UnicodeString(text).GetBuffer());
}

int cl_UnicodeString::FindOneOfNoCase(char const* set) const {
  if (!set) return -1;
  return Base::FindOneOfNoCase(cl_UnicodeString(set).GetBuffer());
}

// ---- concatenation of 8-bit text ----

cl_UnicodeString& cl_UnicodeString::operator+=(char const* text) {
  AppendBytes(text, ms_MaxLength);
  return *this;
}

cl_UnicodeString& cl_UnicodeString::operator+=(char c) {
  // A zero character appends nothing, because AppendBytes stops at it.
  AppendBytes(&c, 1);
  return *this;
}

cl_UnicodeString cl_UnicodeString::operator+(char const* text) const {
  cl_UnicodeString result(*this);
  result += text;
  return result;
}

cl_UnicodeString cl_UnicodeString::operator+(char c) const {
  cl_UnicodeString result(*this);
  result += c;
  return result;
}

// ---- numbers ----

int cl_UnicodeString::ToInteger() const {
  char digits[20];
  NarrowPrefix(m_pBuffer, GetLength(), digits, sizeof digits);
  long value = std::strtol(digits, nullptr, 10);
  // Out-of-range numbers stop at the int limits, also where long is wider than int, so
  // "99999999999" gives INT_MAX and does not wrap.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float cl_UnicodeString::ToFloat() const {
  char digits[20];
  // Digits after the 19th unit are not seen, and neither is an exponent that starts there.
  NarrowPrefix(m_pBuffer, GetLength(), digits, sizeof digits);
  return static_cast<float>(std::strtod(digits, nullptr));
}

// ---- formatting ----

int cl_UnicodeString::Format(int size, char const* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatV(size, format, args);
  va_end(args);
  return n;
}

// Our own printf over 16-bit units: the C library's wide functions work on 32-bit wchar_t. Text
// conversions are done here; numbers go one at a time through the C library's bounded
// snprintf. The result grows as needed, so no format can overrun it.
int cl_UnicodeString::FormatV(int size, char const* format, va_list args) {
  if (!format) {
    Empty();
    return -1;
  }
  // Formatted apart and then taken over: an argument may be this string's own text.
  cl_UnicodeString out(size > 0 ? static_cast<unsigned int>(size) + 1 : 0u);
  va_list ap;
  // The copy leaves the caller's list alone. It is also a true va_list object that FormatInteger
  // can take by reference, which a parameter is not on platforms where va_list is an array type.
  va_copy(ap, args);
  std::string spec;
  std::string piece;
  bool ok = true;
  char const* p = format;
  while (*p && ok) {
    if (*p != '%') {
      char const* run = p;
      while (*p && *p != '%') ++p;
      // Literal text is appended as one run up to the next '%', not character by character.
      out.AppendBytes(run, static_cast<uint32_t>(p - run));
      continue;
    }
    ++p;
    if (*p == '%') {
      out.AppendBytes("%", 1);
      ++p;
      continue;
    }

    // %[flags][width][.precision][size]conversion
    spec.assign("%");
    bool leftAlign = false;
    // The test for the end is needed because strchr also finds the terminating zero of its set.
    while (*p && std::strchr("-+ #0", *p)) {
      if (*p == '-') leftAlign = true;
      spec += *p++;
    }
    int width = 0;
    if (*p == '*') {
      ++p;
      int value = va_arg(ap, int);
      // A negative '*' width means left alignment with the positive width. INT_MIN has no positive
      // counterpart, so it becomes INT_MAX, which the limit below rejects.
      if (value < 0) {
        leftAlign = true;
        spec += '-';
        value = value == INT_MIN ? INT_MAX : -value;
      }
      width = value;
    } else {
      width = UnicodeStringReadField(p);
    }
    // The limit keeps a single conversion from asking for an enormous amount of padding; the whole
    // format fails instead.
    if (width > kMaxField) {
      ok = false;
      break;
    }
    if (width > 0) spec += std::to_string(width);
    int precision = -1;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        precision = va_arg(ap, int);
        if (precision < 0) precision = -1;  // a negative precision counts as none
      } else {
        // A dot without digits reads as precision 0, which differs from -1 for no precision: "%.s"
        // prints no text.
        precision = UnicodeStringReadField(p);
      }
      if (precision > kMaxField) {
        ok = false;
        break;
      }
      if (precision >= 0) spec += "." + std::to_string(precision);
    }
    // The modifier is only noted here and not added to spec, since it also selects the type read
    // from the argument list and, for text, the unit width.
    en_Size sizeKind = en_Size::Default;
    if (*p == 'h') {
      ++p;
      sizeKind = en_Size::Short;
      if (*p == 'h') {
        ++p;
        sizeKind = en_Size::Char;
      }
    } else if (*p == 'l') {
      ++p;
      sizeKind = en_Size::Long;
      if (*p == 'l') {
        ++p;
        sizeKind = en_Size::LongLong;
      }
    } else if (*p == 'L') {
      ++p;
      sizeKind = en_Size::LongDouble;
    } else if (*p == 'z') {
      ++p;
      sizeKind = en_Size::SizeT;
    } else if (*p == 'j') {
      ++p;
      sizeKind = en_Size::IntMax;
    } else if (*p == 't') {
      ++p;
      sizeKind = en_Size::PtrDiff;
    }
    char conversion = *p;
    // The format ended inside a conversion, as in "50%".
    if (!conversion) {
      ok = false;
      break;
    }
    ++p;

    // Text and characters: placed here, padded with spaces to the width.
    char16_t unit = 0;
    char16_t const* units = nullptr;
    char const* bytes = nullptr;
    uint32_t count = 0;
    bool isText = false;
    switch (conversion) {
      case 'c':
      case 'C': {
        // Characters reach a variable argument list promoted to int, so they must be read as int.
        int value = va_arg(ap, int);
        bool narrow = conversion == 'C' || sizeKind == en_Size::Short || sizeKind == en_Size::Char;
        unit = narrow ? static_cast<unsigned char>(value) : static_cast<char16_t>(value);
        // unit is declared outside the switch, so the pointer is still valid when the text is
        // appended below.
        units = &unit;
        count = 1;
        isText = true;
        break;
      }
      case 's':
      case 'S': {
        // Plain 's' takes 16-bit text; 'S' or an 'h' modifier takes 8-bit text. A caller passing a
        // char pointer therefore needs "%S" or "%hs".
        bool narrow = conversion == 'S' || sizeKind == en_Size::Short || sizeKind == en_Size::Char;
        // The counting loops test this limit before they read, so with a precision they do not
        // look for a terminator beyond it. It cuts the null text too: "%.3s" with a null pointer
        // gives "(nu".
        uint32_t limit = precision >= 0 ? static_cast<uint32_t>(precision) : ms_MaxLength;
        if (narrow) {
          bytes = va_arg(ap, char const*);
          if (!bytes) bytes = "(null)";
          while (count < limit && bytes[count]) ++count;
        } else {
          units = va_arg(ap, char16_t const*);
          if (!units) units = u"(null)";
          while (count < limit && units[count]) ++count;
        }
        isText = true;
        break;
      }
      case 'n':
        // A format never writes into the caller's memory.
        (void)va_arg(ap, void*);
        // The argument was still taken off the list, so the conversions after it read their own
        // arguments.
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        switch (sizeKind) {
          // Narrower arguments arrive as int; the modifier makes snprintf cut them.
          case en_Size::Default:
            ok = FormatInteger<int, unsigned>(piece, spec, "", conversion, ap);
            break;
          case en_Size::Char:
            ok = FormatInteger<int, unsigned>(piece, spec, "hh", conversion, ap);
            break;
          case en_Size::Short:
            ok = FormatInteger<int, unsigned>(piece, spec, "h", conversion, ap);
            break;
          case en_Size::Long:
            ok = FormatInteger<long, unsigned long>(piece, spec, "l", conversion, ap);
            break;
          case en_Size::LongLong:
          // An 'L' before an integer conversion is treated like "ll".
          case en_Size::LongDouble:
            ok = FormatInteger<long long, unsigned long long>(piece, spec, "ll", conversion, ap);
            break;
          case en_Size::SizeT:
            // ptrdiff_t stands in as the signed partner of size_t, and below size_t as the
            // unsigned partner of ptrdiff_t.
            ok = FormatInteger<std::ptrdiff_t, std::size_t>(piece, spec, "z", conversion, ap);
            break;
          case en_Size::IntMax:
            ok = FormatInteger<intmax_t, uintmax_t>(piece, spec, "j", conversion, ap);
            break;
          case en_Size::PtrDiff:
            ok = FormatInteger<std::ptrdiff_t, std::size_t>(piece, spec, "t", conversion, ap);
            break;
        }
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (sizeKind == en_Size::LongDouble) {
          spec += 'L';
          spec += conversion;
          ok = FormatOne(piece, spec, va_arg(ap, long double));
        } else {
          spec += conversion;
          // A float argument arrives as a double, so one read covers both.
          ok = FormatOne(piece, spec, va_arg(ap, double));
        }
        break;
      case 'p':
        spec += 'p';
        ok = FormatOne(piece, spec, va_arg(ap, void*));
        break;
      default:
        ok = false;  // an unknown conversion: the arguments can no longer be read safely
        break;
    }
    if (!ok) break;

    if (isText) {
      // Text of 3 units in a width of 6 gets 3 spaces, in front or, with '-', behind. Text longer
      // than the width is not cut; only the precision does that.
      uint32_t pad =
          static_cast<uint32_t>(width) > count ? static_cast<uint32_t>(width) - count : 0;
      if (!leftAlign) out.AppendBytes(std::string(pad, ' ').c_str(), pad);
      if (bytes) {
        out.AppendBytes(bytes, count);
      } else {
        out.AppendUnits(units, count);
      }
      if (leftAlign) out.AppendBytes(std::string(pad, ' ').c_str(), pad);
    } else if (conversion != 'n') {
      // No padding is added here: width and flags were part of spec, so snprintf has already
      // applied them.
      out.AppendBytes(piece.data(), static_cast<uint32_t>(piece.size()));
    }
  }
  va_end(ap);
  if (!ok) {
    // The partly built text is dropped and this string is emptied, so a failure never leaves half
    // a result or the old one.
    Empty();
    return -1;
  }
  TakeBuffer(out);
  return GetLength();
}

// ---- hashing ----

unsigned int cl_UnicodeString::GetHashCode() const {
  uint32_t hash = 0;
  // Each unit is weighted by its position, starting at 1, so the order matters: "ab" gives 97 + 2
  // * 98 = 293 and "ba" gives 292. The sum wraps modulo 2^32. The 8-bit class hashes differently,
  // so hashes of the two classes must not be compared.
  for (uint32_t i = 0; i < m_Length; ++i) hash += (i + 1) * static_cast<uint32_t>(m_pBuffer[i]);
  return hash;
}

// ---- ini encoding ----

void cl_UnicodeString::_8BitToIniFile(unsigned char byte, cl_String& out) {
  // Printable bytes pass unchanged. Control bytes and the backslash itself become a backslash and
  // two decimal digits: 10 gives \10, 0 gives \00 and the backslash, 92, gives \92. Two digits are
  // enough because no other byte gets that far.
  if (byte >= 32 && byte != '\\') {
    out += static_cast<char>(byte);
    return;
  }
  char escaped[4] = {'\\', static_cast<char>('0' + byte / 10), static_cast<char>('0' + byte % 10),
                     0};
  out += escaped;
}

unsigned char cl_UnicodeString::_IniFileTo8Bit(cl_String const& in, int& pos) {
  int length = in.GetLength();
  // A position outside the text is moved to the end, so a caller looping up to the length will
  // stop.
  if (pos < 0 || pos >= length) {
    pos = length;
    return 0;
  }
  char const* text = in.GetBuffer();
  // A backslash counts as an escape only with two digits after it inside the text; otherwise it is
  // read as an ordinary byte.
  if (text[pos] == '\\' && pos + 2 < length && text[pos + 1] >= '0' && text[pos + 1] <= '9' &&
      text[pos + 2] >= '0' && text[pos + 2] <= '9') {
    unsigned char value =
        static_cast<unsigned char>(10 * (text[pos + 1] - '0') + (text[pos + 2] - '0'));
    pos += 3;
    return value;
  }
  return static_cast<unsigned char>(text[pos++]);
}

void cl_UnicodeString::GetIniString(cl_String& out) const {
  out.Empty();
  for (uint32_t i = 0; i < m_Length; ++i) {
    // Each unit is written low byte first, so 'A' (0x0041) becomes "A\00". SetIniString reads the
    // pairs in the same order, and the two must change together.
    _8BitToIniFile(static_cast<unsigned char>(m_pBuffer[i] & 0xFF), out);
    _8BitToIniFile(static_cast<unsigned char>(m_pBuffer[i] >> 8), out);
  }
}

void cl_UnicodeString::SetIniString(cl_String const& in) {
  Empty();
  int pos = 0;
  int length = in.GetLength();
  while (pos < length) {
    unsigned char low = _IniFileTo8Bit(in, pos);
    // Text that ends after a low byte gets a high byte of 0. Each read moves pos on by at least
    // one, so the loop ends.
    unsigned char high = pos < length ? _IniFileTo8Bit(in, pos) : 0;
    *this += static_cast<char16_t>(high * 256 + low);
  }
}

// ---- UTF-8 ----

cl_String cl_UnicodeString::ToUtf8() const {
  cl_String out;
  for (uint32_t i = 0; i < m_Length; ++i) {
    uint32_t code = m_pBuffer[i];
    // A high surrogate followed by a low one forms a single code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < m_Length && m_pBuffer[i + 1] >= 0xDC00 &&
        m_pBuffer[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (m_pBuffer[i + 1] - 0xDC00u);
      // The low half is already used up, so the loop must pass over it.
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form and becomes the replacement
      // character U+FFFD.
      code = 0xFFFD;
    }
    // Zero-filled with one place more than the longest sequence of four, so the bytes are always
    // terminated for the append. A zero unit therefore adds nothing to the result.
    char bytes[5] = {};
    if (code < 0x80) {
      bytes[0] = static_cast<char>(code);
    } else if (code < 0x800) {
      // The lead byte carries the upper bits and each following byte six more: 0xE9 becomes C3 A9.
      bytes[0] = static_cast<char>(0xC0 | (code >> 6));
      bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (code >> 12));
      bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes[0] = static_cast<char>(0xF0 | (code >> 18));
      bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
    }
    out += bytes;
  }
  return out;
}

}  // namespace yarvo::kernel
