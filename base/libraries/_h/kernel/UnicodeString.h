// The 16-bit string of every library's interface: texts for the player. Units are char16_t.
// Texts of up to 31 units live inside the object. An 8-bit escape encoding lets 16-bit text
// travel through 8-bit ini files.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kernel/String.h"
#include "kernel/StringBase.h"

namespace yarvo::kernel {

class cl_UnicodeString : public cl_StringBase<char16_t, cl_UnicodeString> {
  using Base = cl_StringBase<char16_t, cl_UnicodeString>;
  friend Base;

 public:
  // What the const operator[] and GetAt give out of range.
  static constexpr char16_t not_a_char = 65535;

  // 8-bit text is widened byte by byte: each byte becomes the unit of the same value.
  cl_UnicodeString() = default;
  cl_UnicodeString(char const* text);
  cl_UnicodeString(char16_t const* text);
  cl_UnicodeString(cl_UnicodeString const& other) = default;
  cl_UnicodeString(cl_UnicodeString&& other) noexcept = default;
  cl_UnicodeString(cl_String const& other);
  // Empty, with room for max(capacity, 32) units.
  explicit cl_UnicodeString(unsigned int capacity) : Base(capacity) {}
  ~cl_UnicodeString() override = default;

  char const* NameOfClass() const override { return "cl_UnicodeString"; }

  cl_UnicodeString& operator=(cl_UnicodeString const& other);
  cl_UnicodeString& operator=(cl_UnicodeString&& other) noexcept;
  cl_UnicodeString& operator=(cl_String const& other);
  cl_UnicodeString& operator=(char const* text);
  cl_UnicodeString& operator=(char16_t const* text);
  cl_UnicodeString& operator=(cl_String const* other);
  void Set(char16_t const* text) { *this = text; }

  // 65535 out of range.
  char16_t GetAt(int index) const;

  using Base::operator<;
  using Base::operator>;
  using Base::operator<=;
  using Base::operator>=;
  bool operator==(char const* text) const;
  bool operator!=(char const* text) const;
  bool operator<(char const* text) const;
  bool operator>(char const* text) const;
  bool operator<=(char const* text) const;
  bool operator>=(char const* text) const;

  using Base::Find;
  using Base::FindNoCase;
  using Base::FindOneOf;
  using Base::FindOneOfNoCase;
  int Find(char c) const;
  int Find(char const* text) const;
  int Find(int start, char const* text) const;
  int FindOneOf(char const* set) const;
  int FindOneOf(int start, char const* set) const;
  int FindNoCase(char const* text) const;
  int FindOneOfNoCase(char const* set) const;

  using Base::operator+=;
  using Base::operator+;
  cl_UnicodeString& operator+=(char const* text);
  cl_UnicodeString& operator+=(char c);
  cl_UnicodeString operator+(char const* text) const;
  cl_UnicodeString operator+(char c) const;

  // The decimal number at the start of the first 19 units: leading whitespace and a sign are
  // allowed; 0 when there is none.
  int ToInteger() const;
  float ToFloat() const;

  // printf formatting of an 8-bit format, bounded. "%s" and "%ls" take 16-bit text, "%hs" and
  // "%S" 8-bit text; "%c" takes a 16-bit unit, "%hc" and "%C" an 8-bit character; "%n" writes
  // nothing. `size` is the caller's estimate of the length. Gives the new length, -1 on a bad
  // format.
  int Format(int size, char const* format, ...);
  int FormatV(int size, char const* format, va_list args);

  // The sum over i of (i + 1) * unit[i], wrapping.
  unsigned int GetHashCode() const;

  // For each unit its low byte, then its high byte: a byte of 32 or more other than "\" as it
  // is, any other as "\" and two decimal digits ("\00" to "\31", "\92").
  void GetIniString(cl_String& out) const;
  void SetIniString(cl_String const& in);

  // The text in UTF-8, for logs and files; an unpaired surrogate becomes U+FFFD.
  cl_String ToUtf8() const;

 protected:
  // At most `count` units of `text`, stopping early at a zero.
  cl_UnicodeString(char16_t const* text, int count);

  static void _8BitToIniFile(unsigned char byte, cl_String& out);
  // Decodes one byte at pos and moves pos past it (by 1 or by 3). A "\" without two digits after
  // it is taken as a plain byte.
  static unsigned char _IniFileTo8Bit(cl_String const& in, int& pos);

 private:
  void AssignBytes(char const* text);
  void AppendBytes(char const* text, uint32_t count);
  int CompareBytes(char const* text) const;
};

extern template class cl_StringBase<char16_t, cl_UnicodeString>;

}  // namespace yarvo::kernel
