/*
 * Holds one value of a tagged set of types, where m_Type decides which field counts. The setters
 * clear the old value before storing the new one, and the getters leave the output untouched when
 * the type does not fit. Save writes the type code followed by the value, and Load rebuilds it in
 * a temporary so that a failure changes nothing.
 */
#include "services/Variant.h"

#include <string>

#include "Utf8Text.h"
#include "kernel/DataStream.h"

namespace yarvo::services {

namespace {

// Takes a plain integer so that a code read from a stream can be checked before it is cast to the
// enum.
bool IsKnownType(int32_t code) {
  switch (code) {
    case EN_VT_EMPTY:
    case EN_VT_INT32:
    case EN_VT_FLOAT:
    case EN_VT_DOUBLE:
    case EN_VT_BOOL:
    case EN_VT_STRING:
    case EN_VT_USTRING:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Sets a type without a value; an unknown type leaves the default one in place.
cl_Variant::cl_Variant(en_VariantType type) {
  if (IsKnownType(type)) m_Type = type;
}

void cl_Variant::SetInt32(int32_t value) {
  Clear();
  m_Type = EN_VT_INT32;
  m_Int = value;
}

void cl_Variant::SetFloat(float value) {
  Clear();
  m_Type = EN_VT_FLOAT;
  m_Float = value;
}

void cl_Variant::SetDouble(double value) {
  Clear();
  m_Type = EN_VT_DOUBLE;
  m_Double = value;
}

void cl_Variant::SetBool(bool value) {
  Clear();
  m_Type = EN_VT_BOOL;
  m_Bool = value;
}

void cl_Variant::SetString(char const* value) {
  Clear();
  m_Type = EN_VT_STRING;
  m_String = value;
}

void cl_Variant::SetString(kernel::cl_String const& value) {
  Clear();
  m_Type = EN_VT_STRING;
  m_String = value;
}

void cl_Variant::SetUnicodeString(kernel::cl_UnicodeString const& value) {
  Clear();
  m_Type = EN_VT_USTRING;
  m_UString = value;
}

// Emptying both strings keeps a former text from lingering behind a value of another type.
void cl_Variant::Clear() {
  m_Type = EN_VT_EMPTY;
  m_Double = 0;
  m_String.Empty();
  m_UString.Empty();
}

// Strict: a float, double or bool is refused and not converted, unlike in GetFloat and GetDouble.
bool cl_Variant::GetInt32(int& out) const {
  if (m_Type != EN_VT_INT32) return false;
  out = m_Int;
  return true;
}

bool cl_Variant::GetFloat(float& out) const {
  switch (m_Type) {
    case EN_VT_INT32:
      // Large integers may be rounded: 16777217 becomes 16777216. GetDouble represents every int32
      // exactly.
      out = static_cast<float>(m_Int);
      return true;
    case EN_VT_FLOAT:
      out = m_Float;
      return true;
    case EN_VT_DOUBLE:
      out = static_cast<float>(m_Double);
      return true;
    default:
      return false;
  }
}

bool cl_Variant::GetDouble(double& out) const {
  switch (m_Type) {
    case EN_VT_INT32:
      out = m_Int;
      return true;
    case EN_VT_FLOAT:
      out = m_Float;
      return true;
    case EN_VT_DOUBLE:
      out = m_Double;
      return true;
    default:
      return false;
  }
}

bool cl_Variant::GetBool(bool& out) const {
  if (m_Type != EN_VT_BOOL) return false;
  out = m_Bool;
  return true;
}

bool cl_Variant::GetString(kernel::cl_String& out) const {
  if (m_Type != EN_VT_STRING) return false;
  out = m_String;
  return true;
}

// Also accepts a byte string, which is widened from UTF-8 with U+FFFD in place of bytes that start
// no valid sequence. GetString does not convert the other way.
bool cl_Variant::GetUnicodeString(kernel::cl_UnicodeString& out) const {
  if (m_Type == EN_VT_USTRING)
    out = m_UString;
  else if (m_Type == EN_VT_STRING)
    out = WidenUtf8(m_String.GetBuffer(), static_cast<std::size_t>(m_String.GetLength()));
  else
    return false;
  return true;
}

void cl_Variant::Save(kernel::i_DataStream& stream) const {
  // The numeric type codes are part of the stored format, so renumbering the enum would make saved
  // data unreadable. An empty variant consists of the code alone.
  stream << static_cast<int>(m_Type);
  switch (m_Type) {
    case EN_VT_INT32:
      stream << static_cast<int>(m_Int);
      break;
    case EN_VT_FLOAT:
      stream << m_Float;
      break;
    case EN_VT_DOUBLE:
      stream << m_Double;
      break;
    case EN_VT_BOOL:
      stream << m_Bool;
      break;
    case EN_VT_STRING:
      stream << m_String;
      break;
    case EN_VT_USTRING:
      stream << m_UString;
      break;
    case EN_VT_EMPTY:
      break;
  }
}

// A read that fails moves nothing, so every value is checked by the distance it moved the
// stream (strings move at least their 4-byte count).
bool cl_Variant::Load(kernel::i_DataStream& stream) {
  int start = stream.Tell();
  int code = 0;
  stream >> code;
  // An unknown code also rewinds, since the length of what follows cannot be known.
  if (stream.Tell() != start + 4 || !IsKnownType(code)) {
    stream.Seek(start);
    return false;
  }
  cl_Variant value;
  value.m_Type = static_cast<en_VariantType>(code);
  int before = stream.Tell();
  int size = 0;
  switch (value.m_Type) {
    case EN_VT_INT32: {
      int v = 0;
      stream >> v;
      value.m_Int = v;
      size = 4;
      break;
    }
    case EN_VT_FLOAT:
      stream >> value.m_Float;
      size = 4;
      break;
    case EN_VT_DOUBLE:
      stream >> value.m_Double;
      size = 8;
      break;
    case EN_VT_BOOL:
      stream >> value.m_Bool;
      size = 1;
      break;
    case EN_VT_STRING:
      stream >> value.m_String;
      size = 4;
      break;
    case EN_VT_USTRING:
      stream >> value.m_UString;
      size = 4;
      break;
    case EN_VT_EMPTY:
      break;
  }
  // The test uses "less than" because strings move further than their 4-byte count. An empty
  // variant has size 0 and passes without reading more.
  if (stream.Tell() < before + size) {
    stream.Seek(start);
    return false;
  }
  *this = value;
  return true;
}

// Types must match first, so the integer 1 and the double 1.0 are unequal. Floating values compare
// by ==, so a NaN is unequal even to itself.
bool cl_Variant::operator==(cl_Variant const& other) const {
  if (m_Type != other.m_Type) return false;
  switch (m_Type) {
    case EN_VT_INT32:
      return m_Int == other.m_Int;
    case EN_VT_FLOAT:
      return m_Float == other.m_Float;
    case EN_VT_DOUBLE:
      return m_Double == other.m_Double;
    case EN_VT_BOOL:
      return m_Bool == other.m_Bool;
    case EN_VT_STRING:
      return m_String == other.m_String;
    case EN_VT_USTRING:
      return m_UString == other.m_UString;
    case EN_VT_EMPTY:
      return true;
  }
  return false;
}

}  // namespace yarvo::services
