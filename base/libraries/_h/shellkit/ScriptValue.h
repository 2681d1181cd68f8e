// The value a script returns and the arguments a script is started with: a small tagged value
// with the type codes and operations of the services variant, which takes its place once the
// services library has it (the names below are the variant's, so callers do not change).
#pragma once

#include <cstdint>

#include "kernel/String.h"

namespace yarvo::shellkit {

class cl_ScriptValue {
 public:
  enum en_Type : int32_t {
    EN_VT_EMPTY = 0,
    EN_VT_INT32 = 3,
    EN_VT_FLOAT = 9,
    EN_VT_DOUBLE = 10,
    EN_VT_BOOL = 12,
    EN_VT_STRING = 13,
  };

  cl_ScriptValue() = default;
  cl_ScriptValue(int32_t value) { SetInt32(value); }
  cl_ScriptValue(float value) { SetFloat(value); }
  cl_ScriptValue(double value) { SetDouble(value); }
  cl_ScriptValue(bool value) { SetBool(value); }
  cl_ScriptValue(char const* value) { SetString(value); }

  void Clear() { m_Type = EN_VT_EMPTY; m_String.Empty(); }
  void SetInt32(int32_t value) { Clear(); m_Type = EN_VT_INT32; m_Int = value; }
  void SetFloat(float value) { Clear(); m_Type = EN_VT_FLOAT; m_Float = value; }
  void SetDouble(double value) { Clear(); m_Type = EN_VT_DOUBLE; m_Double = value; }
  void SetBool(bool value) { Clear(); m_Type = EN_VT_BOOL; m_Bool = value; }
  void SetString(char const* value) {
    Clear();
    m_Type = EN_VT_STRING;
    m_String = value ? value : "";
  }

  int GetType() const { return m_Type; }
  bool GetInt32(int& out) const {
    if (m_Type != EN_VT_INT32) return false;
    out = m_Int;
    return true;
  }
  // Any number, converted.
  bool GetDouble(double& out) const {
    switch (m_Type) {
      case EN_VT_INT32: out = m_Int; return true;
      case EN_VT_FLOAT: out = m_Float; return true;
      case EN_VT_DOUBLE: out = m_Double; return true;
      default: return false;
    }
  }
  bool GetFloat(float& out) const {
    double d = 0;
    if (!GetDouble(d)) return false;
    out = static_cast<float>(d);
    return true;
  }
  bool GetBool(bool& out) const {
    if (m_Type != EN_VT_BOOL) return false;
    out = m_Bool;
    return true;
  }
  bool GetString(kernel::cl_String& out) const {
    if (m_Type != EN_VT_STRING) return false;
    out = m_String;
    return true;
  }

 private:
  en_Type m_Type = EN_VT_EMPTY;
  int32_t m_Int = 0;
  float m_Float = 0;
  double m_Double = 0;
  bool m_Bool = false;
  kernel::cl_String m_String;
};

}  // namespace yarvo::shellkit
