// The bodies of cl_StringBase, compiled once per unit type: String.cpp instantiates them for
// bytes, UnicodeString.cpp for 16-bit units.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "kernel/Ascii.h"
#include "kernel/StringBase.h"

namespace yarvo::kernel::string_detail {

// Units compare and classify as unsigned values, whatever the signedness of char.
template <class Unit>
constexpr uint32_t Value(Unit unit) {
  return static_cast<std::make_unsigned_t<Unit>>(unit);
}

// The value of a digit in base 10 or 16 (either case), or -1.
template <class Unit>
constexpr int DigitValue(Unit unit, int base) {
  uint32_t c = Value(unit);
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (base == 16 && c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (base == 16 && c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// [begin, end) is an integer: an optional sign, an optional "0x" (lower-case x) for base 16, then
// one or more digits of the base and nothing after them.
template <class Unit>
bool IsIntegerText(Unit const* p, Unit const* end) {
  if (p == end) return false;
  if (*p == '+' || *p == '-') ++p;
  int base = 10;
  if (end - p >= 2 && p[0] == '0' && p[1] == 'x') {
    base = 16;
    p += 2;
  }
  if (p == end) return false;
  for (; p != end; ++p) {
    if (DigitValue(*p, base) < 0) return false;
  }
  return true;
}

template <class Unit>
bool IsFloatText(Unit const* begin, Unit const* end) {
  Unit const* p = begin;
  if (p != end && (*p == '+' || *p == '-')) ++p;
  bool dot = false;
  for (; p != end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
    if (*p == '.') {
      if (dot) return false;
      dot = true;
    }
  }
  if (p != end && (*p == 'f' || *p == 'F')) ++p;
  if (p == end) return p != begin;
  if (*p == 'e' || *p == 'E') return IsIntegerText(p + 1, end);
  return false;
}

// Units of `text` before its first zero, at most `limit`. Bytes are counted by the C library's
// scan, many at a time: names and paths are copied from text into strings all the time.
template <class Unit>
uint32_t BoundedLength(Unit const* text, uint32_t limit) {
  if constexpr (sizeof(Unit) == 1) {
    return static_cast<uint32_t>(::strnlen(reinterpret_cast<char const*>(text), limit));
  } else {
    uint32_t n = 0;
    while (n < limit && text[n]) ++n;
    return n;
  }
}

template <class Unit>
bool Contains(Unit const* set, Unit unit, bool noCase) {
  for (; *set; ++set) {
    if (noCase ? AsciiLower(*set) == AsciiLower(unit) : *set == unit) return true;
  }
  return false;
}

}  // namespace yarvo::kernel::string_detail

namespace yarvo::kernel {

// ---- construction ----

template <class Unit, class Self>
cl_StringBase<Unit, Self>::cl_StringBase() : m_pBuffer(m_Inline), m_Inline{} {}

template <class Unit, class Self>
cl_StringBase<Unit, Self>::cl_StringBase(unsigned int capacity) : cl_StringBase() {
  if (capacity <= ms_InlineUnits || capacity > ms_MaxLength + 1) return;
  if (Unit* heap = new (std::nothrow) Unit[capacity]()) {
    m_pBuffer = heap;
    m_Capacity = capacity;
  }
}

template <class Unit, class Self>
cl_StringBase<Unit, Self>::cl_StringBase(Unit const* text, uint32_t count) : cl_StringBase() {
  AssignUnits(text, count);
}

template <class Unit, class Self>
cl_StringBase<Unit, Self>::cl_StringBase(cl_StringBase const& other) : cl_StringBase() {
  AssignUnits(other.m_pBuffer, other.m_Length);
}

template <class Unit, class Self>
cl_StringBase<Unit, Self>::cl_StringBase(cl_StringBase&& other) noexcept : cl_StringBase() {
  TakeBuffer(other);
}

template <class Unit, class Self>
cl_StringBase<Unit, Self>::~cl_StringBase() {
  if (!IsInlineBuffer()) delete[] m_pBuffer;
}

// ---- buffer ----

template <class Unit, class Self>
uint32_t cl_StringBase<Unit, Self>::TextLength(Unit const* text) {
  return text ? string_detail::BoundedLength(text, ms_MaxLength) : 0;
}

template <class Unit, class Self>
bool cl_StringBase<Unit, Self>::AllocBuffer(bool keep) {
  if (m_Capacity >= m_Length + 1) return true;
  uint32_t size = m_Length + m_Length / 2 + 1;  // floor(1.5 * length) + 1
  Unit* fresh = new (std::nothrow) Unit[size]();
  if (!fresh) {
    // The old buffer stays; its text is still zero-terminated when it was kept.
    if (!keep) m_pBuffer[0] = 0;
    uint32_t n = 0;
    while (n + 1 < m_Capacity && m_pBuffer[n]) ++n;
    m_Length = n;
    m_pBuffer[n] = 0;
    return false;
  }
  if (keep) std::memcpy(fresh, m_pBuffer, m_Capacity * sizeof(Unit));
  if (!IsInlineBuffer()) delete[] m_pBuffer;
  m_pBuffer = fresh;
  m_Capacity = size;
  return true;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::AssignUnits(Unit const* text, uint32_t count) {
  uint32_t const n = text ? string_detail::BoundedLength(text, std::min(count, ms_MaxLength)) : 0;
  if (Aliases(text)) {
    // A piece of this string's own text: it fits the buffer, which therefore stays.
    std::memmove(m_pBuffer, text, n * sizeof(Unit));
  } else {
    m_Length = n;
    // Most copies fit the buffer they land in: its room is tested here, without the call.
    if (m_Capacity < n + 1 && !AllocBuffer(false)) return;
    if (n) std::memcpy(m_pBuffer, text, n * sizeof(Unit));
  }
  m_Length = n;
  m_pBuffer[n] = 0;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::AppendUnits(Unit const* text, uint32_t count) {
  uint32_t const n = text ? string_detail::BoundedLength(text, std::min(count, ms_MaxLength)) : 0;
  if (n == 0 || n > ms_MaxLength - m_Length) return;
  // The old text is kept when the buffer grows, so a piece of it is found at the same offset.
  std::ptrdiff_t offset = Aliases(text) ? text - m_pBuffer : -1;
  uint32_t old = m_Length;
  m_Length = old + n;
  if (!AllocBuffer(true)) return;
  if (offset >= 0) text = m_pBuffer + offset;
  std::memmove(m_pBuffer + old, text, n * sizeof(Unit));
  m_pBuffer[m_Length] = 0;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::InsertUnits(int pos, Unit const* text, uint32_t count) {
  if (pos < 0 || static_cast<uint32_t>(pos) > m_Length || !text) return;
  if (Aliases(text)) {
    Self copy(text, static_cast<int>(count < ms_MaxLength ? count : ms_MaxLength));
    InsertUnits(pos, copy.m_pBuffer, copy.m_Length);
    return;
  }
  uint32_t const n = string_detail::BoundedLength(text, std::min(count, ms_MaxLength));
  if (n == 0 || n > ms_MaxLength - m_Length) return;
  uint32_t old = m_Length;
  m_Length = old + n;
  if (!AllocBuffer(true)) return;
  std::memmove(m_pBuffer + pos + n, m_pBuffer + pos, (old - pos + 1) * sizeof(Unit));
  std::memcpy(m_pBuffer + pos, text, n * sizeof(Unit));
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::TakeBuffer(cl_StringBase& other) {
  if (&other == this) return;
  if (other.IsInlineBuffer()) {
    AssignUnits(other.m_pBuffer, other.m_Length);
  } else {
    if (!IsInlineBuffer()) delete[] m_pBuffer;
    m_pBuffer = other.m_pBuffer;
    m_Capacity = other.m_Capacity;
    m_Length = other.m_Length;
    other.m_pBuffer = other.m_Inline;
    other.m_Capacity = ms_InlineUnits;
  }
  other.m_Length = 0;
  other.m_pBuffer[0] = 0;
}

// ---- size ----

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::SetLength(int n) {
  if (n < 0 || static_cast<uint32_t>(n) >= m_Length) return;
  m_Length = static_cast<uint32_t>(n);
  m_pBuffer[m_Length] = 0;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Empty() {
  m_Length = 0;
  m_pBuffer[0] = 0;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::ReleaseBuffer() {
  // A caller that forgot the terminator gets the whole buffer, terminated in its last unit.
  uint32_t n = 0;
  while (n + 1 < m_Capacity && m_pBuffer[n]) ++n;
  m_Length = n;
  m_pBuffer[n] = 0;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Reserve(int n) {
  if (n < 0 || static_cast<uint32_t>(n) > ms_MaxLength) return;
  m_Length = static_cast<uint32_t>(n);
  if (!AllocBuffer(false)) return;
  m_pBuffer[m_Length] = 0;
}

// ---- access ----

template <class Unit, class Self>
Unit cl_StringBase<Unit, Self>::operator[](int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_Length) return Self::not_a_char;
  return m_pBuffer[index];
}

template <class Unit, class Self>
Unit& cl_StringBase<Unit, Self>::operator[](int index) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_Length) {
    thread_local Unit scratch;
    scratch = Self::not_a_char;
    return scratch;
  }
  return m_pBuffer[index];
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::SetAt(int index, Unit unit) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_Length) return;
  m_pBuffer[index] = unit;
  if (unit == 0) m_Length = static_cast<uint32_t>(index);
}

// ---- compare ----

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::Compare(Unit const* text, uint32_t count) const {
  if (!text) count = 0;
  uint32_t common = m_Length < count ? m_Length : count;
  for (uint32_t i = 0; i < common; ++i) {
    uint32_t a = string_detail::Value(m_pBuffer[i]);
    uint32_t b = string_detail::Value(text[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (m_Length == count) return 0;
  return m_Length < count ? -1 : 1;
}

template <class Unit, class Self>
bool cl_StringBase<Unit, Self>::CompareNoCase(Self const& other) const {
  if (m_Length != other.m_Length) return false;
  for (uint32_t i = 0; i < m_Length; ++i) {
    if (AsciiLower(m_pBuffer[i]) != AsciiLower(other.m_pBuffer[i])) return false;
  }
  return true;
}

// ---- search ----

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::Find(int start, Unit unit) const {
  if (start < 0) return -1;
  for (uint32_t i = static_cast<uint32_t>(start); i < m_Length; ++i) {
    if (m_pBuffer[i] == unit) return static_cast<int>(i);
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::Find(int start, Unit const* text) const {
  if (!text || start < 0 || static_cast<uint32_t>(start) >= m_Length) return -1;
  uint32_t n = TextLength(text);
  if (n > m_Length) return -1;
  for (uint32_t i = static_cast<uint32_t>(start); i + n <= m_Length; ++i) {
    if (std::memcmp(m_pBuffer + i, text, n * sizeof(Unit)) == 0) return static_cast<int>(i);
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::FindOneOf(int start, Unit const* set) const {
  if (!set || start < 0) return -1;
  for (uint32_t i = static_cast<uint32_t>(start); i < m_Length; ++i) {
    if (string_detail::Contains(set, m_pBuffer[i], false)) return static_cast<int>(i);
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::ReverseFind(int start, Unit unit) const {
  if (start < 0 || static_cast<uint32_t>(start) >= m_Length) return -1;
  for (int i = start; i >= 0; --i) {
    if (m_pBuffer[i] == unit) return i;
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::FindNoCase(Unit unit) const {
  Unit lower = AsciiLower(unit);
  for (uint32_t i = 0; i < m_Length; ++i) {
    if (AsciiLower(m_pBuffer[i]) == lower) return static_cast<int>(i);
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::FindNoCase(Unit const* text) const {
  if (!text || m_Length == 0) return -1;
  uint32_t n = TextLength(text);
  for (uint32_t i = 0; i + n <= m_Length; ++i) {
    uint32_t k = 0;
    while (k < n && AsciiLower(m_pBuffer[i + k]) == AsciiLower(text[k])) ++k;
    if (k == n) return static_cast<int>(i);
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::FindOneOfNoCase(Unit const* set) const {
  if (!set) return -1;
  for (uint32_t i = 0; i < m_Length; ++i) {
    if (string_detail::Contains(set, m_pBuffer[i], true)) return static_cast<int>(i);
  }
  return -1;
}

template <class Unit, class Self>
int cl_StringBase<Unit, Self>::ReverseFindNoCase(Unit unit) const {
  Unit lower = AsciiLower(unit);
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (AsciiLower(m_pBuffer[i]) == lower) return i;
  }
  return -1;
}

// ---- edit ----

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Insert(int pos, Unit unit) {
  if (pos < 0 || static_cast<uint32_t>(pos) >= m_Length) return;
  InsertUnits(pos, &unit, 1);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Insert(int pos, Unit const* text) {
  InsertUnits(pos, text, ms_MaxLength);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Insert(int pos, Self const& text) {
  InsertUnits(pos, text.m_pBuffer, text.m_Length);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Delete(int pos, int count) {
  if (pos < 0 || count <= 0 || static_cast<uint32_t>(pos) >= m_Length) return;
  uint32_t rest = m_Length - static_cast<uint32_t>(pos);
  uint32_t n = static_cast<uint32_t>(count) < rest ? static_cast<uint32_t>(count) : rest;
  std::memmove(m_pBuffer + pos, m_pBuffer + pos + n, (rest - n + 1) * sizeof(Unit));
  m_Length -= n;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Replace(Unit from, Unit to) {
  if (from == 0) return;
  for (uint32_t i = 0; i < m_Length; ++i) {
    if (m_pBuffer[i] != from) continue;
    m_pBuffer[i] = to;
    if (to == 0) m_Length = i;  // a zero unit ends the text
  }
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Replace(Self const& from, Self const& to) {
  uint32_t n = from.m_Length;
  if (n == 0 || n > m_Length) return;
  // Built apart and then taken over: `from` or `to` may be this string.
  Self result;
  uint32_t copied = 0;
  bool found = false;
  for (uint32_t i = 0; i + n <= m_Length;) {
    if (std::memcmp(m_pBuffer + i, from.m_pBuffer, n * sizeof(Unit)) != 0) {
      ++i;
      continue;
    }
    found = true;
    result.AppendUnits(m_pBuffer + copied, i - copied);
    result.AppendUnits(to.m_pBuffer, to.m_Length);
    i += n;
    copied = i;
  }
  if (!found) return;
  result.AppendUnits(m_pBuffer + copied, m_Length - copied);
  TakeBuffer(result);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::TrimLeft() {
  uint32_t n = 0;
  while (n < m_Length && CharIsWhitespace(m_pBuffer[n])) ++n;
  Delete(0, static_cast<int>(n));
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::TrimRight() {
  while (m_Length > 0 && CharIsWhitespace(m_pBuffer[m_Length - 1])) --m_Length;
  m_pBuffer[m_Length] = 0;
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Trim() {
  TrimRight();
  TrimLeft();
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::ToUpper() {
  for (uint32_t i = 0; i < m_Length; ++i) m_pBuffer[i] = AsciiUpper(m_pBuffer[i]);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::ToLower() {
  for (uint32_t i = 0; i < m_Length; ++i) m_pBuffer[i] = AsciiLower(m_pBuffer[i]);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::Reverse() {
  for (uint32_t i = 0, j = m_Length; i + 1 < j; ++i, --j) {
    Unit unit = m_pBuffer[i];
    m_pBuffer[i] = m_pBuffer[j - 1];
    m_pBuffer[j - 1] = unit;
  }
}

// ---- pieces ----

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::Left(int count) const {
  if (count <= 0) return Self();
  if (static_cast<uint32_t>(count) >= m_Length) return static_cast<Self const&>(*this);
  return Self(m_pBuffer, count);
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::Right(int count) const {
  if (count <= 0) return Self();
  if (static_cast<uint32_t>(count) >= m_Length) return static_cast<Self const&>(*this);
  return Self(m_pBuffer + m_Length - count, count);
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::Mid(int first) const {
  if (first < 0 || static_cast<uint32_t>(first) >= m_Length) return Self();
  return Self(m_pBuffer + first, static_cast<int>(m_Length) - first);
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::Mid(int first, int count) const {
  // The last unit taken, first + count - 1, must be inside the text; a count of 0 takes none.
  if (first < 0 || count <= 0) return Self();
  if (static_cast<int64_t>(first) + count - 1 >= static_cast<int64_t>(m_Length)) return Self();
  return Self(m_pBuffer + first, count);
}

template <class Unit, class Self>
void cl_StringBase<Unit, Self>::GetLine(Self& out) const {
  int lineFeed = Find(0, static_cast<Unit>('\n'));
  out.AssignUnits(m_pBuffer, lineFeed < 0 ? m_Length : static_cast<uint32_t>(lineFeed) + 1);
}

// ---- concatenate ----

template <class Unit, class Self>
Self& cl_StringBase<Unit, Self>::operator+=(Self const& text) {
  AppendUnits(text.m_pBuffer, text.m_Length);
  return static_cast<Self&>(*this);
}

template <class Unit, class Self>
Self& cl_StringBase<Unit, Self>::operator+=(Unit const* text) {
  AppendUnits(text, ms_MaxLength);
  return static_cast<Self&>(*this);
}

template <class Unit, class Self>
Self& cl_StringBase<Unit, Self>::operator+=(Unit unit) {
  AppendUnits(&unit, 1);
  return static_cast<Self&>(*this);
}

template <class Unit, class Self>
Self& cl_StringBase<Unit, Self>::operator+=(int value) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  Unit units[16];
  for (int i = 0; i < n; ++i) units[i] = static_cast<Unit>(digits[i]);
  AppendUnits(units, static_cast<uint32_t>(n));
  return static_cast<Self&>(*this);
}

template <class Unit, class Self>
Self& cl_StringBase<Unit, Self>::operator+=(float value) {
  // "%f" of the largest float takes 47 characters.
  char digits[64];
  int n = std::snprintf(digits, sizeof digits, "%f", static_cast<double>(value));
  if (n < 0) return static_cast<Self&>(*this);
  if (n >= static_cast<int>(sizeof digits)) n = sizeof digits - 1;
  Unit units[64];
  for (int i = 0; i < n; ++i) units[i] = static_cast<Unit>(digits[i]);
  AppendUnits(units, static_cast<uint32_t>(n));
  return static_cast<Self&>(*this);
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::operator+(Self const& text) const {
  Self result(static_cast<Self const&>(*this));
  result += text;
  return result;
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::operator+(Unit const* text) const {
  Self result(static_cast<Self const&>(*this));
  result += text;
  return result;
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::operator+(Unit unit) const {
  Self result(static_cast<Self const&>(*this));
  result += unit;
  return result;
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::operator+(int value) const {
  Self result(static_cast<Self const&>(*this));
  result += value;
  return result;
}

template <class Unit, class Self>
Self cl_StringBase<Unit, Self>::operator+(float value) const {
  Self result(static_cast<Self const&>(*this));
  result += value;
  return result;
}

// ---- classify ----

template <class Unit, class Self>
bool cl_StringBase<Unit, Self>::IsInteger() const {
  return string_detail::IsIntegerText(m_pBuffer, m_pBuffer + m_Length);
}

template <class Unit, class Self>
bool cl_StringBase<Unit, Self>::IsFloat() const {
  return string_detail::IsFloatText(m_pBuffer, m_pBuffer + m_Length);
}

template <class Unit, class Self>
bool cl_StringBase<Unit, Self>::CharIsWhitespace(char c) {
  return CharIsWhitespace(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

template <class Unit, class Self>
bool cl_StringBase<Unit, Self>::CharIsWhitespace(char16_t c) {
  switch (c) {
    case 32: case 9: case 10: case 13: case 11: case 12: case 7: case 8:
      return true;
    default:
      return false;
  }
}

}  // namespace yarvo::kernel
