/*
 * Keeps a text value, the name of an update property, a list of named float curves and a list of
 * named constants, and copies, compares and serializes them as one property. Set does the copying,
 * and both CloneProperty forms go through it. Save and Load walk the same members in the same
 * order, each list led by its count, so a change to one needs the matching change in the other.
 */
#include "kernel/GraphProperty.h"

#include <new>

#include "kernel/MemberProperty.h"
#include "kernel/SerializeStream.h"
#include "StreamCount.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_GraphProperty, cl_Property, 0)

void cl_GraphProperty::SetUpdateProperty(cl_FunctionMemberProperty* property) {
  // Kept by name, not by pointer. A null property, or one with a null name, clears the stored
  // name.
  char const* name = property ? property->GetName() : nullptr;
  m_UpdateProperty = name ? name : "";
}

void cl_GraphProperty::AddGraphY(char const* name, std::vector<float> const& values) {
  m_AxisY.push_back(t_AxisDesc{cl_String(name), values});
}

void cl_GraphProperty::AddConstantY(char const* name, float value) {
  m_ConstantY.push_back(t_ConstDesc{cl_String(name), value});
}

// The result points into m_AxisY, so a later AddGraphY, Set or Load can invalidate it.
cl_GraphProperty::t_AxisDesc const* cl_GraphProperty::GetAxisY(int index) const {
  if (index < 0 || index >= GetAxisYCount()) return nullptr;
  return &m_AxisY[static_cast<size_t>(index)];
}

cl_GraphProperty::t_ConstDesc const* cl_GraphProperty::GetConstantY(int index) const {
  if (index < 0 || index >= GetConstantYCount()) return nullptr;
  return &m_ConstantY[static_cast<size_t>(index)];
}

bool cl_GraphProperty::Set(cl_Property const& source) {
  // The exact class is required because the cast below relies on it. m_pPropertyID is not copied,
  // which lets a clone keep a name of its own.
  if (!source.IsExactly<cl_GraphProperty>()) return false;
  cl_GraphProperty const& graph = static_cast<cl_GraphProperty const&>(source);
  if (&graph == this) return true;
  m_Value = graph.m_Value;
  m_UpdateProperty = graph.m_UpdateProperty;
  m_AxisY = graph.m_AxisY;
  m_ConstantY = graph.m_ConstantY;
  return true;
}

bool cl_GraphProperty::Value2String(cl_String& text) const {
  text = "graph: ";
  text += m_Value;
  return true;
}

cl_Property* cl_GraphProperty::CloneProperty() const {
  cl_GraphProperty* clone = new (std::nothrow) cl_GraphProperty(m_pPropertyID, m_Value);
  if (clone) clone->Set(*this);
  return clone;
}

cl_GraphProperty* cl_GraphProperty::CloneProperty(char const* name) const {
  cl_GraphProperty* clone = new (std::nothrow) cl_GraphProperty(name, m_Value);
  if (clone) clone->Set(*this);
  return clone;
}

// Compares the value and both lists, element by element in order; the update property's name and
// the property's own name do not count.
bool cl_GraphProperty::operator==(cl_Property const* other) const {
  if (!other || !other->IsExactly<cl_GraphProperty>()) return false;
  cl_GraphProperty const& graph = *static_cast<cl_GraphProperty const*>(other);
  // The sizes must match before the loops run, since they index the other object's lists by this
  // object's sizes.
  if (graph.m_Value != m_Value || graph.m_AxisY.size() != m_AxisY.size() ||
      graph.m_ConstantY.size() != m_ConstantY.size()) {
    return false;
  }
  for (size_t i = 0; i < m_AxisY.size(); ++i) {
    if (graph.m_AxisY[i].m_AxisName != m_AxisY[i].m_AxisName ||
        graph.m_AxisY[i].m_Values != m_AxisY[i].m_Values) {
      return false;
    }
  }
  for (size_t i = 0; i < m_ConstantY.size(); ++i) {
    if (graph.m_ConstantY[i].m_ConstName != m_ConstantY[i].m_ConstName ||
        graph.m_ConstantY[i].m_fValue != m_ConstantY[i].m_fValue) {
      return false;
    }
  }
  return true;
}

// ---- stream form ----

bool cl_GraphProperty::Save(cl_SerializeStream& stream) {
  stream << m_Value;
  stream << m_UpdateProperty;
  stream << GetAxisYCount();
  for (t_AxisDesc const& axis : m_AxisY) {
    stream << axis.m_AxisName;
    value_stream::Write(stream, axis.m_Values);
  }
  stream << GetConstantYCount();
  for (t_ConstDesc const& constant : m_ConstantY) {
    stream << constant.m_ConstName;
    stream << constant.m_fValue;
  }
  return true;
}

bool cl_GraphProperty::Load(cl_SerializeStream& stream) {
  stream >> m_Value;
  stream >> m_UpdateProperty;
  int curves = 0;
  // Members are filled in place, so a false return leaves those read so far already replaced.
  if (!ReadCount(stream, 8, curves)) return false;
  m_AxisY.assign(static_cast<size_t>(curves), t_AxisDesc());
  for (t_AxisDesc& axis : m_AxisY) {
    stream >> axis.m_AxisName;
    if (!value_stream::Read(stream, axis.m_Values)) return false;
  }
  int constants = 0;
  if (!ReadCount(stream, 8, constants)) return false;
  m_ConstantY.assign(static_cast<size_t>(constants), t_ConstDesc());
  for (t_ConstDesc& constant : m_ConstantY) {
    stream >> constant.m_ConstName;
    stream >> constant.m_fValue;
  }
  return true;
}

}  // namespace yarvo::kernel
