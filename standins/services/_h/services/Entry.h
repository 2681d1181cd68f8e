// One cell of the game database: nothing, a 32-bit integer, a float or UTF-8 text. Records hand
// out entries; callers make them as keys for FindRecord, as SQL parameters and as values for
// run-time tables. A value type: copies own their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yarvo::services {

class cl_Entry {
 public:
  enum en_EntryType { EN_ENTRY_NONE = 0, EN_ENTRY_INT = 1, EN_ENTRY_FLOAT = 2, EN_ENTRY_TEXT = 3 };

  cl_Entry() = default;
  cl_Entry(int value) : m_Type(EN_ENTRY_INT), m_Int(value) {}
  cl_Entry(float value) : m_Type(EN_ENTRY_FLOAT), m_Float(value) {}
  // Null makes an empty entry.
  cl_Entry(char const* text);
  cl_Entry(char const* text, std::size_t length);
  cl_Entry(cl_Entry const& other);
  cl_Entry(cl_Entry&& other) noexcept = default;
  cl_Entry& operator=(cl_Entry const& other);
  cl_Entry& operator=(cl_Entry&& other) noexcept = default;
  ~cl_Entry() = default;

  int GetType() const { return m_Type; }
  bool IsEmpty() const { return m_Type == EN_ENTRY_NONE; }
  bool IsText() const { return m_Type == EN_ENTRY_TEXT; }

  // Conversions: a float truncates toward zero, clamped to the int range, NaN gives 0; text
  // counts when the whole text is a decimal number, else 0; empty gives 0.
  int GetInt() const;
  float GetFloat() const;
  // The value is not 0 (text: its number is not 0).
  bool GetBool() const;
  // Null unless the entry holds text. Lives as long as the entry.
  char const* GetString() const { return m_Type == EN_ENTRY_TEXT ? m_pText.get() : nullptr; }

  // The equality FindRecord uses: numbers by value (an int and a float compare as doubles, -0
  // equals +0, NaN equals nothing), text byte for byte, and an empty entry equals nothing.
  // Text never equals a number.
  bool Matches(cl_Entry const& other) const;

 private:
  int32_t m_Type = EN_ENTRY_NONE;
  union {
    int32_t m_Int = 0;
    float m_Float;
  };
  std::unique_ptr<char[]> m_pText;  // only for text; stays put when the entry moves
};

// Reads a list cell: a JSON array of scalars. An integer literal becomes an int entry, a number
// with a point or an exponent a float entry, a string a text entry and null an empty entry.
// Refused (false, the reason in `error`): anything else, nested arrays or objects, integers
// outside 32 bits, floats outside the float range, strings that are not valid UTF-8 or hold
// NUL, more than kMaxListEntries entries. `out` is only changed on success.
constexpr std::size_t kMaxListEntries = 4096;
bool ParseListCell(char const* text, std::size_t length, std::vector<cl_Entry>& out,
                   std::string& error);

}  // namespace yarvo::services
