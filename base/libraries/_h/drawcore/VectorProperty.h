// A property value of three floats (a position, direction or scale), with its text form
// "x:%f y:%f z:%f", and the reading and writing of such values in property holders by name.
// Until the kernel's property values and holders exist, the value stands on its own and the
// holder functions go through the render library's stand-in holder (KernelSeam.h); the class
// then derives from cl_Property, and the name and identifier forms of the holder functions
// come with it.
#pragma once

#include "drawcore/KernelSeam.h"
#include "kernel/String.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}
#include "services/Maths.h"

namespace yarvo::drawcore {

class cl_VectorProperty {
 public:
  cl_VectorProperty() = default;
  explicit cl_VectorProperty(services::cl_Vector3 const& value) : m_Value(value) {}

  void SetValue(services::cl_Vector3 const& value) { m_Value = value; }
  services::cl_Vector3 const& GetValue() const { return m_Value; }

  // The text form; true.
  bool Value2String(kernel::cl_String& text) const;
  // Each ":" names a component by the letter before it (x, y or z in either case; other
  // letters are skipped) and gives it the number after it, read as strtod reads. True when a
  // component changed; texts shorter than 3 characters give false.
  bool String2Value(kernel::cl_String const& text);

  // The stream form: x, y and z as 32-bit floats. True.
  bool Save(kernel::cl_SerializeStream& stream) const;
  bool Load(kernel::cl_SerializeStream& stream);

  // False, `out` unchanged, when the holder has no vector of that name.
  static bool GetValueVector(cl_PropertyHolder const& holder, char const* name, services::cl_Vector3& out) {
    return holder.GetValueVector(name, out);
  }
  static void SetValueVector(cl_PropertyHolder& holder, char const* name, services::cl_Vector3 const& value) {
    holder.SetValueVector(name, value);
  }

 private:
  services::cl_Vector3 m_Value;
};

}  // namespace yarvo::drawcore
