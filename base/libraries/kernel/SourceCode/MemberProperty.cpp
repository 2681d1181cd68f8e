/*
 * Sets member-backed properties from other properties or from text, and turns a member function
 * call into a property. The number and text kinds pass what they accept to SetValue or OwnString,
 * after converting it where the source is of another kind. cl_FunctionMemberProperty holds an
 * object, one of its member functions, a selection and a list of strings; setting its value or
 * giving it text ends in Run, which makes the call. Streams carry its selection and strings.
 */
#include "kernel/MemberProperty.h"

#include <new>

#include "kernel/SerializeStream.h"
#include "StreamCount.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_Int32MemberProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_BoolMemberProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_StringMemberProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_UnicodeStringMemberProperty, cl_Property, 0)
YARVO_IMPLEMENT_CLASS(cl_FunctionMemberProperty, cl_Property, 1)

// ---- cl_Int32MemberProperty ----

bool cl_Int32MemberProperty::Set(cl_Property const& source) {
  if (tc_MemberValueProperty::Set(source)) return true;
  if (source.IsExactly<cl_IntProperty>()) {
    SetValue(static_cast<cl_IntProperty const&>(source).GetValue());
  } else if (source.IsExactly<cl_FloatProperty>()) {
    // FloatToInt cuts the fraction and clamps, so 2.9 stores 2 and NaN stores 0.
    SetValue(FloatToInt(static_cast<cl_FloatProperty const&>(source).GetValue()));
  } else {
    return false;
  }
  return true;
}

bool cl_Int32MemberProperty::String2Value(cl_String const& text) {
  SetValue(text.ToInteger());
  return true;
}

// ---- cl_BoolMemberProperty ----

bool cl_BoolMemberProperty::Set(cl_Property const& source) {
  if (tc_MemberValueProperty::Set(source)) return true;
  if (!source.IsExactly<cl_IntProperty>()) return false;
  // Only an int above zero is true: 2 gives true, 0 and -1 give false.
  SetValue(static_cast<cl_IntProperty const&>(source).GetValue() > 0);
  return true;
}

bool cl_BoolMemberProperty::String2Value(cl_String const& text) {
  SetValue(TextToBool(text));
  return true;
}

// ---- cl_StringMemberProperty ----

bool cl_StringMemberProperty::String2Value(cl_String const& text) {
  OwnString() = text;
  return true;
}

// ---- cl_UnicodeStringMemberProperty ----

void cl_UnicodeStringMemberProperty::SetValue(cl_String const& value) { OwnString() = value; }

bool cl_UnicodeStringMemberProperty::String2Value(cl_UnicodeString const& text) {
  OwnString() = text;
  return true;
}

// ---- cl_FunctionMemberProperty ----

cl_FunctionMemberProperty::cl_FunctionMemberProperty() { m_Value.m_nSelection = 0; }

cl_FunctionMemberProperty::cl_FunctionMemberProperty(char const* name, st_Value const& value)
    : cl_Property(name), m_Value(value) {}

cl_FunctionMemberProperty::cl_FunctionMemberProperty(cl_PropertyID const* id, st_Value const& value)
    : cl_Property(id), m_Value(value) {}

bool cl_FunctionMemberProperty::Run() {
  // Both pointers are needed for the call. False means either that one is missing or that the
  // function itself returned false.
  if (!m_Value.m_pFunction || !m_Value.m_pObject) return false;
  return (m_Value.m_pObject->*m_Value.m_pFunction)();
}

// The value handed in is ignored: setting it is the trigger, like a button press.
void cl_FunctionMemberProperty::SetValue(st_Value const&) { Run(); }

cl_String const* cl_FunctionMemberProperty::GetString(int index) const {
  if (index < 0 || index >= GetStringCount()) return nullptr;
  return &m_Value.m_Strings[static_cast<size_t>(index)];
}

// Accepts any source and changes nothing, so a copy from another property neither runs the
// function nor counts as a failure.
bool cl_FunctionMemberProperty::Set(cl_Property const&) { return true; }

bool cl_FunctionMemberProperty::Value2String(cl_String& text) const {
  text = "press me";
  return true;
}

bool cl_FunctionMemberProperty::String2Value(cl_String const& text) {
  int selection = text.ToInteger();
  // Stored before Run, so the selection is in place when the function is called. "3" selects 3 and
  // runs; "-1" keeps the old selection and still runs.
  if (selection != -1) m_Value.m_nSelection = selection;
  return Run();
}

// The clone copies the object pointer, not the object, so both properties call the same one, which
// must outlive them.
cl_Property* cl_FunctionMemberProperty::CloneProperty() const {
  return new (std::nothrow) cl_FunctionMemberProperty(m_pPropertyID, m_Value);
}

cl_FunctionMemberProperty* cl_FunctionMemberProperty::CloneProperty(cl_String const& name) const {
  return new (std::nothrow) cl_FunctionMemberProperty(name.GetBuffer(), m_Value);
}

// The class version leads, so that a later layout can be told apart. The function and its
// object are never written: a property made by a stream has none.
bool cl_FunctionMemberProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << static_cast<int>(m_cs.m_ClassVersion);
  stream << m_Value.m_nSelection;
  value_stream::Write(stream, m_Value.m_Strings);  // count, then the texts
  return true;
}

bool cl_FunctionMemberProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  int version = 0;
  stream >> version;
  if (version < 0 || version > 1) return true;  // a layout this build does not know
  stream >> m_Value.m_nSelection;
  return value_stream::Read(stream, m_Value.m_Strings);
}

}  // namespace yarvo::kernel
