/*
 * Holds a three-component vector as a property that can be cloned, compared, turned into text and
 * back, streamed, and read from or put into a property holder. Set and the lookups by name or ID
 * end in one GetValueVector, which accepts this exact class alone; on a refusal the target keeps
 * its old value.
 */
#include "drawcore/VectorProperty.h"

#include <cstdlib>
#include <new>

#include "kernel/SerializeStream.h"

namespace yarvo::drawcore {

YARVO_IMPLEMENT_CLASS(cl_VectorProperty, kernel::cl_Property, 0)

bool cl_VectorProperty::Set(kernel::cl_Property const& source) {
  return GetValueVector(source, m_Value);
}

bool cl_VectorProperty::operator==(kernel::cl_Property const* other) const {
  return other && other->IsExactly<cl_VectorProperty>() &&
         static_cast<cl_VectorProperty const*>(other)->m_Value == m_Value;
}

kernel::cl_Property* cl_VectorProperty::CloneProperty() const {
  // Null when memory runs out, so the caller has to check the result.
  return new (std::nothrow) cl_VectorProperty(m_pPropertyID, m_Value);
}

// Usually well under 128 characters; components near the float range's end need up to about
// 150, and the text grows to hold them rather than lose the last component.
bool cl_VectorProperty::Value2String(kernel::cl_String& text) const {
  // %f writes six decimals, so 0.0000004 becomes 0.000000 and is read back as 0.
  text.Format(128, "x:%f y:%f z:%f", double(m_Value.x), double(m_Value.y), double(m_Value.z));
  return true;
}

// Takes the letter just before each colon as the component, so the order is free and a component
// left out keeps its value: "y:2.5" on (1, 0, 3) gives (1, 2.5, 3). The result tells whether a
// component changed, not whether the text was well formed.
bool cl_VectorProperty::String2Value(kernel::cl_String const& text) {
  int const length = text.GetLength();
  if (length < 3) return false;
  char const* chars = text.GetBuffer();
  bool changed = false;
  for (int i = 1; i < length; ++i) {
    if (chars[i] != ':') continue;
    float* component = nullptr;
    switch (chars[i - 1]) {
      case 'x':
      case 'X':
        component = &m_Value.x;
        break;
      case 'y':
      case 'Y':
        component = &m_Value.y;
        break;
      case 'z':
      case 'Z':
        component = &m_Value.z;
        break;
      default:
        continue;
    }
    // Conversion stops at the first character that cannot belong to the number, such as the space
    // before the next letter; with no number there it yields 0.
    float const value = static_cast<float>(std::strtod(chars + i + 1, nullptr));
    if (value != *component) changed = true;
    *component = value;
  }
  return changed;
}

// Load reads the components back in this order, so the two must change together.
bool cl_VectorProperty::Save(kernel::cl_SerializeStream& stream) {
  stream << m_Value.x << m_Value.y << m_Value.z;
  return true;
}

bool cl_VectorProperty::Load(kernel::cl_SerializeStream& stream) {
  stream >> m_Value.x >> m_Value.y >> m_Value.z;
  return true;
}

bool cl_VectorProperty::GetValueVector(kernel::cl_Property const& property,
                                       services::cl_Vector3& out) {
  if (!property.IsExactly<cl_VectorProperty>()) return false;
  out = static_cast<cl_VectorProperty const&>(property).m_Value;
  return true;
}

bool cl_VectorProperty::GetValueVector(kernel::cl_PropertyHolder const& holder, char const* name,
                                       services::cl_Vector3& out) {
  kernel::cl_Property const* property = name ? holder.GetProperty(name) : nullptr;
  return property && GetValueVector(*property, out);
}

bool cl_VectorProperty::GetValueVector(kernel::cl_PropertyHolder const& holder,
                                       kernel::cl_PropertyID const* id, services::cl_Vector3& out) {
  kernel::cl_Property const* property = id ? holder.GetProperty(id) : nullptr;
  return property && GetValueVector(*property, out);
}

void cl_VectorProperty::SetValueVector(kernel::cl_PropertyHolder& holder, char const* name,
                                       services::cl_Vector3 const& value) {
  holder.ChangeProperty(cl_VectorProperty(name, value));
}

void cl_VectorProperty::SetValueVector(kernel::cl_PropertyHolder& holder,
                                       kernel::cl_PropertyID const* id,
                                       services::cl_Vector3 const& value) {
  holder.ChangeProperty(cl_VectorProperty(id, value));
}

}  // namespace yarvo::drawcore
