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
//
// The bound member is the value: its owner may change it directly, and what is read, saved or
// cloned must be what the member holds then. The property's own copy serves when unbound (a
// property made by a stream).

cl_Int32MemberProperty::cl_Int32MemberProperty(char const* name, cl_Serializeable* owner,
                                               int* member)
    : cl_Property(name), m_pMember(member), m_pOwner(owner), m_Value(member ? *member : 0) {}

cl_Int32MemberProperty::cl_Int32MemberProperty(cl_PropertyID const* id, cl_Serializeable* owner,
                                               int* member)
    : cl_Property(id), m_pMember(member), m_pOwner(owner), m_Value(member ? *member : 0) {}

void cl_Int32MemberProperty::SetValue(int value) {
  m_Value = value;
  if (m_pMember) *m_pMember = value;
}

int cl_Int32MemberProperty::GetValue(cl_Property const& property) {
  return property.IsExactly<cl_Int32MemberProperty>()
             ? static_cast<cl_Int32MemberProperty const&>(property).GetValue()
             : 0;
}

bool cl_Int32MemberProperty::Set(cl_Property const& source) {
  if (source.IsExactly<cl_IntProperty>()) {
    SetValue(static_cast<cl_IntProperty const&>(source).GetValue());
  } else if (source.IsExactly<cl_FloatProperty>()) {
    SetValue(FloatToInt(static_cast<cl_FloatProperty const&>(source).GetValue()));
  } else if (source.IsExactly<cl_Int32MemberProperty>()) {
    SetValue(static_cast<cl_Int32MemberProperty const&>(source).GetValue());
  } else {
    return false;
  }
  return true;
}

bool cl_Int32MemberProperty::GetValueInt(int& value) const {
  value = GetValue();
  return true;
}

bool cl_Int32MemberProperty::GetValueFloat(float& value) const {
  value = static_cast<float>(GetValue());
  return true;
}

bool cl_Int32MemberProperty::String2Value(cl_String const& text) {
  SetValue(text.ToInteger());
  return true;
}

cl_Property* cl_Int32MemberProperty::CloneProperty() const {
  return new (std::nothrow) cl_IntProperty(m_pPropertyID, GetValue());
}

// ---- cl_BoolMemberProperty ----

cl_BoolMemberProperty::cl_BoolMemberProperty(char const* name, cl_Serializeable* owner,
                                             bool* member)
    : cl_Property(name), m_pMember(member), m_pOwner(owner), m_Value(member && *member) {}

cl_BoolMemberProperty::cl_BoolMemberProperty(cl_PropertyID const* id, cl_Serializeable* owner,
                                             bool* member)
    : cl_Property(id), m_pMember(member), m_pOwner(owner), m_Value(member && *member) {}

void cl_BoolMemberProperty::SetValue(bool value) {
  m_Value = value;
  if (m_pMember) *m_pMember = value;
}

bool cl_BoolMemberProperty::GetValue(cl_Property const& property) {
  return property.IsExactly<cl_BoolMemberProperty>() &&
         static_cast<cl_BoolMemberProperty const&>(property).GetValue();
}

bool cl_BoolMemberProperty::Set(cl_Property const& source) {
  if (source.IsExactly<cl_IntProperty>()) {
    SetValue(static_cast<cl_IntProperty const&>(source).GetValue() > 0);
  } else if (source.IsExactly<cl_BoolMemberProperty>()) {
    SetValue(static_cast<cl_BoolMemberProperty const&>(source).GetValue());
  } else {
    return false;
  }
  return true;
}

bool cl_BoolMemberProperty::GetValueInt(int& value) const {
  value = GetValue() ? 1 : 0;
  return true;
}

bool cl_BoolMemberProperty::GetValueFloat(float& value) const {
  value = GetValue() ? 1.0f : 0.0f;
  return true;
}

bool cl_BoolMemberProperty::String2Value(cl_String const& text) {
  SetValue(TextToBool(text));
  return true;
}

cl_Property* cl_BoolMemberProperty::CloneProperty() const {
  return new (std::nothrow) cl_BoolProperty(m_pPropertyID, GetValue());
}

// ---- cl_StringMemberProperty ----

cl_StringMemberProperty::cl_StringMemberProperty(char const* name, cl_Serializeable* owner,
                                                 cl_String* member)
    : cl_Property(name), m_pMember(member), m_pOwner(owner), m_bOwnsString(member && !owner) {}

cl_StringMemberProperty::cl_StringMemberProperty(cl_PropertyID const* id, cl_Serializeable* owner,
                                                 cl_String* member)
    : cl_Property(id), m_pMember(member), m_pOwner(owner), m_bOwnsString(member && !owner) {}

cl_StringMemberProperty::~cl_StringMemberProperty() {
  if (m_bOwnsString) delete m_pMember;
}

cl_String& cl_StringMemberProperty::OwnString() {
  if (!m_pMember) {
    m_pMember = new cl_String();
    m_bOwnsString = true;
  }
  return *m_pMember;
}

void cl_StringMemberProperty::SetValue(cl_String const& value) { OwnString() = value; }

char const* cl_StringMemberProperty::GetValue(cl_Property const& property) {
  if (!property.IsExactly<cl_StringMemberProperty>()) return nullptr;
  cl_String const* text = static_cast<cl_StringMemberProperty const&>(property).m_pMember;
  return text ? text->GetBuffer() : nullptr;
}

bool cl_StringMemberProperty::Set(cl_Property const& source) {
  if (!m_pMember || !source.IsExactly<cl_StringMemberProperty>()) return false;
  cl_String const* text = static_cast<cl_StringMemberProperty const&>(source).m_pMember;
  *m_pMember = text ? *text : cl_String();
  return true;
}

// Text that is no number still answers true, with what the conversion makes of it.
bool cl_StringMemberProperty::GetValueInt(int& value) const {
  if (!m_pMember) return false;
  value = m_pMember->ToInteger();
  return true;
}

bool cl_StringMemberProperty::GetValueFloat(float& value) const {
  if (!m_pMember) return false;
  value = m_pMember->ToFloat();
  return true;
}

bool cl_StringMemberProperty::String2Value(cl_String const& text) {
  OwnString() = text;
  return true;
}

cl_Property* cl_StringMemberProperty::CloneProperty() const {
  return new (std::nothrow) cl_StringProperty(m_pPropertyID, m_pMember ? m_pMember->GetBuffer() : "");
}

// ---- cl_UnicodeStringMemberProperty ----

cl_UnicodeStringMemberProperty::cl_UnicodeStringMemberProperty(char const* name,
                                                               cl_Serializeable* owner,
                                                               cl_UnicodeString* member)
    : cl_Property(name), m_pMember(member), m_pOwner(owner), m_bOwnsString(member && !owner) {}

cl_UnicodeStringMemberProperty::cl_UnicodeStringMemberProperty(cl_PropertyID const* id,
                                                               cl_Serializeable* owner,
                                                               cl_UnicodeString* member)
    : cl_Property(id), m_pMember(member), m_pOwner(owner), m_bOwnsString(member && !owner) {}

cl_UnicodeStringMemberProperty::~cl_UnicodeStringMemberProperty() {
  if (m_bOwnsString) delete m_pMember;
}

cl_UnicodeString& cl_UnicodeStringMemberProperty::OwnString() {
  if (!m_pMember) {
    m_pMember = new cl_UnicodeString();
    m_bOwnsString = true;
  }
  return *m_pMember;
}

void cl_UnicodeStringMemberProperty::SetValue(cl_String const& value) { OwnString() = value; }

void cl_UnicodeStringMemberProperty::SetValue(cl_UnicodeString const& value) {
  OwnString() = value;
}

bool cl_UnicodeStringMemberProperty::String2Value(cl_UnicodeString const& text) {
  OwnString() = text;
  return true;
}

char16_t const* cl_UnicodeStringMemberProperty::GetValue(cl_Property const& property) {
  if (!property.IsExactly<cl_UnicodeStringMemberProperty>()) return nullptr;
  cl_UnicodeString const* text =
      static_cast<cl_UnicodeStringMemberProperty const&>(property).m_pMember;
  return text ? text->GetBuffer() : nullptr;
}

bool cl_UnicodeStringMemberProperty::Set(cl_Property const& source) {
  if (!m_pMember || !source.IsExactly<cl_UnicodeStringMemberProperty>()) return false;
  cl_UnicodeString const* text =
      static_cast<cl_UnicodeStringMemberProperty const&>(source).m_pMember;
  *m_pMember = text ? *text : cl_UnicodeString();
  return true;
}

bool cl_UnicodeStringMemberProperty::GetValueInt(int& value) const {
  if (!m_pMember) return false;
  value = m_pMember->ToInteger();
  return true;
}

bool cl_UnicodeStringMemberProperty::GetValueFloat(float& value) const {
  if (!m_pMember) return false;
  value = m_pMember->ToFloat();
  return true;
}

cl_Property* cl_UnicodeStringMemberProperty::CloneProperty() const {
  cl_String narrow;
  if (m_pMember) narrow = *m_pMember;
  return new (std::nothrow) cl_StringProperty(m_pPropertyID, narrow);
}

// ---- cl_FunctionMemberProperty ----

cl_FunctionMemberProperty::cl_FunctionMemberProperty() { m_Value.m_nSelection = 0; }

cl_FunctionMemberProperty::cl_FunctionMemberProperty(char const* name, st_Value const& value)
    : cl_Property(name), m_Value(value) {}

cl_FunctionMemberProperty::cl_FunctionMemberProperty(cl_PropertyID const* id,
                                                     st_Value const& value)
    : cl_Property(id), m_Value(value) {}

bool cl_FunctionMemberProperty::Run() {
  if (!m_Value.m_pFunction || !m_Value.m_pObject) return false;
  return (m_Value.m_pObject->*m_Value.m_pFunction)();
}

void cl_FunctionMemberProperty::SetValue(st_Value const&) { Run(); }

cl_String const* cl_FunctionMemberProperty::GetString(int index) const {
  if (index < 0 || index >= GetStringCount()) return nullptr;
  return &m_Value.m_Strings[static_cast<size_t>(index)];
}

bool cl_FunctionMemberProperty::Set(cl_Property const&) { return true; }

bool cl_FunctionMemberProperty::Value2String(cl_String& text) const {
  text = "press me";
  return true;
}

bool cl_FunctionMemberProperty::String2Value(cl_String const& text) {
  int selection = text.ToInteger();
  if (selection != -1) m_Value.m_nSelection = selection;
  return Run();
}

cl_Property* cl_FunctionMemberProperty::CloneProperty() const {
  return new (std::nothrow) cl_FunctionMemberProperty(m_pPropertyID, m_Value);
}

cl_FunctionMemberProperty* cl_FunctionMemberProperty::CloneProperty(cl_String const& name) const {
  return new (std::nothrow) cl_FunctionMemberProperty(name.GetBuffer(), m_Value);
}

// ---- stream forms ----
//
// Bindings, owners and functions are never written: a property made by a stream is unbound,
// and the holder's load hands its value to the live property's Set.

bool cl_Int32MemberProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << GetValue();
  return true;
}

bool cl_Int32MemberProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  stream >> m_Value;
  return true;
}

bool cl_BoolMemberProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << GetValue();
  return true;
}

bool cl_BoolMemberProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  stream >> m_Value;
  return true;
}

bool cl_StringMemberProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << (m_pMember ? *m_pMember : cl_String());
  return true;
}

bool cl_StringMemberProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  if (m_bOwnsString) delete m_pMember;
  m_pMember = new cl_String();
  m_bOwnsString = true;
  stream >> *m_pMember;
  return true;
}

bool cl_UnicodeStringMemberProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << (m_pMember ? *m_pMember : cl_UnicodeString());
  return true;
}

bool cl_UnicodeStringMemberProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  if (m_bOwnsString) delete m_pMember;
  m_pMember = new cl_UnicodeString();
  m_bOwnsString = true;
  stream >> *m_pMember;
  return true;
}

// The class version leads, so that a later layout can be told apart.
bool cl_FunctionMemberProperty::Save(cl_SerializeStream& stream) {
  if (!cl_Property::Save(stream)) return false;
  stream << static_cast<int>(m_cs.m_ClassVersion);
  stream << m_Value.m_nSelection;
  stream << GetStringCount();
  for (cl_String const& text : m_Value.m_Strings) stream << text;
  return true;
}

bool cl_FunctionMemberProperty::Load(cl_SerializeStream& stream) {
  if (!cl_Property::Load(stream)) return false;
  int version = 0;
  stream >> version;
  if (version < 0 || version > 1) return true;  // a layout this build does not know
  stream >> m_Value.m_nSelection;
  int count = 0;
  bool fits = ReadCount(stream, 4, count);
  m_Value.m_Strings.assign(static_cast<size_t>(count), cl_String());
  for (cl_String& text : m_Value.m_Strings) stream >> text;
  return fits;
}

}  // namespace yarvo::kernel
