// A tagged value: script arguments and results, the five parameters of a text label, command
// data and saved text objects. A plain value type with no shared state.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"

namespace yarvo::kernel {
class i_DataStream;
}

namespace yarvo::services {

// The codes are stored in saved text objects: never renumber them.
enum en_VariantType : int32_t {
  EN_VT_EMPTY = 0,
  EN_VT_INT32 = 3,
  EN_VT_FLOAT = 9,
  EN_VT_DOUBLE = 10,
  EN_VT_BOOL = 12,
  EN_VT_STRING = 13,   // 8-bit text (UTF-8)
  EN_VT_USTRING = 14,  // 16-bit text (UTF-16)
};

class cl_Variant {
 public:
  cl_Variant() = default;
  // The zero value of the type ("empty of a given type"); an unknown code gives an empty value.
  explicit cl_Variant(en_VariantType type);
  cl_Variant(int32_t value) { SetInt32(value); }
  cl_Variant(float value) { SetFloat(value); }
  cl_Variant(double value) { SetDouble(value); }
  cl_Variant(bool value) { SetBool(value); }
  // A text pointer never turns into a bool; null gives the empty string.
  cl_Variant(char const* value) { SetString(value); }
  cl_Variant(kernel::cl_String const& value) { SetString(value); }
  cl_Variant(kernel::cl_UnicodeString const& value) { SetUnicodeString(value); }

  void SetInt32(int32_t value);
  void SetFloat(float value);
  void SetDouble(double value);
  void SetBool(bool value);
  void SetString(char const* value);
  void SetString(kernel::cl_String const& value);
  void SetUnicodeString(kernel::cl_UnicodeString const& value);
  void Clear();

  int GetType() const { return m_Type; }

  // Each getter gives true and fills `out` when the value converts; otherwise false and `out`
  // is left as it was.
  bool GetInt32(int& out) const;                               // INT32 only
  bool GetFloat(float& out) const;                             // any number (INT32, FLOAT, DOUBLE)
  bool GetDouble(double& out) const;                           // any number
  bool GetBool(bool& out) const;                               // BOOL only
  bool GetString(kernel::cl_String& out) const;                // STRING only
  bool GetUnicodeString(kernel::cl_UnicodeString& out) const;  // USTRING, or STRING from UTF-8

  // The int32 type code, then the value in the stream's encoding.
  void Save(kernel::i_DataStream& stream) const;
  // False for an unknown type code or a short stream; the value is then unchanged.
  bool Load(kernel::i_DataStream& stream);

  // Equal type and equal value.
  bool operator==(cl_Variant const& other) const;
  bool operator!=(cl_Variant const& other) const { return !(*this == other); }

 private:
  en_VariantType m_Type = EN_VT_EMPTY;
  union {
    double m_Double = 0;
    int32_t m_Int;
    float m_Float;
    bool m_Bool;
  };
  kernel::cl_String m_String;
  kernel::cl_UnicodeString m_UString;
};

}  // namespace yarvo::services
