#include "drawcore/VectorProperty.h"

#include <cstdlib>

#include "kernel/SerializeStream.h"

namespace yarvo::drawcore {

// Usually well under 128 characters; components near the float range's end need up to about
// 150, and the text grows to hold them rather than lose the last component.
bool cl_VectorProperty::Value2String(kernel::cl_String& text) const {
  text.Format(128, "x:%f y:%f z:%f", double(m_Value.x), double(m_Value.y), double(m_Value.z));
  return true;
}

bool cl_VectorProperty::String2Value(kernel::cl_String const& text) {
  int const length = text.GetLength();
  if (length < 3) return false;
  char const* chars = text.GetBuffer();
  bool changed = false;
  for (int i = 1; i < length; ++i) {
    if (chars[i] != ':') continue;
    float* component = nullptr;
    switch (chars[i - 1]) {
      case 'x': case 'X': component = &m_Value.x; break;
      case 'y': case 'Y': component = &m_Value.y; break;
      case 'z': case 'Z': component = &m_Value.z; break;
      default: continue;
    }
    float const value = static_cast<float>(std::strtod(chars + i + 1, nullptr));
    if (value != *component) changed = true;
    *component = value;
  }
  return changed;
}

bool cl_VectorProperty::Save(kernel::cl_SerializeStream& stream) const {
  stream << m_Value.x << m_Value.y << m_Value.z;
  return true;
}

bool cl_VectorProperty::Load(kernel::cl_SerializeStream& stream) {
  stream >> m_Value.x >> m_Value.y >> m_Value.z;
  return true;
}

}  // namespace yarvo::drawcore
