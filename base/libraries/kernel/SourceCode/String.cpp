/*
 * Implements the 8-bit string class on top of the shared template in StringBase.inl, which
 * supplies the buffer, length and allocation code. Assignments either copy units into the string's
 * own buffer or, for moves and formatting, take over a finished buffer. Text coming from the
 * 16-bit class is narrowed one unit at a time. Hashing, integer parsing and bounded printf-style
 * formatting work on the same buffer and length pair, so code that writes into the buffer directly
 * must set the length itself.
 */
#include "kernel/String.h"

#include <cstdio>
#include <cstdlib>

#include "StringBase.inl"
#include "kernel/SerializeStream.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {

// Explicit instantiation: the template's members, defined in the .inl, are emitted here for this
// character type.
template class cl_StringBase<char, cl_String>;

namespace {

// The ELF hash, every byte taken as a signed value (bytes above 127 count as negative).
uint32_t ElfHash(char const* text, uint32_t count, bool lowerCase) {
  uint32_t hash = 0;
  for (uint32_t i = 0; i < count; ++i) {
    char c = lowerCase ? AsciiLower(text[i]) : text[i];
    hash = (hash << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    // The top four bits are folded back into bits 4 to 7 and then cleared, so the hash stays below
    // 2^28 and the next shift by four loses nothing. For "ab" the steps are 97, then 97 * 16 + 98
    // = 1650.
    uint32_t high = hash & 0xF0000000u;
    if (high != 0) hash = (hash ^ (high >> 24)) & 0x0FFFFFFFu;
  }
  return hash;
}

}  // namespace

cl_String::cl_String(char const* text) { AssignUnits(text, ms_MaxLength); }

cl_String::cl_String(char const* text, int count) {
  if (count > 0) AssignUnits(text, static_cast<uint32_t>(count));
}

cl_String::cl_String(cl_UnicodeString const& other) { *this = other; }

cl_String& cl_String::operator=(cl_String const& other) {
  if (this != &other) AssignUnits(other.m_pBuffer, other.m_Length);
  return *this;
}

cl_String& cl_String::operator=(cl_String&& other) noexcept {
  TakeBuffer(other);
  return *this;
}

// No byte holds a unit of 256 or more: such units become "?", so the text keeps its length
// and stays readable. The text ends at its first zero unit.
cl_String& cl_String::operator=(cl_UnicodeString const& other) {
  char16_t const* units = other.GetBuffer();
  uint32_t n = cl_UnicodeString::TextLength(units);
  // AllocBuffer takes no size, so the new length has to be in place before the call.
  m_Length = n;
  if (!AllocBuffer(false)) return *this;
  for (uint32_t i = 0; i < n; ++i) {
    m_pBuffer[i] = units[i] < 256 ? static_cast<char>(units[i]) : '?';
  }
  m_pBuffer[n] = 0;
  return *this;
}

cl_String& cl_String::operator=(char const* text) {
  AssignUnits(text, ms_MaxLength);
  return *this;
}

cl_String& cl_String::operator=(cl_String const* other) {
  if (!other) {
    Empty();
  } else {
    *this = *other;
  }
  return *this;
}

char cl_String::GetAt(int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_Length) return 0;
  return m_pBuffer[index];
}

bool cl_String::CompareNoCasePStr(char const* text) const {
  // An empty string matches nothing here, not even an empty text.
  if (IsEmpty() || !text) return false;
  uint32_t i = 0;
  for (; i < m_Length && text[i]; ++i) {
    if (AsciiLower(m_pBuffer[i]) != AsciiLower(text[i])) return false;
  }
  // The loop also ends when the shorter text runs out, so both must end at the same place: "ab"
  // does not match "abc".
  return i == m_Length && text[i] == 0;
}

cl_String& cl_String::operator+=(cl_UnicodeString const& text) {
  cl_String narrow(text);
  return *this += narrow;
}

// Accepts an optional '+', then an optional '-', then an optional lower-case "0x", and stops at
// the first character that is no digit of the base. Leading spaces are not skipped and no digits
// give 0; "-0x10" gives -16.
int cl_String::ToInteger() const {
  char const* p = m_pBuffer;
  if (*p == '+') ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int base = 10;
  if (p[0] == '0' && p[1] == 'x') {
    base = 16;
    p += 2;
  }
  // Unsigned arithmetic lets too large a number wrap modulo 2^32 instead of overflowing a signed
  // int: "4294967295" comes back as -1.
  uint32_t value = 0;
  for (int digit; (digit = string_detail::DigitValue(*p, base)) >= 0; ++p) {
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  return static_cast<int>(negative ? 0u - value : value);
}

float cl_String::ToFloat() const { return static_cast<float>(std::strtod(m_pBuffer, nullptr)); }

int cl_String::Format(int size, char const* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatV(size, format, args);
  va_end(args);
  return n;
}

// Bounded: formats into a buffer of the estimated size and, when the text is longer, grows the
// buffer to the exact need and formats again.
int cl_String::FormatV(int size, char const* format, va_list args) {
  if (!format) {
    Empty();
    return -1;
  }
  // Formatted apart and then taken over: an argument may be this string's own text.
  cl_String out(size > 0 ? static_cast<unsigned int>(size) + 1 : 0u);
  // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(out.m_pBuffer, out.m_Capacity, format, args);
  // vsnprintf returns the full length without the terminator, so a result equal to the capacity
  // was already cut short.
  if (n >= 0 && static_cast<uint32_t>(n) >= out.m_Capacity) {
    out.m_Length = static_cast<uint32_t>(n);
    if (static_cast<uint32_t>(n) <= ms_MaxLength && out.AllocBuffer(false)) {
      n = std::vsnprintf(out.m_pBuffer, out.m_Capacity, format, again);
    } else {
      n = -1;
    }
  }
  va_end(again);
  // Any failure, including a text above ms_MaxLength, leaves this string empty rather than with
  // its old content.
  if (n < 0) {
    Empty();
    return -1;
  }
  out.m_Length = static_cast<uint32_t>(n);
  TakeBuffer(out);
  return n;
}

unsigned int cl_String::CalcHashCode(char const* text) {
  return text ? ElfHash(text, TextLength(text), false) : 0;
}

unsigned int cl_String::CalcHashCodeLowerCase(char const* text) {
  return text ? ElfHash(text, TextLength(text), true) : 0;
}

// Hashes exactly count bytes without stopping at a zero, so the caller must supply at least that
// many.
unsigned int cl_String::CalcHashCodeLowerCase(char const* text, unsigned int count) {
  return text ? ElfHash(text, count, true) : 0;
}

unsigned int cl_String::GetHashCode() const { return ElfHash(m_pBuffer, m_Length, false); }

bool cl_String::Save(cl_SerializeStream& stream) const {
  stream << *this;
  return true;
}

bool cl_String::Load(cl_SerializeStream& stream) {
  stream >> *this;
  return true;
}

}  // namespace yarvo::kernel
