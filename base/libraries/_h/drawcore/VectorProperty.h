// A property value of three floats (a position, direction or scale), with its text form
// "x:%f y:%f z:%f", and the reading and writing of such values in property holders by name or
// identifier. In a property map it is saved as an object of its own.
#pragma once

#include "kernel/Property.h"
#include "kernel/PropertyHolder.h"
#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

class cl_VectorProperty : public kernel::cl_Property {
  YARVO_DECLARE_CLASS()

 public:
  cl_VectorProperty() = default;
  cl_VectorProperty(char const* name, services::cl_Vector3 const& value)
      : cl_Property(name), m_Value(value) {}
  cl_VectorProperty(kernel::cl_PropertyID const* id, services::cl_Vector3 const& value)
      : cl_Property(id), m_Value(value) {}
  cl_VectorProperty(cl_VectorProperty const& other) = default;
  cl_VectorProperty& operator=(cl_VectorProperty const& other) = default;
  ~cl_VectorProperty() override = default;

  void SetValue(services::cl_Vector3 const& value) { m_Value = value; }
  services::cl_Vector3 const& GetValue() const { return m_Value; }

  // Only from another vector property (exact class); false, value unchanged, otherwise.
  bool Set(kernel::cl_Property const& source) override;
  using kernel::cl_Property::operator==;
  bool operator==(kernel::cl_Property const* other) const override;
  kernel::cl_Property* CloneProperty() const override;

  // The text form; true.
  bool Value2String(kernel::cl_String& text) const override;
  // Each ":" names a component by the letter before it (x, y or z in either case; other
  // letters are skipped) and gives it the number after it, read as strtod reads. True when a
  // component changed; texts shorter than 3 characters give false.
  bool String2Value(kernel::cl_String const& text) override;

  // The stream form: x, y and z as 32-bit floats. True.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  // The value when the property is exactly a vector property; false, `out` unchanged, else.
  static bool GetValueVector(kernel::cl_Property const& property, services::cl_Vector3& out);
  // False, `out` unchanged, when the holder has no vector property of that name or identifier.
  static bool GetValueVector(kernel::cl_PropertyHolder const& holder, char const* name,
                             services::cl_Vector3& out);
  static bool GetValueVector(kernel::cl_PropertyHolder const& holder,
                             kernel::cl_PropertyID const* id, services::cl_Vector3& out);
  // Through the holder's ChangeProperty, so its change callbacks run.
  static void SetValueVector(kernel::cl_PropertyHolder& holder, char const* name,
                             services::cl_Vector3 const& value);
  static void SetValueVector(kernel::cl_PropertyHolder& holder, kernel::cl_PropertyID const* id,
                             services::cl_Vector3 const& value);

 private:
  services::cl_Vector3 m_Value;
};

}  // namespace yarvo::drawcore
