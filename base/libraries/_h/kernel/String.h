// The 8-bit string of every library's interface: names, paths, property values and messages.
// Texts of up to 31 bytes live inside the object; longer ones move to the heap. It also gives
// the hashes the core's fast paths use.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kernel/StringBase.h"

namespace yarvo::kernel {

class cl_UnicodeString;
class cl_SerializeStream;

class cl_String : public cl_StringBase<char, cl_String> {
  using Base = cl_StringBase<char, cl_String>;
  friend Base;

 public:
  // What the const operator[] gives out of range.
  static constexpr char not_a_char = static_cast<char>(255);

  cl_String() = default;
  // A null text gives the empty string.
  cl_String(char const* text);
  cl_String(cl_String const& other) = default;
  cl_String(cl_String&& other) noexcept = default;
  // Narrows: units below 256 become the byte of the same value; the others, which no byte can
  // hold, become "?".
  cl_String(cl_UnicodeString const& other);
  // Empty, with room for max(capacity, 32) bytes.
  explicit cl_String(unsigned int capacity) : Base(capacity) {}
  ~cl_String() override = default;

  char const* NameOfClass() const override { return "cl_String"; }

  // Written and read with the serialise stream's string operators; both give true.
  virtual bool Save(cl_SerializeStream& stream) const;
  virtual bool Load(cl_SerializeStream& stream);

  cl_String& operator=(cl_String const& other);
  cl_String& operator=(cl_String&& other) noexcept;
  cl_String& operator=(cl_UnicodeString const& other);
  cl_String& operator=(char const* text);
  cl_String& operator=(cl_String const* other);
  void Set(char const* text) { *this = text; }

  // 0 out of range.
  char GetAt(int index) const;

  // Equal ignoring ASCII case; false whenever this string is empty, and for a null text.
  bool CompareNoCasePStr(char const* text) const;

  using Base::operator+=;
  using Base::operator+;
  // Narrows the 16-bit text onto this one.
  cl_String& operator+=(cl_UnicodeString const& text);
  void Append(char const* text) { *this += text; }

  // An optional "+", an optional "-", an optional "0x" for base 16, then digits of the base up
  // to the first other character, in wrapping 32-bit arithmetic. No whitespace is skipped.
  int ToInteger() const;
  float ToFloat() const;

  // printf formatting, bounded: the buffer grows to fit whatever the format produces. `size`
  // is the caller's estimate of the length. Gives the new length, -1 on a bad format.
  int Format(int size, char const* format, ...) __attribute__((format(printf, 3, 4)));
  int FormatV(int size, char const* format, va_list args) __attribute__((format(printf, 3, 0)));

  // The ELF hash over the bytes taken as signed values: 0 for null or empty text.
  static unsigned int CalcHashCode(char const* text);
  // The same with ASCII upper case lowered first.
  static unsigned int CalcHashCodeLowerCase(char const* text);
  // The same over `count` bytes that need no terminator.
  static unsigned int CalcHashCodeLowerCase(char const* text, unsigned int count);
  unsigned int GetHashCode() const;

 protected:
  // At most `count` bytes of `text`, stopping early at a zero.
  cl_String(char const* text, int count);
};

extern template class cl_StringBase<char, cl_String>;

}  // namespace yarvo::kernel
