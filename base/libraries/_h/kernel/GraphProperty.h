// Named curves of float values and named constant lines, shown by tools; a function member
// property named in it recalculates the graph.
#pragma once

#include <vector>

#include "kernel/Property.h"

namespace yarvo::kernel {

class cl_FunctionMemberProperty;

class cl_GraphProperty : public cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  struct t_AxisDesc {
    cl_String m_AxisName;
    std::vector<float> m_Values;
  };
  struct t_ConstDesc {
    cl_String m_ConstName;
    float m_fValue = 0.0f;
  };

  cl_GraphProperty() = default;
  cl_GraphProperty(char const* name, char const* text) : cl_Property(name), m_Value(text) {}
  cl_GraphProperty(cl_PropertyID const* id, char const* text) : cl_Property(id), m_Value(text) {}

  bool SetValue(char const* text) {
    m_Value = text;
    return true;
  }
  cl_String const& GetValue() const { return m_Value; }

  // Keeps the name of the property's identifier; a property without one clears it.
  void SetUpdateProperty(cl_FunctionMemberProperty* property);
  cl_String const& GetUpdateProperty() const { return m_UpdateProperty; }
  void ClearUpdateProperty() { m_UpdateProperty.Empty(); }

  void AddGraphY(char const* name, std::vector<float> const& values);
  void AddConstantY(char const* name, float value);
  int GetAxisYCount() const { return static_cast<int>(m_AxisY.size()); }
  int GetConstantYCount() const { return static_cast<int>(m_ConstantY.size()); }
  // Null for an index outside the list.
  t_AxisDesc const* GetAxisY(int index) const;
  t_ConstDesc const* GetConstantY(int index) const;

  bool Set(cl_Property const& source) override;
  bool Value2String(cl_String& text) const override;
  cl_Property* CloneProperty() const override;
  cl_GraphProperty* CloneProperty(char const* name) const;
  using cl_Property::operator==;
  // Texts, curves and constants equal; the update property is not compared.
  bool operator==(cl_Property const* other) const override;

  bool Save(cl_SerializeStream& stream) override;
  bool Load(cl_SerializeStream& stream) override;

 protected:
  cl_String m_Value;
  cl_String m_UpdateProperty;
  std::vector<t_AxisDesc> m_AxisY;
  std::vector<t_ConstDesc> m_ConstantY;
};

}  // namespace yarvo::kernel
