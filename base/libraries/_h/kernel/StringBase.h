// What the kernel's 8-bit and 16-bit strings share: the buffer (short texts inline, longer ones
// on the heap, grown by half again of the length) and every operation that reads the same for
// bytes and 16-bit units. cl_String and cl_UnicodeString add their own conversions on top.
#pragma once

#include <cstdint>

#include "kernel/Root.h"

namespace yarvo::kernel {

template <class Unit, class Self>
class cl_StringBase : public cl_Root {
 public:
  // Units that live in the object itself, terminator included.
  static constexpr uint32_t ms_InlineUnits = 32;
  // Longest text a string holds: positions are ints, and growth by half again must not overflow.
  static constexpr uint32_t ms_MaxLength = 0x3FFFFFFF;

  ~cl_StringBase() override;
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // ---- size ----
  int GetLength() const { return static_cast<int>(m_Length); }
  bool IsEmpty() const { return m_Length == 0; }
  // Only shortens: ignored when n is not below the length.
  void SetLength(int n);
  // Makes the text empty and keeps the buffer.
  void Empty();
  // Takes the length of the zero-terminated text the caller wrote into the buffer.
  void ReleaseBuffer();
  // Sets the length to n with room for n + 1 units; the old text goes when the buffer grows.
  void Reserve(int n);

  // ---- access ----
  Unit operator[](int index) const;
  // Out of range: a writable scratch unit that belongs to no string.
  Unit& operator[](int index);
  // Out of range nothing happens; a zero unit cuts the text there.
  void SetAt(int index, Unit unit);
  Unit* GetBuffer() { return m_pBuffer; }
  Unit const* GetBuffer() const { return m_pBuffer; }
  operator Unit const*() const { return m_pBuffer; }

  // ---- compare: unit by unit, unsigned; the empty text sorts first ----
  // Equality of two strings is a hidden friend on the derived type, so that C++20's reversed
  // candidates see one exact match instead of two that differ only in a base conversion.
  friend bool operator==(Self const& a, Self const& b) { return Same(a, b); }
  friend bool operator!=(Self const& a, Self const& b) { return !Same(a, b); }
  bool operator<(Self const& other) const { return Compare(other.m_pBuffer, other.m_Length) < 0; }
  bool operator>(Self const& other) const { return Compare(other.m_pBuffer, other.m_Length) > 0; }
  bool operator<=(Self const& other) const { return Compare(other.m_pBuffer, other.m_Length) <= 0; }
  bool operator>=(Self const& other) const { return Compare(other.m_pBuffer, other.m_Length) >= 0; }
  friend bool operator==(Self const& a, Unit const* text) { return SameAs(a, text); }
  friend bool operator!=(Self const& a, Unit const* text) { return !SameAs(a, text); }
  bool operator<(Unit const* text) const { return Compare(text) < 0; }
  bool operator>(Unit const* text) const { return Compare(text) > 0; }
  bool operator<=(Unit const* text) const { return Compare(text) <= 0; }
  bool operator>=(Unit const* text) const { return Compare(text) >= 0; }
  // Equal ignoring ASCII case.
  bool CompareNoCase(Self const& other) const;

  // ---- search: an index, or -1 when none, the string is empty or start is not below the length
  int Find(Unit unit) const { return Find(0, unit); }
  int Find(Unit const* text) const { return Find(0, text); }
  int Find(int start, Unit unit) const;
  int Find(int start, Unit const* text) const;
  int FindOneOf(Unit const* set) const { return FindOneOf(0, set); }
  int FindOneOf(int start, Unit const* set) const;
  int ReverseFind(Unit unit) const { return ReverseFind(GetLength() - 1, unit); }
  // Searches backward from start.
  int ReverseFind(int start, Unit unit) const;
  int FindNoCase(Unit unit) const;
  int FindNoCase(Unit const* text) const;
  int FindOneOfNoCase(Unit const* set) const;
  int ReverseFindNoCase(Unit unit) const;

  // ---- edit ----
  // Only inside the text: pos must be below the length.
  void Insert(int pos, Unit unit);
  // pos may be the length, which appends.
  void Insert(int pos, Unit const* text);
  void Insert(int pos, Self const& text);
  // Removes the first count units (all of them when count is larger).
  void Delete(int count) { Delete(0, count); }
  void Delete(int pos, int count);
  void Replace(Unit from, Unit to);
  // Every non-overlapping occurrence, left to right, resuming after the inserted text.
  void Replace(Self const& from, Self const& to);
  void TrimLeft();
  void TrimRight();
  void Trim();
  void ToUpper();
  void ToLower();
  void Reverse();

  // ---- pieces ----
  Self Left(int count) const;
  Self Right(int count) const;
  Self Mid(int first) const;
  Self Mid(int first, int count) const;
  // The text up to and including the first line feed, or all of it.
  void GetLine(Self& out) const;

  // ---- concatenate; numbers are formatted as "%d" and "%f" ----
  Self& operator+=(Self const& text);
  Self& operator+=(Unit const* text);
  Self& operator+=(Unit unit);
  Self& operator+=(int value);
  Self& operator+=(float value);
  Self operator+(Self const& text) const;
  Self operator+(Unit const* text) const;
  Self operator+(Unit unit) const;
  Self operator+(int value) const;
  Self operator+(float value) const;

  // ---- classify ----
  // An optional sign, an optional "0x", then one or more digits of the base and nothing else.
  bool IsInteger() const;
  // An optional sign, digits with at most one dot, an optional f, then the end or an exponent
  // ("e" and an integer as above).
  bool IsFloat() const;
  // Space, tab, line feed, carriage return, vertical tab, form feed, bell and backspace.
  static bool CharIsWhitespace(char c);
  static bool CharIsWhitespace(char16_t c);

  // Units of a zero-terminated text (0 for null), capped at the longest string.
  static uint32_t TextLength(Unit const* text);

 protected:
  cl_StringBase();
  explicit cl_StringBase(unsigned int capacity);
  cl_StringBase(Unit const* text, uint32_t count);
  // Every construction, copies included, takes a new object ID.
  cl_StringBase(cl_StringBase const& other);
  cl_StringBase(cl_StringBase&& other) noexcept;
  // Assignment keeps the target's object ID: the derived classes assign through AssignUnits.
  cl_StringBase& operator=(cl_StringBase const&) = delete;

  // Call after setting m_Length to the new length: grows the buffer to floor(1.5 * length) + 1
  // units when it has no room for the length and its terminator, copying the old units when
  // `keep` is true. False (length restored to what still fits) when memory runs out.
  bool AllocBuffer(bool keep);
  // Replaces the text with `count` units (stopping early at a zero).
  void AssignUnits(Unit const* text, uint32_t count);
  void AppendUnits(Unit const* text, uint32_t count);
  void InsertUnits(int pos, Unit const* text, uint32_t count);
  // Takes the other string's text and buffer; the other is left empty with its inline buffer.
  void TakeBuffer(cl_StringBase& other);
  int Compare(Unit const* text) const { return Compare(text, TextLength(text)); }
  int Compare(Unit const* text, uint32_t count) const;
  static bool Same(cl_StringBase const& a, cl_StringBase const& b) {
    return a.Compare(b.m_pBuffer, b.m_Length) == 0;
  }
  static bool SameAs(cl_StringBase const& a, Unit const* text) { return a.Compare(text) == 0; }
  bool IsInlineBuffer() const { return m_pBuffer == m_Inline; }
  // Whether `text` points into this string's buffer (it must be copied before the buffer moves).
  bool Aliases(Unit const* text) const {
    auto at = reinterpret_cast<uintptr_t>(text);
    auto begin = reinterpret_cast<uintptr_t>(m_pBuffer);
    return at >= begin && at < begin + m_Capacity * sizeof(Unit);
  }

  uint32_t m_Length = 0;
  uint32_t m_Capacity = ms_InlineUnits;
  Unit* m_pBuffer;
  Unit m_Inline[ms_InlineUnits];
};

}  // namespace yarvo::kernel
