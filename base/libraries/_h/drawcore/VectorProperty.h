// A property value of three floats (a position, direction or scale), with its text form
// "x:%f y:%f z:%f". The value and its text conversions stand here on their own; the class
// takes its place among the kernel's property values (base cl_Property, stream form,
// holder access by name) when the kernel's property holders exist.
#pragma once

#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

class cl_VectorProperty {
 public:
  cl_VectorProperty() = default;
  explicit cl_VectorProperty(services::cl_Vector3 const& value) : m_Value(value) {}

  void SetValue(services::cl_Vector3 const& value) { m_Value = value; }
  services::cl_Vector3 const& GetValue() const { return m_Value; }

  // The text form, at most 128 characters; true.
  bool Value2String(kernel::cl_String& text) const;
  // Each ":" names a component by the letter before it (x, y or z in either case; other
  // letters are skipped) and gives it the number after it, read as strtod reads. True when a
  // component changed; texts shorter than 3 characters give false.
  bool String2Value(kernel::cl_String const& text);

 private:
  services::cl_Vector3 m_Value;
};

}  // namespace yarvo::drawcore
